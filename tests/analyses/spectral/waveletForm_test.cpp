// The wavelet transform window through the menu: scalogram, table and filter view of a series,
// the options, the slider, "Recompute" and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/spectral/waveletForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "spectral/wavelet.inc"

namespace {

class WaveletWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    QStringList y, shortone, flat;
    for (double v : kWaveSeries) y << QString::number(v, 'g', 17);
    y[10] = QString(); // filled by interpolation
    for (int i = 0; i < 31; ++i) shortone << QString::number(std::sin(i * 0.8), 'g', 17);
    for (int i = 0; i < 40; ++i) flat << QString::number(3 + 0.5 * i);
    column(4, QStringLiteral("y"), y);
    column(5, QStringLiteral("short"), shortone);
    column(6, QStringLiteral("line"), flat);
  }
  TwaveletForm* run() { return menudone<TwaveletForm>("MenuItemWavelet"); }
};

TEST_F(WaveletWindow, ScalogramTableAndFilterView)
{
  main->selectrange(3, 4, 66, 4);
  TwaveletForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Continuous wavelet transform");
  const wavelet::Result& r = form->result();
  EXPECT_EQ(r.npoints, 64);
  EXPECT_EQ(r.nscale, 64);
  EXPECT_EQ(r.npad, 256);

  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Matrix), 1);
  // The cone, drawn in scale units: at t = 2 the period 1.033 × scale equals the cone value.
  auto cone = ofkind(g, otype::Polyline);
  ASSERT_EQ(cone.size(), 1u);
  EXPECT_NEAR(std::exp2(-cone[0]->pointlisty[1]), r.coi[2] / 1.033044, 1e-5);
  EXPECT_TRUE(g->colorscale);
  EXPECT_NEAR(g->colorscalemax - g->colorscalemin, 13, 1e-9); // the data span far more
  EXPECT_NEAR(g->yscaleend, -1, 1e-12);                         // log2 of the smallest scale, 2

  form->sigCheck->setChecked(true);
  EXPECT_TRUE(form->lagEdit->isEnabled());
  const int withcontour = countkind(g, otype::Polyline);
  EXPECT_GT(withcontour, 1);
  form->coiCheck->setChecked(false);
  EXPECT_EQ(countkind(g, otype::Polyline), withcontour - 1);

  const CellGrid& grid = form->Grid1->grid();
  EXPECT_EQ(grid.rows(), 65);
  EXPECT_EQ(grid.cols(), 66);
  EXPECT_EQ(grid.cell(0, 0), "log2 scale");
  EXPECT_EQ(grid.cell(0, 1), "p=0.05 level");
  EXPECT_EQ(grid.cell(1, 0), "1");
  EXPECT_EQ(grid.cell(0, 2), "1");
  EXPECT_EQ(grid.cell(1, 1), QString::fromStdString(formatgeneral(r.signif[1], 6)));
  EXPECT_EQ(grid.cell(1, 2), QString::fromStdString(formatgeneral(r.all[1][64], 5)));

  // The filter view follows the slider.
  EXPECT_EQ(form->scaleLabel->text(), "2");
  EXPECT_EQ(form->logscaleLabel->text(), "1");
  form->scaleTrack->setValue(50);
  EXPECT_EQ(form->scaleLabel->text(), QString::fromStdString(formatgeneral(r.scale[32], 5)));
  grcontextP g2 = form->PaintBox2->graph();
  ASSERT_EQ(countkind(g2, otype::Polyline), 1);
  EXPECT_EQ(ofkind(g2, otype::Polyline)[0]->pointlisty[5], r.all[6][64 - 32 + 1]);
  form->filtcoiCheck->setChecked(true);
  auto edges = ofkind(g2, otype::Line);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_LT(edges[0]->x1, edges[1]->x1);
  // The cone lines stand on the curve's points of the first and last times inside the cone.
  int tl = 0, tr = 0;
  for (int t = 1; t <= r.npoints; ++t)
    if (r.period[32] <= r.coi[t]) {
      if (tl == 0) tl = t;
      tr = t;
    }
  ASSERT_GT(tl, 1);
  const auto curve = ofkind(g2, otype::Polyline)[0];
  EXPECT_EQ(edges[0]->x1, curve->pointlistx[tl - 1]);
  EXPECT_EQ(edges[1]->x1, curve->pointlistx[tr - 1]);
  // The largest scale has no time inside the cone: no cone lines.
  form->scaleTrack->setValue(100);
  EXPECT_EQ(countkind(g2, otype::Line), 0);
  EXPECT_TRUE(form->close());
}

