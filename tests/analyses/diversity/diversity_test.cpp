// Alpha diversity indices against vegan, Fisher's alpha at the edges of its search interval, the
// grid of the window, and the bootstrap limits: their positions with few replicates, their
// spread against the multinomial's and the centred form around the observed values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyses/diversity/diversity.h"
#include "graphics/graphics.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "diversity/diversity.inc"

using namespace diversity;

namespace {

TarrayD positives(const std::vector<double>& counts)
{
  Tcolumn c;
  c.vec.assign(1, 0.0);
  c.vec.insert(c.vec.end(), counts.begin(), counts.end());
  return samplevector(c);
}

Results resultsof(const std::vector<std::vector<double>>& samples, bool unbiased, int B = 0,
                  BootType type = BootType::Percentiles)
{
  Results r;
  r.idx.resize(1);
  r.lim.resize(1);
  r.haslimits = B > 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    r.names.append(QStringLiteral("s%1").arg(i + 1));
    const TarrayD x = positives(samples[i]);
    r.idx.push_back(computeone(x, unbiased));
    r.lim.push_back(B > 0 ? bootstrapone(x, r.idx.back(), B, type, unbiased) : Limits{});
  }
  return r;
}

TEST(DiversityIndices, AgreeWithVegan)
{
  for (const auto& c : kDiversity) {
    SCOPED_TRACE(c.name);
    const TarrayD x = positives(c.x);
    const Indices o = computeone(x, false);
    EXPECT_EQ(o.S, c.S);
    EXPECT_EQ(o.Nt, static_cast<int>(c.N));
    EXPECT_DOUBLE_EQ(o.N, c.N);
    EXPECT_NEAR(o.D, c.D, 1e-12);
    EXPECT_NEAR(o.H, c.H, 1e-12);
    EXPECT_NEAR(o.HB, c.HB, 1e-9);
    EXPECT_NEAR(o.chao1, c.chao1, 1e-9);
    // Bisection to 5e-5 against uniroot.
    EXPECT_NEAR(o.alpha, c.alpha, 2e-4 * c.alpha);

    // Unbiased: Simpson without replacement (vegan's simpson.unb) and the Miller-Madow Shannon,
    // which adds (S - 1) / 2N.
    const Indices u = computeone(x, true);
    EXPECT_NEAR(u.D, c.Dunb, 1e-12);
    EXPECT_NEAR(u.H, c.H + (c.S - 1) / (2 * c.N), 1e-12);
    EXPECT_DOUBLE_EQ(u.HB, o.HB);
    EXPECT_DOUBLE_EQ(u.alpha, o.alpha);
  }
}

TEST(DiversityIndices, FisherAlphaWithoutRootIsNotComputable)
{
  // All singletons: S = N, alpha grows without bound.
  const Indices o = computeone(positives({1, 1, 1, 1}), false);
  EXPECT_TRUE(ismissing(o.alpha));
  EXPECT_DOUBLE_EQ(o.chao1, 4 + 4 * 3 / 2.0);
  EXPECT_EQ(cellvalue(o.alpha), QStringLiteral("not computable"));
  // A root above the interval's end of 1000.
  EXPECT_TRUE(ismissing(fisheralpha(20000, 9000)));
  EXPECT_FALSE(ismissing(fisheralpha(20000, 500)));
  const double a = fisheralpha(20000, 500);
  EXPECT_NEAR(fx(a, 20000, 500), 0, 1e-2);
}

TEST(DiversityGrid, WorkedSampleWithAndWithoutCorrection)
{
  numberSettings().decimalSeparator = '.';
  CellGrid g;
  const std::vector<double> worked{10, 5, 3, 1, 1};
  fillgrid(g, resultsof({worked}, false));
  ASSERT_EQ(g.rows(), 14);
  ASSERT_EQ(g.cols(), 4);
  const QStringList plain{"5", "20", "0.34", "0.66", "1.277", "0.7174", "1.033", "1.118", "1.335", "0.7936", "2.14", "0.5", "6"};
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(g.cell(row, 1), plain[row - 1]) << g.cell(row, 0).toStdString();
  EXPECT_EQ(g.cell(0, 2), "Lower");
  EXPECT_EQ(g.cell(2, 2), "20");
  EXPECT_EQ(g.cell(3, 2), "") << "no limits without a bootstrap";

  // The Shannon correction is added (the worked 1.177 of a subtracted term is wrong).
  fillgrid(g, resultsof({worked}, true));
  const QStringList unbiased{"5", "20", "0.3053", "0.6947", "1.377", "0.7928", "1.033", "1.118", "1.335", "0.8558", "2.14", "0.5", "6"};
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(g.cell(row, 1), unbiased[row - 1]) << g.cell(row, 0).toStdString();
}

