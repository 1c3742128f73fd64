// The windows whose computations run for seconds to minutes on large sheets compute in a background
// task: each, stopped with Cancel in the middle of its task, ends the task at its next step and
// shows what it showed before, with the sheet unchanged. A small sheet has steps enough.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <random>

#include "ScriptedDialogs.h"
#include "analyses/anova/anovaForm.h"
#include "analyses/clustering/clusterForm.h"
#include "analyses/clustering/genestatForm.h"
#include "analyses/clustering/neighjoinForm.h"
#include "analyses/diversity/rarefactForm.h"
#include "analyses/ordination/pcoForm.h"
#include "analyses/outlines/hangleForm.h"
#include "analyses/spatial/quadratcountForm.h"
#include "analyses/timeseries/mantelcorrForm.h"
#include "mainwindowtest.h"
#include "numerics/hotloops.h"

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
      {"MenuItemANOVA", 11, formof<TANOVAForm>()},
      {"MenuItemNeighbourJoin", 19, formof<TneighjoinForm>()},
      {"MenuItemClassicCluster", 19, formof<TclusterForm>()},
      {"MenuItemMantelcorr", 19, formof<TmantelcorrForm>()},
      {"MenuItemGenetic", 19, formof<TgenestatForm>()},
      {"MenuItemPCoA", 19, formof<TpcoForm>()},
      {"MenuItemQuadratcount", 4, formof<TquadratcountForm>()},
      {"MenuItemRarefact", 19, formof<TrarefactForm>()},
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

} // namespace
