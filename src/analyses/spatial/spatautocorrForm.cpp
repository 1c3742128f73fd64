#include "analyses/spatial/spatautocorrForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

namespace {
// More classes than this only cost memory: each holds almost no pairs.
constexpr int maxbins = 100000;
} // namespace

TspatautocorrForm::TspatautocorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Spatial autocorrelation"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");
  auto* side = new QFormLayout;
  PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  Edit1 = named(new QLineEdit(QStringLiteral("10"), Layout1), "Edit1");
  Edit1->setMaximumWidth(80);
  side->addRow(QStringLiteral("Bins:"), Edit1);
  auto* group = named(new QGroupBox(QStringLiteral("Plot"), Layout1), "plotGroup");
  auto* radios = new QVBoxLayout(group);
  moranRadio = named(new QRadioButton(QStringLiteral("Moran's I"), group), "moranRadio");
  countsRadio = named(new QRadioButton(QStringLiteral("Distance counts"), group), "countsRadio");
  moranRadio->setChecked(true);
  radios->addWidget(moranRadio);
  radios->addWidget(countsRadio);
  side->addRow(group);
  critCheck = named(new QCheckBox(QStringLiteral("p<0.05 critical level"), Layout1), "critCheck");
  side->addRow(critCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addRow(graphsetButton);
  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Numbers"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  connect(Edit1, &QLineEdit::editingFinished, this, [this] {
    calcbins();
  });
  connect(moranRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot();
  });
  connect(countsRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot();
  });
  connect(critCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (pts.n > 0) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TspatautocorrForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numcolumns != 3) {
    dialogs().error(QStringLiteral("Three columns must be selected"));
    freearray(fresh);
    return;
  }
  spatautocorr::Points p;
  QString message;
  if (!spatautocorr::prepare(fresh->arr, fresh->numrows, p, message)) {
    dialogs().error(message);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  pts = std::move(p);
  bns = spatautocorr::Bins();
  calcbins();
  show();
}

void TspatautocorrForm::calcbins()
{
  RunGuard guard(this);
  if (!guard || pts.n == 0) return;
  int k = 0;
  if (!strtoint(Edit1->text(), k)) return;
  if (k > maxbins) {
    dialogs().error(QStringLiteral("Invalid number of bins"));
    return;
  }
  bns = spatautocorr::calcbins(pts, k);
  columnsplot();
  fillgrid();
}

void TspatautocorrForm::columnsplot()
{
  if (bns.numbins == 0) return;
  spatautocorr::plot(PaintBox1->graph(), bns, moranRadio->isChecked(), critCheck->isChecked());
  PaintBox1->redraw();
}

void TspatautocorrForm::fillgrid()
{
  if (bns.numbins > 0) spatautocorr::fillgrid(Grid1->grid(), bns);
}
