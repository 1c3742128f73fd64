#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "ScriptedDialogs.h"
#include "distancetestdata.h"
#include "numerics/distances.h"
#include "numerics/hotloops.h"
#include "numerics/mixeddistance.h"
#include "numerics/random.h"

#include "numerics/distances.inc"

namespace {

using Plain = std::function<void(const TarrayDD&, TarrayDD&, int, int, int&)>;
using Five = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, const Keepgoing&);
using Six = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, bool, const Keepgoing&);

// A measure as the tests call it, without a stop: a routine without the quiet flag as it is, one
// with it through quietly.
struct Routine {
  Plain call;
  Routine(Five f) : call([f](const TarrayDD& d, TarrayDD& o, int n, int m, int& err) { f(d, o, n, m, err, {}); }) {}
  Routine(Plain f) : call(std::move(f)) {}
  void operator()(const TarrayDD& d, TarrayDD& o, int n, int m, int& err) const { call(d, o, n, m, err); }
};

Plain quietly(Six f, bool quiet = false)
{
  return [f, quiet](const TarrayDD& d, TarrayDD& o, int n, int m, int& err) { f(d, o, n, m, err, quiet, {}); };
}

TarrayDD run(const Routine& f, const std::vector<std::vector<double>>& rows, int& err)
{
  TarrayDD out;
  f(rows1(rows), out, static_cast<int>(rows.size()), columnsOf(rows), err);
  return out;
}

TarrayDD run(const Routine& f, const std::vector<std::vector<double>>& rows)
{
  int err = 0;
  TarrayDD out = run(f, rows, err);
  EXPECT_EQ(err, 0);
  return out;
}

const ExpectedMatrix& expected(const std::string& name)
{
  for (const auto& e : kExpected)
    if (name == e.name) return e;
  throw std::runtime_error("no expected matrix " + name);
}

void expectMatrix(const TarrayDD& out, const std::vector<std::vector<double>>& want, double tol, const std::string& what)
{
  const int n = static_cast<int>(want.size());
  ASSERT_EQ(static_cast<int>(out.size()), n + 1) << what;
  for (int i = 1; i <= n; ++i) {
    ASSERT_EQ(static_cast<int>(out[i].size()), n + 1) << what;
    for (int j = 1; j <= n; ++j)
      EXPECT_NEAR(out[i][j], want[i - 1][j - 1], tol * std::max(1.0, std::fabs(want[i - 1][j - 1])))
          << what << " [" << i << "][" << j << "]";
  }
}

class Distances : public ::testing::Test {
protected:
  void SetUp() override { scripted().clear(); }
};

