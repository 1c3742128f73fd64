// "Histogram" as the user meets it: the proposed bins, the graph and its options, the numbers
// page with its exact limits, the bihistogram, and the refusals.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "numerics/numbers.h"
#include "plotsheet.h"
#include "plots/histogramForm.h"
#include "widgets/ResultGrid.h"

#include "graphics/boxhist.inc"

namespace {

QStringList numbers(int from, int to)
{
  QStringList out;
  for (int i = from; i <= to; ++i) out << QString::number(i);
  return out;
}

QString cell(ThistogramForm* w, int r, int c) { return w->Grid1->grid().cell(r, c); }

QString general5(double x) { return QString::fromStdString(formatgeneral(x, 5)); }

std::vector<double> heights(grcontextP g)
{
  std::vector<double> out;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Rec) out.push_back(o->y2 - o->y1);
  return out;
}

} // namespace

class HistogramWindow : public PlotSheet {};

TEST_F(HistogramWindow, OneColumnWithItsBinsNumbersAndOptions)
{
  column(4, QStringLiteral("A"), numbers(1, 10));
  main->selectcolumns({4});
  auto* w = menu<ThistogramForm>("Histogram");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Histogram"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // The proposed bins stand in the controls and are what the graph uses.
  EXPECT_EQ(w->binsSpin->value(), 2);
  EXPECT_EQ(w->startEdit->text(), QStringLiteral("1"));
  EXPECT_EQ(w->endEdit->text(), QStringLiteral("10"));
  EXPECT_FALSE(w->bihistogramCheck->isEnabled());
  grcontextP g = w->graph();
  EXPECT_EQ(g->ylabeltext, QStringLiteral("Frequency"));
  EXPECT_TRUE(g->absolutey);
  EXPECT_EQ(heights(g), (std::vector<double>{5, 5}));

  // The numbers: bins 1..5.5 and 5.5..10 with five values each, limits as R's binom.test.
  const CellGrid& grid = w->Grid1->grid();
  ASSERT_EQ(grid.rows(), 3);
  ASSERT_EQ(grid.cols(), 5);
  EXPECT_EQ(cell(w, 0, 0), QStringLiteral("Bin start"));
  EXPECT_EQ(cell(w, 0, 1), QStringLiteral("Bin end"));
  EXPECT_EQ(cell(w, 0, 2), QStringLiteral("A"));
  EXPECT_EQ(cell(w, 0, 3), QStringLiteral("95% CI lo"));
  EXPECT_EQ(cell(w, 0, 4), QStringLiteral("95% CI hi"));
  const CountCase& five = kCountCases[2];
  ASSERT_EQ(five.X, 5);
  ASSERT_EQ(five.N, 10);
  EXPECT_EQ(cell(w, 1, 0), QStringLiteral("1"));
  EXPECT_EQ(cell(w, 1, 1), general5(5.5));
  EXPECT_EQ(cell(w, 1, 2), QStringLiteral("5"));
  EXPECT_EQ(cell(w, 1, 3), general5(five.lower));
  EXPECT_EQ(cell(w, 1, 4), general5(five.upper));
  EXPECT_EQ(cell(w, 2, 1), QStringLiteral("10"));
  EXPECT_EQ(cell(w, 2, 2), QStringLiteral("5"));

  // Options that change only the graph.
  w->confidenceCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Vertbarline), 2);
  w->normalCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 1);
  w->kernelCheck->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 2);
  w->flipCheck->setChecked(true);
  EXPECT_TRUE(w->graph()->flipaxes);
  for (const grobject* bar : ofkind(w->graph(), otype::Rec)) {
    EXPECT_EQ(bar->x1, 0) << "bars lie along the count axis";
    EXPECT_EQ(bar->x2, 5);
  }
  w->flipCheck->setChecked(false);

  // Five bins of width 1.8 hold two values each.
  w->binsSpin->setValue(5);
  EXPECT_EQ(heights(w->graph()), (std::vector<double>(5, 2)));
  EXPECT_EQ(grid.rows(), 6);
  EXPECT_EQ(cell(w, 2, 0), QStringLiteral("2.8"));
  // Letters change nothing; a number rebins: 0..2 holds 1, the last bin 8, 9, 10.
  w->startEdit->setText(QStringLiteral("abc"));
  EXPECT_EQ(w->startbin, 1);
  EXPECT_EQ(cell(w, 2, 0), QStringLiteral("2.8"));
  w->startEdit->setText(QStringLiteral("0"));
  EXPECT_EQ(heights(w->graph()), (std::vector<double>{1, 2, 2, 2, 3}));
  EXPECT_EQ(cell(w, 1, 2), QStringLiteral("1"));
  EXPECT_EQ(cell(w, 5, 2), QStringLiteral("3"));
  // A start above the smallest value leaves it out, though it lies less than a bin below.
  w->startEdit->setText(QStringLiteral("1.5"));
  EXPECT_EQ(heights(w->graph()), (std::vector<double>{2, 1, 2, 2, 2}));
  EXPECT_EQ(cell(w, 1, 0), QStringLiteral("1.5"));
  EXPECT_EQ(cell(w, 1, 2), QStringLiteral("2"));
  w->startEdit->setText(QStringLiteral("0"));
  // An end below the largest values leaves them out, everywhere; an inner edge belongs to the
  // bin above it, the end to the last bin.
  w->endEdit->setText(QStringLiteral("5"));
  EXPECT_EQ(heights(w->graph()), (std::vector<double>{1, 1, 1, 2}));
  EXPECT_EQ(cell(w, 1, 2), QStringLiteral("0"));
  EXPECT_EQ(cell(w, 5, 2), QStringLiteral("2"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Copy gives what the page shows.
  w->TabControl1->setCurrentIndex(1);
  w->copyButton->click();
  const QString text = QApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Bin start\tBin end\tA\t95% CI lo\t95% CI hi\r\n"))) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), 6);
  w->TabControl1->setCurrentIndex(0);
  w->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->image().size(), w->graph()->bitmap.size());

  QString page;
  AnalysisForm::setHelpHook([&](QWidget*, const QString& p) { page = p; });
  w->helpButton->click();
  AnalysisForm::setHelpHook(nullptr);
  EXPECT_EQ(page, QStringLiteral("qarnhelp/histogram.htm"));

  // The command again proposes the bins anew.
  menu<ThistogramForm>("Histogram");
  EXPECT_EQ(w->binsSpin->value(), 2);
  EXPECT_EQ(w->startEdit->text(), QStringLiteral("1"));
  EXPECT_EQ(w->endEdit->text(), QStringLiteral("10"));
  EXPECT_EQ(heights(w->graph()), (std::vector<double>{5, 5}));
}

