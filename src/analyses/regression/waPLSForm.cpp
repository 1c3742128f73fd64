#include "analyses/regression/waPLSForm.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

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
  return QString::fromStdString(formatresult(x, digits, decimalseparator()));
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

  connect(ncompSpin, &QSpinBox::valueChanged, this, [this] { compute(); });
  connect(graphsetButton1, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(860, 540);
}

void TwaPLSForm::execute()
{
  auto got = std::make_shared<wapls::Data>();
  TmyarrayP fresh = readselection(*got, &wapls::readdata);
  if (!fresh) return;
  show();
  holdarray(fresh);
  start(got);
}

void TwaPLSForm::compute()
{
  if (!havedata || computing()) return;
  start(std::make_shared<const wapls::Data>(d));
}

void TwaPLSForm::start(std::shared_ptr<const wapls::Data> data)
{
  // The leave-one-out estimates fit the model once for every modern sample: in a task.
  const int ncomp = ncompSpin->value();
  QPointer<TwaPLSForm> self(this);
  runtask([self, data, ncomp](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 1)) return {};
    auto r = std::make_shared<wapls::Result>(wapls::compute(*data, ncomp, context.keepgoing()));
    if (r->stopped) return {};
    return [self, data, r, ncomp] {
      if (!self) return;
      TwaPLSForm& w = *self;
      w.d = *data;
      w.res = std::move(*r);
      w.havedata = true;
      w.settitles();
      w.rmseLabel->setText(w.res.fitted ? gen(w.res.rmse, 5) : QString());
      w.rmsepLabel->setText(w.res.fitted ? gen(w.res.rmsep, 5) : QString());
      calibration::fillrecon(w.Grid1->grid(), *w.arr, w.d.nmod, w.d.npal, w.res.xpal);
      calibration::fillcrossval(w.Grid2->grid(), *w.arr, w.d.nmod, w.d.x, w.res.crossval);
      w.plot_x_vs_xhat();
      // One message for the whole computation, not one per failed fit.
      if (!w.res.fitted)
        dialogs().error(QStringLiteral("The regression cannot be computed with %1 components").arg(ncomp));
      else if (w.res.failed > 0)
        dialogs().warning(
            QStringLiteral("%1 of the %2 leave-one-out estimates could not be computed").arg(w.res.failed).arg(w.d.nmod));
    };
  });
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
