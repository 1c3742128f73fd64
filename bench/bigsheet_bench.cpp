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
// BM_multivariate does the same for every window of the Multivariate menu (see there).
// bench/peers/bigsheet_peer.sh runs rounds of it beside R's data.table doing the same sort and
// write (bench/peers/bigsheet_peer.R).
#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/SheetFindDialogs.h"
#include "app/mainForm.h"
#include "app/menudispatch.h"
#include "benchwindows.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "workbench/heap.h"
#include "workbench/sheetgrid.h"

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
// The bytes the allocator has handed out and not had back (glibc; 0 elsewhere).
double allocatedbytes()
{
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
#else
  return 0;
#endif
}

// The numbers the sheets get, cell by cell along the rows: whole numbers and decimals, as loggers
// write them, the same every run.
class NumberCells {
public:
  // The text of the next cell, in column `c`, into `cell`; its length.
  int next(int c, char (&cell)[32])
  {
    x = x * 1664525u + 1013904223u;
    return c % 2 ? std::snprintf(cell, sizeof cell, "%u", x % 100000) : std::snprintf(cell, sizeof cell, "%.3f", (x % 1000000) / 1000.0);
  }
  std::uint32_t last() const { return x; }

private:
  std::uint32_t x = 7;
};

// The block of numbers the sheet gets, as clipboard text.
QString numbers(int rows, int cols)
{
  std::string text;
  text.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * 8);
  NumberCells cells;
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int n = cells.next(c, cell);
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

// Handles the events left queued, and those they queue in turn (the sheet's panes take up a large
// sheet's rows a header an event later): the longest in milliseconds.
qint64 settle()
{
  qint64 longest = 0;
  QElapsedTimer e;
  for (int round = 0; round < 10; ++round) {
    e.start();
    QApplication::processEvents();
    longest = std::max(longest, e.elapsed());
  }
  return longest;
}

// Runs `start` (a click) and handles events until `busy` answers false, then those it left queued:
// what a command leaves for later is its own.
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
  hold = std::max(hold, settle());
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
  // The answer to an input box (none: its own text), and the messages said meanwhile.
  std::optional<QString> input(const QString& caption, const QString& prompt, const QString& text) override
  {
    return answer ? QString::fromLatin1(answer) : YesDialogs::input(caption, prompt, text);
  }
  void message(Kind, const QString& text) override { said << text; }
  QString type;
  const char* answer = nullptr;
  QStringList said;

private:
  QString file;
};

