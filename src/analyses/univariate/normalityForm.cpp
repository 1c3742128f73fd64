/*
 * Shows the normality table and fills it from a background task. execute reads a new selection and
 * compute reuses the held one; both check the Monte Carlo count and then call start. The task
 * works on its own copies of the samples and returns a publisher that writes the table, so the
 * grid keeps its old contents until every sample is done.
 */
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
  outer->addWidget(Panel1);
  addstartbutton(Button1);
  addstartbutton(closeButton);

  connect(Button1, &QPushButton::clicked, this, &TnormalityForm::Button1Click);
  resize(520, 380);
}

// Leaves through false before a computation starts, so both callers can give up with the table
// unchanged.
bool TnormalityForm::readnsim(int& nsim)
{
  if (!strtoint(permEdit->text(), nsim)) return false;
  // A negative count draws nothing, like 0: every Monte Carlo p is 1.
  if (nsim < 0) nsim = 0;
  return true;
}

void TnormalityForm::start(const Tcolumns& from, int nsim)
{
  // Copied because the task outlives this call, while the columns held by the window can be
  // replaced later. The shared pointer lets the task's closure carry the copies without
  // duplicating them.
  auto samples = std::make_shared<std::vector<Tcolumn>>();
  QStringList names;
  for (int i = 0; i < from.numcolumns; ++i) {
    samples->push_back(*from.columnlist[static_cast<std::size_t>(i)]);
    names << samples->back().name;
  }
  // Becomes null when the window is destroyed, which the publisher tests before it touches the
  // grid.
  QPointer<TnormalityForm> self(this);
  runtask([self, samples, names, nsim](TaskContext& context) -> TaskRunner::Publisher {
    const double total = static_cast<double>(samples->size());
    // Progress and the question whether to go on come after every replicate.
    auto results = std::make_shared<std::vector<normality::Result>>(
        normality::testsamples(*samples, nsim, [&context, total](double done) { return context.step(done, total); }));
    // An empty publisher leaves the table as it was. The length is checked as well, since
    // testsamples answers a stop with fewer results than samples.
    if (context.cancelled() || results->size() < samples->size()) return {};
    // Only this closure touches the grid; the testing above it works on copied data alone.
    return [self, names, results] {
      if (self) normality::shownormalitygrid(self->normGrid->grid(), names, *results);
    };
  });
}

void TnormalityForm::execute()
{
  // A second command during a run is ignored, before the selection is read.
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!readsamples(fresh)) return;
  int nsim = 0;
  // A failed count keeps the earlier samples with the table that shows them.
  if (!readnsim(nsim)) {
    // The new columns are not held by the window yet, so they must be released here.
    freecolumns(fresh);
    return;
  }
  // From here the window holds the columns, and compute will find them for a later run. The count
  // had to be read first, because this step replaces the earlier samples.
  holdcolumns(fresh);
  show();
  start(*fresh, nsim);
}

void TnormalityForm::compute()
{
  // Without an earlier successful execute there are no columns to test again.
  if (computing() || !columns) return;
  int nsim = 0;
  if (!readnsim(nsim)) return;
  start(*columns, nsim);
}
