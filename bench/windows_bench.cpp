// The windows that took seconds to minutes on a sheet of 10,000 rows by 50 columns, driven through
// the menu as a user does (offscreen): the time from the command until the window shows its
// results. A window that computes in a background task is timed until the task has published.
// The counter "hold" is the longest the window kept the user waiting at one time: the command
// itself, or one event handled meanwhile (a publication, a paint); it should stay under a second.
// Run one at a time (--benchmark_filter), each once.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>

#include "analyses/anova/anovaForm.h"
#include "analyses/clustering/clusterForm.h"
#include "analyses/clustering/genestatForm.h"
#include "analyses/clustering/neighjoinForm.h"
#include "analyses/clustering/similarityForm.h"
#include "analyses/ordination/pcoForm.h"
#include "analyses/outlines/hangleForm.h"
#include "analyses/spatial/quadratcountForm.h"
#include "analyses/timeseries/mantelcorrForm.h"
#include "app/mainForm.h"
#include "numerics/numbers.h"
#include "plots/histogramForm.h"
#include "plots/networkForm.h"
#include "plots/paramsurfaceForm.h"
#include "plots/radarForm.h"
#include "widgets/formregistry.h"

namespace {

constexpr int rows = 10000, cols = 50;

// Whole numbers 1..1000, the same every run.
TmainForm& bigsheet()
{
  static TmainForm* form = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "windows_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    auto* f = new TmainForm;
    SheetGrid g = f->sheet.grid();
    g.resize(rows + 3, cols + 4);
    std::mt19937 random(7);
    for (int c = 4; c < cols + 4; ++c) g.setcell(2, c, "C" + std::to_string(c));
    for (int r = 3; r < rows + 3; ++r) {
      g.setcell(r, 3, std::to_string(r - 2));
      for (int c = 4; c < cols + 4; ++c) g.setcell(r, c, std::to_string(1 + random() % 1000));
    }
    f->sheet.setgrid(g);
    return f;
  }();
  return *form;
}

template <class T>
void timewindow(benchmark::State& state, const char* item, int lastcol, int lastrow = rows + 2)
{
  TmainForm& m = bigsheet();
  for (auto _ : state) {
    m.selectrange(3, 4, lastrow, lastcol);
    QElapsedTimer t;
    t.start();
    m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    qint64 hold = t.elapsed();
    T* w = findorcreateform<T>(&m);
    // Painting as the screen would, with the events a task's publication brings.
    auto step = [&] {
      QElapsedTimer e;
      e.start();
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      w->grab();
      hold = std::max(hold, e.elapsed());
    };
    while (w->busy()) step();
    step();
    state.SetIterationTime(t.elapsed() / 1000.0);
    state.counters["hold"] = hold / 1000.0;
    std::fprintf(stderr, "%s: %.1f s, longest hold %.2f s\n", item, t.elapsed() / 1000.0, hold / 1000.0);
    w->close();
    delete w;
  }
}

void BM_severalsample(benchmark::State& s) { timewindow<TANOVAForm>(s, "MenuItemANOVA", cols + 3); }
void BM_neighbourjoining(benchmark::State& s) { timewindow<TneighjoinForm>(s, "MenuItemNeighbourJoin", cols + 3); }
void BM_mantelcorrelogram(benchmark::State& s) { timewindow<TmantelcorrForm>(s, "MenuItemMantelcorr", cols + 3); }
void BM_radar(benchmark::State& s) { timewindow<TradarForm>(s, "MenuItemRadar", cols + 3); }
void BM_paramsurface(benchmark::State& s) { timewindow<TparamsurfaceForm>(s, "MenuItemParamsurf", cols + 1); }
void BM_genestat(benchmark::State& s) { timewindow<TgenestatForm>(s, "MenuItemGenetic", cols + 3); }
void BM_clustering(benchmark::State& s) { timewindow<TclusterForm>(s, "MenuItemClassicCluster", cols + 3); }
void BM_pco(benchmark::State& s) { timewindow<TpcoForm>(s, "MenuItemPCoA", cols + 3); }
void BM_hangle(benchmark::State& s) { timewindow<ThangleForm>(s, "MenuItemHangle2", cols + 3); }
void BM_quadratcount(benchmark::State& s) { timewindow<TquadratcountForm>(s, "MenuItemQuadratcount", 4); }
void BM_histogram(benchmark::State& s) { timewindow<ThistogramForm>(s, "Histogram", cols + 3); }
void BM_network(benchmark::State& s) { timewindow<TnetworkForm>(s, "MenuItemNetwork", cols + 3); }
// 9,999 rows: just below the table that asks first.
void BM_similarity(benchmark::State& s) { timewindow<TsimilarityForm>(s, "MenuItemSimilarity", cols + 3, rows + 1); }

#define WINDOW(f) BENCHMARK(f)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond)
WINDOW(BM_severalsample);
WINDOW(BM_neighbourjoining);
WINDOW(BM_mantelcorrelogram);
WINDOW(BM_radar);
WINDOW(BM_paramsurface);
WINDOW(BM_genestat);
WINDOW(BM_clustering);
WINDOW(BM_pco);
WINDOW(BM_hangle);
WINDOW(BM_quadratcount);
WINDOW(BM_histogram);
WINDOW(BM_network);
WINDOW(BM_similarity);

} // namespace
