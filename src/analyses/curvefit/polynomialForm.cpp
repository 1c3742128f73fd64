/*
 * Drives a window that fits a polynomial to two selected columns and shows the result as figures,
 * a plot, a report and a residual grid. execute() reads and keeps the selection, compute() fits
 * the kept pairs at the chosen order and stores the fit, and columnsplot() and fillgrid() draw
 * from that stored fit. A change of order therefore refits, while a change of labels or axes only
 * redraws. Nothing is drawn until a fit of the current selection has succeeded.
 */
#include "analyses/curvefit/polynomialForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"

TpolynomialForm::TpolynomialForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Polynomial fit"));
  auto* outer = new QHBoxLayout(Layout1);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* form = new QFormLayout;
  side->addLayout(form);
  orderSpin = named(new QSpinBox(Layout1), "orderSpin");
  orderSpin->setRange(1, 5);
  // Set before the signal is connected below, so the start value runs no fit.
  orderSpin->setValue(2);
  form->addRow(QStringLiteral("Order:"), orderSpin);
  auto label = [&](const char* name, const char* caption) {
    auto* l = named(new QLabel(Layout1), name);
    form->addRow(QString::fromLatin1(caption), l);
    return l;
  };
  chi2Label = label("chi2Label", "chi^2:");
  aiccLabel = label("aiccLabel", "Akaike ICc:");
  r2Label = label("r2Label", "R^2:");
  FLabel = label("FLabel", "F:");
  pLabel = label("pLabel", "p:");
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(labelsCheck);
  side->addWidget(flipCheck);
  side->addWidget(graphsetButton);
  side->addStretch(1);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(381, 345);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  stats_HTMLText = named(new ReportView(PageControl1), "stats_HTMLText");
  PageControl1->addTab(stats_HTMLText, QStringLiteral("Statistics"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 0);
  PageControl1->addTab(Grid1, QStringLiteral("Residuals"));

  connect(orderSpin, &QSpinBox::valueChanged, this, [this] { compute(); });
  connect(labelsCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(760, 480);
}

// A refused selection is freed here and leaves the previous pairs and fit as they were; an
// accepted one goes to holdcolumns and is no longer freed by this method.
void TpolynomialForm::execute()
{
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  TarrayD x, y;
  int n = 0;
  if (!polynomial::readpairs(*fresh, x, y, n)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  vec1 = std::move(x);
  vec2 = std::move(y);
  N = n;
  // The vectors count from 1, so entry 0 is skipped; it could otherwise pose as the smallest or
  // largest x.
  const auto [lo, hi] = std::minmax_element(vec1.begin() + 1, vec1.end());
  minx = *lo;
  maxx = *hi;
  // Until compute() succeeds on the new pairs, the old fit must not be drawn against the new
  // columns.
  valid = false;
  err = 0;
  compute();
  if (err == 0) show();
}

void TpolynomialForm::compute()
{
  if (!columns || N == 0) return;
  polynomial::Fit f = polynomial::fit(vec1, vec2, N, orderSpin->value());
  err = f.err;
  // The report is written for a failed fit too; the labels, the graph and the grid change only
  // after a good one.
  stats_HTMLText->setReport(polynomial::report(f));
  if (err != 0) return;
  chi2Label->setText(f.chi2text);
  aiccLabel->setText(f.aicctext);
  r2Label->setText(f.r2text);
  FLabel->setText(f.Ftext);
  pLabel->setText(f.ptext);
  // f is moved away here, so the labels have to take their texts first.
  shown = std::move(f);
  valid = true;
  columnsplot();
  fillgrid();
}

void TpolynomialForm::columnsplot()
{
  if (!valid || !columns) return;
  polynomial::plot(PaintBox1->graph(), *columns, shown, minx, maxx, labelsCheck->isChecked(), flipCheck->isChecked());
  PaintBox1->redraw();
}

void TpolynomialForm::fillgrid()
{
  if (!valid) return;
  polynomial::fillgrid(Grid1->grid(), vec1, vec2, N, shown);
}
