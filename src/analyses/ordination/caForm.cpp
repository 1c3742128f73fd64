#include "analyses/ordination/caForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <optional>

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
  AniIndicator1 = named(new QProgressBar(Layout1), "AniIndicator1");
  AniIndicator1->setRange(0, 0);
  AniIndicator1->setTextVisible(false);
  AniIndicator1->setMaximumWidth(80);
  AniIndicator1->hide();
  bottom->addWidget(AniIndicator1);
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
  resize(760, 540);
}

void TcorrespondForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numrows < 3 || fresh->numcolumns < 3) {
    dialogs().error(QStringLiteral("At least 3 rows and 3 columns required"));
    freearray(fresh);
    return;
  }
  if (!ca::prepare(*fresh)) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  if (!compute()) hide();
}

bool TcorrespondForm::compute()
{
  RunGuard guard(this);
  if (!guard) return false;
  std::optional<BusyScope> busyscope;
  struct Hide {
    QProgressBar* bar;
    ~Hide() { bar->hide(); }
  } hidebar{AniIndicator1};
  ca::Result fresh;
  const ca::Outcome outcome = ca::compute(
      arr->arr, arr->numrows, arr->numcolumns, fresh,
      [&] {
        if (!busyscope) {
          busyscope.emplace(this);
          AniIndicator1->show();
        }
        pumpevents();
      },
      [this] { show(); });
  // A run without inertia leaves the window open with nothing new in it.
  if (outcome == ca::Outcome::ZeroInertia) return true;
  if (outcome != ca::Outcome::Ok) return false;
  res = std::move(fresh);
  shown = *arr;
  shown.arr.clear();
  havecomputed = true;
  ca::fillsummary(summaryGrid->grid(), res);
  fillcombos();
  busyscope.reset();
  columnsplot();
  fillgrid();
  return true;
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
