#include "analyses/univariate/normalityForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/univariate/normality.h"
#include "widgets/ResultGrid.h"

TnormalityForm::TnormalityForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Tests for normal distribution"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  Label1 = new QLabel(QStringLiteral("Monte Carlo N:"), Layout1);
  Label1->setObjectName(QStringLiteral("Label1"));
  permEdit = new QLineEdit(QStringLiteral("9999"), Layout1);
  permEdit->setObjectName(QStringLiteral("permEdit"));
  permEdit->setAlignment(Qt::AlignRight);
  permEdit->setMaximumWidth(80);
  top->addWidget(Label1);
  top->addWidget(permEdit);
  top->addStretch(1);
  outer->addLayout(top);

  normGrid = new ResultGrid(Layout1);
  normGrid->setObjectName(QStringLiteral("normGrid"));
  normGrid->setDefaultColumnWidth(120);
  outer->addWidget(normGrid, 1);
  setmainview(normGrid);

  Panel1 = new QWidget(Layout1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->setContentsMargins(0, 0, 0, 0);
  Button1 = new QPushButton(QStringLiteral("Recompute"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  bottom->addWidget(Button1);
  addstandardbuttons(bottom, CopyBtn | PrintBtn | HelpBtn | CloseBtn, QStringLiteral("qarnhelp/normality.htm"));
  bottom->addStretch(1);
  outer->addWidget(Panel1);
  addstartbutton(Button1);

  connect(Button1, &QPushButton::clicked, this, &TnormalityForm::Button1Click);
  resize(520, 380);
}

bool TnormalityForm::readnsim(int& nsim)
{
  if (!strtoint(permEdit->text(), nsim)) return false;
  // A negative count draws nothing, like 0: every Monte Carlo p is 1.
  if (nsim < 0) nsim = 0;
  return true;
}

void TnormalityForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!readsamples(fresh)) return;
  int nsim = 0;
  // A failed count keeps the earlier samples with the table that shows them.
  if (!readnsim(nsim)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  RunGuard guard(this);
  normality::fillnormalitygrid(normGrid->grid(), *columns, nsim);
  show();
}

void TnormalityForm::compute()
{
  RunGuard guard(this);
  if (!guard || !columns) return;
  int nsim = 0;
  if (!readnsim(nsim)) return;
  normality::fillnormalitygrid(normGrid->grid(), *columns, nsim);
}
