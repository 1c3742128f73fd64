// Polynomial regression against R's lm(y ~ poly(x, k, raw = TRUE)), the equation text, the
// years case on standardised x, and the statistics without degrees of freedom.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cmath>
#include <iterator>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/polynomial.h"
#include "numerics/numbers.h"
#include "onebased.h"

#include "curvefit/nonlinear_frames.h"
#include "curvefit/polynomial_peer.h"

namespace {

QString g5(double v) { return QString::fromStdString(formatgeneral(v, 5)); }

TEST(Polynomial, OrdersOneToFiveAgreeWithLm)
{
  const TarrayD x = onebased(kTreesGirth), y = onebased(kTreesVolume);
  for (const PolyPeer& peer : kTreesPoly) {
    const polynomial::Fit f = polynomial::fit(x, y, 31, peer.order);
    ASSERT_EQ(f.err, 0);
    for (int k = 0; k <= peer.order; ++k)
      EXPECT_NEAR(f.a[k + 1], peer.coef[k], 1e-7 * std::max(1.0, std::abs(peer.coef[k]))) << peer.order << " " << k;
    EXPECT_NEAR(f.chi2, peer.rss, 1e-8 * peer.rss);
    EXPECT_NEAR(f.r2, peer.r2, 1e-12);
    EXPECT_NEAR(f.F, peer.F, 1e-8 * peer.F);
    EXPECT_EQ(f.Ftext, g5(peer.F));
    EXPECT_EQ(f.ptext, g5(peer.p));
    const int k = peer.order + 1;
    EXPECT_EQ(f.aicctext, g5(peer.rss + 2 * k + 2.0 * k * (k + 1) / (31 - k - 1)));
  }
}

TEST(Polynomial, YearsAreFittedOnStandardisedX)
{
  const TarrayD x = onebased(kYears), y = onebased(kYearValues);
  for (int order = 1; order <= 5; ++order) {
    const polynomial::Fit f = polynomial::fit(x, y, 21, order);
    for (int i = 1; i <= 21; ++i)
      EXPECT_NEAR(polynomial::value(f.a, order, x[i]), kYearsFitted[order - 1][i - 1], 1e-5) << order << " " << i;
  }
}

// The equation as written, "2x3+0x2+1x+5" at x, or "2t3+1t+5, t = x-1700000150" at x less the origin.
long double written(QString equation, long double x)
{
  static const QRegularExpression term(QStringLiteral("([-+]?[0-9.]+(?:[eE][-+]?[0-9]+)?)([xt]([0-9])?)?"));
  static const QRegularExpression about(QStringLiteral(", t = x([-+][0-9.eE+-]+)$"));
  if (const auto m = about.match(equation); m.hasMatch()) {
    x += m.captured(1).toDouble();
    equation.truncate(m.capturedStart());
  }
  long double sum = 0;
  for (auto it = term.globalMatch(equation); it.hasNext();) {
    const auto m = it.next();
    const int power = m.captured(2).isEmpty() ? 0 : m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    sum += m.captured(1).toDouble() * std::pow(x, static_cast<long double>(power));
  }
  return sum;
}

// The cubic of the US census over calendar years, written in 4 digits, gave 213.0 at 1970 and
// 15.4 at 1790 for a curve of 200.0 and 4.27: the equation gives the curve at the data's x.
TEST(Polynomial, TheEquationGivesItsCurve)
{
  const TarrayD x = onebased(kUspopYearsX), y = onebased(kUspopPop);
  const int n = static_cast<int>(kUspopYearsX.size());
  const double range = kUspopCubicFitted.back() - kUspopCubicFitted.front();
  for (const double origin : {0.0, -1790.0}) {
    TarrayD moved = x;
    for (int i = 1; i <= n; ++i) moved[i] += origin;
    const polynomial::Fit f = polynomial::fit(moved, y, n, 3);
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(polynomial::value(f, moved[i]), kUspopCubicFitted[i - 1], 1e-6 * range) << i;
      EXPECT_NEAR(static_cast<double>(written(f.equation, moved[i])), kUspopCubicFitted[i - 1], 1e-3 * range)
          << f.equation.toStdString() << " at " << moved[i];
    }
    // Over decades from 0 the four digits do.
    if (origin != 0) {
      EXPECT_EQ(f.equation, polynomial::equation(f.a, 3));
    }
  }
}

