// The nonlinear fit: the ten models against scipy's leastsq and R's nlsLM from the window's own
// starting values, the Akaike figures by hand, the refusals and failed fits, the curve function,
// the title, and the bootstrap's limits and band.
#include <gtest/gtest.h>

#include <array>

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "analyses/curvefit/nonlinear.h"
#include "analyses/curvefit/polynomial.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "onebased.h"

#include "curvefit/nonlinear_frames.h"
#include "curvefit/nonlinear_origin.h"
#include "curvefit/nonlinear_nlslm.h"
#include "curvefit/nonlinear_peer.h"
#include "curvefit/nonlinear_scale.h"

namespace {

using namespace nonlinear;

Data pairs(const std::vector<double>& x, const std::vector<double>& y)
{
  return makedata(onebased(x), onebased(y), static_cast<int>(x.size()));
}

double near(double peer) { return 1e-6 * std::max(1.0, std::fabs(peer)); }

TEST(Nonlinear, TenModelsAgreeWithScipyAndNlsLM)
{
  // The parameters each case fits, counted here rather than taken from the code.
  const int fitted[][2] = {{2, 1}, {3, 2}, {3, 2}, {3, 2}, {3, 3}, {2, 2}, {3, 3}, {3, 3}, {3, 3}, {4, 4}};
  int row = 0;
  for (const NonlinearCase& c : kNonlinearCases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << (c.zero ? " zero" : ""));
    const Data d = pairs(c.x, c.y);
    const Fit f = fitmodel(d, c.model, c.zero);
    ASSERT_TRUE(f.ok) << f.message.toStdString();
    // The starts of the linearisations (Power and Exponential with their constant find it with
    // the curve instead; Hill's logits take y within its range widened by a part of the range).
    if (c.model >= Power && c.model != Hill && !((c.model == Power || c.model == Exponential) && !c.zero)) {
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(f.start[j], c.start[j], 1e-9 * std::max(1.0, std::fabs(c.start[j]))) << j;
    }
    const double ours[4] = {f.a, f.b, f.c, f.d};
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(ours[j], c.fitted[j], near(c.fitted[j])) << "scipy " << j;
      EXPECT_NEAR(ours[j], kNonlinearNlsLM[row][j], near(kNonlinearNlsLM[row][j])) << "nlsLM " << j;
    }
    EXPECT_NEAR(f.rss, c.rss, 1e-8 * c.rss);
    const int k = fitted[c.model][c.zero ? 1 : 0];
    const int N = static_cast<int>(c.x.size());
    EXPECT_EQ(f.k, k);
    EXPECT_NEAR(f.aic, c.rss + 2 * k, 1e-8 * c.rss);
    EXPECT_NEAR(f.aicc, c.rss + 2 * k + 2.0 * k * (k + 1) / (N - k - 1), 1e-8 * c.rss);
    EXPECT_EQ(aictext(f), QString::fromStdString(formatgeneral(f.aicc, 5)));
    ++row;
  }
}

TEST(Nonlinear, RefusalsAndFailedFits)
{
  struct Case {
    int model;
    std::vector<double> x, y;
    const char* message;
  };
  const char* negative = "Negative values not accepted for this equation";
  const char* negativey = "Negative y values not accepted for this equation";
  const Case cases[] = {
      {Power, {-1, 2, 3}, {1, 2, 3}, negative},
      {Power, {1, 2, 3}, {1, -2, 3}, negative},
      {Exponential, {1, 2, 3}, {1, -2, 3}, negativey},
      {Logistic, {1, 2, 3}, {1, -2, 3}, negativey},
      {Gompertz, {1, 2, 3}, {1, -2, 3}, negativey},
      {Michaelis, {0, 2, 3}, {1, 2, 3}, "Cannot fit x=0 values"},
      {Hill, {0, 2, 3}, {1, 2, 3}, "Negative or zero values not accepted for this equation"},
      {Hill, {1, 2, 3}, {1, 0, 3}, "Negative or zero values not accepted for this equation"},
      // Linearisations that would take the logarithm of a non-positive number or divide by zero.
      {Bertalanffy, {1, 2, 3, 4}, {0, -1, -2, 0}, notfittable},    // A = 0
      {Bertalanffy, {-3, -2, -1, 0}, {1, 2, 3, 4}, notfittable},   // maxx = 0
      {Logistic, {1, 2, 3}, {0, 0, 0}, notfittable},               // A = 0
      {Gompertz, {1, 2, 3}, {0, 0, 0}, notfittable},
      {Gaussian, {1, 2, 3, 4}, {1, -1, 2, -2}, notfittable},       // abundances sum to 0
      {Gaussian, {1, 2, 3, 4}, {0, 5, 0, 0}, notfittable},         // one positive value
      {Gaussian, {1, 2, 2, 3}, {0, 3, 4, 0}, notfittable},         // no width
      {Hill, {1, 2, 3}, {2, 2, 2}, notfittable},                   // no range of y
      {Michaelis, {1, 2, 3, 4}, {2, 4, 6, 8}, notfittable},        // y/x constant
      // The fitter's outcome is read.
      {Hill, {1, 2, 3}, {1, 2, 4}, toofewpairs},
      {Exponential, {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 10}, notconverged},
      {Gompertz, {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 10}, notconverged},
  };
  for (const Case& c : cases) {
    const Fit f = fitmodel(pairs(c.x, c.y), c.model, false);
    EXPECT_FALSE(f.ok) << c.model << " " << c.message;
    EXPECT_EQ(f.message, QString::fromLatin1(c.message)) << c.model;
  }
  const Fit spike = fitmodel(pairs({1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 10}), Exponential, false);
  EXPECT_EQ(spike.stopcode, 5);
  // Power accepts x = 0 (only negative values are refused).
  EXPECT_TRUE(fitmodel(pairs({0, 1, 2, 3, 4}, {0.1, 2.1, 2.9, 3.6, 4.1}), Power, false).ok);
}