TEST_F(WaveletWindow, OptionsAndRecompute)
{
  main->selectrange(3, 4, 66, 4);
  TwaveletForm* form = run();
  ASSERT_TRUE(form->isVisible());
  form->sigCheck->setChecked(true);
  form->powerCheck->setChecked(false);
  form->waitForResults();
  // The real part: no level column, no contour.
  EXPECT_EQ(form->Grid1->grid().cols(), 65);
  EXPECT_EQ(form->Grid1->grid().cell(1, 0), "1");
  EXPECT_EQ(countkind(form->PaintBox1->graph(), otype::Polyline), 1);
  form->powerCheck->setChecked(true);
  form->waitForResults();
  form->basisCombo->setCurrentIndex(2);
  form->waitForResults();
  EXPECT_NEAR(form->result().period[1], 2 * 3.973835, 1e-5);
  // The cone (a period) on the scale axis: divided by DOG's period per scale, not drawn as is.
  auto cone = ofkind(form->PaintBox1->graph(), otype::Polyline);
  ASSERT_FALSE(cone.empty());
  EXPECT_NEAR(std::exp2(-cone.back()->pointlisty[1]), form->result().coi[2] / 3.973835, 1e-5);

  struct Case {
    const char *lag, *interval, *message;
  };
  const Case cases[] = {{"x", "1", "Invalid numerical value for lag"},
                        {"1", "1", "Lag must be between 0 and 1"},
                        {"-0.1", "1", "Lag must be between 0 and 1"},
                        {"0.5", "y", "Invalid numerical value for sample interval"},
                        {"0.5", "0", "Sample interval must be positive"}};
  for (const Case& c : cases) {
    scripted().clear();
    form->lagEdit->setText(QString::fromLatin1(c.lag));
    form->intervalEdit->setText(QString::fromLatin1(c.interval));
    form->computeButton->click();
    form->waitForResults();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.lag << " " << c.interval;
  }
  // A refused interval refuses the lag beside it: the next computation still uses the old one.
  EXPECT_EQ(form->lagval, 0);
  EXPECT_EQ(form->interval, 1);
  form->basisCombo->setCurrentIndex(0);
  form->waitForResults();
  form->basisCombo->setCurrentIndex(2);
  form->waitForResults();
  EXPECT_EQ(form->lagval, 0);
  scripted().clear();
  form->intervalEdit->setText(QStringLiteral("0.5"));
  form->computeButton->click();
  form->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->lagval, 0.5);
  const CellGrid& grid = form->Grid1->grid();
  EXPECT_EQ(grid.cell(1, 0), "0");
  EXPECT_EQ(grid.cell(0, 2), "0.5");
  // Lag 0.5 raises the level at the largest scale above white noise's; the interval only
  // relabels the axes.
  const TarrayD levels = form->result().signif;
  EXPECT_GT(levels.back(), levels[1]);
  form->intervalEdit->setText(QStringLiteral("1"));
  form->computeButton->click();
  form->waitForResults();
  EXPECT_EQ(form->result().signif, levels);

  // A new selection resets lag and interval.
  run();
  EXPECT_EQ(form->lagval, 0);
  EXPECT_EQ(form->interval, 1);
  EXPECT_EQ(form->lagEdit->text(), "0.5");
  EXPECT_TRUE(form->close());
}

TEST_F(WaveletWindow, RefusalsLeaveTheWindowAsItWas)
{
  main->selectrange(3, 5, 33, 5);
  TwaveletForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 32 values must be given"});
  EXPECT_FALSE(form->isVisible());
  scripted().clear();
  main->selectrange(3, 6, 42, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The series is a straight line (no variation after detrending)"});
  EXPECT_FALSE(form->isVisible());

  scripted().clear();
  main->selectrange(3, 4, 66, 4);
  run();
  ASSERT_TRUE(form->isVisible());
  const QString table = form->Grid1->text();
  main->selectrange(3, 4, 66, 5);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"One column must be selected"});
  EXPECT_EQ(form->Grid1->text(), table);
  EXPECT_EQ(form->result().npoints, 64);
  EXPECT_TRUE(form->close());
}

} // namespace
