/*
 * Runs a correspondence analysis of the selected table in a background task and shows its summary,
 * joint scatter plot and score tables. The task works on a copied sheet and on option values read
 * beforehand, fills detached grids and a prepared graph, and returns a closure that hands them all
 * to the window together. Afterwards the stored result and names serve every redraw: changing
 * axes, checks or scaling replots without decomposing again. A flag marks that results exist, and
 * the redrawing methods do nothing until it is set.
 */
#include "analyses/ordination/caForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <QPointer>
#include <memory>
#include <utility>

#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "graphics/grseries.h"
#include "numerics/hooks.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"

namespace {
// Alpha is the top byte and blue the lowest. Black is used for the row labels, blue for the column
// points and their labels.
constexpr TAlphaColor black = 0xFF000000u, blue = 0xFF0000FFu;
}

TcorrespondForm::TcorrespondForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Correspondence analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  summaryGrid = named(new ResultGrid(PageControl1), "summaryGrid");
  PageControl1->addTab(summaryGrid, QStringLiteral("Summary"));

  auto* page = new QWidget(PageControl1);
  auto* prow = new QHBoxLayout(page);
  PaintBox1 = named(new GraphView(page), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  prow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  prow->addLayout(side);
  auto combo = [&](const char* name, const char* caption) {
    side->addWidget(new QLabel(QString::fromLatin1(caption), page));
    auto* c = named(new QComboBox(page), name);
    side->addWidget(c);
    return c;
  };
  pc1Combo = combo("pc1Combo", "X axis:");
  pc2Combo = combo("pc2Combo", "Y axis:");
  scaleCombo = combo("scaleCombo", "Biplot scaling:");
  scaleCombo->addItems({QStringLiteral("Row principal"), QStringLiteral("Column principal")});
  scaleCombo->setCurrentIndex(0);
  rowsCheck = named(new QCheckBox(QStringLiteral("Plot rows"), page), "rowsCheck");
  columnsCheck = named(new QCheckBox(QStringLiteral("Plot columns"), page), "columnsCheck");
  rowsCheck->setChecked(true);
  columnsCheck->setChecked(true);
  side->addWidget(rowsCheck);
  side->addWidget(columnsCheck);
  addoverlaychecks(page, side);
  // This plot has no spanning tree, and its overlays concern the rows only.
  mstCheck->hide();
  labelsCheck->setText(QStringLiteral("Labels"));
  labelsCheck->setChecked(true);
  convexCheck->setText(QStringLiteral("Convex hulls (rows)"));
  ellipseCheck->setText(QStringLiteral("95% ellipses (rows)"));
  // Removing and adding again moves each box to the end of the column, so they end up in the order
  // of this list, below the plot's own checks.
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
  // The scatter plot is the page shown first, although the summary is the first tab.
  PageControl1->setCurrentWidget(page);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  // The standard buttons are added in two calls so that the busy indicator sits between them and
  // the help button.
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstandardbuttons(bottom, HelpBtn, QStringLiteral("qarnhelp/correspondence.htm"));
  bottom->addStretch();
  addstartbutton(closeButton);

  grcontextP g = PaintBox1->graph();
  g->axes = true;
  g->centerAx = true;
  g->frame = false;

  // Filling the axis combos changes their index and would trigger a redraw for each change; the
  // flag holds these back.
  auto redraw = [this] {
    if (!filling) columnsplot();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* c : {rowsCheck, columnsCheck, labelsCheck, grouplabelsCheck, convexCheck, ellipseCheck})
    connect(c, &QCheckBox::toggled, this, redraw);
  // Scaling changes the scores themselves, so the tables are refilled as well. The axis and
  // overlay controls affect the plot only.
  connect(scaleCombo, &QComboBox::currentIndexChanged, this, [this] {
    columnsplot();
    fillgrid();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  resize(760, 540);
}

// Everything the task needs from the widgets is read here, before it starts; the task body touches
// no control of the window. Changes made to the options while it runs are therefore not part of
// its results.
void TcorrespondForm::execute()
{
  if (computing() || !mainForm) return;
  // A table of thousands of rows and columns takes long to read, to decompose, to draw and to
  // write out: all of it is done in a task, on a copy of the sheet, and the window shows what it
  // showed until the results arrive. A refused table leaves it as it was (a window opened by it
  // goes again).
  const std::shared_ptr<const DataSheet> sheet = mainForm->sheetcopy();
  const SheetSelection selection = mainForm->selection();
  const bool colprincipal = scaleCombo->currentIndex() == 1;
  const ordination::ScatterOverlays o = overlays();
  const bool rows = rowsCheck->isChecked(), cols = columnsCheck->isChecked();
  const PreparedGraph plot = PaintBox1->prepare();
  auto summary = std::make_shared<CellGrid>(), rowscores = std::make_shared<CellGrid>(),
       colscores = std::make_shared<CellGrid>();
  // Must be read before show() below makes the window visible.
  const bool opening = !isVisible();
  // The window may be destroyed while the task runs; the guarded pointer then turns null, and the
  // closures test it before use.
  QPointer<TcorrespondForm> self(this);
  const bool started = runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    SelectedArray fresh;
    if (!getarray(*sheet, selection, fresh.arr, false)) return {};
    // A 3 x 3 table gives min(3, 3) - 1 = 2 axes, the fewest that can fill both plot directions.
    if (fresh->numrows < 3 || fresh->numcolumns < 3) return context.refuse(QStringLiteral("At least 3 rows and 3 columns required"));
    // Has to precede the computation, which expects no missing cells: prepare fills them with
    // column means after its checks.
    if (!ca::prepare(*fresh) || !context.step(0, 1)) return {};
    const int M = fresh->numrows, N = fresh->numcolumns;
    // The table is decomposed in its own memory; the names and groups are kept for the tables and
    // the plot.
    TarrayDD x = std::move(fresh->arr);
    // A moved-from container is valid but unspecified, so it is emptied explicitly before the rest
    // of the selection is kept.
    fresh->arr.clear();
    auto names = std::make_shared<Tmyarray>(std::move(*fresh));
    auto result = std::make_shared<ca::Result>();
    const ca::Outcome outcome = ca::compute(std::move(x), M, N, *result, context.keepgoing());
    if (context.cancelled() || outcome == ca::Outcome::Stopped) return {};
    // A table that was refused or failed has said why.
    if (outcome == ca::Outcome::Refused || outcome == ca::Outcome::Failed) return {};
    // A table without inertia leaves the window open with nothing new in it.
    if (outcome == ca::Outcome::ZeroInertia)
      return [self] {
        if (self) self->nothingshown();
      };
    ca::fillsummary(*summary, *result);
    if (context.cancelled()) return {};
    // The second axis is 2 when there are two or more, otherwise 1: naxes 0 gives 1, 1 gives 1, 5
    // gives 2. With one axis it is plotted against itself; with none, scatter leaves the plot
    // empty.
    scatter(plot.graph(), *result, *names, 1, std::min(2, std::max(result->naxes, 1)), colprincipal, rows, cols, o);
    plot.draw();
    if (context.cancelled()) return {};
    // fillscores passes 0 as its share of work, so the argument is dropped and only cancellation
    // is asked for.
    const auto going = [&context](double) { return !context.cancelled(); };
    if (!ca::fillscores(*rowscores, result, *names, true, colprincipal, going) ||
        !ca::fillscores(*colscores, result, *names, false, colprincipal, going) || context.cancelled())
      return {};
    // The result is stored before fillcombos, which reads its axis count. Moving the names out is
    // possible because the score grids hold their own copies of the name lists and share the
    // result.
    return [=] {
      if (!self) return;
      self->res = result;
      self->shown = std::move(*names);
      self->havecomputed = true;
      self->summaryGrid->take(*summary);
      self->fillcombos();
      self->PaintBox1->take(plot);
      self->Grid1->take(*rowscores);
      self->Grid2->take(*colscores);
    };
  });
  if (!started) return;
  // A window opened by a table that is refused goes again; one that shows results stays as it was.
  if (opening)
    hidewhenrefused([this] { return havecomputed; });
  show();
}

