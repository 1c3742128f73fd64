#include "analyses/timeseries/pointeventsForm.h"

#include <QBoxLayout>
#include <algorithm>

#include "analyses/timeseries/pointevents.h"
#include "widgets/ReportView.h"
#include "workbench/dialogs.h"

TpointeventsForm::TpointeventsForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Point events"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/pointevents.htm"));
  resize(500, 300);
}

void TpointeventsForm::execute()
{
  std::vector<double> t;
  if (!readonecolumn(t)) return;
  const QString refusal = pointevents::check(t);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    return;
  }
  std::sort(t.begin(), t.end());
  HTMLText1->setReport(pointevents::report(pointevents::compute(t)));
  show();
}
