#include "workbench/taskrunner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrent>
#include <exception>

#include "numerics/hooks.h"
#include "workbench/dialogs.h"

void TaskContext::progress(int percent)
{
  if (report) report(percent);
}

TaskRunner::TaskRunner(QObject* parent) : QObject(parent) {}

TaskRunner::~TaskRunner()
{
  cancel();
  future.waitForFinished();
}

bool TaskRunner::start(Work work)
{
  if (running) return false;
  running = true;
  cancelFlag = std::make_shared<std::atomic<bool>>(false);
  emit started();
  QPointer<TaskRunner> self(this);
  auto flag = cancelFlag;
  future = QtConcurrent::run([self, flag, work = std::move(work)]() {
    TaskContext context;
    context.cancelFlag = flag;
    context.report = [self](int percent) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, percent] {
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
      } catch (const std::exception& e) {
        publisher = nullptr;
        librarymessage(e.what());
      } catch (...) {
        publisher = nullptr;
        librarymessage("Range check error");
      }
      messages = collector.messages();
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, flag, publisher, messages] {
          if (self && !flag->load()) self->publish(publisher, messages);
          else if (self) {
            self->running = false;
            emit self->finished();
          }
        },
        Qt::QueuedConnection);
  });
  return true;
}

void TaskRunner::publish(const Publisher& publisher, const std::vector<std::string>& messages)
{
  for (const auto& m : messages) dialogs().error(QString::fromStdString(m));
  if (publisher) publisher();
  running = false;
  emit finished();
}

void TaskRunner::cancel()
{
  if (cancelFlag) cancelFlag->store(true);
}

void TaskRunner::waitForFinished()
{
  while (running) {
    future.waitForFinished();
    QCoreApplication::processEvents();
  }
}
