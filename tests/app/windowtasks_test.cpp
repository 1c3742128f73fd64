// Every window of the menus that can compute for more than a moment runs that computation as a
// background task which Cancel, Escape, closing and Exit stop within a second, early, midway or
// near its end, and a stopped run changes nothing the window shows, copies, saves or is set to
// (results under settings typed for the stopped run are marked out of date). The windows come from the menu
// table: each one either has a fixture in windowfixtures.cpp (data and settings on which it
// computes for seconds) or is listed among those that compute at once on any plausible data, so a
// window added later must take its place in one of the two.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "ScriptedDialogs.h"
#include "workbench/sheetgrid.h"
#include "app/menudispatch.h"
#include "mainwindowtest.h"
#include "threadclock.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"
#include "windowfixtures.h"

namespace {

// What a task may not touch, seen wherever it happens: a widget (every event a widget receives off
// the UI thread, its making included) and what Qt warns of (a pixmap outside the GUI thread, on
// platforms without threaded pixmaps; a timer or a parent of another thread).
class UiThreadWatch {
public:
  UiThreadWatch()
  {
    QInternal::registerCallback(QInternal::EventNotifyCallback, &event);
    previous = qInstallMessageHandler(&message);
  }
  ~UiThreadWatch()
  {
    QInternal::unregisterCallback(QInternal::EventNotifyCallback, &event);
    qInstallMessageHandler(previous);
    const std::lock_guard<std::mutex> hold(lock);
    seen.clear();
  }
  static QStringList found()
  {
    const std::lock_guard<std::mutex> hold(lock);
    return seen;
  }

private:
  static void note(const QString& what)
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (seen.size() < 10) seen << what;
  }
  static bool offuithread() { return QThread::currentThread() != QCoreApplication::instance()->thread(); }
  static bool event(void** data)
  {
    auto* receiver = static_cast<QObject*>(data[0]);
    if (receiver && receiver->isWidgetType() && offuithread())
      note(QStringLiteral("a %1 got event %2 off the UI thread")
               .arg(QString::fromLatin1(receiver->metaObject()->className()))
               .arg(static_cast<QEvent*>(data[1])->type()));
    return false;
  }
  static void message(QtMsgType type, const QMessageLogContext& context, const QString& text)
  {
    if (text.contains(QLatin1String("outside the GUI thread")) || text.contains(QLatin1String("different thread")) ||
        text.contains(QLatin1String("another thread")))
      note(text);
    if (previous) previous(type, context, text);
  }
  static inline std::mutex lock;
  static inline QStringList seen;
  static inline QtMessageHandler previous = nullptr;
};

