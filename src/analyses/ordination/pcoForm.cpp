/*
 * Builds a window with a summary, a scatter plot and a table of scores, and fills them from a
 * principal coordinates computation in a background task. execute takes a selection and calls
 * recompute, which copies the rows and settings for the task; the results come back through
 * publish, which replaces res and shownrows. The plot and the scores are redrawn from those two
 * when their own controls change, without a new computation. A changed measure or exponent has no
 * effect until recompute runs.
 */
#include "analyses/ordination/pcoForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TpcoForm::TpcoForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Principal coordinates analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  // Summary.
  auto* summary = new QWidget(PageControl1);
  auto* srow = new QHBoxLayout(summary);
  summaryGrid = named(new ResultGrid(summary), "summaryGrid");
  srow->addWidget(summaryGrid, 1);
  auto* sopts = new QVBoxLayout;
  srow->addLayout(sopts);
  sopts->addWidget(new QLabel(QStringLiteral("Similarity index"), summary));
  corrCombo = named(new QComboBox(summary), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::A));
  sopts->addWidget(corrCombo);
  sopts->addWidget(new QLabel(QStringLiteral("Transformation exponent"), summary));
  exponentCombo = named(new QComboBox(summary), "exponentCombo");
  // The order has to match the table in pco::exponentat, which turns the position into the
  // exponent: position 2 gives 4.
  exponentCombo->addItems({QStringLiteral("c=1"), QStringLiteral("c=2"), QStringLiteral("c=4"), QStringLiteral("c=6")});
  exponentCombo->setCurrentIndex(1);
  sopts->addWidget(exponentCombo);
  recomputeButton = named(new QPushButton(QStringLiteral("Recompute"), summary), "recomputeButton");
  sopts->addWidget(recomputeButton);
  sopts->addStretch(1);
  PageControl1->addTab(summary, QStringLiteral("Summary"));

  // Scatter plot.
  auto* page = new QWidget(PageControl1);
  auto* prow = new QHBoxLayout(page);
  PaintBox1 = named(new GraphView(page), "PaintBox1");
  PaintBox1->setMinimumSize(381, 346);
  prow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  prow->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("X axis:"), page));
  pc1Combo = named(new QComboBox(page), "pc1Combo");
  side->addWidget(pc1Combo);
  side->addWidget(new QLabel(QStringLiteral("Y axis:"), page));
  pc2Combo = named(new QComboBox(page), "pc2Combo");
  side->addWidget(pc2Combo);
  auto check = [&](const char* name, const char* caption) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), page), name);
    side->addWidget(c);
    return c;
  };
  addoverlaychecks(page, side);
  // Kept apart from the overlay boxes because it changes the coordinates themselves, and so the
  // table as well as the plot.
  scaleCheck = check("scaleCheck", "Eigenvalue scale");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), page), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PageControl1->addTab(page, QStringLiteral("Scatter plot"));

  // Scores.
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Scores"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstandardbuttons(bottom, HelpBtn, QStringLiteral("qarnhelp/pco.htm"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);

  grcontextP g = PaintBox1->graph();
  g->axes = true;
  g->centerAx = true;
  g->frame = false;

  connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
  // Refilling the axis combos changes their indexes; `filling` keeps those changes from drawing
  // with half-filled combos.
  auto redraw = [this] {
    if (!filling) columnsplot();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* c : overlaychecks())
    connect(c, &QCheckBox::toggled, this, redraw);
  connect(scaleCheck, &QCheckBox::toggled, this, [this] {
    columnsplot();
    fillscores();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  resize(720, 520);
}

void TpcoForm::execute()
{
  // The running computation owns the selection: a menu call while it lets events run is refused.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // The check comes before holdarray, so a selection that is too small is freed here and the one
  // held before stays.
  if (fresh->numrows < 2 || fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("At least 2 rows and 2 columns required"));
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  show();
  recompute();
}

bool TpcoForm::recompute()
{
  if (!arr || computing()) return false;
  const int position = std::max(corrCombo->currentIndex(), 0);
  // Any choice the measure needs is settled here, with the window as owner, before the task
  // starts; a refusal leaves the shown results alone.
  if (!preparemeasure(MeasureList::A, position, arr->numrows, arr->numcolumns, arr->datatypes, this, mixed)) return false;
  // The decomposition of thousands of rows takes minutes: it runs in a task, and the window
  // keeps what it showed until the results arrive (or the task is stopped or fails).
  auto sel = std::make_shared<const Tmyarray>(*arr);
  const int c = pco::exponentat(exponentCombo->currentIndex());
  // The task gets its own copy, since `mixed` belongs to the window and may change with a later
  // call.
  const MixedMeasures measures = mixed;
  // Becomes null when the window is destroyed, so results arriving after that are dropped.
  QPointer<TpcoForm> self(this);
  return runtask([self, sel, position, c, measures](TaskContext& ctx) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<pco::Result>();
    MixedMeasures mx = measures;
    // The task has no owner window to pass, and the last argument makes "Mixed" use the measures
    // already settled. A failed or cancelled run returns an empty publisher, so nothing shown is
    // replaced.
    if (!pco::compute(*sel, position, c, *fresh, nullptr, mx, ctx.keepgoing(), true) || ctx.cancelled()) return {};
    return [self, sel, fresh] {
      if (self) self->publish(std::move(*fresh), *sel);
    };
  });
}

