// Elliptic Fourier coefficients: 2,000 outlines of 500 points each with 30 harmonics, and the
// coefficient table of those outlines; principal components of the coefficients of 2,000
// outlines, and 1,000 bootstrap replicates of 200 (peer: bench/peers/efapca_prcomp.R).
#include <benchmark/benchmark.h>

#include <random>

#include <cmath>

#include "analyses/outlines/efacoeff.h"
#include "analyses/outlines/efapca.h"
#include "analyses/outlines/hangle.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"

namespace {

// M closed curves of n points, one per row, with x and y in neighbouring columns counted from 1.
// Every call sets the same seed first, so that benchmarks with equal sizes work on the same
// curves.
Tmyarray outlines(int M, int n)
{
  setrandomseed(-2);
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = 2 * n;
  a.arr = newmatrix(M, 2 * n);
  for (int r = 1; r <= M; ++r) {
    a.rownames << QStringLiteral("o%1").arg(r);
    const double p3 = randomuniform(), p5 = randomuniform();
    // The angle stops one step short of a full turn, so the first point is not repeated at the
    // end: with n = 500, i runs to 499 and fills columns 999 and 1000 last.
    for (int i = 0; i < n; ++i) {
      const double t = 2 * M_PI * i / n;
      // The two waves take at most 0.7 from 3 or add as much, so the radius stays between 2.3 and
      // 3.7 and the curve keeps clear of the origin.
      const double rad = 3 + 0.5 * std::cos(3 * t + p3) + 0.2 * std::sin(5 * t + p5);
      a.arr[r][2 * i + 1] = rad * std::cos(t);
      a.arr[r][2 * i + 2] = 1.3 * rad * std::sin(t);
    }
  }
  return a;
}

void BM_efacoefficients(benchmark::State& state)
{
  const Tmyarray a = outlines(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    std::vector<efacoeff::Outline> out;
    efacoeff::computeall(a, state.range(2) != 0, 30, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_efacoefficients)->Args({2000, 500, 0})->Args({2000, 500, 1})->Unit(benchmark::kMillisecond);

void BM_efatable(benchmark::State& state)
{
  const Tmyarray a = outlines(2000, 500);
  std::vector<efacoeff::Outline> out;
  // The coefficients are worked out once, before the loop, so the time is that of a new grid and
  // its filling.
  efacoeff::computeall(a, true, 30, out);
  for (auto _ : state) {
    CellGrid g;
    efacoeff::fillgrid(g, a, out);
    benchmark::DoNotOptimize(g.rows());
  }
}
BENCHMARK(BM_efatable)->Unit(benchmark::kMillisecond);

void BM_efapca(benchmark::State& state)
{
  const Tmyarray a = outlines(static_cast<int>(state.range(0)), 100);
  efapca::Options o;
  o.kmax = 30;
  o.bootn = static_cast<int>(state.range(1));
  for (auto _ : state) {
    efapca::Result r;
    bool reset = false;
    efapca::compute(a, o, r, reset);
    benchmark::DoNotOptimize(r.pc.d.data());
  }
}
BENCHMARK(BM_efapca)->Args({2000, 0})->Args({200, 1000})->Unit(benchmark::kMillisecond);

// Hangle: 500 outlines of 60 points (three lobes of random size and phase, random first point),
// analysed with both matchings of the starting points.
void BM_hangle(benchmark::State& state)
{
  // Seeded here with a constant, so the runs for the three starting options analyse the same 500
  // outlines.
  std::mt19937 gen(8);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::vector<double>> rows;
  QStringList names;
  for (int r = 0; r < 500; ++r) {
    const double lobe = 0.1 + 0.2 * u(gen), phase = 6.283185307179586 * u(gen), start = 6.283185307179586 * u(gen);
    std::vector<double> v;
    for (int i = 0; i < 60; ++i) {
      // The start angle goes into t itself, so it moves the first point along the curve without
      // changing the curve. The radius is at least 1 - 0.3 - 0.05 = 0.65.
      const double t = start + 6.283185307179586 * i / 60, rad = 1 + lobe * std::cos(3 * t + phase) + 0.05 * std::sin(2 * t);
      v.push_back(rad * std::cos(t));
      v.push_back(rad * std::sin(t));
    }
    rows.push_back(v);
    names << QStringLiteral("o%1").arg(r);
  }
  const auto start = static_cast<hangle::Start>(state.range(0));
  for (auto _ : state) {
    hangle::Result res;
    hangle::Notes notes;
    hangle::compute(rows, names, start, 5, res, notes);
    benchmark::DoNotOptimize(res.outcoeffsre.data());
  }
}
BENCHMARK(BM_hangle)->Arg(static_cast<int>(hangle::Start::None))->Arg(static_cast<int>(hangle::Start::Hmatch))
    ->Arg(static_cast<int>(hangle::Start::Htree))->Unit(benchmark::kMillisecond);

} // namespace
