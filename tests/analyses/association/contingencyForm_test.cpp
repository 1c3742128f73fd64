// The contingency table window through the menu: the background run with its busy state, the
// report and the residual grid of both modes, Recompute, Copy, the refusals of unusable counts,
// the exact test's failures and time limit, and Cancel.
#include <gtest/gtest.h>

#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "ScriptedDialogs.h"
#include "analyses/association/contingencyForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

class ContingencyWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    seedPlatformRandom(5);
    // Columns 4-5: the 2 x 2 table (10, 20), (30, 40); 6-7: observed and expected counts; 8: a
    // fraction; 9: a missing value.
    for (int r = 3; r <= 7; ++r) main->sheet.setcell(r, 3, QStringLiteral("r%1").arg(r - 2));
    column(4, "a", {"10", "30"});
    column(5, "b", {"20", "40"});
    column(6, "obs", {"12", "7", "9", "20", "2"});
    column(7, "exp", {"10", "10", "10", "15", "5"});
    column(8, "frac", {"2.5", "3"});
    column(9, "gap", {"4", "", "5"});
  }
  TcontingencyForm* run() { return menu<TcontingencyForm>("MenuItemContingency"); }
  TcontingencyForm* form() { return findorcreateform<TcontingencyForm>(main); }
  static std::string messages() { return scripted().messageTexts().join(" | ").toStdString(); }
};

TEST_F(ContingencyWindow, TableModeRunsTheExactTestInTheBackground)
{
  main->selectrange(3, 4, 4, 5);
  TcontingencyForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Contingency table"));
  ASSERT_EQ(f->TabControl1->count(), 2);
  EXPECT_EQ(f->TabControl1->tabText(0), QStringLiteral("Tests"));
  EXPECT_EQ(f->TabControl1->tabText(1), QStringLiteral("Residuals"));
  EXPECT_EQ(f->findChild<QPushButton*>("helpButton"), nullptr);
  // Busy until the run publishes: the report waits for its results, the settings are locked.
  EXPECT_TRUE(f->busy());
  EXPECT_EQ(f->contingency_HTMLText->report(), QString());
  EXPECT_FALSE(f->AniIndicator1->isHidden());
  EXPECT_TRUE(f->Timer1->isActive());
  EXPECT_FALSE(f->computeButton->isEnabled());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_TRUE(f->copyButton->isEnabled());
  EXPECT_FALSE(f->expectedCheck->isEnabled());
  EXPECT_FALSE(f->permEdit->isEnabled());
  EXPECT_FALSE(f->close());
  main->selectrange(3, 6, 7, 7);
  run(); // only brings the window forward
  f->waitForResults();

  EXPECT_FALSE(f->busy());
  EXPECT_TRUE(f->AniIndicator1->isHidden());
  EXPECT_FALSE(f->Timer1->isActive());
  EXPECT_TRUE(f->closeButton->isEnabled());
  EXPECT_EQ(messages(), "");
  const QString report = f->contingency_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>Rows, columns:</b><ind x=\"110\">2, 2<ind x=\"200\"><b>Degrees freedom:</b><ind x=\"310\">1<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<ind x=\"110\">0.79365<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind x=\"310\">0.373<br>"));
  EXPECT_TRUE(report.contains("<b><i>p</i> (no assoc.):</b><ind x=\"110\">0.50448</p>"));
  EXPECT_TRUE(report.contains("<ind x=\"110\">0.089087<ind x=\"200\"><b>Contingency <i>C</i> :</b><ind x=\"310\">0.088736</p>"));
  EXPECT_NEAR(f->fisherp, 0.504475769851628, 1e-12);

  // The Residuals tab: names, and each kind of the list.
  f->TabControl1->setCurrentIndex(1);
  const CellGrid& g = f->Grid1->grid();
  ASSERT_EQ(g.rows(), 3);
  ASSERT_EQ(g.cols(), 3);
  EXPECT_EQ(g.cell(0, 2), QStringLiteral("b"));
  EXPECT_EQ(g.cell(2, 0), QStringLiteral("r2"));
  const char* want[] = {"-2", "-0.57735", "-0.89087", "12"};
  for (int kind = 0; kind < 4; ++kind) {
    f->residCombo->setCurrentIndex(kind);
    EXPECT_EQ(g.cell(1, 1), QString::fromLatin1(want[kind]));
  }
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->Grid1->text());
  EXPECT_TRUE(QApplication::clipboard()->text().contains("12\t18\r\n"));
  f->TabControl1->setCurrentIndex(0);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->contingency_HTMLText->plainText());

  // Recompute: a new Monte Carlo p, the exact result kept, no new test.
  f->permEdit->setText("0");
  f->computeButton->click();
  f->waitForResults();
  EXPECT_FALSE(f->busy());
  EXPECT_TRUE(f->contingency_HTMLText->report().contains("<b>Monte Carlo <i>p</i> :</b><ind x=\"110\">1</p>"));
  EXPECT_TRUE(f->contingency_HTMLText->report().contains("0.50448"));
  f->permEdit->setText("many");
  f->computeButton->click();
  EXPECT_EQ(messages(), "'many' is not a valid integer value");
  EXPECT_TRUE(f->close());
}

