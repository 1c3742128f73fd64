#include "analyses/diversity/quadratForm.h"

#include <QBoxLayout>

#include "analyses/diversity/quadrat.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TquadratForm::TquadratForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Quadrat richness"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(430, 312);
}

void TquadratForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freearray(fresh);
  };
  if (fresh->numcolumns <= 1) return refuse(QStringLiteral("At least two columns (samples) required"));
  quadrat::Result r;
  QString message;
  if (!quadrat::compute(fresh->arr, fresh->numrows, fresh->numcolumns, r, message)) return refuse(message);
  holdarray(fresh);
  HTMLText1->setReport(quadrat::report(r));
  show();
}
