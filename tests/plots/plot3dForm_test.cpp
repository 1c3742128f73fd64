// The 3-D windows as the user meets them: select, run the command, turn the camera, move the
// light, change sizes, styles and types, run again, copy, save a JPG, print, and the refusals.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDial>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "plots/paramsurfaceForm.h"
#include "plots/plot3dForm.h"
#include "plots/surfaceForm.h"
#include "plotsheet.h"

namespace {

// Fixture for the 3-D windows. The tests write columns with data, start a window through its menu
// item, then work its controls and compare the scene's objects or the rendered pixels with what
// the controls ask for.
class Windows3d : public PlotSheet {
protected:
  // Columns x, y, z (and more) from sheet column 4, the selection over all of them.
  void data(const std::vector<QStringList>& cols)
  {
    for (std::size_t c = 0; c < cols.size(); ++c) column(4 + int(c), QStringLiteral("v%1").arg(c + 1), cols[c]);
    // The range is given as top row, left column, bottom row, right column: 3 columns of 4 values
    // select rows 3 to 6 and columns 4 to 6. The height comes from the first column, so cols must
    // not be empty and its first list must be as long as the others.
    main->selectrange(3, 4, 2 + int(cols[0].size()), 3 + int(cols.size()));
  }
  static int visible(const std::vector<Object3D*>& objs)
  {
    int n = 0;
    for (const Object3D* o : objs) n += o->visible;
    return n;
  }
  // Pixels of the image that differ from the colour.
  static int otherthan(const QImage& img, QRgb color)
  {
    int n = 0;
    // The mask drops the alpha byte, so images with and without an alpha channel compare on colour
    // alone.
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xffffff) != (color & 0xffffff);
    return n;
  }
};

}  // namespace

TEST_F(Windows3d, ScatterWithControlsAndASecondRun)
{
  // Sheet row 4 is the second row of the selection, which starts at row 3, so point 2 becomes the
  // cube looked up below under tag 2.
  main->sheet.setcell(4, 2, QStringLiteral("Square"));
  data({{"1", "2", "3", "4"}, {"4", "1", "3", "2"}, {"0", "5", "2", "8"}});
  auto* w = menu<Tplot3dForm>("MenuItem3dPlot");
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("3D plot"));
  // The reference is used across the second run as well, so the window must refill this same scene
  // object.
  Scene3D& s = w->scene();
  EXPECT_EQ(s.find(Shape3D::Sphere, 1).size(), 1u);
  EXPECT_EQ(s.find(Shape3D::Cube, 2).size(), 1u);
  // Four points are joined by three line segments, all under one shared tag.
  EXPECT_EQ(s.find(Shape3D::Cylinder, plot3dtags::linetag).size(), 3u);
  const QVector3D start = s.camera.position;
  EXPECT_NEAR(start.length(), 4, 1e-5);
  EXPECT_LT(start.z(), 0);
  // Y points down in the scene, so a negative y puts the camera above the data.
  EXPECT_LT(start.y(), 0);

  // The default view shows the points and the box on white.
  const QImage first = w->Viewport3D1->MakeScreenshot();
  EXPECT_EQ(first.size(), w->Viewport3D1->size());
  EXPECT_GT(otherthan(first, qRgb(255, 255, 255)), 200);

  // Camera changes move the camera and render again, without rebuilding the scene.
  Object3D* solid = s.find(Shape3D::Sphere, 1)[0];
  // The frame count and the pointer to the first solid are taken before the controls move, to tell
  // a redraw from a rebuild later.
  const int frames = w->Viewport3D1->framecount();
  w->eleTrack->setValue(89);
  EXPECT_EQ(w->eLabel->text(), QStringLiteral("89"));
  // At elevation 89 and distance 4 the height is 4 * sin(89°) = 3.9994, which the tolerance
  // accepts as 4.
  EXPECT_NEAR(s.camera.position.y(), -4, 1e-3);
  w->zoomTrack->setValue(10);
  EXPECT_EQ(w->zoomLabel->text(), QStringLiteral("10"));
  EXPECT_NEAR(s.camera.position.length(), 1, 1e-5);
  w->AziDial->setValue(0);
  const QImage above = w->Viewport3D1->MakeScreenshot();
  // Three control changes and one screenshot add a single frame, so the changes must not each draw
  // at once.
  EXPECT_EQ(w->Viewport3D1->framecount(), frames + 1);
  EXPECT_EQ(s.find(Shape3D::Sphere, 1)[0], solid);
  EXPECT_NE(above, first);

  w->lightelTrack->setValue(0);
  // The light's X rotation is its elevation plus 90, so 0 on the track gives 90.
  EXPECT_EQ(s.light.rotation, QVector3D(90, 180, 0));
  EXPECT_EQ(w->lightelLabel->text(), QStringLiteral("0"));

  // Sizes, types and lines.
  w->sizeTrack->setValue(500);
  EXPECT_EQ(w->sizeLabel->text(), QStringLiteral("500"));
  // The track is in percent of the plain size 0.04: 500 gives 0.04 * 5 = 0.2.
  EXPECT_NEAR(solid->size.x(), 0.2, 1e-6);
  w->typeComboBox->setCurrentIndex(2);
  EXPECT_EQ(visible(s.find(Shape3D::Cylinder, -3)), 1);
  // With bars the cylinder takes the thickness of its solid, 0.2 here, instead of the thin
  // stick's.
  EXPECT_NEAR(s.find(Shape3D::Cylinder, -3)[0]->size.x(), 0.2, 1e-6);
  EXPECT_FALSE(solid->visible);
  w->linesCheck->setChecked(true);
  EXPECT_EQ(visible(s.find(Shape3D::Cylinder, plot3dtags::linetag)), 3);

  // A second run replaces the scene and keeps what the controls show.
  const std::size_t objects = s.size();
  choose("MenuItem3dPlot");
  EXPECT_EQ(s.size(), objects);
  EXPECT_EQ(visible(s.find(Shape3D::Cylinder, plot3dtags::linetag)), 3);
  EXPECT_EQ(visible(s.find(Shape3D::Cylinder, -1)), 1);
  // The solid is looked up again because the run replaced the scene's objects and the earlier
  // pointer can no longer be relied on.
  EXPECT_FALSE(s.find(Shape3D::Sphere, 1)[0]->visible);
  EXPECT_NEAR(s.find(Shape3D::Cylinder, -1)[0]->size.x(), 0.2, 1e-6);
  EXPECT_NEAR(s.camera.position.length(), 1, 1e-5);
  EXPECT_EQ(s.light.rotation, QVector3D(90, 180, 0));
}

