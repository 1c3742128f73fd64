#pragma once
// What the benchmarks of the windows share: an offscreen application with a main window over a
// sheet of whole numbers, dialogs that answer every question, and the timing of the stop checks
// of a window's background task.

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/mainForm.h"
#include "widgets/AnalysisForm.h"
#include "widgets/formregistry.h"
#include "workbench/dialogs.h"
#include "workbench/sheetgrid.h"
#include "workbench/taskrunner.h"

// A main window over `rows` rows of whole numbers 1..1000 in `cols` columns from column 4, the same
// every run; the offscreen application `name` is made first where there is none.
inline TmainForm* wholenumberwindow(const char* name, int rows, int cols)
{
  if (!QCoreApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    new QApplication(argc, argv);
  }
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
}

// Every question answered Yes, an input box with its text (without one, with `answer` where
// given); messages ignored.
class YesDialogs : public Dialogs {
public:
  explicit YesDialogs(const char* answer = nullptr) : answer(answer) {}
  void message(Kind, const QString&) override {}
  bool confirm(const QString&, Answer) override { return true; }
  Answer askYesNoCancel(const QString&, Answer) override { return Answer::Yes; }
  std::optional<QString> input(const QString&, const QString&, const QString& text) override
  {
    return text.isEmpty() && answer ? QString::fromLatin1(answer) : text;
  }
  QString openFileName(const QString&, const QString&, QString*) override { return {}; }
  QString saveFileName(const QString&, const QString&, const QString&, QString*) override { return {}; }
  PrintResult printImage(const QImage&, const QString&) override { return PrintResult::Cancelled; }

private:
  const char* answer;
};

// The analysis window the command opened, if any.
inline AnalysisForm* openwindow()
{
  AnalysisForm* found = nullptr;
  for (QWidget* w : openforms())
    if (auto* f = qobject_cast<AnalysisForm*>(w); f && f->isVisible()) found = f;
  return found;
}

inline long long steadynow()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The stop checks of the tasks that ran since it was made (that of the last one that returned
// counts).
class CheckTimes {
public:
  // The waits for a check, in seconds: from the click to the first, the longest between two
  // (ending at the percentage `at`), from the last to the publisher and to the end of the task's
  // work (the publisher may prepare its results in slices, each of which may stop), and the
  // longest of the first three.
  struct Gaps {
    bool task = false;
    int tasks = 0;
    double first = 0, between = 0, after = 0, toreturn = 0, longest = 0;
    int at = -1;
  };

  CheckTimes()
  {
    TaskContext::setcheckprobe([this](const TaskContext::Checks& c) {
      const std::lock_guard lock(guard);
      last = c;
      ++count;
    });
  }
  ~CheckTimes() { TaskContext::setcheckprobe({}); }
  CheckTimes(const CheckTimes&) = delete;
  CheckTimes& operator=(const CheckTimes&) = delete;

  // From `click` (0: the start of the task) to `published`.
  Gaps gaps(long long click, long long published)
  {
    const std::lock_guard lock(guard);
    Gaps g;
    g.tasks = count;
    if (count == 0) return g;
    g.task = true;
    const long long from = click > 0 ? click : last.started;
    g.first = ((last.first > 0 ? last.first : published) - from) / 1e9;
    g.between = last.longest / 1e9;
    g.at = last.at;
    const long long lastcheck = last.last > 0 ? last.last : from;
    g.after = (published - lastcheck) / 1e9;
    g.toreturn = (last.returned - lastcheck) / 1e9;
    g.longest = std::max({g.first, g.between, g.after});
    return g;
  }
  // The longest wait for a check from `click` (0: the start of the task) to `published`, and
  // where it lay, as text.
  std::string longest(long long click, long long published, double& seconds)
  {
    const Gaps g = gaps(click, published);
    if (!g.task) return "no task";
    seconds = g.longest;
    char buf[160];
    std::snprintf(buf, sizeof buf, "longest without a stop check %.3f s (to the first %.3f s, between two %.3f s at %d%%, "
                  "from the last to the publisher %.3f s)", g.longest, g.first, g.between, g.at, g.after);
    return buf;
  }

private:
  std::mutex guard;
  TaskContext::Checks last;
  int count = 0;
};
