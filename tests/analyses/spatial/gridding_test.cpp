// Gridding against scipy's RBFInterpolator (thin-plate spline, linear kernel), a hand computation
// of inverse distance weighting and gstat's ordinary kriging with its standard errors and
// leave-one-out predictions; kriging in any unit of z against the system solved in R; the fast leave-one-out against solving each reduced system; the
// semivariogram bins, models and fit; singular systems; the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "ScriptedDialogs.h"
#include "analyses/spatial/gridding.h"
#include "numerics/linsolve.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"

namespace {

#include "spatial/gridding_interp.inc"
#include "spatial/kriging.inc"
#include "spatial/krigingcubic.inc"
#include "spatial/krigingscale.inc"

Tmyarray makearray(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z)
{
  Tmyarray a;
  a.numrows = static_cast<int>(x.size());
  a.numcolumns = 3;
  a.arr = newmatrix(a.numrows, 3);
  for (int i = 1; i <= a.numrows; ++i) {
    a.arr[i][1] = x[static_cast<std::size_t>(i - 1)];
    a.arr[i][2] = y[static_cast<std::size_t>(i - 1)];
    a.arr[i][3] = z[static_cast<std::size_t>(i - 1)];
    a.rownames << QStringLiteral("p%1").arg(i);
  }
  return a;
}

gridding::Points points(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z)
{
  gridding::Points p;
  QString message;
  EXPECT_TRUE(gridding::readpoints(makearray(x, y, z), p, message)) << message.toStdString();
  return p;
}

// The grid of a method on the reference points, trend restored.
TarrayDD rungrid(const gridding::Points& p, int method, int K = 0, const gridding::Variogram& v = {},
                 TarrayDD* var = nullptr)
{
  const gridding::Extent e = gridding::boundgridding(p);
  TarrayDD grd = newmatrix(kGM, kGN), vv = newmatrix(kGM, kGN);
  bool ok = true;
  if (method == gridding::InverseDistance)
    gridding::movingaverage(p, K, e, grd, kGM, kGN, {});
  else if (method == gridding::Kriging)
    ok = gridding::kriging(p, v, e, grd, vv, kGM, kGN, {});
  else
    ok = gridding::gridspline(p, method == gridding::ThinPlate, e, grd, kGM, kGN, {});
  EXPECT_TRUE(ok);
  gridding::restoretrend(p, e, grd, kGM, kGN);
  if (var) *var = vv;
  return grd;
}

void expectgrid(const TarrayDD& grd, const std::vector<double>& expected, double tol)
{
  for (int i = 1; i <= kGM; ++i)
    for (int j = 1; j <= kGN; ++j)
      EXPECT_NEAR(grd[i][j], expected[static_cast<std::size_t>((i - 1) * kGN + j - 1)], tol) << i << "," << j;
}

TEST(Gridding, InterpolatorsAgreeWithPeers)
{
  const gridding::Points p = points(kGx, kGy, kGz);
  {
    SCOPED_TRACE("thin-plate spline");
    expectgrid(rungrid(p, gridding::ThinPlate), kThinPlate, 1e-8);
  }
  {
    SCOPED_TRACE("U(r) = r");
    expectgrid(rungrid(p, gridding::Multiquadric), kLinear, 1e-8);
  }
  {
    SCOPED_TRACE("inverse distance");
    expectgrid(rungrid(p, gridding::InverseDistance, kGK), kInverse, 1e-10);
  }
  // gstat's spherical, exponential and Gaussian models, and the cubic solved in base R.
  std::vector<KrigingCase> models(std::begin(kKriging), std::end(kKriging));
  models.insert(models.end(), std::begin(kKrigingCubic), std::end(kKrigingCubic));
  for (const KrigingCase& c : models) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << ", nugget " << c.nugget);
    TarrayDD se;
    const gridding::Variogram v{c.model, c.nugget, c.scale, c.range};
    expectgrid(rungrid(p, gridding::Kriging, 0, v, &se), c.pred, 1e-8);
    expectgrid(se, c.se, 1e-8);
    TarrayD jack;
    ASSERT_TRUE(gridding::crossvalidate(p, gridding::Kriging, 0, v, jack));
    for (int k = 1; k <= p.n; ++k) EXPECT_NEAR(jack[k], c.loo[static_cast<std::size_t>(k - 1)], 1e-8);
  }
  TarrayD jack;
  ASSERT_TRUE(gridding::crossvalidate(p, gridding::ThinPlate, 0, {}, jack));
  for (int k = 1; k <= p.n; ++k) EXPECT_NEAR(jack[k], kThinPlateLoo[static_cast<std::size_t>(k - 1)], 1e-8);
}

