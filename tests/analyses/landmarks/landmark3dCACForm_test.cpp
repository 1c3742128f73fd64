// The three-dimensional "Landmark Common Allometric Component" window through the menu: the
// component and the residual eigenvalues against R, the lists and tables, the scene along the
// CAC and a residual component, and refusals that keep the earlier selection.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landmark3dCACForm.h"
#include "analyses/landmarks/landscene3dForm.h"
#include "landmarks/landmarks3d.inc"
#include "mainwindowtest.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

namespace {

class Landmark3dCACWindow : public MainWindowTest {
protected:
  // Sizes in column 4, the twelve tetrahedra in columns 5..16.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList sizes;
    for (double v : kCac3dSizes) sizes << QString::number(v, 'g', 15);
    column(4, "size", sizes);
    for (int j = 0; j < 12; ++j) {
      QStringList cells;
      for (int i = 0; i < 12; ++i) cells << QString::number(kLand3dData[std::size_t(12 * i + j)], 'g', 15);
      column(5 + j, QStringLiteral("%1%2").arg(QChar("xyz"[j % 3])).arg(j / 3 + 1), cells);
    }
  }
  Tlandmark3dCACForm* run() { return menudone<Tlandmark3dCACForm>("MenuItemLand3dCAC"); }
};

TEST_F(Landmark3dCACWindow, ComponentsAgreeWithRAndTheSceneFollowsTheList)
{
  main->landmarkpolygons = {{1, 2, 3, 4}};
  main->selectrange(3, 4, 14, 16);
  Tlandmark3dCACForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Landmark Common Allometric Component");
  const pca::Result& pc = f->result().pc;
  // Twelve coordinates: N - 5 = 7 components with the CAC.
  ASSERT_EQ(pc.numcomp, 7);
  for (int j = 1; j <= 12; ++j) EXPECT_NEAR(pc.V[std::size_t(j)][1], kCac3dA[std::size_t(j - 1)], 1e-9);
  for (int k = 1; k <= 6; ++k)
    EXPECT_NEAR(pc.d[std::size_t(k + 1)], kCac3dResidEig[std::size_t(k - 1)], 1e-9 * kCac3dResidEig[0]);
  EXPECT_NEAR(f->R2Label->text().toDouble(), kCac3dR2[0], 1e-5);
  EXPECT_EQ(f->compoCombo->count(), 7);
  EXPECT_EQ(f->compoCombo->itemText(0), "CAC");
  EXPECT_EQ(f->pc2Combo->itemText(f->pc2Combo->currentIndex()), "RSC 1");
  EXPECT_EQ(f->summaryGrid->grid().rows(), 7);
  EXPECT_EQ(f->Grid2->grid().cell(0, 1), "CAC");
  EXPECT_EQ(f->Grid2->grid().cell(0, 2), "RSC 1");
  EXPECT_EQ(f->Grid2->grid().cell(1, 0), "x1");

  // The scene along the CAC at the kept score 0.1; a closed link of four is four rods.
  LandScene3DPage* page = f->deformPage;
  Scene3D& s = page->scene();
  EXPECT_EQ(s.count(Shape3D::Sphere), 4);
  EXPECT_EQ(s.count(Shape3D::Cylinder), 4 + 4 + 3);
  const landscene3d::View& v = page->view();
  auto spheresat = [&](const TarrayD& dir, double step) {
    for (int p = 1; p <= 4; ++p) {
      SCOPED_TRACE(p);
      const std::size_t k = std::size_t(3 * p - 3);
      const QVector3D want = v.toscene(kLand3dMean[k] + step * dir[k], kLand3dMean[k + 1] + step * dir[k + 1],
                                       kLand3dMean[k + 2] + step * dir[k + 2]);
      EXPECT_LT((s.find(Shape3D::Sphere, p)[0]->position - want).length(), 1e-5);
    }
  };
  spheresat(kCac3dA, 0.1);
  // The CAC is never scaled by the eigenvalue.
  page->eigenvalCheck->setChecked(true);
  spheresat(kCac3dA, 0.1);
  // Entry 1 is residual component 1, scaled by the root of its eigenvalue.
  page->compoCombo->setCurrentIndex(1);
  TarrayD rsc1(12);
  for (int j = 1; j <= 12; ++j) rsc1[std::size_t(j - 1)] = pc.V[std::size_t(j)][2];
  spheresat(rsc1, 0.1 * std::sqrt(pc.d[2]));
  page->eigenvalCheck->setChecked(false);
  spheresat(rsc1, 0.1);
  // Score 0: the spheres on the mean shape, no vector shows.
  page->scoreSpin->setValue(0);
  spheresat(rsc1, 0);
  int shown = 0;
  for (const Object3D* o : s.find(Shape3D::Cone, -1)) shown += o->visible;
  EXPECT_EQ(shown, 0);
  // A new computation builds anew at the kept score, on the CAC.
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(s.size(), std::size_t(4 + 4 + 4 + 4 + 3));
  EXPECT_EQ(f->compoCombo->currentIndex(), 0);
}

