// Elliptic Fourier coefficients of outline rows: against a numpy reference, a circle in closed
// form, the invariances of the normalisation, reconstruction, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ScriptedDialogs.h"
#include "analyses/outlines/efacoeff.h"
#include "graphics/grcontext.h"
#include "numerics/elliptic.h"
#include "workbench/cellgrid.h"

#include "outlines/efa.inc"

namespace {

using efacoeff::Outline;

// One selection of outline rows, each a list of (x, y) points.
Tmyarray outlinearray(const std::vector<std::vector<std::pair<double, double>>>& rows)
{
  Tmyarray a;
  a.numrows = static_cast<int>(rows.size());
  a.numcolumns = static_cast<int>(rows.front().size()) * 2;
  a.arr.assign(rows.size() + 1, TarrayD(static_cast<std::size_t>(a.numcolumns) + 1, 0.0));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    a.rownames << QStringLiteral("o%1").arg(r + 1);
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      a.arr[r + 1][2 * i + 1] = rows[r][i].first;
      a.arr[r + 1][2 * i + 2] = rows[r][i].second;
    }
  }
  return a;
}

std::vector<std::pair<double, double>> referencepoints(int k)
{
  const EfaReference& ref = kEfaReference[2 * k];
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < ref.npts; ++i) p.emplace_back(ref.xy[2 * i], ref.xy[2 * i + 1]);
  return p;
}

Outline one(const std::vector<std::pair<double, double>>& pts, bool rotinv, int H = 30)
{
  const Tmyarray a = outlinearray({pts});
  Outline o;
  EXPECT_TRUE(efacoeff::computefourier(1, static_cast<int>(pts.size()), a.arr, rotinv, H, o));
  return o;
}

void expectsame(const Outline& x, const Outline& y, double tol, bool evensign = false)
{
  // With the start point normalised, the major axis may be taken at either end: the even
  // harmonics then change sign together (the odd ones are turned back by the rotation).
  double sign = 1;
  if (evensign) {
    double same = 0, flipped = 0;
    for (std::size_t j = 2; j < x.a.size(); j += 2) {
      same += std::abs(x.a[j] - y.a[j]) + std::abs(x.b[j] - y.b[j]);
      flipped += std::abs(x.a[j] + y.a[j]) + std::abs(x.b[j] + y.b[j]);
    }
    if (flipped < same) sign = -1;
  }
  for (std::size_t j = 1; j < x.a.size(); ++j) {
    const double s = j % 2 == 0 ? sign : 1;
    EXPECT_NEAR(x.a[j], s * y.a[j], tol) << "a" << j;
    EXPECT_NEAR(x.b[j], s * y.b[j], tol) << "b" << j;
    EXPECT_NEAR(x.c[j], s * y.c[j], tol) << "c" << j;
    EXPECT_NEAR(x.d[j], s * y.d[j], tol) << "d" << j;
  }
}

std::vector<std::pair<double, double>> transformed(std::vector<std::pair<double, double>> p, double scale,
                                                   double angle, double dx, double dy, int shift)
{
  std::vector<std::pair<double, double>> q;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto [x, y] = p[(i + static_cast<std::size_t>(shift)) % p.size()];
    q.emplace_back(scale * (x * std::cos(angle) - y * std::sin(angle)) + dx,
                   scale * (x * std::sin(angle) + y * std::cos(angle)) + dy);
  }
  return q;
}

TEST(EfaCoefficients, MatchTheNumpyReference)
{
  for (const EfaReference& ref : kEfaReference) {
    SCOPED_TRACE(testing::Message() << "points " << ref.npts << " rotinv " << ref.rotinv);
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < ref.npts; ++i) p.emplace_back(ref.xy[2 * i], ref.xy[2 * i + 1]);
    const Outline o = one(p, ref.rotinv);
    EXPECT_NEAR(o.size, ref.size, 1e-10 * ref.size);
    EXPECT_NEAR(o.A0, ref.A0, 1e-9);
    EXPECT_NEAR(o.C0, ref.C0, 1e-9);
    for (int j = 1; j <= 30; ++j) {
      const auto sj = static_cast<std::size_t>(j), k = static_cast<std::size_t>(4 * (j - 1));
      EXPECT_NEAR(o.a[sj], ref.coef[k], 1e-9) << j;
      EXPECT_NEAR(o.b[sj], ref.coef[k + 1], 1e-9) << j;
      EXPECT_NEAR(o.c[sj], ref.coef[k + 2], 1e-9) << j;
      EXPECT_NEAR(o.d[sj], ref.coef[k + 3], 1e-9) << j;
    }
  }
}

