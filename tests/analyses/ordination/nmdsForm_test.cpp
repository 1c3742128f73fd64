// The non-metric scaling window through the menu on the dune data with the A1 horizon as an
// environmental column: what a new window shows, "Compute" in two and three dimensions with its
// plots, table and labels, the busy state, and the refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/ordination/nmdsForm.h"
#include "graphics/grbasics.h"
#include "graphics/grseries.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "ordination/nmds.inc"
#include "ordination/pco.inc"

namespace {

class NmdsWindow : public MainWindowTest {
protected:
  // Rows 3..22: site names in column 3, the management class as group column 4, A1 in column 5
  // and the 30 species in columns 6..35.
  void SetUp() override
  {
    seedPlatformRandom(17);
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 40));
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("Management"));
    s.setcell(2, 5, QStringLiteral("A1"));
    for (int j = 0; j < 30; ++j) s.setcell(2, 6 + j, QString::fromLatin1(kDuneSpecies[static_cast<std::size_t>(j)]));
    for (int i = 0; i < 20; ++i) {
      s.setcell(3 + i, 3, QString::fromLatin1(kDuneSites[static_cast<std::size_t>(i)]));
      s.setcell(3 + i, 4, QString::fromLatin1(kDuneManagement[static_cast<std::size_t>(i)]));
      s.setcell(3 + i, 5, QString::number(kDuneA1[static_cast<std::size_t>(i)]));
      for (int j = 0; j < 30; ++j) s.setcell(3 + i, 6 + j, QString::number(kDune[static_cast<std::size_t>(i * 30 + j)]));
    }
  }
  TnmdsForm* run() { return menu<TnmdsForm>("MenuItemNMDS"); }
  static void compute(TnmdsForm* f)
  {
    f->recomputeButton->click();
    f->waitForResults();
  }
  TnmdsForm* ready()
  {
    main->selectrange(3, 4, 22, 35);
    TnmdsForm* f = run();
    f->corrCombo->setCurrentIndex(measureCaptions(MeasureList::A).indexOf("Bray-Curtis"));
    f->envirEdit->setText("1");
    return f;
  }
  static int markers(GraphView* view)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Line && o->otyp != otype::Txt) ++n;
    return n;
  }
};

