// The point events spectrum window through the menu: the background run with its busy state and
// refused close, the curves and the table of published results, the options, and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/spectral/pointspectrumForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

class PointSpectrumWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    column(4, QStringLiteral("times"), {"40", "0", "", "20", "10", "30"}); // unordered, one gap
    column(5, QStringLiteral("few"), {"1", "2", "3"});
    column(6, QStringLiteral("same"), {"5", "5", "5", "5", "5"});
  }
  TpointspectrumForm* run() { return menu<TpointspectrumForm>("MenuItemPointspectrum"); }
};

TEST_F(PointSpectrumWindow, BackgroundRunCurvesAndTable)
{
  main->selectrange(3, 4, 8, 4);
  TpointspectrumForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Point events spectrum");
  // Busy until the results are published: no close, no second run, no option takes effect.
  EXPECT_TRUE(form->processing());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->close());
  form->phaseCheck->setChecked(true); // nothing published yet: nothing drawn
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Polyline), 0);
  form->phaseCheck->setChecked(false);
  form->gamma2Radio->setChecked(true);
  main->selectrange(3, 5, 5, 5);
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  form->waitForResults();
  ASSERT_TRUE(form->hasresult());
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->closeButton->isEnabled());
  const pointspectrum::Result& r = form->result();
  EXPECT_EQ(r.N, 5);
  EXPECT_EQ(r.options.shape, 1); // the shape chosen during the run was not taken up

  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 2);
  EXPECT_EQ(g->ylabeltext, "R");
  form->sigCheck->setChecked(false);
  EXPECT_EQ(countkind(g, otype::Polyline), 1);
  form->phaseCheck->setChecked(true);
  EXPECT_EQ(g->ylabeltext, "Phase");
  EXPECT_EQ(g->xlabeltext, "Period");
  const CellGrid& grid = form->Grid1->grid();
  EXPECT_EQ(grid.rows(), 501);
  EXPECT_EQ(grid.cell(0, 2), "95% level");
  EXPECT_EQ(grid.cell(1, 0), "10.0067");
  EXPECT_EQ(grid.cell(500, 0), "13.3333");

  form->wrapCheck->setChecked(false);
  EXPECT_TRUE(form->processing());
  form->waitForResults();
  EXPECT_FALSE(form->result().options.wrap);
  form->gamma3Radio->setChecked(true);
  form->waitForResults();
  EXPECT_EQ(form->result().options.shape, 3);
  EXPECT_TRUE(form->close());
}

TEST_F(PointSpectrumWindow, Refusals)
{
  struct Case {
    int to, col1, col2;
    const char* message;
  };
  const Case cases[] = {{8, 4, 5, "One column of event times must be selected"},
                        {5, 5, 5, "At least 4 event times required"},
                        {7, 6, 6, "The event times must not all be equal"}};
  for (const Case& c : cases) {
    scripted().clear();
    main->selectrange(3, c.col1, c.to, c.col2);
    TpointspectrumForm* form = run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->processing());
  }
}

} // namespace
