// The CABFAC and partial least squares windows through the menu, with the dialogs answered.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>

#include "ScriptedDialogs.h"
#include "analyses/discriminant/cabfacForm.h"
#include "analyses/discriminant/plsForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "sheetdata.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "discriminant/cabfac.inc"

namespace {

class CabfacWindows : public MainWindowTest {
protected:
  // The environment in sheet column 5, the five taxa after it; rows 3..26.
  void putcabfac()
  {
    const int M = static_cast<int>(kCabEnv.size());
    std::vector<double> d;
    for (int i = 0; i < M; ++i) {
      d.push_back(kCabEnv[static_cast<std::size_t>(i)]);
      for (int p = 0; p < 5; ++p) d.push_back(kCabAbund[static_cast<std::size_t>(i * 5 + p)]);
    }
    putdata(main, d, 6, std::vector<int>(static_cast<std::size_t>(M), 1));
  }
};

QString gen(double x, int digits, int expdigits = 0)
{
  return QString::fromStdString(formatgeneral(x, digits, numberSettings().decimalSeparator, expdigits));
}

bool tabenabled(QTabWidget* tabs, const QString& caption)
{
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) return tabs->isTabEnabled(i);
  return false;
}

TEST_F(CabfacWindows, CalibrationReconstructionAndTransferFile)
{
  putcabfac();
  main->selectrange(3, 4, 26, 10);
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes);
  auto* f = menudone<TcabfacForm>("MenuItemCABFAC");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(scripted().questions.value(0), "Does first column contain environmental data?");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->summaryGrid->grid().rows(), 6);
  EXPECT_EQ(f->factorsSpin->value(), 4);
  EXPECT_EQ(f->factorsSpin->maximum(), 5);
  EXPECT_TRUE(tabenabled(f->TabControl1, "Reconstruction plot"));
  EXPECT_TRUE(f->saveButton->isEnabled());

  QTemporaryDir dir;
  auto save = [&](const QString& name) {
    scripted().fileNames.push_back(dir.filePath(name));
    f->saveButton->click();
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().split('\n');
  };
  const QList<QByteArray> four = save(QStringLiteral("four.txt"));
  EXPECT_EQ(save(QStringLiteral("again.txt")), four);
  EXPECT_EQ(four.value(4 + 5 + 24), "15\r");

  f->factorsSpin->setValue(3);
  f->waitForResults();
  EXPECT_EQ(f->pc1Combo->count(), 3);
  EXPECT_EQ(f->compoCombo->itemText(2), "Fac 3");
  EXPECT_EQ(f->r2Label->text(), gen(kCabStatsNone[0], 5));
  EXPECT_EQ(f->rmsepLabel->text(), gen(kCabStatsNone[1], 4, 4));
  EXPECT_EQ(f->reconGrid->grid().cell(0, 1), "B");   // the environmental column's name
  EXPECT_EQ(f->PaintBox3->graph()->xlabeltext, "B");
  f->reconlabelsCheck->setChecked(true);   // a redraw with "None" changes no number
  EXPECT_EQ(f->r2Label->text(), gen(kCabStatsNone[0], 5));
  f->crossvalCombo->setCurrentIndex(1);
  f->waitForResults();
  EXPECT_EQ(f->r2Label->text(), gen(kCabStatsLoo[0], 5));
  EXPECT_EQ(f->rmsepLabel->text(), gen(kCabStatsLoo[1], 4, 4));
  // The table keeps the calibration's own fit.
  EXPECT_EQ(f->reconGrid->grid().cell(1, 2), gen(kCabFitted[0], 5));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Three factors change the factor count, the coefficients and their count, nothing else.
  const QList<QByteArray> lines = save(QStringLiteral("three.txt"));
  EXPECT_EQ(lines.value(0), "5\r");
  EXPECT_EQ(lines.value(3), "3\r");
  EXPECT_EQ(lines.value(4 + 5 + 24), "10\r");
  EXPECT_EQ(lines.size(), 4 + 5 + 24 + 1 + 10 + 1);
  EXPECT_EQ(lines.mid(0, 3), four.mid(0, 3));
  EXPECT_EQ(lines.mid(4, 5 + 24), four.mid(4, 5 + 24));
  scripted().fileNames.push_back(dir.filePath(QStringLiteral("missing/cabfac.txt")));
  f->saveButton->click();
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("Could not write"));
}

