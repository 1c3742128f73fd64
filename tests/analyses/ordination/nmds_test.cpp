// Non-metric scaling: the permutation sort and its fast path, the target rank intervals, the
// ends of a run, the principal-coordinates start and a run from it against vegan::monoMDS on the
// dune data, and the whole computation (repeatable when seeded, rotated, oriented).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <numeric>
#include <random>

#include "ScriptedDialogs.h"
#include "analyses/ordination/nmds.h"
#include "analyses/ordination/pco.h"
#include "numerics/bucketsort.h"
#include "numerics/descriptive.h"
#include "numerics/distances.h"
#include "numerics/eigenleading.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "numerics/spsort.h"
#include "numerics/sysmemory.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "ordination/nmds.inc"
#include "ordination/nmds_communities.h"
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

// The input holds the dissimilarities as one triangle: every cell of the square reads back, and
// each row's values after its diagonal lie one after another, as the ranking reads them.
TEST(NmdsInput, TheTriangleReadsAsTheSquare)
{
  for (const int M : {1, 2, 7, 64}) {
    SCOPED_TRACE(M);
    TarrayDD square = newmatrix(M, M);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= i; ++j) square[i][j] = square[j][i] = i == j ? 0 : i * 1000 + j + 0.5;
    const nmds::Triangle t(square);
    ASSERT_EQ(t.size(), M);
    for (int i = 1; i <= M; ++i) {
      for (int j = 1; j <= M; ++j) ASSERT_EQ(t(i, j), square[i][j]) << i << ", " << j;
      for (int j = i + 1; j <= M; ++j) ASSERT_EQ(t.after(i)[j - i - 1], square[i][j]) << i << ", " << j;
    }
  }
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
  // Values crowded into a millionth of their range, and a crowd within a crowd (its cell taken
  // apart over its own range holds most of them in one part again), distinct or with a few ties.
  for (bool nested : {false, true})
    for (bool ties : {false, true}) {
      std::vector<double> crowd = {0, 1e6};
      if (nested) crowd.push_back(1.5);
      for (int i = 0; i < 30000; ++i) crowd.push_back(1 + 1e-9 * (i % (ties ? 20000 : 30000)) / 30000);
      std::shuffle(crowd.begin(), crowd.end(), gen);
      cases.push_back(crowd);
    }
  // Few enough to be sorted together, most of them in a millionth of the range of the others.
  std::vector<double> spread;
  for (int i = 0; i < 3000; ++i) spread.push_back(i < 10 ? 10.0 * i : 1 + 1e-9 * i / 3000);
  std::shuffle(spread.begin(), spread.end(), gen);
  cases.push_back(spread);
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.size());
    SCOPED_TRACE(n);
    TarrayD x = onebased(c);
    TarrayI spsort = newivector(n);
    int ier = -1;
    SPSORT(x, n, spsort, 1, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_TRUE(ascending(x, spsort, n));
    EXPECT_EQ(x, onebased(c)) << "KFLAG 1 leaves the values";
    // The fast path from nothing and from a stale permutation.
    TarrayI fast = newivector(n);
    sortpermutation(x, n, fast);
    EXPECT_EQ(fast, spsort);
    TarrayI stale = spsort;
    std::reverse(stale.begin() + 1, stale.end());
    sortpermutation(x, n, stale);
    EXPECT_EQ(stale, spsort);
    // KFLAG 2 sorts the values as well.
    TarrayI perm2 = newivector(n);
    SPSORT(x, n, perm2, 2, ier);
    EXPECT_EQ(perm2, spsort);
    EXPECT_TRUE(std::is_sorted(x.begin() + 1, x.end()));
  }
  TarrayD x = onebased({1, 2});
  TarrayI p = newivector(2);
  int ier = 0;
  SPSORT(x, 0, p, 1, ier);
  EXPECT_EQ(ier, 1);
  SPSORT(x, 2, p, 3, ier);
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

// One run as a plain loop: every point's move summed pair by pair, the pairs ranked by SPSORT
// itself. With control, a move that raises the stress is taken back and tried again at half the
// step, the step doubling (up to the full one) after each move that does not, from then on each
// pair pulling towards the distance at its target position (its rank image) by 1/M of the
// difference, and the run returns the configuration of lowest stress it ranked. Without, every move is at the full step,
// the run returns its last configuration, and `raised` tells whether some move raised the stress.
// It stops by the tolerance alone: the rules that carry a controlled run of many rows on while its
// stress falls, or end it once the stress has stalled, leave runs of this size as they were.
struct PlainRun {
  nmds::Run run;
  bool raised = false;
};
// Each dimension less its mean, then the whole divided by its norm, as a run renormalises every
// configuration; false, and left unscaled, where the points coincide.
bool renormed(nmds::Config& c)
{
  double norm = 0;
  for (auto& dim : c) {
    double mean = 0;
    for (double v : dim) mean += v;
    mean /= static_cast<double>(dim.size());
    for (double& v : dim) {
      v -= mean;
      norm += v * v;
    }
  }
  norm = std::sqrt(norm);
  if (norm == 0) return false;
  for (auto& dim : c)
    for (double& v : dim) v /= norm;
  return true;
}

