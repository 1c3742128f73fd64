// The ternary plot's gridded map of 2,000 points (solved once per selection, then redrawn on every
// option change from the kept solution) and the force-directed layout of the network plot for
// 1,000 nodes.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>

#include "graphics/graphics.h"
#include "numerics/random.h"
#include "plots/network.h"
#include "plots/ternary.h"

namespace {

Tmyarray* compositions(int n)
{
  auto* a = new Tmyarray;
  a->numrows = n;
  a->numcolumns = 4;
  a->arr = newmatrix(n, 4);
  for (int i = 1; i <= n; ++i) {
    a->arr[i][1] = 1 + std::fabs(std::sin(i * 0.37)) * 10;
    a->arr[i][2] = 1 + std::fabs(std::cos(i * 1.31)) * 10;
    a->arr[i][3] = 1 + (i * 7 % 11);
    a->arr[i][4] = std::sin(i * 0.1) * 5;
    a->rownames << QStringLiteral("r%1").arg(i);
    a->rowsymbols << QStringLiteral("Dot");
  }
  for (int j = 1; j <= 4; ++j) a->colnames << QStringLiteral("c%1").arg(j);
  a->rowcolors.assign(static_cast<std::size_t>(n) + 1, 0xFF000000u);
  a->group1nums.assign(static_cast<std::size_t>(n) + 1, 1);
  a->numgroups1 = 1;
  return a;
}

TernaryOptions mapoptions()
{
  TernaryOptions o;
  o.gridded = true;
  return o;
}

// The first drawing of a selection: the spline solved.
void BM_ternary_solve(benchmark::State& state)
{
  std::unique_ptr<Tmyarray> a(compositions(static_cast<int>(state.range(0))));
  QImage bmp(360, 380, QImage::Format_ARGB32_Premultiplied);
  grcontextP g = grcreate(bmp, nullptr);
  for (auto _ : state) {
    TernaryMaps maps;
    QStringList messages;
    ternaryplot(g, *a, mapoptions(), maps, messages);
    benchmark::DoNotOptimize(maps.grid);
  }
  grfree(g);
}
BENCHMARK(BM_ternary_solve)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An option change afterwards: rebuilt from the kept map and drawn.
void BM_ternary_redraw(benchmark::State& state)
{
  std::unique_ptr<Tmyarray> a(compositions(static_cast<int>(state.range(0))));
  QImage bmp(360, 380, QImage::Format_ARGB32_Premultiplied);
  grcontextP g = grcreate(bmp, nullptr);
  g->ternary = true;
  TernaryMaps maps;
  QStringList messages;
  ternaryplot(g, *a, mapoptions(), maps, messages);
  bool fine = false;
  for (auto _ : state) {
    TernaryOptions o = mapoptions();
    o.finegrid = fine = !fine;
    ternaryplot(g, *a, o, maps, messages);
    grdraw(g);
  }
  grfree(g);
}
BENCHMARK(BM_ternary_redraw)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_fruchterman_reingold(benchmark::State& state)
{
  const int m = static_cast<int>(state.range(0));
  // Each node similar to its ten neighbours on a ring.
  TarrayDD carr = newmatrix(m, m);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) {
      const int d = std::abs(i - j);
      carr[i][j] = std::min(d, m - d) <= 5 ? 80 : 10;
    }
  seedPlatformRandom(1);
  TarrayD x, y;
  for (auto _ : state) {
    frlayout(carr, m, 50, x, y);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_fruchterman_reingold)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
