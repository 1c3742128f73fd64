/*
 * Reads a point pattern, computes Ripley's K with its simulated envelope in a background task, and
 * shows K, L or L - d as curves and as a table. The points are held multiplied by a factor, unit,
 * and the search runs on these scaled values; the publisher stores the scaled K beside a copy in
 * the data's units. K is shown from that copy, while L is worked out from the scaled K. Changing a
 * plot control only redraws from the stored curves; a new area repeats the whole computation,
 * simulations included.
 */
#include "analyses/spatial/ripleyForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>
#include <memory>

#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
constexpr double pi = 3.141592653589793;
QString g(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }
} // namespace

TripleyForm::TripleyForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Ripley's K"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(360, 380), side);
  plotCombo = named(new QComboBox(Layout1), "plotCombo");
  plotCombo->addItems({QStringLiteral("Graph"), QStringLiteral("Points")});
  side->addRow(QStringLiteral("Plot style"), plotCombo);
  curveCombo = named(new QComboBox(Layout1), "curveCombo");
  curveCombo->addItems({QStringLiteral("K(d)"), QStringLiteral("L(d)"), QStringLiteral("L(d) - d")});
  // Set before the signals are connected further down, so the default choice does not trigger a
  // redraw.
  curveCombo->setCurrentIndex(2);
  side->addRow(QStringLiteral("Plot function"), curveCombo);
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  confCheck->setChecked(true);
  side->addRow(confCheck);
  areaEdit = named(new QLineEdit(Layout1), "areaEdit");
  side->addRow(QStringLiteral("Area:"), areaEdit);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  side->addRow(computeButton);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  Grid1->setDefaultColumnWidth(90);
  Grid1->setFixed(1, 0);
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/ripley.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  grcontextP gr = PaintBox1->graph();
  gr->axes = true;
  gr->xlabeltext = QStringLiteral("Distance");

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(curveCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(confCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (done) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TripleyForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto p = std::make_shared<Pattern>();
  QString message;
  const bool read = csr::readpattern(*fresh, p->x, p->y, p->N, p->box, message, &p->unit);
  // The pattern no longer needs the columns once it is read, so they are released here for both
  // outcomes, before the error return.
  freecolumns(fresh);
  if (!read) {
    dialogs().error(message);
    return;
  }
  show();
  // The first run takes the area of the pattern's own rectangle; the publisher then writes it into
  // the edit, where it can be changed.
  start(p, p->box.A);
}

bool TripleyForm::compute()
{
  // The pattern is set by the first publication, so there is nothing to recompute before a run has
  // finished.
  if (computing() || !pattern) return false;
  // A text that is no number keeps the area shown; K needs a positive one.
  double typed = As;
  double entered = 0;
  if (parsenumber(areaEdit->text().toStdString(), entered)) {
    if (!(entered > 0)) {
      dialogs().error(QStringLiteral("The area must be positive"));
      return false;
    }
    // The edit holds an area in the data's units, and lengths were multiplied by unit, so areas
    // take its square: with unit 0.5 an entered 200 becomes 50.
    typed = entered * pattern->unit * pattern->unit;
  }
  return start(pattern, typed);
}

// Works entirely in scaled units and touches no member until the publisher runs, so a stopped task
// leaves the previous curves, table and area in place. The pattern is shared and const, which lets
// Compute pass the held one without copying it.
bool TripleyForm::start(std::shared_ptr<const Pattern> p, double area)
{
  QPointer<TripleyForm> self(this);
  return runtask([self, p, area](TaskContext& context) -> TaskRunner::Publisher {
    auto d = std::make_shared<TarrayD>(ripley::distances(p->box));
    // computeripley writes K[1..BINS] without resizing, so the array needs its full length, with
    // index 0 unused, beforehand.
    auto K = std::make_shared<TarrayD>(static_cast<std::size_t>(ripley::BINS) + 1, 0.0);
    if (!ripley::computeripley(p->x, p->y, *K, *d, p->N, area, p->box, [&context] { return !context.cancelled(); }))
      return {};
    auto e = std::make_shared<ripley::Envelope>();
    // Takes the same box, distances and area as the observed K; otherwise the curve and its
    // envelope could not be compared.
    if (!ripley::simulate(p->box, p->N, area, *d, *e, context.keepgoing())) return {};
    return [self, p, area, d, K, e] {
      if (!self) return;
      self->pattern = p;
      self->As = area;
      self->A = unscaled(area, p->unit, 2);
      self->unit = p->unit;
      self->dist = std::move(*d);
      // Distances are lengths and divide by unit once, areas twice: with unit 0.5 a scaled
      // distance of 0.003 reads 0.006.
      for (std::size_t k = 1; k < self->dist.size(); ++k) self->dist[k] /= p->unit;
      self->ks = std::move(*K);
      self->envs = std::move(*e);
      // In the data's units; an area beyond the range of numbers reads not computable.
      auto area2 = [u = p->unit](TarrayD v) {
        for (std::size_t k = 1; k < v.size(); ++k) v[k] = unscaled(v[k], u, 2);
        return v;
      };
      // area2 takes its argument by value, so ks and envs stay scaled for the L curves.
      self->kd = area2(self->ks);
      self->env.lo = area2(self->envs.lo);
      self->env.hi = area2(self->envs.hi);
      // Has to be set before columnsplot, which returns at once while it is false.
      self->done = true;
      self->areaEdit->setText(g(self->A, 6));
      self->columnsplot();
      self->filltable();
    };
  });
}

void TripleyForm::filltable()
{
  CellGrid& grid = Grid1->grid();
  CellGridUpdate update(grid);
  grid.clear();
  const int bins = static_cast<int>(dist.size()) - 1;
  grid.setSize(bins + 1, 8);
  // The order must match the values inserted per row below. The 2.5% and 97.5% limits are ranks 10
  // and 390 of the 400 simulated K at each distance.
  const char* head[] = {"d", "K(d)", "L(d)", "L(d)-d", "K(d) 2.5%", "K(d) 97.5%", "L(d) 2.5%", "L(d) 97.5%"};
  for (int c = 0; c < 8; ++c) grid.setCell(0, c, QString::fromLatin1(head[c]));
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(bins) * 8);
  for (int k = 1; k <= bins; ++k) {
    // The root is taken of the scaled K and only then divided by unit, so L stays computable where
    // K in the data's units is out of range. With unit 0.5 and ks 0.0314159 the root is 0.1 and L
    // is 0.2.
    const double L = std::sqrt(ks[k] / pi) / unit;
    values.insert(values.end(), {dist[k], kd[k], L, L - dist[k], env.lo[k], env.hi[k], std::sqrt(envs.lo[k] / pi) / unit,
                                 std::sqrt(envs.hi[k] / pi) / unit});
  }
  grid.setNumbers(1, 0, bins, 8, std::move(values), 5);
}