PlainRun plainrun(const nmds::Targets& t, nmds::Config rval, bool control = true)
{
  const int M = t.M, P = t.P, D = static_cast<int>(rval.size());
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  PlainRun out;
  nmds::Run& run = out.run;
  TarrayD d = newvector(P);
  TarrayI iperm = newivector(P);
  std::vector<std::vector<double>> dist(at(M), std::vector<double>(at(M))), rf = dist;
  const double step = 1.0 / (static_cast<double>(M) * M * M);
  // The distances of a configuration ranked: the sum of the squared differences between the
  // target (lower end) and the position of each pair.
  auto ranking = [&](const nmds::Config& c) {
    for (int i = 0; i < M; ++i)
      for (int j = 0; j < M; ++j) {
        double s = 0;
        for (int k = 0; k < D; ++k) s += std::pow(c[at(k)][at(i)] - c[at(k)][at(j)], 2);
        dist[at(i)][at(j)] = std::sqrt(s);
      }
    for (int u = 1; u <= P; ++u) d[u] = dist[at(t.pj[at(u)])][at(t.pk[at(u)])];
    int ier = 0;
    SPSORT(d, P, iperm, 1, ier);
    double misfit = 0;
    for (int i = 1; i <= P; ++i) misfit += std::pow(t.lo[at(iperm[i])] - i, 2);
    return misfit;
  };
  nmds::Config accepted, move(at(D), std::vector<double>(at(M), 0.0));
  TarrayI acceptedperm;
  double acceptedmisfit = -1, factor = 1;
  bool moved = false, images = false;
  for (int iteration = 1; iteration <= 500; ++iteration) {
    run.iterations = iteration;
    if (!renormed(rval)) run.coincide = true;
    const double misfit = ranking(rval);
    moved = false;
    if (acceptedmisfit >= 0 && misfit > acceptedmisfit) out.raised = true;
    if (control && acceptedmisfit >= 0 && misfit > acceptedmisfit) {
      images = true;
      factor /= 2;
      if (factor < 1e-9) break;
    } else {
      accepted = rval;
      acceptedperm = iperm;
      acceptedmisfit = misfit;
      factor = std::min(1.0, 2 * factor);
      for (int i = 1; i <= P; ++i) {
        const auto u = at(iperm[i]);
        const int lo = t.lo[u], hi = t.hi[u];
        double& f = rf[at(t.pj[u])][at(t.pk[u])];
        if (images)
          f = (std::clamp(d[at(u)], d[iperm[lo]], d[iperm[hi]]) - d[at(u)]) * (1.0 / M);
        else
          f = (i < lo ? lo - i : i > hi ? hi - i : 0) * step;
        rf[at(t.pk[u])][at(t.pj[u])] = f;
      }
      for (int p = 0; p < M; ++p)
        for (int k = 0; k < D; ++k) {
          double sum = 0;
          for (int i = 0; i < M; ++i) {
            if (i == p || dist[at(p)][at(i)] == 0 || rf[at(p)][at(i)] == 0) continue;
            sum -= rf[at(p)][at(i)] / dist[at(p)][at(i)] * (accepted[at(k)][at(i)] - accepted[at(k)][at(p)]);
          }
          move[at(k)][at(p)] = sum;
        }
    }
    double S = 0;
    for (int p = 0; p < M; ++p)
      for (int k = 0; k < D; ++k) {
        const double m = factor * move[at(k)][at(p)];
        rval[at(k)][at(p)] = accepted[at(k)][at(p)] + m;
        S += m * m;
      }
    moved = true;
    if (std::sqrt(S) / M < 5e-5) break;
  }
  double misfit = acceptedmisfit;
  if (moved) {
    misfit = ranking(rval);
    if (misfit > acceptedmisfit) out.raised = true;
  }
  if (!moved || (control && misfit > acceptedmisfit)) {
    rval = accepted;
    iperm = acceptedperm;
    misfit = acceptedmisfit;
  }
  run.target.assign(at(P) + 1, 0);
  double squares = 0;
  for (int i = 1; i <= P; ++i) {
    run.target[at(i)] = t.lo[at(iperm[i])];
    squares += static_cast<double>(i) * i;
  }
  run.stress = squares > 0 ? std::sqrt(misfit / squares) : 0;
  run.rval = rval;
  return out;
}

