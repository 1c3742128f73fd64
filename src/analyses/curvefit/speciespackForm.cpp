/*
 * Lets the user fit the species packing model to the selected columns and look at all curves or at
 * one taxon. execute reads and checks the selection, then computes, draws and fills the table away
 * from the widgets, and a publisher puts the results into the window together. From then on the
 * combo box and the flip box redraw from the stored result through columnsplot, without a new fit.
 */
#include "analyses/curvefit/speciespackForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <memory>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

TspeciespackForm::TspeciespackForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Species packing (Gaussian)"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 346), side);
  side->addWidget(new QLabel(QStringLiteral("Show taxa"), Layout1));
  taxaCombo = named(new QComboBox(Layout1), "taxaCombo");
  side->addWidget(taxaCombo);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  side->addWidget(flipCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 1);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));

  connect(taxaCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(760, 470);
}

void TspeciespackForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // The record belongs to this function until holdarray takes it, so a refusal has to free it
  // here.
  const QString refusal = speciespack::check(*fresh);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  // A fit over thousands of rows for each of dozens of taxa: in a task beyond a few thousand
  // values, with the graph (all taxa) and table, from a copy of the selection.
  const auto data = std::make_shared<const Tmyarray>(*arr);
  const bool flip = flipCheck->isChecked();
  const PreparedGraph plot = PaintBox1->prepare();
  auto table = std::make_shared<CellGrid>();
  QPointer<TspeciespackForm> self(this);
  // Multiplied as double, so a large selection cannot overflow int. 100 rows of 50 columns make
  // 5000 and still run at once; 101 rows go to a task.
  const bool atonce = static_cast<double>(data->numrows) * data->numcolumns <= 5000;
  const bool started = atonceorintask(atonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    // The fits fill the first 90 percent of the progress: half of the taxa done reports 0.45.
    auto out = std::make_shared<speciespack::Result>(speciespack::compute(*data, [&keepgoing](double f) { return keepgoing(0.9 * f); }));
    // After a stop the result is incomplete, so an empty publisher leaves the window as it is.
    if (!keepgoing(0.9)) return {};
    speciespack::plot(plot.graph(), *data, *out, 0, flip);
    plot.draw();
    speciespack::filltable(*table, *out);
    if (!keepgoing(1)) return {};
    return [=] {
      if (!self) return;
      self->res = std::move(*out);
      self->computed = true;
      {
        // Clearing and refilling the list would otherwise fire columnsplot while the items are
        // half in place.
        const QSignalBlocker block(self->taxaCombo);
        self->taxaCombo->clear();
        self->taxaCombo->addItem(QStringLiteral("All"));
        // Taxon t lands at index t because All takes index 0, so the combo index can go straight
        // to plot as its taxon number.
        for (int j = 2; j <= data->numcolumns; ++j) self->taxaCombo->addItem(data->colnames.value(j - 1));
        self->taxaCombo->setCurrentIndex(0);
      }
      self->PaintBox1->take(plot);
      self->Grid1->take(*table);
    };
  });
  if (started) show();
}

void TspeciespackForm::columnsplot()
{
  if (!computed || !arr) return;
  speciespack::plot(PaintBox1->graph(), *arr, res, taxaCombo->currentIndex(), flipCheck->isChecked());
  PaintBox1->redraw();
}

void TspeciespackForm::filltable()
{
  if (!computed) return;
  speciespack::filltable(Grid1->grid(), res);
}
