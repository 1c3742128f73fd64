// The modern analog technique: the eight dissimilarities against vegan::vegdist (conversions in
// the fixture script), missing taxa, the estimates on hand-worked dissimilarities (weighting,
// threshold, jump, leave-one-out by index), the threshold, the refusals, and the semivariogram
// (models against gstat::variogramLine, bins, the grid search).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "analyses/regression/mat.h"
#include "calibrationdata.h"
#include "graphics/grcontext.h"

namespace {

mat::Data fixturedata()
{
  const Tmyarray sel = calibrationselection(calibrationrows(), kCalTax + 1);
  mat::Data d;
  EXPECT_EQ(mat::readdata(sel, d), QString());
  return d;
}

double scaleof(const double* v, int n)
{
  double s = 0;
  for (int i = 0; i < n; ++i) s = std::max(s, std::fabs(v[i]));
  return s;
}

TEST(MatDissimilarity, EightMeasuresAgainstVegdist)
{
  const mat::Data d = fixturedata();
  ASSERT_EQ(d.nmod, kCalMod);
  struct Case {
    int measure;
    const double* expected;
  } cases[] = {{mat::Manhattan, kDistManhattan},     {mat::SqrdEuclid, kDistSqrdEuclid}, {mat::SqrdCosine, kDistSqrdCosine},
               {mat::Canberra, kDistCanberra},       {mat::SqrdStdEuclid, kDistSqrdStdEuclid},
               {mat::SqrdChord, kDistSqrdChord},     {mat::SqrdChi2, kDistSqrdChi2},     {mat::BrayCurtis, kDistBray}};
  const int npairs = kCalMod * (kCalMod - 1) / 2;
  for (const Case& c : cases) {
    TarrayDD dist;
    mat::dissimilarity(c.measure, dist, d.modernarr, d.modernarr, d.nmod, d.nmod, d.ntax);
    const double tol = 1e-12 * scaleof(c.expected, npairs);
    int at = 0;
    for (int j = 1; j <= kCalMod; ++j) {
      EXPECT_EQ(dist[j][j], 0) << c.measure;
      for (int i = j + 1; i <= kCalMod; ++i, ++at) {
        EXPECT_NEAR(dist[i][j], c.expected[at], tol) << "measure " << c.measure << " pair " << i << "," << j;
        EXPECT_EQ(dist[i][j], dist[j][i]);
      }
    }
  }
  // The standard deviations of "Sqrd std Euclidean" are the modern ones also for the downcore rows.
  TarrayDD cross;
  mat::mat_sqrdstdeuclid(cross, d.palarr, d.modernarr, d.npal, d.nmod, d.ntax);
  const double tol = 1e-12 * scaleof(kCrossSqrdStdEuclid, kCalPal * kCalMod);
  for (int i = 1; i <= kCalPal; ++i)
    for (int j = 1; j <= kCalMod; ++j) EXPECT_NEAR(cross[i][j], kCrossSqrdStdEuclid[(i - 1) * kCalMod + j - 1], tol);
}

TEST(MatDissimilarity, MissingTaxaLeftOutOfSumsAndPairs)
{
  // Row 2 lacks taxon 3: its proportions are of its known cells, and every pair with it is the
  // measure over the other taxa, scaled up to all taxa (not for Bray-Curtis).
  const double M = MISSING_VALUE;
  const std::vector<double> rows = {1, 2, 3, 5, 0,  //
                                    2, 4, 1, M, 3,  //
                                    3, 1, 6, 3, 1,  //
                                    4, 1, 3, 1, 1,  //
                                    5, 2, 4, 5, 1,  //
                                    6, 1, 1, 1, 6,  //
                                    M, 1, 0, 2, 2};
  const Tmyarray sel = calibrationselection(rows, 5);
  mat::Data d;
  ASSERT_EQ(mat::readdata(sel, d), QString());
  EXPECT_TRUE(ismissing(d.modernarr[2][3]));
  EXPECT_DOUBLE_EQ(d.modernarr[2][1] + d.modernarr[2][2] + d.modernarr[2][4], 1);
  // The same rows with taxon 3 dropped.
  TarrayDD reduced = newmatrix(d.nmod, 3);
  for (int i = 1; i <= d.nmod; ++i)
    for (int k = 1, c = 1; k <= 4; ++k)
      if (k != 3) reduced[i][c++] = d.modernarr[i][k];
  for (int m = mat::Manhattan; m <= mat::BrayCurtis; ++m) {
    TarrayDD full, part;
    mat::dissimilarity(m, full, d.modernarr, d.modernarr, d.nmod, d.nmod, 4);
    if (m == mat::SqrdStdEuclid) continue;   // its deviations are over each taxon's own rows
    mat::dissimilarity(m, part, reduced, reduced, d.nmod, d.nmod, 3);
    const double factor = m == mat::BrayCurtis ? 1 : 4.0 / 3.0;
    for (int j = 1; j <= d.nmod; ++j) {
      if (j == 2) continue;
      EXPECT_NEAR(full[2][j], factor * part[2][j], 1e-12 * factor * part[2][j] + 1e-15) << m << " " << j;
    }
  }
  // No taxon known in both rows: no dissimilarity, and a sample without any is not estimated.
  TarrayDD a = newmatrix(1, 2), b = newmatrix(1, 2), dist;
  a[1] = {0, 1, MISSING_VALUE};
  b[1] = {0, MISSING_VALUE, 1};
  mat::mat_braycurtis(dist, a, b, 1, 1, 2);
  EXPECT_TRUE(ismissing(dist[1][1]));
  TarrayD est;
  mat::recon(dist, TarrayD{0, 5}, est, 1, 1, false, mat::ReconOptions());
  EXPECT_TRUE(ismissing(est[1]));
}

TEST(MatRecon, WeightingThresholdAndJumpOnHandWorkedDissimilarities)
{
  const TarrayD env = {0, 12, 20, 33, 41, 58, 60};
  // Sorted: 0.1 (20), 0.2 (41), 0.3 (33), 0.4 (60), 0.5 (12), 0.9 (58).
  const TarrayD row1 = {0, 0.5, 0.1, 0.3, 0.2, 0.9, 0.4};
  // Sorted: 0 (20), 0.1 (41), 0.2 (33), 0.3 (12), 0.5 (58), 0.6 (60).
  const TarrayD row2 = {0, 0.3, 0, 0.2, 0.1, 0.5, 0.6};
  struct Case {
    const char* what;
    const TarrayD* row;
    int weighting, nretain;
    double threshold;
    bool jump;
    double level, expected;
  } cases[] = {
      {"equal", &row1, mat::Equal, 3, 1, false, 0, (20 + 41 + 33) / 3.0},
      {"inverse dissimilarity", &row1, mat::InverseDissimilarity, 3, 1, false, 0, (20 / 0.1 + 41 / 0.2 + 33 / 0.3) / (1 / 0.1 + 1 / 0.2 + 1 / 0.3)},
      {"inverse rank", &row1, mat::InverseRank, 4, 1, false, 0, (20 + 41 / 2.0 + 33 / 3.0 + 60 / 4.0) / (1 + 1 / 2.0 + 1 / 3.0 + 1 / 4.0)},
      {"threshold keeps two", &row1, mat::Equal, 5, 0.25, false, 0, (20 + 41) / 2.0},
      {"nearest beyond the threshold", &row1, mat::InverseRank, 5, 0.05, false, 0, 20},
      {"jump of 100% stops at 60%", &row1, mat::Equal, 5, 1, true, 60, (20 + 41) / 2.0},
      {"jumps below 150% go on", &row1, mat::Equal, 5, 1, true, 150, (20 + 41 + 33 + 60 + 12) / 5.0},
      {"zero nearest, inverse dissimilarity", &row2, mat::InverseDissimilarity, 3, 1, false, 0, 20},
      {"zero nearest, equal", &row2, mat::Equal, 3, 1, false, 0, (20 + 41 + 33) / 3.0},
      {"jump after zero is 100%", &row2, mat::Equal, 3, 1, true, 50, (20 + 41) / 2.0},
  };
  for (const Case& c : cases) {
    TarrayDD dist = {TarrayD(), *c.row};
    mat::ReconOptions o;
    o.weighting = c.weighting;
    o.nretain = c.nretain;
    o.dist_threshold = c.threshold;
    o.jump = c.jump;
    o.jump_threshold = c.level;
    TarrayD est;
    mat::recon(dist, env, est, 6, 1, false, o);
    EXPECT_NEAR(est[1], c.expected, 1e-12) << c.what;
  }
}

TEST(MatRecon, LeaveOneOutLeavesOutTheSampleItselfNotAnIdenticalOne)
{
  // Samples 1 and 2 are identical; each must be estimated from the other, never from itself,
  // whatever order the sort gives the two zeros.
  const mat::ReconOptions o = [] {
    mat::ReconOptions r;
    r.nretain = 1;
    r.dist_threshold = 10;
    return r;
  }();
  for (int first = 0; first < 2; ++first) {
    TarrayD env = {0, 10, 30, 50, 70};
    if (first == 1) std::swap(env[1], env[2]);
    TarrayDD dist = newmatrix(4, 4);
    const double d[4][4] = {{0, 0, 1, 2}, {0, 0, 1, 2}, {1, 1, 0, 3}, {2, 2, 3, 0}};
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) dist[i][j] = d[i - 1][j - 1];
    TarrayD est;
    mat::recon(dist, env, est, 4, 4, true, o);
    EXPECT_EQ(est[1], env[2]);
    EXPECT_EQ(est[2], env[1]);
    EXPECT_EQ(est[4], est[3]);   // one of the two at equal distances, in the sort's order
  }
}

