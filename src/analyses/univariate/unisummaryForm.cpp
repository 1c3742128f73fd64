/*
 * Builds the summary statistics window and carries samples from the selection to its grid. Both
 * execute, which reads and holds new samples, and compute, which reuses the held ones, check the
 * options first and then call start. There the samples are copied for a background task, whose
 * closure writes the finished Summary to the grid. A run that was stopped returns an empty
 * publisher and writes nothing.
 */
#include "analyses/univariate/unisummaryForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "analyses/univariate/unisummary.h"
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
  // The item order must match the numbers of BootType, because readoptions casts the index:
  // Percentile at index 1 becomes BootType::Percentile.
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
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(Button1);

  // Toggling the box recomputes at once, while a new type or count waits for Button1.
  connect(bootCheck, &QCheckBox::toggled, this, &TunisummaryForm::bootCheckChange);
  connect(Button1, &QPushButton::clicked, this, &TunisummaryForm::Button1Click);
  resize(560, 420);
}

bool TunisummaryForm::readoptions(unisummary::Options& options)
{
  options.boot = bootCheck->isChecked();
  // The index is -1 when no item is selected, and max turns that into 0, Simple.
  options.type = static_cast<unisummary::BootType>(std::max(bootComb->currentIndex(), 0));
  // Without the bootstrap the count is not parsed, so unreadable text in bootnEdit cannot block
  // the plain statistics.
  if (!options.boot) return true;
  if (!strtoint(bootnEdit->text(), options.B)) return false;
  // A count whose replicates cannot be held is refused as the allocation failure it would be.
  if (options.B >= 1 && !unisummary::replicatesfit(options.B)) {
    dialogs().error(QStringLiteral("Out of memory"));
    return false;
  }
  // Counts below 1 also arrive here, since the memory test skips them; the grid then leaves the
  // limits empty.
  return true;
}

void TunisummaryForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!readsamples(fresh)) return;
  // A bad replicate count keeps the earlier samples with the results that show them.
  unisummary::Options options;
  if (!readoptions(options)) {
    // Until holdcolumns takes them, the samples just read belong to this method, so this early
    // return has to free them.
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  show();
  start(*fresh, options);
}

void TunisummaryForm::compute()
{
  if (computing() || !columns) return;
  unisummary::Options options;
  if (!readoptions(options)) {
    // The check box that asked for the bootstrap names the results shown again.
    restoresettings();
    return;
  }
  start(*columns, options);
}

void TunisummaryForm::start(const Tcolumns& from, const unisummary::Options& options)
{
  auto samples = std::make_shared<std::vector<Tcolumn>>();
  // The shared vector gives the task its own Tcolumn objects, so the form may replace its held
  // list while the task runs.
  for (int i = 0; i < from.numcolumns; ++i) samples->push_back(*from.columnlist[static_cast<std::size_t>(i)]);
  // QPointer turns null when the form is destroyed, which is why the closure tests it before
  // reaching for univarGrid.
  QPointer<TunisummaryForm> self(this);
  runtask([self, samples, options](TaskContext& context) -> TaskRunner::Publisher {
    auto summary = std::make_shared<unisummary::Summary>();
    if (!unisummary::summarize(*samples, options, *summary, context.keepgoing())) return {};
    return [self, summary] {
      if (self) unisummary::fillsummarygrid(self->univarGrid->grid(), *summary);
    };
  });
}
