/*
 * Carries the selected cells through check, compute and report in one go, leaving only the
 * finished text in the window. The window is shown at the end of a successful run, while a refusal
 * goes to an error dialog instead.
 */
#include "analyses/association/mantelhaenszelForm.h"

#include <QBoxLayout>

#include "analyses/association/mantelhaenszel.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TmantelcochranForm::TmantelcochranForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Mantel-Cochran-Haenszel test"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(420, 240);
}

void TmantelcochranForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  std::string error;
  if (!mantelhaenszel::check(fresh->arr, fresh->numrows, fresh->numcolumns, error)) {
    // The array is released on this path too; the message lives in `error` and doesn't depend on
    // it.
    freearray(fresh);
    dialogs().error(QString::fromStdString(error));
    return;
  }
  const mantelhaenszel::Result r = mantelhaenszel::compute(fresh->arr, fresh->numrows);
  freearray(fresh);
  HTMLText1->setReport(QString::fromStdString(mantelhaenszel::report(r)));
  show();
}