// The fits in the units researchers have agree with R's nlsLM: values of thousands, whose
// residuals a difference step of 1e-14 in the constant c left unchanged (c stayed 0 and the fit
// was called converged), the same values times 1e-6 and 1e-9 (which the fixed constants of the
// starts refused or distorted), and a growth curve over calendar years, which did not converge
// where the same curve over decades 0..18 fitted.
TEST(Nonlinear, FitsInTheDataUnitsAndOrigin)
{
  const auto check = [](const Fit& f, const double want[4], double xs, double ys, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(f.ok) << f.message.toStdString();
    EXPECT_NEAR(f.b, want[1] / xs, 1e-6 * std::fabs(want[1] / xs));
    // The constant is known to the fit's accuracy against the values, of which it is a small part
    // here (c = 59 among values up to 12595, c = -31 among populations up to 203).
    EXPECT_NEAR(f.c, want[2] * ys, 1e-6 * std::fabs(want[2] * ys) + 1e-8 * 12595 * ys);
    // A sum of squares beyond the range of numbers is not computable, never 0 or infinite.
    const double rss = want[3] * ys * ys;
    if (std::isfinite(rss) && rss > 1e-300) {
      EXPECT_NEAR(f.rss, rss, 1e-9 * rss);
    } else {
      EXPECT_TRUE(std::isnan(f.rss)) << f.rss;
      EXPECT_EQ(aictext(f), value5(std::nan(""))) << "not computable, not NA";
    }
  };
  for (const double ys : {1.0, 1e-6, 1e-9, 0x1p-600, 0x1p600}) {
    std::vector<double> y = kScaleY;
    for (double& v : y) v *= ys;
    const Data d = pairs(kScaleX, y);
    const Fit power = fitmodel(d, Power, false);
    check(power, kScalePower, 1, ys, "power");
    EXPECT_NEAR(power.a, kScalePower[0] * ys, 1e-6 * kScalePower[0] * ys);
    const Fit exponential = fitmodel(d, Exponential, false);
    check(exponential, kScaleExponential, 1, ys, "exponential");
    EXPECT_NEAR(exponential.a, kScaleExponential[0] * ys, 1e-6 * kScaleExponential[0] * ys);
  }
  std::vector<double> decades, years;
  for (int i = 0; i <= 18; ++i) {
    decades.push_back(i);
    years.push_back(1790 + 10 * i);
  }
  const Fit overdecades = fitmodel(pairs(decades, kUspop), Exponential, false);
  check(overdecades, kUspopDecades, 1, 1, "over decades");
  EXPECT_NEAR(overdecades.a, kUspopDecades[0], 1e-6 * kUspopDecades[0]);
  const Fit overyears = fitmodel(pairs(years, kUspop), Exponential, false);
  check(overyears, kUspopYears, 1, 1, "over calendar years");
  EXPECT_NEAR(overyears.a, kUspopYears[0], 1e-6 * kUspopYears[0]);
  // To the accuracy the fits stop at (nlsLM's two fits agree to 4e-9).
  EXPECT_NEAR(overyears.b * 10, overdecades.b, 1e-8 * overdecades.b);
  // The Quadratic model over calendar years: 1, x and x^2 are collinear to within the cut-off of
  // the decomposition unless x is centred first.
  const Fit quadratic = fitmodel(pairs(years, kUspop), Quadratic, false);
  ASSERT_TRUE(quadratic.ok);
  EXPECT_NEAR(quadratic.a, kUspopQuadratic[0], 1e-9 * kUspopQuadratic[0]);
  EXPECT_NEAR(quadratic.b, kUspopQuadratic[1], 1e-9 * std::fabs(kUspopQuadratic[1]));
  EXPECT_NEAR(quadratic.c, kUspopQuadratic[2], 1e-9 * kUspopQuadratic[2]);
  EXPECT_NEAR(quadratic.rss, kUspopQuadratic[3], 1e-6 * kUspopQuadratic[3]);
  // The logistic start took ln(A / (y + 1e-6) - 1), which is no number for values of 1e-4 and below.
  const std::vector<double> t = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<double> s;
  for (const double v : t) s.push_back(1e-7 * 10 / (1 + 20 * std::exp(-0.8 * v)) * (1 + 0.01 * std::sin(3 * v)));
  const Fit unit = fitmodel(pairs(t, [&] { auto u = s; for (double& v : u) v *= 1e7; return u; }()), Logistic, false);
  const Fit small = fitmodel(pairs(t, s), Logistic, false);
  ASSERT_TRUE(unit.ok) << unit.message.toStdString();
  ASSERT_TRUE(small.ok) << small.message.toStdString();
  EXPECT_NEAR(small.a, 1e-7 * unit.a, 1e-9 * small.a);
  EXPECT_NEAR(small.b, unit.b, 1e-7 * unit.b);
  EXPECT_NEAR(small.c, unit.c, 1e-7 * unit.c);
  // A curve whose parameters the numbers cannot hold about x = 0 in seconds since 1970 is written
  // about its origin: the same curve as over decades.
  std::vector<double> seconds;
  for (const double v : decades) seconds.push_back(1.7e9 + 0.01 * v);
  const Fit moved = fitmodel(pairs(seconds, kUspop), Exponential, false), near = fitmodel(pairs(decades, kUspop), Exponential, false);
  ASSERT_TRUE(moved.ok) << moved.message.toStdString();
  EXPECT_NE(moved.origin, 0);
  EXPECT_TRUE(title(moved).contains(QStringLiteral("(x - 1700000000"))) << title(moved).toStdString();
  for (std::size_t i = 0; i < decades.size(); ++i)
    EXPECT_NEAR(value(moved, seconds[i]), value(near, decades[i]), 1e-4 * kUspop.back());
  // Nor a parabola over x near the largest numbers, whose x^2 coefficient vanishes in the data's
  // units; over x near the smallest it would overflow.
  for (const double unit : {1e200, 1e-200}) {
    std::vector<double> x;
    for (int i = 1; i <= 6; ++i) x.push_back(i * unit);
    const Fit parabola = fitmodel(pairs(x, {1, 4, 9, 16, 25, 36}), Quadratic, false);
    EXPECT_FALSE(parabola.ok) << title(parabola).toStdString();
    EXPECT_EQ(parabola.message, QString::fromLatin1(beyondrange)) << unit;
  }
}