TEST_F(Distances, AgreeWithPeersWhereTheyComputeTheSameMeasure)
{
  // Our name, the routine, the peer's matrix (see distances.py for which peer made which).
  const std::vector<std::pair<std::string, Routine>> cases = {
      {"euclidean", dist_euclidean},
      {"manhattan", dist_manhattan},
      {"braycurtis", quietly(dist_braycurtis)},
      {"cosine", quietly(dist_cosine)},
      {"chord", quietly(dist_chord)},
      {"correlation", quietly(dist_correlation)},
      {"rho", quietly(dist_rho)},
      {"horn", quietly(dist_horn)},
      {"jaccard", quietly(dist_jaccard)},
      {"dice", quietly(dist_dice)},
      {"ochiai", quietly(dist_ochiai)},
      {"kulczynski", quietly(dist_kulczynski)},
      {"simpson", quietly(dist_simpson)},
      {"gower", quietly(dist_gower)},
      {"mahalanobis", dist_mahalanobis},
      // With missing values daisy averages over the common columns, as Gower does here, and
      // stats::dist rescales Euclidean and Manhattan sums to all columns, as they do here.
      {"gowerna", quietly(dist_gower)},
      {"euclideanna", dist_euclidean},
      {"manhattanna", dist_manhattan},
      {"braycurtisna", quietly(dist_braycurtis)},   // vegan's na.rm skips pairwise too
      {"hamming", quietly(dist_hamming)},
      {"jukescantor", quietly(dist_jukescantor)},
      {"kimura", quietly(dist_kimura)},
      {"geographic", dist_geographic},
  };
  for (const auto& [name, routine] : cases) {
    const auto& e = expected(name);
    expectMatrix(run(routine, *e.data), e.d, name == "geographic" ? 1e-9 : 1e-10, name);
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// The correlation of rows far from zero and at the ends of the range: taken about the means at
// unit size, it is scipy's at unit scale to the rounding the offset leaves (rows + 1e9 took a
// covariance of raw sums and lost a tenth of the smaller distances), with gaps as without.
TEST_F(Distances, CorrelationAtAnyOriginAndScale)
{
  const auto& e = expected("correlation");
  for (const auto& [offset, scale, tol] : {std::tuple{1e9, 1.0, 1e-7}, std::tuple{1e12, 1.0, 1e-4}, std::tuple{0.0, 0x1p-1000, 1e-12},
                                           std::tuple{0.0, 1e-300, 1e-12}, std::tuple{0.0, 0x1p1000, 1e-12}}) {
    SCOPED_TRACE(testing::Message() << "rows + " << offset << ", times " << scale);
    std::vector<std::vector<double>> rows = *e.data;
    for (auto& r : rows)
      for (double& v : r) v = (v + offset) * scale;
    for (Six f : {dist_correlation, sim_correlation}) {
      const bool similarity = f == sim_correlation;
      const TarrayDD d = run(quietly(f), rows);
      for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows.size(); ++j) {
          const double want = similarity ? 1 - e.d[i][j] : e.d[i][j];
          EXPECT_NEAR(d[i + 1][j + 1], want, tol) << "[" << i + 1 << "][" << j + 1 << "]";
        }
    }
    // A gap in one row: the pairs with it over the common columns, as scipy over those columns.
    std::vector<std::vector<double>> gapped = rows;
    gapped[0][2] = MISSING_VALUE;
    std::vector<std::vector<double>> without = rows;
    for (auto& r : without) r.erase(r.begin() + 2);
    const TarrayDD g = run(quietly(dist_correlation), gapped), w = run(quietly(dist_correlation), without);
    for (std::size_t j = 2; j <= rows.size(); ++j) EXPECT_NEAR(g[1][j], w[1][j], tol) << "gap [1][" << j << "]";
  }
}

// The measures that do not depend on a row's scale give the same values for rows times different
// powers of two near the ends of the range (their sums of squares, or the product of two rows'
// sums, overflowed or vanished), with gaps too.
TEST_F(Distances, ScaleFreeMeasuresOfRowsAtAnyScale)
{
  const auto& e = expected("cosine");
  std::vector<std::vector<double>> rows = *e.data;
  rows[1][3] = MISSING_VALUE;
  std::vector<std::vector<double>> scaled = rows;
  const int powers[] = {-1000, 900, -600, 0, 700, -300};
  for (std::size_t i = 0; i < scaled.size(); ++i)
    for (double& v : scaled[i])
      if (!ismissing(v)) v = std::ldexp(v, powers[i % std::size(powers)]);
  for (const auto& [name, f] : {std::pair<const char*, Six>{"cosine", dist_cosine}, std::pair<const char*, Six>{"chord", dist_chord},
                                std::pair<const char*, Six>{"morisita", dist_morisita}, std::pair<const char*, Six>{"correlation", dist_correlation}}) {
    SCOPED_TRACE(name);
    const TarrayDD unit = run(quietly(f), rows), far = run(quietly(f), scaled);
    for (std::size_t i = 1; i <= rows.size(); ++i)
      for (std::size_t j = 1; j <= rows.size(); ++j) EXPECT_NEAR(far[i][j], unit[i][j], 1e-13) << "[" << i << "][" << j << "]";
  }
}

TEST_F(Distances, MorisitaIsTheMorisitaHornIndexAndHornIsHornsInformationIndex)
{
  // Our "Morisita" uses lambda = sum x^2 / N^2: vegan calls that "horn" (Morisita-Horn), while
  // vegan's "morisita" is the original index with x(x - 1) / N(N - 1).
  const auto& mh = expected("morisitahorn");
  const TarrayDD morisita = run(quietly(dist_morisita), *mh.data);
  expectMatrix(morisita, mh.d, 1e-10, "morisita vs vegan horn");
  const auto& original = expected("morisitavegan");
  EXPECT_GT(std::fabs(morisita[1][2] - original.d[0][1]), 0.01);
  // "Horn" is the information-theoretic overlap, not vegan's "horn".
  const TarrayDD horn = run(quietly(dist_horn), *mh.data);
  EXPECT_GT(std::fabs(horn[1][2] - mh.d[0][1]), 0.01);
}

TEST_F(Distances, MissingValuesRescaleEuclideanAndManhattanUnlikeVeganNaRm)
{
  // vegan's na.rm sums over the common columns only; we scale that sum up to all m columns.
  const auto& data = *expected("veganeuclideanna").data;
  const int n = static_cast<int>(data.size()), m = columnsOf(data);
  const TarrayDD eu = run(dist_euclidean, data);
  const TarrayDD man = run(dist_manhattan, data);
  bool anyDiffers = false;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      int common = 0;
      for (int k = 0; k < m; ++k) common += data[i - 1][k] != M && data[j - 1][k] != M;
      const double scale = static_cast<double>(m) / common;
      const double ve = expected("veganeuclideanna").d[i - 1][j - 1];
      const double vm = expected("veganmanhattanna").d[i - 1][j - 1];
      EXPECT_NEAR(eu[i][j], ve * std::sqrt(scale), 1e-10 * std::max(1.0, ve));
      EXPECT_NEAR(man[i][j], vm * scale, 1e-10 * std::max(1.0, vm));
      anyDiffers = anyDiffers || std::fabs(eu[i][j] - ve) > 1e-3;
    }
  EXPECT_TRUE(anyDiffers);
}

