#include "analyses/clustering/genestatForm.h"

#include <QBoxLayout>

#include "analyses/clustering/genestat.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"

TgenestatForm::TgenestatForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Genetic sequence statistics"));
  auto* outer = new QVBoxLayout(Layout1);
  statGrid = named(new ResultGrid(Layout1), "statGrid");
  statGrid->setDefaultColumnWidth(150);
  outer->addWidget(statGrid, 1);
  setmainview(statGrid);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  bottom->addStretch(1);
  resize(360, 420);
}

void TgenestatForm::execute()
{
  TmyarrayP a = nullptr;
  if (!mainForm || !mainForm->getarray(a, false)) return;
  const genestat::Stats s = genestat::compute(a->arr, a->numrows, a->numcolumns);
  freearray(a);
  const QStringList captions = genestat::captions(), values = genestat::values(s);
  CellGrid& g = statGrid->grid();
  g.beginUpdate();
  g.clear();
  g.setSize(static_cast<int>(captions.size()), 2);
  for (int r = 0; r < captions.size(); ++r) {
    g.setCell(r, 0, captions[r]);
    g.setCell(r, 1, values[r]);
  }
  g.endUpdate();
  statGrid->setFixed(0, 0);
  show();
}
