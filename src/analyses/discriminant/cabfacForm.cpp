/*
 * Runs a CABFAC factor analysis with varimax rotation and, when the first column is environmental
 * data, a reconstruction of it with optional cross-validation. execute, compute and the
 * cross-validation list all go through start, which does the work in a task on shared read-only
 * data and collects it in an Outcome. publish then swaps the results into the window in one go.
 * Later option changes redraw from the stored analysis, factors and record, and the flag filling
 * keeps the window's own changes to its controls from acting as user input.
 */
#include "analyses/discriminant/cabfacForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "analyses/shared/cabfacfile.h"
#include "graphics/grcontext.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
constexpr TAlphaColor tanbar = 0xFFD2B48Cu;
// Scatter plots of more rows are drawn anew in a task when an option changes.
constexpr int drawatonce = 5000;
}

// The signals are connected near the end, after the cross-validation list has been filled, so
// building the window triggers no run or drawing. The tabs for the reconstruction stay disabled
// until a run with environmental data.
TcabfacForm::TcabfacForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("CABFAC factor analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  // Summary.
  auto* summary = new QWidget(TabControl1);
  auto* srow = new QHBoxLayout(summary);
  summaryGrid = named(new ResultGrid(summary), "summaryGrid");
  srow->addWidget(summaryGrid, 1);
  auto* sside = new QVBoxLayout;
  srow->addLayout(sside);
  sside->addWidget(new QLabel(QStringLiteral("Varimax factors:"), summary));
  factorsSpin = named(new QSpinBox(summary), "factorsSpin");
  factorsSpin->setRange(2, 10);
  factorsSpin->setValue(4);
  sside->addWidget(factorsSpin);
  saveButton = named(new QPushButton(QStringLiteral("Save transfer function"), summary), "saveButton");
  saveButton->setEnabled(false);
  sside->addWidget(saveButton);
  sside->addStretch(1);
  TabControl1->addTab(summary, QStringLiteral("Summary"));

  // Scatter plot.
  {
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("X axis:")));
    pc1Combo = named(new QComboBox, "pc1Combo");
    side->addWidget(pc1Combo);
    side->addWidget(new QLabel(QStringLiteral("Y axis:")));
    pc2Combo = named(new QComboBox, "pc2Combo");
    side->addWidget(pc2Combo);
    addoverlaychecks(nullptr, side);
    auto* graphset = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
    side->addWidget(graphset);
    side->addStretch(1);
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Scatter plot"), "PaintBox1", QSize(381, 346), side);
    connect(graphset, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  }
  grcontextP g1 = PaintBox1->graph();
  g1->axes = true;
  g1->centerAx = true;
  g1->frame = false;

  factorsGrid = named(new ResultGrid(TabControl1), "factorsGrid");
  TabControl1->addTab(factorsGrid, QStringLiteral("Factors"));

  // Score plot.
  {
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Component")));
    compoCombo = named(new QComboBox, "compoCombo");
    side->addWidget(compoCombo);
    auto* graphset = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton2");
    side->addWidget(graphset);
    side->addStretch(1);
    PaintBox2 = addgraphpage(TabControl1, QStringLiteral("Score plot"), "PaintBox2", QSize(381, 346), side);
    connect(graphset, &QPushButton::clicked, this, [this] { graphsettings(PaintBox2); });
  }
  grcontextP g2 = PaintBox2->graph();
  g2->axes = true;
  g2->centerAx = true;
  g2->ylabeltext = QStringLiteral("Score");

  scoresGrid = named(new ResultGrid(TabControl1), "scoresGrid");
  TabControl1->addTab(scoresGrid, QStringLiteral("Scores"));

  // Reconstruction plot.
  {
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Cross validation:")));
    crossvalCombo = named(new QComboBox, "crossvalCombo");
    crossvalCombo->addItems({QStringLiteral("None"), QStringLiteral("Leave one out"), QStringLiteral("10-fold"),
                             QStringLiteral("5-fold"), QStringLiteral("2-fold")});
    side->addWidget(crossvalCombo);
    reconellipseCheck = named(new QCheckBox(QStringLiteral("95% ellipses")), "reconellipseCheck");
    reconvexCheck = named(new QCheckBox(QStringLiteral("Convex hulls")), "reconvexCheck");
    reconlabelsCheck = named(new QCheckBox(QStringLiteral("Row labels")), "reconlabelsCheck");
    recongroupCheck = named(new QCheckBox(QStringLiteral("Group labels")), "recongroupCheck");
    for (QCheckBox* c : {reconellipseCheck, reconvexCheck, reconlabelsCheck, recongroupCheck}) side->addWidget(c);
    auto* stats = new QGridLayout;
    stats->addWidget(new QLabel(QStringLiteral("R2:")), 0, 0);
    r2Label = named(new QLabel, "r2Label");
    stats->addWidget(r2Label, 0, 1);
    stats->addWidget(new QLabel(QStringLiteral("RMSE:")), 1, 0);
    rmsepLabel = named(new QLabel, "rmsepLabel");
    stats->addWidget(rmsepLabel, 1, 1);
    side->addLayout(stats);
    auto* graphset = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton3");
    side->addWidget(graphset);
    side->addStretch(1);
    PaintBox3 = addgraphpage(TabControl1, QStringLiteral("Reconstruction plot"), "PaintBox3", QSize(381, 346), side);
    // addgraphpage returns the graph and not its tab page, so the page just added is looked up as
    // the last one. setreconstruction needs it to find the tab.
    reconplotPage = TabControl1->widget(TabControl1->count() - 1);
    connect(graphset, &QPushButton::clicked, this, [this] { graphsettings(PaintBox3); });
  }
  PaintBox3->graph()->ylabeltext = QStringLiteral("Reconstructed");

  reconGrid = named(new ResultGrid(TabControl1), "reconGrid");
  TabControl1->addTab(reconGrid, QStringLiteral("Reconstruction"));
  reconPage = reconGrid;
  setreconstruction(false);

  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  // publish sets this box too; without the check on filling that would start another run.
  connect(factorsSpin, &QSpinBox::valueChanged, this, [this] {
    if (!filling && havecomputed) compute();
  });
  auto plot1 = [this] {
    if (!filling) columnsplot1();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, plot1);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, plot1);
  for (QCheckBox* c : overlaychecks()) connect(c, &QCheckBox::toggled, this, plot1);
  connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling) columnsplot2();
  });
  // Another cross-validation computes its reconstructions (leave-one-out refits every row).
  connect(crossvalCombo, &QComboBox::currentIndexChanged, this, [this] {
    // No sheet and no refactoring: the analysis and factors shown are used again, and the
    // reconstruction alone is made anew.
    if (!filling && havecomputed && an->hasenv && !computing()) start({}, an->hasenv, false, fac->factorsn);
  });
  for (QCheckBox* c : {reconellipseCheck, reconvexCheck, reconlabelsCheck, recongroupCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot3(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
  resize(760, 540);
}

// The tabs are found by their pages and not by fixed numbers, so adding or moving a tab does not
// switch the wrong one.
void TcabfacForm::setreconstruction(bool on)
{
  TabControl1->setTabEnabled(TabControl1->indexOf(reconplotPage), on);
  TabControl1->setTabEnabled(TabControl1->indexOf(reconPage), on);
}

void TcabfacForm::execute()
{
  if (computing() || !mainForm) return;
  // No is the default: Enter must not take the first column for environmental data.
  const Dialogs::Answer answer =
      dialogs().askYesNoCancel(QStringLiteral("Does first column contain environmental data?"), Dialogs::Answer::No);
  if (answer == Dialogs::Answer::Cancel) return;
  const bool hasenv = answer == Dialogs::Answer::Yes;
  // A selection of millions of cells takes long to read: the task reads it from a copy of the
  // sheet, which shares the cells, and refuses it there. A window opened by a refused selection
  // goes again.
  const bool opening = !isVisible();
  // Visibility was read just above because after this call it would be true in either case.
  show();
  // The factor count 0 is a placeholder: after reading a sheet, start replaces it with the default
  // for the new analysis.
  if (!start(Fresh{mainForm->sheetcopy(), mainForm->selection()}, hasenv, true, 0) || !opening) return;
  hidewhenrefused([this] { return havecomputed; });
}

void TcabfacForm::compute()
{
  if (!havecomputed || computing()) return;
  // Keeps the count within what the analysis allows: with at most 3 factors, a value of 4 becomes
  // 3.
  start({}, an->hasenv, true, std::clamp(factorsSpin->value(), 1, cabfac::maxfactors(*an)));
}

// What the task of one computation hands the window.
struct TcabfacForm::Outcome {
  std::shared_ptr<const cabfac::Analysis> an; // a new analysis, or the one shown
  std::shared_ptr<const Tmyarray> names;      // the record read (its names, symbols and groups), or none
  // Set when a sheet was read. publish then also renews the summary, the limit of the factor box
  // and the reconstruction tabs.
  bool fresh = false;
  int f = 0;
  std::shared_ptr<const cabfac::Factors> fac; // new factors, or none for the ones shown
  TarrayD yhat;
  // fitted is tried only after predicted has succeeded; the plot and the labels need both.
  bool predicted = false, fitted = false;
  double r2 = 0, rmse = 0;
  QString error;                              // why no reconstruction (or fit) was made
};

// Three kinds of run pass through here. With a sheet everything is read and computed; with
// refactor the factors are made again from the analysis shown; with neither, just the
// reconstruction is repeated. All widget states are read before the task starts, since the task
// works from copies and shared pointers.
bool TcabfacForm::start(const Fresh& read, bool hasenv, bool refactor, int f)
{
  // The reading, the decomposition of many columns, the rotation and above all a leave-one-out
  // cross-validation of thousands of rows take long, and so do the tables and graphs of
  // thousands of rows: all of it runs in a task, with the options shown now, and the window
  // shows what it showed until all of the new results have arrived.
  const std::shared_ptr<const cabfac::Analysis> shown = an;
  // A shared pointer to constant data: the task can go on reading these factors whatever the
  // window holds by then.
  const std::shared_ptr<const cabfac::Factors> held = fac;
  // The list index is cast straight to the enum, so the order of the items must match it. No
  // selection (-1) becomes 0, the first item.
  const auto cv = static_cast<cabfac::CrossValidation>(std::max(crossvalCombo->currentIndex(), 0));
  const bool newfactors = read.sheet || refactor;
  // A run on the analysis shown reads the names of the record shown.
  const std::shared_ptr<const Tmyarray> shownrecord = record;
  const ordination::ScatterOverlays scatter = overlays();
  ordination::ScatterOverlays recon;
  recon.ellipses = reconellipseCheck->isChecked();
  recon.hulls = reconvexCheck->isChecked();
  recon.labels = reconlabelsCheck->isChecked();
  recon.grouplabels = recongroupCheck->isChecked();
  const PreparedGraph plot1 = newfactors ? PaintBox1->prepare() : PreparedGraph();
  const PreparedGraph plot2 = newfactors ? PaintBox2->prepare() : PreparedGraph();
  // The third graph shows the reconstruction, which changes with the cross-validation as well as
  // with the factors.
  const PreparedGraph plot3 = PaintBox3->prepare();
  // The tables are filled in the task as plain cell grids and handed to the widgets in publish.
  auto summary = std::make_shared<CellGrid>(), factortable = std::make_shared<CellGrid>(),
       scoretable = std::make_shared<CellGrid>(), envtable = std::make_shared<CellGrid>();
  QPointer<TcabfacForm> self(this);
  return runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<Outcome>();
    out->an = shown;
    out->f = f;
    if (read.sheet) {
      SelectedArray fresh;
      // A failed read ends the run with no message of its own; the refusals below carry a text.
      if (!fresh.read(*read.sheet, read.selection)) return {};
      const QString refused = cabfac::refusal(*fresh, hasenv);
      if (!refused.isEmpty()) return context.refuse(refused);
      auto a = std::make_shared<cabfac::Analysis>();
      QString error;
      // The record's numbers become the analysed rows; it keeps its names for the tables.
      if (!cabfac::prepare(std::move(*fresh), hasenv, *a, error))
        return error.isEmpty() ? TaskRunner::Publisher() : context.refuse(error);
      out->names = std::make_shared<Tmyarray>(std::move(*fresh));
      out->an = a;
      out->fresh = true;
      // Replaces the count passed in, which was chosen without knowing the new data.
      out->f = cabfac::defaultfactors(*a);
    }
    if (!context.step(0.2, 1)) return {};
    const cabfac::Analysis& a = *out->an;
    if (newfactors) {
      // The loadings of a million samples are summed again where they are read.
      cabfac::Factors made = cabfac::compute(a, out->f);
      cabfac::droploadings(made);
      out->fac = std::make_shared<const cabfac::Factors>(std::move(made));
    }
    // held is empty before the first run, but that run reads a sheet and so makes its own factors.
    // Reusing the held ones requires an earlier result.
    const cabfac::Factors& factors = out->fac ? *out->fac : *held;
    if (!context.step(0.4, 1)) return {};
    // Without environmental data or a calibration both flags stay false, and the third plot is
    // left empty.
    if (a.hasenv && factors.calibrated) {
      out->predicted = cabfac::predict(a, factors, cv, out->yhat, out->error,
                                       [&context](double done) { return context.step(0.4 + 0.6 * done, 1); });
      // Checked before the outcome of predict is used, so a cancelled run is not taken for a
      // failed reconstruction.
      if (context.cancelled()) return {};
      if (out->predicted) out->fitted = cabfac::fitstatistics(a.env, out->yhat, a.M, out->r2, out->rmse, out->error);
    }
    // The names must come from the same record as the analysis: the one just read, or the one on
    // display.
    const Tmyarray& sel = out->names ? *out->names : *shownrecord;
    const QString envname = a.hasenv ? sel.colnames.value(0) : QString();
    if (out->fresh) cabfac::fillsummary(*summary, a);
    if (out->fac) {
      // The first two factors, as the axis lists start.
      scatterplot(plot1.graph(), factors, sel, a, 1, std::min(2, factors.factorsn), scatter);
      // When drawing reports false the run ends here, and nothing of it reaches the window.
      if (!plot1.draw()) return {};
      scoreplot(plot2.graph(), factors, a, 1);
      if (!plot2.draw()) return {};
      cabfac::fillfactors(*factortable, out->an, out->fac, sel);
      cabfac::fillscores(*scoretable, factors, a);
      if (a.hasenv) cabfac::fillenv(*envtable, a, factors, sel, envname);
      if (!context.step(0.95, 1)) return {};
    }
    if (a.hasenv) {
      // The axis name changes only with a new record, so other runs leave the label alone.
      if (out->fresh) plot3.graph()->xlabeltext = envname;
      reconstructionplot(plot3.graph(), a, out->yhat, out->predicted && out->fitted, sel, recon);
      if (!plot3.draw()) return {};
    }
    if (context.cancelled()) return {};
    // The widgets are first changed in this publisher, and not at all if the window is gone by
    // then.
    return [=] {
      if (self) self->publish(*out, Shown{plot1, plot2, plot3, summary, factortable, scoretable, envtable});
    };
  });
}

