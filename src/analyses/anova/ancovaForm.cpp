/*
 * Runs a one-way ANCOVA on the selected sheet columns, taken as x/y pairs with one pair per group,
 * and shows a report, a plot and a table of groups. execute() reads and checks the columns, pairs
 * their rows, then fits and draws either at once or in a task, and a closing step hands the
 * results to the widgets. That step also stores groups and res, which columnsplot() reuses to
 * redraw without fitting again.
 */
#include "analyses/anova/ancovaForm.h"

#include "analyses/shared/pairspans.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <string>

#include "analyses/shared/twosamplepaired.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

TancovaForm::TancovaForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("One-way ANCOVA"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  ancova_HTMLText = named(new ReportView(TabControl1), "ancova_HTMLText");
  TabControl1->addTab(ancova_HTMLText, QStringLiteral("One-way ANCOVA"));

  auto* plotpage = new QWidget(TabControl1);
  auto* plotrow = new QHBoxLayout(plotpage);
  PaintBox1 = named(new GraphView(plotpage), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  plotrow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  labelsCheck = named(new QCheckBox(QStringLiteral("Row labels"), plotpage), "labelsCheck");
  side->addWidget(labelsCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), plotpage), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  plotrow->addLayout(side);
  TabControl1->addTab(plotpage, QStringLiteral("Plot"));

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  Grid1->setDefaultColumnWidth(100);
  TabControl1->addTab(Grid1, QStringLiteral("Groups"));

  auto* bottom = new QHBoxLayout;
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  bottom->addStretch(1);
  outer->addLayout(bottom);

  // Toggling the labels only redraws from the stored fit; the statistics do not depend on it.
  connect(labelsCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (columns) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TancovaForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  // Each refusal before holdcolumns() must go through here, since fresh is still owned by this
  // function and would otherwise leak.
  auto refuse = [&](const QString& text) {
    dialogs().error(text);
    freecolumns(fresh);
  };
  if (fresh->numcolumns < 3) return refuse(QStringLiteral("At least four columns required"));
  if (fresh->numcolumns % 2 != 0) return refuse(QStringLiteral("Even number of columns required"));
  std::vector<ancova::Group> fresh_groups;
  // Columns 0 and 1 form the first group, 2 and 3 the second, so six columns give three groups.
  for (int gi = 0; gi < fresh->numcolumns / 2; ++gi) {
    const Tcolumn& xc = *fresh->columnlist[static_cast<std::size_t>(2 * gi)];
    const Tcolumn& yc = *fresh->columnlist[static_cast<std::size_t>(2 * gi + 1)];
    if (xc.nall != yc.nall) return refuse(unequalspans(xc, yc));
    if (xc.nall < 3) return refuse(QStringLiteral("At least three points are required in each group"));
    // x and y meet by sheet row, also where their columns start on different rows.
    const twosamplepaired::Pairs p = twosamplepaired::pairbyrow(xc, yc);
    ancova::Group gr;
    gr.name = yc.name;
    gr.x = p.v1;
    gr.y = p.v2;
    // rows is read from 1 while attr is filled from 0: a pair in sheet row firstrow + 4 gets 4,
    // its index in rowsymbols and rownames.
    for (int j = 1; j <= p.N(); ++j) gr.attr.push_back(p.rows[static_cast<std::size_t>(j)] - fresh->firstrow);
    fresh_groups.push_back(std::move(gr));
  }
  // Hundreds of thousands of points to fit and draw: in a task beyond a few thousand, with the
  // report, table and graph; a refusal found there leaves the window as it was.
  std::size_t points = 0;
  // The arrays are 1-based, so each size counts the unused element 0 too: two groups of 2500 pairs
  // give 5002 and go to a task.
  for (const ancova::Group& g : fresh_groups) points += g.x.size();
  if (points <= 5000) {
    // Refused before the record is held, as a window that computes at once.
    ancova::Result check;
    std::string error;
    if (!ancova::compute(fresh_groups, check, error)) return refuse(QString::fromStdString(error));
  }
  auto data = std::make_shared<std::vector<ancova::Group>>(std::move(fresh_groups));
  // Symbols, names and the checkbox state are copied here so that the task touches neither the
  // widgets nor the column record.
  const QStringList symbols = fresh->rowsymbols, rownames = fresh->rownames;
  const bool labels = labelsCheck->isChecked();
  holdcolumns(fresh);
  const PreparedGraph plot = PaintBox1->prepare();
  auto table = std::make_shared<CellGrid>();
  QPointer<TancovaForm> self(this);
  // Read before show() below, so that a failed first run can hide the window again while one
  // already open stays.
  const bool opening = !isVisible();
  const bool started = atonceorintask(points <= 5000, [=](const std::function<bool(double)>& keepgoing) -> TaskRunner::Publisher {
    auto out = std::make_shared<ancova::Result>();
    std::string error;
    if (!ancova::compute(*data, *out, error))
      return [self, opening, message = QString::fromStdString(error)] {
        dialogs().error(message);
        if (!self) return;
        self->nothingshown();
        if (opening) self->hide();
      };
    // An empty publisher ends a stopped run without changing what the window shows.
    if (!keepgoing(0.2)) return {};
    const QString report = QString::fromStdString(ancova::report(*out));
    ancova::fillgroups(*table, *data, *out);
    if (!keepgoing(0.3)) return {};
    ancova::ancovaplot(plot.graph(), *data, *out, symbols, rownames, labels);
    if (!keepgoing(0.6)) return {};
    plot.draw();
    if (!keepgoing(1)) return {};
    return [=] {
      if (!self) return;
      // Data and fit are replaced together, since columnsplot() indexes res by group; moving them
      // is fine as report, table and plot are already made.
      self->groups = std::move(*data);
      self->res = std::move(*out);
      self->ancova_HTMLText->setReport(report);
      self->Grid1->take(*table);
      self->PaintBox1->take(plot);
    };
  });
  if (started) show();
}

void TancovaForm::columnsplot()
{
  // No columns are held before the first successful read, so there is nothing to draw.
  if (!columns) return;
  std::size_t points = 0;
  for (const ancova::Group& g : groups) points += g.x.size();
  if (points > 5000) {
    // The task draws from its own copies, so a later execute() can replace groups and res
    // meanwhile.
    auto data = std::make_shared<const std::vector<ancova::Group>>(groups);
    auto fit = std::make_shared<const ancova::Result>(res);
    const QStringList symbols = columns->rowsymbols, rownames = columns->rownames;
    const bool labels = labelsCheck->isChecked();
    drawintask(PaintBox1, [=](grcontextP grc) { ancova::ancovaplot(grc, *data, *fit, symbols, rownames, labels); });
    return;
  }
  ancova::ancovaplot(PaintBox1->graph(), groups, res, columns->rowsymbols, columns->rownames, labelsCheck->isChecked());
  PaintBox1->redraw();
}
