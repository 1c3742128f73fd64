/*
 * Reads the counts of one column, computes Morisita's index with its tests and shows them as a
 * report. The quick part runs at once, so unusable input is refused before the window is shown;
 * the permutation p follows in a background task, whose publisher stores the result and replaces
 * the report.
 */
#include "analyses/spatial/quadratcountForm.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <cmath>

#include "numerics/types.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TquadratcountForm::TquadratcountForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Quadrat counts"));
  auto* outer = new QVBoxLayout(Layout1);
  quadcount_HTMLText = addmainreport(outer, "quadcount_HTMLText");
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(buttons, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  resize(420, 260);
}

void TquadratcountForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  if (fresh->columnlist.size() != 1) {
    dialogs().error(QStringLiteral("One column must be selected"));
    freecolumns(fresh);
    return;
  }
  std::vector<double> counts;
  const Tcolumn& c = *fresh->columnlist[0];
  // Values start at index 1, and the second bound guards against a vec shorter than nall.
  for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i)
    if (!ismissing(c.vec[static_cast<std::size_t>(i)])) counts.push_back(c.vec[static_cast<std::size_t>(i)]);
  freecolumns(fresh);
  // The index and its refusals at once; the permutation test of many quadrats takes a while and
  // runs in a task, while the window shows its earlier report.
  quadratcount::Result fresult;
  QString message;
  // With 0 permutations ppermut comes out as (0 + 1) / (0 + 1) = 1, a placeholder until the task
  // sets it; as no keepgoing is passed, a refusal always carries a message.
  if (!quadratcount::compute(counts, fresult, message, 0)) {
    dialogs().error(message);
    return;
  }
  show();
  QPointer<TquadratcountForm> self(this);
  runtask([self, fresult](TaskContext& ctx) -> TaskRunner::Publisher {
    quadratcount::Result r = fresult;
    // A total of 57.6 places 57 individuals. With 9999 replicates the smallest possible p is 1 /
    // 10000; a negative value means the test was stopped.
    r.ppermut = quadratcount::permutationp(r.n, static_cast<long long>(std::trunc(r.T)), r.Id, 9999, ctx.keepgoing());
    if (r.ppermut < 0) return {};
    return [self, r] {
      if (!self) return;
      self->res = r;
      self->quadcount_HTMLText->setReport(quadratcount::report(r));
    };
  });
}