TEST_F(HistogramWindow, BihistogramOnlyForTwoColumns)
{
  column(4, QStringLiteral("A"), {"1", "2", "2", "3", "4"});
  column(5, QStringLiteral("B"), {"2", "3", "3", "3", "5", "6"});
  column(6, QStringLiteral("C"), {"1", "6"});
  main->selectcolumns({4, 5});
  auto* w = menu<ThistogramForm>("Histogram");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->startEdit->text(), QStringLiteral("1"));
  EXPECT_EQ(w->endEdit->text(), QStringLiteral("6"));
  ASSERT_TRUE(w->bihistogramCheck->isEnabled());
  EXPECT_EQ(countkind(w->graph(), otype::Line), 0);
  EXPECT_EQ(w->Grid1->grid().cols(), 8);
  EXPECT_EQ(cell(w, 0, 5), QStringLiteral("B"));

  w->bihistogramCheck->setChecked(true);
  grcontextP g = w->graph();
  // The second histogram hangs below a black zero line across the plot.
  const auto lines = ofkind(g, otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->y1, 0);
  EXPECT_EQ(lines[0]->y2, 0);
  EXPECT_EQ(lines[0]->x1, g->xscalestart);
  EXPECT_EQ(lines[0]->x2, g->xscaleend);
  EXPECT_EQ(lines[0]->Color, 0xFF000000u);
  int down = 0;
  for (const grobject* bar : ofkind(g, otype::Rec))
    if (std::min(bar->y1, bar->y2) < 0) ++down;
  EXPECT_GT(down, 0);
  EXPECT_LT(g->yscalestart, 0);
  w->flipCheck->setChecked(true);
  const auto flipped = ofkind(w->graph(), otype::Line);
  ASSERT_EQ(flipped.size(), 1u);
  EXPECT_EQ(flipped[0]->x1, 0);
  EXPECT_EQ(flipped[0]->y1, w->graph()->yscalestart);

  // Three columns after two: the box loses its tick and is disabled.
  main->selectcolumns({4, 5, 6});
  menu<ThistogramForm>("Histogram");
  EXPECT_FALSE(w->bihistogramCheck->isChecked());
  EXPECT_FALSE(w->bihistogramCheck->isEnabled());
  EXPECT_EQ(countkind(w->graph(), otype::Line), 0);
  EXPECT_EQ(w->Grid1->grid().cols(), 11);
}

TEST_F(HistogramWindow, RefusalsKeepTheWindowAsItWas)
{
  main->sheet.setcell(1, 4, QStringLiteral("Group"));
  column(4, QStringLiteral("site"), {"a", "b", "a"});
  column(5, QStringLiteral("one"), {"3", "?"});
  column(6, QStringLiteral("fine"), {"1", "2", "3", "4"});

  main->selectcolumns({4});
  auto* w = menu<ThistogramForm>("Histogram");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No data selected")});
  EXPECT_FALSE(w->isVisible());
  scripted().clear();
  main->selectcolumns({5, 6});
  menu<ThistogramForm>("Histogram");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Need more than one value for histogram")});
  EXPECT_FALSE(w->isVisible());

  // A refusal of an open window keeps its graph, its bins and its table.
  scripted().clear();
  main->selectcolumns({6});
  menu<ThistogramForm>("Histogram");
  ASSERT_TRUE(w->isVisible());
  const std::vector<double> shown = heights(w->graph());
  const QString table = w->Grid1->text();
  main->selectcolumns({5});
  menu<ThistogramForm>("Histogram");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Need more than one value for histogram")});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(heights(w->graph()), shown);
  EXPECT_EQ(w->Grid1->text(), table);
  w->binsSpin->setValue(4);
  EXPECT_EQ(heights(w->graph()), (std::vector<double>{1, 1, 1, 1}));
}

