// The stop checks of every window of the window task table (tests/app/windowfixtures.h), on the
// table's own fixtures and as its tests drive them (offscreen): the first, quick run, the
// settings, the long sheet, then the long run, timed from the click (the menu command or the
// button) until its task hands over its results. Reported per window: the longest time without a
// stop check from the click to the publisher (to the first check, between two, from the last to
// the publisher), which a Cancel may have to wait; how long the click held the UI thread (the
// reading of the selection included) and how long the publisher held it; and the run's length. Each should stay under a tenth of a
// second. The benchmark's time is the longest gap. One iteration per window; a window that has
// not ended after two minutes is stopped and reported, and one that hangs in its setup ends the
// run with its name.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ScriptedDialogs.h"
#include "graphics/grworkbook.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/windowedge.h"
#include "widgets/windowplacement.h"
#include "windowfixtures.h"

#include "benchwindows.h"

namespace {

ScriptedDialogs* installed = nullptr;

constexpr qint64 runlimit = 120000;   // milliseconds of the long run before it is stopped
constexpr int setuplimit = 600;       // seconds of a window's whole benchmark before the run ends

// The failures the fixture's own checks reported (outside a test they go to the ad hoc result).
int failures()
{
  const testing::TestResult& r = testing::UnitTest::GetInstance()->ad_hoc_test_result();
  int failed = 0;
  for (int i = 0; i < r.total_part_count(); ++i) failed += r.GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// Ends the run, naming the window, when one takes longer than `setuplimit` in all (a wait for a
// task that never ends cannot be stopped from the UI thread).
class Watchdog {
public:
  Watchdog()
  {
    std::thread([this] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long due = deadline.load();
        if (due > 0 && steadynow() > due) {
          std::fprintf(stderr, "%s: still running after %d s; the run ends here\n", current.load(), setuplimit);
          std::_Exit(3);
        }
      }
    }).detach();
  }
  void watch(const char* item)
  {
    current = item;
    deadline = steadynow() + setuplimit * 1000000000LL;
  }
  void done() { deadline = 0; }

private:
  std::atomic<long long> deadline{0};
  std::atomic<const char*> current{""};
};

Watchdog& watchdog()
{
  static Watchdog w;
  return w;
}

bool choose(TmainForm& main, const Fixture& f)
{
  if (f.asks) f.asks();
  auto* action = main.findChild<QAction*>(QString::fromLatin1(f.item));
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

bool clickorchoose(TmainForm& main, const Fixture& f, AnalysisForm* form)
{
  if (!f.button) return choose(main, f);
  auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button));
  if (!b) return false;
  b->click();
  return true;
}

// The window after the fixture's first run and settings, with its long sheet ready (as the window
// task tests have it before the long run); null with `why` where that failed.
AnalysisForm* ready(TmainForm& main, const Fixture& f, std::string& why)
{
  const int failed = failures();
  fillsheet(main, f, f.quickrows);
  if (!choose(main, f)) {
    why = "the menu item is missing or disabled";
    return nullptr;
  }
  AnalysisForm* form = openwindow();
  if (!form) {
    why = "no window opened";
    return nullptr;
  }
  form->waitForResults();
  if (f.button && f.longrows > 0)
    if (auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button))) {
      const QPointer<AnalysisForm> window(form);
      b->click();
      if (window) window->waitForResults();
      // A window that closes once it has written its results into the sheet is opened again.
      if (!window || !window->isVisible()) {
        choose(main, f);
        if (!(form = openwindow())) {
          why = "no window opened again";
          return nullptr;
        }
      }
    }
  if (f.prepare) f.prepare(form);
  QApplication::processEvents();
  if (f.longrows > 0) fillsheet(main, f, f.longrows);
  if (f.button && f.longrows > 0) {
    choose(main, f);
    form->waitForResults();
  }
  QApplication::processEvents();
  if (failures() != failed) {
    why = "the fixture's setup failed (above)";
    return nullptr;
  }
  return form;
}

