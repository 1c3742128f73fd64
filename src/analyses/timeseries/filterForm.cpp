/*
 * Lets the user design an FIR filter and apply it to one column. The form keeps the series in vec,
 * the last accepted design in des and the filtered series in vecout. A changed box writes its
 * member and calls redesign(), which designs anew and refreshes the design plots; filtering waits
 * for the Apply button, which works from des. columnsplot() and fillgrid() both choose what to
 * show by the index of the plot box, where 0 to 2 are views of the design and 3 and 4 views of the
 * data. execute() has to load a series before a changed box leads to a design.
 */
#include "analyses/timeseries/filterForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "graphics/grcontext.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

namespace {
QDoubleSpinBox* spin(QWidget* parent, const char* name, double lo, double hi, double step, int decimals)
{
  auto* s = new QDoubleSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  s->setSingleStep(step);
  s->setDecimals(decimals);
  return s;
}
} // namespace

TfilterForm::TfilterForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("FIR filter"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(448, 416), side);
  auto* g = new QGridLayout;
  filtertypeCombo = named(new QComboBox(Layout1), "filtertypeCombo");
  filtertypeCombo->addItems({"Lowpass", "Highpass", "Bandpass", "Bandstop"});
  fromSpin = spin(Layout1, "fromSpin", 0, 0.5, 0.002, 3);
  toSpin = spin(Layout1, "toSpin", 0, 0.5, 0.002, 3);
  // Starting values are set before the signals are connected, so they trigger no design. execute()
  // replaces them with its own.
  toSpin->setValue(0.1);
  // Steps of 2 from 5 keep the arrows on odd orders; an even one can still be typed and is
  // accepted.
  tapsSpin = spin(Layout1, "tapsSpin", 5, 255, 2, 0);
  tapsSpin->setValue(5);
  transSpin = spin(Layout1, "transSpin", 0.004, 0.2, 0.002, 3);
  transSpin->setValue(0.01);
  plotCombo = named(new QComboBox(Layout1), "plotCombo");
  // The order matters: handlers and views below test these positions by number.
  plotCombo->addItems({"Filter response, linear", "Filter response, log", "Impulse response", "Filtered data",
                       "Original+filtered data"});
  const QList<QPair<QString, QWidget*>> rows = {{"Filter type", filtertypeCombo}, {"From (0-0.5)", fromSpin},
                                                {"To (0-0.5)", toSpin},          {"Order", tapsSpin},
                                                {"Transition", transSpin},       {"Plot", plotCombo}};
  for (int i = 0; i < rows.size(); ++i) {
    g->addWidget(new QLabel(rows[i].first, Layout1), i, 0);
    g->addWidget(rows[i].second, i, 1);
  }
  side->addLayout(g);
  applyButton = named(new QPushButton(QStringLiteral("Apply filter"), Layout1), "applyButton");
  side->addWidget(applyButton);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  side->addWidget(flipCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  bottom->addStretch(1);

  connect(filtertypeCombo, &QComboBox::currentIndexChanged, this, &TfilterForm::redesign);
  connect(fromSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    startfreq = v;
    redesign();
  });
  connect(toSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    endfreq = v;
    redesign();
  });
  connect(tapsSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    tapn = static_cast<int>(v);
    redesign();
  });
  connect(transSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    transition = v;
    redesign();
  });
  // The plot needs redrawing only when it shows filtered data, at index 3 or 4; the design views
  // do not depend on vecout.
  connect(applyButton, &QPushButton::clicked, this, [this] {
    if (vec.empty()) return;
    filterData();
    if (plotCombo->currentIndex() >= 3) columnsplot();
    fillgrid();
  });
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] {
    columnsplot();
    fillgrid();
  });
  connect(flipCheck, &QCheckBox::toggled, this, &TfilterForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(760, 520);
}

void TfilterForm::execute()
{
  std::vector<double> x;
  QString name;
  if (!readonecolumn(x, true, &name)) return;
  if (x.size() < 3) {
    dialogs().error(QStringLiteral("At least 3 values must be given"));
    return;
  }
  colname = name;
  vec = newvector(static_cast<int>(x.size()));
  // Series count from 1, so the first value goes to vec[1] and element 0 is left out.
  std::copy(x.begin(), x.end(), vec.begin() + 1);
  // Each filtered value sums over all the values its taps reach, so a gap would affect a whole
  // stretch of the output; gaps are filled before any filtering.
  interpolatemissing(vec);
  // Until Apply is pressed, the filtered views show the series unchanged.
  vecout = vec;
  tapn = 67;
  startfreq = 0;
  endfreq = 0.1;
  transition = 0.02;
  {
    // Without the blockers each setValue would start a design from a half-updated set of boxes.
    // They end with this block, and one design follows with all four values in place.
    const QSignalBlocker b1(fromSpin), b2(toSpin), b3(tapsSpin), b4(transSpin);
    fromSpin->setValue(startfreq);
    toSpin->setValue(endfreq);
    tapsSpin->setValue(tapn);
    transSpin->setValue(transition);
  }
  computeFilter();
  columnsplot();
  show();
}

// Runs after a changed box. The data views are not redrawn, since vecout still comes from the last
// Apply and a new design does not alter it.
void TfilterForm::redesign()
{
  if (vec.empty()) return;
  computeFilter();
  if (plotCombo->currentIndex() < 3) {
    columnsplot();
    fillgrid();
  }
}

