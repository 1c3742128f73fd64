/*
 * Takes the selected table, refuses it if it has fewer than two columns or no taxon present, and
 * otherwise shows the window and estimates richness in a task. The task works on a copy of the
 * cells and returns a closure that puts the finished report in the view.
 */
#include "analyses/diversity/quadratForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "analyses/diversity/quadrat.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TquadratForm::TquadratForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Quadrat richness"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  resize(430, 312);
}

void TquadratForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString refusal = fresh->numcolumns <= 1 ? QStringLiteral("At least two columns (samples) required")
                                                  : quadrat::check(fresh->arr, fresh->numrows, fresh->numcolumns);
  // Both refusals free the array here, because it has not yet been passed to holdarray.
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  // 1000 sets of quadrats drawn again, each over the whole table: in a task.
  auto data = std::make_shared<const TarrayDD>(fresh->arr);
  const int taxa = fresh->numrows, samples = fresh->numcolumns;
  show();
  holdarray(fresh);
  QPointer<TquadratForm> self(this);
  runtask([self, data, taxa, samples](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<quadrat::Result>();
    QString message;
    // An empty message means keepgoing stopped the work, so nothing is published; otherwise the
    // message is passed on as a refusal.
    if (!quadrat::compute(*data, taxa, samples, *r, message, context.keepgoing()))
      return message.isEmpty() ? TaskRunner::Publisher{} : context.refuse(message);
    return [self, r] {
      if (self) self->HTMLText1->setReport(quadrat::report(*r));
    };
  });
}