class WindowTasks : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    setworkerthreads(2);
    // The same random starts every run, so that a run's progress goes as far every time.
    seedPlatformRandom(3);
  }
  void TearDown() override
  {
    // The windows go first: freeing them waits for their tasks, which may still call the probe.
    MainWindowTest::TearDown();
    TaskRunner::setprogressprobe({});
    setworkerthreads(0);
    EXPECT_TRUE(UiThreadWatch::found().isEmpty()) << "a task touched the user interface: "
                                                  << UiThreadWatch::found().join("; ").toStdString();
  }
  UiThreadWatch uithread;

  void fill(const Fixture& f, int rows) { fillsheet(*main, f, rows); }

  // The one analysis window open.
  AnalysisForm* openwindow() const
  {
    AnalysisForm* found = nullptr;
    for (QWidget* w : openforms())
      if (auto* f = qobject_cast<AnalysisForm*>(w); f && f->isVisible()) found = f;
    return found;
  }

  // All a window shows and holds for the user: its grids, reports and graphs (every object with
  // its coordinates and text), what Copy takes on each of its pages, what each of its Save buttons
  // writes, and every control and label: its text, items, setting, and whether it is shown and
  // enabled.
  QString everything(AnalysisForm* form)
  {
    // By name: showing a page raises it, which reorders the window's children.
    std::map<QString, QString> shown;
    for (const ResultGrid* g : form->findChildren<ResultGrid*>()) shown[g->objectName()] += brief(g->text());
    for (const ReportView* r : form->findChildren<ReportView*>()) shown[r->objectName()] += brief(r->report());
    for (const GraphView* v : form->findChildren<GraphView*>()) shown[v->objectName()] += graphtext(*v->graph());
    QString s;
    for (const auto& [name, text] : shown) s += name + ": " + text + "\n";
    // Tab pages by name too: tab pages held in the pages of other tabs move among the children.
    QList<QTabWidget*> alltabs = form->findChildren<QTabWidget*>();
    std::stable_sort(alltabs.begin(), alltabs.end(), [](QTabWidget* a, QTabWidget* b) { return a->objectName() < b->objectName(); });
    for (QTabWidget* tabs : alltabs) {
      const int current = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        s += QStringLiteral("copy %1/%2: ").arg(tabs->objectName()).arg(i) + brief(form->copytext()) + "\n";
      }
      tabs->setCurrentIndex(current);
    }
    s += QStringLiteral("copy: ") + brief(form->copytext()) + "\n";
    for (QPushButton* b : form->findChildren<QPushButton*>())
      if (b->objectName().contains(QLatin1String("save"), Qt::CaseInsensitive) && b->isEnabled() && b->window() == form) {
        const QString file = scratch.filePath(QStringLiteral("saved"));
        QFile::remove(file);
        scripted().fileNames = {file};
        b->click();
        QFile f(file);
        s += b->objectName() + ": " + (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("-")) + "\n";
      }
    scripted().fileNames.clear();
    return s + controlstext(form);
  }

  // A long text as its beginning, to show where two differ, and a digest of the rest: the tables
  // of millions of cells, kept as text before and after a stop and once a page, took gigabytes.
  static QString brief(const QString& text)
  {
    constexpr qsizetype shown = 20000;
    if (text.size() <= shown) return text;
    const QByteArray rest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(text.constData() + shown), (text.size() - shown) * 2), QCryptographicHash::Md5);
    return text.left(shown) + QStringLiteral(" ... %1 more characters: %2").arg(text.size() - shown).arg(QString::fromLatin1(rest.toHex()));
  }

  // A graph as its objects: kind, coordinates, text and visibility of each (the rest of an object,
  // its colours, point lists and matrix, as a digest), then its viewport, titles and lists.
  static QString graphtext(const grcontext& g)
  {
    const auto num = [](double v) { return QString::number(v, 'g', 17); };
    QString s = QStringLiteral("%1 objects; title %2; x %3; y %4; viewport %5 %6 %7 %8; lists %9 | %10 | %11\n")
                    .arg(grobjectcount(g))
                    .arg(g.title, g.xlabeltext, g.ylabeltext, num(g.xscalestart), num(g.xscaleend), num(g.yscalestart),
                         num(g.yscaleend))
                    .arg(g.xlabelstringlist.join('/'), g.ylabelstringlist.join('/'), g.legendstringlist.join('/'));
    // The first objects as text, to show where two graphs differ; every object in the digest (a
    // network's millions of objects as text took gigabytes, twice).
    constexpr int shown = 500;
    QCryptographicHash all(QCryptographicHash::Md5);
    int k = 0;
    // A run's members are read as the objects they stand for.
    grforeachobject(g, [&](const grobject& object) {
      const grobject* const o = &object;
      QCryptographicHash digest(QCryptographicHash::Md5);
      const auto add = [&digest](const void* p, std::size_t bytes) {
        digest.addData(QByteArrayView(static_cast<const char*>(p), static_cast<qsizetype>(bytes)));
      };
      const double more[] = {o->x1r, o->x2r, o->y1r, o->y2r, o->z1r, o->z2r, o->r, o->a1, o->a2, o->fillValue, o->width};
      add(more, sizeof more);
      const unsigned flags[] = {o->Color, o->fillColor, static_cast<unsigned>(o->style), static_cast<unsigned>(o->tag),
                                static_cast<unsigned>(o->pin), static_cast<unsigned>(o->symbol),
                                static_cast<unsigned>(o->colormapped), static_cast<unsigned>(o->transparent),
                                static_cast<unsigned>(o->nostroke), static_cast<unsigned>(o->force_nofill)};
      add(flags, sizeof flags);
      add(o->pointlistx.data(), o->pointlistx.size() * sizeof(double));
      add(o->pointlisty.data(), o->pointlisty.size() * sizeof(double));
      for (const TarrayD& row : o->matrix) add(row.data(), row.size() * sizeof(double));
      if (const QImage& b = o->bitmap; !b.isNull()) add(b.constBits(), static_cast<std::size_t>(b.sizeInBytes()));
      // A label stands where the drawing put it clear of the others for the picture's size: its
      // anchor is the graph's.
      const bool placed = o->otyp == otype::Txt;
      const QString line = QStringLiteral("  %1 kind %2 at %3 %4 %5, %6 %7 %8 %9 %10 %11\n")
                               .arg(k)
                               .arg(static_cast<int>(o->otyp))
                               .arg(num(placed ? o->x1r : o->x1), num(placed ? o->y1r : o->y1), num(o->z1), num(o->x2),
                                    num(o->y2), num(o->z2))
                               .arg(o->visible ? QStringLiteral("shown") : QStringLiteral("hidden"), o->text,
                                    QString::fromLatin1(digest.result().toHex()));
      if (k++ < shown) s += line;
      else all.addData(QByteArrayView(reinterpret_cast<const char*>(line.constData()), line.size() * 2));
    });
    if (k > shown) s += QStringLiteral("  objects %1 to %2: %3\n").arg(shown).arg(k - 1).arg(QString::fromLatin1(all.result().toHex()));
    return s;
  }

  // Every control and label of the window, one line each, sorted (the order of the window's
  // children changes as pages are raised): its kind and name, what it says or holds, and whether
  // it is shown and enabled. The insides of grids, reports, graphs, lists and text boxes are
  // theirs; the Cancel button belongs to the run.
  static QString controlstext(AnalysisForm* form)
  {
    const auto inside = [form](const QWidget* w) {
      for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const GraphView*>(p) ||
            qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QTabBar*>(p))
          return true;
      return false;
    };
    QStringList lines;
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (w->window() != form || w == form->cancelButton || inside(w) || qobject_cast<QScrollBar*>(w)) continue;
      QString v;
      if (auto* l = qobject_cast<QLabel*>(w)) {
        v = l->text();
      } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        v = QStringLiteral("%1 %2 of %3").arg(c->currentIndex()).arg(c->currentText(), items.join('/'));
      } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        v = b->text() + (b->isCheckable() ? QStringLiteral(" checked %1").arg(b->isChecked()) : QString());
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        v = e->text();
      } else if (auto* sp = qobject_cast<QAbstractSpinBox*>(w)) {
        v = sp->text();
      } else if (auto* sl = qobject_cast<QAbstractSlider*>(w)) {
        v = QStringLiteral("%1 in %2..%3").arg(sl->value()).arg(sl->minimum()).arg(sl->maximum());
      } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
        QStringList items;
        for (int i = 0; i < lw->count(); ++i) {
          const QListWidgetItem* it = lw->item(i);
          items << it->text() + (it->isSelected() ? QStringLiteral(" selected") : QString()) +
                       ((it->flags() & Qt::ItemIsUserCheckable) ? QStringLiteral(" checked %1").arg(it->checkState()) : QString());
        }
        v = items.join('/');
      } else if (auto* tw = qobject_cast<QTableWidget*>(w)) {
        QStringList cells;
        for (int r = 0; r < tw->rowCount(); ++r)
          for (int c = 0; c < tw->columnCount(); ++c)
            if (const QTableWidgetItem* it = tw->item(r, c)) cells << it->text();
        v = QStringLiteral("%1 x %2: ").arg(tw->rowCount()).arg(tw->columnCount()) + cells.join('/');
      } else if (auto* pt = qobject_cast<QPlainTextEdit*>(w)) {
        v = pt->toPlainText();
      } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        v = g->title() + (g->isCheckable() ? QStringLiteral(" checked %1").arg(g->isChecked()) : QString());
      } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
        QStringList pages;
        for (int i = 0; i < t->count(); ++i) pages << t->tabText(i) + (t->isTabEnabled(i) ? QString() : QStringLiteral(" disabled"));
        v = QStringLiteral("%1 of %2").arg(t->currentIndex()).arg(pages.join('/'));
      } else if (!qobject_cast<QProgressBar*>(w) && w->objectName().isEmpty()) {
        continue; // a frame of the layout
      }
      // A progress bar shows nothing but itself: whether it is enabled is the run's.
      lines << QStringLiteral("%1 %2: %3; %4 %5")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), v,
                        w->isVisibleTo(form) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                        qobject_cast<QProgressBar*>(w) ? QString()
                        : w->isEnabled()               ? QStringLiteral("enabled")
                                                       : QStringLiteral("disabled"));
    }
    lines.sort();
    return lines.join('\n') + '\n';
  }

  // The result views (grids, reports, graphs) of the window that are not marked out of date and
  // do not say "Computing ...", and those that are marked, by name.
  static QString unmarked(AnalysisForm* form) { return marks(form, false); }
  static QString marked(AnalysisForm* form) { return marks(form, true); }
  static QString marks(AnalysisForm* form, bool outofdate)
  {
    QStringList found;
    for (QWidget* w : form->findChildren<QWidget*>()) {
      if (w->window() != form) continue;
      const auto* report = qobject_cast<ReportView*>(w);
      if (!report && !qobject_cast<ResultGrid*>(w) && !qobject_cast<GraphView*>(w)) continue;
      const bool current = !AnalysisForm::outofdate(w) && !(report && report->awaitsresults());
      if (outofdate ? AnalysisForm::outofdate(w) : current) found << w->objectName();
    }
    found.sort();
    return found.join(QStringLiteral(", "));
  }

  // The menu item of the fixture chosen, its question answered.
  void menuitem(const Fixture& f)
  {
    if (f.asks) f.asks();
    choose(f.item);
  }

  // Runs the fixture's first, quick computation and waits for its results. Its tasks run on
  // workers as in the program (waiting takes none onto this thread), where the watch sees what
  // they touch.
  AnalysisForm* firstrun(const Fixture& f)
  {
    firstonui = false;
    TaskRunner::setprogressprobe([this](TaskRunner*, int) {
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) firstonui = true;
    });
    fill(f, f.quickrows);
    menuitem(f);
    AnalysisForm* form = openwindow();
    if (!form) return nullptr;
    form->waitForResults();
    // A window that computes on its button shows its first results after it.
    if (f.button && f.longrows > 0)
      if (auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button))) {
        const QPointer<AnalysisForm> window(form);
        b->click();
        if (window) window->waitForResults();
        if (!(form = again(f, window))) return nullptr;
      }
    if (f.prepare) f.prepare(form);
    QApplication::processEvents();
    TaskRunner::setprogressprobe({});
    EXPECT_FALSE(firstonui) << "a task of the first run ran on the UI thread";
    return form;
  }

  // The window after a run to its end: a window that closes once it has written its results into
  // the sheet is opened again with the menu item (on the selection of the sheet it wrote into).
  AnalysisForm* again(const Fixture& f, const QPointer<AnalysisForm>& window)
  {
    if (window && window->isVisible()) return window;
    menuitem(f);
    return openwindow();
  }

  // The sheet of the fixture's long computation, and the menu item on it where a button starts
  // the computation.
  void readylong(const Fixture& f, AnalysisForm* form)
  {
    if (f.longrows > 0) fill(f, f.longrows);
    if (f.button && f.longrows > 0) {
      menuitem(f);
      form->waitForResults();
    }
    QApplication::processEvents();
  }

  // Starts the fixture's long computation; the task waits at its first progress report of at
  // least `percent` (0: its first report) until `release` is set. False when it reported none.
  bool startlong(const Fixture& f, AnalysisForm* form, int percent = 0)
  {
    reached = release = heldtoolong = false;
    TaskRunner::setprogressprobe([this, percent](TaskRunner*, int reported) {
      if (reported < percent || reached.exchange(true)) return;
      QElapsedTimer t;
      t.start();
      while (!release && t.elapsed() < 15000) QThread::msleep(1);
      if (!release) heldtoolong = true;
    });
    if (f.button) {
      auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button));
      EXPECT_NE(b, nullptr) << f.button;
      if (b) b->click();
    } else {
      menuitem(f);
    }
    QElapsedTimer t;
    t.start();
    while (!reached && form->busy() && t.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return reached;
  }

  // Starts the fixture's long computation and lets it run for a tenth of a second from the click
  // (the reading of its selection, the first steps of its task). False when it is not running
  // then.
  bool startbriefly(const Fixture& f, AnalysisForm* form)
  {
    reached = release = heldtoolong = false;
    // A tenth of a second in, or at its first progress report where that comes sooner (a run
    // that is over within a tenth of a second on a quiet machine is still stopped at its start).
    auto reported = std::make_shared<std::atomic<bool>>(false);
    TaskRunner::setprogressprobe([reported](TaskRunner*, int) { reported->store(true); });
    QElapsedTimer t;
    t.start();
    clickorchoose(f, form);
    while (form->busy() && t.elapsed() < 100 && !reported->load()) QApplication::processEvents(QEventLoop::AllEvents, 1);
    TaskRunner::setprogressprobe({});
    return form->busy();
  }

  // Runs the fixture's long computation to its end and answers the percentage of its last
  // progress report (-1: none), so that a run can then be stopped right after it, where the
  // results are made. The window then shows the long run's results (or is open again, see again).
  int lastreport(const Fixture& f, AnalysisForm*& form)
  {
    std::atomic<int> highest{-1};
    TaskRunner::setprogressprobe([&highest](TaskRunner*, int reported) {
      for (int h = highest.load(); reported > h && !highest.compare_exchange_weak(h, reported);) {
      }
    });
    seedPlatformRandom(3);
    const QPointer<AnalysisForm> window(form);
    clickorchoose(f, form);
    idle(window);
    TaskRunner::setprogressprobe({});
    form = again(f, window);
    if (form && form != window && f.prepare) f.prepare(form);
    // The same random starts again, so that the stopped run reports as far.
    seedPlatformRandom(3);
    return highest;
  }

  void clickorchoose(const Fixture& f, AnalysisForm* form)
  {
    if (f.button) {
      auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button));
      EXPECT_NE(b, nullptr) << f.button;
      if (b) b->click();
    } else {
      menuitem(f);
    }
  }

  // Lets the held task go on for a moment, to some point between two of its stop checks; the UI
  // handles nothing meanwhile, as when it is slow to answer.
  void goon()
  {
    release = true;
    QThread::msleep(30);
  }

  // Waits for the window to be idle; the milliseconds that the busiest thread of the program
  // computed meanwhile (see ThreadClock: a busy machine stretches the wall clock, not this).
  static qint64 idletime(AnalysisForm* form)
  {
    ThreadClock clock;
    waitwhile([form] { return form->busy(); });
    return clock.elapsed();
  }

  QTemporaryDir scratch;
  // The task's first step was reached; the test lets it go on; it was held there until the probe
  // gave up (whoever should have let it go waited for the task instead).
  std::atomic<bool> reached{false}, release{false}, heldtoolong{false};
  std::atomic<bool> firstonui{false};
};

