/*
 * Runs the similarity matrix, correlogram, spectrum and scalogram as one background task and shows
 * them on paired pages of graphs and numbers. execute() brings a new selection and compute()
 * repeats the work on the held data when the index changes; both go through start(). The task
 * fills prepared graphs and grids of its own, and its publisher hands them to the views together,
 * so these always come from the same run. Until `computed` is set, restyling and graph settings do
 * nothing.
 */
#include "analyses/timeseries/mantelcorrForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "analyses/shared/distancechoice.h"
#include "analyses/timeseries/mantelcorr.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TmantelcorrForm::TmantelcorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Mantel correlogram"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");
  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  plotCombo = addplotstyle(side);
  side->addWidget(new QLabel(QStringLiteral("Similarity index"), Layout1));
  corrCombo = named(new QComboBox(Layout1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::D));
  side->addWidget(corrCombo);
  auto* set1 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(set1);
  side->addStretch(1);
  // The number pages share a caption and differ by object name. Each call adds a tab at once, so
  // the order of the calls is the order of the pages.
  auto gridpage = [&](const char* name, const char* gridname) {
    auto* page = named(new QWidget(PageControl1), name);
    auto* col = new QVBoxLayout(page);
    auto* g = named(new ResultGrid(page), gridname);
    col->addWidget(g, 1);
    PageControl1->addTab(page, QStringLiteral("Numbers"));
    return g;
  };
  Grid1 = gridpage("TabItemNumbers", "Grid1");
  auto* side2 = new QVBoxLayout;
  PaintBox2 = addgraphpage(PageControl1, QStringLiteral("Spectrum"), "PaintBox2", QSize(419, 380), side2);
  auto* set2 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetbutton2");
  side2->addWidget(set2);
  side2->addStretch(1);
  Grid2 = gridpage("TabItemNumbers2", "Grid2");
  auto* side3 = new QVBoxLayout;
  PaintBox3 = addgraphpage(PageControl1, QStringLiteral("Scalogram"), "PaintBox3", QSize(419, 380), side3);
  auto* set3 = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetbutton3");
  side3->addWidget(set3);
  side3->addStretch(1);
  QHBoxLayout* buttons = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/mantelcorr.htm"));
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  // Connected after the lists are filled: adding the first item to a QComboBox changes its current
  // index, which would otherwise call these slots during construction.
  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TmantelcorrForm::redrawcorr);
  connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { compute(); });
  // The view is captured with an initialiser because it comes from a structured binding.
  for (auto [button, view] : {std::pair{set1, PaintBox1}, std::pair{set2, PaintBox2}, std::pair{set3, PaintBox3}})
    connect(button, &QPushButton::clicked, this, [this, view = view] {
      if (computed) graphsettings(view);
    });
  resize(600, 460);
}

// Owns the fetched array until start() takes it, so the refusal below has to free it. The check
// for a running task comes first, so no array is fetched in vain.
void TmantelcorrForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numrows < 2 || fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("At least 2 rows and 2 columns required"));
    freearray(fresh);
    return;
  }
  start(fresh);
}

void TmantelcorrForm::compute()
{
  // Null tells start() to use the array already held.
  if (arr && !computing()) start(nullptr);
}

