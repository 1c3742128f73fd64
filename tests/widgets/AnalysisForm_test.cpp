// The window base: Copy of the current view, Print, Help, busy state, re-entry guard, background
// tasks, and the data record that a refused re-execute must not take away.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QMouseEvent>
#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "numerics/hooks.h"
#include "numerics/sysmemory.h"
#include "widgets/AnalysisForm.h"
#include "graphics/grdrawers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"
#include "widgets/graphprefForm.h"
#include "widgets/windowedge.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "app/mainForm.h"

namespace {

class TkitForm : public AnalysisForm {
public:
  explicit TkitForm(QWidget* owner) : AnalysisForm(owner)
  {
    auto* lay = new QVBoxLayout(Layout1);
    tabs = new QTabWidget(Layout1);
    grid = new ResultGrid;
    report = new ReportView;
    tabs->addTab(grid, QStringLiteral("Grid"));
    tabs->addTab(report, QStringLiteral("Report"));
    lay->addWidget(tabs);
    setpages(tabs);
    auto* bottom = new QHBoxLayout;
    lay->addLayout(bottom);
    Button1 = new QPushButton(QStringLiteral("Recompute"), Layout1);
    bottom->addWidget(Button1);
    addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/kit.htm"));
    addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
    addstartbutton(Button1);
    addstartbutton(closeButton);
  }

  bool execute()
  {
    if (computing()) return false;
    TcolumnsP fresh = nullptr;
    if (!readsamples(fresh)) return false;
    holdcolumns(fresh);
    compute();
    return true;
  }

  // Pumps events once, as a long computation does; `nested` runs from inside the pump.
  void compute()
  {
    RunGuard guard(this);
    if (!guard) {
      ++refused;
      return;
    }
    ++computed;
    CellGridUpdate update(grid->grid());
    grid->grid().setSize(2, columns->numcolumns + 1);
    for (int i = 1; i <= columns->numcolumns; ++i) {
      grid->grid().setCell(0, i, columns->columnlist[i - 1]->name);
      grid->grid().setCell(1, i, QString::number(columns->columnlist[i - 1]->n));
    }
    if (nested) {
      BusyScope busy(this);
      busyduring = Button1->isEnabled() ? 0 : 1;
      auto f = nested;
      nested = nullptr;
      f();
    }
  }

  TcolumnsP samples() const { return columns; }
  using AnalysisForm::runtask;
  using AnalysisForm::drawintask;
  using AnalysisForm::taskrunner;
  using AnalysisForm::holdcolumns;
  using AnalysisForm::addsettingbutton;
  using AnalysisForm::confirmbiggrid;
  using AnalysisForm::restoresettings;
  using AnalysisForm::computingin;

  QTabWidget* tabs;
  ResultGrid* grid;
  ReportView* report;
  QPushButton* Button1;
  std::function<void()> nested;
  int computed = 0, refused = 0, busyduring = -1;
};

class WindowBase : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("site"));
    s.setcell(2, 5, QStringLiteral("length"));
    s.setcell(2, 6, QStringLiteral("width"));
    s.setcell(1, 7, QStringLiteral("String"));
    s.setcell(2, 7, QStringLiteral("note"));
    const char* sites[] = {"b", "a", "b", "a", "c"};
    for (int i = 0; i < 5; ++i) {
      s.setcell(3 + i, 4, QString::fromLatin1(sites[i]));
      s.setcell(3 + i, 5, QString::number(i + 1));
      s.setcell(3 + i, 6, QString::number(10 * (i + 1)));
      s.setcell(3 + i, 7, QStringLiteral("x"));
    }
  }
  void TearDown() override
  {
    for (QWidget* w : openforms())
      if (w != main) delete w;
    MainWindowTest::TearDown();
  }
};

QStringList names(TcolumnsP cols)
{
  QStringList out;
  for (TcolumnP c : cols->columnlist) out << c->name;
  return out;
}

TEST_F(WindowBase, SamplesAreColumnsOrGroupsAndTextColumnsHoldNone)
{
  auto* form = findorcreateform<TkitForm>(main);
  main->selectrange(3, 4, 7, 5); // one data column beside its group column
  ASSERT_TRUE(form->execute());
  EXPECT_EQ(names(form->samples()), (QStringList{"b", "a", "c"}));
  EXPECT_EQ(form->samples()->columnlist[0]->n, 2);

  main->selectrange(3, 4, 7, 7); // two data columns: groups ignored, the text column left out
  ASSERT_TRUE(form->execute());
  EXPECT_EQ(names(form->samples()), (QStringList{"length", "width"}));

  main->selectrange(3, 5, 7, 5); // one column, no group column
  ASSERT_TRUE(form->execute());
  EXPECT_EQ(names(form->samples()), QStringList{"All"});
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(WindowBase, ARefusedReExecuteKeepsTheRecordAndTheResultsShown)
{
  auto* form = findorcreateform<TkitForm>(main);
  main->selectrange(3, 5, 7, 6);
  ASSERT_TRUE(form->execute());
  TcolumnsP held = form->samples();
  const QString shown = form->grid->text();

  struct Case {
    int left, right;
    const char* message;
  } cases[] = {
      {4, 4, "No data selected"},       // only a group column
      {7, 7, "No data selected"},       // only a text column
      {20, 21, "No data columns selected"}, // empty cells: the reader's own message
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->selectrange(3, c.left, 7, c.right);
    EXPECT_FALSE(form->execute());
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(form->samples(), held) << "the record behind the results stays";
    EXPECT_EQ(form->grid->text(), shown);
  }
  form->compute(); // Recompute after a refusal works on what is shown
  EXPECT_EQ(form->grid->text(), shown);
}

TEST_F(WindowBase, CopyTakesTheCurrentViewAndPrintTheLayout)
{
  auto* form = findorcreateform<TkitForm>(main);
  main->selectrange(3, 5, 7, 6);
  ASSERT_TRUE(form->execute());
  form->report->setReport(QStringLiteral("<b>N:</b><ind x=100>5<br>"));
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\tlength\twidth\r\n\t5\t5\r\n"));
  form->tabs->setCurrentIndex(1);
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("N:\t5\r\n"));

  form->printButton->click();
  ASSERT_EQ(scripted().printed.size(), 1u);
  EXPECT_EQ(scripted().printed[0].size(), form->Layout1->grab().size());
}

