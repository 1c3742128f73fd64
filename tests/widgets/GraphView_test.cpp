// The graph paint box: owns a graph, redraws it at every new size, shows the bitmap.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>

#include "graphics/graphics.h"
#include "widgets/GraphView.h"

TEST(GraphView, RedrawsAtTheNewSize)
{
  setGraphFontOverride(QStringLiteral("DejaVu Sans"));
  GraphView view;
  view.resize(400, 300);
  grcontextP g = view.graph();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->paintbox, &view);
  graddsymbol(g, 0.5, 0.5, 2, QStringLiteral("Fill square"), 0xFFFF0000u);
  double xs = -1, xe = -1;
  QObject::connect(&view, &GraphView::scaleChanged, [&](double a, double b, double, double) {
    xs = a;
    xe = b;
  });
  grautoscale(g, false, false);
  EXPECT_DOUBLE_EQ(xs, 0.45);  // one point: a tenth of its value each way
  EXPECT_DOUBLE_EQ(xe, 0.55);
  g->xscalestart = 0;
  g->xscaleend = 1;
  g->yscalestart = 0;
  g->yscaleend = 1;
  grsetscale(g);
  // Drawn when painted (here grabbed, as the view is not on screen), once however often it was
  // asked for meanwhile.
  long long passes = GraphView::drawpasses();
  view.redraw();
  view.redraw();
  EXPECT_EQ(g->bitmap.size(), QSize(400, 300));
  EXPECT_EQ(GraphView::drawpasses(), passes);
  EXPECT_EQ(view.grab().toImage().pixelColor(200, 150), QColor(Qt::red));
  EXPECT_EQ(g->bitmap.pixelColor(200, 150), QColor(Qt::red));
  EXPECT_EQ(GraphView::drawpasses(), passes + 1);
  // Resized several times as its window is laid out and shown: one picture, at the last size.
  passes = GraphView::drawpasses();
  view.resize(450, 320);
  view.show();
  view.resize(500, 340);
  QCoreApplication::processEvents();
  view.hide();
  EXPECT_EQ(GraphView::drawpasses(), passes + 1);
  EXPECT_EQ(g->bitmap.size(), QSize(500, 340));
  EXPECT_EQ(g->width, 380);
  EXPECT_EQ(g->bitmap.pixelColor(250, 170), QColor(Qt::red));
  // The pixmap the widget shows is the graph's bitmap.
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.pixelColor(250, 170), QColor(Qt::red));
  // Its picture read at once (copied, exported) is drawn first.
  passes = GraphView::drawpasses();
  view.resize(300, 200);
  view.redraw();
  view.drawpending();
  EXPECT_EQ(GraphView::drawpasses(), passes + 1);
  EXPECT_EQ(g->bitmap.pixelColor(150, 100), QColor(Qt::red));
}

// Too small for the graph's margins, the view says so instead of showing a blank; as soon as the
// graph fits it shows the graph alone.
TEST(GraphView, SaysWhenTooSmallToDraw)
{
  GraphView view;
  grcontextP g = view.graph();
  g->axes = g->frame = false;
  auto ink = [&] {
    const QImage shown = view.grab().toImage();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) n += shown.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  };
  for (const QSize size : {QSize(110, 300), QSize(300, 130), QSize(40, 30)}) {
    view.resize(size);
    view.redraw();
    EXPECT_GT(ink(), 20) << size.width() << " x " << size.height();
  }
  view.resize(120, 140);
  view.redraw();
  EXPECT_EQ(ink(), 0);
}

TEST(GraphView, DrawsMarkersByNameForTheSheet)
{
  QImage img(20, 20, QImage::Format_ARGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    drawmarkersymbol(p, QStringLiteral("Fill square"), QPointF(10, 10), 1.5, 0xFF0000FFu);
    drawmarkersymbol(p, QStringLiteral("no such symbol"), QPointF(2, 2), 1.5, 0xFF0000FFu);
  }
  EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(10, 15), QColor(Qt::white));
}
