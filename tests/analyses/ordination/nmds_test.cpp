// Non-metric scaling: the permutation sort and its fast path, the target rank intervals, the
// ends of a run, the principal-coordinates start and a run from it against vegan::monoMDS on the
// dune data, and the whole computation (repeatable when seeded, rotated, oriented).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "ScriptedDialogs.h"
#include "analyses/ordination/nmds.h"
#include "numerics/descriptive.h"
#include "numerics/distances.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"

#include "ordination/nmds.inc"
#include "ordination/pco.inc"

namespace {

TarrayD onebased(const std::vector<double>& v)
{
  TarrayD x = newvector(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), x.begin() + 1);
  return x;
}

bool ascending(const TarrayD& x, const TarrayI& perm, int n)
{
  std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    if (perm[i] < 1 || perm[i] > n || seen[static_cast<std::size_t>(perm[i])]++) return false;
    if (i > 1 && x[perm[i - 1]] > x[perm[i]]) return false;
  }
  return true;
}

TEST(NmdsSort, SpsortOrdersAndTheFastPathGivesTheSamePermutation)
{
  std::mt19937 gen(5);
  std::vector<std::vector<double>> cases = {{3}, {2, 1}, {1, 1}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, {2, 2, 2, 2, 2, 2, 2}};
  for (int n : {50, 1000, 20000}) {
    std::vector<double> distinct(static_cast<std::size_t>(n)), tied(static_cast<std::size_t>(n));
    std::uniform_real_distribution<double> u(0, 2);
    std::uniform_int_distribution<int> small(0, 9);
    for (auto& x : distinct) x = u(gen);
    for (auto& x : tied) x = small(gen) * 0.25;
    cases.push_back(distinct);
    cases.push_back(tied);
  }
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.size());
    SCOPED_TRACE(n);
    TarrayD x = onebased(c);
    TarrayI spsort = newivector(n);
    int ier = -1;
    nmds::SPSORT(x, n, spsort, 1, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_TRUE(ascending(x, spsort, n));
    EXPECT_EQ(x, onebased(c)) << "KFLAG 1 leaves the values";
    // The fast path from nothing and from a stale permutation.
    TarrayI fast = newivector(n);
    nmds::sortpermutation(x, n, fast);
    EXPECT_EQ(fast, spsort);
    TarrayI stale = spsort;
    std::reverse(stale.begin() + 1, stale.end());
    nmds::sortpermutation(x, n, stale);
    EXPECT_EQ(stale, spsort);
    // KFLAG 2 sorts the values as well.
    TarrayI perm2 = newivector(n);
    nmds::SPSORT(x, n, perm2, 2, ier);
    EXPECT_EQ(perm2, spsort);
    EXPECT_TRUE(std::is_sorted(x.begin() + 1, x.end()));
  }
  TarrayD x = onebased({1, 2});
  TarrayI p = newivector(2);
  int ier = 0;
  nmds::SPSORT(x, 0, p, 1, ier);
  EXPECT_EQ(ier, 1);
  nmds::SPSORT(x, 2, p, 3, ier);
  EXPECT_EQ(ier, 2);
}

TEST(NmdsRun, TiedDissimilaritiesShareTheirRankInterval)
{
  // Pairs in pair order: (0,1) 1, (0,2) 2, (0,3) 2, (1,2) 3, (1,3) 2, (2,3) 5.
  TarrayDD carr = newmatrix(4, 4);
  const double upper[4][4] = {{0, 1, 2, 2}, {0, 0, 3, 2}, {0, 0, 0, 5}, {0, 0, 0, 0}};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) carr[i + 1][j + 1] = carr[j + 1][i + 1] = upper[i][j];
  const nmds::Targets t = nmds::prep(carr, 4);
  ASSERT_EQ(t.P, 6);
  const int lo[] = {0, 1, 2, 2, 5, 2, 6}, hi[] = {0, 1, 4, 4, 5, 4, 6};
  for (int u = 1; u <= 6; ++u) {
    EXPECT_EQ(t.lo[static_cast<std::size_t>(u)], lo[u]) << u;
    EXPECT_EQ(t.hi[static_cast<std::size_t>(u)], hi[u]) << u;
  }
  EXPECT_EQ(t.pj[5], 1);
  EXPECT_EQ(t.pk[5], 3);
}