TEST(EfaCoefficients, RegularPolygonInClosedForm)
{
  // A regular n-gon of radius r traced anticlockwise from (r, 0): harmonic j of its vertices is
  // damped by sinc²(πj/n), so E = r·sinc²(π/n); only harmonics ±1 mod n survive.
  const int n = 50;
  const double r = 5;
  std::vector<std::pair<double, double>> p;
  for (int i = 0; i < n; ++i) p.emplace_back(3 + r * std::cos(2 * std::numbers::pi * i / n), -2 + r * std::sin(2 * std::numbers::pi * i / n));
  const double x = std::numbers::pi / n, damp = std::pow(std::sin(x) / x, 2);
  for (bool rotinv : {false, true}) {
    const Outline o = one(p, rotinv);
    EXPECT_NEAR(o.size, r * damp, 1e-12);
    EXPECT_NEAR(o.a[1], 1, 1e-12);
    EXPECT_NEAR(o.b[1], 0, 1e-12);
    EXPECT_NEAR(o.c[1], 0, 1e-12);
    EXPECT_NEAR(o.d[1], 1, 1e-12);   // anticlockwise: minor over major axis, +1 for a circle
    for (std::size_t j = 2; j <= 30; ++j)
      EXPECT_LT(std::abs(o.a[j]) + std::abs(o.b[j]) + std::abs(o.c[j]) + std::abs(o.d[j]), 1e-12) << j;
    EXPECT_NEAR(o.A0, 0, 1e-12);   // the series is centred on the centroid
    EXPECT_NEAR(o.C0, 0, 1e-12);
  }
}

TEST(EfaCoefficients, NormalisationInvariances)
{
  const auto p = referencepoints(0);
  const Outline plain = one(p, false), inv = one(p, true);
  // Moving and enlarging: the size follows the scale, the coefficients stay (with either option).
  const Outline moved = one(transformed(p, 2.5, 0, 40, -7, 0), false);
  EXPECT_NEAR(moved.size, 2.5 * plain.size, 1e-9);
  EXPECT_NEAR(moved.A0, plain.A0, 1e-9);
  expectsame(moved, plain, 1e-9);
  // Rotating: unchanged with the invariant option, and the size is the same with or without it.
  const Outline turned = one(transformed(p, 1, 1.1, 0, 0, 0), true);
  EXPECT_NEAR(turned.size, inv.size, 1e-9);
  EXPECT_NEAR(inv.size, plain.size, 1e-12);
  expectsame(turned, inv, 1e-9);
  EXPECT_NEAR(inv.a[1], 1, 1e-12);
  EXPECT_NEAR(inv.b[1], 0, 1e-12);
  EXPECT_NEAR(inv.c[1], 0, 1e-12);
  // A later starting point, turned and enlarged too.
  for (int shift : {1, 5, 13}) {
    SCOPED_TRACE(shift);
    const Outline started = one(transformed(p, 0.3, -2.0, 1, 1, shift), true);
    EXPECT_NEAR(started.a[1], 1, 1e-12);
    expectsame(started, inv, 1e-9, true);
  }
  // Without the option, rotation does change the coefficients.
  const Outline turnedplain = one(transformed(p, 1, 1.1, 0, 0, 0), false);
  EXPECT_GT(std::abs(turnedplain.c[1] - plain.c[1]), 0.1);
}

