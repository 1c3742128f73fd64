// The nonlinear fit window through the menu: every model, "Zero constant", "Labels", the
// criterion, a fit that fails, the refusals of the selection, and the bootstrap with its busy
// state, its progress and a run that stops early.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/nonlinearForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "onebased.h"
#include "widgets/GraphView.h"
#include "app/mainForm.h"

#include "curvefit/nonlinear_frames.h"
#include "curvefit/nonlinear_peer.h"

namespace {

using namespace nonlinear;

class NonlinearWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The Hill case of the peer table (positive x and y, so that every model takes it), with a
    // row without y among them.
    hill = kNonlinearCases[13];
    QStringList xs, ys;
    for (std::size_t i = 0; i < hill.x.size(); ++i) {
      xs << QString::number(hill.x[i], 'g', 17);
      ys << QString::number(hill.y[i], 'g', 17);
    }
    xs.insert(5, "11");
    ys.insert(5, "");
    column(4, "x", xs);
    column(5, "y", ys);
    data = makedata(onebased(hill.x), onebased(hill.y), static_cast<int>(hill.x.size()));
  }
  TnonlinearForm* run() { return menu<TnonlinearForm>("MenuItemNonlinear"); }
  static int count(TnonlinearForm* f, otype t)
  {
    int k = 0;
    for (const auto& o : f->PaintBox1->graph()->grobjects)
      if (o->otyp == t) ++k;
    return k;
  }
  static int markers(TnonlinearForm* f)
  {
    int k = 0;
    for (const auto& o : f->PaintBox1->graph()->grobjects)
      if (o->otyp != otype::Polyline && o->otyp != otype::Txt && o->tag == 1) ++k;
    return k;
  }
  NonlinearCase hill;
  Data data;
};

