/*
 * Runs a point-pattern statistic and its random simulations in a background task, then shows them
 * as a plot, a table and three figures. execute reads new points and compute reuses the last ones
 * shown; both go through start, whose final step replaces the pattern, the class count and the
 * results together. columnsplot and filltable only read those results, so display options need no
 * new simulation. The derived window supplies the statistic itself.
 */
#include "analyses/spatial/csrForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "graphics/grseries.h"
#include "graphics/grdrawers.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
QString g(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }
} // namespace

TcsrForm::TcsrForm(QWidget* owner, const QString& caption, const QString& letter_, int defaultbins_)
    : AnalysisForm(owner), letter(letter_), defaultbins(defaultbins_), bins(defaultbins_)
{
  setWindowTitle(caption);
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(360, 380), side);
  binsEdit = named(new QLineEdit(QString::number(defaultbins), Layout1), "binsEdit");
  side->addRow(QStringLiteral("Bins:"), binsEdit);
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  confCheck->setChecked(true);
  side->addRow(confCheck);
  meanCheck = named(new QCheckBox(QStringLiteral("Expected mean"), Layout1), "meanCheck");
  side->addRow(meanCheck);
  residCheck = named(new QCheckBox(QStringLiteral("Residual"), Layout1), "residCheck");
  side->addRow(residCheck);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  side->addRow(computeButton);
  // The figures show a dash until the first results arrive.
  auto value = [&](const char* text, const char* name) {
    auto* l = named(new QLabel(QStringLiteral("-"), Layout1), name);
    side->addRow(QString::fromLatin1(text), l);
    return l;
  };
  distLabel = value("Mean dist:", "distLabel");
  expLabel = value("Exp. dist:", "expLabel");
  pLabel = value("p(random):", "pLabel");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  Grid1->setDefaultColumnWidth(90);
  Grid1->setFixed(1, 0);
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  grcontextP gr = PaintBox1->graph();
  gr->axes = true;
  gr->xlabeltext = QStringLiteral("Distance");
  gr->ylabeltext = QStringLiteral("f(d)");

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  // The check boxes only redraw the stored results.
  for (QCheckBox* c : {confCheck, meanCheck, residCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (done) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TcsrForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  // Shared ownership lets the task and the window use the same points, whichever of them lasts
  // longer.
  auto p = std::make_shared<Pattern>();
  QString message;
  const bool read = csr::readpattern(*fresh, p->x, p->y, p->N, p->box, message, &p->unit);
  // The columns are no longer needed once the points are copied out, so they are freed before the
  // result is tested, on success and failure alike.
  freecolumns(fresh);
  if (!read) {
    dialogs().error(message);
    return;
  }
  show();
  start(p, defaultbins);
}

bool TcsrForm::compute()
{
  // The pattern is set only when results are shown, so there is nothing to recompute until a first
  // run has finished.
  if (computing() || !pattern) return false;
  // A text that is no integer keeps the classes shown; fewer than one class leaves nothing to
  // count, so it is refused before the run.
  int typed = bins;
  bool ok = false;
  // With 100 classes shown, "abc" or "12.5" fails to parse and runs 100 again, while "0" parses
  // and is refused.
  const int entered = binsEdit->text().trimmed().toInt(&ok);
  if (ok) {
    if (entered < 1) {
      dialogs().error(QStringLiteral("The number of bins must be at least 1"));
      return false;
    }
    typed = entered;
  }
  return start(pattern, typed);
}

bool TcsrForm::start(std::shared_ptr<const Pattern> p, int classes)
{
  // The statistic of the observed points takes all their pairs too: it is computed in the task.
  const csr::Statistic stat = statistic(classes, p->box.rangex, p->box.rangey);
  // The window may be destroyed while the task runs; the guarded pointer then becomes null, which
  // the publishing step tests before touching any member.
  QPointer<TcsrForm> self(this);
  return runtask([self, p, stat, classes](TaskContext& context) -> TaskRunner::Publisher {
    auto e = std::make_shared<csr::Envelope>();
    // observe must come first: it sets the class count and the observed mean that simulate reads.
    // A stopped run returns an empty publisher, so the earlier results stay.
    if (!csr::observe(p->x, p->y, p->N, classes, stat, *e, context.keepgoing())) return {};
    if (!csr::simulate(p->box, p->N, stat, *e, context.keepgoing())) return {};
    // Distances in the data's units.
    for (std::size_t k = 1; k < e->dist.size(); ++k) e->dist[k] /= p->unit;
    // The points were multiplied by unit, so distances are divided by it: with a unit of 0.25, a
    // mean of 5 becomes 20. Counts and the p value do not depend on the scale.
    e->bar /= p->unit;
    e->csrbar /= p->unit;
    return [self, p, e, classes] {
      if (!self) return;
      // Members change only here, after a complete run, so pattern, bins and res always belong
      // together.
      self->pattern = p;
      self->bins = classes;
      self->res = std::move(*e);
      self->done = true;
      // Writes back the class count really used, replacing a text that could not be read.
      self->binsEdit->setText(QString::number(classes));
      self->distLabel->setText(g(self->res.bar, 4));
      self->expLabel->setText(g(self->res.csrbar, 4));
      self->pLabel->setText(g(self->res.p, 4));
      self->columnsplot();
      self->filltable();
    };
  });
}

void TcsrForm::filltable()
{
  CellGrid& grid = Grid1->grid();
  CellGridUpdate update(grid);
  grid.clear();
  // One row more than the classes, for the headers.
  grid.setSize(res.bins + 1, 5);
  const QStringList head = {QStringLiteral("d"), letter + QStringLiteral("(d)"), letter + QStringLiteral("(d) 2.5%"),
                            letter + QStringLiteral("(d) 97.5%"), letter + QStringLiteral("(d) mean")};
  for (int c = 0; c < 5; ++c) grid.setCell(0, c, head[c]);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(res.bins) * 5);
  // Values are appended class by class, five at a time, matching the grid's rows: the distance of
  // class 2 is at index 5. Element 0 of each vector is unused and skipped.
  for (int k = 1; k <= res.bins; ++k)
    for (const TarrayD* v : {&res.dist, &res.f, &res.lo, &res.hi, &res.mean}) values.push_back((*v)[k]);
  grid.setNumbers(1, 0, res.bins, 5, std::move(values), 5);
}

