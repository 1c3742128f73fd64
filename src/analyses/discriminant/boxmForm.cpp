#include "analyses/discriminant/boxmForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "analyses/discriminant/multitests.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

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
  HTMLText->setReport(multitests::boxreport(*result));
  QPointer<TboxmForm> self(this);
  runtask([self, data, result](TaskContext& ctx) -> TaskRunner::Publisher {
    const int nrep = 1999;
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

void TboxmForm::waitForResults()
{
  if (taskrunner()->busy()) taskrunner()->waitForFinished();
}
