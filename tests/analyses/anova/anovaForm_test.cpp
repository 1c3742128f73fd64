// The several-sample tests window through the menu, on R's PlantGrowth: every tab, its options
// and Copy; a refused ANOVA beside the rank tests; refused selections.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/anova/anovaForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "anova/anova.inc"

namespace {

// Drives the several-sample tests window as a user would: the fixture fills four sheet columns, a
// test selects cells, runs the menu command, and reads tabs, grids, plot and clipboard back. Most
// expected numbers come from the included tables and pass through the same 4-digit formatting as
// the window, so its texts can be compared exactly. A later run refills the window already open,
// so tests keep the first form pointer and check what the second run replaces or leaves alone.
// Messages gather in scripted() until it is cleared.
QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4)); }

// Column 4 "group" (ctrl, trt1, trt2), column 5 "weight" from row 3; column 6 "flat" holds 3 in
// its first ten rows and column 7 "other" ten values with one empty cell.
class AnovaWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // Row 1 marks column 4 as the grouping column, so a selection of columns 4 and 5 is split by
    // label instead of being taken as two samples.
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    QStringList group, weight;
    const char* labels[] = {"ctrl", "trt1", "trt2"};
    for (std::size_t i = 0; i < kPlantValues.size(); ++i) {
      // Group codes are doubles counted from 1: code 2 gives index 1, "trt1".
      group << QString::fromLatin1(labels[static_cast<int>(kPlantGroups[i]) - 1]);
      weight << QString::number(kPlantValues[i], 'g', 15);
    }
    column(4, QStringLiteral("group"), group);
    column(5, QStringLiteral("weight"), weight);
    column(6, QStringLiteral("flat"), QStringList(10, QStringLiteral("3")));
    column(7, QStringLiteral("other"), {"1", "4", "", "2", "8", "5", "7", "3", "6", "9"});
  }
  TANOVAForm* run() { return menudone<TANOVAForm>("MenuItemANOVA"); }
  static QString cell(ResultGrid* g, int r, int c) { return g->grid().cell(r, c); }
};