TEST_F(Distances, RaupCrickAgreesWithVeganSimulationScoredWithHalfTies)
{
  // vegan's r1 null model draws species with probabilities proportional to their frequencies, as
  // here; its simulated shared counts were scored like ours, (greater + ties / 2) / replicates.
  // 1000 replicates against 9999 leave a standard error below 0.016.
  setrandomseed(-2);
  const auto& e = expected("raupcrick");
  const TarrayDD out = run(quietly(dist_raupcrick), *e.data);
  expectMatrix(out, e.d, 0.05, "raupcrick");
  // vegan's raupcrick counts ties whole: row 6 holds every species, so every replicate ties
  // with it; we give 0.5 where vegan gives 1.
  const auto& vegan = expected("raupcrickvegan");
  EXPECT_EQ(out[1][6], 0.5);
  EXPECT_EQ(vegan.d[0][5], 1.0);
}

TEST_F(Distances, EdgeCasesOfTheFormulas)
{
  struct Case {
    const char* what;
    Routine routine;
    std::vector<std::vector<double>> rows;
    int i, j;
    double want;
  } cases[] = {
      {"euclidean rescaled", dist_euclidean, {{1, 2, 3, 4}, {1, M, 3, 6}}, 1, 2, std::sqrt(4.0 * 4 / 3)},
      {"manhattan rescaled", dist_manhattan, {{1, 2, 3, 4}, {1, M, 3, 6}}, 1, 2, 4.0 * 2 / 3},
      {"bray-curtis zeros", quietly(dist_braycurtis), {{0, 0}, {0, 0}}, 1, 2, 0},
      {"chord zeros", quietly(dist_chord), {{0, 0}, {0, 0}}, 1, 2, 1},
      {"cosine zeros", quietly(dist_cosine), {{0, 0}, {0, 0}}, 1, 2, 1},
      {"morisita zeros", quietly(dist_morisita), {{0, 0}, {0, 0}}, 1, 2, 1},
      {"horn zeros", quietly(dist_horn), {{0, 0}, {0, 0}}, 1, 2, 1},
      {"jaccard zeros diagonal", quietly(dist_jaccard), {{0, 0}, {1, 0}}, 1, 1, 1},
      {"simpson zeros", quietly(dist_simpson), {{0, 0}, {0, 0}}, 1, 2, 1},
      {"cosine opposite capped", quietly(dist_cosine), {{1, 0}, {-1, 0}}, 1, 2, 1},
      {"bray-curtis negative capped", quietly(dist_braycurtis), {{3, -2}, {1, 1}}, 1, 2, 1},
      {"horn proportions", quietly(dist_horn), {{0.2, 0.5, 0.3}, {0.2, 0.5, 0.3}}, 1, 1, 1},
      {"horn counts self", quietly(dist_horn), {{3, 0, 5}, {1, 1, 1}}, 1, 1, 0},
      {"correlation constant row", quietly(dist_correlation), {{0.1, 0.1, 0.1}, {1, 2, 4}}, 1, 2, 1},
      {"correlation constant diagonal", quietly(dist_correlation), {{0.1, 0.1, 0.1}, {1, 2, 4}}, 1, 1, 0},
      {"rho constant diagonal", quietly(dist_rho), {{2, 2, 2}, {1, 2, 4}}, 1, 1, 1},
      {"rho missing takes row mean", quietly(dist_rho), {{1, M, 3}, {1, 2, 3}}, 1, 2, 0},
      {"gower constant column counts", quietly(dist_gower), {{1, 5}, {3, 5}}, 1, 2, 0.5},
      // Ranges of values all beyond 1e10, on either side: the column's own range.
      {"gower values above 1e10", quietly(dist_gower), {{2e11, 1}, {3e11, 1}, {6e11, 1}}, 1, 2, 0.25 / 2},
      {"gower values below -1e10", quietly(dist_gower), {{-2e11, 1}, {-3e11, 1}, {-6e11, 1}}, 1, 2, 0.25 / 2},
      {"raup-crick without presences", quietly(dist_raupcrick), {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}}, 1, 2, 0.5},
      {"single row", dist_euclidean, {{3, 4}}, 1, 1, 0},
  };
  for (const auto& c : cases) {
    const TarrayDD out = run(c.routine, c.rows);
    EXPECT_NEAR(out[c.i][c.j], c.want, 1e-12) << c.what;
  }
  int err = 0;
  EXPECT_EQ(run(dist_euclidean, {{3, 4}}, err).size(), 2u);
}

