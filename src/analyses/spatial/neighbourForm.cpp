/*
 * Runs a nearest-neighbour analysis in a background task and shows it as a histogram, a report and
 * a table. Newly read columns and a changed option both end in start, which takes the options and
 * the points by value, works on buffers shared with the task and returns a closure that moves the
 * finished data into the window. Once results are shown, points and results are replaced together,
 * so the stored points stay those behind the display. Changing the number of bins only redraws
 * from the stored result.
 */
#include "analyses/spatial/neighbourForm.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QPointer>
#include <QTabWidget>
#include <memory>
#include <utility>

#include "analyses/spatial/pointpattern.h"
#include "graphics/grhistogram.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "numerics/hooks.h"
#include "workbench/cellgrid.h"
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
  // The entries must keep the order of neighbour::Area, and those of edgeCombo the order of
  // neighbour::Edge, because start passes the current index on as the enum value: index 1 here is
  // SmallestRectangle, index 2 there is Donnelly.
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
  // The one fixed row holds the headings that fillgrid writes in row 0; the points follow from row
  // 1.
  Grid1->setFixed(1, 0);
  Grid1->setDefaultColumnWidth(150);
  TabControl1->addTab(Grid1, QStringLiteral("Distances/directions"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/neighbour.htm"));
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  bottom->addStretch(1);

  grcontextP g = PaintBox1->graph();
  g->grid = false;
  g->axes = true;
  g->xlabeltext = QStringLiteral("Distance");
  g->ylabeltext = QStringLiteral("Frequency");
  g->title = QStringLiteral("Observed and expected nearest neighbour distances");

  connect(areaCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  connect(edgeCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  // Only changes made by the user redraw here; the flag is set while a finished run writes its own
  // bin count into the box.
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
  auto x = std::make_shared<TarrayD>(), y = std::make_shared<TarrayD>();
  int n = 0;
  QString message;
  // The extent is judged on the points brought near unit size, as the analysis takes them.
  TarrayD sx, sy;
  const bool read = pointpattern::readpoints(*fresh, *x, *y, n, message);
  if (read) {
    sx = *x;
    sy = *y;
    pointpattern::tounit(sx, sy, n);
  }
  // message carries the reason of whichever check failed. The record is not yet owned by a task at
  // this point, so each early exit has to free it.
  if (!read || !pointpattern::finiteextent(sx, sy, n, message)) {
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  if (!start(x, y, n, fresh)) {
    freecolumns(fresh);
    return;
  }
  // A window without results analyses these points again (its options) if this run is stopped.
  if (!computed()) {
    vec1 = *x;
    vec2 = *y;
    N = n;
  }
  show();
}

bool TneighbourForm::compute()
{
  // N is 0 until points have been read, so changing an option in an empty window does nothing. A
  // single point has no neighbour to measure.
  if (computing() || N < 2) return false;
  // The task gets copies because its closure moves the arrays out at the end; the window keeps its
  // own points if the run stops early. The null record says that the columns already held stay in
  // place.
  return start(std::make_shared<TarrayD>(vec1), std::make_shared<TarrayD>(vec2), N, nullptr);
}

// On false no task was started and fresh still belongs to the caller, who must free it. On true
// the shared record owns it until the window takes it over.
bool TneighbourForm::start(std::shared_ptr<TarrayD> x, std::shared_ptr<TarrayD> y, int n, TcolumnsP fresh)
{
  // Tens of thousands of points take long to analyse, to write out and to draw: all of it is done
  // in a task, and the window shows what it showed until the results arrive.
  const int area = std::max(areaCombo->currentIndex(), 0), edge = std::max(edgeCombo->currentIndex(), 0);
  // The task draws into this prepared plot, and the visible graph is exchanged for it only when
  // the results are published.
  const PreparedGraph plot = PaintBox1->prepare();
  auto grid = std::make_shared<CellGrid>();
  const bool hadresults = computed();
  // The record read, until the results take it (freed with the task otherwise).
  auto record = std::make_shared<std::unique_ptr<Tcolumns>>(fresh);
  // The window may be destroyed while the task runs, so the closures below test this pointer
  // before touching any member.
  QPointer<TneighbourForm> self(this);
  const bool started = runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<neighbour::Result>();
    if (!context.step(0, 1)) return {};
    // The search is most of the run; the histogram and the table of every point the rest.
    const Keepgoing whole = context.keepgoing();
    // The search's own share of 0 to 1 is mapped onto the first 70 percent of the run: halfway
    // through the search shows as 0.35.
    const bool found = neighbour::compute(*x, *y, n, area, edge, *r, [&whole](double f) { return whole(0.7 * f); });
    if (!context.step(0.7, 1)) return {};
    // Points without an area leave the results shown as they are; a window without any takes
    // the points, for another area estimation to try.
    if (!found) {
      librarymessage("Zero area");
      // An empty record means the stored points were analysed again, so there is nothing new to
      // keep. With earlier results on show, a newly read record is dropped with the task, and the
      // old points stay with the old results.
      if (!*record || hadresults)
        return [self] {
          if (self) self->nothingshown();
        };
      return [self, x, y, n, record] {
        if (!self) return;
        self->nothingshown();
        self->holdcolumns(record->release());
        self->vec1 = std::move(*x);
        self->vec2 = std::move(*y);
        self->N = n;
      };
    }
    const int bins = grhistbins(r->nndists);
    double from = 0, to = 0;
    neighbour::histogram(plot.graph(), *r, bins, from, to);
    plot.draw();
    if (!context.step(0.8, 1)) return {};
    neighbour::fillgrid(*grid, *r);
    const QString text = neighbour::report(*r);
    if (!context.step(1, 1)) return {};
    return [=] {
      if (!self) return;
      // Only a run that read new columns has a record to hand over; release passes the ownership
      // on, so the task does not free it as well.
      if (*record) self->holdcolumns(record->release());
      self->vec1 = std::move(*x);
      self->vec2 = std::move(*y);
      self->N = n;
      self->res = std::move(*r);
      self->startbin = from;
      self->endbin = to;
      // Without the flag setValue would call columnsplot and draw the histogram again into the
      // graph that take replaces a few steps later.
      self->settingbins = true;
      self->binsSpin->setValue(bins);
      self->settingbins = false;
      self->HTMLText1->setReport(text);
      self->Grid1->take(*grid);
      self->PaintBox1->take(plot);
    };
  });
  // The caller frees the record after a refusal, so the smart pointer has to let go of it here or
  // it would be freed twice.
  if (!started) record->release();
  return started;
}

void TneighbourForm::columnsplot()
{
  if (!computed()) return;
  // Works from the stored distances without a new search, and overwrites startbin and endbin with
  // the limits used for this number of bins.
  neighbour::histogram(PaintBox1->graph(), res, binsSpin->value(), startbin, endbin);
  PaintBox1->redraw();
}