TEST_F(AnovaWindow, PlantGrowthByGroupsOnEveryTab)
{
  main->selectrange(3, 4, 32, 5);
  TANOVAForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Several-sample tests");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  QStringList tabs;
  for (int i = 0; i < form->TabControl1->count(); ++i) tabs << form->TabControl1->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"One-way ANOVA", "Residuals", "Tukey's pairwise", "Kruskal-Wallis", "Mann-Whitney pairwise",
                               "Dunn's post hoc"}));

  // One-way ANOVA, as aov gives it.
  const QString report = form->anova_HTMLText->report();
  // The mean square is 3.76634 / 2 = 1.88317, with 3 - 1 = 2 degrees of freedom; the total has 30
  // - 1 = 29.
  EXPECT_TRUE(report.contains("<b>Between groups:</b><ind x=\"100\">3.76634<ind x=\"200\">2<ind x=\"250\">1.88317<ind x=\"350\">" +
                              g4(kPlantAov[2]) + "<ind x=\"450\">" + g4(kPlantAov[3]) + "<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<b>Total:</b><ind x=\"100\">14.2584<ind x=\"200\">29<br>"));
  // The permutation p comes from random rearrangements, so only its label is matched.
  EXPECT_TRUE(report.contains("<b>Permutation <i>p</i> (n=99999):</b><ind x=\"450\">"));
  EXPECT_TRUE(report.contains("<i>F</i>=" + g4(kPlantWelch[0]) + ", df=" + g4(kPlantWelch[1])));
  // Copy acts on the current tab, so the tab has to be chosen first: this one gives text, the
  // Residuals tab an image.
  form->TabControl1->setCurrentIndex(0);
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Test for equal means"));

  // Residuals: normal probability plot of 30 residuals with its line; then the other two plots.
  form->TabControl1->setCurrentIndex(1);
  // Fetched once and read again after each change of plot, so the window has to redraw into this
  // same graph.
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Dot), 30);
  EXPECT_EQ(countkind(g, otype::Line), 1);
  EXPECT_EQ(g->xlabeltext, "Normal order statistic medians");
  EXPECT_NE(form->WLabel->text(), "N/A");
  EXPECT_FALSE(form->binsSpin->isEnabled());
  // Index 2 is the histogram. The bin count is disabled under the normal probability plot, and the
  // start field is disabled again under index 1.
  form->ComboBox1->setCurrentIndex(2);
  EXPECT_TRUE(form->binsSpin->isEnabled());
  EXPECT_TRUE(form->normalCheck->isEnabled());
  EXPECT_EQ(g->xlabeltext, "Residual");
  EXPECT_GT(countkind(g, otype::Rec), 0);
  // Reads the left edges of the bars as they are at the time of the call, whichever of x1 and x2
  // is the smaller, so two calls show whether the bins moved.
  auto bars = [&] {
    std::vector<double> x;
    for (const grobject* o : ofkind(g, otype::Rec)) x.push_back(std::min(o->x1, o->x2));
    return x;
  };
  const std::vector<double> before = bars();
  form->endEdit->setText("x");   // not a number: ignored
  EXPECT_EQ(bars(), before);
  form->startEdit->setText("-3");
  EXPECT_NE(bars(), before);
  form->ComboBox1->setCurrentIndex(1);
  EXPECT_FALSE(form->startEdit->isEnabled());
  EXPECT_EQ(countkind(g, otype::Dot), 30);
  EXPECT_EQ(g->xlabeltext, "Group means");
  form->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());

  // Tukey: Q below the diagonal, p above (Copenhaver-Holland first), trt1-trt2 significant.
  ResultGrid* tk = form->Grid1;
  EXPECT_EQ(form->ComboBox2->currentText(), "Copenhaver-Holland 1988");
  EXPECT_EQ(cell(tk, 0, 1), "ctrl");
  EXPECT_EQ(cell(tk, 3, 0), "trt2");
  // The expected pairs run 1-2, 1-3, 2-3, so index 2 is trt1-trt2: its Q stands at row 3, column 2
  // and its p mirrored at row 2, column 3.
  EXPECT_EQ(cell(tk, 3, 2), g4(kPlantTukeyQ[2]));
  EXPECT_EQ(cell(tk, 2, 3), g4(kPlantTukeyP[2]));
  EXPECT_EQ(tk->grid().background(2, 3), QColor::fromRgba(0xFFFAEBD7));
  EXPECT_EQ(tk->grid().background(1, 2), QColor::fromRgba(0xFFFFFFFF));
  form->ComboBox2->setCurrentIndex(0);
  // The other p method agrees only to about 2e-3, so the cell is compared as a number; Q does not
  // depend on the method and must keep its exact text.
  EXPECT_NEAR(cell(tk, 1, 3).toDouble(), kPlantTukeyP[1], 2e-3);
  EXPECT_EQ(cell(tk, 3, 2), g4(kPlantTukeyQ[2]));
  form->TabControl1->setCurrentIndex(2);
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tctrl\ttrt1\ttrt2\r\n"));

  // Kruskal-Wallis and the pairwise rank tests.
  EXPECT_TRUE(form->kruskal_HTMLText->report().contains("(tie corrected):</b><ind x=\"150\">" + g4(kPlantKruskal[0])));
  EXPECT_TRUE(form->kruskal_HTMLText->report().contains("There is a significant difference between sample medians"));
  ResultGrid* mw = form->Grid2;
  EXPECT_EQ(cell(mw, 2, 3), g4(kPlantMannWhitneyP[2]));
  EXPECT_EQ(cell(mw, 3, 2), cell(mw, 2, 3));
  form->mannwhitCombo->setCurrentIndex(3);
  EXPECT_EQ(mw->grid().background(2, 3), QColor::fromRgba(0xFFFFFFFF));
  const double u = cell(mw, 2, 3).toDouble();
  // Ties count one half, so U is a multiple of 0.5. A p left in the cell would fail: 0.0089
  // doubled and floored gives 0, not 0.0089.
  EXPECT_EQ(u, std::floor(u * 2) / 2) << "U is a plain number";
  ResultGrid* dunn = form->Grid3;
  EXPECT_EQ(cell(dunn, 0, 2), "trt1");
  form->dunnsCombo->setCurrentIndex(2);
  // Index 2 shows Bonferroni values: three samples make 3 pairs, so p is multiplied by 3 and held
  // at 1. The tolerance covers the rounding of the cell's text.
  EXPECT_NEAR(cell(dunn, 2, 3).toDouble(), std::min(1.0, 3 * form->kruskalresult().dunn.p[2][3]), 1e-4);
}

