// The windows whose computations run for seconds to minutes on large sheets compute in a background
// task: each, stopped with Cancel in the middle of its task, ends the task at its next step and
// shows what it showed before, with the sheet unchanged, and its controls describe what it shows.
// A small sheet has steps enough.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>

#include "ScriptedDialogs.h"
#include "analyses/anova/anovaForm.h"
#include "analyses/clustering/anosimForm.h"
#include "analyses/clustering/clusterForm.h"
#include "analyses/clustering/genestatForm.h"
#include "analyses/clustering/mantelForm.h"
#include "analyses/clustering/neighjoinForm.h"
#include "analyses/clustering/permanovaForm.h"
#include "analyses/clustering/similarityForm.h"
#include "analyses/clustering/twowayanosimForm.h"
#include "analyses/diversity/divfamilyForm.h"
#include "analyses/diversity/rarefactForm.h"
#include "analyses/ordination/nmdsForm.h"
#include "analyses/ordination/pcoForm.h"
#include "analyses/outlines/hangleForm.h"
#include "analyses/spatial/quadratcountForm.h"
#include "analyses/timeseries/autoassocForm.h"
#include "analyses/timeseries/mantelcorrForm.h"
#include "analyses/timeseries/markovForm.h"
#include "analyses/univariate/normalityForm.h"
#include "analyses/univariate/twosampleForm.h"
#include "mainwindowtest.h"
#include "numerics/hotloops.h"
#include "plots/networkForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

// 60 rows of 16 columns: whole numbers 1..9, or points around a circle for the outlines.
class CancelledTasks : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    std::mt19937 random(3);
    for (int c = 4; c < 20; ++c) main->sheet.setcell(2, c, QStringLiteral("c%1").arg(c));
    for (int r = 3; r < 63; ++r)
      for (int c = 4; c < 20; ++c) main->sheet.setcell(r, c, QString::number(1 + random() % 9));
    // Two threads at most: the steps in flight when Cancel comes stay few.
    setworkerthreads(2);
  }
  void TearDown() override
  {
    setworkerthreads(0);
    MainWindowTest::TearDown();
  }
  // Group columns in place of the first data columns: one of three blocks of 20 rows, and with
  // `crossed` a second of two levels crossed with it (10 rows in each cell); with `single` rows
  // 3..11 hold each combination of three levels of both once.
  void groups(bool crossed, bool single = false)
  {
    DataSheet& s = main->sheet;
    s.setcell(1, 4, QStringLiteral("Group"));
    for (int r = 3; r < 63; ++r) s.setcell(r, 4, QString(QChar('a' + (single ? (r - 3) / 3 : (r - 3) / 20))));
    if (!crossed) return;
    s.setcell(1, 5, QStringLiteral("Group"));
    for (int r = 3; r < 63; ++r) s.setcell(r, 5, QString(QChar('x' + (single ? (r - 3) % 3 : r % 2))));
  }
  void outlines()
  {
    std::mt19937 random(5);
    for (int r = 3; r < 63; ++r)
      for (int k = 0; k < 8; ++k) {
        const double t = 6.283185307179586 * k / 8, rad = 1 + 0.01 * (random() % 50);
        main->sheet.setcell(r, 4 + 2 * k, QString::number(rad * std::cos(t), 'g', 10));
        main->sheet.setcell(r, 5 + 2 * k, QString::number(rad * std::sin(t), 'g', 10));
      }
  }
};

struct Case {
  const char* item;
  int lastcol; // the selection: rows 3..62, columns 4..lastcol
  std::function<AnalysisForm*(TmainForm*)> form;
  bool outlines = false;
};

template <class T>
std::function<AnalysisForm*(TmainForm*)> formof()
{
  return [](TmainForm* m) -> AnalysisForm* { return findorcreateform<T>(m); };
}

