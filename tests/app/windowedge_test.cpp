// The windows' edge through the menu: a window that shows itself before its computation can
// refuse, fail or be stopped says no "Computing ..." afterwards; a computation on the UI thread
// that throws ends its command with one message and leaves the sheet and the other windows as
// they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <functional>
#include <new>
#include <stdexcept>

#include "ScriptedDialogs.h"
#include "analyses/anova/anovaForm.h"
#include "analyses/clustering/anosimForm.h"
#include "analyses/clustering/permanovaForm.h"
#include "analyses/clustering/twowayanosimForm.h"
#include "analyses/regression/linmodForm.h"
#include "analyses/univariate/twosampleForm.h"
#include "analyses/univariate/twosamplepairedForm.h"
#include "mainwindowtest.h"
#include "numerics/hooks.h"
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

// A computation that throws from its middle: the event pump of the linear regression's bootstrap
// raises what the case says. Opened from the menu the window stays closed; changed by a click on
// its method the window keeps what it showed; either way one message, and the sheet and the
// several-sample window opened before are untouched.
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
    setPumpHook(t.raise);
    choose("MenuItemLinmod");
    installLibraryHooks();
    auto* linmod = findorcreateform<TlinmodForm>(main);
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(t.message)});
    EXPECT_FALSE(linmod->busy());
    EXPECT_FALSE(linmod->isVisible());
    EXPECT_EQ(sheettext(), sheet);
    EXPECT_EQ(showing(anova), before);

    // The same window computes once nothing throws; then a click on another method throws.
    scripted().clear();
    choose("MenuItemLinmod");
    ASSERT_TRUE(linmod->isVisible());
    QApplication::processEvents();
    const QString shown = linmod->stat_HTMLText->report();
    EXPECT_TRUE(shown.contains("Slope")) << shown.toStdString();
    setPumpHook(t.raise);
    click(linmod->RMAButton);
    installLibraryHooks();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(t.message)});
    EXPECT_FALSE(linmod->busy());
    EXPECT_EQ(linmod->stat_HTMLText->report(), shown);
    EXPECT_EQ(sheettext(), sheet);
    EXPECT_EQ(showing(anova), before);
    // And goes on: the next click computes.
    scripted().clear();
    click(linmod->MAButton);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    EXPECT_TRUE(linmod->stat_HTMLText->report().startsWith("<b>MA regression")) << linmod->stat_HTMLText->report().toStdString();
    EXPECT_TRUE(linmod->close());
    QApplication::processEvents();
  }
}

} // namespace