TEST(MatThreshold, TenPercentQuantileOfTheKnownPairs)
{
  // 8 samples, 28 pairs with dissimilarities 1..28: trunc(2.8) = 2, the second smallest.
  TarrayDD dist = newmatrix(8, 8);
  int v = 28;
  for (int k = 1; k <= 8; ++k)
    for (int l = 1; l < k; ++l) dist[k][l] = dist[l][k] = v--;
  TarrayD vec;
  int ndist = 0;
  EXPECT_EQ(mat::compute_threshold(dist, 8, vec, ndist), 2);
  EXPECT_EQ(ndist, 28);
  EXPECT_TRUE(std::is_sorted(vec.begin() + 1, vec.end()));
  // Pairs without a dissimilarity are left out: 25 pairs, trunc(2.5) = 2, now the value 3.
  dist[2][1] = dist[3][1] = dist[3][2] = MISSING_VALUE;   // the values 28, 27, 26
  dist[4][1] = MISSING_VALUE;                             // 25 -> 24 known, but 1 is in (8,7)
  dist[8][7] = MISSING_VALUE;                             // the value 1
  EXPECT_EQ(mat::compute_threshold(dist, 8, vec, ndist), 3);
  EXPECT_EQ(ndist, 23);
  // In effect is the threshold as "Dist. thresh." shows it, 4 significant digits.
  EXPECT_EQ(mat::shownthreshold(0.28584898322360774), 0.2858);
  EXPECT_EQ(mat::shownthreshold(1.23456e-7), 1.235e-7);
  EXPECT_EQ(mat::shownthreshold(31.4159), 31.42);
  EXPECT_EQ(mat::shownthreshold(0), 0);
}

