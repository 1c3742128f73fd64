#include "app/boxcoxForm.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <vector>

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
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  outer->addLayout(buttons);
  connect(lambdaEdit, &QLineEdit::editingFinished, this, &TboxcoxForm::lambdaEditChange);
  connect(computeButton, &QPushButton::clicked, this, &TboxcoxForm::computeButtonClick);
}

void TboxcoxForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto p = std::make_shared<boxcox::Pool>();
  if (!boxcox::pool(*fresh, *p)) {
    freecolumns(fresh);
    return;
  }
  // The record becomes the window's with its exponent; a refusal or a stop frees it.
  auto held = std::make_shared<std::unique_ptr<Tcolumns>>(fresh);
  // Dozens of passes over hundreds of thousands of values: in the task beyond a few thousand.
  QPointer<TboxcoxForm> self(this);
  const bool opening = !isVisible();
  const bool atonce = p->N <= 5000;
  const bool started = atonceorintask(atonce, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    double lambda = 0, minimum = 0;
    const bool found = boxcox::optimizelambda(p->vec, p->N, lambda, minimum, keepgoing);
    if (!keepgoing(0.9)) return {};
    if (!found)
      return [self, opening, atonce] {
        if (!self) return;
        dialogs().error(QStringLiteral("No optimum"));
        if (atonce) return;
        self->nothingshown();
        if (opening) self->hide();
      };
    // The exponent as shown (6 digits) is the one that counts, as after typing it.
    const QString shown = general6(lambda);
    double typed = 0;
    const bool usable = parsenumber(shown.toStdString(), typed) && typed >= -4 && typed <= 4;
    std::vector<double> powers;
    const std::function<bool()> goon = [&keepgoing] { return keepgoing(0.95); };
    const double like =
        usable ? boxcox::func(p->vec, p->N, typed, boxcox::sumoflogs(p->vec, p->N, goon), powers, goon) : minimum;
    if (!keepgoing(1)) return {};
    return [=] {
      if (!self) return;
      self->holdcolumns(held->release());
      self->pooled = std::move(*p);
      self->lambdaEdit->setText(shown);
      self->loglikeLabel->setText(loglikelihood(like));
      if (usable) self->lambdaval = typed;
      else self->lambdaEditChange();
      self->show();
    };
  });
  // A new window shows its Cancel while it computes; one that computes at once shows its results.
  if (started && !atonce) show();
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
  // The record held while a task runs is not yet that of the exponent shown.
  if (computing()) return;
  Workbook* book = activeworkbook();
  if (!book || !columns || pooled.N < 2) return;
  if (boxcox::writeback(*book, *columns, pooled.shift, lambdaval)) close();
}