TEST(Nonlinear, TheCurveSpansTheDataAtAnyMagnitude)
{
  // Times in milliseconds since 1970 and values below -2^31: each beyond the missing value, from
  // which the least and greatest were once searched.
  const Data d = pairs({1.7e12, 1.7e12 + 5, 1.7e12 + 9}, {-3e9, -4e9, -5e9});
  EXPECT_EQ(d.minx, 1.7e12);
  EXPECT_EQ(d.maxx, 1.7e12 + 9);
  EXPECT_EQ(d.miny, -5e9);
  EXPECT_EQ(d.maxy, -3e9);
  EXPECT_EQ(curvex(d, 1), 1.7e12);
}

// The Gaussian's start summed x y and squares of x in the data's units: of x and y times 2^600
// they overflowed and the curve was refused as not fittable. Its width squared leaves the doubles.
TEST(Nonlinear, GaussianOfDataTimes2To600)
{
  const FrameCase& c = kFrameCases[Gaussian];
  ASSERT_EQ(c.model, Gaussian);
  std::vector<double> x = c.x, y = c.y;
  for (double& v : x) v = std::ldexp(v, 600);
  for (double& v : y) v = std::ldexp(v, 600);
  const Fit f = fitmodel(pairs(x, y), Gaussian, false);
  ASSERT_TRUE(f.ok) << f.message.toStdString();
  const double got[3] = {f.a, f.b, f.c};
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], std::ldexp(c.p[j], 600), 1e-6 * std::ldexp(std::fabs(c.p[j]), 600)) << j;
}

TEST(Nonlinear, GaussianWidthIsShownAsItsMagnitude)
{
  // From its start (c = 3.53) the fitter stops at c = -0.7367, the same curve as +0.7367.
  const Data d = pairs({0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 5, 11, 4, 0, 0, 0, -2, 2});
  const Fit f = fitmodel(d, Gaussian, false);
  ASSERT_TRUE(f.ok);
  EXPECT_NEAR(f.c, 0.73673144139995017, 1e-7);
  EXPECT_NEAR(f.a, 11.08350913875476, 1e-6);
  EXPECT_NEAR(f.b, 1.9393443767596106, 1e-7);
  EXPECT_EQ(title(f), "y = 11.084*exp(-((x - 1.9393)^2) / (2*0.54277))");
}

