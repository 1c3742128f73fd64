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
#include "workbench/dialogs.h"

namespace {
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
  PageControl1->setCurrentWidget(page);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  AniIndicator1 = addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstandardbuttons(bottom, HelpBtn, QStringLiteral("qarnhelp/correspondence.htm"));
  bottom->addStretch();
  addstartbutton(closeButton);

  grcontextP g = PaintBox1->graph();
  g->axes = true;
  g->centerAx = true;
  g->frame = false;

  auto redraw = [this] {
    if (!filling) columnsplot();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw);
  for (QCheckBox* c : {rowsCheck, columnsCheck, labelsCheck, grouplabelsCheck, convexCheck, ellipseCheck})
    connect(c, &QCheckBox::toggled, this, redraw);
  connect(scaleCombo, &QComboBox::currentIndexChanged, this, [this] {
    columnsplot();
    fillgrid();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  // A refused or failed table hides the window.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    if (!taskrunner()->shown() && !taskrunner()->stopped()) hide();
  });
  resize(760, 540);
}

void TcorrespondForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  if (fresh->numrows < 3 || fresh->numcolumns < 3) {
    dialogs().error(QStringLiteral("At least 3 rows and 3 columns required"));
    return;
  }
  if (!ca::prepare(*fresh)) return;
  // The decomposition of a table of thousands of rows and columns takes long: it runs in a task
  // on a copy, and the window shows what it showed until the results arrive. A table refused
  // there hides the window.
  auto x = std::make_shared<const TarrayDD>(fresh->arr);
  const int M = fresh->numrows, N = fresh->numcolumns;
  Tmyarray names = *fresh;
  names.arr.clear();
  holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TcorrespondForm> self(this);
  runtask([self, x, M, N, names](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<ca::Result>();
    const ca::Outcome outcome = ca::compute(*x, M, N, *fresh, context.keepgoing());
    if (context.cancelled() || outcome == ca::Outcome::Stopped) return {};
    // A table that was refused or failed has said why.
    if (outcome == ca::Outcome::Refused || outcome == ca::Outcome::Failed) return {};
    return [self, fresh, outcome, names] {
      if (!self) return;
      // A table without inertia leaves the window open with nothing new in it.
      if (outcome == ca::Outcome::ZeroInertia) return self->nothingshown();
      self->res = std::move(*fresh);
      self->shown = names;
      self->havecomputed = true;
      ca::fillsummary(self->summaryGrid->grid(), self->res);
      self->fillcombos();
      self->columnsplot();
      self->fillgrid();
    };
  });
  show();
}

void TcorrespondForm::fillcombos()
{
  filling = true;
  ordination::fillaxiscombos(pc1Combo, pc2Combo, QStringLiteral("Axis"), res.naxes);
  filling = false;
}

void TcorrespondForm::fillgrid()
{
  if (!havecomputed) return;
  const bool colprincipal = scaleCombo->currentIndex() == 1;
  ca::fillscores(Grid1->grid(), res, shown, true, colprincipal);
  ca::fillscores(Grid2->grid(), res, shown, false, colprincipal);
}

void TcorrespondForm::columnsplot()
{
  if (!havecomputed) return;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  grsetscale(grc);
  // Without an axis that carries inertia there is nothing to place: the plot stays empty.
  if (pc1Combo->count() == 0) {
    PaintBox1->redraw();
    return;
  }
  const int a = std::max(pc1Combo->currentIndex(), 0) + 1, b = std::max(pc2Combo->currentIndex(), 0) + 1;
  grc->xlabeltext = QStringLiteral("Axis %1").arg(a);
  grc->ylabeltext = QStringLiteral("Axis %1").arg(b);
  const bool colprincipal = scaleCombo->currentIndex() == 1;
  TarrayD x = newvector(res.M), y = newvector(res.M);
  for (int i = 1; i <= res.M; ++i) {
    x[i] = ca::rowscore(res, i, a, colprincipal);
    y[i] = ca::rowscore(res, i, b, colprincipal);
  }
  const ordination::ScatterOverlays o = overlays();
  if (rowsCheck->isChecked()) {
    ordination::scattermarkers(grc, x, y, shown);
    graddlabels(grc, x, y, black, shown.rownames, o.labels, false);
  }
  ordination::scattergroups(grc, x, y, res.M, shown, o, ordination::OverlayOrder::HullsEllipsesTreeLabels);
  if (columnsCheck->isChecked()) {
    TarrayD cx = newvector(res.N), cy = newvector(res.N);
    for (int j = 1; j <= res.N; ++j) {
      cx[j] = ca::colscore(res, j, a, colprincipal);
      cy[j] = ca::colscore(res, j, b, colprincipal);
    }
    grdotpairs(grc, cx, cy, blue, false);
    graddlabelsfrom(grc, cx, cy, blue, shown.colnames, 0, o.labels, false);
  }
  grautoscale(grc, true, true);
  PaintBox1->redraw();
}