// The data members are replaced first and the controls after them, so whatever a control sets off
// already finds the new analysis, factors and record together.
void TcabfacForm::publish(Outcome& out, const Shown& shownnow)
{
  const bool fresh = out.fresh;
  if (out.names) record = out.names;
  an = out.an;
  // A run that repeats the cross-validation brings no factors, and the ones shown stay.
  if (out.fac) fac = out.fac;
  // Held as shared constant data, so a drawing task can keep its copy of the pointer while a later
  // run puts new values in place.
  yhat = std::make_shared<const TarrayD>(std::move(out.yhat));
  predicted = out.predicted;
  fitted = out.fitted;
  r2 = out.r2;
  rmse = out.rmse;
  havecomputed = true;
  if (fresh) {
    envname = an->hasenv ? record->colnames.value(0) : QString();
    setreconstruction(an->hasenv);
    // havecomputed is already true, so without this flag the new limit or value could start a
    // computation through valueChanged.
    filling = true;
    factorsSpin->setMaximum(cabfac::maxfactors(*an));
    factorsSpin->setValue(out.f);
    filling = false;
    summaryGrid->take(*shownnow.summary);
  }
  if (out.fac) {
    // Clearing and filling the lists changes their index several times, and each change would
    // otherwise redraw a plot that is about to be replaced.
    filling = true;
    QStringList items;
    for (int k = 1; k <= fac->factorsn; ++k) items << QStringLiteral("Fac %1").arg(k);
    for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
      c->clear();
      c->addItems(items);
    }
    pc1Combo->setCurrentIndex(0);
    // With a single factor both axes show it, matching the min(2, factorsn) used when the task
    // drew the plot.
    pc2Combo->setCurrentIndex(items.size() > 1 ? 1 : 0);
    compoCombo->setCurrentIndex(0);
    filling = false;
    saveButton->setEnabled(an->hasenv && fac->calibrated);
    PaintBox1->take(shownnow.plot1);
    PaintBox2->take(shownnow.plot2);
    factorsGrid->take(*shownnow.factors);
    scoresGrid->take(*shownnow.scores);
    if (an->hasenv) reconGrid->take(*shownnow.env);
  }
  // Follows the update of predicted and fitted, from which showfit decides whether there are
  // numbers to show.
  if (an->hasenv) {
    showfit();
    PaintBox3->take(shownnow.plot3);
  }
  // Reported last, when the factors and tables are already in place: a failed reconstruction does
  // not discard them.
  if (!out.error.isEmpty()) dialogs().error(out.error);
}

