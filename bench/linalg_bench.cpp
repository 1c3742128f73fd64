/*
 * Times two eigenvalue solvers on symmetric cross-product matrices and a singular value
 * decomposition on a square matrix of normal deviates. Each benchmark draws its input once, before
 * the loop, and hands the solver a new copy in every pass, so the times include that copy and the
 * allocation of the outputs.
 */
#include <benchmark/benchmark.h>

#include "numerics/qarnlib.h"

namespace {

// A random symmetric (cross-product) matrix of order n from the library stream.
TarrayDD crossproduct(int n)
{
  TarrayDD b = newmatrix(n, n), a = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) b[i][j] = randomnormal();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = 0;
      // The product of rows i and j of b makes a = b times its transpose, so apart from rounding
      // no eigenvalue is negative.
      for (int k = 1; k <= n; ++k) s += b[i][k] * b[j][k];
      // One sum fills both halves, which keeps the matrix exactly symmetric.
      a[i][j] = a[j][i] = s;
    }
  return a;
}

void BM_eigensymmetric(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD a0 = crossproduct(n);
  for (auto _ : state) {
    TarrayDD a = a0, v = newmatrix(n, n);
    TarrayD d;
    eigensymmetric(a, n, d, v);
    benchmark::DoNotOptimize(d.data());
  }
}
BENCHMARK(BM_eigensymmetric)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_jacobieigen(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD a0 = crossproduct(n);
  for (auto _ : state) {
    TarrayDD a = a0, v = newmatrix(n, n);
    TarrayD d = newvector(n);
    int nrot = 0;
    jacobieigen(a, n, d, v, nrot);
    benchmark::DoNotOptimize(d.data());
  }
}
BENCHMARK(BM_jacobieigen)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_svd(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayDD a0 = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a0[i][j] = randomnormal();
  for (auto _ : state) {
    TarrayDD a = a0, v = newmatrix(n, n);
    TarrayD w = newvector(n);
    int err = 0;
    svd(a, n, n, w, v, err);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_svd)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