// Copy of a large result grid makes its text in the window's background task: a stopped copy
// leaves the clipboard as it was and the window idle, a finished one holds the grid's text, and a
// text beyond the free memory is refused with one message.
TEST_F(WindowBase, CopyOfALargeTableRunsInTheBackground)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  CellGrid& g = form->grid->grid();
  {
    CellGridUpdate update(g);
    g.setSize(601, 601);
    std::vector<double> values(600 * 600);
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = static_cast<double>(k) / 7;
    g.setNumbers(1, 1, 600, 600, std::move(values), 6);
    g.setCell(0, 1, QStringLiteral("a \"name\"\twith a TAB"));
  }
  ASSERT_GT(601LL * 601, AnalysisForm::copyatonce);
  const auto waitidle = [&] {
    while (form->taskrunner()->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };

  QApplication::clipboard()->setText(QStringLiteral("before"));
  TaskRunner::setprogressprobe([](TaskRunner* runner, int) { runner->cancel(); });
  form->copyButton->click();
  EXPECT_TRUE(form->taskrunner()->busy() || form->taskrunner()->stopped()) << "not on the UI thread";
  waitidle();
  TaskRunner::setprogressprobe({});
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_EQ(form->copyButton->text(), QStringLiteral("Copy"));
  EXPECT_TRUE(form->copyButton->isEnabled());
  EXPECT_TRUE(form->Button1->isEnabled());

  form->copyButton->click();
  waitidle();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), form->grid->text());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("\t\"a \"\"name\"\"\twith a TAB\"\t")));

  QApplication::clipboard()->setText(QStringLiteral("before"));
  setavailablememory(1e6);
  form->copyButton->click();
  setavailablememory(0);
  EXPECT_FALSE(form->taskrunner()->busy());
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].endsWith(QStringLiteral("save the table to a file instead")));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(WindowBase, HelpGoesThroughTheInstalledHookOnly)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->helpButton->click(); // no help window yet: nothing happens
  QWidget* owner = nullptr;
  QString page;
  AnalysisForm::setHelpHook([&](QWidget* o, const QString& p) {
    owner = o;
    page = p;
  });
  form->helpButton->click();
  AnalysisForm::setHelpHook(nullptr);
  EXPECT_EQ(owner, form);
  EXPECT_EQ(page, QStringLiteral("qarnhelp/kit.htm"));
}

TEST_F(WindowBase, WhileBusyStartButtonsAreOffClosingIsRefusedAndNoRunNests)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  main->selectrange(3, 5, 7, 6);
  bool closed = true, reexecuted = true;
  form->nested = [&] {
    closed = form->close();
    form->compute();                 // the check box or Recompute from a pumped event
    reexecuted = form->execute();    // the menu command
  };
  ASSERT_TRUE(form->execute());
  EXPECT_EQ(form->busyduring, 1) << "Recompute disabled while busy";
  EXPECT_FALSE(closed);
  EXPECT_FALSE(reexecuted);
  EXPECT_EQ(form->computed, 1);
  EXPECT_EQ(form->refused, 1);
  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(form->Button1->isEnabled());
  EXPECT_TRUE(form->closeButton->isEnabled());

  // A closed window leaves the finder at once, before it is freed.
  EXPECT_TRUE(form->close());
  EXPECT_NE(findorcreateform<TkitForm>(main), form);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowBase, ABackgroundTaskKeepsTheWindowBusyUntilItPublishes)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  std::atomic<bool> release{false};
  int result = 0;
  ASSERT_TRUE(form->runtask([&](TaskContext&) -> TaskRunner::Publisher {
    while (!release) QThread::msleep(1);
    return [&result] { result = 7; };
  }));
  EXPECT_TRUE(form->busy());
  EXPECT_FALSE(form->Button1->isEnabled());
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->cancelButton->isVisible());
  EXPECT_FALSE(form->runtask([](TaskContext&) { return TaskRunner::Publisher(); }));
  release = true;
  while (form->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(form->Button1->isEnabled());
  EXPECT_FALSE(form->cancelButton->isVisible());
  EXPECT_TRUE(form->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window tests' waits: a window still computing at their limit fails the test with its name,
// and a wait for any other condition with what it awaited (never a silent return to compare what
// was shown before); one that ends in time passes.
TEST_F(WindowBase, AWaitForAWindowStillBusyAtItsLimitFailsNamingIt)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->setWindowTitle(QStringLiteral("Kit"));
  std::atomic<bool> release{false};
  ASSERT_TRUE(form->runtask([&](TaskContext&) -> TaskRunner::Publisher {
    while (!release) QThread::msleep(1);
    return [] {};
  }));
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "settle" : "idle");
    EXPECT_NONFATAL_FAILURE((void)(all ? settle(50) : idle(form, 50)), "still computing after 0.05 s: AnalysisForm \"Kit\"");
    EXPECT_TRUE(form->busy());
  }
  EXPECT_NONFATAL_FAILURE((void)waituntil([&] { return !form->busy(); }, QStringLiteral("reading the file"), 50),
                          "still reading the file after 0.05 s");
  release = true;
  EXPECT_TRUE(idle(form));
  EXPECT_FALSE(form->busy());
  EXPECT_TRUE(settle(50));
  EXPECT_TRUE(waituntil([&] { return !form->busy(); }, QStringLiteral("reading the file"), 50));
}


