// Every enabled menu command on small sheets of awkward data (empty, one cell, one row, one column,
// all missing, constant, text in numbers, +-1e308, subnormals, negative and huge counts, one group,
// mixed column types), every dialog answered No or Cancel: no crash, no hang, and no "NAN" or
// "INF" shown in a result table, report, label or edit. A run that takes over a minute ends the
// test with its sheet and command named. QARN_MONKEY_TRACE=1 names every run on stderr (to find
// the one that crashes), QARN_MONKEY_SKIP leaves out more runs, QARN_MONKEY_ALL=1 runs the known
// failures too.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <set>
#include <thread>

#include "ScriptedDialogs.h"
#include "app/menudispatch.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

// A sheet: the type of each column (row 1) and its cells from row 2 (the name) down.
struct Sheet {
  const char* name;
  std::vector<QStringList> columns; // type, name, values...
};

const std::vector<Sheet>& sheets()
{
  static const std::vector<Sheet> all = {
      {"empty", {{"-", "a"}, {"-", "b"}}},
      {"one cell", {{"-", "a", "5"}}},
      {"one row", {{"-", "a", "1"}, {"-", "b", "2"}, {"-", "c", "4"}, {"-", "d", "3"}}},
      {"one column", {{"-", "a", "3", "1", "4", "1", "5", "9"}}},
      {"all missing", {{"-", "a", "?", "", "?"}, {"-", "b", "", "?", ""}}},
      {"constant columns", {{"-", "a", "2", "2", "2", "2", "2"}, {"-", "b", "2", "2", "2", "2", "2"}, {"-", "c", "7", "7", "7", "7", "7"}}},
      {"text in numbers", {{"-", "a", "1", "x", "3", "4"}, {"-", "b", "2", "5", "abc", "1"}}},
      {"1e308", {{"-", "a", "1e308", "-1e308", "1", "2", "1e308"}, {"-", "b", "-1e308", "3", "1e308", "4", "5"}}},
      {"subnormal", {{"-", "a", "1e-310", "5e-324", "1e-308", "2e-310", "1e-200"}, {"-", "b", "4e-320", "1e-308", "3e-310", "1e-200", "1e-309"}}},
      {"negative counts", {{"-", "a", "-3", "2", "-1", "5", "0"}, {"-", "b", "4", "-2", "1", "-6", "3"}}},
      {"huge counts", {{"-", "a", "3000000000", "5000000000", "1", "2", "3000000000"}, {"-", "b", "4", "3000000000", "6000000000", "1", "2"}}},
      {"one group", {{"Group", "g", "a", "a", "a", "a", "a"}, {"-", "x", "1", "4", "2", "8", "5"}, {"-", "y", "3", "1", "7", "2", "6"}}},
      // Rows of no group: a "?" among the labels, and rows below a group column shorter than the data.
      {"rows of no group", {{"Group", "g", "a", "?", "b", "a"}, {"-", "x", "1", "4", "2", "8", "5", "3"}, {"-", "y", "3", "1", "7", "2", "6", "4"}}},
      {"mixed types",
       {{"Ordinal", "o", "1", "2", "3", "2", "1"}, {"Nominal", "n", "1", "2", "1", "3", "2"}, {"Binary", "b", "0", "1", "1", "0", "1"},
        {"-", "c", "2.5", "1.5", "4", "3.25", "0.5"}, {"String", "s", "p", "q", "r", "s", "t"}}},
  };
  return all;
}

// Commands that leave the program or stay for a person: not for the monkey.
const std::set<QString> notrun = {"MenuExit"};

// Runs known to fail, as "sheet|item", skipped unless QARN_MONKEY_ALL is set: none today.
const std::set<QString> knownfailing = {};

// A non-finite number as text: NAN, INF, -INF, Infinity, in any case, as a word of its own.
const QRegularExpression nonfinite(QStringLiteral("(?<![A-Za-z])(nan|-?inf(inity)?)(?![A-Za-z])"),
                                   QRegularExpression::CaseInsensitiveOption);

// Ends the process when one run takes too long: a hang is named instead of timing out blind.
class Watchdog {
public:
  Watchdog()
      : thread([this] {
          std::unique_lock lock(m);
          while (!done) {
            if (running && std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
              std::fprintf(stderr, "monkey: hang in %s\n", current.c_str());
              std::fflush(stderr);
              std::abort();
            }
            wake.wait_for(lock, std::chrono::milliseconds(200));
          }
        })
  {
  }
  ~Watchdog()
  {
    {
      std::lock_guard lock(m);
      done = true;
    }
    wake.notify_all();
    thread.join();
  }
  void start(const std::string& what)
  {
    std::lock_guard lock(m);
    current = what;
    since = std::chrono::steady_clock::now();
    running = true;
  }
  void stop()
  {
    std::lock_guard lock(m);
    running = false;
  }

private:
  std::mutex m;
  std::condition_variable wake;
  std::string current;
  std::chrono::steady_clock::time_point since;
  bool running = false, done = false;
  std::thread thread;
};