void timegaps(benchmark::State& state, const Fixture& f)
{
  for (auto _ : state) {
    watchdog().watch(f.item);
    scripted().clear();
    seedPlatformRandom(3);
    auto* main = new TmainForm;
    std::string why;
    AnalysisForm* form = ready(*main, f, why);
    if (form) {
      scripted().clear();
      // The run ends when the results are handed over: the last publisher of the window's tasks.
      long long published = 0;
      double shown = 0;
      qint64 length = -1;
      QElapsedTimer whole;
      QObject guard;
      std::set<TaskRunner*> heard;
      const auto listen = [&] {
        for (TaskRunner* runner : form->findChildren<TaskRunner*>())
          if (heard.insert(runner).second)
          {
            QObject::connect(runner, &TaskRunner::publishing, &guard, [&] {
              published = steadynow();
              length = whole.elapsed();
            });
            // The publisher holds the UI thread from here until the task is over.
            QObject::connect(runner, &TaskRunner::finished, &guard, [&] {
              if (published > 0) shown = std::max(shown, (steadynow() - published) / 1e9);
            });
          }
      };
      listen();
      auto checks = std::make_unique<CheckTimes>();
      const long long click = steadynow();
      whole.start();
      const bool started = clickorchoose(*main, f, form);
      const double hold = (steadynow() - click) / 1e9;
      listen();
      const bool task = form->busy();
      // A window may close once it has written its results into the sheet.
      const QPointer<AnalysisForm> window(form);
      while (window && window->busy() && whole.elapsed() < runlimit) QApplication::processEvents(QEventLoop::AllEvents, 5);
      const bool overdue = window && window->busy();
      if (overdue) {
        window->canceltask();
        QElapsedTimer t;
        t.start();
        while (window && window->busy() && t.elapsed() < 15000) QApplication::processEvents(QEventLoop::AllEvents, 5);
      }
      if (length < 0) length = whole.elapsed();
      const CheckTimes::Gaps g = checks->gaps(click, published > 0 ? published : steadynow());
      checks.reset();
      const QStringList said = scripted().messageTexts();
      state.counters["gap"] = g.longest;
      state.counters["first"] = g.first;
      state.counters["between"] = g.between;
      state.counters["at"] = g.at;
      state.counters["after"] = g.after;
      state.counters["hold"] = hold;
      state.counters["shown"] = shown;
      state.counters["run"] = length / 1000.0;
      state.SetIterationTime(task ? g.longest : hold);
      if (!started) {
        why = "its button is missing";
      } else if (overdue) {
        why = "still running after " + std::to_string(runlimit / 1000) + " s, stopped";
      } else if (!task || !g.task) {
        why = "no task";
      }
      std::fprintf(stderr,
                   "GAP %s: run %.2f s, hold %.3f s, publisher %.3f s, gap %.3f s (to the first %.3f s, between two %.3f s at %d%%, "
                   "from the last to the publisher %.3f s, to the end of the work %.3f s)%s%s%s%s\n",
                   f.item, length / 1000.0, hold, shown, g.longest, g.first, g.between, g.at, g.after, g.toreturn,
                   g.tasks > 1 ? (", " + std::to_string(g.tasks) + " tasks, the last counted").c_str() : "",
                   why.empty() ? "" : "; ", why.c_str(),
                   said.isEmpty() ? "" : ("; said: " + said.join("; ").left(200).toStdString()).c_str());
      if (!why.empty()) state.SkipWithError(why.c_str());
    } else {
      std::fprintf(stderr, "GAP %s: skipped, %s\n", f.item, why.c_str());
      state.SkipWithError(why.c_str());
    }
    // The windows go with the main window; freeing them waits for their tasks.
    main->dirtyflag = false;
    delete main;
    for (int k = 0; k < 3; ++k) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    watchdog().done();
  }
}

} // namespace

// The fixtures answer their questions through the scripted dialogs of the tests.
ScriptedDialogs& scripted() { return *installed; }

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", "/tmp");
  QarnApplication app(argc, argv);
  auto impl = std::make_unique<ScriptedDialogs>();
  installed = impl.get();
  installDialogs(std::move(impl));
  installLibraryHooks();
  grinstallworkbookpictures();
  installwindowplacement();
  numberSettings().decimalSeparator = '.';
  setrandomseed(-2);
  resetnormaldeviate(0);
  for (const Fixture& f : fixtures())
    benchmark::RegisterBenchmark(f.item, [&f](benchmark::State& s) { timegaps(s, f); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
