// Point patterns and gridding: nearest-neighbour analysis of 100,000 points (with and without the
// wrap-around torus), and thin-plate spline and kriging grids (estimates and standard errors) of
// 2,000 points on 200 x 200 nodes, and the Kamb density and contours of 10,000 directions on a
// stereonet. bench/peers/kriging_peer.R times gstat on the same kriging.
// The simulation windows as their tasks run them: Ripley's K of 5,000 points with 400 random
// patterns, the correlation length of 10,000 and the spanning tree of 2,000 points with 999 each,
// and 500 x 500 kernel density maps of 10,000 points (the simulations run on several threads:
// wall time). Moran's I correlogram of 10,000 points in 10 classes and the 9999-fold permutation
// test of 1,000 quadrat counts (on the UI thread); bench/peers/spatautocorr_peer.R times spdep and
// a vectorised R permutation on the same data.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/spatial/corrlength.h"
#include "analyses/spatial/csrenvelope.h"
#include "analyses/spatial/gridding.h"
#include "analyses/spatial/kerneldens2d.h"
#include "analyses/spatial/mst.h"
#include "analyses/spatial/neighbour.h"
#include "analyses/spatial/quadratcount.h"
#include "analyses/spatial/ripley.h"
#include "analyses/spatial/spatautocorr.h"
#include "analyses/spatial/spherical.h"
#include "numerics/random.h"

namespace {

void uniformpoints(int n, TarrayD& x, TarrayD& y)
{
  setrandomseed(-2);
  x = newvector(n);
  y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    x[i] = 1000 * randomuniform();
    y[i] = 600 * randomuniform();
  }
}

void BM_neighbour(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(0));
  uniformpoints(n, x, y);
  for (auto _ : state) {
    neighbour::Result r;
    neighbour::compute(x, y, n, neighbour::ConvexHull, static_cast<int>(state.range(1)), r);
    benchmark::DoNotOptimize(r.R);
  }
}
BENCHMARK(BM_neighbour)->Args({100000, neighbour::NoCorrection})->Args({100000, neighbour::WrapAround})->Unit(benchmark::kMillisecond);

// Points spread by two golden-ratio sequences with a smooth surface and a small wobble
// (bench/peers/kriging_peer.R builds the same points).
gridding::Points griddata(int n)
{
  Tmyarray a;
  a.numrows = n;
  a.numcolumns = 3;
  a.arr = newmatrix(n, 3);
  for (int i = 1; i <= n; ++i) {
    const double x = 1000 * std::fmod(i * 0.6180339887498949, 1.0), y = 600 * std::fmod(i * 0.7548776662466927, 1.0);
    a.arr[i][1] = x;
    a.arr[i][2] = y;
    a.arr[i][3] = std::sin(x / 100) + std::cos(y / 70) + 0.1 * ((i * 7919) % 13 - 6) / 6.0;
  }
  gridding::Points p;
  QString message;
  gridding::readpoints(a, p, message);
  return p;
}

