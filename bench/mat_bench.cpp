// The modern analog technique on 2,000 modern and 500 downcore samples of 100 taxa: the
// dissimilarities and the threshold (per measure), the leave-one-out and downcore estimates, the
// semivariogram's pairs and bins, and the whole computation of the window; WA-PLS with 5
// components and its leave-one-out estimates on 1,000 modern samples of 100 taxa.
// Peer timings: bench/peers/calibration_peer.R.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/regression/mat.h"
#include "analyses/regression/waPLS.h"
#include "benchdata.h"
#include "numerics/random.h"

namespace {

// Counts of ntax taxa with abundances that drift along the environment, a third of them zeros.
void calibrationdata(int nmod, int npal, int ntax, TarrayDD& modern, TarrayDD& pal, TarrayD& env)
{
  setrandomseed(-2);
  modern = newmatrix(nmod, ntax);
  pal = newmatrix(npal, ntax);
  env = newvector(nmod);
  auto row = [&](TarrayD& r, double e) {
    for (int k = 1; k <= ntax; ++k) {
      const double optimum = 30.0 * k / ntax;
      const double mean = 20 * std::exp(-(e - optimum) * (e - optimum) / 50);
      const double v = std::floor(mean * 2 * randomuniform());
      r[k] = randomuniform() < 0.33 ? 0 : v + 1;
    }
  };
  for (int i = 1; i <= nmod; ++i) {
    env[i] = 30 * randomuniform();
    row(modern[i], env[i]);
  }
  for (int i = 1; i <= npal; ++i) row(pal[i], 30 * randomuniform());
}

struct MatData {
  mat::Data d;
  MatData()
  {
    TarrayDD modern, pal;
    TarrayD env;
    calibrationdata(2000, 500, 100, modern, pal, env);
    d.ntax = 100;
    d.nmod = 2000;
    d.npal = 500;
    d.env = env;
    auto proportions = [](TarrayDD& a, int n) {
      for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int k = 1; k <= 100; ++k) s += a[i][k];
        for (int k = 1; k <= 100; ++k) a[i][k] /= s;
      }
    };
    proportions(modern, 2000);
    proportions(pal, 500);
    d.modernarr = std::move(modern);
    d.palarr = std::move(pal);
  }
};

const MatData& matdata()
{
  static const MatData data;
  return data;
}

void BM_matdissimilarities(benchmark::State& state)
{
  const mat::Data& d = matdata().d;
  const int measure = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TarrayDD moddist, crossdist;
    TarrayD vec;
    int ndist = 0;
    mat::dissimilarity(measure, moddist, d.modernarr, d.modernarr, d.nmod, d.nmod, d.ntax);
    benchmark::DoNotOptimize(mat::compute_threshold(moddist, d.nmod, vec, ndist));
    mat::dissimilarity(measure, crossdist, d.palarr, d.modernarr, d.npal, d.nmod, d.ntax);
    benchmark::DoNotOptimize(crossdist[1].data());
  }
}
BENCHMARK(BM_matdissimilarities)->DenseRange(mat::Manhattan, mat::BrayCurtis)->Unit(benchmark::kMillisecond);

// Everything the window computes on opening: dissimilarities, threshold, both estimates and the
// semivariogram set-up.
void BM_matwindow(benchmark::State& state)
{
  const mat::Data& d = matdata().d;
  for (auto _ : state) {
    TarrayDD moddist, crossdist;
    TarrayD vec, modrecon, palrecon;
    int ndist = 0;
    mat::dissimilarity(mat::SqrdChord, moddist, d.modernarr, d.modernarr, d.nmod, d.nmod, d.ntax);
    mat::ReconOptions o;
    o.dist_threshold = mat::compute_threshold(moddist, d.nmod, vec, ndist);
    mat::dissimilarity(mat::SqrdChord, crossdist, d.palarr, d.modernarr, d.npal, d.nmod, d.ntax);
    mat::recon(moddist, d.env, modrecon, d.nmod, d.nmod, true, o);
    mat::recon(crossdist, d.env, palrecon, d.nmod, d.npal, false, o);
    mat::Semivariogram s;
    mat::setup(s, moddist, d.env, d.nmod);
    benchmark::DoNotOptimize(modrecon.data());
  }
}
BENCHMARK(BM_matwindow)->Unit(benchmark::kMillisecond);

void BM_matoptimize(benchmark::State& state)
{
  const mat::Data& d = matdata().d;
  TarrayDD moddist;
  mat::dissimilarity(mat::SqrdChord, moddist, d.modernarr, d.modernarr, d.nmod, d.nmod, d.ntax);
  mat::Semivariogram s;
  mat::setup(s, moddist, d.env, d.nmod);
  for (auto _ : state) {
    mat::Semivariogram t = s;
    int model = 0;
    QString error;
    benchmark::DoNotOptimize(mat::optimize(t, model, error));
  }
}
BENCHMARK(BM_matoptimize)->Unit(benchmark::kMillisecond);

void BM_wapls(benchmark::State& state)
{
  const int nmod = static_cast<int>(state.range(0));
  wapls::Data d;
  TarrayD env;
  calibrationdata(nmod, 100, 100, d.Y, d.pal, env);
  d.x = env;
  d.nmod = nmod;
  d.npal = 100;
  d.ntax = 100;
  for (auto _ : state) {
    const wapls::Result r = wapls::compute(d, 5);
    benchmark::DoNotOptimize(r.rmsep);
  }
}
BENCHMARK(BM_wapls)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
