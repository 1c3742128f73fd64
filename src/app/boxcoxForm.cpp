#include "app/boxcoxForm.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "numerics/numbers.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"
#include "workbench/workbook.h"

namespace {
QString general6(double x) { return QString::fromStdString(formatresult(x, 6)); }
// The likelihood's stand-in for "undefined at this exponent" is never shown as a number.
QString loglikelihood(double minimum) { return minimum >= 1e100 ? notcomputablestring() : general6(-minimum); }
} // namespace

TboxcoxForm::TboxcoxForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Box-Cox transformation"));
  resize(303, 160);
  auto* outer = new QVBoxLayout(Layout1);
  auto* form = new QFormLayout;
  lambdaEdit = named(new QLineEdit(Layout1), "lambdaEdit");
  loglikeLabel = named(new QLabel(Layout1), "loglikeLabel");
  form->addRow(QStringLiteral("Lambda:"), lambdaEdit);
  form->addRow(QStringLiteral("Log likelihood:"), loglikeLabel);
  outer->addLayout(form);
  outer->addStretch(1);
  auto* buttons = new QHBoxLayout;
  addstandardbuttons(buttons, CloseBtn | HelpBtn, QStringLiteral("qarnhelp/boxcox.htm"));
  computeButton = named(new QPushButton(QStringLiteral("Transform"), Layout1), "computeButton");
  buttons->addWidget(computeButton);
  outer->addLayout(buttons);
  connect(lambdaEdit, &QLineEdit::editingFinished, this, &TboxcoxForm::lambdaEditChange);
  connect(computeButton, &QPushButton::clicked, this, &TboxcoxForm::computeButtonClick);
}

void TboxcoxForm::execute()
{
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  boxcox::Pool p;
  if (!boxcox::pool(*fresh, p)) {
    freecolumns(fresh);
    return;
  }
  double lambda = 0, minimum = 0;
  if (!boxcox::optimizelambda(p.vec, p.N, lambda, minimum)) {
    dialogs().error(QStringLiteral("No optimum"));
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  pooled = std::move(p);
  loglikeLabel->setText(loglikelihood(minimum));
  // The exponent as shown (6 digits) is the one that counts, as after typing it.
  lambdaEdit->setText(general6(lambda));
  lambdaEditChange();
  show();
}

void TboxcoxForm::lambdaEditChange()
{
  const QString t = lambdaEdit->text().trimmed();
  if (t.isEmpty() || t == QLatin1String("-")) {
    lambdaval = 0;
    return;
  }
  double v = 0;
  if (!parsenumber(t.toStdString(), v)) {
    dialogs().error(QStringLiteral("Invalid numerical value"));
    return;
  }
  if (v < -4 || v > 4) {
    dialogs().error(QStringLiteral("Lambda must be between -4 and 4"));
    return;
  }
  lambdaval = v;
  loglikeLabel->setText(loglikelihood(boxcox::func(pooled.vec, pooled.N, lambdaval)));
}

void TboxcoxForm::computeButtonClick()
{
  Workbook* book = activeworkbook();
  if (!book || !columns || pooled.N < 2) return;
  if (boxcox::writeback(*book, *columns, pooled.shift, lambdaval)) close();
}
