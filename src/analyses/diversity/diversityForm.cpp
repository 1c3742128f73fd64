#include "analyses/diversity/diversityForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QPointer>
#include <memory>
#include <new>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TdiversityForm::TdiversityForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Alpha diversity indices"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* numbers = named(new QWidget(PageControl1), "TabItemSummary");
  auto* ncol = new QVBoxLayout(numbers);
  divGrid = named(new ResultGrid(numbers), "divGrid");
  divGrid->setDefaultColumnWidth(80);
  ncol->addWidget(divGrid, 1);
  auto* opts = new QHBoxLayout;
  ncol->addLayout(opts);
  opts->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), numbers));
  bootEdit = named(new QLineEdit(QStringLiteral("9999"), numbers), "bootEdit");
  bootEdit->setAlignment(Qt::AlignRight);
  bootEdit->setMaximumWidth(80);
  opts->addWidget(bootEdit);
  opts->addWidget(new QLabel(QStringLiteral("Bootstrap type:"), numbers));
  bootCombo = named(new QComboBox(numbers), "bootCombo");
  bootCombo->addItems({QStringLiteral("Percentiles"), QStringLiteral("Centered")});
  opts->addWidget(bootCombo);
  unbiasCheck = named(new QCheckBox(QStringLiteral("Unbiased"), numbers), "unbiasCheck");
  opts->addWidget(unbiasCheck);
  computeButton = named(new QPushButton(QStringLiteral("Recompute"), numbers), "computeButton");
  opts->addWidget(computeButton);
  opts->addStretch(1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(378, 336), side);
  side->addWidget(new QLabel(QStringLiteral("Index"), Layout1));
  indexCombo = named(new QComboBox(Layout1), "indexCombo");
  indexCombo->addItems(diversity::indexitems());
  side->addWidget(indexCombo);
  errorCheck = named(new QCheckBox(QStringLiteral("Error bars"), Layout1), "errorCheck");
  errorCheck->setChecked(true);
  side->addWidget(errorCheck);
  fenceCheck = named(new QCheckBox(QStringLiteral("Connecting line"), Layout1), "fenceCheck");
  side->addWidget(fenceCheck);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  side->addWidget(flipCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  ProgressBar1 = addprogressbar(bottom);
  // Cancel, shown while the bootstrap runs, asks it to stop; the results shown stay.
  cancelButton = named(new QPushButton(QStringLiteral("Cancel"), Layout1), "cancelButton");
  cancelButton->hide();
  bottom->addWidget(cancelButton);
  bottom->addStretch();
  connect(cancelButton, &QPushButton::clicked, this, [this] { taskrunner()->cancel(); });
  connect(taskrunner(), &TaskRunner::started, this, [this] {
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    cancelButton->show();
  });
  connect(taskrunner(), &TaskRunner::progressChanged, ProgressBar1, &QProgressBar::setValue);
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    ProgressBar1->hide();
    cancelButton->hide();
  });
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  connect(computeButton, &QPushButton::clicked, this, &TdiversityForm::compute);
  connect(indexCombo, &QComboBox::currentIndexChanged, this, &TdiversityForm::columnsplot);
  for (QCheckBox* c : {errorCheck, fenceCheck, flipCheck}) connect(c, &QCheckBox::toggled, this, &TdiversityForm::columnsplot);
  // "Graph settings" opens nothing before the first plot.
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(593, 400);
}

void TdiversityForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  // A refusal comes before the warning, so that one selection gives one message.
  for (const Tcolumn* c : fresh->columnlist)
    if (c->datatype == QLatin1String("String")) {
      dialogs().error(QStringLiteral("Text columns can not be tested"));
      freecolumns(fresh);
      return;
    }
  for (const Tcolumn* c : fresh->columnlist)
    if (diversity::hasnoninteger(*c)) {
      dialogs().error(QStringLiteral("Noninteger species counts - bootstrapping invalidated"));
      break;
    }
  holdcolumns(fresh);
  show();
  compute();
}

