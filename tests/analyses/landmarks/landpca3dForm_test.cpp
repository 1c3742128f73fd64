// The "3D landmarks PCA" window through the menu: components against R's prcomp, the scene on
// its "Deformations" tab (contents, moves with "Component", "Score", "Eigenvalue scale" and
// "Vectors", camera), Copy and "Save JPG image", the bootstrap, and refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landpca3dForm.h"
#include "analyses/landmarks/landscene3dForm.h"
#include "landmarks/landmarks3d.inc"
#include "mainwindowtest.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

namespace {

class Landpca3dWindow : public MainWindowTest {
protected:
  // The twelve tetrahedra of the fixture in columns 4..15.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    for (int j = 0; j < 12; ++j) {
      QStringList cells;
      for (int i = 0; i < 12; ++i) cells << QString::number(kLand3dData[std::size_t(12 * i + j)], 'g', 15);
      column(4 + j, QStringLiteral("%1%2").arg(QChar("xyz"[j % 3])).arg(j / 3 + 1), cells);
    }
  }
  Tlandpca3dForm* run() { return menudone<Tlandpca3dForm>("MenuItemLandpca3d"); }
  static int visible(Scene3D& s, Shape3D kind)
  {
    int n = 0;
    for (std::size_t k = 0; k < s.size(); ++k) n += s[k].kind == kind && s[k].visible;
    return n;
  }
};

TEST_F(Landpca3dWindow, ComponentsAgreeWithPrcompAndTheSceneShowsTheirDeformation)
{
  main->landmarkpolygons = {{1, 2, 3}, {3, 4}, {4, 9}};
  main->selectrange(3, 4, 14, 15);
  Tlandpca3dForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "3D landmarks PCA");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const QStringList tabs = {"Summary", "Scatter plot", "Scores", "Deformations", "Loadings", "Scree plot"};
  for (int t = 0; t < tabs.size(); ++t) EXPECT_EQ(f->PageControl1->tabText(t), tabs[t]);

  // Eigenvalues, vectors (each summing to a non-negative value) and the mean shape against R.
  const pca::Result& pc = f->result().pc;
  ASSERT_EQ(pc.numcomp, 11);
  const double scale = kLand3dEig[0];
  for (int k = 1; k <= 11; ++k) EXPECT_NEAR(pc.d[std::size_t(k)], kLand3dEig[std::size_t(k - 1)], 1e-10 * scale);
  for (int k = 1; k <= 3; ++k)  // the well separated ones
    for (int j = 1; j <= 12; ++j)
      EXPECT_NEAR(pc.V[std::size_t(j)][std::size_t(k)], kLand3dVectors[std::size_t(12 * (j - 1) + k - 1)], 1e-6);
  for (int j = 1; j <= 12; ++j) EXPECT_NEAR(f->result().meanshape[std::size_t(j)], kLand3dMean[std::size_t(j - 1)], 1e-12);

  // The scene at the new window's score 0.1 on component 1: four spheres, four vectors with
  // arrowheads, three + one link rods (4-9 names no landmark), three axis rods.
  LandScene3DPage* page = f->deformPage;
  Scene3D& s = page->scene();
  EXPECT_EQ(page->scoreSpin->value(), 0.1);
  EXPECT_EQ(s.count(Shape3D::Sphere), 4);
  EXPECT_EQ(s.count(Shape3D::Cone), 4);
  EXPECT_EQ(s.count(Shape3D::Cylinder), 4 + 4 + 3);
  const landscene3d::View& v = page->view();
  auto expectat = [&](int p, int comp, double score) {
    SCOPED_TRACE(p);
    const QVector3D want = v.toscene(kLand3dMean[std::size_t(3 * p - 3)] + score * pc.V[std::size_t(3 * p - 2)][std::size_t(comp)],
                                     kLand3dMean[std::size_t(3 * p - 2)] + score * pc.V[std::size_t(3 * p - 1)][std::size_t(comp)],
                                     kLand3dMean[std::size_t(3 * p - 1)] + score * pc.V[std::size_t(3 * p)][std::size_t(comp)]);
    const QVector3D got = s.find(Shape3D::Sphere, p)[0]->position;
    EXPECT_NEAR(got.x(), want.x(), 1e-5);
    EXPECT_NEAR(got.y(), want.y(), 1e-5);
    EXPECT_NEAR(got.z(), want.z(), 1e-5);
  };
  for (int p = 1; p <= 4; ++p) expectat(p, 1, 0.1);
  const Object3D* first = s.find(Shape3D::Sphere, 1)[0];
  const float rod1 = s.find(Shape3D::Cylinder, -1)[0]->size.y();
  const QVector3D axis = s.find(Shape3D::Cylinder, 0)[0]->position;

  // Another component and score move the same objects; the axes stay.
  page->compoCombo->setCurrentIndex(1);
  page->scoreSpin->setValue(-0.5);
  EXPECT_EQ(s.find(Shape3D::Sphere, 1)[0], first);
  for (int p = 1; p <= 4; ++p) expectat(p, 2, -0.5);
  EXPECT_EQ(s.find(Shape3D::Cylinder, 0)[0]->position, axis);
  // Eigenvalue scale: every vector grows by the root of the component's eigenvalue.
  page->compoCombo->setCurrentIndex(0);
  page->scoreSpin->setValue(0.1);
  page->eigenvalCheck->setChecked(true);
  EXPECT_NEAR(s.find(Shape3D::Cylinder, -1)[0]->size.y(), rod1 * std::sqrt(pc.d[1]), 1e-6);
  for (int p = 1; p <= 4; ++p) expectat(p, 1, 0.1 * std::sqrt(pc.d[1]));
  page->eigenvalCheck->setChecked(false);
  // Vectors off hides rods and arrowheads; on again shows them.
  page->vectorCheck->setChecked(false);
  EXPECT_EQ(visible(s, Shape3D::Cone), 0);
  EXPECT_EQ(visible(s, Shape3D::Cylinder), 4 + 3);
  page->vectorCheck->setChecked(true);
  EXPECT_EQ(visible(s, Shape3D::Cone), 4);
  page->linkCheck->setChecked(false);
  EXPECT_EQ(visible(s, Shape3D::Cylinder), 4 + 3);
  page->linkCheck->setChecked(true);

  // Camera: "Zoom:" 10 puts it one unit from the centre, 1 ten units.
  page->zoomTrack->setValue(10);
  EXPECT_NEAR(s.camera.position.length(), 1, 1e-5);
  page->zoomTrack->setValue(1);
  EXPECT_NEAR(s.camera.position.length(), 10, 1e-5);
  EXPECT_EQ(page->zoomLabel->text(), "1");
  page->lightelTrack->setValue(30);
  EXPECT_NEAR(s.light.rotation.x(), 120, 1e-5);

  // A new computation builds the scene anew at the kept score: nothing accumulates.
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(s.size(), std::size_t(4 + 4 + 11));
  EXPECT_EQ(page->scoreSpin->value(), 0.1);
}