TEST(Nonlinear, CurveFunction)
{
  struct Case {
    int eq;
    double a, b, c, d, x;
    bool zero;
    double expected;
  };
  const Case cases[] = {
      {Linear, 2, 3, 9, 9, 5, false, 13},
      {Linear, 2, 3, 9, 9, 5, true, 10},
      {Quadratic, 1, 2, 3, 9, 2, false, 11},
      {Quadratic, 1, 2, 3, 9, 2, true, 8},
      {Power, 2, 0.5, 1, 9, 0, false, 1},          // 0^b = 0
      {Power, 2, 0, 1, 9, 0, false, 3},            // 0^0 = 1
      {Exponential, 2, 0.5, 7, 9, 0, true, 2},
      {Bertalanffy, 10, 0.5, 1, 9, 0, false, 5},
      {Michaelis, 4, 2, 9, 9, 2, false, 2},
      {Michaelis, 4, -2, 9, 9, 2, false, MISSING_VALUE}, // b + x = 0
      {Logistic, 10, 1, 1, 9, 0, false, 5},
      {Gompertz, 2, -1, 0, 9, 5, false, 2 * std::exp(-1.0)},
      {Gompertz, 2, 0.5, 0.1, 9, 10, false, 2 * std::exp(0.5 * std::exp(1.0))},
      {Gompertz, 2, -5, 3, 9, 100, false, 0},
      {Gaussian, 4, 5, 2, 9, 5, false, 4},
      {Gaussian, 4, 5e200, 2e200, 9, 7e200, false, 4 * std::exp(-0.5)},    // squares beyond the range
      {Gaussian, 4, 5e-200, 2e-200, 9, 3e-200, false, 4 * std::exp(-0.5)},
      {Hill, 10, 3, 2, 1, 3, true, 5.5}, // d stays with "Zero constant"
      {10, 1, 1, 1, 1, 1, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(funcs(c.eq, c.a, c.b, c.c, c.d, c.x, c.zero), c.expected) << c.eq << " at " << c.x;
  // Far outside the data the fitted Gompertz curve stays finite: its exponents are limited in
  // the frame of the fit, as the fitter limits them.
  const NonlinearCase& gompertz = kNonlinearCases[11];
  ASSERT_EQ(gompertz.model, Gompertz);
  const Fit g = fitmodel(pairs(gompertz.x, gompertz.y), Gompertz, false);
  ASSERT_TRUE(g.ok);
  for (double x : {-1e6, -800.0, 0.0, 800.0, 1e6}) EXPECT_TRUE(std::isfinite(value(g, x))) << x;
}

TEST(Nonlinear, Titles)
{
  auto fit = [](int model, bool zero, double a, double b, double c, double d) {
    Fit f;
    f.model = model;
    f.zero = zero;
    f.a = a;
    f.b = b;
    f.c = c;
    f.d = d;
    return f;
  };
  const std::pair<Fit, const char*> cases[] = {
      {fit(Linear, false, 2.5, -3, 0, 0), "y = 2.5x - 3"},
      {fit(Linear, false, 2.5, 0, 0, 0), "y = 2.5x"},
      {fit(Linear, true, 2.5, 0, 0, 0), "y = 2.5x"},
      {fit(Quadratic, false, 1, -2, 0, 0), "y = 1x^2 - 2x - 0"},
      {fit(Quadratic, true, 0.123456, 2, 0, 0), "y = 0.12346x^2 + 2x"},
      {fit(Power, false, 2, 0.7, 1.5, 0), "y = 2x^0.7 + 1.5"},
      {fit(Exponential, false, 3, 0.3, -2, 0), "y = 3*exp(0.3x) - 2"},
      {fit(Bertalanffy, false, 10, -0.5, 0.4, 0), "y = 10*(1 + 0.5*exp(-0.4x))"},
      {fit(Michaelis, false, 5, 2, 0, 0), "y = 5x / (2 + x)"},
      {fit(Logistic, false, 10, 20, 0.8, 0), "y = 10 / (1 + 20*exp(-0.8x))"},
      {fit(Logistic, false, 10, -2, -0.5, 0), "y = 10 / (1 - 2*exp(+0.5x))"},
      {fit(Gompertz, false, 10, -3, -0.5, 0), "y = 10*exp(-3*exp(-0.5x))"},
      {fit(Gaussian, false, 4, -1, 1.5, 0), "y = 4*exp(-((x + 1)^2) / (2*2.25))"},
      {fit(Hill, true, 10, 3, 2, 1), "y = 1 + (10-1) / (1+(3/x)^2)"},
  };
  for (const auto& [f, expected] : cases) EXPECT_EQ(title(f), QString::fromLatin1(expected));
}

TEST(Nonlinear, LimitPositions)
{
  const int cases[][3] = {{1999, 50, 1950}, {999, 25, 975}, {500, 12, 489}, {39, 1, 39}, {10, 1, 10}, {1, 1, 1}};
  for (const auto& c : cases) {
    int lo = 0, hi = 0;
    limitpositions(c[0], lo, hi);
    EXPECT_EQ(lo, c[1]) << c[0];
    EXPECT_EQ(hi, c[2]) << c[0];
  }
  EXPECT_EQ(interval(2, 1.5, 2.75), "(1.25, 2.5)");
}

// A line with normal errors: the bootstrap's spread of the slope is the least-squares one.
TEST(Nonlinear, BootstrapLimitsAndBandOfALine)
{
  std::vector<double> x, y;
  setrandomseed(-2);
  const double sigma = 0.8;
  for (int i = 1; i <= 40; ++i) {
    x.push_back(i);
    y.push_back(2 + 0.5 * i + sigma * randomnormal());
  }
  const Data d = pairs(x, y);
  const Fit f = fitmodel(d, Linear, false);
  ASSERT_TRUE(f.ok);
  // Asked with the share done, rising, before every batch of fits.
  std::vector<double> calls;
  seedPlatformRandom(20261212);
  const Boot b = bootstrap(d, f, [&](double done) {
    calls.push_back(done);
    return true;
  });
  ASSERT_GE(calls.size(), 10u);
  EXPECT_EQ(calls.front(), 0);
  EXPECT_LT(calls.back(), 1);
  EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
  EXPECT_FALSE(b.stopped);
  EXPECT_EQ(b.done, 1999);
  EXPECT_EQ(b.attempts, 1999);
  EXPECT_FALSE(b.failed);
  EXPECT_EQ(b.lopos, 50);
  EXPECT_EQ(b.hipos, 1950);
  // The least-squares standard errors of slope and of the line at the mean of x.
  const double se = std::sqrt(f.rss / 38), sxx = 40 * (40 * 40 - 1) / 12.0;
  const double slopeHalf = 1.96 * se / std::sqrt(sxx), meanHalf = 1.96 * se / std::sqrt(40.0);
  const double lo = 2 * f.a - b.ahi, hi = 2 * f.a - b.alo;
  EXPECT_LT(lo, f.a);
  EXPECT_GT(hi, f.a);
  EXPECT_NEAR((hi - lo) / 2, slopeHalf, 0.2 * slopeHalf);
  EXPECT_NEAR((b.bhi - b.blo) / 2, 1.96 * se * std::sqrt(1 / 40.0 + 20.5 * 20.5 / sxx), 0.25 * slopeHalf * 20.5);
  for (int v = 1; v <= curvepoints; ++v) {
    const double fx = funcs(Linear, f.a, f.b, 0, 0, curvex(d, v), false);
    EXPECT_LT(b.conflo[v], fx) << v;
    EXPECT_GT(b.confhi[v], fx) << v;
  }
  EXPECT_DOUBLE_EQ(curvex(d, 1), 1);
  EXPECT_DOUBLE_EQ(curvex(d, curvepoints), 40);
  // Near the mean of x (20.5 lies between plot points 100 and 101) the band is the line's.
  EXPECT_NEAR((b.confhi[100] - b.conflo[100]) / 2, meanHalf, 0.2 * meanHalf);

  // The same seed gives the same run, whatever the number of threads.
  seedPlatformRandom(20261212);
  setworkerthreads(1);
  const Boot again = bootstrap(d, f);
  setworkerthreads(0);
  EXPECT_EQ(again.alo, b.alo);
  EXPECT_EQ(again.chi, b.chi);
  EXPECT_EQ(again.conflo, b.conflo);
  EXPECT_EQ(again.confhi, b.confhi);

  // A stop ends it at once, with nothing taken for limits.
  int asked = 0;
  const Boot stopped = bootstrap(d, f, [&](double) { return ++asked < 2; });
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.limits);
  EXPECT_LT(stopped.done, 1999);
}

TEST(Nonlinear, BootstrapOfTheNonlinearModels)
{
  // Every peer case bootstraps; the limits bracket the fit and the Gaussian's width is positive.
  seedPlatformRandom(7);
  for (const NonlinearCase& c : kNonlinearCases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << (c.zero ? " zero" : ""));
    const Data d = pairs(c.x, c.y);
    const Fit f = fitmodel(d, c.model, c.zero);
    const Boot b = bootstrap(d, f);
    EXPECT_EQ(b.done, 1999);
    EXPECT_FALSE(b.failed);
    EXPECT_LE(b.alo, b.ahi);
    EXPECT_LT(2 * f.a - b.ahi, 2 * f.a - b.alo);
    if (c.model == Gaussian) {
      EXPECT_GT(b.clo, 0);
    }
    if (!showsd(c.model)) {
      EXPECT_EQ(b.dlo, 0);
      EXPECT_EQ(b.dhi, 0);
    }
    for (int v = 1; v <= curvepoints; ++v) EXPECT_LE(b.conflo[v], b.confhi[v]) << v;
  }
}

