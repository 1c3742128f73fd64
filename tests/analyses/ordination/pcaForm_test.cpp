// The principal components window through the menu: tables, the three graphs and their options,
// groups, the bootstrap with its busy state, Copy, and refusals that keep what is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "ScriptedDialogs.h"
#include "analyses/ordination/pcaForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"
#include "app/mainForm.h"

#include "ordination/pca.inc"

namespace {

class PcaWindow : public MainWindowTest {
protected:
  // Rows 3..14: names "r1".."r12" in column 3, the group column "species" (a, b, c, four rows
  // each) in column 4 and the four variables of pca.inc in columns 5..8.
  void SetUp() override
  {
    seedPlatformRandom(11);
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("species"));
    const char* names[] = {"SL", "SW", "PL", "PW"};
    for (int j = 0; j < 4; ++j) s.setcell(2, 5 + j, QString::fromLatin1(names[j]));
    for (int i = 0; i < 12; ++i) {
      s.setcell(3 + i, 3, QStringLiteral("r%1").arg(i + 1));
      s.setcell(3 + i, 4, QString(QChar('a' + i / 4)));
      for (int j = 0; j < 4; ++j) s.setcell(3 + i, 5 + j, QString::number(kPcaData[static_cast<std::size_t>(i * 4 + j)], 'g', 17));
    }
  }
  TpcaForm* run() { return menudone<TpcaForm>("MenuItemPCA"); }
  static int count(GraphView* view, otype kind, bool visibleonly = false)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->otyp == kind && (!visibleonly || o->visible)) ++n;
    return n;
  }
  static int markers(GraphView* view)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Line && o->otyp != otype::Txt) ++n;
    return n;
  }
};