// Map coordinates far from zero (metres of a national grid, 5e7 from its origin) or of any scale
// give the grids of the points as they are: the trend plane's normal equations on the raw
// coordinates were refused as singular at offsets of 5e7, and the splines' linear terms took the
// coordinates as they were.
TEST(Gridding, CoordinatesFarFromZeroOrOfAnyScale)
{
  const gridding::Points p = points(kGx, kGy, kGz);
  const gridding::Variogram v{gridding::Spherical, 0.3, 2, 15};
  double zrange = 0;
  for (double z : kGz) zrange = std::max(zrange, std::fabs(z));
  struct Case {
    double offset, scale, tol;
  };
  for (const Case c : {Case{5e7, 1, 1e-6}, Case{1e9, 1, 1e-5}, Case{0, 1e-160, 1e-9}, Case{0, 1e160, 1e-9}}) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.scale);
    std::vector<double> x = kGx, y = kGy;
    for (double& u : x) u = u * c.scale + c.offset;
    for (double& u : y) u = u * c.scale + c.offset;
    const gridding::Points q = points(x, y, kGz);
    EXPECT_NEAR(q.b1 * c.scale, p.b1, c.tol * std::fabs(p.b1));
    EXPECT_NEAR(q.b2 * c.scale, p.b2, c.tol * std::fabs(p.b2));
    const gridding::Variogram w{v.model, v.nugget, v.scale, v.range * c.scale};
    for (int method : {gridding::InverseDistance, gridding::ThinPlate, gridding::Multiquadric, gridding::Kriging}) {
      SCOPED_TRACE(method);
      const TarrayDD a = rungrid(p, method, kGK, v), b = rungrid(q, method, kGK, w);
      for (int i = 1; i <= kGM; ++i)
        for (int j = 1; j <= kGN; ++j) EXPECT_NEAR(b[i][j], a[i][j], c.tol * zrange) << i << "," << j;
      TarrayD ja, jb;
      ASSERT_TRUE(gridding::crossvalidate(p, method, kGK, v, ja));
      ASSERT_TRUE(gridding::crossvalidate(q, method, kGK, w, jb));
      for (int k = 1; k <= p.n; ++k) EXPECT_NEAR(jb[k], ja[k], c.tol * zrange) << k;
    }
  }
}

