// The Walsh window through the menu: peak labels, graph and table, missing cells dropped, and the
// refusals that leave an open window as it was.
#include <gtest/gtest.h>

#include <QLabel>

#include "ScriptedDialogs.h"
#include "analyses/spectral/walshForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// Runs the window on a short column of zeros and ones and compares its labels, graph and table
// with values worked out beforehand. Both columns start at row 3, and a test selects its cells
// before run() chooses the menu item. The refusal test counts on later runs reusing the window it
// already holds, so that it can see earlier results survive.
class WalshWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    column(4, QStringLiteral("bits"), {"1", "0", "", "1", "1", "0"}); // five values after the gap
    column(5, QStringLiteral("few"), {"1", "0", "1"});
  }
  TwalshForm* run() { return menu<TwalshForm>("MenuItemWalsh"); }
};

TEST_F(WalshWindow, SpectrumPeakAndTable)
{
  main->selectrange(3, 4, 8, 4);
  TwalshForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Walsh-Hadamard transform");
  const walshwin::Result& r = form->result();
  // Six selected cells less the empty one leave 5 values; the transform length is the next power
  // of two, 8.
  EXPECT_EQ(r.n, 5);
  EXPECT_EQ(r.N, 8);
  // 1, 0, 1, 1, 0 as in the scipy fixture: the peak is sequency 0.375 with power 0.28125.
  EXPECT_EQ(form->fLabel->text(), "0.375");
  EXPECT_EQ(form->powLabel->text(), "0.2813");
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 1);
  EXPECT_EQ(g->xlabeltext, "Sequency");
  EXPECT_EQ(g->ylabeltext, "Power");
  const CellGrid& grid = form->Grid1->grid();
  // A header and N / 2 + 1 = 5 sequencies in steps of 1/8: row 4 is 3/8 = 0.375, the peak, whose
  // label rounds 0.28125 to 0.2813.
  EXPECT_EQ(grid.rows(), 6);
  EXPECT_EQ(grid.cell(0, 0), "Sequency");
  EXPECT_EQ(grid.cell(0, 1), "Power");
  EXPECT_EQ(grid.cell(2, 0), "0.125");
  EXPECT_EQ(grid.cell(4, 1), "0.28125");
  EXPECT_EQ(grid.cell(5, 0), "0.5");
  EXPECT_TRUE(form->close());
}

TEST_F(WalshWindow, Refusals)
{
  struct Case {
    int col1, col2, to;
    const char* message;
  };
  // The third member is the end row: rows 3 to 5 hold three values, one too few.
  const Case cases[] = {{4, 5, 8, "One column must be selected"}, {5, 5, 5, "At least four values must be given"}};
  TwalshForm* form = nullptr;
  for (const Case& c : cases) {
    scripted().clear();
    main->selectrange(3, c.col1, c.to, c.col2);
    form = run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(form->isVisible());
  }
  // A valid run comes first, so that the refusal after it has a table to preserve; form still
  // points to the window from the loop.
  main->selectrange(3, 4, 8, 4);
  run();
  ASSERT_TRUE(form->isVisible());
  const QString table = form->Grid1->text();
  scripted().clear();
  main->selectrange(3, 5, 5, 5);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least four values must be given"});
  EXPECT_EQ(form->Grid1->text(), table);
  EXPECT_EQ(form->fLabel->text(), "0.375");
}

} // namespace
