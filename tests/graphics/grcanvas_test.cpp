// The canvas's shortcuts for large shapes paint exactly the pixels of Qt's own drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <random>

#include "graphics/graphics.h"

namespace {

// A 800 x 600 bitmap on a random ground (blending shows), clipped to the plot area as a drawing
// pass clips it, painted once through the canvas and once with plain QPainter calls.
struct Pair {
  QImage canvas, plain;
};

Pair paintboth(const std::function<void(GrCanvas&)>& bycanvas, const std::function<void(QPainter&)>& byqt)
{
  std::mt19937 rng(5);
  QImage ground(800, 600, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < ground.height(); ++y)
    for (int x = 0; x < ground.width(); ++x) ground.setPixel(x, y, qRgb(rng() % 256, rng() % 256, rng() % 256));
  Pair r{ground.copy(), ground.copy()};
  {
    GrCanvas c(r.canvas);
    c.beginClip(QRectF(60, 70, 680, 460));
    bycanvas(c);
    c.endClip();
  }
  QPainter p(&r.plain);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setClipRect(QRectF(60, 70, 680, 460), Qt::IntersectClip);
  byqt(p);
  return r;
}

int differing(const Pair& r)
{
  int n = 0;
  for (int y = 0; y < r.plain.height(); ++y)
    for (int x = 0; x < r.plain.width(); ++x) n += r.canvas.pixel(x, y) != r.plain.pixel(x, y);
  return n;
}

// A band like a stacked area: along the bottom edge and back along the top one.
QPolygonF band(int n, bool vertical, double wiggle, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    lo[static_cast<std::size_t>(i)] = 150 + 120 * u(rng);
    hi[static_cast<std::size_t>(i)] = lo[static_cast<std::size_t>(i)] + wiggle * u(rng) + 5;
  }
  QPolygonF p;
  auto add = [&](double along, double across) {
    p.append(vertical ? QPointF(across, along) : QPointF(along, across));
  };
  const double len = vertical ? 520.0 : 720.0;
  for (int i = 0; i < n; ++i) add(30 + len * i / (n - 1), lo[static_cast<std::size_t>(i)]);
  for (int i = n - 1; i >= 0; --i) add(30 + len * i / (n - 1), hi[static_cast<std::size_t>(i)]);
  p.append(p[0]);
  return p;
}

} // namespace

TEST(GrCanvas, LargePolygonsFillTheSamePixelsAsOneQtFill)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  QPolygonF scattered; // long edges across the plot: filled whole
  for (int i = 0; i < 600; ++i) scattered.append(QPointF(40 + 720 * u(rng), 50 + 500 * u(rng)));
  QPolygonF comb; // teeth reaching beyond the bitmap on both sides
  for (int i = 0; i < 600; ++i) comb.append(QPointF(-50 + 900.0 * i / 599, i % 2 ? -20.0 : 640.0));
  comb.append(QPointF(850, 700));
  comb.append(QPointF(-50, 700));
  const struct {
    const char* name;
    QPolygonF poly;
    TAlphaColor colour;
  } cases[] = {
      {"row band", band(3000, false, 120, 1), 0xFF90EE90u},
      {"row band, narrow, translucent", band(4000, false, 4, 2), 0x40FF0000u},
      {"column band", band(2500, true, 90, 3), 0xFF0000FFu},
      {"scattered", scattered, 0xFFFFA500u},
      {"comb", comb, 0xC0800080u},
  };
  for (const auto& c : cases) {
    const Pair r = paintboth(
        [&](GrCanvas& cv) {
          cv.fillColor = c.colour;
          cv.fillPolygon(c.poly);
        },
        [&](QPainter& p) {
          p.setPen(Qt::NoPen);
          p.setBrush(grqcolor(c.colour));
          p.drawPolygon(c.poly);
        });
    EXPECT_EQ(differing(r), 0) << c.name;
  }
}

TEST(GrCanvas, StraightLinesSetTheSamePixelsAsQt)
{
  // Horizontal and vertical one-pixel lines, snapped to pixel centres or not, inside, across the
  // clip and beyond the bitmap, as Qt's stroker draws them.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-40, 840);
  struct Line {
    double x1, y1, x2, y2;
    TAlphaColor colour;
  };
  std::vector<Line> lines;
  const TAlphaColor colours[] = {0xFF000000u, 0xFF0000FFu, 0xFFFF8000u};
  for (int i = 0; i < 3000; ++i) {
    const double a = u(rng), b = u(rng), c = u(rng) * 0.75;
    const double across = i % 3 == 0 ? std::floor(c) + 0.5 : c;
    if (i % 2) lines.push_back({a, across, b, across, colours[i % 3]});
    else lines.push_back({across, a * 0.75, across, b * 0.75, colours[i % 3]});
  }
  lines.push_back({100.25, 300.5, 100.75, 300.5, 0xFF000000u}); // within one pixel
  lines.push_back({-5000, 200.5, 5000, 200.5, 0xFF000000u});   // far beyond both sides
  const Pair r = paintboth(
      [&](GrCanvas& cv) {
        for (const Line& l : lines) {
          cv.strokeColor = l.colour;
          cv.drawLine(l.x1, l.y1, l.x2, l.y2);
        }
      },
      [&](QPainter& p) {
        for (const Line& l : lines) {
          QPen pen(grqcolor(l.colour));
          pen.setWidthF(1);
          pen.setCapStyle(Qt::FlatCap);
          pen.setJoinStyle(Qt::MiterJoin);
          p.setPen(pen);
          double x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
          // The canvas moves axis-parallel one-pixel lines to pixel centres.
          if (x1 == x2) x1 = x2 = std::floor(x1) + 0.5;
          if (y1 == y2) y1 = y2 = std::floor(y1) + 0.5;
          p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
        }
      });
  EXPECT_EQ(differing(r), 0);
}