// The kriging system borders semivariances (z squared) with ones: values in any unit give the
// same grid, scaled, with the variogram fitted as the window fits it and with one given. The
// singularity test relative to the largest element refused 40 values of 300 +- 150 times 30 to 1e6
// and times 1e-9 ("Error in Gauss - singular matrix").
TEST(Gridding, KrigingInAnyUnitOfZ)
{
  const gridding::Points p = points(kSx, kSy, kSz);
  const gridding::Variogram given{gridding::Spherical, kSnugget, kSpsill, kSrange};
  TarrayDD se;
  const TarrayDD unit = rungrid(p, gridding::Kriging, 0, given, &se);
  expectgrid(unit, kSpred, 1e-9);
  expectgrid(se, kSse, 1e-9);
  TarrayD unitjack;
  ASSERT_TRUE(gridding::crossvalidate(p, gridding::Kriging, 0, given, unitjack));
  for (int k = 1; k <= p.n; ++k) EXPECT_NEAR(unitjack[k], kSloo[static_cast<std::size_t>(k - 1)], 1e-9) << k;
  constexpr int numbins = 10;
  gridding::Bins bins;
  gridding::Variogram fitted;
  ASSERT_TRUE(gridding::calcbins(p, numbins, bins));
  ASSERT_TRUE(gridding::optimize(bins, fitted));
  TarrayDD fittedse;
  const TarrayDD fittedgrid = rungrid(p, gridding::Kriging, 0, fitted, &fittedse);
  TarrayD fittedjack;
  ASSERT_TRUE(gridding::crossvalidate(p, gridding::Kriging, 0, fitted, fittedjack));
  for (double s : {10.0, 30.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e-9}) {
    SCOPED_TRACE(s);
    std::vector<double> z = kSz;
    for (double& u : z) u *= s;
    const gridding::Points q = points(kSx, kSy, z);
    gridding::Bins qbins;
    gridding::Variogram qfitted;
    ASSERT_TRUE(gridding::calcbins(q, numbins, qbins));
    ASSERT_TRUE(gridding::optimize(qbins, qfitted));
    EXPECT_EQ(qfitted.model, fitted.model);
    EXPECT_NEAR(qfitted.range, fitted.range, 1e-9 * fitted.range);
    struct Run {
      const char* what;
      gridding::Variogram v;
      const TarrayDD &grid, &se;
      const TarrayD& jack;
    };
    for (const Run& r : {Run{"given", {given.model, given.nugget * s * s, given.scale * s * s, given.range}, unit, se, unitjack},
                         Run{"fitted", qfitted, fittedgrid, fittedse, fittedjack}}) {
      SCOPED_TRACE(r.what);
      TarrayDD qse;
      const TarrayDD grid = rungrid(q, gridding::Kriging, 0, r.v, &qse);
      for (int i = 1; i <= kGM; ++i)
        for (int j = 1; j <= kGN; ++j) {
          EXPECT_NEAR(grid[i][j] / s, r.grid[i][j], 1e-9 * std::fabs(r.grid[i][j])) << i << "," << j;
          EXPECT_NEAR(qse[i][j] / s, r.se[i][j], 1e-9 * r.se[i][j]) << i << "," << j;
        }
      TarrayD jack;
      ASSERT_TRUE(gridding::crossvalidate(q, gridding::Kriging, 0, r.v, jack));
      for (int k = 1; k <= q.n; ++k) EXPECT_NEAR(jack[k] / s, r.jack[k], 1e-9 * std::fabs(r.jack[k])) << k;
    }
  }
}

TEST(Gridding, FastLeaveOneOutEqualsSolvingEachReducedSystem)
{
  const gridding::Points p = points(kGx, kGy, kGz);
  const gridding::Variogram v{gridding::Cubic, 0.3, 2, 15};
  for (int method : {gridding::InverseDistance, gridding::ThinPlate, gridding::Multiquadric, gridding::Kriging}) {
    SCOPED_TRACE(method);
    TarrayD jack;
    ASSERT_TRUE(gridding::crossvalidate(p, method, 4, v, jack));
    for (int L = 1; L <= p.n; ++L)
      EXPECT_NEAR(jack[L], gridding::jackdirect(p, method, 4, v, L) + p.b0 + p.b1 * p.x[L] + p.b2 * p.y[L], 1e-9);
  }
  // A neighbourhood of n leaves the n - 1 other points.
  TarrayD all, most;
  ASSERT_TRUE(gridding::crossvalidate(p, gridding::InverseDistance, p.n, v, all));
  ASSERT_TRUE(gridding::crossvalidate(p, gridding::InverseDistance, p.n - 1, v, most));
  EXPECT_EQ(all, most);
}

