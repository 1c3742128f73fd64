// Every window that reads the selection column by column, given a text column where it expects
// numbers: a text column carries no values, so the window refuses it or leaves it out, with at
// most one message, and the sheet stays as it was. Reading a text column's values as numbers ran
// off an empty vector.
#include <gtest/gtest.h>

#include <QApplication>

#include "ScriptedDialogs.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"

namespace {

// The menu items of the windows that read Tcolumns.
const char* const columnwindows[] = {
    "Graph", "XYGraph", "XYGraphError", "Histogram", "Boxplot", "MenuItemPiechart", "Percentiles", "Normalprob",
    "MenuItemPolar", "MenuItemBoxcox", "MenuItemExpression", "MenuItemANOVA", "MenuItemAbundance",
    "MenuItemAncova", "MenuItemArma", "MenuItemAutoassoc", "MenuItemAutocorr", "MenuItemCirccorr",
    "MenuItemCircone", "MenuItemCirctwo", "MenuItemCrosscorr", "MenuItemDeboor", "MenuItemDiversity",
    "MenuItemDivttest", "MenuItemFilter", "MenuItemGlim", "MenuItemKerneldens2d", "MenuItemLinmod",
    "MenuItemMannkendall", "MenuItemMarkov", "MenuItemMixture", "MenuItemMultitaper", "MenuItemNeighbour",
    "MenuItemNonlinear", "MenuItemNormality", "MenuItemOnesample", "MenuItemPointalign", "MenuItemPointevents",
    "MenuItemPointspectrum", "MenuItemPolynomial", "MenuItemQuadratcount", "MenuItemRangeFree",
    "MenuItemRedfit", "MenuItemRipley", "MenuItemRuns", "MenuItemSinusoidal", "MenuItemSmooth",
    "MenuItemSpectral", "MenuItemSpherical", "MenuItemStft", "MenuItemSurvival", "MenuItemTwosample",
    "MenuItemTwosamplepaired", "MenuItemUnisummary", "MenuItemWalsh", "MenuItemWavelet",
    "MenuItemWaveletUnequal"};

class TextColumns : public MainWindowTest {
protected:
  QStringList cells(int lastcol)
  {
    QStringList out;
    for (int r = 1; r <= 10; ++r)
      for (int c = 4; c <= lastcol; ++c) out << main->sheet.cell(r, c);
    return out;
  }
};

TEST_F(TextColumns, AreRefusedOrLeftOutByEveryColumnWindow)
{
  const QStringList numbers{"1", "5", "4", "3", "7", "6", "9", "8"};
  const QStringList texts{"a", "b", "c", "d", "e", "f", "g", "h"};
  // Where the text column stands: beside a numeric column on either side, or alone.
  struct Layout {
    const char* name;
    int textcol, lastcol;
  };
  for (const Layout& l : {Layout{"numbers, text", 5, 5}, Layout{"text, numbers", 4, 5}, Layout{"text alone", 4, 4}}) {
    for (const char* item : columnwindows) {
      SCOPED_TRACE(std::string(item) + " on " + l.name);
      for (int c = 4; c <= 5; ++c) {
        const bool text = c == l.textcol;
        column(c, text ? "names" : "x", c > l.lastcol ? QStringList(8, QString()) : text ? texts : numbers);
        main->sheet.setcell(1, c, text ? QStringLiteral("String") : QStringLiteral("-"));
      }
      main->selectrange(3, 4, 10, l.lastcol);
      const QStringList before = cells(l.lastcol);
      scripted().clear();
      choose(item);
      settle();
      EXPECT_LE(scripted().messages.size(), 1u) << scripted().messageTexts().join(" | ").toStdString();
      EXPECT_EQ(cells(l.lastcol), before);
    }
  }
}

// R's tables as a user opens them: the species are labels in a column without the type Group,
// airquality marks its missing values "NA". The refusal shows the cell as it holds its text and
// says what the column needs; with the type set the same selection is read.
TEST_F(TextColumns, UntypedLabelsAndMissingMarkersAreRefusedWithWhatTheColumnNeeds)
{
  auto open = [this](const char* file) {
    importtext(QStringLiteral(QARN_FIXTURES "/fileformats/") + QLatin1String(file));
    scripted().clear();
  };
  const QString labels = QStringLiteral(": a column of group labels needs the type Group");
  const QString numbers = QStringLiteral(": a numeric column holds numbers, and an empty cell or \"?\" marks a missing value");
  open("r_iris_tab.txt");
  ASSERT_EQ(main->sheet.cell(2, 8), "Species");
  const struct {
    const char* item;
    int left;
  } windows[] = {{"MenuItemANOVA", 7}, {"MenuItemUnisummary", 4}, {"MenuItemTwowayANOVA", 6}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.item);
    main->sheet.setcell(1, 8, QString());
    main->selectrange(3, w.left, 152, 8);
    scripted().clear();
    choose(w.item);
    settle();
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Invalid value \"setosa\" in row 1 column Species" + labels});
  }
  main->sheet.setcell(1, 8, QStringLiteral("Group"));
  main->selectrange(3, 7, 152, 8);
  scripted().clear();
  choose("MenuItemANOVA");
  settle();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(" | ").toStdString();

  open("r_airquality_tab.txt");
  ASSERT_EQ(main->sheet.cell(2, 4), "Ozone");
  main->selectrange(3, 4, 155, 5);
  choose("MenuItemUnisummary");
  settle();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Invalid value \"NA\" in row 5 column Ozone" + numbers});
}

} // namespace