TEST_F(CancelledTasks, EachStopsAtItsNextStepAndKeepsWhatWasShown)
{
  const Case cases[] = {
      {"MenuItemNeighbourJoin", 19, formof<TneighjoinForm>()},
      {"MenuItemClassicCluster", 19, formof<TclusterForm>()},
      {"MenuItemMantelcorr", 19, formof<TmantelcorrForm>()},
      {"MenuItemGenetic", 19, formof<TgenestatForm>()},
      {"MenuItemPCoA", 19, formof<TpcoForm>()},
      {"MenuItemQuadratcount", 4, formof<TquadratcountForm>()},
      {"MenuItemRarefact", 19, formof<TrarefactForm>()},
      {"MenuItemSimilarity", 19, formof<TsimilarityForm>()},
      {"MenuItemMarkov", 7, formof<TmarkovForm>()},
      {"MenuItemNetwork", 19, formof<TnetworkForm>()},
      {"MenuItemHangle2", 19, formof<ThangleForm>(), true}, // last: it writes outlines into the sheet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    if (c.outlines) outlines();
    main->selectrange(3, 4, 62, c.lastcol);
    AnalysisForm* form = c.form(main);
    choose(c.item);
    form->waitForResults();
    scripted().clear();
    const QString before = showing(form), sheet = sheettext();
    ASSERT_TRUE(form->isVisible());

    const Stop stop = cancelatfirststep(form, [&] { choose(c.item); });
    EXPECT_TRUE(stop.reached) << "the task reports its progress";
    EXPECT_EQ(stop.reportsafter, 0) << "no step after the stop";
    EXPECT_LT(stop.lastpercent, 100);
    EXPECT_FALSE(form->busy());
    EXPECT_FALSE(form->cancelButton->isVisible());
    EXPECT_EQ(showing(form), before);
    EXPECT_EQ(sheettext(), sheet);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    EXPECT_TRUE(form->close());
  }
}

