/*
 * Collects the options of a partial least squares analysis, runs it in the background and shows
 * tables and plots of the outcome. A new selection and a recomputation go through the same
 * compute(), which reads the widgets first, lets the task work on copies and separate grids and
 * graphs, and hands everything to the window in one publisher. The selection, its results and the
 * block size are replaced together there, so they always belong to each other. Changing a plot
 * option later only redraws from what is held, without a new analysis.
 */
#include "analyses/discriminant/plsForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "graphics/grcontext.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TplsForm::TplsForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Two-block Partial Least Squares"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = addtabs(outer, "TabControl1");

  // Summary.
  auto* summary = new QWidget(TabControl1);
  auto* srow = new QHBoxLayout(summary);
  summaryGrid = named(new ResultGrid(summary), "summaryGrid");
  srow->addWidget(summaryGrid, 1);
  auto* sside = new QVBoxLayout;
  srow->addLayout(sside);
  sside->addWidget(new QLabel(QStringLiteral("Squared covar %:"), summary));
  sqcovarLabel = named(new QLabel(summary), "sqcovarLabel");
  sside->addWidget(sqcovarLabel);
  sside->addWidget(new QLabel(QStringLiteral("Matrix"), summary));
  matrixCombo = named(new QComboBox(summary), "matrixCombo");
  matrixCombo->addItems({QStringLiteral("Variance-covariance"), QStringLiteral("Correlation")});
  sside->addWidget(matrixCombo);
  sside->addWidget(new QLabel(QStringLiteral("Permutation N:"), summary));
  permutEdit = named(new QLineEdit(QStringLiteral("99"), summary), "permutEdit");
  sside->addWidget(permutEdit);
  recomputeButton = named(new QPushButton(QStringLiteral("Recompute"), summary), "recomputeButton");
  sside->addWidget(recomputeButton);
  sside->addStretch(1);
  TabControl1->addTab(summary, QStringLiteral("Summary"));

  // Scatter plot.
  {
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("X axis:")));
    xaxisCombo = named(new QComboBox, "xaxisCombo");
    side->addWidget(xaxisCombo);
    xblockCombo = named(new QComboBox, "xblockCombo");
    side->addWidget(xblockCombo);
    side->addWidget(new QLabel(QStringLiteral("Y axis:")));
    yaxisCombo = named(new QComboBox, "yaxisCombo");
    side->addWidget(yaxisCombo);
    yblockCombo = named(new QComboBox, "yblockCombo");
    side->addWidget(yblockCombo);
    for (QComboBox* c : {xblockCombo, yblockCombo}) c->addItems({QStringLiteral("Block 1"), QStringLiteral("Block 2")});
    // The plot starts with block 1 against block 2. This is set before the signals are connected,
    // so it triggers no drawing.
    yblockCombo->setCurrentIndex(1);
    ellipseCheck = named(new QCheckBox(QStringLiteral("95% ellipses")), "ellipseCheck");
    convexCheck = named(new QCheckBox(QStringLiteral("Convex hulls")), "convexCheck");
    mstCheck = named(new QCheckBox(QStringLiteral("Min. spanning tree")), "mstCheck");
    labelsCheck = named(new QCheckBox(QStringLiteral("Row labels")), "labelsCheck");
    biplotCheck = named(new QCheckBox(QStringLiteral("Biplot")), "biplotCheck");
    biplotCheck->setEnabled(false);
    for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck}) side->addWidget(c);
    auto* graphset = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
    side->addWidget(graphset);
    side->addStretch(1);
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Scatter plot"), "PaintBox1", QSize(381, 346), side);
    connect(graphset, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  }
  // PaintBox1 exists only once addgraphpage has returned.
  PaintBox1->graph()->axes = true;

  Grid1 = named(new ResultGrid(TabControl1), "Grid1");
  TabControl1->addTab(Grid1, QStringLiteral("Scores"));

  // Loadings plot.
  {
    auto* side = new QVBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("Block"));
    auto* bl = new QHBoxLayout(box);
    block1Radio = named(new QRadioButton(QStringLiteral("1"), box), "block1Radio");
    block2Radio = named(new QRadioButton(QStringLiteral("2"), box), "block2Radio");
    block1Radio->setChecked(true);
    bl->addWidget(block1Radio);
    bl->addWidget(block2Radio);
    side->addWidget(box);
    side->addWidget(new QLabel(QStringLiteral("Axis:")));
    axisCombo = named(new QComboBox, "axisCombo");
    side->addWidget(axisCombo);
    auto* graphset = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton2");
    side->addWidget(graphset);
    side->addStretch(1);
    PaintBox2 = addgraphpage(TabControl1, QStringLiteral("Loadings plot"), "PaintBox2", QSize(381, 346), side);
    connect(graphset, &QPushButton::clicked, this, [this] { graphsettings(PaintBox2); });
  }
  PaintBox2->graph()->axes = true;
  PaintBox2->graph()->centerAx = true;

  Grid2 = named(new ResultGrid(TabControl1), "Grid2");
  TabControl1->addTab(Grid2, QStringLiteral("Loadings"));

  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/pls.htm"));
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);

  // Without a sheet in the argument, compute() runs again on the selection held, with its block
  // size.
  connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
  // Clearing and refilling the axis lists emits index changes as well; filling keeps those from
  // drawing half-built choices.
  auto plot1 = [this] {
    if (!filling) columnsplot();
  };
  for (QComboBox* c : {xaxisCombo, xblockCombo, yaxisCombo, yblockCombo})
    connect(c, &QComboBox::currentIndexChanged, this, plot1);
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, biplotCheck})
    connect(c, &QCheckBox::toggled, this, plot1);
  auto plot2 = [this] {
    if (!filling) columnsplot2();
  };
  connect(axisCombo, &QComboBox::currentIndexChanged, this, plot2);
  // Switching blocks toggles both buttons, one off and one on. Reacting only to the one switched
  // on draws the plot once.
  for (QRadioButton* r : {block1Radio, block2Radio})
    connect(r, &QRadioButton::toggled, this, [plot2](bool on) {
      if (on) plot2();
    });
  resize(760, 540);
}