// Uses its arguments and no member, although some share the names of members. That lets the tasks
// call it without touching the window; the same holds for the two plot functions below.
void TcabfacForm::scatterplot(grcontextP grc, const cabfac::Factors& fac, const Tmyarray& sel, const cabfac::Analysis& an,
                              int a, int c, const ordination::ScatterOverlays& o)
{
  grclear(grc);
  cabfac::scatterplot(grc, an, fac, sel, a, c, o);
}

void TcabfacForm::scoreplot(grcontextP grc, const cabfac::Factors& fac, const cabfac::Analysis& an, int c)
{
  grclear(grc);
  TarrayD v = newvector(an.N);
  // Takes column c of the score matrix, one value for each variable, with both indexes counting
  // from 1.
  for (int p = 1; p <= an.N; ++p) v[p] = fac.A[p][c];
  cabfac::variablebars(grc, v, an.N, an.varnames, tanbar);
}

void TcabfacForm::reconstructionplot(grcontextP grc, const cabfac::Analysis& an, const TarrayD& yhat, bool made,
                                     const Tmyarray& sel, const ordination::ScatterOverlays& o)
{
  grclear(grc);
  grsetscale(grc);
  // Without a calibration, or when the reconstructions or their fit could not be made, the plot
  // stays empty.
  if (made) cabfac::reconstructionplot(grc, an.env, yhat, an.M, sel, o);
}

