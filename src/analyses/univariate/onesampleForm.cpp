/*
 * Puts four tests of one shared sample on four tabs and computes each on request. execute() checks
 * the selection and copies the column's known values into vec; no test is run then. A press of
 * Compute goes through run(), which hands vec and the raw text of that tab's edit to a builder in
 * onesample and shows the returned text, be it a report or a message. The work is done directly in
 * the click handler, without a background task.
 */
#include "analyses/univariate/onesampleForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/univariate/onesample.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TonesampleForm::TonesampleForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("One-sample tests"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  // edit and button are references to the form's own pointers, so each call fills them in; the
  // connects further down need that done first. The page starts without a parent and passes to
  // TabControl1 in addTab.
  auto addtab = [this](const char* tabname, const char* caption, const char* label, const char* editname,
                       const char* buttonname, const char* viewname, QLineEdit*& edit, QPushButton*& button) {
    auto* page = named(new QWidget, tabname);
    auto* lay = new QHBoxLayout(page);
    auto* view = named(new ReportView(page), viewname);
    lay->addWidget(view, 1);
    auto* panel = new QVBoxLayout;
    panel->addWidget(new QLabel(QString::fromLatin1(label), page));
    edit = named(new QLineEdit(QStringLiteral("0"), page), editname);
    edit->setMaximumWidth(100);
    panel->addWidget(edit);
    button = named(new QPushButton(QStringLiteral("Compute"), page), buttonname);
    panel->addWidget(button);
    panel->addStretch(1);
    lay->addLayout(panel);
    TabControl1->addTab(page, QString::fromLatin1(caption));
    return view;
  };
  t_HTMLText = addtab("ttestTabItem", "t test", "Given mean:", "meanEdit", "tcomputeButton", "t_HTMLText", meanEdit, tcomputeButton);
  wilcox_HTMLText = addtab("wilcoxonTabItem", "Wilcoxon test", "Given median:", "medianEdit", "wilcox_computeButton",
                           "wilcox_HTMLText", medianEdit, wilcox_computeButton);
  single_HTMLText = addtab("singleTabItem", "Single-case", "Single case:", "singleEdit", "single_computeButton",
                           "single_HTMLText", singleEdit, single_computeButton);
  binom_HTMLText = addtab("binomTabItem", "Binomial prop.", "Proportion:", "binomEdit", "binom_computeButton", "binom_HTMLText",
                          binomEdit, binom_computeButton);

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/onesample.htm"));
  bottom->addStretch(1);
  outer->addLayout(bottom);

  connect(tcomputeButton, &QPushButton::clicked, this, &TonesampleForm::ttest);
  connect(wilcox_computeButton, &QPushButton::clicked, this, &TonesampleForm::wilcoxontest);
  connect(single_computeButton, &QPushButton::clicked, this, &TonesampleForm::singletest);
  connect(binom_computeButton, &QPushButton::clicked, this, &TonesampleForm::binomtest);
  resize(560, 360);
}

void TonesampleForm::execute()
{
  if (!mainForm) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return;
  // Group columns are ignored; text columns hold no values.
  const Tcolumn* col = nullptr;
  int datacols = 0;
  for (const Tcolumn* c : fresh->columnlist)
    if (c->datatype != QLatin1String("String")) {
      col = c;
      ++datacols;
    }
  // With several candidates col holds the last one and with none it is null, so col may be used
  // only after this test has let exactly one through.
  if (datacols != 1) {
    dialogs().error(QStringLiteral("One column must be selected"));
    freecolumns(fresh);
    return;
  }
  TarrayD values(1, 0.0);
  // Index 0 is a filler, since samples count from 1. Cells 4, missing, 7 give {0, 4, 7}, whose
  // high index is 2, just enough to pass the check below.
  for (int i = 1; i <= col->nall && i <= highindex(col->vec); ++i)
    if (!ismissing(col->vec[i])) values.push_back(col->vec[i]);
  if (highindex(values) < 2) {
    dialogs().error(QStringLiteral("More than one value must be given"));
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  vec = std::move(values);
  show();
  t_HTMLText->setReport(QString());
  wilcox_HTMLText->setReport(QString());
  single_HTMLText->setReport(QString());
  // The constructor starts every edit at 0; the proportion is put back to 0.5 on each accepted
  // selection, while the other edits keep what was typed.
  binomEdit->setText(QString::fromStdString(formatresult(0.5, 15)));
}

namespace {
using Builder = std::string (*)(const TarrayD&, const std::string&);
void run(Builder b, const TarrayD& vec, QLineEdit* edit, ReportView* view)
{
  // vec is still empty until execute() has accepted a column, and the builders require at least
  // two values.
  if (highindex(vec) < 2) return;
  view->setReport(QString::fromStdString(b(vec, edit->text().toStdString())));
}
} // namespace

void TonesampleForm::ttest() { run(onesample::ttest, vec, meanEdit, t_HTMLText); }
void TonesampleForm::wilcoxontest() { run(onesample::wilcoxontest, vec, medianEdit, wilcox_HTMLText); }
void TonesampleForm::singletest() { run(onesample::singletest, vec, singleEdit, single_HTMLText); }
void TonesampleForm::binomtest() { run(onesample::binomtest, vec, binomEdit, binom_HTMLText); }
