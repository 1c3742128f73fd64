// Individual rarefaction and Mao's tau against vegan (rarefy, specaccum), the expected diversities
// and the unconditional error by hand, taxonomic distinctness against taxondive, and SHE pools by
// hand, with the refusals of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "analyses/diversity/distinct.h"
#include "analyses/diversity/rarefact.h"
#include "analyses/diversity/samprarefact.h"
#include "analyses/diversity/she.h"
#include "numerics/random.h"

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

TEST(Rarefaction, ExpectedRichnessAndConditionalErrorMatchVegan)
{
  for (const RarefyCase& c : kRarefy) {
    SCOPED_TRACE(c.name);
    const int taxa = static_cast<int>(c.x.size());
    const rarefact::Curves r = rarefact::compute(sheet({c.x}), taxa, 1, true);
    ASSERT_EQ(r.step, 1);
    for (std::size_t k = 0; k < c.n.size(); ++k) {
      const int row = static_cast<int>(c.n[k]); // step 1: row k holds n = k
      ASSERT_EQ(r.nv[static_cast<std::size_t>(row)], row);
      EXPECT_NEAR(r.rfv[row][1], c.ES[k], 1e-10 * c.ES[k]) << "n = " << row;
      // A variance below 1e-6 counts as 0: vegan's round-off sd of 1e-6 at n = 1 is such a case.
      if (r.sdv[row][1] == 0)
        EXPECT_LT(c.sd[k], 1e-3) << "n = " << row;
      else
        EXPECT_NEAR(r.sdv[row][1], c.sd[k], 1e-7) << "n = " << row;
    }
    // The last size is the whole sample: the observed richness, without error.
    const int last = static_cast<int>(r.veclens[1]);
    EXPECT_NEAR(r.rfv[last][1], c.ES.back(), 1e-9);
    EXPECT_EQ(r.sdv[last][1], 0);
    // One individual: one taxon, by every index (to the log-gamma series' precision), without
    // unconditional error.
    EXPECT_NEAR(r.rfv[1][1], 1, 1e-9);
    EXPECT_NEAR(r.hrfv[1][1], 1, 1e-9);
    EXPECT_NEAR(r.drfv[1][1], 1, 1e-9);
    EXPECT_EQ(r.sdvopen[1][1], 0);
  }
}

TEST(Rarefaction, ExpectedDiversitiesAndUnconditionalErrorByHand)
{
  // Counts 2, 1, 1: the six subsamples of two are AA, AB, AC, AB, AC, BC, so F_1 = 10/6 and
  // F_2 = 1/6; a_1 = 2, a_2 = 1.
  const rarefact::Curves r = rarefact::compute(sheet({{2, 1, 1}}), 3, 1, false);
  ASSERT_EQ(r.K, 4);
  EXPECT_NEAR(r.rfv[2][1], 11.0 / 6, 1e-14);
  EXPECT_NEAR(std::log(r.hrfv[2][1]), std::log(2.0) / 2 * 10 / 6, 1e-14);
  EXPECT_NEAR(r.drfv[2][1], 24.0 / 14, 1e-14);
  const double U = 0.5 + 0.5625 - (11.0 / 6) * (11.0 / 6) / (3 + 2);
  EXPECT_NEAR(r.sdvopen[2][1], std::sqrt(U), 1e-14);
  EXPECT_EQ(rarefact::indexvalue(r, rarefact::Index::ShannonH, 2, 1), std::log(r.hrfv[2][1]));
}

