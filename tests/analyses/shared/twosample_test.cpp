// The two-sample and paired tests against R and scipy (fixtures by twosample.py), the exact p
// values against brute force, and the report texts of the edge cases.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>

#include "analyses/shared/twosample.h"
#include "analyses/shared/twosamplepaired.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "onebased.h"
#include "printeddigits.h"
#include "shifts.h"
#include "workbench/selectionreaders.h"

#include "univariate/offsets.inc"
#include "univariate/twosample.inc"
#include "univariate/adties.inc"
#include "univariate/adtail.inc"

namespace {

twosample::Samples samples(const std::vector<double>& x, const std::vector<double>& y)
{
  twosample::Samples s;
  s.name1 = "x";
  s.name2 = "y";
  s.v1 = onebased(x);
  s.v2 = onebased(y);
  return s;
}

// The number written after a label in a report, read back.
double after(const std::string& report, const std::string& label, int skip = 0)
{
  std::size_t at = report.find(label);
  EXPECT_NE(at, std::string::npos) << label;
  if (at == std::string::npos) return NAN;
  at += label.size();
  for (int k = 0; k <= skip; ++k) {
    at = report.find("<ind x=\"", at);
    at = report.find('>', at) + 1;
  }
  std::size_t end = report.find_first_of("<", at);
  std::string t = report.substr(at, end - at);
  if (!t.empty() && t[0] == '(') t = t.substr(1);
  double v = 0;
  EXPECT_TRUE(parsenumber(t.substr(0, t.find(" ")), v)) << t;
  return v;
}

std::string g5(double x) { return formatgeneral(x, 5); }

class TwoSampleFixture : public ::testing::Test {
protected:
  void SetUp() override { numberSettings().decimalSeparator = '.'; }
};

TEST_F(TwoSampleFixture, ReportsMatchRAndScipy)
{
  for (const auto& c : kTwoSample) {
    SCOPED_TRACE(c.name);
    twosample::Samples s = samples(c.x, c.y);
    const std::string t = twosample::ttests(s, 99, 99);
    EXPECT_NE(t.find("<b><i>t</i> :</b><ind x=\"100\">" + g5(c.t) + "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(c.pt)),
              std::string::npos);
    // The parametric interval is about |m1 - m2|; R's about m1 - m2 (both negative here or not).
    const double lo = after(t, "95% conf. interval (parametric):</b>");
    EXPECT_NEAR(lo, std::min(std::fabs(c.lo), std::fabs(c.hi)) * (c.lo * c.hi > 0 ? 1 : -1), 1e-3);
    EXPECT_NE(t.find("<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">" + g5(c.tw) + "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(c.pw)),
              std::string::npos);

    const std::string f = twosample::Ftests(s, 99);
    EXPECT_NE(f.find("<b><i>F</i> :</b><ind x=\"100\">" + g5(c.F) + "<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">" + g5(c.pF)),
              std::string::npos);

    const twosample::MannWhitney m = twosample::mannwhit(s.v1, s.v2, 0);
    EXPECT_NEAR(m.sig, c.pmw, 1e-6);
    if (std::string(c.name) == "A") {
      EXPECT_NEAR(m.exactsig, c.pmwexact, 1e-12);
    }
    EXPECT_EQ(m.exact, c.x.size() + c.y.size() <= 26);

    const twosample::Mood md = twosample::moodtest(s.v1, s.v2);
    EXPECT_NEAR(md.chi2, c.moodchi2, 1e-8);
    EXPECT_NEAR(md.p, c.moodp, 1e-8);

    twosample::Samples sorted = s;
    const std::string ks = twosample::kstests(sorted, 9);
    // Case B ties values across the samples: R's D compares the distribution functions only after
    // each shared value.
    EXPECT_NEAR(after(ks, "<b><i>D</i> :</b>"), c.ksD, 1e-5);

    const std::string ad = twosample::adtest(s);
    EXPECT_NEAR(after(ad, "<b><i>Z</i> :</b>"), c.adZ, 1e-4 * std::fabs(c.adZ));

    const std::string es = twosample::eppstest(s);
    EXPECT_NEAR(after(es, "<b><i>W2</i> :</b>"), c.W2, 1e-4 * c.W2);
    EXPECT_NEAR(after(es, "<b><i>W2</i> :</b>", 2), c.pW2, 1e-4 * c.pW2);
    EXPECT_EQ(es.find("Small sample correction was applied") != std::string::npos, c.x.size() < 25 && c.y.size() < 25);
  }
}

// Brute force over every subset of sample-1 size.
template <class Stat>
double bruteforce(const TarrayD& z, int n1, int N, Stat stat, double observed, bool skipzero = false)
{
  std::int64_t hits = 0, total = 0;
  for (std::uint32_t mask = 0; mask < (1u << N); ++mask) {
    if (__builtin_popcount(mask) != n1) continue;
    TarrayD a(1, 0.0), b(1, 0.0);
    for (int i = 1; i <= N; ++i) ((mask >> (i - 1) & 1u) ? a : b).push_back(z[i]);
    const double v = stat(a, b);
    if (skipzero && std::isnan(v)) continue;
    ++total;
    if (v >= observed - 1e-9 * std::fabs(observed)) ++hits;
  }
  return double(hits) / double(total);
}

double meanof(const TarrayD& v)
{
  double s = 0;
  for (std::size_t i = 1; i < v.size(); ++i) s += v[i];
  return s / double(v.size() - 1);
}
double varof(const TarrayD& v)
{
  const double m = meanof(v);
  double s = 0;
  for (std::size_t i = 1; i < v.size(); ++i) s += (v[i] - m) * (v[i] - m);
  return s / double(v.size() - 2);
}

// Samples 1e15 from zero and scaled to the ends of the range: t, Welch's t and F as R gives them on
// the same values; and for whole numbers whose means stay exact there, every result below the
// means (intervals, bootstrap, Monte Carlo and exact permutations) and Epps and Singleton's test
// as without the shift.
TEST_F(TwoSampleFixture, FarFromZeroAndAtTheEndsOfTheRange)
{
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    twosample::Samples s;
    s.v1 = offsetsample('A', c.offset, c.scale);
    s.v2 = offsetsample('B', c.offset, c.scale);
    const std::string t = twosample::ttests(s, 0, 0), f = twosample::Ftests(s, 0);
    EXPECT_NE(t.find("<b><i>t</i> :</b><ind x=\"100\">" + g5(std::fabs(c.pooled[0])) +
                     "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(c.pooled[1])),
              std::string::npos) << t;
    EXPECT_NE(t.find("<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">" + g5(std::fabs(c.welch[0])) +
                     "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(c.welch[2])),
              std::string::npos) << t;
    EXPECT_NE(f.find("<b><i>F</i> :</b><ind x=\"100\">" + g5(c.F[0]) + "<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">" +
                     g5(c.F[1])),
              std::string::npos) << f;
  }
  const std::vector<double> x = {3, 7, 1, 9, 4, 6, 2, 8, 5, 5}, y = {10, 14, 9, 12, 11, 13, 15, 8, 12, 10, 11, 13};
  const auto below = [](const std::string& report, const char* from) { return report.substr(report.find(from)); };
  setrandomseed(-2);
  const std::string t0 = twosample::ttests(samples(x, y), 999, 999), f0 = twosample::Ftests(samples(x, y), 999),
                    e0 = twosample::eppstest(samples(x, y));
  for (const double offset : {1e15, 1.7e15, -1.7e15}) {
    SCOPED_TRACE(offset);
    const twosample::Samples s = samples(shifted(x, Shift{offset, 1}), shifted(y, Shift{offset, 1}));
    setrandomseed(-2);
    const std::string t = twosample::ttests(s, 999, 999), f = twosample::Ftests(s, 999);
    EXPECT_EQ(below(t, "<b>Difference between means"), below(t0, "<b>Difference between means"));
    EXPECT_EQ(below(f, "<b><i>F</i> :"), below(f0, "<b><i>F</i> :"));
    EXPECT_EQ(twosample::eppstest(s), e0);
    // The mean of x is 5 with a standard error of 0.82.
    EXPECT_TRUE(printedtells(t, "<b>Mean:</b><ind x=\"100\">", offset + 5, 0.1)) << t;
  }
}

TEST_F(TwoSampleFixture, ExactPValuesEqualBruteForce)
{
  struct Case { std::vector<double> x, y; };
  const Case cases[] = {
      {{1, 2, 3}, {4, 5, 6}},
      {{2.5, 3.1, 1.7, 4.4}, {3.3, 5.2, 4.8, 6.1, 2.2}},
      {{1, 1, 2, 3, 3}, {2, 2, 3, 4, 4, 5}},      // ties: constant parts for the variances
      {{7, 3, 9, 1, 5, 5}, {2, 8, 6, 4, 4, 10, 1}},
  };
  for (const auto& c : cases) {
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    const int n1 = int(c.x.size()), n2 = int(c.y.size()), N = n1 + n2;
    TarrayD z = onebased(c.x);
    z.insert(z.end(), c.y.begin(), c.y.end());
    const double D = std::fabs(meanof(x) - meanof(y));
    const int m = std::min(n1, n2);
    auto meanstat = [](const TarrayD& a, const TarrayD& b) { return std::fabs(meanof(a) - meanof(b)); };
    EXPECT_DOUBLE_EQ(twosample::exactpermmeans(z, n1, n2, D), bruteforce(z, m, N, meanstat, D));

    const double F = std::max(varof(x), varof(y)) / std::min(varof(x), varof(y));
    auto varstat = [](const TarrayD& a, const TarrayD& b) {
      const double va = varof(a), vb = varof(b);
      return (va == 0 || vb == 0) ? NAN : std::max(va, vb) / std::min(va, vb);
    };
    EXPECT_DOUBLE_EQ(twosample::exactpermvariances(z, n1, n2, F), bruteforce(z, m, N, varstat, F, true));

    // Mann-Whitney: u <= min(U*, n1 n2 - U*) is the same as |U* - n1 n2 / 2| >= |U - n1 n2 / 2|.
    TarrayD w = z, g = newvector(N);
    sortvector(N, w);
    double s = 0;
    rankties(N, w, s);
    TarrayD rz = newvector(N); // ranks in the original order
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j <= N; ++j) {
        TarrayD sorted = z;
        sortvector(N, sorted);
        if (sorted[j] == z[i]) rz[i] = w[j];
      }
    const twosample::MannWhitney r = twosample::mannwhit(x, y, 0);
    auto ustat = [n1, n2](const TarrayD& a, const TarrayD&) {
      double R = 0;
      for (std::size_t i = 1; i < a.size(); ++i) R += a[i];
      return std::fabs(R - n1 * (n1 + 1) / 2.0 - n1 * n2 / 2.0);
    };
    EXPECT_DOUBLE_EQ(r.exactsig, bruteforce(rz, n1, N, ustat, std::fabs(r.u - n1 * n2 / 2.0)));
  }
  // Samples (1, 2, 3) and (4, 5, 6): the observed split and its mirror among 20.
  const twosample::Samples s = samples({1, 2, 3}, {4, 5, 6});
  const std::string t = twosample::ttests(s, 0, 0);
  EXPECT_NE(t.find("<b>Exact permutation:</b><ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">0.1<br>"), std::string::npos);
  const twosample::MannWhitney m = twosample::mannwhit(s.v1, s.v2, 0);
  EXPECT_DOUBLE_EQ(m.exactsig, 0.1);
  EXPECT_DOUBLE_EQ(m.r1, 6);
  EXPECT_DOUBLE_EQ(m.u, 0);
}

// The rank-sum distribution is counted, not visited: on mid-ranks with ties, at every threshold,
// the counted p equals the share of the subsets. Values that are not multiples of 1/2 are visited.
TEST_F(TwoSampleFixture, CountedMannWhitneyEqualsEveryThresholdOfTheEnumeration)
{
  struct Case {
    std::vector<double> w;   // sorted pooled ranks
    int n1;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7}, 3},
      {{1.5, 1.5, 3, 5, 5, 5, 7.5, 7.5, 9, 10}, 4},
      {{2, 2, 2, 5.5, 5.5, 5.5, 5.5, 8, 9.5, 9.5, 11, 12}, 6},
      {{3, 3, 3, 3, 3}, 2},
      {{1, 2, 3}, 0},
      {{0.3, 1.7, 2.2, 4.9, 5.0, 6.25}, 2},   // not ranks
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.w.size());
    const TarrayD w = onebased(c.w);
    const double c1 = c.n1 * (c.n1 + 1) / 2.0, c2 = static_cast<double>(c.n1) * (n - c.n1);
    for (double u = -1; u <= c2 + 1; u += 0.25) {
      std::int64_t hits = 0, total = 0;
      for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
        if (__builtin_popcount(mask) != c.n1) continue;
        double sum = 0;
        for (int i = 1; i <= n; ++i)
          if (mask >> (i - 1) & 1u) sum += w[i];
        ++total;
        if (u >= std::min(sum - c1, c2 - (sum - c1))) ++hits;
      }
      EXPECT_EQ(twosample::exactmannwhitney(w, n, c.n1, u), double(hits) / double(total)) << "n1 " << c.n1 << " u " << u;
    }
  }
}

// The enumerations split over workers count the same splits as on one thread.
TEST_F(TwoSampleFixture, ExactPermutationsDoNotDependOnTheWorkers)
{
  const TarrayD z = onebased({4.1, 2.2, 7.9, 3.3, 3.3, 5.0, 6.4, 1.8, 9.2, 4.4, 2.9, 8.1, 5.5, 6.0});
  setworkerthreads(1);
  const double means1 = twosample::exactpermmeans(z, 6, 8, 1.3), vars1 = twosample::exactpermvariances(z, 6, 8, 1.7);
  setworkerthreads(5);
  const double means5 = twosample::exactpermmeans(z, 6, 8, 1.3), vars5 = twosample::exactpermvariances(z, 6, 8, 1.7);
  setworkerthreads(0);
  EXPECT_EQ(means1, means5);
  EXPECT_EQ(vars1, vars5);
  EXPECT_GT(means1, 0);
  EXPECT_LT(means1, 1);
}

TEST_F(TwoSampleFixture, MannWhitneyCorrectionNeverCrossesTheCentre)
{
  // Identical samples: u = n1 n2 / 2, so z = 0 and p = 1.
  twosample::MannWhitney m = twosample::mannwhit(onebased({1, 2, 3}), onebased({1, 2, 3}), 99);
  EXPECT_DOUBLE_EQ(m.u, 4.5);
  EXPECT_DOUBLE_EQ(m.zz, 0);
  EXPECT_DOUBLE_EQ(m.sig, 1);
  m = twosample::mannwhit(onebased({1, 3, 6}), onebased({2, 4, 5}), 0);
  EXPECT_DOUBLE_EQ(m.u, 4);
  EXPECT_DOUBLE_EQ(m.zz, 0);
  EXPECT_DOUBLE_EQ(m.sig, 1);
  // All values equal: nothing computable, and the report says so instead of printing numbers.
  const twosample::Samples same = samples({2, 2, 2}, {2, 2, 2, 2});
  EXPECT_FALSE(twosample::mannwhit(same.v1, same.v2, 9).computable);
  const std::string r = twosample::manntests(same, 9);
  EXPECT_NE(r.find("not computable"), std::string::npos);
  EXPECT_EQ(r.find("Mann-Whitn <i>U"), std::string::npos);
  // Mood with every value equal: df = 0, chi2 = 0, p = 1.
  const twosample::Mood md = twosample::moodtest(same.v1, same.v2);
  EXPECT_DOUBLE_EQ(md.chi2, 0);
  EXPECT_DOUBLE_EQ(md.p, 1);
  // The Monte Carlo p stays a proportion of its replicates.
  seedPlatformRandom(5);
  const twosample::MannWhitney mc = twosample::mannwhit(onebased({1, 2, 3, 4}), onebased({5, 6, 7, 8, 9}), 999);
  EXPECT_GT(mc.permsig, 0.001);
  EXPECT_LT(mc.permsig, 0.05);
}

TEST_F(TwoSampleFixture, SizeLimitsAndEdgeReports)
{
  std::vector<double> a, b;
  for (int i = 0; i < 13; ++i) a.push_back(i * 1.3 + 0.1 * (i % 3));
  for (int i = 0; i < 14; ++i) b.push_back(i * 1.1 + 2);
  const twosample::Samples big = samples(a, b); // N = 27
  EXPECT_EQ(twosample::ttests(big, 9, 9).find("Exact permutation"), std::string::npos);
  EXPECT_EQ(twosample::Ftests(big, 9).find("Exact permutation"), std::string::npos);
  EXPECT_EQ(twosample::manntests(big, 9).find("Exact permutation"), std::string::npos);

  // A constant sample: the reports end after the variances.
  const twosample::Samples flat = samples({3, 3, 3}, {1, 2, 4});
  const std::string t = twosample::ttests(flat, 9, 9);
  EXPECT_TRUE(QString::fromStdString(t).endsWith("<br><br><b>Zero variance, can not perform tests<br>"));
  EXPECT_TRUE(QString::fromStdString(twosample::Ftests(flat, 9)).endsWith("<b>Zero variance, can not perform tests</b><br>"));

  // s1² = 1, s2² = 4: F = 4.
  const twosample::Samples fv = samples({1, 2, 3}, {2, 4, 6});
  EXPECT_NE(twosample::Ftests(fv, 0).find("<b><i>F</i> :</b><ind x=\"100\">4<"), std::string::npos);

  // Few bootstrap replicates take their limits from the filled replicates (no unset d[0]).
  const twosample::Samples s = samples({1, 2, 3, 5}, {4, 5, 6, 8});
  const std::string few = twosample::ttests(s, 0, 5);
  const double upper = after(few, "95% conf. interval (bootstrap):</b>");
  EXPECT_TRUE(std::isfinite(upper));
  EXPECT_EQ(few.find("(bootstrap):</b><ind x=\"200\">(" ) != std::string::npos, true);
  EXPECT_EQ(few.find(" 6)<br>"), std::string::npos); // 2D would be 6
  // No replicates: no bootstrap line.
  EXPECT_EQ(twosample::ttests(s, 0, 0).find("(bootstrap)"), std::string::npos);

  // Kolmogorov-Smirnov sorts the samples; a second run gives the same statistics.
  twosample::Samples k = samples({3, 1, 2}, {6, 4, 5});
  const std::string k1 = twosample::kstests(k, 19);
  EXPECT_EQ(k.v1, onebased({1, 2, 3}));
  EXPECT_DOUBLE_EQ(after(k1, "<b><i>D</i> :</b>"), 1);
  EXPECT_EQ(after(twosample::kstests(k, 19), "<b><i>D</i> :</b>"), 1);

  // Anderson-Darling: fitted p branches, the upper tail as kSamples gives it (where the fitted
  // form is 0 from Z = 5 on and too high below), Monte Carlo limit.
  for (const AdTailCase& c : kAdTail) EXPECT_NEAR(twosample::adfittedp(c.Z), c.p, 5e-5 * c.p) << c.Z;
  EXPECT_NEAR(twosample::adfittedp(3.401094 - 1e-9), twosample::adfittedp(3.401094), 1e-8);
  EXPECT_EQ(twosample::adfittedp(INFINITY), 0);
  EXPECT_DOUBLE_EQ(twosample::adfittedp(-1.2), 1);
  EXPECT_DOUBLE_EQ(twosample::adfittedp(NAN), 1);
  // A probability that falls as Z grows, over every branch and at the polynomial's lower end.
  for (double Z = -1.2, before = 1; Z < 5.2; Z += 1e-4) {
    const double p = twosample::adfittedp(Z);
    ASSERT_GE(p, 0) << Z;
    ASSERT_LE(p, 1) << Z;
    ASSERT_LE(p, before + 1e-3) << Z;   // the branches meet within 3e-4
    before = p;
  }
  EXPECT_NEAR(twosample::adfittedp(0.326), 1 - (1 - 0.3461 * std::exp(-1.0332 * 0.326)) * 0.99638, 1e-15);
  std::vector<double> la, lb;
  for (int i = 0; i < 2000; ++i) la.push_back(i * 0.37);
  for (int i = 0; i < 1999; ++i) lb.push_back(i * 0.41 + 0.05);
  EXPECT_NE(twosample::adtest(samples(la, lb)).find("Monte Carlo permutation, N=999:"), std::string::npos);
  lb.push_back(5000.5);
  EXPECT_NE(twosample::adtest(samples(la, lb)).find("Monte Carlo permutation test not executed because of large sample size"),
            std::string::npos);

  // Epps-Singleton small-sample line: 24 and 24 yes, 24 and 25 no.
  std::vector<double> e1, e2;
  for (int i = 0; i < 24; ++i) e1.push_back(std::sin(i * 1.7) * 3 + i * 0.01);
  for (int i = 0; i < 24; ++i) e2.push_back(std::cos(i * 0.9) * 2 + i * 0.02);
  EXPECT_NE(twosample::eppstest(samples(e1, e2)).find("Small sample correction was applied"), std::string::npos);
  e2.push_back(0.123);
  EXPECT_EQ(twosample::eppstest(samples(e1, e2)).find("Small sample correction was applied"), std::string::npos);
}

// Anderson-Darling in the form for tied data against R's kSamples (which, without ties, is the
// form for continuous data); identical samples and samples of one value give A2 = 0 and p = 1 by
// both the fitted and the Monte Carlo p.
TEST_F(TwoSampleFixture, AndersonDarlingWithTies)
{
  for (const auto& c : kAdTies) {
    SCOPED_TRACE(c.name);
    const twosample::Samples s = samples(c.x, c.y);
    EXPECT_NEAR(twosample::adstatistic(s.v1, s.v2), c.A2, 1e-12 * std::max(1.0, c.A2));
    EXPECT_NEAR(after(twosample::adtest(s), "<b><i>Z</i> :</b>"), c.Z, 1e-4 * std::fabs(c.Z));
  }
  // Without ties: the form for continuous data, one term per pooled value.
  const auto& u = kAdTies[0];
  std::vector<double> z = u.x;
  z.insert(z.end(), u.y.begin(), u.y.end());
  std::sort(z.begin(), z.end());
  const double n1 = u.x.size(), N = z.size();
  double continuous = 0;
  for (std::size_t j = 1; j < z.size(); ++j) {
    const double M = std::count_if(u.x.begin(), u.x.end(), [&](double v) { return v <= z[j - 1]; });
    continuous += (N * M - n1 * j) * (N * M - n1 * j) / (j * (N - j));
  }
  continuous /= n1 * (N - n1);
  EXPECT_NEAR(twosample::adstatistic(onebased(u.x), onebased(u.y)), continuous, 1e-12 * continuous);

  const std::vector<double> setosa = kAdTies[4].x, fives(20, 5.0);
  for (const auto& v : {setosa, fives}) {
    const std::string r = twosample::adtest(samples(v, v));
    SCOPED_TRACE(r);
    EXPECT_EQ(after(r, "<i>A<sup>2</sup><sub>mn</sub></i> :</b>"), 0);
    EXPECT_LT(after(r, "<b><i>Z</i> :</b>"), -1.1);
    EXPECT_EQ(after(r, "<b><i>Z</i> :</b>", 2), 1);
    EXPECT_EQ(after(r, "<b>Monte Carlo permutation, N=999:</b>", 1), 1);
  }
}

TEST_F(TwoSampleFixture, CoefficientOfVariation)
{
  // Identical samples (1, 2, 4): CV 65.465 each, every deviation ln 2, V = 0.
  const std::string r = twosample::cvartests(samples({1, 2, 4}, {1, 2, 4}), 99);
  EXPECT_NE(r.find("<b>CV:</b><ind x=\"100\">65.465<ind x=\"200\"><b>CV:</b><ind x=\"310\">65.465<br>"), std::string::npos);
  EXPECT_TRUE(QString::fromStdString(r).endsWith("<br>Zero standard error on <i>T</i>, <i>z</i> test failed<br>"));
  // Twenty 5s in each: every score equal up to rounding, never a p of 1e-24.
  const std::vector<double> fives(20, 5.0);
  EXPECT_TRUE(QString::fromStdString(twosample::cvartests(samples(fives, fives), 9)).endsWith("<br>Zero standard error on <i>T</i>, <i>z</i> test failed<br>"));
  EXPECT_TRUE(QString::fromStdString(twosample::cvartests(samples({1, 0, 4}, {1, 2, 4}), 9)).endsWith("<b>Zero or negative value in column 1</b><br>"));
  EXPECT_TRUE(QString::fromStdString(twosample::cvartests(samples({1, 3, 4}, {1, -2, 4}), 9)).endsWith("<b>Zero or negative value in column 2</b><br>"));

  // Scores by hand: (1, 2, 4, 8) and (1, 3, 9): logs' deviations after removing the value at the
  // median (4 of sample 1: the smallest at or above it; 3 of sample 2).
  const std::string s = twosample::cvartests(samples({1, 2, 4, 8}, {1, 3, 9}), 0);
  const double l3 = std::log(3.0);
  const double med1 = (std::log(2.0) + std::log(4.0)) / 2;
  std::vector<double> dev = {std::fabs(0 - med1), std::fabs(std::log(2.0) - med1), std::fabs(std::log(8.0) - med1), l3,
                             std::fabs(std::log(9.0) - l3)};
  // Ranks in sorted order: 0.3466 (x2), 1.0397, 1.0986 (x2) -> positions.
  const int M = 5;
  std::vector<int> rank(5);  // the order among ties does not matter after averaging
  for (int i = 0; i < M; ++i) {
    rank[i] = 1;
    for (int j = 0; j < M; ++j)
      if (dev[j] < dev[i] || (dev[j] == dev[i] && j < i)) ++rank[i];
  }
  std::vector<double> a(5), abar(5);
  for (int i = 0; i < M; ++i) {
    const double q = normalquantile((M + 1 + rank[i]) / (2.0 * (M + 1)), NormalQuantileMethod::OdehEvans);
    a[i] = q * q;
  }
  for (int i = 0; i < M; ++i) {
    double sum = 0;
    int k = 0;
    for (int j = 0; j < M; ++j)
      if (dev[j] == dev[i]) sum += a[j], ++k;
    abar[i] = sum / k;
  }
  const double T = abar[3] + abar[4];  // N1 > N2: sample 2
  double mean = 0;
  for (double v : abar) mean += v / M;
  double ss = 0;
  for (double v : abar) ss += (v - mean) * (v - mean);
  const double V = ss * 3 * 2 / (4.0 * 5.0), z = (T - mean * 2) / std::sqrt(V);
  EXPECT_NEAR(after(s, "<b><i>T </i>:</b>"), T, 1e-4 * T);
  EXPECT_NEAR(after(s, "<b>Expected <i>T </i>:</b>"), mean * 2, 1e-4 * mean * 2);
  EXPECT_NEAR(after(s, "<b><i>z </i>:</b>"), z, 1e-4 * std::fabs(z));
}

// Every builder with replicates or an enumeration (the samples are small enough for the exact
// tests) stops when asked, at its first question or later, and then gives no report; asked and
// never stopped, it gives the report it gives unasked.
TEST_F(TwoSampleFixture, BuildersStopWhenAskedAndOtherwiseGiveTheirReport)
{
  std::vector<double> a, b;
  for (int i = 1; i <= 10; ++i) {
    a.push_back(10 + 3 * std::sin(i));
    b.push_back(11 + 2 * std::cos(i));
  }
  using twosample::Keepgoing;
  using Build = std::function<std::string(twosample::Samples&, const Keepgoing&)>;
  const std::pair<const char*, Build> builders[] = {
      {"t", [](twosample::Samples& s, const Keepgoing& k) { return twosample::ttests(s, 99, 99, k); }},
      {"F", [](twosample::Samples& s, const Keepgoing& k) { return twosample::Ftests(s, 99, k); }},
      {"Mann-Whitney", [](twosample::Samples& s, const Keepgoing& k) { return twosample::manntests(s, 99, k); }},
      {"Kolmogorov-Smirnov", [](twosample::Samples& s, const Keepgoing& k) { return twosample::kstests(s, 99, k); }},
      {"Anderson-Darling", [](twosample::Samples& s, const Keepgoing& k) { return twosample::adtest(s, k); }},
      {"coefficient of variation", [](twosample::Samples& s, const Keepgoing& k) { return twosample::cvartests(s, 99, k); }},
  };
  const auto run = [&](const Build& build, const Keepgoing& keepgoing) {
    twosample::Samples s = samples(a, b);
    setrandomseed(-2);
    seedPlatformRandom(3);
    return build(s, keepgoing);
  };
  for (const auto& [name, build] : builders) {
    SCOPED_TRACE(name);
    const std::string unasked = run(build, {});
    ASSERT_FALSE(unasked.empty());
    int asked = 0;
    bool inrange = true;
    EXPECT_EQ(run(build,
                  [&](double f) {
                    ++asked;
                    inrange = inrange && f >= 0 && f <= 1;
                    return true;
                  }),
              unasked);
    EXPECT_GT(asked, 10);
    EXPECT_TRUE(inrange);
    for (const int stopat : {0, asked / 2, asked - 1}) {
      int n = 0;
      EXPECT_EQ(run(build, [&](double) { return n++ < stopat; }), "") << "stopped at question " << stopat;
    }
  }
}

TEST(TwoSampleGuard, AFailingTestBecomesItsReport)
{
  EXPECT_EQ(twosample::guarded([] { return std::string("fine"); }), "fine");
  EXPECT_EQ(twosample::guarded([]() -> std::string { throw std::bad_alloc(); }), "<b>Out of memory</b><br>");
  EXPECT_EQ(twosample::guarded([]() -> std::string { throw std::runtime_error("Range check error"); }), "<b>Range check error</b><br>");
}

// Samples moved to the origins of data far from zero (1e6, 1e7, Unix seconds), spread about 1: the
// means and their intervals tell the values apart as they do at zero, moved.
TEST_F(TwoSampleFixture, MeansFarFromZeroKeepTheirDigits)
{
  const std::vector<double> x = {1.2, 2.9, 1.7, 2.4, 1.1, 2.6, 2.0, 1.5}, y = {2.0, 3.5, 2.9, 3.0, 2.4, 3.1, 2.6};
  setrandomseed(-2);
  const std::string base = twosample::ttests(samples(x, y), 0, 0);
  for (const double offset : {1e6, 1e7, 1.7e9}) {
    SCOPED_TRACE(offset);
    std::vector<double> a = x, b = y;
    for (double& v : a) v += offset;
    for (double& v : b) v += offset;
    setrandomseed(-2);
    EXPECT_TRUE(movedtells(base, twosample::ttests(samples(a, b), 0, 0), offset, {{"<b>Mean:</b>", 0}, {"<b>95% conf.:</b>", 0}}));
  }
}

} // namespace