TEST_F(NonlinearWindow, EveryModel)
{
  main->selectrange(3, 4, 33, 5);
  TnonlinearForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Nonlinear fit");
  ASSERT_EQ(f->TableView1->count(), 10);
  EXPECT_EQ(f->TableView1->item(9)->text(), "Hill\nHill's sigmoidal");
  EXPECT_FALSE(f->TableView1->item(9)->icon().isNull());
  EXPECT_EQ(f->TableView1->currentRow(), 0);
  for (int m = 0; m < nmodels; ++m) {
    SCOPED_TRACE(m);
    f->TableView1->setCurrentRow(m);
    const Fit expected = fitmodel(data, m, false);
    ASSERT_TRUE(expected.ok);
    // The concave data approach a limit: the exponential's constant found with the curve (from
    // c = 0 the fit ran into a line).
    if (m == Exponential) {
      EXPECT_NEAR(f->result().c, kConcaveExponential[0].p[2], 1e-6 * kConcaveExponential[0].p[2]);
    }
    EXPECT_EQ(f->result().model, m);
    EXPECT_EQ(f->aLabel->text(), value5(expected.a));
    EXPECT_EQ(f->bLabel->text(), value5(expected.b));
    EXPECT_EQ(f->aicLabel->text(), value5(expected.aicc));
    EXPECT_EQ(f->PaintBox1->graph()->title, title(expected));
    // c belongs to neither the line nor Michaelis-Menten; d only to Hill.
    EXPECT_EQ(f->cLabel->isVisibleTo(f), m != Linear && m != Michaelis);
    EXPECT_EQ(f->Label3->isVisibleTo(f), m != Linear && m != Michaelis);
    EXPECT_EQ(f->dLabel->isVisibleTo(f), m == Hill);
    EXPECT_EQ(f->cLabel->text(), value5(expected.c));
    EXPECT_EQ(f->dLabel->text(), value5(expected.d));
    EXPECT_EQ(count(f, otype::Polyline), 1);
    EXPECT_EQ(markers(f), 30) << "the row without y gets no marker";
  }
  // The Hill model agrees with the peers through the window too.
  EXPECT_NEAR(f->result().a, hill.fitted[0], 1e-6 * hill.fitted[0]);
  EXPECT_NEAR(f->result().d, hill.fitted[3], 1e-6 * hill.fitted[3]);

  // A click on the model already chosen fits it again.
  f->aLabel->setText("stale");
  emit f->TableView1->itemClicked(f->TableView1->item(9));
  EXPECT_EQ(f->aLabel->text(), value5(f->result().a));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Copy takes the graph.
  QApplication::clipboard()->clear();
  f->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

TEST_F(NonlinearWindow, ZeroConstantLabelsAndCriterion)
{
  main->selectrange(3, 4, 33, 5);
  TnonlinearForm* f = run();
  f->zeroCheck->setChecked(true);
  const Fit line = fitmodel(data, Linear, true);
  EXPECT_EQ(f->aLabel->text(), value5(line.a));
  EXPECT_FALSE(f->bLabel->isVisibleTo(f));
  EXPECT_FALSE(f->Label2->isVisibleTo(f));
  EXPECT_FALSE(f->cLabel->isVisibleTo(f));
  EXPECT_EQ(f->result().k, 1);
  EXPECT_EQ(f->PaintBox1->graph()->title, "y = " + value5(line.a) + "x");
  f->TableView1->setCurrentRow(Quadratic);
  EXPECT_TRUE(f->bLabel->isVisibleTo(f));
  EXPECT_FALSE(f->cLabel->isVisibleTo(f));
  EXPECT_EQ(f->result().c, 0);
  f->TableView1->setCurrentRow(Hill); // the constant of Hill is no additive constant: d stays
  EXPECT_TRUE(f->dLabel->isVisibleTo(f));
  EXPECT_EQ(f->result().k, 4);
  f->zeroCheck->setChecked(false);

  int shown = 0;
  for (const auto& o : f->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Txt && o->visible) ++shown;
  EXPECT_EQ(shown, 0);
  f->labelsCheck->setChecked(true);
  for (const auto& o : f->PaintBox1->graph()->grobjects)
    if (o->otyp == otype::Txt && o->visible) ++shown;
  EXPECT_EQ(shown, 30);

  // Four pairs and three parameters leave no degrees of freedom for the criterion.
  column(6, "u", {"1", "2", "3", "4"});
  column(7, "v", {"1", "4", "9", "15"});
  main->selectrange(3, 6, 6, 7);
  f = run();
  f->TableView1->setCurrentRow(Quadratic);
  EXPECT_EQ(f->aicLabel->text(), "NA");
  f->TableView1->setCurrentRow(Linear);
  EXPECT_EQ(f->aicLabel->text(), value5(fitmodel(makedata(onebased({1, 2, 3, 4}), onebased({1, 4, 9, 15}), 4), Linear,
                                                 false).aicc));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(NonlinearWindow, FailedFitsKeepTheLastGoodOne)
{
  column(6, "u", {"1", "2", "3"});
  column(7, "v", {"1", "2", "4"});
  main->selectrange(3, 6, 5, 7);
  TnonlinearForm* f = run();
  ASSERT_TRUE(f->isVisible());
  const QString a = f->aLabel->text(), aic = f->aicLabel->text(), t = f->PaintBox1->graph()->title;
  // Hill has four parameters for three pairs: no fit, and no starting values posing as one.
  f->TableView1->setCurrentRow(Hill);
  EXPECT_EQ(scripted().messageTexts().last(), "Too few value pairs for this equation");
  EXPECT_EQ(f->err, 1);
  EXPECT_EQ(f->aLabel->text(), a);
  EXPECT_EQ(f->aicLabel->text(), aic);
  EXPECT_EQ(f->PaintBox1->graph()->title, t);
  EXPECT_EQ(f->result().model, Linear);

  column(8, "s", {"1", "2", "3", "4", "5", "6", "7"});
  column(9, "t", {"0", "0", "0", "0", "0", "0", "10"});
  main->selectrange(3, 8, 9, 9);
  f = run();
  const struct {
    int model;
    const char* message;
  } cases[] = {
      {Exponential, "This equation cannot be fitted to these data"}, // one message whatever stopped the fit
      {Michaelis, "This equation cannot be fitted to these data"},
      {Gaussian, "This equation cannot be fitted to these data"},
      {Hill, "Negative or zero values not accepted for this equation"},
  };
  for (const auto& c : cases) {
    f->TableView1->setCurrentRow(c.model);
    EXPECT_EQ(messagerule(scripted().messageTexts().last()), c.message);
    EXPECT_EQ(f->result().model, Linear);
  }
}

TEST_F(NonlinearWindow, SelectionRefusals)
{
  column(6, "a", {"1", "2", "3"});
  column(7, "b", {"1", "2", "", "4"});
  column(8, "c", {"1", "", "3", "4"});
  column(9, "d", {"5", "5", "5"});
  const struct {
    int top, left, bottom, right;
    const char* message;
  } cases[] = {
      {3, 6, 5, 6, "Two columns not selected"},
      // Paired by row: rows 3 and 4 lack a value of one column.
      {3, 6, 6, 7, "At least 3 value pairs must be given"},
      {3, 7, 6, 8, "At least 3 value pairs must be given"},
      {3, 9, 5, 6 + 3, "Two columns not selected"},
  };
  for (const auto& c : cases) {
    main->selectrange(c.top, c.left, c.bottom, c.right);
    TnonlinearForm* f = run();
    EXPECT_EQ(messagerule(scripted().messageTexts().last()), c.message);
    EXPECT_FALSE(f->isVisible());
  }
  column(10, "e", {"5", "5", "5"});
  column(11, "f", {"1", "2", "3"});
  main->selectrange(3, 10, 5, 11);
  run();
  EXPECT_EQ(scripted().messageTexts().last(), "All x values are identical");

  // A refused selection leaves an open window on its data.
  main->selectrange(3, 4, 33, 5);
  TnonlinearForm* f = run();
  ASSERT_TRUE(f->isVisible());
  main->selectrange(3, 10, 5, 11);
  run();
  f->TableView1->setCurrentRow(Power);
  EXPECT_EQ(f->result().model, Power);
  EXPECT_EQ(markers(f), 30);
}

TEST_F(NonlinearWindow, BootstrapBusyStateAndLimits)
{
  main->selectrange(3, 4, 33, 5);
  TnonlinearForm* f = run();
  seedPlatformRandom(11);
  // The fit and its bootstrap run in the background with every option locked, the model list too;
  // the menu command and a change of model start no second fit.
  f->confCheck->setChecked(true);
  ASSERT_TRUE(f->processing());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->TableView1->isEnabled());
  EXPECT_FALSE(f->zeroCheck->isEnabled());
  EXPECT_FALSE(f->labelsCheck->isEnabled());
  EXPECT_FALSE(f->confCheck->isEnabled());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  choose("MenuItemNonlinear");
  f->zeroCheck->click();
  f->TableView1->setCurrentRow(Power);
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  EXPECT_FALSE(f->zeroCheck->isChecked());
  EXPECT_TRUE(f->closeButton->isEnabled());
  EXPECT_TRUE(f->TableView1->isEnabled());
  EXPECT_EQ(f->TableView1->currentRow(), Linear) << "the list names the fit shown";
  // The change of model made during the run waits for the next fit.
  EXPECT_EQ(f->result().model, Linear);

  // The line shows the limits of a and b (c is no parameter of it) in 4 significant digits.
  const Boot& b = f->bootresult();
  EXPECT_EQ(b.done, 1999);
  EXPECT_TRUE(f->aconfLabel->isVisibleTo(f));
  EXPECT_TRUE(f->bconfLabel->isVisibleTo(f));
  EXPECT_FALSE(f->cconfLabel->isVisibleTo(f));
  EXPECT_FALSE(f->dconfLabel->isVisibleTo(f));
  EXPECT_FALSE(f->bootLabel->isVisibleTo(f));
  EXPECT_EQ(f->aconfLabel->text(), interval(f->result().a, b.alo, b.ahi));
  EXPECT_EQ(count(f, otype::Polyline), 3);

  f->TableView1->setCurrentRow(Hill); // a new run for the new model
  f->waitForResults();
  for (QLabel* l : {f->aconfLabel, f->bconfLabel, f->cconfLabel, f->dconfLabel}) EXPECT_TRUE(l->isVisibleTo(f));
  f->confCheck->setChecked(false);
  for (QLabel* l : {f->aconfLabel, f->bconfLabel, f->cconfLabel, f->dconfLabel}) EXPECT_FALSE(l->isVisibleTo(f));
  EXPECT_EQ(count(f, otype::Polyline), 1);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(f->close());
}

TEST_F(NonlinearWindow, BootstrapThatStopsEarly)
{
  main->selectrange(3, 4, 33, 5);
  TnonlinearForm* f = run();
  f->maxattempts = 300;
  f->confCheck->setChecked(true);
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts().last(), "Bootstrapping failed");
  EXPECT_EQ(f->bootresult().done, 300);
  EXPECT_EQ(f->bootLabel->text(), "Limits and band from 300 of 1999 replicates");
  EXPECT_TRUE(f->bootLabel->isVisibleTo(f));
  EXPECT_TRUE(f->aconfLabel->isVisibleTo(f));
  EXPECT_EQ(count(f, otype::Polyline), 3);
  EXPECT_TRUE(f->confCheck->isEnabled());

  f->maxattempts = 0;
  f->TableView1->setCurrentRow(Quadratic);
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts().last(), "Bootstrapping failed");
  EXPECT_EQ(f->bootLabel->text(), "No replicate completed: no limits");
  EXPECT_FALSE(f->aconfLabel->isVisibleTo(f));
  EXPECT_EQ(count(f, otype::Polyline), 1);
  EXPECT_EQ(f->result().model, Quadratic);
}

} // namespace
