/*
 * Builds the window for alpha diversity indices and runs their computation. A new selection or the
 * Recompute button leads to start, which checks and copies the samples on the calling side, then
 * hands the copies to a background task. The task fills a fresh result set, and its publisher
 * swaps that into res, fills the grid and redraws the plot. Plot options act on res alone, so
 * changing them costs no new computation. A refused or cancelled run leaves res and the grid as
 * they were.
 */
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
  // The position in this list is later passed on as the index number to plot, so the plotting code
  // and indexitems must agree on the order.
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
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(computeButton);

  // The signals are connected after the combo box is filled and the error bar box is ticked, so
  // that setting up the controls does not call columnsplot.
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
  // Tested before the selection is read, so that this early return has nothing to free.
  if (computing()) return;
  // This function owns fresh until start has held it; each return before that point must free it
  // once getcolumns has succeeded.
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  // A refusal comes before the warning, so that one selection gives one message.
  for (const Tcolumn* c : fresh->columnlist)
    if (c->datatype == QLatin1String("String")) {
      dialogs().error(QStringLiteral("Text columns can not be tested"));
      freecolumns(fresh);
      return;
    }
  // One warning is enough for the whole selection, hence the break. Unlike the text column case
  // the run goes on afterwards.
  for (const Tcolumn* c : fresh->columnlist)
    if (diversity::hasnoninteger(*c)) {
      dialogs().error(QStringLiteral("Noninteger species counts - bootstrapping invalidated"));
      break;
    }
  show();
  // False means that start did not hold the selection, so it is still ours to free. After true it
  // belongs to the form and must not be freed here.
  if (!start(fresh)) freecolumns(fresh);
}

void TdiversityForm::compute()
{
  // Without a held selection there is nothing to recompute; start dereferences columns when it
  // gets a null pointer, so this test must come first.
  if (computing() || !columns) return;
  start(nullptr);
}

bool TdiversityForm::start(TcolumnsP fresh)
{
  // Used for the checks and for copying only. The task gets names and samples instead, so it does
  // not depend on how long the selection lives.
  const Tcolumns& selection = fresh ? *fresh : *columns;
  auto names = std::make_shared<QStringList>();
  // Starts with one empty vector so that sample i sits at index i, in step with idx and lim below;
  // names stays zero-based.
  auto samples = std::make_shared<std::vector<TarrayD>>(1);
  const bool unbiased = unbiasCheck->isChecked();
  // The combo position is cast straight to the enum, so the items added in the constructor must
  // keep the order of BootType. An empty choice (-1) counts as the first item.
  const auto type = static_cast<diversity::BootType>(std::max(bootCombo->currentIndex(), 0));
  // Every sample is checked before anything is computed, so that a refusal keeps the results
  // shown whole.
  for (const Tcolumn* c : selection.columnlist) {
    TarrayD x = diversity::samplevector(*c);
    if (highindex(x) == 0) {
      dialogs().error(QStringLiteral("A column contains all zero or negative values"));
      return false;
    }
    // The figure in the message is 2^53, up to which a double holds every whole number exactly.
    if (diversity::individuals(x) > diversity::maxindividuals) {
      dialogs().error(QStringLiteral("Counts too large: a column may hold at most 9007199254740992 individuals"));
      return false;
    }
    double N = 0;
    for (int j = 1; j <= highindex(x); ++j) N += x[static_cast<std::size_t>(j)];
    // The unbiased dominance divides by N (N - 1).
    if (unbiased && N <= 1) {
      dialogs().error(QStringLiteral("Unbiased indices need more than one individual in each sample"));
      return false;
    }
    names->append(c->name);
    samples->push_back(std::move(x));
  }
  // A replicate count that is not a positive whole number gives the indices without limits.
  int B = 0;
  // Text that does not parse switches the limits off silently, while 0 or a negative number also
  // gives a message. Both cases go on to compute the indices.
  bool boot = strtoint(bootEdit->text(), B);
  if (boot && B < 1) {
    dialogs().error(QStringLiteral("The bootstrap N must be at least 1"));
    boot = false;
  }
  // Nine replicate vectors of B doubles are held at once.
  if (boot && B > 1000000) {
    dialogs().error(QStringLiteral("The bootstrap N must be at most 1000000"));
    // This is the last refusal. Any new check that returns false must stay above holdcolumns, or
    // execute would free a selection the form already holds.
    return false;
  }
  // The bootstrap of large samples takes long: in the background, sample after sample from the
  // one library stream, with progress over all samples.
  if (fresh) holdcolumns(fresh);
  // Becomes null when the window is destroyed, so a publisher that comes late can tell that there
  // is nothing left to fill.
  QPointer<TdiversityForm> self(this);
  runtask([self, names, samples, unbiased, type, boot, B](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<diversity::Results>();
    const int n = static_cast<int>(names->size());
    fresh->names = *names;
    // One slot more than there are samples, since index 0 stays unused. lim has the same size even
    // without a bootstrap; haslimits tells whether its entries count.
    fresh->idx.assign(static_cast<std::size_t>(n) + 1, {});
    fresh->lim.assign(static_cast<std::size_t>(n) + 1, {});
    fresh->haslimits = boot;
    for (int i = 1; i <= n; ++i) {
      // An empty publisher means that nothing is shown, so a cancelled run leaves the former
      // results in place.
      if (!context.step(i - 1, n)) return {};
      const TarrayD& x = (*samples)[static_cast<std::size_t>(i)];
      auto& idx = fresh->idx[static_cast<std::size_t>(i)];
      idx = diversity::computeone(x, unbiased);
      if (!boot) continue;
      // The percentage within a sample becomes a fraction of one step: sample 3 of 4 at 50 percent
      // reports 2.5 of 4.
      fresh->lim[static_cast<std::size_t>(i)] = diversity::bootstrapone(
          x, idx, B, type, unbiased, [&](int percent) { context.step(i - 1 + percent / 100.0, n); },
          [&] { return context.cancelled(); });
      if (context.cancelled()) return {};
    }
    return [self, fresh] {
      if (!self) return;
      self->res = std::move(*fresh);
      // Must be set before columnsplot, which returns at once while it is false.
      self->computed = true;
      diversity::fillgrid(self->divGrid->grid(), self->res);
      self->columnsplot();
    };
  });
  return true;
}

void TdiversityForm::columnsplot()
{
  // The plot options can be changed before any result exists.
  if (!computed) return;
  diversity::PlotOptions o;
  o.index = std::max(indexCombo->currentIndex(), 0);
  o.errorbars = errorCheck->isChecked();
  o.line = fenceCheck->isChecked();
  o.flip = flipCheck->isChecked();
  diversity::columnsplot(PaintBox1->graph(), res, o);
  PaintBox1->redraw();
}