TEST(DiversityGrid, EdgeSamples)
{
  numberSettings().decimalSeparator = '.';
  CellGrid g;
  // One taxon of one individual; non-integer counts; zero, negative and missing cells.
  fillgrid(g, resultsof({{1}, {2.5, 1.5}, {0, 10, -3, MISSING_VALUE, 5, 0, 3, 1, 1}}, false));
  ASSERT_EQ(g.cols(), 10);
  EXPECT_EQ(g.cell(0, 4), "s2");
  EXPECT_EQ(g.cell(9, 1), "0") << "Margalef with Nt <= 1";
  EXPECT_EQ(g.cell(10, 1), "") << "Equitability with S = 1";
  EXPECT_EQ(g.cell(2, 4), "3") << "Individuals sum the truncated counts";
  EXPECT_EQ(g.cell(8, 4), "1") << "Menhinick divides by the real N";
  EXPECT_EQ(g.cell(12, 4), "0.5") << "nmax 2 over N 4";
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(g.cell(row, 7), QStringList({"5", "20", "0.34", "0.66", "1.277", "0.7174", "1.033", "1.118", "1.335", "0.7936", "2.14", "0.5", "6"})[row - 1]);
}

TEST(DiversityBootstrap, LimitPositions)
{
  struct Case { int B, L, U; };
  for (const Case c : {Case{9999, 249, 9749}, Case{1000, 25, 975}, Case{40, 1, 39}, Case{39, 1, 38}, Case{2, 1, 1}, Case{1, 1, 1}}) {
    int L = 0, U = 0;
    limitpositions(c.B, L, U);
    EXPECT_EQ(L, c.L) << c.B;
    EXPECT_EQ(U, c.U) << c.B;
  }
}

TEST(DiversityBootstrap, FewReplicatesNeverUseTheEmptyEntry)
{
  setrandomseed(-2);
  const Results r = resultsof({{10, 5, 3, 1, 1}}, false, 20);
  const Limits& l = r.lim[1];
  // Every replicate holds at least one taxon: a lower limit of 0 came from the unused entry.
  EXPECT_GE(l.lo[lS], 1);
  EXPECT_GT(l.lo[lH], 0);
  EXPECT_GT(l.lo[lD], 0);
  EXPECT_FALSE(ismissing(l.lo[lAlpha]));
  EXPECT_GT(l.lo[lMenhinick], 0);
  EXPECT_LE(l.lo[lH], l.hi[lH]);
}

TEST(DiversityBootstrap, SingleTaxonGivesOneValue)
{
  for (BootType type : {BootType::Percentiles, BootType::Centered}) {
    const Results r = resultsof({{0, 12, 0}}, false, 50, type);
    const Limits& l = r.lim[1];
    EXPECT_EQ(l.lo[lS], 1);
    EXPECT_EQ(l.hi[lS], 1);
    EXPECT_DOUBLE_EQ(l.lo[lD], 1);
    EXPECT_DOUBLE_EQ(l.hi[lD], 1);
    EXPECT_DOUBLE_EQ(l.lo[lBerger], 1);
    EXPECT_DOUBLE_EQ(l.lo[lH], l.hi[lH]);
  }
}

