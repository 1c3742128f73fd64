/*
 * Runs the change-point sampler on a selected array and shows its result as one of three plots and
 * a table. execute() takes the array, fills its gaps and marks older results as outdated;
 * compute() samples in a task on a copy of the data. When the task has finished, its publisher
 * stores res, sets computed and calls columnsplot() and filltable(). The options for the plot only
 * redraw from res and arr; they do not sample again.
 */
#include "analyses/curvefit/changepointForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }
} // namespace

TchangepointForm::TchangepointForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Change-point model"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(440, 406), side);
  auto* form = new QFormLayout;
  // The sampler reads a value below 1 as no limit of its own and then allows M - 1 change points.
  chpmaxEdit = named(new QLineEdit(QStringLiteral("10"), Layout1), "chpmaxEdit");
  form->addRow(QStringLiteral("Max chpoints:"), chpmaxEdit);
  NsimEdit = named(new QLineEdit(QStringLiteral("100000"), Layout1), "NsimEdit");
  form->addRow(QStringLiteral("Simulations:"), NsimEdit);
  side->addLayout(form);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  side->addWidget(computeButton);
  auto* group = named(new QGroupBox(QStringLiteral("Plot"), Layout1), "RadioGroup1");
  auto* gl = new QVBoxLayout(group);
  cpRadio = named(new QRadioButton(QStringLiteral("Change points"), group), "cpRadio");
  cpRadio->setChecked(true);
  modelRadio = named(new QRadioButton(QStringLiteral("Av. model"), group), "modelRadio");
  historyRadio = named(new QRadioButton(QStringLiteral("History"), group), "historyRadio");
  for (QRadioButton* r : {cpRadio, modelRadio, historyRadio}) gl->addWidget(r);
  side->addWidget(group);
  side->addWidget(new QLabel(QStringLiteral("Model plot"), Layout1));
  varComboBox = named(new QComboBox(Layout1), "varComboBox");
  side->addWidget(varComboBox);
  auto* nrow = new QHBoxLayout;
  nrow->addWidget(new QLabel(QStringLiteral("Av. # chpoints:"), Layout1));
  nLabel = named(new QLabel(QStringLiteral("-"), Layout1), "nLabel");
  nrow->addWidget(nLabel, 1);
  side->addLayout(nrow);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  side->addWidget(flipCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 1);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/changepoint.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  grcontextP gr = PaintBox1->graph();
  gr->axes = true;
  gr->xlabels = false;

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  for (QRadioButton* r : {cpRadio, modelRadio, historyRadio})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Choosing another button toggles two of them, one off and one on; reacting only to the one
      // switched on draws the plot once.
      if (on) columnsplot();
    });
  connect(varComboBox, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(720, 520);
}

void TchangepointForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Interpolation needs a known value to start from in every column.
  if (const int j = changepoint::emptycolumn(fresh->arr, fresh->numrows, fresh->numcolumns)) {
    dialogs().error(QStringLiteral("Column \"%1\" has no values").arg(onelinetext(fresh->colnames.value(j - 1))));
    // The array is not held by the window yet, so it has to be freed here; the earlier selection
    // and its results stay.
    freearray(fresh);
    return;
  }
  // The sampler accepts no missing values. The filled values remain in the array, so the model
  // plot later shows them as symbols like the measured ones.
  changepoint::interimpute(fresh->arr, fresh->numrows, fresh->numcolumns);
  // The results of an earlier selection are not this one's: nothing is drawn from them any more.
  computed = false;
  holdarray(fresh);
  {
    // Refilling the list changes its current index, which would call columnsplot() in between; the
    // signals come back at the end of this block.
    const QSignalBlocker block(varComboBox);
    varComboBox->clear();
    varComboBox->addItems(arr->colnames);
    varComboBox->setCurrentIndex(0);
  }
  show();
}

// Returns false without starting anything while a task is running, without data, or when a number
// cannot be read or is too small.
bool TchangepointForm::compute()
{
  if (computing() || !arr) return false;
  int nsims = 0, chpmax = 0;
  if (!strtoint(NsimEdit->text(), nsims) || !strtoint(chpmaxEdit->text(), chpmax)) return false;
  // The minimum lies well above the burn-in of 20000: with 50000 simulations 30000 iterations
  // enter the averages.
  if (nsims < 50000) {
    dialogs().error(QStringLiteral("Number of simulations must be at least 50000"));
    return false;
  }
  // The task samples on its own copy of the data and fills a fresh result; what the window shows
  // changes only when that result is published.
  auto data = std::make_shared<const TarrayDD>(arr->arr);
  // Copied to plain values so that the task never has to read arr.
  const int M = arr->numrows, N = arr->numcolumns;
  // The window may be destroyed while the task runs; the pointer then becomes null, and the
  // publisher checks it before it touches any member.
  QPointer<TchangepointForm> self(this);
  return runtask([self, data, M, N, chpmax, nsims](TaskContext& context) -> TaskRunner::Publisher {
    // The value returned by step() goes back to the sampler, where false stops the run.
    auto out = std::make_shared<const changepoint::Result>(changepoint::computechangepoint(
        *data, M, N, chpmax, nsims, [&context](int percent) { return context.step(percent, 100); }));
    // An empty publisher leaves the results of the previous run on display.
    if (out->cancelled) return {};
    return [self, out] {
      if (!self) return;
      // res and computed must be set before the two calls below, since columnsplot() returns at
      // once without them and filltable() needs res.
      self->res = out;
      self->computed = true;
      self->nLabel->setText(QString::fromStdString(formatresult(out->avchp, 3)));
      self->columnsplot();
      self->filltable();
    };
  });
}

