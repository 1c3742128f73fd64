#include "workbench/taskrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

#include "workbench/symbolpictures.h"

#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/threadcontext.h"
#include "workbench/dialogs.h"

namespace {
// Set by a test on the UI thread while tasks of an earlier test may still report: each report
// takes its own copy.
std::mutex probelock;
std::shared_ptr<const TaskRunner::ProgressProbe>& probeslot()
{
  static std::shared_ptr<const TaskRunner::ProgressProbe> p;
  return p;
}
std::shared_ptr<const TaskRunner::ProgressProbe> probe()
{
  const std::lock_guard<std::mutex> hold(probelock);
  return probeslot();
}

// What inslices returns: the runner knows it by its type. Called as a plain publisher (outside a
// runner) it prepares and shows in one go.
struct Sliced {
  std::function<bool()> prepare;
  TaskRunner::Publisher show;
  void operator()() const
  {
    while (prepare && prepare()) {
    }
    if (show) show();
  }
};

// A slice of preparation hands the UI thread back after this long.
constexpr qint64 slicemilliseconds = 30;

// Qt's pool and event queue hand a task to its worker and its results back with locks that
// ThreadSanitizer does not see (Qt is not built with it). In its build (scripts/tsan) each hand-over
// also passes a lock of ours, held while the task or the call is posted and taken by whoever
// takes it, so that the sanitizer reports races of our own alone.
#if defined(__SANITIZE_THREAD__)
std::mutex handovers;
struct Posting {
  std::lock_guard<std::mutex> hold{handovers};
};
void takeover() { const std::lock_guard<std::mutex> hold(handovers); }
#else
struct Posting {};
void takeover() {}
#endif

thread_local TaskContext* runningtask = nullptr;

long long steadynow()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::mutex checkprobelock;
TaskContext::CheckProbe& checkprobe()
{
  static TaskContext::CheckProbe p;
  return p;
}
} // namespace

TaskRunner::Publisher TaskRunner::inslices(std::function<bool()> prepare, Publisher show)
{
  return Sliced{std::move(prepare), std::move(show)};
}

QString failuremessage(std::exception_ptr failure)
{
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Out of memory");
  } catch (const std::length_error&) {
    // A container asked for more than it can ever hold.
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    const QString what = QString::fromUtf8(e.what()).trimmed();
    if (!what.isEmpty()) return what;
  } catch (...) {
  }
  return QStringLiteral("The computation failed");
}

void TaskContext::progress(int percent)
{
  if (report) report(percent);
}

bool TaskContext::step(double done, double total)
{
  if (total > 0) {
    const int percent = static_cast<int>(std::clamp(100.0 * done / total, 0.0, 100.0));
    int last = lastpercent.load(std::memory_order_relaxed);
    while (percent > last)
      if (lastpercent.compare_exchange_weak(last, percent)) {
        progress(percent);
        break;
      }
  }
  return !cancelled();
}

std::function<bool(double)> TaskContext::keepgoing()
{
  return [this](double fraction) { return step(fraction, 1.0); };
}

TaskContext* TaskContext::current() { return runningtask; }

void TaskContext::setcheckprobe(CheckProbe probe)
{
  const std::lock_guard lock(checkprobelock);
  checkprobe() = std::move(probe);
  timingchecks.store(static_cast<bool>(checkprobe()));
}

void TaskContext::notecheck() const
{
  const long long now = steadynow();
  long long before = lastcheck.exchange(now);
  if (before == 0) {
    long long none = 0;
    firstcheck.compare_exchange_strong(none, now);
    return;
  }
  const long long gap = now - before;
  long long longest = longestgap.load();
  while (gap > longest)
    if (longestgap.compare_exchange_weak(longest, gap)) {
      longestat.store(lastpercent.load());
      break;
    }
}

std::function<void()> TaskContext::refuse(const QString& message)
{
  librarymessage(message.toStdString());
  return {};
}

struct TaskRunner::WorkEnd {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  void mark()
  {
    {
      const std::lock_guard<std::mutex> hold(lock);
      done = true;
    }
    ended.notify_all();
  }
  void wait()
  {
    std::unique_lock<std::mutex> hold(lock);
    ended.wait(hold, [this] { return done; });
  }
};

void TaskRunner::setprogressprobe(ProgressProbe p)
{
  auto next = p ? std::make_shared<const ProgressProbe>(std::move(p)) : nullptr;
  const std::lock_guard<std::mutex> hold(probelock);
  probeslot() = std::move(next);
}

TaskRunner::TaskRunner(QObject* parent) : QObject(parent) {}

TaskRunner::~TaskRunner()
{
  cancel();
  waitForWork();
}

void TaskRunner::waitForWork()
{
  if (workend) workend->wait();
}