// Dissimilarities of M points on an integer grid in four dimensions (tied ranks).
TarrayDD griddissimilarities(int M, std::mt19937& gen)
{
  std::uniform_real_distribution<double> u(0, 1);
  TarrayDD carr = newmatrix(M, M);
  std::vector<std::array<double, 4>> pts(static_cast<std::size_t>(M));
  for (auto& pt : pts)
    for (double& v : pt) v = std::floor(8 * u(gen));
  for (int i = 0; i < M; ++i)
    for (int j = 0; j < M; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += std::pow(pts[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] - pts[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)], 2);
      carr[i + 1][j + 1] = std::sqrt(s);
    }
  return carr;
}

void expectsamerun(const nmds::Run& fast, const nmds::Run& plain)
{
  EXPECT_EQ(fast.iterations, plain.iterations);
  EXPECT_EQ(fast.rval, plain.rval);
  EXPECT_EQ(fast.stress, plain.stress);
  EXPECT_EQ(fast.target, plain.target);
  EXPECT_EQ(fast.coincide, plain.coincide);
}

TEST(NmdsRun, RunsGiveTheBitsOfThePlainLoop)
{
  // Starts in two or three dimensions, random or on a lattice (many equal distances, ranked by
  // SPSORT).
  struct Case {
    int M, D;
    bool lattice;
  } cases[] = {{2, 2, false}, {7, 2, false}, {16, 2, false}, {41, 3, false}, {70, 2, true}, {113, 2, false}, {90, 3, true}};
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.M << " points, " << c.D << "D" << (c.lattice ? ", lattice start" : ""));
    const TarrayDD carr = griddissimilarities(c.M, gen);
    nmds::Config start(static_cast<std::size_t>(c.D), std::vector<double>(static_cast<std::size_t>(c.M)));
    for (auto& dim : start)
      for (double& v : dim) v = c.lattice ? std::floor(5 * u(gen)) : u(gen);
    const nmds::Targets t = nmds::prep(carr, c.M);
    expectsamerun(nmds::mds(t, start), plainrun(t, start).run);
  }
}

TEST(NmdsRun, DistancesOfEqualRootsAreTiesThoughTheirSquaresDiffer)
{
  // Points 2..9 at the distance of point 1 from point 0, so that after centring and scaling some
  // of their squared distances to point 0 differ from point 1's in the last place while the roots
  // are equal. Those pairs are ties, ranked in SPSORT's order, which here differs from the order
  // of the squares; no two squares are equal, so only the roots tell the ties.
  const int M = 40;
  const auto at = [](int i) { return static_cast<std::size_t>(i); };
  std::mt19937 gen(21);
  std::uniform_real_distribution<double> u(0, 1);
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 200) << "no start with such ties";
    nmds::Config start(2, std::vector<double>(at(M)));
    for (auto& dim : start)
      for (double& v : dim) v = u(gen);
    const double r = std::hypot(start[0][1] - start[0][0], start[1][1] - start[1][0]);
    for (int i = 2; i < 10; ++i) {
      const double angle = 6.283185307179586 * u(gen);
      start[0][at(i)] = start[0][0] + r * std::cos(angle);
      start[1][at(i)] = start[1][0] + r * std::sin(angle);
    }
    // The configuration the first ranking sees: centred and scaled as a run does it.
    nmds::Config c = start;
    ASSERT_TRUE(renormed(c));
    TarrayD squares = newvector(M * (M - 1) / 2), roots = squares;
    for (int j = 0, w = 1; j < M; ++j)
      for (int k = j + 1; k < M; ++k, ++w) {
        double sq = 0;
        for (const auto& dim : c) {
          const double dx = dim[at(j)] - dim[at(k)];
          sq += dx * dx;
        }
        squares[w] = sq;
        roots[w] = std::sqrt(sq);
      }
    const int P = M * (M - 1) / 2;
    TarrayI bysquare = newivector(P), byroot = newivector(P);
    int ier = 0;
    SPSORT(squares, P, bysquare, 1, ier);
    SPSORT(roots, P, byroot, 1, ier);
    bool distinct = true;
    for (int i = 2; i <= P; ++i) distinct = distinct && squares[bysquare[i - 1]] != squares[bysquare[i]];
    if (!distinct || bysquare == byroot) continue;
    SCOPED_TRACE(testing::Message() << "attempt " << attempt);
    const nmds::Targets t = nmds::prep(griddissimilarities(M, gen), M);
    expectsamerun(nmds::mds(t, start), plainrun(t, start).run);
    break;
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