// The percentile interval of H and D against the delta-method spread of the multinomial:
// var(H) ~ (sum p ln^2 p - H^2) / N, var(D) ~ 4 (sum p^3 - D^2) / N.
TEST(DiversityBootstrap, SpreadMatchesTheMultinomial)
{
  setrandomseed(-2);
  const auto& c = kDiversity[1]; // BCI site 1, 448 trees
  const TarrayD x = positives(c.x);
  const Indices o = computeone(x, false);
  double sl2 = 0, sp3 = 0;
  for (int j = 1; j <= highindex(x); ++j) {
    const double p = x[static_cast<std::size_t>(j)] / o.N;
    sl2 += p * std::log(p) * std::log(p);
    sp3 += p * p * p;
  }
  const double sdH = std::sqrt((sl2 - o.H * o.H) / o.N), sdD = std::sqrt(4 * (sp3 - o.D * o.D) / o.N);
  const Limits p = bootstrapone(x, o, 1999, BootType::Percentiles, false);
  // The replicates' H is biased downwards by about (S - 1) / 2N; the width is not.
  EXPECT_NEAR((p.hi[lH] - p.lo[lH]) / (2 * 1.96 * sdH), 1, 0.15);
  EXPECT_NEAR((p.hi[lD] - p.lo[lD]) / (2 * 1.96 * sdD), 1, 0.15);
  EXPECT_LT(p.lo[lS], o.S);
  EXPECT_LE(p.hi[lS], o.S);
  EXPECT_NEAR(p.lo[lSimpson], 1 - p.hi[lD], 0.1 * (p.hi[lD] - p.lo[lD]));

  const Limits q = bootstrapone(x, o, 1999, BootType::Centered, false);
  EXPECT_NEAR((q.lo[lH] + q.hi[lH]) / 2, o.H, 1e-12);
  EXPECT_NEAR((q.hi[lH] - q.lo[lH]) / (2 * 1.96 * sdH), 1, 0.15);
  EXPECT_NEAR((q.lo[lChao1] + q.hi[lChao1]) / 2, o.chao1, 1e-9);
  EXPECT_NEAR((q.lo[lAlpha] + q.hi[lAlpha]) / 2, o.alpha, 1e-9);
  EXPECT_NEAR((q.lo[lSimpson] + q.hi[lSimpson]) / 2, 1 - o.D, 1e-12);

  // Unbiased: the centred limits lie around the corrected H.
  const Indices u = computeone(x, true);
  const Limits cu = bootstrapone(x, u, 999, BootType::Centered, true);
  EXPECT_NEAR((cu.lo[lH] + cu.hi[lH]) / 2, u.H, 1e-12);
}

TEST(DiversityPlot, ErrorBarsOnlyWhereTheLimitsDiffer)
{
  setrandomseed(-2);
  // A single taxon has equal limits: no bar for it.
  const Results r = resultsof({{10, 5, 3, 1, 1}, {0, 12}, {4, 4, 2, 1}}, false, 100);
  grcontextP grc = grcreate(QImage(378, 336, QImage::Format_ARGB32), nullptr);
  auto count = [&](otype k) {
    return std::count_if(grc->grobjects.begin(), grc->grobjects.end(), [k](const auto& o) { return o->otyp == k; });
  };
  PlotOptions o;
  o.index = 4; // Shannon H
  columnsplot(grc, r, o);
  EXPECT_EQ(count(otype::Dot), 3);
  EXPECT_EQ(count(otype::Vertbarline), 2);
  EXPECT_EQ(grc->ylabeltext, "H");
  EXPECT_DOUBLE_EQ(grc->xscaleend, 4);
  o.flip = true;
  o.line = true;
  columnsplot(grc, r, o);
  EXPECT_EQ(count(otype::Horibarline), 2);
  EXPECT_EQ(count(otype::Line), 2);
  // The value axis keeps its title, drawn beside the horizontal axis.
  EXPECT_EQ(grc->ylabeltext, "H");
  EXPECT_TRUE(grc->xlabeltext.isEmpty());
  EXPECT_DOUBLE_EQ(grc->yscaleend, 4);
  o.index = 1; // Individuals: no limits
  columnsplot(grc, r, o);
  EXPECT_EQ(count(otype::Horibarline), 0);
  grfree(grc);
}

TEST(DiversityBootstrap, RepeatsFromTheSeed)
{
  const TarrayD x = positives({10, 5, 3, 1, 1});
  const Indices o = computeone(x, false);
  setrandomseed(-2);
  const Limits a = bootstrapone(x, o, 300, BootType::Percentiles, false);
  setrandomseed(-2);
  const Limits b = bootstrapone(x, o, 300, BootType::Percentiles, false);
  EXPECT_EQ(a.lo, b.lo);
  EXPECT_EQ(a.hi, b.hi);
}

