// The windows' edge through the menu: a window that shows itself before its computation can
// refuse, fail or be stopped says no "Computing ..." afterwards; a computation on the UI thread
// that throws ends its command with one message and leaves the sheet, its history and the other
// windows as they were, and the window's controls at the settings of the results it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableView>
#include <functional>
#include <new>
#include <stdexcept>

#include "ScriptedDialogs.h"
#include "analyses/anova/anovaForm.h"
#include "analyses/clustering/anosimForm.h"
#include "analyses/clustering/permanovaForm.h"
#include "analyses/clustering/similarityForm.h"
#include "analyses/clustering/twowayanosimForm.h"
#include "analyses/regression/linmodForm.h"
#include "analyses/univariate/twosampleForm.h"
#include "analyses/univariate/twosamplepairedForm.h"
#include "failingallocation.h"
#include "mainwindowtest.h"
#include "numerics/hooks.h"
#include "numerics/mixeddistance.h"
#include "scratchfiles.h"
#include "widgets/ReportView.h"
#include "workbench/dialogs.h"

namespace {

class WindowEdge : public MainWindowTest {
public:
  using MainWindowTest::column;
  TmainForm* sheetwindow() const { return main; }
  void groups(int c, const QString& name, const QStringList& labels)
  {
    main->sheet.setcell(1, c, QStringLiteral("Group"));
    column(c, name, labels);
  }
};

// Two groups of two rows in column 4, values in 5 and 6 (rows 3..6); two factors crossed with
// two rows per cell in columns 4 and 5, values in 6 (rows 3..10).
void onefactor(WindowEdge& t, const QStringList& x, const QStringList& y = {"2", "7", "1", "8"})
{
  t.groups(4, "g", {"a", "a", "b", "b"});
  t.column(5, "x", x);
  t.column(6, "y", y);
  t.sheetwindow()->selectrange(3, 4, 6, 6);
}
void twofactors(WindowEdge& t)
{
  t.groups(4, "A", {"a", "a", "a", "a", "b", "b", "b", "b"});
  t.groups(5, "B", {"p", "p", "q", "q", "p", "p", "q", "q"});
  t.column(6, "x", {"1", "4", "2", "7", "3", "9", "5", "6"});
  t.sheetwindow()->selectrange(3, 4, 10, 6);
}
void twosamples(WindowEdge& t)
{
  t.column(4, "before", {"1.2", "3.4", "2.2", "5.1", "4.4", "3.9"});
  t.column(5, "after", {"2.5", "3.1", "4.8", "6.0", "4.1", "5.5"});
  t.sheetwindow()->selectcolumns({4, 5});
}

template <class T>
AnalysisForm* opened(TmainForm* m)
{
  return findorcreateform<T>(m);
}

void badcount(AnalysisForm* f) { f->findChild<QLineEdit*>(QStringLiteral("NEdit"))->setText(QStringLiteral("abc")); }
void stop(AnalysisForm* f)
{
  f->canceltask();
  f->waitForResults();
}

struct Ended {
  const char* name;
  std::function<void(WindowEdge&)> sheet;
  std::function<AnalysisForm*(TmainForm*)> window; // finds or creates it before the command
  const char* item;
  std::function<void(AnalysisForm*)> before; // on the window, before the command
  std::function<void(AnalysisForm*)> after;  // right after the command
  QStringList messages;
  const char* view;
  const char* report; // what the view shows at the end
};

const Ended ended[] = {
    {"one-way PERMANOVA, no spread within the groups", [](WindowEdge& t) { onefactor(t, {"1", "1", "3", "3"}, {"2", "2", "8", "8"}); },
     opened<TpermanovaForm>, "MenuItemOnePermanova", nullptr, nullptr, {"Zero within-group sum of squares"}, "HTMLText1", ""},
    {"one-way PERMANOVA, a count that is no number", [](WindowEdge& t) { onefactor(t, {"1", "2", "3", "5"}); },
     opened<TpermanovaForm>, "MenuItemOnePermanova", badcount, nullptr, {"'abc' is not a valid integer value"}, "HTMLText1", ""},
    {"two-way PERMANOVA, a count that is no number", twofactors, opened<TtwowaypermanovaForm>, "MenuItemTwoPermanova",
     badcount, nullptr, {"'abc' is not a valid integer value"}, "HTMLText1", ""},
    {"one-way ANOSIM, a count that is no number", [](WindowEdge& t) { onefactor(t, {"1", "2", "3", "5"}); },
     opened<TanosimForm>, "MenuItemOneANOSIM", badcount, nullptr, {"'abc' is not a valid integer value"}, "HTMLText1", ""},
    {"two-way ANOSIM, a count that is no number", twofactors, opened<TtwowayanosimForm>, "MenuItemTwoANOSIM", badcount,
     nullptr, {"'abc' is not a valid integer value"}, "HTMLText1", ""},
    {"two-sample tests, stopped", twosamples, opened<TtwosampleForm>, "MenuItemTwosample", nullptr, stop, {}, "t_HTMLText",
     "Cancelled"},
    {"two-sample paired tests, stopped", twosamples, opened<TtwosamplepairedForm>, "MenuItemTwosamplepaired", nullptr, stop,
     {}, "HTMLText1", "Cancelled"},
};

TEST_F(WindowEdge, NoReportSaysComputingAfterARefusalAFailureOrAStop)
{
  for (const Ended& c : ended) {
    SCOPED_TRACE(c.name);
    scripted().clear();
    main->initializeGrid();
    c.sheet(*this);
    AnalysisForm* form = c.window(main);
    if (c.before) c.before(form);
    choose(c.item);
    if (c.after) c.after(form);
    form->waitForResults();
    QApplication::processEvents();
    EXPECT_EQ(scripted().messageTexts(), c.messages);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->busy());
    for (const ReportView* v : form->findChildren<ReportView*>()) EXPECT_FALSE(v->awaitsresults()) << v->objectName().toStdString();
    auto* view = form->findChild<ReportView*>(QString::fromLatin1(c.view));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->report(), QString::fromLatin1(c.report));
    EXPECT_TRUE(form->close());
    QApplication::processEvents();
  }
}