// The first line where two descriptions of a window differ, under the line that heads it (the
// graph of an object).
std::string difference(const QString& before, const QString& after)
{
  const QStringList a = before.split(QLatin1Char('\n')), b = after.split(QLatin1Char('\n'));
  for (int i = 0; i < std::max(a.size(), b.size()); ++i)
    if (a.value(i) != b.value(i)) {
      int head = i;
      while (head > 0 && a.value(head).startsWith(QLatin1String("  "))) --head;
      return QStringLiteral("line %1 under \"%2\":\n  before: %3\n  after:  %4")
          .arg(i)
          .arg(a.value(head).left(200), a.value(i).left(300), b.value(i).left(300))
          .toStdString();
    }
  return {};
}

// A window's status line may say that the run was cancelled: the description after the run with
// that line as it was before.
QString saidcancelled(const QString& before, const QString& after)
{
  static const QString status = QStringLiteral("QLabel statusLabel: ");
  QStringList a = after.split(QLatin1Char('\n'));
  const QStringList b = before.split(QLatin1Char('\n'));
  for (int i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].startsWith(status + QStringLiteral("Cancelled;")) && b[i].startsWith(status)) a[i] = b[i];
  return a.join(QLatin1Char('\n'));
}

class EachWindow : public WindowTasks, public ::testing::WithParamInterface<Fixture> {};