// In three dimensions: the start is cmdscale's first three axes, and the run fits the ranks as
// well as monoMDS(k = 3) from that start, its distances between the meadows nearly the peer's
// (a correlation of the configurations' distances, which no rotation or reflection changes).
TEST(NmdsRun, ThreeDimensionsAgainstMonoMDS)
{
  const TarrayDD d = dunebray();
  const nmds::Config start = nmds::pcostart(d, 20, 3);
  ASSERT_EQ(start.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const double s = start[k][0] * kNmdsStart3[k] < 0 ? -1 : 1;
    for (std::size_t i = 0; i < 20; ++i) EXPECT_NEAR(start[k][i], s * kNmdsStart3[3 * i + k], 1e-9) << "axis " << k + 1;
  }
  const nmds::Run r = nmds::mds(nmds::prep(d, 20), start);
  std::vector<double> ours, peer;
  for (std::size_t i = 0; i < 20; ++i)
    for (std::size_t j = 0; j < i; ++j) {
      double a = 0, b = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        a += std::pow(r.rval[k][i] - r.rval[k][j], 2);
        b += std::pow(kNmdsPeer3[3 * i + k] - kNmdsPeer3[3 * j + k], 2);
      }
      ours.push_back(std::sqrt(a));
      peer.push_back(std::sqrt(b));
    }
  const auto mean = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()); };
  const double ma = mean(ours), mb = mean(peer);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t u = 0; u < ours.size(); ++u) {
    sab += (ours[u] - ma) * (peer[u] - mb);
    saa += (ours[u] - ma) * (ours[u] - ma);
    sbb += (peer[u] - mb) * (peer[u] - mb);
  }
  EXPECT_GT(sab / std::sqrt(saa * sbb), 0.99);
  EXPECT_LT(r.stress, kNmdsStartRankStress3[0]);
  EXPECT_LT(r.stress, kNmdsPeerRankStress3[0] + 0.01);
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

// ---------------------------------------------------------------------------------------------
// Many rows: the communities of nmds_large.R (nmds_communities.h).

// A community of 30 species on two gradients (as the "gradient" cases) of M sites.
NmdsLargeCase gradientcase(int M, int seed)
{
  NmdsLargeCase c{};
  c.M = M;
  c.seed = seed;
  return c;
}

double total(const TarrayDD& x)
{
  double s = 0;
  for (std::size_t i = 1; i < x.size(); ++i)
    for (std::size_t j = 1; j < x[i].size(); ++j) s += x[i][j];
  return s;
}

TarrayDD braydistances(const TarrayDD& x)
{
  TarrayDD d;
  int err = 0;
  dist_braycurtis(x, d, static_cast<int>(x.size()) - 1, static_cast<int>(x[1].size()) - 1, err, true);
  return d;
}

// The rank stress of a configuration by a plain sort of its distances (which must not tie).
double rankstress(const nmds::Targets& t, const nmds::Config& c)
{
  std::vector<std::pair<double, int>> d;
  for (int u = 1; u <= t.P; ++u) {
    double s = 0;
    for (const auto& dim : c)
      s += std::pow(dim[static_cast<std::size_t>(t.pj[static_cast<std::size_t>(u)])] - dim[static_cast<std::size_t>(t.pk[static_cast<std::size_t>(u)])], 2);
    d.emplace_back(std::sqrt(s), u);
  }
  std::sort(d.begin(), d.end());
  double num = 0, den = 0;
  for (int i = 1; i <= t.P; ++i) {
    num += std::pow(t.lo[static_cast<std::size_t>(d[static_cast<std::size_t>(i - 1)].second)] - i, 2);
    den += static_cast<double>(i) * i;
  }
  return std::sqrt(num / den);
}

nmds::Config configof(const nmds::Result& r)
{
  nmds::Config c = {std::vector<double>(r.vec1.begin() + 1, r.vec1.end()), std::vector<double>(r.vec2.begin() + 1, r.vec2.end())};
  if (r.D == 3) c.emplace_back(r.vec3.begin() + 1, r.vec3.end());
  return c;
}

// The input of a computation on dissimilarities, with the random starts of a seeded generator.
nmds::Input inputof(const TarrayDD& carr, int D, unsigned seed)
{
  nmds::Input in;
  in.M = static_cast<int>(carr.size()) - 1;
  in.D = D;
  in.carr = carr;
  in.env = newmatrix(in.M, 0);
  seedPlatformRandom(seed);
  for (int run = 2; run <= 11; ++run) in.starts.push_back(nmds::randomstart(in.M, D));
  return in;
}

