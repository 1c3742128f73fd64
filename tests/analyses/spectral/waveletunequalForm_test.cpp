// The wavelets for unequal spacing window through the menu: the background run with its busy
// state and refused close, image, cone and table of the published results, and the refusals that
// never leave the window busy.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QCheckBox>
#include <QPushButton>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/spectral/waveletunequalForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// These tests drive the window as a user does: fill a sheet, select cells, open the window from
// the menu, then read back its messages, result, graph and grid. The sheet is rebuilt before each
// test, with sound columns beside deliberately faulty ones. A good selection starts a computation
// that must be waited for before the result is read, while a refused one leaves a message and a
// hidden, idle window.
class WaveletUnequalWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // QString::number writes a point whatever the locale, so the sheet must read numbers with a
    // point too.
    numberSettings().decimalSeparator = '.';
    QStringList t, x, back, same;
    for (int i = 0; i < 40; ++i) {
      // The jitter moves a time by at most 0.4, so steps stay between 1.7 and 3.3 and the times
      // still increase.
      t << QString::number(i * 2.5 + 0.4 * std::sin(i * 1.7), 'g', 17);
      // A sinusoid of period 10, four samples per cycle, on a trend of 0.1 per row.
      x << QString::number(std::sin(i * 2.5 / 10 * 6.283185307179586) + 0.1 * i, 'g', 17);
      // Row 20 would be 50; 5 after 47.5 makes the times step back once.
      back << QString::number(i == 20 ? 5.0 : i * 2.5);
      same << "7";
    }
    x[5] = QString(); // 39 usable rows
    column(4, QStringLiteral("age"), t);
    column(5, QStringLiteral("value"), x);
    column(6, QStringLiteral("back"), back);
    // A rectangular selection needs the values right beside their times, hence a copy of the
    // values after each faulty time column.
    column(7, QStringLiteral("value2"), x);
    column(8, QStringLiteral("same"), same);
    column(9, QStringLiteral("value3"), x);
    column(10, QStringLiteral("short"), t.mid(0, 31));
    column(11, QStringLiteral("value4"), x);
  }
  TwaveletUnequalForm* run() { return menu<TwaveletUnequalForm>("MenuItemWaveletUnequal"); }
};

TEST_F(WaveletUnequalWindow, BackgroundRunImageAndTable)
{
  main->selectrange(3, 4, 42, 5);
  TwaveletUnequalForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Wavelets for unequally spaced data");
  EXPECT_TRUE(form->processing());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->close());
  // Queried before waiting, so the image can only come from the published result.
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Matrix), 0); // nothing published yet
  run(); // ignored while busy
  form->waitForResults();
  ASSERT_TRUE(form->hasresult());
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const wwzwin::Result& r = form->result();
  EXPECT_EQ(r.numdat, 39);
  EXPECT_EQ(highindex(r.grid.freq), 1001);
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Matrix), 1);
  EXPECT_EQ(countkind(g, otype::Polyline), 1); // the cone of influence, ticked
  EXPECT_EQ(g->xlabeltext, "age");
  EXPECT_EQ(g->ylabeltext, "Frequency");
  EXPECT_NEAR(g->colorscalemax - g->colorscalemin, 13.0, 1e-9);
  form->coiCheck->setChecked(false);
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Matrix), 1);
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Polyline), 0);
  const CellGrid& grid = form->Grid1->grid();
  EXPECT_EQ(grid.rows(), 1002);
  EXPECT_EQ(grid.cols(), highindex(r.grid.tau) + 1);
  EXPECT_EQ(grid.cell(0, 0), "Freq\\time");
  // The grid has frequencies down and times across, while the result is indexed by time first: row
  // 5, column 7 shows all[7][5].
  EXPECT_EQ(grid.cell(5, 7), QString::fromStdString(formatgeneral(r.all[7][5], 5)));
  EXPECT_FALSE(form->singularLabel->isVisible());
  EXPECT_TRUE(form->close());
}

TEST_F(WaveletUnequalWindow, Refusals)
{
  struct Case {
    int to, col1, col2;
    const char* message;
  };
  const Case cases[] = {{42, 4, 4, "Two columns must be selected"},
                        {42, 4, 6, "Two columns must be selected"},
                        {33, 4, 5, "At least 32 values must be given"}, // 31 rows, one missing
                        {42, 6, 7, "The times must not decrease"},
                        {42, 8, 9, "The times must span a period of time"}};
  TwaveletUnequalForm* form = nullptr;
  for (const Case& c : cases) {
    scripted().clear();
    main->selectrange(3, c.col1, c.to, c.col2);
    form = run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(form->isVisible());
    // A refusal that left the window busy would make it ignore the next run and refuse to close.
    EXPECT_FALSE(form->processing()) << c.message;
  }
  scripted().clear();
  // Whole columns this time: 31 times against 40 value cells.
  main->selectcolumns({10, 11});
  form = run();
  EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{"Columns of different lengths"});
  EXPECT_FALSE(form->processing());
}

} // namespace
