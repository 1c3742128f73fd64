// A colour-mapped 1,000 x 1,000 matrix with 20 contour levels: tracing alone, and the whole graph
// built and drawn onto its bitmap. The score scatter of 1,000,000 rows (markers in two colours and
// the hidden row labels) built, scaled and drawn, with its marks as objects (runs:0) and as runs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>

#include "graphics/graphics.h"

namespace {

TarrayDD surface(int n)
{
  TarrayDD z = newmatrix(n, n);
  // Two smooth waves carry a fine ripple of at most 0.0016; at i = j = 1 it is 20 % 17 = 3, or
  // 0.0003.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      z[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          std::sin(i * 0.013) * std::cos(j * 0.021) + 0.5 * std::sin((i + j) * 0.007) + 1e-4 * ((i * 7 + j * 13) % 17);
  return z;
}

void BM_contours(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD z = surface(n);
  QImage bmp(800, 600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Every pass builds and frees its own context, so no objects pile up, and both steps count in
    // the time.
    grcontextP g = grcreate(bmp, nullptr);
    grcontourplot(g, z, 0, -n, n, 0, false, {}, {}, 20, MISSING_VALUE, MISSING_VALUE, 0xFF000000u);
    benchmark::DoNotOptimize(g->grobjects.size());
    grfree(g);
  }
}
BENCHMARK(BM_contours)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_matrixplotdrawn(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayDD z = surface(n);
  QImage bmp(800, 600, QImage::Format_ARGB32_Premultiplied);
  MatrixPlotOptions o;
  o.contours = true;
  for (auto _ : state) {
    grcontextP g = grmatrixplotcreate(bmp, nullptr);
    grmatrixplotgraph(g, z, n, n, {}, {}, o);
    // The plot just built has its own contours, as o.contours is set. They are cleared here and
    // the matrix and lines added anew, so the time covers both tracings.
    grclear(g);
    // Twenty levels instead of the window's ten.
    double zmin = 0, zmax = 0;
    grmatrixrange(z, zmin, zmax);
    graddmatrix(g, z, 0, -n, n, 0, 0, grmatrixnoclip, true);
    grcontourplot(g, z, 0, -n, n, 0, false, {}, {}, 20, MISSING_VALUE, MISSING_VALUE, 0xFF000000u);
    // The colour scale gets the range found above, and must have it before grdraw.
    g->colorscalemin = zmin;
    g->colorscalemax = zmax;
    grdraw(g);
    benchmark::DoNotOptimize(g->bitmap.constBits());
    grfree(g);
  }
}
BENCHMARK(BM_matrixplotdrawn)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_scatterdrawn(benchmark::State& state)
{
  const int n = 1000000;
  // Argument 0 passes -1 and argument 1 passes 0, the same value that is set again after the loop.
  grforceruns(state.range(0) ? 0 : -1);
  TarrayD x = newvector(n), y = newvector(n);
  QStringList symbols, names;
  TarrayCol colors(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) {
    x[static_cast<std::size_t>(i)] = std::sin(i * 0.37) * (1 + i % 101);
    y[static_cast<std::size_t>(i)] = std::cos(i * 0.11) * (1 + i % 97);
    // The string lists count from 0 and the vectors from 1, so entry i - 1 belongs to point i.
    symbols << QStringLiteral("Dot");
    names << QString::number(i);
    colors[static_cast<std::size_t>(i)] = i % 2 ? 0xFFFF0000u : 0xFF0000FFu;
  }
  QImage bmp(800, 600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    grcontextP g = grcreate(bmp, nullptr);
    grplotsymbols(g, x, y, 1, symbols, colors, false);
    graddlabels(g, x, y, 0xFF0000FFu, names, false, false);
    // Scaling comes after the marks and labels are added, so that it can take them in, and before
    // drawing.
    grautoscale(g, true, true);
    grdraw(g);
    benchmark::DoNotOptimize(g->bitmap.constBits());
    grfree(g);
  }
  // The setting outlives this function, so it is put back for whatever runs next.
  grforceruns(0);
}
BENCHMARK(BM_scatterdrawn)->ArgName("runs")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
  // Qt reads the platform when the application object is made, so this must come first; offscreen
  // needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Drawing text on an image needs a living QGuiApplication, so it is made before any benchmark
  // runs and outlasts them all.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