// The replicates are the sequential conditional binomials of the library stream, taxon by taxon
// and replicate by replicate, whatever the number of threads that turn them into indices: S*, BP*
// and H* limits against replicates drawn one randombinomial at a time, across blocks of 1000 and
// with one taxon large enough for the other method.
TEST(DiversityBootstrap, DrawsTheLibraryStreamInOrderOnAnyThreadCount)
{
  std::vector<double> counts;
  for (int j = 1; j <= 60; ++j) counts.push_back(1 + std::floor(200.0 / j));
  const TarrayD x = positives(counts);
  const Indices o = computeone(x, false);
  const int B = 2500, S = o.S;
  setrandomseed(-2);
  std::vector<double> rs(B + 1), rbp(B + 1), rh(B + 1);
  for (int r = 1; r <= B; ++r) {
    std::int64_t drawn = 0, cmax = 0;
    double cum = 0, H = 0;
    int k = 0;
    for (int j = 1; j <= S; ++j) {
      const double p = x[static_cast<std::size_t>(j)] / o.N;
      const std::int64_t c = drawn < o.Nt ? randombinomial(o.Nt - drawn, p / (1 - cum)) : 0;
      drawn += c;
      cum += p;
      if (c <= 0) continue;
      ++k;
      cmax = std::max(cmax, c);
      const double q = c / o.N;
      H -= q * std::log(q);
    }
    rs[r] = k;
    rbp[r] = cmax / o.N;
    rh[r] = H;
  }
  const double next = randomuniform();
  for (auto* v : {&rs, &rbp, &rh}) std::sort(v->begin() + 1, v->end());
  int L = 0, U = 0;
  limitpositions(B, L, U);
  for (int threads : {1, 4}) {
    setworkerthreads(threads);
    setrandomseed(-2);
    std::vector<int> shown;
    const Limits l = bootstrapone(x, o, B, BootType::Percentiles, false, [&](int pc) { shown.push_back(pc); });
    EXPECT_EQ(randomuniform(), next) << threads;
    EXPECT_EQ(shown, (std::vector<int>{39, 79})) << threads;
    EXPECT_EQ(l.lo[lS], rs[L]);
    EXPECT_EQ(l.hi[lS], rs[U]);
    EXPECT_EQ(l.lo[lBerger], rbp[L]);
    EXPECT_EQ(l.hi[lBerger], rbp[U]);
    EXPECT_EQ(l.lo[lH], rh[L]);
    EXPECT_EQ(l.hi[lH], rh[U]);
  }
  setworkerthreads(0);
}


// The limits of fixed samples from the seed, pinned bit for bit (with the next number of the
// stream, so the draws used stay the same too): zero cells, singletons, counts large enough for
// the rejection method, a total above 2^31, a dominant taxon and a long log-series sample.
TEST(DiversityBootstrap, LimitsFromTheSeedArePinned)
{
  std::vector<double> logseries;
  for (int j = 1; j <= 120; ++j) logseries.push_back(1 + std::floor(300.0 / j));
  struct Case {
    const char* name;
    std::vector<double> counts;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"small", {0, 1, 1, 2, 5, 0, 40, 1}, 15000120328501615315ull},
      {"large", {5000, 1200, 300, 30, 1, 1, 0, 2}, 12206321006526767187ull},
      {"above 2^31", {3e9, 7, 1, 2, 1}, 1531488157931680684ull},
      {"dominant", {50, 3, 1}, 12501387077310358502ull},
      {"log series", logseries, 4511358158873873211ull},
  };
  auto mix = [](std::uint64_t h, double v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
    return h;
  };
  // One thread and all of them alike.
  for (const int threads : {1, 0}) {
    setworkerthreads(threads);
    for (const Case& c : cases) {
      const TarrayD x = positives(c.counts);
      std::uint64_t h = 14695981039346656037ull;
      for (const bool unbiased : {false, true}) {
        const Indices o = computeone(x, unbiased);
        for (const BootType type : {BootType::Percentiles, BootType::Centered}) {
          setrandomseed(-2);
          const Limits l = bootstrapone(x, o, 1999, type, unbiased);
          for (int k = 0; k < numlimits; ++k) h = mix(mix(h, l.lo[k]), l.hi[k]);
          h = mix(h, randomuniform());
        }
      }
      EXPECT_EQ(h, c.hash) << c.name << " on " << workerthreads() << " threads";
    }
  }
  setworkerthreads(0);
}

} // namespace