TEST(Gridding, LargeKrigingAgreesWithGaussJordan)
{
  // Enough points for the threaded inverse and the shared passes over it.
  setrandomseed(-3);
  std::vector<double> x, y, z;
  for (int k = 0; k < 230; ++k) {
    x.push_back(100 * randomuniform());
    y.push_back(80 * randomuniform());
    z.push_back(std::sin(x.back() / 9) + y.back() / 40 + 0.2 * randomuniform());
  }
  const gridding::Points p = points(x, y, z);
  const gridding::Variogram v{gridding::Spherical, 0.02, 0.6, 35};
  const gridding::Extent e = gridding::boundgridding(p);
  // More nodes than one block of the standard-error passes, the last block part full.
  const int M = 9, N = 8, n = p.n;
  TarrayDD grd = newmatrix(M, N), se = newmatrix(M, N);
  ASSERT_TRUE(gridding::kriging(p, v, e, grd, se, M, N, {}));
  {
    // The threads share out whole nodes: one thread gives the same bits.
    TarrayDD grd1 = newmatrix(M, N), se1 = newmatrix(M, N);
    setworkerthreads(1);
    const bool ok = gridding::kriging(p, v, e, grd1, se1, M, N, {});
    setworkerthreads(0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(grd1, grd);
    EXPECT_EQ(se1, se);
  }
  TarrayDD G = newmatrix(n + 1, n + 1), B = newmatrix(n + 1, M * N);
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) G[a][b] = a == b ? 0 : gridding::semimodel(std::hypot(p.x[a] - p.x[b], p.y[a] - p.y[b]), v);
    G[a][n + 1] = G[n + 1][a] = 1;
  }
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const int c = (i - 1) * N + j;
      for (int a = 1; a <= n; ++a)
        B[a][c] = gridding::semimodel(std::hypot(p.x[a] - gridding::nodex(e, j, N), p.y[a] - gridding::nodey(e, i, M)), v);
      B[n + 1][c] = 1;
    }
  const TarrayDD g = B;
  int err = 0;
  Gauss(G, n + 1, B, M * N, err);
  ASSERT_EQ(err, 0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const int c = (i - 1) * N + j;
      double est = 0, var = 0;
      for (int a = 1; a <= n + 1; ++a) var += g[a][c] * B[a][c];
      for (int a = 1; a <= n; ++a) est += B[a][c] * p.z[a];
      EXPECT_NEAR(grd[i][j], est, 1e-8);
      EXPECT_NEAR(se[i][j], std::sqrt(std::max(var, 0.0)), 1e-8);
    }
}

TEST(Gridding, PlanesNodesOnPointsAndNeighbourhoodZero)
{
  // Points on a plane: zero residuals, every method returns the plane.
  std::vector<double> pz;
  for (std::size_t k = 0; k < kGx.size(); ++k) pz.push_back(2 + 0.5 * kGx[k] - 0.25 * kGy[k]);
  const gridding::Points plane = points(kGx, kGy, pz);
  const gridding::Extent e = gridding::boundgridding(plane);
  std::vector<double> expected;
  for (int i = 1; i <= kGM; ++i)
    for (int j = 1; j <= kGN; ++j) expected.push_back(2 + 0.5 * gridding::nodex(e, j, kGN) - 0.25 * gridding::nodey(e, i, kGM));
  for (int method : {gridding::InverseDistance, gridding::ThinPlate, gridding::Multiquadric, gridding::Kriging}) {
    SCOPED_TRACE(method);
    expectgrid(rungrid(plane, method, 3, gridding::Variogram{0, 0, 1, 10}), expected, 1e-9);
    TarrayD jack;
    ASSERT_TRUE(gridding::crossvalidate(plane, method, 3, gridding::Variogram{0, 0, 1, 10}, jack));
    for (int k = 1; k <= plane.n; ++k) EXPECT_NEAR(jack[k], pz[static_cast<std::size_t>(k - 1)], 1e-9);
  }

  // Points on the corners of the extent are nodes: inverse distance and kriging without nugget
  // reproduce them; a nugget smooths.
  const std::vector<double> x{0, 10, 0, 10, 3, 6}, y{0, 0, 10, 10, 4, 7}, z{1, 5, 2, 9, 4, 3};
  const gridding::Points q = points(x, y, z);
  gridding::Extent sq = gridding::boundgridding(q);
  EXPECT_NEAR(sq.maxx - sq.minx, 10.5, 1e-12);
  // Make the grid's corner nodes the data's corners.
  sq = gridding::Extent{0, 10, 0, 10};
  auto corner = [&](int method, double nugget) {
    TarrayDD grd = newmatrix(3, 3), var = newmatrix(3, 3);
    if (method == gridding::InverseDistance)
      gridding::movingaverage(q, 3, sq, grd, 3, 3, {});
    else
      EXPECT_TRUE(gridding::kriging(q, gridding::Variogram{1, nugget, 2, 5}, sq, grd, var, 3, 3, {}));
    gridding::restoretrend(q, sq, grd, 3, 3);
    return grd[3][1]; // bottom left: (0, 0)
  };
  EXPECT_NEAR(corner(gridding::InverseDistance, 0), 1, 1e-12);
  EXPECT_NEAR(corner(gridding::Kriging, 0), 1, 1e-9);
  EXPECT_GT(std::fabs(corner(gridding::Kriging, 1) - 1), 1e-3);

  // Neighbourhood 0: the residual of the nearest point plus the trend at the node.
  TarrayDD grd = newmatrix(3, 3);
  gridding::movingaverage(q, 0, sq, grd, 3, 3, {});
  EXPECT_NEAR(grd[2][1], q.z[5], 1e-12); // node (0, 5): (3, 4) is nearest
}

