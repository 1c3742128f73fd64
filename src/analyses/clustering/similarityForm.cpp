#include "analyses/clustering/similarityForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TsimilarityForm::TsimilarityForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Similarity and distance indices"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Similarity or distance index"), Layout1));
  corrCombo = named(new QComboBox(Layout1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::B));
  top->addWidget(corrCombo);
  top->addStretch(1);
  outer->addLayout(top);
  simGrid = named(new ResultGrid(Layout1), "simGrid");
  outer->addWidget(simGrid, 1);
  setmainview(simGrid);
  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  bottom->addStretch(1);
  connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
  resize(560, 420);
}

void TsimilarityForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numrows < 2) {
    dialogs().error(QStringLiteral("At least two rows required"));
    freearray(fresh);
    return;
  }
  // One row and one column per selected row.
  if (!confirmbiggrid(fresh->numrows, fresh->numrows)) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  M = arr->numrows;
  N = arr->numcolumns;
  show();
  recompute();
}

void TsimilarityForm::recompute()
{
  if (!arr) return;
  const int position = std::max(corrCombo->currentIndex(), 0);
  // Distance-type measures and mixed data are shown as distances, the others as similarities.
  const bool distance = isDistanceType(MeasureList::B, position) || measureAt(MeasureList::B, position) == Measure::Mixed;
  TarrayDD s = newmatrix(M, M);
  int errflag = 0;
  computeMeasure(MeasureList::B, distance ? MeasureFamily::Distance : MeasureFamily::Similarity, position, arr->arr, s,
                 M, N, arr->datatypes, errflag, this, mixed);
  CellGrid& g = simGrid->grid();
  g.beginUpdate();
  g.clear();
  g.setSize(M + 1, M + 1);
  for (int i = 1; i <= M; ++i) {
    g.setCell(i, 0, arr->rownames.value(i - 1));
    g.setCell(0, i, arr->rownames.value(i - 1));
  }
  if (errflag == 0) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(M) * static_cast<std::size_t>(M));
    for (int i = 1; i <= M; ++i)
      for (int k = 1; k <= M; ++k) values.push_back(s[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
    g.setNumbers(1, 1, M, M, std::move(values), 8);
  }
  g.endUpdate();
  simGrid->setFixed(1, 1);
}
