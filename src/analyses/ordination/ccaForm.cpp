/*
 * Builds the canonical correspondence window and runs its two background jobs, the analysis and
 * the permutation test. A job works on copies and shared data and returns a publisher, which alone
 * changes the window; an empty publisher leaves the window as it was. The published result and its
 * names stay in shared pointers, so redraws, tables and the test read the same data without
 * copying it. When an option changes, the controls are read into a plain options record and the
 * plot is drawn from that, directly for small tables and in a task for large ones.
 */
#include "analyses/ordination/ccaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "analyses/shared/permutationtest.h"
#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/heap.h"

namespace {
// Colours are opaque ARGB with alpha in the top byte: 0xFF0000FF is full alpha and full blue.
constexpr TAlphaColor black = 0xFF000000u, blue = 0xFF0000FFu, green = 0xFF008000u;
// Sites beyond this many are drawn anew in a task when an option changes.
constexpr int drawatonce = 5000;
QString g4(double v) { return QString::fromStdString(formatresult(v, 4)); }
} // namespace

// Every control gets its starting value before the signals are connected near the end, so building
// the window starts no redraw.
TccaForm::TccaForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Canonical Correspondence"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  auto* side = new QVBoxLayout;
  QWidget* sidebox = nullptr; // the graph page adopts the panel
  auto combo = [&](const char* name, const char* caption) {
    side->addWidget(new QLabel(QString::fromLatin1(caption), sidebox));
    auto* c = named(new QComboBox(sidebox), name);
    side->addWidget(c);
    return c;
  };
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), sidebox), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  pc1Combo = combo("pc1Combo", "X axis:");
  pc2Combo = combo("pc2Combo", "Y axis:");
  rowCheck = check("rowCheck", "Row (site) dots", true);
  addoverlaychecks(sidebox, side);
  // The row labels are this plot's label box; it has no spanning tree.
  rowlabelsCheck = labelsCheck;
  // This is the shared label box under a second pointer, so renaming or checking it here also
  // affects labelsCheck.
  rowlabelsCheck->setObjectName(QStringLiteral("rowlabelsCheck"));
  rowlabelsCheck->setChecked(true);
  mstCheck->hide();
  // Removing and re-adding a box moves it to the end of the column, which leaves the four in the
  // order of this list. The boxes themselves stay the same objects.
  for (QCheckBox* c : {rowlabelsCheck, grouplabelsCheck, ellipseCheck, convexCheck}) {
    side->removeWidget(c);
    side->addWidget(c);
  }
  dotCheck = check("dotCheck", "Column (sp.) dots", true);
  labelCheck = check("labelCheck", "Column labels", true);
  triplotCheck = check("triplotCheck", "Triplot", false);
  scalingCheck = check("scalingCheck", "Scaling Type 2", false);
  side->addWidget(new QLabel(QStringLiteral("Triplot amp:"), sidebox));
  triplotSpin = named(new QDoubleSpinBox(sidebox), "triplotSpin");
  triplotSpin->setRange(0.5, 9.5);
  triplotSpin->setSingleStep(0.5);
  triplotSpin->setDecimals(1);
  triplotSpin->setValue(1.0);
  side->addWidget(triplotSpin);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), sidebox), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Scatter plot"), "PaintBox1", QSize(410, 374), side);

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Scores"));
  Grid2 = named(new ResultGrid(TabControl1), "Grid2");
  TabControl1->addTab(Grid2, QStringLiteral("Eigenvalues"));

  auto* permpage = new QWidget(TabControl1);
  auto* pbox = new QVBoxLayout(permpage);
  auto* prow = new QHBoxLayout;
  pbox->addLayout(prow);
  prow->addWidget(new QLabel(QStringLiteral("N:"), permpage));
  permEdit = named(new QLineEdit(QStringLiteral("999"), permpage), "permEdit");
  permEdit->setAlignment(Qt::AlignRight);
  permEdit->setMaximumWidth(80);
  prow->addWidget(permEdit);
  permButton = named(new QPushButton(QStringLiteral("Compute"), permpage), "permButton");
  prow->addWidget(permButton);
  prow->addStretch(1);
  Grid3 = named(new ResultGrid(permpage), "Grid3");
  pbox->addWidget(Grid3, 1);
  auto* trow = new QHBoxLayout;
  pbox->addLayout(trow);
  trow->addWidget(new QLabel(QStringLiteral("Trace:"), permpage));
  traceLabel = named(new QLabel(QStringLiteral("-"), permpage), "traceLabel");
  trow->addWidget(traceLabel);
  trow->addWidget(new QLabel(QStringLiteral("Trace p:"), permpage));
  tracepLabel = named(new QLabel(QStringLiteral("-"), permpage), "tracepLabel");
  trow->addWidget(tracepLabel);
  trow->addStretch(1);
  TabControl1->addTab(permpage, QStringLiteral("Permutation"));
  TabControl1->setCurrentIndex(0);

  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/cca.htm"));
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  addstartbutton(permButton);

  grcontextP g = PaintBox1->graph();
  g->axes = true;
  g->centerAx = true;
  g->frame = false;

  // Refilling the axis combos changes their index and would fire this in the middle of the fill;
  // the flag holds the redraw back until both lists are complete.
  auto redraw = [this] {
    if (!filling) scatplot();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* c : {rowCheck, rowlabelsCheck, grouplabelsCheck, ellipseCheck, convexCheck, dotCheck, labelCheck, triplotCheck})
    connect(c, &QCheckBox::toggled, this, redraw);
  connect(triplotSpin, &QDoubleSpinBox::valueChanged, this, redraw);
  // Scaling changes the scores as well as the plot, so the score table is refilled too.
  // Eigenvalues don't depend on it, and their table stays.
  connect(scalingCheck, &QCheckBox::toggled, this, [this] {
    scatplot();
    fillgrid1();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  connect(permButton, &QPushButton::clicked, this, &TccaForm::permutation);
  resize(760, 560);
}

void TccaForm::execute()
{
  if (computing() || !mainForm) return;
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("Canonical correspondence"), QStringLiteral("No. of environ. vars:"), QString());
  int M = 0;
  // Only an answer that reads as an integer goes on. Whether M suits the selection is checked by
  // cca::prepare inside the task.
  if (!answer || answer->trimmed().isEmpty() || !strtoint(*answer, M)) return;
  // A selection of a million rows takes long to read, compute, draw and tabulate: all of it is
  // done in a task on a copy of the sheet, and the window shows what it showed until the results
  // arrive. A refused table leaves it as it was (a window opened by it goes again).
  const std::shared_ptr<const DataSheet> sheet = mainForm->sheetcopy();
  const SheetSelection selection = mainForm->selection();
  // The widgets are read here, before the task starts, and the task gets a plain copy. The first
  // plot shows axis 1 across because the refilled combos start afresh; the second axis has to wait
  // until the number of axes is known.
  PlotOptions o = plotoptions();
  o.a = 1;
  const PreparedGraph plot = PaintBox1->prepare();
  // The tables are filled off screen in the task and handed to the visible grids by the publisher.
  auto scores = std::make_shared<CellGrid>(), eigenvalues = std::make_shared<CellGrid>();
  const bool opening = !isVisible();
  // Becomes null if the window is destroyed while the task runs; the publisher tests it before
  // touching any member.
  QPointer<TccaForm> self(this);
  const bool started = runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    SelectedArray fresh;
    if (!getarray(*sheet, selection, fresh.arr, false)) return {};
    cca::Data data;
    if (!cca::prepare(*fresh, M, data) || !context.step(0.1, 1)) return {};
    // The blocks hold the numbers now: the record keeps its names, symbols and groups alone. Its
    // rows go back to the system, or the computation's blocks would come on top of them.
    fresh->arr = TarrayDD();
    returnfreememory();
    const auto names = std::make_shared<const Tmyarray>(std::move(*fresh));
    auto result = std::make_shared<cca::Result>();
    const std::function<bool(double)> whole = context.keepgoing();
    // Maps the computation's own share f onto the task's 0.1 to 0.7: f = 0.5 reports 0.1 + 0.6 *
    // 0.5 = 0.4, and f = 1 meets the step that follows.
    if (!cca::compute(data, *result, [&whole](double f) { return whole(0.1 + 0.6 * f); }) || !context.step(0.7, 1))
      return {};
    PlotOptions first = o;
    // With a single constrained axis, b becomes 1 and the plot shows axis 1 against itself rather
    // than reading a second column that doesn't exist.
    first.b = std::min(2, result->numaxes);
    scatter(plot.graph(), *result, *names, first);
    if (!plot.draw() || !context.step(0.9, 1)) return {};
    cca::fillscores(*scores, result, names->rownames, names->colnames, o.type2);
    cca::filleigenvalues(*eigenvalues, *result);
    if (context.cancelled()) return {};
    return [=] {
      if (!self) return;
      // The result and its names are replaced together, since scores are matched to names by
      // position. The new pointer also tells a finishing test whether its result is still the one
      // shown.
      self->res = result;
      self->shown = names;
      self->havecomputed = true;
      // Needed because havecomputed is already true: without the flag, filling the combos would
      // redraw a plot that the prepared one is about to replace.
      self->filling = true;
      ordination::fillaxiscombos(self->pc1Combo, self->pc2Combo, QStringLiteral("Axis"), result->numaxes);
      self->filling = false;
      self->PaintBox1->take(plot);
      self->Grid1->take(*scores);
      self->Grid2->take(*eigenvalues);
    };
  });
  if (!started) return;
  // Applies only when this call opens the window. The condition stays false until some run has
  // published, so a window with earlier results isn't hidden.
  if (opening)
    hidewhenrefused([this] { return havecomputed; });
  show();
}