// Takes over `fresh`: it is freed when the measure is refused, otherwise passed to holdarray().
// With null the run uses `arr`.
void TmantelcorrForm::start(TmyarrayP fresh)
{
  // This reference is read again after holdarray(), so that call has to keep the same object
  // alive.
  const Tmyarray& a = fresh ? *fresh : *arr;
  const int M = a.numrows, N = a.numcolumns, position = std::max(corrCombo->currentIndex(), 0);
  MixedMeasures mixed;
  if (!preparemeasure(MeasureList::D, position, M, N, a.datatypes, this, mixed)) {
    freearray(fresh);
    restoresettings();
    return;
  }
  if (fresh) holdarray(fresh);
  // A new selection opens the window while it computes (with its Cancel); one whose index fails
  // leaves it as it was.
  const bool opening = fresh && !isVisible();
  if (fresh) show();
  struct Outcome {
    TarrayD r, specy;
    TarrayDD w2;
    double minsim = 0, maxsim = 0;
  };
  // The task gets its own copy of the data, so it does not depend on the array held by the window.
  auto data = std::make_shared<const TarrayDD>(a.arr);
  const QStringList datatypes = a.datatypes;
  // The scalogram of thousands of rows takes long to draw too: the graphs and tables are made in
  // the task and shown at once.
  const int style = std::max(plotCombo->currentIndex(), 0);
  const PreparedGraph corrplot = PaintBox1->prepare(), specplot = PaintBox2->prepare(), archplot = PaintBox3->prepare();
  auto corrgrid = std::make_shared<CellGrid>(), specgrid = std::make_shared<CellGrid>();
  QPointer<TmantelcorrForm> self(this);
  const bool started = runtask([=](TaskContext& ctx) -> TaskRunner::Publisher {
    TarrayDD cmat;
    int errflag = 0;
    // What the lambda captures by value is const inside it, so computeMeasure() gets a copy it may
    // change.
    MixedMeasures none = mixed;
    // The matrix counts for 0.45 of the progress, the correlogram up to 0.55, the spectrum to 0.6
    // and the scalogram to 0.9; a scalogram half done reports 0.75.
    computeMeasure(MeasureList::D, MeasureFamily::Similarity, position, *data, cmat, M, N, datatypes, errflag, nullptr,
                   none, true, [&ctx](double f) { return ctx.step(0.45 * f, 1.0); });
    // Checked after each step because a stopped step leaves an empty or partial result, which the
    // next one must not read.
    if (ctx.cancelled()) return {};
    // A failed index still returns a publisher, since the views have to be cleared; a cancelled
    // run returns none and leaves them alone.
    if (errflag != 0)
      return [self, opening] {
        if (!self) return;
        self->nothingshown();
        if (opening) self->hide();
      };
    auto out = std::make_shared<Outcome>();
    out->r = mantelcorr::correlogram(cmat, M, [&ctx](double f) { return ctx.step(0.45 + 0.1 * f, 1.0); });
    if (ctx.cancelled()) return {};
    out->specy = mantelcorr::computespec(out->r, [&ctx](double f) { return ctx.step(0.55 + 0.05 * f, 1.0); });
    if (ctx.cancelled()) return {};
    out->w2 = mantelcorr::computearch(cmat, M, out->minsim, out->maxsim,
                                      [&ctx](double f) { return ctx.step(0.6 + 0.3 * f, 1.0); });
    if (ctx.cancelled()) return {};
    // The graphs and tables are the last tenth of the work: the scalogram of thousands of rows
    // takes a second to make and draw.
    mantelcorr::redrawcorr(corrplot.graph(), out->r, style);
    if (!corrplot.draw() || !ctx.step(0.91, 1.0)) return {};
    mantelcorr::filltable(*corrgrid, out->r);
    mantelcorr::redrawspec(specplot.graph(), out->specy);
    if (!specplot.draw() || !ctx.step(0.92, 1.0)) return {};
    mantelcorr::specfilltable(*specgrid, out->specy);
    if (!ctx.step(0.93, 1.0)) return {};
    // Copying a large matrix into the graph takes time too, so cancelling is checked during the
    // copy as well as around the drawing.
    if (!mantelcorr::redrawarch(archplot.graph(), out->w2, M, out->minsim, out->maxsim, [&ctx] { return !ctx.cancelled(); }))
      return {};
    if (!ctx.step(0.95, 1.0) || !archplot.draw() || !ctx.step(1, 1.0)) return {};
    return [=] {
      if (!self) return;
      // Moves the results out of the shared Outcome, so the publisher is good for one call. r
      // stays in the window for redrawcorr(), which needs no new run.
      self->r = std::move(out->r);
      self->specy = std::move(out->specy);
      self->w2 = std::move(out->w2);
      self->minsim = out->minsim;
      self->maxsim = out->maxsim;
      self->computed = true;
      self->PaintBox1->take(corrplot);
      self->Grid1->take(*corrgrid);
      self->PaintBox2->take(specplot);
      self->Grid2->take(*specgrid);
      self->PaintBox3->take(archplot);
    };
  });
  // The index list names the views on screen (and copied) until the new ones are shown.
  if (started) restoresettings();
}

// Changes the plot style from the kept correlogram, without the matrix or a task. Before the first
// results there is nothing to draw.
void TmantelcorrForm::redrawcorr()
{
  if (!computed) return;
  mantelcorr::redrawcorr(PaintBox1->graph(), r, std::max(plotCombo->currentIndex(), 0));
  PaintBox1->redraw();
}