TEST_F(HistogramWindow, NoSpreadIsReportedOnceAndTheTableStaysFinite)
{
  column(4, QStringLiteral("same"), {"4", "4", "4"});
  main->selectcolumns({4});
  auto* w = menu<ThistogramForm>("Histogram");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No spread in data")});
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 0);
  // Redraws of the same range say nothing more.
  w->flipCheck->setChecked(true);
  w->normalCheck->setChecked(true);
  w->binsSpin->setValue(3);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  // The table divides by nothing: empty bins at the one value, with finite limits.
  const CellGrid& grid = w->Grid1->grid();
  ASSERT_EQ(grid.rows(), 4);
  for (int r = 1; r < grid.rows(); ++r) {
    EXPECT_EQ(cell(w, r, 0), QStringLiteral("4"));
    EXPECT_EQ(cell(w, r, 1), QStringLiteral("4"));
    EXPECT_EQ(cell(w, r, 2), QStringLiteral("0"));
    EXPECT_EQ(cell(w, r, 3), QStringLiteral("0"));
    double hi = 0;
    EXPECT_TRUE(parsenumber(cell(w, r, 4).toStdString(), hi)) << cell(w, r, 4).toStdString();
    EXPECT_GT(hi, 0);
    EXPECT_LT(hi, 3);
  }
  // A range with spread draws; typing the end back onto the start is a new refusal, said once.
  w->endEdit->setText(QStringLiteral("5"));
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 1);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  w->endEdit->setText(QStringLiteral("4"));
  w->kernelCheck->setChecked(true);
  EXPECT_EQ(scripted().messageTexts(), (QStringList{QStringLiteral("No spread in data"), QStringLiteral("No spread in data")}));
  // A new selection starts afresh.
  scripted().clear();
  menu<ThistogramForm>("Histogram");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No spread in data")});
}

TEST_F(HistogramWindow, AProposalBeyondTheBinsBoxIsDrawnWithItsLargestValue)
{
  QStringList values = numbers(1, 20);
  values << QStringLiteral("1E7");
  column(4, QStringLiteral("far"), values);
  main->selectcolumns({4});
  auto* w = menu<ThistogramForm>("Histogram");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->binsSpin->value(), 1000);
  EXPECT_EQ(w->numbins, 1000);
  EXPECT_EQ(w->Grid1->grid().rows(), 1001);
  EXPECT_EQ(heights(w->graph()), (std::vector<double>{20, 1}));
}

// "Log y" of the graph settings: the counts stand on a floor half a decade below the least of
// them, not on 1E-10 where the empty bins would put it, and the labels under 1 keep their
// values (0.32, not 32); a fitted normal curve reaches lower, and its labels read so too.
TEST_F(HistogramWindow, LogCountsLabelTheirValues)
{
  column(4, QStringLiteral("A"), {"1", "1", "1", "1", "1", "1", "1", "1", "2", "9", "10"});
  main->selectcolumns({4});
  auto* w = menu<ThistogramForm>("Histogram");
  w->binsSpin->setValue(9);
  TgraphprefForm* pref = w->PaintBox1->preferences();
  pref->init();
  pref->logyCheck->setChecked(true);
  grcontextP g = w->graph();
  EXPECT_NEAR(g->yscalestart, -0.5, 1e-9) << "half a decade under the count of 1";
  EXPECT_NEAR(g->yscaleend, std::log10(8.0), 1e-9);
  auto labels = [&] {
    std::vector<double> out;
    for (const grdrawntext& t : g->drawntexts) {
      double v;
      if (t.box.right() < 54 && parsenumber(t.text.toStdString(), '.', v)) out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<double> shown = labels();
  ASSERT_GE(shown.size(), 2u);
  // The lowest tick lies between the floor and a count of 1, and reads so.
  EXPECT_GE(shown.front(), std::pow(10.0, -0.5) * 0.99);
  EXPECT_LT(shown.front(), 1);
  EXPECT_NEAR(shown.back(), 8, 1);
  w->normalCheck->setChecked(true);
  pref->logyCheck->setChecked(false);
  pref->logyCheck->setChecked(true);
  shown = labels();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_LT(shown.front(), 0.1) << "the curve's tails reach far below a count of 1";
  EXPECT_GT(shown.front(), 0);
}
