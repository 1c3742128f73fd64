#include "analyses/regression/waPLSForm.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>
#include <utility>

#include "analyses/regression/matcalibration.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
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
  // Values as long as a run may give them.
  addplotpage(keepwidth(
      side,
      [this] {
        for (QLabel* l : {r2Label, rmseLabel, rmsepLabel}) l->setText(QStringLiteral("-0.000012345"));
      },
      [this] {
        for (QLabel* l : {r2Label, rmseLabel, rmsepLabel}) l->clear();
      }));
  addgridpages();

  connect(ncompSpin, &QSpinBox::valueChanged, this, [this] { compute(); });
  connect(graphsetButton1, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(860, 540);
}

void TwaPLSForm::execute()
{
  if (computing() || !mainForm) return;
  // A selection of many rows takes long to read: the task reads it from a copy of the sheet, which
  // shares the cells, and the window holds that record once its results are shown.
  start(nullptr, mainForm->sheetcopy(), mainForm->selection());
}

void TwaPLSForm::compute()
{
  if (!havedata || !d || !arr || computing()) return;
  start(d, nullptr, {});
}

void TwaPLSForm::start(std::shared_ptr<const wapls::Data> held, std::shared_ptr<const DataSheet> sheet,
                       const SheetSelection& selection)
{
  // The leave-one-out estimates fit the model once for every modern sample: in a task, with the
  // tables and the plot, which is made at the size it is shown.
  const int ncomp = ncompSpin->value();
  const auto read = std::make_shared<SelectedArray>();
  // The names, symbols and groups of the record held, for the plot: the record keeps no numbers.
  const std::shared_ptr<const Tmyarray> heldrecord = held ? std::make_shared<const Tmyarray>(*arr) : nullptr;
  const ordination::ScatterOverlays o = overlays();
  auto recon = std::make_shared<CellGrid>(), crossval = std::make_shared<CellGrid>();
  const bool opening = !isVisible();
  show();
  const PreparedGraph plot = PaintBox1->prepare();
  QPointer<TwaPLSForm> self(this);
  const bool started = runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    std::shared_ptr<const wapls::Data> data = held;
    const Tmyarray* sel = heldrecord.get();
    if (!data) {
      if (!read->read(*sheet, selection)) return {};
      auto got = std::make_shared<wapls::Data>();
      // The data take the numbers: the window keeps the record's names, symbols and groups alone.
      const QString refused = wapls::takedata(*read->arr, *got);
      if (!refused.isEmpty()) return context.refuse(refused);
      data = got;
      sel = read->arr;
    }
    if (!context.step(0, 1)) return {};
    auto r = std::make_shared<wapls::Result>(wapls::compute(*data, ncomp, context.keepgoing()));
    if (r->stopped) return {};
    const QString env = sel->colnames.value(0);
    wapls::filltables(*recon, *crossval, *data, *r, sel->rownames, env);
    // A plot that cannot be made (no fit, no variance) is left to the window, which says why.
    double r2 = 0;
    bool plotted = false;
    if (r->fitted) {
      QString unused;
      plot.graph()->xlabeltext = env;
      plotted = calibration::observedplot(plot.graph(), data->x, r->xhat, data->nmod, *sel, o, r2, unused) && plot.draw();
    }
    if (context.cancelled()) return {};
    return [self, data, r, ncomp, read, recon, crossval, plot, plotted, r2] {
      if (!self) return;
      TwaPLSForm& w = *self;
      if (read->arr) w.holdarray(std::exchange(read->arr, nullptr));
      w.d = data;
      w.res = std::move(*r);
      w.havedata = true;
      w.rmseLabel->setText(w.res.fitted ? gen(w.res.rmse, 5) : QString());
      w.rmsepLabel->setText(w.res.fitted ? gen(w.res.rmsep, 5) : QString());
      w.Grid1->take(*recon);
      w.Grid2->take(*crossval);
      if (plotted) {
        w.PaintBox1->take(plot);
        w.r2Label->setText(QString::fromStdString(formatresult(r2, 4, decimalseparator())));
      }
      w.settitles();
      if (!plotted) w.plot_x_vs_xhat();
      // One message for the whole computation, not one per failed fit.
      if (!w.res.fitted)
        dialogs().error(QStringLiteral("The regression cannot be computed with %1 components").arg(ncomp));
      else if (w.res.failed > 0)
        dialogs().warning(
            QStringLiteral("%1 of the %2 leave-one-out estimates could not be computed").arg(w.res.failed).arg(w.d->nmod));
    };
  });
  if (!started) {
    if (opening) hide();
    return;
  }
  // A window opened by a selection that was refused goes again.
  if (opening) hidewhenrefused([this] { return havedata; });
}

void TwaPLSForm::plot_x_vs_xhat()
{
  if (!havedata || !d) return;
  if (!res.fitted) {
    grclear(PaintBox1->graph());
    r2Label->clear();
    PaintBox1->redraw();
    return;
  }
  observed(d->x, res.xhat, d->nmod, r2Label);
}
