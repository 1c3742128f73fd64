#include "plots/normprobForm.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

#include "numerics/numbers.h"
#include "plots/normprob.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TnormprobForm::TnormprobForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Normal probability plot"))
{
  HTMLText1 = named(new ReportView(Panel2), "HTMLText1");
  options()->addWidget(HTMLText1, 1);
  Grid = named(new ResultGrid, "Grid");
  Grid->setFixed(1, 0);
  Grid->setSelectionMode(QAbstractItemView::NoSelection);
  Grid->verticalHeader()->setDefaultSectionSize(20);
  Grid->grid().setSize(100, 2);
  TabControl1 = addpages(QStringLiteral("Graph"), Grid, QStringLiteral("Numbers"));
}

void TnormprobForm::initgraph(grcontextP grc)
{
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Normal order statistic medians");
  grc->ylabeltext = QStringLiteral("Sample values");
}

bool TnormprobForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return false;
  holdcolumns(fresh);
  return true;
}

void TnormprobForm::columnsplot()
{
  if (!columns) return;
  const QList<NormProbColumn> cols = normprobcolumns(*columns);
  for (const NormProbColumn& c : cols) {
    if (c.zerox) dialogs().error(QStringLiteral("Zero standard deviation on X"));
    if (c.zeroy) dialogs().error(QStringLiteral("Zero standard deviation on Y"));
  }
  // The grid is sized to this run, so rows of an earlier, longer run do not linger.
  int rows = 1;
  for (const NormProbColumn& c : cols) rows = std::max(rows, static_cast<int>(c.X.size()));
  CellGrid& g = Grid->grid();
  {
    CellGridUpdate update(g);
    g.setSize(rows, 2 * static_cast<int>(cols.size()));
    g.clear();
    auto general6 = [](double x) { return QString::fromStdString(formatresult(x, 6)); };
    for (int k = 0; k < cols.size(); ++k) {
      const NormProbColumn& c = cols[k];
      g.setCell(0, 2 * k, QStringLiteral("NOSM"));
      g.setCell(0, 2 * k + 1, c.name);
      for (std::size_t i = 1; i < c.X.size(); ++i) {
        g.setCell(static_cast<int>(i), 2 * k, general6(c.X[i]));
        g.setCell(static_cast<int>(i), 2 * k + 1, general6(c.Y[i]));
      }
    }
  }
  HTMLText1->setReport(normprobreport(cols));
  normprobplot(graph(), *columns, cols);
  drawgraph();
}