// A computation that throws from its middle: the linear regression's task raises what the case
// says at its first progress report. Opened from the menu the window shows no results; changed by
// a click on its method the window keeps what it showed; either way one message, and the sheet
// and the several-sample window opened before are untouched.
TEST_F(WindowEdge, AnExceptionInAComputationEndsOnlyItsCommand)
{
  struct Thrown {
    const char* name;
    std::function<void()> raise;
    const char* message;
  } thrown[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory"},
      {"a numerical library's error", [] { throw std::domain_error("Error in betacf"); }, "Error in betacf"},
  };
  groups(4, "g", {"a", "a", "a", "b", "b", "b", "c", "c", "c"});
  column(5, "x", {"1", "2", "3", "4", "5", "6", "7", "8", "10"});
  column(6, "y", {"2.1", "3.9", "6.2", "8.1", "9.7", "12.2", "14.1", "15.8", "20.5"});
  main->selectrange(3, 4, 11, 5);
  auto* anova = menudone<TANOVAForm>("MenuItemANOVA");
  QApplication::processEvents();
  ASSERT_TRUE(anova->isVisible());
  const QString before = showing(anova);
  const QString sheet = sheettext();
  auto click = [](QWidget* button) {
    const QPointF at(4, button->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(button, &event);
    }
  };
  for (const Thrown& t : thrown) {
    SCOPED_TRACE(t.name);
    // From the menu.
    scripted().clear();
    main->selectcolumns({5, 6});
    TaskRunner::setprogressprobe([&](TaskRunner*, int) { t.raise(); });
    choose("MenuItemLinmod");
    auto* linmod = findorcreateform<TlinmodForm>(main);
    linmod->waitForResults();
    QApplication::processEvents();
    TaskRunner::setprogressprobe({});
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(t.message)});
    EXPECT_FALSE(linmod->busy());
    EXPECT_EQ(linmod->results().numreg, 0);
    EXPECT_TRUE(linmod->stat_HTMLText->report().isEmpty()) << linmod->stat_HTMLText->report().toStdString();
    EXPECT_EQ(sheettext(), sheet);
    EXPECT_EQ(showing(anova), before);

    // The same window computes once nothing throws; then a click on another method throws.
    scripted().clear();
    choose("MenuItemLinmod");
    linmod->waitForResults();
    ASSERT_TRUE(linmod->isVisible());
    QApplication::processEvents();
    const QString shown = linmod->stat_HTMLText->report();
    EXPECT_TRUE(shown.contains("Slope")) << shown.toStdString();
    const QString everything = showing(linmod);
    const QString slope = linmod->slopeLabel->text();
    TaskRunner::setprogressprobe([&](TaskRunner*, int) { t.raise(); });
    click(linmod->RMAButton);
    linmod->waitForResults();
    QApplication::processEvents();
    TaskRunner::setprogressprobe({});
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(t.message)});
    EXPECT_FALSE(linmod->busy());
    EXPECT_EQ(linmod->stat_HTMLText->report(), shown);
    EXPECT_EQ(showing(linmod), everything);
    EXPECT_EQ(linmod->slopeLabel->text(), slope);
    // The method shown is the one checked, as after Cancel.
    EXPECT_TRUE(linmod->OLSButton->isChecked());
    EXPECT_FALSE(linmod->RMAButton->isChecked());
    EXPECT_TRUE(linmod->confidenceCheck->isEnabled());
    EXPECT_FALSE(linmod->ProgressBar1->isVisible());
    EXPECT_EQ(sheettext(), sheet);
    EXPECT_EQ(showing(anova), before);
    // And goes on: the next click computes.
    scripted().clear();
    click(linmod->MAButton);
    linmod->waitForResults();
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    EXPECT_TRUE(linmod->MAButton->isChecked());
    EXPECT_TRUE(linmod->stat_HTMLText->report().startsWith("<b>MA regression")) << linmod->stat_HTMLText->report().toStdString();
    EXPECT_TRUE(linmod->close());
    QApplication::processEvents();
  }
}

