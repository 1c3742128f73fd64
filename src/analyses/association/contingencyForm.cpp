#include "analyses/association/contingencyForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <exception>
#include <string>

#include "analyses/association/contingency.h"
#include "analyses/association/fexact.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TcontingencyForm::TcontingencyForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Contingency table"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = new QTabWidget(Layout1);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  outer->addWidget(TabControl1, 1);
  setpages(TabControl1);

  TabItemTests = new QWidget;
  TabItemTests->setObjectName(QStringLiteral("TabItemTests"));
  auto* tests = new QVBoxLayout(TabItemTests);
  contingency_HTMLText = new ReportView(TabItemTests);
  contingency_HTMLText->setObjectName(QStringLiteral("contingency_HTMLText"));
  tests->addWidget(contingency_HTMLText, 1);
  auto* panel = new QHBoxLayout;
  expectedCheck = new QCheckBox(QStringLiteral("Sample vs. expected"), TabItemTests);
  expectedCheck->setObjectName(QStringLiteral("expectedCheck"));
  panel->addWidget(expectedCheck);
  panel->addWidget(new QLabel(QStringLiteral("Permutation N:"), TabItemTests));
  permEdit = new QLineEdit(QStringLiteral("9999"), TabItemTests);
  permEdit->setObjectName(QStringLiteral("permEdit"));
  permEdit->setAlignment(Qt::AlignRight);
  permEdit->setMaximumWidth(80);
  panel->addWidget(permEdit);
  computeButton = new QPushButton(QStringLiteral("Recompute"), TabItemTests);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  panel->addWidget(computeButton);
  panel->addStretch(1);
  tests->addLayout(panel);
  TabControl1->addTab(TabItemTests, QStringLiteral("Tests"));

  TabItemResiduals = new QWidget;
  TabItemResiduals->setObjectName(QStringLiteral("TabItemResiduals"));
  auto* resid = new QVBoxLayout(TabItemResiduals);
  residCombo = new QComboBox(TabItemResiduals);
  residCombo->setObjectName(QStringLiteral("residCombo"));
  residCombo->addItems({QStringLiteral("Raw residuals"), QStringLiteral("Standardized residuals"), QStringLiteral("Adjusted residuals"),
                        QStringLiteral("Expected values")});
  resid->addWidget(residCombo, 0, Qt::AlignLeft);
  Grid1 = new ResultGrid(TabItemResiduals);
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->setSelectionMode(QAbstractItemView::NoSelection);
  Grid1->verticalHeader()->setDefaultSectionSize(20);
  resid->addWidget(Grid1, 1);
  TabControl1->addTab(TabItemResiduals, QStringLiteral("Residuals"));

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  bottom->addStretch(1);
  outer->addLayout(bottom);
  addstartbutton(computeButton);
  addstartbutton(closeButton);
  // An exact test stopped by Cancel publishes nothing: the report then says so, beside the other
  // results.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    if (exactstate != Exact::Running) return;
    Timer1->stop();
    exactstate = Exact::Cancelled;
    buildreport(permcount);
    filltable();
  });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TcontingencyForm::Timer1Timer);
  connect(computeButton, &QPushButton::clicked, this, &TcontingencyForm::computeButtonClick);
  connect(expectedCheck, &QCheckBox::toggled, this, &TcontingencyForm::expectedCheckChange);
  connect(residCombo, &QComboBox::currentIndexChanged, this, &TcontingencyForm::residComboChange);
  resize(560, 420);
}

bool TcontingencyForm::fitmode() const { return expectedCheck->isChecked(); }

void TcontingencyForm::Timer1Timer() { ++exactclock->exact_seconds; }

bool TcontingencyForm::readperm(int& B)
{
  if (!strtoint(permEdit->text(), B)) return false;
  // A negative count draws nothing, like 0.
  if (B < 0) B = 0;
  return true;
}

bool TcontingencyForm::usable(const Tmyarray& table, bool fit)
{
  if (fit && table.numcolumns != 2) {
    dialogs().error(QString::fromLatin1(contingency::twocolumnsmessage));
    return false;
  }
  const QString problem = contingency::checkcounts(table, fit);
  if (!problem.isEmpty()) {
    dialogs().error(problem);
    return false;
  }
  // A table of one row or one column has no association to test (the exact test would fail).
  if (!fit && (table.numrows < 2 || table.numcolumns < 2)) {
    dialogs().error(QStringLiteral("At least 2 rows and 2 columns required"));
    return false;
  }
  return true;
}

void TcontingencyForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  for (int i = 1; i <= fresh->numrows; ++i)
    for (int j = 1; j <= fresh->numcolumns; ++j)
      if (ismissing(fresh->arr[i][j])) {
        dialogs().error(QStringLiteral("Missing values not supported"));
        freearray(fresh);
        return;
      }
  // A refused selection leaves the table shown in place.
  int B = 0;
  if (!usable(*fresh, fitmode()) || !readperm(B)) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  arrI = contingency::counttable(*arr);
  exactstate = Exact::NotRun;
  permcount = B;
  show();
  if (fitmode()) {
    buildreport(B);
    filltable();
  } else {
    startexact();
  }
}