// The order matters: columnsplot and fillscores do nothing until havecomputed is set, and both
// read the axis combos, so fillcombos has to come before them.
void TpcoForm::publish(pco::Result&& fresh, const Tmyarray& rows)
{
  res = std::move(fresh);
  shownrows = rows;
  // The values are dropped because the coordinates come from res; the row names are still needed
  // for the table.
  shownrows.arr.clear();
  havecomputed = true;
  pco::fillsummarygrid(summaryGrid->grid(), res);
  fillcombos();
  columnsplot();
  fillscores();
}

void TpcoForm::fillcombos()
{
  filling = true;
  ordination::fillaxiscombos(pc1Combo, pc2Combo, QStringLiteral("Coord"), res.ncoords);
  filling = false;
}

void TpcoForm::fillscores()
{
  if (!havecomputed) return;
  // The number of columns is the number of entries in the Y combo, so the table lists the axes
  // offered for plotting.
  pco::fillscores(Grid1->grid(), res, shownrows, pc2Combo->count(), scaleCheck->isChecked());
}

void TpcoForm::columnsplot()
{
  // The combos may be empty when no axis is offered; the graph is then left as it is.
  if (!havecomputed || pc1Combo->count() == 0) return;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  grsetscale(grc);
  // Axes count from 1 and combo entries from 0: index 2 is axis 3. A missing selection, -1, falls
  // back to axis 1.
  const int a = std::max(pc1Combo->currentIndex(), 0) + 1, b = std::max(pc2Combo->currentIndex(), 0) + 1;
  grc->xlabeltext = QStringLiteral("Coordinate %1").arg(a);
  grc->ylabeltext = QStringLiteral("Coordinate %1").arg(b);
  const bool eigscale = scaleCheck->isChecked();
  TarrayD x = newvector(res.M), y = newvector(res.M);
  // Elements 1 to M are filled, as in the eigenvectors. With eigenvalue scale an entry of 0.5 on
  // an axis with eigenvalue 4 is plotted at 0.5 * 2 = 1, without it at 0.5.
  for (int i = 1; i <= res.M; ++i) {
    x[i] = pco::coordinate(res, i, a, eigscale);
    y[i] = pco::coordinate(res, i, b, eigscale);
  }
  const ordination::ScatterOverlays o = overlays();
  ordination::scatterpoints(grc, std::move(x), std::move(y), res.M, shownrows, o,
                            ordination::OverlayOrder::EllipsesHullsLabelsTree);
  // The axes are fitted once the points and overlays are in the graph, so this has to follow
  // scatterpoints.
  grautoscale(grc, true, true);
  PaintBox1->redraw();
}
