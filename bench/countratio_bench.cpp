// The count ratio: 99,999 parametric and 99,999 bootstrap replicates with their two sorts, on the
// UI thread. Small counts draw binomials by inversion, large ones by BTPE.
#include <benchmark/benchmark.h>

#include "analyses/association/countratio.h"
#include "numerics/random.h"

namespace {

void BM_countratio(benchmark::State& state)
{
  setrandomseed(-2);
  const std::int64_t a = state.range(0), b = state.range(1), c = state.range(2);
  for (auto _ : state) {
    const auto res = countratio::compute(a, b, c);
    benchmark::DoNotOptimize(res.percenthi);
  }
}
BENCHMARK(BM_countratio)->Args({50, 50, 50})->Args({5000, 12000, 800})->Args({9999999, 1, 0})->Unit(benchmark::kMillisecond);

} // namespace