// Where a long run is stopped: soon after its first progress report, or soon after its first
// report of at least a tenth, half or nine tenths of its work; right after its last report, where
// its results are made (`lastreport`); and a tenth of a second after the click, while it reads its
// selection or starts its work.
struct Stage {
  const char* name;
  int percent;
};
constexpr int afterlast = -1, afterclick = -2;
const Stage stages[] = {{"Start", 0}, {"Tenth", 10}, {"Half", 50}, {"NineTenths", 90}};
// Instantiated apart, so that the shards, which take every n-th test, share the runs to the end.
const Stage ends[] = {{"Last", afterlast}, {"First", afterclick}};

class EachStage : public WindowTasks, public ::testing::WithParamInterface<std::tuple<Fixture, Stage>> {};

// Cancel at every stage of the run: the window is idle within a second, and everything it shows,
// copies, saves and is set to is as before the run. While it runs, every grid, report and graph
// either says "Computing ..." or is marked out of date.
TEST_P(EachStage, CancelLeavesTheWindowAsItWas)
{
  const auto& [f, stage] = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr) << "the window opens";
  ASSERT_FALSE(form->busy());
  readylong(f, form);
  int percent = stage.percent * f.reaches / 100;
  if (stage.percent == afterlast) {
    percent = lastreport(f, form);
    ASSERT_GE(percent, 0) << "the long run reports its progress";
    ASSERT_NE(form, nullptr);
  }
  scripted().clear();
  const QString before = everything(form), sheet = sheettext();
  if (stage.percent == afterclick)
    ASSERT_TRUE(startbriefly(f, form)) << "the long run is a task that runs for more than a tenth of a second";
  else
    ASSERT_TRUE(startlong(f, form, percent)) << "the long run is a task that reports its progress up to " << percent << "%";
  ASSERT_TRUE(form->busy());
  ASSERT_TRUE(form->cancelButton && form->cancelButton->isVisible()) << "a running task shows Cancel";
  EXPECT_EQ(unmarked(form), "") << "results of the run before shown as current during the run";
  goon();
  ThreadClock clock;
  form->cancelButton->click();
  waitwhile([form] { return form->busy(); });
  EXPECT_LT(clock.elapsed(), 1000) << "stopped within a second of its own work";
  EXPECT_FALSE(form->busy());
  EXPECT_FALSE(form->cancelButton->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
  EXPECT_EQ(difference(before, saidcancelled(before, everything(form))), "");
  EXPECT_TRUE(sheettext() == sheet) << "the sheet is as it was";
  // The settings typed for the stopped run stay; the results stay marked while those that wait
  // for a run are not theirs, and only then.
  if (form->settingsofresults()) EXPECT_EQ(marked(form), "") << "results of the settings shown marked out of date";
  else EXPECT_EQ(unmarked(form), "") << "results shown as current under settings they were not computed with";
}

