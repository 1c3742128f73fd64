#include "analyses/curvefit/speciespackForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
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

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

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
  const QString refusal = speciespack::check(*fresh);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  {
    const QSignalBlocker block(taxaCombo);
    taxaCombo->clear();
    taxaCombo->addItem(QStringLiteral("All"));
    for (int j = 2; j <= arr->numcolumns; ++j) taxaCombo->addItem(arr->colnames.value(j - 1));
    taxaCombo->setCurrentIndex(0);
  }
  res = speciespack::compute(*arr);
  computed = true;
  columnsplot();
  filltable();
  show();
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
