/*
 * Runs up to eight tests on two samples in a background task and shows each report on its own tab.
 * execute() checks the selection and the counts, then startall() lists one job per tab; a
 * Recompute button goes through recompute() with a single job, or with the full list while no
 * results are shown. Both end in start(), which works on a private copy and publishes texts and
 * samples together. samples holds what the shown reports describe, unshown what was read but has
 * no results yet. Job::tab, the order of the addtab calls and the array in report() must agree.
 */
#include "analyses/univariate/twosampleForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "widgets/ReportView.h"
#include "workbench/dialogs.h"

namespace {

QLineEdit* countedit(const char* name, const char* text, QWidget* parent)
{
  auto* e = new QLineEdit(QString::fromLatin1(text), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setAlignment(Qt::AlignRight);
  e->setMaximumWidth(80);
  return e;
}

} // namespace

TtwosampleForm::TtwosampleForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Two-sample tests"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = new QTabWidget(Layout1);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  outer->addWidget(TabControl1, 1);
  setpages(TabControl1);

  // One tab: its report and, where it has options, a bottom panel with counts and Recompute.
  auto addtab = [this](const char* caption, const char* viewname, const char* initial,
                       std::vector<std::pair<const char*, QLineEdit*>> edits, QPushButton** button,
                       const char* buttonname) -> ReportView* {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* view = new ReportView(page);
    view->setObjectName(QString::fromLatin1(viewname));
    view->setReport(QString::fromLatin1(initial));
    lay->addWidget(view, 1);
    if (button) {
      auto* panel = new QHBoxLayout;
      for (auto& [label, edit] : edits) {
        panel->addWidget(new QLabel(QString::fromLatin1(label), page));
        edit->setParent(page);
        panel->addWidget(edit);
      }
      *button = new QPushButton(QStringLiteral("Recompute"), page);
      (*button)->setObjectName(QString::fromLatin1(buttonname));
      panel->addWidget(*button);
      panel->addStretch(1);
      lay->addLayout(panel);
    }
    TabControl1->addTab(page, QString::fromLatin1(caption));
    return view;
  };
  // The edits must exist before the addtab calls, which take the pointers by value and move the
  // widgets into their tab's panel.
  bootEdit = countedit("bootEdit", "9999", this);
  permEdit = countedit("permEdit", "9999", this);
  F_permEdit = countedit("F_permEdit", "9999", this);
  mann_permEdit = countedit("mann_permEdit", "9999", this);
  ks_permEdit = countedit("ks_permEdit", "999", this);
  CV_bootEdit = countedit("CV_bootEdit", "999", this);
  const char* waiting = "Results will appear here";
  t_HTMLText = addtab("t test", "t_HTMLText", "Computing ...", {{"Bootstrap N:", bootEdit}, {"Permutation N:", permEdit}},
                      &computeButton, "computeButton");
  F_HTMLText = addtab("F test", "F_HTMLText", waiting, {{"Permutation N:", F_permEdit}}, &F_computeButton, "F_computeButton");
  mann_HTMLText = addtab("Mann-Whitney", "mann_HTMLText", waiting, {{"Permutation N:", mann_permEdit}}, &mann_computeButton,
                         "mann_computeButton");
  mood_HTMLText = addtab("Mood median", "mood_HTMLText", waiting, {}, nullptr, nullptr);
  ks_HTMLText = addtab("Kolm-Smirnov", "ks_HTMLText", waiting, {{"Permutation N:", ks_permEdit}}, &ks_computeButton, "ks_computeButton");
  ad_HTMLText = addtab("Anderson", "ad_HTMLText", waiting, {}, nullptr, nullptr);
  es_HTMLText = addtab("Epps-Singleton", "es_HTMLText", waiting, {}, nullptr, nullptr);
  cvar_HTMLText = addtab("Coeff of variation", "cvar_HTMLText", waiting, {{"Bootstrap N:", CV_bootEdit}}, &cvar_computeButton,
                         "cvar_computeButton");

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  bottom->addStretch(1);
  outer->addLayout(bottom);
  for (QPushButton* b : {computeButton, F_computeButton, mann_computeButton, ks_computeButton, cvar_computeButton, closeButton})
    addstartbutton(b);

