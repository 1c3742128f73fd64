#pragma once
// Runs one computation of a window on the global thread pool. The work reads nothing of the
// window (its options are captured before the start); it reports progress, may check for
// cancellation, and returns a closure that publishes its results on the UI thread. Library
// messages raised inside the task are collected and shown when it publishes. The task formats
// and reads numbers with the decimal separator as it stood at the start, draws from random
// streams of its own taken then and draws the "Image" markers with the workbook's pictures of
// then (numerics/threadcontext.h, numerics/random.h, workbench/symbolpictures.h): it shares no
// state with the user interface. Its work always runs on a worker of the pool: nothing here waits
// for it in a way that would run it on the waiting thread (as QFuture::waitForFinished does with a
// task no worker has taken yet).

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

// The one message for an exception that ended a computation: "Out of memory" for memory that
// could not be had, else what the exception says ("The computation failed" when it says nothing).
QString failuremessage(std::exception_ptr failure);

class TaskContext {
public:
  // Progress in percent, delivered to the UI thread (queued, never blocking the task).
  void progress(int percent);
  bool cancelled() const
  {
    if (timingchecks.load(std::memory_order_relaxed)) notecheck();
    return cancelFlag->load(std::memory_order_relaxed);
  }
  // The flag itself, for core routines that poll an atomic instead of calling back.
  const std::atomic<bool>& cancelflag() const { return *cancelFlag; }
  // For the loops of a task: `done` of `total` units of work are done. Reports the percentage when
  // it has risen and answers whether to go on (false once the task is asked to stop). Cheap
  // enough to call a few thousand times a second; a loop calls it at least every tenth of a second.
  // The threads of a parallel loop may call it at the same time.
  bool step(double done, double total);
  // The same for core routines that take a callback: the fraction done (0 to 1) in, false out
  // when they should stop. The callback refers to this context.
  std::function<bool(double)> keepgoing();
  // A refusal found by the work: its message is shown when the task ends, and nothing else is
  // (the window keeps its results and its settings). `return context.refuse("...")`.
  std::function<void()> refuse(const QString& message);

  // The context of the task running on this thread (null elsewhere), for what the kit does in
  // every task without the work handing it over: a prepared graph's drawing asks it to stop.
  static TaskContext* current();

  // Benchmarks: the stop checks of a task (step, cancelled, keepgoing), timed while a probe is
  // set; the probe hears them on the task's thread when its work returns. Nanoseconds of the
  // steady clock (std::chrono::steady_clock); `longest` is the longest time between two checks,
  // ending at the percentage `at` had reached (the checks of a parallel loop's threads count too).
  struct Checks {
    long long started = 0, first = 0, last = 0, returned = 0, longest = 0;
    int at = -1;
  };
  using CheckProbe = std::function<void(const Checks&)>;
  static void setcheckprobe(CheckProbe probe);

private:
  friend class TaskRunner;
  std::function<void(int)> report;
  std::shared_ptr<std::atomic<bool>> cancelFlag;
  std::atomic<int> lastpercent{-1};
  // Off unless a benchmark times the checks: one relaxed load per check.
  static inline std::atomic<bool> timingchecks{false};
  void notecheck() const;
  mutable std::atomic<long long> firstcheck{0}, lastcheck{0}, longestgap{0};
  mutable std::atomic<int> longestat{-1};
};

class TaskRunner : public QObject {
  Q_OBJECT
public:
  using Publisher = std::function<void()>;
  using Work = std::function<Publisher(TaskContext&)>;

  explicit TaskRunner(QObject* parent = nullptr);
  ~TaskRunner() override; // cancels and waits for a running task

  // A publisher whose showing would hold the UI thread too long in one piece: `prepare` is called
  // on the UI thread again and again, between other events, while it answers true (each call a
  // slice of a few hundredths of a second at most), and then `show` shows everything at once. The
  // task runs on meanwhile: Cancel, Escape, closing and Exit stop it between slices, and a task
  // stopped (or a `prepare` that throws) shows nothing, the window as it was.
  static Publisher inslices(std::function<bool()> prepare, Publisher show);

  // Refused (false) while a task runs.
  bool start(Work work);
  bool busy() const { return running; }
  // Asks the running task to stop; it publishes nothing and the runner finishes when the work
  // returns (within a second for work that steps as above).
  void cancel();
  bool cancelling() const { return running && cancelFlag && cancelFlag->load(); }
  // The last task was asked to stop and published nothing (until the next start).
  bool stopped() const { return laststopped; }
  // The last task showed results: its work returned a publisher, which ran (until the next start).
  bool shown() const { return lastshown; }
  // Handles events until the running task has published or ended (tests, shutdown); the work
  // stays on its worker.
  void waitForFinished();
  // Blocks, handling no events, until the work of the last task has returned (a window being
  // freed); nothing is published meanwhile.
  void waitForWork();

  // Tests: called on the task's thread with every percentage a task reports, before it is
  // delivered; a test cancels from here at a known point of the work.
  using ProgressProbe = std::function<void(TaskRunner* runner, int percent)>;
  static void setprogressprobe(ProgressProbe probe);

signals:
  void started();
  void progressChanged(int percent);
  // Just before the publisher of a task that has results runs (finished follows it).
  void publishing();
  void finished();

private:
  bool running = false;
  bool laststopped = false;
  bool lastshown = false;
  struct WorkEnd;
  // The end of the last task's work, which the worker marks as it lets go of the task.
  std::shared_ptr<WorkEnd> workend;
  std::shared_ptr<std::atomic<bool>> cancelFlag;
  void publish(const Publisher& publisher, const std::vector<std::string>& messages);
  // The slices of a publisher made by inslices, while they run.
  std::function<bool()> preparing;
  Publisher showing;
  void nextslices();
  void show(const Publisher& publisher);
  void end(bool stopped);
};
