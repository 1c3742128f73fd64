// The sheet's own commands and multivariate windows on the sheets researchers reach: 1,000,000
// rows by 10 columns and 100,000 rows by 200, each command run twice (first and second run) through
// the main window. For each run: "hold", the longest the window kept the user waiting at one time
// (its events are handled every few milliseconds meanwhile, as the screen would be), the run's
// length, and the peak of the process's resident memory during it over the numbers it reads
// (8 bytes a cell: the sheet's for a sheet command; PCA up to 10 columns, CA up to 50, PCoA and
// clustering, whose matrices are between all rows, 2,000 rows of them). Paste also gives the bytes
// a pasted cell takes in the sheet.
// QARN_BIGSHEET_ONLY (commands by name, separated by commas, e.g. "pca,ca") runs those alone after
// the paste that fills the sheet, and skips the closing cycles.
// bench/peers/bigsheet_peer.sh runs rounds of it beside R's data.table doing the same sort and
// write (bench/peers/bigsheet_peer.R).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "app/mainForm.h"
#include "benchwindows.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "workbench/heap.h"

namespace {

// Resident memory now and its peak since the last reset, in bytes (Linux; 0 elsewhere).
long long statusbytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string key;
  long long kb = 0;
  while (status >> key) {
    if (key == field) {
      status >> kb;
      return kb * 1024;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}
void resetpeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The block of numbers the sheet gets, as clipboard text: whole numbers and decimals, as loggers
// write them.
QString numbers(int rows, int cols)
{
  std::string text;
  text.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * 8);
  std::uint32_t x = 7;
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      x = x * 1664525u + 1013904223u;
      const int n = c % 2 ? std::snprintf(cell, sizeof cell, "%u", x % 100000) : std::snprintf(cell, sizeof cell, "%.3f", (x % 1000000) / 1000.0);
      if (c > 0) text += '\t';
      text.append(cell, static_cast<std::size_t>(n));
    }
    text += "\r\n";
  }
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

struct Run {
  double hold = 0, seconds = 0, peak = 0;
  double grown = 0;   // resident memory after the run over before it, freed memory returned
  long long passes = 0;   // graphs drawn on the UI thread
};

// Runs `start` (a click) and handles events until `busy` answers false.
Run timed(const std::function<void()>& start, const std::function<bool()>& busy)
{
  returnfreememory();
  resetpeak();
  const double before = static_cast<double>(statusbytes("VmRSS:"));
  const long long passes = GraphView::drawpasses();
  QElapsedTimer all;
  all.start();
  QElapsedTimer e;
  e.start();
  start();
  qint64 hold = e.elapsed();
  while (busy()) {
    e.restart();
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    hold = std::max(hold, e.elapsed());
  }
  Run run;
  run.hold = hold / 1000.0;
  run.seconds = all.elapsed() / 1000.0;
  run.peak = static_cast<double>(statusbytes("VmHWM:")) - before;
  run.passes = GraphView::drawpasses() - passes;
  returnfreememory();
  run.grown = static_cast<double>(statusbytes("VmRSS:")) - before;
  return run;
}

// Every question answered Yes, and a file name and type for "Save as ..." (none: the own format).
class SaveDialogs : public YesDialogs {
public:
  explicit SaveDialogs(QString file) : file(std::move(file)) {}
  QString saveFileName(const QString&, const QString&, const QString&, QString* selected) override
  {
    if (selected) *selected = type;
    return file;
  }
  QString type;

private:
  QString file;
};