TEST(Nonlinear, BootstrapThatRunsOutOfAttempts)
{
  // Three pairs: one draw in nine has a single x value and no line, and is drawn again.
  const Data d = pairs({1, 2, 3}, {1, 3, 2});
  const Fit f = fitmodel(d, Linear, false);
  seedPlatformRandom(99);
  const Boot full = bootstrap(d, f);
  EXPECT_EQ(full.done, 1999);
  EXPECT_NEAR(full.attempts, 1999 * 9 / 8.0, 80);

  // Out of draws: limits and band from the completed replicates only, at their own positions.
  const Boot part = bootstrap(d, f, {}, 500);
  EXPECT_TRUE(part.failed);
  EXPECT_TRUE(part.limits);
  EXPECT_EQ(part.attempts, 500);
  EXPECT_LT(part.done, 500);
  EXPECT_GT(part.done, 400);
  int lo = 0, hi = 0;
  limitpositions(part.done, lo, hi);
  EXPECT_EQ(part.lopos, lo);
  EXPECT_EQ(part.hipos, hi);
  EXPECT_LE(part.alo, part.ahi);
  for (int v = 1; v <= curvepoints; ++v) EXPECT_LE(part.conflo[v], part.confhi[v]);

  const Boot none = bootstrap(d, f, {}, 0);
  EXPECT_TRUE(none.failed);
  EXPECT_FALSE(none.limits);
  EXPECT_EQ(none.done, 0);
}

// ---- Every model at the data's scale and origin, against R's nls ------------------------------

// x' = sx x + x0 and y' = sy y + y0.
struct Transform {
  const char* name;
  double sx, x0, sy, y0;
};

// The models that take up a shift of y (an additive constant) and of x (a centre or a factor).
bool shiftsy(int model) { return model == Linear || model == Quadratic || model == Power || model == Exponential || model == Hill; }
bool shiftsx(int model) { return model != Power && model != Michaelis && model != Hill; }

// The parameters of nls's fit p after the transform; `added` marks those that take up y0.
void transformed(int model, const double p[4], const Transform& t, double e[4], bool added[4])
{
  // Powers of sy and sx in each parameter's units (the Power's a is a sy sx^-b).
  static const int units[nmodels][4][2] = {
      {{1, -1}, {1, 0}, {0, 0}, {0, 0}},  {{1, -2}, {1, -1}, {1, 0}, {0, 0}}, {{1, 0}, {0, 0}, {1, 0}, {0, 0}},
      {{1, 0}, {0, -1}, {1, 0}, {0, 0}},  {{1, 0}, {0, 0}, {0, -1}, {0, 0}},  {{1, 0}, {0, 1}, {0, 0}, {0, 0}},
      {{1, 0}, {0, 0}, {0, -1}, {0, 0}},  {{1, 0}, {0, 0}, {0, -1}, {0, 0}},  {{1, 0}, {0, 1}, {0, 1}, {0, 0}},
      {{1, 0}, {0, 1}, {0, 0}, {1, 0}}};
  for (int j = 0; j < 4; ++j) {
    e[j] = p[j] * std::pow(t.sy, units[model][j][0]) * std::pow(t.sx, units[model][j][1]);
    added[j] = false;
  }
  if (model == Power) e[0] = p[0] * t.sy * std::pow(t.sx, -p[1]);
  const double x0 = t.x0;
  switch (model) {
  case Linear: e[1] -= e[0] * x0; break;
  case Quadratic: e[2] += (e[0] * x0 - e[1]) * x0; e[1] -= 2 * e[0] * x0; break;
  case Exponential: e[0] *= std::exp(-e[1] * x0); break;
  case Bertalanffy: case Logistic: e[1] *= std::exp(e[2] * x0); break;
  case Gompertz: e[1] *= std::exp(-e[2] * x0); break;
  case Gaussian: e[1] += x0; break;
  default: break;
  }
  const int constant[nmodels] = {1, 2, 2, 2, -1, -1, -1, -1, -1, 3};
  if (constant[model] >= 0) {
    e[constant[model]] += t.y0;
    added[constant[model]] = true;
  }
  if (model == Hill) {
    e[0] += t.y0;
    added[0] = true;
  }
}