TEST_F(Distances, EverySimilarityIsTheNegatedOrOneMinusDistance)
{
  struct Pair {
    Routine dist, sim;
    bool negated;
  };
  auto six = [](Six d, Six s, bool neg) { return Pair{quietly(d), quietly(s), neg}; };
  auto five = [](Five d, Five s, bool neg) { return Pair{d, s, neg}; };
  const Pair pairs[] = {
      five(dist_euclidean, sim_euclidean, true),   five(dist_manhattan, sim_manhattan, true),
      five(dist_mahalanobis, sim_mahalanobis, true), six(dist_gower, sim_gower, true),
      six(dist_chord, sim_chord, true),            six(dist_braycurtis, sim_braycurtis, false),
      six(dist_cosine, sim_cosine, false),         six(dist_morisita, sim_morisita, false),
      six(dist_horn, sim_horn, false),             six(dist_correlation, sim_correlation, false),
      six(dist_rho, sim_rho, false),               six(dist_dice, sim_dice, false),
      six(dist_jaccard, sim_jaccard, false),       six(dist_ochiai, sim_ochiai, false),
      six(dist_kulczynski, sim_kulczynski, false), six(dist_simpson, sim_simpson, false),
      six(dist_hamming, sim_hamming, true),        six(dist_jukescantor, sim_jukescantor, true),
      six(dist_kimura, sim_kimura, true),          six(dist_tajimanei, sim_tajimanei, true),
  };
  int index = 0;
  for (const auto& p : pairs) {
    const auto& data = index >= 16 ? kSeqs : (index == 2 ? kCont : kAbund);
    const TarrayDD d = run(p.dist, data), s = run(p.sim, data);
    const int n = static_cast<int>(data.size());
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) EXPECT_DOUBLE_EQ(s[i][j], p.negated ? -d[i][j] : 1 - d[i][j]) << index;
    ++index;
  }
  // Raup-Crick draws from the stream: the same seed gives the same matrix twice.
  setrandomseed(-5);
  const TarrayDD rd = run(quietly(dist_raupcrick), kAbund);
  setrandomseed(-5);
  const TarrayDD rs = run(quietly(sim_raupcrick), kAbund);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_DOUBLE_EQ(rs[i][j], 1 - rd[i][j]);
}

TEST_F(Distances, FailuresSetTheFlagShowTheirMessageAndLeaveTheSimilarityUnconverted)
{
  const std::vector<std::vector<double>> disjoint = {{1, M}, {M, 2}};
  struct Case {
    const char* what;
    Routine routine;
    std::vector<std::vector<double>> rows;
    QStringList messages;
  } cases[] = {
      {"euclidean", dist_euclidean, disjoint, {"Matrix contains pairs of rows with no common known values"}},
      {"sim euclidean", sim_euclidean, disjoint, {"Matrix contains pairs of rows with no common known values"}},
      // Manhattan would divide 0 by 0; it fails like Euclidean instead.
      {"manhattan", dist_manhattan, disjoint, {"Matrix contains pairs of rows with no common known values"}},
      {"gower", quietly(dist_gower), disjoint, {"Matrix contains pairs of rows with no common known values"}},
      {"gower quiet", quietly(dist_gower, true), disjoint, {}},
      {"sim gower quiet", quietly(sim_gower, true), disjoint, {}},
      {"mahalanobis no common", dist_mahalanobis, {{1, 2}, {2, 1}, {3, 5}, {4, 4}, {M, 3}, {5, M}},
       {"Matrix contains pairs of rows with no common known values"}},
  };
  for (const auto& c : cases) {
    scripted().clear();
    int err = 0;
    const TarrayDD out = run(c.routine, c.rows, err);
    EXPECT_EQ(err, 1) << c.what;
    EXPECT_EQ(scripted().messageTexts(), c.messages) << c.what;
    // The pair (1, 1) was filled before the failure, and not converted.
    if (out.size() > 1) {
      EXPECT_GE(out[1][1], 0) << c.what;
    }
  }
  // The flag is never cleared by a routine that cannot fail.
  int err = 1;
  run(quietly(dist_chord), kAbund, err);
  EXPECT_EQ(err, 1);
}

TEST_F(Distances, MahalanobisInvertsOnceAndReportsASingularCovariance)
{
  scripted().clear();
  int err = 0;
  TarrayDD out = newmatrix(1, 1);
  // The second column is twice the first: no inverse.
  dist_mahalanobis(rows1({{1, 2}, {2, 4}, {3, 6}, {5, 10}}), out, 4, 2, err);
  EXPECT_EQ(err, 1);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(out.size(), 2u);   // not even resized
  // With complete rows the rescaling is exact: the distance of a pair is sqrt(Q).
  const TarrayDD d = run(dist_mahalanobis, kCont);
  EXPECT_NEAR(d[1][1], 0, 1e-15);
  EXPECT_DOUBLE_EQ(d[2][5], d[5][2]);
}

TEST_F(Distances, HornNeverReadsAMissingValueAsACount)
{
  // Over the common columns only: the missing cell and its partner drop out of the totals.
  const TarrayDD withMissing = run(quietly(dist_horn), {{4, M, 2, 1}, {3, 7, 2, 0}});
  const TarrayDD without = run(quietly(dist_horn), {{4, 2, 1}, {3, 2, 0}});
  EXPECT_DOUBLE_EQ(withMissing[1][2], without[1][2]);
  EXPECT_GT(withMissing[1][2], 0);
  EXPECT_LT(withMissing[1][2], 1);
  // Counts beyond the 32-bit range keep their meaning.
  const TarrayDD big = run(quietly(dist_horn), {{3e9, 3e9}, {3e9, 3e9}});
  EXPECT_NEAR(big[1][2], 0, 1e-12);
}