// is published, the window shows what it showed before; a closed window is gone from the screen
// and the open windows at once, never waiting for its task, and freed once the task has ended.
// Answered No, closing is refused and the task goes on.
TEST_F(WindowBase, CancelOrClosingStopsATaskAndKeepsTheWindowAsItWas)
{
  for (const bool byclosing : {false, true}) {
    SCOPED_TRACE(byclosing ? "closing" : "Cancel");
    QPointer<TkitForm> form = findorcreateform<TkitForm>(main);
    form->show();
    form->grid->grid().setSize(1, 1);
    form->grid->grid().setCell(0, 0, QStringLiteral("earlier"));
    std::atomic<bool> inside{false};
    bool published = false;
    ASSERT_TRUE(form->runtask([&](TaskContext& ctx) -> TaskRunner::Publisher {
      inside = true;
      while (!ctx.cancelled()) QThread::msleep(1);
      return [&published, form] {
        published = true;
        form->grid->grid().setCell(0, 0, QStringLiteral("later"));
      };
    }));
    while (!inside) QThread::msleep(1);
    if (byclosing) {
      scripted().clear();
      EXPECT_FALSE(form->close()) << "answered No";
      EXPECT_FALSE(form->taskrunner()->cancelling());
      scripted().confirmAnswers.push_back(true);
      EXPECT_TRUE(form->close()) << "at once, the task still running";
      EXPECT_FALSE(form->isVisible());
      EXPECT_TRUE(form->busy());
      for (QWidget* w : openforms()) EXPECT_NE(w, form.data());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_FALSE(form.isNull()) << "kept until its task has ended";
      EXPECT_EQ(scripted().questions, QStringList(2, QStringLiteral("Stop the computation?")));
    } else {
      form->cancelButton->click();
      EXPECT_FALSE(form->cancelButton->isEnabled());
    }
    while (form && form->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(published);
    if (byclosing) {
      EXPECT_TRUE(form.isNull()) << "closed once the task stopped";
    } else {
      ASSERT_FALSE(form.isNull());
      EXPECT_EQ(form->grid->grid().cell(0, 0), QStringLiteral("earlier"));
      EXPECT_FALSE(form->cancelButton->isVisible());
      EXPECT_TRUE(form->Button1->isEnabled());
      EXPECT_TRUE(form->close());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

// A table of 10,000 x 10,000 cells or more is built only when the user agrees.
TEST_F(WindowBase, ABigResultTableIsBuiltOnlyWhenConfirmed)
{
  struct Case {
    long long rows, cols;
    bool asked, answer, build;
  } cases[] = {
      {9999, 10000, false, false, true},
      {10000, 10000, true, false, false},
      {10000, 10000, true, true, true},
      {2, 50000000, true, true, true},
  };
  for (const Case& c : cases) {
    scripted().clear();
    scripted().confirmAnswers.push_back(c.answer);
    EXPECT_EQ(TkitForm::confirmbiggrid(c.rows, c.cols), c.build) << c.rows << " x " << c.cols;
    EXPECT_EQ(scripted().questions.size(), c.asked ? 1u : 0u);
  }
}

// A table that needs more memory than the machine has free is refused with one message before
// any question; one that fits is asked about as before.
TEST_F(WindowBase, ABigResultTableBeyondTheFreeMemoryIsRefused)
{
  setavailablememory(4e9);
  struct Case {
    double bytes;
    bool build;
    int messages, questions;
  } cases[] = {{8.4e9, false, 1, 0}, {3e9, true, 0, 1}};
  for (const Case& c : cases) {
    scripted().clear();
    scripted().confirmAnswers.push_back(true);
    EXPECT_EQ(TkitForm::confirmbiggrid(10000, 10000, c.bytes), c.build);
    EXPECT_EQ(scripted().messageTexts().size(), c.messages);
    EXPECT_EQ(scripted().questions.size(), static_cast<std::size_t>(c.questions));
  }
  scripted().clear();
  TkitForm::confirmbiggrid(30000, 30000, 8.4e9);
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"The result table of 30000 x 30000 cells needs about 8.4 GB of memory, more than the 4.0 GB "
                        "this computer has free."});
  setavailablememory(0);
  EXPECT_GT(availablememory(), 0) << "the machine's own figure";
}

// Every setting control of a window waits while a task runs and, when the task ends without
// showing results, goes back to what it showed before the run: a list, a check box, a radio
// button of a group, a spin box and an edit. Nothing is registered by the window.
TEST_F(WindowBase, SettingControlsDescribeTheResultsShown)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  auto* combo = new QComboBox(form->Layout1);
  combo->addItems({"a", "b", "c"});
  auto* check = new QCheckBox(form->Layout1);
  auto* radio1 = new QRadioButton(form->Layout1);
  auto* radio2 = new QRadioButton(form->Layout1);
  radio1->setChecked(true);
  auto* spin = new QSpinBox(form->Layout1);
  auto* edit = new QLineEdit(QStringLiteral("50"), form->Layout1);
  const std::vector<QWidget*> all{combo, check, radio1, radio2, spin, edit};
  int changes = 0;
  QObject::connect(combo, &QComboBox::currentIndexChanged, form, [&] { ++changes; });
  auto settings = [&] {
    return QStringList{QString::number(combo->currentIndex()), QString::number(check->isChecked()),
                       QString::number(radio1->isChecked()), QString::number(radio2->isChecked()),
                       QString::number(spin->value()), edit->text()};
  };
  // A run whose results are shown, then one stopped by Cancel.
  auto run = [&](bool cancel) {
    ASSERT_TRUE(form->runtask([form, cancel](TaskContext& ctx) -> TaskRunner::Publisher {
      while (cancel && !ctx.cancelled()) QThread::msleep(1);
      return [] {};
    }));
    for (QWidget* w : all) EXPECT_FALSE(w->isEnabled());
    if (cancel) form->cancelButton->click();
    form->waitForResults();
  };
  combo->setCurrentIndex(2);
  check->setChecked(true);
  radio2->setChecked(true);
  spin->setValue(7);
  edit->setText(QStringLiteral("20"));
  const QStringList second = settings();
  run(false);
  EXPECT_EQ(settings(), second) << "shown";
  for (QWidget* w : all) EXPECT_TRUE(w->isEnabled());
  combo->setCurrentIndex(1);
  check->setChecked(false);
  radio1->setChecked(true);
  spin->setValue(3);
  edit->setText(QStringLiteral("10"));
  changes = 0;
  run(true);
  EXPECT_EQ(settings(), second) << "back to the results shown";
  EXPECT_EQ(changes, 0) << "without a signal";
  // A refusal that starts no task puts them back too.
  combo->setCurrentIndex(0);
  form->restoresettings();
  EXPECT_EQ(combo->currentIndex(), 2);
  // A control disabled before the run stays so after it.
  spin->setEnabled(false);
  run(true);
  EXPECT_FALSE(spin->isEnabled());
  EXPECT_TRUE(combo->isEnabled());
  // What the user typed while the window waited stays after a stopped run: it is the setting
  // before the run, not one the run made.
  edit->setText(QStringLiteral("33"));
  QApplication::processEvents();
  run(true);
  EXPECT_EQ(edit->text(), QStringLiteral("33"));
  // A task that refuses shows its message and puts back a change that started it.
  combo->setCurrentIndex(1);
  QApplication::processEvents();
  combo->setCurrentIndex(0);
  scripted().clear();
  ASSERT_TRUE(form->runtask([](TaskContext& ctx) -> TaskRunner::Publisher { return ctx.refuse(QStringLiteral("No.")); }));
  form->waitForResults();
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No."});
}

// A setting that waits for the next run (no handler of the window acts on its change: "Correlation"
// chosen, then Recompute) goes back to the setting of the results shown when that run is refused
// or fails, so the window never shows results under a setting they were not computed with; after
// Cancel what the user typed stays for the next try. A setting acted on at once keeps its value.
TEST_F(WindowBase, SettingsThatWaitForARunGoBackWhenItIsRefused)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  auto* waitcombo = new QComboBox(form->Layout1);
  waitcombo->addItems({"Variance-covariance", "Correlation"});
  auto* waitedit = new QLineEdit(QStringLiteral("0"), form->Layout1);
  auto* waitradio1 = new QRadioButton(form->Layout1);
  auto* waitradio2 = new QRadioButton(form->Layout1);
  waitradio1->setChecked(true);
  auto* nowcheck = new QCheckBox(form->Layout1);
  auto* group = new QWidget(form->Layout1);
  auto* nowradio1 = new QRadioButton(group);
  auto* nowradio2 = new QRadioButton(group);
  nowradio1->setChecked(true);
  int redraws = 0;
  QObject::connect(nowcheck, &QCheckBox::toggled, form, [&] { ++redraws; });
  QObject::connect(nowradio1, &QRadioButton::toggled, form, [&] { ++redraws; });
  auto settings = [&] {
    return QStringList{QString::number(waitcombo->currentIndex()), waitedit->text(), QString::number(waitradio2->isChecked()),
                       QString::number(nowcheck->isChecked()), QString::number(nowradio2->isChecked())};
  };
  enum End { Shown, Refused, Failed, Stopped };
  auto run = [&](End end) {
    ASSERT_TRUE(form->runtask([end](TaskContext& ctx) -> TaskRunner::Publisher {
      if (end == Refused) return ctx.refuse(QStringLiteral("Zero variance in column"));
      if (end == Failed) throw std::runtime_error("failed");
      while (end == Stopped && !ctx.cancelled()) QThread::msleep(1);
      return [] {};
    }));
    if (end == Stopped) form->cancelButton->click();
    form->waitForResults();
    QApplication::processEvents();
  };
  run(Shown);
  const QStringList first = settings();
  for (End end : {Refused, Failed}) {
    SCOPED_TRACE(end);
    waitcombo->setCurrentIndex(1);
    waitedit->setText(QStringLiteral("999"));
    waitradio2->setChecked(true);
    nowcheck->setChecked(!nowcheck->isChecked());
    nowradio2->setChecked(!nowradio2->isChecked());
    QApplication::processEvents();
    QStringList expected = first;
    expected[3] = QString::number(nowcheck->isChecked());
    expected[4] = QString::number(nowradio2->isChecked());
    scripted().clear();
    run(end);
    EXPECT_EQ(settings(), expected) << "the waiting settings are those of the results shown, the others as set";
    EXPECT_EQ(scripted().messageTexts().size(), 1);
  }
  // A graph drawn again in a task computes no results: the settings waiting stay unapplied.
  auto* view = new GraphView(form->Layout1);
  waitcombo->setCurrentIndex(1);
  QApplication::processEvents();
  ASSERT_TRUE(form->drawintask(view, [](grcontextP) {}));
  form->waitForResults();
  QApplication::processEvents();
  run(Refused);
  EXPECT_EQ(waitcombo->currentIndex(), 0);
  // After Cancel the typed settings stay; a run that shows its results makes them its own.
  waitcombo->setCurrentIndex(1);
  waitedit->setText(QStringLiteral("999"));
  QApplication::processEvents();
  const QStringList typed = settings();
  run(Stopped);
  EXPECT_EQ(settings(), typed);
  run(Shown);
  run(Refused);
  EXPECT_EQ(settings(), typed);
  EXPECT_GT(redraws, 0);
}

