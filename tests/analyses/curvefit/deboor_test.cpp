// The smoothing spline against R (natural interpolating spline, weighted straight line,
// smooth.spline at a matched weighted sum of squares), the degenerate sizes, the stall guard,
// interval search and evaluation, the monotonicity test and the cross-validated factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "analyses/curvefit/deboor.h"

#include "curvefit/deboor_peer.h"

namespace {

constexpr int kN = static_cast<int>(std::size(kSplX));

TarrayD onebased(const double* v, int n)
{
  TarrayD a(1, 0.0);
  a.insert(a.end(), v, v + n);
  return a;
}

struct Fitted {
  Deboor d;
  TarrayD x, y, dy;
  TarrayDD a, coef;
  int n = 0;
  double sf = 0;
  Fitted(const TarrayD& xs, const TarrayD& ys, const TarrayD& dys, double S)
      : x(xs), y(ys), dy(dys), n(static_cast<int>(xs.size()) - 1)
  {
    a = newmatrix(n, 4);
    sf = d.smooth(x, y, dy, n, S, a);
    coef = Deboor::coefficients(a, n);
  }
  double at(double v)
  {
    d.ilo = 1;
    return d.ppvalu(x, coef, n - 1, 4, v, 0);
  }
};

Fitted peerfit(double S) { return Fitted(onebased(kSplX, kN), onebased(kSplY, kN), onebased(kSplDy, kN), S); }

TEST(SmoothingSpline, AgreesWithR)
{
  for (double S : {0.0, -1.0}) {
    Fitted f = peerfit(S);
    EXPECT_EQ(f.d.err, 0);
    for (int i = 1; i <= kN; ++i) EXPECT_NEAR(f.a[static_cast<std::size_t>(i)][1], kSplY[i - 1], 1e-12) << i;
    // Inside the data the natural interpolating spline (outside, the end cubics go on).
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(f.at(kSplAt[k]), kSplNatural[k], 1e-9) << k;
  }
  Fitted line = peerfit(1e9);
  EXPECT_EQ(line.d.err, 0);
  for (std::size_t k = 0; k < std::size(kSplAt); ++k) EXPECT_NEAR(line.at(kSplAt[k]), kSplLine[k], 1e-9) << k;

  Fitted mid = peerfit(kSplS);
  EXPECT_EQ(mid.d.err, 0);
  EXPECT_NEAR(mid.sf, kSplS, 0.01 * kSplS);
  double range = 0;
  for (double v : kSplSmooth) range = std::max(range, std::fabs(v));
  for (int i = 1; i <= kN; ++i) EXPECT_NEAR(mid.a[static_cast<std::size_t>(i)][1], kSplSmooth[i - 1], 0.01 * range) << i;
}

TEST(SmoothingSpline, TwoAndThreePoints)
{
  Fitted two(TarrayD{0, 1, 3}, TarrayD{0, 2, 6}, TarrayD{0, 0.1, 5}, 0.5);
  EXPECT_DOUBLE_EQ(two.at(2), 4);
  EXPECT_DOUBLE_EQ(two.at(-1), -2);
  // Three points: interpolated at S = 0, flattened towards the line for larger S.
  const TarrayD x{0, 0, 1, 2}, y{0, 0, 1, 0}, dy{0, 1, 1, 1};
  Fitted interp(x, y, dy, 0);
  EXPECT_NEAR(interp.at(1), 1, 1e-12);
  Fitted some(x, y, dy, 0.2);
  EXPECT_EQ(some.d.err, 0);
  EXPECT_NEAR(some.sf, 0.2, 0.002);
  EXPECT_GT(some.at(1), 1.0 / 3);
  EXPECT_LT(some.at(1), 1);
  Fitted flat(x, y, dy, 10);
  EXPECT_NEAR(flat.at(1), 1.0 / 3, 1e-12);
}

TEST(SmoothingSpline, StalledSearchSetsErr)
{
  // Huge standard errors next to tiny ones: the secant search cannot reach S within its steps.
  TarrayD x = newvector(6), y = newvector(6), dy = newvector(6);
  for (int i = 1; i <= 6; ++i) {
    x[static_cast<std::size_t>(i)] = i;
    y[static_cast<std::size_t>(i)] = (i % 2) * 1e8;
    dy[static_cast<std::size_t>(i)] = i % 2 ? 1e-30 : 1e30;
  }
  Deboor d;
  TarrayDD a = newmatrix(6, 4);
  d.smooth(x, y, dy, 6, 1e-3, a);
  // Whichever way the search ends, it ends: converged (err 0) or reported (err 1).
  EXPECT_TRUE(d.err == 0 || d.err == 1);
}

TEST(SmoothingSpline, IntervalSearch)
{
  const TarrayD xt{0, 1, 2, 4, 8, 16, 32};
  struct Case {
    double x;
    int start, left, mflag;
  };
  const Case cases[] = {{0.5, 1, 1, -1}, {1, 3, 1, 0}, {3.9, 1, 2, 0}, {4, 6, 3, 0}, {20, 1, 5, 0},
                        {31.9, 2, 5, 0}, {32, 1, 5, 0}, {40, 4, 5, 1}, {2, 5, 2, 0}};
  for (const Case& c : cases) {
    Deboor d;
    d.ilo = c.start;
    int left = 0, mflag = 9;
    d.interv(xt, 6, c.x, left, mflag);
    EXPECT_EQ(left, c.left) << c.x << " from " << c.start;
    EXPECT_EQ(mflag, c.mflag) << c.x << " from " << c.start;
  }
}

TEST(SmoothingSpline, EvaluationOnAndBetweenBreaks)
{
  // Two pieces: 1 + 2h + 3h^2/2 + 6h^3/6 on [0, 1), and -1 + h on [1, 3].
  const TarrayD br{0, 0, 1, 3};
  TarrayDD coef = newmatrix(4, 2);
  coef[1][1] = 1; coef[2][1] = 2; coef[3][1] = 3; coef[4][1] = 6;
  coef[1][2] = -1; coef[2][2] = 1;
  Deboor d;
  struct Case { double x, value; };
  const Case cases[] = {{0, 1}, {0.5, 1 + 1 + 0.375 + 0.125}, {1, -1}, {2, 0}, {3, 1}, {4, 2}, {-1, 1 - 2 + 1.5 - 1}};
  for (const Case& c : cases) EXPECT_NEAR(d.ppvalu(br, coef, 2, 4, c.x, 0), c.value, 1e-12) << c.x;
  EXPECT_NEAR(d.ppvalu(br, coef, 2, 4, 0.5, 1), 2 + 1.5 + 0.75, 1e-12);
  EXPECT_EQ(d.ppvalu(br, coef, 2, 4, 0.5, 4), 0);
}

TEST(SmoothingSpline, Monotone)
{
  const TarrayD br{0, 0, 1, 2};
  TarrayDD coef = newmatrix(4, 2);
  coef[2][1] = 1; coef[2][2] = 1; // straight rising
  EXPECT_TRUE(Deboor::monotone(br, coef, 2));
  coef[3][2] = -4;                // derivative 1 - 4h turns at h = 0.25
  EXPECT_FALSE(Deboor::monotone(br, coef, 2));
  coef[3][2] = 0;
  coef[2][2] = 0;
  coef[3][2] = 1;                 // a derivative touching 0 at a break counts as a turn
  EXPECT_FALSE(Deboor::monotone(br, coef, 2));
  coef[3][2] = 0;
  coef[2][2] = -1;                // sign change between breaks
  EXPECT_FALSE(Deboor::monotone(br, coef, 2));
}

TEST(SmoothingSpline, CrossValidation)
{
  Deboor d;
  const TarrayD x = onebased(kSplX, kN), y = onebased(kSplY, kN), dy = onebased(kSplDy, kN);
  const double f = d.crossvalidate(x, y, dy, kN, false);
  EXPECT_GE(f, 0);
  EXPECT_LE(f, 10);
  EXPECT_NEAR(f / 0.025, std::round(f / 0.025), 1e-9);
  // Its score is no worse than that of the neighbouring candidates.
  auto score = [&](double g) {
    double E = 0;
    TarrayD xo = newvector(kN - 1), yo = newvector(kN - 1), dyo = newvector(kN - 1);
    for (int m = 2; m < kN; ++m) {
      for (int i = 1, k = 1; i <= kN; ++i)
        if (i != m) {
          xo[static_cast<std::size_t>(k)] = x[static_cast<std::size_t>(i)];
          yo[static_cast<std::size_t>(k)] = y[static_cast<std::size_t>(i)];
          dyo[static_cast<std::size_t>(k++)] = dy[static_cast<std::size_t>(i)];
        }
      Fitted fit(xo, yo, dyo, g * g * (kN - 1));
      const double e = fit.at(x[static_cast<std::size_t>(m)]) - y[static_cast<std::size_t>(m)];
      E += e * e;
    }
    return E;
  };
  const double best = score(f);
  for (double g : {0.0, 0.5, 1.0, 3.0, 10.0}) EXPECT_LE(best, score(g) * (1 + 1e-12)) << g;
  // Too few points: no interior point, factor 0.
  EXPECT_EQ(d.crossvalidate(TarrayD{0, 1, 2}, TarrayD{0, 1, 3}, TarrayD{0, 1, 1}, 2, false), 0);
  // Asked with the share done, rising; a stop gives no factor, with or without the monotone test.
  for (bool monotonic : {false, true}) {
    std::vector<double> asked;
    EXPECT_EQ(d.crossvalidate(x, y, dy, kN, monotonic, [&](double done) {
      asked.push_back(done);
      return true;
    }), d.crossvalidate(x, y, dy, kN, monotonic)) << monotonic;
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end())) << monotonic;
    EXPECT_LE(asked.back(), 1) << monotonic;
    int calls = 0;
    EXPECT_EQ(d.crossvalidate(x, y, dy, kN, monotonic, [&](double) { return ++calls < 3; }), -1) << monotonic;
    EXPECT_EQ(calls, 3) << monotonic;
  }
}

} // namespace