TEST_F(Distances, GeographicMarksUndefinedPairsAndGoesOn)
{
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rows;
    int m;
  } cases[] = {
      {"missing latitude", {{10, 20}, {M, 30}, {11, 21}}, 2},
      {"antipodes do not converge", {{0, 0}, {0.5, 179.7}, {1, 1}}, 2},
  };
  for (const auto& c : cases) {
    scripted().clear();
    int err = 0;
    TarrayDD out;
    dist_geographic(rows1(c.rows), out, 3, c.m, err);
    EXPECT_EQ(err, 1) << c.what;
    EXPECT_TRUE(std::isnan(out[1][2])) << c.what;
    EXPECT_TRUE(std::isnan(out[2][1])) << c.what;
    EXPECT_GT(out[1][3], 100000) << c.what;   // the other pairs are still computed
    EXPECT_EQ(out[1][1], 0) << c.what;
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << c.what;
  }
  // One column: no longitude to read.
  int err = 0;
  TarrayDD out;
  dist_geographic(rows1({{10}, {20}}), out, 2, 1, err);
  EXPECT_EQ(err, 1);
  EXPECT_TRUE(std::isnan(out[1][2]));
}

TEST_F(Distances, UserSuppliedMatricesAreCopiedOrTakenRelativeToTheFirstEntry)
{
  const TarrayDD data = rows1({{1.0, 0.8, 0.3, 99}, {0.8, 0.9, 0.5, 99}, {0.3, 0.5, 1.2, 99}});
  TarrayDD ud, us, sd, ss;
  dist_userdist(data, ud, 3, 4);
  sim_userdist(data, sd, 3, 4);
  dist_usersim(data, us, 3, 4);
  sim_usersim(data, ss, 3, 4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(ud[i][j], data[i][j]);
      EXPECT_EQ(sd[i][j], -data[i][j]);
      EXPECT_EQ(us[i][j], data[1][1] - data[i][j]);
      EXPECT_EQ(ss[i][j], data[i][j] - data[1][1]);
    }
  EXPECT_EQ(us[1][1], 0);
  EXPECT_NEAR(us[2][2], 0.1, 1e-15);
  EXPECT_NEAR(us[3][3], -0.2, 1e-15);   // a larger similarity gives a negative distance, passed on
  // Fewer columns than rows: the cells that do not exist read as missing, never out of range.
  const TarrayDD narrow = rows1({{0, 1}, {1, 0}, {2, 3}});
  dist_userdist(narrow, ud, 3, 2);
  EXPECT_EQ(ud[2][2], 0);
  EXPECT_EQ(ud[1][3], MISSING_VALUE);
  EXPECT_EQ(ud[3][3], MISSING_VALUE);
}

// The column draw of Raup-Crick scanned linearly, as the measure is defined.
double raupcrickScan(const TarrayDD& data, int m, int rowA, int rowB, int presA, int presB, const TarrayD& f)
{
  int observed = 0;
  for (int k = 1; k <= m; ++k) observed += data[rowA][k] > 0 && data[rowB][k] > 0;
  std::vector<int> h(static_cast<std::size_t>(presB) + 2);
  for (int rep = 0; rep < 1000; ++rep) {
    std::vector<int> a(static_cast<std::size_t>(m) + 1), b(static_cast<std::size_t>(m) + 1);
    auto draw = [&] {
      const double u = randomuniform();
      for (int k = 1; k <= m; ++k)
        if (u <= f[k]) return k;
      return m;
    };
    for (int got = 0; got < presA;) {
      const int k = draw();
      if (!a[k]) a[k] = 1, ++got;
    }
    for (int got = 0; got < presB;) {
      const int k = draw();
      if (!b[k]) b[k] = 1, ++got;
    }
    int e = 0;
    for (int k = 1; k <= m; ++k) e += a[k] && b[k];
    ++h[static_cast<std::size_t>(e) + 1];
  }
  double s = 0;
  for (int e = 1; e <= observed; ++e) s += h[e];
  return (s + 0.5 * h[static_cast<std::size_t>(observed) + 1]) / 1000;
}

TEST_F(Distances, RaupCrickBinarySearchDrawsTheSameColumnsAsAScan)
{
  // Columns without any presence make flat steps in the cumulative frequencies, and rounding
  // leaves the last one a little off 1: both are where a faster search could pick another column.
  const int n = 6, m = 40;
  TarrayDD data = newmatrix(n, m);
  setrandomseed(-11);
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k <= m; ++k) data[r][k] = (k % 3 != 0 && randomuniform() < 0.5) ? 1 : 0;
  std::vector<int> pres(n + 1);
  double total = 0;
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k <= m; ++k) {
      pres[r] += data[r][k] > 0;
      total += data[r][k] > 0;
    }
  TarrayD f = newvector(m);
  double running = 0;
  for (int k = 1; k <= m; ++k) {
    double o = 0;
    for (int r = 1; r <= n; ++r) o += data[r][k] > 0;
    running += o / total;
    f[k] = running;
  }
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b < a; ++b) {
      const int A = pres[b] < pres[a] ? a : b, B = pres[b] < pres[a] ? b : a;
      setrandomseed(-9 - a - b);
      const double fast = raupcrickprob(data, n, m, A, B, pres[A], pres[B], f);
      setrandomseed(-9 - a - b);
      EXPECT_EQ(fast, raupcrickScan(data, m, A, B, pres[A], pres[B], f)) << a << "," << b;
    }
  // The whole matrix is symmetric with a zero diagonal.
  int err = 0;
  TarrayDD out;
  dist_raupcrick(data, out, n, m, err, false);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(out[i][i], 0);
    for (int j = 1; j <= n; ++j) EXPECT_EQ(out[i][j], out[j][i]);
  }
}

