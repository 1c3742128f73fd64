/*
 * Runs the autoassociation analysis of one column in a window and shows it as a graph and a table.
 * A new column and a rerun of the current one both end in a single task launcher, which computes
 * on private copies and hands back a closure that installs series, result and flags together.
 * Drawing and tabulating read only that installed result and do nothing until there is one. The
 * checkbox for the exhaustive test is both an input to the next run and, once a run ends, a
 * display of what is shown.
 */
#include "analyses/timeseries/autoassocForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <memory>

#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

TautoassocForm::TautoassocForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Autoassociation"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  plotCombo = addplotstyle(side);
  confCheck = named(new QCheckBox(QStringLiteral("p values"), Layout1), "confCheck");
  side->addWidget(confCheck);
  norepCheck = named(new QCheckBox(QStringLiteral("No repetitions"), Layout1), "norepCheck");
  side->addWidget(norepCheck);
  auto* exp = new QHBoxLayout;
  exp->addWidget(new QLabel(QStringLiteral("Expected:"), Layout1));
  expLabel = named(new QLabel(Layout1), "expLabel");
  exp->addWidget(expLabel, 1);
  side->addLayout(exp);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  auto* numbers = named(new QWidget(PageControl1), "TabItemNumbers");
  auto* ncol = new QVBoxLayout(numbers);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  ncol->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));
  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/autoassoc.htm"));
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);
  // "No repetitions" restarts the computation: not while one runs, and it says whether the p
  // values shown are those of the arrangements without repetitions, also after Cancel.
  connect(taskrunner(), &TaskRunner::started, norepCheck, [this] { norepCheck->setEnabled(false); });
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    // The series tested here is the last published one, so a stopped run on a longer column leaves
    // the box enabled as it was.
    norepCheck->setEnabled(static_cast<int>(series.size()) <= autoassoc::maxexhaustive);
    if (norepCheck->isChecked() != shownnorep) {
      // Without the block, resetting the box would emit toggled and start another computation.
      const QSignalBlocker block(norepCheck);
      norepCheck->setChecked(shownnorep);
    }
  });
  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TautoassocForm::columnsplot);
  connect(confCheck, &QCheckBox::toggled, this, &TautoassocForm::columnsplot);
  // Unlike the two switches above, which only redraw stored numbers, this one needs new p values.
  // Ticked before any result exists, it starts nothing but still counts for the first run.
  connect(norepCheck, &QCheckBox::toggled, this, &TautoassocForm::compute);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 444);
}

void TautoassocForm::execute()
{
  if (computing()) return;
  std::vector<double> x;
  if (!readonecolumn(x, true)) return;
  const QString refusal = autoassoc::check(x);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    return;
  }
  // The new series is the window's once its results are shown: a stopped run leaves the series,
  // the results and "No repetitions" as they were.
  show();
  start(std::move(x));
}

void TautoassocForm::compute()
{
  if (series.empty() || computing()) return;
  start(series);
}

void TautoassocForm::start(std::vector<double> x)
{
  // The task works on its own copies; the window shows only what a finished run publishes.
  auto input = std::make_shared<const std::vector<double>>(std::move(x));
  // The checkbox is read here, before the task starts. A series of 41 values gets the chi-square p
  // values even when the box is ticked.
  const bool exhaustive = norepCheck->isChecked() && static_cast<int>(input->size()) <= autoassoc::maxexhaustive;
  // The window may be gone by the time the results are delivered, so the closure tests this
  // pointer first.
  QPointer<TautoassocForm> self(this);
  runtask([self, input, exhaustive](TaskContext& context) -> TaskRunner::Publisher {
    // The associations are the first tenth of the work when the exhaustive test follows.
    const double share = exhaustive ? 0.1 : 1;
    auto out = std::make_shared<autoassoc::Result>();
    // Half the length gives the number of lags: 9 values yield lags 0 to 3.
    if (!autoassoc::associate(*input, static_cast<int>(input->size()) / 2, *out,
                              [&context, share](double f) { return context.step(share * f, 1.0); }))
      return {};
    // Maps the second stage onto the remaining progress: halfway through the arrangements reports
    // 0.1 + 0.9 * 0.5 = 0.55.
    const auto rest = [&context, share](double f) { return context.step(share + (1 - share) * f, 1.0); };
    // Must follow the association step, since it compares each arrangement with those associations
    // and then overwrites their p values.
    if (exhaustive && !autoassoc::norep_perm(*input, *out, rest)) return {};
    return [self, input, out, exhaustive] {
      if (!self) return;
      self->series = *input;
      self->res = std::move(*out);
      // Set before the two calls below, which return at once while it is false.
      self->computed = true;
      self->shownnorep = exhaustive;
      self->expLabel->setText(resulttext(self->res.E, 4));
      self->columnsplot();
      self->filltable();
    };
  });
}

void TautoassocForm::columnsplot()
{
  if (!computed) return;
  // A combo box without a selection has index -1, which is drawn as style 0, the line.
  autoassoc::columnsplot(PaintBox1->graph(), res, std::max(plotCombo->currentIndex(), 0), confCheck->isChecked());
  PaintBox1->redraw();
}

void TautoassocForm::filltable()
{
  if (computed) autoassoc::filltable(Grid1->grid(), res);
}