TEST_F(Windows3d, ScatterRefusals)
{
  // The cases are two columns, a single row, and three columns in which row 1 lacks y and row 2
  // lacks x, so that no row is complete.
  struct Case {
    std::vector<QStringList> cols;
    QString message;
  } cases[] = {
      {{{"1", "2"}, {"1", "2"}}, "Need at least 2 rows, and either a multiple of 3 or exactly 4 columns"},
      {{{"1"}, {"1"}, {"1"}}, "Need at least 2 rows, and either a multiple of 3 or exactly 4 columns"},
      {{{"1", ""}, {"", "2"}, {"3", "3"}}, "No complete points in the selection"},
  };
  for (const Case& c : cases) {
    // Messages pile up between passes, so without clearing, the second case would also see the
    // first one's message.
    scripted().clear();
    data(c.cols);
    auto* w = menu<Tplot3dForm>("MenuItem3dPlot");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
  }
}

TEST_F(Windows3d, CopySaveJpgAndPrintTakeTheViewport)
{
  data({{"1", "2", "3"}, {"4", "1", "3"}, {"0", "5", "2"}});
  auto* w = menu<Tplot3dForm>("MenuItem3dPlot");
  ASSERT_TRUE(w->isVisible());
  w->copyButton->click();
  const QImage copied = QApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), w->Viewport3D1->size());
  EXPECT_GT(otherthan(copied, qRgb(255, 255, 255)), 100);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("view"));
  // One queued name answers one save dialog. The second click below finds the queue empty, which
  // counts as Cancel.
  scripted().fileNames.push_back(path);
  w->savejpgButton->click();
  // The name was given without an extension, so the window has to add .jpg itself.
  QImageReader jpg(path + QStringLiteral(".jpg"));
  EXPECT_EQ(jpg.format(), QByteArray("jpeg"));
  EXPECT_EQ(jpg.size(), w->Viewport3D1->size());
  // Cancelled: nothing written, nothing said.
  w->savejpgButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // An unwritable place: one message.
  scripted().fileNames.push_back(dir.filePath(QStringLiteral("no/such/folder/view.jpg")));
  w->savejpgButton->click();
  // The message names the file without its folder.
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Could not write view.jpg")});

  w->printButton->click();
  ASSERT_EQ(scripted().printed.size(), 1u);
  EXPECT_GE(scripted().printed[0].width(), w->Viewport3D1->width());
}