// The fit of every model follows its data's scale, a shift of y where the model has a constant and
// calendar years where it takes a shift of x: the same parameters (transformed), curve and sum of
// squares as R's nls at unit scale, or, where the parameters leave the range of numbers in the
// data's units, the refusal that says so. Before, a Gompertz fit over calendar years showed the
// curve and criterion of another curve, a curve approaching a limit at 5e6 converged far from it,
// and Michaelis-Menten refused Puromycin times 1e150.
TEST(Nonlinear, EveryModelFollowsTheDataScaleAndOrigin)
{
  const Transform transforms[] = {
      {"y x 1e6", 1, 0, 1e6, 0},
      {"y x 1e150", 1, 0, 1e150, 0},
      {"x x 1e-150", 1e-150, 0, 1, 0},
      {"x x 1e3, y x 1e-6", 1e3, 0, 1e-6, 0},
      {"y + 5123456", 1, 0, 1, 5123456},
      {"y + 1e8", 1, 0, 1, 1e8},
      {"x in decades from the year 2000", 10, 2000, 1, 0},
      {"x in decades from 2000, y + 5123456", 10, 2000, 1, 5123456},
  };
  std::vector<const FrameCase*> cases;
  for (const FrameCase& c : kFrameCases) cases.push_back(&c);
  for (const FrameCase& c : kBaseCases) cases.push_back(&c);
  cases.push_back(&kConcaveExponential[0]);
  cases.push_back(&kNorthing);
  cases.push_back(&kPuromycin);
  ASSERT_EQ(static_cast<int>(std::size(kFrameCases)), nmodels);
  for (const FrameCase* c : cases) {
    const int n = static_cast<int>(c->x.size());
    double lo = c->y[0], hi = c->y[0];
    for (const double v : c->y) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    for (const Transform& t : transforms) {
      if ((t.y0 != 0 && !shiftsy(c->model)) || (t.x0 != 0 && !shiftsx(c->model))) continue;
      SCOPED_TRACE(testing::Message() << "model " << c->model << ", " << t.name);
      std::vector<double> x = c->x, y = c->y;
      for (double& v : x) v = t.sx * v + t.x0;
      for (double& v : y) v = t.sy * v + t.y0;
      const Fit f = fitmodel(pairs(x, y), c->model, false);
      double e[4];
      bool added[4];
      transformed(c->model, c->p, t, e, added);
      if (!std::isfinite(e[0]) || !std::isfinite(e[1]) || !std::isfinite(e[2]) || !std::isfinite(e[3])) {
        EXPECT_EQ(f.message, QString::fromLatin1(beyondrange));
        continue;
      }
      ASSERT_TRUE(f.ok) << f.message.toStdString();
      const double got[4] = {f.a, f.b, f.c, f.d};
      const double spread = t.sy * (hi - lo);
      for (int j = 0; j < 4; ++j) {
        // A constant is known to the fit's accuracy against the values' spread, not against its
        // own size with the origin added.
        const double tol = added[j] ? 1e-6 * (std::fabs(e[j] - t.y0) + spread) : 1e-6 * std::fabs(e[j]);
        EXPECT_NEAR(got[j], e[j], tol) << "parameter " << j;
      }
      EXPECT_NEAR(f.rss, c->rss * t.sy * t.sy, 1e-6 * c->rss * t.sy * t.sy);
      EXPECT_TRUE(f.aicknown);
      for (int i = 0; i < n; ++i) {
        const double want = t.sy * funcs(c->model, c->p[0], c->p[1], c->p[2], c->p[3], c->x[static_cast<std::size_t>(i)], false) + t.y0;
        EXPECT_NEAR(value(f, x[static_cast<std::size_t>(i)]), want, 1e-6 * spread) << "at x = " << x[static_cast<std::size_t>(i)];
      }
    }
  }
}

// The numbers of a title in order, with their signs ("y = 3*exp(0.3x) - 2": 3, 0.3, -2).
std::vector<double> titlenumbers(const QString& title)
{
  static const QRegularExpression number(QStringLiteral("[-+]?[0-9]+(?:\\.[0-9]*)?(?:[eE][-+]?[0-9]+)?"));
  QString t = title;
  t.remove(QLatin1Char(' '));
  std::vector<double> v;
  for (auto it = number.globalMatch(t.mid(2)); it.hasNext();) v.push_back(it.next().captured().toDouble());
  return v;
}

// A Gompertz curve over calendar years: a, b and c were right, but the curve, the sum of squares
// and the criterion were another curve's (the exponent's limit of 70 taken on the years where
// the fit had taken it on centred years). Exponential growth with b x above the logarithm of the
// largest double: the sum of squares was no number, the criterion "NA" and the curve cut off.
TEST(Nonlinear, CurvesOverCalendarYears)
{
  const Fit g = fitmodel(pairs(kGompertzYears.x, kGompertzYears.y), Gompertz, false);
  ASSERT_TRUE(g.ok) << g.message.toStdString();
  EXPECT_NEAR(g.a, kGompertzYears.p[0], 1e-6 * kGompertzYears.p[0]);
  EXPECT_NEAR(g.b, kGompertzYears.p[1], 1e-5 * std::fabs(kGompertzYears.p[1]));
  EXPECT_NEAR(g.c, kGompertzYears.p[2], 1e-6 * kGompertzYears.p[2]);
  EXPECT_NEAR(g.rss, kGompertzYears.rss, 1e-6 * kGompertzYears.rss);
  EXPECT_NEAR(value(g, 2030), kGompertzAt2030, 1e-6 * kGompertzAt2030);
  EXPECT_EQ(aictext(g), value5(kGompertzYears.rss + 6 + 24.0 / 9));
  // The title's numbers give the curve at the data's x.
  const std::vector<double> gt = titlenumbers(title(g));
  ASSERT_EQ(gt.size(), 3u) << title(g).toStdString();
  for (const double x : kGompertzYears.x)
    EXPECT_NEAR(funcs(Gompertz, gt[0], gt[1], gt[2], 0, x, false), value(g, x), 1e-3 * 100) << title(g).toStdString();
  // Its band lies about the curve (it was the band of another curve).
  const Data gd = pairs(kGompertzYears.x, kGompertzYears.y);
  seedPlatformRandom(5);
  const Boot gb = bootstrap(gd, g, {}, 9999, 199);
  ASSERT_TRUE(gb.limits);
  for (int v = 1; v <= curvepoints; ++v) {
    EXPECT_LE(gb.conflo[v], value(g, curvex(gd, v)) + 1e-9) << v;
    EXPECT_GE(gb.confhi[v], value(g, curvex(gd, v)) - 1e-9) << v;
  }

  const Data d = pairs(kGrowthYears.x, kGrowthYears.y);
  const Fit e = fitmodel(d, Exponential, false);
  ASSERT_TRUE(e.ok) << e.message.toStdString();
  EXPECT_NEAR(e.a, kGrowthYears.p[0], 1e-5 * kGrowthYears.p[0]);
  EXPECT_NEAR(e.b, kGrowthYears.p[1], 1e-7 * kGrowthYears.p[1]);
  EXPECT_NEAR(e.c, kGrowthYears.p[2], 1e-5 * kGrowthYears.p[2]);
  EXPECT_NEAR(e.rss, kGrowthYears.rss, 1e-6 * kGrowthYears.rss);
  EXPECT_NE(aictext(e), "NA");
  EXPECT_NEAR(value(e, 2045), kGrowthAt2045, 1e-6 * kGrowthAt2045);
  for (int v = 1; v <= curvepoints; ++v) EXPECT_TRUE(std::isfinite(value(e, curvex(d, v)))) << v;
  const std::vector<double> et = titlenumbers(title(e));
  ASSERT_EQ(et.size(), 3u) << title(e).toStdString();
  for (const double x : kGrowthYears.x)
    EXPECT_NEAR(funcs(Exponential, et[0], et[1], et[2], 0, x, false), value(e, x), 1e-3 * kGrowthAt2045) << title(e).toStdString();
  // The band of the bootstrap is drawn everywhere, about the curve.
  seedPlatformRandom(3);
  const Boot b = bootstrap(d, e, {}, 9999, 199);
  ASSERT_TRUE(b.limits);
  for (int v = 1; v <= curvepoints; ++v) {
    EXPECT_TRUE(std::isfinite(b.conflo[v]) && std::isfinite(b.confhi[v])) << v;
    EXPECT_LE(b.conflo[v], b.confhi[v]);
  }
  EXPECT_LT(b.conflo[curvepoints], kGrowthAt2045);
  EXPECT_GT(b.confhi[curvepoints], kGrowthAt2045);
}

