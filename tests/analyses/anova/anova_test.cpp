// The one-way tests against R (anova/anova.R): aov, oneway.test, car::leveneTest, ptukey,
// kruskal.test, wilcox.test and p.adjust; and the cases where the tests meet each other.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/anova/anova.h"
#include "numerics/random.h"
#include "onebased.h"
#include "workbench/cellgrid.h"

#include "anova/anova.inc"
#include "univariate/offsets.inc"

namespace {

anova::Samples split(const std::vector<double>& values, const std::vector<double>& groups)
{
  anova::Samples s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto g = static_cast<std::size_t>(groups[i]);
    if (s.size() < g) s.resize(g, TarrayD(1, 0.0));
    s[g - 1].push_back(values[i]);
  }
  return s;
}

struct Case {
  const char* name;
  const std::vector<double>&values, &groups, &aov, &welch, &levene, &tukeyQ, &tukeyP, &kruskal, &mwP, &mwHolm, &dunnZ, &dunnP, &dunnHolm;
};

const Case cases[] = {
    {"PlantGrowth", kPlantValues, kPlantGroups, kPlantAov, kPlantWelch, kPlantLevene, kPlantTukeyQ, kPlantTukeyP,
     kPlantKruskal, kPlantMannWhitneyP, kPlantMannWhitneyHolm, kPlantDunnZ, kPlantDunnP, kPlantDunnHolm},
    {"chickwts", kChickValues, kChickGroups, kChickAov, kChickWelch, kChickLevene, kChickTukeyQ, kChickTukeyP,
     kChickKruskal, kChickMannWhitneyP, kChickMannWhitneyHolm, kChickDunnZ, kChickDunnP, kChickDunnHolm},
};

TEST(OneWay, MatchesRsTablesWelchAndLevene)
{
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    anova::OneWay r;
    std::string error;
    ASSERT_TRUE(anova::oneway(split(c.values, c.groups), r, error, 999));
    EXPECT_NEAR(r.ssb, c.aov[0], 1e-9 * c.aov[0]);
    EXPECT_NEAR(r.ssw, c.aov[1], 1e-9 * c.aov[1]);
    EXPECT_NEAR(r.F, c.aov[2], 1e-9 * c.aov[2]);
    EXPECT_NEAR(r.p, c.aov[3], 1e-6 * c.aov[3]);
    EXPECT_NEAR(r.omega2, c.aov[4], 1e-9);
    EXPECT_NEAR(r.welch.F, c.welch[0], 1e-9 * c.welch[0]);
    EXPECT_NEAR(r.welch.df, c.welch[1], 1e-9 * c.welch[1]);
    EXPECT_NEAR(r.welch.p, c.welch[2], 1e-6 * c.welch[2] + 1e-12);
    ASSERT_TRUE(r.levenemeans.defined && r.levenemedians.defined);
    EXPECT_NEAR(r.levenemeans.F, c.levene[0], 1e-9 * c.levene[0]);
    EXPECT_NEAR(r.levenemeans.p, c.levene[1], 1e-6);
    EXPECT_NEAR(r.levenemedians.F, c.levene[2], 1e-9 * c.levene[2]);
    EXPECT_NEAR(r.levenemedians.p, c.levene[3], 1e-6);
    // Components of variance with n0 from the group sizes; residuals are values less their means.
    EXPECT_NEAR(r.icc, r.vargroup / (r.vargroup + r.msw), 1e-12);
    double sum = 0;
    for (int t = 1; t <= r.N; ++t) sum += (r.resvals[t] - r.resmeans[t]) * (r.resvals[t] - r.resmeans[t]);
    EXPECT_NEAR(sum, r.ssw, 1e-9 * r.ssw);
  }
}