// Abundance-like rows (ties, zeros, a constant column); with gaps, column m + 1 is missing in the
// odd rows and known in the even ones, so a pair with an odd row has columns 1..m in common.
TarrayDD testrows(int n, int m, bool gaps)
{
  setrandomseed(-5);
  TarrayDD d = newmatrix(n, m + (gaps ? 1 : 0));
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= m; ++k) d[i][k] = k == m ? 3 : (randomuniform() < 0.3 ? 0 : 0.5 * static_cast<int>(1 + 20 * randomuniform()));
    if (gaps) d[i][m + 1] = i % 2 == 1 ? MISSING_VALUE : 7.0 + i;
  }
  return d;
}

void euclideanquiet(const TarrayDD& d, TarrayDD& o, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  dist_euclidean(d, o, n, m, err, keepgoing);
}
void manhattanquiet(const TarrayDD& d, TarrayDD& o, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  dist_manhattan(d, o, n, m, err, keepgoing);
}

using Measure = Six;
struct NamedMeasure {
  const char* name;
  Measure measure;
};
const NamedMeasure kKernelMeasures[] = {
    {"euclidean", euclideanquiet}, {"manhattan", manhattanquiet}, {"gower", dist_gower},
    {"braycurtis", dist_braycurtis}, {"correlation", dist_correlation}, {"cosine", dist_cosine},
    {"morisita", dist_morisita}, {"dice", dist_dice}, {"jaccard", dist_jaccard},
    {"ochiai", dist_ochiai}, {"kulczynski", dist_kulczynski}, {"simpson", dist_simpson},
};

TarrayDD measured(Measure f, const TarrayDD& data, int n, int m)
{
  TarrayDD out;
  int err = 0;
  f(data, out, n, m, err, true, {});
  EXPECT_EQ(err, 0);
  return out;
}

// Complete rows take the packed kernels, rows with a gap the loop over the common columns. On the
// same common columns both give the same bits; Euclidean and Manhattan scale by m over the common
// count, so there the extra column shows as that factor.
TEST_F(Distances, CompleteAndGapRowKernelsAgree)
{
  const int n = 45, m = 13;   // two tiles of rows, a part panel at the end
  const TarrayDD full = testrows(n, m, false), gapped = testrows(n, m, true);
  for (const auto& c : kKernelMeasures) {
    const TarrayDD a = measured(c.measure, full, n, m), b = measured(c.measure, gapped, n, m + 1);
    const bool scaled = std::string(c.name) == "euclidean" || std::string(c.name) == "manhattan";
    const double factor = (m + 1.0) / m;
    // Morisita's totals are over each row's own known values, the extra column's too.
    const bool rowtotals = std::string(c.name) == "morisita";
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        if (i % 2 == 0 && j % 2 == 0) continue;   // both complete in the gapped rows
        if (rowtotals && (i % 2 == 0 || j % 2 == 0)) continue;
        if (!scaled) {
          EXPECT_EQ(b[i][j], a[i][j]) << c.name << " [" << i << "][" << j << "]";
        } else {
          const double want = std::string(c.name) == "euclidean" ? a[i][j] * std::sqrt(factor) : a[i][j] * factor;
          EXPECT_NEAR(b[i][j], want, 1e-13 * std::max(1.0, want)) << c.name << " [" << i << "][" << j << "]";
        }
      }
  }
}

// The wide kernels of complete rows must round as one pair's loop over the columns does: sums in
// column order, nothing fused, the same rescaling. Values with long fractions, so that another
// order or a fused multiply-add shows in the last bits; 70 rows fill whole tiles and a part tile.
TEST_F(Distances, CompleteRowKernelsRoundAsTheLoopOverColumns)
{
  const int n = 70, m = 13;
  setrandomseed(-11);
  TarrayDD data = newmatrix(n, m);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= m; ++k) data[i][k] = randomuniform() < 0.2 ? 0 : 100 * randomuniform() / 3;
  const struct {
    const char* name;
    Measure measure;
    std::function<double(const TarrayD&, const TarrayD&)> loop;
  } cases[] = {
      {"euclidean", euclideanquiet,
       [&](const TarrayD& x, const TarrayD& y) {
         double s = 0;
         for (int k = 1; k <= m; ++k) s += (x[k] - y[k]) * (x[k] - y[k]);
         return std::sqrt(m * s / m);
       }},
      {"manhattan", manhattanquiet,
       [&](const TarrayD& x, const TarrayD& y) {
         double s = 0;
         for (int k = 1; k <= m; ++k) s += std::fabs(x[k] - y[k]);
         return m * s / m;
       }},
      {"braycurtis", dist_braycurtis,
       [&](const TarrayD& x, const TarrayD& y) {
         double num = 0, den = 0;
         for (int k = 1; k <= m; ++k) {
           num += std::fabs(x[k] - y[k]);
           den += x[k] + y[k];
         }
         return std::min(1.0, den == 0 ? 0 : num / den);
       }},
  };
  for (const auto& c : cases) {
    const TarrayDD out = measured(c.measure, data, n, m);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        const double want = c.loop(data[i], data[j]);
        ASSERT_EQ(std::memcmp(&out[i][j], &want, sizeof want), 0) << c.name << " [" << i << "][" << j << "] " << out[i][j] << " " << want;
      }
  }
}

