// A background task owns what it works on: copies of its data, the decimal separator as it stood
// when it started and random streams of its own. Drawing, reports and random draws on the user
// interface's thread beside it neither change it nor wait for it, Copy takes the table it was
// asked for, and every phase of a long run stops within a second.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/pointevents.h"
#include "analyses/timeseries/pointeventsForm.h"
#include "analyses/timeseries/smoothForm.h"
#include "analyses/univariate/twosampleForm.h"
#include "graphics/graphics.h"
#include "mainwindowtest.h"
#include "threadclock.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "plots/networkForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/resulttext.h"

namespace {

class TaskOwnership : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    setworkerthreads(2);
  }
  void TearDown() override
  {
    // The windows go first: freeing them waits for their tasks, which may still call the probe.
    MainWindowTest::TearDown();
    TaskRunner::setprogressprobe({});
    setworkerthreads(0);
    numberSettings().decimalSeparator = '.';
  }

  // Columns from c on, rows 3.. of `rows` values from value(row, column), with the program's
  // separator, then selected.
  void fill(int c, int cols, int rows, const std::function<double(int, int)>& value)
  {
    DataSheet& d = main->sheet;
    d.setsize(std::max(rows + 3, d.rowcount()), std::max(c + cols + 1, d.colcount()));
    const QChar sep = QLatin1Char(decimalseparator());
    for (int j = 0; j < cols; ++j) {
      d.setcell(2, c + j, QStringLiteral("c%1").arg(c + j));
      for (int r = 0; r < rows; ++r) d.setcell(3 + r, c + j, QString::number(value(r, j), 'g', 10).replace(QLatin1Char('.'), sep));
    }
    main->selectrange(3, c, 2 + rows, c + cols - 1);
  }

  // Counts 0..19 of six columns: a network of hundreds of thousands of edges.
  TnetworkForm* network(int rows)
  {
    fill(4, 6, rows, [](int r, int c) { return static_cast<double>((r * 7919 + c * 104729 + (r * c) % 13) % 20); });
    return menu<TnetworkForm>("MenuItemNetwork");
  }

  // The task of the window that starts next stops itself once its progress reaches `percent`;
  // the time of the stop is noted, and the progress it reports after it counted (a task that asks
  // to go on as it reports makes one at most).
  void stopat(int percent)
  {
    stopped = false;
    reportsafter = 0;
    TaskRunner::setprogressprobe([this, percent](TaskRunner* runner, int p) {
      if (stopped) ++reportsafter;
      if (p < percent || stopped) return;
      clock.start();
      stopped = true;
      runner->cancel();
    });
  }

  // Waits for the window to be idle; false, with the test failed, when it is still busy at the limit.
  static bool waitidle(AnalysisForm* form) { return idle(form); }

  std::atomic<bool> stopped{false};
  std::atomic<int> reportsafter{0};
  // Started on the task's thread as it is stopped.
  ThreadClock clock;
};

// With "," as the separator, a network plot drawing in its task and a two-sample report made in
// its task beside a graph drawn again and again on the user interface's thread: every number the
// user interface and the report write has ",", and the program's separator is "," afterwards.
TEST_F(TaskOwnership, DrawingAndReportTasksBesideUiDrawingKeepTheSeparator)
{
  numberSettings().decimalSeparator = ',';
  TnetworkForm* net = network(1500);
  std::mt19937 random(3);
  std::normal_distribution<double> normal(10, 3);
  fill(12, 2, 1500, [&](int, int) { return normal(random); });
  auto* two = menu<TtwosampleForm>("MenuItemTwosample");
  ASSERT_TRUE(net->busy() && two->busy());

  QImage bitmap(480, 360, QImage::Format_ARGB32_Premultiplied);
  std::unique_ptr<grcontext, void (*)(grcontextP)> graph(grcreate(bitmap, nullptr), grfree);
  graph->xscalestart = 0.5;
  graph->xscaleend = 2.5;
  graph->yscalestart = 0.25;
  graph->yscaleend = 1.75;
  grsetscale(graph.get());
  graddline(graph.get(), 0.5, 0.5, 2, 1.5, 0, 0xFF000000u, TStrokeDash::Solid, 1);
  int passes = 0, otherseparator = 0;
  QElapsedTimer t;
  t.start();
  while ((net->busy() || two->busy()) && t.elapsed() < 120000) {
    grdraw(graph.get());
    ++passes;
    if (resulttext(1.5, 5) != QLatin1String("1,5")) ++otherseparator;
    QApplication::processEvents();
  }
  ASSERT_FALSE(net->busy() || two->busy());
  EXPECT_GT(passes, 10);
  EXPECT_EQ(otherseparator, 0) << "of " << passes << " numbers written on the user interface's thread";
  EXPECT_EQ(numberSettings().decimalSeparator, ',');
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
  EXPECT_GT(net->graph()->grobjects.size(), 1500u) << "the network is shown";

  const QRegularExpression point(QStringLiteral("\\d\\.\\d")), comma(QStringLiteral("\\d,\\d"));
  int numbers = 0;
  for (const ReportView* r : two->findChildren<ReportView*>()) {
    // Captions name a level as written everywhere: "(p=0.05)".
    const QString text = r->plainText().remove(QStringLiteral("(p=0.05)"));
    EXPECT_FALSE(text.contains(point)) << r->objectName().toStdString() << ": " << text.toStdString();
    numbers += static_cast<int>(text.count(comma));
  }
  EXPECT_GT(numbers, 20);
}