void TcontingencyForm::startexact()
{
  contingency_HTMLText->setReport(QStringLiteral("Processing ..."));
  exact_err = false;
  exactstate = Exact::Running;
  exactclock->exact_seconds = 0;
  const int nrow = arr->numrows, ncol = arr->numcolumns, limit = timelimit;
  const TarrayII table = arrI;
  const std::shared_ptr<ExactClock> shared = exactclock;
  QPointer<TcontingencyForm> self(this);
  const bool started = runtask([self, nrow, ncol, table, limit, shared](TaskContext& ctx) -> TaskRunner::Publisher {
    FexactStatus status;
    status.exact_seconds = &shared->exact_seconds;
    // Cancel, and the window closing, stop the test at its next node.
    status.cancelled = &ctx.cancelflag();
    status.timelimit = limit;
    double prt = 0, pre = 0;
    // Whatever happens, the test publishes: the window stops waiting for it.
    try {
      fexact(nrow, ncol, table, prt, pre, status);
    } catch (const std::exception& e) {
      status.exact_err = true;
      status.errmsg = e.what();
    }
    const bool failed = status.exact_err;
    const QString message = QString::fromStdString(status.errmsg);
    return [self, failed, message, pre] {
      if (self) self->publishexact(failed, message, pre);
    };
  });
  if (started) {
    Timer1->start();
  } else {
    exactstate = Exact::NotRun;
    buildreport(permcount);
    filltable();
  }
}

void TcontingencyForm::publishexact(bool failed, const QString& message, double p)
{
  Timer1->stop();
  exactstate = Exact::Done;
  exact_err = failed;
  errmsg = message;
  fisherp = failed ? 0.0 : p;
  // The exact test runs unasked: a table too large for it, or a test that ran past its time limit,
  // is told by the report's "Not available" and its reason alone, while its other failures still
  // show their message.
  if (failed && !message.isEmpty() && !contingency::toolargeforexact(message) && !contingency::timedoutexact(message))
    dialogs().error(message);
  buildreport(permcount);
  filltable();
}

void TcontingencyForm::buildreport(int B)
{
  if (!arr) return;
  if (fitmode()) {
    if (!usable(*arr, true)) return;
    TarrayD observed = newvector(arr->numrows), expected = newvector(arr->numrows);
    for (int i = 1; i <= arr->numrows; ++i) {
      observed[i] = arr->arr[i][1];
      expected[i] = arr->arr[i][2];
    }
    const contingency::Fit fit = contingency::fittest(observed, expected, arr->numrows);
    chisqorg = fit.chisq;
    const contingency::MonteCarlo mc = contingency::montecarl_exp(observed, expected, arr->numrows, chisqorg, B);
    if (mc.fault == 5) dialogs().error(contingency::montecarlmessage(mc.fault));
    contingency_HTMLText->setReport(contingency::fitreport(arr->numrows, arr->numcolumns, fit, mc));
    return;
  }
  if (!usable(*arr, false)) return;
  const contingency::TableTest t = contingency::tabletest(arrI, arr->numrows, arr->numcolumns);
  chisqorg = t.chisq;
  const contingency::MonteCarlo mc = contingency::montecarl(arrI, arr->numrows, arr->numcolumns, chisqorg, B);
  const QString mcmessage = contingency::montecarlmessage(mc.fault);
  if (!mcmessage.isEmpty()) dialogs().error(mcmessage);
  contingency::ExactShown shown;
  // The p of a test still running is not final: it is not shown.
  if (exactstate == Exact::Done) {
    shown.state = exact_err ? contingency::ExactShown::Failed : contingency::ExactShown::Done;
    shown.p = fisherp;
    if (exact_err) shown.reason = contingency::exactfailurereason(errmsg);
  } else if (exactstate == Exact::NotRun) {
    shown.state = contingency::ExactShown::Failed;
  } else if (exactstate == Exact::Cancelled) {
    shown.state = contingency::ExactShown::Cancelled;
  }
  contingency_HTMLText->setReport(contingency::tablereport(arr->numrows, arr->numcolumns, t, mc, shown));
}

void TcontingencyForm::columnsplot()
{
  int B = 0;
  if (!arr || !readperm(B)) return;
  buildreport(B);
}

void TcontingencyForm::filltable()
{
  if (!arr) return;
  contingency::filltable(Grid1->grid(), *arr, arrI, fitmode(), residCombo->currentIndex());
}

void TcontingencyForm::computeButtonClick()
{
  if (computing()) return;
  columnsplot();
}

void TcontingencyForm::expectedCheckChange()
{
  if (!arr) return;
  const bool fit = fitmode();
  int B = 0;
  // A table that does not suit the new mode keeps the old one, with its report and grid.
  if (!usable(*arr, fit) || !readperm(B)) {
    const QSignalBlocker block(expectedCheck);
    expectedCheck->setChecked(!fit);
    return;
  }
  // The exact test runs when its result is to be shown for the first time.
  if (!fit && exactstate == Exact::NotRun && !busy()) {
    permcount = B;
    startexact();
    return;
  }
  buildreport(B);
  filltable();
}

void TcontingencyForm::waitForResults()
{
  if (taskrunner()->busy()) taskrunner()->waitForFinished();
}
