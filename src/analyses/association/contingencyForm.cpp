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

  // The exact test's clock runs while a task runs.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(taskrunner(), &TaskRunner::finished, Timer1, &QTimer::stop);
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
  const bool fit = fitmode();
  // Observed counts beside expected values with decimals (n times p) suit "Sample vs. expected"
  // only: the window opens on them, telling in its report why the table test does not run, so
  // that the box can be ticked.
  const QString astable = fit || fresh->numcolumns != 2 ? QString() : contingency::checkcounts(*fresh, false);
  if (!astable.isEmpty() && contingency::checkcounts(*fresh, true).isEmpty()) {
    holdarray(fresh);
    arrI = contingency::counttable(*fresh);
    exactrun = false;
    exact_err = false;
    errmsg.clear();
    contingency_HTMLText->setReport(QStringLiteral("<p align=\"left\">") + astable.toHtmlEscaped() + QStringLiteral("</p>"));
    filltable();
    show();
    return;
  }
  if (!usable(*fresh, fit) || !readperm(B)) {
    freearray(fresh);
    return;
  }
  const TarrayII counts = contingency::counttable(*fresh);
  holdarray(fresh);
  show();
  start(*fresh, counts, fit, fit ? Exact::None : Exact::Run, B);
}

void TcontingencyForm::computeButtonClick()
{
  int B = 0;
  if (computing() || !arr || !usable(*arr, fitmode()) || !readperm(B)) return;
  start(*arr, arrI, fitmode(), Exact::Keep, B);
}

void TcontingencyForm::expectedCheckChange()
{
  if (computing() || !arr) return;
  const bool fit = fitmode();
  int B = 0;
  // A table that does not suit the new mode keeps the old one, with its report and grid.
  if (!usable(*arr, fit) || !readperm(B)) {
    restoresettings();
    return;
  }
  // The exact test runs when its result is to be shown for the first time.
  start(*arr, arrI, fit, !fit && !exactrun ? Exact::Run : Exact::Keep, B);
}

void TcontingencyForm::start(const Tmyarray& table, const TarrayII& counts, bool fit, Exact exact, int B)
{
  // What the run shows: the exact test's result, the chi-square statistic and the report, with
  // the messages of the failures that the report alone does not tell.
  struct Outcome {
    bool exactrun = false, exact_err = false;
    double fisherp = 0, chisqorg = 0;
    QString errmsg, report;
    QStringList messages;
  };
  auto out = std::make_shared<Outcome>();
  if (exact == Exact::Keep) {
    out->exactrun = exactrun;
    out->exact_err = exact_err;
    out->fisherp = fisherp;
    out->errmsg = errmsg;
  }
  const int nrow = table.numrows, ncol = table.numcolumns, limit = timelimit;
  auto values = std::make_shared<const TarrayDD>(table.arr);
  const bool runexact = exact == Exact::Run;
  const std::shared_ptr<ExactClock> clock = exactclock;
  clock->exact_seconds = 0;
  QPointer<TcontingencyForm> self(this);
  const bool started = runtask([self, out, values, counts, nrow, ncol, fit, runexact, limit, B,
                                clock](TaskContext& ctx) -> TaskRunner::Publisher {
    if (runexact) {
      FexactStatus status;
      status.exact_seconds = &clock->exact_seconds;
      // Cancel, and the window closing, stop the test at its next node.
      status.cancelled = &ctx.cancelflag();
      status.timelimit = limit;
      double prt = 0, pre = 0;
      try {
        fexact(nrow, ncol, counts, prt, pre, status);
      } catch (const std::exception& e) {
        status.exact_err = true;
        status.errmsg = e.what();
      }
      if (ctx.cancelled()) return {};
      out->exactrun = true;
      out->exact_err = status.exact_err;
      out->errmsg = QString::fromStdString(status.errmsg);
      out->fisherp = status.exact_err ? 0.0 : pre;
      // The exact test runs unasked: a table too large for it, or a test that ran past its time
      // limit, is told by the report's "Not available" and its reason alone, while its other
      // failures still show their message.
      const QString& m = out->errmsg;
      if (status.exact_err && !m.isEmpty() && !contingency::toolargeforexact(m) && !contingency::timedoutexact(m))
        out->messages << m;
    }
    if (fit) {
      TarrayD observed = newvector(nrow), expected = newvector(nrow);
      for (int i = 1; i <= nrow; ++i) {
        observed[i] = (*values)[i][1];
        expected[i] = (*values)[i][2];
      }
      const contingency::Fit f = contingency::fittest(observed, expected, nrow);
      out->chisqorg = f.chisq;
      const contingency::MonteCarlo mc = contingency::montecarl_exp(observed, expected, nrow, f.chisq, B, ctx.keepgoing());
      if (mc.stopped) return {};
      if (mc.fault == 5) out->messages << contingency::montecarlmessage(mc.fault);
      out->report = contingency::fitreport(nrow, ncol, f, mc);
    } else {
      const contingency::TableTest t = contingency::tabletest(counts, nrow, ncol);
      out->chisqorg = t.chisq;
      const contingency::MonteCarlo mc = contingency::montecarl(counts, nrow, ncol, t.chisq, B, ctx.keepgoing());
      if (mc.stopped) return {};
      const QString mcmessage = contingency::montecarlmessage(mc.fault);
      if (!mcmessage.isEmpty()) out->messages << mcmessage;
      contingency::ExactShown shown;
      if (out->exactrun) {
        shown.state = out->exact_err ? contingency::ExactShown::Failed : contingency::ExactShown::Done;
        shown.p = out->fisherp;
        if (out->exact_err) shown.reason = contingency::exactfailurereason(out->errmsg);
      }
      out->report = contingency::tablereport(nrow, ncol, t, mc, shown);
    }
    return [self, out, counts] {
      if (!self) return;
      for (const QString& m : out->messages) dialogs().error(m);
      self->arrI = counts;
      self->exactrun = out->exactrun;
      self->exact_err = out->exact_err;
      self->errmsg = out->errmsg;
      self->fisherp = out->fisherp;
      self->chisqorg = out->chisqorg;
      self->contingency_HTMLText->setReport(out->report);
      self->filltable();
    };
  });
  if (started) Timer1->start();
}

void TcontingencyForm::filltable()
{
  if (!arr) return;
  // Counts the mode cannot use leave the residuals empty (nothing was computed from them).
  if (!contingency::checkcounts(*arr, fitmode()).isEmpty()) {
    CellGridUpdate update(Grid1->grid());
    Grid1->grid().setSize(arr->numrows + 1, arr->numcolumns + 1);
    Grid1->grid().clear();
    return;
  }
  contingency::filltable(Grid1->grid(), *arr, arrI, fitmode(), residCombo->currentIndex());
}
