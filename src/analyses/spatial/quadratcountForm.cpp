#include "analyses/spatial/quadratcountForm.h"

#include <QBoxLayout>

#include "numerics/types.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TquadratcountForm::TquadratcountForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Quadrat counts"));
  auto* outer = new QVBoxLayout(Layout1);
  quadcount_HTMLText = addmainreport(outer, "quadcount_HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(420, 260);
}

void TquadratcountForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  if (fresh->columnlist.size() != 1) {
    dialogs().error(QStringLiteral("One column must be selected"));
    freecolumns(fresh);
    return;
  }
  std::vector<double> counts;
  const Tcolumn& c = *fresh->columnlist[0];
  for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i)
    if (!ismissing(c.vec[static_cast<std::size_t>(i)])) counts.push_back(c.vec[static_cast<std::size_t>(i)]);
  freecolumns(fresh);
  quadratcount::Result fresult;
  QString message;
  if (!quadratcount::compute(counts, fresult, message)) {
    dialogs().error(message);
    return;
  }
  res = fresult;
  quadcount_HTMLText->setReport(quadratcount::report(res));
  show();
}
