#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <atomic>

#include <cmath>

#include "graphics/scene3d/render3d.h"
#include "widgets/ReportView.h"
#include "widgets/Viewport3D.h"
#include "widgets/ResultGrid.h"
#include "widgets/windowplacement.h"

namespace {

TEST(ResultGridView, FixedRowAndColumnBecomeHeadersAndCopyKeepsThem)
{
  ResultGrid view;
  CellGrid& g = view.grid();
  {
    CellGridUpdate update(g);
    g.setSize(3, 3);
    g.setCell(0, 1, QStringLiteral("A"));
    g.setCell(0, 2, QStringLiteral("B"));
    g.setCell(1, 0, QStringLiteral("N"));
    g.setCell(2, 0, QStringLiteral("Mean"));
    g.setCell(1, 1, QStringLiteral("5"));
    g.setCell(2, 2, QStringLiteral("4.5"));
  }
  const QAbstractItemModel* m = view.model();
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
  EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("Mean"));
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("4.5"));
  g.setCell(2, 2, QStringLiteral("4.6"));
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("4.6"));
  EXPECT_EQ(view.text(), QStringLiteral("\tA\tB\r\nN\t5\t\r\nMean\t\t4.6\r\n"));
}

TEST(ReportViewWidget, ShowsMarkupAndCopiesPlainText)
{
  ReportView view;
  view.setReport(QStringLiteral("<b>Mean:</b><ind x=100>4<br>done"));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("Mean:\t4\ndone"));
  EXPECT_EQ(view.plainText(), QStringLiteral("Mean:\t4\r\ndone"));
}

TEST(WindowPlacement, MovesUpAndLeftAndShrinksOnlyWhatCannotFit)
{
  const QRect screen(0, 0, 1600, 1000);
  struct Case {
    const char* what;
    QRect frame;
    QRect placed;
  } cases[] = {
      {"inside stays", {100, 100, 400, 300}, {100, 100, 400, 300}},
      {"below the bottom moves up", {0, 595, 500, 420}, {0, 580, 500, 420}},
      {"past the right moves left", {1400, 10, 300, 200}, {1300, 10, 300, 200}},
      {"past the corner moves both", {1500, 900, 300, 200}, {1300, 800, 300, 200}},
      {"above and left moves in", {-50, -20, 300, 200}, {0, 0, 300, 200}},
      {"too tall shrinks to the height", {200, 300, 400, 1200}, {200, 0, 400, 1000}},
      {"too large shrinks to the area", {-10, 50, 1700, 1100}, {0, 0, 1600, 1000}},
  };
  for (const Case& c : cases) EXPECT_EQ(placewindow(c.frame, screen), c.placed) << c.what;
  // An area that does not start at the origin (a panel at the top, a second screen).
  EXPECT_EQ(placewindow({1500, 990, 300, 200}, {1600, 30, 1280, 770}), QRect(1600, 600, 300, 200));
}

