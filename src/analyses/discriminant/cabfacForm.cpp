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
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
constexpr TAlphaColor tanbar = 0xFFD2B48Cu;
}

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
    if (!filling && havecomputed && an->hasenv && !computing()) start(nullptr, an->hasenv, false, fac.factorsn);
  });
  for (QCheckBox* c : {reconellipseCheck, reconvexCheck, reconlabelsCheck, recongroupCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot3(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
  resize(760, 540);
}

void TcabfacForm::setreconstruction(bool on)
{
  TabControl1->setTabEnabled(TabControl1->indexOf(reconplotPage), on);
  TabControl1->setTabEnabled(TabControl1->indexOf(reconPage), on);
}

void TcabfacForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  // No is the default: Enter must not take the first column for environmental data.
  const Dialogs::Answer answer =
      dialogs().askYesNoCancel(QStringLiteral("Does first column contain environmental data?"), Dialogs::Answer::No);
  if (answer == Dialogs::Answer::Cancel) return;
  const bool hasenv = answer == Dialogs::Answer::Yes;
  const QString error = cabfac::refusal(*fresh, hasenv);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  show();
  start(std::exchange(fresh.arr, nullptr), hasenv, true, 0);
}

void TcabfacForm::compute()
{
  if (!havecomputed || computing()) return;
  start(nullptr, an->hasenv, true, std::clamp(factorsSpin->value(), 1, cabfac::maxfactors(*an)));
}

// What the task of one computation hands the window.
struct TcabfacForm::Outcome {
  std::shared_ptr<const cabfac::Analysis> an; // a new analysis, or the one shown
  bool fresh = false;
  int f = 0;
  std::optional<cabfac::Factors> fac;         // new factors, or none for the ones shown
  TarrayD yhat;
  bool predicted = false, fitted = false;
  double r2 = 0, rmse = 0;
  QString error;                              // why no reconstruction (or fit) was made
};

void TcabfacForm::start(TmyarrayP read, bool hasenv, bool refactor, int f)
{
  SelectedArray fresh;
  fresh.arr = read;
  // The decomposition of many columns, the rotation and above all a leave-one-out
  // cross-validation of thousands of rows take long: they run in a task, and the window shows
  // what it showed until all of the new results have arrived.
  auto sel = read ? std::make_shared<const Tmyarray>(*read) : nullptr;
  const std::shared_ptr<const cabfac::Analysis> shown = an;
  const cabfac::Factors held = fac;
  const auto cv = static_cast<cabfac::CrossValidation>(std::max(crossvalCombo->currentIndex(), 0));
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TcabfacForm> self(this);
  runtask([self, sel, hasenv, refactor, f, shown, held, cv](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<Outcome>();
    out->an = shown;
    out->f = f;
    if (sel) {
      auto a = std::make_shared<cabfac::Analysis>();
      QString error;
      if (!cabfac::prepare(*sel, hasenv, *a, error))
        return error.isEmpty() ? TaskRunner::Publisher() : context.refuse(error);
      out->an = a;
      out->fresh = true;
      out->f = cabfac::defaultfactors(*a);
    }
    if (!context.step(0.2, 1)) return {};
    const cabfac::Analysis& a = *out->an;
    if (refactor) out->fac = cabfac::compute(a, out->f);
    const cabfac::Factors& factors = out->fac ? *out->fac : held;
    if (!context.step(0.4, 1)) return {};
    if (a.hasenv && factors.calibrated) {
      out->predicted = cabfac::predict(a, factors, cv, out->yhat, out->error,
                                       [&context](double done) { return context.step(0.4 + 0.6 * done, 1); });
      if (context.cancelled()) return {};
      if (out->predicted) out->fitted = cabfac::fitstatistics(a.env, out->yhat, a.M, out->r2, out->rmse, out->error);
    }
    return [self, out] {
      if (self) self->publish(*out);
    };
  });
}

void TcabfacForm::publish(Outcome& out)
{
  const bool fresh = out.fresh;
  an = out.an;
  if (out.fac) fac = std::move(*out.fac);
  yhat = std::move(out.yhat);
  predicted = out.predicted;
  fitted = out.fitted;
  r2 = out.r2;
  rmse = out.rmse;
  havecomputed = true;
  if (fresh) {
    envname = an->hasenv ? arr->colnames.value(0) : QString();
    setreconstruction(an->hasenv);
    if (an->hasenv) PaintBox3->graph()->xlabeltext = envname;
    filling = true;
    factorsSpin->setMaximum(cabfac::maxfactors(*an));
    factorsSpin->setValue(out.f);
    filling = false;
    cabfac::fillsummary(summaryGrid->grid(), *an);
  }
  if (fresh || out.fac) {
    filling = true;
    QStringList items;
    for (int k = 1; k <= fac.factorsn; ++k) items << QStringLiteral("Fac %1").arg(k);
    for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
      c->clear();
      c->addItems(items);
    }
    pc1Combo->setCurrentIndex(0);
    pc2Combo->setCurrentIndex(items.size() > 1 ? 1 : 0);
    compoCombo->setCurrentIndex(0);
    filling = false;
    saveButton->setEnabled(an->hasenv && fac.calibrated);
    columnsplot1();
    columnsplot2();
    cabfac::fillfactors(factorsGrid->grid(), fac, *arr, an->M);
    cabfac::fillscores(scoresGrid->grid(), fac, *an);
    if (an->hasenv) cabfac::fillenv(reconGrid->grid(), *an, fac, *arr, envname);
  }
  if (an->hasenv) columnsplot3();
  if (!out.error.isEmpty()) dialogs().error(out.error);
}

