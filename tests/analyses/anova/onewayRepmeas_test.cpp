// The repeated-measures ANOVA, Tukey and Levene against R (anova/repmeas.R), Friedman's test with
// its null tables (anova/friedman_tables.py) and the pairwise signed-rank tests.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "analyses/anova/onewayRepmeas.h"
#include "shifts.h"
#include "numerics/numbers.h"

#include "anova/friedman3.inc"
#include "anova/repmeas.inc"

namespace {

// Checks the one-way repeated-measures routines by feeding small tables through them and comparing
// the result structs and report text with reference figures or with a brute-force count. Data
// starts as a flat row-major vector, one subject after another, and becomes a 1-based matrix here,
// so with k = 3 the element x[2][3] is v[5]; the vector must hold at least n * k values. The ANOVA
// tests call the computation first and hand its result to the report. The Friedman tests cover the
// statistics, the built-in null tables and the lookup in them, and the signed-rank tests rebuild
// ranks and p values independently.
TarrayDD table(const std::vector<double>& v, int n, int k)
{
  TarrayDD x = newmatrix(n, k);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j) x[i][j] = v[static_cast<std::size_t>((i - 1) * k + j - 1)];
  return x;
}

TEST(RepeatedMeasures, AnovaTukeyAndLeveneMatchR)
{
  repmeas::Anova r;
  std::string error;
  ASSERT_TRUE(repmeas::computeanova(table(kRM, 8, 4), 8, 4, r, error));
  EXPECT_NEAR(r.ssb, kRMSS[0], 1e-9);
  EXPECT_NEAR(r.sse, kRMSS[1], 1e-9);
  EXPECT_NEAR(r.sss, kRMSS[2], 1e-9);
  EXPECT_NEAR(r.ssw, r.sse + r.sss, 1e-9);
  // With 8 subjects and 4 treatments the degrees of freedom are 4 - 1 = 3 between, 8 - 1 = 7 for
  // subjects and 3 * 7 = 21 for error. Within is 21 + 7 = 28, and 3 + 28 gives the 31 of the
  // report's total line.
  EXPECT_EQ(r.dfb, 3);
  EXPECT_EQ(r.dfe, 21);
  EXPECT_EQ(r.dfs, 7);
  EXPECT_EQ(r.dfw, 28);
  EXPECT_NEAR(r.F, kRMFp[0], 1e-9);
  EXPECT_NEAR(r.p, kRMFp[1], 1e-10);
  EXPECT_NEAR(r.levenemeans.p, kRMLevene[0], 1e-9);
  EXPECT_NEAR(r.levenemedians.p, kRMLevene[1], 1e-9);
  // The larger treatment index comes first because the p values are read from the lower triangle;
  // the order of the pairs must follow that of kRMTukeyP.
  const int pairs[6][2] = {{2, 1}, {3, 1}, {4, 1}, {3, 2}, {4, 2}, {4, 3}};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(r.tukey.copenhaverP[pairs[i][0]][pairs[i][1]], kRMTukeyP[static_cast<std::size_t>(i)], 2e-4) << i;
  const std::string rep = repmeas::anovareport(r);
  EXPECT_NE(rep.find("<b>Between groups:</b><ind x=\"150\">52.75<ind x=\"250\">3<ind x=\"300\">"), std::string::npos);
  EXPECT_NE(rep.find("<b>Total:</b><ind x=\"150\">148<ind x=\"250\">31<br><br>"), std::string::npos);
  EXPECT_NE(rep.find("Levene\u00b4s test, from medians"), std::string::npos);
}

TEST(RepeatedMeasures, ZeroErrorAndConstantColumn)
{
  // Every subject shifted alike: no error, a clear effect; F is not 0 with p = 1.
  repmeas::Anova r;
  std::string error;
  // Tenths have no exact binary form, so the residuals can come out as rounding noise instead of
  // zero. The call still succeeds, and it is the computable flag, not the return value, that
  // reports the missing F.
  ASSERT_TRUE(repmeas::computeanova(table({0.1, 0.2, 0.3, 0.2, 0.3, 0.4, 0.3, 0.4, 0.5}, 3, 3), 3, 3, r, error));
  EXPECT_FALSE(r.computable);
  EXPECT_NE(repmeas::anovareport(r).find("<ind x=\"400\">not computable<ind x=\"500\">not computable<br>"), std::string::npos);
  EXPECT_NE(repmeas::anovareport(r).find("Zero error sum of squares"), std::string::npos);
  // Column 1 is 1, 1, 1. Unlike zero error, a constant column makes the call itself fail with a
  // message.
  EXPECT_FALSE(repmeas::computeanova(table({1, 2, 3, 1, 5, 4, 1, 2, 2}, 3, 3), 3, 3, r, error));
  EXPECT_EQ(error, "Column contains all equal values (no variance)");
}

