#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "numerics/hooks.h"
#include "numerics/multitaper.h"

#include "numerics/dpsslong.inc"
#include "numerics/multitaper.inc"

namespace {

struct Tapers {
  TarrayD lambda, tapers, tapsum;
  bool ok = false;
};

Tapers makeTapers(int n, int K, double NW)
{
  Tapers t;
  t.lambda = newvector(K);
  t.tapers.assign(static_cast<std::size_t>(K) * n, 0.0);
  t.tapsum.assign(K, 0.0);
  t.ok = dpsstapers(n, K, t.lambda, NW, t.tapers, t.tapsum);
  return t;
}

// Tapers agree with scipy's up to the sign of each taper.
void expectTapersMatch(const Tapers& t, const std::vector<double>& want, int n, int K, double tol)
{
  for (int k = 0; k < K; ++k) {
    const double* got = t.tapers.data() + k * n;
    const double* ref = want.data() + k * n;
    double dot = 0.0;
    for (int i = 0; i < n; ++i) dot += got[i] * ref[i];
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    double worst = 0.0, ss = 0.0, sum = 0.0;
    for (int i = 0; i < n; ++i) {
      worst = std::max(worst, std::fabs(sign * got[i] - ref[i]));
      ss += got[i] * got[i];
      sum += got[i];
    }
    EXPECT_LT(worst, tol) << "taper " << k;
    EXPECT_NEAR(ss, n, 1e-9 * n) << "taper " << k;
    EXPECT_NEAR(t.tapsum[k], sum, 1e-9);
    // Odd tapers are antisymmetric, so they sum to about zero.
    if (k % 2 == 1) {
      EXPECT_NEAR(t.tapsum[k], 0.0, 1e-9 * n);
    }
  }
}

TEST(DpssTapers, MatchScipyUpToSignWithSumOfSquaresN)
{
  const Tapers t = makeTapers(kMtN, kMtK, kMtNW);
  EXPECT_TRUE(t.ok);
  expectTapersMatch(t, kMtTapers, kMtN, kMtK, 1e-9);
  const Tapers t2 = makeTapers(kMtN2, kMtK2, 3.5);
  EXPECT_TRUE(t2.ok);
  expectTapersMatch(t2, kMtTapers2, kMtN2, kMtK2, 1e-9);
}

// At 100,000 points the inverse iteration's growth test alone left tapers lopsided by 2e-2.
TEST(DpssTapers, LongTapersAreSymmetricAndMatchScipy)
{
  const int n = kLongN, K = kLongK;
  const Tapers t = makeTapers(n, K, kLongNW);
  ASSERT_TRUE(t.ok);
  const std::size_t points = kLongIndex.size();
  for (int k = 0; k < K; ++k) {
    const double* got = t.tapers.data() + static_cast<std::size_t>(k) * n;
    const double* ref = kLongTapers.data() + static_cast<std::size_t>(k) * points;
    double dot = 0.0;
    for (std::size_t s = 0; s < points; ++s) dot += got[kLongIndex[s]] * ref[s];
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    double worst = 0.0;
    for (std::size_t s = 0; s < points; ++s) worst = std::max(worst, std::fabs(sign * got[kLongIndex[s]] - ref[s]));
    EXPECT_LT(worst, 1e-6) << "taper " << k;
    const double mirror = k % 2 == 0 ? 1.0 : -1.0;
    double lopsided = 0.0;
    for (int i = 0; i < n; ++i) lopsided = std::max(lopsided, std::fabs(got[i] - mirror * got[n - 1 - i]));
    EXPECT_LT(lopsided, 1e-6) << "taper " << k;
    EXPECT_NEAR(sign * t.tapsum[k], kLongSums[static_cast<std::size_t>(k)], 1e-6 * n) << "taper " << k;
  }
}

TEST(DpssTapers, ConcentrationIsTheLargerAsymptoticFormula)
{
  const Tapers t = makeTapers(kMtN, kMtK, kMtNW);
  for (int k = 1; k <= kMtK; ++k) EXPECT_NEAR(t.lambda[k], kMtLambda[k - 1], 1e-15);
  // NW = 3, first taper: 1 − 4·√(3π²)·e^(−6π).
  const double pi = std::numbers::pi;
  EXPECT_NEAR(t.lambda[1], 1.0 - 4.0 * std::sqrt(3.0 * pi * pi) * std::exp(-6.0 * pi), 1e-16);
  EXPECT_NEAR(1.0 - t.lambda[1], 1.4e-7, 0.1e-7);
}

TEST(DpssTapers, MoreTapersThanPointsIsReportedNotSpread)
{
  MessageCollector messages;
  const Tapers t = makeTapers(3, 5, 3.0);
  EXPECT_FALSE(t.ok);
  ASSERT_EQ(messages.messages().size(), 1u);
  for (double v : t.tapers) EXPECT_EQ(v, 0.0);
  for (double v : t.tapsum) EXPECT_EQ(v, 0.0);
}

struct Spectrum {
  TarrayD spec, dof, F;
};

Spectrum run(const std::vector<double>& data, int kind, int normcode, double dt, const Tapers& t,
             int N = kMtPadded)
{
  const int nf = kMtPadded / 2 + 1;
  Spectrum s{TarrayD(nf + 1, -1.0), TarrayD(nf + 1, -1.0), TarrayD(nf + 1, -1.0)};
  multitaperspectrum(data.data(), static_cast<int>(data.size()), kind, kMtK, normcode, dt, s.spec,
                     s.dof, s.F, t.lambda, t.tapers, t.tapsum, N);
  return s;
}

void expectRelative(const TarrayD& got, const std::vector<double>& want, double tol)
{
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i + 1], want[i], tol * std::fabs(want[i]) + 1e-12) << "frequency " << i;
}

