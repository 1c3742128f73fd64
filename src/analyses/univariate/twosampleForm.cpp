#include "analyses/univariate/twosampleForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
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

bool TtwosampleForm::readcount(QLineEdit* edit, int& value)
{
  if (!strtoint(edit->text(), value)) return false;
  // A negative count draws nothing, like 0.
  if (value < 0) value = 0;
  return true;
}

void TtwosampleForm::start(std::vector<Job> jobs)
{
  auto copy = std::make_shared<twosample::Samples>(*samples);
  auto texts = std::make_shared<std::vector<QString>>(jobs.size());
  QPointer<TtwosampleForm> self(this);
  runtask([self, copy, texts, jobs](TaskContext&) -> TaskRunner::Publisher {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      // A failing test reports its failure on its own tab; the others still run.
      (*texts)[i] = QString::fromStdString(twosample::guarded([&] { return jobs[i].build(*copy); }));
    }
    return [self, copy, texts, jobs] {
      if (!self) return;
      for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].view->setReport((*texts)[i]);
      self->samples = copy;
    };
  });
}

void TtwosampleForm::waitForResults()
{
  if (taskrunner()->busy()) taskrunner()->waitForFinished();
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
  int P = 0, B = 0, FP = 0, MP = 0, KP = 0, CB = 0;
  if (!readcount(permEdit, P) || !readcount(bootEdit, B) || !readcount(F_permEdit, FP) || !readcount(mann_permEdit, MP) ||
      !readcount(ks_permEdit, KP) || !readcount(CV_bootEdit, CB)) {
    freecolumns(fresh);
    return;
  }
  auto s = std::make_shared<twosample::Samples>();
  s->name1 = c1.name.toStdString();
  s->name2 = c2.name.toStdString();
  for (const Tcolumn* c : {&c1, &c2}) {
    TarrayD& v = c == &c1 ? s->v1 : s->v2;
    v.assign(1, 0.0);
    for (int i = 1; i <= highindex(c->vec); ++i)
      if (!ismissing(c->vec[i])) v.push_back(c->vec[i]);
  }
  holdcolumns(fresh);
  samples = s;
  show();
  mood_HTMLText->setReport(QString::fromStdString(twosample::moodtests(*samples)));
  start({{t_HTMLText, [P, B](twosample::Samples& x) { return twosample::ttests(x, P, B); }},
         {F_HTMLText, [FP](twosample::Samples& x) { return twosample::Ftests(x, FP); }},
         {mann_HTMLText, [MP](twosample::Samples& x) { return twosample::manntests(x, MP); }},
         {ks_HTMLText, [KP](twosample::Samples& x) { return twosample::kstests(x, KP); }},
         {ad_HTMLText, [](twosample::Samples& x) { return twosample::adtest(x); }},
         {es_HTMLText, [](twosample::Samples& x) { return twosample::eppstest(x); }},
         {cvar_HTMLText, [CB](twosample::Samples& x) { return twosample::cvartests(x, CB); }}});
}

void TtwosampleForm::computeButtonClick()
{
  int P = 0, B = 0;
  if (!samples || computing() || !readcount(permEdit, P) || !readcount(bootEdit, B)) return;
  start({{t_HTMLText, [P, B](twosample::Samples& x) { return twosample::ttests(x, P, B); }}});
}

void TtwosampleForm::F_computeButtonClick()
{
  int P = 0;
  if (!samples || computing() || !readcount(F_permEdit, P)) return;
  start({{F_HTMLText, [P](twosample::Samples& x) { return twosample::Ftests(x, P); }}});
}

void TtwosampleForm::mann_computeButtonClick()
{
  int P = 0;
  if (!samples || computing() || !readcount(mann_permEdit, P)) return;
  start({{mann_HTMLText, [P](twosample::Samples& x) { return twosample::manntests(x, P); }}});
}

void TtwosampleForm::ks_computeButtonClick()
{
  int P = 0;
  if (!samples || computing() || !readcount(ks_permEdit, P)) return;
  start({{ks_HTMLText, [P](twosample::Samples& x) { return twosample::kstests(x, P); }}});
}

void TtwosampleForm::cvar_computeButtonClick()
{
  int B = 0;
  if (!samples || computing() || !readcount(CV_bootEdit, B)) return;
  start({{cvar_HTMLText, [B](twosample::Samples& x) { return twosample::cvartests(x, B); }}});
}
