/*
 * Smooths one column with a chosen smoother and shows the result as a plot and as a table. execute
 * loads the column into vec, sets limits and starting values that suit it, and calls compute,
 * which fills vecout and then calls columnsplot and fillgrid. Changes of smoother, points, alpha
 * or lambda go back through compute, while the two check boxes only redraw from the stored
 * vectors. Both vectors count from 1, so element 0 holds no data.
 */
#include "analyses/timeseries/smoothForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "graphics/grcontext.h"
#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

TsmoothForm::TsmoothForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Simple smoothers"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("Smoother"), Layout1), 0, 0);
  filtertypeCombo = named(new QComboBox(Layout1), "filtertypeCombo");
  filtertypeCombo->addItems({"Moving average", "Gaussian", "Moving median", "AR1 (exponential)", "Savitzky-Golay 2",
                             "Savitzky-Golay 4", "Non-local means"});
  g->addWidget(filtertypeCombo, 0, 1);
  avnLabel = named(new QLabel(QStringLiteral("Points:"), Layout1), "avnLabel");
  avnSpin = named(new QSpinBox(Layout1), "avnSpin");
  // The range is a placeholder until execute knows the length of the column. Steps of 2 from 3
  // keep the count odd, which suits windows centred on a point.
  avnSpin->setRange(3, 3);
  avnSpin->setSingleStep(2);
  g->addWidget(avnLabel, 1, 0);
  g->addWidget(avnSpin, 1, 1);
  alphaLabel = named(new QLabel(QStringLiteral("Alpha:"), Layout1), "alphaLabel");
  alphaSpin = named(new QDoubleSpinBox(Layout1), "alphaSpin");
  alphaSpin->setRange(0, 0.99);
  alphaSpin->setSingleStep(0.01);
  alphaSpin->setValue(0.5);
  g->addWidget(alphaLabel, 2, 0);
  g->addWidget(alphaSpin, 2, 1);
  lambdaLabel = named(new QLabel(QStringLiteral("Lambda:"), Layout1), "lambdaLabel");
  lambdaEdit = named(new QLineEdit(Layout1), "lambdaEdit");
  g->addWidget(lambdaLabel, 3, 0);
  g->addWidget(lambdaEdit, 3, 1);
  side->addLayout(g);
  origCheck = named(new QCheckBox(QStringLiteral("Plot original values"), Layout1), "origCheck");
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  side->addWidget(origCheck);
  side->addWidget(flipCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(0, 0);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/smooth.htm"));
  bottom->addStretch(1);

  connect(filtertypeCombo, &QComboBox::currentIndexChanged, this, &TsmoothForm::compute);
  connect(avnSpin, &QSpinBox::valueChanged, this, &TsmoothForm::compute);
  connect(alphaSpin, &QDoubleSpinBox::valueChanged, this, &TsmoothForm::compute);
  // editingFinished comes on Enter or when the field loses focus, so a half-typed number is not
  // parsed at each keystroke.
  connect(lambdaEdit, &QLineEdit::editingFinished, this, &TsmoothForm::lambdaEditChange);
  connect(origCheck, &QCheckBox::toggled, this, &TsmoothForm::columnsplot);
  connect(flipCheck, &QCheckBox::toggled, this, &TsmoothForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(640, 460);
}

void TsmoothForm::execute()
{
  std::vector<double> x;
  if (!readonecolumn(x, true)) return;
  if (x.size() < 3) {
    dialogs().error(QStringLiteral("At least 3 values must be given"));
    return;
  }
  // The copy starts at element 1, as the smoothers expect; x[0] becomes vec[1].
  vec = newvector(static_cast<int>(x.size()));
  std::copy(x.begin(), x.end(), vec.begin() + 1);
  vecout = vec;
  const int ndata = highindex(vec);
  // The range is taken over the present values alone. If there are none, lo and hi stay 0 and so
  // does lambda.
  double lo = 0, hi = 0;
  bool any = false;
  for (double v : x)
    if (!ismissing(v)) {
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  {
    // Without the blockers each setter could trigger compute on the new column while lambda still
    // belonged to the old one. The single call after this block does the work once everything is
    // set.
    const QSignalBlocker b1(avnSpin), b2(alphaSpin), b3(lambdaEdit);
    // The limit is half the length, at least 3 and at most 500: 5 values give 3, 40 give 20, and
    // 3000 give 500.
    avnSpin->setMaximum(std::max(3, ndata > 1000 ? 500 : ndata / 2));
    avnSpin->setValue(3);
    alphaSpin->setValue(0.5);
    // Lambda starts at a tenth of the range, so values from 2 to 12 give 1. It is the scale by
    // which non-local means divides differences between patches.
    lambda = 0.1 * (hi - lo);
    lambdaEdit->setText(QString::fromStdString(formatresult(lambda, 3)));
  }
  compute();
  show();
}

void TsmoothForm::lambdaEditChange()
{
  double v = 0;
  if (!parsenumber(lambdaEdit->text().toStdString(), v)) {
    // The last valid value stays in force for every later computation.
    dialogs().error(QStringLiteral("Illegal value for lambda"));
    return;
  }
  // Leaving the field without a change also ends an edit; an equal value needs no new smoothing.
  if (v == lambda) return;
  lambda = v;
  compute();
}

void TsmoothForm::compute()
{
  // The index is cast straight to the enum, so the items of the combo box must stay in the order
  // of Smoother. An index of -1, for no selection, becomes the moving average.
  const auto kind = static_cast<smooth::Smoother>(std::max(filtertypeCombo->currentIndex(), 0));
  const bool points = kind != smooth::Smoother::AR1, alpha = kind == smooth::Smoother::AR1,
             lam = kind == smooth::Smoother::NonLocalMeans;
  avnSpin->setEnabled(points);
  avnLabel->setEnabled(points);
  alphaSpin->setEnabled(alpha);
  alphaLabel->setEnabled(alpha);
  lambdaEdit->setEnabled(lam);
  lambdaLabel->setEnabled(lam);
  // Before a column is loaded, a change of smoother still sets which inputs are enabled, but there
  // is nothing to smooth.
  if (vec.empty()) return;
  vecout = smooth::smoothseries(vec, kind, avnSpin->value(), alphaSpin->value(), lambda);
  columnsplot();
  fillgrid();
}

void TsmoothForm::columnsplot()
{
  if (vec.empty()) return;
  PaintBox1->startGraph();
  grcontextP grc = PaintBox1->graph();
  grsetscale(grc);
  const bool flip = flipCheck->isChecked();
  // The original goes in first and the smoothed series after it; the scale is set once both are
  // present, so it can take account of each.
  if (origCheck->isChecked()) grlineseries(grc, vec, 1, 0xFF000000u, TStrokeDash::Solid, flip);
  grlineseries(grc, vecout, 1, 0xFFFF0000u, TStrokeDash::Solid, flip);
  grautoscale(grc, false, false);
  PaintBox1->redraw();
}

void TsmoothForm::fillgrid()
{
  CellGrid& g = Grid1->grid();
  CellGridUpdate u(g);
  const int n = highindex(vecout);
  g.clear();
  g.setSize(n, 1);
  // Rows of the grid count from 0 and the vector from 1, hence i - 1. Missing values keep their
  // row, so row numbers still match positions in the series.
  for (int i = 1; i <= n; ++i) {
    const double v = vecout[static_cast<std::size_t>(i)];
    g.setCell(i - 1, 0, ismissing(v) ? QStringLiteral("?") : QString::fromStdString(formatresult(v, 5)));
  }
}
