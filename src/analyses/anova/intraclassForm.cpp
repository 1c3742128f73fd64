/*
 * Turns the block selected in the main window into an intraclass correlation report. The
 * constructor builds the report pane and buttons; execute reads and checks the block, computes,
 * and shows the window only on success.
 */
#include "analyses/anova/intraclassForm.h"

#include <QBoxLayout>

#include "analyses/anova/intraclass.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TintraclassForm::TintraclassForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Intraclass correlation"));
  auto* outer = new QVBoxLayout(Layout1);
  anova_HTMLText = addmainreport(outer, "anova_HTMLText");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(541, 295);
}

void TintraclassForm::execute()
{
  TmyarrayP sel = nullptr;
  if (!mainForm || !mainForm->getarray(sel, false)) return;
  // Once read, the selection must be freed on every way out: refuse does it for the failures, and
  // the success path does it as soon as res holds the results.
  auto refuse = [&](const std::string& text) {
    dialogs().error(QString::fromStdString(text));
    freearray(sel);
  };
  if (sel->numcolumns < 2 || sel->numrows < 2) return refuse("At least 2 rows and 2 columns required");
  for (int i = 1; i <= sel->numrows; ++i)
    for (int j = 1; j <= sel->numcolumns; ++j)
      if (ismissing(sel->arr[i][j])) return refuse("Missing values not supported");
  intraclass::Result res;
  std::string error;
  if (!intraclass::compute(sel->arr, sel->numrows, sel->numcolumns, res, error)) return refuse(error);
  freearray(sel);
  anova_HTMLText->setReport(QString::fromStdString(intraclass::report(res)));
  show();
}