TEST(Friedman, WorkedExamplesAndTieFree)
{
  // In the first case the rank sums are 3, 6, 9, so chi2 = 12 / 36 * 126 - 36 = 6. In the second
  // the last subject ranks 1.5, 1.5, 3; the sums 3.5, 5.5, 9 give 5.1667, and dividing by the tie
  // factor 1 - 6 / 72 gives 5.6364. The p column is the chi-square tail of chi2c on 2 df, exp(-5.1
  // / 2) = 0.078082. The second exact value is interpolated between table rows at the
  // tie-corrected statistic.
  const struct {
    std::vector<double> x;
    double chi2, chi2t, chi2c, p, exact;
  } cases[] = {
      {{1, 2, 3, 2, 3, 4, 3, 4, 5}, 6, 6, 5.1, 0.078082, 0.028},
      {{1, 2, 3, 2, 3, 4, 1, 1, 2}, 5.1667, 5.6364, 4.7455, 0.093226, 0.073284},
  };
  for (const auto& c : cases) {
    const repmeas::Friedman f = repmeas::friedman(table(c.x, 3, 3), 3, 3);
    EXPECT_NEAR(f.chi2, c.chi2, 1e-4);
    EXPECT_NEAR(f.chi2t, c.chi2t, 1e-4);
    EXPECT_NEAR(f.chi2c, c.chi2c, 1e-4);
    EXPECT_NEAR(f.p, c.p, 1e-6);
    ASSERT_TRUE(f.hasexact);
    EXPECT_NEAR(f.exactp, c.exact, 1e-6);
  }
  // Tie-corrected statistic against friedman.test; 8 subjects by 4 treatments have no table.
  const repmeas::Friedman f = repmeas::friedman(table(kRM, 8, 4), 8, 4);
  EXPECT_NEAR(f.chi2t, kRMFriedman[0], 1e-9);
  EXPECT_FALSE(f.hasexact);
  EXPECT_EQ(repmeas::friedmanreport(f).find("exact"), std::string::npos);
  // Every subject one tie: nothing to test.
  const repmeas::Friedman flat = repmeas::friedman(table({1, 1, 1, 2, 2, 2, 5, 5, 5}, 3, 3), 3, 3);
  // With each subject fully tied the tie factor is 1 - 72 / 72 = 0, so the corrected statistic
  // would divide by zero. A 3 by 3 layout does have a table, yet no exact p may be offered here.
  EXPECT_FALSE(flat.computable);
  EXPECT_FALSE(flat.hasexact);
  EXPECT_NE(repmeas::friedmanreport(flat).find("tie corrected:</b><ind x=\"200\">not computable"), std::string::npos);
  EXPECT_NE(repmeas::friedmanreport(flat).find("Every subject's values are all equal"), std::string::npos);
}

TEST(Friedman, ThreeTreatmentTablesAreTheRoundedExactDistribution)
{
  // The four entries of n = 9 that keep the classic table's figures.
  const std::vector<std::array<double, 2>> classic = {{9.556, 0.0061}, {12.667, 0.00072}, {13.556, 0.00028}, {14.222, 0.00016}};
  int checked = 0;
  for (int n = 3; n <= 9; ++n) {
    TarrayD v, p;
    ASSERT_TRUE(repmeas::friedmantable(3, n, v, p));
    int row = 0;
    // Each entry holds n, the statistic and its exact p. The row counter advances only on entries
    // of the current n, so these must stand in the same order as the rows of the table under test.
    for (const auto& e : kFriedman3Exact) {
      if (e[0] != n) continue;
      ++row;
      // Stops the test before v[row] is read past the end of a table that is too short.
      ASSERT_LE(row, highindex(v)) << n;
      EXPECT_NEAR(v[row], e[1], n == 6 ? 0.005 : 0.0005) << n << " row " << row;
      bool isclassic = false;
      // Matches on the exact doubles of both the statistic and p. Such a row skips only the p
      // comparison; its statistic has already been checked above.
      for (const auto& c : classic) isclassic |= n == 9 && v[row] == c[0] && p[row] == c[1];
      if (isclassic) continue;
      // Below 0.01 the tolerance is relative, fit for figures of two significant digits: half a
      // unit in the second digit of 0.0010 is 0.00005, or 5 percent. Larger p values are held to
      // half a unit in the third decimal.
      const double tol = e[2] < 0.01 ? 0.051 * e[2] : 0.0005;
      EXPECT_NEAR(p[row], e[2], tol) << n << " row " << row;
      ++checked;
    }
    EXPECT_EQ(row, highindex(v)) << n;
  }
  // The row counts for n = 3 to 9 less the four classic entries, 112 in all. It fails if an entry
  // is lost or if one of the four exceptions no longer matches its row.
  EXPECT_EQ(checked, 6 + 9 + 12 + 16 + 20 + 24 + 29 - 4);
}

