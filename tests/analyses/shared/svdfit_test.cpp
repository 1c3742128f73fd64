// The shared least-squares fit by singular value decomposition: exact and underdetermined fits,
// the degenerate statistics, a zero basis column, and the options of its users.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/shared/svdfit.h"

using curvefit::svdfit;

namespace {

struct Out {
  TarrayD a;
  double chisq = 0, r2 = 0, F = 0;
  int err = 0;
};

Out fit(const std::vector<double>& xs, const std::vector<double>& ys, int ma, const curvefit::Basis& basis,
        curvefit::SvdFitOptions opt = {})
{
  const int n = static_cast<int>(xs.size());
  TarrayD x(1, 0.0), y(1, 0.0);
  x.insert(x.end(), xs.begin(), xs.end());
  y.insert(y.end(), ys.begin(), ys.end());
  Out o;
  o.a = newvector(ma);
  TarrayDD u = newmatrix(n, ma), v = newmatrix(ma, ma);
  TarrayD w = newvector(ma);
  svdfit(x, y, n, o.a, ma, u, v, w, o.chisq, o.r2, o.F, basis, o.err, opt);
  return o;
}

curvefit::Basis power(int order)
{
  return [order](double t, TarrayD& p) {
    p[1] = 1;
    for (int k = 1; k <= order; ++k) p[k + 1] = p[k] * t;
  };
}

TEST(SvdFit, ExactAndUnderdeterminedFitsPassThroughThePoints)
{
  scripted().clear();
  // A quadratic on three points, and a quintic on three points (minimum-norm solution).
  for (int order : {2, 5}) {
    const Out o = fit({-1, 0, 2}, {3, 1, 9}, order + 1, power(order));
    EXPECT_EQ(o.err, 0);
    EXPECT_NEAR(o.chisq, 0, 1e-18) << order;
    EXPECT_EQ(o.F, 0) << order;
    EXPECT_NEAR(o.r2, 1, 1e-12) << order;
    for (const auto& [x, y] : {std::pair{-1.0, 3.0}, std::pair{0.0, 1.0}, std::pair{2.0, 9.0}}) {
      double s = 0, p = 1;
      for (int k = 0; k <= order; ++k, p *= x) s += o.a[k + 1] * p;
      EXPECT_NEAR(s, y, 1e-10) << order;
    }
  }
  // Exactly on the model with more points: F is the missing-value number.
  EXPECT_EQ(fit({0, 1, 2, 3, 4}, {1, 3, 5, 7, 9}, 2, power(1)).F, 2147483647.0);
  // Constant y: no spread, so R^2 = 0, and the perfect fit gives the same F.
  const Out flat = fit({0, 1, 2, 3}, {4, 4, 4, 4}, 2, power(1));
  EXPECT_EQ(flat.r2, 0);
  EXPECT_EQ(flat.F, 2147483647.0);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST(SvdFit, AZeroColumnIsLeftOutAndTheOptionsOfItsUsers)
{
  scripted().clear();
  const Out z = fit({0, 1, 2, 3}, {1, 2.9, 9.2, 18.8}, 3, [](double t, TarrayD& p) {
    p[1] = 0;
    p[2] = t;
    p[3] = t * t;
  });
  EXPECT_EQ(z.a[1], 0);
  EXPECT_GT(z.a[3], 1);
  // R^2 about the fitted constant: a series whose mean differs from a[1].
  const std::vector<double> xs{0, 1, 2, 3, 4, 5}, ys{2, 3, 5, 4, 6, 9};
  const Out mean = fit(xs, ys, 2, power(1));
  curvefit::SvdFitOptions about;
  about.sstAboutConstant = true;
  const Out constant = fit(xs, ys, 2, power(1), about);
  double sst = 0;
  for (double y : ys) sst += (y - constant.a[1]) * (y - constant.a[1]);
  EXPECT_NEAR(constant.r2, 1 - constant.chisq / sst, 1e-12);
  EXPECT_NE(constant.r2, mean.r2);
  // Too few points: the message only where the user asks for it.
  curvefit::SvdFitOptions warn;
  warn.warnTooFewPoints = true;
  EXPECT_EQ(fit({1, 2}, {3, 5}, 2, power(1), warn).F, 0);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Too few points to calculate F and p"});
}

} // namespace

namespace {

// Responses near the ends of the range: R^2 and F are those of unit scale (the sums of squares
// overflowed or vanished); chisq is scaled, or not computable beyond the range of numbers.
TEST(SvdFit, ResponsesAtAnyScale)
{
  const std::vector<double> x = {1, 2, 3, 4, 5, 6}, y = {1.1, 3.9, 9.2, 15.8, 25.3, 35.7};
  const Out unit = fit(x, y, 3, power(2));
  for (const double s : {1e-170, 1e-100, 1e100, 1e170}) {
    SCOPED_TRACE(s);
    std::vector<double> ys = y;
    for (double& v : ys) v *= s;
    const Out o = fit(x, ys, 3, power(2));
    EXPECT_NEAR(o.r2, unit.r2, 1e-12);
    EXPECT_NEAR(o.F, unit.F, 1e-9 * unit.F);
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(o.a[j], unit.a[j] * s, 1e-10 * std::fabs(unit.a[j] * s));
    const double chisq = unit.chisq * s * s;
    if (std::isfinite(chisq) && chisq > 1e-300) EXPECT_NEAR(o.chisq, chisq, 1e-9 * chisq);
    else EXPECT_TRUE(std::isnan(o.chisq)) << o.chisq;
  }
}

} // namespace