// While a run goes on, every result view of the window that does not say "Computing ..." is
// marked out of date; the new results clear the marks. A setting waiting for the next run, chosen
// and not run, marks them at once; a run that ends without results leaves them only where such a
// setting is not that of the results (typed before a Cancel), until it is set back or new results
// come.
TEST_F(WindowBase, ResultsOnScreenAreMarkedOutOfDateUntilTheirRunShowsNew)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  auto* waitcombo = new QComboBox(form->Layout1);
  waitcombo->addItems({"Variance-covariance", "Correlation"});
  auto* graph = new GraphView(form->Layout1);
  enum End { Shown, Refused, Stopped };
  auto marks = [&] {
    return QString::number(AnalysisForm::outofdate(form->grid)) + QString::number(AnalysisForm::outofdate(form->report)) +
           QString::number(AnalysisForm::outofdate(graph));
  };
  QString during;
  auto run = [&](End end, bool computing = false) {
    auto go = std::make_shared<std::atomic<bool>>(false);
    if (computing) form->computingin({form->report});
    ASSERT_TRUE(form->runtask([end, go](TaskContext& ctx) -> TaskRunner::Publisher {
      while (!go->load() && !ctx.cancelled()) QThread::msleep(1);
      if (end == Refused) return ctx.refuse(QStringLiteral("Zero variance in column"));
      if (ctx.cancelled()) return {};
      return [] {};
    }));
    during = marks();
    if (end == Stopped) form->cancelButton->click();
    go->store(true);
    form->waitForResults();
    QApplication::processEvents();
  };
  scripted().clear();
  run(Shown);
  EXPECT_EQ(marks(), "000");
  run(Shown);
  EXPECT_EQ(during, "111") << "the grid, the report and the graph of the run before";
  EXPECT_EQ(marks(), "000");
  run(Stopped, true);
  EXPECT_EQ(during, "101") << "a report saying \"Computing ...\" needs no mark";
  EXPECT_EQ(marks(), "000") << "the settings shown are still those of the results";

  // A waiting setting typed, then Cancel: the setting stays and the results are marked.
  waitcombo->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(marks(), "111") << "a setting chosen before its run marks the results of the one before";
  run(Stopped);
  EXPECT_EQ(waitcombo->currentIndex(), 1);
  EXPECT_FALSE(form->settingsofresults());
  EXPECT_EQ(marks(), "111");
  EXPECT_TRUE(AnalysisForm::outofdate(form->grid) && form->grid->findChild<QLabel*>("outofdateMark")->text() == "Out of date");
  // Set back to that of the results: current again.
  waitcombo->setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_EQ(marks(), "000");
  waitcombo->setCurrentIndex(1);
  QApplication::processEvents();
  run(Stopped);
  EXPECT_EQ(marks(), "111");
  // A refusal puts the waiting setting back, and with it the results are current.
  run(Refused);
  EXPECT_EQ(waitcombo->currentIndex(), 0);
  EXPECT_EQ(marks(), "000");
  // New results clear the marks.
  waitcombo->setCurrentIndex(1);
  QApplication::processEvents();
  run(Stopped);
  EXPECT_EQ(marks(), "111");
  run(Shown);
  EXPECT_EQ(marks(), "000");
  EXPECT_TRUE(form->settingsofresults());
}

