// Every window that reads the selection column by column, given a text column where it expects
// numbers: a text column carries no values, so the window refuses it or leaves it out, with at
// most one message, and the sheet stays as it was. Reading a text column's values as numbers ran
// off an empty vector.
#include <gtest/gtest.h>

#include <QApplication>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"
#include "app/mainForm.h"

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

} // namespace
