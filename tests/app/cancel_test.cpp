// The windows whose computations run for seconds to minutes on large sheets compute in a background
// task: each, stopped with Cancel in the middle of its task, ends the task at its next step and
// shows what it showed before, with the sheet unchanged, and its controls describe what it shows.
// The several-sample tests and the normality tests show what was computed and say "Cancelled"
// where results are missing. A small sheet has steps enough.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>

#include "ScriptedDialogs.h"
#include "analyses/anova/anovaForm.h"
#include "analyses/clustering/clusterForm.h"
#include "analyses/clustering/genestatForm.h"
#include "analyses/clustering/neighjoinForm.h"
#include "analyses/clustering/similarityForm.h"
#include "analyses/diversity/divfamilyForm.h"
#include "analyses/diversity/rarefactForm.h"
#include "analyses/ordination/pcoForm.h"
#include "analyses/outlines/hangleForm.h"
#include "analyses/spatial/quadratcountForm.h"
#include "analyses/timeseries/autoassocForm.h"
#include "analyses/timeseries/mantelcorrForm.h"
#include "analyses/timeseries/markovForm.h"
#include "analyses/univariate/normalityForm.h"
#include "mainwindowtest.h"
#include "numerics/hotloops.h"
#include "plots/networkForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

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
// the results of the new samples that were computed, and "Cancelled" for the others; never the
// results of the earlier samples, nor a permutation p of part of the permutations.
TEST_F(CancelledTasks, SeveralSampleTestsSayCancelledWhereResultsAreMissing)
{
  auto* form = findorcreateform<TANOVAForm>(main);
  struct Stage {
    int atleast, lastcol;
    bool kruskal; // its results shown
  } stages[] = {{0, 11, false}, {10, 6, true}};
  for (const Stage& st : stages) {
    SCOPED_TRACE(st.atleast);
    main->selectrange(3, 4, 62, st.lastcol);
    ASSERT_TRUE(cancelat(form, st.atleast, [&] { choose("MenuItemANOVA"); }));
    EXPECT_FALSE(form->busy());
    const QString anova = form->anova_HTMLText->report();
    EXPECT_TRUE(anova.contains(QStringLiteral("Test for equal means")));
    EXPECT_TRUE(anova.contains(QStringLiteral("Cancelled"))) << "the permutation p";
    EXPECT_EQ(form->Grid2->grid().cols(), st.lastcol - 2);
    EXPECT_EQ(form->kruskal_HTMLText->report() == QStringLiteral("Cancelled"), !st.kruskal);
    EXPECT_EQ(form->Grid2->grid().cell(1, 2) == QStringLiteral("Cancelled"), !st.kruskal);
    EXPECT_EQ(form->Grid3->grid().cell(2, 1) == QStringLiteral("Cancelled"), !st.kruskal);
    EXPECT_EQ(form->Grid2->grid().cell(0, 1), QStringLiteral("c4"));
    EXPECT_TRUE(form->anovaOK);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
  }
  choose("MenuItemANOVA");
  form->waitForResults();
  EXPECT_FALSE(showing(form).contains(QStringLiteral("Cancelled")));
  EXPECT_EQ(form->Grid2->grid().cols(), 4);
}

// The normality tests see a stop after each Monte Carlo replicate. Stopped on new samples, the
// table shows the samples tested before the stop and "Cancelled" for the rest; a stopped Recompute
// keeps the results shown.
TEST_F(CancelledTasks, NormalityTestsStopInsideTheMonteCarloLoop)
{
  auto* form = findorcreateform<TnormalityForm>(main);
  main->selectrange(3, 4, 62, 19);
  const Stop stop = cancelatfirststep(form, [&] { choose("MenuItemNormality"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(stop.reportsafter, 0);
  EXPECT_LT(stop.lastpercent, 1) << "inside the first sample";
  const CellGrid& g = form->normGrid->grid();
  ASSERT_EQ(g.cols(), 17);
  for (int c = 1; c <= 16; ++c) EXPECT_EQ(g.cell(1, c), QStringLiteral("Cancelled"));
  EXPECT_EQ(g.cell(0, 16), QStringLiteral("c19"));
  ASSERT_TRUE(cancelat(form, 50, [&] { choose("MenuItemNormality"); }));
  EXPECT_EQ(g.cell(1, 1), QStringLiteral("60"));
  EXPECT_FALSE(g.cell(2, 1).isEmpty());
  EXPECT_EQ(g.cell(1, 16), QStringLiteral("Cancelled"));
  EXPECT_TRUE(g.cell(2, 16).isEmpty());
  choose("MenuItemNormality");
  form->waitForResults();
  const QString whole = showing(form);
  EXPECT_FALSE(whole.contains(QStringLiteral("Cancelled")));
  ASSERT_TRUE(cancelat(form, 50, [&] { form->Button1->click(); }));
  EXPECT_EQ(showing(form), whole);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