double norm(const nmds::Config& c)
{
  double s = 0;
  for (const auto& dim : c)
    for (double x : dim) s += x * x;
  return std::sqrt(s);
}

TEST(NmdsRun, RunsThatHaveNothingToMoveStopAfterOneIteration)
{
  // All dissimilarities equal: every pair's interval is [1, P].
  TarrayDD equal = newmatrix(5, 5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) equal[i][j] = i == j ? 0 : 1;
  const nmds::Config start = {{0, 1, 2, 3, 7}, {1, 0, 4, 1, 2}};
  nmds::Run r = nmds::mds(nmds::prep(equal, 5), start);
  EXPECT_EQ(r.iterations, 1);
  // Centred and scaled, then left: the start's coordinates less their means, over their norm.
  nmds::Config centred = start;
  for (auto& dim : centred) {
    double mean = 0;
    for (double x : dim) mean += x / 5;
    for (double& x : dim) x -= mean;
  }
  const double size = norm(centred);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(r.rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                  centred[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] / size, 1e-15);
  EXPECT_FALSE(r.coincide);

  // Two points: one pair, ranks 1 and 1, stress 0.
  TarrayDD two = newmatrix(2, 2);
  two[1][2] = two[2][1] = 3;
  r = nmds::mds(nmds::prep(two, 2), {{0, 1}, {0, 1}});
  EXPECT_EQ(r.iterations, 1);
  EXPECT_EQ(r.stress, 0);
  ASSERT_EQ(r.target.size(), 2u);
  EXPECT_EQ(r.target[1], 1);

  // A start whose distances already rank like the dissimilarities.
  const nmds::Config line = {{0, 1, 3, 7}, {0, 0, 0, 0}};
  TarrayDD d = newmatrix(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) d[i + 1][j + 1] = std::fabs(line[0][static_cast<std::size_t>(i)] - line[0][static_cast<std::size_t>(j)]);
  r = nmds::mds(nmds::prep(d, 4), line);
  EXPECT_EQ(r.iterations, 1);
  EXPECT_EQ(r.stress, 0);

  // Coinciding points are reported and left as they are.
  r = nmds::mds(nmds::prep(two, 2), {{0.5, 0.5}, {0.5, 0.5}});
  EXPECT_TRUE(r.coincide);
  EXPECT_EQ(r.iterations, 1);
}