class Monkey : public MainWindowTest {
protected:
  void fill(const Sheet& s)
  {
    DataSheet& d = main->sheet;
    d.setsize(12, 12);
    for (int r = 1; r < d.rowcount(); ++r)
      for (int c = 4; c < d.colcount(); ++c) d.setcell(r, c, QString());
    for (int r = 3; r < d.rowcount(); ++r) d.setcell(r, 3, QString());
    for (std::size_t j = 0; j < s.columns.size(); ++j) {
      const QStringList& col = s.columns[j];
      const int c = 4 + static_cast<int>(j);
      d.setcell(1, c, col[0] == "-" ? QString() : col[0]);
      for (int i = 1; i < col.size(); ++i) d.setcell(1 + i, c, col[i]);
    }
    for (int r = 3; r < 3 + rowsof(s); ++r) d.setcell(r, 3, QStringLiteral("r%1").arg(r - 2));
    main->selectrange(3, 4, 2 + std::max(rowsof(s), 1), 3 + static_cast<int>(s.columns.size()));
  }
  static int rowsof(const Sheet& s)
  {
    int n = 0;
    for (const QStringList& c : s.columns) n = std::max(n, static_cast<int>(c.size()) - 2);
    return n;
  }
  // The texts of every open window that hold a non-finite number.
  QStringList nonfinitetexts() const
  {
    QStringList found;
    auto check = [&](const QString& where, const QString& text) {
      const QRegularExpressionMatch m = nonfinite.match(text);
      if (m.hasMatch()) found << where + ": ..." + text.mid(std::max<qsizetype>(0, m.capturedStart() - 30), 60) + "...";
    };
    for (QWidget* w : openforms()) {
      if (w == main) continue;
      const QString title = w->windowTitle();
      for (const ResultGrid* g : w->findChildren<ResultGrid*>()) check(title + " " + g->objectName(), g->text());
      for (const ReportView* r : w->findChildren<ReportView*>()) check(title + " " + r->objectName(), r->plainText());
      for (const QLabel* l : w->findChildren<QLabel*>()) check(title + " " + l->objectName(), l->text());
      for (const QLineEdit* e : w->findChildren<QLineEdit*>()) check(title + " " + e->objectName(), e->text());
    }
    return found;
  }
  void closewindows()
  {
    for (QWidget* w : openforms())
      if (w != main) delete w;
    QApplication::processEvents();
  }
};

TEST_F(Monkey, EveryCommandOnEveryAwkwardSheet)
{
  const bool trace = qEnvironmentVariableIntValue("QARN_MONKEY_TRACE") != 0;
  // More runs to leave out while looking for the next crash: "sheet|item,sheet|item".
  const QStringList skip = qEnvironmentVariable("QARN_MONKEY_SKIP").split(QLatin1Char(','), Qt::SkipEmptyParts);
  Watchdog watchdog;
  QStringList findings, fixed;
  for (const Sheet& s : sheets()) {
    for (const MenuEntry& e : menuentries()) {
      if (!e.handler || e.handler == donothing || notrun.count(QString::fromLatin1(e.field))) continue;
      const QString run = QString::fromLatin1(s.name) + "|" + QString::fromLatin1(e.field);
      const bool known = knownfailing.count(run) > 0;
      if ((known && qEnvironmentVariableIsEmpty("QARN_MONKEY_ALL")) || skip.contains(run)) continue;
      if (trace) {
        std::fprintf(stderr, "monkey: %s\n", qPrintable(run));
        std::fflush(stderr);
      }
      const auto began = std::chrono::steady_clock::now();
      fill(s);
      scripted().clear();
      watchdog.start(run.toStdString());
      QStringList bad;
      // An exception that leaves a command would end the program.
      try {
        choose(e.field);
        for (QWidget* w : openforms())
          if (auto* f = qobject_cast<AnalysisForm*>(w)) f->waitForResults();
        QApplication::processEvents();
        bad = nonfinitetexts();
      } catch (const std::exception& x) {
        bad << QStringLiteral("exception: ") + QString::fromLocal8Bit(x.what());
      }
      watchdog.stop();
      if (trace)
        std::fprintf(stderr, "monkey: %s took %lld ms\n", qPrintable(run),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - began)
                                                .count()));
      if (!bad.isEmpty()) findings << run + " -> " + bad.join(" | ");
      else if (known) fixed << run;
      closewindows();
      main->dirtyflag = false;
    }
  }
  EXPECT_TRUE(findings.isEmpty()) << findings.join("\n").toStdString();
  EXPECT_TRUE(fixed.isEmpty()) << "mended, take off the list: " << fixed.join(", ").toStdString();
}

} // namespace