// Closes every window but the main one and frees them.
void closewindows(TmainForm* m)
{
  for (QWidget* w : openforms())
    if (w != m) w->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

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
        // Shown (first run) and hidden again, a click each: the panes out of view follow no rows
        // meanwhile.
        {"rowattributes", [&] { m->rowAttribCheck->toggle(); }, idle},
        {"colattributes", [&] { m->colAttribCheck->toggle(); }, idle},
        {"save", [&] {
           saving->type.clear();
           m->MenuSaveAsClick();
         }, idle},
        {"savetext", [&] {
           saving->type = QStringLiteral("Text (*.txt)");
           m->MenuSaveAsClick();
         }, idle},
        // There and back: the sheet the windows then read has one more empty row and column.
        {"transpose", [&] { m->MenuItemTransposeClick(); }, idle},
        // Undone twice (the turned sheet, then the sheet before) and redone twice: every change of
        // shape there and back.
        {"transposeundo", [&] { m->undo(); }, idle},
        {"transposeredo", [&] { m->redo(); }, idle},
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
    // Windows opened and closed again: the memory of each goes back when it is freed. Beside the
    // resident memory, what the allocator has handed out and not had back (a leak grows that;
    // free memory an allocator pool keeps only the resident figure).
    constexpr int cycles = 6;
    for (int cycle = 1; cycle <= cycles && only.isEmpty(); ++cycle) {
      closewindows(m);
      // What is freed off the UI thread has a moment to go.
      QElapsedTimer settle;
      settle.start();
      while (settle.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
      }
      std::fprintf(stderr, "%dx%d resident after closing the window, cycle %d: %.0f MB, allocated %.1f MB\n", rows, cols,
                   cycle, statusbytes("VmRSS:") / 1e6, allocatedbytes() / 1e6);
      if (cycle < cycles)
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

// Every action of every menu, read from the menus, on the two sheets of BM_bigsheet (1,000,000 x 10
// and 100,000 x 200 numbers), each with the selection it needs (the numbers of up to ten columns,
// all rows, unless its table entry says otherwise) and its answers. Each command runs twice on the
// sheet as it was (first and second run) and a third time stopped with Cancel a tenth of a second
// in (the progress window's for a sheet command, the window's for a window). A row a run: "hold",
// the longest the user waited at one time; the run's length; the peak of resident memory over the
// numbers it reads (8 bytes a selected cell); the Cancel row, the time from Cancel until nothing
// runs. A command still busy after QARN_MENUS_LIMIT seconds (20) is stopped and says so. The
// closing line names every command neither run nor listed with its reason, and fails the
// benchmark if there is one; "Worst" lines give the ten highest holds and memory peaks.
// QARN_BIGSHEET_MENUS (paths or their beginnings, comma-separated, e.g. "Edit>,Transform>Log")
// runs those commands alone.
struct MenuRecipe {
  // The selection (rows, cols: the sheet's); none: the numbers of up to ten columns, all rows.
  std::function<void(TmainForm&, int rows, int cols)> select;
  const char* answer = nullptr;   // the input box's answer
  // After the menu item: the dialog's own command (Find, Replace).
  std::function<void(TmainForm&)> then;
};

const std::map<std::string, MenuRecipe>& menurecipes()
{
  const auto block = [](int top, int left, int bottom, int right) {
    return [=](TmainForm& m, int rows, int cols) {
      m.selectrange(top, left, std::min(bottom, rows + 2), std::min(right, cols + 3));
    };
  };
  const auto all = [](TmainForm& m, int rows, int cols) { m.selectrange(3, 4, rows + 2, cols + 3); };
  const auto column = [](int c) { return [c](TmainForm& m, int, int) { m.selectcolumns({c}); }; };
  static const std::map<std::string, MenuRecipe> recipes = {
      {"MenuItemCut", {all, nullptr, {}}},
      {"MenuItemCopy", {all, nullptr, {}}},
      {"MenuItemPaste", {block(3, 4, 3, 4), nullptr, {}}},
      {"MenuItemInsertrows", {block(10, 4, 10, 4), "1000", {}}},
      {"MenuItemInsertcols", {block(10, 5, 10, 5), "10", {}}},
      {"MenuItemRemove", {column(5), nullptr, {}}},
      {"MenuItemFill", {all, "1", {}}},
      {"MenuItemFind", {block(3, 4, 3, 4), nullptr, [](TmainForm& m) {
                          m.findstartcol = 4;
                          m.findstartrow = 3;
                          m.FindDialog1->findEdit->setEditText(QStringLiteral("not in the sheet"));
                          m.FindDialog1Find();
                        }}},
      {"MenuItemReplace", {all, nullptr, [](TmainForm& m) {
                             m.ReplaceDialog1->findEdit->setEditText(QStringLiteral("7"));
                             m.ReplaceDialog1->replaceEdit->setEditText(QStringLiteral("seven"));
                             m.ReplaceDialog1Replace();
                           }}},
      {"sortascMenuItem", {column(5), nullptr, {}}},
      {"MenuItemSortdesc", {column(5), nullptr, {}}},
      {"MenuItemRemovetrend", {block(3, 4, 2000000000, 5), nullptr, {}}},
      // The windows of one series, or of x and y.
      {"MenuItemRuns", {column(4), nullptr, {}}},
      {"MenuItemSmooth", {column(4), nullptr, {}}},
      {"MenuItemDeboor", {block(3, 4, 2000000000, 5), nullptr, {}}},
      {"MenuItemPolynomial", {block(3, 4, 2000000000, 5), nullptr, {}}},
  };
  return recipes;
}

// The menu commands not run, each with its reason.
const std::map<std::string, const char*>& menusnotrun()
{
  static const std::map<std::string, const char*> all = {
      {"MenuOpen", "a file dialog: reading is BM_bigsheet's paste and the readers' benchmarks"},
      {"MenuExit", "ends the program: the window task tests stop every window with it"},
  };
  return all;
}

void BM_menus(benchmark::State& state)
{
  const int rows = state.range(0) ? 100000 : 1000000, cols = state.range(0) ? 200 : 10;
  const char* limitvar = std::getenv("QARN_MENUS_LIMIT");
  const qint64 limit = 1000LL * (limitvar && std::atoi(limitvar) > 0 ? std::atoi(limitvar) : 20);
  TmainForm* m = wholenumberwindow("bigsheet_bench", 10, 2);
  QTemporaryDir dir;
  auto owned = std::make_unique<SaveDialogs>(dir.filePath(QStringLiteral("big.dat")));
  SaveDialogs* dialogs = owned.get();
  installDialogs(std::move(owned));
  m->resize(1200, 900);
  m->show();
  QApplication::processEvents();
  // The sheet every command starts from: a copy shares its cells, so that putting it back is cheap.
  SheetGrid sheet(rows + 3, cols + 4);
  {
    NumberCells cells;
    char cell[32];
    for (int c = 0; c < cols; ++c) sheet.setcell(2, 4 + c, "c" + std::to_string(c + 1));
    for (int r = 0; r < rows; ++r) {
      sheet.setcell(3 + r, 3, "r" + std::to_string(r + 1));
      for (int c = 0; c < cols; ++c) {
        const int n = cells.next(c, cell);
        sheet.setcell(3 + r, 4 + c, std::string_view(cell, static_cast<std::size_t>(n)));
      }
    }
  }
  const char* onlyvar = std::getenv("QARN_BIGSHEET_MENUS");
  const QStringList only = onlyvar ? QString::fromLatin1(onlyvar).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
  const auto busy = [m] {
    if (m->opening()) return true;
    for (QWidget* w : openforms())
      if (auto* f = qobject_cast<AnalysisForm*>(w); f && f->busy()) return true;
    return false;
  };
  const auto cancel = [m] {
    // The progress window's button, as the user clicks it.
    if (m->opening())
      if (auto* p = m->findChild<QProgressDialog*>(QStringLiteral("openprogress")))
        if (auto* b = p->findChild<QPushButton*>()) b->click();
    for (QWidget* w : openforms())
      if (auto* f = qobject_cast<AnalysisForm*>(w); f && f->busy()) f->canceltask();
  };
  for (auto _ : state) {
    QStringList missing;
    std::vector<std::pair<double, std::string>> holds, peaks;
    for (const MenuEntry& e : menuentries()) {
      const std::string field = e.field;
      const QString path = QString::fromLatin1(e.path);
      if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& o) { return path.startsWith(o); })) continue;
      if (const auto reason = menusnotrun().find(field); reason != menusnotrun().end()) {
        std::fprintf(stderr, "%dx%d %s: not run, %s\n", rows, cols, e.path, reason->second);
        continue;
      }
      if (!e.handler) {
        missing << path + QStringLiteral(" (no command)");
        continue;
      }
      const auto recipe = menurecipes().find(field);
      const MenuRecipe plain{{}, nullptr, {}};
      const MenuRecipe& r = recipe != menurecipes().end() ? recipe->second : plain;
      QAction* action = m->findChild<QAction*>(QString::fromLatin1(e.field));
      if (!action) {
        missing << path + QStringLiteral(" (no action)");
        continue;
      }
      QString said;
      for (int again = 0; again < 3; ++again) {
        closewindows(m);
        m->sheet.setgrid(sheet);
        m->dirtyflag = false;
        settle();
        if (r.select) r.select(*m, rows, cols);
        else m->selectrange(3, 4, rows + 2, std::min(cols, 10) + 3);
        // The numbers it reads: 8 bytes a selected cell of the sheet; the whole sheet's for the
        // commands of the File and Edit menus, which work on the sheet (a sort moves every row).
        const SheetSelection sel = m->selection();
        const bool wholesheet = path.startsWith(QLatin1String("File>")) || path.startsWith(QLatin1String("Edit>"));
        const double numbers = wholesheet ? 8.0 * rows * cols
                                          : 8.0 * std::max(1, std::min(sel.bottom, rows + 2) - std::max(sel.top, 3) + 1) *
                                                std::max(1, std::min(sel.right, cols + 3) - std::max(sel.left, 4) + 1);
        dialogs->answer = r.answer;
        dialogs->said.clear();
        QElapsedTimer clock;
        bool overdue = false;
        qint64 cancelled = -1;
        const bool stop = again == 2;
        const Run run = timed([&] {
          clock.start();
          action->trigger();
          if (r.then) r.then(*m);
        }, [&] {
          const bool running = busy();
          if (running && stop && cancelled < 0 && clock.elapsed() >= 100) {
            cancel();
            cancelled = clock.elapsed();
          } else if (running && clock.elapsed() > limit && !overdue) {
            overdue = true;
            cancel();
          }
          return running;
        });
        if (!dialogs->said.isEmpty()) said = dialogs->said.join(QStringLiteral("; ")).left(160);
        const std::string name = std::string(e.path) + (stop ? " cancel" : again ? " run 2" : " run 1");
        if (stop) {
          if (cancelled < 0) std::fprintf(stderr, "%dx%d %s: done before Cancel (%.3f s)\n", rows, cols, name.c_str(), run.seconds);
          else std::fprintf(stderr, "%dx%d %s: stopped %.3f s after Cancel, hold %.3f s\n", rows, cols, name.c_str(),
                            run.seconds - cancelled / 1000.0, run.hold);
          continue;
        }
        std::fprintf(stderr, "%dx%d %s: hold %.3f s, all %.3f s, peak +%.0f MB (%.2f x the numbers)%s%s%s\n", rows, cols, name.c_str(),
                     run.hold, run.seconds, run.peak / 1e6, run.peak / numbers, run.passes ? ", graphs drawn on the UI thread" : "",
                     overdue ? "; still busy at the limit, stopped" : "", said.isEmpty() ? "" : ("; said: " + said.toStdString()).c_str());
        state.counters[field + (again ? "_2" : "_1") + "_hold"] = run.hold;
        holds.emplace_back(run.hold, name);
        peaks.emplace_back(run.peak / numbers, name);
      }
      dialogs->answer = nullptr;
    }
    for (auto* list : {&holds, &peaks}) {
      std::sort(list->rbegin(), list->rend());
      std::string worst;
      for (std::size_t k = 0; k < list->size() && k < 10; ++k) {
        char figure[48];
        std::snprintf(figure, sizeof figure, " %.3f", (*list)[k].first);
        worst += (k ? "; " : " ") + (*list)[k].second + figure;
      }
      std::fprintf(stderr, "%dx%d worst %s:%s\n", rows, cols, list == &holds ? "holds (s)" : "peaks (x the numbers)", worst.c_str());
    }
    std::fprintf(stderr, "%dx%d menu commands neither run nor listed: %s\n", rows, cols,
                 missing.isEmpty() ? "none" : missing.join(QStringLiteral(", ")).toStdString().c_str());
    if (!missing.isEmpty()) state.SkipWithError(("neither run nor listed: " + missing.join(QStringLiteral(", ")).toStdString()).c_str());
  }
  closewindows(m);
  m->dirtyflag = false;
  delete m;
}
BENCHMARK(BM_menus)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The selections the windows of the Multivariate menu read: ten columns of the numbers above, after
// one or two group columns where the window compares groups, as the window task table has them.
enum class Layout {
  Numbers,
  Groups2,      // a group column of two groups in turn
  Groups3,      // of three
  Crossed,      // two group columns, of two and four groups, every combination as often
  Unreplicated, // two group columns, every combination of their levels once (50 levels of the second)
  Blocks,       // a group column: the first half of the rows "a", the second "b" (the same objects twice)
  Calibration,  // the first column known for the first 80 % of the rows only
  Codes,        // aligned sequences: codes 1..4
  Presence,     // 0 and 1
};