// The flag must be cleared again at the end, or later axis choices would no longer redraw the
// plot.
void TcorrespondForm::fillcombos()
{
  filling = true;
  ordination::fillaxiscombos(pc1Combo, pc2Combo, QStringLiteral("Axis"), res->naxes);
  filling = false;
}

// Refills both tables from the stored result in the current scaling. No cancellation callback is
// passed, so fillscores cannot stop early and its return value is not needed.
void TcorrespondForm::fillgrid()
{
  if (!havecomputed) return;
  const bool colprincipal = scaleCombo->currentIndex() == 1;
  ca::fillscores(Grid1->grid(), res, shown, true, colprincipal);
  ca::fillscores(Grid2->grid(), res, shown, false, colprincipal);
}

// Being static, it draws only from its arguments: the task can use it on a prepared graph before
// the window owns any result, and columnsplot on the visible one. Both axes should lie within
// 1..naxes, where the singular value is not negligible and standard scores are finite.
void TcorrespondForm::scatter(grcontextP grc, const ca::Result& res, const Tmyarray& shown, int a, int b, bool colprincipal,
                              bool rows, bool cols, const ordination::ScatterOverlays& o)
{
  grclear(grc);
  // Without an axis that carries inertia there is nothing to place: the plot stays empty.
  if (res.naxes == 0) return;
  grc->xlabeltext = QStringLiteral("Axis %1").arg(a);
  grc->ylabeltext = QStringLiteral("Axis %1").arg(b);
  TarrayD x = newvector(res.M), y = newvector(res.M);
  // Computed even when the rows are not plotted, because the group overlays below take the same
  // coordinates.
  for (int i = 1; i <= res.M; ++i) {
    x[i] = ca::rowscore(res, i, a, colprincipal);
    y[i] = ca::rowscore(res, i, b, colprincipal);
  }
  if (rows) {
    ordination::scattermarkers(grc, x, y, shown);
    graddlabels(grc, x, y, black, shown.rownames, o.labels, false);
  }
  ordination::scattergroups(grc, x, y, res.M, shown, o, ordination::OverlayOrder::HullsEllipsesTreeLabels);
  if (cols) {
    TarrayD cx = newvector(res.N), cy = newvector(res.N);
    for (int j = 1; j <= res.N; ++j) {
      cx[j] = ca::colscore(res, j, a, colprincipal);
      cy[j] = ca::colscore(res, j, b, colprincipal);
    }
    grdotpairs(grc, cx, cy, blue, false);
    graddlabelsfrom(grc, cx, cy, blue, shown.colnames, 0, o.labels, false);
  }
  // Scaling comes last, once the rows, overlays and columns have all been added.
  grautoscale(grc, true, true);
}

void TcorrespondForm::columnsplot()
{
  if (!havecomputed) return;
  // An empty combo reports index -1, which is raised to 0 and so means axis 1; index 1 means axis
  // 2.
  const int a = std::max(pc1Combo->currentIndex(), 0) + 1, b = std::max(pc2Combo->currentIndex(), 0) + 1;
  scatter(PaintBox1->graph(), *res, shown, a, b, scaleCombo->currentIndex() == 1, rowsCheck->isChecked(),
          columnsCheck->isChecked(), overlays());
  PaintBox1->redraw();
}