// File > Exit in the middle of the run: the task has ended within a second (the program ends once
// the last task has stopped), every window closed.
TEST_P(EachWindow, ExitEndsTheTaskWithinASecond)
{
  const Fixture& f = GetParam();
  const Stage stage = stages[2];
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  QPointer<AnalysisForm> window(form);
  main->show();
  readylong(f, form);
  ASSERT_TRUE(startlong(f, form, stage.percent * f.reaches / 100));
  main->dirtyflag = false;
  scripted().clear();
  goon();
  ThreadClock clock;
  choose("MenuExit");
  EXPECT_FALSE(main->isVisible());
  for (QWidget* w : openforms()) EXPECT_EQ(w, main) << "every other window is closed";
  // A window whose task runs is freed once the task has ended.
  waitwhile([&window] { return !window.isNull(); });
  EXPECT_TRUE(window.isNull());
  EXPECT_LT(clock.elapsed(), 1000) << "the task ended within a second of its own work after Exit";
}

// Escape stops the task as Cancel does.
TEST_P(EachWindow, EscapeStopsTheTask)
{
  const Fixture& f = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  readylong(f, form);
  scripted().clear();
  const QString before = everything(form);
  ASSERT_TRUE(startlong(f, form));
  QApplication::setActiveWindow(form);
  QTest::keyClick(form, Qt::Key_Escape);
  release = true;
  EXPECT_LT(idletime(form), 1000);
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(difference(before, saidcancelled(before, everything(form))), "");
}