TEST_F(CabfacWindows, EnterMeansNoEnvironmentThenCancelAndRefusals)
{
  putcabfac();
  main->selectrange(3, 4, 26, 7);
  // Enter takes the question's default button, No: the first column is data.
  scripted().pressEnter = true;
  auto* f = menudone<TcabfacForm>("MenuItemCABFAC");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(scripted().presets, std::vector<Dialogs::Answer>{Dialogs::Answer::No});
  EXPECT_EQ(f->factorsSpin->value(), 3);
  EXPECT_EQ(f->factorsSpin->maximum(), 3);
  EXPECT_FALSE(tabenabled(f->TabControl1, "Reconstruction"));
  EXPECT_FALSE(f->saveButton->isEnabled());
  EXPECT_EQ(f->factorsGrid->grid().cols(), 4);

  // Cancel at the question keeps what is shown, and the factor count still recomputes it.
  const QString shown = showing(f);
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Cancel);
  main->selectrange(3, 4, 26, 10);
  choose("MenuItemCABFAC");
  EXPECT_TRUE(f->computed());
  EXPECT_EQ(showing(f), shown);
  f->factorsSpin->setValue(2);
  f->waitForResults();
  EXPECT_EQ(f->factorsGrid->grid().cols(), 3);

  // A missing cell is refused with one message (the selection is read in the task), the window
  // as it was.
  const QString two = showing(f);
  main->sheet.setcell(5, 7, QStringLiteral("?"));
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes);
  choose("MenuItemCABFAC");
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing values are not allowed in this analysis"});
  EXPECT_TRUE(f->computed());
  EXPECT_EQ(showing(f), two);
}

// The cross-validation refits the analysis for every row left out: a background task that
// Cancel stops at once, leaving the reconstructions, their fit and the choice shown as they were;
// so does a stopped new selection.
TEST_F(CabfacWindows, CancelLeavesTheReconstructionsShown)
{
  putcabfac();
  main->selectrange(3, 4, 26, 10);
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes);
  auto* f = menudone<TcabfacForm>("MenuItemCABFAC");
  const QString shown = showing(f), r2 = f->r2Label->text();
  ASSERT_FALSE(r2.isEmpty());
  Stop stop = cancelatfirststep(f, [&] { f->crossvalCombo->setCurrentIndex(1); });
  ASSERT_TRUE(stop.reached);
  EXPECT_LE(stop.reportsafter, 1);
  EXPECT_EQ(f->crossvalCombo->currentIndex(), 0);
  EXPECT_EQ(f->r2Label->text(), r2);
  EXPECT_EQ(showing(f), shown);

  main->selectrange(3, 4, 20, 10);
  stop = cancelatfirststep(f, [&] {
    scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::No);
    choose("MenuItemCABFAC");
  });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(showing(f), shown);
  EXPECT_TRUE(f->analysis().hasenv);
  EXPECT_EQ(f->factorsSpin->maximum(), 5);
  EXPECT_TRUE(f->saveButton->isEnabled());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CabfacWindows, PartialLeastSquares)
{
  putdata(main, kPlsData, 7, std::vector<int>(30, 1));
  main->selectrange(3, 4, 32, 11);
  scripted().inputAnswers.push_back(QStringLiteral("3"));
  auto* f = menudone<TplsForm>("MenuItemPLS");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(scripted().questions.value(0), "Variables in first block:");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->summaryGrid->grid().cols(), 4);
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), gen(kPlsCovSing[0], 5));
  EXPECT_EQ(f->sqcovarLabel->text(), gen(kPlsCovSqcovar[0], 5));
  EXPECT_EQ(f->xaxisCombo->count(), 3);
  EXPECT_EQ(f->yblockCombo->currentIndex(), 1);
  EXPECT_EQ(f->Grid2->grid().rows(), 8);
  f->block2Radio->setChecked(true);
  f->axisCombo->setCurrentIndex(2);
  f->mstCheck->setChecked(true);

  f->matrixCombo->setCurrentIndex(1);
  f->permutEdit->setText(QStringLiteral("0"));
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->summaryGrid->grid().cols(), 3);
  EXPECT_EQ(f->sqcovarLabel->text(), gen(kPlsCorSqcovar[0], 5));

  struct Case {
    QString answer;
    QStringList messages;
  } cases[] = {
      {QStringLiteral("x"), {"'x' is not a valid integer value"}},
      {QStringLiteral("1"), {"At least 4 rows and 2+2 columns required"}},
      {QString(), {}},   // cancelled
  };
  for (const Case& c : cases) {
    scripted().clear();
    scripted().inputAnswers.push_back(c.answer);
    choose("MenuItemPLS");
    f->waitForResults();   // the selection is read and refused in the task
    EXPECT_EQ(scripted().messageTexts(), c.messages) << c.answer.toStdString();
    EXPECT_EQ(f->summaryGrid->grid().cols(), 3);   // the last results stay
    // ... and the options still redraw them.
    EXPECT_TRUE(f->computed());
    grcontextP g = f->PaintBox1->graph();
    const std::size_t withtree = g->grobjects.size();
    f->mstCheck->setChecked(false);
    EXPECT_LT(g->grobjects.size(), withtree);
    f->mstCheck->setChecked(true);
    EXPECT_EQ(g->grobjects.size(), withtree);
  }
  // A new selection whose computation cannot start leaves the results shown.
  const QString shown = showing(f);
  f->permutEdit->setText(QStringLiteral("x"));
  main->selectrange(3, 4, 32, 10);
  scripted().clear();
  scripted().inputAnswers.push_back(QStringLiteral("2"));
  choose("MenuItemPLS");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'x' is not a valid integer value"});
  EXPECT_TRUE(f->computed());
  EXPECT_EQ(showing(f), shown);
  EXPECT_EQ(f->xaxisCombo->count(), 3);
  // Nor does a stopped one: the permutations are a background task.
  f->permutEdit->setText(QStringLiteral("100000000"));
  scripted().inputAnswers.push_back(QStringLiteral("2"));
  const Stop stop = cancelatfirststep(f, [&] { choose("MenuItemPLS"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_LE(stop.reportsafter, 1);
  EXPECT_EQ(showing(f), shown);
  EXPECT_EQ(f->xaxisCombo->count(), 3);
  EXPECT_EQ(f->result().p1, 3);
}

// Both windows read the selection, compute, fill their tables and draw their graphs in the task:
// a later run, a new factor count and another cross-validation draw nothing on the UI thread and
// show new results; a window opened by a selection refused in the task goes again.
TEST_F(CabfacWindows, ResultsAreMadeInTheTask)
{
  putcabfac();
  main->selectrange(3, 4, 26, 10);
  main->sheet.setcell(5, 7, QStringLiteral("?"));
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes);
  auto* f = menudone<TcabfacForm>("MenuItemCABFAC");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing values are not allowed in this analysis"});
  EXPECT_FALSE(f->isVisible());
  EXPECT_FALSE(f->computed());
  putcabfac();
  scripted().clear();
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes);
  choose("MenuItemCABFAC");
  ASSERT_TRUE(idle(f));
  ASSERT_TRUE(f->computed());

  // Each run, and what it changes: the cross-validation changes the fit and the plot alone.
  const auto shown = [&] { return showing(f); };
  const auto fit = [&] { return f->r2Label->text(); };
  const struct {
    std::function<void()> run;
    std::function<QString()> changes;
  } steps[] = {
      {[&] {
         scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes);
         main->selectrange(3, 4, 25, 10);
         choose("MenuItemCABFAC");
       },
       shown},
      {[&] { f->factorsSpin->setValue(3); }, shown},
      {[&] { f->crossvalCombo->setCurrentIndex(1); }, fit},
  };
  for (const auto& step : steps) {
    const QString before = step.changes();
    const long long passes = GraphView::drawpasses();
    step.run();
    ASSERT_TRUE(idle(f));
    EXPECT_EQ(GraphView::drawpasses(), passes);
    EXPECT_NE(step.changes(), before);
  }
  EXPECT_EQ(f->factorsGrid->grid().rows(), 24);
  EXPECT_EQ(f->factorsGrid->grid().cols(), 4);

  putdata(main, kPlsData, 7, std::vector<int>(30, 1));
  main->selectrange(3, 4, 32, 11);
  scripted().clear();
  scripted().inputAnswers.push_back(QStringLiteral("3"));
  auto* p = menudone<TplsForm>("MenuItemPLS");
  ASSERT_TRUE(p->computed());
  const std::function<void()> plssteps[] = {
      [&] {
        scripted().inputAnswers.push_back(QStringLiteral("2"));
        main->selectrange(3, 4, 31, 11);
        choose("MenuItemPLS");
      },
      [&] {
        p->matrixCombo->setCurrentIndex(1);
        p->recomputeButton->click();
      },
  };
  for (const auto& step : plssteps) {
    const QString before = showing(p);
    const long long passes = GraphView::drawpasses();
    step();
    ASSERT_TRUE(idle(p));
    EXPECT_EQ(GraphView::drawpasses(), passes);
    EXPECT_NE(showing(p), before);
  }
  EXPECT_EQ(p->Grid1->grid().rows(), 30);
  EXPECT_EQ(p->Grid1->grid().cell(29, 0), "29");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// On many rows an option draws the scatter plot anew in a task: nothing is drawn on the UI thread.