void TchangepointForm::columnsplot()
{
  // The plots combine the result with names and values from arr, so the two must agree in size;
  // otherwise the graph is left as it is.
  if (!computed || !res || !arr || res->M != arr->numrows || res->N != arr->numcolumns) return;
  const changepoint::Result& r = *res;
  const int M = r.M;
  const bool flip = flipCheck->isChecked();
  grcontextP gr = PaintBox1->graph();
  grclear(gr);
  gr->axes = true;
  grsetscale(gr);
  // Flipping swaps the titles here and the coordinates in the drawing calls below; the history
  // plot ignores it.
  auto axes = [&](const QString& position, const QString& value) {
    gr->xlabeltext = flip ? value : position;
    gr->ylabeltext = flip ? position : value;
  };
  if (historyRadio->isChecked()) {
    gr->xlabeltext = QStringLiteral("Iteration");
    gr->ylabeltext = QStringLiteral("Log likelihood");
    TarrayD x = newvector(r.nhistory);
    // The log likelihood is stored every 10 iterations, so points 1, 2 and 3 are drawn at 1, 11
    // and 21.
    for (int i = 1; i <= r.nhistory; ++i) x[at(i)] = 1 + 10.0 * (i - 1);
    graddpolyline(gr, x, r.history, 2, 0xFFFF0000u, TStrokeDash::Solid, false);
    // An empty history has no minimum or maximum to dereference. The search starts at entry 1
    // because entry 0 is only a filler.
    if (r.nhistory > 0) {
      const auto [lo, hi] = std::minmax_element(r.history.begin() + 1, r.history.end());
      // Marks the end of the burn-in; what lies to its left does not enter the averages.
      graddline(gr, changepoint::burnin, std::min(*lo, 0.0), changepoint::burnin, *hi, 1, 0xFF0000FFu,
                TStrokeDash::Solid, gr->penwidth);
    }
    grautoscale(gr, false, true);
  } else {
    if (modelRadio->isChecked()) {
      // The index is -1 when nothing is selected; the clamp then gives variable 1.
      const int v = std::clamp(varComboBox->currentIndex() + 1, 1, r.N);
      axes(QStringLiteral("Position"), arr->colnames.value(v - 1));
      TarrayD pos = newvector(M), val = newvector(M), model = newvector(M);
      for (int i = 1; i <= M; ++i) {
        pos[at(i)] = i;
        val[at(i)] = arr->arr[at(i)][at(v)];
        // model() converts back from standardised units, so the line can be compared with the
        // symbols.
        model[at(i)] = r.model(v, i);
      }
      grplotsymbols(gr, pos, val, 1, arr->rowsymbols, arr->rowcolors, flip);
      grlineseries(gr, model, 1, 0xFFFF0000u, TStrokeDash::Solid, flip);
    } else {
      axes(QStringLiteral("Position"), QStringLiteral("Change points (%)"));
      for (int i = 1; i <= M; ++i) {
        // The share of kept iterations with a boundary after row i: 20000 of 80000 gives 25. An
        // iteration can hold several boundaries, so the bars may add up to more than 100. The bar
        // of row M stays at zero, since M is the end of the list and not a change point.
        const double h = r.nupdated > 0 ? 100.0 * r.histogram[at(i)] / r.nupdated : 0;
        if (flip)
          graddrect(gr, 0, i - 0.5, h, i + 0.5, 1, 0xFF008080u, false);
        else
          graddrect(gr, i - 0.5, 0, i + 0.5, h, 1, 0xFF008080u, false);
      }
    }
    grautoscale(gr, flip, !flip);
  }
  PaintBox1->redraw();
}

void TchangepointForm::filltable()
{
  if (!res || !arr) return;
  const changepoint::Result& r = *res;
  CellGrid& grid = Grid1->grid();
  CellGridUpdate update(grid);
  grid.clear();
  // One extra row and column hold the names, so position i and variable j land in cell (i, j)
  // without a shift, while the name lists count from 0.
  grid.setSize(r.M + 1, r.N + 1);
  for (int j = 1; j <= r.N; ++j) grid.setCell(0, j, arr->colnames.value(j - 1));
  for (int i = 1; i <= r.M; ++i) grid.setCell(i, 0, arr->rownames.value(i - 1));
  std::vector<double> values;
  values.reserve(at(r.M) * at(r.N));
  // The values are gathered position by position, the variables side by side, whereas model()
  // takes the variable first.
  for (int i = 1; i <= r.M; ++i)
    for (int j = 1; j <= r.N; ++j) values.push_back(r.model(j, i));
  grid.setNumbers(1, 1, r.M, r.N, std::move(values), 5);
}