// Closing the window while it computes: asked whether to stop, it closes at once without waiting
// for its task, and is freed when the task has ended.
TEST_P(EachWindow, ClosingStopsTheTaskAtOnce)
{
  const Fixture& f = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  QPointer<AnalysisForm> window(form);
  readylong(f, form);
  ASSERT_TRUE(startlong(f, form));
  scripted().clear();
  scripted().confirmAnswers = {true};
  EXPECT_TRUE(form->close());
  release = true;
  EXPECT_FALSE(heldtoolong) << "closing waited for the task";
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  EXPECT_FALSE(form->isVisible());
  for (QWidget* w : openforms()) EXPECT_NE(w, form) << "no longer among the open windows";
  waitwhile([&window] { return !window.isNull(); });
  EXPECT_TRUE(window.isNull()) << "freed once its task has stopped";
}

// File > Exit while the window computes returns at once, the task still held at its step: Exit
// never waits for a task. Every window is closed and the main window with them.
TEST_P(EachWindow, ExitReturnsAtOnceAndClosesEveryWindow)
{
  const Fixture& f = GetParam();
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  main->show();
  readylong(f, form);
  ASSERT_TRUE(startlong(f, form));
  main->dirtyflag = false;
  scripted().clear();
  choose("MenuExit");
  release = true;
  EXPECT_FALSE(heldtoolong) << "Exit waited for the task";
  EXPECT_FALSE(main->isVisible());
  for (QWidget* w : openforms()) EXPECT_EQ(w, main) << "every other window is closed";
  EXPECT_TRUE(scripted().questions.isEmpty()) << "nothing asked: Exit stops the computations";
}