TccaForm::PlotOptions TccaForm::plotoptions() const
{
  PlotOptions o;
  // Combo index 0 is axis 1. An empty combo reports -1, which the maximum lifts to 0, so the axis
  // number is at least 1.
  o.a = std::max(pc1Combo->currentIndex(), 0) + 1;
  o.b = std::max(pc2Combo->currentIndex(), 0) + 1;
  o.type2 = scalingCheck->isChecked();
  o.sitedots = rowCheck->isChecked();
  o.sitelabels = rowlabelsCheck->isChecked();
  o.speciesdots = dotCheck->isChecked();
  o.specieslabels = labelCheck->isChecked();
  o.triplot = triplotCheck->isChecked();
  o.amplifier = triplotSpin->value();
  o.overlays = overlays();
  // The spanning tree box is hidden in this window, so its state must not reach the plot.
  o.overlays.spantree = false;
  return o;
}

// Static and fed only by its arguments, so the same drawing code serves the task and the window.
// The parts are added in the order species, sites with their overlays, then environmental arrows.
void TccaForm::scatter(grcontextP grc, const cca::Result& r, const Tmyarray& names, const PlotOptions& o)
{
  grclear(grc);
  grsetscale(grc);
  const int a = o.a, b = o.b;
  grc->xlabeltext = QStringLiteral("Axis %1").arg(a);
  grc->ylabeltext = QStringLiteral("Axis %1").arg(b);
  if (o.speciesdots || o.specieslabels) {
    TarrayD x = newvector(r.P), y = newvector(r.P);
    for (int j = 1; j <= r.P; ++j) {
      x[j] = cca::speciesscore(r, j, a, o.type2);
      y[j] = cca::speciesscore(r, j, b, o.type2);
    }
    if (o.speciesdots) grdotpairs(grc, x, y, blue, false);
    // The column names list the M environmental variables first, so species names start at offset
    // M: with M = 3, species 1 is colnames[3] in the 0-based list.
    graddlabelsfrom(grc, x, y, blue, names.colnames, r.M, o.specieslabels, false);
  }
  if (o.sitedots || o.sitelabels) {
    // Active and mystery sites form one run, in the same order as the row names: with N = 20 and
    // Nmyst = 3, points 21 to 23 are the mystery rows.
    const int n = r.N + r.Nmyst;
    TarrayD x = newvector(n), y = newvector(n);
    for (int i = 1; i <= n; ++i) {
      x[i] = cca::sitescore(r, i, a, o.type2);
      y[i] = cca::sitescore(r, i, b, o.type2);
    }
    if (o.sitedots) ordination::scattermarkers(grc, x, y, names);
    graddlabels(grc, x, y, black, names.rownames, o.sitelabels, false);
    ordination::scattergroups(grc, x, y, n, names, o.overlays, ordination::OverlayOrder::EllipsesHullsLabelsTree);
  }
  if (o.triplot) {
    for (int e = 1; e <= r.M; ++e) {
      // An arrow runs from the origin to the variable's correlations with the two axes, stretched
      // by the amplifier: correlations 0.6 and -0.3 at amplifier 2 end at (1.2, -0.6). Only the
      // arrows are stretched; site and species points keep their scores.
      const double px = o.amplifier * r.Cor[e][a], py = o.amplifier * r.Cor[e][b];
      graddline(grc, 0, 0, px, py, 1, green, TStrokeDash::Solid, -1);
      graddtext(grc, px, py, 1, blue, names.colnames.value(e - 1), true);
    }
  }
  // Comes last so that the scale takes in everything added above, including long amplified arrows.
  grautoscale(grc, true, true);
}

