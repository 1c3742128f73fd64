/*
 * Runs the two-sample permutation test off the window's thread and shows its outcome in a grid.
 * execute() takes a selection of exactly two columns, holds it and calls compute(); toggling the
 * Unbiased box calls compute() again on the held selection. The task hands back a publisher that
 * stores the result and fills the grid.
 */
#include "analyses/diversity/divcompareForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TdivcompareForm::TdivcompareForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Diversity permutation test"));
  auto* outer = new QVBoxLayout(Layout1);
  divpermGrid = named(new ResultGrid(Layout1), "divpermGrid");
  outer->addWidget(divpermGrid, 1);
  setmainview(divpermGrid);
  unbiasCheck = named(new QCheckBox(QStringLiteral("Unbiased"), Layout1), "unbiasCheck");
  outer->addWidget(unbiasCheck);
  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  connect(unbiasCheck, &QCheckBox::toggled, this, &TdivcompareForm::compute);
  resize(440, 360);
}

void TdivcompareForm::execute()
{
  // A running task's publisher still reads the column names from the held array, so the selection
  // must not change before it ends.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numcolumns != 2) {
    dialogs().error(QStringLiteral("Two columns must be selected"));
    // Not held yet, so it is freed here; the earlier selection and its grid stay.
    freearray(fresh);
    return;
  }
  show();
  holdarray(fresh);
  compute();
}

void TdivcompareForm::compute()
{
  // The box can be toggled before any selection is held.
  if (computing() || !arr) return;
  // 9999 random tables of up to 30000 individuals: in a task, on copies of the two columns.
  auto a = std::make_shared<TarrayD>(newvector(arr->numrows));
  auto b = std::make_shared<TarrayD>(newvector(arr->numrows));
  for (int j = 1; j <= arr->numrows; ++j) {
    (*a)[static_cast<std::size_t>(j)] = arr->arr[static_cast<std::size_t>(j)][1];
    (*b)[static_cast<std::size_t>(j)] = arr->arr[static_cast<std::size_t>(j)][2];
  }
  const bool unbiased = unbiasCheck->isChecked();
  // Becomes null if the window is destroyed while the task runs; the publisher tests it before
  // touching any member.
  QPointer<TdivcompareForm> self(this);
  runtask([self, a, b, unbiased](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<divcompare::Result>(
        divcompare::compute(*a, *b, unbiased, divcompare::replicates, context.keepgoing()));
    // An empty publisher leaves the previous result and grid showing.
    if (r->stopped) return {};
    return [self, r] {
      if (!self) return;
      self->res = std::move(*r);
      // Names count from 0 but data columns from 1: value(0) names column 1.
      divcompare::fillgrid(self->divpermGrid->grid(), self->res, self->arr->colnames.value(0),
                           self->arr->colnames.value(1));
      if (!self->res.failure.isEmpty()) dialogs().error(self->res.failure);
    };
  });
}
