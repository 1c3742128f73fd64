#include "analyses/univariate/normalityForm.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "widgets/ResultGrid.h"

TnormalityForm::TnormalityForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Tests for normal distribution"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  Label1 = new QLabel(QStringLiteral("Monte Carlo N:"), Layout1);
  Label1->setObjectName(QStringLiteral("Label1"));
  permEdit = new QLineEdit(QStringLiteral("9999"), Layout1);
  permEdit->setObjectName(QStringLiteral("permEdit"));
  permEdit->setAlignment(Qt::AlignRight);
  permEdit->setMaximumWidth(80);
  top->addWidget(Label1);
  top->addWidget(permEdit);
  top->addStretch(1);
  outer->addLayout(top);

  normGrid = new ResultGrid(Layout1);
  normGrid->setObjectName(QStringLiteral("normGrid"));
  normGrid->setDefaultColumnWidth(120);
  // Every cell, the sample names included, starts at its left edge.
  normGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  normGrid->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  outer->addWidget(normGrid, 1);
  setmainview(normGrid);

  Panel1 = new QWidget(Layout1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->setContentsMargins(0, 0, 0, 0);
  Button1 = new QPushButton(QStringLiteral("Recompute"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  bottom->addWidget(Button1);
  addstandardbuttons(bottom, CopyBtn | PrintBtn | HelpBtn | CloseBtn, QStringLiteral("qarnhelp/normality.htm"));
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  bottom->addStretch(1);
  // A run stopped by Cancel publishes nothing. On new samples the table already names them, so it
  // shows what was tested and marks the rest; a Recompute keeps the earlier results.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    const std::shared_ptr<Run> run = std::move(pending);
    if (run && run->fresh) normality::shownormalitygrid(normGrid->grid(), run->names, run->results, true);
  });
  outer->addWidget(Panel1);
  addstartbutton(Button1);
  addstartbutton(closeButton);

  connect(Button1, &QPushButton::clicked, this, &TnormalityForm::Button1Click);
  resize(520, 380);
}

bool TnormalityForm::readnsim(int& nsim)
{
  if (!strtoint(permEdit->text(), nsim)) return false;
  // A negative count draws nothing, like 0: every Monte Carlo p is 1.
  if (nsim < 0) nsim = 0;
  return true;
}

void TnormalityForm::start(int nsim, bool fresh)
{
  // The task works on its own copy of the samples; the window stays busy (closing refused)
  // until the table shows the results.
  auto samples = std::make_shared<std::vector<Tcolumn>>();
  auto run = std::make_shared<Run>();
  run->fresh = fresh;
  for (int i = 0; i < columns->numcolumns; ++i) {
    samples->push_back(*columns->columnlist[static_cast<std::size_t>(i)]);
    run->names << samples->back().name;
  }
  pending = run;
  QPointer<TnormalityForm> self(this);
  runtask([self, samples, run, nsim](TaskContext& ctx) -> TaskRunner::Publisher {
    const double total = static_cast<double>(samples->size());
    // Progress and the question whether to go on come after every replicate.
    run->results = normality::testsamples(*samples, nsim, [&ctx, total](double done) { return ctx.step(done, total); });
    if (ctx.cancelled() || run->results.size() < samples->size()) return {};
    return [self, run] {
      if (!self) return;
      self->pending.reset();
      normality::shownormalitygrid(self->normGrid->grid(), run->names, run->results);
    };
  });
}

void TnormalityForm::waitForResults()
{
  if (taskrunner()->busy()) taskrunner()->waitForFinished();
}

void TnormalityForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!readsamples(fresh)) return;
  int nsim = 0;
  // A failed count keeps the earlier samples with the table that shows them.
  if (!readnsim(nsim)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  QStringList names;
  for (int i = 0; i < columns->numcolumns; ++i) names << columns->columnlist[static_cast<std::size_t>(i)]->name;
  normality::shownormalitygrid(normGrid->grid(), names, {});
  show();
  start(nsim, true);
}

void TnormalityForm::compute()
{
  if (computing() || !columns) return;
  int nsim = 0;
  if (!readnsim(nsim)) return;
  start(nsim, false);
}