TEST_F(ContingencyWindow, SampleVersusExpectedNeedsNoExactTest)
{
  form()->expectedCheck->setChecked(true);
  main->selectrange(3, 6, 7, 7);
  TcontingencyForm* f = run();
  // The exact test's result would not be shown: it is not run.
  f->waitForResults();
  EXPECT_FALSE(f->exactrun);
  const QString fit = f->contingency_HTMLText->report();
  EXPECT_TRUE(fit.contains("<b>Rows, columns:</b><ind x=\"110\">5, 2<ind x=\"200\"><b>Degrees freedom:</b><ind x=\"310\">4<br>")) << fit.toStdString();
  EXPECT_TRUE(fit.contains("<b>Chi<sup>2</sup>:</b><ind x=\"110\">4.8667<ind x=\"200\">"));
  EXPECT_FALSE(fit.contains("Fisher"));
  EXPECT_FALSE(fit.contains("Other statistics"));
  f->residCombo->setCurrentIndex(1);
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), QStringLiteral("0.63246"));
  EXPECT_EQ(f->Grid1->grid().cell(1, 2), QStringLiteral("0"));
  EXPECT_EQ(messages(), "");

  // Back to table mode: now the exact test runs, for the 5 x 2 table.
  f->expectedCheck->setChecked(false);
  EXPECT_TRUE(f->busy());
  f->waitForResults();
  EXPECT_TRUE(f->contingency_HTMLText->report().contains("Fisher\u00b4s exact</b></p><br><p align=\"left\"><b><i>p</i> (no assoc.):</b>"));
  EXPECT_EQ(f->Grid1->grid().cell(1, 2), QStringLiteral("-0.30151"));
  // And back again: the fit, without a new exact test.
  const double p = f->fisherp;
  f->expectedCheck->setChecked(true);
  f->waitForResults();
  EXPECT_EQ(f->fisherp, p);
  EXPECT_EQ(f->contingency_HTMLText->report().left(200), fit.left(200));

  // Fractional expected values are fine for the fit, but not as a table: the box goes back.
  scripted().clear();
  main->sheet.setcell(5, 7, QStringLiteral("9.5"));
  main->selectrange(3, 6, 7, 7);
  run();
  f->waitForResults();
  EXPECT_TRUE(f->contingency_HTMLText->report().contains("<b>Chi<sup>2</sup>:</b><ind x=\"110\">4.793<ind"));
  f->expectedCheck->setChecked(false);
  EXPECT_TRUE(f->expectedCheck->isChecked());
  EXPECT_FALSE(f->busy());
  // Three columns, a fractional observed count, a negative expected value: refused, the fit stays.
  const QString shown = f->contingency_HTMLText->report();
  main->selectrange(3, 6, 4, 8);
  run();
  main->sheet.setcell(3, 6, QStringLiteral("1.5"));
  main->selectrange(3, 6, 7, 7);
  run();
  main->sheet.setcell(3, 6, QStringLiteral("1"));
  main->sheet.setcell(3, 7, QStringLiteral("-1"));
  run();
  EXPECT_EQ(messages(), "Counts must be non-negative integers | Two columns required (sample and expected values) | Counts must be non-negative integers | Expected values must not be negative");
  EXPECT_EQ(f->contingency_HTMLText->report(), shown);
}

// Expected values with decimals (n times p) beside observed counts: the window opens in table mode
// with the reason the table test does not run in its report, and the box reaches the fit.
TEST_F(ContingencyWindow, DecimalExpectedValuesReachSampleVersusExpected)
{
  main->sheet.setcell(5, 7, QStringLiteral("9.5"));
  main->selectrange(3, 6, 7, 7);
  TcontingencyForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_FALSE(f->busy());
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(f->contingency_HTMLText->report(), QStringLiteral("<p align=\"left\">Counts must be non-negative integers</p>"));
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), QString());
  // Recompute in table mode is refused with the same message; the report stays.
  f->computeButton->click();
  EXPECT_FALSE(f->busy());
  EXPECT_EQ(messages(), "Counts must be non-negative integers");
  f->expectedCheck->setChecked(true);
  f->waitForResults();
  EXPECT_FALSE(f->exactrun);
  EXPECT_TRUE(f->contingency_HTMLText->report().contains("<b>Chi<sup>2</sup>:</b><ind x=\"110\">4.793<ind"));
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), QStringLiteral("2"));
}