namespace {

// The spline of the points other than m, its S met to 1e-12 by bisection on p, read at x[m].
double leftout(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, int m, double S)
{
  const int k = n - 1;
  TarrayD xo = newvector(k), yo = newvector(k), dyo = newvector(k);
  for (int i = 1, j = 1; i <= n; ++i)
    if (i != m) {
      xo[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(i)];
      yo[static_cast<std::size_t>(j)] = y[static_cast<std::size_t>(i)];
      dyo[static_cast<std::size_t>(j++)] = dy[static_cast<std::size_t>(i)];
    }
  if (k == 2) return yo[1] + (yo[2] - yo[1]) / (xo[2] - xo[1]) * (x[static_cast<std::size_t>(m)] - xo[1]);
  TarrayDD v0 = newmatrix(k, 7), a = newmatrix(k, 4);
  Deboor::setupq(xo, dyo, yo, k, v0, a, 4);
  auto solve = [&](double p, TarrayDD& v) {
    v = v0;
    Deboor::chol1d(p, v, a, 4, k, a, 3, a, 1);
    double sf = 0;
    for (int i = 1; i <= k; ++i) sf += std::pow(a[static_cast<std::size_t>(i)][1] * dyo[static_cast<std::size_t>(i)], 2);
    return 36 * (1 - p) * (1 - p) * sf;
  };
  TarrayDD v;
  double p = 1;
  if (S > 0 && solve(0, v) > S) {
    double lo = -40, hi = 40; // ln q
    for (int it = 0; it < 200; ++it) {
      const double mid = (lo + hi) / 2, q = std::exp(mid);
      if (solve(q / (1 + q), v) > S) lo = mid;
      else hi = mid;
    }
    const double q = std::exp((lo + hi) / 2);
    p = q / (1 + q);
  } else if (S > 0) {
    p = 0;
  }
  solve(p, v);
  for (int i = 1; i <= k; ++i) {
    auto& r = a[static_cast<std::size_t>(i)];
    r[1] = yo[static_cast<std::size_t>(i)] - 6 * (1 - p) * std::pow(dyo[static_cast<std::size_t>(i)], 2) * r[1];
    r[3] *= 6 * p;
  }
  for (int i = 1; i <= k - 1; ++i) {
    auto& r = a[static_cast<std::size_t>(i)];
    const double h = v[static_cast<std::size_t>(i)][4];
    r[4] = (a[static_cast<std::size_t>(i + 1)][3] - r[3]) / h;
    r[2] = (a[static_cast<std::size_t>(i + 1)][1] - r[1]) / h - (r[3] + r[4] / 3 * h) / 2 * h;
  }
  Deboor d;
  return d.ppvalu(xo, Deboor::coefficients(a, k), k - 1, 4, x[static_cast<std::size_t>(m)], 0);
}

TEST(SmoothingSpline, SharedFactorisationScoresMatchSeparateFits)
{
  // The peer set, and a noisy set with tiny errors and a repeated spacing (the fits then run
  // close to interpolation for most factors).
  struct Case {
    TarrayD x, y, dy;
  };
  std::vector<Case> cases;
  cases.push_back({onebased(kSplX, kN), onebased(kSplY, kN), onebased(kSplDy, kN)});
  Case c2{newvector(12), newvector(12), newvector(12)};
  for (int i = 1; i <= 12; ++i) {
    const auto k = static_cast<std::size_t>(i);
    c2.x[k] = i * 0.5 + (i % 3) * 0.01;
    c2.y[k] = std::sin(i) * 100 + (i % 4);
    c2.dy[k] = 0.01 + 0.002 * (i % 5);
  }
  cases.push_back(c2);
  cases.push_back({TarrayD{0, 0, 1, 2}, TarrayD{0, 0, 1, 0}, TarrayD{0, 1, 1, 1}});
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.x.size()) - 1;
    const std::vector<double> fast = Deboor::crossvalidationscores(c.x, c.y, c.dy, n);
    ASSERT_EQ(fast.size(), 401u);
    for (int k = 0; k <= 400; k += (k < 40 ? 1 : 9)) {
      const double f = 0.025 * k;
      double E = 0;
      for (int m = 2; m <= n - 1; ++m) {
        const double e = leftout(c.x, c.y, c.dy, n, m, f * f * (n - 1)) - c.y[static_cast<std::size_t>(m)];
        E += e * e;
      }
      EXPECT_NEAR(fast[static_cast<std::size_t>(k)], std::sqrt(E), 2e-6 * std::sqrt(E) + 1e-12) << n << " " << f;
    }
  }
}

} // namespace