// A window whose index list recomputes in a task: a choice that throws before its task starts
// (the mixed measures' own dialog running out of memory) puts the list back on the measure of the
// matrix shown, and the next choice computes.
TEST_F(WindowEdge, AChoiceThatFailsGoesBackToTheResultsShown)
{
  column(4, "a", {"1", "2", "4", "7"});
  column(5, "b", {"3", "1", "0", "2"});
  main->selectrange(3, 4, 6, 5);
  auto* form = menudone<TsimilarityForm>("MenuItemSimilarity");
  QApplication::processEvents();
  ASSERT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(";").toStdString();
  QComboBox* list = form->corrCombo;
  const int shownindex = list->currentIndex();
  const QString shown = showing(form);
  const int mixed = list->findText(QStringLiteral("Mixed"));
  ASSERT_GE(mixed, 0);
  ASSERT_NE(mixed, shownindex);
  auto choosemeasure = [&](int index) {
    // As a queued call, which the program delivers at the window edge like any event.
    QMetaObject::invokeMethod(list, "setCurrentIndex", Qt::QueuedConnection, Q_ARG(int, index));
    QApplication::processEvents();
    form->waitForResults();
    QApplication::processEvents();
  };
  setChooseMixedMeasuresHook([](const std::vector<std::string>&, void*, int&, int&, int&, int&) { throw std::bad_alloc(); });
  choosemeasure(mixed);
  setChooseMixedMeasuresHook(nullptr);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Out of memory"});
  EXPECT_FALSE(form->busy());
  EXPECT_EQ(list->currentIndex(), shownindex);
  EXPECT_EQ(showing(form), shown);
  // The next choice computes and is the one shown.
  scripted().clear();
  const int other = shownindex == 0 ? 1 : 0;
  choosemeasure(other);
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(";").toStdString();
  EXPECT_EQ(list->currentIndex(), other);
  EXPECT_NE(showing(form), shown);
}

// Changes of the sheet through the menu and the keys while memory runs out: every allocation of
// the sheet's cells that a change makes fails in turn. Each failure shows one message and leaves
// the sheet, what its view shows and its history as they were; then the change runs, and typing,
// Undo and Redo go on.
class SheetAtTheEdge : public MainWindowTest, protected ScratchFiles {
public:
  using MainWindowTest::choose;
  using MainWindowTest::main;

protected:
  SheetAtTheEdge() : MainWindowTest(true) {}

  QTableView* grid() const { return main->MainGrid; }
  // What the user meets: the cells, the view's rows and columns, the caption and the history.
  std::string seen() const
  {
    const UndoStore& u = main->workbook.undostore;
    QString s = sheettext();
    s += QStringLiteral("\nview %1 x %2 caption %3 path %4 states %5 at %6 recording %7")
             .arg(grid()->verticalHeader()->count())
             .arg(grid()->horizontalHeader()->count())
             .arg(main->windowTitle(), main->PathName)
             .arg(u.undostatelist.size())
             .arg(u.undopt)
             .arg(u.doundo);
    return s.toStdString();
  }
public:
  // Types `text` into grid cell (r, c) as the user does, ending with Return.
  void type(int r, int c, const QString& text)
  {
    main->selectrange(r, c, r, c);
    grid()->setFocus();
    QWidget* target = grid();
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &press);
      target = grid()->viewport()->findChild<QLineEdit*>();
      ASSERT_NE(target, nullptr) << "typing opens the cell's editor";
    }
    QKeyEvent done(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &done);
    QApplication::processEvents();
  }
};

