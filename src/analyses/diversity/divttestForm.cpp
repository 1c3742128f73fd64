/*
 * Reads two columns, drops their missing values and shows the t test report. It all runs directly
 * in execute, and the selection is freed on each path after it has been read. The window is shown
 * last, so a refusal does not open it.
 */
#include "analyses/diversity/divttestForm.h"

#include <QBoxLayout>

#include "analyses/diversity/divttest.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"

TdivttestForm::TdivttestForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Diversity t tests"));
  auto* outer = new QVBoxLayout(Layout1);
  HTMLText1 = addmainreport(outer, "HTMLText1");
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(460, 380);
}

void TdivttestForm::execute()
{
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freecolumns(fresh);
  };
  if (fresh->columnlist.size() != 2) return refuse(QStringLiteral("Two columns must be selected"));
  std::vector<double> x[2];
  for (int s = 0; s < 2; ++s) {
    const Tcolumn& c = *fresh->columnlist[static_cast<std::size_t>(s)];
    // Values start at index 1, and the loop stops at the shorter of the stated length and the
    // vector.
    for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i)
      if (!ismissing(c.vec[static_cast<std::size_t>(i)])) x[s].push_back(c.vec[static_cast<std::size_t>(i)]);
  }
  const QString refusal = divttest::check(x[0], x[1]);
  if (!refusal.isEmpty()) return refuse(refusal);
  // The names are copied while the selection still exists.
  const QString name1 = fresh->columnlist[0]->name, name2 = fresh->columnlist[1]->name;
  HTMLText1->setReport(divttest::report(name1, name2, divttest::indices(x[0]), divttest::indices(x[1])));
  freecolumns(fresh);
  show();
}
