// "Percentiles" and "Normal probability plot" as the user meets them: the graph and the numbers
// page, the options, Copy per page, the refusals and a refused second selection.
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "plotsheet.h"
#include "plots/normprobForm.h"
#include "plots/percentilesForm.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

QStringList numbers(int from, int to)
{
  QStringList out;
  for (int i = from; i <= to; ++i) out << QString::number(i);
  return out;
}

} // namespace

class PercentileWindows : public PlotSheet {};

TEST_F(PercentileWindows, PercentilesGraphTableAndRefusals)
{
  main->sheet.setcell(1, 4, QStringLiteral("Group"));
  column(4, QStringLiteral("site"), {"a", "b", "a"});
  column(5, QStringLiteral("one"), {"3", "?"});
  column(6, QStringLiteral("A"), {"30", "10", "20"});
  column(7, QStringLiteral("B"), numbers(1, 9));

  main->selectcolumns({4});
  auto* w = menu<TpercentilesForm>("Percentiles");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No data selected")});
  EXPECT_FALSE(w->isVisible());
  scripted().clear();
  main->selectcolumns({5, 6});
  menu<TpercentilesForm>("Percentiles");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("More than one value must be given")});
  EXPECT_FALSE(w->isVisible());
  scripted().clear();

  main->selectcolumns({6, 7});
  menu<TpercentilesForm>("Percentiles");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Percentile plot"));
  EXPECT_EQ(w->graph()->xlabeltext, QStringLiteral("Percentile"));
  EXPECT_EQ(w->graph()->ylabeltext, QStringLiteral("Value"));
  const CellGrid& g = w->Grid->grid();
  ASSERT_EQ(g.rows(), 100);
  ASSERT_EQ(g.cols(), 4);
  EXPECT_EQ(g.cell(37, 0), QStringLiteral("38"));
  EXPECT_EQ(g.cell(37, 1), QStringLiteral("20")); // q = 1.52 rounds to 2
  EXPECT_EQ(g.cell(99, 3), QStringLiteral("9"));
  w->interpolRadio->setChecked(true);
  EXPECT_EQ(g.cell(37, 1), QStringLiteral("15.2"));
  EXPECT_NEAR(ofkind(w->graph(), otype::Polyline)[0]->pointlisty[37], 15.2, 1e-12);
  w->flipCheck->setChecked(true);
  EXPECT_TRUE(w->graph()->flipaxes);
  EXPECT_EQ(w->graph()->yscaleend, 100);

  // Copy takes the page in view.
  w->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->image().size(), w->graph()->bitmap.size());
  w->TabControl1->setCurrentIndex(1);
  w->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("1\t10\t1\t1")));
  w->TabControl1->setCurrentIndex(0);

  // A refused second selection keeps the graph and the table, and the options still redraw them.
  main->selectcolumns({5});
  menu<TpercentilesForm>("Percentiles");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("More than one value must be given")});
  EXPECT_TRUE(w->isVisible());
  w->roundingRadio->setChecked(true);
  EXPECT_EQ(g.cell(37, 1), QStringLiteral("20"));
  EXPECT_EQ(countkind(w->graph(), otype::Polyline), 2);
}

TEST_F(PercentileWindows, NormalProbabilityPlotReportGridAndRerun)
{
  column(4, QStringLiteral("ten"), numbers(1, 10));
  QStringList forty = numbers(1, 40);
  forty[5] = QStringLiteral("?");
  column(5, QStringLiteral("forty"), forty);
  column(6, QStringLiteral("flat"), {"2", "2", "2"});
  column(7, QStringLiteral("empty"), {});

  main->selectcolumns({4, 5});
  auto* w = menu<TnormprobForm>("Normalprob");
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Normal probability plot"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  grcontextP graph = w->graph();
  EXPECT_EQ(graph->xlabeltext, QStringLiteral("Normal order statistic medians"));
  EXPECT_TRUE(graph->legend);
  EXPECT_EQ(countkind(graph, otype::Line), 2);
  EXPECT_EQ(countkind(graph, otype::Dot), 49);
  const CellGrid& g = w->Grid->grid();
  ASSERT_EQ(g.rows(), 40); // 39 values and the header
  ASSERT_EQ(g.cols(), 4);
  EXPECT_EQ(g.cell(0, 0), QStringLiteral("NOSM"));
  EXPECT_EQ(g.cell(0, 3), QStringLiteral("forty"));
  EXPECT_EQ(g.cell(10, 1), QStringLiteral("10"));
  EXPECT_EQ(g.cell(11, 1), QString());
  EXPECT_EQ(g.cell(39, 3), QStringLiteral("40"));
  EXPECT_TRUE(w->HTMLText1->report().startsWith(QStringLiteral("<b>Correlation coefficient</b><br><br>ten<ind x=\"80\">0.9")));

  // Copy: the graph's bitmap on the graph page (not the report beside it), the grid on the other.
  w->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->image().size(), graph->bitmap.size());
  w->TabControl1->setCurrentIndex(1);
  w->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("NOSM\tten\tNOSM\tforty")));
  w->TabControl1->setCurrentIndex(0);

  // A shorter run empties the rows of the longer one; no spread is said and has no line.
  main->selectcolumns({6});
  menu<TnormprobForm>("Normalprob");
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Zero standard deviation on Y")});
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cols(), 2);
  EXPECT_EQ(countkind(w->graph(), otype::Line), 0);
  EXPECT_FALSE(w->graph()->legend);
  EXPECT_TRUE(w->HTMLText1->report().contains(QStringLiteral("flat<ind x=\"80\">N/A")));
  scripted().clear();

  // A selection the reader refuses leaves the window with what it shows.
  main->selectcolumns({4});
  menu<TnormprobForm>("Normalprob");
  ASSERT_EQ(countkind(w->graph(), otype::Line), 1);
  main->selectcolumns({7});
  menu<TnormprobForm>("Normalprob");
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(countkind(w->graph(), otype::Line), 1);
  EXPECT_EQ(g.rows(), 11);
  w->graphsetButton->click();
}
