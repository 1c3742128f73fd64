#include "analyses/regression/linmultipleForm.h"

#include <QPointer>
#include <memory>
#include <utility>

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
  QPointer<TlinmultipleForm> self(this);
  // The fit of a record read; its publisher shows it. A failed fit leaves an open window with the
  // results of its last good selection.
  const auto fit = [self](const std::shared_ptr<SelectedArray>& read, const TaskContext* context) -> TaskRunner::Publisher {
    const QString refused = linmultiple::refusal((*read)->numrows, (*read)->numcolumns);
    if (!refused.isEmpty()) {
      dialogs().error(refused);
      return {};
    }
    auto fitted = std::make_shared<linmultiple::Result>();
    if (!linmultiple::compute(**read, *fitted) || (context && context->cancelled())) return {};
    return [self, read, fitted] {
      if (!self) return;
      self->holdarray(std::exchange(read->arr, nullptr));
      self->res = std::move(*fitted);
      self->n = self->res.n;
      self->p = self->res.p;
      self->error = 0;
      self->fillresults();
    };
  };
  // A million rows take a good part of a second to read and to fit: such a selection is read and
  // fitted in the task.
  if (readintask(mainForm->selection())) {
    runonselection([fit](const std::shared_ptr<SelectedArray>& read, TaskContext& context) { return fit(read, &context); },
                   [this] { return res.n > 0; });
    return;
  }
  auto fresh = std::make_shared<SelectedArray>();
  if (!mainForm->getarray(fresh->arr, false)) return;
  if (const TaskRunner::Publisher publish = fit(fresh, nullptr)) {
    publish();
    show();
  }
}

void TlinmultipleForm::fillresults()
{
  if (!arr || res.n == 0) return;
  stat_HTMLText->setReport(linmultiple::report(res));
  linmultiple::fillgrid(Grid1->grid(), res);
}
