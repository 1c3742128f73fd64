#include "analyses/spatial/neighbourForm.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/spatial/pointpattern.h"
#include "graphics/grhistogram.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TneighbourForm::TneighbourForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Nearest neighbours analysis"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = new QTabWidget(Layout1);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  outer->addWidget(TabControl1, 1);
  setpages(TabControl1);

  auto* plot = new QWidget(TabControl1);
  auto* row = new QHBoxLayout(plot);
  PaintBox1 = new GraphView(plot);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setMinimumSize(360, 380);
  row->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("Area estimation"), plot));
  areaCombo = new QComboBox(plot);
  areaCombo->setObjectName(QStringLiteral("areaCombo"));
  areaCombo->addItems({QStringLiteral("Convex hull"), QStringLiteral("Smallest rectangle")});
  side->addWidget(areaCombo);
  side->addWidget(new QLabel(QStringLiteral("Edge correction"), plot));
  edgeCombo = new QComboBox(plot);
  edgeCombo->setObjectName(QStringLiteral("edgeCombo"));
  edgeCombo->addItems({QStringLiteral("None"), QStringLiteral("Wrap-around"), QStringLiteral("Donnelly")});
  edgeCombo->setCurrentIndex(1);
  side->addWidget(edgeCombo);
  side->addWidget(new QLabel(QStringLiteral("Bins:"), plot));
  binsSpin = new QSpinBox(plot);
  binsSpin->setObjectName(QStringLiteral("binsSpin"));
  binsSpin->setRange(1, 1000);
  binsSpin->setValue(1);
  side->addWidget(binsSpin);
  graphsetButton = new QPushButton(QStringLiteral("Graph settings"), plot);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  side->addWidget(graphsetButton);
  side->addStretch(1);
  TabControl1->addTab(plot, QStringLiteral("Plot"));

  HTMLText1 = new ReportView(TabControl1);
  HTMLText1->setObjectName(QStringLiteral("HTMLText1"));
  TabControl1->addTab(HTMLText1, QStringLiteral("Statistics"));
  Grid1 = new ResultGrid(TabControl1);
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->setFixed(1, 0);
  Grid1->setDefaultColumnWidth(150);
  TabControl1->addTab(Grid1, QStringLiteral("Distances/directions"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/neighbour.htm"));
  bottom->addStretch(1);

  grcontextP g = PaintBox1->graph();
  g->grid = false;
  g->axes = true;
  g->xlabeltext = QStringLiteral("Distance");
  g->ylabeltext = QStringLiteral("Frequency");
  g->title = QStringLiteral("Observed and expected nearest neighbour distances");

  connect(areaCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(edgeCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(binsSpin, &QSpinBox::valueChanged, this, [this] {
    if (!settingbins) columnsplot();
  });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed()) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TneighbourForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  TarrayD x, y;
  int n = 0;
  QString message;
  // The extent is judged on the points brought near unit size, as the analysis takes them.
  TarrayD sx, sy;
  const bool read = pointpattern::readpoints(*fresh, x, y, n, message);
  if (read) {
    sx = x;
    sy = y;
    pointpattern::tounit(sx, sy, n);
  }
  if (!read || !pointpattern::finiteextent(sx, sy, n, message)) {
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  neighbour::Result r;
  const bool found = analyse(x, y, n, r);
  // Points without an area leave the results shown as they are; a window without any takes them,
  // for another area estimation to try.
  if (!found && computed()) return freecolumns(fresh);
  holdcolumns(fresh);
  vec1 = std::move(x);
  vec2 = std::move(y);
  N = n;
  if (found) showresult(std::move(r));
  show();
}

bool TneighbourForm::analyse(const TarrayD& x, const TarrayD& y, int n, neighbour::Result& r)
{
  if (neighbour::compute(x, y, n, std::max(areaCombo->currentIndex(), 0), std::max(edgeCombo->currentIndex(), 0), r))
    return true;
  dialogs().error(QStringLiteral("Zero area"));
  return false;
}

bool TneighbourForm::compute()
{
  if (computing() || N < 2) return false;
  neighbour::Result r;
  if (!analyse(vec1, vec2, N, r)) {
    // The options name the results shown.
    restoresettings();
    return false;
  }
  showresult(std::move(r));
  return true;
}

void TneighbourForm::showresult(neighbour::Result&& r)
{
  res = std::move(r);
  settingbins = true;
  binsSpin->setValue(grhistbins(res.nndists));
  settingbins = false;
  HTMLText1->setReport(neighbour::report(res));
  neighbour::fillgrid(Grid1->grid(), res);
  columnsplot();
}

void TneighbourForm::columnsplot()
{
  if (!computed()) return;
  neighbour::histogram(PaintBox1->graph(), res, binsSpin->value(), startbin, endbin);
  PaintBox1->redraw();
}
