/*
 * Window that runs the circular correlation on the selected columns and shows its report. execute
 * reads and stores the pairs, then calls compute, which works from the stored vectors alone, so
 * toggling the axial option recomputes without reading the sheet again.
 */
#include "analyses/spatial/circcorrForm.h"

#include <QBoxLayout>
#include <QCheckBox>

#include "widgets/ReportView.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TcirccorrForm::TcirccorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Circular correlation"));
  auto* outer = new QVBoxLayout(Layout1);
  circcorr_HTMLText = addmainreport(outer, "circcorr_HTMLText");
  orientationsCheck = named(new QCheckBox(QStringLiteral("Axial (orientations)"), Layout1), "orientationsCheck");
  outer->addWidget(orientationsCheck);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/circ_corr.htm"));
  connect(orientationsCheck, &QCheckBox::toggled, this, [this] { compute(); });
  resize(440, 300);
}

void TcirccorrForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  // Read into locals first, so that a refused selection leaves the pairs and names of the last run
  // in place.
  TarrayD a, b;
  int n = 0;
  QString message;
  if (!circcorr::readpairs(*fresh, a, b, n, message)) {
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  name1 = fresh->columnlist[0]->name;
  name2 = fresh->columnlist[1]->name;
  holdcolumns(fresh);
  vec1 = std::move(a);
  vec2 = std::move(b);
  N = n;
  compute();
  show();
}

void TcirccorrForm::compute()
{
  // N stays 0 until a read succeeds, so toggling the option before then does nothing.
  if (computing() || N < 2) return;
  res = circcorr::compute(vec1, vec2, N, orientationsCheck->isChecked());
  circcorr_HTMLText->setReport(circcorr::report(res, name1, name2));
}