TEST(Friedman, TableLookup)
{
  // A statistic past the last row takes the last p, as 30 does after 21, the largest value
  // possible for k = 4 and n = 7. Between rows p is linear: 0.25 lies midway between 0 and 0.5,
  // giving (1 + 0.931) / 2. The last four shapes have no table. Here k comes before n, the reverse
  // of friedman().
  const struct {
    int k, n;
    double x;
    bool found;
    double p;
  } cases[] = {
      {4, 7, 21, true, 0.0000000052},
      {4, 7, 30, true, 0.0000000052},
      {4, 7, 20.4855, true, (0.00000012 + 0.0000000052) / 2},
      {3, 4, 0.25, true, (1 + 0.931) / 2},
      {3, 10, 1, false, 0},
      {4, 8, 1, false, 0},
      {2, 5, 1, false, 0},
      {5, 3, 1, false, 0},
  };
  for (const auto& c : cases) {
    // Starts at an impossible value, so a lookup that reports success without setting p fails the
    // comparison.
    double p = -1;
    EXPECT_EQ(repmeas::friedmanexact(c.k, c.n, c.x, p), c.found) << c.k << " " << c.n;
    if (c.found) {
      EXPECT_NEAR(p, c.p, 1e-12 + 1e-9 * c.p) << c.k << " " << c.n << " " << c.x;
    }
  }
}

// Every sign pattern visited: the share whose larger rank sum reaches the observed one.
double bruteforce(const std::vector<double>& ranks, double W)
{
  const int m = static_cast<int>(ranks.size());
  double total = 0;
  for (double r : ranks) total += r;
  int count = 0;
  // Bit b of a decides whether rank b counts as negative, so the loop runs 2^m times and m must
  // stay below 31. For ranks 1, 2 and W = 3 the larger sums are 3, 2, 2, 3, so p = 2 / 4.
  for (int a = 0; a < 1 << m; ++a) {
    double neg = 0;
    for (int b = 0; b < m; ++b)
      if (a >> b & 1) neg += ranks[static_cast<std::size_t>(b)];
    // Ranks are multiples of one half, so the sums are exact and >= needs no tolerance. Taking the
    // larger of the two sums makes the test two-sided.
    if (std::max(neg, total - neg) >= W) ++count;
  }
  return count / std::ldexp(1.0, m);
}

TEST(PairwiseWilcoxon, ExactAgainstBruteForceAndViews)
{
  // Treatment 2 minus 1: differences 1, 1, -2, 3, 0, 4 (ranks 1.5 1.5 3 4 5 after the zero).
  const TarrayDD x = table({5, 6, 1, 4, 3, 1, 2, 0, 7, 1, 8, 8, 9, 2, 4, 3, 7, 3, 4, 9, 5}, 7, 3);
  const anova::Pairwise w = repmeas::wilcoxonpairs(x, 7, 3);
  for (int j = 2; j <= 3; ++j)
    for (int i = 1; i < j; ++i) {
      std::vector<double> d;
      // Zero differences are dropped before ranking, so the number of ranks can differ from pair
      // to pair.
      for (int s = 1; s <= 7; ++s)
        if (x[s][j] != x[s][i]) d.push_back(x[s][j] - x[s][i]);
      // The leading zero only fills index 0; signedrank reads its differences from index 1.
      TarrayD dd(1, 0.0);
      dd.insert(dd.end(), d.begin(), d.end());
      double W = 0;
      repmeas::signedrank(dd, W);
      EXPECT_EQ(w.stat[i][j], W);
      EXPECT_EQ(w.stat[j][i], W);
      // Mid-ranks by hand.
      std::vector<double> ranks(d.size());
      double plus = 0, minus = 0;
      for (std::size_t a = 0; a < d.size(); ++a) {
        double less = 0, same = 0;
        for (double e : d) {
          less += std::fabs(e) < std::fabs(d[a]);
          same += std::fabs(e) == std::fabs(d[a]);
        }
        // Treatment 3 minus 1 gives -4, -3, 5, 7, -5, 1 once the zero is gone. The size 5 has
        // three smaller and two equal, so its rank is 3 + 3 / 2 = 4.5; the positive ranks add up
        // to 11.5 against 9.5, and W is 11.5.
        ranks[a] = less + (same + 1) / 2;
        (d[a] > 0 ? plus : minus) += ranks[a];
      }
      EXPECT_EQ(W, std::max(plus, minus));
      EXPECT_DOUBLE_EQ(w.p[i][j], bruteforce(ranks, W)) << i << " " << j;
      // Three treatments make three pairs, hence the factor 3, capped at 1.
      EXPECT_DOUBLE_EQ(w.bonfP[i][j], std::min(1.0, 3 * w.p[i][j]));
    }
  // No difference at all: p = 1.
  const anova::Pairwise same = repmeas::wilcoxonpairs(table({1, 1, 2, 2, 3, 3}, 3, 2), 3, 2);
  EXPECT_EQ(same.p[2][1], 1);
  EXPECT_EQ(same.stat[2][1], 0);
}

