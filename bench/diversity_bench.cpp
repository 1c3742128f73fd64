// The diversity bootstrap: 9999 multinomial replicates of one sample of 500 taxa, and of the
// window's worst case, 200 such samples (the UI thread runs it, pumping events).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/diversity/diversity.h"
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

} // namespace
