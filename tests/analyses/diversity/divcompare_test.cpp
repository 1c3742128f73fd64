// Quadrat richness against specpool and the worked cases, beta diversity against betadiver,
// the permutation test's indices and p values, Hutcheson's t by hand, and diversity profiles
// against renyi(hill = TRUE).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

#include "analyses/diversity/betadiv.h"
#include "analyses/diversity/divcompare.h"
#include "analyses/diversity/divfamily.h"
#include "analyses/diversity/divttest.h"
#include "analyses/diversity/quadrat.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"

#include "diversity/betaquadrat.inc"
#include "diversity/rarefaction.inc"

namespace {

// Taxa x samples from columns of counts.
TarrayDD sheet(const std::vector<std::vector<double>>& columns)
{
  const int taxa = static_cast<int>(columns[0].size()), samples = static_cast<int>(columns.size());
  TarrayDD d = newmatrix(taxa, samples);
  for (int i = 1; i <= samples; ++i)
    for (int t = 1; t <= taxa; ++t) d[t][i] = columns[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(t - 1)];
  return d;
}

TarrayD vec(const std::vector<double>& x)
{
  TarrayD v = newvector(static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) v[i + 1] = x[i];
  return v;
}

TEST(QuadratRichness, WorkedCasesAndSpecpool)
{
  struct Case {
    std::vector<std::vector<double>> samples; // columns
    int S;
    double chao2, sdchao2, jack1, sdjack1, jack2, boot;
  };
  // Rows 5 3 2 / 1 0 4 / 0 2 0 / 0 0 1, and three taxa each in its own sample.
  const Case cases[] = {{{{5, 1, 0, 0}, {3, 0, 2, 0}, {2, 4, 0, 1}}, 4, 4.33333, 0.927961, 5.33333, 0.666667, 5.83333, 4.62963},
                        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3, 5, 2.92119, 5, 0, 6, 3.88889}};
  for (const Case& c : cases) {
    const int taxa = static_cast<int>(c.samples[0].size()), m = static_cast<int>(c.samples.size());
    const TarrayDD d = sheet(c.samples);
    const quadrat::Estimates e = quadrat::estimate(d, taxa, m);
    double sdc = 0, sdj = 0;
    quadrat::analyticalsd(d, taxa, m, e, sdc, sdj);
    EXPECT_EQ(e.Sobs, c.S);
    EXPECT_NEAR(e.chao2, c.chao2, 1e-5);
    EXPECT_NEAR(sdc, c.sdchao2, 5e-6);
    EXPECT_NEAR(e.jack1, c.jack1, 1e-5);
    EXPECT_NEAR(sdj, c.sdjack1, 1e-6);
    EXPECT_NEAR(e.jack2, c.jack2, 1e-5);
    EXPECT_NEAR(e.boot, c.boot, 1e-5);
  }
  // Every taxon everywhere: all estimators are S_obs.
  const TarrayDD full = sheet({{1, 2}, {3, 4}, {5, 6}});
  const quadrat::Estimates e = quadrat::estimate(full, 2, 3);
  double sdc = 0, sdj = 0;
  quadrat::analyticalsd(full, 2, 3, e, sdc, sdj);
  EXPECT_EQ(e.chao2, 2);
  EXPECT_EQ(e.jack2, 2);
  EXPECT_NEAR(sdc, std::sqrt(2 * std::exp(-3.0) * (1 - std::exp(-3.0))), 1e-15);
  EXPECT_EQ(sdj, 0);

