#include "analyses/regression/waPLSForm.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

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
  return QString::fromStdString(formatresult(x, digits, numberSettings().decimalSeparator));
}

} // namespace

TwaPLSForm::TwaPLSForm(QWidget* owner) : CalibrationForm(owner, QStringLiteral("WA-PLS"))
{
  QVBoxLayout* side = plotside();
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
  addplotpage(side);
  addgridpages();

  connect(ncompSpin, &QSpinBox::valueChanged, this, [this] {
    if (!havedata) return;
    compute();
    plot_x_vs_xhat();
  });
  connect(graphsetButton1, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(860, 540);
}

void TwaPLSForm::execute()
{
  if (!readselection(d, &wapls::readdata)) return;
  havedata = true;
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
  if (!res.fitted) {
    grclear(PaintBox1->graph());
    r2Label->clear();
    PaintBox1->redraw();
    return;
  }
  observed(d.x, res.xhat, d.nmod, r2Label);
}