// One run as a plain loop: every point's move summed pair by pair from the previous
// configuration, the pairs ranked by SPSORT itself.
nmds::Run plainrun(const nmds::Targets& t, nmds::Config rval)
{
  const int M = t.M, P = t.P, D = static_cast<int>(rval.size());
  nmds::Run run;
  TarrayD d = newvector(P);
  TarrayI iperm = newivector(P);
  std::vector<std::vector<double>> dist(static_cast<std::size_t>(M), std::vector<double>(static_cast<std::size_t>(M))),
      rf = dist;
  const double step = 1.0 / (static_cast<double>(M) * M * M);
  for (int iteration = 1; iteration <= 500; ++iteration) {
    run.iterations = iteration;
    double norm = 0;
    for (auto& dim : rval) {
      double mean = 0;
      for (double v : dim) mean += v;
      mean /= M;
      for (double& v : dim) {
        v -= mean;
        norm += v * v;
      }
    }
    norm = std::sqrt(norm);
    if (norm == 0) {
      run.coincide = true;
      norm = 1;
    }
    for (auto& dim : rval)
      for (double& v : dim) v /= norm;
    const nmds::Config previous = rval;
    for (int i = 0; i < M; ++i)
      for (int j = 0; j < M; ++j) {
        double s = 0;
        for (int k = 0; k < D; ++k) {
          const double dx = previous[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] - previous[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
          s += dx * dx;
        }
        dist[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = std::sqrt(s);
      }
    for (int u = 1; u <= P; ++u) d[u] = dist[static_cast<std::size_t>(t.pj[static_cast<std::size_t>(u)])][static_cast<std::size_t>(t.pk[static_cast<std::size_t>(u)])];
    int ier = 0;
    nmds::SPSORT(d, P, iperm, 1, ier);
    for (int i = 1; i <= P; ++i) {
      const auto u = static_cast<std::size_t>(iperm[i]);
      const int lo = t.lo[u], hi = t.hi[u];
      const int r = i < lo ? lo - i : i > hi ? hi - i : 0;
      rf[static_cast<std::size_t>(t.pj[u])][static_cast<std::size_t>(t.pk[u])] = r;
      rf[static_cast<std::size_t>(t.pk[u])][static_cast<std::size_t>(t.pj[u])] = r;
    }
    double S = 0;
    for (int p = 0; p < M; ++p) {
      const auto pp = static_cast<std::size_t>(p);
      std::vector<double> move(static_cast<std::size_t>(D), 0.0);
      for (int i = 0; i < M; ++i) {
        const auto ii = static_cast<std::size_t>(i);
        if (i == p || dist[pp][ii] == 0 || rf[pp][ii] == 0) continue;
        const double c = rf[pp][ii] * step / dist[pp][ii];
        for (int k = 0; k < D; ++k)
          move[static_cast<std::size_t>(k)] -= c * (previous[static_cast<std::size_t>(k)][ii] - previous[static_cast<std::size_t>(k)][pp]);
      }
      for (int k = 0; k < D; ++k) {
        rval[static_cast<std::size_t>(k)][pp] = previous[static_cast<std::size_t>(k)][pp] + move[static_cast<std::size_t>(k)];
        S += move[static_cast<std::size_t>(k)] * move[static_cast<std::size_t>(k)];
      }
    }
    if (std::sqrt(S) / M < 5e-5) break;
  }
  run.target.assign(static_cast<std::size_t>(P) + 1, 0);
  double num = 0, den = 0;
  for (int i = 1; i <= P; ++i) {
    const int ti = t.lo[static_cast<std::size_t>(iperm[i])];
    run.target[static_cast<std::size_t>(i)] = ti;
    num += static_cast<double>(ti - i) * (ti - i);
    den += static_cast<double>(i) * i;
  }
  run.stress = den > 0 ? std::sqrt(num / den) : 0;
  run.rval = rval;
  return run;
}

TEST(NmdsRun, RunsGiveTheBitsOfThePlainLoop)
{
  // Dissimilarities of points on an integer grid in four dimensions (tied ranks), starts in two
  // or three dimensions, random or on a lattice (many equal distances, ranked by SPSORT).
  struct Case {
    int M, D;
    bool lattice;
  } cases[] = {{2, 2, false}, {7, 2, false}, {16, 2, false}, {41, 3, false}, {70, 2, true}, {113, 2, false}, {90, 3, true}};
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.M << " points, " << c.D << "D" << (c.lattice ? ", lattice start" : ""));
    TarrayDD carr = newmatrix(c.M, c.M);
    std::vector<std::array<double, 4>> pts(static_cast<std::size_t>(c.M));
    for (auto& pt : pts)
      for (double& v : pt) v = std::floor(8 * u(gen)); // integer coordinates: tied dissimilarities too
    for (int i = 0; i < c.M; ++i)
      for (int j = 0; j < c.M; ++j) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += std::pow(pts[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] - pts[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)], 2);
        carr[i + 1][j + 1] = std::sqrt(s);
      }
    nmds::Config start(static_cast<std::size_t>(c.D), std::vector<double>(static_cast<std::size_t>(c.M)));
    for (auto& dim : start)
      for (double& v : dim) v = c.lattice ? std::floor(5 * u(gen)) : u(gen);
    const nmds::Targets t = nmds::prep(carr, c.M);
    const nmds::Run fast = nmds::mds(t, start), plain = plainrun(t, start);
    EXPECT_EQ(fast.iterations, plain.iterations);
    EXPECT_EQ(fast.rval, plain.rval);
    EXPECT_EQ(fast.stress, plain.stress);
    EXPECT_EQ(fast.target, plain.target);
    EXPECT_EQ(fast.coincide, plain.coincide);
  }
}