void BM_bigsheet(benchmark::State& state)
{
  const int rows = state.range(0) ? 100000 : 1000000, cols = state.range(0) ? 200 : 10;
  const double numberbytes = 8.0 * rows * cols;
  TmainForm* m = wholenumberwindow("bigsheet_bench", 10, 2);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("big.dat"));
  auto owned = std::make_unique<SaveDialogs>(file);
  SaveDialogs* saving = owned.get();
  installDialogs(std::move(owned));
  m->resize(1200, 900);
  m->show();
  QApplication::processEvents();
  const auto idle = [m] { return m->opening(); };
  const auto windowbusy = [] {
    for (QWidget* w : openforms())
      if (auto* f = qobject_cast<AnalysisForm*>(w); f && f->busy()) return true;
    return false;
  };
  const auto item = [m](const char* name) {
    if (auto* a = m->findChild<QAction*>(QString::fromLatin1(name))) a->trigger();
  };
  const char* onlyvar = std::getenv("QARN_BIGSHEET_ONLY");
  const QStringList only = onlyvar ? QString::fromLatin1(onlyvar).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
  const auto wanted = [&only](const char* name) {
    return only.isEmpty() || std::string(name) == "paste" || only.contains(QString::fromLatin1(name));
  };
  for (auto _ : state) {
    QGuiApplication::clipboard()->setText(numbers(rows, cols));
    const double cells = static_cast<double>(rows) * cols;
    struct Command {
      const char* name;
      std::function<void()> start;
      std::function<bool()> busy;
      double numbers = 0;   // the bytes of the numbers it reads (0: the whole sheet's)
    };
    // The windows that compute a matrix between all rows take a few thousand of them.
    const int some = 2000, somecols = std::min(cols, 50);
    const std::vector<Command> commands = {
        {"paste", [&] {
           m->selectrange(3, 4, 3, 4);
           m->MenuItemPasteClick();
         }, idle},
        {"copy", [&] {
           m->selectrange(3, 4, rows + 2, cols + 3);
           m->MenuItemCopyClick();
         }, idle},
        {"sort", [&] {
           m->selectcolumns({5});
           m->sortascMenuItemClick();
         }, idle},
        {"undo", [&] { m->undo(); }, idle},
        {"redo", [&] { m->redo(); }, idle},
        {"save", [&] {
           saving->type.clear();
           m->MenuSaveAsClick();
         }, idle},
        {"savetext", [&] {
           saving->type = QStringLiteral("Text (*.txt)");
           m->MenuSaveAsClick();
         }, idle},
        {"pca", [&] {
           m->selectrange(3, 4, rows + 2, std::min(cols, 10) + 3);
           item("MenuItemPCA");
         }, windowbusy, 8.0 * rows * std::min(cols, 10)},
        {"ca", [&] {
           m->selectrange(3, 4, rows + 2, somecols + 3);
           item("MenuItemCA");
         }, windowbusy, 8.0 * rows * somecols},
        {"pcoa", [&] {
           m->selectrange(3, 4, some + 2, somecols + 3);
           item("MenuItemPCoA");
         }, windowbusy, 8.0 * some * somecols},
        {"cluster", [&] {
           m->selectrange(3, 4, some + 2, somecols + 3);
           item("MenuItemClassicCluster");
         }, windowbusy, 8.0 * some * somecols},
    };
    for (const Command& c : commands)
      for (int again = 0; again < 2 && wanted(c.name); ++again) {
        const Run run = timed(c.start, c.busy);
        const std::string key = std::string(c.name) + (again ? "2" : "1");
        const double read = c.numbers > 0 ? c.numbers : numberbytes;
        state.counters[key + "_hold"] = run.hold;
        state.counters[key + "_peakx"] = run.peak / read;
        std::fprintf(stderr, "%dx%d %s run %d: hold %.3f s, all %.3f s, peak +%.0f MB (%.2f x the numbers), %lld graphs drawn on the UI thread",
                     rows, cols, c.name, again + 1, run.hold, run.seconds, run.peak / 1e6, run.peak / read, run.passes);
        if (std::string(c.name) == "paste" && again == 0) std::fprintf(stderr, ", the sheet grew %.1f bytes a cell", run.grown / cells);
        std::fprintf(stderr, "\n");
      }
    // Windows opened and closed again: the memory of each goes back when it is freed.
    for (int cycle = 1; cycle <= 3 && only.isEmpty(); ++cycle) {
      for (QWidget* w : openforms())
        if (w != m) w->close();
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // What is freed off the UI thread has a moment to go.
      QElapsedTimer settle;
      settle.start();
      while (settle.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
      }
      std::fprintf(stderr, "%dx%d resident after closing the window, cycle %d: %.0f MB\n", rows, cols, cycle,
                   statusbytes("VmRSS:") / 1e6);
      if (cycle < 3)
        timed([&] {
          m->selectrange(3, 4, rows + 2, std::min(cols, 10) + 3);
          item("MenuItemPCA");
        }, windowbusy);
    }
  }
  m->dirtyflag = false;
  delete m;
  QFile::remove(file);
  QFile::remove(dir.filePath(QStringLiteral("big.txt")));
}
// One run a process: the first run of each command is what the user meets.
BENCHMARK(BM_bigsheet)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