struct Member {
  const char* item;
  Layout layout;
  bool square;                  // its matrix is between all rows: 2,000 of them
  const char* answer = nullptr; // the answer to the menu command's input box
  const char* button = nullptr; // the button that computes, clicked after the menu item
  int rows = 0;                 // rows of its own (0: as `square` says)
};

// The windows run, and how many rows a window whose matrix is between all rows takes.
const std::vector<Member>& members()
{
  static const std::vector<Member> all = {
      {"MenuItemPCA", Layout::Numbers, false},
      {"MenuItemPCoA", Layout::Numbers, true},
      // Its iterations over 2,000 rows take a minute.
      {"MenuItemNMDS", Layout::Numbers, true, nullptr, "recomputeButton", 1000},
      {"MenuItemCA", Layout::Numbers, false},
      {"MenuItemDetrend", Layout::Numbers, false},
      {"MenuItemCCA", Layout::Numbers, false, "2"},
      {"MenuItemSeriation", Layout::Presence, false},
      {"MenuItemDiscrim", Layout::Groups3, false},
      {"MenuItemPLS", Layout::Numbers, false, "3"},
      {"MenuItemCABFAC", Layout::Numbers, false},
      {"MenuItemClassicCluster", Layout::Numbers, true},
      {"MenuItemNeighbourJoin", Layout::Numbers, true},
      {"MenuItemKmeans", Layout::Numbers, false, "5"},
      {"MenuItemMultinorm", Layout::Numbers, false},
      {"MenuItemBoxM", Layout::Groups2, false},
      {"MenuItemMANOVA", Layout::Groups3, false},
      {"MenuItemOneANOSIM", Layout::Groups2, true},
      {"MenuItemOnePermanova", Layout::Groups2, true},
      {"MenuItemTwoANOSIM", Layout::Crossed, true},
      {"MenuItemtwowayANOSIMnorep", Layout::Unreplicated, true},
      {"MenuItemTwoPermanova", Layout::Crossed, true},
      {"MenuItemMantel", Layout::Blocks, true, nullptr, "recomputeButton"},
      {"MenuItemSimper", Layout::Groups2, true},
      {"MenuPairhotel", Layout::Groups2, false},
      {"MenuItemMAT", Layout::Calibration, true},
      {"MenuItemWAPLS", Layout::Calibration, false},
      {"MenuItemSimilarity", Layout::Numbers, true},
      {"MenuItemGenetic", Layout::Codes, true},
  };
  return all;
}

