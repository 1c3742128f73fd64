// The graphics basket's file: saving and loading 50 graphs of 10,000 objects each (markers with
// labels, and short polylines), as the basket window does it (loading clones every graph).
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "graphics/grbasket.h"

namespace {

// Builds the same graphs on each call, from the indices alone. The caller owns the contexts and
// must pass each one to grfree.
std::vector<grcontextP> makebasket(int graphs, int objects)
{
  std::vector<grcontextP> basket;
  QImage thumb(80, 80, QImage::Format_ARGB32);
  // A QImage made from a size and format starts with uninitialised pixels, so without the fill the
  // saved bytes could differ between runs.
  thumb.fill(0xFF336699u);
  for (int g = 0; g < graphs; ++g) {
    grcontextP c = grcreate(QImage(), nullptr);
    c->name = QStringLiteral("graph %1").arg(g);
    c->thumbnail = thumb;
    for (int i = 0; i < objects; ++i) {
      // With 10,000 objects, i = 0, 10, 20... gives 1,000 polylines of ten points and 9,000 dots.
      grobject& o = gradd(c, i % 10 == 0 ? otype::Polyline : otype::Dot);
      o.x1 = i * 0.37;
      o.y1 = g - i * 1.1;
      // Opaque alpha with i in the low 24 bits: i = 9999 gives 0xFF00270F, so colours differ
      // within a graph.
      o.Color = 0xFF000000u + static_cast<TAlphaColor>(i);
      o.visible = true;
      o.text = QStringLiteral("row %1").arg(i);
      if (o.otyp == otype::Polyline)
        for (int k = 0; k < 10; ++k) {
          o.pointlistx.push_back(k);
          o.pointlisty.push_back(k * 0.5 + i);
        }
    }
    basket.push_back(c);
  }
  return basket;
}

void BM_basketsave(benchmark::State& state)
{
  const auto basket = makebasket(50, 10000);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("b.bsk"));
  QString error;
  for (auto _ : state) benchmark::DoNotOptimize(grsavebasket(file, basket, error));
  // Read after the loop: each iteration saves to the same path, so this is one basket's size.
  state.counters["MB"] = static_cast<double>(QFileInfo(file).size()) / 1e6;
  for (grcontextP g : basket) grfree(g);
}
BENCHMARK(BM_basketsave)->Unit(benchmark::kMillisecond);

void BM_basketload(benchmark::State& state)
{
  const auto basket = makebasket(50, 10000);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("b.bsk"));
  QString error;
  grsavebasket(file, basket, error);
  // Freed before timing, so the originals don't sit in memory beside the loaded graphs.
  for (grcontextP g : basket) grfree(g);
  for (auto _ : state) {
    std::vector<grcontextP> loaded;
    grloadbasket(file, [&](grcontextP g) { loaded.push_back(grclone(g)); }, error);
    benchmark::DoNotOptimize(loaded.size());
    // Inside the timed loop, so the figure includes freeing the clones.
    for (grcontextP g : loaded) grfree(g);
  }
}
BENCHMARK(BM_basketload)->Unit(benchmark::kMillisecond);

} // namespace