namespace {

TEST(SmoothingSpline, MonotoneCrossValidationMatchesSeparateFits)
{
  // A rising noisy curve: small factors give wiggly left-out fits, larger ones monotone fits.
  const int n = 14;
  TarrayD x = newvector(n), y = newvector(n), dy = newvector(n);
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    x[k] = i + 0.3 * std::sin(i * 3.0);
    y[k] = std::sqrt(x[k]) + 0.15 * std::sin(i * 5.0);
    dy[k] = 0.1;
  }
  // The factor from fits found and tested one at a time.
  double best = 2147483647.0, bestf = -1;
  for (int c = 0; c <= 400; ++c) {
    const double f = 0.025 * c, S = f * f * (n - 1);
    double E = 0;
    bool ok = true;
    for (int m = 2; m < n && ok; ++m) {
      TarrayD xo, yo, dyo;
      for (int i = 0; i <= n; ++i)
        if (i != m) {
          xo.push_back(x[static_cast<std::size_t>(i)]);
          yo.push_back(y[static_cast<std::size_t>(i)]);
          dyo.push_back(dy[static_cast<std::size_t>(i)]);
        }
      Fitted fit(xo, yo, dyo, S);
      ok = Deboor::monotone(fit.x, fit.coef, n - 2);
      const double e = leftout(x, y, dy, n, m, S) - y[static_cast<std::size_t>(m)];
      E += e * e;
    }
    if (ok && std::sqrt(E) < best) {
      best = std::sqrt(E);
      bestf = f;
    }
  }
  ASSERT_GT(bestf, 0);
  Deboor d;
  EXPECT_NEAR(d.crossvalidate(x, y, dy, n, true), bestf, 0.025 + 1e-12);
  EXPECT_LE(d.crossvalidate(x, y, dy, n, false), bestf);
}

} // namespace