// The windows of the menu not run, each with its reason.
const std::vector<std::pair<const char*, const char*>>& notrun()
{
  static const std::vector<std::pair<const char*, const char*>> all = {
      {"MenuItemCabrecon", "reads a transfer function file written by the CABFAC window besides the sheet (a file dialog)"},
  };
  return all;
}

constexpr int numbercols = 10;

// The group columns before the numbers.
int leadcols(Layout layout)
{
  return layout == Layout::Groups2 || layout == Layout::Groups3 || layout == Layout::Blocks ? 1
         : layout == Layout::Crossed || layout == Layout::Unreplicated                     ? 2
                                                                                           : 0;
}

// Rows 3.. of the layout's columns from column 4 (named c1.., a group column marked in row 1),
// written straight into the sheet's grid and selected; the number of columns.
int fillmembersheet(TmainForm& m, Layout layout, int rows)
{
  const int lead = leadcols(layout);
  const int cols = lead + numbercols;
  SheetGrid g(rows + 3, cols + 5);
  for (int c = 0; c < cols; ++c) {
    g.setcell(1, 4 + c, c < lead ? "Group" : "");
    g.setcell(2, 4 + c, "c" + std::to_string(c + 1));
  }
  NumberCells cells;
  char cell[32];
  for (int r = 0; r < rows; ++r) {
    g.setcell(3 + r, 3, "r" + std::to_string(r + 1));
    for (int c = 0; c < lead; ++c) {
      std::string v;
      switch (layout) {
        case Layout::Groups2: v = std::string(1, static_cast<char>('a' + r % 2)); break;
        case Layout::Groups3: v = std::string(1, static_cast<char>('a' + r % 3)); break;
        case Layout::Crossed: v = std::string(1, static_cast<char>('a' + (c ? r / 2 % 4 : r % 2))); break;
        case Layout::Unreplicated: v = (c ? "b" : "a") + std::to_string(c ? r % 50 : r / 50); break;
        default: v = r < rows / 2 ? "a" : "b"; break;
      }
      g.setcell(3 + r, 4 + c, v);
    }
    for (int c = 0; c < numbercols; ++c) {
      const int n = cells.next(c, cell);
      std::string_view v(cell, static_cast<std::size_t>(n));
      std::string own;
      if (layout == Layout::Codes) v = own = std::to_string(1 + (cells.last() >> 8) % 4);
      else if (layout == Layout::Presence) v = (cells.last() >> 8) % 3 ? "0" : "1";
      else if (layout == Layout::Calibration && c == 0 && r >= rows * 4 / 5) v = {};
      g.setcell(3 + r, 4 + lead + c, v);
    }
  }
  m.sheet.setgrid(g);
  m.selectrange(3, 4, rows + 2, cols + 3);
  // The sheet's own work on its new rows is done before a window is timed.
  settle();
  return cols;
}