void TplsForm::execute()
{
  if (computing() || !mainForm) return;
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("Partial Least Squares"), QStringLiteral("Variables in first block:"), QString());
  int n1 = 0;
  // Cancel, an empty answer and text that is not a whole number all end here without a message.
  // The size itself is not checked against the selection yet: the task does that with
  // pls::refusal.
  if (!answer || answer->isEmpty() || !strtoint(*answer, n1)) return;
  // After a refusal, Cancel or a failure the results shown still belong to the record held, so
  // the options go on redrawing them.
  compute(Fresh{mainForm->sheetcopy(), mainForm->selection()}, n1);
}

bool TplsForm::compute(const Fresh& read, int n1)
{
  if (computing()) return false;
  // The sheet pointer tells the two uses apart: set for a new selection, null for Recompute, where
  // n1 is ignored.
  const bool newselection = read.sheet != nullptr;
  // A shared reference, so the task keeps its selection even if the window takes another or is
  // closed.
  const std::shared_ptr<const Tmyarray> held = newselection ? nullptr : data;
  if (!newselection && !held) return false;
  const int blocksize = newselection ? n1 : p1;
  if (!newselection && blocksize < 1) return false;
  int nperm = 0;
  // Text that is not a whole number stops the start. A negative count passes, and pls::compute
  // takes it as 0, which leaves out the p values.
  if (!strtoint(permutEdit->text(), nperm)) return false;
  const bool correlation = matrixCombo->currentIndex() == 1;
  // Reading a selection of millions of cells, thousands of permutations of thousands of rows,
  // and the tables and graphs of as many rows take long: all of it runs in a task, with the
  // options shown now (a new selection starts its axis lists at the first axis), and the window
  // shows what it showed until the results arrive. The selection is read there from a copy of
  // the sheet, which shares the cells, and refused there; a window opened by a refused one goes
  // again.
  const bool opening = newselection && !isVisible();
  // Whether the window was hidden had to be noted before this call makes it visible.
  if (newselection) show();
  // Widgets may only be used on the GUI thread, so every option is copied before the task starts.
  // An empty list gives -1, which later means that the plot is not drawn.
  const int xaxis = newselection ? 0 : xaxisCombo->currentIndex(), yaxis = newselection ? 0 : yaxisCombo->currentIndex();
  const int axis = newselection ? 0 : axisCombo->currentIndex();
  const int xblock = xblockCombo->currentIndex() + 1, yblock = yblockCombo->currentIndex() + 1;
  const int block = block1Radio->isChecked() ? 1 : 2;
  const ordination::ScatterOverlays o = scatteroverlays();
  // The task draws into these prepared graphs and the grids below, not into those on the screen,
  // so a run that fails halfway leaves the window unchanged.
  const PreparedGraph plot1 = PaintBox1->prepare(), plot2 = PaintBox2->prepare();
  auto summary = std::make_shared<CellGrid>(), scores = std::make_shared<CellGrid>(),
       loadings = std::make_shared<CellGrid>();
  QPointer<TplsForm> self(this);
  const bool started = runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    std::shared_ptr<const Tmyarray> sel = held;
    if (!sel) {
      SelectedArray fresh;
      if (!fresh.read(*read.sheet, read.selection)) return {};
      const QString refused = pls::refusal(*fresh, blocksize);
      if (!refused.isEmpty()) return context.refuse(refused);
      // Moved into a shared constant object: the task computes from it, and the publisher passes
      // the same one to the window without copying the cells.
      sel = std::make_shared<const Tmyarray>(std::move(*fresh));
    }
    auto r = std::make_shared<pls::Result>();
    QString error;
    const bool ok = pls::compute(*sel, blocksize, correlation, nperm, *r, error, context.keepgoing());
    // Asked before ok, because a cancelled analysis also returns false.
    if (context.cancelled()) return {};
    // An empty error means there is nothing to add, so the task ends without a message of its own.
    if (!ok) return error.isEmpty() ? TaskRunner::Publisher() : context.refuse(error);
    const std::shared_ptr<const pls::Result> result = r;
    pls::fillsummary(*summary, *result);
    const QString sqcovar = QString::fromStdString(formatresult(result->sqcovar, 5));
    // Lists of more axes than the results hold draw nothing.
    const bool scatter = xaxis >= 0 && yaxis >= 0 && std::max(xaxis, yaxis) < result->pmin;
    if (scatter) {
      grclear(plot1.graph());
      pls::scatterplot(plot1.graph(), *result, *sel, xaxis + 1, xblock, yaxis + 1, yblock, o);
      if (!plot1.draw()) return {};
    }
    // Indices count from 0 here and axes from 1, so with pmin = 2 the indices 0 and 1 are drawn,
    // and index 2 is not.
    const bool bars = axis >= 0 && axis < result->pmin;
    if (bars) {
      grclear(plot2.graph());
      pls::loadingsplot(plot2.graph(), *result, *sel, block, axis + 1);
      if (!plot2.draw()) return {};
    }
    pls::fillscores(*scores, result, *sel);
    pls::filloadings(*loadings, *result, *sel);
    if (context.cancelled()) return {};
    // There are as many axes as the smaller block has variables, but the lists offer six at most:
    // blocks of 4 and 9 give 4, blocks of 10 and 12 give 6.
    const int naxes = std::min(std::min(blocksize, sel->numcolumns - blocksize), 6);
    // From here on the widgets are touched again. The window may have gone while the task ran, so
    // self is checked first.
    return [=] {
      if (!self) return;
      // Replaced as a set, since the plots combine the results with the names and groups of the
      // selection.
      self->data = sel;
      self->res = result;
      self->p1 = blocksize;
      self->havecomputed = true;
      if (newselection) {
        // The axis lists follow a new selection.
        self->filling = true;
        for (QComboBox* c : {self->xaxisCombo, self->yaxisCombo, self->axisCombo}) c->clear();
        for (int i = 1; i <= naxes; ++i) {
          self->xaxisCombo->addItem(QStringLiteral("Axis %1").arg(i));
          self->yaxisCombo->addItem(QStringLiteral("Axis %1").arg(i));
          self->axisCombo->addItem(QString::number(i));
        }
        // Matches the graphs drawn in the task, which used the first axis for a new selection. No
        // redraw is needed, so filling is still on.
        for (QComboBox* c : {self->xaxisCombo, self->yaxisCombo, self->axisCombo}) c->setCurrentIndex(0);
        self->filling = false;
      }
      self->summaryGrid->take(*summary);
      self->sqcovarLabel->setText(sqcovar);
      // A plot that was not drawn is not taken either, and the graph on the screen stays.
      if (scatter) self->PaintBox1->take(plot1);
      if (bars) self->PaintBox2->take(plot2);
      self->Grid1->take(*scores);
      self->Grid2->take(*loadings);
    };
  });
  // Only a window opened by this very call may be hidden again; one that was already visible keeps
  // showing its earlier results.
  if (started && opening)
    hidewhenrefused([this] { return havecomputed; });
  return started;
}

