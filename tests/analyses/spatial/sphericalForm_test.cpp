// The spherical window through the menu: the net with its options, the labels of the statistics,
// Copy, and the refusals.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "ScriptedDialogs.h"
#include "analyses/spatial/sphericalForm.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"

namespace {

class SphericalWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "trend", {"30", "40", "35", "50", "?", "45", "38", "42"});
    column(5, "plunge", {"60", "55", "70", "65", "50", "?", "62", "58"});
    column(6, "short", {"1", "2"});
  }
  TsphericalForm* run() { return menu<TsphericalForm>("MenuItemSpherical"); }
};

// Twenty close orientations: Bingham's small-sample statistic S* is negative, where the chi-square
// tail has no meaning; p is not computable and nothing else is said. The net stays round when the
// window is widened or made tall.
TEST_F(SphericalWindow, ConcentratedSampleAndRoundNet)
{
  QStringList trend, plunge;
  for (int i = 0; i < 20; ++i) {
    trend << QString::number(40 + (i % 5));
    plunge << QString::number(60 + (i % 3));
  }
  column(8, "t20", trend);
  column(9, "p20", plunge);
  main->selectcolumns({8, 9});
  TsphericalForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_LT(form->result().Sstar, 0);
  EXPECT_EQ(form->pLabel->text(), QStringLiteral("not computable"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  for (const QSize size : {QSize(1300, 560), QSize(560, 1100)}) {
    form->resize(size);
    QApplication::processEvents();
    const QSize box = form->PaintBox1->size();
    EXPECT_EQ(box.height(), box.width() + 20) << size.width() << " x " << size.height();
    EXPECT_EQ(form->PaintBox1->graph()->bitmap.size(), box);
  }
}

TEST_F(SphericalWindow, NetOptionsAndLabels)
{
  main->selectcolumns({4, 5});
  TsphericalForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Spherical data / stereoplot"));
  EXPECT_EQ(form->result().n, 6);
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(g->title, QStringLiteral("Stereoplot"));
  EXPECT_DOUBLE_EQ(g->xscaleend, 1.25 * 90);
  auto count = [&](otype t) {
    return std::count_if(g->grobjects.begin(), g->grobjects.end(), [t](const auto& o) { return o->otyp == t; });
  };
  const auto frame = count(otype::Line);
  EXPECT_EQ(frame, 4); // the ticks of the outline
  EXPECT_FALSE(form->meanLabel->text().isEmpty());
  EXPECT_FALSE(form->pLabel->text().isEmpty());
  const QString mean = form->meanLabel->text();

  form->meanCheck->setChecked(true);
  EXPECT_EQ(count(otype::Line), frame + 2);
  form->planeCheck->setChecked(true);
  EXPECT_EQ(count(otype::Polyline), 6);
  // The density behind contours and map is made in the window's task.
  form->contourCheck->setChecked(true);
  form->waitForResults();
  EXPECT_GT(count(otype::Line), frame + 2);
  const double top = g->colorscalemax;
  form->mapCheck->setChecked(true);
  EXPECT_FALSE(form->busy()) << "the density made for the contours serves the map";
  EXPECT_EQ(count(otype::Matrix), 1);
  EXPECT_GT(g->colorscalemax, g->colorscalemin);
  form->projectCombo->setCurrentIndex(1);
  form->waitForResults();
  form->smoothCombo->setCurrentIndex(2);
  form->waitForResults();
  EXPECT_EQ(form->smoothCombo->currentIndex(), 2);
  EXPECT_EQ(count(otype::Matrix), 1);
  EXPECT_NE(g->colorscalemax, top) << "another smoothing, another density";
  // The same numbers read as dip azimuth and dip give another mean in that format.
  form->formatCombo->setCurrentIndex(1);
  form->waitForResults();
  EXPECT_NE(form->meanLabel->text(), mean);

  form->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SphericalWindow, Refusals)
{
  main->selectcolumns({4});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Two columns must be selected"});
  scripted().clear();
  main->selectcolumns({4, 6});
  run();
  EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{"Columns of different lengths"});
}

} // namespace