TEST(WindowPlacement, WindowsOpenWhollyOnTheScreen)
{
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget owner;
  owner.resize(available.width() / 2, available.height() / 2);
  owner.show();
  // Asked for the bottom-left corner, partly below the screen.
  QWidget low(&owner, Qt::Window);
  low.resize(available.width() / 2, available.height() * 2 / 3);
  low.move(available.left(), available.bottom() - 100);
  low.show();
  EXPECT_TRUE(available.contains(low.frameGeometry())) << "at " << low.frameGeometry().y();
  EXPECT_EQ(low.frameGeometry().left(), available.left()) << "moved up, not sideways";
  // Larger than the screen: shrunk to it.
  QWidget huge(&owner, Qt::Window);
  huge.resize(available.width() + 300, available.height() + 200);
  huge.show();
  EXPECT_TRUE(available.contains(huge.frameGeometry()));
  // Placed by nobody: centred on its owner.
  QWidget plain(&owner, Qt::Window);
  plain.resize(200, 100);
  plain.show();
  EXPECT_LE((plain.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
  // A window that grows while shown stays on the screen.
  low.resize(low.width(), available.height() - 10);
  QApplication::processEvents();
  EXPECT_TRUE(available.contains(low.frameGeometry()));
}

} // namespace

namespace {

// A surface of n x n quads of varying height (two triangles each).
Mesh3DP wavy(int n)
{
  auto mesh = std::make_shared<Mesh3D>();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const auto y = [&](int a, int b) { return float(std::sin(0.3 * (i + a)) * std::cos(0.2 * (j + b))); };
      const int q = int(mesh->positions.size());
      mesh->positions.insert(mesh->positions.end(), {QVector3D(float(i), y(0, 0), float(j)), QVector3D(float(i + 1), y(1, 0), float(j)),
                                                     QVector3D(float(i + 1), y(1, 1), float(j + 1)), QVector3D(float(i), y(0, 1), float(j + 1))});
      mesh->indices.insert(mesh->indices.end(), {q, q + 1, q + 2, q + 2, q + 3, q});
    }
  mesh->computeFaceNormals();
  return mesh;
}

} // namespace

// A scene of many triangles renders on another thread: painting shows the last frame at once,
// and the new frame, when it comes, is the one a render here and now gives. A small scene renders
// at the paint, as before; a view told that its triangles are costly sends fewer to the thread.
TEST(Viewport3DView, ALargeSceneRendersWithoutHoldingTheWindow)
{
  const struct {
    int n;
    std::size_t threshold;
    bool large;
  } cases[] = {{20, Viewport3D::backgroundtriangles, false}, {200, Viewport3D::backgroundtriangles, true}, {20, 500, true}};
  for (const auto& [n, threshold, large] : cases) {
    SCOPED_TRACE(testing::Message() << n << " " << threshold);
    Viewport3D view;
    view.setbackgroundtriangles(threshold);
    view.resize(160, 120);
    Object3D& o = view.scene().add(Shape3D::Mesh);
    o.mesh = wavy(n);
    o.size = QVector3D(3, 1, 3);
    o.material = Material3D::lit(Qt::yellow, Qt::darkGray);
    ASSERT_EQ(large, view.scene().trianglecount() > threshold);
    view.show();
    view.refresh();
    view.grab();
    EXPECT_EQ(view.rendering(), large);
    EXPECT_EQ(view.framecount(), large ? 0 : 1);
    while (view.rendering()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(view.framecount(), 1);
    const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(view.rendering()) << "nothing changed since";
    EXPECT_EQ(painted, view.MakeScreenshot().convertToFormat(QImage::Format_RGB32));
    // The camera moves while a frame renders: the frame after shows where it went.
    view.scene().camera.position = QVector3D(2, -3, -6);
    view.refresh();
    view.grab();
    view.scene().camera.position = QVector3D(-2, -3, -6);
    view.refresh();
    view.grab();
    while (view.rendering()) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      view.grab();
    }
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), render3d(view.scene(), view.size()));
  }
}

// A view freed while its frame waits for a thread of the pool: the frame, rendered after, finds
// the view gone.
TEST(Viewport3DView, AViewFreedBeforeItsFrameRendersLeavesTheFrameToThePool)
{
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(1);
  std::atomic<bool> release{false};
  pool->start([&release] {
    while (!release) QThread::msleep(1);
  });
  auto view = std::make_unique<Viewport3D>();
  view->resize(160, 120);
  Object3D& o = view->scene().add(Shape3D::Mesh);
  o.mesh = wavy(200);
  o.material = Material3D::lit(Qt::yellow, Qt::darkGray);
  view->show();
  view->grab();
  ASSERT_TRUE(view->rendering());
  view.reset();
  release = true;
  pool->waitForDone();
  QApplication::processEvents();
  pool->setMaxThreadCount(threads);
}
