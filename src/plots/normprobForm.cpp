/*
 * Shows normal probability plots of the selected columns in a window with a graph page, a table of
 * the plotted numbers and a report. readselection stores the columns, and columnsplot computes
 * everything from a copy of them, either at once or in a background task. The work fills only its
 * own table and prepared graph; the widgets change in the closing function it returns, so a run
 * that is stopped leaves the earlier results on show.
 */
#include "plots/normprobForm.h"

#include <QHeaderView>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "numerics/numbers.h"
#include "plots/normprob.h"
#include "widgets/ReportView.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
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
  graphintask = true;
  addbusyindicator(qobject_cast<QBoxLayout*>(Panel1->layout()), QStringLiteral("ProgressBar1"));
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
  // Reached only after a successful read, so a failed one leaves the held columns as they were.
  holdcolumns(fresh);
  return true;
}

void TnormprobForm::columnsplot()
{
  if (!columns) return;
  // Tens of thousands of points and twice as many cells: the columns, their table, report and
  // graph are made from a copy of the selection, in a task beyond a few thousand values.
  const std::shared_ptr<const Tcolumns> data = copycolumns(*columns);
  // Taken before the work starts, since the lambda may run in a task and must not reach into the
  // window for its graph.
  const PreparedGraph plot = preparegraph();
  auto table = std::make_shared<CellGrid>();
  QPointer<TnormprobForm> self(this);
  // The cast comes before the multiplication, so the product is formed in double and cannot
  // overflow an int.
  const double values = static_cast<double>(data->numrows) * data->numcolumns;
  atonceorintask(values <= drawatonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    const QList<NormProbColumn> cols = normprobcolumns(*data);
    // An empty publisher means the run was stopped and nothing is shown.
    if (!keepgoing(0.25)) return {};
    // The grid is sized to this run, so rows of an earlier, longer run do not linger.
    int rows = 1;
    // The size of X already includes the unused element 0, which matches the heading row: columns
    // of 10 and 4 values give 11 rows.
    for (const NormProbColumn& c : cols) rows = std::max(rows, static_cast<int>(c.X.size()));
    {
      // The inner braces end this update before the graph is built and the table handed over.
      CellGridUpdate update(*table);
      table->setSize(rows, 2 * static_cast<int>(cols.size()));
      auto general6 = [](double x) { return QString::fromStdString(formatresult(x, 6)); };
      for (int k = 0; k < cols.size(); ++k) {
        const NormProbColumn& c = cols[k];
        table->setCell(0, 2 * k, QStringLiteral("NOSM"));
        table->setCell(0, 2 * k + 1, c.name);
        for (std::size_t i = 1; i < c.X.size(); ++i) {
          table->setCell(static_cast<int>(i), 2 * k, general6(c.X[i]));
          table->setCell(static_cast<int>(i), 2 * k + 1, general6(c.Y[i]));
        }
        // The table covers the share from 0.25 to 0.5; after the first of two columns it stands at
        // 0.375.
        if (!keepgoing(0.25 + 0.25 * (k + 1) / cols.size())) return {};
      }
    }
    normprobplot(plot.graph(), *data, cols);
    if (!keepgoing(0.75)) return {};
    plot.draw();
    if (!keepgoing(1)) return {};
    const QString report = normprobreport(cols);
    // Messages are only collected here and shown by the publisher, because this code may be
    // running in a task, where no dialog should open.
    QStringList errors;
    for (const NormProbColumn& c : cols) {
      if (c.zerox) errors << QStringLiteral("Zero standard deviation on X");
      if (c.zeroy) errors << QStringLiteral("Zero standard deviation on Y");
    }
    return [=] {
      // The window may have been closed while the task ran; the guarded pointer is then null and
      // the results are dropped.
      if (!self) return;
      for (const QString& e : errors) dialogs().error(e);
      self->Grid->take(*table);
      self->HTMLText1->setReport(report);
      self->PaintBox1->take(plot);
    };
  });
}