TEST(Gridding, ExtentIsSquare)
{
  const gridding::Points p = points({0, 100, 50}, {0, 10, 3}, {1, 2, 3});
  const gridding::Extent e = gridding::boundgridding(p);
  EXPECT_NEAR(e.maxx - e.minx, 105, 1e-12);
  EXPECT_NEAR(e.maxy - e.miny, 105, 1e-12);
  EXPECT_NEAR((e.miny + e.maxy) / 2, 5, 1e-12);
}

TEST(Gridding, BinsModelsAndFit)
{
  const gridding::Points p = points(kGx, kGy, kGz);
  gridding::Bins b;
  gridding::calcbins(p, 7, b);
  int total = 0;
  for (int j = 1; j <= 7; ++j) total += b.counts[j];
  EXPECT_EQ(total, p.pairsN);
  EXPECT_EQ(p.pairsN, 15 * 14 / 2);
  EXPECT_GT(b.counts[7], 0); // the farthest pair is in the last bin

  // Models at the range: spherical and cubic reach the sill, exponential and Gaussian 1 - 1/e.
  for (int m = 0; m <= 3; ++m) {
    const gridding::Variogram v{m, 0.5, 2, 10};
    EXPECT_DOUBLE_EQ(gridding::semimodel(0, v), 0.5);
    const double atrange = gridding::semimodel(10, v);
    if (m == gridding::Spherical || m == gridding::Cubic) {
      EXPECT_NEAR(atrange, 2.5, 1e-12);
      EXPECT_NEAR(gridding::semimodel(30, v), 2.5, 1e-12);
    } else {
      EXPECT_NEAR(atrange, 0.5 + (1 - std::exp(-1.0)) * 2, 1e-12);
    }
  }

  // Bins made from a model are fitted back exactly; an empty bin changes nothing.
  gridding::Bins exact;
  exact.maxxsemi = 40;
  exact.bindvec = {0, 4, 12, 0, 28, 36};
  exact.counts = {0, 3, 5, 0, 2, 7};
  exact.binsvec = newvector(5);
  const gridding::Variogram truth{gridding::Exponential, 0.7, 3, 15};
  for (int j = 1; j <= 5; ++j)
    if (exact.counts[j] > 0) exact.binsvec[j] = gridding::semimodel(exact.bindvec[j], truth);
  double c0 = 0, c = 0, chisq = 0;
  ASSERT_TRUE(gridding::svdfit(exact, gridding::Exponential, 15, false, c0, c, chisq));
  EXPECT_NEAR(c0, 0.7, 1e-10);
  EXPECT_NEAR(c, 3, 1e-10);
  EXPECT_NEAR(chisq, 0, 1e-18);
  EXPECT_NEAR(gridding::sserror(exact, truth), 0, 1e-20);

  // Semivariances falling with distance would want a negative scale: the fit keeps both >= 0.
  gridding::Bins falling;
  falling.maxxsemi = 10;
  falling.bindvec = {0, 1, 3, 5, 7, 9};
  falling.binsvec = {0, 5, 4, 3, 2, 1};
  falling.counts = {0, 1, 1, 1, 1, 1};
  gridding::Variogram best;
  ASSERT_TRUE(gridding::optimize(falling, best));
  EXPECT_GE(best.nugget, 0);
  EXPECT_GE(best.scale, 0);
  EXPECT_NEAR(best.nugget, 3, 1e-9); // the mean, with no scale
  EXPECT_EQ(best.scale, 0);
  EXPECT_GE(best.range, 5);
  EXPECT_LE(best.range, 15);
}

