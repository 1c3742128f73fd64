/*
 * Tests the elliptic Fourier analysis of closed outlines, from point steps to coefficients,
 * normalised coefficients and rebuilt points. The helper analyse chains efaincrements and
 * efacoefficients and gathers the results in an Efa, which efanormalize then changes in place or
 * efareconstruct turns back into coordinates. Expected values come from tabulated integrals and
 * from shapes whose coefficients follow from symmetry. Further tests cover extreme units, repeated
 * points and invariance to start point and rotation. Arrays are 1-based, so entry 0 is unused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "numerics/elliptic.h"
#include "numerics/hooks.h"
#include "onebased.h"

#include "numerics/elliptic.inc"

namespace {

constexpr double pi = std::numbers::pi;

// Results of one analysis: four coefficients for each harmonic, in entries 1 to H, the constant
// terms A0 and C0 measured from the centroid, and the outline length T. A nonzero error means that
// the coefficients are not usable.
struct Efa {
  TarrayD a, b, c, d;
  double A0 = 0.0, C0 = 0.0, T = 0.0;
  int error = 0;
};

// Runs the two analysis steps in their required order: the second needs the steps, centroid and
// first point that the first one writes. The outline is implicitly closed, so x and y should not
// repeat the first point at the end.
Efa analyse(const TarrayD& x, const TarrayD& y, int H)
{
  const int m = highindex(x);
  TarrayD dx = newvector(m), dy = newvector(m), dxdt = newvector(m), dydt = newvector(m),
          dt = newvector(m);
  double xc = 0, yc = 0, x1 = 0, y1 = 0;
  efaincrements(m, x, y, dx, dy, xc, yc, x1, y1);
  Efa e{newvector(H), newvector(H), newvector(H), newvector(H)};
  // The start point is passed relative to the centroid, which makes A0 and C0 offsets from it. For
  // a 4 by 2 rectangle starting at (0, 0) the centroid is (2, 1) and the values passed are -2 and
  // -1.
  efacoefficients(m, dx, dy, H, x1 - xc, y1 - yc, e.a, e.b, e.c, e.d, e.A0, e.C0, e.T, dxdt, dydt, dt,
                  e.error);
  return e;
}

// Gives m equally spaced points of a circle about the origin, counterclockwise from the angle
// start. The x values are returned, the y values go to ys, and yOut receives the first y.
TarrayD circle(int m, double r, double start, double& yOut, TarrayD& ys)
{
  TarrayD xs = newvector(m);
  ys = newvector(m);
  for (int p = 1; p <= m; ++p) {
    // The last point stops one step short of a full turn; a point at the full turn would repeat
    // the first and make the closing step zero.
    const double t = start + 2.0 * pi * (p - 1) / m;
    xs[p] = r * std::cos(t);
    ys[p] = r * std::sin(t);
  }
  yOut = ys[1];
  return xs;
}

TEST(EfaIncrements, CloseTheOutlineAndGiveCentroidAndFirstPoint)
{
  const TarrayD x = onebased({0, 4, 4, 0}), y = onebased({0, 0, 2, 2});
  TarrayD dx = newvector(4), dy = newvector(4);
  double xc, yc, x1, y1;
  efaincrements(4, x, y, dx, dy, xc, yc, x1, y1);
  // Entry p is the step from point p to the next, and the last entry closes the outline: dy ends
  // with 0 - 2 = -2. Each list therefore sums to zero.
  EXPECT_EQ(std::vector<double>(dx.begin() + 1, dx.end()), (std::vector<double>{4, 0, -4, 0}));
  EXPECT_EQ(std::vector<double>(dy.begin() + 1, dy.end()), (std::vector<double>{0, 2, 0, -2}));
  EXPECT_EQ(xc, 2.0);
  EXPECT_EQ(yc, 1.0);
  EXPECT_EQ(x1, 0.0);
  EXPECT_EQ(y1, 0.0);
}

TEST(EfaCoefficients, MatchQuadratureOfTheDefiningIntegrals)
{
  for (const auto& c : kEfaCases) {
    const Efa e = analyse(onebased(c.x), onebased(c.y), kEfaHarmonics);
    EXPECT_EQ(e.error, 0);
    EXPECT_NEAR(e.T, c.T, 1e-12);
    EXPECT_NEAR(e.A0, c.A0, 1e-9);
    EXPECT_NEAR(e.C0, c.C0, 1e-9);
    for (int j = 1; j <= kEfaHarmonics; ++j) {
      // The table stores a, b, c and d of one harmonic side by side, so harmonic 2 starts at index
      // 4.
      EXPECT_NEAR(e.a[j], c.abcd[4 * (j - 1)], 1e-9) << "a" << j;
      EXPECT_NEAR(e.b[j], c.abcd[4 * (j - 1) + 1], 1e-9) << "b" << j;
      EXPECT_NEAR(e.c[j], c.abcd[4 * (j - 1) + 2], 1e-9) << "c" << j;
      EXPECT_NEAR(e.d[j], c.abcd[4 * (j - 1) + 3], 1e-9) << "d" << j;
    }
  }
}

TEST(EfaCoefficients, CircleHasOnlyTheFirstHarmonicAndNormalisesToTheUnitCircle)
{
  const double r = 2.5;
  double y1;
  TarrayD ys;
  const TarrayD xs = circle(2000, r, 0.0, y1, ys);
  Efa e = analyse(xs, ys, 5);
  EXPECT_NEAR(e.a[1], r, 1e-5);
  EXPECT_NEAR(e.d[1], r, 1e-5);
  EXPECT_NEAR(e.b[1], 0.0, 1e-5);
  EXPECT_NEAR(e.c[1], 0.0, 1e-5);
  for (int j = 2; j <= 5; ++j)
    for (double v : {e.a[j], e.b[j], e.c[j], e.d[j]}) EXPECT_NEAR(v, 0.0, 1e-5);
  // The length is that of the 2000-sided polygon, about 6.5e-6 short of the circumference, well
  // inside the tolerance.
  EXPECT_NEAR(e.T, 2.0 * pi * r, 1e-4);
  double E, psi, theta;
  efanormalize(5, e.a, e.b, e.c, e.d, 1, 1, 1, E, psi, theta, e.A0, e.C0);
  EXPECT_NEAR(E, r, 1e-5);
  // E is the semi-major axis of the first-harmonic ellipse, so dividing by it turns a1 from 2.5
  // into 1.
  EXPECT_NEAR(e.a[1], 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(e.d[1]), 1.0, 1e-5);
  EXPECT_NEAR(e.b[1], 0.0, 1e-9);
  EXPECT_NEAR(e.c[1], 0.0, 1e-9);
}

// Outlines in units near the ends of the range: the squared steps of 1e-170 vanished, so every
// step read as two identical points, and those of 1e170 overflowed.
TEST(EfaCoefficients, OutlinesAtAnyScale)
{
  double y1;
  TarrayD ys;
  const TarrayD xs = circle(200, 2.5, 0.3, y1, ys);
  Efa unit = analyse(xs, ys, 3);
  ASSERT_EQ(unit.error, 0);
  double E0, psi0, theta0;
  efanormalize(3, unit.a, unit.b, unit.c, unit.d, 1, 1, 1, E0, psi0, theta0, unit.A0, unit.C0);
  // Squares of coordinates in these units, about 1e-340 and 1e340, lie outside the range of a
  // double.
  for (const double s : {1e-170, 1e170}) {
    SCOPED_TRACE(s);
    TarrayD x = xs, y = ys;
    for (int p = 1; p <= 200; ++p) {
      x[p] *= s;
      y[p] *= s;
    }
    MessageCollector quiet;
    Efa e = analyse(x, y, 3);
    ASSERT_EQ(e.error, 0);
    EXPECT_TRUE(quiet.messages().empty());
    // Length and size grow with the unit, while the normalised coefficients below must not change
    // at all.
    EXPECT_NEAR(e.T / s, unit.T, 1e-12 * unit.T);
    double E, psi, theta;
    efanormalize(3, e.a, e.b, e.c, e.d, 1, 1, 1, E, psi, theta, e.A0, e.C0);
    EXPECT_NEAR(E / s, E0, 1e-12 * E0);
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(e.a[j], unit.a[j], 1e-12) << j;
  }
}

TEST(EfaCoefficients, AxisAlignedEllipseHasItsSymmetries)
{
  // An ellipse x = 3 cos s, y = sin s traced from (3, 0): x(t) is even and y(t) odd about the
  // start, and half a turn negates both, so b_j = c_j = 0, every even harmonic vanishes, the
  // first harmonic is aligned with the axes and the constant terms (about the centroid) are 0.
  const int m = 720;
  TarrayD x = newvector(m), y = newvector(m);
  for (int p = 1; p <= m; ++p) {
    x[p] = 3.0 * std::cos(2.0 * pi * (p - 1) / m);
    y[p] = std::sin(2.0 * pi * (p - 1) / m);
  }
  Efa e = analyse(x, y, 6);
  for (int j = 1; j <= 6; ++j) {
    EXPECT_NEAR(e.b[j], 0.0, 1e-12);
    EXPECT_NEAR(e.c[j], 0.0, 1e-12);
    if (j % 2 == 0) {
      EXPECT_NEAR(e.a[j], 0.0, 1e-12);
      EXPECT_NEAR(e.d[j], 0.0, 1e-12);
    }
  }
  EXPECT_NEAR(e.A0, 0.0, 1e-12);
  EXPECT_NEAR(e.C0, 0.0, 1e-12);
  // The harmonics follow the distance along the outline, not the angle s, so a1 and d1 are not
  // exactly the semi-axes 3 and 1; lower bounds are enough here.
  EXPECT_GT(e.a[1], 2.5);
  EXPECT_GT(e.d[1], 1.0);
  // Normalising: θ = 0 (the start is already on the major axis), ψ = 0, E = a1.
  double E, psi, theta;
  // Saved first because efanormalize overwrites the coefficients in place.
  const double a1 = e.a[1], d1 = e.d[1];
  efanormalize(6, e.a, e.b, e.c, e.d, 1, 1, 1, E, psi, theta, e.A0, e.C0);
  EXPECT_NEAR(theta, 0.0, 1e-12);
  EXPECT_NEAR(psi, 0.0, 1e-12);
  EXPECT_NEAR(E, a1, 1e-12);
  EXPECT_NEAR(e.d[1], d1 / a1, 1e-12);
}

TEST(EfaCoefficients, RepeatedPointStopsWithOneMessage)
{
  // The last point equal to the first gives a zero closing step.
  for (const auto& pts : {std::vector<double>{0, 1, 1, 0, 0}, std::vector<double>{0, 1, 1, 1, 0}}) {
    // The first outline has a zero step only at the close. The second also repeats (1, 1) as
    // points 3 and 4, yet it too must give a single message.
    const TarrayD x = onebased(pts), y = onebased({0, 0, 1, 1, 0});
    MessageCollector messages;
    Efa e = analyse(x, y, 3);
    EXPECT_EQ(e.error, 1);
    EXPECT_EQ(messages.messages(),
              std::vector<std::string>{"Consecutive points identical - can not compute"});
    // After the error the constant terms and the length read 0 and a equals a fresh vector, so no
    // half-computed sums reach the caller.
    EXPECT_EQ(e.A0, 0.0);
    EXPECT_EQ(e.C0, 0.0);
    EXPECT_EQ(e.T, 0.0);
    EXPECT_EQ(e.a, newvector(3));
  }
}

// Normalised coefficients of an outline: equal for any start point or rotation, up to the
// half-turn ambiguity of the first-harmonic ellipse (which negates every even harmonic).
std::vector<double> normalised(const TarrayD& x, const TarrayD& y, int H)
{
  Efa e = analyse(x, y, H);
  double E, psi, theta;
  efanormalize(H, e.a, e.b, e.c, e.d, 1, 1, 1, E, psi, theta, e.A0, e.C0);
  std::vector<double> out;
  // Harmonic j occupies entries 4(j - 1) to 4(j - 1) + 3 and E follows at the end; for H = 5 that
  // makes 21 values. A0 and C0 are left out of the comparison.
  for (int j = 1; j <= H; ++j) out.insert(out.end(), {e.a[j], e.b[j], e.c[j], e.d[j]});
  out.push_back(E);
  return out;
}

TEST(EfaNormalize, InvariantToStartPointAndRotation)
{
  const auto& shape = kEfaCases[1];
  const int m = static_cast<int>(shape.x.size()), H = 5;
  const std::vector<double> ref = normalised(onebased(shape.x), onebased(shape.y), H);
  EXPECT_NEAR(ref[0], 1.0, 1e-12); // a1
  EXPECT_NEAR(ref[1], 0.0, 1e-12); // b1
  EXPECT_NEAR(ref[2], 0.0, 1e-12); // c1
  for (int shift : {1, 3, 5})
    for (double angle : {0.0, 0.7, -2.0}) {
      TarrayD x = newvector(m), y = newvector(m);
      for (int p = 1; p <= m; ++p) {
        // A 0-based index into the table that wraps at the end: with shift 1, p = 1 reads entry 1
        // and p = m reads entry 0.
        const int q = (p - 1 + shift) % m;
        // Rotates about the origin and then moves by (3, -1). The move must have no effect, since
        // the analysis works from steps and from the centroid.
        x[p] = std::cos(angle) * shape.x[q] - std::sin(angle) * shape.y[q] + 3.0;
        y[p] = std::sin(angle) * shape.x[q] + std::cos(angle) * shape.y[q] - 1.0;
      }
      const std::vector<double> got = normalised(x, y, H);
      // Largest deviation from the reference under each of the two allowed outcomes, equal
      // coefficients or negated even harmonics.
      double same = 0.0, flipped = 0.0;
      for (int j = 1; j <= H; ++j)
        for (int k = 0; k < 4; ++k) {
          const double g = got[4 * (j - 1) + k], r = ref[4 * (j - 1) + k];
          same = std::max(same, std::fabs(g - r));
          flipped = std::max(flipped, std::fabs(g - (j % 2 ? r : -r)));
        }
      // The minimum is taken after both maxima are complete, so one outcome has to fit all
      // harmonics together; a mixture of the two fails.
      EXPECT_LT(std::min(same, flipped), 1e-10) << "shift " << shift << " angle " << angle;
      EXPECT_NEAR(got.back(), ref.back(), 1e-10);
    }
}

TEST(EfaNormalize, FlagsOffChangeNothing)
{
  const auto& shape = kEfaCases[0];
  Efa e = analyse(onebased(shape.x), onebased(shape.y), 4);
  const Efa before = e;
  // Values that no result below equals, to show that the outputs are written even with all flags
  // off: size 1 and both angles 0.
  double E = -1, psi = -1, theta = -1;
  efanormalize(4, e.a, e.b, e.c, e.d, 0, 0, 0, E, psi, theta, e.A0, e.C0);
  EXPECT_EQ(E, 1.0);
  EXPECT_EQ(psi, 0.0);
  EXPECT_EQ(theta, 0.0);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(e.a[j], before.a[j], 1e-15);
    EXPECT_NEAR(e.b[j], before.b[j], 1e-15);
    EXPECT_NEAR(e.c[j], before.c[j], 1e-15);
    EXPECT_NEAR(e.d[j], before.d[j], 1e-15);
  }
  EXPECT_EQ(e.A0, before.A0);
  EXPECT_EQ(e.C0, before.C0);
  // Size normalisation alone divides by the semi-major axis of the first-harmonic ellipse, the
  // larger singular value of [[a1, b1], [c1, d1]].
  Efa f = analyse(onebased(shape.x), onebased(shape.y), 4);
  efanormalize(4, f.a, f.b, f.c, f.d, 1, 0, 0, E, psi, theta, f.A0, f.C0);
  const double a1 = before.a[1], b1 = before.b[1], c1 = before.c[1], d1 = before.d[1];
  // The squared singular values add up to s2 and multiply to det squared, so the larger is the
  // bigger root of a quadratic. With a1 = 3, d1 = 1 and b1 = c1 = 0, s2 = 10 and det = 3, giving
  // (10 + 8) / 2 = 9 and E = 3.
  const double s2 = a1 * a1 + b1 * b1 + c1 * c1 + d1 * d1, det = a1 * d1 - b1 * c1;
  EXPECT_NEAR(E, std::sqrt((s2 + std::sqrt(s2 * s2 - 4.0 * det * det)) / 2.0), 1e-12);
  EXPECT_EQ(psi, 0.0);
  EXPECT_EQ(theta, 0.0);
  EXPECT_NEAR(f.a[1], before.a[1] / E, 1e-15);
}

TEST(EfaReconstruct, RebuildsTheOutlineAndHZeroGivesTheCentre)
{
  const TarrayD a = onebased({2.0, 0.1}), b = onebased({0.0, -0.2}), c = onebased({0.0, 0.3}),
                d = onebased({1.0, 0.05});
  TarrayD xs = newvector(100), ys = newvector(100);
  efareconstruct(2, a, b, c, d, 0.5, -1.0, 100, xs, ys);
  for (int i = 1; i <= 100; ++i) {
    const double s = 2.0 * pi * (i - 1) / 100;
    EXPECT_NEAR(xs[i], 0.5 + 2.0 * std::cos(s) + 0.1 * std::cos(2 * s) - 0.2 * std::sin(2 * s), 1e-12);
    EXPECT_NEAR(ys[i], -1.0 + std::sin(s) + 0.3 * std::cos(2 * s) + 0.05 * std::sin(2 * s), 1e-12);
  }
  // With no harmonics the sum is empty, so all 100 points fall on the constant terms. The arrays
  // still hold the previous outline, which shows that they are overwritten.
  efareconstruct(0, a, b, c, d, 0.5, -1.0, 100, xs, ys);
  for (int i = 1; i <= 100; ++i) {
    EXPECT_EQ(xs[i], 0.5);
    EXPECT_EQ(ys[i], -1.0);
  }
  // A finely traced circle comes back as the circle, point i at the angle 2π(i − 1)/count.
  double y1;
  TarrayD cy;
  const TarrayD cx = circle(2000, 1.5, 0.0, y1, cy);
  // The circle is centred on the origin, so constant terms measured from the centroid need no
  // shift before the comparison.
  const Efa e = analyse(cx, cy, 3);
  efareconstruct(3, e.a, e.b, e.c, e.d, e.A0, e.C0, 100, xs, ys);
  for (int i = 1; i <= 100; ++i) {
    const double s = 2.0 * pi * (i - 1) / 100;
    EXPECT_NEAR(xs[i], 1.5 * std::cos(s), 1e-5);
    EXPECT_NEAR(ys[i], 1.5 * std::sin(s), 1e-5);
  }
}

} // namespace