// Every window of the Multivariate menu run twice through the menu (first and second run) on a
// tall sheet of the numbers above: `rows` rows of ten columns, and 2,000 rows for a window whose
// matrix is between all rows (distances, clustering, PCoA, NMDS, the ANOSIM tests...), whose peak
// is given over the numbers it reads and over those and its n x n matrix of doubles (8 n^2 bytes);
// a window whose time grows as the square of the rows but not its memory has rows of its own.
// Each window then runs twice on 200 rows (the fewest on which the two-way designs have three
// levels a factor and equal cells): what it takes there is its own (widgets, pictures, its
// threads' allocator pools), and its peaks are also given beyond that.
// The numbers read are 8 bytes a selected cell (group columns included). A window still busy after a minute is
// stopped and reported. A window of the menu neither in members() nor in notrun() ends the
// benchmark with an error naming it; QARN_BIGSHEET_ONLY (items by name, "MenuItem" left out or
// not, e.g. "pca,kmeans") runs those alone, and QARN_BIGSHEET_ROWS=1000000 on a million rows.
void BM_multivariate(benchmark::State& state)
{
  // QARN_BIGSHEET_ROWS runs the windows linear in the rows on a sheet of that many instead.
  const char* rowsvar = std::getenv("QARN_BIGSHEET_ROWS");
  const int tall = rowsvar && std::atoi(rowsvar) > 0 ? std::atoi(rowsvar) : static_cast<int>(state.range(0)), square = 2000, small = 200;
  constexpr qint64 limit = 60000;
  TmainForm* m = wholenumberwindow("bigsheet_bench", 10, 2);
  auto owned = std::make_unique<SaveDialogs>(QString());
  SaveDialogs* dialogs = owned.get();
  installDialogs(std::move(owned));
  m->resize(1200, 900);
  m->show();
  QApplication::processEvents();
  const char* onlyvar = std::getenv("QARN_BIGSHEET_ONLY");
  const QStringList only = onlyvar ? QString::fromLatin1(onlyvar).toLower().split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
  const auto wanted = [&only](const QString& item) {
    QString name = item.toLower();
    for (const char* prefix : {"menuitem", "menu"})
      if (name.startsWith(QLatin1String(prefix))) {
        name = name.mid(static_cast<qsizetype>(std::strlen(prefix)));
        break;
      }
    return only.isEmpty() || only.contains(name) || only.contains(item.toLower());
  };
  for (auto _ : state) {
    QStringList missing, faults;
    std::set<QString> inmenu;
    // The higher peak of the two runs of each window over what it reads (with its matrix where it
    // has one between all rows), and the same beyond the window's own.
    std::vector<std::pair<std::string, double>> peaks, peaksbeyond;
    for (const MenuEntry& e : menuentries()) {
      const QString item = QString::fromLatin1(e.field);
      if (!QString::fromLatin1(e.path).startsWith(QLatin1String("Multivariate>"))) continue;
      inmenu.insert(item);
      const auto member = std::find_if(members().begin(), members().end(), [&](const Member& x) { return item == QLatin1String(x.item); });
      const auto listed = std::find_if(notrun().begin(), notrun().end(), [&](const auto& x) { return item == QLatin1String(x.first); });
      if (listed != notrun().end()) {
        std::fprintf(stderr, "%s: not run, %s\n", e.field, listed->second);
        continue;
      }
      if (member == members().end()) {
        missing << item;
        continue;
      }
      if (!wanted(item)) continue;
      const int rows = member->rows > 0 ? member->rows : member->square ? square : tall;
      dialogs->answer = member->answer;
      // The two runs on `n` rows; their peaks, and the line of each with its figures where `report`.
      const auto tworuns = [&](int n, bool report) {
        const int cols = fillmembersheet(*m, member->layout, n);
        const double read = 8.0 * n * cols, matrix = 8.0 * n * n;
        std::array<double, 2> peak{};
        for (int again = 0; again < 2; ++again) {
          dialogs->said.clear();
          QElapsedTimer clock;
          bool overdue = false, nobutton = false;
          const Run run = timed([&] {
            clock.start();
            if (auto* a = m->findChild<QAction*>(item)) a->trigger();
            if (!member->button) return;
            QAbstractButton* b = openwindow() ? openwindow()->findChild<QAbstractButton*>(QString::fromLatin1(member->button)) : nullptr;
            if (b) b->click();
            else nobutton = true;
          }, [&] {
            bool busy = false;
            for (QWidget* w : openforms())
              if (auto* f = qobject_cast<AnalysisForm*>(w); f && f->busy()) {
                busy = true;
                if (clock.elapsed() > limit) {
                  overdue = true;
                  f->canceltask();
                }
              }
            return busy;
          });
          peak[static_cast<std::size_t>(again)] = run.peak;
          QString fault;
          if (nobutton) fault = QStringLiteral("no button %1").arg(QString::fromLatin1(member->button));
          else if (overdue) fault = QStringLiteral("still busy after %1 s, stopped").arg(limit / 1000);
          else if (!openwindow()) fault = QStringLiteral("no window open");
          if (!fault.isEmpty() && !dialogs->said.isEmpty()) fault += QStringLiteral(" (said: ") + dialogs->said.join(QStringLiteral("; ")).left(200) + QLatin1Char(')');
          if (!fault.isEmpty()) faults << item + QStringLiteral(" on %1 rows: ").arg(n) + fault;
          if (!report) continue;
          const std::string key = std::string(e.field) + (again ? "_2" : "_1");
          state.counters[key + "_hold"] = run.hold;
          state.counters[key + "_peakx"] = run.peak / read;
          std::string line = std::to_string(n) + "x" + std::to_string(cols) + " " + e.field + " run " + std::to_string(again + 1);
          char figures[256];
          std::snprintf(figures, sizeof figures, ": hold %.3f s, all %.3f s, peak +%.0f MB (%.2f x the numbers", run.hold, run.seconds,
                        run.peak / 1e6, run.peak / read);
          line += figures;
          if (member->square) {
            std::snprintf(figures, sizeof figures, ", %.2f x the numbers and the %d x %d matrix", run.peak / (read + matrix), n, n);
            line += figures;
          }
          std::snprintf(figures, sizeof figures, "), %lld graphs drawn on the UI thread", run.passes);
          line += figures;
          if (!dialogs->said.isEmpty()) line += "; said: " + dialogs->said.join(QStringLiteral("; ")).left(200).toStdString();
          if (!fault.isEmpty()) line += "; " + fault.toStdString();
          std::fprintf(stderr, "%s\n", line.c_str());
        }
        closewindows(m);
        return peak;
      };
      // What the window takes whatever it reads (its widgets, its pictures, the allocator's pools
      // of its threads), from its two runs on a sheet of 200 rows: where a window's time
      // keeps it to a small sheet, this is a good part of its peak. They come after the measured
      // runs, whose first is the window's first in the program.
      const std::array<double, 2> peak = tworuns(rows, true);
      const std::array<double, 2> own = tworuns(small, false);
      const double read = 8.0 * rows * (leadcols(member->layout) + numbercols);
      const double whole = member->square ? read + 8.0 * rows * rows : read;
      double highest = 0, beyond = 0;
      for (std::size_t k = 0; k < 2; ++k) {
        highest = std::max(highest, peak[k]);
        beyond = std::max(beyond, peak[k] - own[k]);
      }
      std::fprintf(stderr, "%s: the window's own (two runs on %d rows) +%.1f / +%.1f MB; beyond it %.2f x what it reads\n", e.field, small,
                   own[0] / 1e6, own[1] / 1e6, beyond / whole);
      peaksbeyond.emplace_back(e.field, beyond / whole);
      dialogs->answer = nullptr;
      peaks.emplace_back(e.field, highest / whole);
    }
    for (const auto* figures : {&peaks, &peaksbeyond})
      for (const double above : {6.0, 4.0}) {
        std::string list;
        for (const auto& [item, x] : *figures)
          if (x > above) {
            char figure[32];
            std::snprintf(figure, sizeof figure, " %.2f", x);
            list += (list.empty() ? " " : ", ") + item + figure;
          }
        std::fprintf(stderr, "Peak%s above %.0f x what it reads (with its matrix between all rows):%s\n",
                     figures == &peaks ? "" : " beyond the window's own", above, list.empty() ? " none" : list.c_str());
      }
    for (const Member& x : members())
      if (!inmenu.count(QString::fromLatin1(x.item))) missing << QString::fromLatin1(x.item) + QStringLiteral(" (not in the menu)");
    for (const auto& x : notrun())
      if (!inmenu.count(QString::fromLatin1(x.first))) missing << QString::fromLatin1(x.first) + QStringLiteral(" (not in the menu)");
    if (!missing.isEmpty()) faults.prepend(QStringLiteral("neither run nor listed: ") + missing.join(QStringLiteral(", ")));
    if (!faults.isEmpty()) state.SkipWithError(faults.join(QStringLiteral("; ")).toStdString().c_str());
  }
  m->dirtyflag = false;
  delete m;
}
BENCHMARK(BM_multivariate)->ArgName("rows")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
