// The redraw of a plot window after an option change: its graph rebuilt from the kept selection
// and drawn onto the bitmap, for 100,000 points (20,000 bubbles).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <functional>

#include "graphics/graphics.h"
#include "plots/bubbleplot.h"
#include "plots/graphplot.h"
#include "plots/normprob.h"
#include "plots/percentiles.h"
#include "plots/piechart.h"
#include "plots/stackedchart.h"

namespace {

// A formula in place of random numbers, so every run draws the same picture. The result lies
// between 1 and 21 and is never zero or negative: value(1, 1) is 1 + 9.95 + 9 = 19.95.
double value(int i, int j) { return 1 + std::fabs(std::sin(i * 0.37 + j * 1.3)) * 10 + (i * 7 + j * 13) % 11; }

// The caller owns the returned object; the benchmarks here hold it in a unique_ptr. Values,
// colours and group numbers are indexed from 1, so the two assigned vectors have nrows + 1 entries
// with element 0 as filler, while the name and symbol lists are appended from position 0.
Tcolumns* columnsof(int ncols, int nrows)
{
  auto* c = new Tcolumns;
  for (int j = 1; j <= ncols; ++j) {
    auto* col = new Tcolumn;
    col->name = QStringLiteral("c%1").arg(j);
    col->nall = nrows;
    col->vec = newvector(nrows);
    for (int i = 1; i <= nrows; ++i) col->vec[static_cast<std::size_t>(i)] = value(i, j);
    c->columnlist.push_back(col);
  }
  c->numcolumns = ncols;
  c->numrows = nrows;
  for (int i = 1; i <= nrows; ++i) {
    c->rownames << QStringLiteral("r%1").arg(i);
    c->rowsymbols << QStringLiteral("Dot");
  }
  c->rowcolors.assign(static_cast<std::size_t>(nrows) + 1, 0xFF000000u);
  c->group1nums.assign(static_cast<std::size_t>(nrows) + 1, 1);
  c->group1names = {QStringLiteral("All")};
  c->numgroups1 = 1;
  return c;
}

// The same numbers as columnsof for equal row and column, but as one matrix returned by value.
Tmyarray arrayof(int ncols, int nrows)
{
  Tmyarray a;
  a.numrows = nrows;
  a.numcolumns = ncols;
  a.arr = newmatrix(nrows, ncols);
  for (int i = 1; i <= nrows; ++i) {
    for (int j = 1; j <= ncols; ++j) a.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = value(i, j);
    a.rownames << QStringLiteral("r%1").arg(i);
  }
  for (int j = 1; j <= ncols; ++j) a.colnames << QStringLiteral("c%1").arg(j);
  a.rowcolors.assign(static_cast<std::size_t>(nrows) + 1, 0xFF000000u);
  a.group1nums.assign(static_cast<std::size_t>(nrows) + 1, 1);
  return a;
}

// The timed loop shared by the plots. The bitmap and its context are made once and freed after the
// loop, so a frame costs what build and grdraw take. Build has to come first, as grdraw draws the
// graph it leaves in g. Reading through constBits does not detach the image, so no copy of the
// pixels is added to the time.
void redraw(benchmark::State& state, const std::function<void(grcontextP)>& build)
{
  QImage bmp(800, 600, QImage::Format_ARGB32_Premultiplied);
  grcontextP g = grcreate(bmp, nullptr);
  for (auto _ : state) {
    build(g);
    grdraw(g);
    benchmark::DoNotOptimize(g->bitmap.constBits());
  }
  grfree(g);
}

void BM_normprob(benchmark::State& state)
{
  std::unique_ptr<Tcolumns> c(columnsof(1, 100000));
  // The columns are derived inside the callback, so that work is timed again with every frame, and
  // not just the drawing.
  redraw(state, [&](grcontextP g) { normprobplot(g, *c, normprobcolumns(*c)); });
}
BENCHMARK(BM_normprob)->Unit(benchmark::kMillisecond);

void BM_percentiles(benchmark::State& state)
{
  std::unique_ptr<Tcolumns> c(columnsof(1, 100000));
  redraw(state, [&](grcontextP g) { percentilesplot(g, *c, percentilecurves(*c, true), false); });
}
BENCHMARK(BM_percentiles)->Unit(benchmark::kMillisecond);

// Arguments: flip axes, row labels.
void BM_errorbars(benchmark::State& state)
{
  std::unique_ptr<Tcolumns> c(columnsof(4, 100000));
  XYErrorPlotOptions o;
  o.flip = state.range(0) == 1;
  o.labels = state.range(1) == 1;
  redraw(state, [&](grcontextP g) { graphxyerrorplot(g, *c, o); });
}
// Each option is switched on alone, so its cost is the difference from the plain first run.
BENCHMARK(BM_errorbars)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

void BM_bubbles(benchmark::State& state)
{
  const Tmyarray a = arrayof(3, 20000);
  redraw(state, [&](grcontextP g) { bubbleplot(g, a, BubblePlotOptions{}); });
}
BENCHMARK(BM_bubbles)->Unit(benchmark::kMillisecond);

// Arguments: row labels, every sector exploded.
void BM_pie(benchmark::State& state)
{
  std::unique_ptr<Tcolumns> c(columnsof(5, 20000));
  PieChartOptions o;
  o.legend = false;
  o.rowlabels = state.range(0) == 1;
  o.explodeall = state.range(1) == 1;
  redraw(state, [&](grcontextP g) { piechartplot(g, *c, o); });
}
BENCHMARK(BM_pie)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

void BM_stacked(benchmark::State& state)
{
  const Tmyarray a = arrayof(10, 10000);
  StackedChartOptions o;
  o.area = state.range(0) == 1;
  // Every value is at least 1, so no total taken for the percentages can be zero.
  o.percentages = true;
  redraw(state, [&](grcontextP g) { stackedchartplot(g, a, o); });
}
BENCHMARK(BM_stacked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of the library's own main because Qt needs an application object before text
// can be drawn on an image. The platform variable is set first, since the constructor reads it;
// with offscreen no display is needed. The benchmarks were registered during static initialisation
// and run only when RunSpecifiedBenchmarks is called, while app is alive.
int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
