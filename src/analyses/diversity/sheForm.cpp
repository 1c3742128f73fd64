/*
 * Runs a SHE analysis on the selected sheet cells and shows the pools as a plot and a table. A run
 * computes into a local object first and replaces the held selection and results only once
 * everything has been accepted. The two check boxes redraw the plot from the stored pools, without
 * computing again.
 */
#include "analyses/diversity/sheForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TsheForm::TsheForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("SHE analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  lognCheck = named(new QCheckBox(QStringLiteral("Log n"), Layout1), "lognCheck");
  side->addWidget(lognCheck);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  side->addWidget(flipCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  auto* numbers = named(new QWidget(PageControl1), "TabItemNumbers");
  auto* ncol = new QVBoxLayout(numbers);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  ncol->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  // Both boxes share one slot, which reads their states itself, so the toggled value is not
  // needed.
  for (QCheckBox* c : {lognCheck, flipCheck}) connect(c, &QCheckBox::toggled, this, &TsheForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 430);
}

void TsheForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Each refusal goes through here, so the message and the freeing of fresh stay together; it may
  // only be used before holdarray.
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (fresh->numcolumns < 2) return refuse(QStringLiteral("At least two columns must be selected"));
  if (fresh->numrows < 2) return refuse(QStringLiteral("At least two rows must be selected"));
  // A refusal keeps the pools on view.
  she::Pools pools;
  // Needs the size checks above to have passed, and returns an empty string on success.
  const QString error = she::compute(fresh->arr, fresh->numrows, fresh->numcolumns, pools);
  if (!error.isEmpty()) return refuse(error);
  holdarray(fresh);
  res = std::move(pools);
  // Set before the plot is drawn, since columnsplot does nothing while it is false.
  computed = true;
  columnsplot();
  // The table lists N and ln N side by side and depends on neither check box, so filling it once
  // per run is enough.
  she::fillgrid(Grid1->grid(), res);
  show();
}

void TsheForm::columnsplot()
{
  if (!computed) return;
  she::columnsplot(PaintBox1->graph(), res, lognCheck->isChecked(), flipCheck->isChecked());
  PaintBox1->redraw();
}
