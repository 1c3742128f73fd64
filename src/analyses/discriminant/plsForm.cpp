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

  connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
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
  for (QRadioButton* r : {block1Radio, block2Radio})
    connect(r, &QRadioButton::toggled, this, [plot2](bool on) {
      if (on) plot2();
    });
  resize(760, 540);
}

void TplsForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  const std::optional<QString> answer =
      dialogs().input(QStringLiteral("Partial Least Squares"), QStringLiteral("Variables in first block:"), QString());
  int n1 = 0;
  if (!answer || answer->isEmpty() || !strtoint(*answer, n1)) return;
  const QString error = pls::refusal(*fresh, n1);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return;
  }
  // After a refusal, Cancel or a failure the results shown still belong to the record held, so
  // the options go on redrawing them.
  if (compute(std::exchange(fresh.arr, nullptr), n1)) show();
}

bool TplsForm::compute(TmyarrayP read, int n1)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return false;
  const int blocksize = read ? n1 : p1;
  if (blocksize < 1) return false;
  int nperm = 0;
  if (!strtoint(permutEdit->text(), nperm)) return false;
  const bool correlation = matrixCombo->currentIndex() == 1;
  // Thousands of permutations of thousands of rows take long: the analysis runs in a task on a
  // copy, and the window shows what it showed until the results arrive.
  auto copy = std::make_shared<const Tmyarray>(*sel);
  const bool newselection = read != nullptr;
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TplsForm> self(this);
  return runtask([self, copy, blocksize, correlation, nperm, newselection](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<pls::Result>();
    QString error;
    const bool ok = pls::compute(*copy, blocksize, correlation, nperm, *fresh, error, context.keepgoing());
    if (context.cancelled()) return {};
    if (!ok) return error.isEmpty() ? TaskRunner::Publisher() : context.refuse(error);
    return [self, fresh, blocksize, newselection, copy] {
      if (!self) return;
      self->res = std::move(*fresh);
      self->p1 = blocksize;
      self->havecomputed = true;
      if (newselection) {
        // The axis lists follow a new selection.
        const int naxes = std::min(std::min(blocksize, copy->numcolumns - blocksize), 6);
        self->filling = true;
        for (QComboBox* c : {self->xaxisCombo, self->yaxisCombo, self->axisCombo}) c->clear();
        for (int i = 1; i <= naxes; ++i) {
          self->xaxisCombo->addItem(QStringLiteral("Axis %1").arg(i));
          self->yaxisCombo->addItem(QStringLiteral("Axis %1").arg(i));
          self->axisCombo->addItem(QString::number(i));
        }
        for (QComboBox* c : {self->xaxisCombo, self->yaxisCombo, self->axisCombo}) c->setCurrentIndex(0);
        self->filling = false;
      }
      const pls::Result& r = self->res;
      pls::fillsummary(self->summaryGrid->grid(), r);
      self->sqcovarLabel->setText(QString::fromStdString(formatresult(r.sqcovar, 5)));
      self->columnsplot();
      self->columnsplot2();
      pls::fillscores(self->Grid1->grid(), r, *self->arr);
      pls::filloadings(self->Grid2->grid(), r, *self->arr);
    };
  });
}

void TplsForm::columnsplot()
{
  if (!havecomputed || xaxisCombo->currentIndex() < 0 || yaxisCombo->currentIndex() < 0) return;
  // Lists of more axes than the results hold draw nothing.
  if (std::max(xaxisCombo->currentIndex(), yaxisCombo->currentIndex()) >= res.pmin) return;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  ordination::ScatterOverlays o;
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.spantree = mstCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  pls::scatterplot(grc, res, *arr, xaxisCombo->currentIndex() + 1, xblockCombo->currentIndex() + 1,
                   yaxisCombo->currentIndex() + 1, yblockCombo->currentIndex() + 1, o);
  PaintBox1->redraw();
}

void TplsForm::columnsplot2()
{
  if (!havecomputed || axisCombo->currentIndex() < 0 || axisCombo->currentIndex() >= res.pmin) return;
  grcontextP grc = PaintBox2->graph();
  grclear(grc);
  pls::loadingsplot(grc, res, *arr, block1Radio->isChecked() ? 1 : 2, axisCombo->currentIndex() + 1);
  PaintBox2->redraw();
}