TEST(EfaCoefficients, ReconstructionApproachesTheOutlineWithMoreHarmonics)
{
  // Distance of the rebuilt points to the outline in the normalised frame, for growing k.
  const auto p = referencepoints(0);
  const Outline o = one(p, false);
  double mx = 0, my = 0;
  for (const auto& [x, y] : p) {
    mx += x;
    my += y;
  }
  mx /= p.size();
  my /= p.size();
  auto distance = [&](double x, double y) {
    double best = 1e300;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const auto [x1, y1] = p[i];
      const auto [x2, y2] = p[(i + 1) % p.size()];
      const double ax = (x1 - mx) / o.size, ay = (y1 - my) / o.size, bx = (x2 - mx) / o.size, by = (y2 - my) / o.size;
      const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0, 1.0);
      best = std::min(best, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
    }
    return best;
  };
  double previous = 1e300;
  for (int k : {1, 3, 8, 30}) {
    TarrayD xs(201), ys(201);
    efareconstruct(k, o.a, o.b, o.c, o.d, o.A0, o.C0, 200, xs, ys);
    double err = 0;
    for (int i = 1; i <= 200; ++i) err = std::max(err, distance(xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)]));
    EXPECT_LT(err, previous) << k;
    previous = err;
  }
  EXPECT_LT(previous, 0.02);
}

TEST(EfaCoefficients, RefusalsAndFailures)
{
  auto square = [](int n) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < n; ++i) p.emplace_back(std::cos(i * 0.3), std::sin(i * 0.3));
    return p;
  };
  Tmyarray ok = outlinearray({square(10)});
  EXPECT_EQ(efacoeff::checkoutlines(ok), "");
  struct Case {
    int columns;
    const char* message;
  } cases[] = {{19, "At least 20 columns required (10 x,y pairs)"},
               {18, "At least 20 columns required (10 x,y pairs)"},
               {21, "Even number of columns required (x/y)"}};
  for (const Case& c : cases) {
    Tmyarray a = outlinearray({square(11)});
    a.numcolumns = c.columns;
    EXPECT_EQ(efacoeff::checkoutlines(a), c.message) << c.columns;
  }
  // A missing cell never enters an outline as a coordinate.
  Tmyarray missing = outlinearray({square(10), square(10)});
  missing.arr[2][7] = MISSING_VALUE;
  EXPECT_EQ(efacoeff::checkoutlines(missing), "Missing value in outline o2: every point needs both coordinates");

  // A last point repeating the first is a zero step: the library says so and the run stops.
  scripted().clear();
  auto closed = square(10);
  closed.push_back(closed.front());
  std::vector<Outline> out(1);
  const Tmyarray twice = outlinearray({square(11), closed});
  EXPECT_FALSE(efacoeff::computeall(twice, false, 30, out));
  EXPECT_EQ(out.size(), 1u);   // nothing returned
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Consecutive points identical - can not compute"});
  scripted().clear();
}

TEST(EfaCoefficients, GridAndShape)
{
  const Tmyarray a = outlinearray({referencepoints(0), referencepoints(0)});
  std::vector<Outline> out;
  ASSERT_TRUE(efacoeff::computeall(a, true, 30, out));
  CellGrid g;
  efacoeff::fillgrid(g, a, out);
  ASSERT_EQ(g.rows(), 3);
  ASSERT_EQ(g.cols(), 122);
  EXPECT_EQ(g.cell(0, 1), "Size");
  EXPECT_EQ(g.cell(0, 2), "cosx 1");
  EXPECT_EQ(g.cell(0, 5), "siny 1");
  EXPECT_EQ(g.cell(0, 121), "siny 30");
  EXPECT_EQ(g.cell(2, 0), "o2");
  EXPECT_EQ(g.cell(1, 2), "1");
  EXPECT_EQ(g.cell(1, 3).toDouble() + 1, 1);   // b1 is zero up to rounding

  // One harmonic draws the first harmonic's ellipse: 100 points, equal data ranges on both axes.
  grcontextP grc = grcreate(QImage(400, 400, QImage::Format_ARGB32_Premultiplied), nullptr);
  efacoeff::drawshape(grc, out[0], 1);
  ASSERT_EQ(grc->grobjects.size(), 1u);
  const grobject& poly = *grc->grobjects[0];
  EXPECT_EQ(poly.otyp, otype::Polygon);
  EXPECT_EQ(poly.Color, 0xFF0000FFu);
  ASSERT_EQ(poly.pointlistx.size(), 100u);
  EXPECT_NEAR(poly.pointlistx[0] - out[0].A0, 1, 1e-5);   // a1 = 1 at parameter 0
  EXPECT_NEAR(grc->xscaleend - grc->xscalestart, grc->yscaleend - grc->yscalestart, 1e-12);
  grfree(grc);
}

} // namespace