// A curve approaching a limit far from zero: fitted as converged with c 5109716 and the sum of
// squares 751.75, and 5 e^(0.3 x) + base did not converge at bases 3e5 and 1e6 and was wrong at
// 1e7: the same a, b and c + base at every base.
TEST(Nonlinear, TheConstantFollowsAnyBase)
{
  struct Case {
    const FrameCase& c;
    double spread;
  };
  const Case cases[] = {{kNorthing, 100}, {kBaseCases[0], 200}, {kBaseCases[1], 200}};
  for (const Case& k : cases)
    for (const double base : {0.0, 1e5, 3e5, 1e6, kNorthingOrigin, 1e7, 1e8}) {
      SCOPED_TRACE(testing::Message() << "model " << k.c.model << " + " << base);
      std::vector<double> y = k.c.y;
      for (double& v : y) v += base;
      const Fit f = fitmodel(pairs(k.c.x, y), k.c.model, false);
      ASSERT_TRUE(f.ok) << f.message.toStdString();
      EXPECT_NEAR(f.a, k.c.p[0], 1e-6 * std::fabs(k.c.p[0]));
      EXPECT_NEAR(f.b, k.c.p[1], 1e-6 * std::fabs(k.c.p[1]));
      EXPECT_NEAR(f.c - base, k.c.p[2], 1e-6 * (std::fabs(k.c.p[2]) + k.spread));
      EXPECT_NEAR(f.rss, k.c.rss, 1e-5 * k.c.rss);
    }
}

// Growth curves whose parameters about x = 0 leave the doubles (e^(b x) over serial days, over
// calendar years at 0.5 a year, over seconds since 1970) are fitted and written about a round
// origin near the mean of x, as nlsLM fits them in x - x0; the same parameters moved to that
// origin, the same sum of squares.
TEST(Nonlinear, GrowthCurvesFarFromZeroAreFittedAboutTheirOrigin)
{
  for (const OriginCase& c : kOriginCases) {
    SCOPED_TRACE(c.name);
    const Fit f = fitmodel(pairs(c.x, c.y), c.model, false);
    ASSERT_TRUE(f.ok) << f.message.toStdString();
    ASSERT_NE(f.origin, 0);
    EXPECT_LE(std::fabs(f.origin - c.x0), (c.x.back() - c.x.front()) / 10);
    // The peer's parameters about its x0 moved to the fit's origin.
    double e[3] = {c.p[0], c.p[1], c.p[2]};
    const double shift = f.origin - c.x0;
    if (c.model == Exponential) e[0] *= std::exp(c.p[1] * shift);
    if (c.model == Logistic) e[1] *= std::exp(-c.p[2] * shift);
    if (c.model == Gompertz) e[1] *= std::exp(c.p[2] * shift);
    const double got[3] = {f.a, f.b, f.c};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], e[j], 1e-5 * std::fabs(e[j]) + 1e-6 * std::fabs(e[0])) << "parameter " << j;
    EXPECT_NEAR(f.rss, c.rss, 1e-6 * c.rss);
    EXPECT_TRUE(title(f).contains(QStringLiteral("(x - ") + polynomial::origintext(f.origin) + QStringLiteral(")")))
        << title(f).toStdString();
    // The replicates are written about the same origin: limits about the parameters, and a band
    // about the curve.
    setrandomseed(-2);
    seedPlatformRandom(7);
    const Boot b = bootstrap(pairs(c.x, c.y), f, {}, 2000, 199);
    ASSERT_TRUE(b.limits);
    const double lo[3] = {b.alo, b.blo, b.clo}, hi[3] = {b.ahi, b.bhi, b.chi};
    for (int j = 0; j < 3; ++j) {
      EXPECT_LT(lo[j], hi[j]) << "parameter " << j;
      EXPECT_LE(2 * got[j] - hi[j], got[j]);
      EXPECT_GE(2 * got[j] - lo[j], got[j]);
      // The exponential's constant is known to no more than its own size.
      if (!(c.model == Exponential && j == 2)) {
        EXPECT_LT(hi[j] - lo[j], 0.5 * std::fabs(got[j])) << "parameter " << j;
      }
    }
    EXPECT_LE(b.conflo[100], value(f, curvex(pairs(c.x, c.y), 100)));
    EXPECT_GE(b.confhi[100], value(f, curvex(pairs(c.x, c.y), 100)));
  }
}

