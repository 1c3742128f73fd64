#include "analyses/univariate/unisummaryForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <new>
#include <optional>

#include "analyses/univariate/unisummary.h"
#include "numerics/hooks.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"

TunisummaryForm::TunisummaryForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Univariate statistics"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 1);

  univarGrid = new ResultGrid(Layout1);
  univarGrid->setObjectName(QStringLiteral("univarGrid"));
  univarGrid->setDefaultColumnWidth(100);
  top->addWidget(univarGrid, 1);
  setmainview(univarGrid);

  auto* right = new QVBoxLayout;
  top->addLayout(right);
  bootCheck = new QCheckBox(QStringLiteral("Bootstrap"), Layout1);
  bootCheck->setObjectName(QStringLiteral("bootCheck"));
  right->addWidget(bootCheck);
  right->addWidget(new QLabel(QStringLiteral("Bootstrap type:"), Layout1));
  bootComb = new QComboBox(Layout1);
  bootComb->setObjectName(QStringLiteral("bootComb"));
  bootComb->addItems({QStringLiteral("Simple"), QStringLiteral("Percentile"), QStringLiteral("BCa")});
  right->addWidget(bootComb);
  right->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), Layout1));
  bootnEdit = new QLineEdit(QStringLiteral("9999"), Layout1);
  bootnEdit->setObjectName(QStringLiteral("bootnEdit"));
  bootnEdit->setAlignment(Qt::AlignRight);
  right->addWidget(bootnEdit);
  Button1 = new QPushButton(QStringLiteral("Recompute"), Layout1);
  Button1->setObjectName(QStringLiteral("Button1"));
  right->addWidget(Button1);
  right->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  ProgressBar1 = new QProgressBar(Layout1);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  bottom->addWidget(ProgressBar1, 1);
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(Button1);

  connect(bootCheck, &QCheckBox::toggled, this, &TunisummaryForm::bootCheckChange);
  connect(Button1, &QPushButton::clicked, this, &TunisummaryForm::Button1Click);
  resize(560, 420);
}

bool TunisummaryForm::readoptions(unisummary::Options& options)
{
  options.boot = bootCheck->isChecked();
  options.type = static_cast<unisummary::BootType>(std::max(bootComb->currentIndex(), 0));
  return !options.boot || strtoint(bootnEdit->text(), options.B);
}

void TunisummaryForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!readsamples(fresh)) return;
  // A bad replicate count keeps the earlier samples with the results that show them.
  unisummary::Options options;
  if (!readoptions(options)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  show();
  compute();
}

void TunisummaryForm::compute()
{
  // A pumped event (the check box, Recompute) never starts a second computation.
  RunGuard guard(this);
  if (!guard || !columns) return;
  unisummary::Options options;
  if (!readoptions(options)) return;

  std::optional<BusyScope> busyscope;
  if (options.boot && options.B >= 1) {
    busyscope.emplace(this);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
  }
  try {
    unisummary::fillsummarygrid(univarGrid->grid(), *columns, options, [this](int percent) {
      ProgressBar1->setValue(percent);
      pumpevents();
    });
  } catch (const std::bad_alloc&) {
    dialogs().error(QStringLiteral("Out of memory"));
  }
  ProgressBar1->hide();
}
