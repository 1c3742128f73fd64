/*
 * Turns a selected 2 x 2 table of counts into a risk and odds report: execute reads the selection,
 * has riskodds check it into four cells, and only then writes the report and shows the window.
 */
#include "analyses/association/riskoddsForm.h"

#include <QBoxLayout>

#include "analyses/association/riskodds.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TriskoddsForm::TriskoddsForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Risk/odds"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(420, 420);
}

void TriskoddsForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  double cells[4];
  std::string error;
  const bool ok = riskodds::readtable(fresh->arr, fresh->numrows, fresh->numcolumns, cells, error);
  // The cells are already copied out, so freeing here covers the refused and the accepted table
  // alike.
  freearray(fresh);
  if (!ok) {
    dialogs().error(QString::fromStdString(error));
    return;
  }
  HTMLText1->setReport(QString::fromStdString(riskodds::report(riskodds::compute(cells[0], cells[1], cells[2], cells[3]))));
  show();
}
