/*
 * Runs Box's M test on the selection and shows its report. execute has two paths into one shared
 * step: a large selection is read and checked inside the task, a smaller one directly, before the
 * window is shown. Both end in the test lambda, which computes the statistic, runs the Monte Carlo
 * and returns the publisher that fills the report.
 */
#include "analyses/discriminant/boxmForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <utility>

#include "analyses/discriminant/multitests.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

TboxmForm::TboxmForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Box's M test for equal var-covar"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText = addmainreport(outer, "HTMLText");
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = addbusyindicator(row, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  resize(420, 260);
}

void TboxmForm::execute()
{
  if (computing() || !mainForm) return;
  QPointer<TboxmForm> self(this);
  // The Monte Carlo of thousands of rows takes seconds: the whole test runs in a task, and the
  // report shown stays until the new one, Monte Carlo included, is complete.
  const auto test = [self](const std::shared_ptr<const multitests::BoxData>& data, const std::shared_ptr<SelectedArray>& read,
                           TaskContext& ctx) -> TaskRunner::Publisher {
    auto result = std::make_shared<multitests::BoxResult>();
    QString refused;
    if (!multitests::boxtest(*data, *result, refused)) return ctx.refuse(refused);
    const int nrep = 1999;
    multitests::boxmontecarlo(*data, nrep, *result, [&ctx](int rep) { return ctx.step(rep, nrep); });
    // A cancelled Monte Carlo has too few replicates to report, so nothing is published.
    if (ctx.cancelled()) return {};
    return [self, result, read] {
      if (!self) return;
      // read is null on the direct path, where the record is already held. The exchange empties
      // the old pointer, so the record has one owner.
      if (read && read->arr) self->holdarray(std::exchange(read->arr, nullptr));
      self->computed = true;
      // A Monte Carlo error does not hold back the report, which is set after the message.
      if (!result->mcerror.isEmpty()) dialogs().error(result->mcerror);
      self->HTMLText->setReport(multitests::boxreport(*result));
    };
  };
  if (readintask(mainForm->selection())) {
    // A million rows take a second to read: read and refused in the task too.
    runonselection(
        [test](const std::shared_ptr<SelectedArray>& read, TaskContext& ctx) -> TaskRunner::Publisher {
          auto data = std::make_shared<multitests::BoxData>();
          const QString error = multitests::boxrefusal(**read, *data);
          if (!error.isEmpty()) return ctx.refuse(error);
          return test(data, read, ctx);
        },
        [this] { return computed; });
    return;
  }
  SelectedArray fresh;
  if (!mainForm->getarray(fresh.arr, false)) return;
  auto data = std::make_shared<multitests::BoxData>();
  const QString error = multitests::boxrefusal(*fresh, *data);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  // Ownership passes to the window here, which is why the task below gets no record to hand over.
  holdarray(std::exchange(fresh.arr, nullptr));
  show();
  runtask([test, data](TaskContext& ctx) { return test(data, nullptr, ctx); });
}