// Samples 1e15 from zero and scaled to the ends of the range, as R's aov and oneway.test give them
// on the same values; a sum of squares beyond the range of numbers is not computable, F and p are
// not taken from it.
TEST(OneWay, FarFromZeroAndAtTheEndsOfTheRangeAsR)
{
  const auto near = [](double v, double expected, double tolerance) { EXPECT_NEAR(v, expected, tolerance * std::fabs(expected)); };
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    const anova::Samples s = {offsetsample('A', c.offset, c.scale), offsetsample('B', c.offset, c.scale),
                              offsetsample('D', c.offset, c.scale)};
    anova::OneWay r;
    std::string error;
    ASSERT_TRUE(anova::oneway(s, r, error, 0)) << error;
    near(r.F, c.anova[0], 1e-9);
    near(r.p, c.anova[1], 1e-9);
    near(r.ssb, c.anova[2], 1e-9);
    if (std::isinf(c.anova[3])) EXPECT_FALSE(std::isfinite(r.ssw));
    else near(r.ssw, c.anova[3], 1e-9);
    near(r.welch.F, c.welchF[0], 1e-9);
    near(r.welch.df, c.welchF[1], 1e-9);
    near(r.welch.p, c.welchF[2], 1e-9);
    near(r.mean[1], c.summary[4], 4e-16);
    EXPECT_NEAR(r.omega2, (c.anova[0] - 1) * 2 / (c.anova[0] * 2 + 2397 + 1), 1e-9);
  }
}

TEST(OneWay, TukeyKramerMatchesPtukey)
{
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    anova::OneWay r;
    std::string error;
    ASSERT_TRUE(anova::oneway(split(c.values, c.groups), r, error, 0));
    const anova::TukeyKramer t = anova::tukeykramer(r.mean, r.n, r.msw, r.df2);
    std::size_t at = 0;
    for (int i = 1; i <= r.k; ++i)
      for (int j = i + 1; j <= r.k; ++j, ++at) {
        EXPECT_NEAR(t.Q[j][i], c.tukeyQ[at], 1e-9 * c.tukeyQ[at]);
        EXPECT_NEAR(t.copenhaverP[i][j], c.tukeyP[at], 2e-6) << i << "," << j;
        EXPECT_NEAR(t.lundP[i][j], c.tukeyP[at], 2e-3) << i << "," << j;
      }
  }
}

TEST(OneWay, KruskalWallisPairwiseMannWhitneyAndDunnMatchR)
{
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const anova::KruskalWallis kw = anova::kruskal(split(c.values, c.groups));
    ASSERT_TRUE(kw.computable);
    EXPECT_NEAR(kw.Hc, c.kruskal[0], 1e-9 * c.kruskal[0]);
    EXPECT_NEAR(kw.p, c.kruskal[1], 1e-6 * c.kruskal[1]);
    std::size_t at = 0;
    for (int i = 1; i <= kw.k; ++i)
      for (int j = i + 1; j <= kw.k; ++j, ++at) {
        EXPECT_NEAR(kw.mannwhitney.p[i][j], c.mwP[at], 2e-6 * c.mwP[at] + 1e-7) << i << "," << j;
        EXPECT_EQ(kw.mannwhitney.p[j][i], kw.mannwhitney.p[i][j]);
        // Holm's marks agree with R's adjusted p values below 0.05.
        EXPECT_EQ(kw.mannwhitney.holm[j][i] != 0, c.mwHolm[at] < 0.05) << i << "," << j;
        const double m = kw.k * (kw.k - 1) / 2.0;
        EXPECT_NEAR(kw.mannwhitney.bonfP[i][j], std::min(1.0, c.mwP[at] * m), 1e-5);
        // Dunn's test as rstatix's dunn_test (p from the normal tail to the 1e-7 of its approximation),
        // Holm's marks as its adjusted p below 0.05.
        EXPECT_NEAR(kw.dunn.stat[i][j], c.dunnZ[at], 1e-12 * c.dunnZ[at]) << i << "," << j;
        EXPECT_NEAR(kw.dunn.p[i][j], c.dunnP[at], 1e-6 * c.dunnP[at]) << i << "," << j;
        EXPECT_NEAR(kw.dunn.bonfP[i][j], std::min(1.0, c.dunnP[at] * m), 1e-6 * c.dunnP[at] * m) << i << "," << j;
        EXPECT_EQ(kw.dunn.holm[j][i] != 0, c.dunnHolm[at] < 0.05) << i << "," << j;
      }
  }
}