TEST_F(NmdsWindow, ComputeFillsBothPlotsTheTableAndTheLabels)
{
  TnmdsForm* f = ready();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Non-metric Multidimensional Scaling");
  // Nothing runs before "Compute".
  EXPECT_FALSE(f->computed());
  EXPECT_TRUE(f->PaintBox1->graph()->grobjects.empty());
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "Coordinate 1");
  EXPECT_TRUE(f->PaintBox2->graph()->grobjects.empty());
  EXPECT_EQ(f->PaintBox2->graph()->xlabeltext, "Target rank");
  EXPECT_EQ(f->stressLabel->text(), "0");
  EXPECT_EQ(f->Grid1->grid().rows(), 0);
  EXPECT_FALSE(f->dataCombo->isEnabled());

  compute(f);
  ASSERT_TRUE(f->computed());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const nmds::Result& r = f->result();
  EXPECT_LT(r.beststress, kNmdsPeerRankStress[0] + 0.01);
  GraphView* s = f->PaintBox1;
  EXPECT_EQ(markers(s), 20);
  // The A1 vector: a green line scaled by 0.7 of the vertical extent, named at its tip.
  const auto lines = ofkind(s->graph(), otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  const auto [lo, hi] = std::minmax_element(r.vec2.begin() + 1, r.vec2.end());
  EXPECT_NEAR(lines[0]->x2, 0.7 * (*hi - *lo) * r.envcorr1[1], 1e-12);
  EXPECT_NEAR(lines[0]->y2, 0.7 * (*hi - *lo) * r.envcorr2[1], 1e-12);
  EXPECT_EQ(lines[0]->Color, 0xFF008000u);
  f->ellipseCheck->setChecked(true);
  f->convexCheck->setChecked(true);
  f->labelsCheck->setChecked(true);
  f->grouplabelsCheck->setChecked(true);
  EXPECT_EQ(countkind(s->graph(), otype::Ellipse), 4);
  EXPECT_EQ(countkind(s->graph(), otype::Polygon), 4);

  // Shepard plot: one dot per pair, the stress and the R^2 of the two axes.
  EXPECT_EQ(countkind(f->PaintBox2->graph(), otype::Dot), 190);
  EXPECT_EQ(f->stressLabel->text(), QString::fromStdString(formatgeneral(r.beststress, 4)));
  EXPECT_EQ(f->R2Label1->text(), QString::fromStdString(formatgeneral(r.ax1r2, 4)));
  EXPECT_TRUE(f->R2Label3->isHidden());

  // The table: scores, then the correlations of A1.
  const CellGrid& g = f->Grid1->grid();
  ASSERT_EQ(g.rows(), 21);
  EXPECT_EQ(g.cols(), 3);
  EXPECT_EQ(g.cell(0, 0), "Name");
  EXPECT_EQ(g.cell(20, 0), "20");
  EXPECT_EQ(g.cell(1, 1), QString::fromStdString(formatgeneral(r.vec1[1], 5)));
  ASSERT_TRUE(f->dataCombo->isEnabled());
  f->dataCombo->setCurrentIndex(1);
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cell(1, 0), "A1");
  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->Grid1->text());

  // Two dimensions keep the plot on axes 1 and 2; three open the choice.
  EXPECT_FALSE(f->GroupBox2->isEnabled());
  f->dim3DRadio->setChecked(true);
  compute(f);
  EXPECT_TRUE(f->GroupBox2->isEnabled());
  EXPECT_EQ(f->Grid1->grid().cols(), 4);
  EXPECT_FALSE(f->R2Label3->isHidden());
  f->ax23Radio->setChecked(true);
  EXPECT_EQ(s->graph()->xlabeltext, "Coordinate 2");
  EXPECT_EQ(s->graph()->ylabeltext, "Coordinate 3");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(NmdsWindow, TheShepardRunHoldsTheMarksGrplotsymbolsMakes)
{
  // With many pairs the window makes the run of the Shepard plot's dots itself, without a copy
  // of the symbol's name for every pair: it must hold what grplotsymbols makes of those rows.
  struct ForcedRuns {
    ForcedRuns() { grforceruns(1); }
    ~ForcedRuns() { grforceruns(0); }
  } forced;
  TnmdsForm* f = ready();
  compute(f);
  const nmds::Result& r = f->result();
  grcontext made;
  grplotsymbols(&made, r.shepvec1, r.shepvec2, 2, QStringList(r.P, grsymbolname(0)), TarrayCol(), false);
  const grcontextP shown = f->PaintBox2->graph();
  ASSERT_EQ(shown->grobjects.size(), made.grobjects.size());
  for (std::size_t i = 0; i < made.grobjects.size(); ++i) {
    const grobject &a = *shown->grobjects[i], &b = *made.grobjects[i];
    ASSERT_EQ(a.otyp, otype::Run);
    EXPECT_EQ(a.otyp, b.otyp);
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.Color, b.Color);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_TRUE(a.pointlistx == b.pointlistx && a.pointlisty == b.pointlisty);
    const grrun &ra = a.run, &rb = b.run;
    EXPECT_EQ(ra.kind, rb.kind);
    EXPECT_TRUE(ra.kinds == rb.kinds && ra.colors == rb.colors && ra.symbols == rb.symbols);
  }
}

TEST_F(NmdsWindow, RefusalsLeaveTheResultsAndTheSelection)
{
  TnmdsForm* f = ready();
  compute(f);
  ASSERT_TRUE(f->computed());
  const double stress = f->result().beststress;
  struct Case {
    const char* env;
    bool threeD;
    const char* text;
  } cases[] = {
      {"-2", false, "The number of environmental variables can not be negative"},
      {"30", false, "At least 2 rows and 32 columns required"},
      {"x", false, "'x' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    f->envirEdit->setText(QString::fromLatin1(c.env));
    f->recomputeButton->click();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.text)});
    EXPECT_EQ(f->result().beststress, stress);
    EXPECT_FALSE(f->processing());
    EXPECT_TRUE(f->recomputeButton->isEnabled());
  }
  // A refused selection keeps the window with its results and its selection.
  scripted().clear();
  main->selectrange(3, 6, 22, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 2 rows and 2 columns required"});
  EXPECT_TRUE(f->computed());
  f->mstCheck->setChecked(true);
  EXPECT_EQ(markers(f->PaintBox1), 20);
  f->envirEdit->setText("0");
  compute(f);
  EXPECT_EQ(f->result().M, 20);
  // Three dimensions need three rows.
  scripted().clear();
  main->selectrange(3, 6, 4, 10);
  run();
  EXPECT_FALSE(f->computed()) << "a new selection starts without results";
  EXPECT_EQ(f->Grid1->grid().rows(), 0);
  f->dim3DRadio->setChecked(true);
  f->recomputeButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 3 rows required for 3D"});
  // Two rows in two dimensions: one pair, stress 0.
  f->dim2DRadio->setChecked(true);
  compute(f);
  ASSERT_TRUE(f->computed());
  EXPECT_EQ(f->result().beststress, 0);
  EXPECT_EQ(f->stressLabel->text(), "0");
}

