/*
 * Tests the paired differences of the sheet's selection and shows the outcome as a report. Whether
 * readintask accepts the selection decides the path: a background task that returns a publisher,
 * or a direct read in execute(). Both go through the same refusal check and the same test, and
 * both end in showresult().
 */
#include "analyses/discriminant/pairhotelForm.h"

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

TpairhotelForm::TpairhotelForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Paired Hotelling's test"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText = addmainreport(outer, "HTMLText");
  QHBoxLayout* row = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(row, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  resize(380, 240);
}

void TpairhotelForm::execute()
{
  if (computing() || !mainForm) return;
  const SheetSelection selection = mainForm->selection();
  if (readintask(selection)) {
    // Half a million pairs take a second to read and difference: read and tested in the task.
    QPointer<TpairhotelForm> self(this);
    runonselection(
        [self](const std::shared_ptr<SelectedArray>& read, TaskContext& context) -> TaskRunner::Publisher {
          multitests::PairData data;
          QString error = multitests::pairrefusal(**read, data);
          if (!error.isEmpty()) return context.refuse(error);
          // The test needs only the differences gathered in data, so the cells are released before
          // it starts.
          freearray(read->arr);
          if (context.cancelled()) return {};
          auto result = std::make_shared<multitests::PairResult>();
          if (!multitests::pairtest(data, *result, error))
            return error.isEmpty() ? TaskRunner::Publisher() : context.refuse(error);
          if (context.cancelled()) return {};
          // A test that succeeds may still leave a message, which is shown beside its report. The
          // window may have been closed meanwhile, hence the check of self before showing the
          // result.
          return [self, result, error] {
            if (!error.isEmpty()) dialogs().error(error);
            if (self) self->showresult(*result);
          };
        },
        [this] { return computed; });
    return;
  }
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  multitests::PairData data;
  QString error = multitests::pairrefusal(*fresh, data);
  // Freed before the error is looked at, so that the refusal and the normal path both release it.
  freearray(fresh);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  multitests::PairResult result;
  const bool ok = multitests::pairtest(data, result, error);
  if (!error.isEmpty()) dialogs().error(error);
  if (!ok) return;
  showresult(result);
  show();
}

void TpairhotelForm::showresult(const multitests::PairResult& result)
{
  // The condition handed to runonselection reads this flag.
  computed = true;
  HTMLText->setReport(multitests::pairreport(result));
}
