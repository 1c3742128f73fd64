#include "analyses/regression/linmultipleForm.h"

#include <QBoxLayout>
#include <QTabWidget>

#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TlinmultipleForm::TlinmultipleForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multiple linear regression (1 dependent, n independent)"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  stat_HTMLText = named(new ReportView(PageControl1), "stat_HTMLText");
  TabItemStats = stat_HTMLText;
  PageControl1->addTab(stat_HTMLText, QStringLiteral("Statistics"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setDefaultColumnWidth(90);
  TabItemNumbers = Grid1;
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(560, 400);
}

void TlinmultipleForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  const QString refused = linmultiple::refusal(fresh->numrows, fresh->numcolumns);
  if (!refused.isEmpty()) {
    dialogs().error(refused);
    mainForm->freearray(fresh);
    return;
  }
  linmultiple::Result fitted;
  // A failed fit leaves an open window with the results of its last good selection.
  if (!linmultiple::compute(*fresh, fitted)) {
    mainForm->freearray(fresh);
    return;
  }
  holdarray(fresh);
  res = std::move(fitted);
  n = res.n;
  p = res.p;
  error = 0;
  fillresults();
  show();
}

void TlinmultipleForm::fillresults()
{
  if (!arr || res.n == 0) return;
  stat_HTMLText->setReport(linmultiple::report(res));
  linmultiple::fillgrid(Grid1->grid(), res);
}
