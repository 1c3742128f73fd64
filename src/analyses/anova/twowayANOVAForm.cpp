/*
 * Builds the two-way ANOVA window and keeps its report, graph of means and post-hoc grid in step
 * with one held selection. execute() reads and checks a selection, computeon() runs the chosen
 * model on it and fills the views, and only after that is the selection held for later use by
 * twoanova() and columnsplot(). The result and the computed flag are shared: computeon() writes
 * them, and the graph is drawn only while the flag is true. A new model recomputes and redraws, a
 * new post-hoc table recomputes alone, and the axis and factor order options only redraw.
 */
#include "analyses/anova/twowayANOVAForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"

TtwowayANOVAForm::TtwowayANOVAForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Two-way ANOVA"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  anovaCombo = named(new QComboBox(Layout1), "anovaCombo");
  // computeon() casts the index of the chosen entry straight to twoway::Model, so these entries
  // must stay in the order of that enum's values.
  anovaCombo->addItems({QStringLiteral("Fixed effects"), QStringLiteral("Random effects"), QStringLiteral("Nested")});
  top->addWidget(anovaCombo);
  top->addStretch(1);
  outer->addLayout(top);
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
  // Checked before the toggled handlers are connected below, so setting the default does not start
  // a plot.
  ARadio->setChecked(true);
  order->addWidget(ARadio);
  order->addWidget(BRadio);
  side->addWidget(GroupBox1);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), graphpage), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  graphrow->addLayout(side);
  TabControl1->addTab(graphpage, QStringLiteral("Graph of means"));

  auto* posthocpage = new QWidget(TabControl1);
  auto* posthoclay = new QVBoxLayout(posthocpage);
  posthocCombo = named(new QComboBox(posthocpage), "posthocCombo");
  // The index of the entry goes to twoway::fillposthoc() as the choice of table, so the order here
  // is part of that call's contract.
  posthocCombo->addItems({QStringLiteral("Factor A, p values"), QStringLiteral("Factor A, Q values"),
                          QStringLiteral("Factor B, p values"), QStringLiteral("Factor B, Q values"),
                          QStringLiteral("Interactions")});
  posthoclay->addWidget(posthocCombo, 0, Qt::AlignLeft);
  Grid2 = named(new ResultGrid(posthocpage), "Grid2");
  Grid2->setDefaultColumnWidth(100);
  posthoclay->addWidget(Grid2, 1);
  posthocNote = named(new ReportView(posthocpage), "posthocNote");
  posthocNote->setLineWrapMode(QTextEdit::WidgetWidth); // prose, not columns
  posthocNote->hide();
  posthoclay->addWidget(posthocNote, 1);
  TabControl1->addTab(posthocpage, QStringLiteral("Tukey's post-hoc"));

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  bottom->addStretch(1);
  outer->addLayout(bottom);

  // Options recompute only from the held selection, which is the one on view.
  // The cell means depend on the model (nested B levels are renumbered), and a window opened on
  // an empty cell has no graph yet: the graph follows the model.
  connect(anovaCombo, &QComboBox::currentIndexChanged, this, [this] {
    // The computation comes first because columnsplot() draws from the result it stores. After an
    // empty cell twoanova() still returns true, and columnsplot() then does nothing because
    // computed is false.
    if (arr && twoanova()) columnsplot();
  });
  connect(posthocCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (arr) twoanova();
  });
  // A change of factor order toggles both buttons, one off and one on. Acting only on the one
  // switched on gives a single redraw.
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
  resize(640, 480);
}

void TtwowayANOVAForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Releases the selection just read, so each use must return at once and leave fresh alone
  // afterwards.
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freearray(fresh);
  };
  // Three columns of which too few are typed Group read as three data columns: say what is missing.
  if (fresh->numcolumns + fresh->numgroups == 3 && fresh->numgroups != 2)
    return refuse("Two of the three columns must have the type Group (the two factors) and the third holds the data");
  if (fresh->numrows < 4 || fresh->numcolumns != 1 || fresh->numgroups != 2)
    return refuse("Must have at least 4 rows and exactly 3 columns (two group columns, one data)");
  keepgroupedrows(*fresh, 2);
  // A refused selection is released; the window keeps the one it shows.
  if (!computeon(fresh)) {
    freearray(fresh);
    return;
  }
  // Held only once computeon() has accepted it, and before the plot, because columnsplot() takes
  // the level names from arr.
  holdarray(fresh);
  columnsplot();
  show();
}