  // dune: the jackknifes and the bootstrap as vegan's specpool. The jackknife variance here is
  // (m - 1)/m (sum q^2 f_q - Q1^2/m), the spread of the uniques per sample; specpool subtracts
  // Q1/m instead, so its variance is larger by (m - 1)/m (Q1^2 - Q1)/m.
  const TarrayDD dune = sheet(kDune);
  const quadrat::Estimates de = quadrat::estimate(dune, 30, 20);
  quadrat::analyticalsd(dune, 30, 20, de, sdc, sdj);
  EXPECT_EQ(de.Sobs, kSpecpool[0]);
  EXPECT_NEAR(de.jack1, kSpecpool[1], 1e-12);
  const double Q1 = (de.jack1 - de.Sobs) * 20 / 19;
  EXPECT_NEAR(sdj * sdj, kSpecpool[2] * kSpecpool[2] - 19.0 / 20 * (Q1 * Q1 - Q1) / 20, 1e-12);
  EXPECT_NEAR(de.jack2, kSpecpool[3], 1e-12);
  EXPECT_NEAR(de.boot, kSpecpool[4], 1e-12);

  // The replicates: means near the estimates, and an empty selection is refused.
  setrandomseed(-2);
  quadrat::Result r;
  QString message;
  ASSERT_TRUE(quadrat::compute(dune, 30, 20, r, message));
  for (int k = 0; k < 4; ++k) {
    EXPECT_GE(r.mean[k], de.Sobs - 10) << k;
    EXPECT_GT(r.sd[k], 0) << k;
  }
  EXPECT_TRUE(quadrat::report(r).contains("<b>Jackknife 2:</b><ind x=\"100\">33.8447<ind x=\"200\">NA<br>"));
  EXPECT_FALSE(quadrat::compute(sheet({{0, -1}, {0, 0}}), 2, 2, r, message));
  EXPECT_EQ(message, "No taxon is present in the selection");
  EXPECT_EQ(quadrat::check(sheet({{0, -1}, {0, 0}}), 2, 2), message);
  EXPECT_TRUE(quadrat::check(dune, 30, 20).isEmpty());
  // A stop: no result and no message, and what out held stays.
  const quadrat::Result before = r;
  int calls = 0;
  EXPECT_FALSE(quadrat::compute(dune, 30, 20, r, message, [&](double f) {
    EXPECT_LT(f, 1);
    return ++calls < 100;
  }));
  EXPECT_EQ(calls, 100);
  EXPECT_TRUE(message.isEmpty());
  EXPECT_EQ(r.mean[0], before.mean[0]);
}

TEST(BetaDiversity, PairsMatchBetadiverAndEdgeCases)
{
  const TarrayDD dune = sheet(kDune);
  // betadiver's order: w, c, t, me, -2, -3, I; ours by index.
  const int ours[] = {0, 2, 4, 5, 6, 7, 3};
  std::size_t pair = 0;
  for (int i = 1; i <= 20; ++i)
    for (int j = i + 1; j <= 20; ++j, ++pair) {
      double v[betadiv::numindices];
      ASSERT_TRUE(betadiv::indices(dune, 30, {i, j}, v));
      for (int k = 0; k < 7; ++k) {
        // Routledge's index here takes base-10 logarithms.
        const double want = kBetadiver[static_cast<std::size_t>(k)][pair] / (k == 6 ? std::log(10.0) : 1.0);
        EXPECT_NEAR(v[ours[k]], want, 1e-12) << i << "-" << j << " index " << k;
      }
      // Harrison's is Whittaker's over one less than the samples: Whittaker's for a pair.
      EXPECT_NEAR(v[1], kBetadiver[0][pair], 1e-12) << i << "-" << j << " Harrison";
    }
  double v[betadiv::numindices];
  // Two identical samples: no turnover.
  ASSERT_TRUE(betadiv::indices(sheet({{1, 2, 0}, {3, 1, 0}}), 3, {1, 2}, v));
  for (int k : {0, 2, 3, 4, 6, 7}) EXPECT_NEAR(v[k], 0, 1e-15) << k;
  // Two samples without a shared taxon, two taxa each.
  ASSERT_TRUE(betadiv::indices(sheet({{1, 1, 0, 0}, {0, 0, 1, 1}}), 4, {1, 2}, v));
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(v[4], 1);
  EXPECT_EQ(v[7], 0.5);
  // No presence at all is refused; missing cells are absences.
  EXPECT_FALSE(betadiv::indices(sheet({{0, MISSING_VALUE}, {0, 0}}), 2, {1, 2}, v));
}

