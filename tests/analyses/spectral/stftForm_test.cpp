// The short-time Fourier window through the menu: image and table, the combos, the refused
// window size, and the busy state while the spectrogram is computed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ScriptedDialogs.h"
#include "analyses/spectral/stftForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// Fills three sheet columns from row 3 down, drives the window through its menu item and checks
// what it shows against the result it holds. Column 4 is an ordinary 40-value series, column 5 is
// ten times longer for the test that looks at the window in mid-computation, and column 6 is a
// line to be refused. A test selects cells before it calls run(). After a combo change that starts
// a computation, it calls waitForResults() before reading the new result.
class StftWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    // Column 5 reaches from row 3 to row 402, so the sheet needs at least that many rows; std::max
    // keeps a sheet that is already larger.
    main->sheet.setsize(std::max(main->sheet.rowcount(), 410), main->sheet.colcount());
    QStringList y, longer, line;
    for (int t = 1; t <= 40; ++t) y << QString::number(std::sin(t / 2.0) + 0.2 * std::cos(t * 1.9), 'g', 17);
    y[10] = QString(); // filled from its neighbours
    for (int t = 1; t <= 400; ++t) longer << QString::number(std::sin(t / 3.0) + 0.1 * std::cos(t * 2.3), 'g', 17);
    for (int t = 1; t <= 40; ++t) line << QString::number(5 + 0.5 * t);
    column(4, QStringLiteral("y"), y);
    column(5, QStringLiteral("long"), longer);
    column(6, QStringLiteral("line"), line);
  }
  TstftForm* run() { return menudone<TstftForm>("MenuItemStft"); }
};

TEST_F(StftWindow, SpectrogramCombosAndRefusedSize)
{
  main->selectrange(3, 4, 42, 4);
  TstftForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Short-time Fourier transform");
  EXPECT_EQ(form->result().npoints, 40);
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Matrix), 1);
  EXPECT_TRUE(g->colorscale);
  EXPECT_EQ(g->colorscalemax, 0.0);
  EXPECT_GE(g->colorscalemin, -8.0);
  EXPECT_EQ(g->xlabeltext, "i");
  EXPECT_EQ(g->ylabeltext, "Frequency");
  const CellGrid& grid = form->Grid1->grid();
  // A header row plus 64 bins, twice the window of 32, and a frequency column plus one column per
  // value. The result counts from 0, so cell(3, 5) below is at(4, 2): bin 2 of sample 5.
  EXPECT_EQ(grid.rows(), 65);
  EXPECT_EQ(grid.cols(), 41);
  EXPECT_EQ(grid.cell(0, 0), "Frequency");
  EXPECT_EQ(grid.cell(0, 40), "40");
  EXPECT_EQ(grid.cell(1, 0), "0");
  EXPECT_EQ(grid.cell(64, 0), "0.49219"); // bin 63 of 4 x 32
  EXPECT_FALSE(form->thinLabel->isVisible());
  EXPECT_EQ(grid.cell(3, 5), QString::fromStdString(formatgeneral(form->result().at(4, 2), 5)));

  form->winCombo->setCurrentIndex(5); // Multitaper 3
  form->waitForResults();
  EXPECT_EQ(form->result().item, 5);
  // Row 64 is bin 63, which the multitaper items leave at zero.
  EXPECT_EQ(grid.cell(64, 7), "0");
  const QString table = form->Grid1->text();
  form->winsizeCombo->setCurrentIndex(1); // 64 > 40 values
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Window size must be <= N"});
  // The combo keeps the refused 64 while the table stays that of the last accepted size.
  EXPECT_EQ(form->winsizeCombo->currentText(), "64");
  EXPECT_EQ(form->Grid1->text(), table);
  EXPECT_TRUE(form->winCombo->isEnabled() && form->winsizeCombo->isEnabled() && form->closeButton->isEnabled());
  EXPECT_TRUE(form->close());
}

TEST_F(StftWindow, BusyWhileComputing)
{
  main->selectrange(3, 5, 402, 5);
  TstftForm* form = run();
  ASSERT_TRUE(form->isVisible());
  // No waitForResults() here: it would let the computation end, and the busy checks below would
  // fail.
  form->winCombo->setCurrentIndex(2);
  // While the spectrogram is computed: busy, the options and Close locked, a new selection ignored.
  EXPECT_TRUE(form->busy());
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(form->cancelButton->isVisible());
  EXPECT_FALSE(form->winCombo->isEnabled() || form->winsizeCombo->isEnabled() || form->closeButton->isEnabled());
  // Only 40 values: had this selection been taken up, npoints below would be 40, not 400.
  main->selectrange(3, 4, 42, 4);
  choose("MenuItemStft");
  form->waitForResults();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->result().npoints, 400);
  EXPECT_EQ(form->result().item, 2);
  EXPECT_FALSE(form->busy());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(form->winCombo->isEnabled() && form->winsizeCombo->isEnabled() && form->closeButton->isEnabled());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(form->close());
}

TEST_F(StftWindow, Refusals)
{
  struct Case {
    int to, col1, col2;
    const char* message;
  };
  // Data start at row 3, so end row 30 gives 28 values, under the 32 needed; the other two cases
  // span 40 rows and are refused for their columns.
  const Case cases[] = {{42, 4, 5, "One column must be selected"},
                        {30, 4, 4, "At least 32 values must be given"},
                        {42, 6, 6, "The series is a straight line (no variation after detrending)"}};
  for (const Case& c : cases) {
    scripted().clear();
    main->selectrange(3, c.col1, c.to, c.col2);
    TstftForm* form = run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(form->isVisible());
  }
}

} // namespace