TEST_F(ContingencyWindow, UnusableSelectionsAreRefusedAndTheTableShownStays)
{
  main->selectrange(3, 8, 4, 8);
  run();
  main->selectrange(3, 9, 5, 9);
  run();
  EXPECT_EQ(messages(), "Counts must be non-negative integers | Missing values not supported");
  EXPECT_FALSE(form()->isVisible());
  // One cell, one row, one column: refused before the exact test starts, with one message each.
  for (const auto& [top, left, bottom, right] : {std::array{3, 4, 3, 4}, std::array{3, 4, 3, 5}, std::array{3, 4, 4, 4}}) {
    scripted().clear();
    main->selectrange(top, left, bottom, right);
    run();
    EXPECT_EQ(messages(), "At least 2 rows and 2 columns required");
    EXPECT_FALSE(form()->busy());
    EXPECT_FALSE(form()->isVisible());
  }
  scripted().clear();

  main->selectrange(3, 4, 4, 5);
  TcontingencyForm* f = run();
  f->waitForResults();
  const QString shown = f->contingency_HTMLText->report();
  scripted().clear();
  main->selectrange(3, 8, 4, 8);
  run();
  f->permEdit->setText("x");
  main->selectrange(3, 6, 4, 7);
  run();
  EXPECT_EQ(messages(), "Counts must be non-negative integers | 'x' is not a valid integer value");
  EXPECT_FALSE(f->busy());
  EXPECT_EQ(f->contingency_HTMLText->report(), shown);
  f->permEdit->setText("99");
  f->computeButton->click();
  f->waitForResults();
  EXPECT_TRUE(f->contingency_HTMLText->report().contains("0.50448"));
}

TEST_F(ContingencyWindow, ExactTestFailuresAreReportedWhenItPublishes)
{
  // A 7 x 9 table: too large for the exact test, everything else computed. The test was not
  // asked for: the report's "Not available" says it and why, with no dialog.
  for (int c = 4; c <= 12; ++c)
    for (int r = 3; r <= 9; ++r) main->sheet.setcell(r, c, QString::number((r + 2 * c) % 4 + 1));
  main->selectrange(3, 4, 9, 12);
  TcontingencyForm* f = run();
  f->waitForResults();
  EXPECT_EQ(messages(), "");
  QString report = f->contingency_HTMLText->report();
  EXPECT_TRUE(report.contains("<p align=\"center\"><b>Fisher\u00b4s exact</b></p><br><p align=\"left\">Not available: "
                              "the table is too large for the exact test</p>"));
  EXPECT_TRUE(report.contains("Cramer\u00b4s"));
  EXPECT_TRUE(f->exact_err);

  // The time limit (lowered here so that the first step is already beyond it): no dialog either.
  scripted().clear();
  f->timelimit = -1;
  main->selectrange(3, 4, 5, 6);
  run();
  f->waitForResults();
  EXPECT_EQ(messages(), "");
  EXPECT_TRUE(f->contingency_HTMLText->report().contains(
      "<p align=\"left\">Not available: the test ran past its time limit</p>"));
  EXPECT_TRUE(f->contingency_HTMLText->report().contains("Cramer\u00b4s"));
  f->timelimit = 60;

  // An empty row: the Monte Carlo test fails with its message, and says so.
  scripted().clear();
  column(13, "z1", {"5", "0", "3"});
  column(14, "z2", {"2", "0", "6"});
  main->selectrange(3, 13, 5, 14);
  run();
  f->waitForResults();
  EXPECT_EQ(messages(), "Error in Monte Carlo: zero row total");
  report = f->contingency_HTMLText->report();
  EXPECT_TRUE(report.contains("<b>Monte Carlo <i>p</i> :</b><ind x=\"110\">Not available</p>"));
  EXPECT_FALSE(report.contains("-1"));
  EXPECT_TRUE(report.contains("Degrees freedom:</b><ind x=\"310\">1<br>"));
}

// Cancel stops the exact test at its next node, and the Monte Carlo test at its next table: the
// window is free at once, its clock stopped, and it shows what it showed before, the settings too.
TEST_F(ContingencyWindow, CancelLeavesTheResultsShown)
{
  main->selectrange(3, 4, 4, 5);
  TcontingencyForm* f = run();
  f->waitForResults();
  const QString report = f->contingency_HTMLText->report(), grid = f->Grid1->text();
  ASSERT_TRUE(report.contains("0.50448"));
  const auto unchanged = [&] {
    EXPECT_FALSE(f->busy());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->contingency_HTMLText->report(), report);
    EXPECT_EQ(f->Grid1->text(), grid);
    EXPECT_FALSE(f->expectedCheck->isChecked());
    EXPECT_NEAR(f->fisherp, 0.504475769851628, 1e-12);
    EXPECT_EQ(messages(), "");
  };
  // A new table, stopped in its exact test.
  main->selectrange(3, 6, 7, 7);
  run();
  ASSERT_TRUE(f->busy());
  ASSERT_TRUE(f->cancelButton->isVisible());
  f->cancelButton->click();
  f->waitForResults();
  unchanged();
  // The goodness of fit of the table shown, stopped in its Monte Carlo test.
  f->permEdit->setText("1000000");
  const Stop stop = cancelatfirststep(f, [&] { f->expectedCheck->setChecked(true); });
  EXPECT_TRUE(stop.reached);
  EXPECT_EQ(stop.reportsafter, 0);
  unchanged();
  // Run again: the new table's results.
  f->permEdit->setText("99");
  main->selectrange(3, 6, 7, 7);
  run();
  f->waitForResults();
  EXPECT_FALSE(f->contingency_HTMLText->report().contains("0.50448"));
  EXPECT_EQ(f->Grid1->grid().rows(), 6);
}

} // namespace
