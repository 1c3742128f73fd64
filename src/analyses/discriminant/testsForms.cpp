/*
 * Runs multivariate tests on the sheet's selection and shows each outcome as a report. The
 * selection is first checked by a refusal function; an array that is refused is freed, and one
 * that is needed later goes to the form through holdarray. Box's M reports twice, first without
 * and then with its Monte Carlo part, which runs in a task. The normality window keeps its
 * selection so that its check box can repeat the test without reading the sheet again.
 */
#include "analyses/discriminant/testsForms.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <memory>

#include "analyses/discriminant/multitests.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

// ---------------------------------------------------------------- Box's M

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
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  // Shared, because the Monte Carlo task goes on using the data and the result after execute() has
  // returned.
  auto data = std::make_shared<multitests::BoxData>();
  QString error = multitests::boxrefusal(*fresh, *data);
  if (!error.isEmpty()) {
    dialogs().error(error);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  auto result = std::make_shared<multitests::BoxResult>();
  show();
  if (!multitests::boxtest(*data, *result, error)) {
    dialogs().error(error);
    return;
  }
  // Shown before the task starts, as the task then writes into the same result. The publisher
  // replaces this report with the completed one.
  HTMLText->setReport(multitests::boxreport(*result));
  QPointer<TboxmForm> self(this);
  runtask([self, data, result](TaskContext& ctx) -> TaskRunner::Publisher {
    const int nrep = 1999;
    // The callback reports progress at every 50th replicate, in whole percent: rep = 1000 gives
    // 100000 / 1999 = 50. Returning false on cancellation tells the simulation to stop.
    multitests::boxmontecarlo(*data, nrep, *result, [&ctx](int rep) {
      if (rep % 50 == 0) ctx.progress(100 * rep / nrep);
      return !ctx.cancelled();
    });
    return [self, result] {
      if (!self) return;
      if (!result->mcerror.isEmpty()) dialogs().error(result->mcerror);
      self->HTMLText->setReport(multitests::boxreport(*result));
    };
  });
}

// Blocks the caller until the running task has finished; returns at once when there is none.
void TboxmForm::waitForResults()
{
  if (taskrunner()->busy()) taskrunner()->waitForFinished();
}

// ---------------------------------------------------------------- Paired Hotelling

TpairhotelForm::TpairhotelForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Paired Hotelling's test"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText = addmainreport(outer, "HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(380, 240);
}

void TpairhotelForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  multitests::PairData data;
  QString error = multitests::pairrefusal(*fresh, data);
  freearray(fresh);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  multitests::PairResult result;
  const bool ok = multitests::pairtest(data, result, error);
  if (!error.isEmpty()) dialogs().error(error);
  if (!ok) return;
  HTMLText->setReport(multitests::pairreport(result));
  show();
}

// ---------------------------------------------------------------- Multivariate normality

TmultinormForm::TmultinormForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multivariate normality tests"));
  auto* outer = new QVBoxLayout(Layout1);
  groupCheck = named(new QCheckBox(QStringLiteral("Within-groups"), Layout1), "groupCheck");
  outer->addWidget(groupCheck);
  HTMLText = addmainreport(outer, "HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  // Before the first test is through there is nothing to repeat, so the box then only changes the
  // setting.
  connect(groupCheck, &QCheckBox::toggled, this, [this] {
    if (computed) compute();
  });
  resize(460, 280);
}

void TmultinormForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  const bool single = fresh->numgroups1 <= 1;
  // Checked with the setting compute() will use, where a single group means no within-groups test.
  // This comes before holdarray, so a refused selection leaves the one held and its report in
  // place.
  const QString error = multitests::normrefusal(*fresh, !single && groupCheck->isChecked());
  if (!error.isEmpty()) {
    dialogs().error(error);
    freearray(fresh);
    return;
  }
  computed = false;
  holdarray(fresh);
  {
    // Resetting the box must not start a test of its own; the call of compute() below runs it
    // once, with the final setting.
    const QSignalBlocker block(groupCheck);
    if (single) groupCheck->setChecked(false);
    groupCheck->setEnabled(!single);
  }
  compute();
  computed = true;
}

void TmultinormForm::compute()
{
  if (!arr) return;
  const bool within = groupCheck->isChecked();
  // Checked again because the box may have changed since the selection was read, and a selection
  // that can be tested as a whole may be refused within groups.
  QString error = multitests::normrefusal(*arr, within);
  multitests::NormResult r;
  if (error.isEmpty()) multitests::normtest(*arr, within, r, error);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  // Warnings do not stop the report, whereas an error above leaves the earlier one standing.
  for (const QString& w : r.warnings) dialogs().error(w);
  HTMLText->setReport(multitests::normreport(r));
  show();
}