std::string itemname(const ::testing::TestParamInfo<Fixture>& info) { return info.param.item; }
std::string stagename(const ::testing::TestParamInfo<std::tuple<Fixture, Stage>>& info)
{
  return std::string(std::get<0>(info.param).item) + "_" + std::get<1>(info.param).name;
}
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

INSTANTIATE_TEST_SUITE_P(Menu, EachWindow, ::testing::ValuesIn(fixtures()), itemname);
INSTANTIATE_TEST_SUITE_P(Menu, EachStage, ::testing::Combine(::testing::ValuesIn(fixtures()), ::testing::ValuesIn(stages)),
                         stagename);
INSTANTIATE_TEST_SUITE_P(Ends, EachStage, ::testing::Combine(::testing::ValuesIn(fixtures()), ::testing::ValuesIn(ends)),
                         stagename);

// The results of a long run, of the sizes of the table above, are made in the task: no graph is
// drawn on the UI thread from the start of the run until the window has settled with them shown
// (a scroll box taking its scroll bar, the busy indicator going), the UI thread answers
// meanwhile, and the window shows new results. Rows are fewer than the table's where the table's
// take a minute; the size of what the publisher shows is the same kind.
struct Publishing {
  const char* item;
  int rows; // of the long run; 0: the fixture's
};
class EachPublisher : public WindowTasks, public ::testing::WithParamInterface<Publishing> {};