// The reports a run replaces say "Computing ..." while it runs, and what they said before when it
// ends without replacing them (Cancel, a refusal, a publisher that leaves them).
TEST_F(WindowBase, EveryRunSaysComputingInTheReportsItReplaces)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  form->report->setReport(QStringLiteral("<b>p</b> = 0.03"));
  struct Case {
    const char* name;
    bool stop, refuse, writes;
    const char* after;
  } cases[] = {
      {"shown", false, false, true, "<b>p</b> = 0.04"},
      {"cancelled", true, false, true, "<b>p</b> = 0.04"},
      {"refused", false, true, true, "<b>p</b> = 0.04"},
      {"left by the publisher", false, false, false, "<b>p</b> = 0.04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto go = std::make_shared<std::atomic<bool>>(false);
    form->computingin({form->report});
    QPointer<ReportView> report = form->report;
    ASSERT_TRUE(form->runtask([c, go, report](TaskContext& ctx) -> TaskRunner::Publisher {
      while (!go->load() && !ctx.cancelled()) QThread::msleep(1);
      if (c.refuse) return ctx.refuse(QStringLiteral("No."));
      if (ctx.cancelled()) return {};
      return [c, report] {
        if (c.writes && report) report->setReport(QStringLiteral("<b>p</b> = 0.04"));
      };
    }));
    EXPECT_EQ(form->report->report(), QStringLiteral("Computing ..."));
    if (c.stop) form->cancelButton->click();
    go->store(true);
    form->waitForResults();
    QApplication::processEvents();
    EXPECT_EQ(form->report->report(), QString::fromLatin1(c.after));
  }
}

// A publisher in slices: events are delivered between its slices while the window stays busy with
// Cancel working; a stop between slices, or a slice that fails, shows nothing and leaves the window
// as it was; a run to the end shows everything at once.
TEST_F(WindowBase, APublisherInSlicesAnswersBetweenSlicesAndAStopShowsNothing)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  form->grid->grid().setSize(1, 1);
  form->grid->grid().setCell(0, 0, QStringLiteral("earlier"));
  enum class End { Shown, Cancelled, Failed };
  for (const End end : {End::Shown, End::Cancelled, End::Failed}) {
    SCOPED_TRACE(static_cast<int>(end));
    scripted().clear();
    int slices = 0;
    bool timerfired = false, busyduring = false, shown = false;
    auto prepared = std::make_shared<CellGrid>();
    ASSERT_TRUE(form->runtask([&, prepared](TaskContext&) -> TaskRunner::Publisher {
      return TaskRunner::inslices(
          [&, prepared]() -> bool {
            if (++slices == 1)
              // An event of the UI thread, due at once: it comes between two slices.
              QTimer::singleShot(0, form, [&] {
                timerfired = !shown;
                busyduring = form->busy() && form->cancelButton->isVisible();
                if (end == End::Cancelled) form->cancelButton->click();
              });
            if (end == End::Failed && slices == 3) throw std::runtime_error("Error in betacf");
            // A slice of some tens of milliseconds, that is cells of a prepared grid.
            QThread::msleep(20);
            prepared->setSize(slices + 1, 1);
            prepared->setCell(slices, 0, QStringLiteral("later"));
            return slices < 12;
          },
          [&, prepared] {
            shown = true;
            form->grid->take(*prepared);
          });
    }));
    form->waitForResults();
    EXPECT_TRUE(timerfired) << "an event was delivered while the results were prepared";
    EXPECT_TRUE(busyduring) << "busy, with Cancel, between the slices";
    EXPECT_FALSE(form->busy());
    switch (end) {
    case End::Shown:
      EXPECT_EQ(slices, 12);
      EXPECT_TRUE(shown);
      EXPECT_EQ(form->grid->grid().cell(12, 0), QStringLiteral("later"));
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
      // Back for the next case.
      form->grid->grid().setSize(1, 1);
      form->grid->grid().clear();
      form->grid->grid().setCell(0, 0, QStringLiteral("earlier"));
      break;
    case End::Cancelled:
      EXPECT_LT(slices, 12) << "the slices stop at the next turn";
      EXPECT_FALSE(shown);
      EXPECT_TRUE(form->taskrunner()->stopped());
      EXPECT_EQ(form->grid->grid().rows(), 1);
      EXPECT_EQ(form->grid->grid().cell(0, 0), QStringLiteral("earlier"));
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
      break;
    case End::Failed:
      EXPECT_EQ(slices, 3);
      EXPECT_FALSE(shown);
      EXPECT_EQ(form->grid->grid().rows(), 1);
      EXPECT_EQ(form->grid->grid().cell(0, 0), QStringLiteral("earlier"));
      EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Error in betacf")});
      break;
    }
  }
}

