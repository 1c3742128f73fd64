/*
 * Builds the window for the Walsh spectrum and runs the analysis on one column of data. execute
 * reads the column, has walshwin::compute fill a Result, stores it and then refreshes the peak
 * labels, the plot and the table from it. The computed flag guards the views until a first run has
 * succeeded.
 */
#include "analyses/spectral/walshForm.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

TwalshForm::TwalshForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Walsh-Hadamard transform"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  auto* values = new QGridLayout;
  values->addWidget(named(new QLabel(QStringLiteral("Peak sequency:"), Layout1), "Label1"), 0, 0);
  fLabel = named(new QLabel(QStringLiteral("-"), Layout1), "fLabel");
  values->addWidget(fLabel, 0, 1);
  values->addWidget(named(new QLabel(QStringLiteral("Peak power:"), Layout1), "Label2"), 1, 0);
  powLabel = named(new QLabel(QStringLiteral("-"), Layout1), "powLabel");
  values->addWidget(powLabel, 1, 1);
  side->addLayout(values);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/walsh.htm"));
  // Before a successful run there is no plot to adjust, so the click does nothing.
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TwalshForm::execute()
{
  if (computing()) return;
  std::vector<double> values;
  if (!readonecolumn(values)) return;
  // The run fills a local Result, so a refused series leaves the previous result, labels and views
  // as they were.
  walshwin::Result out;
  QString error;
  if (!walshwin::compute(values, out, error)) {
    dialogs().error(error);
    return;
  }
  // res and computed must be set before the two view calls below, which read both.
  res = std::move(out);
  computed = true;
  fLabel->setText(QString::fromStdString(formatresult(res.peakf, 4)));
  powLabel->setText(QString::fromStdString(formatresult(res.peakpow, 4)));
  columnsplot();
  filltable();
  show();
}

// Rebuilds the graph's contents from the stored result without recomputing, then redraws the
// widget.
void TwalshForm::columnsplot()
{
  if (!computed) return;
  walshwin::columnsplot(PaintBox1->graph(), res);
  PaintBox1->redraw();
}

// Like the plot, does nothing until a result is stored.
void TwalshForm::filltable()
{
  if (computed) walshwin::filltable(Grid1->grid(), res);
}
