#include "analyses/discriminant/multinormForm.h"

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

TmultinormForm::TmultinormForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Multivariate normality tests"));
  auto* outer = new QVBoxLayout(Layout1);
  groupCheck = named(new QCheckBox(QStringLiteral("Within-groups"), Layout1), "groupCheck");
  outer->addWidget(groupCheck);
  HTMLText = addmainreport(outer, "HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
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
  const QString error = multitests::normrefusal(*fresh, !single && groupCheck->isChecked());
  if (!error.isEmpty()) {
    dialogs().error(error);
    freearray(fresh);
    return;
  }
  computed = false;
  holdarray(fresh);
  {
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
  QString error = multitests::normrefusal(*arr, within);
  multitests::NormResult r;
  if (error.isEmpty()) multitests::normtest(*arr, within, r, error);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  for (const QString& w : r.warnings) dialogs().error(w);
  HTMLText->setReport(multitests::normreport(r));
  show();
}