// Procrustes correlation of two 2-D configurations (rotation and reflection allowed).
double procrustes(const std::vector<double>& a, const std::vector<double>& b, int n)
{
  double ma[2] = {0, 0}, mb[2] = {0, 0};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 2; ++k) {
      ma[k] += a[static_cast<std::size_t>(2 * i + k)] / n;
      mb[k] += b[static_cast<std::size_t>(2 * i + k)] / n;
    }
  double A[2][2] = {{0, 0}, {0, 0}}, saa = 0, sbb = 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 2; ++k) {
      const double x = a[static_cast<std::size_t>(2 * i + k)] - ma[k];
      saa += x * x;
      sbb += std::pow(b[static_cast<std::size_t>(2 * i + k)] - mb[k], 2);
      for (int l = 0; l < 2; ++l) A[k][l] += x * (b[static_cast<std::size_t>(2 * i + l)] - mb[l]);
    }
  const double frob = A[0][0] * A[0][0] + A[0][1] * A[0][1] + A[1][0] * A[1][0] + A[1][1] * A[1][1];
  const double det = std::fabs(A[0][0] * A[1][1] - A[0][1] * A[1][0]);
  return std::sqrt(frob + 2 * det) / std::sqrt(saa * sbb);
}

TarrayDD dunebray()
{
  TarrayDD x = newmatrix(20, 30), d;
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 30; ++j) x[i][j] = kDune[static_cast<std::size_t>((i - 1) * 30 + j - 1)];
  int err = 0;
  dist_braycurtis(x, d, 20, 30, err, true);
  return d;
}

TEST(NmdsRun, PrincipalCoordinatesStartAndItsRunAgainstMonoMDS)
{
  const TarrayDD d = dunebray();
  const nmds::Config start = nmds::pcostart(d, 20, 2);
  for (int k = 0; k < 2; ++k) {
    const double s = start[static_cast<std::size_t>(k)][0] * kNmdsStart[static_cast<std::size_t>(k)] < 0 ? -1 : 1;
    for (int i = 0; i < 20; ++i)
      EXPECT_NEAR(start[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], s * kNmdsStart[static_cast<std::size_t>(2 * i + k)], 1e-9);
  }
  const nmds::Run r = nmds::mds(nmds::prep(d, 20), start);
  std::vector<double> ours;
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 2; ++k) ours.push_back(r.rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)]);
  // The two methods settle on nearly the same picture of the meadows, and ours fits the ranks
  // of the dissimilarities as well as the peer's configuration does.
  EXPECT_GT(procrustes(ours, kNmdsPeer, 20), 0.99);
  EXPECT_LT(r.stress, kNmdsStartRankStress[0]);
  EXPECT_LT(r.stress, kNmdsPeerRankStress[0] + 0.01);
}

Tmyarray dunewithA1()
{
  Tmyarray a;
  a.numrows = 20;
  a.numcolumns = 31;
  a.arr = newmatrix(20, 31);
  for (int i = 1; i <= 20; ++i) {
    a.arr[i][1] = kDuneA1[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= 30; ++j) a.arr[i][j + 1] = kDune[static_cast<std::size_t>((i - 1) * 30 + j - 1)];
    a.rownames << QString::fromLatin1(kDuneSites[static_cast<std::size_t>(i - 1)]);
  }
  a.colnames << QStringLiteral("A1");
  for (int j = 0; j < 30; ++j) a.colnames << QString::fromLatin1(kDuneSpecies[static_cast<std::size_t>(j)]);
  for (int j = 0; j < 31; ++j) a.datatypes << QStringLiteral("-");
  a.group1nums = TarrayI(21, 1);
  a.numgroups1 = 1;
  return a;
}

