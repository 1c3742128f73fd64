/*
 * Runs the survival analysis of selected column pairs and keeps its result on view in a plot, a
 * table and a report. execute checks and computes all groups in a local vector, then moves them
 * into curves, the one state that the plot, the grid and the settings button work from. fillgrid
 * and columnsplot only present curves, so they can be called again without reading the sheet.
 */
#include "analyses/association/survivalForm.h"

#include "analyses/shared/pairspans.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TsurvivalForm::TsurvivalForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Survival analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  auto* plotpage = new QWidget(TabControl1);
  auto* prow = new QHBoxLayout(plotpage);
  PaintBox1 = named(new GraphView(plotpage), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  prow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* pside = new QVBoxLayout;
  censorCheck = named(new QCheckBox(QStringLiteral("Censoring marks"), plotpage), "censorCheck");
  pside->addWidget(censorCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), plotpage), "graphsetButton");
  pside->addWidget(graphsetButton);
  pside->addStretch(1);
  prow->addLayout(pside);
  TabControl1->addTab(plotpage, QStringLiteral("Kaplan-Meier plot"));

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  Grid1->setFixed(1, 0);
  Grid1->setDefaultColumnWidth(100);
  TabControl1->addTab(Grid1, QStringLiteral("Kaplan-Meier table"));

  survival_HTMLText = named(new ReportView(TabControl1), "survival_HTMLText");
  TabControl1->addTab(survival_HTMLText, QStringLiteral("Tests"));

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  bottom->addStretch(1);
  outer->addLayout(bottom);

  // The marks change only the drawing, so the toggle redraws from curves and computes nothing
  // anew.
  connect(censorCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (!curves.empty()) graphsettings(PaintBox1);
  });
  resize(541, 409);
}

// Everything that can be refused comes before the first change to the window, so one bad pair of
// columns rejects the whole selection.
void TsurvivalForm::execute()
{
  if (computing() || !mainForm) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return;
  // Frees the columns as well as showing the message, so each refusal below can simply return its
  // call. It must not be used once holdcolumns has been given fresh.
  auto refuse = [&fresh](const QString& message) {
    dialogs().error(message);
    freecolumns(fresh);
  };
  // Text columns hold no values.
  std::vector<const Tcolumn*> cols;
  for (const Tcolumn* c : fresh->columnlist)
    if (c->datatype != QLatin1String("String")) cols.push_back(c);
  if (cols.empty()) return refuse(QStringLiteral("No data selected"));
  if (cols.size() % 2 != 0) return refuse(QStringLiteral("Even number of columns must be selected"));
  for (const Tcolumn* c : cols)
    if (c->nall < 2) return refuse(QStringLiteral("More than one value must be given"));
  std::vector<survival::Group> groups(cols.size() / 2);
  // Columns pair up in selection order after text columns are dropped: four columns give group 0
  // from columns 0 and 1, and group 1 from columns 2 and 3.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Tcolumn& time = *cols[2 * g];
    const Tcolumn& code = *cols[2 * g + 1];
    if (time.nall != code.nall) return refuse(unequalspans(time, code));
    std::string error;
    if (!survival::readgroup(time, code, groups[g], error)) return refuse(QString::fromStdString(error));
    // The check on nall above looks at single columns; rows lacking a time or a code drop out in
    // pairing, so the complete cases are counted again here.
    if (groups[g].ns() < 2) return refuse(QStringLiteral("More than one value must be given"));
    if (!survival::kaplanmeier(groups[g]))
      return refuse(QStringLiteral("Error in input data for group ") + QString::number(g + 1));
  }
  holdcolumns(fresh);
  // The report, grid and plot below all read curves, so it has to be replaced before them.
  curves = std::move(groups);
  survival_HTMLText->setReport(QString::fromStdString(survival::report(curves)));
  fillgrid();
  columnsplot();
  show();
}

void TsurvivalForm::fillgrid()
{
  survival::fillgrid(Grid1->grid(), curves);
}

// Does nothing before the first successful execute, when the check box can already be toggled but
// there are no groups to draw.
void TsurvivalForm::columnsplot()
{
  if (curves.empty()) return;
  survival::kmplot(PaintBox1->graph(), curves, censorCheck->isChecked());
  PaintBox1->redraw();
}
