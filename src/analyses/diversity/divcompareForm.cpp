#include "analyses/diversity/divcompareForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>

#include "numerics/hooks.h"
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
  ProgressBar1 = addprogressbar(bottom);
  addstartbutton(closeButton);
  connect(unbiasCheck, &QCheckBox::toggled, this, &TdivcompareForm::compute);
  resize(440, 360);
}

void TdivcompareForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numcolumns != 2) {
    dialogs().error(QStringLiteral("Two columns must be selected"));
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  show();
  compute();
}

void TdivcompareForm::compute()
{
  RunGuard guard(this);
  if (!guard || !arr) return;
  TarrayD a = newvector(arr->numrows), b = newvector(arr->numrows);
  for (int j = 1; j <= arr->numrows; ++j) {
    a[static_cast<std::size_t>(j)] = arr->arr[static_cast<std::size_t>(j)][1];
    b[static_cast<std::size_t>(j)] = arr->arr[static_cast<std::size_t>(j)][2];
  }
  bool unbiased = false;
  do {
    unbiased = unbiasCheck->isChecked();
    BusyScope busyscope(this);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    res = divcompare::compute(a, b, unbiased, divcompare::replicates, [this](int k) {
      ProgressBar1->setValue((k - 1) * 100 / divcompare::replicates);
      pumpevents();
    });
    ProgressBar1->hide();
  } while (unbiasCheck->isChecked() != unbiased);
  divcompare::fillgrid(divpermGrid->grid(), res, arr->colnames.value(0), arr->colnames.value(1));
  if (!res.failure.isEmpty()) dialogs().error(res.failure);
}