TEST(MultitaperSpectrum, HighResolutionAndFTestMatchNitimeEigenspectra)
{
  const Tapers t = makeTapers(kMtN, kMtK, kMtNW);
  const Spectrum s = run(kMtSeries, 1, 0, 1.0, t);
  EXPECT_EQ(s.spec[0], -1.0); // results are 1-based
  expectRelative(s.spec, kMtHires, 1e-8);
  expectRelative(s.F, kMtF, 1e-7);
  for (std::size_t i = 1; i < s.dof.size(); ++i) EXPECT_EQ(s.dof[i], kMtK - 1);
  // The line at 0.2 cycles per sample (bin 25.6) has the largest F.
  int best = 1;
  for (int i = 1; i < static_cast<int>(s.F.size()); ++i)
    if (s.F[i] > s.F[best]) best = i;
  EXPECT_NEAR(best - 1, 0.2 * kMtPadded, 1.0);
}

TEST(MultitaperSpectrum, AdaptiveWeightingFollowsItsOwnIteration)
{
  const Tapers t = makeTapers(kMtN, kMtK, kMtNW);
  const Spectrum s = run(kMtSeries, 2, 0, 1.0, t);
  expectRelative(s.spec, kMtAdaptive, 1e-7);
  expectRelative(s.dof, kMtAdaptiveDof, 1e-7);
  for (std::size_t i = 1; i < s.dof.size(); ++i) EXPECT_GE(s.dof[i], 2.0);
  expectRelative(s.F, kMtF, 1e-7);
}