TEST_F(Landpca3dWindow, CopyAndSaveTakeTheViewAsShown)
{
  main->selectrange(3, 4, 14, 15);
  Tlandpca3dForm* f = run();
  ASSERT_TRUE(f->isVisible());
  f->PageControl1->setCurrentWidget(f->deformPage);
  const QSize size = f->deformPage->Viewport3D1->size();
  f->copyButton->click();
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), size);
  QTemporaryDir dir;
  const QString path = dir.filePath("view.jpg");
  scripted().fileNames.push_back(path);
  f->deformPage->savejpgButton->click();
  QImage back(path, "JPG");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), size);
  // Not all background: the landmarks are in view (grey spheres, blue rods, black axes).
  int dark = 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) dark += qGray(back.pixel(x, y)) < 160;
  EXPECT_GT(dark, 20);
  // Cancelling the dialog writes nothing.
  f->deformPage->savejpgButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // Copy on a table still copies its text.
  f->PageControl1->setCurrentIndex(0);
  f->copyButton->click();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Eigenvalue"));
}

TEST_F(Landpca3dWindow, BootstrapRefusesASecondMenuCallAndTakesOneReplicate)
{
  main->selectrange(3, 4, 14, 15);
  Tlandpca3dForm* f = run();
  ASSERT_TRUE(f->isVisible());
  f->bootEdit->setText(QStringLiteral("1000"));
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing());
  main->selectrange(3, 4, 14, 9);
  choose("MenuItemLandpca3d");
  f->waitForResults();
  f->deformPage->compoCombo->setCurrentIndex(1);
  EXPECT_EQ(f->Grid2->grid().rows(), 13) << "still the twelve coordinates";
  EXPECT_EQ(f->deformPage->scene().count(Shape3D::Sphere), 4);
  f->bootEdit->setText(QStringLiteral("1"));
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 3), f->summaryGrid->grid().cell(1, 4));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Landpca3dWindow, RefusalsOpenNoWindow)
{
  struct Case {
    int top, left, bottom, right;
    const char* message;
  } cases[] = {
      {3, 4, 3, 15, "At least 2 rows and 3 columns required"},
      {3, 4, 14, 5, "At least 2 rows and 3 columns required"},
      {3, 4, 14, 4, "At least 2 rows and 3 columns required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    main->selectrange(c.top, c.left, c.bottom, c.right);
    scripted().clear();
    Tlandpca3dForm* f = run();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  // Two specimens and one landmark: one component, a scene without extent.
  main->selectrange(3, 4, 4, 6);
  scripted().clear();
  Tlandpca3dForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->result().pc.numcomp, 1);
  EXPECT_EQ(f->deformPage->view().boundsphere_radius, 1);
  EXPECT_EQ(f->deformPage->scene().count(Shape3D::Sphere), 1);
}

} // namespace