// A draw from the library stream and the platform generator on the user interface's thread, and
// a window that draws from it too (the runs test), answer at once while point events simulate; the
// simulation draws the stream as it stood when the task started, untouched by those draws.
TEST_F(TaskOwnership, RandomDrawsBesideASimulationAnswerAtOnce)
{
  constexpr int events = 3000;
  std::vector<double> times;
  for (int i = 0; i < events; ++i) times.push_back(i * 1.5 + (i % 7) * 0.125);
  fill(4, 1, events, [&](int r, int) { return times[static_cast<std::size_t>(r)]; });
  setrandomseed(-2);
  resetnormaldeviate(0);
  // Held inside its simulation, the library stream in hand, for ten seconds at most.
  std::atomic<bool> reached{false}, release{false};
  TaskRunner::setprogressprobe([&](TaskRunner*, int) {
    if (reached.exchange(true)) return;
    QElapsedTimer held;
    held.start();
    while (!release && held.elapsed() < 10000) QThread::msleep(1);
  });
  auto* form = menu<TpointeventsForm>("MenuItemPointevents");
  QElapsedTimer t;
  t.start();
  while (!reached && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(reached);
  t.restart();
  const double u = randomuniform(), z = randomnormal(), p = platformRandom();
  choose("MenuItemRuns");
  const qint64 took = t.elapsed();
  release = true;
  // The task holds the stream for ten seconds: a user interface that waited for it took that long,
  // while one that did not is done far sooner however busy the machine.
  EXPECT_LT(took, 8000) << "the user interface waited for the task's draws";
  EXPECT_TRUE(u > 0 && u < 1 && std::isfinite(z) && p >= 0 && p < 1);
  ASSERT_TRUE(waitidle(form));
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();

  setrandomseed(-2);
  resetnormaldeviate(0);
  EXPECT_EQ(form->HTMLText1->report().toStdString(), pointevents::report(pointevents::compute(times)).toStdString());
}

// The network plot stopped in its measure, its layout, while its graph is built and while it is
// drawn: every phase reports its progress and stops at its next report, idle within a second
// each time, showing what it showed before.
TEST_F(TaskOwnership, NetworkPlotStopsInEveryPhase)
{
  TnetworkForm* form = network(30);
  ASSERT_TRUE(waitidle(form));
  form->algoCombo->setCurrentIndex(1);
  ASSERT_TRUE(waitidle(form));
  const QString before = showing(form);
  const auto shown = form->graph()->grobjects.size();
  for (int percent : {5, 30, 61, 75, 95}) {
    SCOPED_TRACE(percent);
    stopat(percent);
    ASSERT_EQ(network(1000), form);
    waitwhile([form] { return form->busy(); }, busylimit);
    ASSERT_TRUE(waitidle(form));
    ASSERT_TRUE(stopped) << "the run reached " << percent << " %";
    EXPECT_LE(reportsafter, 1) << "went on after the stop";
    EXPECT_LT(clock.elapsed(), 1000) << "stopped within a second of its own work";
    EXPECT_EQ(showing(form), before);
    EXPECT_EQ(form->graph()->grobjects.size(), shown);
    TaskRunner::setprogressprobe({});
  }
}

// File > Exit while the network plot draws: the window is gone at once and its task has ended
// within a second, leaving no thread of the pool at work.
TEST_F(TaskOwnership, ExitEndsTheNetworkTaskAtOnce)
{
  main->show();
  TnetworkForm* form = network(1500);
  QPointer<TnetworkForm> window(form);
  std::atomic<bool> drawing{false};
  TaskRunner::setprogressprobe([&](TaskRunner*, int p) {
    if (p >= 75) drawing = true;
  });
  QElapsedTimer t;
  t.start();
  while (!drawing && form->busy() && t.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(drawing);
  main->dirtyflag = false;
  ThreadClock clock;
  choose("MenuExit");
  EXPECT_LT(clock.elapsed(), 1000) << "Exit waited";
  EXPECT_FALSE(main->isVisible());
  waitwhile([&window] { return window || QThreadPool::globalInstance()->activeThreadCount() > 0; });
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
  EXPECT_LT(clock.elapsed(), 1000) << "the task ended within a second of its own work after Exit";
}

// Copy of a large table in a task while the window's menu command runs again on another column:
// the clipboard gets the old table or the new one whole; the window shows Cancel meanwhile.
TEST_F(TaskOwnership, CopyDuringARerunCopiesOneTableWhole)
{
  constexpr int rows = 300000;
  fill(4, 2, rows, [](int r, int c) { return c == 0 ? std::sin(r * 0.001) : 100 + std::cos(r * 0.002); });
  main->selectrange(3, 4, 2 + rows, 4);
  auto* form = menu<TsmoothForm>("MenuItemSmooth");
  ASSERT_TRUE(form->isVisible());
  form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
  const QString old = form->Grid1->text();
  std::atomic<bool> reached{false}, release{false};
  TaskRunner::setprogressprobe([&](TaskRunner*, int) {
    if (reached.exchange(true)) return;
    QElapsedTimer held;
    held.start();
    while (!release && held.elapsed() < 10000) QThread::msleep(1);
  });
  QGuiApplication::clipboard()->clear();
  form->copyButton->click();
  QElapsedTimer t;
  t.start();
  while (!reached && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(reached);
  ASSERT_NE(form->cancelButton, nullptr);
  EXPECT_TRUE(form->cancelButton->isVisible()) << "a window that copies in a task shows Cancel";
  main->selectrange(3, 5, 2 + rows, 5);
  choose("MenuItemSmooth");
  const QString rerun = form->Grid1->text();
  release = true;
  ASSERT_TRUE(waitidle(form));
  ASSERT_NE(old, rerun);
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied == old || copied == rerun) << "a mix of " << copied.count(QLatin1String("\r\n")) << " lines";
  EXPECT_FALSE(form->cancelButton->isVisible());
}

} // namespace