TEST(MultitaperSpectrum, NormalisationCodesScaleSpectraAndVariance)
{
  const Tapers t = makeTapers(kMtN, kMtK, kMtNW);
  // Each code scales the eigenspectra by 1/a² and the variance as its table says. Codes 1, 2
  // and 3 keep the ratio of the two that an unknown code has (scale 1, raw sum of squares), so
  // they give the same weights and dof; code 0 does not (variance / n, eigenspectra unscaled).
  const Spectrum raw = run(kMtSeries, 2, 7, 1.0, t);
  const Spectrum dt = run(kMtSeries, 2, 2, 0.5, t);
  const Spectrum byN = run(kMtSeries, 2, 1, 1.0, t);
  const Spectrum bySqrt = run(kMtSeries, 2, 3, 1.0, t);
  const Spectrum hiBase = run(kMtSeries, 1, 0, 1.0, t);
  const Spectrum hiSqrt = run(kMtSeries, 1, 3, 1.0, t);
  const double n = kMtN;
  for (std::size_t i = 1; i < raw.spec.size(); ++i) {
    EXPECT_NEAR(dt.spec[i], 0.25 * raw.spec[i], 1e-12 * raw.spec[i]);
    EXPECT_NEAR(dt.dof[i], raw.dof[i], 1e-9);
    EXPECT_NEAR(byN.spec[i], raw.spec[i] / (n * n), 1e-12 * raw.spec[i]);
    EXPECT_NEAR(bySqrt.spec[i], raw.spec[i] / n, 1e-12 * raw.spec[i]);
    EXPECT_NEAR(bySqrt.dof[i], raw.dof[i], 1e-9);
    EXPECT_NEAR(hiSqrt.spec[i], hiBase.spec[i] / std::sqrt(n), 1e-12 * hiBase.spec[i]);
    EXPECT_NEAR(dt.F[i], raw.F[i], 1e-9 * raw.F[i]);
  }
}

TEST(MultitaperSpectrum, UnknownKindOrUnusablePaddingLeavesResultsAlone)
{
  const Tapers t = makeTapers(kMtN, kMtK, kMtNW);
  // An unknown kind; a padded length below the series length, not a power of two, or longer
  // than the result vectors hold.
  for (const auto& s : {run(kMtSeries, 3, 0, 1.0, t), run(kMtSeries, 2, 0, 1.0, t, 64),
                        run(kMtSeries, 2, 0, 1.0, t, 120), run(kMtSeries, 1, 0, 1.0, t, 256)})
    for (std::size_t i = 0; i < s.spec.size(); ++i) {
      EXPECT_EQ(s.spec[i], -1.0);
      EXPECT_EQ(s.dof[i], -1.0);
      EXPECT_EQ(s.F[i], -1.0);
    }
}

TEST(MultitaperSpectrum, ZeroSeriesGivesOneMessageAndNoNaN)
{
  const Tapers t = makeTapers(kMtN, kMtK, kMtNW);
  const std::vector<double> zeros(kMtN, 0.0);
  for (int kind : {1, 2}) {
    MessageCollector messages;
    const Spectrum s = run(zeros, kind, 0, 1.0, t);
    if (kind == 1) {
      EXPECT_EQ(messages.messages(), std::vector<std::string>{"sqrt problem in hires"});
    } else {
      EXPECT_TRUE(messages.messages().empty());
    }
    for (std::size_t i = 1; i < s.spec.size(); ++i) {
      EXPECT_EQ(s.spec[i], 0.0);
      EXPECT_FALSE(std::isnan(s.dof[i]));
      EXPECT_EQ(s.F[i], 0.0);
    }
  }
}

TEST(AdaptiveWeights, StopsAfterTwentyUpdatesAndDofNeverBelowTwo)
{
  // Two tapers, one poorly concentrated and a strongly differing second eigenspectrum: the
  // estimate converges slowly; whatever it does, the weights stay finite and dof >= 2.
  const int K = 3, nf = 4;
  const TarrayD lambda{0.0, 0.999, 0.9, 0.2};
  const TarrayD eig{1.0, 1e-6, 5.0, 0.0, 1e-8, 3.0, 0.5, 0.0, 10.0, 1e-3, 2.0, 0.0};
  TarrayD weights(K * nf, -1.0), spectrum(nf, -1.0), dof(nf, -1.0);
  adaptiveweights(eig, weights, lambda, K, nf, spectrum, dof, 1.0);
  for (int i = 0; i < nf; ++i) {
    EXPECT_TRUE(std::isfinite(spectrum[i]));
    EXPECT_GE(dof[i], 2.0);
  }
  // Frequency 3: both leading eigenspectra zero, no power to weigh.
  EXPECT_EQ(spectrum[3], 0.0);
  EXPECT_EQ(dof[3], 2.0);
  // Frequency 0 converges: the kept estimate satisfies the weighting equation closely.
  double num = 0.0, den = 0.0;
  for (int k = 0; k < K; ++k) {
    const double d = weights[k * nf];
    num += d * d * eig[k * nf];
    den += d * d;
  }
  EXPECT_NEAR(num / den, spectrum[0], 3e-4 * spectrum[0] * 2);
}

