#include "analyses/ordination/dcaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <QPointer>
#include <algorithm>
#include <memory>
#include <utility>

#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/heap.h"

namespace {
constexpr TAlphaColor black = 0xFF000000u, blue = 0xFF0000FFu;
}

TdetrendForm::TdetrendForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Detrended correspondence analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* page = new QWidget(PageControl1);
  auto* prow = new QHBoxLayout(page);
  PaintBox1 = named(new GraphView(page), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  prow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  prow->addLayout(side);
  detrendCheck = named(new QCheckBox(QStringLiteral("Detrending"), page), "detrendCheck");
  detrendCheck->setChecked(true);
  side->addWidget(detrendCheck);
  auto* segrow = new QHBoxLayout;
  Label1 = named(new QLabel(QStringLiteral("Segments"), page), "Label1");
  MKSpin = named(new QSpinBox(page), "MKSpin");
  MKSpin->setRange(2, 99);
  MKSpin->setValue(26);
  segrow->addWidget(Label1);
  segrow->addWidget(MKSpin);
  side->addLayout(segrow);
  auto* eigs = new QGridLayout;
  eigs->addWidget(new QLabel(QStringLiteral("Axis"), page), 0, 0);
  eigs->addWidget(new QLabel(QStringLiteral("Eigenvalue"), page), 0, 1);
  QLabel** labels[4] = {&e1Label, &e2Label, &e3Label, &e4Label};
  for (int k = 0; k < 4; ++k) {
    eigs->addWidget(new QLabel(QString::number(k + 1), page), k + 1, 0);
    *labels[k] = new QLabel(page);
    (*labels[k])->setObjectName(QStringLiteral("e%1Label").arg(k + 1));
    eigs->addWidget(*labels[k], k + 1, 1);
  }
  side->addLayout(eigs);
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), page), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  axisCheck = check("axisCheck", "Axes 2+3", false);
  rowsCheck = check("rowsCheck", "Plot rows", true);
  columnsCheck = check("columnsCheck", "Plot columns", true);
  addoverlaychecks(page, side);
  // This plot has no spanning tree, and its overlays concern the rows only.
  mstCheck->hide();
  labelsCheck->setText(QStringLiteral("Labels"));
  labelsCheck->setChecked(true);
  convexCheck->setText(QStringLiteral("Convex hulls (rows)"));
  ellipseCheck->setText(QStringLiteral("95% ellipses (rows)"));
  for (QCheckBox* c : {labelsCheck, grouplabelsCheck, convexCheck, ellipseCheck}) {
    side->removeWidget(c);
    side->addWidget(c);
  }
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), page), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PageControl1->addTab(page, QStringLiteral("Scatter plot"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Row scores"));
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  PageControl1->addTab(Grid2, QStringLiteral("Column scores"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstandardbuttons(bottom, HelpBtn, QStringLiteral("qarnhelp/dca.htm"));
  bottom->addStretch();
  addstartbutton(closeButton);

  PaintBox1->graph()->axes = true;

  auto redraw = [this] {
    if (havecomputed) columnsplot();
  };
  for (QCheckBox* c : {axisCheck, rowsCheck, columnsCheck, labelsCheck, grouplabelsCheck, convexCheck, ellipseCheck})
    connect(c, &QCheckBox::toggled, this, redraw);
  connect(detrendCheck, &QCheckBox::toggled, this, [this] { optionschanged(); });
  connect(MKSpin, &QSpinBox::valueChanged, this, [this] { optionschanged(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  // The segments count belongs to detrending, also when the settings went back after Cancel; a
  // selection whose table did not fit hides the window it opened.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    enablesegments();
    if (hideonfailure && !taskrunner()->shown() && !taskrunner()->stopped()) hide();
  });
  resize(760, 560);
}

void TdetrendForm::optionschanged()
{
  enablesegments();
  // Options recompute only the selection whose results are on display.
  if (havecomputed && arr) compute();
}

void TdetrendForm::enablesegments()
{
  const bool detrend = detrendCheck->isChecked();
  MKSpin->setEnabled(detrend);
  Label1->setEnabled(detrend);
}

void TdetrendForm::execute()
{
  if (computing() || !mainForm) return;
  // A selection of millions of cells takes long to read: the task reads it from a copy of the
  // sheet, which shares the cells, and refuses it there. Only a window this run opens goes again
  // when the selection is refused or its table does not fit; one that shows results stays as it
  // was.
  // The window is shown first, so that the plot is made in the task at the size it is shown.
  const bool opening = !isVisible();
  show();
  if (!start(nullptr, mainForm->sheetcopy(), mainForm->selection())) {
    if (opening) hide();
    return;
  }
  hideonfailure = opening;
}

bool TdetrendForm::compute()
{
  return arr && start(arr, nullptr, {});
}

bool TdetrendForm::start(const Tmyarray* held, std::shared_ptr<const DataSheet> sheet, const SheetSelection& selection)
{
  if (computing()) return false;
  // Thousands of rows and columns take long: the axes are extracted in a task, and the window
  // shows what it showed until the results arrive. The task reads the record held (neither changed
  // nor freed while a task runs: a new selection waits for it, a window being freed too) or the
  // one it reads itself, which the window holds once its results are shown.
  const bool detrend = detrendCheck->isChecked();
  const int spin = MKSpin->value();
  hideonfailure = false;
  // The plot and the score tables of thousands of rows are made in the task too.
  const Shown view{axisCheck->isChecked(), rowsCheck->isChecked(), columnsCheck->isChecked(), overlays()};
  const PreparedGraph plot = PaintBox1->prepare();
  auto rowgrid = std::make_shared<CellGrid>(), colgrid = std::make_shared<CellGrid>();
  const auto read = std::make_shared<SelectedArray>();
  QPointer<TdetrendForm> self(this);
  return runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    const Tmyarray* sel = held;
    if (!sel) {
      if (!read->read(*sheet, selection)) return {};
      fillmissingmeans(read->arr->arr);
      if (read->arr->numcolumns < 2 || read->arr->numrows < 4)
        return context.refuse(QStringLiteral("At least 4 rows and 2 coumns required"));
      sel = read->arr;
    }
    const int M = sel->numrows, N = sel->numcolumns;
    auto fresh = std::make_shared<const decorana::Result>(decorana::compute(sel->arr, M, N, detrend, spin, context.keepgoing()));
    // A table that did not fit computed nothing and has said so: what is on display stays.
    if (fresh->stopped || fresh->nospace || context.cancelled()) return {};
    // The condensed table and the working vectors have gone: their memory serves the plot.
    returnfreememory();
    // The record read is the window's with the results: their names, symbols and groups are read
    // from it, without a copy.
    scores(*rowgrid, sel->rownames, fresh, true);
    scores(*colgrid, sel->colnames, fresh, false);
    scatter(plot.graph(), *fresh, *sel, view);
    plot.draw();
    if (context.cancelled()) return {};
    return [=] {
      if (!self) return;
      if (read->arr) self->holdarray(std::exchange(read->arr, nullptr));
      self->res = fresh;
      self->havecomputed = true;
      QLabel* labels[4] = {self->e1Label, self->e2Label, self->e3Label, self->e4Label};
      const decorana::Result& r = *fresh;
      for (int k = 1; k <= 4; ++k)
        labels[k - 1]->setText(k <= r.naxes ? QString::fromStdString(formatresult(r.eig[k], 4)) : QString());
      self->Grid1->take(*rowgrid);
      self->Grid2->take(*colgrid);
      self->PaintBox1->take(plot);
      self->enablesegments();
    };
  });
}

void TdetrendForm::scores(CellGrid& grid, const QStringList& names, const std::shared_ptr<const decorana::Result>& res, bool rows)
{
  CellGridUpdate update(grid);
  const std::vector<bool>& has = rows ? res->hasrow : res->hascol;
  const int n = static_cast<int>(has.size()) - 1;
  grid.setSize(n + 1, 4);
  grid.clear();
  for (int k = 1; k <= 3; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  // The names and integer scores are read where they are held when a cell is shown: a text a
  // cell would be most of the memory of thousands of rows.
  const int naxes = std::min(res->naxes, 3);
  grid.setTexts(1, 0, n, 4, [names, res, rows, naxes](int i, int k, char) {
    const std::size_t at = static_cast<std::size_t>(i) + 1;
    if (k == 0) return names.value(i);
    if (k > naxes || !(rows ? res->hasrow : res->hascol)[at]) return QString();
    return QString::number((rows ? res->rowscore : res->colscore)[static_cast<std::size_t>(k)][at]);
  });
}

void TdetrendForm::fillgrid()
{
  if (!havecomputed || !arr) return;
  scores(Grid1->grid(), arr->rownames, res, true);
  scores(Grid2->grid(), arr->colnames, res, false);
}

void TdetrendForm::columnsplot()
{
  if (!havecomputed || !arr) return;
  scatter(PaintBox1->graph(), *res, *arr, {axisCheck->isChecked(), rowsCheck->isChecked(), columnsCheck->isChecked(), overlays()});
  PaintBox1->redraw();
}

void TdetrendForm::scatter(grcontextP grc, const decorana::Result& res, const Tmyarray& shown, const Shown& view)
{
  grclear(grc);
  grsetscale(grc);
  const bool second = view.second;
  const int a = second ? 2 : 1, b = second ? 3 : 2;
  grc->xlabeltext = QStringLiteral("Axis %1").arg(a);
  grc->ylabeltext = QStringLiteral("Axis %1").arg(b);
  // Only the axes that were extracted have scores to place.
  if (res.naxes < b) return;
  const ordination::ScatterOverlays& o = view.overlays;
  if (view.columns) {
    TarrayD x = newvector(0), y = newvector(0);
    QStringList names;
    for (std::size_t j = 1; j < res.hascol.size(); ++j) {
      if (!res.hascol[j]) continue;
      x.push_back(res.colscore[static_cast<std::size_t>(a)][j]);
      y.push_back(res.colscore[static_cast<std::size_t>(b)][j]);
      names << (static_cast<int>(j) - 1 < shown.colnames.size() ? shown.colnames[static_cast<int>(j) - 1] : QString());
    }
    grdotpairs(grc, x, y, blue, false);
    graddlabelsfrom(grc, x, y, blue, names, 0, o.labels, false);
  }
  const int rowsread = shown.numrows;
  const bool everyrow = static_cast<int>(res.hasrow.size()) - 1 == rowsread &&
                        std::all_of(res.hasrow.begin() + 1, res.hasrow.end(), [](bool has) { return has; }) &&
                        shown.rownames.size() >= rowsread && shown.rowsymbols.size() >= rowsread &&
                        static_cast<int>(shown.rowcolors.size()) > rowsread && static_cast<int>(shown.group1nums.size()) > rowsread;
  if (view.rows && everyrow) {
    // Every row was analysed: its names, symbols, colours and groups are read from the record as
    // they are, without a copy of them.
    const int M = shown.numrows;
    TarrayD x = newvector(M), y = newvector(M);
    for (int i = 1; i <= M; ++i) {
      x[i] = res.rowscore[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)];
      y[i] = res.rowscore[static_cast<std::size_t>(b)][static_cast<std::size_t>(i)];
    }
    ordination::scattermarkers(grc, x, y, shown);
    graddlabels(grc, x, y, black, shown.rownames, o.labels, false);
    ordination::scattergroups(grc, x, y, M, shown, o, ordination::OverlayOrder::EllipsesHullsLabelsTree);
  } else if (view.rows) {
    // The analysed rows with their own names, symbols, colours and groups.
    Tmyarray rows;
    TarrayD x = newvector(0), y = newvector(0);
    rows.rowcolors.push_back(shown.rowcolors.empty() ? TAlphaColor{} : shown.rowcolors[0]);
    rows.group1nums.push_back(0);
    rows.group1names = shown.group1names;
    rows.numgroups1 = shown.numgroups1;
    // The names stay with the graph's labels: reserved, as a grown list keeps up to twice them.
    const auto kept = static_cast<std::size_t>(std::count(res.hasrow.begin() + (res.hasrow.empty() ? 0 : 1), res.hasrow.end(), true));
    rows.rownames.reserve(static_cast<qsizetype>(kept));
    rows.rowsymbols.reserve(static_cast<qsizetype>(kept));
    for (auto* v : {&x, &y}) v->reserve(kept + 1);
    rows.rowcolors.reserve(kept + 1);
    rows.group1nums.reserve(kept + 1);
    for (std::size_t i = 1; i < res.hasrow.size(); ++i) {
      if (!res.hasrow[i]) continue;
      const int r = static_cast<int>(i);
      x.push_back(res.rowscore[static_cast<std::size_t>(a)][i]);
      y.push_back(res.rowscore[static_cast<std::size_t>(b)][i]);
      rows.rownames << (r - 1 < shown.rownames.size() ? shown.rownames[r - 1] : QString());
      rows.rowsymbols << (r - 1 < shown.rowsymbols.size() ? shown.rowsymbols[r - 1] : QString());
      rows.rowcolors.push_back(i < shown.rowcolors.size() ? shown.rowcolors[i] : TAlphaColor{});
      rows.group1nums.push_back(i < shown.group1nums.size() ? shown.group1nums[i] : 1);
    }
    const int M = static_cast<int>(x.size()) - 1;
    ordination::scattermarkers(grc, x, y, rows);
    graddlabels(grc, x, y, black, rows.rownames, o.labels, false);
    ordination::scattergroups(grc, x, y, M, rows, o, ordination::OverlayOrder::EllipsesHullsLabelsTree);
  }
  grautoscale(grc, true, true);
}