TEST_F(SheetAtTheEdge, AChangeThatRunsOutOfMemoryChangesNothing)
{
  column(4, "x", {"1", "2", "3", "4"});
  column(5, "y", {"5", "3", "8", "6"});
  main->undosave(false);
  type(7, 5, "9");
  ASSERT_EQ(main->sheet.cell(7, 5), "9");
  const QString file = path(QStringLiteral("saved.dat"));
  ASSERT_EQ(main->writeQarn(file), 0);
  type(3, 6, "z");   // so that the file differs from the sheet
  struct Case {
    const char* name;
    std::function<void(SheetAtTheEdge&)> before;   // once, outside the failures
    std::function<void(SheetAtTheEdge&)> change;
  };
  auto item = [](const char* name, QStringList answers = {}, bool confirm = false) {
    return [name, answers, confirm](SheetAtTheEdge& t) {
      scripted().inputAnswers.assign(answers.begin(), answers.end());
      if (confirm) scripted().confirmAnswers = {true};
      t.choose(name);
    };
  };
  const Case cases[] = {
      {"Transpose", nullptr, item("MenuItemTranspose")},
      {"Sort descending", [](SheetAtTheEdge& t) { t.main->selectcolumns({5}); }, item("MenuItemSortdesc")},
      {"Insert more rows", [](SheetAtTheEdge& t) { t.main->selectrange(4, 4, 4, 4); }, item("MenuItemInsertrows", {"2"})},
      {"Remove", [](SheetAtTheEdge& t) { t.main->selectrows({4, 5}); }, item("MenuItemRemove")},
      {"Fill", [](SheetAtTheEdge& t) { t.main->selectrange(3, 4, 5, 5); }, item("MenuItemFill", {"0"})},
      {"Paste at the far corner",
       [](SheetAtTheEdge& t) {
         QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4"));
         t.main->selectrange(101, 29, 101, 29);
       },
       item("MenuItemPaste")},
      {"Log", [](SheetAtTheEdge& t) { t.main->selectcolumns({4, 5}); }, item("MenuItemLogtrans")},
      {"Undo", nullptr, item("undoMenuItem")},
      {"Redo", [](SheetAtTheEdge& t) { t.choose("undoMenuItem"); }, item("redoMenuItem")},
      {"New", nullptr, item("MenuNew", {}, true)},
      {"Open", nullptr,
       [file](SheetAtTheEdge& t) {
         scripted().fileNames = {file};
         scripted().confirmAnswers = {true};
         t.choose("MenuOpen");
       }},
      {"Typing", nullptr, [](SheetAtTheEdge& t) { t.type(6, 4, "12345"); }},
  };
  const QString start = sheettext();
  const int startpt = main->workbook.undostore.undopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each from the sheet as it was: the changes before undone (an undo typed over is typed again).
    while (main->workbook.undostore.undopt > startpt) main->undo();
    if (sheettext() != start) type(3, 6, "z");
    main->selectrange(3, 4, 3, 4);
    ASSERT_EQ(sheettext(), start);
    ASSERT_EQ(main->workbook.undostore.undopt, startpt);
    scripted().clear();
    if (c.before) c.before(*this);
    scripted().clear();
    const std::string before = seen();
    const int failures = faileachallocation([&] { c.change(*this); },
                                            [&](int n) {
                                              EXPECT_EQ(scripted().messageTexts(), QStringList{"Out of memory"}) << n;
                                              scripted().clear();
                                              ASSERT_EQ(seen(), before) << "allocation " << n;
                                            });
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(";").toStdString();
    EXPECT_NE(seen(), before) << "the change is made";
    EXPECT_EQ(grid()->verticalHeader()->count(), main->sheet.rowcount() - 1);
    EXPECT_EQ(grid()->horizontalHeader()->count(), main->sheet.colcount() - 1);
    // Typing, Undo and Redo go on.
    const QString was = main->sheet.cell(3, 4);
    type(3, 4, "t");
    EXPECT_EQ(main->sheet.cell(3, 4), "t");
    EXPECT_EQ(grid()->model()->data(main->sheet.cellindex(3, 4)).toString(), "t");
    choose("undoMenuItem");
    EXPECT_EQ(main->sheet.cell(3, 4), was);
    choose("redoMenuItem");
    EXPECT_EQ(main->sheet.cell(3, 4), "t");
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(";").toStdString();
    // Back to the start: the typed cell and the change undone.
    choose("undoMenuItem");
  }
}

} // namespace