void TcabfacForm::showfit()
{
  // Clears the labels so that numbers of an earlier fit do not stand beside an empty plot.
  if (!predicted || !fitted) {
    r2Label->clear();
    rmsepLabel->clear();
    return;
  }
  r2Label->setText(QString::fromStdString(formatresult(r2, 5)));
  rmsepLabel->setText(QString::fromStdString(formatresult(rmse, 4, decimalseparator(), 4)));
}

void TcabfacForm::columnsplot1()
{
  if (!havecomputed || pc1Combo->currentIndex() < 0) return;
  // The lists count from 0 and the factors from 1. A missing second choice falls back to factor 1.
  const int a = pc1Combo->currentIndex() + 1, c = std::max(pc2Combo->currentIndex(), 0) + 1;
  const ordination::ScatterOverlays o = overlays();
  if (an->M > drawatonce) {
    // The lambda copies the shared pointers and not this, so the drawing keeps one matching set of
    // data even if a new run is published meanwhile.
    drawintask(PaintBox1, [an = an, fac = fac, sel = record, a, c, o](grcontextP grc) {
      scatterplot(grc, *fac, *sel, *an, a, c, o);
    });
    return;
  }
  scatterplot(PaintBox1->graph(), *fac, *record, *an, a, c, o);
  PaintBox1->redraw();
}