// Asked to go on, the threshold sorts millions of pairs in runs and merges them: the same order
// and threshold as the plain sort, with ties and missing pairs; a stop leaves no threshold.
TEST(MatThreshold, SortedInRunsAsThePlainSortAndStoppable)
{
  constexpr int n = 1600; // 1,279,200 pairs: runs and merges of them
  TarrayDD dist = newmatrix(n, n);
  unsigned state = 12345;
  for (int k = 1; k <= n; ++k)
    for (int l = 1; l < k; ++l) {
      state = state * 1103515245u + 12345u;
      const unsigned r = (state >> 8) % 5000;
      dist[k][l] = dist[l][k] = r == 0 ? MISSING_VALUE : r / 7.0;
    }
  TarrayD plain, runs;
  int nplain = 0, nruns = 0, asked = 0;
  const double expected = mat::compute_threshold(dist, n, plain, nplain);
  EXPECT_EQ(mat::compute_threshold(dist, n, runs, nruns, [&](double f) {
    EXPECT_GE(f, 0);
    EXPECT_LT(f, 1);
    return ++asked > 0;
  }), expected);
  EXPECT_EQ(nruns, nplain);
  EXPECT_EQ(runs, plain);
  EXPECT_GE(asked, 3);
  asked = 0;
  EXPECT_EQ(mat::compute_threshold(dist, n, runs, nruns, [&](double) { return ++asked < 2; }), 0);
  EXPECT_EQ(asked, 2);
}

