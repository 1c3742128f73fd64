#include <benchmark/benchmark.h>

#include <functional>

#include "analyses/clustering/cluster.h"
#include "analyses/clustering/kmeans.h"
#include "numerics/hotloops.h"
#include "analyses/clustering/neighjoin.h"
#include "numerics/distances.h"
#include "analyses/clustering/treeboot.h"
#include "numerics/random.h"

namespace {

// rows x cols standard normal values, the same on every call.
TarrayDD normaldata(int rows, int cols)
{
  setrandomseed(-2);
  TarrayDD d = newmatrix(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) d[i][j] = randomnormal();
  return d;
}

// UPGMA of n x 20 rows on Euclidean distances, the distances included (compare with R's
// hclust(dist(x), "average"): bench/peers/hclust_average.R).
void BM_upgma_euclidean(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 20);
  const TarrayD means = cluster::varmeans(data, n, 20);
  for (auto _ : state) {
    cluster::Tree tree;
    cluster::makeleaves(tree, n, 0);
    MixedMeasures mixed;
    const bool ok = cluster::buildtree(cluster::Options{}, data, n, 20, means, tree, nullptr, {}, nullptr, mixed);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_upgma_euclidean)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The similarity matrix alone.
void BM_similarity_euclidean(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 20);
  for (auto _ : state) {
    TarrayDD s;
    MixedMeasures mixed;
    int err = 0;
    computeMeasure(MeasureList::A, MeasureFamily::Similarity, 0, data, s, n, 20, {}, err, nullptr, mixed);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_similarity_euclidean)->Arg(5000)->Unit(benchmark::kMillisecond);

// The agglomeration alone (UPGMA), on a ready similarity matrix of n x 20 rows; it works on a copy,
// as hclust does (compare with hclust(d, "average") on a ready dist: bench/peers/hclust_average.R).
void BM_pairgroup3(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 20);
  TarrayDD s;
  MixedMeasures mixed;
  int err = 0;
  computeMeasure(MeasureList::A, MeasureFamily::Similarity, 0, data, s, n, 20, {}, err, nullptr, mixed);
  for (auto _ : state) {
    cluster::Tree tree;
    cluster::makeleaves(tree, n, 0);
    int rounds = 0;
    benchmark::DoNotOptimize(cluster::pairgroup3(s, tree, cluster::NoConstraint, rounds));
    state.counters["rounds"] = rounds;
  }
}
BENCHMARK(BM_pairgroup3)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ward(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD data = normaldata(n, 20);
  const TarrayD means = cluster::varmeans(data, n, 20);
  for (auto _ : state) {
    cluster::Tree tree;
    cluster::makeleaves(tree, n, 0);
    int rounds = 0;
    benchmark::DoNotOptimize(cluster::ward(data, 20, means, tree, rounds));
  }
}
BENCHMARK(BM_ward)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// 1,000 bootstrap replicates of UPGMA on 200 rows x 20 columns.
void BM_bootstrap_upgma(benchmark::State& state)
{
  const int n = 200, m = 20;
  const TarrayDD data = normaldata(n, m);
  const TarrayD means = cluster::varmeans(data, n, m);
  cluster::Tree main;
  cluster::makeleaves(main, n, 0);
  MixedMeasures mixed;
  cluster::buildtree(cluster::Options{}, data, n, m, means, main, nullptr, {}, nullptr, mixed);
  cluster::Tree rep;
  const std::function<const cluster::nodetype*(const TarrayDD&, const TarrayI&)> replicate =
      [&](const TarrayDD& r, const TarrayI&) -> const cluster::nodetype* {
    cluster::makeleaves(rep, n, 0);
    return cluster::buildtree(cluster::Options{}, r, n, m, means, rep, nullptr, {}, nullptr, mixed) ? rep.root : nullptr;
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(treeboot::clusterboot<&cluster::nodetype::indx>(main.root, 1000, data, n, m, replicate));
}
BENCHMARK(BM_bootstrap_upgma)->Unit(benchmark::kMillisecond);

TarrayDD euclidean(const TarrayDD& data, int n, int m)
{
  TarrayDD d = newmatrix(n, n);
  int err = 0;
  dist_euclidean(data, d, n, m, err);
  return d;
}

// Neighbour joining of n x 20 rows, distances given (compare with ape's nj:
// bench/peers/nj_ape.R).
void BM_neighjoin(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD d = euclidean(normaldata(n, 20), n, 20);
  for (auto _ : state) {
    neighjoin::Tree t = neighjoin::neighjoin(d, n, 0);
    benchmark::DoNotOptimize(t.root);
  }
}
BENCHMARK(BM_neighjoin)->Arg(2000)->Unit(benchmark::kMillisecond);

// 1,000 bootstrap replicates of a neighbour-joining tree of 200 x 20 rows.
void BM_bootstrap_neighjoin(benchmark::State& state)
{
  const int n = 200, m = 20;
  const TarrayDD data = normaldata(n, m);
  for (auto _ : state) {
    neighjoin::Tree main = neighjoin::neighjoin(euclidean(data, n, m), n, 0);
    neighjoin::Tree rep;
    const std::function<const neighjoin::nodetype*(const TarrayDD&, const TarrayI&)> replicate =
        [&](const TarrayDD& x, const TarrayI&) -> const neighjoin::nodetype* {
      rep = neighjoin::neighjoin(euclidean(x, n, m), n, 0);
      return rep.root;
    };
    benchmark::DoNotOptimize(treeboot::clusterboot<&neighjoin::nodetype::index>(main.root, 1000, data, n, m, replicate));
  }
}
BENCHMARK(BM_bootstrap_neighjoin)->Unit(benchmark::kMillisecond);

// K-means of 100,000 x 10 rows into 20 clusters (compare with R's kmeans, Lloyd:
// bench/peers/kmeans_lloyd.R); the argument is the number of workers (0: all), and all of them
// should beat one.
void BM_kmeans(benchmark::State& state)
{
  const int n = 100000, m = 10;
  const TarrayDD data = normaldata(n, m);
  setworkerthreads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int next = 0;
    const kmeans::Result r = kmeans::compute(data, n, m, 20, [&](int) { return (next++ * 4999) % n; });
    state.counters["iterations"] = r.iterations;
  }
  setworkerthreads(0);
}
BENCHMARK(BM_kmeans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
