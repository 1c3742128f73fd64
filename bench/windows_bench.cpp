// The windows that took seconds to minutes on a sheet of 10,000 rows by 50 columns, driven through
// the menu as a user does (offscreen): the time from the command until the window shows its
// results. A window that computes in a background task is timed until the task has published.
// The counter "hold" is the longest the window kept the user waiting at one time: the command
// itself, or one event handled meanwhile (a publication, a paint); it should stay under a second.
// Run one at a time (--benchmark_filter), each once.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "analyses/anova/anovaForm.h"
#include "analyses/clustering/clusterForm.h"
#include "analyses/clustering/genestatForm.h"
#include "analyses/clustering/mantelForm.h"
#include "analyses/clustering/neighjoinForm.h"
#include "analyses/clustering/similarityForm.h"
#include "analyses/curvefit/loessForm.h"
#include "analyses/ordination/caForm.h"
#include "analyses/ordination/nmdsForm.h"
#include "analyses/ordination/pcaForm.h"
#include "analyses/ordination/pcoForm.h"
#include "analyses/outlines/hangleForm.h"
#include "analyses/spatial/corrlengthForm.h"
#include "analyses/spatial/griddingForm.h"
#include "analyses/spatial/kerneldens2dForm.h"
#include "analyses/regression/linmodForm.h"
#include "analyses/spatial/quadratcountForm.h"
#include "analyses/spatial/ripleyForm.h"
#include "analyses/spatial/spatautocorrForm.h"
#include "analyses/timeseries/mantelcorrForm.h"
#include "analyses/univariate/twosampleForm.h"
#include "analyses/univariate/twosamplepairedForm.h"
#include "analyses/univariate/unisummaryForm.h"
#include "analyses/landmarks/land2dCACForm.h"
#include "analyses/spectral/multitaperForm.h"
#include "analyses/spectral/redfitForm.h"
#include "analyses/spectral/spectralForm.h"
#include "analyses/spectral/stftForm.h"
#include "analyses/spectral/waveletForm.h"
#include "analyses/spectral/waveletunequalForm.h"
#include "analyses/spatial/neighbourForm.h"
#include "analyses/regression/matForm.h"
#include "analyses/timeseries/pointeventsForm.h"
#include "app/mainForm.h"
#include "numerics/numbers.h"
#include "plots/histogramForm.h"
#include "plots/networkForm.h"
#include "plots/paramsurfaceForm.h"
#include "plots/radarForm.h"
#include "widgets/AnalysisForm.h"
#include "widgets/formregistry.h"
#include "workbench/dialogs.h"
#include "workbench/taskrunner.h"

#include "benchwindows.h"