TEST(NmdsRun, WhereTheFullStepNeverRaisesTheStressTheRunIsThePlainLoop)
{
  // Random starts of a few points, and starts near a configuration whose distances are the
  // dissimilarities: there the full step lowers the stress at every iteration often enough.
  int compared = 0;
  for (int M : {3, 4, 5, 10, 20, 50})
    for (unsigned seed = 0; seed < 20; ++seed) {
      std::mt19937 gen(seed * 100 + static_cast<unsigned>(M));
      std::uniform_real_distribution<double> u(0, 1);
      nmds::Config truth(2, std::vector<double>(static_cast<std::size_t>(M))), start = truth;
      for (auto& dim : truth)
        for (double& v : dim) v = u(gen);
      TarrayDD carr = newmatrix(M, M);
      for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j)
          carr[i + 1][j + 1] = std::hypot(truth[0][static_cast<std::size_t>(i)] - truth[0][static_cast<std::size_t>(j)],
                                          truth[1][static_cast<std::size_t>(i)] - truth[1][static_cast<std::size_t>(j)]);
      for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < static_cast<std::size_t>(M); ++i) start[k][i] = M <= 5 ? u(gen) : truth[k][i] + 0.2 * (u(gen) - 0.5);
      const nmds::Targets t = nmds::prep(carr, M);
      const PlainRun plain = plainrun(t, start, false);
      if (plain.raised) continue;
      SCOPED_TRACE(testing::Message() << M << " points, seed " << seed);
      ++compared;
      expectsamerun(nmds::mds(t, start), plain.run);
    }
  EXPECT_GT(compared, 40);
}

TEST(NmdsRun, NoRunReturnsAConfigurationWorseThanTheBestItRanked)
{
  // Communities of 30 to 250 sites from random and principal-coordinates starts; from about 200
  // points on, the full step overshoots.
  struct Case {
    int M, D;
    bool pco;
    unsigned seed;
  } cases[] = {{30, 2, false, 1}, {30, 3, true, 2}, {120, 2, true, 3}, {120, 3, false, 4}, {250, 2, true, 5}, {250, 2, false, 6}};
  bool overshoots = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.M << " points, " << c.D << "D, seed " << c.seed << (c.pco ? ", principal coordinates" : ""));
    const TarrayDD carr = braydistances(community(gradientcase(c.M, static_cast<int>(c.seed))));
    const nmds::Targets t = nmds::prep(carr, c.M);
    seedPlatformRandom(c.seed);
    const nmds::Config start = c.pco ? nmds::pcostart(carr, c.M, c.D) : nmds::randomstart(c.M, c.D);
    std::vector<double> ranked;
    const nmds::Run r = nmds::mds(t, start, [&](const nmds::Config& x) {
      ranked.push_back(rankstress(t, x));
      return true;
    });
    ASSERT_FALSE(ranked.empty());
    // The stress describes the configuration returned, and no configuration ranked was better.
    EXPECT_DOUBLE_EQ(r.stress, rankstress(t, r.rval));
    EXPECT_LE(r.stress, *std::min_element(ranked.begin(), ranked.end()));
    EXPECT_LT(r.stress, ranked.front());
    for (std::size_t i = 1; i < ranked.size(); ++i)
      if (ranked[i] > *std::min_element(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(i))) overshoots = true;
  }
  EXPECT_TRUE(overshoots) << "some move raised the stress and was taken back";
}

// A principal-coordinates start that can not be computed (here the decomposition meets an
// undefined entry on the diagonal, which the ranks never read) is not taken as a start of
// coinciding points: the first run starts at random, from the start drawn for it, and the
// computation says so once.
TEST(NmdsRun, AFailedPrincipalCoordinatesStartGivesWayToARandomOne)
{
  TarrayDD d = dunebray();
  d[1][1] = std::nan("");
  scripted().clear();
  bool failed = false;
  EXPECT_TRUE(nmds::pcostart(d, 20, 2, {}, &failed).empty());
  EXPECT_TRUE(failed);
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << "the start says nothing itself";

  nmds::Input in = inputof(d, 2, 4);
  in.fallback = nmds::randomstart(20, 2);
  nmds::Result r;
  ASSERT_TRUE(nmds::solve(in, r));
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"The principal coordinates of the distances could not be computed: the first run started at random"});
  EXPECT_EQ(r.coincided, 0);
  EXPECT_TRUE(std::isfinite(r.beststress));
  // Run 1 is the run from the fallback start, so the same input with that start as a random run
  // gives its stress.
  TarrayDD again = d;
  again[1][1] = 0;
  nmds::Run first = nmds::mds(nmds::prep(again, 20), in.fallback);
  EXPECT_LE(r.beststress, first.stress);
}

