#include "analyses/discriminant/cabfacForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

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

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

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
  connect(crossvalCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot3(); });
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
  havecomputed = false;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const Dialogs::Answer answer = dialogs().askYesNoCancel(QStringLiteral("Does first column contain environmental data?"));
  if (answer == Dialogs::Answer::Cancel) {
    freearray(fresh);
    return;
  }
  const bool hasenv = answer == Dialogs::Answer::Yes;
  QString error = cabfac::refusal(*fresh, hasenv);
  cabfac::Analysis fresha;
  if (!error.isEmpty() || !cabfac::prepare(*fresh, hasenv, fresha, error)) {
    if (!error.isEmpty()) dialogs().error(error);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  an = std::move(fresha);
  envname = hasenv ? arr->colnames.value(0) : QString();
  setreconstruction(hasenv);
  if (hasenv) PaintBox3->graph()->xlabeltext = envname;
  filling = true;
  factorsSpin->setMaximum(cabfac::maxfactors(an));
  factorsSpin->setValue(cabfac::defaultfactors(an));
  filling = false;
  cabfac::fillsummary(summaryGrid->grid(), an);
  havecomputed = true;
  compute();
  show();
}

void TcabfacForm::compute()
{
  if (!havecomputed) return;
  const int f = std::clamp(factorsSpin->value(), 1, cabfac::maxfactors(an));
  fac = cabfac::compute(an, f);
  filling = true;
  QStringList items;
  for (int k = 1; k <= f; ++k) items << QStringLiteral("Fac %1").arg(k);
  for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
    c->clear();
    c->addItems(items);
  }
  pc1Combo->setCurrentIndex(0);
  pc2Combo->setCurrentIndex(items.size() > 1 ? 1 : 0);
  compoCombo->setCurrentIndex(0);
  filling = false;
  saveButton->setEnabled(an.hasenv && fac.calibrated);
  columnsplot1();
  columnsplot2();
  if (an.hasenv) columnsplot3();
  cabfac::fillfactors(factorsGrid->grid(), fac, *arr, an.M);
  cabfac::fillscores(scoresGrid->grid(), fac, an);
  if (an.hasenv) cabfac::fillenv(reconGrid->grid(), an, fac, *arr, envname);
}

void TcabfacForm::columnsplot1()
{
  if (!havecomputed || pc1Combo->currentIndex() < 0) return;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  cabfac::scatterplot(grc, fac, *arr, an.M, pc1Combo->currentIndex() + 1, std::max(pc2Combo->currentIndex(), 0) + 1,
                      overlays());
  PaintBox1->redraw();
}

void TcabfacForm::columnsplot2()
{
  if (!havecomputed || compoCombo->currentIndex() < 0) return;
  grcontextP grc = PaintBox2->graph();
  grclear(grc);
  const int c = compoCombo->currentIndex() + 1;
  TarrayD v = newvector(an.N);
  for (int p = 1; p <= an.N; ++p) v[p] = fac.A[p][c];
  cabfac::variablebars(grc, v, an.N, an.varnames, tanbar);
  PaintBox2->redraw();
}

void TcabfacForm::columnsplot3()
{
  if (!havecomputed || !an.hasenv) return;
  grcontextP grc = PaintBox3->graph();
  grclear(grc);
  grsetscale(grc);
  auto empty = [&] {
    PaintBox3->redraw();
  };
  QString error;
  if (!fac.calibrated) {
    r2Label->clear();
    rmsepLabel->clear();
    return empty();
  }
  const auto cv = static_cast<cabfac::CrossValidation>(std::max(crossvalCombo->currentIndex(), 0));
  if (!cabfac::predict(an, fac, cv, yhat, error)) {
    r2Label->clear();
    rmsepLabel->clear();
    dialogs().error(error);
    return empty();
  }
  double r2 = 0, rmse = 0;
  if (!cabfac::fitstatistics(an.env, yhat, an.M, r2, rmse, error)) {
    dialogs().error(error);
    return empty();
  }
  r2Label->setText(QString::fromStdString(formatresult(r2, 5)));
  rmsepLabel->setText(QString::fromStdString(formatresult(rmse, 4, numberSettings().decimalSeparator, 4)));
  ordination::ScatterOverlays o;
  o.ellipses = reconellipseCheck->isChecked();
  o.hulls = reconvexCheck->isChecked();
  o.labels = reconlabelsCheck->isChecked();
  o.grouplabels = recongroupCheck->isChecked();
  cabfac::reconstructionplot(grc, an.env, yhat, an.M, *arr, o);
  PaintBox3->redraw();
}

void TcabfacForm::saveButtonClick()
{
  // What is shown, also after a later run was cancelled.
  if (!an.hasenv || !fac.calibrated) return;
  // The save dialog asks before it replaces a file.
  const QString fname = dialogs().saveFileName(QStringLiteral("Save transfer function"), QString(), QString());
  if (fname.isEmpty()) return;
  const cabfac::TransferFunction tf = cabfac::transferfunction(an, fac);
  QString error;
  if (!cabfac::writetransferfile(fname, tf, error)) dialogs().error(error);
}