void TcabfacForm::columnsplot1()
{
  if (!havecomputed || pc1Combo->currentIndex() < 0) return;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  cabfac::scatterplot(grc, fac, *arr, an->M, pc1Combo->currentIndex() + 1, std::max(pc2Combo->currentIndex(), 0) + 1,
                      overlays());
  PaintBox1->redraw();
}

void TcabfacForm::columnsplot2()
{
  if (!havecomputed || compoCombo->currentIndex() < 0) return;
  grcontextP grc = PaintBox2->graph();
  grclear(grc);
  const int c = compoCombo->currentIndex() + 1;
  TarrayD v = newvector(an->N);
  for (int p = 1; p <= an->N; ++p) v[p] = fac.A[p][c];
  cabfac::variablebars(grc, v, an->N, an->varnames, tanbar);
  PaintBox2->redraw();
}

void TcabfacForm::columnsplot3()
{
  if (!havecomputed || !an->hasenv) return;
  grcontextP grc = PaintBox3->graph();
  grclear(grc);
  grsetscale(grc);
  // Without a calibration, or when the reconstructions or their fit could not be made, the plot
  // stays empty.
  if (!predicted || !fitted) {
    r2Label->clear();
    rmsepLabel->clear();
    PaintBox3->redraw();
    return;
  }
  r2Label->setText(QString::fromStdString(formatresult(r2, 5)));
  rmsepLabel->setText(QString::fromStdString(formatresult(rmse, 4, decimalseparator(), 4)));
  ordination::ScatterOverlays o;
  o.ellipses = reconellipseCheck->isChecked();
  o.hulls = reconvexCheck->isChecked();
  o.labels = reconlabelsCheck->isChecked();
  o.grouplabels = recongroupCheck->isChecked();
  cabfac::reconstructionplot(grc, an->env, yhat, an->M, *arr, o);
  PaintBox3->redraw();
}

void TcabfacForm::saveButtonClick()
{
  // What is shown, also after a later run was cancelled.
  if (!an->hasenv || !fac.calibrated) return;
  // The save dialog asks before it replaces a file.
  const QString fname = dialogs().saveFileName(QStringLiteral("Save transfer function"), QString(), QString());
  if (fname.isEmpty()) return;
  const cabfac::TransferFunction tf = cabfac::transferfunction(*an, fac);
  QString error;
  if (!cabfac::writetransferfile(fname, tf, error)) dialogs().error(error);
}