  connect(computeButton, &QPushButton::clicked, this, &TtwosampleForm::computeButtonClick);
  connect(F_computeButton, &QPushButton::clicked, this, &TtwosampleForm::F_computeButtonClick);
  connect(mann_computeButton, &QPushButton::clicked, this, &TtwosampleForm::mann_computeButtonClick);
  connect(ks_computeButton, &QPushButton::clicked, this, &TtwosampleForm::ks_computeButtonClick);
  connect(cvar_computeButton, &QPushButton::clicked, this, &TtwosampleForm::cvar_computeButtonClick);
  // Nothing to recompute until a selection has been accepted.
  for (QPushButton* b : {computeButton, F_computeButton, mann_computeButton, ks_computeButton, cvar_computeButton}) b->setEnabled(false);
  resize(640, 440);
}

// Text that strtoint refuses gives false, and the callers then start nothing. A count of -5 is
// accepted and becomes 0.
bool TtwosampleForm::readcount(QLineEdit* edit, int& value)
{
  if (!strtoint(edit->text(), value)) return false;
  // A negative count draws nothing, like 0.
  if (value < 0) value = 0;
  return true;
}

// There is no range check: tab must be 0 to 7, and the array must follow the order of the tabs.
ReportView* TtwosampleForm::report(int tab) const
{
  ReportView* views[] = {t_HTMLText, F_HTMLText, mann_HTMLText, mood_HTMLText, ks_HTMLText, ad_HTMLText, es_HTMLText, cvar_HTMLText};
  return views[tab];
}

void TtwosampleForm::start(const twosample::Samples& from, std::vector<Job> jobs)
{
  // The builders may sort the samples they are given, so they get a copy: a stopped run leaves the
  // samples of the shown reports untouched. The shared pointer keeps the copy alive after start()
  // returns. The jobs run in turn on this one copy, so a builder sees it as the earlier ones left
  // it and must not count on the original order.
  auto copy = std::make_shared<twosample::Samples>(from);
  // The window may be gone when the task ends; the publisher tests this pointer before it touches
  // a widget.
  QPointer<TtwosampleForm> self(this);
  std::vector<ReportView*> replaced;
  for (const Job& j : jobs) replaced.push_back(report(j.tab));
  computingin(replaced);
  runtask([self, copy, jobs](TaskContext& context) -> TaskRunner::Publisher {
    std::vector<QString> texts(jobs.size());
    const double count = static_cast<double>(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      // Turns a test's own fraction into a share of the whole run: with 8 jobs, job 2 half done
      // reports 2.5 of 8. The result of step() goes back to the test, which can stop on it.
      const twosample::Keepgoing keepgoing = [&context, i, count](double f) { return context.step(i + f, count); };
      // A failing test reports its failure on its own tab; the others still run.
      const std::string text = twosample::guarded([&] { return jobs[i].build(*copy, keepgoing); });
      // One stopped test drops the whole run, finished texts included: the empty publisher leaves
      // samples and unshown as they were. Publishing only some texts could mix reports of
      // different samples.
      if (text.empty() || context.cancelled()) return {};
      texts[i] = QString::fromStdString(text);
    }
    return [self, copy, texts, jobs] {
      if (!self) return;
      // From here the shown reports describe the copy, so samples and texts change in the same
      // call, and no samples wait for a first result any more.
      self->samples = copy;
      self->unshown = nullptr;
      for (std::size_t i = 0; i < jobs.size(); ++i) self->report(jobs[i].tab)->setReport(texts[i]);
    };
  });
}

void TtwosampleForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!readsamples(fresh)) return;
  if (fresh->numcolumns != 2) {
    dialogs().error(QStringLiteral("Two columns or groups must be selected"));
    freecolumns(fresh);
    return;
  }
  const Tcolumn& c1 = *fresh->columnlist[0];
  const Tcolumn& c2 = *fresh->columnlist[1];
  if (c1.n < 3 || c2.n < 3) {
    dialogs().error(QStringLiteral("At least 3 values required for each sample"));
    freecolumns(fresh);
    return;
  }
  // A trial reading of all six counts, whose values are dropped: a bad one ends the command before
  // the new columns are held or the window is shown. startall() reads the counts again.
  int count = 0;
  for (QLineEdit* e : {permEdit, bootEdit, F_permEdit, mann_permEdit, ks_permEdit, CV_bootEdit})
    if (!readcount(e, count)) {
      freecolumns(fresh);
      return;
    }
  twosample::Samples s;
  s.name1 = c1.name.toStdString();
  s.name2 = c2.name.toStdString();
  for (const Tcolumn* c : {&c1, &c2}) {
    TarrayD& v = c == &c1 ? s.v1 : s.v2;
    // Values count from 1 with a filler at 0. Missing cells are left out of each column on its
    // own, so the two samples can differ in length.
    v.assign(1, 0.0);
    for (int i = 1; i <= highindex(c->vec); ++i)
      if (!ismissing(c->vec[i])) v.push_back(c->vec[i]);
  }
  holdcolumns(fresh);
  show();
  // A window without results computes on these samples again on any Recompute, until a run on
  // them shows its results; one with results recomputes those.
  if (startall(s)) unshown = samples ? nullptr : std::make_shared<const twosample::Samples>(s);
}