// Rebuilds the graph from the stored curves without computing K again, which is why the plot
// controls can call it directly.
void TripleyForm::columnsplot()
{
  if (!done) return;
  grcontextP gr = PaintBox1->graph();
  grclear(gr);
  // A combo box without a selection reports -1, which is treated as K(d).
  const int curve = std::max(curveCombo->currentIndex(), 0);
  gr->ylabeltext = curve == 0 ? QStringLiteral("K(d)") : curve == 1 ? QStringLiteral("L(d)") : QStringLiteral("L(d)-d");
  grsetscale(gr);
  // K in the data's units, L from K of the scaled points.
  auto draw = [&](const TarrayD& K, const TarrayD& Ks, TAlphaColor color) {
    // Index 0 is unused here as in dist, so the loop starts at 1.
    TarrayD v(K.size());
    for (std::size_t k = 1; k < K.size(); ++k) {
      const double L = std::sqrt(Ks[k] / pi) / unit;
      v[k] = curve == 0 ? K[k] : curve == 1 ? L : L - dist[k];
    }
    if (plotCombo->currentIndex() == 1)
      grdotpairs(gr, dist, v, color, false);
    else
      graddpolyline(gr, dist, v, 2, color, TStrokeDash::Solid, false);
  };
  draw(kd, ks, 0xFF000000u);
  if (confCheck->isChecked()) {
    draw(env.lo, envs.lo, 0xFFFF0000u);
    draw(env.hi, envs.hi, 0xFFFF0000u);
  }
  // Comes after the envelope has been added, so that the scaling can take those curves into
  // account too.
  grautoscale(gr, false, true);
  PaintBox1->redraw();
}