TEST_F(PcaWindow, TablesAndGraphsOfTheSelectionWithGroups)
{
  main->selectrange(3, 4, 14, 8);
  TpcaForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Principal components analysis");
  EXPECT_TRUE(f->groupsCombo->isEnabled());
  EXPECT_FALSE(f->missingCombo->isEnabled());
  const CellGrid& sum = f->summaryGrid->grid();
  ASSERT_EQ(sum.rows(), 5);
  ASSERT_EQ(sum.cols(), 3);
  EXPECT_EQ(sum.cell(0, 1), "Eigenvalue");
  EXPECT_EQ(sum.cell(1, 1), "4.96994");
  EXPECT_EQ(sum.cell(4, 1), "0.00594648");
  EXPECT_EQ(f->Grid1->grid().rows(), 13);
  EXPECT_EQ(f->Grid1->grid().cell(1, 0), "r1");
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), "-2.8482");
  EXPECT_EQ(f->Grid2->grid().cell(4, 0), "PW");
  EXPECT_EQ(f->Grid2->grid().cell(3, 1), "0.87514");
  EXPECT_EQ(f->pc1Combo->count(), 4);
  EXPECT_EQ(f->pc2Combo->currentText(), "PC 2");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Scatter plot: one marker per row, row labels present but hidden, overlays on request.
  GraphView* s = f->PaintBox1;
  EXPECT_EQ(markers(s), 12);
  EXPECT_EQ(count(s, otype::Txt), 12);
  EXPECT_EQ(count(s, otype::Txt, true), 0);
  EXPECT_EQ(s->graph()->xlabeltext, "Component 1");
  EXPECT_EQ(s->graph()->ylabeltext, "Component 2");
  f->convexCheck->setChecked(true);
  f->ellipseCheck->setChecked(true);
  f->grouplabelsCheck->setChecked(true);
  f->labelsCheck->setChecked(true);
  EXPECT_EQ(count(s, otype::Polygon), 3);
  EXPECT_EQ(count(s, otype::Ellipse), 3);
  EXPECT_EQ(count(s, otype::TxtCenter), 3);
  EXPECT_EQ(count(s, otype::Txt, true), 12);
  f->biplotCheck->setChecked(true);
  EXPECT_EQ(count(s, otype::Line), 4);
  EXPECT_EQ(count(s, otype::Txt), 16);
  // The arrows reach 0.7 of the y extent of the scores times the loading.
  double ymin = 1e300, ymax = -1e300;
  for (int i = 1; i <= 12; ++i) {
    ymin = std::min(ymin, f->result().scores[i][2]);
    ymax = std::max(ymax, f->result().scores[i][2]);
  }
  for (const auto& o : s->graph()->grobjects)
    if (o->otyp == otype::Line) {
      EXPECT_EQ(o->x1, 0);
      EXPECT_EQ(o->Color, 0xFF008000u);
    }
  const auto& firstline = *std::find_if(s->graph()->grobjects.begin(), s->graph()->grobjects.end(),
                                        [](const auto& o) { return o->otyp == otype::Line; });
  EXPECT_NEAR(firstline->x2, 0.7 * (ymax - ymin) * f->result().V[1][1], 1e-12);
  f->pc2Combo->setCurrentIndex(2);
  EXPECT_EQ(s->graph()->ylabeltext, "Component 3");
  // "Eigenvalue scale" redraws and refills the scores.
  f->scaleCheck->setChecked(true);
  EXPECT_NEAR(f->Grid1->grid().cell(1, 1).toDouble(), f->result().scores[1][1] / std::sqrt(f->result().d[1]), 1e-4);

  // Loadings plot: one bar per variable, the variable names on the axis.
  GraphView* l = f->PaintBox2;
  EXPECT_EQ(count(l, otype::Rec), 4);
  EXPECT_EQ(l->graph()->xlabelstringlist, (QStringList{"SL", "SW", "PL", "PW"}));
  EXPECT_EQ(l->graph()->ylabeltext, "Loading");
  EXPECT_EQ(l->graph()->xscaleend, 5);
  f->corrRadio->setChecked(true);
  EXPECT_EQ(l->graph()->ylabeltext, "Correlation");
  EXPECT_NE(f->Grid2->grid().cell(3, 1), "0.87514") << "the table follows";
  f->compoCombo->setCurrentIndex(1);
  EXPECT_EQ(count(l, otype::Rec), 4);

  // Scree plot, then with the broken stick.
  GraphView* sc = f->PaintBox3;
  const int before = static_cast<int>(sc->graph()->grobjects.size());
  f->brstickCheck->setChecked(true);
  EXPECT_GT(static_cast<int>(sc->graph()->grobjects.size()), before);
  EXPECT_EQ(sc->graph()->mintick, 6);
  EXPECT_EQ(sc->graph()->xlabeltext, "Component");

  // Copy takes the tab shown.
  f->PageControl1->setCurrentIndex(0);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->summaryGrid->text());

  // Between-group: three groups give two components.
  f->groupsCombo->setCurrentIndex(2);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->summaryGrid->grid().rows(), 3);
  EXPECT_EQ(f->pc1Combo->count(), 2);
  f->groupsCombo->setCurrentIndex(1);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), "0.405079");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(PcaWindow, BootstrapLimitsAndItsRefusalForGroups)
{
  main->selectrange(3, 4, 14, 8);
  TpcaForm* f = run();
  f->bootEdit->setText("200");
  f->recomputeButton->click();
  f->waitForResults();
  const CellGrid& sum = f->summaryGrid->grid();
  ASSERT_EQ(sum.cols(), 5);
  EXPECT_EQ(sum.cell(0, 3), "Eig 2.5%");
  EXPECT_EQ(sum.cell(0, 4), "Eig 97.5%");
  EXPECT_LT(sum.cell(1, 3).toDouble(), sum.cell(1, 2).toDouble());
  EXPECT_GT(sum.cell(1, 4).toDouble(), sum.cell(1, 2).toDouble());
  EXPECT_EQ(count(f->PaintBox2, otype::Vertbarline), 4);
  EXPECT_EQ(count(f->PaintBox3, otype::Vertbarline), 4);
  f->corrRadio->setChecked(true);
  EXPECT_EQ(count(f->PaintBox2, otype::Vertbarline), 0) << "limits belong to the coefficients";
  EXPECT_FALSE(f->busy());
  EXPECT_FALSE(f->ProgressBar1->isVisible());

  f->groupsCombo->setCurrentIndex(1);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Bootstrapping not yet supported for within- or between-group PCA"});
  EXPECT_EQ(f->bootEdit->text(), "0");
  EXPECT_EQ(f->summaryGrid->grid().cols(), 3);
}

TEST_F(PcaWindow, RefusedSelectionsKeepTheWindowAsItWas)
{
  main->selectrange(3, 5, 14, 5); // one column
  TpcaForm* f = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 2 rows and 2 columns required"});
  EXPECT_FALSE(f->isVisible());

  // Identical rows: nothing varies.
  scripted().clear();
  for (int j = 5; j <= 8; ++j) main->sheet.setcell(16, j, QStringLiteral("1"));
  for (int j = 5; j <= 8; ++j) main->sheet.setcell(17, j, QStringLiteral("1"));
  main->selectrange(16, 5, 17, 8);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Total variance is zero"});
  EXPECT_FALSE(f->isVisible());

  main->selectrange(3, 4, 14, 8);
  run();
  ASSERT_TRUE(f->isVisible());
  const QString shown = f->summaryGrid->text();
  scripted().clear();
  main->selectrange(16, 5, 17, 8);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Total variance is zero"});
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->summaryGrid->text(), shown);
  // Recompute and the options still work on the selection shown.
  f->matrixCombo->setCurrentIndex(1);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), "2.82172");
  f->bootEdit->setText("x1");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts().last(), "'x1' is not a valid integer value");
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), "2.82172");

  // Missing cells enable the imputation choice.
  scripted().clear();
  f->bootEdit->setText("0");
  main->sheet.setcell(4, 6, QString());
  main->selectrange(3, 4, 14, 8);
  run();
  EXPECT_TRUE(f->missingCombo->isEnabled());
  f->missingCombo->setCurrentIndex(1);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->summaryGrid->grid().rows(), 5);
}

