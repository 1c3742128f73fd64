// The windows said to compute at once, driven through the menu as a user does (offscreen): each on
// 20,000 rows of six columns ("tall") and on the whole sheet of 10,000 rows by 50 columns ("wide").
// The counter "hold" is the longest the window kept the user waiting at one time: the command
// itself, or one event handled meanwhile (a publication, a paint); a window that holds longer than
// a tenth of a second should compute in its task. Run one at a time (--benchmark_filter), each once.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "app/mainForm.h"
#include "widgets/AnalysisForm.h"
#include "widgets/formregistry.h"
#include "workbench/dialogs.h"

#include "benchwindows.h"

namespace {

constexpr int tallrows = 20000, widerows = 10000, cols = 50, sixcols = 6;

// Whole numbers 1..1000 in 20,000 rows of 50 columns, the same every run.
TmainForm& bigsheet()
{
  static TmainForm* form = wholenumberwindow("atonce_bench", tallrows, cols);
  return *form;
}

// A menu item, the columns of its tall selection, the answer to its question and the button that
// computes in its window.
struct Item {
  const char* name;
  int tallcols = sixcols;
  const char* answer = "2";
  const char* button = nullptr;
};

// The menu command on rows 3..lastrow of columns 4..lastcol, until the window shows its results
// (and again after its button, where it computes on one).
void timeitem(benchmark::State& state, const Item& it, int lastrow, int lastcol)
{
  const char* item = it.name;
  TmainForm& m = bigsheet();
  auto previous = installDialogs(std::make_unique<YesDialogs>(it.answer));
  for (auto _ : state) {
    m.selectrange(3, 4, lastrow, lastcol);
    QElapsedTimer t;
    t.start();
    QElapsedTimer c;
    c.start();
    m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    qint64 hold = c.elapsed();
    QPointer<AnalysisForm> w = openwindow();
    // Painting as the screen would, with the events a task's publication brings.
    auto step = [&] {
      QElapsedTimer e;
      e.start();
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      if (w) w->grab();
      hold = std::max(hold, e.elapsed());
    };
    while (w && w->busy()) step();
    step();
    if (auto* b = w && it.button ? w->findChild<QAbstractButton*>(QString::fromLatin1(it.button)) : nullptr) {
      QElapsedTimer e;
      e.start();
      b->click();
      hold = std::max(hold, e.elapsed());
      while (w && w->busy()) step();
      step();
    }
    state.SetIterationTime(t.elapsed() / 1000.0);
    state.counters["hold"] = hold / 1000.0;
    std::fprintf(stderr, "%s (%d x %d): %.2f s, longest hold %.2f s\n", item, lastrow - 2, lastcol - 3, t.elapsed() / 1000.0,
                 hold / 1000.0);
    AnalysisForm::closeallforms(&m);
    for (int k = 0; k < 5; ++k) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  installDialogs(std::move(previous));
}

// The windows that compute at once (the list of the window task table), and the sheet command
// that rearranges grouped columns.
const Item items[] = {
    // Univariate, ANOVA, association and survival.
    {"MenuItemOnesample"}, {"MenuItemFandt"}, {"MenuItemOnewayrepmeas"}, {"MenuItemTwowayANOVA"}, {"MenuItemTwowaynorep"},
    {"MenuItemTwowayrepmeas"}, {"MenuItemAncova"}, {"MenuItemIntraclass"}, {"MenuItemMantelcochran"}, {"MenuItemRiskodds"},
    {"MenuItemProportion"}, {"MenuItemMultipleprop"}, {"MenuItemCountratio"}, {"MenuItemSurvival"}, {"MenuItemCombineErrors"},
    // Multivariate.
    {"MenuItemMANOVA"}, {"MenuPairhotel"},
    // Models and diversity.
    {"MenuItemLinmultivar"}, {"MenuItemMultiple"}, {"MenuItemLinmultimulti"}, {"MenuItemGlim"}, {"MenuItemPolynomial"},
    {"MenuItemAbundance"}, {"MenuItemSpeciespack"}, {"MenuItemLogspiral"}, {"MenuItemCabrecon"}, {"MenuItemBetadiv"},
    {"MenuItemSamprarefact"}, {"MenuItemSHE"}, {"MenuItemDivttest"},
    // Spatial, directional and stratigraphic.
    {"MenuItemCirctwo"}, {"MenuItemCirccorr"}, {"MenuItemCoordtrans"}, {"MenuItemRangeConf"}, {"MenuItemRangeFree"},
    {"MenuItemStratchart"},
    // Time series, landmarks and outlines, plots and the program's own windows.
    {"MenuItemWalsh"}, {"MenuItemAutocorr"}, {"MenuItemCrosscorr", 2}, {"MenuItemRuns"}, {"MenuItemMannkendall"}, {"MenuItemArma"},
    {"MenuItemSmooth"}, {"MenuItemFilter"}, {"MenuItemTimetrans"}, {"MenuItemLandTPS"}, {"MenuItemLandlink2d"},
    {"MenuItemLandlink3d"}, {"MenuItemProcrustes", sixcols, "2", "computeButton"}, {"MenuItemLandtrans"}, {"MenuItemRemsizedist"}, {"MenuItemEFA2"}, {"Graph"},
    {"XYGraph"}, {"XYGraphError"}, {"Histogram"}, {"Boxplot"}, {"MenuItemPiechart"}, {"Stackedchart"}, {"Percentiles"}, {"Normalprob"},
    {"Ternary"}, {"Bubble"}, {"Matrixplot"}, {"MenuItemMosaic"}, {"MenuItemPolar"}, {"MenuItem3dPlot"}, {"MenuItemSurface"},
    {"MenuItemParamsurf"}, {"MenuItemBoxcox"}, {"MenuItemReginterpol"}, {"MenuItemRemovenodata"}, {"MenuItemRowcolsym"},
    {"MenuItemCounter"}, {"MenuItemExpression"},
    // The sheet command.
    {"MenuItemGroupcolMulti"},
};

const bool registered = [] {
  for (const Item& item : items) {
    benchmark::RegisterBenchmark((std::string("BM_tall/") + item.name).c_str(),
                                 [&item](benchmark::State& s) { timeitem(s, item, tallrows + 2, item.tallcols + 3); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark((std::string("BM_wide/") + item.name).c_str(),
                                 [&item](benchmark::State& s) { timeitem(s, item, widerows + 2, cols + 3); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  return true;
}();

} // namespace
