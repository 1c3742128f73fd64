// The survival window's work on 100,000 cases in 10 groups of 10,000: pairing and sorting each
// group, its Kaplan-Meier table, the report with the two-group tests, the table grid and the
// plot's objects (without drawing). Times are rounded to two decimals, so events tie.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/association/survival.h"
#include "benchdata.h"
#include "graphics/graphics.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace {

Tcolumn benchcolumn(const TarrayD& v)
{
  Tcolumn c;
  c.name = QStringLiteral("t");
  c.datatype = QStringLiteral("Numeric");
  c.firstrow = 3;
  c.nall = highindex(v);
  c.n = c.nall;
  c.vec = v;
  return c;
}

void BM_survival(benchmark::State& state)
{
  const int groups = 10, n = static_cast<int>(state.range(0)) / groups;
  std::vector<Tcolumn> times, codes;
  setrandomseed(-2);
  for (int g = 0; g < groups; ++g) {
    TarrayD t = newvector(n), c = newvector(n);
    for (int i = 1; i <= n; ++i) {
      t[i] = std::round(-std::log(randomuniform()) * (10 + g) * 100) / 100;
      c[i] = randomuniform() < 0.7 ? 1 : 0;
    }
    times.push_back(benchcolumn(t));
    codes.push_back(benchcolumn(c));
  }
  grcontextP grc = grcreate(QImage(), nullptr);
  CellGrid grid;
  for (auto _ : state) {
    std::vector<survival::Group> gs(static_cast<std::size_t>(groups));
    std::string error;
    for (int g = 0; g < groups; ++g) {
      survival::readgroup(times[static_cast<std::size_t>(g)], codes[static_cast<std::size_t>(g)], gs[static_cast<std::size_t>(g)], error);
      survival::kaplanmeier(gs[static_cast<std::size_t>(g)]);
    }
    const std::string report = survival::report(gs);
    survival::fillgrid(grid, gs);
    survival::kmplot(grc, gs, true);
    benchmark::DoNotOptimize(report.data());
  }
  grfree(grc);
}
BENCHMARK(BM_survival)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
