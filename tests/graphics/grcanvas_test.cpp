// The canvas's shortcuts for large shapes paint exactly the pixels of Qt's own drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <random>

#include "graphics/grcanvas.h"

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
    c.painter().setClipRect(QRectF(60, 70, 680, 460), Qt::IntersectClip);
    bycanvas(c);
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
  for (int i = 0; i < 900; ++i) scattered.append(QPointF(40 + 720 * u(rng), 50 + 500 * u(rng)));
  QPolygonF comb; // teeth reaching beyond the bitmap on both sides
  for (int i = 0; i < 1200; ++i) comb.append(QPointF(-50 + 900.0 * i / 1199, i % 2 ? -20.0 : 640.0));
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