void BM_gridspline(benchmark::State& state)
{
  const gridding::Points p = griddata(static_cast<int>(state.range(0)));
  const int M = static_cast<int>(state.range(1));
  const gridding::Extent e = gridding::boundgridding(p);
  TarrayDD grd = newmatrix(M, M);
  for (auto _ : state) {
    gridding::gridspline(p, true, e, grd, M, M, {});
    benchmark::DoNotOptimize(grd[1][1]);
  }
}
BENCHMARK(BM_gridspline)->Args({2000, 200})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_kriging(benchmark::State& state)
{
  const gridding::Points p = griddata(static_cast<int>(state.range(0)));
  const int M = static_cast<int>(state.range(1));
  const gridding::Extent e = gridding::boundgridding(p);
  TarrayDD grd = newmatrix(M, M), var = newmatrix(M, M);
  const gridding::Variogram v{gridding::Spherical, 0.05, 1, 300};
  for (auto _ : state) {
    gridding::kriging(p, v, e, grd, var, M, M, {});
    benchmark::DoNotOptimize(grd[1][1]);
  }
}
BENCHMARK(BM_kriging)->Args({2000, 200})->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole contoured net of 10,000 lines clustered about one direction: the Kamb grid of 70 x 70
// nodes and the contour lines.
void BM_kambnet(benchmark::State& state)
{
  setrandomseed(-2);
  const int n = static_cast<int>(state.range(0));
  TarrayD trend = newvector(n), plunge = newvector(n);
  for (int i = 1; i <= n; ++i) {
    trend[i] = 360 * randomuniform();
    plunge[i] = 90 * std::sqrt(randomuniform());
  }
  const spherical::Result r = spherical::compute(trend, plunge, n, spherical::TrendPlunge);
  spherical::DrawOptions o;
  o.contours = true;
  for (auto _ : state) {
    grcontextP g = grcreate(QImage(), nullptr);
    spherical::draw(g, r, o, {}, {}, {});
    benchmark::DoNotOptimize(g->grobjects.size());
    grfree(g);
  }
}
BENCHMARK(BM_kambnet)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ripley(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(0));
  uniformpoints(n, x, y);
  csr::Box b;
  csr::box(x, y, n, b);
  const TarrayD d = ripley::distances(b);
  for (auto _ : state) {
    TarrayD K(d.size());
    ripley::computeripley(x, y, K, d, n, b.A, b);
    ripley::Envelope e;
    ripley::simulate(b, n, b.A, d, e, {});
    benchmark::DoNotOptimize(e.hi[100]);
  }
}
BENCHMARK(BM_ripley)->Arg(5000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The observed statistic and its 999 simulations: which = 0 correlation length (100 classes),
// 1 spanning tree (10 classes).
void BM_csrtest(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(0));
  const bool tree = state.range(1) == 1;
  uniformpoints(n, x, y);
  csr::Box b;
  csr::box(x, y, n, b);
  const int bins = tree ? 10 : 100;
  const csr::Statistic stat = [&](const TarrayD& px, const TarrayD& py, int m, TarrayD& f, TarrayD& d, const csr::More& more) {
    return tree ? mst::computemst(px, py, m, bins, b.rangex, b.rangey, f, d, more)
                : corrlength::computecorr(px, py, m, bins, b.rangex, b.rangey, f, d, more);
  };
  for (auto _ : state) {
    csr::Envelope e;
    csr::observe(x, y, n, bins, stat, e);
    csr::simulate(b, n, stat, e, {});
    benchmark::DoNotOptimize(e.p);
  }
}
BENCHMARK(BM_csrtest)->Args({10000, 0})->Args({2000, 1})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_kerneldens(benchmark::State& state)
{
  TarrayD x, y;
  uniformpoints(10000, x, y);
  kerneldens2d::Box b;
  kerneldens2d::boundgridding(x, y, 10000, b);
  const double R = kerneldens2d::proposeradius(x, y, 10000);
  for (auto _ : state) {
    TarrayDD grid;
    kerneldens2d::kerneldens(x, y, 10000, b, R, static_cast<int>(state.range(0)), 500, 500, grid, {});
    benchmark::DoNotOptimize(grid[250][250]);
  }
}
BENCHMARK(BM_kerneldens)
    ->Arg(kerneldens2d::Gaussian)
    ->Arg(kerneldens2d::Triangular)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Points of the uniform generator with z a smooth surface plus a wobble
// (bench/peers/spatautocorr_peer.R builds the same points).
void BM_spatautocorr(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayDD a = newmatrix(n, 3);
  for (int i = 1; i <= n; ++i) {
    const double x = 1000 * std::fmod(i * 0.6180339887498949, 1.0), y = 600 * std::fmod(i * 0.7548776662466927, 1.0);
    a[i][1] = x;
    a[i][2] = y;
    a[i][3] = std::sin(x / 150) + std::cos(y / 90) + 0.1 * std::sin(i * 1.7);
  }
  for (auto _ : state) {
    spatautocorr::Points p;
    QString message;
    spatautocorr::prepare(a, n, p, message);
    const spatautocorr::Bins b = spatautocorr::calcbins(p, 10);
    benchmark::DoNotOptimize(b.binsvec[1]);
  }
}
BENCHMARK(BM_spatautocorr)->Arg(1000)->Arg(2000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// 1,000 quadrats holding 0..9 individuals (about 4,500 in all).
void BM_quadratcount(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<double> counts(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) counts[static_cast<std::size_t>(i)] = (i * 7) % 10;
  seedPlatformRandom(1);
  for (auto _ : state) {
    quadratcount::Result r;
    QString message;
    quadratcount::compute(counts, r, message, 9999);
    benchmark::DoNotOptimize(r.ppermut);
  }
}
BENCHMARK(BM_quadratcount)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
