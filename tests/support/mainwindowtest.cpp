/*
 * Drives a real main window through its menu actions and waits for the background tasks these
 * start. Waiting means polling: events are processed in short slices, since the tasks' results
 * arrive through the event loop, until no analysis window is busy or the limit passes. SetUp
 * clears the shared scripted dialogs, so a test queues its answers after that and before choosing
 * the item that asks for them. The remaining helpers turn windows and cells into text for
 * comparison, or stop a task at a known point.
 */
#include "mainwindowtest.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <set>

#include "app/importfileForm.h"
#include "app/menudispatch.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/heap.h"

#include "ScriptedDialogs.h"

void MainWindowTest::SetUp()
{
  scripted().clear();
  main = new TmainForm;
  if (shown) {
    main->show();
    QApplication::processEvents();
  }
}

namespace {

// The windows of `among` (every open window when empty) that still compute, by name.
QStringList busywindows(const QList<QPointer<QWidget>>& among)
{
  QStringList names;
  auto add = [&names](QWidget* w) {
    auto* f = dynamic_cast<AnalysisForm*>(w);
    // Windows that are not an AnalysisForm never count as busy.
    if (!f || !f->busy()) return;
    const QString title = f->windowTitle();
    names << QString::fromLatin1(f->metaObject()->className()) + (title.isEmpty() ? QString() : " \"" + title + "\"");
  };
  if (among.isEmpty())
    for (QWidget* w : openforms()) add(w);
  // A QPointer turns null when its window is destroyed, so a closed window counts as finished. The
  // list still has its entry then, and does not fall back to all open windows.
  for (const QPointer<QWidget>& w : among)
    if (w) add(w.data());
  return names;
}

bool waitidle(const QList<QPointer<QWidget>>& among, int limit)
{
  QElapsedTimer t;
  t.start();
  for (;;) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    const QStringList busy = busywindows(among);
    if (busy.isEmpty()) break;
    if (t.elapsed() >= limit) {
      ADD_FAILURE() << "still computing after " << QString::number(limit / 1000.0).toStdString() << " s: " << busy.join(", ").toStdString();
      return false;
    }
    // The task gets the core on a loaded machine.
    QThread::msleep(1);
  }
  // What the task's end posted (its results drawn).
  QApplication::processEvents();
  return true;
}

}  // namespace