void TdiversityForm::compute()
{
  if (!columns) return;
  auto fresh = std::make_shared<diversity::Results>();
  auto samples = std::make_shared<std::vector<TarrayD>>(1);
  bool unbiased = false, boot = false;
  int B = 0;
  diversity::BootType type = diversity::BootType::Percentiles;
  {
    RunGuard guard(this);
    if (!guard) return;
    unbiased = unbiasCheck->isChecked();
    type = static_cast<diversity::BootType>(std::max(bootCombo->currentIndex(), 0));

    // Every sample is checked before anything is computed, so that a refusal keeps the results
    // shown whole.
    for (const Tcolumn* c : columns->columnlist) {
      TarrayD x = diversity::samplevector(*c);
      if (highindex(x) == 0) {
        dialogs().error(QStringLiteral("A column contains all zero or negative values"));
        return;
      }
      if (diversity::individuals(x) > diversity::maxindividuals) {
        dialogs().error(QStringLiteral("Counts too large: a column may hold at most 9007199254740992 individuals"));
        return;
      }
      double N = 0;
      for (int j = 1; j <= highindex(x); ++j) N += x[static_cast<std::size_t>(j)];
      // The unbiased dominance divides by N (N - 1).
      if (unbiased && N <= 1) {
        dialogs().error(QStringLiteral("Unbiased indices need more than one individual in each sample"));
        return;
      }
      fresh->names.append(c->name);
      samples->push_back(std::move(x));
    }

    // A replicate count that is not a positive whole number gives the indices without limits.
    boot = strtoint(bootEdit->text(), B);
    if (boot && B < 1) {
      dialogs().error(QStringLiteral("The bootstrap N must be at least 1"));
      boot = false;
    }
    // Nine replicate vectors of B doubles are held at once.
    if (boot && B > 1000000) {
      dialogs().error(QStringLiteral("The bootstrap N must be at most 1000000"));
      return;
    }
    const int n = fresh->count();
    fresh->idx.assign(static_cast<std::size_t>(n) + 1, {});
    fresh->lim.assign(static_cast<std::size_t>(n) + 1, {});
    fresh->haslimits = boot;
    if (!boot) {
      for (int i = 1; i <= n; ++i) fresh->idx[static_cast<std::size_t>(i)] = diversity::computeone((*samples)[static_cast<std::size_t>(i)], unbiased);
      publish(std::move(*fresh));
      return;
    }
  }
  // The bootstrap of large samples takes long: in the background, sample after sample from the
  // one library stream, with progress over all samples and a way to stop.
  QPointer<TdiversityForm> self(this);
  runtask([self, fresh, samples, unbiased, type, B](TaskContext& context) -> TaskRunner::Publisher {
    const int n = fresh->count();
    try {
      for (int i = 1; i <= n; ++i) {
        const TarrayD& x = (*samples)[static_cast<std::size_t>(i)];
        auto& idx = fresh->idx[static_cast<std::size_t>(i)];
        idx = diversity::computeone(x, unbiased);
        fresh->lim[static_cast<std::size_t>(i)] = diversity::bootstrapone(
            x, idx, B, type, unbiased, [&](int percent) { context.progress((100 * (i - 1) + percent) / n); },
            [&] { return context.cancelled(); });
        if (context.cancelled()) return nullptr;
      }
    } catch (const std::bad_alloc&) {
      return [] { dialogs().error(QStringLiteral("Out of memory")); };
    }
    return [self, fresh] {
      if (self) self->publish(std::move(*fresh));
    };
  });
}

void TdiversityForm::publish(diversity::Results&& fresh)
{
  res = std::move(fresh);
  computed = true;
  diversity::fillgrid(divGrid->grid(), res);
  columnsplot();
}

void TdiversityForm::waitForResults()
{
  if (taskrunner()->busy()) taskrunner()->waitForFinished();
}

void TdiversityForm::columnsplot()
{
  if (!computed) return;
  diversity::PlotOptions o;
  o.index = std::max(indexCombo->currentIndex(), 0);
  o.errorbars = errorCheck->isChecked();
  o.line = fenceCheck->isChecked();
  o.flip = flipCheck->isChecked();
  diversity::columnsplot(PaintBox1->graph(), res, o);
  PaintBox1->redraw();
}
