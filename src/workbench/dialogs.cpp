/*
 * Chooses at each dialogs() call who answers: the installed implementation on the application's
 * thread, a substitute that cancels every question on other threads. The library's hooks join the
 * same path, so a library message becomes an error dialog on the UI thread and a log line
 * elsewhere. Log lines are shared between threads under one mutex; the installed implementation
 * has no lock, so swap it on the UI thread only.
 */
#include "workbench/dialogs.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <cstdio>
#include <deque>

#include "numerics/hooks.h"

namespace {

// Answers nothing and shows nothing: the state before an implementation is installed.
class SilentDialogs final : public Dialogs {
public:
  void message(Kind, const QString& text) override
  {
    // Logged rather than sent to librarymessage, whose hook calls error() on the UI thread and
    // would come straight back here.
    std::string line = "message without dialogs: ";
    line += text.toStdString();
    logline(line);
  }
  bool confirm(const QString&, Answer) override { return false; }
  Answer askYesNoCancel(const QString&, Answer) override { return Answer::Cancel; }
  std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
  QString openFileName(const QString&, const QString&, QString*) override { return {}; }
  QString saveFileName(const QString&, const QString&, const QString&, QString*) override { return {}; }
  PrintResult printImage(const QImage&, const QString&) override { return PrintResult::Cancelled; }
};

// Off the user interface's thread (a background task, the threads of its loops) no dialog can
// show: a message becomes one of the library's messages, which the task shows when it ends, and a
// question or a file dialog is answered as cancelled.
class OffThreadDialogs final : public Dialogs {
public:
  void message(Kind, const QString& text) override { librarymessage(text.toStdString()); }
  bool confirm(const QString&, Answer) override { return false; }
  Answer askYesNoCancel(const QString&, Answer) override { return Answer::Cancel; }
  std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
  QString openFileName(const QString&, const QString&, QString*) override { return {}; }
  QString saveFileName(const QString&, const QString&, const QString&, QString*) override { return {}; }
  PrintResult printImage(const QImage&, const QString&) override { return PrintResult::Cancelled; }
};

// Never null between calls: it starts as SilentDialogs, and installDialogs replaces a null with a
// new one.
std::unique_ptr<Dialogs>& current()
{
  static std::unique_ptr<Dialogs> impl = std::make_unique<SilentDialogs>();
  return impl;
}

bool onUiThread()
{
  // Before the application object exists this is false on every thread, so dialogs() then passes
  // over even an installed implementation.
  const auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

QMutex logMutex;
// Callers hold logMutex for as long as they use the reference.
std::deque<QString>& logLines()
{
  static std::deque<QString> lines;
  return lines;
}

} // namespace

Dialogs& dialogs()
{
  if (!onUiThread()) {
    static OffThreadDialogs offthread;
    return offthread;
  }
  return *current();
}

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> impl)
{
  // The caller owns the previous implementation; references obtained earlier from dialogs() die
  // with it.
  auto previous = std::move(current());
  current() = impl ? std::move(impl) : std::make_unique<SilentDialogs>();
  return previous;
}

void installLibraryHooks()
{
  setLogHook([](const std::string& text) {
    QMutexLocker lock(&logMutex);
    auto& lines = logLines();
    lines.push_back(QString::fromStdString(text));
    // The 5001st line pushes out the oldest, leaving 5000.
    if (lines.size() > 5000) lines.pop_front();
    std::fprintf(stderr, "qarn: %s\n", text.c_str());
  });
  setLibraryMessageHook([](const std::string& text) {
    if (onUiThread()) dialogs().error(QString::fromStdString(text));
    else logline(text);
  });
}

QStringList recentLogLines()
{
  // The copy is made under the lock, as another thread may be appending.
  QMutexLocker lock(&logMutex);
  return QStringList(logLines().begin(), logLines().end());
}
