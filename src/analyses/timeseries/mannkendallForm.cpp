/*
 * Reads one column, requires enough present values and shows the trend test's report, opening the
 * window only once the report is set.
 */
#include "analyses/timeseries/mannkendallForm.h"

#include <QBoxLayout>

#include "analyses/timeseries/mannkendall.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "workbench/dialogs.h"

TmannkendallForm::TmannkendallForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Mann-Kendall trend test"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/mannkendall.htm"));
  resize(388, 224);
}

void TmannkendallForm::execute()
{
  std::vector<double> x;
  if (!readonecolumn(x, true)) return;
  int n = 0;
  for (double v : x) n += !ismissing(v);
  // Four is the smallest n that exactp() lists. Missing cells do not count, but they stay in x for
  // compute() to skip.
  if (n < 4) {
    dialogs().error(QStringLiteral("At least 4 values required"));
    return;
  }
  HTMLText1->setReport(mannkendall::report(mannkendall::compute(x)));
  show();
}