TEST(MatData, RefusalsOfTheSelection)
{
  const double M = MISSING_VALUE;
  auto rows = [](int modern, int downcore) {
    std::vector<double> d;
    for (int i = 0; i < modern + downcore; ++i) d.insert(d.end(), {i < modern ? 1.0 + i : MISSING_VALUE, 1, 2, 3});
    return d;
  };
  std::vector<double> gap = rows(6, 2);
  gap.insert(gap.end(), {4, 1, 1, 1});
  std::vector<double> negative = rows(6, 1);
  negative[6] = -1;
  std::vector<double> zero = rows(6, 1);
  zero[4 * 3 + 1] = zero[4 * 3 + 2] = 0;
  zero[4 * 3 + 3] = M;
  struct Case {
    std::vector<double> data;
    int cols;
    QString message;
  } cases[] = {
      {{M, 1, 2, M, 2, 1}, 3, "No modern samples specified"},
      {rows(6, 0), 4, "No downcore samples specified"},
      {gap, 4, "Modern and downcore samples must be in contiguous rows"},
      {rows(4, 2), 4, "At least 5 modern samples required"},
      {rows(1, 1), 4, "At least 5 modern samples required"},
      {negative, 4, "Negative values not allowed"},
      {zero, 4, "Row r4 has sum zero - please remove"},
      {{1, M, 2, M, 3, M, 4, M, 5, M, M, 1}, 2, "Row r1 has sum zero - please remove"},
      {{1, 2, 3, 4, 5, 6, M}, 1, "Row r1 has sum zero - please remove"},
  };
  for (const Case& c : cases) {
    mat::Data d;
    EXPECT_EQ(mat::readdata(calibrationselection(c.data, c.cols), d), c.message);
  }
}

mat::Semivariogram modelsemi(double nugget, double scale, double range)
{
  mat::Semivariogram s;
  s.nugget = nugget;
  s.scale = scale;
  s.range = range;
  return s;
}

TEST(MatSemivariogram, ModelsAgainstGstat)
{
  const mat::Semivariogram s = modelsemi(0.3, 2, 1.5);
  struct Case {
    int model;
    const double* expected;
  } cases[] = {{mat::Spherical, kSemiSph}, {mat::Exponential, kSemiExp}, {mat::Gaussian, kSemiGau}};
  for (const Case& c : cases)
    for (std::size_t i = 0; i < std::size(kSemiH); ++i)
      EXPECT_NEAR(mat::semimodel(s, kSemiH[i], c.model), c.expected[i], 1e-13) << c.model << " " << kSemiH[i];
  // Cubic reaches the sill at the range and stays there; from 0 it starts at the nugget.
  EXPECT_NEAR(mat::semimodel(s, 1.5, mat::Cubic), 2.3, 1e-13);
  EXPECT_EQ(mat::semimodel(s, 4, mat::Cubic), 2.3);
  EXPECT_EQ(mat::semimodel(s, 0, mat::Cubic), 0.3);
  EXPECT_LT(mat::semimodel(s, 1.4, mat::Exponential), 2.3);
}