// Rows of the grid go to the thread pool in rounds with the question whether to go on between
// them: the same bits on one thread and on eight, and the share done rising to all of it; a grid
// of fewer rows than the tasks of a round too.
TEST(Gridding, GridRowsOnThePoolKeepTheirBits)
{
  setrandomseed(-4);
  std::vector<double> x, y, z;
  for (int k = 0; k < 230; ++k) {
    x.push_back(100 * randomuniform());
    y.push_back(80 * randomuniform());
    z.push_back(std::cos(x.back() / 13) + y.back() / 50);
  }
  const gridding::Points p = points(x, y, z);
  const gridding::Extent e = gridding::boundgridding(p);
  const int N = 30;
  const int before = workerthreads();
  for (auto [method, M] : {std::pair{gridding::InverseDistance, 40}, std::pair{gridding::ThinPlate, 40},
                           std::pair{gridding::InverseDistance, 10}, std::pair{gridding::ThinPlate, 3}}) {
    SCOPED_TRACE(testing::Message() << method << " " << M);
    std::vector<TarrayDD> grids;
    for (int threads : {1, 8}) {
      setworkerthreads(threads);
      TarrayDD grd = newmatrix(M, N);
      std::vector<double> seen;
      const gridding::KeepGoing keepgoing = [&](double done) {
        seen.push_back(done);
        return true;
      };
      if (method == gridding::InverseDistance) EXPECT_TRUE(gridding::movingaverage(p, 6, e, grd, M, N, keepgoing));
      else EXPECT_TRUE(gridding::gridspline(p, true, e, grd, M, N, keepgoing));
      ASSERT_FALSE(seen.empty());
      EXPECT_DOUBLE_EQ(seen.back(), 1);
      EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
      grids.push_back(grd);
    }
    EXPECT_EQ(grids[0], grids[1]);
  }
  setworkerthreads(before);
}