void TccaForm::scatplot()
{
  // Until the first result is published, res and shown are null, and option changes must do
  // nothing.
  if (!havecomputed) return;
  const PlotOptions o = plotoptions();
  // The sites of a large table, as drawn in the task, are redrawn there.
  if (res->N + res->Nmyst > drawatonce) {
    // The lambda owns shared references and a copy of the options, so a later result or a changed
    // control can't alter what this task draws.
    drawintask(PaintBox1, [r = res, names = shown, o](grcontextP grc) { scatter(grc, *r, *names, o); });
    return;
  }
  scatter(PaintBox1->graph(), *res, *shown, o);
  PaintBox1->redraw();
}

void TccaForm::fillgrid1()
{
  if (!havecomputed) return;
  // The grid keeps a reference to the result and reads it as cells are shown, so it is given the
  // shared pointer and not a plain reference.
  cca::fillscores(Grid1->grid(), res, shown->rownames, shown->colnames, scalingCheck->isChecked());
}

void TccaForm::fillgrid2()
{
  if (!havecomputed) return;
  cca::filleigenvalues(Grid2->grid(), *res);
}

void TccaForm::fillgrid3()
{
  // Uses res together with tested, which match because the test's publisher stores its numbers
  // only while res is still the result it tested.
  if (!havetested) return;
  cca::filltest(Grid3->grid(), *res, tested);
  traceLabel->setText(g4(tested.trace));
  tracepLabel->setText(g4(tested.tracep));
}

void TccaForm::permutation()
{
  if (!havecomputed || computing()) return;
  int n = 0;
  if (!strtoint(permEdit->text(), n)) return;
  // Accepts 2 to 99999 permutations; anything outside is refused with a message before a task
  // starts.
  if (n < 2 || n > 99999) {
    dialogs().error(QStringLiteral("Illegal permutation N value"));
    return;
  }
  // This copy keeps the result alive for the whole test and serves as its identity when the test
  // ends.
  std::shared_ptr<const cca::Result> data = res;
  QPointer<TccaForm> self(this);
  runtask([self, data, n](TaskContext& context) -> TaskRunner::Publisher {
    permtest::Runner runner(&context, n, RandomStream::Platform);
    runner.checkevery(100);
    auto t = std::make_shared<cca::TestResult>();
    // A cancelled test or a failed refit publishes nothing, so the test page keeps what it showed.
    if (!cca::permutation(*data, n, runner, *t)) return nullptr;
    return [self, data, t] {
      // A new analysis cannot start while the test runs: the results belong to the one shown.
      if (!self || self->res != data) return;
      self->tested = *t;
      self->havetested = true;
      self->fillgrid3();
    };
  });
}