bool TtwowayANOVAForm::twoanova()
{
  if (!arr) return false;
  return computeon(arr);
}

// Computes into a local result, so a refusal leaves res, computed and the views as they were. It
// returns true for empty cells as well, with computed false and a message on view, so a caller
// must not read true as proof that there is a result.
bool TtwowayANOVAForm::computeon(TmyarrayP sel)
{
  TarrayD y = newvector(sel->numrows);
  for (int i = 1; i <= sel->numrows; ++i) y[i] = sel->arr[i][1];
  twoway::Result fresh;
  std::string error;
  // currentIndex() is -1 when a combo has no current entry; the lower bound turns that into the
  // first model.
  const auto model = static_cast<twoway::Model>(std::max(anovaCombo->currentIndex(), 0));
  if (!twoway::compute(y, sel->group1nums, sel->group2nums, model, fresh, error)) {
    if (!fresh.emptycell) {
      dialogs().error(QString::fromStdString(error));
      return false;
    }
    // Labels of B given within each level of A leave the crossed layout empty cells: the window
    // opens on the message, with no table or graph, so that the nested model can be chosen.
    res = fresh;
    // With this false, the graph and its settings button stay inactive until another model or
    // selection computes.
    computed = false;
    anova_HTMLText->setReport(QString::fromStdString(error));
    Grid2->grid().setSize(0, 0);
    shownote(QStringLiteral("No post-hoc tests: one or more combinations of a level of %1 and a level of %2 hold no "
                            "values, so the two-way analysis was not made.")
                 .arg(markuptext(sel->group1name), markuptext(sel->group2name)));
    // An earlier nested run may have left the factor order disabled.
    GroupBox1->setEnabled(true);
    // columnsplot() returns early without a result, so the previous plot has to be cleared here or
    // it would stay beside the message.
    grclear(PaintBox1->graph());
    PaintBox1->redraw();
    return true;
  }
  res = fresh;
  computed = true;
  anova_HTMLText->setReport(QString::fromStdString(twoway::report(res, sel->group1name, sel->group2name)));
  // B's levels differ from one level of A to the next: there is no crossed factor order.
  GroupBox1->setEnabled(model != twoway::Model::Nested);
  // This returns before fillposthoc(), so the grid keeps whatever it held, hidden behind the note.
  if (model == twoway::Model::Nested) {
    shownote(QStringLiteral("No post-hoc tests in the nested model: the levels of %1 are different levels under each "
                            "level of %2, so they cannot be compared across it, and %2 is tested against %1(%2), not "
                            "against the within-group mean square that Tukey's test uses.")
                 .arg(markuptext(sel->group2name), markuptext(sel->group1name)));
    return true;
  }
  // Brings back the grid and combo that an earlier nested or empty-cell run may have hidden.
  shownote(QString());
  twoway::fillposthoc(Grid2->grid(), res, sel->group1names, sel->group2names, std::max(posthocCombo->currentIndex(), 0));
  return true;
}

void TtwowayANOVAForm::shownote(const QString& text)
{
  posthocNote->setReport(text);
  posthocNote->setVisible(!text.isEmpty());
  Grid2->setVisible(text.isEmpty());
  posthocCombo->setVisible(text.isEmpty());
}

// isHidden() tells whether the note itself was hidden, not whether it can be seen now, so a note
// shown on a page or window that is out of sight still counts.
QWidget* TtwowayANOVAForm::currentview() const
{
  QWidget* page = AnalysisForm::currentview();
  // The hidden grid keeps its last table; Copy takes what the page shows.
  if (page && !posthocNote->isHidden() && posthocNote->parentWidget() == page) return posthocNote;
  return page;
}

void TtwowayANOVAForm::columnsplot()
{
  // The result holds the means but the names come from the selection, so both must be present.
  if (!computed || !arr) return;
  twoway::meansplot(PaintBox1->graph(), res, arr->group1names, arr->group2names, ARadio->isChecked(), flipCheck->isChecked(),
                    arr->colnames.value(0));
  PaintBox1->redraw();
}
