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
    norepCheck->setEnabled(static_cast<int>(series.size()) <= autoassoc::maxexhaustive);
    if (norepCheck->isChecked() != shownnorep) {
      const QSignalBlocker block(norepCheck);
      norepCheck->setChecked(shownnorep);
    }
  });
  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TautoassocForm::columnsplot);
  connect(confCheck, &QCheckBox::toggled, this, &TautoassocForm::columnsplot);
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
  series = std::move(x);
  const bool small = static_cast<int>(series.size()) <= autoassoc::maxexhaustive;
  {
    const QSignalBlocker block(norepCheck);
    if (!small) norepCheck->setChecked(false);
  }
  norepCheck->setEnabled(small);
  res = autoassoc::associate(series, static_cast<int>(series.size()) / 2);
  computed = true;
  shownnorep = false;
  expLabel->setText(resulttext(res.E, 4));
  columnsplot();
  filltable();
  show();
  compute();
}

void TautoassocForm::compute()
{
  if (series.empty() || computing()) return;
  // The task works on its own copies; the window shows only what a finished run publishes.
  auto input = std::make_shared<const std::vector<double>>(series);
  auto start = std::make_shared<const autoassoc::Result>(res);
  const bool exhaustive = norepCheck->isChecked() && static_cast<int>(series.size()) <= autoassoc::maxexhaustive;
  QPointer<TautoassocForm> self(this);
  runtask([self, input, start, exhaustive](TaskContext& context) -> TaskRunner::Publisher {
    auto out = std::make_shared<autoassoc::Result>(autoassoc::associate(*input, static_cast<int>(input->size()) / 2));
    bool finished = true;
    if (exhaustive) finished = autoassoc::norep_perm(*input, *out, [&context] { return context.cancelled(); });
    if (!finished) return {};
    return [self, out, exhaustive] {
      if (!self) return;
      self->res = std::move(*out);
      self->shownnorep = exhaustive;
      self->columnsplot();
      self->filltable();
    };
  });
}

void TautoassocForm::columnsplot()
{
  if (!computed) return;
  autoassoc::columnsplot(PaintBox1->graph(), res, std::max(plotCombo->currentIndex(), 0), confCheck->isChecked());
  PaintBox1->redraw();
}

void TautoassocForm::filltable()
{
  if (computed) autoassoc::filltable(Grid1->grid(), res);
}
