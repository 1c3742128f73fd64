/*
 * The ARMA window: it takes one column of the selection, fits a model to it and shows the plot,
 * residuals, coefficients and the scan over delta. execute stores the series in dat and resets the
 * range; after that a change of order, range or intervention model runs compute and then
 * columnsplot. compute replaces res when a fit succeeds, and the tables and the plot read from
 * res. The plot's check boxes redraw without fitting again.
 */
#include "analyses/timeseries/armaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>

#include "graphics/grcontext.h"
#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

namespace {
QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
// Stands in the result labels while there is no value to show.
const QString dash = QStringLiteral("-");
const QString notcomputable = QStringLiteral("Not computable");
} // namespace

// Builds the pages and controls and connects them last, so that setting the initial values here
// triggers no fit. Nothing is computed before execute has loaded a series.
TarmaForm::TarmaForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("ARMA models"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(448, 416), side);
  auto* form = new QFormLayout;
  pSpin = named(new QSpinBox(Layout1), "pSpin");
  // Nine of each gives at most 18 parameters, within the 20 that the minimiser accepts. With q
  // left at its initial 0 the window opens on an AR(2) model.
  pSpin->setRange(0, 9);
  pSpin->setValue(2);
  qSpin = named(new QSpinBox(Layout1), "qSpin");
  qSpin->setRange(0, 9);
  form->addRow(QStringLiteral("AR coeffs"), pSpin);
  form->addRow(QStringLiteral("MA coeffs"), qSpin);
  lhoodLabel = named(new QLabel(dash, Layout1), "lhoodLabel");
  akaLabel = named(new QLabel(dash, Layout1), "akaLabel");
  form->addRow(QStringLiteral("Log l.hood:"), lhoodLabel);
  form->addRow(QStringLiteral("Akaike IC:"), akaLabel);
  side->addLayout(form);
  dataCheck = named(new QCheckBox(QStringLiteral("Data"), Layout1), "dataCheck");
  dataCheck->setChecked(true);
  residualCheck = named(new QCheckBox(QStringLiteral("Residual"), Layout1), "residualCheck");
  residualCheck->setChecked(true);
  side->addWidget(dataCheck);
  side->addWidget(residualCheck);

  auto* ibox = new QGroupBox(QStringLiteral("Intervention analysis"), Layout1);
  auto* iform = new QFormLayout(ibox);
  // Both range fields hold provisional text that execute replaces with 1 and the length of the
  // series.
  firstNedit = named(new QLineEdit(QStringLiteral("1"), ibox), "firstNedit");
  lastNEdit = named(new QLineEdit(QStringLiteral("0"), ibox), "lastNEdit");
  iform->addRow(QStringLiteral("First N"), firstNedit);
  iform->addRow(QStringLiteral("Last N"), lastNEdit);
  auto* mbox = new QGroupBox(QStringLiteral("Intervention model"), ibox);
  auto* mlay = new QHBoxLayout(mbox);
  // The two buttons share a parent, which makes them exclusive.
  RadioButton1 = named(new QRadioButton(QStringLiteral("Step"), mbox), "RadioButton1");
  RadioButton2 = named(new QRadioButton(QStringLiteral("Pulse"), mbox), "RadioButton2");
  RadioButton1->setChecked(true);
  mlay->addWidget(RadioButton1);
  mlay->addWidget(RadioButton2);
  iform->addRow(mbox);
  magLabel = named(new QLabel(dash, ibox), "magLabel");
  errLabel = named(new QLabel(dash, ibox), "errLabel");
  deltaLabel = named(new QLabel(dash, ibox), "deltaLabel");
  iform->addRow(QStringLiteral("Magnitude:"), magLabel);
  iform->addRow(QStringLiteral("Stand. error:"), errLabel);
  iform->addRow(QStringLiteral("Delta:"), deltaLabel);
  interventCheck = named(new QCheckBox(QStringLiteral("Plot intervention"), ibox), "interventCheck");
  iform->addRow(interventCheck);
  side->addWidget(ibox);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Residuals"));
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  PageControl1->addTab(Grid2, QStringLiteral("Coefficients"));
  Grid3 = named(new ResultGrid(PageControl1), "Grid3");
  PageControl1->addTab(Grid3, QStringLiteral("Optimization"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/arma.htm"));
  bottom->addStretch(1);

  // Fit first, then plot, since the plot draws the stored result. Before a series is loaded both
  // calls return at once.
  auto refit = [this] {
    compute();
    columnsplot();
  };
  connect(pSpin, &QSpinBox::valueChanged, this, refit);
  connect(qSpin, &QSpinBox::valueChanged, this, refit);
  // Switching the model toggles both buttons; acting on the one switched on gives one fit per
  // change instead of two.
  connect(RadioButton1, &QRadioButton::toggled, this, [refit](bool on) {
    if (on) refit();
  });
  connect(RadioButton2, &QRadioButton::toggled, this, [refit](bool on) {
    if (on) refit();
  });
  // The range is read when editing ends, not at each keystroke, so that half-typed numbers are
  // neither refused nor fitted.
  connect(firstNedit, &QLineEdit::editingFinished, this, &TarmaForm::firstNeditChange);
  connect(lastNEdit, &QLineEdit::editingFinished, this, &TarmaForm::lastNEditChange);
  for (QCheckBox* c : {dataCheck, residualCheck, interventCheck}) connect(c, &QCheckBox::toggled, this, &TarmaForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(760, 560);
}

// Leaves the previous series and the window untouched when the selection can't be read, has a gap
// or holds fewer than five values.
void TarmaForm::execute()
{
  std::vector<double> x;
  // The whole span, missing cells kept, so that a gap is refused rather than closed up.
  if (!readonecolumn(x, true)) return;
  for (double v : x)
    if (ismissing(v)) {
      dialogs().error(QStringLiteral("Missing values are not allowed in the series"));
      return;
    }
  if (x.size() < 5) {
    dialogs().error(QStringLiteral("At least 5 values required"));
    return;
  }
  dat = newvector(static_cast<int>(x.size()));
  // The series is 1-based, so element 0 is skipped.
  std::copy(x.begin(), x.end(), dat.begin() + 1);
  firstsamp = 1;
  lastsamp = highindex(dat);
  // Setting the text from code does not emit editingFinished, so the fit below runs once for the
  // new series.
  firstNedit->setText(QStringLiteral("1"));
  lastNEdit->setText(QString::number(lastsamp));
  compute();
  columnsplot();
  show();
}

// Accepts 1 to N - 4, which keeps at least five samples up to the end of the series: with N = 100
// the largest start is 96. How it combines with Last N is checked later by arma::compute, which
// refuses a range that touches neither end.
void TarmaForm::firstNeditChange()
{
  if (dat.empty()) return;
  const int N = highindex(dat);
  bool ok = false;
  int v = firstNedit->text().trimmed().toInt(&ok);
  // Text that is not a whole number becomes -1 and so fails the range test like any other bad
  // value.
  if (!ok) v = -1;
  if (v >= 1 && v <= N - 4) {
    // Leaving the field without changing the number must not start another fit.
    if (v == firstsamp) return;
    firstsamp = v;
  } else {
    dialogs().error(QStringLiteral("Invalid value"));
    firstsamp = 1;
    firstNedit->setText(QStringLiteral("1"));
  }
  compute();
  columnsplot();
}

// The counterpart for the end of the range, from 4 to N. A refused entry falls back to the end of
// the series, and the fit is run again with that.
void TarmaForm::lastNEditChange()
{
  if (dat.empty()) return;
  const int N = highindex(dat);
  bool ok = false;
  int v = lastNEdit->text().trimmed().toInt(&ok);
  if (!ok) v = -1;
  if (v >= 4 && v <= N) {
    if (v == lastsamp) return;
    lastsamp = v;
  } else {
    dialogs().error(QStringLiteral("Invalid value"));
    lastsamp = N;
    lastNEdit->setText(QString::number(N));
  }
  compute();
  columnsplot();
}

// Runs the fit on the current settings and takes over the result. The new result stays in a local
// variable until both failure tests are passed, so a refused or failed run leaves res as it was
// and blanks the two likelihood labels.
void TarmaForm::compute()
{
  if (dat.empty()) return;
  const int p = pSpin->value(), q = qSpin->value();
  arma::Result r = arma::compute(dat, firstsamp, lastsamp, p, q, RadioButton2->isChecked() ? arma::Input::Pulse : arma::Input::Step);
  if (!r.error.isEmpty()) {
    dialogs().error(r.error);
    lhoodLabel->setText(dash);
    akaLabel->setText(dash);
    return;
  }
  // Negative codes are successful fits, so the test is for 1 and above, not for nonzero.
  if (r.status >= 1) {
    dialogs().error(r.status == 1 ? QStringLiteral("Optimization did not converge") : QStringLiteral("Error in optimization"));
    lhoodLabel->setText(dash);
    akaLabel->setText(dash);
    return;
  }
  res = std::move(r);
  fitted = true;
  // There is no intervention when the range covers the whole series, because no samples are left
  // for it.
  if (res.intervention) {
    magLabel->setText(general(res.magnitude, 4));
    // The magnitude can exist without a standard error, when too few samples follow the start of
    // the intervention.
    errLabel->setText(std::isnan(res.se) ? notcomputable : general(res.se, 4));
    deltaLabel->setText(general(res.delta, 4));
  } else {
    magLabel->setText(dash);
    errLabel->setText(dash);
    deltaLabel->setText(dash);
  }
  // The fit returns -2 log L. With m2ll = 200, p = 2 and q = 1 the log likelihood is -100 and the
  // Akaike criterion 6 + 200 = 206; the mean and the variance are not counted as parameters.
  lhoodLabel->setText(general(-0.5 * res.m2ll, 4));
  akaLabel->setText(general(2.0 * (p + q) + res.m2ll, 4));
  filltables();
}

// Writes the three tables from res. Each has its own block, so one grid's update object is gone
// before the next grid is touched.
void TarmaForm::filltables()
{
  const int N = highindex(dat);
  {
    CellGrid& g = Grid1->grid();
    CellGridUpdate u(g);
    g.clear();
    g.setSize(N + 1, 3);
    g.setCell(0, 0, QStringLiteral("i"));
    g.setCell(0, 1, QStringLiteral("Residual"));
    g.setCell(0, 2, QStringLiteral("Intervention"));
    // The numbers go over in one block, row after row with three to a row: sample 2 occupies
    // elements 3 to 5.
    std::vector<double> v(static_cast<std::size_t>(N) * 3);
    for (int i = 1; i <= N; ++i) {
      v[static_cast<std::size_t>(i - 1) * 3] = i;
      v[static_cast<std::size_t>(i - 1) * 3 + 1] = res.e[static_cast<std::size_t>(i)];
      v[static_cast<std::size_t>(i - 1) * 3 + 2] = res.indicator[static_cast<std::size_t>(i)];
    }
    g.setNumbers(1, 0, N, 3, std::move(v), 6);
  }
  {
    // The table is as long as the higher order, and the shorter column is left empty below its
    // last coefficient.
    const int p = highindex(res.alpha), q = highindex(res.beta), k = std::max(p, q);
    CellGrid& g = Grid2->grid();
    CellGridUpdate u(g);
    g.clear();
    g.setSize(k + 1, 2);
    g.setCell(0, 0, QStringLiteral("AR"));
    g.setCell(0, 1, QStringLiteral("MA"));
    for (int i = 1; i <= p; ++i) g.setCell(i, 0, general(res.alpha[static_cast<std::size_t>(i)], 6));
    for (int i = 1; i <= q; ++i) g.setCell(i, 1, general(res.beta[static_cast<std::size_t>(i)], 6));
  }
  {
    CellGrid& g = Grid3->grid();
    CellGridUpdate u(g);
    g.clear();
    // One heading row and the 1001 values of delta that the scan tried.
    g.setSize(1002, 2);
    g.setCell(0, 0, QStringLiteral("Delta"));
    g.setCell(0, 1, QStringLiteral("SE"));
    for (int j = 1; j <= 1001; ++j) {
      g.setCell(j, 0, general(res.deltavec[static_cast<std::size_t>(j)], 6));
      const double se = res.sevec[static_cast<std::size_t>(j)];
      g.setCell(j, 1, std::isnan(se) ? notcomputable : general(se, 6));
    }
  }
}

// Redraws from the stored series and result, without computing. Until a first fit has succeeded
// there are no residuals to draw, so it returns.
void TarmaForm::columnsplot()
{
  if (!fitted) return;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  grc->grid = true;
  grc->xlabeltext = QStringLiteral("Time");
  grc->ylabeltext = QStringLiteral("Signal");
  grsetscale(grc);
  // The data are drawn in their own units with their mean, while the residuals lie around zero
  // because the mean was removed before the fit.
  if (dataCheck->isChecked()) grlineseries(grc, dat, 1, 0xFF0000FFu, TStrokeDash::Solid, false);
  if (residualCheck->isChecked()) grlineseries(grc, res.e, 1, 0xFFFF0000u, TStrokeDash::Solid, false);
  // The effect is already multiplied by its magnitude, so it is on the scale of the data; without
  // an intervention it is a line at zero.
  if (interventCheck->isChecked()) grlineseries(grc, res.indicator, 1, 0xFF008000u, TStrokeDash::Solid, false);
  // Scaling comes after the series, whose values it has to cover.
  grautoscale(grc, false, true);
  PaintBox1->redraw();
}