// Every grid run and every leave-one-out pass stops when asked, on one thread and on several:
// false without a message, and never asked again once it has been told to stop.
TEST(Gridding, EveryRunStopsWhenAsked)
{
  setrandomseed(-5);
  std::vector<double> x, y, z;
  for (int k = 0; k < 300; ++k) {
    x.push_back(100 * randomuniform());
    y.push_back(80 * randomuniform());
    z.push_back(std::sin(x.back() / 9) + y.back() / 40);
  }
  const gridding::Points p = points(x, y, z);
  const gridding::Extent e = gridding::boundgridding(p);
  const gridding::Variogram v{gridding::Spherical, 0.1, 1, 60};
  const int M = 40, N = 40;
  using Run = std::function<bool(const gridding::KeepGoing&)>;
  const std::vector<std::pair<const char*, Run>> runs = {
      {"inverse distance", [&](const gridding::KeepGoing& k) { TarrayDD g = newmatrix(M, N); return gridding::movingaverage(p, 5, e, g, M, N, k); }},
      {"thin-plate spline", [&](const gridding::KeepGoing& k) { TarrayDD g = newmatrix(M, N); return gridding::gridspline(p, true, e, g, M, N, k); }},
      {"multiquadric", [&](const gridding::KeepGoing& k) { TarrayDD g = newmatrix(M, N); return gridding::gridspline(p, false, e, g, M, N, k); }},
      {"kriging", [&](const gridding::KeepGoing& k) {
         TarrayDD g = newmatrix(M, N), s = newmatrix(M, N);
         return gridding::kriging(p, v, e, g, s, M, N, k);
       }},
      {"leave-one-out, inverse distance", [&](const gridding::KeepGoing& k) { TarrayD j; return gridding::crossvalidate(p, gridding::InverseDistance, 5, v, j, k); }},
      {"leave-one-out, spline", [&](const gridding::KeepGoing& k) { TarrayD j; return gridding::crossvalidate(p, gridding::ThinPlate, 0, v, j, k); }},
      {"leave-one-out, kriging", [&](const gridding::KeepGoing& k) { TarrayD j; return gridding::crossvalidate(p, gridding::Kriging, 0, v, j, k); }},
  };
  const int before = workerthreads();
  scripted().clear();
  for (int threads : {1, 4}) {
    setworkerthreads(threads);
    for (const auto& [name, run] : runs) {
      SCOPED_TRACE(testing::Message() << name << " on " << threads);
      // Uninterrupted, it asks more than twice; told to stop at its second question, it ends.
      int asked = 0;
      EXPECT_TRUE(run([&](double) { return ++asked > 0; }));
      EXPECT_GT(asked, 2);
      std::atomic<int> questions{0}, afterstop{0};
      EXPECT_FALSE(run([&](double) {
        const int q = ++questions;
        if (q > 2) ++afterstop;
        return q < 2;
      }));
      EXPECT_EQ(afterstop, 0);
    }
  }
  setworkerthreads(before);
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
}

TEST(Gridding, SingularSystemsStopWithAMessage)
{
  scripted().clear();
  // Two points at one place: the kriging matrix has two equal rows.
  const gridding::Points p = points({0, 0, 5, 9}, {0, 0, 7, 2}, {1, 2, 3, 4});
  gridding::Extent e = gridding::boundgridding(p);
  TarrayDD grd = newmatrix(3, 3), var = newmatrix(3, 3);
  EXPECT_FALSE(gridding::kriging(p, gridding::Variogram{0, 0, 1, 10}, e, grd, var, 3, 3, {}));
  EXPECT_FALSE(gridding::gridspline(p, true, e, grd, 3, 3, {}));
  // Three points: without one of them the spline's plane is undetermined.
  const gridding::Points three = points({0, 4, 1}, {0, 1, 5}, {1, 2, 3});
  TarrayD jack;
  EXPECT_FALSE(gridding::crossvalidate(three, gridding::ThinPlate, 0, {}, jack));
  EXPECT_EQ(scripted().messageTexts(), QStringList(3, "Error in Gauss - singular matrix"));
  scripted().clear();
  // Values of 1e160: their semivariances (z squared) are no numbers, which is said as such.
  const gridding::Variogram huge{0, 0, std::numeric_limits<double>::infinity(), 10};
  EXPECT_FALSE(gridding::kriging(p, huge, e, grd, var, 3, 3, {}));
  EXPECT_FALSE(gridding::crossvalidate(p, gridding::Kriging, 0, huge, jack));
  EXPECT_EQ(scripted().messageTexts(),
            QStringList(2, "The semivariances of these values are beyond the range of numbers: give z in a larger unit"));
  scripted().clear();
}