// Designs from the members and the filter type box, and stores the result only if it was accepted.
// After a refusal des still holds the previous design, while tapn and the edges already have the
// new values, so code that reads des must take its sizes from des itself.
void TfilterForm::computeFilter()
{
  fir::Design d =
      fir::computeFilter(static_cast<fir::Type>(std::max(filtertypeCombo->currentIndex(), 0)), tapn, startfreq, endfreq, transition);
  // Corrected edges go back into the boxes without a further design: this one is already of them.
  startfreq = d.startfreq;
  endfreq = d.endfreq;
  {
    const QSignalBlocker b1(fromSpin), b2(toSpin);
    fromSpin->setValue(startfreq);
    toSpin->setValue(endfreq);
  }
  if (!d.error.isEmpty()) {
    dialogs().error(d.error);
    return;
  }
  // d is moved from here on, so its edges and error are read before this.
  des = std::move(d);
  fillgrid();
}

void TfilterForm::filterData()
{
  if (des.h.empty()) return;
  // A design that did not level out still has taps, so the warning does not stop the filtering.
  if (des.filterfailed) dialogs().warning(QStringLiteral("The filter does not seem optimal - another order suggested"));
  // Starts from the original series each time, so pressing Apply twice does not filter twice.
  vecout = fir::filterData(vec, des.h);
}

void TfilterForm::columnsplot()
{
  if (vec.empty() || des.h.empty()) return;
  PaintBox1->startGraph();
  grcontextP grc = PaintBox1->graph();
  grsetscale(grc);
  const bool flip = flipCheck->isChecked();
  const int plot = plotCombo->currentIndex();
  if (plot <= 1) {
    grc->xlabeltext = QStringLiteral("Frequency");
    grc->ylabeltext = plot == 0 ? QStringLiteral("Gain") : QStringLiteral("Gain (dB)");
    const int n = des.specN;
    TarrayD x = newvector(n);
    // Gain i belongs to frequency (i - 1) / L with n = L / 2: for n = 2048 the second point lies
    // at 0.5 / 2048 = 0.000244.
    for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i)] = (i - 1) * 0.5 / n;
    // A gain of 0 has no decibel value and would break the curve, so the plot asks for the lowest
    // value in its place. fillgrid() asks for NaN instead and says so in words.
    const TarrayD y = plot == 0 ? des.hspec : fir::decibels(des.hspec, true);
    graddpolyline(grc, x, y, 2, 0xFF000000u, TStrokeDash::Solid, flip);
  } else if (plot == 2) {
    grc->xlabeltext = QStringLiteral("Tap");
    grc->ylabeltext = QStringLiteral("Coefficient");
    TarrayD v = newvector(tapn);
    // After a refused design tapn can differ from the number of taps in des, so the copy stops at
    // the smaller of the two.
    for (int i = 1; i <= tapn && i <= static_cast<int>(des.h.size()); ++i) v[static_cast<std::size_t>(i)] = des.h[static_cast<std::size_t>(i - 1)];
    grlineseries(grc, v, 1, 0xFF000000u, TStrokeDash::Solid, flip);
    grdotseries(grc, v, 1, 0xFF000000u, flip);
  } else {
    grc->xlabeltext = QStringLiteral("i");
    grc->ylabeltext = colname;
    // The series views pass false for flip, so the flip box acts on the design views alone.
    grlineseries(grc, vecout, 1, 0xFFFF0000u, TStrokeDash::Solid, false);
    if (plot == 4) grlineseries(grc, vec, 1, 0xFF000000u, TStrokeDash::Solid, false);
  }
  // Scaled once the curves are in, so the axes cover both series when two are drawn.
  grautoscale(grc, false, false);
  PaintBox1->redraw();
}

// Rebuilds the table for the chosen view. Row 0 holds the headings, so row i shows element i of
// the 1-based arrays; the taps count from 0 and are read at i - 1.
void TfilterForm::fillgrid()
{
  CellGrid& g = Grid1->grid();
  CellGridUpdate u(g);
  g.clear();
  const int plot = plotCombo->currentIndex();
  auto general = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  if (plot <= 1) {
    const int n = des.specN;
    const TarrayD db = fir::decibels(des.hspec, false);
    g.setSize(n + 1, 2);
    g.setCell(0, 0, QStringLiteral("Freq"));
    g.setCell(0, 1, plot == 0 ? QStringLiteral("Gain") : QStringLiteral("Gain (dB)"));
    for (int i = 1; i <= n; ++i) {
      const double gain = des.hspec[static_cast<std::size_t>(i)];
      g.setCell(i, 0, general((i - 1) * 0.5 / n));
      const double v = db[static_cast<std::size_t>(i)];
      // Tests the decibel value for NaN only in the logarithmic view; the linear one prints a gain
      // of 0 as a number.
      g.setCell(i, 1, plot == 0 ? general(gain) : std::isnan(v) ? QStringLiteral("Not computable") : general(v));
    }
  } else if (plot == 2) {
    const int n = static_cast<int>(des.h.size());
    g.setSize(n + 1, 2);
    g.setCell(0, 0, QStringLiteral("Tap"));
    g.setCell(0, 1, QStringLiteral("Coeff."));
    for (int i = 1; i <= n; ++i) {
      g.setCell(i, 0, QString::number(i));
      g.setCell(i, 1, general(des.h[static_cast<std::size_t>(i - 1)]));
    }
  } else {
    const int n = highindex(vecout);
    g.setSize(n + 1, 2);
    g.setCell(0, 0, QStringLiteral("i"));
    g.setCell(0, 1, QStringLiteral("Filtered"));
    for (int i = 1; i <= n; ++i) {
      g.setCell(i, 0, QString::number(i));
      g.setCell(i, 1, general(vecout[static_cast<std::size_t>(i)]));
    }
  }
}
