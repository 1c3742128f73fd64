/*
 * Fits one of four abundance models to a selected column and shows the result as labels, a plot
 * and a table. execute() reads the selection into data; columnsplot() hands data, the chosen model
 * and the log switch to the abundance routines, which draw into the graph of PaintBox1 and return
 * the texts and the table. A change of model or of the log switch refits from the stored data
 * without reading the sheet again.
 */
#include "analyses/curvefit/abundanceForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"

TabundanceForm::TabundanceForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Abundance distribution models"));
  auto* outer = new QHBoxLayout(Layout1);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* form = new QFormLayout;
  side->addLayout(form);
  modelCombo = named(new QComboBox(Layout1), "modelCombo");
  // The order must follow abundance::Model, since columnsplot() casts the list index to that enum:
  // index 2 is BrokenStick.
  modelCombo->addItems({QStringLiteral("Geometric"), QStringLiteral("Log series"), QStringLiteral("Broken stick"),
                        QStringLiteral("Log-normal")});
  form->addRow(QStringLiteral("Model"), modelCombo);
  logCheck = named(new QCheckBox(QStringLiteral("Log scale plot"), Layout1), "logCheck");
  side->addWidget(logCheck);
  Label5 = named(new QLabel(Layout1), "Label5");
  Label6 = named(new QLabel(Layout1), "Label6");
  Label7 = named(new QLabel(Layout1), "Label7");
  Label8 = named(new QLabel(Layout1), "Label8");
  for (QLabel* l : {Label5, Label6, Label7, Label8}) side->addWidget(l);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(419, 380);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  abundGrid = named(new ResultGrid(PageControl1), "abundGrid");
  abundGrid->setFixed(1, 0);
  abundGrid->setDefaultColumnWidth(100);
  PageControl1->addTab(abundGrid, QStringLiteral("Numbers"));

  // Connected after the list is filled, so adding the items does not call columnsplot() during
  // construction.
  connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
  connect(logCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(720, 460);
}

void TabundanceForm::execute()
{
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  abundance::Species s;
  if (!abundance::readabundances(*fresh, s)) {
    // Until holdcolumns() the columns are this function's to free; after a refusal the earlier
    // selection and its fit stay in place.
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  data = std::move(s);
  columnsplot();
  show();
}

void TabundanceForm::columnsplot()
{
  if (!columns || data.n < 2) return;
  abundance::Result r = abundance::columnsplot(static_cast<abundance::Model>(modelCombo->currentIndex()), data,
                                               logCheck->isChecked(), PaintBox1->graph());
  const std::pair<QLabel*, const std::optional<QString>*> lines[] = {
      {Label5, &r.label5}, {Label6, &r.label6}, {Label7, &r.label7}, {Label8, &r.label8}};
  for (const auto& [label, text] : lines)
    if (*text) label->setText(**text);
  if (r.table) {
    CellGrid& g = abundGrid->grid();
    CellGridUpdate update(g);
    g.setSize(0, 0);
    g.setSize(static_cast<int>(r.table->size()), 3);
    // value(j) gives an empty string where a row has fewer than three entries; at(j) would be out
    // of range there.
    for (int i = 0; i < r.table->size(); ++i)
      for (int j = 0; j < 3; ++j) g.setCell(i, j, r.table->at(i).value(j));
  }
  // Moved only now, because lines points into r and the table is read from it.
  last = std::move(r);
  PaintBox1->redraw();
}