// The pairs of the semivariogram, never held: their count and largest distance in one pass, the
// classes in another, both stopping when told; told to go on they give what the plain calls give.
TEST(Gridding, PassesOverThePairsStopWhenTold)
{
  std::vector<double> x, y, z;
  for (int i = 0; i < 200; ++i) {
    x.push_back(i % 13);
    y.push_back(i / 13 + 0.1 * (i % 3));
    z.push_back((i * 7) % 11);
  }
  gridding::Points full, p;
  QString message;
  ASSERT_TRUE(gridding::readpoints(makearray(x, y, z), full, message));
  ASSERT_TRUE(gridding::readpoints(makearray(x, y, z), p, message, false));
  EXPECT_EQ(p.pairsN, 0);
  std::vector<double> shares;
  const auto until = [&](double stopat) {
    shares.clear();
    return [&shares, stopat](double f) {
      shares.push_back(f);
      return f < stopat;
    };
  };
  EXPECT_FALSE(gridding::makepairs(p, until(0.3)));
  ASSERT_FALSE(shares.empty());
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_GE(shares.back(), 0.3);
  EXPECT_LT(shares.back(), 0.6);
  ASSERT_TRUE(gridding::makepairs(p, until(2)));
  EXPECT_EQ(p.pairsN, 200 * 199 / 2);
  EXPECT_EQ(p.maxdist, full.maxdist);
  const TarrayD d = gridding::pairdistances(p);
  ASSERT_EQ(static_cast<long long>(d.size()), p.pairsN + 1);
  EXPECT_EQ(*std::max_element(d.begin() + 1, d.end()), p.maxdist);

  gridding::Bins b, plain;
  EXPECT_FALSE(gridding::calcbins(p, 8, b, until(0.5)));
  ASSERT_TRUE(gridding::calcbins(p, 8, b, until(2)));
  gridding::calcbins(full, 8, plain);
  EXPECT_EQ(b.counts, plain.counts);
  EXPECT_EQ(b.binsvec, plain.binsvec);
  EXPECT_EQ(b.bindvec, plain.bindvec);
}

TEST(Gridding, ReaderAndTables)
{
  gridding::Points p;
  QString message;
  Tmyarray two = makearray({1, 2, 3}, {1, 2, 3}, {1, 2, 3});
  two.numcolumns = 2;
  EXPECT_FALSE(gridding::readpoints(two, p, message));
  EXPECT_EQ(message, "Three columns required (x, y, z)");
  const double m = MISSING_VALUE;
  EXPECT_FALSE(gridding::readpoints(makearray({1, 2, m, 4}, {1, m, 3, 4}, {1, 2, 3, 4}), p, message));
  EXPECT_EQ(message, "At least 3 rows must be selected");
  EXPECT_FALSE(gridding::readpoints(makearray({1, 2, 3}, {2, 4, 6}, {1, 2, 3}), p, message));
  EXPECT_EQ(message, "Error in Gauss - singular matrix");

  // Rows with a missing value are skipped; the others keep order and names.
  ASSERT_TRUE(gridding::readpoints(makearray({0, 10, m, 0, 10}, {0, 0, 5, 10, 10}, {1, 2, 3, 4, 6}), p, message));
  ASSERT_EQ(p.n, 4);
  EXPECT_EQ(p.names, (QStringList{"p1", "p2", "p4", "p5"}));

  // Headings and values name the same nodes: 2 x 2 over 0..10 has its nodes at 0 and 10.
  const gridding::Extent e{0, 10, 0, 10};
  TarrayDD grd = newmatrix(2, 2);
  gridding::movingaverage(p, 0, e, grd, 2, 2, {});
  gridding::restoretrend(p, e, grd, 2, 2);
  CellGrid cells;
  gridding::fillnumbers(cells, grd, e, 2, 2, false, p);
  EXPECT_EQ(cells.cell(0, 1), "0");
  EXPECT_EQ(cells.cell(0, 2), "10");
  EXPECT_EQ(cells.cell(1, 0), "10");
  EXPECT_EQ(cells.cell(2, 0), "0");
  EXPECT_EQ(cells.cell(2, 1), "1"); // node (0, 0) is point p1
  EXPECT_EQ(cells.cell(1, 2), "6"); // node (10, 10) is point p5

  TarrayD jack;
  ASSERT_TRUE(gridding::crossvalidate(p, gridding::InverseDistance, 0, {}, jack));
  QString mse;
  gridding::fillcrossval(cells, p, jack, mse);
  EXPECT_EQ(cells.cell(0, 4), "Cross val");
  EXPECT_EQ(cells.cell(3, 0), "p4");
  double sum = 0;
  for (int k = 1; k <= 4; ++k) sum += (p.zorg[k] - jack[k]) * (p.zorg[k] - jack[k]);
  EXPECT_EQ(mse, QString::number(sum / 4, 'g', 5));
}

} // namespace
