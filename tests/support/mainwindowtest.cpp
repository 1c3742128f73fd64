#include "mainwindowtest.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <set>

#include "app/importfileForm.h"
#include "app/menudispatch.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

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

void MainWindowTest::settle()
{
  QElapsedTimer t;
  t.start();
  for (bool busy = true; busy && t.elapsed() < 60000;) {
    QApplication::processEvents();
    busy = false;
    for (QWidget* w : openforms())
      if (auto* f = dynamic_cast<AnalysisForm*>(w)) busy |= f->busy();
  }
}

void MainWindowTest::importtext(const QString& file)
{
  scripted().fileNames = {file};
  scripted().confirmAnswers = {true};
  choose("MenuOpen");
  auto* dialog = main->findChild<TimportfileForm*>();
  ASSERT_NE(dialog, nullptr);
  dialog->okButton->click();
  // The dialog goes later: gone before the test goes on.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void MainWindowTest::TearDown()
{
  main->dirtyflag = false;
  delete main;
  main = nullptr;
  QApplication::processEvents();
}

void MainWindowTest::column(int c, const QString& name, const QStringList& values)
{
  main->sheet.setcell(2, c, name);
  int r = 3;
  for (const QString& v : values) main->sheet.setcell(r++, c, v);
}

void MainWindowTest::choose(const char* item)
{
  auto* action = main->findChild<QAction*>(QString::fromLatin1(item));
  ASSERT_NE(action, nullptr) << item;
  ASSERT_TRUE(action->isEnabled()) << item;
  action->trigger();
}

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
  Stop stop;
  while (!reached && form->busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  if (reached) {
    stop.reached = true;
    EXPECT_TRUE(form->cancelButton && form->cancelButton->isVisible()) << "a running task shows Cancel";
    if (form->cancelButton) form->cancelButton->click();
    clicked = true;
  }
  form->waitForResults();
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
  for (const GraphView* v : form->findChildren<GraphView*>()) {
    const grcontextP g = v->graph();
    s += v->objectName() + ":" + QString::number(g->grobjects.size()) + " " + g->title + " " + g->xlabeltext + " " +
         g->ylabeltext + "\n";
  }
  return s;
}

QString MainWindowTest::sheettext() const
{
  QString s;
  for (int r = 0; r < main->sheet.rowcount(); ++r)
    for (int c = 0; c < main->sheet.colcount(); ++c) s += main->sheet.cell(r, c) + "\t";
  return s;
}

QStringList MainWindowTest::windowitems()
{
  DataSheet& d = main->sheet;
  for (int r = 3; r < 13; ++r)
    for (int c = 4; c < 8; ++c) d.setcell(r, c, QString::number((r * 7 + c * 3) % 11 + 1));
  QStringList items;
  for (const MenuEntry& e : menuentries()) {
    const QString item = QString::fromLatin1(e.field);
    if (!e.handler || e.handler == donothing || item == QLatin1String("MenuExit")) continue;
    main->selectrange(3, 4, 12, 7);
    std::set<QWidget*> before;
    for (QWidget* w : openforms()) before.insert(w);
    scripted().clear();
    choose(e.field);
    settle();
    bool opened = false;
    for (QWidget* w : openforms())
      if (!before.count(w) && qobject_cast<AnalysisForm*>(w)) opened = true;
    if (opened) items << item;
    for (QWidget* w : openforms())
      if (!before.count(w)) delete w;
    QApplication::processEvents();
    main->dirtyflag = false;
  }
  return items;
}