bool waituntil(const std::function<bool()>& done, const QString& what, int limit)
{
  QElapsedTimer t;
  t.start();
  // The condition is tested before the time, so one that holds by the time the limit has passed
  // still succeeds.
  while (!done()) {
    if (t.elapsed() >= limit) {
      ADD_FAILURE() << "still " << what.toStdString() << " after " << QString::number(limit / 1000.0).toStdString() << " s";
      return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  QApplication::processEvents();
  return true;
}

bool MainWindowTest::idle(QWidget* form, int limit)
{
  if (!form) return true;
  return waitidle({QPointer<QWidget>(form)}, limit);
}

bool MainWindowTest::settle(int limit)
{
  return waitidle({}, limit);
}

void MainWindowTest::importtext(const QString& file)
{
  // Assignment replaces whatever was queued, so the file name and the Yes are the next answers
  // given.
  scripted().fileNames = {file};
  scripted().confirmAnswers = {true};
  choose("MenuOpen");
  auto* dialog = main->findChild<TimportfileForm*>();
  ASSERT_NE(dialog, nullptr);
  dialog->okButton->click();
  // The dialog goes later: gone before the test goes on.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    // processEvents alone does not deliver deferred deletions outside a running event loop, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void MainWindowTest::TearDown()
{
  main->dirtyflag = false;
  delete main;
  main = nullptr;
  QApplication::processEvents();
  // What the test's windows and tasks held goes back, so that a binary of many tests needs the
  // memory of its largest, not of their sum over the pools of every thread.
  returnfreememory();
}

void MainWindowTest::column(int c, const QString& name, const QStringList& values)
{
  // Row 2 holds the column names. Values a, "", b go to rows 3, 4 and 5; cells below the last
  // value keep their content.
  main->sheet.setcell(2, c, name);
  int r = 3;
  for (const QString& v : values) main->sheet.setcell(r++, c, v);
}

void MainWindowTest::choose(const char* item)
{
  auto* action = main->findChild<QAction*>(QString::fromLatin1(item));
  // A failed ASSERT leaves only this function; the caller carries on with its next statement.
  ASSERT_NE(action, nullptr) << item;
  ASSERT_TRUE(action->isEnabled()) << item;
  action->trigger();
}

// The probe holds the task's first progress report until the click is made, so the stop always
// falls at the same point. `start` must return while the task runs on another thread, or the held
// report would block the thread that has to click. The held report is not counted: reports of 0,
// then 10 and 20 after the click, give reportsafter 2 and lastpercent 20.
MainWindowTest::Stop MainWindowTest::cancelatfirststep(AnalysisForm* form, const std::function<void()>& start)
{
  std::atomic<bool> reached{false}, clicked{false};
  std::atomic<int> after{0}, last{-1};
  TaskRunner::setprogressprobe([&](TaskRunner*, int percent) {
    last = percent;
    if (clicked) {
      ++after;
    } else if (!reached.exchange(true)) {
      while (!clicked) QThread::msleep(1);
    }
  });
  start();
  // The wait also ends when the task finishes without any report; reached then stays false and
  // nothing is clicked.
  Stop stop;
  while (!reached && form->busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  if (reached) {
    stop.reached = true;
    EXPECT_TRUE(form->cancelButton && form->cancelButton->isVisible()) << "a running task shows Cancel";
    if (form->cancelButton) form->cancelButton->click();
    // Set after the click, so the task finds the cancel request when it resumes, and set even
    // without a button, since the held task would otherwise wait forever.
    clicked = true;
  }
  form->waitForResults();
  // The probe refers to local variables, so it is removed before they go out of scope, and only
  // once the task has ended.
  TaskRunner::setprogressprobe({});
  stop.reportsafter = after;
  stop.lastpercent = last;
  return stop;
}

QString MainWindowTest::showing(const QWidget* form)
{
  QString s;
  for (const ResultGrid* g : form->findChildren<ResultGrid*>()) s += g->objectName() + ":" + g->text() + "\n";
  for (const ReportView* r : form->findChildren<ReportView*>()) s += r->objectName() + ":" + r->report() + "\n";
  // A graph is represented by its object count, title and axis labels; a change of positions alone
  // does not show in the text.
  for (const GraphView* v : form->findChildren<GraphView*>()) {
    const grcontextP g = v->graph();
    s += v->objectName() + ":" + QString::number(grobjectcount(*g)) + " " + g->title + " " + g->xlabeltext + " " +
         g->ylabeltext + "\n";
  }
  return s;
}

QString MainWindowTest::sheettext() const
{
  QString s;
  // Every cell adds a tab, even an empty one, so a change in the number of cells also changes the
  // text.
  for (int r = 0; r < main->sheet.rowcount(); ++r)
    for (int c = 0; c < main->sheet.colcount(); ++c) s += main->sheet.cell(r, c) + "\t";
  return s;
}

QStringList MainWindowTest::windowitems(const char* menu, const std::function<void(const char* item, QWidget* window)>& opened)
{
  DataSheet& d = main->sheet;
  // Fills ten rows of four columns with values from 1 to 11, so none is zero: row 3, column 4
  // gives 33 % 11 + 1 = 1.
  for (int r = 3; r < 13; ++r)
    for (int c = 4; c < 8; ++c) d.setcell(r, c, QString::number((r * 7 + c * 3) % 11 + 1));
  QStringList items;
  for (const MenuEntry& e : menuentries()) {
    const QString item = QString::fromLatin1(e.field);
    if (!e.handler || e.handler == donothing || item == QLatin1String("MenuExit") ||
        !QString::fromLatin1(e.path).startsWith(QLatin1String(menu)))
      continue;
    // Selected anew for each item, as the one before may have moved the selection.
    main->selectrange(3, 4, 12, 7);
    std::set<QWidget*> before;
    for (QWidget* w : openforms()) before.insert(w);
    scripted().clear();
    choose(e.field);
    // Tasks finish first, so `opened` sees a window with its results and no window is deleted
    // while computing.
    settle();
    bool analysis = false;
    for (QWidget* w : openforms())
      if (!before.count(w) && qobject_cast<AnalysisForm*>(w)) {
        analysis = true;
        if (opened) opened(e.field, w);
      }
    if (analysis) items << item;
    // Deletes every window that was not open before the item, including those that are not
    // analysis windows and so are not listed.
    for (QWidget* w : openforms())
      if (!before.count(w)) delete w;
    QApplication::processEvents();
    main->dirtyflag = false;
  }
  return items;
}