TEST_P(EachPublisher, ResultsAreMadeInTheTaskAndShownAtOnce)
{
  const Publishing p = GetParam();
  const auto found = std::find_if(fixtures().begin(), fixtures().end(),
                                  [&](const Fixture& f) { return QLatin1String(f.item) == QLatin1String(p.item); });
  ASSERT_NE(found, fixtures().end());
  Fixture f = *found;
  if (p.rows > 0) f.longrows = p.rows;
  AnalysisForm* form = firstrun(f);
  ASSERT_NE(form, nullptr);
  readylong(f, form);
  const QString before = everything(form);
  scripted().clear();
  const long long passes = GraphView::drawpasses();
  // An event of the UI thread due every few milliseconds: it keeps coming while the window computes
  // and shows its results.
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(5);
  if (f.button) {
    auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(f.button));
    ASSERT_NE(b, nullptr);
    b->click();
  } else {
    choose(f.item);
  }
  EXPECT_TRUE(form->busy()) << "a task";
  ASSERT_TRUE(idle(form));
  for (int k = 0; k < 10; ++k) {
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(GraphView::drawpasses(), passes) << "graphs drawn on the UI thread";
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
  EXPECT_NE(everything(form), before) << "new results shown";
}

std::string publishingname(const ::testing::TestParamInfo<Publishing>& info) { return info.param.item; }
void PrintTo(const Publishing& p, std::ostream* os) { *os << p.item; }

INSTANTIATE_TEST_SUITE_P(Menu, EachPublisher,
                         ::testing::Values(Publishing{"MenuItemWavelet", 0}, Publishing{"MenuItemClassicCluster", 0},
                                           Publishing{"MenuItemMantelcorr", 0}, Publishing{"MenuItemStft", 0},
                                           Publishing{"MenuItemLinmod", 10000}, Publishing{"MenuItemNeighbourJoin", 1000},
                                           Publishing{"MenuItemCA", 300}, Publishing{"MenuItemRadar", 0},
                                           Publishing{"MenuItemNeighbour", 0}, Publishing{"MenuItemANOVA", 0},
                                           Publishing{"MenuItemLand2dCAC", 0}, Publishing{"MenuItemLand3dCAC", 0},
                                           Publishing{"MenuItemCAC", 0}, Publishing{"MenuItemWAPLS", 0}),
                         publishingname);

// Every menu item that opens a window is either one of the fixtures above or computes at once, and
// every item listed there opens a window of the menus.
TEST_F(WindowTasks, EveryWindowOfTheMenusIsCovered)
{
  std::set<QString> withfixture;
  for (const Fixture& f : fixtures()) withfixture.insert(QString::fromLatin1(f.item));
  const QStringList windows = windowitems();
  QStringList missing, unknown;
  for (const QString& item : windows)
    if (!withfixture.count(item) && !atonce().count(item)) missing << item;
  std::set<QString> listed = atonce();
  listed.insert(withfixture.begin(), withfixture.end());
  for (const QString& item : listed)
    if (!windows.contains(item)) unknown << item;
  EXPECT_TRUE(missing.isEmpty()) << "windows with neither a fixture nor a place among those computing at once: "
                                 << missing.join(", ").toStdString();
  EXPECT_TRUE(unknown.isEmpty()) << "listed, but opening no window of the menus: " << unknown.join(", ").toStdString();
}

} // namespace

// However often a window redraws its graphs as it lays itself out and applies its settings, each
// graph it shows is drawn once a run on the UI thread (a picture made in the task not at all), and
// once more empty as the window first opens; a graph on a page not shown is not drawn.
TEST_P(EachWindow, EachGraphShownIsDrawnOnceARun)
{
  // The settings of the long run would each be a run of their own.
  Fixture f = GetParam();
  f.prepare = {};
  // A window that writes its results into the sheet closes after its run.
  const auto shown = [](const QPointer<AnalysisForm>& form) {
    long long n = 0;
    if (form)
      for (GraphView* v : form->findChildren<GraphView*>()) n += v->isVisible();
    return n;
  };
  const auto settle = [] {
    for (int k = 0; k < 10; ++k) {
      QApplication::sendPostedEvents();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  };
  long long passes = GraphView::drawpasses();
  const QPointer<AnalysisForm> form = firstrun(f);
  ASSERT_NE(form, nullptr);
  settle();
  EXPECT_LE(GraphView::drawpasses() - passes, 2 * shown(form)) << "first run";
  passes = GraphView::drawpasses();
  clickorchoose(f, form);
  if (form) {
    ASSERT_TRUE(idle(form));
  }
  settle();
  EXPECT_LE(GraphView::drawpasses() - passes, shown(form)) << "second run";
}
