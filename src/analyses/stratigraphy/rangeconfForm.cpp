/*
 * Builds a small dialog with three input fields and a report area, and turns the typed values into
 * a report on demand. The Compute button leads to computeButtonClick, which parses the fields in
 * order and passes them to rangeconf::report. The outcome, a result or a message, goes to the same
 * report view, so each press replaces what stood there.
 */
#include "analyses/stratigraphy/rangeconfForm.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/stratigraphy/rangeconf.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"

TrangeconfForm::TrangeconfForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Confidence interval on stratigraphic range"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* fields = new QGridLayout;
  outer->addLayout(fields);
  auto edit = [&](int row, const QString& caption, const char* name, const QString& text) {
    fields->addWidget(new QLabel(caption, Layout1), row, 0);
    auto* e = named(new QLineEdit(text, Layout1), name);
    fields->addWidget(e, row, 1);
    return e;
  };
  NEdit = edit(0, QStringLiteral("Number of fossiliferous horizons:"), "NEdit", QStringLiteral("5"));
  x1Edit = edit(1, QStringLiteral("Oldest occurrence datum:"), "x1Edit", QStringLiteral("0"));
  x2Edit = edit(2, QStringLiteral("Youngest occurrence datum:"), "x2Edit", QStringLiteral("1"));
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  fields->addWidget(computeButton, 3, 0);
  p_HTMLText = addmainreport(outer, "p_HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  connect(computeButton, &QPushButton::clicked, this, &TrangeconfForm::computeButtonClick);
  resize(420, 460);
}

// Checks run from top to bottom and stop at the first bad field, so one message is shown at a
// time.
void TrangeconfForm::computeButtonClick()
{
  int H = 0;
  // One horizon is refused as well as unreadable text, because the interval formulas divide by H -
  // 1 or use it as an exponent.
  if (!parseinteger(NEdit->text().toStdString(), H) || H <= 1) {
    p_HTMLText->setReport(QStringLiteral("Invalid value for number of horizons<br>"));
    return;
  }
  double x1 = 0, x2 = 0;
  if (!parsenumber(x1Edit->text().toStdString(), x1)) {
    p_HTMLText->setReport(QStringLiteral("Invalid value for oldest occurrence date<br>"));
    return;
  }
  if (!parsenumber(x2Edit->text().toStdString(), x2)) {
    p_HTMLText->setReport(QStringLiteral("Invalid value for youngest occurrence date<br>"));
    return;
  }
  p_HTMLText->setReport(rangeconf::report(H, x1, x2));
}