TEST(NmdsLarge, PrincipalCoordinatesStartOfManyRowsHoldsTheLeadingAxes)
{
  // Past a thousand rows the start comes from a Lanczos iteration: each axis x_k is an
  // eigenvector of the Gower-centred -0.5 d^2 with eigenvalue |x_k|^2, the largest ones.
  const int M = 1001;
  const TarrayDD d = braydistances(community(gradientcase(M, 77)));
  const nmds::Config start = nmds::pcostart(d, M, 3);
  TarrayDD A = newmatrix(M, M);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) A[i][j] = -0.5 * d[i][j] * d[i][j];
  pco::transform(A, M);
  TarrayDD a = A, v;
  TarrayD values;
  ASSERT_TRUE(eigenleading(a, M, 3, values, v));
  for (std::size_t k = 0; k < 3; ++k) {
    double squares = 0;
    for (double x : start[k]) squares += x * x;
    EXPECT_NEAR(squares, values[static_cast<int>(k) + 1], 1e-9 * values[1]);
    for (int i = 1; i <= M; i += 97) {
      double s = 0;
      for (int j = 1; j <= M; ++j) s += A[i][j] * start[k][static_cast<std::size_t>(j - 1)];
      EXPECT_NEAR(s, squares * start[k][static_cast<std::size_t>(i - 1)], 1e-8 * values[1]);
    }
  }
  EXPECT_TRUE(nmds::pcostart(d, M, 2, [] { return true; }).empty());
}

TEST(NmdsLarge, TablesAndStressMeasureAreThePeers)
{
  for (const NmdsLargeCase& c : kNmdsLarge) {
    if (c.M > 500) continue;
    SCOPED_TRACE(c.name);
    const TarrayDD x = community(c);
    EXPECT_EQ(total(x), c.total);
    const TarrayDD d = braydistances(x);
    EXPECT_NEAR(stress1(d, nmds::pcostart(d, c.M, 2)), c.startstress, 1e-9 * c.startstress);
  }
}

// The peer's eleven starts: ours from principal coordinates, then its ten random starts.
nmds::Input peerinput(const NmdsLargeCase& c, const TarrayDD& d)
{
  nmds::Input in;
  in.M = c.M;
  in.D = 2;
  in.carr = d;
  in.env = newmatrix(c.M, 0);
  in.starts = peerstarts(c);
  return in;
}

// The best of the 11 starts, by the same stress-1, against monoMDS from the classical scaling
// start and against the best of monoMDS from the same eleven starts, on the cases of up to
// (thousand false) or of more than 500 rows.
void expectwithintenpercent(bool thousand)
{
  for (const NmdsLargeCase& c : kNmdsLarge) {
    if ((c.M > 500) != thousand) continue;
    SCOPED_TRACE(c.name);
    const TarrayDD d = braydistances(community(c));
    nmds::Result r;
    ASSERT_TRUE(nmds::solve(peerinput(c, d), r));
    const double ours = stress1(d, configof(r));
    EXPECT_LT(ours, 1.1 * c.peerstress);
    EXPECT_LT(ours, 1.1 * *std::min_element(std::begin(c.peerstarts), std::end(c.peerstarts)));
    EXPECT_LT(ours, c.startstress);
  }
}

TEST(NmdsLarge, BestOfElevenStartsIsWithinTenPercentOfMonoMDS)
{
  // bci250 holds two nearly equal plots whose distances to all others rank near the top: moved
  // by ranks alone, runs drove them ever further out (stress-1 2.6 times the peer's).
  expectwithintenpercent(false);
}

TEST(NmdsLarge, ThousandRowsAreWithinTenPercentOfMonoMDSToo) { expectwithintenpercent(true); }

TEST(NmdsLarge, TheShepardPlotHoldsTheTargetsOfTheKeptRun)
{
  // The runs keep no targets: the kept configuration is ranked again for the plot, which must
  // give the targets its run had, in the order of its distances.
  const int M = 300;
  const TarrayDD d = braydistances(community(gradientcase(M, 8)));
  const nmds::Input in = inputof(d, 2, 5);
  nmds::Result r;
  ASSERT_TRUE(nmds::solve(in, r));
  ASSERT_GE(r.keptrun, 1);
  const nmds::Config start = r.keptrun == 1 ? nmds::pcostart(d, M, 2) : in.starts[static_cast<std::size_t>(r.keptrun - 2)];
  const nmds::Run kept = nmds::mds(nmds::prep(d, M), start);
  EXPECT_EQ(kept.stress, r.beststress);
  ASSERT_EQ(kept.target.size(), r.shepvec1.size());
  for (int i = 1; i <= r.P; ++i) ASSERT_EQ(r.shepvec1[static_cast<std::size_t>(i)], kept.target[static_cast<std::size_t>(i)]) << i;
}

