#include "widgets/windowedge.h"

#include <QThread>
#include <exception>

#include "widgets/AnalysisForm.h"
#include "widgets/formregistry.h"
#include "workbench/dialogs.h"
#include "workbench/taskrunner.h"

namespace {

bool announcing = false;

void announce(std::exception_ptr failure)
{
  // A failure while the message of another is up (a paint that throws again) adds no second one.
  if (announcing) return;
  announcing = true;
  try {
    dialogs().error(failuremessage(failure));
  } catch (...) {
  }
  announcing = false;
}

void endcommands(bool failed)
{
  for (QWidget* w : openforms())
    if (auto* form = qobject_cast<AnalysisForm*>(w)) form->endcommand(failed);
}

} // namespace

bool runcommand(const std::function<void()>& command)
{
  bool ok = true;
  try {
    command();
  } catch (...) {
    ok = false;
    announce(std::current_exception());
  }
  endcommands(!ok);
  return ok;
}

QarnApplication::QarnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QarnApplication::notify(QObject* receiver, QEvent* event)
{
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Only the UI thread shows messages; elsewhere the exception goes on as before.
    if (QThread::currentThread() != thread()) throw;
    announce(std::current_exception());
    endcommands(true);
    return false;
  }
}
