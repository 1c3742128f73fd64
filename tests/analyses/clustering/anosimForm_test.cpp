// The ANOSIM and SIMPER windows through the menu: the reports, the pairwise views, the box plot,
// the busy state and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/clustering/anosimForm.h"
#include "analyses/clustering/simperForm.h"
#include "analyses/clustering/twowayanosimForm.h"
#include "app/mainForm.h"
#include "distancesheets.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

using AnosimWindows = DistanceTestWindows;

TEST_F(AnosimWindows, OneWayReportPairwiseViewsAndBoxPlot)
{
  setrandomseed(-2);
  dune();
  auto* f = menu<TanosimForm>("MenuItemOneANOSIM");
  f->waitForResults();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->NEdit->text(), "9999");
  EXPECT_NEAR(f->result().overall.R, kDuneAnosimEuclidean, 1e-12);
  const QString report = f->HTMLText1->plainText();
  EXPECT_TRUE(report.contains("9999")) << report.toStdString();
  EXPECT_TRUE(report.contains("0.4377")) << report.toStdString();
  const CellGrid& grid = f->pairGrid->grid();
  ASSERT_EQ(grid.rows(), 5);
  EXPECT_EQ(grid.cell(0, 0), "");
  EXPECT_TRUE(grid.cell(1, 1).isEmpty());
  f->pairwiseCombo->setCurrentIndex(3);
  EXPECT_EQ(grid.cell(2, 1), grid.cell(1, 2));
  EXPECT_FALSE(grid.cell(2, 1).isEmpty());
  // Box plot: "Between" and one box per group, labelled by number.
  const grcontextP g = f->PaintBox1->graph();
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"Between", "Group 1", "Group 2", "Group 3", "Group 4"}));
  const auto objects = g->grobjects.size();
  // The boxes of the ranked distances are drawn again in the window's task.
  f->outlierCheck->setChecked(true);
  f->waitForResults();
  EXPECT_GE(g->grobjects.size(), objects);
  f->roundingRadio->setChecked(true);
  f->waitForResults();
  EXPECT_EQ(g->xlabelstringlist.size(), 5);

  // Recompute with another measure; while the permutations run the window is busy.
  f->corrCombo->setCurrentText("Bray-Curtis");
  f->NEdit->setText("200000");
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->recomputeButton->isEnabled());
  EXPECT_FALSE(f->close());
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->closeButton->isEnabled());
  EXPECT_NEAR(f->result().overall.R, kDuneAnosimBray, 1e-12);
  EXPECT_TRUE(f->HTMLText1->plainText().contains("200000"));

  // A negative count is refused and leaves the result.
  f->NEdit->setText("-1");
  f->recomputeButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The number of permutations can not be negative"});
  EXPECT_FALSE(f->processing());
}

// A run on a new selection that is stopped, or refused before it starts, leaves the window with
// the results shown: the pairwise table keeps the groups of those results in every view, the box
// plot its boxes, and Recompute works on the selection shown.
TEST_F(AnosimWindows, AStoppedOrRefusedNewSelectionLeavesTheGroupsShown)
{
  setrandomseed(-2);
  dune();
  auto* f = menudone<TanosimForm>("MenuItemOneANOSIM");
  const QString shown = showing(f);
  // Two groups of ten rows instead of the four managements.
  for (int i = 0; i < 20; ++i) main->sheet.setcell(3 + i, 4, i < 10 ? QStringLiteral("early") : QStringLiteral("late"));
  main->selectrange(3, 4, 22, 34);
  const Stop stop = cancelatfirststep(f, [&] { choose("MenuItemOneANOSIM"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_LE(stop.reportsafter, 1);
  EXPECT_EQ(showing(f), shown);
  f->pairwiseCombo->setCurrentIndex(3);
  f->pairwiseCombo->setCurrentIndex(0);
  EXPECT_EQ(showing(f), shown);
  EXPECT_EQ(f->pairGrid->grid().rows(), 5);
  // Refused before it starts: the same.
  f->NEdit->setText("x");
  choose("MenuItemOneANOSIM");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'x' is not a valid integer value"});
  f->pairwiseCombo->setCurrentIndex(3);
  f->pairwiseCombo->setCurrentIndex(0);
  EXPECT_EQ(showing(f), shown);
  // Recompute still runs on the four groups of the results.
  f->NEdit->setText("99");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->pairGrid->grid().rows(), 5);
  EXPECT_NEAR(f->result().overall.R, kDuneAnosimEuclidean, 1e-12);
}

TEST_F(AnosimWindows, OneWayRefusals)
{
  struct Case {
    QStringList groups;
    const char* message;
  } cases[] = {
      {{"a", "a", "a", "a"}, "At least 2 groups required"},
      {{"a", "a", "b", "b", "c"}, "Each group must contain at least two rows"},
      // The row of no group is left out: one row of "a" is left.
      {{"a", "?", "b", "b", "c", "c"}, "Each group must contain at least two rows"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    QStringList x;
    for (int i = 0; i < c.groups.size(); ++i) x << QString::number(i * i);
    twoway(c.groups, c.groups, x);
    choose("MenuItemOneANOSIM");
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(findorcreateform<TanosimForm>(main)->isVisible());
  }
}

TEST_F(AnosimWindows, TwoWayWindowsReportBothFactors)
{
  setrandomseed(-2);
  // Two-way with replication: A separates perfectly within both levels of B.
  twoway({"1", "1", "2", "2", "1", "1", "2", "2"}, {"1", "1", "1", "1", "2", "2", "2", "2"},
         {"0", "1", "10", "11", "0.5", "1.5", "10.5", "11.5"});
  auto* t = menu<TtwowayanosimForm>("MenuItemTwoANOSIM");
  t->waitForResults();
  t->NEdit->setText("0");
  t->recomputeButton->click();
  t->waitForResults();
  const QString r = t->HTMLText1->plainText();
  EXPECT_TRUE(r.contains("Factor A")) << r.toStdString();
  EXPECT_TRUE(r.contains("Factor B"));
  EXPECT_TRUE(r.contains("Two-way ANOSIM"));

  // Without replication, 3 x 3: the same distances in every level of B give R = 1 for A.
  scripted().clear();
  QStringList a, b, x;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      a << QString::number(i);
      b << QString::number(j);
      x << QString::number(i * i + 100 * j);
    }
  twoway(a, b, x);
  auto* n = menu<TtwowayanosimNorepForm>("MenuItemtwowayANOSIMnorep");
  n->waitForResults();
  n->NEdit->setText("99");
  n->recomputeButton->click();
  n->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(n->HTMLText1->plainText().contains("without replicates"));

  // A repeated combination is refused even with the right row count.
  scripted().clear();
  n->close();
  QStringList b2 = b;
  b2[3] = "1"; // (1, 1) twice, (1, 2) missing
  twoway(a, b2, x);
  choose("MenuItemtwowayANOSIMnorep");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"There must be one row for each group combination"});
}