TEST_F(Distances, ThreadedAndSingleThreadedMatricesAreIdentical)
{
  const int n = 70, m = 13;
  const TarrayDD data = testrows(n, m, true);
  for (const auto& c : kKernelMeasures) {
    setworkerthreads(1);
    const TarrayDD one = measured(c.measure, data, n, m + 1);
    setworkerthreads(4);
    const TarrayDD four = measured(c.measure, data, n, m + 1);
    setworkerthreads(0);
    ASSERT_EQ(one.size(), four.size()) << c.name;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) ASSERT_EQ(std::memcmp(&one[i][j], &four[i][j], sizeof(double)), 0) << c.name << " [" << i << "][" << j << "]";
  }
  // A failing pair gives one message and the flag whatever the number of workers.
  for (int workers : {1, 4}) {
    setworkerthreads(workers);
    scripted().clear();
    TarrayDD d = testrows(n, m, false), out;
    for (int k = 1; k <= m; ++k) d[40][k] = d[41][k] = MISSING_VALUE;
    d[40][1] = 1;
    d[41][2] = 2;
    int err = 0;
    dist_euclidean(d, out, n, m, err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Matrix contains pairs of rows with no common known values"});
  }
  setworkerthreads(0);
}

// The presence counts on bit words, across a word boundary and with unknown columns, against a
// count column by column.
TEST_F(Distances, PresenceCountsOnWordsMatchACountByColumn)
{
  const int n = 12, m = 70;
  setrandomseed(-6);
  TarrayDD d = newmatrix(n, m);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= m; ++k) {
      const double u = randomuniform();
      d[i][k] = u < 0.1 ? MISSING_VALUE : (u < 0.55 ? 0 : (u < 0.6 ? -1 : 2));
    }
  const TarrayDD jac = measured(dist_jaccard, d, n, m), sim = measured(dist_simpson, d, n, m);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      int a = 0, b = 0, c = 0;
      for (int k = 1; k <= m; ++k) {
        if (d[i][k] == MISSING_VALUE || d[j][k] == MISSING_VALUE) continue;
        const bool x = d[i][k] > 0, y = d[j][k] > 0;
        a += x && y;
        b += x && !y;
        c += !x && y;
      }
      EXPECT_EQ(jac[i][j], a + b + c > 0 ? 1 - static_cast<double>(a) / (a + b + c) : 1) << i << " " << j;
      const int t = a + std::min(b, c);
      EXPECT_EQ(sim[i][j], t > 0 ? 1 - static_cast<double>(a) / t : 1) << i << " " << j;
    }
}

