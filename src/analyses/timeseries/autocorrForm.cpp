/*
 * Checks the selected columns, runs the autocorrelation at once or in a task, and puts the
 * finished graph and table into the window together. execute() reads the plot options and prepares
 * a graph before the work starts; the work then fills that graph and a grid of its own, and
 * returns a closure that hands both to the widgets along with the result. A refused or stopped run
 * hands over nothing, so the earlier result stays. columnsplot() redraws from the stored result
 * when an option changes, and does nothing until a run has set computed.
 */
#include "analyses/timeseries/autocorrForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTabWidget>
#include <algorithm>
#include <memory>
#include <new>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TautocorrForm::TautocorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Autocorrelation"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  plotCombo = addplotstyle(side);
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  side->addWidget(confCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/autocorr.htm"));
  bottom->addStretch(1);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));

  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TautocorrForm::columnsplot);
  connect(confCheck, &QCheckBox::toggled, this, &TautocorrForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 444);
}

void TautocorrForm::execute()
{
  // While a run is in progress the command is ignored, before err is reset.
  if (computing()) return;
  err = 0;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  if (!numericcolumns(*fresh)) {
    err = 1;
    freecolumns(fresh);
    return;
  }
  // Every column passes the test before anything is computed.
  for (const Tcolumn* c : fresh->columnlist)
    if (autocorrelation::zerovariance(c->vec)) {
      dialogs().error(QStringLiteral("Zero variance in column"));
      err = 1;
      freecolumns(fresh);
      return;
    }
  // Every lag of every column, a table and a graph of as many rows: made in the task beyond a few
  // thousand values. The task reads the selection held here, which stays until it ends.
  std::size_t values = 0;
  for (const Tcolumn* c : fresh->columnlist) values += static_cast<std::size_t>(std::max(c->nall, 0));
  // The refusals above free the selection themselves. From here the form holds it, because sel is
  // a bare pointer that the work reads.
  holdcolumns(fresh);
  const Tcolumns* sel = fresh;
  // The options are read here, not in the task, which must not touch widgets. currentIndex() is -1
  // when nothing is chosen, and max turns that into style 0.
  const auto style = static_cast<autocorrelation::PlotStyle>(std::max(plotCombo->currentIndex(), 0));
  const bool band = confCheck->isChecked();
  const PreparedGraph plot = PaintBox1->prepare();
  auto table = std::make_shared<CellGrid>();
  QPointer<TautocorrForm> self(this);
  // Two columns of 2000 values make 4000 and run at once; one value more goes to the task.
  // Progress runs to 0.8 for the lags, to 0.85 for the series of the graph, and from 0.9 to 1 for
  // the table.
  const bool started = atonceorintask(values <= 4000, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    std::shared_ptr<autocorrelation::Result> out;
    try {
      out = std::make_shared<autocorrelation::Result>(
          autocorrelation::correlograms(*sel, [&keepgoing](double f) { return keepgoing(0.8 * f); }));
    } catch (const std::bad_alloc&) {
      // The message waits for the returned closure, since a dialog can not be opened from a worker
      // thread. The window may be gone by then, so self is tested after it.
      return [self] {
        dialogs().error(QStringLiteral("Out of memory"));
        if (self) {
          self->err = 1;
          self->nothingshown();
        }
      };
    }
    if (!keepgoing(0.8)) return {};
    if (!autocorrelation::columnsplot(plot.graph(), *out, style, band, [&keepgoing](double f) { return keepgoing(0.8 + 0.05 * f); }))
      return {};
    if (!plot.draw() || !keepgoing(0.9)) return {};
    if (!autocorrelation::filltable(*table, *out, [&keepgoing](double f) { return keepgoing(0.9 + 0.1 * f); })) return {};
    if (!keepgoing(1)) return {};
    return [=] {
      if (!self) return;
      // res is pointed at a new result and the old one is not altered, so a redraw still running
      // in a task keeps reading the one it captured.
      self->res = out;
      self->computed = true;
      self->PaintBox1->take(plot);
      self->Grid1->take(*table);
    };
  });
  if (started) show();
}

void TautocorrForm::columnsplot()
{
  if (!computed) return;
  const auto style = static_cast<autocorrelation::PlotStyle>(std::max(plotCombo->currentIndex(), 0));
  const bool band = confCheck->isChecked();
  // Lags of more than a few thousand values, as computed in the task, are redrawn there.
  long long lags = 0;
  for (std::size_t i = 1; i < res->clengths.size(); ++i) lags += res->clengths[i];
  // Two columns of 1000 lags make 2000 and are still drawn here; 2001 go to the task.
  if (lags > 2000) {
    // r shares ownership, so the result outlives a new run that replaces res during the drawing.
    drawintask(PaintBox1, [r = res, style, band](grcontextP grc) { autocorrelation::columnsplot(grc, *r, style, band); });
    return;
  }
  autocorrelation::columnsplot(PaintBox1->graph(), *res, style, band);
  PaintBox1->redraw();
}
