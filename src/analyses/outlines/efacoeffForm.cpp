#include "analyses/outlines/efacoeffForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TefacoeffForm::TefacoeffForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Elliptic Fourier shape coefficients"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* coeffpage = new QWidget(PageControl1);
  auto* crow = new QHBoxLayout(coeffpage);
  coeffGrid = named(new ResultGrid(coeffpage), "coeffGrid");
  coeffGrid->setSelectionMode(QAbstractItemView::NoSelection);
  coeffGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  coeffGrid->verticalHeader()->setDefaultSectionSize(20);
  crow->addWidget(coeffGrid, 1);
  auto* cside = new QVBoxLayout;
  crow->addLayout(cside);
  rotCheck = named(new QCheckBox(QStringLiteral("Invariant to rotation+start"), coeffpage), "rotCheck");
  cside->addWidget(rotCheck);
  cside->addStretch(1);
  PageControl1->addTab(coeffpage, QStringLiteral("Coefficients"));

  auto* shapepage = new QWidget(PageControl1);
  auto* srow = new QHBoxLayout(shapepage);
  PaintBox1 = named(new GraphView(shapepage), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  srow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* sside = new QVBoxLayout;
  srow->addLayout(sside);
  sside->addWidget(new QLabel(QStringLiteral("Shape:"), shapepage));
  shapeCombo = named(new QComboBox(shapepage), "shapeCombo");
  sside->addWidget(shapeCombo);
  sside->addWidget(new QLabel(QStringLiteral("Modes:"), shapepage));
  modesSpin = named(new QSpinBox(shapepage), "modesSpin");
  modesSpin->setRange(1, efacoeff::harmonics);
  modesSpin->setValue(5);
  sside->addWidget(modesSpin);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), shapepage), "graphsetButton");
  sside->addWidget(graphsetButton);
  sside->addStretch(1);
  PageControl1->addTab(shapepage, QStringLiteral("Shapes"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  bottom->addStretch();

  grcontextP g = PaintBox1->graph();
  g->axes = false;
  g->filledpoly = true;

  connect(rotCheck, &QCheckBox::toggled, this, [this] { rotCheckChange(); });
  connect(modesSpin, &QSpinBox::valueChanged, this, [this] { drawshape(); });
  connect(shapeCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling) drawshape();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (!res.empty()) graphsettings(PaintBox1);
  });
  resize(720, 520);
}

void TefacoeffForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString refusal = efacoeff::checkoutlines(*fresh);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  std::vector<efacoeff::Outline> computed;
  // An outline that fails (after the library's message) ends the run; the window keeps the
  // selection and the results it showed.
  if (!efacoeff::computeall(*fresh, rotCheck->isChecked(), efacoeff::harmonics, computed)) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  res = std::move(computed);
  M = arr->numrows;
  N2 = arr->numcolumns / 2;
  efacoeff::fillgrid(coeffGrid->grid(), *arr, res);
  filling = true;
  shapeCombo->clear();
  shapeCombo->addItems(arr->rownames.mid(0, M));
  shapeCombo->setCurrentIndex(0);
  filling = false;
  drawshape();
  show();
}

void TefacoeffForm::rotCheckChange()
{
  if (!arr) return;
  std::vector<efacoeff::Outline> computed;
  if (!efacoeff::computeall(*arr, rotCheck->isChecked(), efacoeff::harmonics, computed)) return;
  res = std::move(computed);
  efacoeff::fillgrid(coeffGrid->grid(), *arr, res);
  drawshape();
}

void TefacoeffForm::drawshape()
{
  const int row = shapeCombo->currentIndex();
  if (row < 0 || row >= static_cast<int>(res.size())) return;
  efacoeff::drawshape(PaintBox1->graph(), res[static_cast<std::size_t>(row)], modesSpin->value());
  PaintBox1->redraw();
}