TEST(OneWay, TwoSamplesMeetTheTwoSampleTests)
{
  const anova::Samples s = {onebased({4.1, 5.2, 3.9, 6.0, 5.5}), onebased({6.8, 7.1, 5.9, 8.2, 6.6, 7.7, 9.0})};
  anova::OneWay r;
  std::string error;
  ASSERT_TRUE(anova::oneway(s, r, error, 0));
  // Welch's correction term vanishes: F_W = t^2 of Welch's t and df_W = Welch's df.
  const double a = r.variance[1] / 5, b = r.variance[2] / 7;
  const double t = (r.mean[1] - r.mean[2]) / std::sqrt(a + b);
  EXPECT_NEAR(r.welch.F, t * t, 1e-9 * t * t);
  EXPECT_NEAR(r.welch.df, (a + b) * (a + b) / (a * a / 4 + b * b / 6), 1e-9);
  // Tukey's p is the ANOVA p (Q^2 / 2 = F).
  const anova::TukeyKramer tk = anova::tukeykramer(r.mean, r.n, r.msw, r.df2);
  EXPECT_NEAR(tk.Q[2][1] * tk.Q[2][1] / 2, r.F, 1e-9 * r.F);
  EXPECT_NEAR(tk.copenhaverP[1][2], r.p, 1e-5);
  // Dunn's z^2 is Hc and its p the Kruskal-Wallis p; Bonferroni of one pair changes nothing.
  const anova::KruskalWallis kw = anova::kruskal(s);
  EXPECT_NEAR(kw.dunn.stat[1][2] * kw.dunn.stat[1][2], kw.Hc, 1e-9);
  EXPECT_NEAR(kw.dunn.p[1][2], kw.p, 1e-6);
  EXPECT_EQ(kw.dunn.bonfP[1][2], kw.dunn.p[1][2]);
}

TEST(OneWay, RefusalsAndIdenticalSamples)
{
  anova::OneWay r;
  std::string error;
  EXPECT_FALSE(anova::oneway({onebased({1, 2}), onebased({3})}, r, error));
  EXPECT_EQ(error, "More than one value must be given in each sample");
  EXPECT_FALSE(anova::oneway({onebased({1, 2}), onebased({3, 3, 3}), onebased({5})}, r, error));
  EXPECT_EQ(error, "Sample contains all equal values (no variance)") << "only the first failing sample";

  // Identical samples: F = 0 and every arrangement is as extreme, so both p are 1; Var(group)
  // and the ICC are negative as computed, omega^2 is held at 0.
  const TarrayD x = onebased({0.1, 0.7, 0.3, 0.9});
  ASSERT_TRUE(anova::oneway({x, x, x}, r, error, 999));
  EXPECT_EQ(r.F, 0);
  EXPECT_NEAR(r.p, 1, 1e-12);
  EXPECT_EQ(r.permp, 1);
  EXPECT_LT(r.vargroup, 0);
  EXPECT_LT(r.icc, 0);
  EXPECT_EQ(r.omega2, 0);
  const std::string report = anova::onewayreport(r, 999);
  EXPECT_NE(report.find("Levene\u00b4s test for homogeneity"), std::string::npos);
  EXPECT_NE(report.find("Permutation <i>p</i> (n=999)"), std::string::npos);
}

TEST(OneWay, LeveneWithoutSpreadOfDeviationsIsNotAvailable)
{
  // Every value lies 1 from its sample's mean and median.
  const anova::Samples s = {onebased({1, 3}), onebased({4, 6}), onebased({0.1, 2.1})};
  anova::OneWay r;
  std::string error;
  ASSERT_TRUE(anova::oneway(s, r, error, 0));
  EXPECT_FALSE(r.levenemeans.defined);
  EXPECT_FALSE(r.levenemedians.defined);
  EXPECT_NE(anova::onewayreport(r, 0).find("<ind x=\"450\">N/A<br>"), std::string::npos);
}

TEST(OneWay, PermutationPFollowsTheFDistribution)
{
  setrandomseed(-2);
  const anova::Samples plant = split(kPlantValues, kPlantGroups);
  anova::OneWay r;
  std::string error;
  ASSERT_TRUE(anova::oneway(plant, r, error, 19999));
  // 0.0159 by the F distribution; the standard error of 19999 replicates is about 0.0009.
  EXPECT_NEAR(r.permp, r.p, 0.004);
  // Perfectly separated samples of five: only the observed split and its mirror image (the
  // same F, up to rounding) reach F, 2 of the 252 splits.
  const double permp = anova::permtest({onebased({1, 2, 3, 4, 5}), onebased({101, 102, 103, 104, 105})}, 53, 9999);
  EXPECT_NEAR(permp, 2.0 / 252, 0.003);
}