TEST(NmdsLarge, RandomStartsGoOnWhileTheStressFalls)
{
  // Each random start on 500 sites of two clean gradients ends within a tenth of monoMDS from the
  // very same start. Runs used to stop after 10 to 30 iterations, at up to twice the peer's
  // stress (five times on 1,000 sites), once their moves fell below the tolerance of the rank
  // step while the stress still fell by a tenth every few iterations.
  const NmdsLargeCase& c = kNmdsLarge[8];
  ASSERT_STREQ(c.name, "gradient80_500");
  const TarrayDD d = braydistances(community(c));
  const nmds::Targets t = nmds::prep(d, c.M);
  const std::vector<nmds::Config> starts = peerstarts(c);
  std::vector<nmds::Run> runs(starts.size());
  parallelfor(static_cast<int>(starts.size()), [&](int k) { runs[static_cast<std::size_t>(k)] = nmds::mds(t, starts[static_cast<std::size_t>(k)]); });
  for (std::size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "random start " << k + 1);
    EXPECT_LT(stress1(d, runs[k].rval), 1.1 * c.peerstarts[k + 1]);
    EXPECT_LT(runs[k].iterations, 500);
  }
}

TEST(NmdsRun, ARunAskedToStopEndsInsideItsIteration)
{
  // 1,100 points: an iteration polls every million pairs or so, and the target ranks can stop
  // too.
  const int M = 1100;
  std::mt19937 gen(4);
  std::uniform_real_distribution<double> u(0, 1);
  nmds::Config pts(2, std::vector<double>(M));
  for (auto& dim : pts)
    for (double& v : dim) v = u(gen);
  TarrayDD carr = newmatrix(M, M);
  for (int i = 0; i < M; ++i)
    for (int j = 0; j < M; ++j)
      carr[i + 1][j + 1] = std::hypot(pts[0][static_cast<std::size_t>(i)] - pts[0][static_cast<std::size_t>(j)],
                                      pts[1][static_cast<std::size_t>(i)] - pts[1][static_cast<std::size_t>(j)]);
  EXPECT_EQ(nmds::prep(carr, M, [] { return true; }).M, 0);
  const nmds::Targets t = nmds::prep(carr, M);
  ASSERT_EQ(t.M, M);
  seedPlatformRandom(3);
  const nmds::Config start = nmds::randomstart(M, 2);

  // Stopped before its first ranking is done: the start, no stress.
  int polls = 0, watched = 0;
  nmds::Run r = nmds::mds(t, start, [&](const nmds::Config&) { return ++watched > 0; }, [&] { return ++polls >= 2; });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.iterations, 1);
  EXPECT_EQ(polls, 2);
  EXPECT_TRUE(std::isnan(r.stress));
  EXPECT_TRUE(r.target.empty());

  // Stopped in its second iteration: the configuration ranked in the first, with its stress.
  nmds::Config first;
  watched = 0;
  r = nmds::mds(
      t, start,
      [&](const nmds::Config& c) {
        if (++watched == 1) first = c;
        return true;
      },
      [&] { return watched >= 2; });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.iterations, 2);
  EXPECT_EQ(r.rval, first);
  EXPECT_NEAR(r.stress, rankstress(t, first), 1e-9 * r.stress); // the check sums in floating point
}

TEST(NmdsCompute, ACancelledComputationStopsAtTheNextIteration)
{
  const TarrayDD d = braydistances(community(kNmdsLarge[1]));
  const nmds::Input in = inputof(d, 2, 1);
  for (int cancelat : {1, 40}) {
    std::atomic<int> polls{0}, after{0};
    nmds::Result r;
    EXPECT_FALSE(nmds::solve(in, r, {}, [&] {
      if (++polls <= cancelat) return false;
      ++after;
      return true;
    }));
    // Each run that was going on at the time sees it once and ends.
    EXPECT_LE(after, 11) << cancelat;
    EXPECT_EQ(r.M, 0);
  }
}

