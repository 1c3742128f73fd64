// The Ripley's K window through the menu: the busy state while the simulations run, K against
// spatstat, the typed area, the plot options, and the refusals.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/ripleyForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

#include "spatial/ripley.inc"

QString g(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }

class RipleyWindow : public MainWindowTest {
protected:
  // Columns 4 and 5: the 40 fixture points and a row without x; column 6 is shorter; columns 7
  // and 8 lie on one vertical line.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList x, y;
    for (std::size_t i = 0; i < ripleyX.size(); ++i) {
      x << QString::number(ripleyX[i], 'f', 3);
      y << QString::number(ripleyY[i], 'f', 3);
    }
    x.insert(5, "");
    y.insert(5, "3");
    column(4, "x", x);
    column(5, "y", y);
    column(6, "short", {"1", "2"});
    column(7, "vx", {"2", "2", "2"});
    column(8, "vy", {"0", "1", "5"});
    column(9, "bx", {"-1E308", "1E308", "0"});
    column(10, "by", {"0", "1", "2"});
  }
  TripleyForm* run() { return menu<TripleyForm>("MenuItemRipley"); }
};

TEST_F(RipleyWindow, KInTheBackgroundAgainstSpatstat)
{
  main->selectcolumns({4, 5});
  TripleyForm* form = run();
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->windowTitle(), "Ripley's K");
  ASSERT_TRUE(form->processing());
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->computeButton->isEnabled());
  EXPECT_FALSE(form->close());
  main->selectcolumns({7, 8});
  run(); // ignored while busy: no "Zero area"
  form->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_EQ(form->areaEdit->text(), g(form->area(), 6));

  // The area is used as shown, 6 significant digits.
  const double shown = form->area();
  const CellGrid& grid = form->Grid1->grid();
  ASSERT_EQ(grid.rows(), 101);
  ASSERT_EQ(grid.cols(), 8);
  EXPECT_EQ(grid.cell(0, 3), "L(d)-d");
  EXPECT_EQ(grid.cell(0, 7), "L(d) 97.5%");
  const TarrayD& K = form->observed();
  for (int k = 1; k <= 100; ++k) EXPECT_NEAR(K[k], ripleyK[k - 1], 1e-5 * ripleyK[99]) << k;
  EXPECT_EQ(grid.cell(50, 1), g(K[50], 5));
  const ripley::Envelope& e = form->envelope();
  for (int k = 1; k <= 100; ++k) EXPECT_LE(e.lo[k], e.hi[k]);

  // Twice the area doubles the observed and the simulated K.
  const double hi = e.hi[100];
  const double twice = g(2 * shown, 6).toDouble();
  form->areaEdit->setText(g(2 * shown, 6));
  form->computeButton->click();
  form->waitForResults();
  EXPECT_NEAR(form->observed()[100], 2 * ripleyK[99], 1e-5 * ripleyK[99]);
  EXPECT_GT(form->envelope().hi[100], 1.5 * hi);

  // A zero or negative area is refused before the run; a text that is no number keeps the area.
  for (const char* bad : {"0", "-3"}) {
    scripted().clear();
    form->areaEdit->setText(bad);
    form->computeButton->click();
    EXPECT_FALSE(form->processing());
    EXPECT_EQ(scripted().messageTexts(), QStringList{"The area must be positive"});
  }
  EXPECT_EQ(form->area(), twice);
  form->areaEdit->setText("wide");
  form->computeButton->click();
  form->waitForResults();
  EXPECT_EQ(form->area(), twice);

  // Plot options: the function names the axis; points instead of lines; no envelope.
  grcontextP gr = form->PaintBox1->graph();
  EXPECT_EQ(gr->ylabeltext, "L(d)-d");
  EXPECT_EQ(countkind(gr, otype::Polyline), 3);
  form->curveCombo->setCurrentIndex(0);
  EXPECT_EQ(gr->ylabeltext, "K(d)");
  form->confCheck->setChecked(false);
  EXPECT_EQ(countkind(gr, otype::Polyline), 1);
  form->plotCombo->setCurrentIndex(1);
  EXPECT_EQ(countkind(gr, otype::Polyline), 0);
  EXPECT_TRUE(form->close());
}

TEST_F(RipleyWindow, RefusalsDoNotShowTheWindow)
{
  struct Case {
    std::vector<int> cols;
    const char* message;
  };
  const Case cases[] = {
      {{4, 5, 6}, "Two columns must be selected"},
      {{4, 6}, "Columns of different lengths"},
      {{7, 8}, "Zero area"},
      {{9, 10}, "The coordinates are too large: their distances are not finite numbers"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->selectcolumns(c.cols);
    run();
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{c.message});
  }
  EXPECT_FALSE(findorcreateform<TripleyForm>(main)->isVisible());
}

} // namespace
