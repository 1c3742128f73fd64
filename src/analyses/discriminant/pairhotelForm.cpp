#include "analyses/discriminant/pairhotelForm.h"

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
