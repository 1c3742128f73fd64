// The summary statistics window on a real selection: groups or columns, the bootstrap switch,
// Copy, refusals, and the window while its bootstrap runs in the background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/univariate/unisummaryForm.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"
#include "windowtestsheet.h"

#include "univariate/offsets.inc"

namespace {

class SummaryWindow : public UnivariateSheet {
protected:
  TunisummaryForm* run() { return menudone<TunisummaryForm>("MenuItemUnisummary"); }
  static QString cell(TunisummaryForm* f, int r, int c) { return f->univarGrid->grid().cell(r, c); }
};

TEST_F(SummaryWindow, OneColumnSplitByGroupsThenColumnsWithBootstrapAndCopy)
{
  main->selectrange(3, 4, 12, 5); // the group column and "length"
  TunisummaryForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Univariate statistics"));
  const CellGrid& g = form->univarGrid->grid();
  ASSERT_EQ(g.cols(), 3);
  EXPECT_EQ(cell(form, 0, 1), "a");
  EXPECT_EQ(cell(form, 0, 2), "b");
  EXPECT_EQ(cell(form, 1, 1), "5");
  // Group a holds 1, 2, 3, 4, 10 (a missing cell skipped): the worked example.
  EXPECT_EQ(cell(form, 6, 1), "1.581139");
  EXPECT_EQ(cell(form, 13, 1), "3.152");
  EXPECT_EQ(cell(form, 15, 1), "88.38835");
  EXPECT_EQ(cell(form, 1, 2), "4");

  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->univarGrid->text());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\ta\tb\r\nN\t5\t4\r\nMin\t1\t"));

  // Two columns: one result column each; the group column has no effect.
  main->selectrange(3, 4, 12, 6);
  run();
  ASSERT_EQ(g.cols(), 3);
  EXPECT_EQ(cell(form, 0, 1), "length");
  EXPECT_EQ(cell(form, 0, 2), "width");
  EXPECT_EQ(cell(form, 1, 1), "9");

