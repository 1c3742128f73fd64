// The diversity bootstrap: 9999 multinomial replicates of one sample of 500 taxa, and of the
// window's worst case, 200 such samples (the UI thread runs it, pumping events).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/diversity/distinct.h"
#include "analyses/diversity/divcompare.h"
#include "analyses/diversity/divfamily.h"
#include "analyses/diversity/diversity.h"
#include "analyses/diversity/rarefact.h"
#include "numerics/random.h"

namespace {

// 500 taxa with log-series-like abundances, about 5000 individuals.
TarrayD benchcounts(int taxa)
{
  TarrayD x = newvector(taxa);
  for (int j = 1; j <= taxa; ++j) x[static_cast<std::size_t>(j)] = 1 + std::floor(400.0 / j);
  return x;
}

void BM_diversitybootstrap(benchmark::State& state)
{
  const TarrayD x = benchcounts(500);
  const auto samples = static_cast<int>(state.range(0));
  const diversity::Indices obs = diversity::computeone(x, false);
  setrandomseed(-2);
  for (auto _ : state)
    for (int s = 0; s < samples; ++s) {
      const auto lim = diversity::bootstrapone(x, obs, 9999, diversity::BootType::Percentiles, false);
      benchmark::DoNotOptimize(lim.lo.data());
    }
}
BENCHMARK(BM_diversitybootstrap)->Arg(1)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same draws of one sample one randombinomial at a time (a lock and a pow per draw), without
// the indices: what the bootstrap's draws cost before it held the stream and kept the pows.
void BM_diversitydrawsonebyone(benchmark::State& state)
{
  const TarrayD x = benchcounts(500);
  const diversity::Indices obs = diversity::computeone(x, false);
  setrandomseed(-2);
  for (auto _ : state)
    for (int r = 1; r <= 9999; ++r) {
      std::int64_t drawn = 0;
      double cum = 0;
      for (int j = 1; j <= 500; ++j) {
        const double p = x[static_cast<std::size_t>(j)] / obs.N;
        const std::int64_t c = drawn < obs.Nt ? randombinomial(obs.Nt - drawn, p / (1 - cum)) : 0;
        drawn += c;
        cum += p;
        benchmark::DoNotOptimize(c);
      }
    }
}
BENCHMARK(BM_diversitydrawsonebyone)->Iterations(1)->Unit(benchmark::kMillisecond);


// Individual rarefaction of 1,000 taxa totalling 12,248 individuals: 122 sizes (step 100) with
// both errors and the expected diversities (compare with vegan's rarefy at the same sizes:
// bench/peers/rarefy_vegan.R).
TarrayDD rarefycounts()
{
  TarrayDD d = newmatrix(1000, 1);
  for (int j = 1; j <= 1000; ++j) d[static_cast<std::size_t>(j)][1] = 1 + std::floor(3000.0 / (j + 20));
  return d;
}

void BM_rarefaction1000taxa(benchmark::State& state)
{
  const TarrayDD d = rarefycounts();
  for (auto _ : state) {
    const rarefact::Curves c = rarefact::compute(d, 1000, 1, false);
    state.counters["sizes"] = c.K;
    benchmark::DoNotOptimize(c.rfv.data());
  }
}
BENCHMARK(BM_rarefaction1000taxa)->Unit(benchmark::kMillisecond);

// "Step by one" on 200 taxa totalling 10,000 individuals: 10,000 sizes.
void BM_rarefactionstepbyone(benchmark::State& state)
{
  TarrayDD d = newmatrix(200, 1);
  for (int j = 1; j <= 200; ++j) d[static_cast<std::size_t>(j)][1] = 50;
  for (auto _ : state) {
    const rarefact::Curves c = rarefact::compute(d, 200, 1, true);
    benchmark::DoNotOptimize(c.rfv.data());
  }
}
BENCHMARK(BM_rarefactionstepbyone)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1,000 distinctness subsamples of 10,000 individuals of 100 taxa in three levels.
void BM_distinctness(benchmark::State& state)
{
  const int taxa = 100;
  TarrayDD d = newmatrix(taxa, 2);
  std::vector<TarrayI> groups(3, newivector(taxa));
  for (int t = 1; t <= taxa; ++t) {
    d[static_cast<std::size_t>(t)][1] = 100;
    d[static_cast<std::size_t>(t)][2] = 1 + t % 7;
    groups[0][static_cast<std::size_t>(t)] = t / 3;
    groups[1][static_cast<std::size_t>(t)] = t / 10;
    groups[2][static_cast<std::size_t>(t)] = t / 40;
  }
  const TarrayDD w = distinct::weights(groups, taxa);
  setrandomseed(-2);
  for (auto _ : state) {
    // Sample 1 alone is the 10,000 individuals; sample 2 adds a small second pool.
    const auto s = distinct::compute(d, taxa, 1, w);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_distinctness)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The diversity permutation test: 9,999 random tables of two samples of 1,000 taxa (about 7,000
// individuals each).
void BM_divcompare(benchmark::State& state)
{
  TarrayD a = newvector(1000), b = newvector(1000);
  for (int j = 1; j <= 1000; ++j) {
    a[static_cast<std::size_t>(j)] = 1 + std::floor(1200.0 / (j + 10));
    b[static_cast<std::size_t>(j)] = 1 + std::floor(900.0 / (j + 30)) + (j % 3);
  }
  seedPlatformRandom(1);
  for (auto _ : state) {
    const divcompare::Result r = divcompare::compute(a, b, false, divcompare::replicates);
    benchmark::DoNotOptimize(r.p.data());
  }
}
BENCHMARK(BM_divcompare)->Unit(benchmark::kMillisecond);

// Profile bootstrap of one sample of 100,000 individuals in 300 taxa: 2,000 replicates.
void BM_profilebootstrap(benchmark::State& state)
{
  TarrayDD d = newmatrix(300, 1);
  double total = 0;
  for (int j = 1; j <= 300; ++j) total += d[static_cast<std::size_t>(j)][1] = std::floor(20000.0 / (j + 40));
  d[1][1] += 100000 - total;
  seedPlatformRandom(1);
  for (auto _ : state) {
    divfamily::Profiles p = divfamily::compute(d, 300, 1);
    divfamily::bootstrap(d, 300, 1, p);
    benchmark::DoNotOptimize(p.lo.data());
  }
}
BENCHMARK(BM_profilebootstrap)->Unit(benchmark::kMillisecond);

} // namespace