TEST_F(PcaWindow, WhileTheBootstrapRunsTheMenuRecomputeAndCloseAreRefused)
{
  main->selectrange(3, 4, 14, 8);
  TpcaForm* f = run();
  f->bootEdit->setText("2000");
  // The bootstrap is a background task: held at its first step, the window is busy, shows its
  // progress and Cancel, keeps its options locked, and refuses the menu and Recompute; closing
  // asks whether to stop, and No keeps it.
  std::atomic<bool> reached{false}, release{false};
  TaskRunner::setprogressprobe([&](TaskRunner*, int) {
    if (reached.exchange(true)) return;
    while (!release) QThread::msleep(1);
  });
  f->recomputeButton->click();
  while (!reached && f->busy()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(reached);
  EXPECT_TRUE(!f->closeButton->isEnabled() && !f->recomputeButton->isEnabled() && f->processing());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  EXPECT_FALSE(f->matrixCombo->isEnabled());
  EXPECT_FALSE(f->close());
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  main->selectrange(3, 5, 14, 6);
  choose("MenuItemPCA"); // refused: the running computation owns the selection
  EXPECT_FALSE(f->recompute());
  release = true;
  f->waitForResults();
  TaskRunner::setprogressprobe({});
  EXPECT_FALSE(f->processing());
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  EXPECT_EQ(f->summaryGrid->grid().cols(), 5);
  EXPECT_EQ(f->Grid2->grid().rows(), 5) << "still the four variables of the first selection";
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), "4.96994") << "the covariance run finished undisturbed";
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(f->close());
}

// Cancel stops the bootstrap at once and leaves the window as it was: the tables, the graphs and
// the options of the results shown, also on a new selection.
TEST_F(PcaWindow, CancelLeavesTheResultsShown)
{
  main->selectrange(3, 4, 14, 8);
  TpcaForm* f = run();
  const QString shown = showing(f);
  const bool groups = f->groupsCombo->isEnabled(), missing = f->missingCombo->isEnabled();
  f->bootEdit->setText("1000000");
  main->sheet.setcell(4, 6, QString());
  main->selectrange(3, 5, 14, 7);
  const Stop stop = cancelatfirststep(f, [&] { choose("MenuItemPCA"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_LE(stop.reportsafter, 1);
  EXPECT_FALSE(f->busy());
  EXPECT_EQ(showing(f), shown);
  EXPECT_EQ(f->groupsCombo->isEnabled(), groups);
  EXPECT_EQ(f->missingCombo->isEnabled(), missing);
  EXPECT_EQ(f->pc1Combo->count(), 4);
  // Recompute works on the selection shown.
  f->bootEdit->setText("0");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), "4.96994");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// The selection is read in the task: a first run stopped after reading it leaves the window that
// record, so that Recompute works on the selection the window was opened with, not on a later one.
TEST_F(PcaWindow, RecomputeAfterAStoppedFirstRunWorksOnTheSelectionItWasOpenedWith)
{
  main->selectrange(3, 4, 14, 8);
  auto* f = findorcreateform<TpcaForm>(main);
  f->bootEdit->setText("1000000");
  const Stop stop = cancelatfirststep(f, [&] { choose("MenuItemPCA"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_FALSE(f->busy());
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), "");
  main->selectrange(3, 5, 14, 7);
  f->bootEdit->setText("0");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->summaryGrid->grid().cell(1, 1), "4.96994");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace

namespace {

TEST_F(PcaWindow, TenThousandColumnsPassTenThousandAndOneAreRefused)
{
  DataSheet& s = main->sheet;
  s.setsize(std::max(s.rowcount(), 30), 5 + 10001 + 1);
  for (int j = 0; j < 10001; ++j) {
    s.setcell(20, 5 + j, QString::number(j % 7));
    s.setcell(21, 5 + j, QString::number(j % 5));
  }
  main->selectrange(20, 5, 21, 5 + 10000);
  TpcaForm* f = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"PCA handles maximum 10,000 columns"});
  EXPECT_FALSE(f->isVisible());
  scripted().clear();
  main->selectrange(20, 5, 21, 5 + 9999);
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  ASSERT_TRUE(f->isVisible());
  // Two rows: one component, shown on both axes.
  EXPECT_EQ(f->summaryGrid->grid().rows(), 2);
  EXPECT_EQ(f->Grid2->grid().rows(), 10001);
  EXPECT_EQ(f->pc1Combo->count(), 1);
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "Component 1");
}

} // namespace
