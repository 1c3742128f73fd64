/*
 * Reads event times from one column, refuses those that can not be tested, and shows the report of
 * both tests. The simulations run in a background task on a sorted copy of the times, and only the
 * publisher touches the window.
 */
#include "analyses/timeseries/pointeventsForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "analyses/timeseries/pointevents.h"
#include "widgets/ReportView.h"
#include "workbench/dialogs.h"

TpointeventsForm::TpointeventsForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Point events"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/pointevents.htm"));
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  resize(500, 300);
}

void TpointeventsForm::execute()
{
  if (computing()) return;
  std::vector<double> t;
  if (!readonecolumn(t)) return;
  const QString refusal = pointevents::check(t);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    return;
  }
  // pointevents::check takes the times in any order, but compute needs them ascending.
  std::sort(t.begin(), t.end());
  auto times = std::make_shared<const std::vector<double>>(std::move(t));
  show();
  QPointer<TpointeventsForm> self(this);
  runtask([self, times](TaskContext& context) -> TaskRunner::Publisher {
    const pointevents::Result r = pointevents::compute(*times, pointevents::simulations, context.keepgoing());
    // A cancelled computation returns a result without its Monte Carlo p values, so it must not
    // reach the report.
    if (context.cancelled()) return {};
    return [self, r] {
      // The window may have been destroyed while the task ran.
      if (self) self->HTMLText1->setReport(pointevents::report(r));
    };
  });
}