TEST_F(Landmark3dCACWindow, ScalingTheSizesChangesNothing)
{
  main->selectrange(3, 4, 14, 16);
  Tlandmark3dCACForm* f = run();
  ASSERT_TRUE(f->isVisible());
  for (bool logsizes : {true, false}) {
    SCOPED_TRACE(logsizes);
    f->logCheck->setChecked(logsizes);
    f->recomputeButton->click();
    f->waitForResults();
    const pca::Result before = f->result().pc;
    for (int r = 3; r <= 14; ++r) main->sheet.setcell(r, 4, QString::number(kCac3dSizes[std::size_t(r - 3)] * 3.5, 'g', 15));
    f->execute();
    for (int j = 1; j <= 12; ++j) EXPECT_NEAR(f->result().pc.V[std::size_t(j)][1], before.V[std::size_t(j)][1], 1e-10);
    for (int k = 2; k <= 7; ++k) EXPECT_NEAR(f->result().pc.d[std::size_t(k)], before.d[std::size_t(k)], 1e-12);
    for (int r = 3; r <= 14; ++r) main->sheet.setcell(r, 4, QString::number(kCac3dSizes[std::size_t(r - 3)], 'g', 15));
    f->execute();
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Landmark3dCACWindow, RefusalsKeepTheEarlierSelection)
{
  struct Case {
    int right;
    const char* message;
  } cases[] = {
      {10, "At least 2 rows and 7 columns required"},
      {12, "Incorrect number of columns (require size plus x-y-z landmarks)"},
      {15, "Incorrect number of columns (require size plus x-y-z landmarks)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    main->selectrange(3, 4, 14, c.right);
    scripted().clear();
    EXPECT_FALSE(run()->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  // Size plus three landmarks is the smallest accepted selection.
  main->selectrange(3, 4, 14, 13);
  scripted().clear();
  Tlandmark3dCACForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->result().pc.N, 9);
  // A non-positive or missing size is refused; the window keeps computing on what it shows.
  for (const char* bad : {"0", "-2", "?"}) {
    SCOPED_TRACE(bad);
    main->sheet.setcell(6, 4, QString::fromLatin1(bad));
    main->selectrange(3, 4, 14, 16);
    scripted().clear();
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Size values (column 1) must be non-zero, positive"});
    f->recomputeButton->click();
    f->waitForResults();
    EXPECT_EQ(f->result().pc.N, 9);
    EXPECT_EQ(f->deformPage->scene().count(Shape3D::Sphere), 3);
  }
}

TEST_F(Landmark3dCACWindow, ASecondMenuCallDuringTheComputationStartsNothing)
{
  main->selectrange(3, 4, 14, 16);
  Tlandmark3dCACForm* f = run();
  ASSERT_TRUE(f->isVisible());
  // While the decomposition runs in the window's task, Recompute is off and the menu reaches the
  // window without starting a computation over the running one.
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->recomputeButton->isEnabled());
  main->selectrange(3, 4, 14, 13);
  choose("MenuItemLand3dCAC");
  f->waitForResults();
  f->deformPage->compoCombo->setCurrentIndex(1);
  EXPECT_EQ(f->result().pc.N, 12);
  EXPECT_EQ(f->deformPage->scene().count(Shape3D::Sphere), 4);
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