// A graph and a grid made in a task are shown at once by the publisher: the graph built and drawn
// off the UI thread at the view's size, with the view's settings; a graph drawn for a size of its
// own gives the view that size.
TEST_F(WindowBase, APreparedGraphAndGridAreMadeInTheTaskAndShownAtOnce)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  // A view of a size of its own, outside the layout.
  auto* view = new GraphView(form->Layout1);
  view->resize(300, 240);
  view->show();
  // Waited for without taking the task onto this thread, as waitForResults may.
  auto settle = [form] {
    while (form->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  view->graph()->title = QStringLiteral("kept setting");
  gradddot(view->graph(), 1, 1, 0, 0xFF000000u);
  const PreparedGraph plot = view->prepare();
  auto grid = std::make_shared<CellGrid>();
  QThread* drawnon = nullptr;
  QSize wide;
  ASSERT_TRUE(form->runtask([&, plot, grid](TaskContext&) -> TaskRunner::Publisher {
    drawnon = QThread::currentThread();
    EXPECT_TRUE(plot.graph()->grobjects.empty()) << "the objects are the task's to build";
    for (int k = 0; k < 1000; ++k) gradddot(plot.graph(), k, k % 7, 0, 0xFF0000FFu);
    plot.draw();
    wide = plot.graph()->bitmap.size();
    grid->setSize(3, 2);
    grid->setCell(2, 1, QStringLiteral("made in the task"));
    return [&, plot, grid] {
      view->take(plot);
      form->grid->take(*grid);
    };
  }));
  settle();
  EXPECT_NE(drawnon, QCoreApplication::instance()->thread());
  EXPECT_EQ(wide, QSize(300, 240)) << "the view's size";
  EXPECT_EQ(view->graph()->grobjects.size(), 1000u);
  EXPECT_EQ(view->graph()->title, QStringLiteral("kept setting"));
  EXPECT_EQ(view->graph()->bitmap.size(), view->size());
  EXPECT_EQ(form->grid->grid().cell(2, 1), QStringLiteral("made in the task"));

  // A picture wider than its view (a dendrogram of thousands of leaves).
  const PreparedGraph picture = view->prepare();
  ASSERT_TRUE(form->runtask([picture, view](TaskContext&) -> TaskRunner::Publisher {
    gradddot(picture.graph(), 1, 1, 0, 0xFF000000u);
    picture.draw(QSize(2000, 240));
    return [picture, view] { view->take(picture); };
  }));
  settle();
  EXPECT_EQ(view->size(), QSize(2000, 240));
  EXPECT_EQ(view->graph()->bitmap.size(), QSize(2000, 240));
}

// A view on a page behind another is laid out without hearing of it: its task draws at the size
// it has, and the picture shown is not drawn again on the UI thread, neither when it arrives nor
// when the page is shown at that size. Resized while its task ran, it is drawn once, when shown.
TEST_F(WindowBase, AGraphBehindAnotherPageIsDrawnAtItsSizeInTheTask)
{
  auto* form = findorcreateform<TkitForm>(main);
  auto* view = new GraphView;
  form->tabs->addTab(view, QStringLiteral("Graph"));
  form->show();
  QApplication::processEvents();
  ASSERT_FALSE(view->isVisible());
  for (const bool resized : {false, true}) {
    SCOPED_TRACE(resized ? "resized meanwhile" : "as laid out");
    // As the tabs lay out a page while it is hidden: at the size of the page shown.
    const QRect page = form->grid->geometry();
    view->setGeometry(resized ? page.adjusted(0, 0, -7, -5) : page);
    const PreparedGraph plot = view->prepare();
    view->setGeometry(page);
    QSize drawn;
    ASSERT_TRUE(form->runtask([plot, &drawn](TaskContext&) -> TaskRunner::Publisher {
      for (int k = 0; k < 100; ++k) gradddot(plot.graph(), k, k % 7, 0, 0xFF0000FFu);
      plot.draw();
      drawn = plot.graph()->bitmap.size();
      return [plot] {};
    }));
    ASSERT_TRUE(idle(form));
    EXPECT_EQ(drawn, resized ? page.size() - QSize(7, 5) : page.size());
    const long long passes = GraphView::drawpasses();
    view->take(plot);
    EXPECT_EQ(GraphView::drawpasses(), passes) << "nothing drawn while the page is hidden";
    form->tabs->setCurrentWidget(view);
    QApplication::processEvents();
    EXPECT_EQ(GraphView::drawpasses(), passes + (resized ? 1 : 0));
    EXPECT_EQ(view->graph()->bitmap.size(), view->size());
    EXPECT_EQ(view->graph()->grobjects.size(), 100u);
    form->tabs->setCurrentIndex(0);
    QApplication::processEvents();
  }
}

// Graph settings changed in the preferences dialog while a run makes the new graph are kept when
// it arrives, beside the settings the run set itself, and the picture shown is drawn with them.
TEST_F(WindowBase, GraphSettingsChangedDuringARunAreKept)
{
  auto* form = findorcreateform<TkitForm>(main);
  form->show();
  auto* view = new GraphView(form->Layout1);
  view->resize(300, 240);
  view->show();
  gradddot(view->graph(), 1, 1, 0, 0xFF000000u);
  view->redraw();
  view->showPreferences();
  TgraphprefForm* prefs = view->preferences();
  ASSERT_FALSE(view->graph()->grid);
  ASSERT_TRUE(view->graph()->frame);
  std::atomic<bool> release{false};
  ASSERT_TRUE(form->drawintask(view, [&release](grcontextP g) {
    for (int k = 0; k < 100; ++k) gradddot(g, k, k % 7, 0, 0xFF0000FFu);
    g->xlabeltext = QStringLiteral("made in the run");
    while (!release) QThread::msleep(1);
  }));
  prefs->gridCheck->setChecked(true);
  prefs->frameCheck->setChecked(false);
  prefs->symbolsizeSpin->setValue(7);
  release = true;
  while (form->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const grcontextP g = view->graph();
  EXPECT_EQ(g->grobjects.size(), 100u);
  EXPECT_TRUE(g->grid);
  EXPECT_FALSE(g->frame);
  EXPECT_EQ(g->symbolsize, 3.5);
  EXPECT_EQ(g->xlabeltext, QStringLiteral("made in the run"));
  EXPECT_TRUE(prefs->gridCheck->isChecked());
  EXPECT_EQ(prefs->mygrc, g);
  const QImage shown = g->bitmap.copy();
  view->redraw();
  EXPECT_TRUE(g->bitmap == shown) << "the picture shown is drawn with the settings";
}

// Item lists and the buttons that load settings are setting controls too: locked while a task
// runs, and after Cancel back to their chosen and ticked items; a window whose first run was
// stopped keeps the record it was opened with.
TEST_F(WindowBase, ListsAndLoadButtonsAreLockedAndPutBackAndAFirstRecordStays)
{
  auto* form = findorcreateform<TkitForm>(main);
  auto* list = new QListWidget(form->Layout1);
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const char* name : {"S1", "S2", "S3", "S4"}) {
    auto* item = new QListWidgetItem(QString::fromLatin1(name), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  list->selectAll();
  auto* load = new QPushButton(QStringLiteral("Load from file"), form->Layout1);
  form->addsettingbutton(load);
  form->Layout1->layout()->addWidget(list);
  form->Layout1->layout()->addWidget(load);
  form->show();
  QApplication::processEvents();
  auto state = [&] {
    QString s;
    for (int i = 0; i < list->count(); ++i)
      s += QString::number(list->item(i)->isSelected()) + QString::number(list->item(i)->checkState());
    return s;
  };
  const QString before = state();
  ASSERT_TRUE(form->runtask([](TaskContext& ctx) -> TaskRunner::Publisher {
    while (!ctx.cancelled()) QThread::msleep(1);
    return [] {};
  }));
  EXPECT_FALSE(list->isEnabled());
  EXPECT_FALSE(load->isEnabled());
  // Changed meanwhile as a program could: a section deselected, another unticked.
  list->item(1)->setSelected(false);
  list->item(2)->setCheckState(Qt::Unchecked);
  form->cancelButton->click();
  form->waitForResults();
  EXPECT_EQ(state(), before) << "every section as before the run";
  EXPECT_TRUE(list->isEnabled());
  EXPECT_TRUE(load->isEnabled());

  // The first run of a window without a record, stopped: the new record stays for Recompute.
  auto* fresh = findorcreateform<TkitForm>(main);
  ASSERT_EQ(fresh->samples(), nullptr);
  main->selectrange(3, 5, 7, 6);
  TcolumnsP read = nullptr;
  ASSERT_TRUE(mainForm->getcolumns(read));
  fresh->holdcolumns(read);
  ASSERT_TRUE(fresh->runtask([](TaskContext& ctx) -> TaskRunner::Publisher {
    while (!ctx.cancelled()) QThread::msleep(1);
    return [] {};
  }));
  fresh->canceltask();
  fresh->waitForResults();
  EXPECT_EQ(fresh->samples(), read);
}

// A window that lays itself out on its own keeps working: the unused Layout1 stays out of sight
// and Print takes the whole window.
class TownLayoutForm : public AnalysisForm {
public:
  explicit TownLayoutForm(QWidget* owner) : AnalysisForm(owner)
  {
    auto* lay = new QVBoxLayout(this);
    content = new QPushButton(QStringLiteral("content"), this);
    lay->addWidget(content);
  }
  QPushButton* content;
};

TEST_F(WindowBase, AWindowWithItsOwnLayoutHidesTheUnusedLayout1)
{
  auto* form = findorcreateform<TownLayoutForm>(main);
  form->show();
  EXPECT_TRUE(form->Layout1->isHidden());
  EXPECT_EQ(form->layout()->indexOf(form->content), 0);
  form->printButtonClick();
  ASSERT_EQ(scripted().printed.size(), 1u);
  EXPECT_EQ(scripted().printed[0].size(), form->grab().size());

  auto* kit = findorcreateform<TkitForm>(main);
  kit->show();
  EXPECT_FALSE(kit->Layout1->isHidden());
  EXPECT_EQ(kit->layout()->indexOf(kit->Layout1), 0);
}

TEST_F(WindowBase, AWindowFreedWhileItsTaskRunsCancelsItAndNothingIsPublished)
{
  auto* form = findorcreateform<TkitForm>(main);
  bool published = false;
  ASSERT_TRUE(form->runtask([&published](TaskContext& ctx) -> TaskRunner::Publisher {
    while (!ctx.cancelled()) QThread::msleep(1);
    return [&published] { published = true; };
  }));
  delete form; // the owner going away frees its windows
  QCoreApplication::processEvents();
  EXPECT_FALSE(published);
}

// A task no worker has taken yet (every thread of the pool busy) is not run by whoever waits for
// it: waiting for the results leaves it to a worker, and a window freed with it stopped frees
// without running it.
TEST_F(WindowBase, WaitingForATaskNoWorkerHasTakenLeavesItToTheWorkers)
{
  QThreadPool* pool = QThreadPool::globalInstance();
  // Shared with the pool's threads, which the sanitizer sees end only through Qt.
  static std::atomic<bool> release{false};
  static std::atomic<int> holding{0};
  const auto occupy = [pool] {
    pool->waitForDone();
    release = false;
    holding = 0;
    for (int k = 0; k < pool->maxThreadCount(); ++k)
      pool->start([] {
        ++holding;
        while (!release) QThread::msleep(1);
      });
    while (holding < pool->maxThreadCount()) QThread::msleep(1);
  };

  occupy();
  auto* form = findorcreateform<TkitForm>(main);
  static std::atomic<QThread*> ranon;
  ranon = nullptr;
  ASSERT_TRUE(form->runtask([](TaskContext&) -> TaskRunner::Publisher {
    ranon = QThread::currentThread();
    return [] {};
  }));
  QTimer::singleShot(20, [] { release = true; });
  form->waitForResults();
  EXPECT_NE(ranon.load(), nullptr);
  EXPECT_NE(ranon.load(), QCoreApplication::instance()->thread());

  occupy();
  static std::atomic<bool> ran;
  ran = false;
  ASSERT_TRUE(form->runtask([](TaskContext&) -> TaskRunner::Publisher {
    ran = true;
    return [] {};
  }));
  std::thread later([] {
    QThread::msleep(20);
    release = true;
  });
  delete form;
  later.join();
  pool->waitForDone();
  EXPECT_FALSE(ran);
}

class TgraphKitForm : public AnalysisForm {
public:
  explicit TgraphKitForm(QWidget* owner) : AnalysisForm(owner)
  {
    auto* lay = new QVBoxLayout(Layout1);
    PaintBox1 = new GraphView(Layout1);
    PaintBox1->setFixedSize(120, 90);
    lay->addWidget(PaintBox1);
    setmainview(PaintBox1);
    watchgraph(PaintBox1);
  }
  GraphView* PaintBox1;
};

TEST_F(WindowBase, CopyOfAGraphIsItsBitmapAndGraphSettingsGoThroughTheHook)
{
  auto* form = findorcreateform<TgraphKitForm>(main);
  form->show();
  form->PaintBox1->redraw();
  form->copyButtonClick();
  EXPECT_EQ(QApplication::clipboard()->image().size(), form->PaintBox1->graph()->bitmap.size());

  form->graphsettingsButtonClick(); // no preferences dialog yet: nothing happens
  std::vector<GraphView*> asked;
  AnalysisForm::setGraphSettingsHook([&](QWidget* owner, GraphView* view) {
    EXPECT_EQ(owner, form);
    asked.push_back(view);
  });
  form->graphsettingsButtonClick();
  emit form->PaintBox1->preferencesRequested(); // the graph's own request
  AnalysisForm::setGraphSettingsHook(nullptr);
  EXPECT_EQ(asked, (std::vector<GraphView*>{form->PaintBox1, form->PaintBox1}));
}

// A window whose start button computes on the UI thread what the test gives it (it may throw),
// with a report that says "Computing ..." until results arrive.
class TedgeForm : public AnalysisForm {
public:
  explicit TedgeForm(QWidget* owner) : AnalysisForm(owner)
  {
    auto* lay = new QVBoxLayout(Layout1);
    report = addmainreport(lay, "report");
    report->setReport(QStringLiteral("Computing ..."));
    QHBoxLayout* bottom = addbuttonrow(lay, CloseBtn | CopyBtn);
    Button1 = new QPushButton(QStringLiteral("Compute"), Layout1);
    bottom->addWidget(Button1);
    addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
    addstartbutton(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { compute(); });
  }
  void compute()
  {
    RunGuard guard(this);
    if (!guard) return;
    BusyScope busy(this);
    ++runs;
    if (work) work();
    report->setReport(QStringLiteral("Results"));
  }
  using AnalysisForm::runtask;
  ReportView* report;
  QPushButton* Button1;
  std::function<void()> work;
  int runs = 0;
};

void waitidle(AnalysisForm* form)
{
  while (form->busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
}

// However a computation ends without results (refused, failed, stopped), no report of its window
// goes on saying it is computing; one that publishes shows its results, and a window still
// computing keeps its "Computing ...".
TEST_F(WindowBase, AComputationEndedWithoutResultsLeavesNoReportSayingComputing)
{
  struct Case {
    const char* name;
    std::function<void(TedgeForm*)> run;
    QStringList messages;
    const char* report;
  } cases[] = {
      {"refused on the UI thread",
       [](TedgeForm* f) { runcommand([f] { f->show(); dialogs().error(QStringLiteral("At least two rows required")); }); },
       {"At least two rows required"}, ""},
      {"a task that runs out of memory",
       [](TedgeForm* f) {
         runcommand([f] { f->runtask([](TaskContext&) -> TaskRunner::Publisher { throw std::bad_alloc(); }); });
         waitidle(f);
       },
       {"Out of memory"}, ""},
      {"a task whose results fail to show",
       [](TedgeForm* f) {
         f->runtask([](TaskContext&) -> TaskRunner::Publisher {
           return [] { throw std::runtime_error("Error in betacf"); };
         });
         waitidle(f);
       },
       {"Error in betacf"}, ""},
      {"a task stopped",
       [](TedgeForm* f) {
         f->runtask([](TaskContext& ctx) -> TaskRunner::Publisher {
           while (!ctx.cancelled()) QThread::msleep(1);
           return [] {};
         });
         runcommand([] {});
         EXPECT_EQ(f->report->report(), QStringLiteral("Computing ...")) << "still computing";
         f->cancelButton->click();
         waitidle(f);
       },
       {}, "Cancelled"},
      {"a task that publishes",
       [](TedgeForm* form) {
         form->runtask([form](TaskContext&) -> TaskRunner::Publisher {
           return [form] { form->report->setReport(QStringLiteral("Results")); };
         });
         waitidle(form);
       },
       {}, "Results"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted().clear();
    auto* form = new TedgeForm(main);
    c.run(form);
    EXPECT_EQ(scripted().messageTexts(), c.messages);
    EXPECT_EQ(form->report->report(), QString::fromLatin1(c.report));
    EXPECT_FALSE(form->busy());
    EXPECT_TRUE(form->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A "Cancelled" left by a stopped run gives way to the placeholder while the next run goes on;
// that run's end decides what the report says: "Cancelled" again after a stop, what it said before
// after a refusal, and its results.
TEST_F(WindowBase, AReportSaysCancelledOnlyAfterTheRunThatWasStopped)
{
  auto* form = new TedgeForm(main);
  std::atomic<bool> release{false};
  auto start = [&](std::function<TaskRunner::Publisher(TaskContext&)> end) {
    release = false;
    ASSERT_TRUE(form->runtask([&release, end](TaskContext& ctx) -> TaskRunner::Publisher {
      while (!release && !ctx.cancelled()) QThread::msleep(1);
      if (ctx.cancelled()) return {};
      return end(ctx);
    }));
  };
  auto finish = [&] {
    release = true;
    waitidle(form);
  };
  const auto results = [form](TaskContext&) -> TaskRunner::Publisher {
    return [form] { form->report->setReport(QStringLiteral("Results")); };
  };
  for (int stops = 0; stops < 2; ++stops) {
    start(results);
    EXPECT_EQ(form->report->report(), QStringLiteral("Computing ...")) << "run " << stops + 1;
    form->cancelButton->click();
    waitidle(form);
    EXPECT_EQ(form->report->report(), QStringLiteral("Cancelled"));
  }
  start([](TaskContext& ctx) { return ctx.refuse(QStringLiteral("At least two rows required")); });
  EXPECT_EQ(form->report->report(), QStringLiteral("Computing ..."));
  finish();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least two rows required"});
  EXPECT_EQ(form->report->report(), QStringLiteral("Cancelled"));
  start(results);
  EXPECT_EQ(form->report->report(), QStringLiteral("Computing ..."));
  finish();
  EXPECT_EQ(form->report->report(), QStringLiteral("Results"));
  EXPECT_TRUE(form->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An exception thrown on the UI thread by a computation, whichever way it was started (a menu
// command, a click or a timer delivered by the application), ends that command with one message:
// the window is idle and works again, the sheet and the other windows are as they were.
TEST_F(WindowBase, AnExceptionOnTheUIThreadEndsItsCommandNotTheProgram)
{
  struct Thrown {
    const char* name;
    std::function<void()> raise;
    const char* message;
  } thrown[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory"},
      {"a container too large", [] { throw std::length_error("vector::reserve"); }, "Out of memory"},
      {"a numerical library's error", [] { throw std::domain_error("Error in betacf"); }, "Error in betacf"},
      {"something else", [] { throw 7; }, "The computation failed"},
  };
  auto click = [](QWidget* button) {
    const QPointF at = QRectF(button->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(button, &event);
    }
  };
  const char* routes[] = {"menu", "click", "timer"};
  auto* other = findorcreateform<TkitForm>(main);
  other->show();
  other->report->setReport(QStringLiteral("<b>Other:</b><ind x=100>1"));
  const QString sheet = sheettext();
  for (const Thrown& t : thrown)
    for (const char* route : routes) {
      SCOPED_TRACE(std::string(t.name) + ", " + route);
      scripted().clear();
      auto* form = findorcreateform<TedgeForm>(main);
      form->show();
      QCoreApplication::processEvents();
      form->work = t.raise;
      const std::string how = route;
      if (how == "menu") {
        EXPECT_FALSE(runcommand([form] { form->compute(); }));
      } else if (how == "click") {
        click(form->Button1);
      } else {
        QTimer::singleShot(0, form, [form] { form->compute(); });
        QCoreApplication::processEvents();
      }
      EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(t.message)});
      EXPECT_EQ(form->runs, 1);
      EXPECT_FALSE(form->busy());
      EXPECT_TRUE(form->Button1->isEnabled());
      EXPECT_EQ(form->report->report(), QString()) << "no longer says it is computing";
      EXPECT_EQ(sheettext(), sheet);
      EXPECT_EQ(other->report->report(), QStringLiteral("<b>Other:</b><ind x=100>1"));
      // The program goes on: the same button computes once nothing throws.
      form->work = nullptr;
      click(form->Button1);
      EXPECT_EQ(form->runs, 2);
      EXPECT_EQ(form->report->report(), QStringLiteral("Results"));
      EXPECT_TRUE(form->close());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