TEST_F(CabfacWindows, OptionsRedrawManyRowsInTheTask)
{
  const int M = 6000, N = 5;
  std::vector<double> d;
  std::uint32_t x = 1;
  for (int i = 0; i < M * N; ++i) {
    x = x * 1664525u + 1013904223u;
    d.push_back(0.1 + static_cast<double>((x >> 8) % 1000) / 100.0);
  }
  putdata(main, d, N, std::vector<int>(static_cast<std::size_t>(M), 1));
  main->selectrange(3, 4, M + 2, 4 + N);
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::No);
  auto* f = menudone<TcabfacForm>("MenuItemCABFAC");
  ASSERT_TRUE(f->computed());
  long long passes = GraphView::drawpasses();
  f->pc2Combo->setCurrentIndex(2);
  ASSERT_TRUE(idle(f));
  EXPECT_EQ(GraphView::drawpasses(), passes);
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "Factor 3");

  scripted().inputAnswers.push_back(QStringLiteral("2"));
  auto* p = menudone<TplsForm>("MenuItemPLS");
  ASSERT_TRUE(p->computed());
  const std::size_t without = p->PaintBox1->graph()->grobjects.size();
  passes = GraphView::drawpasses();
  p->ellipseCheck->setChecked(true);
  ASSERT_TRUE(idle(p));
  EXPECT_EQ(GraphView::drawpasses(), passes);
  EXPECT_GT(p->PaintBox1->graph()->grobjects.size(), without);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
