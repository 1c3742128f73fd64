// Mixture analysis: five EM runs of a five-component normal mixture on 100,000 values, and the
// same with the exponential and Poisson families.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/curvefit/mixture.h"
#include "numerics/random.h"

namespace {

TarrayD sample(int n, mixture::Family family)
{
  setrandomseed(-2);
  TarrayD v = newvector(n);
  const double means[5] = {2, 7, 13, 20, 30}, sds[5] = {0.8, 1.2, 1.5, 2, 2.5};
  std::mt19937 gen(11);
  for (int i = 1; i <= n; ++i) {
    // Components take turns, so each gets an equal share: 20,000 of 100,000 values.
    const int k = (i - 1) % 5;
    if (family == mixture::Family::Normal) v[i] = means[k] + sds[k] * randomnormal();
    else if (family == mixture::Family::Exponential) v[i] = -means[k] * std::log(randomuniform());
    else v[i] = std::poisson_distribution<int>(means[k])(gen);
  }
  return v;
}

void BM_mixture(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const auto family = static_cast<mixture::Family>(state.range(1));
  const TarrayD v = sample(n, family);
  for (auto _ : state) {
    // Seeded anew in each pass so that every computation draws the same random numbers.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0, 1);
    const mixture::Fit f = mixture::compute(v, n, 5, family, [&] { return u(gen); });
    benchmark::DoNotOptimize(f.best);
    state.counters["iterations"] = f.iterations;
    state.counters["faulty"] = f.faulty;
  }
}
// One pass per case, so the counters describe exactly the computation that was timed.
BENCHMARK(BM_mixture)->Args({100000, 1})->Args({100000, 2})->Args({100000, 3})->Args({10000, 1})->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