// Where the coefficients of powers of x cancel over twenty orders of magnitude (decades in
// seconds since 1970, map northings, hourly readings over seconds) the equation is written about
// a round origin near the mean of x and gives the curve; at unit scale about x = 0.
TEST(Polynomial, FarFromZeroTheEquationIsWrittenAboutItsOrigin)
{
  struct Case {
    const char* name;
    double x0, step;
    int n, order;
    int moved;  // 1: about an origin, 0: about x = 0, -1: either
  };
  const Case cases[] = {
      {"unit scale", 1, 1, 31, 4, 0},
      {"serial days, order 4", 45000, 1, 31, 4, -1},
      {"years, order 5", 1900, 1, 31, 5, -1},
      {"seconds, order 2", 1.7e9, 10, 31, 2, true},
      {"seconds, order 3", 1.7e9, 10, 31, 3, true},
      {"northings, order 4", 5e6, 250, 31, 4, true},
      {"hourly kelvins over seconds, order 4", 1.7e9, 3600, 48, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TarrayD x = newvector(c.n), y = newvector(c.n);
    for (int i = 1; i <= c.n; ++i) {
      x[i] = c.x0 + c.step * i;
      y[i] = 285 + 5 * std::sin(2 * M_PI * i / 24) + 0.1 * i + 0.3 * std::cos(2.1 * i);
    }
    const polynomial::Fit f = polynomial::fit(x, y, c.n, c.order);
    ASSERT_EQ(f.err, 0);
    if (c.moved == 1) {
      EXPECT_NE(f.origin, 0);
      EXPECT_TRUE(f.equation.contains(QStringLiteral(", t = x-"))) << f.equation.toStdString();
      EXPECT_TRUE(polynomial::report(f).contains(QStringLiteral("<b>x<sub>0</sub>:</b> ") + polynomial::origintext(f.origin)));
    } else if (c.moved == 0) {
      EXPECT_EQ(f.origin, 0) << f.equation.toStdString();
    }
    // The coefficients as the report prints them.
    const QString report = polynomial::report(f);
    TarrayD printed = newvector(c.order + 1);
    for (int k = 0; k <= c.order; ++k) {
      const QString label = QStringLiteral("<b>a<sub>%1</sub>:</b><ind x=\"100\">").arg(k);
      const qsizetype at = report.indexOf(label) + label.size();
      ASSERT_TRUE(parsenumber(report.mid(at, report.indexOf(QStringLiteral("<br>"), at) - at).toStdString(), '.', printed[k + 1]));
    }
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 1; i <= c.n; ++i) {
      lo = std::min(lo, polynomial::value(f, x[i]));
      hi = std::max(hi, polynomial::value(f, x[i]));
    }
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_NEAR(static_cast<double>(written(f.equation, x[i])), polynomial::value(f, x[i]), 1e-3 * (hi - lo))
          << f.equation.toStdString() << " at " << x[i];
      // The coefficients the report tabulates are those of the equation.
      EXPECT_NEAR(polynomial::value(f.a, c.order, x[i] - f.origin), polynomial::value(f, x[i]), 1e-3 * (hi - lo));
      // And as it prints them: 6 digits gave curves hundreds of ranges off.
      EXPECT_NEAR(polynomial::value(printed, c.order, x[i] - f.origin), polynomial::value(f, x[i]), 1e-3 * (hi - lo)) << report.toStdString();
    }
  }
  EXPECT_EQ(polynomial::roundorigin(43915.3, 20), 43915);
  EXPECT_EQ(polynomial::roundorigin(1700000153.7, 200), 1700000150);
  EXPECT_EQ(polynomial::roundorigin(0.123456, 0.02), 0.123);
  EXPECT_EQ(polynomial::origintext(1700000150), "1700000150");
}