TEST_F(NmdsWindow, WhileItComputesTheMenuComputeAndCloseAreRefused)
{
  TnmdsForm* f = ready();
  f->recomputeButton->click();
  // The runs go on in the background until their results are shown.
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->recomputeButton->isEnabled());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  int cancels = 0;
  for (const QPushButton* b : f->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Cancel") && b->isVisible()) ++cancels;
  EXPECT_EQ(cancels, 1) << "one Cancel per window";
  EXPECT_FALSE(f->close());
  main->selectrange(3, 6, 8, 9);
  run();                            // refused: the computation owns the selection
  EXPECT_FALSE(f->recompute());     // refused as well
  f->labelsCheck->setChecked(true); // draws what there is: nothing yet
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  EXPECT_FALSE(f->cancelButton->isVisible());
  EXPECT_EQ(f->result().M, 20);
  int visible = 0;
  for (const grobject* t : ofkind(f->PaintBox1->graph(), otype::Txt)) visible += t->visible ? 1 : 0;
  EXPECT_EQ(visible, 21) << "the row labels, checked meanwhile, and A1";
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(f->close());
}

TEST_F(NmdsWindow, CancelLeavesTheWindowAsItWas)
{
  TnmdsForm* f = ready();
  compute(f);
  const nmds::Result before = f->result();
  const QString stress = f->stressLabel->text();
  f->dim3DRadio->setChecked(true);
  f->recomputeButton->click();
  ASSERT_TRUE(f->cancelButton->isVisible());
  f->cancelButton->click();
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->recomputeButton->isEnabled());
  EXPECT_FALSE(f->cancelButton->isVisible());
  EXPECT_EQ(f->result().D, 2) << "the earlier results stay";
  EXPECT_EQ(f->result().vec1, before.vec1);
  EXPECT_EQ(f->stressLabel->text(), stress);
  EXPECT_EQ(f->Grid1->grid().cols(), 3);
  EXPECT_FALSE(f->GroupBox2->isEnabled()) << "the axes of the two-dimensional result shown";
  EXPECT_TRUE(f->dim2DRadio->isChecked()) << "the dimensionality of the result shown";
  EXPECT_FALSE(f->dim3DRadio->isChecked());
  EXPECT_TRUE(f->dim2DRadio->isEnabled());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // The next computation runs to its end.
  f->dim3DRadio->setChecked(true);
  compute(f);
  EXPECT_EQ(f->result().D, 3);
  // A cancelled two-dimensional run leaves the three-dimensional result on axes 2 and 3, the axes
  // chosen (and drawn) before the run.
  f->ax23Radio->setChecked(true);
  QApplication::processEvents();
  f->dim2DRadio->setChecked(true);
  f->recomputeButton->click();
  EXPECT_FALSE(f->dim3DRadio->isEnabled()) << "the settings wait while the runs go on";
  f->cancelButton->click();
  f->waitForResults();
  EXPECT_TRUE(f->dim3DRadio->isChecked());
  EXPECT_TRUE(f->GroupBox2->isEnabled());
  EXPECT_TRUE(f->ax23Radio->isChecked());
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "Coordinate 2");
}

TEST_F(NmdsWindow, ConstantDataComputesWithOneMessage)
{
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 30; ++j) main->sheet.setcell(3 + i, 6 + j, QStringLiteral("1"));
  TnmdsForm* f = ready();
  compute(f);
  ASSERT_TRUE(f->computed());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"All points coincide"});
  const CellGrid& g = f->Grid1->grid();
  for (int i = 1; i < g.rows(); ++i)
    for (int j = 1; j < g.cols(); ++j) EXPECT_FALSE(g.cell(i, j).contains("nan", Qt::CaseInsensitive)) << g.cell(i, j).toStdString();
  for (QLabel* l : {f->stressLabel, f->R2Label1, f->R2Label2}) EXPECT_FALSE(l->text().contains("nan", Qt::CaseInsensitive));
}

} // namespace