TEST(OneWay, RankTestsOfEqualValuesAndEmptySamples)
{
  // A pair whose values are all equal: p 1 and U at its centre; the ANOVA would refuse it.
  const anova::KruskalWallis kw = anova::kruskal({onebased({2, 2, 2}), onebased({2, 2}), onebased({1, 5, 9})});
  ASSERT_TRUE(kw.computable);
  EXPECT_EQ(kw.mannwhitney.p[1][2], 1);
  EXPECT_EQ(kw.mannwhitney.stat[1][2], 3);
  // The two-sample window's continuity rule: U at n1 n2 / 2 gives p = 1, not 0.82.
  const anova::KruskalWallis same = anova::kruskal({onebased({1, 2, 3}), onebased({1, 2, 3})});
  EXPECT_EQ(same.mannwhitney.p[1][2], 1);

  // Every value the same: nothing to rank; a sample without values takes no part.
  const anova::KruskalWallis flat = anova::kruskal({onebased({4, 4}), onebased({4, 4, 4})});
  EXPECT_FALSE(flat.computable);
  EXPECT_TRUE(ismissing(flat.dunn.p[1][2]));
  EXPECT_NE(anova::kruskalreport(flat).find("N/A"), std::string::npos);
  const anova::KruskalWallis empty = anova::kruskal({onebased({1, 2}), TarrayD(1, 0.0), onebased({3, 4, 5})});
  ASSERT_TRUE(empty.computable);
  EXPECT_EQ(empty.k, 2);
  EXPECT_TRUE(ismissing(empty.mannwhitney.p[1][2]));
  EXPECT_TRUE(ismissing(empty.dunn.p[2][3]));
  EXPECT_FALSE(ismissing(empty.dunn.p[1][3]));
  const anova::KruskalWallis two = anova::kruskal({onebased({1, 2}), onebased({3, 4, 5})});
  EXPECT_NEAR(empty.Hc, two.Hc, 1e-12);
  EXPECT_NEAR(empty.p, two.p, 1e-12);
}

TEST(OneWay, PairwiseGridViews)
{
  anova::KruskalWallis kw = anova::kruskal(split(kChickValues, kChickGroups));
  const QStringList names = {"a", "b", "c", "d", "e", "f"};
  CellGrid grid;
  const QColor pink = QColor::fromRgba(significantcolor), white = QColor::fromRgba(plaincolor);
  // Raw p below 0.05 but not significant after Holm: coloured in view 0 only.
  int r = 0, c = 0;
  for (int i = 1; i <= 6 && !r; ++i)
    for (int j = 1; j < i; ++j)
      if (kw.mannwhitney.p[i][j] < 0.05 && !kw.mannwhitney.holm[i][j]) {
        r = i;
        c = j;
        break;
      }
  ASSERT_GT(r, 0);
  anova::fillpairwise(grid, names, kw.mannwhitney, 0, 15);
  EXPECT_EQ(grid.cell(0, 3), "c");
  EXPECT_EQ(grid.cell(r, c), grid.cell(c, r));
  EXPECT_EQ(grid.background(r, c), pink);
  EXPECT_EQ(grid.cell(2, 2), "");
  anova::fillpairwise(grid, names, kw.mannwhitney, 1, 15);
  EXPECT_EQ(grid.background(r, c), white);
  anova::fillpairwise(grid, names, kw.mannwhitney, 3, 15);
  EXPECT_EQ(grid.background(r, c), white);
  EXPECT_EQ(grid.cell(r, c).toDouble(), kw.mannwhitney.stat[r][c]);
  // An untestable pair reads N/A.
  kw.mannwhitney.p[1][2] = kw.mannwhitney.p[2][1] = MISSING_VALUE;
  anova::fillpairwise(grid, names, kw.mannwhitney, 0, 15);
  EXPECT_EQ(grid.cell(1, 2), "N/A");
  EXPECT_EQ(grid.background(1, 2), white);
}

} // namespace
