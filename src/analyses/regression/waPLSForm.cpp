#include "analyses/regression/waPLSForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "analyses/regression/matcalibration.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {

QString gen(double x, int digits)
{
  if (ismissing(x)) return calibration::notcomputable();
  return QString::fromStdString(formatgeneral(x, digits, numberSettings().decimalSeparator));
}

} // namespace

TwaPLSForm::TwaPLSForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("WA-PLS"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  labelsCheck = named(new QCheckBox(QStringLiteral("Row labels")), "labelsCheck");
  ellipseCheck = named(new QCheckBox(QStringLiteral("95% ellipses")), "ellipseCheck");
  convexCheck = named(new QCheckBox(QStringLiteral("Convex hulls")), "convexCheck");
  for (QCheckBox* c : {labelsCheck, ellipseCheck, convexCheck}) side->addWidget(c);
  auto* form = new QFormLayout;
  ncompSpin = named(new QSpinBox, "ncompSpin");
  ncompSpin->setRange(1, wapls::maxcomponents);
  ncompSpin->setValue(1);
  form->addRow(QStringLiteral("Components:"), ncompSpin);
  r2Label = named(new QLabel, "r2Label");
  form->addRow(QStringLiteral("R2:"), r2Label);
  rmseLabel = named(new QLabel, "rmseLabel");
  form->addRow(QStringLiteral("RMSE:"), rmseLabel);
  rmsepLabel = named(new QLabel, "rmsepLabel");
  form->addRow(QStringLiteral("RMSEP:"), rmsepLabel);
  side->addLayout(form);
  graphsetButton1 = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton1");
  side->addWidget(graphsetButton1);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(469, 416), side);
  PaintBox1->graph()->axes = true;
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Reconstructions"));
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  PageControl1->addTab(Grid2, QStringLiteral("Cross validation"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  connect(ncompSpin, &QSpinBox::valueChanged, this, [this] {
    if (!havedata) return;
    compute();
    plot_x_vs_xhat();
  });
  for (QCheckBox* c : {labelsCheck, ellipseCheck, convexCheck})
    connect(c, &QCheckBox::toggled, this, [this] { plot_x_vs_xhat(); });
  connect(graphsetButton1, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(780, 540);
}

void TwaPLSForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  wapls::Data fresh_d;
  const QString refused = wapls::readdata(*fresh, fresh_d);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    mainForm->freearray(fresh);
    return;
  }
  holdarray(fresh);
  d = std::move(fresh_d);
  havedata = true;
  PaintBox1->graph()->xlabeltext = arr->colnames.value(0);
  PaintBox1->graph()->ylabeltext = QStringLiteral("Reconstructed");
  compute();
  plot_x_vs_xhat();
  show();
}

void TwaPLSForm::compute()
{
  if (!havedata) return;
  RunGuard guard(this);
  if (!guard) return;
  const int ncomp = ncompSpin->value();
  res = wapls::compute(d, ncomp);
  rmseLabel->setText(res.fitted ? gen(res.rmse, 5) : QString());
  rmsepLabel->setText(res.fitted ? gen(res.rmsep, 5) : QString());
  calibration::fillrecon(Grid1->grid(), *arr, d.nmod, d.npal, res.xpal);
  calibration::fillcrossval(Grid2->grid(), *arr, d.nmod, d.x, res.crossval);
  // One message for the whole computation, not one per failed fit.
  if (!res.fitted)
    dialogs().error(QStringLiteral("The regression cannot be computed with %1 components").arg(ncomp));
  else if (res.failed > 0)
    dialogs().warning(QStringLiteral("%1 of the %2 leave-one-out estimates could not be computed").arg(res.failed).arg(d.nmod));
}

void TwaPLSForm::plot_x_vs_xhat()
{
  if (!havedata) return;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  grsetscale(grc);
  if (!res.fitted) {
    r2Label->clear();
    PaintBox1->redraw();
    return;
  }
  ordination::ScatterOverlays o;
  o.labels = labelsCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  double r2 = 0;
  QString error;
  if (!calibration::observedplot(grc, d.x, res.xhat, d.nmod, *arr, o, r2, error)) {
    dialogs().error(error);
    return;
  }
  r2Label->setText(gen(r2, 4));
  PaintBox1->redraw();
}
