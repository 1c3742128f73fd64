/*
 * Shows a window that reports the comparison of two columns of angles. execute() reads the
 * selection into the window's own arrays, and compute() builds the report from them, both then and
 * whenever the axial box is toggled.
 */
#include "analyses/spatial/circtwoForm.h"

#include <QBoxLayout>
#include <QCheckBox>

#include "widgets/ReportView.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TcirctwoForm::TcirctwoForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Circular analysis, two samples"));
  auto* outer = new QVBoxLayout(Layout1);
  circtwo_HTMLText = addmainreport(outer, "circtwo_HTMLText");
  orientationsCheck = named(new QCheckBox(QStringLiteral("Axial (orientations)"), Layout1), "orientationsCheck");
  outer->addWidget(orientationsCheck);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/circ_twosample.htm"));
  connect(orientationsCheck, &QCheckBox::toggled, this, [this] { compute(); });
  resize(460, 360);
}

void TcirctwoForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  TarrayD a, b;
  int na = 0, nb = 0;
  QString message;
  // Reading into local arrays means that a refused selection leaves the previous samples, names
  // and report untouched.
  if (!circtwo::readsamples(*fresh, a, na, b, nb, message)) {
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  name1 = fresh->columnlist[0]->name;
  name2 = fresh->columnlist[1]->name;
  holdcolumns(fresh);
  vec1 = std::move(a);
  vec2 = std::move(b);
  n1 = na;
  n2 = nb;
  compute();
  show();
}

void TcirctwoForm::compute()
{
  // Both counts are 0 until a selection has been accepted, so toggling the box before then does
  // nothing.
  if (computing() || n1 < 2 || n2 < 2) return;
  res = circtwo::compute(vec1, n1, vec2, n2, orientationsCheck->isChecked());
  circtwo_HTMLText->setReport(circtwo::report(res, name1, name2));
}