// The pairwise grid counts shared taxa by bits: the same indices to the bit as a pass over the
// taxa, across word boundaries, with missing, negative and empty samples.
TEST(BetaDiversity, PairsByBitsEqualPairsByTaxa)
{
  seedPlatformRandom(5);
  for (const int taxa : {1, 63, 64, 65, 130}) {
    const int samples = 6;
    TarrayDD d = newmatrix(taxa, samples);
    for (int t = 1; t <= taxa; ++t)
      for (int s = 1; s <= samples - 1; ++s) {
        const int draw = platformRandomInt(5);
        d[t][s] = draw == 0 ? MISSING_VALUE : draw == 1 ? -1.0 : draw == 2 ? 0.0 : draw;
      }
    const betadiv::Presences p = betadiv::presences(d, taxa, samples);
    for (int i = 1; i <= samples; ++i)
      for (int j = 1; j < i; ++j) {
        double byTaxa[betadiv::numindices], byBits[betadiv::numindices];
        const bool ok = betadiv::indices(d, taxa, {i, j}, byTaxa);
        ASSERT_EQ(betadiv::pairindices(p, i, j, byBits), ok) << taxa << ": " << i << "-" << j;
        if (!ok) continue;
        for (int k = 0; k < betadiv::numindices; ++k)
          EXPECT_EQ(std::bit_cast<std::uint64_t>(byBits[k]), std::bit_cast<std::uint64_t>(byTaxa[k]))
              << taxa << ": " << i << "-" << j << " index " << k;
      }
  }
}

TEST(DiversityPermutation, IndicesOfTheWorkedSample)
{
  const divcompare::Values v = divcompare::indices({10, 5, 3, 1, 1}, false);
  const double want[] = {0, 5, 20, 0.34, 1.2772884, 0.7174, 0.66, 1.118, 1.335, 0.7936, 2.14, 0.5};
  for (int row = 1; row <= 11; ++row) EXPECT_NEAR(v[static_cast<std::size_t>(row)], want[row], 5e-4 * want[row]) << row;
  // Unbiased: D for sampling without replacement; H with the Miller-Madow term added, so 1.377
  // where the uncorrected subtraction gave 1.177.
  const divcompare::Values u = divcompare::indices({10, 5, 3, 1, 1}, true);
  EXPECT_NEAR(u[3], 0.30526, 1e-5);
  EXPECT_NEAR(u[4], 1.2772884 + 4.0 / 40, 1e-6);
  EXPECT_NEAR(u[6], 1 - 0.30526, 1e-5);
  // All singletons: Fisher's alpha has no root; one individual: the unbiased D is undefined.
  EXPECT_TRUE(ismissing(divcompare::indices({1, 1, 1}, false)[10]));
  EXPECT_TRUE(ismissing(divcompare::indices({1, 0}, true)[3]));
}