// Without ties or zero differences the exact test is R's wilcox.test(paired = TRUE, exact = TRUE):
// W the larger of its V and n(n + 1)/2 - V, and Holm's marks those of p.adjust("holm") below 0.05.
TEST(PairwiseWilcoxon, ExactMatchesWilcoxTest)
{
  const anova::Pairwise w = repmeas::wilcoxonpairs(table(kWilcoxTable, 9, 3), 9, 3);
  // Steps by two because kWilcoxPairs alternates W and p, while kWilcoxHolm has one entry per
  // pair, reached as at / 2.
  std::size_t at = 0;
  for (const auto& [i, j] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}}) {
    EXPECT_EQ(w.stat[i][j], kWilcoxPairs[at]) << i << " " << j;
    EXPECT_NEAR(w.p[i][j], kWilcoxPairs[at + 1], 1e-15) << i << " " << j;
    EXPECT_EQ(w.holm[j][i] != 0, kWilcoxHolm[at / 2] < 0.05) << "Holm's mark of " << i << " " << j;
    at += 2;
  }
}

TEST(PairwiseWilcoxon, EnumerationUpTo19Differences)
{
  // The two sizes straddle the switch in method: 19 differences are enumerated exactly, 20 use the
  // normal approximation.
  for (int m : {19, 20}) {
    TarrayD d = newvector(m);
    // Every fourth difference is negative and all sizes are distinct, so the ranks are simply 1 to
    // m. For m = 20 the negative ranks sum to 60 and W is 210 - 60 = 150.
    for (int i = 1; i <= m; ++i) d[i] = i % 4 == 0 ? -i : i;
    double W = 0;
    const double p = repmeas::signedrank(d, W);
    std::vector<double> ranks;
    for (int i = 1; i <= m; ++i) ranks.push_back(i);
    // No continuity correction: for m = 20, z = (150 - 105) / sqrt(717.5), about 1.68.
    const double z = (W - m * (m + 1) / 4.0) / std::sqrt(m * (m + 1.0) * (2 * m + 1) / 24);
    if (m == 19) EXPECT_DOUBLE_EQ(p, bruteforce(ranks, W));
    else EXPECT_NEAR(p, std::erfc(std::fabs(z) / std::sqrt(2.0)), 1e-6);
  }
}

// Shifted 1e15 from zero or scaled to the ends of the range: the sums of squares follow the scale,
// F and p stay, the means follow the values.
TEST(RepeatedMeasures, FarFromZeroAndAtTheEndsOfTheRange)
{
  const auto rel = [](double v, double want) { EXPECT_NEAR(v, want, 1e-9 * std::fabs(want)); };
  repmeas::Anova r0, r;
  std::string error;
  ASSERT_TRUE(repmeas::computeanova(table(kRM, 8, 4), 8, 4, r0, error));
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    ASSERT_TRUE(repmeas::computeanova(table(shifted(kRM, s), 8, 4), 8, 4, r, error)) << error;
    rel(r.ssb, r0.ssb * s.scale * s.scale);
    rel(r.sse, r0.sse * s.scale * s.scale);
    rel(r.sss, r0.sss * s.scale * s.scale);
    rel(r.F, r0.F);
    rel(r.p, r0.p);
    // Neighbouring doubles near 1e15 are 0.125 apart, so a mean there cannot be held to a relative
    // 1e-9 of its unshifted size; half a unit, times the scale, is allowed.
    for (int t = 1; t <= 4; ++t) EXPECT_NEAR(r.mean[t], shifted(r0.mean[t], s), s.scale * (0.5 + 1e-12 * std::fabs(r0.mean[t])));
    // Q divides a difference of means by sqrt(mse / 8), so the half unit allowed in the means is
    // divided by the same amount. Pure scaling cancels out of Q and keeps the tight limit.
    EXPECT_NEAR(r.tukey.Q[2][1], r0.tukey.Q[2][1], 1e-9 + (s.scale == 1 ? 0.5 / std::sqrt(r0.mse / 8) : 0));
  }
}

} // namespace
