// The polynomial window through the menu on R's trees data: labels, report, grid and graph, the
// order box, flipping, and the refusals of the selection.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/polynomialForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "curvefit/polynomial_peer.h"

namespace {

// Drives the polynomial window as a user would: values are put into sheet columns, a range is
// selected, the menu item is run, and the labels, grid, graph, clipboard and messages are read
// back. The fixture fills columns 4 and 5 with the trees data and blanks one y, so tests start
// from 30 complete pairs in 31 rows. A selection has to be made before run(), since the form takes
// its data from it.
class PolynomialWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList girth, volume;
    for (int i = 0; i < 31; ++i) {
      // Seventeen significant digits bring a double back unchanged from its text, so the sheet
      // holds the very values the peers were fitted to.
      girth << QString::number(kTreesGirth[i], 'g', 17);
      volume << QString::number(kTreesVolume[i], 'g', 17);
    }
    volume[4] = ""; // a row without y is left out everywhere
    column(4, "Girth", girth);
    column(5, "Volume", volume);
  }
  TpolynomialForm* run() { return menu<TpolynomialForm>("MenuItemPolynomial"); }
  static QString g5(double v) { return QString::fromStdString(formatgeneral(v, 5)); }
};

TEST_F(PolynomialWindow, FitsRedrawsAndFlips)
{
  main->selectrange(3, 4, 33, 5);
  TpolynomialForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Polynomial fit");
  EXPECT_EQ(f->orderSpin->value(), 2);
  EXPECT_EQ(f->result().N, 30);
  const CellGrid& g = f->Grid1->grid();
  // One header row and 30 pairs. The blank y at index 4 is skipped, so grid rows 1 to 4 hold
  // indices 0 to 3 and row 5 holds index 5.
  ASSERT_EQ(g.rows(), 31);
  EXPECT_EQ(g.cell(0, 2), "f(x)");
  EXPECT_EQ(g.cell(5, 0), QString::fromStdString(formatgeneral(kTreesGirth[5], 15)));
  grcontextP graph = f->PaintBox1->graph();
  EXPECT_EQ(graph->title, f->result().equation);
  EXPECT_EQ(graph->xlabeltext, "Girth");
  int markers = 0, curves = 0;
  for (const auto& o : graph->grobjects) {
    if (o->otyp == otype::Polyline) ++curves;
    // Counts what is neither a line nor a text and has tag 1, one object for each pair fitted.
    if (o->otyp != otype::Polyline && o->otyp != otype::Txt && o->tag == 1) ++markers;
  }
  EXPECT_EQ(curves, 1);
  EXPECT_EQ(markers, 30);

  f->flipCheck->setChecked(true);
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "Volume");
  // Nothing is pressed after the order changes: the box itself has to refit and rewrite the report
  // before setValue returns.
  f->orderSpin->setValue(5);
  EXPECT_TRUE(f->stats_HTMLText->report().startsWith("<b>Polynomial regression, order 5</b>"));
  // Order 5 has six coefficients, and element 0 of the one-based array is unused, which makes 7.
  EXPECT_EQ(f->result().a.size(), 7u);

  f->PageControl1->setCurrentIndex(2);
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("x\ty\tf(x)\tResidual\r\n"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(PolynomialWindow, FullTreesAgreeWithLm)
{
  // Data start at sheet row 3, so index 4 lies in row 7; putting its volume back restores all 31
  // pairs.
  main->sheet.setcell(7, 5, QString::number(kTreesVolume[4], 'g', 17));
  main->selectrange(3, 4, 33, 5);
  TpolynomialForm* f = run();
  f->orderSpin->setValue(3);
  // The peers are stored from order 1 up, so order 3 is at index 2.
  EXPECT_EQ(f->r2Label->text(), g5(kTreesPoly[2].r2));
  EXPECT_EQ(f->FLabel->text(), g5(kTreesPoly[2].F));
  EXPECT_EQ(f->pLabel->text(), g5(kTreesPoly[2].p));
  EXPECT_EQ(f->chi2Label->text(), g5(kTreesPoly[2].rss));
}

TEST_F(PolynomialWindow, ConstantYAndTooFewPairsForTheStatistics)
{
  column(6, "x", {"1", "2", "3", "4", "5"});
  column(7, "flat", {"0.7", "0.7", "0.7", "0.7", "0.7"});
  main->selectrange(3, 6, 7, 7);
  TpolynomialForm* f = run();
  ASSERT_TRUE(f->isVisible());
  // A flat y leaves no variation to explain and no residual beyond rounding, so F would be a ratio
  // of two zeros.
  EXPECT_EQ(f->FLabel->text(), "not computable");
  EXPECT_EQ(f->pLabel->text(), "not computable");
  EXPECT_EQ(f->r2Label->text(), "0");
  // Three pairs and order 5: the minimum-norm fit, no degrees of freedom for the statistics.
  column(8, "u", {"1", "2", "4"});
  column(9, "v", {"3", "1", "6"});
  main->selectrange(3, 8, 5, 9);
  // The form pointer from the first run is read again below, which relies on the menu item reusing
  // the same form.
  run();
  f->orderSpin->setValue(5);
  EXPECT_EQ(f->aiccLabel->text(), "NA");
  EXPECT_EQ(f->FLabel->text(), "NA");
  EXPECT_EQ(f->pLabel->text(), "NA");
  EXPECT_EQ(f->Grid1->grid().rows(), 4);
  // Row 3 is the last pair and column 3 its residual, zero because the curve passes through all
  // three points.
  EXPECT_NEAR(f->Grid1->grid().cell(3, 3).toDouble(), 0, 1e-6);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(PolynomialWindow, Refusals)
{
  main->selectrange(3, 4, 33, 4);
  run();
  EXPECT_EQ(scripted().messageTexts().last(), "Two columns not selected");
  column(6, "short", {"1", "2"});
  column(7, "shortY", {"1", "2", "3"});
  main->selectrange(3, 6, 5, 7);
  run();
  // Paired by row: the empty cell past the shorter column leaves its row out.
  EXPECT_EQ(scripted().messageTexts().last(), "At least 3 value pairs must be given");
  column(8, "a", {"1", "2"});
  column(9, "b", {"3", "4"});
  main->selectrange(3, 8, 4, 9);
  run();
  EXPECT_EQ(scripted().messageTexts().last(), "At least 3 value pairs must be given");
  column(10, "c", {"2", "2", "2"});
  column(11, "d", {"3", "4", "5"});
  main->selectrange(3, 10, 5, 11);
  TpolynomialForm* f = run();
  EXPECT_EQ(scripted().messageTexts().last(), "All x values are identical");
  // The form exists even after a refusal, so the test is that it stays hidden, not that the
  // pointer is null.
  EXPECT_FALSE(f->isVisible());
}

} // namespace