TEST(DiversityPermutation, PValuesAndRefusalsOfTheTable)
{
  seedPlatformRandom(3);
  // The same sample twice: every replicate differs at least as much.
  const TarrayD a = vec({10, 5, 3, 1, 1, 0, 4}), b = vec({10, 5, 3, 1, 1, 0, 4});
  divcompare::Result same = divcompare::compute(a, a, false, 999);
  ASSERT_TRUE(same.tested);
  for (int row : {1, 3, 4, 5, 6, 11}) EXPECT_EQ(same.p[static_cast<std::size_t>(row)], 1) << row;
  EXPECT_TRUE(ismissing(same.p[2]));
  // A rich, even sample against one dominated by a single taxon: Shannon and Simpson differ.
  const divcompare::Result diff = divcompare::compute(vec({20, 20, 20, 20, 20, 20}), vec({115, 1, 1, 1, 1, 1}), false, 999);
  ASSERT_TRUE(diff.tested);
  EXPECT_LT(diff.p[4], 0.01);
  EXPECT_LT(diff.p[3], 0.01);
  for (int row = 1; row <= 11; ++row)
    if (!ismissing(diff.p[static_cast<std::size_t>(row)])) {
      EXPECT_GE(diff.p[static_cast<std::size_t>(row)], 1.0 / 1000) << row;
      EXPECT_LE(diff.p[static_cast<std::size_t>(row)], 1) << row;
    }
  // Asked every 100 replicates with the share done; a stop ends the test without p values.
  std::vector<double> asked;
  divcompare::compute(a, b, false, 999, [&](double done) {
    asked.push_back(done);
    return true;
  });
  EXPECT_EQ(asked.size(), 10u);
  EXPECT_EQ(asked.front(), 0);
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
  const divcompare::Result stopped = divcompare::compute(a, b, false, 999, [&](double done) { return done < 0.5; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.tested);
  // Errors of the random table: no p values, the reason kept.
  const divcompare::Result big = divcompare::compute(vec({20000, 5}), vec({15000, 1}), false, 99);
  EXPECT_FALSE(big.tested);
  EXPECT_EQ(big.failure, "Error in permutation, N>30000");
  // Counts beyond 32 bits: the same refusal, the indices from the true totals.
  const divcompare::Result huge = divcompare::compute(vec({3e9, 5}), vec({-3e9, 1e300}), false, 99);
  EXPECT_FALSE(huge.tested);
  EXPECT_EQ(huge.failure, "Error in permutation, N>30000");
  EXPECT_EQ(huge.v1[2], 3000000005.0);
  EXPECT_EQ(huge.v2[2], 1e300 - 3e9);
  const divcompare::Result one = divcompare::compute(vec({5, 0}), vec({3, 0}), false, 99);
  EXPECT_EQ(one.failure, "Error 1 in permutation");
  EXPECT_TRUE(ismissing(one.p[1]));
}

TEST(DiversityTTest, HutchesonByHandAndZeroVariance)
{
  const std::vector<double> x{10, 5, 3, 1, 1}, y{4, 4, 4, 0, 8};
  const divttest::Sample a = divttest::indices(x), b = divttest::indices(y);
  // By hand for x: N = 20.
  double A = 0, B = 0;
  for (double v : x) {
    A += v * std::log(v) * std::log(v);
    B += v * std::log(v);
  }
  EXPECT_NEAR(a.varH, (A - B * B / 20) / 400 + 4.0 / 800, 1e-15);
  EXPECT_NEAR(a.D, 0.34, 1e-15);
  const double Q2 = 0.34, Q3 = (1000 + 125 + 27 + 1 + 1) / 8000.0;
  EXPECT_NEAR(a.varD, (4 * 20 * 19 * 18 * Q3 + 2 * 380 * Q2 - 2 * 380 * 37 * Q2 * Q2) / (380.0 * 380), 1e-15);
  // The zero of y enters D but not H.
  EXPECT_NEAR(b.H, -(3 * 0.2 * std::log(0.2) + 0.4 * std::log(0.4)), 1e-15);
  const divttest::Test t = divttest::ttest(a.H, a.varH, a.N, b.H, b.varH, b.N);
  ASSERT_TRUE(t.made);
  const double tt = (a.H - b.H) / std::sqrt(a.varH + b.varH);
  const double df = std::pow(a.varH + b.varH, 2) / (a.varH * a.varH / 20 + b.varH * b.varH / 20);
  EXPECT_NEAR(t.t, tt, 1e-14);
  EXPECT_NEAR(t.df, df, 1e-10);
  EXPECT_NEAR(t.p, incompletebeta(df / 2, 0.5, df / (df + tt * tt)), 1e-14);
  // Identical samples: t = 0, p = 1. Single taxa: no variance, both tests fail.
  const divttest::Test same = divttest::ttest(a.H, a.varH, a.N, a.H, a.varH, a.N);
  EXPECT_EQ(same.t, 0);
  EXPECT_NEAR(same.p, 1, 1e-14);
  const QString r = divttest::report("p", "q", divttest::indices({0, 7, 0}), divttest::indices({3, 0, 0}));
  EXPECT_EQ(r.count("t test failed due to zero variance"), 2);
  EXPECT_TRUE(r.endsWith("<br>") && !r.endsWith("<br><br>"));
  // Refusals.
  EXPECT_EQ(divttest::check({1, 2}, {1, 2, 3}), "At least three values must be given");
  EXPECT_EQ(divttest::check({1, -2, 3}, {1, 2, 3}), "Negative values are not allowed");
  EXPECT_EQ(divttest::check({0, 0, 0}, {1, 2, 3}), "A column sums to zero");
}

TEST(DiversityProfiles, HillNumbersMatchRenyiAndTheBootstrapBracketsThem)
{
  const std::vector<double> w{10, 5, 3, 1, 1};
  EXPECT_NEAR(divfamily::hill(w.data(), 5, 20, 0), 5, 1e-12);
  EXPECT_NEAR(divfamily::hill(w.data(), 5, 20, 1), 3.5869, 5e-5);
  EXPECT_NEAR(divfamily::hill(w.data(), 5, 20, 2), 2.9412, 5e-5);
  EXPECT_NEAR(divfamily::hill(w.data(), 5, 20, 3.96), 2.4683, 5e-5);
  const TarrayDD d = sheet({kDune[0], kDune[1], kDune[2]});
  divfamily::Profiles p = divfamily::compute(d, 30, 3);
  for (int i = 1; i <= 3; ++i)
    for (int l = 1; l <= divfamily::orders; ++l)
      EXPECT_NEAR(p.dxy[l][i], kHill[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(l - 1)], 1e-12) << i << " " << l;
  seedPlatformRandom(8);
  divfamily::bootstrap(d, 30, 3, p);
  ASSERT_TRUE(p.haveboot);
  for (int l : {1, 26, 100}) {
    EXPECT_LE(p.lo[l][1], p.dxy[l][1] + 1e-9);
    EXPECT_LE(p.lo[l][1], p.hi[l][1]);
  }
  // Fractional cells keep their shares: three taxa of 0.4 and one of 2.8 (4 draws). Drawing by
  // whole cumulative counts would give every draw to the last taxon, so every profile would be 1.
  const TarrayDD frac = sheet({{0.4, 0.4, 0.4, 2.8}});
  divfamily::Profiles f = divfamily::compute(frac, 4, 1);
  divfamily::bootstrap(frac, 4, 1, f);
  EXPECT_GE(f.hi[1][1], 2);
  EXPECT_EQ(divfamily::check(sheet({{0, 0}, {1, 2}}), 2, 2), "A sample has no individuals");
  // Counts beyond 32 bits: a replicate costs what a small one does, and the limits lie close
  // around the profile; beyond 2^53 the counts are refused.
  const TarrayDD big = sheet({{3e9, 1e9, 5e8, 25}});
  divfamily::Profiles g = divfamily::compute(big, 4, 1);
  ASSERT_TRUE(divfamily::check(big, 4, 1).isEmpty());
  ASSERT_TRUE(divfamily::bootstrap(big, 4, 1, g));
  for (int l : {1, 26, 100}) {
    EXPECT_LE(g.lo[l][1], g.hi[l][1]);
    EXPECT_NEAR(g.lo[l][1], g.dxy[l][1], 1e-3 * g.dxy[l][1]) << l;
    EXPECT_NEAR(g.hi[l][1], g.dxy[l][1], 1e-3 * g.dxy[l][1]) << l;
  }
  EXPECT_EQ(divfamily::check(sheet({{1e16, 1}}), 2, 1),
            "Counts too large: a column may hold at most 9007199254740992 individuals");
  // Cancelled: no limits, the profiles as they were.
  divfamily::Profiles c = divfamily::compute(d, 30, 3);
  EXPECT_FALSE(divfamily::bootstrap(d, 30, 3, c, {}, [] { return true; }));
  EXPECT_FALSE(c.haveboot);
  EXPECT_TRUE(c.lo.empty());
}

} // namespace