TEST_F(AnovaWindow, ARefusedAnovaLeavesNoEarlierTukeyGridOrResiduals)
{
  main->selectrange(3, 4, 32, 5);
  TANOVAForm* form = run();
  // The first run must have filled the grid, or finding it empty later would prove nothing.
  ASSERT_TRUE(form->anovaOK);
  ASSERT_GT(form->Grid1->grid().rows(), 0);

  // Columns 5 and 6 as two samples: "flat" has no variance.
  main->selectrange(3, 5, 32, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Sample contains all equal values (no variance)"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->anovaOK);
  EXPECT_EQ(form->anova_HTMLText->report(), "ANOVA failed");
  EXPECT_EQ(form->Grid1->grid().rows(), 0);
  // Changing the p method refills the grid after a good ANOVA; here it must not bring the earlier
  // values back.
  form->ComboBox2->setCurrentIndex(0);
  EXPECT_EQ(form->Grid1->grid().rows(), 0);
  EXPECT_EQ(form->WLabel->text(), "N/A");
  EXPECT_EQ(form->pLabel->text(), "N/A");
  EXPECT_FALSE(form->startEdit->isEnabled());
  EXPECT_TRUE(form->PaintBox1->graph()->grobjects.empty());
  // The rank tests still run on the new samples.
  EXPECT_EQ(cell(form->Grid2, 0, 2), "flat");
  EXPECT_TRUE(form->kruskal_HTMLText->report().contains("Kruskal-Wallis test for equal medians"));
}

TEST_F(AnovaWindow, ColumnsAsSamplesSkipMissingCells)
{
  main->selectcolumns({5, 7});
  TANOVAForm* form = run();
  ASSERT_TRUE(form->anovaOK);
  EXPECT_EQ(form->result().n[1], 30);
  // "other" has ten cells with one empty, which is dropped and not counted as 0: 30 + 9 = 39.
  EXPECT_EQ(form->result().n[2], 9);
  EXPECT_EQ(form->result().N, 39);
  EXPECT_TRUE(form->anova_HTMLText->report().contains("<b>Total:</b><ind x=\"100\">"));
}

TEST_F(AnovaWindow, RefusedSelections)
{
  // One column without groups is a single sample, refused before the window is ever shown.
  main->selectrange(3, 5, 32, 5);
  TANOVAForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Need at least two columns or groups for ANOVA"});
  EXPECT_FALSE(form->isVisible());

  // Without this the first refusal would still be in the list compared below.
  scripted().clear();
  main->selectrange(3, 4, 32, 5);
  run();
  ASSERT_TRUE(form->isVisible());
  const QString shown = form->Grid2->text();
  // The grouping column alone brings labels but no values, hence a different message from that for
  // a single sample.
  main->selectrange(3, 4, 32, 4);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No data selected"});
  main->selectrange(3, 7, 12, 7);
  run();
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"No data selected", "Need at least two columns or groups for ANOVA"}));
  // The earlier results stay on view with their samples: their options still show them.
  EXPECT_EQ(form->Grid2->text(), shown);
  // Going to the U view and back to raw p rebuilds the grid from the kept results, so the text
  // must return exactly.
  form->mannwhitCombo->setCurrentIndex(3);
  EXPECT_NE(form->Grid2->text(), shown);
  form->mannwhitCombo->setCurrentIndex(0);
  EXPECT_EQ(form->Grid2->text(), shown);
}

} // namespace