bool TaskRunner::start(Work work)
{
  if (running) return false;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  // What the task owns beside its copies of the data: the decimal separator as it stands now and
  // random streams of its own, so that it reads nothing the user interface changes or draws from.
  ThreadContext own;
  own.separator = decimalseparator();
  std::shared_ptr<TaskStreams> streams = TaskStreams::take();
  own.streams = streams.get();
  own.pictures = grpictures();
  auto end = std::make_shared<WorkEnd>();
  running = true;
  laststopped = false;
  lastshown = false;
  cancelFlag = flag;
  workend = end;
  emit started();
  try {
    QPointer<TaskRunner> self(this);
    // The runner outlives its task's work (its destructor waits for it), so the probe may have it
    // plainly.
    const long long startedat = TaskContext::timingchecks.load() ? steadynow() : 0;
    auto task = [self, runner = this, flag, own, streams, end, startedat, work = std::move(work)]() {
      takeover();
      // Marked last, when nothing of the runner is touched any more.
      struct Marker {
        WorkEnd& e;
        ~Marker() { e.mark(); }
      } marker{*end};
      const ThreadContextScope scope(own);
      if (flag->load()) {
        // Stopped before a worker took it (its window freed meanwhile): no work at all.
        [[maybe_unused]] const Posting posting;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, streams] {
              takeover();
              streams->giveback();
              if (self) self->end(true);
            },
            Qt::QueuedConnection);
        return;
      }
      TaskContext context;
      TaskContext* const outer = std::exchange(runningtask, &context);
      context.cancelFlag = flag;
      context.report = [self, runner](int percent) {
        if (const auto test = probe()) (*test)(runner, percent);
        [[maybe_unused]] const Posting posting;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, percent] {
              takeover();
              if (self) emit self->progressChanged(percent);
            },
            Qt::QueuedConnection);
      };
      Publisher publisher;
      std::vector<std::string> messages;
      {
        MessageCollector collector;
        // A task that throws still publishes (its message), so that its window never stays busy.
        try {
          publisher = work(context);
        } catch (...) {
          publisher = nullptr;
          librarymessage(failuremessage(std::current_exception()).toStdString());
        }
        // A routine that failed at every step of a loop is reported once.
        messages = distinctmessages(collector.messages());
      }
      runningtask = outer;
      if (TaskContext::timingchecks.load()) {
        TaskContext::Checks checks;
        checks.started = startedat;
        checks.first = context.firstcheck.load();
        checks.last = context.lastcheck.load();
        checks.returned = steadynow();
        checks.longest = context.longestgap.load();
        checks.at = context.longestat.load();
        const std::lock_guard lock(checkprobelock);
        if (checkprobe()) checkprobe()(checks);
      }
      [[maybe_unused]] const Posting posting;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, flag, publisher, messages, streams] {
            takeover();
            // The shared streams go on from the task's, where nothing drew from them meanwhile.
            streams->giveback();
            if (self && !flag->load()) self->publish(publisher, messages);
            else if (self) self->end(true);
          },
          Qt::QueuedConnection);
    };
    [[maybe_unused]] const Posting posting;
    QThreadPool::globalInstance()->start(std::move(task));
  } catch (...) {
    // A task that cannot start (no memory for it) ends at once: its window is not left busy.
    end->mark();
    running = false;
    emit finished();
    throw;
  }
  return true;
}

void TaskRunner::publish(const Publisher& publisher, const std::vector<std::string>& messages)
{
  for (const auto& m : messages) dialogs().error(QString::fromStdString(m));
  if (const auto* sliced = publisher.target<Sliced>(); sliced && sliced->prepare) {
    // The task stays running while its results are prepared, so that it can still be stopped.
    preparing = sliced->prepare;
    showing = sliced->show;
    nextslices();
    return;
  }
  show(publisher);
}

void TaskRunner::nextslices()
{
  if (cancelFlag && cancelFlag->load()) return end(true);
  QElapsedTimer slice;
  slice.start();
  bool more = true;
  try {
    while (more && slice.elapsed() < slicemilliseconds) more = preparing();
  } catch (...) {
    // What failed is not shown: the window stays as it was, with the message.
    dialogs().error(failuremessage(std::current_exception()));
    return end(false);
  }
  if (more) {
    QTimer::singleShot(0, this, &TaskRunner::nextslices);
    return;
  }
  const Publisher publisher = std::move(showing);
  preparing = nullptr;
  showing = nullptr;
  show(publisher);
}

void TaskRunner::show(const Publisher& publisher)
{
  // A publisher that throws still ends the task, or its window would stay busy for good.
  if (publisher) {
    lastshown = true;
    emit publishing();
    try {
      publisher();
    } catch (...) {
      dialogs().error(failuremessage(std::current_exception()));
    }
  }
  running = false;
  emit finished();
}

void TaskRunner::end(bool stopped)
{
  preparing = nullptr;
  showing = nullptr;
  running = false;
  laststopped = stopped;
  emit finished();
}

void TaskRunner::cancel()
{
  if (cancelFlag) cancelFlag->store(true);
}

void TaskRunner::waitForFinished()
{
  // The task's end comes as an event; its work is never taken onto this thread.
  while (running) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