bool TtwosampleForm::startall(const twosample::Samples& from)
{
  int P = 0, B = 0, FP = 0, MP = 0, KP = 0, CB = 0;
  if (!readcount(permEdit, P) || !readcount(bootEdit, B) || !readcount(F_permEdit, FP) || !readcount(mann_permEdit, MP) ||
      !readcount(ks_permEdit, KP) || !readcount(CV_bootEdit, CB))
    return false;
  using twosample::Keepgoing;
  using twosample::Samples;
  // The counts are captured by value, so the task never reads an edit. The Mood and Epps-Singleton
  // builders take no keepgoing and run to their end once begun; start() looks for a cancel after
  // each job.
  start(from, {{0, [P, B](Samples& x, const Keepgoing& k) { return twosample::ttests(x, P, B, k); }},
               {1, [FP](Samples& x, const Keepgoing& k) { return twosample::Ftests(x, FP, k); }},
               {2, [MP](Samples& x, const Keepgoing& k) { return twosample::manntests(x, MP, k); }},
               {3, [](Samples& x, const Keepgoing&) { return twosample::moodtests(x); }},
               {4, [KP](Samples& x, const Keepgoing& k) { return twosample::kstests(x, KP, k); }},
               {5, [](Samples& x, const Keepgoing& k) { return twosample::adtest(x, k); }},
               {6, [](Samples& x, const Keepgoing&) { return twosample::eppstest(x); }},
               {7, [CB](Samples& x, const Keepgoing& k) { return twosample::cvartests(x, CB, k); }}});
  return true;
}

// The given jobs are dropped when no results are shown yet, as startall() builds the full list and
// reads all counts itself. False means that nothing was started.
bool TtwosampleForm::recompute(std::vector<Job> jobs)
{
  if (computing()) return false;
  // A window whose first run was stopped shows no results yet: every tab is computed.
  if (!samples) return unshown && startall(*unshown);
  start(*samples, std::move(jobs));
  return true;
}

// computing() is asked first, so a press during a run does nothing, not even complain about a
// count.
void TtwosampleForm::computeButtonClick()
{
  int P = 0, B = 0;
  if (computing() || !readcount(permEdit, P) || !readcount(bootEdit, B)) return;
  recompute({{0, [P, B](twosample::Samples& x, const twosample::Keepgoing& k) { return twosample::ttests(x, P, B, k); }}});
}

void TtwosampleForm::F_computeButtonClick()
{
  int P = 0;
  if (computing() || !readcount(F_permEdit, P)) return;
  recompute({{1, [P](twosample::Samples& x, const twosample::Keepgoing& k) { return twosample::Ftests(x, P, k); }}});
}

void TtwosampleForm::mann_computeButtonClick()
{
  int P = 0;
  if (computing() || !readcount(mann_permEdit, P)) return;
  recompute({{2, [P](twosample::Samples& x, const twosample::Keepgoing& k) { return twosample::manntests(x, P, k); }}});
}

// The index is 4, not 3: the Mood median tab lies between and has no button, so it is computed
// only in a full run.
void TtwosampleForm::ks_computeButtonClick()
{
  int P = 0;
  if (computing() || !readcount(ks_permEdit, P)) return;
  recompute({{4, [P](twosample::Samples& x, const twosample::Keepgoing& k) { return twosample::kstests(x, P, k); }}});
}

void TtwosampleForm::cvar_computeButtonClick()
{
  int B = 0;
  if (computing() || !readcount(CV_bootEdit, B)) return;
  recompute({{7, [B](twosample::Samples& x, const twosample::Keepgoing& k) { return twosample::cvartests(x, B, k); }}});
}
