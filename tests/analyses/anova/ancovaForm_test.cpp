// The one-way ANCOVA window through the menu on mtcars (wt and mpg of the 4, 6 and 8 cylinder
// cars as three column pairs): report, groups grid, plot with labels; pairing by sheet row; the
// refusals, which keep what an open window shows.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QCheckBox>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/anova/ancovaForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "anova/twoway.inc"

namespace {

QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4)); }

// Columns 4..9: wt4, mpg4, wt6, mpg6, wt8, mpg8 from row 3.
class AncovaWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    const char* cyl[] = {"4", "6", "8"};
    for (int g = 0; g < 3; ++g) {
      QStringList x, y;
      for (std::size_t i = 0; i < kCarsMpg.size(); ++i)
        if (static_cast<int>(kCarsCyl[i]) == g + 1) {
          x << QString::number(kCarsWt[i], 'g', 15);
          y << QString::number(kCarsMpg[i], 'g', 15);
        }
      column(4 + 2 * g, QStringLiteral("wt") + cyl[g], x);
      column(5 + 2 * g, QStringLiteral("mpg") + cyl[g], y);
    }
  }
  TancovaForm* run() { return menu<TancovaForm>("MenuItemAncova"); }
};

TEST_F(AncovaWindow, MtcarsOnEveryTab)
{
  main->selectrange(3, 4, 16, 9);
  TancovaForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "One-way ANCOVA");
  const QString report = form->ancova_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>Adj. mean:</b><ind x=\"100\">" + QString::fromStdString(formatgeneral(kCarsAncova[0], 6)) +
                              "<ind x=\"200\">2<"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<ind x=\"350\">" + g4(kCarsAncova[2]) + "<ind x=\"450\">" + g4(kCarsAncova[3]) + "<br>"));
  EXPECT_TRUE(report.contains("<b><i>F</i> :</b><ind x=\"100\">" + g4(kCarsSlopes[0]) + "<br>"));
  EXPECT_EQ(form->Grid1->grid().cell(2, 0), "mpg6");
  EXPECT_EQ(form->Grid1->grid().cell(2, 2), QString::fromStdString(formatgeneral(kCarsAdjMeans[1], 5)));

  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Line), 3);
  int shown = 0;
  for (const auto& o : g->grobjects) shown += o->otyp == otype::Txt && o->visible;
  EXPECT_EQ(shown, 0);
  form->labelsCheck->setChecked(true);
  for (const auto& o : g->grobjects) shown += o->otyp == otype::Txt && o->visible;
  EXPECT_EQ(shown, 32);

  // Refusals keep the results and the held columns.
  column(10, "x", {"1", "2", "3"});
  column(11, "y", {"1", "2"});
  const struct {
    int left, right;
    const char* message;
  } refused[] = {{4, 5, "At least four columns required"},
                 {4, 6, "Even number of columns required"},
                 {8, 11, "Columns of different lengths"}};
  for (const auto& r : refused) {
    scripted().clear();
    main->selectrange(3, r.left, 16, r.right);
    run();
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{r.message});
    EXPECT_EQ(form->ancova_HTMLText->report(), report);
  }
  form->labelsCheck->setChecked(false);
  EXPECT_EQ(countkind(g, otype::Line), 3);
}

TEST_F(AncovaWindow, PairsByRowAndLeavesIncompletePairsOut)
{
  // x from row 4, y from row 3, both four rows long: rows 4..6 make the three pairs.
  column(10, "x", {"", "1", "2", "3", "4"});
  column(11, "y", {"2", "3", "5", "7"});
  column(12, "x2", {"1", "2", "3", "4", "5"});
  column(13, "y2", {"2", "", "3", "5", "4"});
  main->selectrange(3, 10, 7, 13);
  TancovaForm* form = run();
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->result().n[1], 3);
  EXPECT_DOUBLE_EQ(form->result().meanx[1], 2);
  EXPECT_DOUBLE_EQ(form->result().meany[1], 5);
  EXPECT_EQ(form->result().n[2], 4);
  EXPECT_DOUBLE_EQ(form->result().grandx, (1 + 2 + 3 + 1 + 3 + 4 + 5) / 7.0);

  // Too short a group, and a group without any complete pair.
  column(14, "c", {"1", "?", "3"});
  column(15, "d", {"?", "5", "?"});
  column(16, "a", {"1", "2"});
  column(17, "b", {"1", "2"});
  const struct {
    int left, right;
    const char* message;
  } refused[] = {{10, 17, "At least three points are required in each group"},
                 {10, 15, "Group contains no complete x/y pair"}};
  for (const auto& r : refused) {
    scripted().clear();
    main->selectrange(3, r.left, 7, r.right);
    run();
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{r.message});
    EXPECT_EQ(form->result().n[1], 3);
  }
}

} // namespace
