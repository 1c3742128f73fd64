#pragma once
// Runs one computation of a window on the global thread pool. The work reads nothing of the
// window (its options are captured before the start); it reports progress, may check for
// cancellation, and returns a closure that publishes its results on the UI thread. Library
// messages raised inside the task are collected and shown when it publishes.

#include <QObject>
#include <QFuture>
#include <atomic>
#include <functional>
#include <memory>

class TaskContext {
public:
  // Progress in percent, delivered to the UI thread (queued, never blocking the task).
  void progress(int percent);
  bool cancelled() const { return cancelFlag->load(); }

private:
  friend class TaskRunner;
  std::function<void(int)> report;
  std::shared_ptr<std::atomic<bool>> cancelFlag;
};

class TaskRunner : public QObject {
  Q_OBJECT
public:
  using Publisher = std::function<void()>;
  using Work = std::function<Publisher(TaskContext&)>;

  explicit TaskRunner(QObject* parent = nullptr);
  ~TaskRunner() override; // cancels and waits for a running task

  // Refused (false) while a task runs.
  bool start(Work work);
  bool busy() const { return running; }
  void cancel();
  // Blocks until the running task has published (tests, shutdown).
  void waitForFinished();

signals:
  void started();
  void progressChanged(int percent);
  void finished();

private:
  bool running = false;
  QFuture<void> future;
  std::shared_ptr<std::atomic<bool>> cancelFlag;
  void publish(const Publisher& publisher, const std::vector<std::string>& messages);
};