int braycurtis() { return measureCaptions(MeasureList::A).indexOf(QStringLiteral("Bray-Curtis")); }

TEST(NmdsCompute, SeededComputationsRepeatAndAreRotatedAndOriented)
{
  const Tmyarray a = dunewithA1();
  nmds::Result r1, r2;
  MixedMeasures mixed;
  std::vector<int> runs;
  seedPlatformRandom(3);
  ASSERT_TRUE(nmds::compute(a, braycurtis(), 2, 1, r1, nullptr, mixed, [&](int r) { runs.push_back(r); }));
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  EXPECT_EQ(runs, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << "the caller waits on every run in turn";
  seedPlatformRandom(3);
  ASSERT_TRUE(nmds::compute(a, braycurtis(), 2, 1, r2, nullptr, mixed));
  EXPECT_EQ(r1.vec1, r2.vec1);
  EXPECT_EQ(r1.beststress, r2.beststress);
  EXPECT_EQ(r1.keptrun, r2.keptrun);
  EXPECT_LT(r1.beststress, kNmdsPeerRankStress[0] + 0.01);
  ASSERT_EQ(r1.P, 190);
  EXPECT_EQ(r1.shepvec2[190], 190);
  // Principal axes: uncorrelated, the first the wider; row 1 never above row M.
  EXPECT_NEAR(covarianceknown(r1.vec1, r1.vec2, 20), 0, 1e-12);
  EXPECT_GE(stdevknown(r1.vec1), stdevknown(r1.vec2));
  EXPECT_LE(r1.vec1[1], r1.vec1[20]);
  EXPECT_LE(r1.vec2[1], r1.vec2[20]);
  EXPECT_GT(r1.ax1r2, 0.3);
  EXPECT_LE(r1.ax1r2, 1);
  // A1 is left out of the distances and correlated with the axes.
  EXPECT_EQ(r1.envnames, QStringList{"A1"});
  TarrayD a1 = onebased(kDuneA1);
  EXPECT_NEAR(r1.envcorr1[1], covarianceknown(r1.vec1, a1, 20) / (stdevknown(r1.vec1) * stdevknown(a1)), 1e-12);
  CellGrid g;
  nmds::fillscores(g, r1, true);
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cell(1, 0), "A1");
  nmds::fillscores(g, r1, false);
  EXPECT_EQ(g.rows(), 21);
  EXPECT_EQ(g.cols(), 3);
  EXPECT_EQ(g.cell(0, 2), "Axis 2");

  // Three dimensions.
  nmds::Result r3;
  ASSERT_TRUE(nmds::compute(a, braycurtis(), 3, 1, r3, nullptr, mixed));
  EXPECT_LT(r3.beststress, r1.beststress);
  EXPECT_LE(r3.vec3[1], r3.vec3[20]);
  EXPECT_NEAR(covarianceknown(r3.vec2, r3.vec3, 20), 0, 1e-12);
}

TEST(NmdsCompute, OptionsThatCannotBeComputedAreRefused)
{
  struct Case {
    int M, N, envN, D;
    const char* text;
  } cases[] = {
      {20, 31, 0, 2, ""},
      {20, 31, 29, 2, ""},
      {20, 31, 30, 2, "At least 2 rows and 32 columns required"},
      {20, 31, -1, 2, "The number of environmental variables can not be negative"},
      {2, 5, 0, 3, "At least 3 rows required for 3D"},
      {2, 5, 0, 2, ""},
      {3, 5, 0, 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(nmds::refusal(c.M, c.N, c.envN, c.D), QString::fromLatin1(c.text)) << c.M << " " << c.envN;
}

} // namespace