// Girth times 2^600: the cubic's coefficient (times 2^-1800) leaves the doubles, and the others
// still follow the scale (they were 7.4e181, -0.49 and 3e-182 for -19.5, 6.8 and -0.35 of the
// distances of cars).
TEST(Polynomial, CoefficientsFollowTheScaleWhereAHigherOneLeavesTheDoubles)
{
  const TarrayD x = onebased(kTreesGirth), y = onebased(kTreesVolume);
  const double f = std::ldexp(1.0, 600);
  TarrayD fx = x, fy = y;
  for (int i = 1; i <= 31; ++i) {
    fx[i] *= f;
    fy[i] *= f;
  }
  const polynomial::Fit unit = polynomial::fit(x, y, 31, 3), scaled = polynomial::fit(fx, fy, 31, 3);
  ASSERT_EQ(scaled.err, 0);
  for (int k = 0; k <= 2; ++k) {
    const double expected = std::ldexp(unit.a[k + 1], 600 * (1 - k));
    EXPECT_NEAR(scaled.a[k + 1], expected, 1e-9 * std::fabs(expected)) << k;
  }
  EXPECT_TRUE(std::isnan(scaled.a[4]));   // no value in the data's units
  // Summed by powers of x, the curve of x times 2^-600 lost its square to underflow (and the
  // equation was written in 17 digits looking for it).
  TarrayD sx = x, sy = y;
  for (int i = 1; i <= 31; ++i) {
    sx[i] = std::ldexp(x[i], -600);
    sy[i] = std::ldexp(y[i], -600);
  }
  const polynomial::Fit quadratic = polynomial::fit(x, y, 31, 2), small = polynomial::fit(sx, sy, 31, 2);
  for (int i = 1; i <= 31; ++i) {
    const double expected = std::ldexp(polynomial::value(quadratic.a, 2, x[i]), -600);
    EXPECT_NEAR(polynomial::value(small.a, 2, sx[i]), expected, 1e-9 * std::fabs(expected)) << i;
  }
}

TEST(Polynomial, EquationAndReport)
{
  EXPECT_EQ(polynomial::equation(TarrayD{0, 1, -2, 3}, 2), "3x2-2x+1");
  EXPECT_EQ(polynomial::equation(TarrayD{0, 5, 1, 0, 2}, 3), "2x3+0x2+1x+5");
  // Three pairs and order 2: through the points, nothing that needs degrees of freedom.
  const TarrayD x{0, 1, 2, 4}, y{0, 1, 3, 2};
  const polynomial::Fit f = polynomial::fit(x, y, 3, 2);
  EXPECT_EQ(f.aicctext, "NA");
  EXPECT_EQ(f.aictext, "NA");
  EXPECT_EQ(f.Ftext, "NA");
  EXPECT_EQ(f.ptext, "NA");
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(polynomial::value(f.a, 2, x[i]), y[i], 1e-10);
  const QString r = polynomial::report(f);
  EXPECT_TRUE(r.startsWith("<b>Polynomial regression, order 2</b><br><br><b>chi<sup>2</sup>:</b><ind x=\"100\">"));
  EXPECT_TRUE(r.contains("<b>Akaike IC:</b><ind x=\"100\">NA<br><b>R<sup>2</sup>:</b>"));
  EXPECT_TRUE(r.contains("<b>a<sub>2</sub>:</b><ind x=\"100\">"));
  EXPECT_TRUE(r.endsWith("<br><b>Equation:</b> " + f.equation + "<br>"));
  polynomial::Fit failed;
  failed.err = 1;
  EXPECT_EQ(polynomial::report(failed), "<b>FAILED</b><br>");
}

// A parabola over x near the largest or the smallest numbers: its x^2 coefficient lies below or
// beyond the range of numbers in the data's units, so the equation is not computable (never "0x2"
// or a coefficient per term that reads as no number); the fit, its curve and statistics stand.
TEST(Polynomial, CoefficientsBeyondTheRangeOfNumbers)
{
  for (const double unit : {1e200, 1e-200}) {
    SCOPED_TRACE(unit);
    TarrayD x = newvector(6), y = newvector(6);
    for (int i = 1; i <= 6; ++i) {
      x[i] = i * unit;
      y[i] = i * i;
    }
    const polynomial::Fit f = polynomial::fit(x, y, 6, 2);
    ASSERT_EQ(f.err, 0);
    EXPECT_EQ(f.equation, "not computable");
    EXPECT_NE(f.a[3], 0.0) << "a vanished coefficient is no number, not 0";
    EXPECT_NEAR(f.r2, 1, 1e-12);
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(polynomial::value(f, x[i]), y[i], 1e-9);
    EXPECT_TRUE(polynomial::report(f).endsWith("<b>Equation:</b> not computable<br>"));
  }
}

TEST(Polynomial, ConstantYHasNoTestableRegression)
{
  const TarrayD x{0, 1, 2, 3, 4, 5}, y{0, 0.3, 0.3, 0.3, 0.3, 0.3};
  const polynomial::Fit f = polynomial::fit(x, y, 5, 2);
  EXPECT_EQ(f.Ftext, "not computable");
  EXPECT_EQ(f.ptext, "not computable");
  EXPECT_EQ(f.r2text, "0");
}

} // namespace
