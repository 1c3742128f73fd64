#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "numerics/hotloops.h"
#include "numerics/qarnlib.h"

static void BM_sortvector(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayD data = newvector(n);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= n; ++i) data[i] = randomuniform();
    state.ResumeTiming();
    sortvector(n, data);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_sortvector)->Range(1 << 10, 1 << 20)->Complexity();

static void BM_randomuniform(benchmark::State& state)
{
  for (auto _ : state) benchmark::DoNotOptimize(randomuniform());
}
BENCHMARK(BM_randomuniform);

// The thread pool's cost: a loop of 64 equal indices whose whole work is state.range(0)
// microseconds on one core (a chain of dependent multiply-adds), handed out one index per task
// ("spread", as every loop was before tasks had a minimum work) or by its work estimate
// ("sized"). Compare with QARN_THREADS=1, on a quiet and on a loaded machine.
namespace {

double spin(long steps, double x)
{
  for (long k = 0; k < steps; ++k) x = x * 0.9999999 + 1e-9;
  return x;
}

// Steps of the chain in one microsecond, measured once.
double stepsperus()
{
  static const double rate = [] {
    const long steps = 20000000;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(spin(steps, 1));
    return steps / std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  }();
  return rate;
}

void parallelloop(benchmark::State& state, bool sized)
{
  constexpr int count = 64;
  const double us = static_cast<double>(state.range(0)) / count;
  const long steps = static_cast<long>(us * stepsperus());
  std::vector<double> out(count);
  // A microsecond is about a thousand steps of the pool's measure.
  const double work = sized ? 1000 * us : 1e12;
  for (auto _ : state) {
    parallelfor(count, [&](int t) { out[static_cast<std::size_t>(t)] = spin(steps, t); }, work);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = workerthreads();
}
void BM_parallelfor_spread(benchmark::State& state) { parallelloop(state, false); }
void BM_parallelfor_sized(benchmark::State& state) { parallelloop(state, true); }
BENCHMARK(BM_parallelfor_spread)->Arg(20)->Arg(100)->Arg(500)->Arg(2000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_parallelfor_sized)->Arg(20)->Arg(100)->Arg(500)->Arg(2000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A long loop (state.range(0) microseconds of work on one core, sized) right after a short one
// whose threads did not help: its two tasks sleep 300 microseconds, so that they count no
// processor time, as when the helpers of a short loop have not woken before it ends. The long
// loop should still go to the threads; the time is both loops'.
void BM_parallelfor_afterfailedshort(benchmark::State& state)
{
  constexpr int count = 64;
  const double us = static_cast<double>(state.range(0)) / count;
  const long steps = static_cast<long>(us * stepsperus());
  std::vector<double> out(count);
  for (auto _ : state) {
    parallelfor(2, [](int) { std::this_thread::sleep_for(std::chrono::microseconds(300)); }, parallelminimumwork);
    parallelfor(count, [&](int t) { out[static_cast<std::size_t>(t)] = spin(steps, t); }, 1000 * us);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["threads"] = workerthreads();
}
BENCHMARK(BM_parallelfor_afterfailedshort)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