TEST(MatSemivariogram, BinsTakeThePairAtTheMaximumAndLeaveEmptyBinsOut)
{
  // Five samples (ten pairs) at distances 1..10 with environment so that each pair's
  // semivariance is known.
  TarrayDD dist = newmatrix(5, 5);
  int v = 1;
  for (int j = 1; j <= 5; ++j)
    for (int k = 1; k < j; ++k) dist[j][k] = dist[k][j] = v++;
  const TarrayD env = {0, 1, 2, 4, 7, 11};
  mat::Semivariogram s;
  mat::setup(s, dist, env, 5);
  ASSERT_EQ(s.pairsN, 10);
  EXPECT_EQ(s.maxxsemi, 10);
  int total = 0;
  for (int j = 1; j <= s.numbins; ++j) total += s.bincount[j];
  EXPECT_EQ(total, 10);
  // Bins of width 1: [1,2) holds 1, ..., [9,10) holds 9, and 10 joins it in the last bin.
  EXPECT_EQ(s.bincount[1], 0);
  EXPECT_EQ(s.bincount[10], 2);
  EXPECT_DOUBLE_EQ(s.bindvec[10], 9.5);
  EXPECT_EQ(s.nugget, 0);
  EXPECT_DOUBLE_EQ(s.range, 8);
  double top = 0;
  for (int j = 1; j <= 10; ++j) top = std::max(top, s.binsvec[j]);
  EXPECT_EQ(s.scale, top);
  // The empty first bin adds nothing to SSerror: the model through the other nine bins gives 0.
  mat::Semivariogram exact = s;
  exact.nugget = 0;
  exact.scale = 0;
  exact.binsvec[1] = 123;   // an empty bin's value plays no part
  for (int j = 2; j <= 10; ++j) exact.binsvec[j] = 0;
  EXPECT_EQ(mat::sserror(exact, mat::Spherical), 0);
  EXPECT_EQ(mat::filledbins(exact), 9);
  // A range of 0 has no model.
  exact.range = 0;
  EXPECT_TRUE(ismissing(mat::sserror(exact, mat::Spherical)));
}

TEST(MatSemivariogram, OptimizeFindsTheGeneratingModelAndRefusesTooFewBins)
{
  // Bin means on a Gaussian model whose range lies on the search grid (maxxsemi 1: ranges
  // 0.5 + j / 1000), with two empty bins holding values far off the model.
  mat::Semivariogram s;
  s.numbins = 12;
  s.maxxsemi = 1;
  s.bindvec = newvector(12);
  s.binsvec = newvector(12);
  s.bincount = newivector(12);
  const mat::Semivariogram truth = modelsemi(0.5, 2, 0.5 + 300 * 1.0 / 1000);
  for (int j = 1; j <= 12; ++j) {
    s.bindvec[j] = (j - 0.5) / 12;
    const bool empty = j == 4 || j == 9;
    s.bincount[j] = empty ? 0 : 3;
    s.binsvec[j] = empty ? 40 : mat::semimodel(truth, s.bindvec[j], mat::Gaussian);
  }
  int model = mat::Spherical;
  QString error;
  ASSERT_TRUE(mat::optimize(s, model, error));
  EXPECT_EQ(model, mat::Gaussian);
  EXPECT_DOUBLE_EQ(s.range, truth.range);
  EXPECT_NEAR(s.nugget, 0.5, 1e-9);
  EXPECT_NEAR(s.scale, 2, 1e-9);
  EXPECT_NEAR(mat::sserror(s, model), 0, 1e-18);

  // Two filled bins: refused once, the model untouched.
  for (int j = 3; j <= 12; ++j) s.bincount[j] = 0;
  const double range = s.range;
  EXPECT_FALSE(mat::optimize(s, model, error));
  EXPECT_EQ(error, "Optimize needs at least three bins with point pairs");
  EXPECT_EQ(s.range, range);
}

TEST(MatSemivariogram, PlotOmitsTheModelWithoutRange)
{
  mat::Semivariogram s;
  TarrayDD dist = newmatrix(3, 3);   // all modern samples alike: every dissimilarity 0
  mat::setup(s, dist, TarrayD{0, 1, 2, 3}, 3);
  EXPECT_EQ(s.range, 0);
  EXPECT_EQ(s.bincount[s.numbins], 3);
  grcontextP grc = grcreate(QImage(300, 300, QImage::Format_ARGB32), nullptr);
  mat::semiplot(grc, s, mat::Spherical, false);
  int lines = 0;
  for (const auto& o : grc->grobjects) lines += o->otyp == otype::Line ? 1 : 0;
  EXPECT_EQ(lines, 0);
  EXPECT_EQ(grc->grobjects.size(), 1u);   // the one filled bin's dot
  grfree(grc);
}

} // namespace