// Every measure asks its keepgoing as it goes, from the calling thread only, with shares that never
// fall nor pass 1; the matrix is the one computed without it. Told to stop, it stops: err 1, no
// message, and nothing asked after the answer. With one worker and with four.
TEST_F(Distances, EveryMeasureAsksToGoOnAndStopsWhenTold)
{
  using Stoppable = std::function<void(const TarrayDD&, TarrayDD&, int, int, int&, const Keepgoing&)>;
  auto six = [](Six f) -> Stoppable {
    return [f](const TarrayDD& d, TarrayDD& o, int n, int m, int& err, const Keepgoing& k) { f(d, o, n, m, err, false, k); };
  };
  auto mixed = [](bool similarity) -> Stoppable {
    return [similarity](const TarrayDD& d, TarrayDD& o, int n, int m, int& err, const Keepgoing& k) {
      int c = 0, ord = 0, nom = 0, bin = 0;
      const std::vector<std::string> types = {"-", "-", "-", "-", "-", "-", "Binary", "Binary", "Binary", "Binary",
                                              "Binary", "Binary"};
      (similarity ? sim_mixed : dist_mixed)(d, o, n, m, types, err, true, c, ord, nom, bin, nullptr, k);
    };
  };
  // Raup-Crick, a thousand replicates a pair, on its first rows only.
  enum Data { Abundances, Varying, Sequences, Positions, FewRows };
  const struct {
    const char* name;
    Stoppable f;
    Data data;
  } cases[] = {
      {"euclidean", dist_euclidean, Abundances},     {"sim euclidean", sim_euclidean, Abundances},
      {"manhattan", dist_manhattan, Abundances},     {"mahalanobis", dist_mahalanobis, Varying},
      {"geographic", dist_geographic, Positions},     {"gower", six(dist_gower), Abundances},
      {"chord", six(dist_chord), Abundances},         {"bray-curtis", six(dist_braycurtis), Abundances},
      {"cosine", six(dist_cosine), Abundances},       {"morisita", six(dist_morisita), Abundances},
      {"horn", six(dist_horn), Abundances},           {"correlation", six(dist_correlation), Abundances},
      {"rho", six(dist_rho), Abundances},             {"dice", six(dist_dice), Abundances},
      {"jaccard", six(dist_jaccard), Abundances},     {"ochiai", six(dist_ochiai), Abundances},
      {"kulczynski", six(dist_kulczynski), Abundances}, {"simpson", six(dist_simpson), Abundances},
      {"raup-crick", six(dist_raupcrick), FewRows}, {"sim raup-crick", six(sim_raupcrick), FewRows},
      {"hamming", six(dist_hamming), Sequences},     {"jukes-cantor", six(dist_jukescantor), Sequences},
      {"kimura", six(dist_kimura), Sequences},       {"tajima-nei", six(dist_tajimanei), Sequences},
      {"tamura", six(dist_tamura), Sequences},       {"mixed", mixed(false), Abundances},
      {"sim mixed", mixed(true), Abundances},
  };
  // 70 rows: three tiles of rows, so that four workers share the pairs.
  const int rows = 70, m = 12;
  TarrayDD abundances = testrows(rows, m, false), sequences = newmatrix(rows, m), positions = newmatrix(rows, 2);
  // Sequences a few mutations apart, so that every model has its distances.
  setrandomseed(-9);
  TarrayD ancestor = newvector(m);
  for (int k = 1; k <= m; ++k) ancestor[k] = 1 + static_cast<int>(4 * randomuniform());
  for (int i = 1; i <= rows; ++i) {
    for (int k = 1; k <= m; ++k) sequences[i][k] = randomuniform() < 0.1 ? 1 + static_cast<int>(4 * randomuniform()) : ancestor[k];
    positions[i][1] = 170 * randomuniform() - 85;
    positions[i][2] = 360 * randomuniform() - 180;
  }
  for (const auto& c : cases) {
    const TarrayDD& data = c.data == Sequences ? sequences : c.data == Positions ? positions : abundances;
    const int n = c.data == FewRows ? 12 : rows;
    // The last column of the abundances is constant, which leaves no covariance to invert.
    const int columns = c.data == Positions ? 2 : c.data == Varying ? m - 1 : m;
    for (int workers : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(workers));
      setworkerthreads(workers);
      scripted().clear();
      TarrayDD plain, asked;
      int err = 0;
      setrandomseed(-3);
      c.f(data, plain, n, columns, err, {});
      ASSERT_EQ(err, 0);
      std::vector<double> shares;
      bool elsewhere = false;
      const auto caller = std::this_thread::get_id();
      setrandomseed(-3);
      c.f(data, asked, n, columns, err, [&](double share) {
        shares.push_back(share);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        return true;
      });
      ASSERT_EQ(err, 0);
      EXPECT_FALSE(elsewhere);
      ASSERT_GE(shares.size(), 3u);
      EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
      EXPECT_GE(shares.front(), 0.0);
      EXPECT_LE(shares.back(), 1.0);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) ASSERT_EQ(std::memcmp(&plain[i][j], &asked[i][j], sizeof(double)), 0) << i << " " << j;

      // On one thread the caller asks as often again and is stopped half-way; with four it may
      // take fewer rows of pairs, and is stopped at once.
      const int stopat = workers == 1 ? static_cast<int>(shares.size()) / 2 : 1;
      int asks = 0;
      TarrayDD stopped;
      c.f(data, stopped, n, columns, err, [&](double) { return ++asks < stopat; });
      EXPECT_EQ(err, 1);
      EXPECT_EQ(asks, stopat) << "nothing is asked after the answer";
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
      if (workers == 1) {
        // Stopped at its last question (a similarity turned from the distances at the end): a
        // stop all the same.
        asks = 0;
        const int last = static_cast<int>(shares.size());
        setrandomseed(-3);
        TarrayDD fresh; // a matrix to be made, as in the run asked
        err = 0;
        c.f(data, fresh, n, columns, err, [&](double) { return ++asks < last; });
        EXPECT_EQ(err, 1);
        EXPECT_EQ(asks, last);
      }
    }
  }
  setworkerthreads(0);
}

// Raup-Crick draws a thousand replicates of each pair one after another; two rows with thousands of
// presences take long, so it asks within a pair too.
TEST_F(Distances, RaupCrickAsksWithinOnePair)
{
  const int m = 3000;
  TarrayDD d = newmatrix(2, m);
  for (int k = 1; k <= m; ++k) {
    d[1][k] = k % 3 != 0;
    d[2][k] = k % 2 != 0;
  }
  int asks = 0, err = 0;
  TarrayDD out;
  dist_raupcrick(d, out, 2, m, err, false, [&](double) { return ++asks < 3; });
  EXPECT_EQ(asks, 3);
  EXPECT_EQ(err, 1);
}

} // namespace
