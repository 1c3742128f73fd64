// The PERMANOVA windows through the menu: the reports, the pairwise views, the busy state and
// every refusal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/clustering/permanovaForm.h"
#include "distancesheets.h"
#include "numerics/random.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "clustering/permanova.inc"

namespace {

class PermanovaWindows : public DistanceTestWindows {
protected:
  // The balanced 3 x 2 design: factors in columns 4 and 5, three variables in 6..8.
  void balanced()
  {
    QStringList a, b, x[3];
    for (int i = 0; i < 24; ++i) {
      a << QString::number(kTwoWayA[i]);
      b << QString::number(kTwoWayB[i]);
      for (int j = 0; j < 3; ++j) x[j] << QString::number(kTwoWay[3 * i + j], 'g', 17);
    }
    twoway(a, b, x[0]);
    column(7, QStringLiteral("y"), x[1]);
    column(8, QStringLiteral("z"), x[2]);
    main->selectrange(3, 4, 26, 8);
  }
};

TEST_F(PermanovaWindows, OneWayReportPairwiseViewsAndBusyState)
{
  setrandomseed(-2);
  dune();
  auto* f = menu<TpermanovaForm>("MenuItemOnePermanova");
  f->waitForResults();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->NEdit->text(), "9999");
  EXPECT_NEAR(f->result().F, kDunePermanovaF, 1e-10);
  const QString report = f->HTMLText1->plainText();
  for (const char* part : {"PERMANOVA", "9999", "1598", "1043", "2.84"})
    EXPECT_TRUE(report.contains(QString::fromLatin1(part))) << part << "\n" << report.toStdString();

  // The pairwise grid by group name; the F view shows the pair's pseudo-F.
  const CellGrid& grid = f->pairGrid->grid();
  ASSERT_EQ(grid.rows(), 5);
  int bf = 0, hf = 0;
  for (int i = 1; i <= 4; ++i) {
    if (grid.cell(0, i) == "BF") bf = i;
    if (grid.cell(0, i) == "HF") hf = i;
  }
  ASSERT_TRUE(bf > 0 && hf > 0);
  EXPECT_TRUE(grid.cell(bf, bf).isEmpty());
  f->pairwiseCombo->setCurrentIndex(3);
  EXPECT_EQ(grid.cell(bf, hf), "1.327");
  EXPECT_EQ(grid.cell(hf, bf), grid.cell(bf, hf));
  f->pairwiseCombo->setCurrentIndex(2);
  EXPECT_GE(grid.cell(bf, hf).toDouble(), f->result().pvals[bf][hf]);

  // Recompute with another measure; the window is busy while the permutations run.
  f->corrCombo->setCurrentText("Bray-Curtis");
  f->NEdit->setText("100000");
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->recomputeButton->isEnabled());
  EXPECT_FALSE(f->close());
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->closeButton->isEnabled());
  EXPECT_NEAR(f->result().F, kDunePermanovaBrayF, 1e-10);

  // A negative count is refused and the result stays.
  f->NEdit->setText("-5");
  f->recomputeButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The number of permutations can not be negative"});
  EXPECT_NEAR(f->result().F, kDunePermanovaBrayF, 1e-10);
}