// One message for a model that cannot be fitted, whatever stopped it.
TEST(Nonlinear, OneMessageForAModelThatCannotBeFitted)
{
  EXPECT_STREQ(notconverged, notfittable);
  EXPECT_STREQ(beyondrange, notfittable);
}

// A parameter beside its basic limits carries the digits that tell them apart: a constant of
// 5122999 with limits a unit or two away read 5.123E6 (5.123E6, 5.123E6). And the parameters of a
// model read apart from one another: a column of 5122999.1 and 5122999.3 read "5123000" twice.
TEST(Nonlinear, ParametersReadApartFromTheirLimitsAndEachOther)
{
  struct Case {
    int model;
    double a, b, c;
    std::vector<double> limits;   // lo and hi of a, b and c; none without a bootstrap
    std::vector<const char*> values;
    const char* alimits = "";
  };
  const Case cases[] = {
      {Logistic, 5122999, 2, 0.5, {5122998, 5123001, 2, 2, 0.5, 0.5}, {"5122999", "2", "0.5"}, "(5122997, 5123000)"},
      {Logistic, 5122999.25, 2, 0.5, {5122999.125, 5122999.5, 2, 2, 0.5, 0.5}, {"5122999.3", "2", "0.5"}, "(5122999, 5122999.4)"},
      {Logistic, 1.5, 2, 0.5, {1.2, 1.9, 2, 2, 0.5, 0.5}, {"1.5", "2", "0.5"}, "(1.1, 1.8)"},
      {Logistic, 2, 2, 0.5, {2, 2, 2, 2, 0.5, 0.5}, {"2", "2", "0.5"}, "(2, 2)"},
      {Linear, 5122999.1, 5122999.3, 0, {}, {"5122999.1", "5122999.3"}},
      {Logistic, 5122999.1, 0.25, 5122999.3, {}, {"5122999.1", "0.25", "5122999.3"}},
      {Logistic, 5122999.1, 0.25, 5122999.3, {5122999, 5122999.2, 0.2, 0.3, 5122999.2, 5122999.4}, {"5122999.1", "0.25", "5122999.3"},
       "(5122999, 5122999.2)"},
      {Quadratic, 1.000001, 3, 1.000002, {}, {"1.000001", "3", "1.000002"}},
      // The constant Michaelis-Menten does not have is not compared.
      {Michaelis, 2, 2.0001, 2.00001, {}, {"2", "2.0001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
    Fit f;
    f.model = c.model;
    f.a = c.a;
    f.b = c.b;
    f.c = c.c;
    Boot b;
    b.limits = !c.limits.empty();
    if (b.limits) {
      b.alo = c.limits[0];
      b.ahi = c.limits[1];
      b.blo = c.limits[2];
      b.bhi = c.limits[3];
      b.clo = c.limits[4];
      b.chi = c.limits[5];
    }
    const std::array<int, 4> d = parameterdigits(f, b.limits ? &b : nullptr);
    const double p[3] = {c.a, c.b, c.c};
    for (std::size_t q = 0; q < c.values.size(); ++q) EXPECT_EQ(valuetext(p[q], d[q]), c.values[q]) << q;
    if (b.limits) {
      EXPECT_EQ(interval(c.a, b.alo, b.ahi), c.alimits);
    }
  }
}

// The parameters as the window lists them without limits, read back, give the curve drawn: a
// Gaussian peak over calendar seconds, a northing creeping by 0.4 m, a parabola over calendar
// seconds (written about its origin). Five digits missed these curves by hours, tens of metres
// and many ranges.
TEST(Nonlinear, ListedParametersGiveTheCurve)
{
  struct Case {
    const char* name;
    int model;
    std::vector<double> x, y;
  };
  std::vector<Case> cases = {{"Gaussian over Unix seconds", Gaussian, {}, {}},
                             {"northing creeping 0.4 m", Exponential, {}, {}},
                             {"parabola over Unix seconds", Quadratic, {}, {}}};
  for (int i = 0; i < 97; ++i) {
    const double t = 1800.0 * i, wobble = std::sin(2.3 * i);
    cases[0].x.push_back(1.7e9 + t);
    cases[0].y.push_back(10 * std::exp(-(t - 52600) * (t - 52600) / (2 * 20000.0 * 20000.0)) + 0.05 * wobble);
    const double day = 0.5 * i;
    cases[1].x.push_back(day);
    cases[1].y.push_back(5312345.6 + 0.4 * (1 - std::exp(-day / 10)) + 0.005 * wobble);
    const double s = 10.0 * i;
    cases[2].x.push_back(1.7e9 + s);
    cases[2].y.push_back(3 + 0.002 * s - 1e-6 * s * s + 0.01 * wobble);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Data d = pairs(c.x, c.y);
    const Fit f = fitmodel(d, c.model, false);
    ASSERT_TRUE(f.ok) << f.message.toStdString();
    const std::array<int, 4> digits = parameterdigits(f, nullptr);
    const double p[4] = {f.a, f.b, f.c, f.d};
    double read[4];
    for (int q = 0; q < 4; ++q) {
      const std::string text = valuetext(p[q], digits[static_cast<std::size_t>(q)]).toStdString();
      ASSERT_TRUE(parsenumber(text, read[q])) << text;
    }
    const auto [lo, hi] = std::minmax_element(c.y.begin(), c.y.end());
    const double range = *hi - *lo;
    for (const double x : c.x) {
      const double listed = funcs(c.model, read[0], read[1], read[2], read[3], x - f.origin, false);
      EXPECT_NEAR(listed, value(f, x), 1e-3 * range) << "x " << x;
    }
  }
}

} // namespace