void TcsrForm::columnsplot()
{
  // The check boxes can be toggled before any results exist, when the vectors are still empty.
  if (!done) return;
  grcontextP gr = PaintBox1->graph();
  grclear(gr);
  grsetscale(gr);
  const bool resid = residCheck->isChecked();
  auto curve = [&](const TarrayD& v) {
    TarrayD c(v.size());
    // In residual mode each curve is shown relative to the simulated mean of its class: a count of
    // 12 against a mean of 9.5 plots as 2.5. The envelope curves are shifted the same way, so they
    // still bracket the same counts.
    for (std::size_t k = 1; k < v.size(); ++k) c[k] = resid ? v[k] - res.mean[k] : v[k];
    return c;
  };
  graddpolyline(gr, res.dist, curve(res.f), 1, 0xFF000000u, TStrokeDash::Solid, false);
  if (confCheck->isChecked()) {
    graddpolyline(gr, res.dist, curve(res.lo), 1, 0xFFFF0000u, TStrokeDash::Solid, false);
    graddpolyline(gr, res.dist, curve(res.hi), 1, 0xFFFF0000u, TStrokeDash::Solid, false);
  }
  if (meanCheck->isChecked()) {
    // The mean minus itself is zero in every class, so its residual curve is a straight line at 0
    // from the first class centre to the last.
    if (resid)
      graddline(gr, res.dist[1], 0, res.dist[static_cast<std::size_t>(res.bins)], 0, 1, 0xFF0000FFu,
                TStrokeDash::Solid, 1);
    else
      graddpolyline(gr, res.dist, res.mean, 1, 0xFF0000FFu, TStrokeDash::Solid, false);
  }
  grautoscale(gr, false, true);
  // Set after the automatic scaling so that the distance axis begins at 0, although the first
  // class centre of the correlation length lies half a class width above it.
  gr->xscalestart = 0;
  PaintBox1->redraw();
}
