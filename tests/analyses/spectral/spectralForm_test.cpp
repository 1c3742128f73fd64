// The periodogram window through the menu: the lynx series as times and values, the labels, grid
// and graph of the result, the busy state while the task runs, and refusals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spectral/spectralForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "spectral/periodogram.inc"

namespace {

// The tests drive the periodogram window from the main window's menu, on sheet columns that
// SetUp() fills with times, values and a short constant series. selectrange() must come before
// run(), because the selection decides what is computed or refused. Results arrive through the
// event loop, so waitForResults() comes before the labels, grid, graph or result() are read.
// Refusals are read back as the texts collected by the scripted dialogs.
class PeriodogramWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    const auto& c = kLynxPeriodogram;
    QStringList t, y;
    for (std::size_t i = 0; i < c.t.size(); ++i) {
      // Seventeen significant digits bring a double back unchanged from its text, so the window
      // works on the same values as the reference spectrum.
      t << QString::number(c.t[i], 'g', 17);
      y << QString::number(c.y[i], 'g', 17);
    }
    column(4, QStringLiteral("year"), t);
    column(5, QStringLiteral("lynx"), y);
    column(6, QStringLiteral("same"), {"2", "2", "2"});
    n = static_cast<int>(c.t.size());
  }
  TspectralForm* run() { return menu<TspectralForm>("MenuItemSpectral"); }
  static QString g4(double v) { return QString::fromStdString(formatgeneral(v, 4)); }
  int n = 0;
};

TEST_F(PeriodogramWindow, LynxSpectrumInTheBackground)
{
  // The data start at row 3, so n readings end at row 2 + n; columns 4 and 5 give times and
  // values.
  main->selectrange(3, 4, 2 + n, 5);
  TspectralForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Lomb periodogram");
  // Busy until the results arrive (they are shown from the event loop): closing is refused and
  // the command does nothing.
  ASSERT_TRUE(form->processing());
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->close());
  run();
  form->waitForResults();
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  const auto& c = kLynxPeriodogram;
  const spectral::Periodogram& p = form->result();
  ASSERT_EQ(p.nout, 8 * n);
  EXPECT_EQ(p.jmax, c.jmax);
  // The reference powers count from 0 and the window's arrays from 1, hence jmax - 1 here and
  // plain jmax for the frequency below.
  EXPECT_EQ(form->powLabel->text(), g4(c.py[static_cast<std::size_t>(c.jmax - 1)]));
  EXPECT_EQ(form->fLabel->text(), g4(p.px[static_cast<std::size_t>(c.jmax)]));
  EXPECT_EQ(form->pLabel->text(), g4(c.prob));
  EXPECT_EQ(form->Label001->text(), g4(c.sig001));
  EXPECT_EQ(form->Label005->text(), g4(c.sig005));
  // About ten years between lynx peaks.
  EXPECT_NEAR(1 / p.px[static_cast<std::size_t>(p.jmax)], 9.6, 0.6);

  const CellGrid& g = form->Grid1->grid();
  // A heading row and the first 4 n + 1 of the 8 n frequencies, so row 5 holds the fifth, c.py[4].
  EXPECT_EQ(g.rows(), 4 * n + 2);
  EXPECT_EQ(g.cell(5, 1), QString::fromStdString(formatgeneral(c.py[4], 5)));
  grcontextP gr = form->PaintBox1->graph();
  EXPECT_EQ(countkind(gr, otype::Polyline), 1);
  EXPECT_EQ(countkind(gr, otype::Line), 2);
  EXPECT_TRUE(form->close());
}

TEST_F(PeriodogramWindow, RefusalsLeaveTheWindowAsItWas)
{
  main->selectrange(3, 4, 2 + n, 6);
  TspectralForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"One or two columns must be selected"});
  EXPECT_FALSE(form->isVisible());

  scripted().clear();
  main->selectrange(3, 6, 5, 6); // a constant column
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance in the detrended series"});
  EXPECT_FALSE(form->isVisible());

  scripted().clear();
  main->selectrange(3, 5, 2 + n, 5); // one column: times are the row positions
  run();
  form->waitForResults();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->result().nout, 8 * n);
  // The text of the good result is kept to show that a refused run leaves the table of an open
  // window alone.
  const QString table = form->Grid1->text();
  main->selectrange(3, 6, 5, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance in the detrended series"});
  EXPECT_EQ(form->Grid1->text(), table);
  EXPECT_TRUE(form->close());
}

} // namespace