TEST(NmdsCompute, DegenerateSelectionsGiveNumbersOrOneMessage)
{
  // Rows x columns (the first column environmental), the measure, and the cell values.
  struct Case {
    const char* what;
    const char* measure;
    std::function<double(int, int)> cell;
    const char* message;
  } cases[] = {
      {"constant", "Euclidean", [](int, int) { return 3.0; }, "All points coincide"},
      {"two identical rows", "Euclidean", [](int i, int j) { return i <= 2 ? 1.0 : i * j % 7; }, ""},
      {"huge", "Euclidean", [](int i, int j) { return (i + j) % 2 ? 1e308 : -1e308; }, "Some distances are not finite numbers: the ordination can not be computed"},
      {"huge, Bray-Curtis", "Bray-Curtis", [](int i, int j) { return (i * j) % 3 ? 1e308 : 0; }, "Some distances are not finite numbers: the ordination can not be computed"},
      // Distances near 1e-200, whose squares vanish: taken scaled, the points are ordinated.
      {"squares that vanish", "Euclidean", [](int i, int j) { return 1e-200 * (i * j % 5); }, ""},
      {"tiny distances", "Euclidean", [](int i, int j) { return 1e-160 * (i * j % 5); }, ""},
      {"huge distances", "Euclidean", [](int i, int j) { return 1e153 * (i * j % 5); }, ""},
      {"empty rows, Bray-Curtis", "Bray-Curtis", [](int i, int j) { return i <= 3 ? 0.0 : (i + j) % 4; }, ""},
      {"constant environment", "Euclidean", [](int i, int j) { return j == 1 ? 5.0 : (i * j) % 5; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tmyarray a;
    a.numrows = 8;
    a.numcolumns = 4;
    a.arr = newmatrix(8, 4);
    for (int i = 1; i <= 8; ++i) {
      for (int j = 1; j <= 4; ++j) a.arr[i][j] = c.cell(i, j);
      a.rownames << QString::number(i);
    }
    a.colnames = QStringList{"E", "A", "B", "C"};
    a.datatypes = QStringList{"-", "-", "-", "-"};
    scripted().clear();
    nmds::Input in;
    MixedMeasures mixed;
    const int position = measureCaptions(MeasureList::A).indexOf(QString::fromLatin1(c.measure));
    const bool prepared = nmds::prepare(a, position, 2, 1, in, nullptr, mixed);
    nmds::Result r;
    if (prepared) {
      ASSERT_TRUE(nmds::solve(in, r));
      EXPECT_EQ(r.coincided > 0, std::string(c.message) == "All points coincide");
    } else {
      EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
      continue;
    }
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    CellGrid g;
    for (bool env : {false, true}) {
      nmds::fillscores(g, r, env);
      for (int i = 0; i < g.rows(); ++i)
        for (int j = 0; j < g.cols(); ++j) {
          const QString text = g.cell(i, j).toLower();
          EXPECT_FALSE(text.contains("nan") || text.contains("inf")) << text.toStdString();
        }
    }
    EXPECT_TRUE(std::isfinite(r.beststress));
    EXPECT_TRUE(std::isfinite(r.ax1r2) && std::isfinite(r.ax2r2));
    EXPECT_TRUE(std::isfinite(r.envcorr1[1]) && std::isfinite(r.envcorr2[1]));
  }
}

TEST(NmdsCompute, SeededComputationsRepeatAndAreRotatedAndOriented)
{
  const Tmyarray a = dunewithA1();
  nmds::Result r1, r2;
  MixedMeasures mixed;
  std::mutex lock;
  std::vector<int> percents;
  seedPlatformRandom(3);
  nmds::Input in;
  ASSERT_TRUE(nmds::prepare(a, braycurtis(), 2, 1, in, nullptr, mixed));
  ASSERT_TRUE(nmds::solve(in, r1, [&](int percent) {
    const std::lock_guard hold(lock);
    percents.push_back(percent);
  }));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(*std::max_element(percents.begin(), percents.end()), 100) << "every run counts to the end";
  seedPlatformRandom(3);
  ASSERT_TRUE(nmds::compute(a, braycurtis(), 2, 1, r2, nullptr, mixed));
  EXPECT_EQ(r1.vec1, r2.vec1);
  EXPECT_EQ(r1.beststress, r2.beststress);
  EXPECT_EQ(r1.keptrun, r2.keptrun);
  // With memory for no more than one, the runs go one after another, to the same result.
  nmds::Result r4;
  setavailablememory(1);
  const bool solved = nmds::solve(in, r4);
  setavailablememory(0);
  ASSERT_TRUE(solved);
  EXPECT_EQ(r4.vec1, r1.vec1);
  EXPECT_EQ(r4.shepvec1, r1.shepvec1);
  EXPECT_EQ(r4.beststress, r1.beststress);
  EXPECT_EQ(r4.keptrun, r1.keptrun);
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
      {65536, 5, 0, 2, ""},
      {65537, 5, 0, 3, "At most 65,536 rows can be ordinated"},
  };
  for (const Case& c : cases) EXPECT_EQ(nmds::refusal(c.M, c.N, c.envN, c.D), QString::fromLatin1(c.text)) << c.M << " " << c.envN;
}

} // namespace
