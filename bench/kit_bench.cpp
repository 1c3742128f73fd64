// Result grids of a million cells: filling one inside an update, and its clipboard text.
#include <benchmark/benchmark.h>

#include "workbench/cellgrid.h"
#include "workbench/gridtext.h"

namespace {

void fill(CellGrid& grid, int n)
{
  CellGridUpdate update(grid);
  grid.setSize(n + 1, n + 1);
  grid.clear();
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) grid.setCell(r, c, QString::number(r * 0.001 + c, 'g', 6));
}

void BM_cellgrid_fill(benchmark::State& state)
{
  CellGrid grid;
  for (auto _ : state) fill(grid, 1000);
}
BENCHMARK(BM_cellgrid_fill)->Unit(benchmark::kMillisecond);

// A new grid each time: its texts start apart from the cells and are laid out once they are many.
void BM_cellgrid_fill_new(benchmark::State& state)
{
  for (auto _ : state) {
    CellGrid grid;
    fill(grid, 1000);
    benchmark::DoNotOptimize(grid.rows());
  }
}
BENCHMARK(BM_cellgrid_fill_new)->Unit(benchmark::kMillisecond);

void BM_cellgrid_text(benchmark::State& state)
{
  CellGrid grid;
  fill(grid, 1000);
  for (auto _ : state) {
    const QString text = gridtotext(grid);
    benchmark::DoNotOptimize(text.size());
  }
}
BENCHMARK(BM_cellgrid_text)->Unit(benchmark::kMillisecond);

} // namespace
