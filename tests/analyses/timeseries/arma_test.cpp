// ARMA likelihood and fit: the likelihood's pieces on worked cases, fits against R's arima by
// exact maximum likelihood, the simplex's result point, and the intervention analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/arma.h"
#include "numerics/random.h"
#include "numerics/types.h"

#include "timeseries/arma.inc"
#include "timeseries/arma_intervention.inc"

namespace {

TarrayD onebased(const std::vector<double>& v)
{
  TarrayD r(v.size() + 1, 0.0);
  std::copy(v.begin(), v.end(), r.begin() + 1);
  return r;
}

TEST(Arma, PartarAndWilson)
{
  TarrayD u = {0, 0.5, 0.5};
  arma::partar(u, 2);
  EXPECT_DOUBLE_EQ(u[1], -0.25);
  EXPECT_DOUBLE_EQ(u[2], -0.5);
  TarrayD alpha = {0, 0.5, -0.3}, beta = {0}, acf(21), cvli(21), alph(21);
  int ier = -1;
  arma::wilson(alpha, 2, beta, 0, acf, 3, cvli, 3, alph, 2, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_NEAR(acf[1], 1.28968, 1e-5);
  EXPECT_NEAR(acf[2], 0.49603, 1e-5);
  EXPECT_NEAR(acf[3], -0.13889, 1e-5);
  // A bad argument: ma below mxpqp1.
  arma::wilson(alpha, 2, beta, 0, acf, 2, cvli, 3, alph, 2, ier);
  EXPECT_EQ(ier, 4);
}

TEST(Arma, LikelihoodOnWorkedCases)
{
  const TarrayD w = {0, 1, -1, 2, 0, 1};
  const double l3 = std::log(3.0);
  const struct {
    int p, q;
    std::vector<double> x, a, b;
    double s2, m2ll;
    int status;
  } cases[] = {
      {1, 0, {0}, {0}, {}, 1.4, 15.8717, -2},
      {1, 0, {l3}, {-0.5}, {}, 2.25, 18.5317, -2},
      {0, 1, {l3}, {}, {-0.5}, 1.35678, 16.0024, 0},
      {2, 0, {l3, l3}, {-0.25, -0.5}, {}, 1.0625, 15.3556, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "p " << c.p << " q " << c.q);
    TarrayD alpha = newvector(c.p), beta = newvector(c.q), e = newvector(5), vw(21), vl(21), vk(21);
    double s2 = 0;
    int ier = 99;
    const double m2ll = arma::armalk(onebased(c.x), c.p, c.q, 5, w, alpha, beta, e, vw, vl, vk, s2, ier);
    EXPECT_EQ(ier, c.status);
    EXPECT_NEAR(m2ll, c.m2ll, 1e-4);
    EXPECT_NEAR(s2, c.s2, 1e-5);
    for (int k = 1; k <= c.p; ++k) EXPECT_DOUBLE_EQ(alpha[static_cast<std::size_t>(k)], c.a[static_cast<std::size_t>(k - 1)]);
    for (int k = 1; k <= c.q; ++k) EXPECT_DOUBLE_EQ(beta[static_cast<std::size_t>(k)], c.b[static_cast<std::size_t>(k - 1)]);
  }
  // The AR(1) prediction errors at phi = 0.5 and the determinant factor.
  TarrayD alpha = {0, 0.5}, beta = {0}, e = newvector(5), vw(21), vl(21), vk(21);
  double sumsq = 0, fact = 0;
  int ier = 0;
  arma::lkhood(alpha, 1, beta, 0, w, e, 5, sumsq, fact, vw, vl, vk, 1e-4, ier);
  const double expected[] = {0.86603, -1.5, 2.5, -1, 1};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(e[static_cast<std::size_t>(i)], expected[i - 1], 1e-5);
  EXPECT_NEAR(fact, 1.05922, 1e-5);
  EXPECT_NEAR(fact, std::pow(1 - 0.25, -1.0 / 5), 1e-12);
  arma::lkhood(alpha, 1, beta, 0, w, e, 0, sumsq, fact, vw, vl, vk, 1e-4, ier);
  EXPECT_EQ(ier, 9);
}

// Peer: R arima(x - mean(x), include.mean = FALSE, method = "ML"); a = -ar, b = ma.
TEST(Arma, FitsAgreeWithR)
{
  for (const ArmaPeerCase& c : armaPeerCases) {
    SCOPED_TRACE(testing::Message() << "p " << c.p << " q " << c.q);
    const TarrayD dat = onebased(c.x);
    const int N = highindex(dat);
    const arma::Result r = arma::compute(dat, 1, N, c.p, c.q, arma::Input::Step);
    ASSERT_TRUE(r.error.isEmpty());
    EXPECT_LE(r.status, 0);
    // Our AIC is -2 log L + 2 (p + q), R's counts the innovation variance too.
    EXPECT_NEAR(-0.5 * r.m2ll, c.loglik, 2e-3);
    for (int k = 1; k <= c.p; ++k) EXPECT_NEAR(r.alpha[static_cast<std::size_t>(k)], c.a[static_cast<std::size_t>(k - 1)], 5e-3);
    for (int k = 1; k <= c.q; ++k) EXPECT_NEAR(r.beta[static_cast<std::size_t>(k)], c.b[static_cast<std::size_t>(k - 1)], 5e-3);
  }
}

TEST(Arma, WorkedSeriesAndResultPoint)
{
  const TarrayD w = onebased({1, -1, 2, 0, 1, 3, 2, 2.5, 1, 0.5, -0.5, -1, 0, 1.5, 2});
  arma::Result r = arma::compute(w, 1, 15, 1, 0, arma::Input::Step);
  EXPECT_NEAR(-0.5 * r.m2ll, -23.53, 0.005);
  EXPECT_NEAR(r.m2ll + 2, 49.07, 0.01);
  EXPECT_NEAR(r.alpha[1], -0.2748, 0.01);
  r = arma::compute(w, 1, 15, 2, 0, arma::Input::Step);
  EXPECT_NEAR(-0.5 * r.m2ll, -23.51, 0.005);
  EXPECT_NEAR(r.m2ll + 4, 51.02, 0.01);

  // The fit hands back the best vertex of its final simplex, and the coefficients are those of
  // that point: evaluating the likelihood there gives the same value and coefficients.
  TarrayD y = w;
  double mean = 0;
  for (int i = 1; i <= 15; ++i) mean += y[static_cast<std::size_t>(i)] / 15;
  for (int i = 1; i <= 15; ++i) y[static_cast<std::size_t>(i)] -= mean;
  TarrayD x = newvector(3), alpha = newvector(2), beta = newvector(1), e = newvector(15);
  TarrayDD P = newmatrix(3, 4);
  double s2 = 0, ynewlo = 0, lastvar = 0;
  int ier = 0;
  arma::dtarma(x, 0.001, 1000000, y, 15, e, 2, 1, alpha, beta, 3, P, s2, ynewlo, ier, lastvar);
  ASSERT_LE(ier, 0);
  TarrayD a2 = newvector(2), b2 = newvector(1), e2 = newvector(15), vw(21), vl(21), vk(21);
  double s2b = 0;
  const double again = arma::armalk(x, 2, 1, 15, y, a2, b2, e2, vw, vl, vk, s2b, ier);
  EXPECT_DOUBLE_EQ(again, ynewlo);
  EXPECT_DOUBLE_EQ(a2[1], alpha[1]);
  EXPECT_DOUBLE_EQ(a2[2], alpha[2]);
  EXPECT_DOUBLE_EQ(b2[1], beta[1]);
  EXPECT_DOUBLE_EQ(s2b, s2);
}

// Peer: lm(e ~ u - 1) over samples 51..100 of the residuals e and the pre-whitened step response u
// under R's exact-likelihood AR(1) of samples 1..50, at the decay factor with the least residual sum
// of squares. Our standard error divides that sum by n - 3 where lm divides by n - 1.
TEST(Arma, InterventionAgreesWithRegressionOfThePrewhitenedSeries)
{
  const TarrayD w = onebased(kInterventionSeries);
  const arma::Result r = arma::compute(w, 1, 50, 1, 0, arma::Input::Step);
  ASSERT_TRUE(r.error.isEmpty());
  ASSERT_TRUE(r.intervention);
  EXPECT_NEAR(r.alpha[1], kInterventionA, 5e-3);
  EXPECT_NEAR(r.delta, kInterventionDelta, 0.0105);
  EXPECT_NEAR(r.magnitude, kInterventionMagnitude, 5e-3 * kInterventionMagnitude);
  const double n = kInterventionSamples;
  EXPECT_NEAR(r.se, kInterventionLmSE * std::sqrt((n - 1) / (n - 3)), 1e-2 * kInterventionLmSE);
}

TEST(Arma, InterventionAndRefusals)
{
  // AR(1) noise with a step of 5 from sample 51.
  setrandomseed(-2);
  TarrayD w = newvector(100);
  double prev = 0;
  for (int i = 1; i <= 100; ++i) {
    prev = 0.5 * prev + (randomuniform() - 0.5);
    w[static_cast<std::size_t>(i)] = prev + (i >= 51 ? 5.0 : 0.0);
  }
  arma::Result r = arma::compute(w, 1, 50, 1, 0, arma::Input::Step);
  ASSERT_TRUE(r.error.isEmpty());
  ASSERT_TRUE(r.intervention);
  EXPECT_NEAR(r.magnitude, 5, 0.5);
  EXPECT_TRUE(std::isfinite(r.se));
  EXPECT_EQ(highindex(r.deltavec), 1001);
  EXPECT_DOUBLE_EQ(r.deltavec[1], 0);
  EXPECT_NEAR(r.deltavec[1001], 1, 1e-12);
  // The model of the later part: the intervention starts at 51 as well.
  r = arma::compute(w, 51, 100, 1, 0, arma::Input::Pulse);
  ASSERT_TRUE(r.error.isEmpty());
  EXPECT_TRUE(r.intervention);

  // The whole range: no intervention, nothing scaled, every SE 0.
  r = arma::compute(w, 1, 100, 1, 0, arma::Input::Step);
  EXPECT_FALSE(r.intervention);
  for (int j = 1; j <= 1001; ++j) EXPECT_EQ(r.sevec[static_cast<std::size_t>(j)], 0);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(r.indicator[static_cast<std::size_t>(i)], 0);

  // An intervention in the last three samples leaves no degrees of freedom for its error.
  r = arma::compute(w, 1, 98, 1, 0, arma::Input::Step);
  ASSERT_TRUE(r.error.isEmpty());
  EXPECT_TRUE(std::isnan(r.se));
  EXPECT_TRUE(std::isnan(r.sevec[500]));

  TarrayD gap = w;
  gap[30] = MISSING_VALUE;
  const struct {
    const TarrayD* data;
    int first, last, p, q;
    const char* message;
  } refusals[] = {
      {&w, 1, 100, 0, 0, "p and q can not both be zero"},
      {&w, 60, 50, 1, 0, "First N must not be larger than Last N"},
      {&w, 1, 4, 3, 2, "The analyzed range must hold at least p + q + 1 values"},
      {&gap, 1, 100, 1, 0, "Missing values are not allowed in the series"},
      {&w, 10, 90, 1, 0, "Analyzed range must include one end point"},
  };
  for (const auto& c : refusals) {
    r = arma::compute(*c.data, c.first, c.last, c.p, c.q, arma::Input::Step);
    EXPECT_EQ(r.error, QString::fromLatin1(c.message));
  }
}

} // namespace

// A series at the ends of the range: the squared residuals once vanished below about 1e-154. The
// coefficients and the decay factor are those of the unit scale; the variance, the likelihood, the
// residuals and the intervention's size follow the scale (the variance where it is a number).
TEST(Arma, SeriesAtTheEndsOfTheRange)
{
  const TarrayD w = onebased(kInterventionSeries);
  const int N = highindex(w);
  const arma::Result r0 = arma::compute(w, 1, 50, 1, 0, arma::Input::Step);
  ASSERT_TRUE(r0.intervention);
  for (const double scale : {1e-160, 1e-300, 0x1p-1000, 1e160, 1e300}) {
    SCOPED_TRACE(scale);
    TarrayD far = w;
    for (int i = 1; i <= N; ++i) far[static_cast<std::size_t>(i)] *= scale;
    const arma::Result r = arma::compute(far, 1, 50, 1, 0, arma::Input::Step);
    ASSERT_TRUE(r.error.isEmpty());
    ASSERT_LE(r.status, 0);
    ASSERT_TRUE(r.intervention);
    EXPECT_NEAR(r.alpha[1], r0.alpha[1], 1e-9);
    EXPECT_EQ(r.delta, r0.delta);
    // The variance, where it is a normal number.
    if (std::isnormal(scale * scale)) {
      EXPECT_NEAR(r.s2 / scale / scale, r0.s2, 1e-9 * r0.s2);
    }
    EXPECT_NEAR(r.m2ll - 2 * 50 * std::log(scale), r0.m2ll, 1e-9 * std::fabs(r0.m2ll));
    EXPECT_NEAR(r.magnitude / scale, r0.magnitude, 1e-9 * std::fabs(r0.magnitude));
    EXPECT_NEAR(r.se / scale, r0.se, 1e-9 * r0.se);
    EXPECT_NEAR(r.sevec[500] / scale, r0.sevec[500], 1e-9 * r0.sevec[500]);
    for (int i = 1; i <= N; i += 7) EXPECT_NEAR(r.e[static_cast<std::size_t>(i)] / scale, r0.e[static_cast<std::size_t>(i)], 1e-9 * std::fabs(r0.e[static_cast<std::size_t>(i)]) + 1e-12);
  }
}