// A stop once the task has reported `atleast` percent: the task waits there while Cancel is
// clicked. True when that point was reached.
bool cancelat(AnalysisForm* form, int atleast, const std::function<void()>& start)
{
  std::atomic<bool> reached{false}, clicked{false};
  TaskRunner::setprogressprobe([&](TaskRunner*, int percent) {
    if (percent >= atleast && !reached.exchange(true))
      while (!clicked) QThread::msleep(1);
  });
  start();
  while (!reached && form->busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  if (reached) form->cancelButton->click();
  clicked = true;
  form->waitForResults();
  TaskRunner::setprogressprobe({});
  return reached;
}

// A control that recomputes, changed and its computation cancelled at once: the control shows the
// setting of the results on screen again, and is free once more.
TEST_F(CancelledTasks, ControlsGoBackToTheSettingsOfTheResultsShown)
{
  struct Control {
    const char* item;
    int lastrow, lastcol;
    std::function<AnalysisForm*(TmainForm*)> form;
    const char* name;
    bool outlines = false;
  };
  const Control cases[] = {
      {"MenuItemMantelcorr", 62, 19, formof<TmantelcorrForm>(), "corrCombo"},
      {"MenuItemSimilarity", 62, 19, formof<TsimilarityForm>(), "corrCombo"},
      {"MenuItemClassicCluster", 62, 19, formof<TclusterForm>(), "corrCombo"},
      {"MenuItemClassicCluster", 62, 19, formof<TclusterForm>(), "twowayCheck"},
      {"MenuItemNetwork", 62, 19, formof<TnetworkForm>(), "algoCombo"},
      {"MenuItemMarkov", 62, 7, formof<TmarkovForm>(), "embedCheck"},
      {"MenuItemRarefact", 62, 19, formof<TrarefactForm>(), "CheckBox1"},
      {"MenuItemDivfamily", 62, 19, formof<TdivfamilyForm>(), "bootCheck"},
      {"MenuItemAutoassoc", 32, 4, formof<TautoassocForm>(), "norepCheck"},
      {"MenuItemHangle2", 62, 19, formof<ThangleForm>(), "startCombo", true},
  };
  for (const Control& c : cases) {
    SCOPED_TRACE(c.item);
    if (c.outlines) outlines();
    main->selectrange(3, 4, c.lastrow, c.lastcol);
    AnalysisForm* form = c.form(main);
    choose(c.item);
    form->waitForResults();
    ASSERT_TRUE(form->isVisible());
    scripted().clear();
    const QString before = showing(form);
    auto* combo = form->findChild<QComboBox*>(QString::fromLatin1(c.name));
    auto* box = form->findChild<QCheckBox*>(QString::fromLatin1(c.name));
    ASSERT_TRUE(combo || box);
    QWidget* control = combo ? static_cast<QWidget*>(combo) : box;
    ASSERT_TRUE(control->isEnabled());
    const int setting = combo ? combo->currentIndex() : box->isChecked();
    if (combo) combo->setCurrentIndex(setting + 1);
    else box->setChecked(!setting);
    ASSERT_TRUE(form->busy()) << "the change recomputes in a task";
    EXPECT_FALSE(control->isEnabled()) << "and waits while it runs";
    form->cancelButton->click();
    form->waitForResults();
    EXPECT_EQ(combo ? combo->currentIndex() : int(box->isChecked()), setting);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(showing(form), before);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    EXPECT_TRUE(form->close());
  }
}

// Cancelled in its Kruskal-Wallis stage or in its permutation test, the several-sample window shows
// what it showed before: no result of the new samples beside those of the earlier ones.
TEST_F(CancelledTasks, SeveralSampleTestsKeepWhatTheyShowedWhereverStopped)
{
  auto* form = findorcreateform<TANOVAForm>(main);
  main->selectrange(3, 4, 62, 5);
  choose("MenuItemANOVA");
  form->waitForResults();
  const QString before = showing(form);
  for (const auto& [atleast, lastcol] : {std::pair{0, 11}, std::pair{10, 6}}) {
    SCOPED_TRACE(atleast);
    scripted().clear();
    main->selectrange(3, 4, 62, lastcol);
    ASSERT_TRUE(cancelat(form, atleast, [&] { choose("MenuItemANOVA"); }));
    EXPECT_FALSE(form->busy());
    EXPECT_EQ(showing(form), before);
    EXPECT_EQ(form->Grid2->grid().cols(), 3);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
  }
  choose("MenuItemANOVA");
  form->waitForResults();
  EXPECT_FALSE(showing(form).contains(QStringLiteral("Cancelled")));
  EXPECT_EQ(form->Grid2->grid().cols(), 4);
}

// The two-sample window whose first run was stopped says "Cancelled" until the next run starts,
// which shows its placeholder there while it computes.
TEST_F(CancelledTasks, TheNextRunShowsItsOwnPlaceholderWhereAStopSaidCancelled)
{
  main->selectcolumns({4, 5});
  auto* form = findorcreateform<TtwosampleForm>(main);
  ASSERT_TRUE(cancelatfirststep(form, [&] { choose("MenuItemTwosample"); }).reached);
  EXPECT_EQ(form->t_HTMLText->report(), QStringLiteral("Cancelled"));
  form->computeButton->click();
  ASSERT_TRUE(form->busy());
  EXPECT_EQ(form->t_HTMLText->report(), QStringLiteral("Computing ..."));
  form->waitForResults();
  EXPECT_TRUE(form->t_HTMLText->report().startsWith(QStringLiteral("<b>Tests for equal means</b>")));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// The normality tests see a stop after each Monte Carlo replicate. Stopped on new samples or in a
// Recompute, the table keeps the results it showed.
TEST_F(CancelledTasks, NormalityTestsStopInsideTheMonteCarloLoop)
{
  auto* form = findorcreateform<TnormalityForm>(main);
  main->selectrange(3, 4, 62, 5);
  choose("MenuItemNormality");
  form->waitForResults();
  const QString before = showing(form);
  main->selectrange(3, 4, 62, 19);
  const Stop stop = cancelatfirststep(form, [&] { choose("MenuItemNormality"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(stop.reportsafter, 0);
  EXPECT_LT(stop.lastpercent, 1) << "inside the first sample";
  EXPECT_EQ(showing(form), before);
  ASSERT_TRUE(cancelat(form, 50, [&] { choose("MenuItemNormality"); }));
  EXPECT_EQ(showing(form), before);
  EXPECT_EQ(form->normGrid->grid().cols(), 3);
  choose("MenuItemNormality");
  form->waitForResults();
  const QString whole = showing(form);
  EXPECT_EQ(form->normGrid->grid().cols(), 17);
  ASSERT_TRUE(cancelat(form, 50, [&] { form->Button1->click(); }));
  EXPECT_EQ(showing(form), whole);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// The windows of the distance measures with Raup-Crick, the Monte Carlo measure that takes longest:
// the first step of each task comes from inside the measure (0 percent), where a stop ends the
// task before the measure is done, nothing reported after it; the window shows what it showed,
// and the measure list of a window that recomputes on its change names what is shown.
TEST_F(CancelledTasks, DistanceMeasuresStopInTheirMiddle)
{
  enum Layout { Plain, OneGroup, TwoGroups, OneRowPerCell };
  struct Measured {
    const char* item;
    Layout layout;
    std::function<AnalysisForm*(TmainForm*)> form;
    const char* combo;
    const char* button; // the start button; none where a change of the measure recomputes
  };
  const Measured cases[] = {
      {"MenuItemSimilarity", Plain, formof<TsimilarityForm>(), "corrCombo", nullptr},
      {"MenuItemNetwork", Plain, formof<TnetworkForm>(), "corrCombo", nullptr},
      {"MenuItemMantelcorr", Plain, formof<TmantelcorrForm>(), "corrCombo", nullptr},
      {"MenuItemClassicCluster", Plain, formof<TclusterForm>(), "corrCombo", nullptr},
      {"MenuItemNeighbourJoin", Plain, formof<TneighjoinForm>(), "corrCombo", "recomputeButton"},
      {"MenuItemPCoA", Plain, formof<TpcoForm>(), "corrCombo", "recomputeButton"},
      {"MenuItemNMDS", Plain, formof<TnmdsForm>(), "corrCombo", "recomputeButton"},
      {"MenuItemOneANOSIM", OneGroup, formof<TanosimForm>(), "corrCombo", "recomputeButton"},
      {"MenuItemOnePermanova", OneGroup, formof<TpermanovaForm>(), "corrCombo", "recomputeButton"},
      {"MenuItemMantel", OneGroup, formof<TmantelForm>(), "corrCombo1", "recomputeButton"},
      {"MenuItemTwoANOSIM", TwoGroups, formof<TtwowayanosimForm>(), "corrCombo", "recomputeButton"},
      {"MenuItemTwoPermanova", TwoGroups, formof<TtwowaypermanovaForm>(), "corrCombo", "recomputeButton"},
      {"MenuItemtwowayANOSIMnorep", OneRowPerCell, formof<TtwowayanosimNorepForm>(), "corrCombo", "recomputeButton"},
  };
  const int raupcrick = measureCaptions(MeasureList::A).indexOf(QStringLiteral("Raup-Crick"));
  ASSERT_EQ(measureCaptions(MeasureList::B).indexOf(QStringLiteral("Raup-Crick")), raupcrick);
  for (const Measured& c : cases) {
    SCOPED_TRACE(c.item);
    if (c.layout != Plain) groups(c.layout != OneGroup, c.layout == OneRowPerCell);
    main->selectrange(3, 4, c.layout == OneRowPerCell ? 11 : 62, 19);
    AnalysisForm* form = c.form(main);
    choose(c.item);
    form->waitForResults();
    auto* combo = form->findChild<QComboBox*>(QString::fromLatin1(c.combo));
    auto* button = c.button ? form->findChild<QPushButton*>(QString::fromLatin1(c.button)) : nullptr;
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->currentIndex(), 0);
    // A first result of the default measure (the Mantel and NMDS windows wait for their button).
    if (auto* count = form->findChild<QLineEdit*>(QStringLiteral("NEdit"))) count->setText(QStringLiteral("99"));
    if (button) {
      button->click();
      form->waitForResults();
    }
    ASSERT_TRUE(form->isVisible());
    scripted().clear();
    const QString before = showing(form);

    const Stop stop = cancelatfirststep(form, [&] {
      combo->setCurrentIndex(raupcrick);
      if (button) button->click();
    });
    EXPECT_TRUE(stop.reached);
    EXPECT_EQ(stop.lastpercent, 0) << "stopped inside the measure";
    EXPECT_EQ(stop.reportsafter, 0);
    EXPECT_FALSE(form->busy());
    EXPECT_EQ(showing(form), before);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    if (!button || std::string(c.item) == "MenuItemNMDS") {
      EXPECT_EQ(combo->currentIndex(), 0) << "the list names what is shown";
    }
    EXPECT_TRUE(form->close());
  }
}

// While a new matrix is computed the measure list and Copy still belong to the one shown; the new
// one brings its measure with it.
TEST_F(CancelledTasks, TheMeasureListNamesWhatIsShownUntilTheNewResults)
{
  const struct {
    const char* item;
    std::function<AnalysisForm*(TmainForm*)> form;
  } cases[] = {
      {"MenuItemSimilarity", formof<TsimilarityForm>()},
      {"MenuItemMantelcorr", formof<TmantelcorrForm>()},
      {"MenuItemNetwork", formof<TnetworkForm>()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    main->selectrange(3, 4, 62, 19);
    AnalysisForm* form = c.form(main);
    choose(c.item);
    form->waitForResults();
    auto* combo = form->findChild<QComboBox*>(QStringLiteral("corrCombo"));
    ASSERT_TRUE(combo);
    const QString shown = showing(form), copied = form->copytext();
    std::atomic<bool> reached{false}, looked{false};
    TaskRunner::setprogressprobe([&](TaskRunner*, int) {
      if (!reached.exchange(true))
        while (!looked) QThread::msleep(1);
    });
    combo->setCurrentIndex(3); // Manhattan
    while (!reached && form->busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(reached);
    EXPECT_EQ(combo->currentIndex(), 0) << "still Euclidean, as the results shown";
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(showing(form), shown);
    EXPECT_EQ(form->copytext(), copied);
    looked = true;
    form->waitForResults();
    TaskRunner::setprogressprobe({});
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_NE(showing(form), shown);
    EXPECT_TRUE(form->close());
  }
}

// Escape stops a running task as Cancel does.
TEST_F(CancelledTasks, EscapeStopsTheTask)
{
  main->selectrange(3, 4, 62, 19);
  auto* form = menudone<TsimilarityForm>("MenuItemSimilarity");
  const QString before = showing(form);
  std::atomic<bool> reached{false}, pressed{false};
  std::atomic<int> after{0};
  TaskRunner::setprogressprobe([&](TaskRunner*, int) {
    if (pressed) ++after;
    else if (!reached.exchange(true))
      while (!pressed) QThread::msleep(1);
  });
  form->corrCombo->setCurrentIndex(16); // Raup-Crick
  while (!reached && form->busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(reached);
  form->activateWindow();
  QApplication::setActiveWindow(form);
  QTest::keyClick(form, Qt::Key_Escape);
  pressed = true;
  form->waitForResults();
  TaskRunner::setprogressprobe({});
  EXPECT_EQ(after, 0);
  EXPECT_EQ(showing(form), before);
  EXPECT_EQ(form->corrCombo->currentIndex(), 0);
}

// Exit while a window computes: the task is stopped, every window closes at once and the main
// window with them, so that the program ends; the window whose task ran is freed once it has
// stopped.
TEST_F(CancelledTasks, ExitStopsEveryTaskAndClosesEveryWindow)
{
  main->selectrange(3, 4, 62, 19);
  auto* similarity = menudone<TsimilarityForm>("MenuItemSimilarity");
  auto* pco = menudone<TpcoForm>("MenuItemPCoA");
  QPointer<AnalysisForm> first(similarity), second(pco);
  main->show();
  // The task waits at its first step until it is asked to stop.
  std::atomic<bool> reached{false};
  TaskRunner::setprogressprobe([&](TaskRunner* runner, int) {
    if (!reached.exchange(true))
      while (!runner->cancelling()) QThread::msleep(1);
  });
  similarity->corrCombo->setCurrentIndex(16); // Raup-Crick: minutes without a stop
  while (!reached) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(similarity->busy());
  main->dirtyflag = false;
  choose("MenuExit");
  TaskRunner::setprogressprobe({});
  EXPECT_FALSE(main->isVisible());
  for (QWidget* w : openforms()) EXPECT_EQ(w, main) << "every other window is closed";
  for (int i = 0; i < 2000 && (first || second); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_TRUE(scripted().questions.isEmpty()) << "nothing asked: Exit stops the computations";
}

} // namespace