  // The bootstrap switch recomputes at once; the type alone does not.
  form->bootnEdit->setText("199");
  form->bootCheck->setChecked(true);
  EXPECT_TRUE(form->busy());
  form->waitForResults();
  ASSERT_EQ(g.cols(), 7);
  EXPECT_EQ(cell(form, 0, 2), "Lower conf.");
  const QString lower = cell(form, 5, 2);
  form->bootComb->setCurrentIndex(1);
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(cell(form, 5, 2), lower);
  form->Button1->click();
  form->waitForResults();
  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(form->Button1->isEnabled());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// Columns of times in microseconds and the like, 1e15 and more from zero, and columns scaled to the
// ends of the range: every row shows R's value to 7 digits, and in as many more as tell it from
// the column's other values (a minimum, mean and median 1e15 from zero read "1E15" each).
TEST_F(SummaryWindow, ColumnsFarFromZeroAndAtTheEndsOfTheRangeShowRsValues)
{
  const int k = static_cast<int>(std::size(kOffsetCases));
  main->sheet.setsize(1003, std::max(main->sheet.colcount(), 11 + k));
  for (int j = 0; j < k; ++j) {
    const OffsetCase& c = kOffsetCases[j];
    const std::vector<double> x = offsetsample('A', c.offset, c.scale);
    QStringList values;
    for (std::size_t i = 1; i < x.size(); ++i) values << QString::number(x[i], 'g', 17);
    column(11 + j, QStringLiteral("c%1").arg(j + 1), values);
  }
  main->selectrange(3, 11, 1002, 10 + k);
  TunisummaryForm* form = run();
  ASSERT_TRUE(form->isVisible());
  ASSERT_EQ(form->univarGrid->grid().cols(), k + 1);
  for (int j = 0; j < k; ++j) {
    const OffsetCase& c = kOffsetCases[j];
    EXPECT_EQ(cell(form, 1, j + 1), "1000");
    for (int r = 2; r <= 15; ++r) {
      const QString shown = cell(form, r, j + 1);
      bool number = false;
      const double v = shown.toDouble(&number);
      EXPECT_EQ(number ? QString::fromStdString(formatresult(v, 7)) : shown,
                QString::fromStdString(formatresult(c.summary[static_cast<std::size_t>(r - 1)], 7)))
          << "offset " << c.offset << ", scale " << c.scale << ", row " << r;
      for (int q = 2; q < r; ++q) {
        const double a = c.summary[static_cast<std::size_t>(r - 1)], b = c.summary[static_cast<std::size_t>(q - 1)];
        if (std::fabs(a - b) > 1e-13 * std::max(std::fabs(a), std::fabs(b))) {
          EXPECT_NE(shown, cell(form, q, j + 1)) << "rows " << q << " and " << r << " of offset " << c.offset;
        }
      }
    }
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SummaryWindow, RefusalsLeaveTheResultsAndTheWindowAsTheyWere)
{
  main->selectrange(3, 4, 12, 4); // the group column only
  TunisummaryForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No data selected"});
  EXPECT_FALSE(form->isVisible()) << "a new window stays hidden";

  main->selectrange(3, 5, 12, 6);
  run();
  const QString shown = form->univarGrid->text();
  scripted().clear();
  main->selectrange(3, 4, 12, 4);
  run();
  main->selectrange(3, 7, 12, 7); // a column holding a text: the reader's own message
  run();
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"No data selected", "Invalid value \"abc\" in row r4 column bad: a numeric "
                                                                        "column holds numbers, and an empty cell or \"?\" marks a "
                                                                        "missing value"}));
  EXPECT_EQ(form->univarGrid->text(), shown);
  form->Button1->click(); // Recompute still works on the samples shown
  form->waitForResults();
  EXPECT_EQ(form->univarGrid->text(), shown);

  // A bad count refuses the bootstrap: the switch names the results shown again.
  scripted().clear();
  form->bootnEdit->setText("12x");
  QApplication::processEvents();
  form->bootCheck->setChecked(true);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'12x' is not a valid integer value"});
  EXPECT_EQ(form->univarGrid->text(), shown);
  EXPECT_FALSE(form->bootCheck->isChecked());
  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(form->closeButton->isEnabled());

  // A count whose replicates cannot be held is refused as the allocation failure it would be.
  scripted().clear();
  form->bootnEdit->setText("2147483647");
  QApplication::processEvents();
  form->bootCheck->setChecked(true);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Out of memory"});
  EXPECT_EQ(form->univarGrid->text(), shown);
  EXPECT_FALSE(form->bootCheck->isChecked());
  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(form->Button1->isEnabled());

  // From the menu the bad count refuses the new selection: the samples shown stay.
  form->bootnEdit->setText("99");
  form->bootCheck->setChecked(true);
  form->waitForResults();
  const QString limits = form->univarGrid->text();
  form->bootnEdit->setText("12x");
  scripted().clear();
  main->selectrange(3, 8, 27, 8);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'12x' is not a valid integer value"});
  EXPECT_EQ(form->univarGrid->text(), limits);
  form->bootCheck->setChecked(false);
  form->waitForResults();
  EXPECT_EQ(form->univarGrid->text(), shown);
}

// While the bootstrap runs in the background, its settings are locked, Recompute and the menu do
// nothing and closing asks whether to stop; Cancel leaves the results shown.
TEST_F(SummaryWindow, WhileTheBootstrapRunsTheWindowWaitsAndCancelKeepsTheResults)
{
  main->selectrange(3, 5, 12, 5);
  TunisummaryForm* form = run();
  const QString shown = form->univarGrid->text();
  form->bootnEdit->setText("300000");
  form->bootCheck->setChecked(true);
  ASSERT_TRUE(form->busy());
  EXPECT_TRUE(form->processing());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->Button1->isEnabled());
  EXPECT_FALSE(form->bootCheck->isEnabled());
  EXPECT_FALSE(form->bootnEdit->isEnabled());
  EXPECT_FALSE(form->ProgressBar1->isHidden());
  EXPECT_FALSE(form->cancelButton->isHidden());
  scripted().confirmAnswers = {false};
  EXPECT_FALSE(form->close());
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  main->selectrange(3, 6, 12, 6);
  choose("MenuItemUnisummary"); // ignored while busy
  EXPECT_TRUE(form->busy());
  form->cancelButton->click();
  form->waitForResults();
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(form->univarGrid->text(), shown);
  EXPECT_FALSE(form->bootCheck->isChecked()) << "the switch names the results shown";
  EXPECT_TRUE(form->bootCheck->isEnabled());
  EXPECT_TRUE(form->ProgressBar1->isHidden());
  EXPECT_TRUE(form->close());
}

} // namespace
