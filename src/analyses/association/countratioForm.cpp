/*
 * Builds a window with three count edits and a report pane; a click on Compute passes the edits'
 * texts to countratio::report and displays the string it returns.
 */
#include "analyses/association/countratioForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/association/countratio.h"
#include "widgets/ReportView.h"

TcountratioForm::TcountratioForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Confidence interval on count ratio"));
  auto* outer = new QVBoxLayout(Layout1);
  Label1 = named(new QLabel(QStringLiteral("Confidence interval for ratio (a+c)/(b+c)"), Layout1), "Label1");
  outer->addWidget(Label1);
  auto* row = new QHBoxLayout;
  // Appends a label and its edit to the row, so the order of the calls below is the order on
  // screen.
  auto addedit = [&](const char* labelname, const char* label, const char* name) {
    row->addWidget(named(new QLabel(QString::fromLatin1(label), Layout1), labelname));
    auto* e = named(new QLineEdit(QStringLiteral("50"), Layout1), name);
    e->setMaximumWidth(90);
    row->addWidget(e);
    return e;
  };
  aEdit = addedit("Label7", "a:", "aEdit");
  bEdit = addedit("Label2", "b:", "bEdit");
  cEdit = addedit("Label3", "c:", "cEdit");
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  row->addWidget(computeButton);
  row->addStretch(1);
  // The row was created without a parent; this call hands its ownership to outer.
  outer->addLayout(row);
  p_HTMLText = addmainreport(outer, "p_HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  connect(computeButton, &QPushButton::clicked, this, &TcountratioForm::computeButtonClick);
  resize(480, 280);
}

void TcountratioForm::execute()
{
  // On a window already open, show() changes nothing, so raise() is what brings it above the
  // others.
  show();
  raise();
}

void TcountratioForm::compute()
{
  // The texts go over unparsed: a refused value comes back as a message and replaces the previous
  // report.
  p_HTMLText->setReport(QString::fromStdString(
      countratio::report(aEdit->text().toStdString(), bEdit->text().toStdString(), cEdit->text().toStdString())));
}
