/*
 * Shows beta diversity on two tabs, a report over all selected samples and a table of one index
 * for every pair. execute() reads a fresh selection, checks it and computes the global indices
 * before passing it to holdarray(); pairwise() then fills the table from the held arr, and runs
 * again whenever another index is chosen.
 */
#include "analyses/diversity/betadivForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QTabWidget>

#include "analyses/diversity/betadiv.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TbetadivForm::TbetadivForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Beta diversity"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* summary = named(new QWidget(PageControl1), "TabItemSummary");
  auto* scol = new QVBoxLayout(summary);
  HTMLText1 = named(new ReportView(summary), "HTMLText1");
  scol->addWidget(HTMLText1, 1);
  PageControl1->addTab(summary, QStringLiteral("Summary"));
  auto* pairs = named(new QWidget(PageControl1), "TabItemPairwise");
  auto* pcol = new QVBoxLayout(pairs);
  indexCombo = named(new QComboBox(pairs), "indexCombo");
  indexCombo->addItems(betadiv::indexnames());
  pcol->addWidget(indexCombo, 0, Qt::AlignLeft);
  Grid1 = named(new ResultGrid(pairs), "Grid1");
  pcol->addWidget(Grid1, 1);
  PageControl1->addTab(pairs, QStringLiteral("Pairwise comparisons"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  // Connected after addItems(), which itself moves the current index from -1 to 0.
  connect(indexCombo, &QComboBox::currentIndexChanged, this, &TbetadivForm::pairwise);
  resize(520, 400);
}

void TbetadivForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // A refusal frees only the fresh array, so arr and the report from an earlier run stay as they
  // were.
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (fresh->numcolumns <= 1) return refuse(QStringLiteral("At least two columns (samples) required"));
  // Missing cells are absences.
  fillmissingzeros(fresh->arr);
  std::vector<int> all;
  for (int s = 1; s <= fresh->numcolumns; ++s) all.push_back(s);
  double v[betadiv::numindices];
  if (!betadiv::indices(fresh->arr, fresh->numrows, all, v)) return refuse(QStringLiteral("No taxon is present in the selection"));
  holdarray(fresh);
  HTMLText1->setReport(betadiv::report(v));
  pairwise();
  show();
}

void TbetadivForm::pairwise()
{
  // The index can be changed before a selection is held.
  if (!arr) return;
  // currentIndex() is -1 when nothing is chosen, hence the lower bound of 0.
  betadiv::pairwise(Grid1->grid(), arr->arr, arr->numrows, arr->numcolumns, arr->colnames.mid(0, arr->numcolumns),
                    std::max(indexCombo->currentIndex(), 0));
}