void TcabfacForm::columnsplot2()
{
  if (!havecomputed || compoCombo->currentIndex() < 0) return;
  // Drawn at once whatever the number of rows, because the bars count variables.
  scoreplot(PaintBox2->graph(), *fac, *an, compoCombo->currentIndex() + 1);
  PaintBox2->redraw();
}

void TcabfacForm::columnsplot3()
{
  if (!havecomputed || !an->hasenv) return;
  // The labels are set here directly, even when the plot itself goes to a task.
  showfit();
  ordination::ScatterOverlays o;
  o.ellipses = reconellipseCheck->isChecked();
  o.hulls = reconvexCheck->isChecked();
  o.labels = reconlabelsCheck->isChecked();
  o.grouplabels = recongroupCheck->isChecked();
  // Taken now along with yhat, so the task draws the state that belongs to these values.
  const bool made = predicted && fitted;
  if (an->M > drawatonce) {
    drawintask(PaintBox3, [an = an, y = yhat, made, sel = record, o](grcontextP grc) {
      reconstructionplot(grc, *an, *y, made, *sel, o);
    });
    return;
  }
  reconstructionplot(PaintBox3->graph(), *an, *yhat, made, *record, o);
  PaintBox3->redraw();
}

// Relies on a finished run, because an and fac are used without a null check. The button is
// enabled by publish, and then only with environmental data and a calibration.
void TcabfacForm::saveButtonClick()
{
  // What is shown, also after a later run was cancelled.
  if (!an->hasenv || !fac->calibrated) return;
  // The save dialog asks before it replaces a file.
  const QString fname = dialogs().saveFileName(QStringLiteral("Save transfer function"), QString(), QString());
  // An empty name means the dialog was cancelled.
  if (fname.isEmpty()) return;
  // Built from the analysis and factors on display, so changing the cross-validation does not
  // alter what is saved.
  const cabfac::TransferFunction tf = cabfac::transferfunction(*an, *fac);
  QString error;
  if (!cabfac::writetransferfile(fname, tf, error)) dialogs().error(error);
}