ordination::ScatterOverlays TplsForm::scatteroverlays() const
{
  ordination::ScatterOverlays o;
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.spantree = mstCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  return o;
}

void TplsForm::columnsplot()
{
  // An index of -1 means that the list is empty, as it is before the first results arrive.
  if (!havecomputed || xaxisCombo->currentIndex() < 0 || yaxisCombo->currentIndex() < 0) return;
  // Lists of more axes than the results hold draw nothing.
  if (std::max(xaxisCombo->currentIndex(), yaxisCombo->currentIndex()) >= res->pmin) return;
  const int a = xaxisCombo->currentIndex() + 1, ba = xblockCombo->currentIndex() + 1;
  const int c = yaxisCombo->currentIndex() + 1, bc = yblockCombo->currentIndex() + 1;
  const ordination::ScatterOverlays o = scatteroverlays();
  // Holds the results and the selection by shared pointer and the options by value. A drawing task
  // can thus finish with a matching set even if a recomputation replaces res and data meanwhile.
  const auto build = [r = res, sel = data, a, ba, c, bc, o](grcontextP grc) {
    grclear(grc);
    pls::scatterplot(grc, *r, *sel, a, ba, c, bc, o);
  };
  // The scores of many rows are drawn anew in a task.
  if (res->M > 5000) {
    drawintask(PaintBox1, build);
    return;
  }
  // Few enough rows to draw at once, with the same function that the task would use.
  build(PaintBox1->graph());
  PaintBox1->redraw();
}

// Drawn directly whatever the number of rows, because the bars count the variables of one block
// and no scores are worked out.
void TplsForm::columnsplot2()
{
  if (!havecomputed || axisCombo->currentIndex() < 0 || axisCombo->currentIndex() >= res->pmin) return;
  grcontextP grc = PaintBox2->graph();
  grclear(grc);
  pls::loadingsplot(grc, *res, *data, block1Radio->isChecked() ? 1 : 2, axisCombo->currentIndex() + 1);
  PaintBox2->redraw();
}