TEST_F(Windows3d, SurfaceWithExaggerationStylesAndASecondRun)
{
  // Each list is a column, so cell values are row times column, from 1 in one corner to 12 in the
  // opposite one.
  data({{"1", "2", "3"}, {"2", "4", "6"}, {"3", "6", "9"}, {"4", "8", "12"}});
  auto* w = menu<TsurfaceForm>("MenuItemSurface");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Surface plot"));
  Scene3D& s = w->scene();
  Object3D* mesh = s.find(Shape3D::Mesh, surfacetags::mesh)[0];
  EXPECT_EQ(mesh->mesh->triangleCount(), 2 * 2 * 3);  // 3 rows, 4 columns
  // The camera starts 80 from the centre at elevation 45: 80 * cos(45°) = 56.5685.
  EXPECT_NEAR(s.camera.position.x(), 56.5685, 1e-3);
  EXPECT_NEAR(s.camera.position.y(), -56.5685, 1e-3);

  // Colours from blue (lowest) to red (highest) on black.
  QImage img = w->Viewport3D1->MakeScreenshot();
  int blue = 0, red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      blue += qBlue(c) > 200 && qRed(c) < 60;
      red += qRed(c) > 200 && qBlue(c) < 60 && qGreen(c) < 120;
    }
  EXPECT_GT(blue, 20);
  EXPECT_GT(red, 20);

  w->exaTrack->setValue(20);
  // The track counts in tenths, so 20 means an exaggeration of 2.
  EXPECT_EQ(w->exag, 2);
  EXPECT_EQ(w->exaLabel->text(), QStringLiteral("2"));
  EXPECT_FLOAT_EQ(mesh->scale.y(), 38);
  w->ComboBox1->setCurrentIndex(1);
  EXPECT_EQ(mesh->material->kind, Material3D::Kind::Lit);
  EXPECT_EQ(mesh->material->texture, nullptr);
  // Gray and shaded: no colour left.
  img = w->Viewport3D1->MakeScreenshot();
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) {
      const QRgb c = img.pixel(x, y);
      // An assertion that ends the test at the first coloured pixel keeps a failure from reporting
      // thousands of them.
      ASSERT_LE(std::abs(qRed(c) - qBlue(c)), 2) << x << "," << y;
    }
  w->lightelTrack->setValue(60);
  // Unlike in the scatter window, the light's elevation is used here without an offset.
  EXPECT_EQ(s.light.rotation, QVector3D(60, 0, 0));
  w->AziDial->setValue(90);
  EXPECT_NEAR(s.camera.position.z(), -80 * std::cos(M_PI / 4), 1e-3);

  // A second run keeps the exaggeration and the style the controls show.
  choose("MenuItemSurface");
  // The run builds a new mesh, so the pointer is fetched again before its scale and material are
  // read.
  mesh = s.find(Shape3D::Mesh, surfacetags::mesh)[0];
  EXPECT_EQ(s.count(Shape3D::Mesh), 1);
  EXPECT_FLOAT_EQ(mesh->scale.y(), 38);
  EXPECT_FLOAT_EQ(s.find(Shape3D::Grid, surfacetags::floor)[0]->position.y(), 20);
  EXPECT_EQ(mesh->material->kind, Material3D::Kind::Lit);
  EXPECT_EQ(s.light.rotation, QVector3D(60, 0, 0));

  // One column: refused, the window keeps its last surface.
  scripted().clear();
  main->selectrange(3, 4, 5, 4);
  choose("MenuItemSurface");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Need at least 2 rows and 2 columns")});
  // The selection must be checked before the scene is cleared, or the 12 triangles of the last
  // surface would be gone.
  EXPECT_EQ(s.find(Shape3D::Mesh, surfacetags::mesh)[0]->mesh->triangleCount(), 12);
}

TEST_F(Windows3d, ParametricSurfacePrintsAndRefusesSingleTriples)
{
  // Six columns make two x, y, z triples per row: the first row holds the points (0, 0, 0) and (1,
  // 0, 1).
  data({{"0", "0", "0"}, {"0", "1", "2"}, {"0", "1", "0"}, {"1", "1", "1"}, {"0", "1", "2"}, {"1", "2", "1"}});
  auto* w = menu<TparamsurfaceForm>("MenuItemParamsurf");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Parametric surface"));
  Scene3D& s = w->scene();
  // Two row gaps times one gap between points, at two triangles each, give 4.
  EXPECT_EQ(s.find(Shape3D::Mesh, surfacetags::mesh)[0]->mesh->triangleCount(), 4);  // 3 rows, 2 points
  EXPECT_NEAR(s.camera.position.length(), 1.7, 1e-5);
  for (int tag : {1, 2, 3}) EXPECT_FALSE(s.find(Shape3D::Grid, tag)[0]->visible);
  EXPECT_GT(otherthan(w->Viewport3D1->MakeScreenshot(), qRgb(0, 0, 0)), 200);
  // Straight below the centre the view runs along the vertical axis, an edge case for orienting
  // the camera, so the image is checked for content too.
  w->eleTrack->setValue(-90);
  EXPECT_NEAR(s.camera.position.y(), 1.7, 1e-5);
  EXPECT_GT(otherthan(w->Viewport3D1->MakeScreenshot(), qRgb(0, 0, 0)), 200);

  w->printButton->click();
  EXPECT_EQ(scripted().printed.size(), 1u);

  scripted().clear();
  // Five columns hold one whole triple with two columns left over, and one point per row spans no
  // surface.
  main->selectrange(3, 4, 5, 8);  // five columns: one triple per row
  choose("MenuItemParamsurf");
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{QStringLiteral("Need at least 2 points (x, y, z column triples) in each row")});
}