namespace {

constexpr int rows = 10000, cols = 50;
constexpr int tallrows = 14000;

// Whole numbers 1..1000, the same every run.
TmainForm& bigsheet()
{
  static TmainForm* form = wholenumberwindow("windows_bench", rows, cols);
  return *form;
}

// runs > 1: the command again on the window showing its results, which the new ones replace.
template <class T>
void timewindow(benchmark::State& state, const char* item, int lastcol, int lastrow = rows + 2, int runs = 1)
{
  TmainForm& m = bigsheet();
  for (auto _ : state) {
    m.selectrange(3, 4, lastrow, lastcol);
    QElapsedTimer t;
    t.start();
    qint64 hold = 0;
    T* w = nullptr;
    for (int run = 0; run < runs; ++run) {
      QElapsedTimer c;
      c.start();
      m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
      hold = std::max(hold, c.elapsed());
      w = findorcreateform<T>(&m);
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
    }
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
// Twice: the second network replaces a picture of millions of objects.
void BM_network(benchmark::State& s) { timewindow<TnetworkForm>(s, "MenuItemNetwork", cols + 3, rows + 2, 2); }
// 9,999 rows: just below the table that asks first.
void BM_similarity(benchmark::State& s) { timewindow<TsimilarityForm>(s, "MenuItemSimilarity", cols + 3, rows + 1); }

// How a run is stopped: Cancel, or "File" > "Exit" (every window closed at once). The time is that
// from Cancel until the window is idle again, or from Exit until it returns; after Exit the time
// until the window is freed (its task ended) is printed too.
bool byexit = false;
void stopandtime(benchmark::State& state, const char* item, AnalysisForm* form)
{
  QPointer<AnalysisForm> w = form;
  QElapsedTimer t;
  t.start();
  if (!byexit) {
    w->cancelButton->click();
    auto* task = w->findChild<TaskRunner*>();
    while (w->busy() || (task && task->busy())) QApplication::processEvents(QEventLoop::AllEvents, 10);
    state.SetIterationTime(t.elapsed() / 1000.0);
    std::fprintf(stderr, "%s: idle %.3f s after Cancel\n", item, t.elapsed() / 1000.0);
    w->close();
    delete w;
    return;
  }
  AnalysisForm::closeallforms(&bigsheet());
  const double returned = t.elapsed() / 1000.0;
  while (w) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  state.SetIterationTime(returned);
  std::fprintf(stderr, "%s: Exit returned in %.3f s, the window freed after %.3f s\n", item, returned, t.elapsed() / 1000.0);
}

// Cancel: the window shows the default measure (Euclidean); its measure is changed to
// Raup-Crick, the Monte Carlo measure that takes longest (hours on these sheets), and, where a
// button computes, the button is clicked (a window without measures: the box `tickbox` ticked
// starts its long run); a second later Cancel is clicked. The time is that from Cancel until the
// window is idle again.
// Cancel: the window shows the default measure (Euclidean); its measure, where it has one, is
// changed to Raup-Crick, the Monte Carlo measure that takes longest (hours on these sheets), and,
// where a button computes, the button is clicked (a window with neither runs its menu command
// again); a second later Cancel is clicked. The time is that from Cancel until the window is idle
// again.
template <class T>
void timecancel(benchmark::State& state, const char* item, int lastrow, int lastcol, const char* button,
                const char* tickbox = nullptr)
{
  TmainForm& m = bigsheet();
  auto previous = installDialogs(std::make_unique<YesDialogs>());
  for (auto _ : state) {
    m.selectrange(3, 4, lastrow, lastcol);
    m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    T* w = findorcreateform<T>(&m);
    auto* start = button ? w->template findChild<QPushButton*>(QString::fromLatin1(button)) : nullptr;
    // Idle: neither the window nor its background task busy.
    auto running = [&] {
      auto* task = w->template findChild<TaskRunner*>();
      return w->busy() || (task && task->busy());
    };
    auto settle = [&] {
      while (running()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle();
    if (start) {
      start->click();
      settle();
    }
    if (auto* measures = w->template findChild<QComboBox*>(QStringLiteral("corrCombo")))
      measures->setCurrentIndex(measures->findText(QStringLiteral("Raup-Crick")));
    if (tickbox) w->template findChild<QCheckBox*>(QString::fromLatin1(tickbox))->setChecked(true);
    else if (!start)
      m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    if (start) start->click();
    QElapsedTimer second;
    second.start();
    while (second.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!running()) state.SkipWithError("the computation ended before Cancel");
    stopandtime(state, item, w);
  }
  installDialogs(std::move(previous));
}

void BM_cancel_similarity(benchmark::State& s) { timecancel<TsimilarityForm>(s, "MenuItemSimilarity", rows + 2, cols + 3, nullptr); }
void BM_cancel_mantelcorrelogram(benchmark::State& s)
{
  timecancel<TmantelcorrForm>(s, "MenuItemMantelcorr", 1002, cols + 3, nullptr);
}
void BM_cancel_nmds(benchmark::State& s) { timecancel<TnmdsForm>(s, "MenuItemNMDS", 302, cols + 3, "recomputeButton"); }
// Four x-y pairs: the bootstrap and permutation test of each, again through the origin.
void BM_cancel_linmod(benchmark::State& s) { timecancel<TlinmodForm>(s, "MenuItemLinmod", rows + 2, 11, nullptr, "zeroCheck"); }
// The smooth of 10,000 pairs and its 999 bootstrap smooths.
void BM_cancel_loess(benchmark::State& s) { timecancel<TloessForm>(s, "MenuItemLoess", rows + 2, 5, nullptr, "bootCheck"); }

// Cancel of the spatial windows: the selection of rows 3..lastrow and columns 4..lastcol is read;
// a window that computes on its button waits for that, takes its settings (prepare) and is
// started by it; a second into the run Cancel is clicked. The time is that from Cancel until the
// window is idle again.
template <class T>
void timecancelrun(benchmark::State& state, const char* item, int lastrow, int lastcol, const char* button = nullptr,
                   const std::function<void(T*)>& prepare = {})
{
  TmainForm& m = bigsheet();
  for (auto _ : state) {
    m.selectrange(3, 4, lastrow, lastcol);
    m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    T* w = findorcreateform<T>(&m);
    if (button) {
      w->waitForResults();
      if (prepare) prepare(w);
      w->template findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    QElapsedTimer second;
    second.start();
    while (second.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!w->busy()) state.SkipWithError("the computation ended before Cancel");
    stopandtime(state, item, w);
  }
}

// Cancel `wait` milliseconds into the run on 14,000 rows of five columns (the default measure), in
// the passes after the distances: the matrices are of gigabytes, so any pass over them without a
// stop check shows here. The time is that from Cancel until the window is idle again.
template <class T>
void timecanceltall(benchmark::State& state, const char* item, int wait)
{
  static TmainForm* tall = [] {
    bigsheet();
    auto* f = new TmainForm;
    SheetGrid g = f->sheet.grid();
    g.resize(tallrows + 3, 9);
    std::mt19937 random(11);
    for (int c = 4; c < 9; ++c) g.setcell(2, c, "C" + std::to_string(c));
    for (int r = 3; r < tallrows + 3; ++r) {
      g.setcell(r, 3, std::to_string(r - 2));
      for (int c = 4; c < 9; ++c) g.setcell(r, c, std::to_string(1 + random() % 1000));
    }
    f->sheet.setgrid(g);
    return f;
  }();
  auto previous = installDialogs(std::make_unique<YesDialogs>());
  for (auto _ : state) {
    tall->selectrange(3, 4, tallrows + 2, 8);
    tall->findChild<QAction*>(QString::fromLatin1(item))->trigger();
    T* w = findorcreateform<T>(tall);
    QElapsedTimer second;
    second.start();
    while (second.elapsed() < wait) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!w->busy()) state.SkipWithError("the computation ended before Cancel");
    QElapsedTimer t;
    t.start();
    w->cancelButton->click();
    while (w->busy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    state.SetIterationTime(t.elapsed() / 1000.0);
    std::fprintf(stderr, "%s: idle %.3f s after Cancel\n", item, t.elapsed() / 1000.0);
    w->close();
    delete w;
  }
  installDialogs(std::move(previous));
}

void BM_cancel_pco(benchmark::State& s) { timecanceltall<TpcoForm>(s, "MenuItemPCoA", 8000); }
void BM_cancel_neighbourjoining(benchmark::State& s) { timecanceltall<TneighjoinForm>(s, "MenuItemNeighbourJoin", 3000); }
void BM_cancel_clusteringtall(benchmark::State& s) { timecanceltall<TclusterForm>(s, "MenuItemClassicCluster", 2000); }

void BM_cancel_ripley(benchmark::State& s) { timecancelrun<TripleyForm>(s, "MenuItemRipley", 5002, 5); }
void BM_cancel_corrlength(benchmark::State& s) { timecancelrun<TcorrlengthForm>(s, "MenuItemCorrlength", rows + 2, 5); }
void BM_cancel_spatautocorr(benchmark::State& s) { timecancelrun<TspatautocorrForm>(s, "MenuItemSpatautocorr", rows + 2, 6); }
void BM_cancel_kerneldens2d(benchmark::State& s)
{
  timecancelrun<Tkerneldens2dForm>(s, "MenuItemKerneldens2d", rows + 2, 5, "computeButton", [](Tkerneldens2dForm* w) {
    w->rowNumberBox->setValue(1000);
    w->columnNumberBox->setValue(1000);
  });
}
void BM_cancel_gridding(benchmark::State& s)
{
  timecancelrun<TgriddingForm>(s, "MenuItemGridding", rows + 2, 6, "computeButton", [](TgriddingForm* w) {
    w->multiRadio->setChecked(true);
    w->crossvalCheck->setChecked(true);
  });
}

// Cancel a second into the tests of the first two columns (10,000 values each): the time from
// Cancel until the window is idle again. `prepare` sets the window's options before the run.
template <class T>
void timecanceltests(benchmark::State& state, const char* item, const std::function<void(T*)>& prepare = {})
{
  TmainForm& m = bigsheet();
  auto previous = installDialogs(std::make_unique<YesDialogs>());
  for (auto _ : state) {
    m.selectrange(3, 4, rows + 2, 5);
    if (prepare) prepare(findorcreateform<T>(&m));
    m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    T* w = findorcreateform<T>(&m);
    QElapsedTimer second;
    second.start();
    while (second.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!w->busy()) state.SkipWithError("the computation ended before Cancel");
    stopandtime(state, item, w);
  }
  installDialogs(std::move(previous));
}

void BM_cancel_twosample(benchmark::State& s) { timecanceltests<TtwosampleForm>(s, "MenuItemTwosample"); }
void BM_cancel_pairedtests(benchmark::State& s) { timecanceltests<TtwosamplepairedForm>(s, "MenuItemTwosamplepaired"); }
void BM_cancel_summarybootstrap(benchmark::State& s)
{
  timecanceltests<TunisummaryForm>(s, "MenuItemUnisummary", [](TunisummaryForm* w) {
    const QSignalBlocker quiet(w->bootCheck);
    w->bootCheck->setChecked(true);
  });
}
// The measure list computes the tree again: Raup-Crick of a thousand rows, stopped.
void BM_cancel_clustering(benchmark::State& s) { timecancel<TclusterForm>(s, "MenuItemClassicCluster", 1002, cols + 3, nullptr); }
// One column of 10,000 values: the Lomb periodogram (seconds) and the point events' simulations.
void BM_cancel_periodogram(benchmark::State& s) { timecancel<TspectralForm>(s, "MenuItemSpectral", rows + 2, 4, nullptr); }
void BM_cancel_pointevents(benchmark::State& s) { timecancel<TpointeventsForm>(s, "MenuItemPointevents", rows + 2, 4, nullptr); }

// Stops at several points of a long run. A sheet of its own (`fill` writes rows 3.. from column 4
// on); the selection of rows 3..lastrow and columns 4..lastcol. `start` starts the long run on the
// window the menu item opened (nothing: the menu item itself is the long run). The run is timed
// once until its task hands over its results (T), and the stop checks of its task with it: the
// longest time between two checks from the click (for a run that `start` starts, from the start
// of its task) to the publisher, the time until the first check and from the last check to the
// publisher included; a Cancel waits up to that long. Then it is started again and Cancel clicked
// at a tenth, half and nine tenths of T, each time measuring the time from Cancel until the window
// is idle; last, File > Exit at half of T, measuring the time from Exit until no task of any
// window runs (the program then ends). A window without a task (it computes on the UI thread)
// reports how long its command held the UI. The benchmark's time is the longest of the stops.
TmainForm& stopsheet()
{
  static TmainForm* form = [] {
    bigsheet();
    return new TmainForm;
  }();
  return *form;
}

using Filler = std::function<std::string(int row, int col)>;

void fillstops(int rows, int cols, const Filler& value, const std::vector<std::string>& kinds = {})
{
  TmainForm& m = stopsheet();
  SheetGrid g;
  g.resize(rows + 3, cols + 5);
  for (int c = 0; c < cols; ++c) {
    g.setcell(1, 4 + c, c < static_cast<int>(kinds.size()) ? kinds[static_cast<std::size_t>(c)] : "");
    g.setcell(2, 4 + c, "C" + std::to_string(c + 1));
  }
  for (int r = 0; r < rows; ++r) {
    g.setcell(3 + r, 3, std::to_string(r + 1));
    for (int c = 0; c < cols; ++c) g.setcell(3 + r, 4 + c, value(r, c));
  }
  m.sheet.setgrid(g);
  m.dirtyflag = false;
}

// A uniform value in [0, 1) of a cell, the same every run.
double cellvalue(int r, int c)
{
  std::uint32_t h = static_cast<std::uint32_t>(r) * 2654435761u ^ static_cast<std::uint32_t>(c + 1) * 2246822519u;
  h ^= h >> 15;
  h *= 2654435761u;
  h ^= h >> 13;
  return (h & 0xFFFFFF) / 16777216.0;
}

template <class T>
void timestops(benchmark::State& state, const char* item, int lastrow, int lastcol,
               const std::function<void(T*)>& start = {})
{
  TmainForm& m = stopsheet();
  auto previous = installDialogs(std::make_unique<YesDialogs>());
  auto events = [](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  auto running = [](AnalysisForm* w) {
    auto* task = w->findChild<TaskRunner*>();
    return w->busy() || (task && task->busy());
  };
  // Starts the long run; its window, and how long the command held the UI.
  auto begin = [&](qint64& hold) -> T* {
    m.selectrange(3, 4, lastrow, lastcol);
    QElapsedTimer t;
    t.start();
    m.findChild<QAction*>(QString::fromLatin1(item))->trigger();
    hold = t.elapsed();
    T* w = findorcreateform<T>(&m);
    if (start) {
      while (running(w)) QApplication::processEvents(QEventLoop::AllEvents, 5);
      t.restart();
      start(w);
      hold = t.elapsed();
    }
    return w;
  };
  for (auto _ : state) {
    qint64 hold = 0;
    QElapsedTimer whole;
    auto checks = std::make_unique<CheckTimes>();
    const long long click = start ? 0 : steadynow();
    T* w = begin(hold);
    whole.start();
    const bool task = running(w);
    // The run's length is that of its task's work, until its results are handed over.
    qint64 T0 = -1;
    long long published = 0;
    if (auto* runner = w->template findChild<TaskRunner*>())
      QObject::connect(runner, &TaskRunner::publishing, w, [&] {
        T0 = whole.elapsed();
        published = steadynow();
      });
    while (running(w)) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (T0 < 0) T0 = whole.elapsed();
    double gap = 0;
    const std::string gaps = checks->longest(click, published > 0 ? published : steadynow(), gap);
    checks.reset();
    state.counters["gap"] = gap;
    w->close();
    delete w;
    if (!task) {
      state.SetIterationTime(hold / 1000.0);
      std::fprintf(stderr, "%s: no task, the command held the UI %.3f s\n", item, hold / 1000.0);
      continue;
    }
    double longest = 0;
    std::string line;
    for (const int percent : {10, 50, 90}) {
      w = begin(hold);
      events(static_cast<int>(T0 * percent / 100));
      if (!running(w)) {
        line += " " + std::to_string(percent) + "%: ended before";
        w->close();
        delete w;
        continue;
      }
      QElapsedTimer t;
      t.start();
      w->canceltask();
      while (running(w)) QApplication::processEvents(QEventLoop::AllEvents, 5);
      const double idle = t.elapsed() / 1000.0;
      longest = std::max(longest, idle);
      char buf[64];
      std::snprintf(buf, sizeof buf, " %d%%: %.3f s", percent, idle);
      line += buf;
      w->close();
      delete w;
    }
    w = begin(hold);
    QPointer<T> window(w);
    events(static_cast<int>(T0 / 2));
    QElapsedTimer t;
    t.start();
    AnalysisForm::closeallforms(&m);
    while (window) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double exit = t.elapsed() / 1000.0;
    longest = std::max(longest, exit);
    state.SetIterationTime(longest);
    std::fprintf(stderr, "%s: run %.1f s, %s; idle after Cancel at%s; no task left %.3f s after Exit at 50%%\n", item,
                 T0 / 1000.0, gaps.c_str(), line.c_str(), exit);
  }
  installDialogs(std::move(previous));
}

// Whole numbers 1..1000 in `cols` columns.
Filler counts()
{
  return [](int r, int c) { return std::to_string(1 + static_cast<int>(1000 * cellvalue(r, c))); };
}
// An autocorrelated series; with `times` after a column of times 1, 2, ...
Filler series(bool times = true)
{
  return [times](int r, int c) {
    if (times && c == 0) return std::to_string(r + 1);
    double x = 0;
    for (int k = std::max(0, r - 30); k <= r; ++k) x = 0.8 * x + cellvalue(k, 1) - 0.5;
    return std::to_string(x);
  };
}

void BM_stops_network(benchmark::State& s)
{
  fillstops(4000, 6, counts());
  timestops<TnetworkForm>(s, "MenuItemNetwork", 4002, 9);
}
void BM_stops_wavelet(benchmark::State& s)
{
  fillstops(50000, 1, series(false));
  timestops<TwaveletForm>(s, "MenuItemWavelet", 50002, 4);
}
void BM_stops_clustering(benchmark::State& s)
{
  fillstops(8000, 6, counts());
  timestops<TclusterForm>(s, "MenuItemClassicCluster", 8002, 9);
}
void BM_stops_mantelcorrelogram(benchmark::State& s)
{
  fillstops(4000, 6, counts());
  timestops<TmantelcorrForm>(s, "MenuItemMantelcorr", 4002, 9);
}
// Windows of 256 with five tapers, chosen one after the other.
void BM_stops_stft(benchmark::State& s)
{
  fillstops(40000, 1, series(false));
  timestops<TstftForm>(s, "MenuItemStft", 40002, 4, [](TstftForm* w) {
    w->winsizeCombo->setCurrentIndex(3);
    while (w->busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    w->winCombo->setCurrentIndex(7);
  });
}
void BM_stops_bivariate(benchmark::State& s)
{
  fillstops(40000, 2, counts());
  timestops<TlinmodForm>(s, "MenuItemLinmod", 40002, 5);
}
void BM_stops_neighbourjoining(benchmark::State& s)
{
  fillstops(3000, 6, counts());
  timestops<TneighjoinForm>(s, "MenuItemNeighbourJoin", 3002, 9);
}
void BM_stops_ca(benchmark::State& s)
{
  fillstops(1500, 1500, [](int r, int c) { return std::to_string(1 + (r * 31 + c * 17) % 19); });
  timestops<TcorrespondForm>(s, "MenuItemCA", 1502, 1503);
}
void BM_stops_radar(benchmark::State& s)
{
  fillstops(20000, 6, counts());
  timestops<TradarForm>(s, "MenuItemRadar", 20002, 9);
}
void BM_stops_nearestneighbours(benchmark::State& s)
{
  fillstops(100000, 2, [](int r, int c) { return std::to_string(cellvalue(r, c) * 1000); });
  timestops<TneighbourForm>(s, "MenuItemNeighbour", 100002, 5);
}
// A million bootstrap replicates (of 200 rows, so that the run takes seconds, not minutes).
void BM_stops_pcabootstrap(benchmark::State& s)
{
  fillstops(200, 6, counts());
  timestops<TpcaForm>(s, "MenuItemPCA", 202, 9, [](TpcaForm* w) {
    w->bootEdit->setText(QStringLiteral("1000000"));
    stopsheet().findChild<QAction*>(QStringLiteral("MenuItemPCA"))->trigger();
  });
}
// Two blocks of 3,000 rows, the same objects twice.
void BM_stops_mantel(benchmark::State& s)
{
  fillstops(6000, 7, [](int r, int c) {
    return c == 0 ? std::string(r < 3000 ? "a" : "b") : std::to_string(1 + (r * 7919 + c * 104729) % 20);
  }, {"Group"});
  timestops<TmantelForm>(s, "MenuItemMantel", 6002, 10, [](TmantelForm* w) {
    w->NEdit->setText(QStringLiteral("200"));
    w->findChild<QPushButton*>(QStringLiteral("recomputeButton"))->click();
  });
}
void BM_stops_waveletunequal(benchmark::State& s)
{
  fillstops(10000, 2, series());
  timestops<TwaveletUnequalForm>(s, "MenuItemWaveletUnequal", 10002, 5);
}
void BM_stops_redfit(benchmark::State& s)
{
  fillstops(3000, 2, series());
  timestops<TredfitForm>(s, "MenuItemRedfit", 3002, 5, [](TredfitForm* w) {
    w->monteCheck->setChecked(true);
    w->findChild<QPushButton*>(QStringLiteral("computeButton"))->click();
  });
}
// The environmental variable of 2,400 modern samples and 600 fossil ones, and eight taxa.
void BM_stops_mat(benchmark::State& s)
{
  fillstops(3000, 9, [](int r, int c) {
    if (c == 0) return r < 2400 ? std::to_string(10 + 5 * cellvalue(r, 0)) : std::string();
    return std::to_string(1 + static_cast<int>(20 * cellvalue(r, c)));
  });
  timestops<TmatForm>(s, "MenuItemMAT", 3002, 12);
}
void BM_stops_kerneldensity(benchmark::State& s)
{
  fillstops(10000, 2, [](int r, int c) { return std::to_string(cellvalue(r, c) * 100); });
  timestops<Tkerneldens2dForm>(s, "MenuItemKerneldens2d", 10002, 5, [](Tkerneldens2dForm* w) {
    w->rowNumberBox->setValue(1000);
    w->columnNumberBox->setValue(1000);
    w->findChild<QPushButton*>(QStringLiteral("computeButton"))->click();
  });
}
// Half a million values, read in the task.
void BM_stops_multitaper(benchmark::State& s)
{
  fillstops(500000, 1, [](int r, int) { return std::to_string(std::sin(0.01 * r) + cellvalue(r, 0)); });
  timestops<TmultitaperForm>(s, "MenuItemMultitaper", 500002, 4);
}
// A size and 400 landmarks of 3,000 specimens.
void BM_stops_landmarkcac(benchmark::State& s)
{
  fillstops(3000, 801, [](int r, int c) {
    if (c == 0) return std::to_string(1 + (r * 37) % 19);
    const int k = c - 1;
    return std::to_string(std::cos(k * 0.7) * (1 + k % 5) + (r % 7) * 0.01 * k + 0.05 * cellvalue(r, c));
  });
  timestops<Tland2dCACForm>(s, "MenuItemLand2dCAC", 3002, 804);
}
void BM_stops_nmds(benchmark::State& s)
{
  fillstops(1000, 6, counts());
  timestops<TnmdsForm>(s, "MenuItemNMDS", 1002, 9, [](TnmdsForm* w) {
    w->findChild<QPushButton*>(QStringLiteral("recomputeButton"))->click();
  });
}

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
#define CANCEL(f) BENCHMARK(f)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
CANCEL(BM_cancel_similarity);
CANCEL(BM_cancel_mantelcorrelogram);
CANCEL(BM_cancel_nmds);
CANCEL(BM_cancel_ripley);
CANCEL(BM_cancel_corrlength);
CANCEL(BM_cancel_spatautocorr);
CANCEL(BM_cancel_kerneldens2d);
CANCEL(BM_cancel_gridding);
CANCEL(BM_cancel_linmod);
CANCEL(BM_cancel_loess);
CANCEL(BM_cancel_twosample);
CANCEL(BM_cancel_pairedtests);
CANCEL(BM_cancel_summarybootstrap);
CANCEL(BM_cancel_clustering);
CANCEL(BM_cancel_periodogram);
CANCEL(BM_cancel_pointevents);


// Exit a second into the run of the windows that froze it.
template <void (*F)(benchmark::State&)>
void exitof(benchmark::State& s)
{
  byexit = true;
  F(s);
  byexit = false;
}
#define EXIT(f) BENCHMARK(exitof<f>)->Name(#f "_exit")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
EXIT(BM_cancel_twosample);
EXIT(BM_cancel_pairedtests);
EXIT(BM_cancel_ripley);
EXIT(BM_cancel_corrlength);
EXIT(BM_cancel_gridding);
EXIT(BM_cancel_linmod);
EXIT(BM_cancel_similarity);
// Last: they make a main window of their own, which the readers take from then on.
CANCEL(BM_cancel_pco);
CANCEL(BM_cancel_neighbourjoining);
CANCEL(BM_cancel_clusteringtall);
#define STOPS(f) BENCHMARK(f)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
STOPS(BM_stops_network);
STOPS(BM_stops_wavelet);
STOPS(BM_stops_clustering);
STOPS(BM_stops_mantelcorrelogram);
STOPS(BM_stops_stft);
STOPS(BM_stops_bivariate);
STOPS(BM_stops_neighbourjoining);
STOPS(BM_stops_ca);
STOPS(BM_stops_radar);
STOPS(BM_stops_nearestneighbours);
STOPS(BM_stops_pcabootstrap);
STOPS(BM_stops_mantel);
STOPS(BM_stops_waveletunequal);
STOPS(BM_stops_redfit);
STOPS(BM_stops_mat);
STOPS(BM_stops_kerneldensity);
STOPS(BM_stops_nmds);
STOPS(BM_stops_multitaper);
STOPS(BM_stops_landmarkcac);

} // namespace