// After a stopped run the index and the count are those of the results shown, and the report
// names them: a p value cannot be copied under an index it was not computed with.
TEST_F(PermanovaWindows, AfterCancelTheIndexAndCountAreThoseOfTheResultsShown)
{
  setrandomseed(-2);
  dune();
  auto* f = menudone<TpermanovaForm>("MenuItemOnePermanova");
  const QString index = f->corrCombo->currentText();
  ASSERT_NE(index, QStringLiteral("Bray-Curtis"));
  const QString report = f->HTMLText1->report();
  EXPECT_TRUE(f->HTMLText1->plainText().contains(QStringLiteral("Similarity index:\t") + index)) << report.toStdString();
  EXPECT_TRUE(f->HTMLText1->plainText().contains(QStringLiteral("9999")));
  f->corrCombo->setCurrentText(QStringLiteral("Bray-Curtis"));
  f->NEdit->setText(QStringLiteral("4999"));
  QApplication::processEvents();
  const Stop stop = cancelatfirststep(f, [&] { f->recomputeButton->click(); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(f->corrCombo->currentText(), index);
  EXPECT_EQ(f->NEdit->text(), QStringLiteral("9999"));
  EXPECT_EQ(f->HTMLText1->report(), report);
  EXPECT_NEAR(f->result().F, kDunePermanovaF, 1e-10);

  // The two-way window alike.
  balanced();
  auto* g = menudone<TtwowaypermanovaForm>("MenuItemTwoPermanova");
  const QString tworeport = g->HTMLText1->report();
  EXPECT_TRUE(g->HTMLText1->plainText().contains(QStringLiteral("Similarity index:\t") + g->corrCombo->currentText()));
  g->corrCombo->setCurrentText(QStringLiteral("Bray-Curtis"));
  g->NEdit->setText(QStringLiteral("4999"));
  QApplication::processEvents();
  ASSERT_TRUE(cancelatfirststep(g, [&] { g->recomputeButton->click(); }).reached);
  EXPECT_EQ(g->corrCombo->currentText(), index);
  EXPECT_EQ(g->NEdit->text(), QStringLiteral("9999"));
  EXPECT_EQ(g->HTMLText1->report(), tworeport);
}

// The overall test's report goes up with the pairwise table, never beside an earlier one: when
// the report first names the test, the pairwise grid already holds the groups.
TEST_F(PermanovaWindows, OneWayReportComesWithThePairwiseTests)
{
  setrandomseed(-2);
  dune();
  bool seen = false;
  QString pairname = QStringLiteral("unset");
  TpermanovaForm* f = nullptr;
  auto watch = [&] {
    if (seen || !f || !f->HTMLText1->report().contains("PERMANOVA")) return;
    seen = true;
    pairname = f->pairGrid->grid().cols() > 1 ? f->pairGrid->grid().cell(0, 1) : QString();
  };
  f = findorcreateform<TpermanovaForm>(main);
  QObject::connect(f->HTMLText1, &QTextEdit::textChanged, watch);
  choose("MenuItemOnePermanova");
  f->waitForResults();
  ASSERT_TRUE(seen);
  EXPECT_FALSE(pairname.isEmpty());
  EXPECT_EQ(f->pairGrid->grid().rows(), 5);
  EXPECT_TRUE(f->HTMLText1->plainText().contains("2.84"));

  // Stopped during the pairwise tests of another measure: the report and the table shown are both
  // still those of the Euclidean run.
  const QString report = f->HTMLText1->report(), table = f->pairGrid->text();
  f->corrCombo->setCurrentText("Bray-Curtis");
  f->NEdit->setText("200000");
  TaskRunner::setprogressprobe([](TaskRunner* runner, int percent) {
    if (percent >= 80) runner->cancel();
  });
  f->recomputeButton->click();
  f->waitForResults();
  TaskRunner::setprogressprobe({});
  EXPECT_EQ(f->HTMLText1->report(), report);
  EXPECT_EQ(f->pairGrid->text(), table);
  EXPECT_EQ(f->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(f->NEdit->text(), "9999");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(PermanovaWindows, OneWayRefusals)
{
  struct Case {
    QStringList groups, x;
    const char* message;
  } cases[] = {
      {{"a", "a", "a", "a"}, {"1", "2", "3", "4"}, "At least two groups required"},
      {{"a", "a", "b", "b"}, {"1", "1", "3", "3"}, "Zero within-group sum of squares"},
      {{"a", "b", "c"}, {"1", "2", "3"}, "Zero within-group sum of squares"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    twoway(c.groups, c.groups, c.x);
    main->selectrange(3, 5, 2 + static_cast<int>(c.x.size()), 6);
    choose("MenuItemOnePermanova");
    auto* f = findorcreateform<TpermanovaForm>(main);
    f->waitForResults();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(f->processing());
    f->close();
  }
  // A measure that cannot read the selection: its own message, then the window's.
  scripted().clear();
  twoway({"a", "a", "b", "b"}, {"a", "a", "b", "b"}, {"1", "2", "4", "7"});
  main->selectrange(3, 5, 6, 6);
  auto* f = menu<TpermanovaForm>("MenuItemOnePermanova");
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  f->corrCombo->setCurrentText("User-supplied distance");
  f->recomputeButton->click();
  ASSERT_EQ(scripted().messageTexts().size(), 2);
  EXPECT_EQ(scripted().messageTexts().last(), "Error in distance computation");
}

TEST_F(PermanovaWindows, TwoWayReportMatchesAdonis2)
{
  setrandomseed(-2);
  balanced();
  auto* f = menu<TtwowaypermanovaForm>("MenuItemTwoPermanova");
  f->waitForResults();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_NEAR(f->result().A.F, kTwoWayFEuclidean[0], 1e-9);
  EXPECT_NEAR(f->result().AB.SS, kTwoWaySSEuclidean[2], 1e-9);
  const QString report = f->HTMLText1->plainText();
  for (const char* part : {"Two-way PERMANOVA", "Source", "Sum of sqrs", "Interaction", "Residual", "Total", "4.7097",
                           "3.7156", "434.46"})
    EXPECT_TRUE(report.contains(QString::fromLatin1(part))) << part << "\n" << report.toStdString();
  EXPECT_TRUE(report.contains("\nA\t")) << report.toStdString();

  // Recompute while busy, then a negative count.
  f->NEdit->setText("200000");
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->close());
  f->waitForResults();
  EXPECT_TRUE(f->HTMLText1->plainText().contains("200000"));
  f->NEdit->setText("-1");
  f->recomputeButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The number of permutations can not be negative"});
}

TEST_F(PermanovaWindows, TwoWayRefusalsAndZeroResidual)
{
  struct Case {
    QStringList a, b;
    const char* message;
  } cases[] = {
      {{"1", "1", "1", "1"}, {"1", "2", "1", "2"}, "At least two levels required for each factor"},
      // The row of no group is left out, and the design left is unbalanced.
      {{"1", "1", "2", "?", "1", "2"}, {"1", "2", "1", "2", "1", "2"},
       "Unbalanced design (unequal numbers of rows in the cells), not supported"},
      {{"1", "1", "2", "2"}, {"1", "2", "1", "2"}, "No replication, not supported"},
      {{"1", "1", "2", "2", "1"}, {"1", "2", "1", "2", "1"},
       "Unbalanced design (unequal numbers of rows in the cells), not supported"},
      {{"1", "1", "1", "1", "2", "2"}, {"1", "1", "2", "2", "1", "1"},
       "Unbalanced design (unequal numbers of rows in the cells), not supported"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    QStringList x;
    for (int i = 0; i < c.a.size(); ++i) x << QString::number(i * i);
    twoway(c.a, c.b, x);
    choose("MenuItemTwoPermanova");
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(findorcreateform<TtwowaypermanovaForm>(main)->isVisible());
  }
  // One group column only.
  scripted().clear();
  twoway({"1", "1", "2", "2"}, {"1", "2", "1", "2"}, {"1", "2", "3", "4"});
  main->selectrange(3, 5, 6, 6);
  choose("MenuItemTwoPermanova");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Two group columns required"});

  // Identical replicates in every cell: F and p are not computable.
  scripted().clear();
  twoway({"1", "1", "1", "1", "2", "2", "2", "2"}, {"1", "1", "2", "2", "1", "1", "2", "2"},
         {"0", "0", "3", "3", "7", "7", "2", "2"});
  auto* f = menu<TtwowaypermanovaForm>("MenuItemTwoPermanova");
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(f->result().computable);
  EXPECT_EQ(f->HTMLText1->plainText().count("not computable"), 6);
  EXPECT_TRUE(f->HTMLText1->plainText().contains("Zero residual sum of squares"));
}

} // namespace