TEST_F(AnosimWindows, SimperMatchesVeganAndHandlesZeroDissimilarity)
{
  dune();
  auto* f = menudone<TsimperForm>("MenuItemSimper");
  ASSERT_TRUE(f->isVisible());
  const CellGrid& grid = f->simperGrid->grid();
  ASSERT_EQ(grid.rows(), 31);
  EXPECT_EQ(grid.cell(0, 0), "Taxon");
  // The groups are numbered as the sheet reader gives them; find vegan's pair BF, HF.
  f->groupCombo1->setCurrentText("BF");
  f->groupCombo2->setCurrentText("HF");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_NEAR(f->deltaLabel->text().toDouble(), 100 * kSimperBFHFOverall, 0.05);
  for (int p = 1; p <= 30; ++p) {
    int t = 0;
    while (t < 30 && grid.cell(p, 0) != kDuneColNames[t]) ++t;
    ASSERT_LT(t, 30);
    EXPECT_NEAR(grid.cell(p, 1).toDouble(), 100 * kSimperBFHF[t], 5e-4 * std::max(1.0, 100 * kSimperBFHF[t]));
  }
  EXPECT_NEAR(grid.cell(30, 3).toDouble(), 100, 1e-9);
  EXPECT_EQ(grid.cell(0, 4), "Mean BF");
  // The same group twice is refused, and the table stays.
  const QString shown = f->simperGrid->text();
  f->groupCombo2->setCurrentText("BF");
  f->recomputeButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Please select two different groups"});
  EXPECT_EQ(f->simperGrid->text(), shown);
  // Stopped on a new selection: the group lists and the table stay those of the results shown.
  scripted().clear();
  f->groupCombo2->setCurrentText("HF");
  QApplication::processEvents(); // the window waits for the user with HF chosen
  for (int i = 0; i < 20; ++i) main->sheet.setcell(3 + i, 4, i % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
  main->selectrange(3, 4, 22, 34);
  const QStringList groups{f->groupCombo1->itemText(0), f->groupCombo1->itemText(1)};
  const Stop stop = cancelatfirststep(f, [&] { choose("MenuItemSimper"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(f->simperGrid->text(), shown);
  EXPECT_EQ(f->groupCombo1->count(), 4);
  EXPECT_EQ((QStringList{f->groupCombo1->itemText(0), f->groupCombo1->itemText(1)}), groups);
  EXPECT_EQ(f->groupCombo2->currentText(), "HF");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(AnosimWindows, SimperWithoutDissimilarityLeavesThePercentagesEmpty)
{
  twoway({"a", "a", "b", "b"}, {"a", "a", "b", "b"}, {"1", "1", "1", "1"});
  column(7, QStringLiteral("y"), {"2", "2", "2", "2"});
  main->selectrange(3, 4, 6, 7);
  auto* f = menudone<TsimperForm>("MenuItemSimper");
  EXPECT_EQ(f->deltaLabel->text(), "0");
  EXPECT_TRUE(f->simperGrid->grid().cell(1, 2).isEmpty());
  EXPECT_EQ(scripted().messageTexts().size(), 1);
}

} // namespace
