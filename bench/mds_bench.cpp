// Principal coordinates and non-metric scaling on distance matrices of many rows: the whole
// principal coordinates computation of 1,000 and 3,000 rows, one non-metric run (2 dimensions) of
// 500 and 2,000 rows of Bray-Curtis distances, and the 11-run computation of 500 rows (its time
// per start beside it).
// bench/peers/mds_peer.R times vegan::monoMDS on the same 500 rows; bench/peers/mds_interleaved.sh
// runs both in turn and gives the ratios. One run from a random start on the communities of the
// tests (nmds_communities.h) beside monoMDS from the very same start: bench/peers/nmds_monomds.sh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "analyses/shared/distancechoice.h"
#include "analyses/ordination/nmds.h"
#include "analyses/ordination/pco.h"
#include "numerics/distances.h"
#include "numerics/random.h"
#include "workbench/selectionreaders.h"

#include "ordination/nmds_communities.h"

namespace {

// Abundances of 30 species along one gradient, with a deterministic wobble (the peer script
// builds the same table).
Tmyarray gradient(int M)
{
  const int N = 30;
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.arr = newmatrix(M, N);
  for (int i = 1; i <= M; ++i) {
    const double g = 10.0 * (i - 1) / (M - 1);
    for (int j = 1; j <= N; ++j) {
      const double opt = 10.0 * (j - 1) / (N - 1);
      a.arr[i][j] = std::floor(30 * std::exp(-(g - opt) * (g - opt) / 2) + ((i * 7919 + j * 104729) % 13) / 4.0);
    }
  }
  for (int j = 1; j <= N; ++j) a.datatypes << QStringLiteral("-");
  return a;
}

TarrayDD braycurtis(const Tmyarray& a)
{
  TarrayDD d;
  int err = 0;
  dist_braycurtis(a.arr, d, a.numrows, a.numcolumns, err, true);
  return d;
}

void BM_pco(benchmark::State& state)
{
  const Tmyarray a = gradient(static_cast<int>(state.range(0)));
  const TarrayDD d = braycurtis(a);
  for (auto _ : state) {
    pco::Result r;
    benchmark::DoNotOptimize(pco::decompose(d, 2, 30, r));
  }
}
BENCHMARK(BM_pco)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// One run from a random start, as runs 2 to 11 are; also the time of one iteration.
void BM_nmdsrun(benchmark::State& state)
{
  const int M = static_cast<int>(state.range(0));
  const TarrayDD d = braycurtis(gradient(M));
  const nmds::Targets t = nmds::prep(d, M);
  seedPlatformRandom(7);
  const nmds::Config start = nmds::randomstart(M, 2);
  int iterations = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    nmds::Run r = nmds::mds(t, start);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    iterations += r.iterations;
    benchmark::DoNotOptimize(r.stress);
  }
  state.counters["iterations"] = static_cast<double>(iterations) / static_cast<double>(state.iterations());
  state.counters["ms_per_iteration"] = 1000 * seconds / iterations;
}
BENCHMARK(BM_nmdsrun)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// The whole computation: 11 runs on the worker threads; per_start_ms is its time over 11.
void BM_nmdscompute(benchmark::State& state)
{
  const Tmyarray a = gradient(static_cast<int>(state.range(0)));
  const int position = measureCaptions(MeasureList::A).indexOf(QStringLiteral("Bray-Curtis"));
  seedPlatformRandom(7);
  double seconds = 0;
  for (auto _ : state) {
    nmds::Result r;
    MixedMeasures mixed;
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(nmds::compute(a, position, 2, 0, r, nullptr, mixed));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  state.counters["per_start_ms"] = 1000 * seconds / 11 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_nmdscompute)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// One run from the first of the peer's random starts, the target ranks included (as one monoMDS
// call orders its dissimilarities), on the communities of 80 species along two gradients of 250,
// 500 and 1,000 sites and on vegan's BCI (argument 50). Counters: the run's iterations
// (run_iterations) and stress-1, and monoMDS's stress-1 from the same start (the fixture's).
void BM_nmdsstart(benchmark::State& state)
{
  const int M = static_cast<int>(state.range(0));
  const NmdsLargeCase* c = nullptr;
  for (const NmdsLargeCase& k : kNmdsLarge)
    if (k.M == M && k.kind == (M == 50 ? 1 : 2)) c = &k;
  if (!c) {
    state.SkipWithError("no such case");
    return;
  }
  TarrayDD d;
  int err = 0;
  const TarrayDD x = community(*c);
  dist_braycurtis(x, d, M, static_cast<int>(x[1].size()) - 1, err, true);
  const nmds::Config start = peerstarts(*c)[0];
  nmds::Run r;
  for (auto _ : state) {
    r = nmds::mds(nmds::prep(d, M), start);
    benchmark::DoNotOptimize(r.stress);
  }
  state.counters["run_iterations"] = r.iterations;
  state.counters["stress1"] = stress1(d, r.rval);
  state.counters["peer_stress1"] = c->peerstarts[1];
}
BENCHMARK(BM_nmdsstart)->Arg(250)->Arg(500)->Arg(1000)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