TEST(Rarefaction, StepsRowsAndRefusals)
{
  struct StepCase {
    long long w;
    bool byone;
    int step;
  };
  for (const StepCase& s : {StepCase{1000, false, 1}, StepCase{1001, false, 10}, StepCase{10001, false, 100},
                            StepCase{100001, false, 1000}, StepCase{1000001, false, 10000}, StepCase{5000, true, 1}})
    EXPECT_EQ(rarefact::stepfor(s.w, s.byone), s.step) << s.w;
  // Totals 1200 (step 10) and 95: rows n = 1, 11, ..., the smaller sample stops after 9.
  std::vector<double> big(5, 240), small{50, 40, 5, 0, 0};
  const rarefact::Curves r = rarefact::compute(sheet({big, small}), 5, 2, false);
  EXPECT_EQ(r.step, 10);
  EXPECT_EQ(r.K, 120);
  EXPECT_EQ(r.veclens[2], 9);
  EXPECT_EQ(r.nv[9], 81);
  for (double bad : {1.5, -1.0, MISSING_VALUE}) {
    TarrayDD d = sheet({{1, 2, 3}});
    d[2][1] = bad;
    EXPECT_EQ(rarefact::checkcounts(d, 3, 1), bad == MISSING_VALUE ? "Missing values are not allowed in the counts: type 0 for an absent taxon"
                                                                    : "Counts must be non-negative integers")
        << bad;
  }
  EXPECT_TRUE(rarefact::checkcounts(sheet({{0, 2, 3}}), 3, 1).isEmpty());
  // Totals up to ten million individuals a sample; step by one on them asks for too many sizes
  // and computes nothing.
  EXPECT_TRUE(rarefact::checkcounts(sheet({{9999996, 4}, {3, 3}}), 2, 2).isEmpty());
  EXPECT_EQ(rarefact::checkcounts(sheet({{9999997, 4}, {3, 3}}), 2, 2),
            "A sample holds more than 10,000,000 individuals: too many for rarefaction");
  const rarefact::Curves many = rarefact::compute(sheet({{9999996, 4}, {3, 3}}), 2, 2, true);
  EXPECT_EQ(many.error, "Too many sizes for these totals: compute without step by one");
  EXPECT_EQ(many.K, 0);
  // A stop asked for at the first size leaves the curves marked incomplete.
  std::atomic<int> asked = 0;
  const rarefact::Curves stopped = rarefact::compute(sheet({big, small}), 5, 2, false, [&](double) { return ++asked <= 1; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(r.stopped);
}

TEST(MaosTau, MatchesVeganExactAccumulation)
{
  const int taxa = static_cast<int>(kDune[0].size()), H = static_cast<int>(kDune.size());
  const samprarefact::Curve c = samprarefact::compute(sheet(kDune), taxa, H);
  for (int h = 1; h <= H; ++h) EXPECT_NEAR(c.tau[h], kTauDune[static_cast<std::size_t>(h - 1)], 1e-10) << h;
  // At h = H: the observed richness, sigma = sqrt(S_obs (1 - S_obs / S~)).
  double s1 = 0, s2 = 0;
  for (int t = 0; t < taxa; ++t) {
    int k = 0;
    for (int i = 0; i < H; ++i) k += kDune[static_cast<std::size_t>(i)][static_cast<std::size_t>(t)] > 0;
    s1 += k == 1;
    s2 += k == 2;
  }
  const double Sobs = taxa; // every dune species occurs somewhere
  const double St = Sobs + (H - 1.0) * s1 * s1 / (2.0 * H * s2);
  EXPECT_NEAR(c.sigma[H], std::sqrt(Sobs * (1 - Sobs / St)), 1e-10);
  // Absences: zero, negative and missing cells; no presence at all gives zeros throughout.
  const samprarefact::Curve none = samprarefact::compute(sheet({{0, -1}, {MISSING_VALUE, 0}}), 2, 2);
  for (int h = 1; h <= 2; ++h) {
    EXPECT_EQ(none.tau[h], 0);
    EXPECT_EQ(none.sigma[h], 0);
  }
}

std::vector<TarrayI> taxon()
{
  std::vector<TarrayI> g;
  for (const std::vector<int>& level : kDuneTaxon) {
    TarrayI v = newivector(static_cast<int>(level.size()));
    for (std::size_t t = 0; t < level.size(); ++t) v[t + 1] = level[t];
    g.push_back(v);
  }
  return g;
}

TEST(Distinctness, MatchesTaxondiveWithEqualSteps)
{
  const int taxa = static_cast<int>(kDune[0].size()), sites = static_cast<int>(kDune.size());
  const TarrayDD w = distinct::weights(taxon(), taxa);
  setrandomseed(-2);
  const std::vector<distinct::Sample> s = distinct::compute(sheet(kDune), taxa, sites, w);
  for (int j = 1; j <= sites; ++j) {
    const distinct::Sample& x = s[static_cast<std::size_t>(j)];
    ASSERT_TRUE(x.computed) << j;
    EXPECT_NEAR(x.delta, kDuneDelta[static_cast<std::size_t>(j - 1)], 1e-12) << j;
    EXPECT_NEAR(x.deltastar, kDuneDeltaStar[static_cast<std::size_t>(j - 1)], 1e-12) << j;
    ASSERT_TRUE(x.haslimits);
    EXPECT_LE(x.dlo, x.dhi);
    EXPECT_LE(x.slo, x.shi);
  }
}

// The questions whether to go on draw nothing: answered yes they change no limit; a no at any
// point leaves no result.
TEST(Distinctness, StopsWhenAsked)
{
  const int taxa = static_cast<int>(kDune[0].size()), sites = static_cast<int>(kDune.size());
  const TarrayDD w = distinct::weights(taxon(), taxa);
  int calls = 0;
  EXPECT_EQ(distinct::weights(taxon(), taxa, [&](double) { return ++calls, true; }), w);
  EXPECT_GE(calls, 1);
  EXPECT_TRUE(distinct::weights(taxon(), taxa, [](double) { return false; }).empty());

  setrandomseed(-2);
  const std::vector<distinct::Sample> plain = distinct::compute(sheet(kDune), taxa, sites, w);
  std::vector<double> asked;
  setrandomseed(-2);
  const std::vector<distinct::Sample> watched = distinct::compute(sheet(kDune), taxa, sites, w, [&](double f) {
    asked.push_back(f);
    return true;
  });
  ASSERT_EQ(watched.size(), plain.size());
  for (std::size_t j = 1; j < plain.size(); ++j) {
    EXPECT_EQ(watched[j].dlo, plain[j].dlo) << j;
    EXPECT_EQ(watched[j].shi, plain[j].shi) << j;
  }
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(sites * distinct::replicates));
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
  EXPECT_LT(asked.back(), 1);
  calls = 0;
  EXPECT_TRUE(distinct::compute(sheet(kDune), taxa, sites, w, [&](double) { return ++calls < 1500; }).empty());
  EXPECT_EQ(calls, 1500);
}

TEST(Distinctness, OneGroupOwnGroupsAndSubsamplesWithOneTaxon)
{
  double d = 0, ds = 0;
  const std::vector<double> y{0, 3, 1, 2};
  TarrayI same = newivector(3), own = newivector(3);
  for (int t = 1; t <= 3; ++t) {
    same[t] = 1;
    own[t] = t;
  }
  ASSERT_TRUE(distinct::indices(distinct::weights({same}, 3), y, d, ds));
  EXPECT_EQ(ds, 1);
  EXPECT_DOUBLE_EQ(d, 11.0 / (11 + 4)); // B = 3 + 6 + 2, C = 3 + 0 + 1
  ASSERT_TRUE(distinct::indices(distinct::weights({own}, 3), y, d, ds));
  EXPECT_EQ(ds, 2);
  EXPECT_FALSE(distinct::indices(distinct::weights({own}, 3), {0, 0, 5, 0}, d, ds));

  // Sample 1 holds two individuals of two rare taxa; the pool is dominated by a third, so most
  // of its subsamples of two draw that taxon twice: they are set aside and counted.
  setrandomseed(-2);
  const std::vector<distinct::Sample> s =
      distinct::compute(sheet({{1, 1, 0}, {0, 0, 60}}), 3, 2, distinct::weights({own}, 3));
  EXPECT_TRUE(s[1].computed);
  EXPECT_GT(s[1].setaside, 800);
  EXPECT_LT(s[1].setaside, distinct::replicates);
  EXPECT_TRUE(s[1].haslimits);
  EXPECT_EQ(s[1].slo, 2);
  EXPECT_FALSE(s[2].computed); // one taxon: no values
  TarrayDD bad = sheet({{1, 2.5}});
  EXPECT_EQ(distinct::checkcounts(bad, 2, 1), "Counts must be non-negative integers");
  bad[2][1] = MISSING_VALUE;
  EXPECT_EQ(distinct::checkcounts(bad, 2, 1), "Missing values are not allowed in the counts: type 0 for an absent taxon");
}

// Counts at the window's limit of 1e8 a cell, 3.6e9 individuals pooled: subsamples are drawn
// taxon by taxon, not individual by individual, and their limits lie about the indices.
TEST(Distinctness, CountsAtTheLimit)
{
  std::vector<std::vector<double>> cells(9, std::vector<double>{1e8, 1e8, 3e7, 1e8});
  cells[0] = {1e8, 5, 0, 1e8};
  TarrayI genus = newivector(4), family = newivector(4);
  for (int t = 1; t <= 4; ++t) {
    genus[t] = t;
    family[t] = t <= 2 ? 1 : 2;
  }
  const TarrayDD data = sheet(cells);
  EXPECT_EQ(distinct::checkcounts(data, 4, 9), "");
  setrandomseed(-2);
  const std::vector<distinct::Sample> s = distinct::compute(data, 4, 9, distinct::weights({genus, family}, 4));
  ASSERT_EQ(s.size(), 10u);
  for (int j = 1; j <= 9; ++j) {
    const distinct::Sample& x = s[static_cast<std::size_t>(j)];
    ASSERT_TRUE(x.computed && x.haslimits) << j;
    EXPECT_EQ(x.setaside, 0) << j;
    // Subsamples of 1e8 or more from the pool of 3.6e9 hold nearly the pooled shares.
    EXPECT_LT(x.dhi - x.dlo, 1e-3) << j;
    EXPECT_LT(x.shi - x.slo, 1e-3) << j;
  }
}

TEST(SHE, PoolsByHandAndRefusals)
{
  she::Pools p;
  ASSERT_TRUE(she::compute(sheet({{2, 2, 0}, {0, 0, 4}, {0, 0, 0}}), 3, 3, p).isEmpty());
  EXPECT_EQ(p.nvec[1], 4);
  EXPECT_NEAR(p.hvec[1], std::log(2.0), 1e-15);
  EXPECT_NEAR(p.lnevec[1], 0, 1e-15); // equally common taxa
  EXPECT_EQ(p.nvec[2], 8);
  EXPECT_NEAR(p.hvec[2], -(0.5 * std::log(0.25) + 0.5 * std::log(0.5)), 1e-15);
  EXPECT_NEAR(p.lnsvec[2], std::log(3.0), 1e-15);
  // A later empty sample repeats the pool.
  EXPECT_EQ(p.hvec[3], p.hvec[2]);
  EXPECT_EQ(p.lnnvec[3], std::log(8.0));

  struct Refusal {
    std::vector<std::vector<double>> columns;
    const char* message;
  };
  for (const Refusal& r : {Refusal{{{0, 0}, {1, 2}}, "First column contains all zero counts"},
                           Refusal{{{1, 0}, {1, MISSING_VALUE}}, "Missing values not supported in SHE analysis"},
                           Refusal{{{1, 3}, {1, -2}}, "Negative values not supported in SHE analysis"}}) {
    she::Pools kept = p;
    EXPECT_EQ(she::compute(sheet(r.columns), 2, 2, kept), r.message);
    EXPECT_EQ(kept.n, 3); // untouched
  }
}

} // namespace