TEST(TridiagonalSolvers, FindTheSmallestEigenpairsOfASmallMatrix)
{
  // Tridiagonal with 2 on the diagonal and −1 beside it: eigenvalues 2 − 2cos(kπ/(n+1)).
  const int n = 6, m = 3;
  TarrayD d = newvector(n), e = newvector(n), e2 = newvector(n);
  for (int i = 1; i <= n; ++i) {
    d[i] = 2.0;
    e[i] = i == 1 ? 0.0 : -1.0;
    e2[i] = e[i] * e[i];
  }
  TarrayD w = newvector(m), z(n * m, 0.0);
  TarrayI ind = newivector(m);
  double lb = 0.0, ub = 0.0;
  EXPECT_EQ(tridiagbisect(n, 1e-13, d, e, e2, lb, ub, 1, m, w, ind), 0);
  EXPECT_EQ(tridiaginverse(n, d, e, e2, m, w, ind, z), 0);
  for (int k = 1; k <= m; ++k) {
    EXPECT_NEAR(w[k], 2.0 - 2.0 * std::cos(k * std::numbers::pi / (n + 1)), 1e-12);
    // A z = w z and |z| = 1.
    const double* v = z.data() + (k - 1) * n;
    double norm = 0.0;
    for (int i = 0; i < n; ++i) {
      double av = 2.0 * v[i];
      if (i > 0) av -= v[i - 1];
      if (i < n - 1) av -= v[i + 1];
      EXPECT_NEAR(av, w[k] * v[i], 1e-10);
      norm += v[i] * v[i];
    }
    EXPECT_NEAR(norm, 1.0, 1e-12);
  }
  EXPECT_LE(lb, w[1]);
  EXPECT_GE(ub, w[m]);
}

TEST(TridiagonalSolvers, MergeEigenvaluesOfSplitSubmatricesInOrder)
{
  // A zero off-diagonal at row 4 splits the matrix into two blocks whose eigenvalues interleave
  // (numpy.linalg.eigvalsh); each vector lives in its own block.
  const int n = 6, m = 4;
  const TarrayD d{0, 5, 1, 3, 2, 4, 0.5}, e{0, 0, 0.5, 0.3, 0, 0.2, 0.7};
  TarrayD e2 = newvector(n);
  for (int i = 1; i <= n; ++i) e2[i] = e[i] * e[i];
  const double expected[] = {0.36431227888432682, 0.89629768343982419, 1.9829603050715146,
                             3.0414911123189881};
  TarrayD w = newvector(m), z(n * m, 0.0);
  TarrayI ind = newivector(m);
  double lb = 0.0, ub = 0.0;
  EXPECT_EQ(tridiagbisect(n, 1e-13, d, e, e2, lb, ub, 1, m, w, ind), 0);
  EXPECT_EQ(tridiaginverse(n, d, e, e2, m, w, ind, z), 0);
  for (int k = 1; k <= m; ++k) {
    EXPECT_NEAR(w[k], expected[k - 1], 1e-12);
    const double* v = z.data() + (k - 1) * n;
    const bool first = ind[k] == 1;
    for (int i = 0; i < n; ++i) {
      double av = d[i + 1] * v[i];
      if (i > 0) av += e[i + 1] * v[i - 1];
      if (i < n - 1) av += e[i + 2] * v[i + 1];
      EXPECT_NEAR(av, w[k] * v[i], 1e-10);
      if (first != (i < 3)) {
        EXPECT_EQ(v[i], 0.0);
      }
    }
  }
}

} // namespace
