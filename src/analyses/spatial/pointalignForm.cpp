#include "analyses/spatial/pointalignForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/spatial/pointpattern.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TpointalignForm::TpointalignForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Point alignments"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(360, 380), side);
  radiusEdit = named(new QLineEdit(Layout1), "radiusEdit");
  side->addRow(QStringLiteral("Radius:"), radiusEdit);
  alphaEdit = named(new QLineEdit(Layout1), "alphaEdit");
  side->addRow(QStringLiteral("Alpha:"), alphaEdit);
  dispersionCheck = named(new QCheckBox(QStringLiteral("Dispersion filter"), Layout1), "dispersionCheck");
  side->addRow(dispersionCheck);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  side->addRow(computeButton);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);
  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  connect(computeButton, &QPushButton::clicked, this, [this] {
    compute();
    columnsplot();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (pts.NP > 0) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TpointalignForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  pointalign::Points p;
  QString message;
  if (!pointpattern::readpoints(*fresh, p.vec1, p.vec2, p.NP, message)) {
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  pointalign::boundingbox(p);
  pts = std::move(p);
  alpha = 0.1;
  alphaEdit->setText(QString::fromStdString(formatresult(alpha, 15)));
  autoradius = true;
  compute();
  columnsplot();
  autoradius = false;
  show();
}

bool TpointalignForm::compute()
{
  RunGuard guard(this);
  if (!guard || pts.NP < 2) return false;
  if (autoradius) {
    R = (pts.xmax - pts.xmin) / 10;
    radiusEdit->setText(QString::fromStdString(formatresult(R, 15)));
  } else {
    double r = 0;
    if (!parsenumber(radiusEdit->text().toStdString(), r)) {
      dialogs().error(QStringLiteral("Invalid value for radius"));
      return false;
    }
    R = r;
  }
  double a = 0;
  // Above 1 every point would pass, also those without a direction of their own.
  if (!parsenumber(alphaEdit->text().toStdString(), a) || !(a <= 1)) {
    dialogs().error(QStringLiteral("Invalid value for alpha"));
    return false;
  }
  alpha = a;
  res = pointalign::compute(pts, R, alpha, dispersionCheck->isChecked());
  pointalign::filltable(Grid1->grid(), pts, res);
  return true;
}

void TpointalignForm::columnsplot()
{
  if (pts.NP < 2) return;
  // The alignments found last, drawn with the radius now in force.
  pointalign::Result shown = res;
  shown.R = R;
  pointalign::plot(PaintBox1->graph(), pts, shown);
  PaintBox1->redraw();
}
