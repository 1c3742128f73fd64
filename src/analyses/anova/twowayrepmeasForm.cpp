/*
 * Builds the two-way repeated measures ANOVA window and fills it from one selection. execute()
 * passes the data column and the three group columns to twowayrepmeas::compute(), and on success
 * stores the result with its names and releases the selection. columnsplot() draws from those
 * stored members alone, so flipping axes or changing the factor order needs no new computation.
 * Every refusal comes before a member is changed, which keeps the earlier result on view.
 */
#include "analyses/anova/twowayrepmeasForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "analyses/anova/twowayANOVA.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TtwowayrepmeasForm::TtwowayrepmeasForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Two-way repeated measures ANOVA"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  anova_HTMLText = named(new ReportView(TabControl1), "anova_HTMLText");
  TabControl1->addTab(anova_HTMLText, QStringLiteral("Two-way ANOVA"));

  auto* graphpage = new QWidget(TabControl1);
  auto* graphrow = new QHBoxLayout(graphpage);
  PaintBox1 = named(new GraphView(graphpage), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  graphrow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), graphpage), "flipCheck");
  side->addWidget(flipCheck);
  GroupBox1 = named(new QGroupBox(QStringLiteral("Factor order"), graphpage), "GroupBox1");
  auto* order = new QVBoxLayout(GroupBox1);
  ARadio = named(new QRadioButton(QStringLiteral("Factor A"), GroupBox1), "ARadio");
  BRadio = named(new QRadioButton(QStringLiteral("Factor B"), GroupBox1), "BRadio");
  // Set before the handlers are connected, so the default does not call columnsplot().
  ARadio->setChecked(true);
  order->addWidget(ARadio);
  order->addWidget(BRadio);
  side->addWidget(GroupBox1);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), graphpage), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  graphrow->addLayout(side);
  TabControl1->addTab(graphpage, QStringLiteral("Graph of means"));

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  bottom->addStretch(1);
  outer->addLayout(bottom);

  connect(ARadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot();
  });
  connect(BRadio, &QRadioButton::toggled, this, [this](bool on) {
    if (on) columnsplot();
  });
  connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(541, 409);
}

void TtwowayrepmeasForm::execute()
{
  TmyarrayP sel = nullptr;
  if (!mainForm || !mainForm->getarray(sel, false)) return;
  // Frees the selection as well as reporting, so each use must leave execute() at once.
  auto refuse = [&](const std::string& text) {
    dialogs().error(QString::fromStdString(text));
    freearray(sel);
  };
  // The row count is read after this call, so the checks below apply to the rows it leaves.
  keepgroupedrows(*sel, 3);
  const int M = sel->numrows;
  // Four columns of which too few are typed Group read as data columns: say what is missing.
  if (sel->numcolumns + sel->numgroups == 4 && sel->numgroups != 3)
    return refuse("Three of the four columns must have the type Group (the two factors and the subject) and the fourth "
                  "holds the data");
  if (M < 4 || sel->numcolumns != 1 || sel->numgroups != 3)
    return refuse("Must have at least 4 rows and exactly 4 columns (three group columns, one data)");
  TarrayD y = newvector(M);
  for (int i = 1; i <= M; ++i) {
    y[i] = sel->arr[i][1];
    // One missing value refuses the whole selection: dropping its row would leave that subject
    // without an entry for one combination of levels.
    if (ismissing(y[i])) return refuse("Missing values not supported");
  }
  twowayrepmeas::Result fresh;
  std::string error;
  // The three group counts serve as a, b and n, and compute() wants exactly a * b * n rows: 2
  // levels of A, 3 of B and 5 subjects need 30.
  if (!twowayrepmeas::compute(y, sel->group1nums, sel->group2nums, sel->group3nums, sel->numgroups1, sel->numgroups2,
                              sel->numgroups3, fresh, error))
    return refuse(error);
  res = fresh;
  // Names are copied before the selection is freed, because the graph is redrawn later from these
  // members.
  anames = sel->group1names;
  bnames = sel->group2names;
  valuename = sel->colnames.value(0);
  freearray(sel);
  // Must be set before columnsplot(), which otherwise returns without drawing.
  computed = true;
  anova_HTMLText->setReport(QString::fromStdString(twowayrepmeas::report(res)));
  columnsplot();
  show();
}

void TtwowayrepmeasForm::columnsplot()
{
  if (!computed) return;
  // meansplot() takes a twoway::Result, so the cell means are handed over in one, with levels of A
  // as rows and of B as columns. The other fields keep their initial values.
  twoway::Result means;
  means.r = res.a;
  means.c = res.b;
  means.meang = res.meang;
  twoway::meansplot(PaintBox1->graph(), means, anames, bnames, ARadio->isChecked(), flipCheck->isChecked(), valuename);
  PaintBox1->redraw();
}
