/*
 * Correlates two selected columns over a range of lags and shows the coefficients with their p
 * values. execute() copies both series onto a common range of rows and frees the selection before
 * the work starts, so the work depends on nothing but its own copies. Graph, table and result are
 * built apart from the window and handed over in one closure at the end; a stopped run leaves the
 * window's earlier contents. The plot options redraw from the stored result without computing
 * again.
 */
#include "analyses/timeseries/crosscorrForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QPointer>
#include <algorithm>
#include <array>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

TcrosscorrForm::TcrosscorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Cross correlation"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  plotCombo = addplotstyle(side);
  confCheck = named(new QCheckBox(QStringLiteral("p values"), Layout1), "confCheck");
  side->addWidget(confCheck);
  side->addWidget(named(new QLabel(QStringLiteral("Positive lags:"), Layout1), "Label1"));
  lagLabel = named(new QLabel(Layout1), "lagLabel");
  lagLabel->setTextFormat(Qt::PlainText); // it names a column, as typed
  side->addWidget(lagLabel);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  auto* numbers = named(new QWidget(PageControl1), "TabItemNumbers");
  auto* ncol = new QVBoxLayout(numbers);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  ncol->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/crosscorr.htm"));
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TcrosscorrForm::columnsplot);
  connect(confCheck, &QCheckBox::toggled, this, &TcrosscorrForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 444);
}

void TcrosscorrForm::execute()
{
  if (computing()) return;
  TcolumnsP columns = nullptr;
  if (!mainForm || !mainForm->getcolumns(columns)) return;
  // Ends a refused run: the message is shown and the selection freed, so each return through it
  // leaves nothing behind. It serves only up to the point where the columns are freed below.
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freecolumns(columns);
  };
  if (columns->columnlist.size() != 2) return refuse(QStringLiteral("Two columns must be selected"));
  auto y = std::make_shared<std::array<std::vector<double>, 2>>();
  int present[2] = {0, 0};
  const Tcolumn* c[2] = {columns->columnlist[0], columns->columnlist[1]};
  // Both series over the rows either spans, so lag 0 pairs values of one sheet row.
  const int first = std::min(c[0]->firstrow, c[1]->firstrow);
  // Row after the later end, less one. Columns over rows 1 to 10 and 3 to 14 give first 1 and last
  // max(11, 15) - 1 = 14, so both vectors get 14 entries and an index means the same row in each.
  const int last = std::max(c[0]->firstrow + c[0]->nall, c[1]->firstrow + c[1]->nall) - 1;
  for (int s = 0; s < 2; ++s) {
    if (c[s]->datatype == QLatin1String("String")) return refuse(QStringLiteral("Text columns can not be tested"));
    auto& v = (*y)[static_cast<std::size_t>(s)];
    v.reserve(static_cast<std::size_t>(std::max(last - first + 1, 0)));
    for (int r = first; r <= last; ++r) {
      v.push_back(valueatrow(*c[s], r));
      // Adds 1 for a value and 0 for a missing cell; the cell itself stays in the vector to keep
      // the rows aligned.
      present[s] += !ismissing(v.back());
    }
  }
  if (present[0] < 5 || present[1] < 5) return refuse(QStringLiteral("Need at least five values"));
  // At a positive lag L the pairs are y1[t] with y2[t - L], the second column's earlier value, so
  // it is the second that leads. The name is taken now because the columns are freed next.
  const QString leads = onelinetext(columns->columnlist[1]->name) + QStringLiteral(" leads");
  freecolumns(columns);
  // Every pair of rows of thousands: the lags, their table and graph are made in a task beyond a
  // few thousand rows.
  const int cn = std::max(present[0], present[1]) / 2;
  const int style = std::max(plotCombo->currentIndex(), 0);
  const bool pvalues = confCheck->isChecked();
  const PreparedGraph plot = PaintBox1->prepare();
  auto table = std::make_shared<CellGrid>();
  QPointer<TcrosscorrForm> self(this);
  // The limit goes by rows, missing cells included, since each lag passes over them too.
  const bool atonce = (*y)[0].size() <= 2000;
  // Captured by value: the shared pointers keep the series and the table alive until the work and
  // its closure are done.
  const bool started = atonceorintask(atonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    auto out = std::make_shared<crosscorr::Result>(
        crosscorr::compute((*y)[0], (*y)[1], cn, [&keepgoing](double f) { return keepgoing(0.9 * f); }));
    // A stopped compute() returns an incomplete result, so the stop is asked for again before
    // anything is drawn from it.
    if (!keepgoing(0.9)) return {};
    crosscorr::columnsplot(plot.graph(), *out, style, pvalues);
    plot.draw();
    if (!keepgoing(0.95)) return {};
    crosscorr::filltable(*table, *out);
    if (!keepgoing(1)) return {};
    return [=] {
      if (!self) return;
      // The result is moved out, so this closure is good for one call.
      self->res = std::move(*out);
      self->computed = true;
      self->PaintBox1->take(plot);
      self->Grid1->take(*table);
      // Set together with the result, so the label names the pair that is plotted even if a later
      // run is refused or stopped.
      self->lagLabel->setText(leads);
    };
  });
  if (started) show();
}

void TcrosscorrForm::columnsplot()
{
  if (!computed) return;
  crosscorr::columnsplot(PaintBox1->graph(), res, std::max(plotCombo->currentIndex(), 0), confCheck->isChecked());
  PaintBox1->redraw();
}

void TcrosscorrForm::filltable()
{
  if (computed) crosscorr::filltable(Grid1->grid(), res);
}
