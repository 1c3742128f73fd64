/*
 * Builds the tabs shared by the principal components windows and runs their computation as a
 * background task, from reading the selection to showing tables and graphs. A start passes through
 * execute or computeon to starttask, which gathers the options on the UI thread, computes and
 * draws in the task, and returns a publisher that moves the finished pieces into the window. The
 * static builders summary, scores, loadings, scatter and scree take what they need as arguments,
 * so the task and the later redraws on an option change share them. Redraws wait on ready(), which
 * needs both a published result and a held selection. The constructor, the window's own fourth tab
 * and finishpages must run in that order before a computation starts.
 */
#include "analyses/shared/pcabaseForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <QPointer>
#include <memory>

#include "analyses/shared/pcagraphs.h"
#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

namespace {
QCheckBox* check(QWidget* parent, QBoxLayout* into, const char* name, const char* caption)
{
  auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
  c->setObjectName(QString::fromLatin1(name));
  into->addWidget(c);
  return c;
}
} // namespace

// Adds the first three tabs only. The fourth belongs to the window, and finishpages appends the
// rest, so the order of these calls is the order of the tabs. sizemessage is kept as a bare
// pointer, so its text must outlive the window.
PcaBaseForm::PcaBaseForm(QWidget* owner, const QString& caption, const QStringList& missingitems, const char* sizemessage)
    : AnalysisForm(owner), sizemessage(sizemessage)
{
  setWindowTitle(caption);
  outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  // Summary.
  auto* summary = new QWidget(PageControl1);
  auto* srow = new QHBoxLayout(summary);
  summaryGrid = named(new ResultGrid(summary), "summaryGrid");
  srow->addWidget(summaryGrid, 1);
  summaryoptions = new QVBoxLayout;
  srow->addLayout(summaryoptions);
  summaryoptions->addWidget(new QLabel(QStringLiteral("Groups"), summary));
  groupsCombo = named(new QComboBox(summary), "groupsCombo");
  groupsCombo->addItems({QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
  summaryoptions->addWidget(groupsCombo);
  summaryoptions->addWidget(new QLabel(QStringLiteral("Missing values"), summary));
  missingCombo = named(new QComboBox(summary), "missingCombo");
  missingCombo->addItems(missingitems);
  summaryoptions->addWidget(missingCombo);
  summaryoptions->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), summary));
  bootEdit = named(new QLineEdit(QStringLiteral("0"), summary), "bootEdit");
  bootEdit->setAlignment(Qt::AlignRight);
  summaryoptions->addWidget(bootEdit);
  recomputeButton = named(new QPushButton(QStringLiteral("Recompute"), summary), "recomputeButton");
  summaryoptions->addWidget(recomputeButton);
  summaryoptions->addStretch(1);
  PageControl1->addTab(summary, QStringLiteral("Summary"));

  // Scatter plot.
  QVBoxLayout* side = nullptr;
  graphpage("Scatter plot", "PaintBox1", PaintBox1, side);
  // graphpage made the page as the view's parent, so the option widgets take that same page as
  // theirs.
  QWidget* page1 = PaintBox1->parentWidget();
  side->addWidget(new QLabel(QStringLiteral("X axis:"), page1));
  pc1Combo = named(new QComboBox(page1), "pc1Combo");
  side->addWidget(pc1Combo);
  side->addWidget(new QLabel(QStringLiteral("Y axis:"), page1));
  pc2Combo = named(new QComboBox(page1), "pc2Combo");
  side->addWidget(pc2Combo);
  addoverlaychecks(page1, side);
  biplotCheck = check(page1, side, "biplotCheck", "Biplot");
  scaleCheck = check(page1, side, "scaleCheck", "Eigenvalue scale");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), page1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  // Scores.
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Scores"));

  grcontextP g1 = PaintBox1->graph();
  g1->axes = true;
  g1->centerAx = true;
  g1->frame = false;

  connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
  // fillcombos clears and refills both axis lists, which would fire this several times with
  // half-filled lists; the flag holds the drawing back until they are complete.
  auto redraw1 = [this] {
    if (!filling) columnsplot1();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw1);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw1);
  // overlaychecks() is read once, here, so the overlay boxes must have been added to the page
  // before this loop.
  for (QCheckBox* c : overlaychecks())
    connect(c, &QCheckBox::toggled, this, redraw1);
  connect(biplotCheck, &QCheckBox::toggled, this, redraw1);
  // The scaling changes the score values themselves, so the table is refilled along with the plot;
  // the other options alter the drawing alone.
  connect(scaleCheck, &QCheckBox::toggled, this, [this] {
    columnsplot1();
    fillscoretable();
  });
  // "Graph settings" opens nothing before the graph has been drawn.
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
}

// Hands back both the view and the empty column beside it through references, so the caller can
// add its options there. The tab is appended at the end, which makes the moment of the call decide
// its position.
void PcaBaseForm::graphpage(const char* tab, const char* box, GraphView*& view, QVBoxLayout*& side)
{
  auto* page = new QWidget(PageControl1);
  auto* row = new QHBoxLayout(page);
  view = named(new GraphView(page), box);
  view->setMinimumSize(381, 346);
  row->addWidget(view, 1);
  side = new QVBoxLayout;
  row->addLayout(side);
  PageControl1->addTab(page, QString::fromLatin1(tab));
  watchgraph(view);
}

// Call it once the window has built its fourth tab: the new tabs go after it, and graphsetButton2
// is connected only if it exists by now. It must also precede a computation, because starttask
// prepares PaintBox3 and viewoptions reads brstickCheck.
void PcaBaseForm::finishpages(const QString& helppage)
{
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  PageControl1->addTab(Grid2, QStringLiteral("Loadings"));

  QVBoxLayout* side = nullptr;
  graphpage("Scree plot", "PaintBox3", PaintBox3, side);
  QWidget* page3 = PaintBox3->parentWidget();
  brstickCheck = check(page3, side, "brstickCheck", "Broken stick");
  graphsetButton3 = named(new QPushButton(QStringLiteral("Graph settings"), page3), "graphsetButton3");
  side->addWidget(graphsetButton3);
  side->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  // The standard buttons are added in two calls so that the busy indicator stands between the
  // print and help buttons.
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  ProgressBar1 = addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstandardbuttons(bottom, HelpBtn, helppage);
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);

  grcontextP g3 = PaintBox3->graph();
  g3->axes = true;
  g3->xlabeltext = QStringLiteral("Component");
  g3->ylabeltext = QStringLiteral("Eigenvalue %");
  connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
  // A window whose fourth tab is no graph has no settings button there.
  if (graphsetButton2)
    connect(graphsetButton2, &QPushButton::clicked, this, [this] {
      if (havecomputed) graphsettings(PaintBox2);
    });
  connect(graphsetButton3, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox3);
  });
  // A window opened by a computation that failed is not shown.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    // havecomputed never goes back to false, so a failed recomputation leaves the window open with
    // its earlier results.
    if (!havecomputed && !taskrunner()->shown() && !taskrunner()->stopped()) hide();
  });
  resize(720, 520);
}

// Passes no record to starttask, only a copy of the sheet and the selection, so the cells are read
// in the task. An unreadable bootstrap count or an empty work from computework ends the call
// before anything starts.
void PcaBaseForm::execute()
{
  // A menu call while a computation runs is refused: it owns the selection and the results.
  if (computing() || !mainForm) return;
  int bootn = 0;
  if (!strtoint(bootEdit->text(), bootn)) return;
  const Work work = computework();
  // A selection of millions of cells takes long to read: the task reads it from a copy of the
  // sheet, which shares the cells, and refuses it there. The options follow the selection once
  // its results are shown (the publisher sets them).
  if (work && starttask(nullptr, Fresh{mainForm->sheetcopy(), mainForm->selection()}, bootn, work)) show();
}

bool PcaBaseForm::recompute()
{
  // Before a first selection is held there is nothing to compute again.
  if (!arr) return false;
  return computeon(arr);
}

// Scans the cells from index 1 and stops at the first missing one. The publisher uses the answer
// to enable or disable the missing-value list.
bool PcaBaseForm::hasmissing(const Tmyarray& sel)
{
  for (int i = 1; i <= sel.numrows; ++i)
    for (int j = 1; j <= sel.numcolumns; ++j)
      if (ismissing(sel.arr[i][j])) return true;
  return false;
}

// Starts from a record already in memory, so the size checks made on a freshly read selection are
// not applied here. The options are read before the start, on the calling thread.
bool PcaBaseForm::computeon(TmyarrayP sel)
{
  if (computing()) return false;
  int bootn = 0;
  if (!strtoint(bootEdit->text(), bootn)) return false;
  const Work work = computework();
  return work && starttask(sel, {}, bootn, work);
}

// Works in two ways: with sel it computes on a copy of that record, without it the task reads
// fresh. The return value tells only whether the task started; results arrive later through the
// publisher, and an empty publisher leaves the shown tables and graphs as they were.
bool PcaBaseForm::starttask(TmyarrayP sel, const Fresh& fresh, int bootn, const Work& work)
{
  // A bootstrap of thousands of replicates, or thousands of columns, take long: the computation
  // runs in a task on a copy, and the window shows what it showed until the results arrive. The
  // tables and graphs of thousands of rows take long too: they are made in the task, with the
  // options shown now, and shown at once.
  // A held record is copied; a fresh one is read in the task and becomes the window's when its
  // results are shown.
  const std::shared_ptr<Tmyarray> held = sel ? std::make_shared<Tmyarray>(*sel) : nullptr;
  // Shared by the task, the publisher and the finished handler below, since the record read must
  // outlive the task body until one of them gives it to the window.
  const auto read = std::make_shared<SelectedArray>();
  // The task captures by value, and naming the member inside it would capture the window itself;
  // the local copy keeps the task off the window.
  const char* size = sizemessage;
  // Widgets may be read only on the UI thread, so the options and the graph preparations are taken
  // here, before the task starts.
  const ViewOptions options = viewoptions();
  const PreparedGraph scatterplot = PaintBox1->prepare(), screeplot = PaintBox3->prepare();
  const bool ownview = PaintBox2 != nullptr;
  const PreparedGraph ownplot = ownview ? PaintBox2->prepare() : PreparedGraph();
  auto summarytable = std::make_shared<CellGrid>(), scoretable = std::make_shared<CellGrid>(),
       loadingtable = std::make_shared<CellGrid>();
  if (sel && sel != arr) holdarray(sel);
  // The window may be destroyed while the task runs. The publisher tests this pointer before it
  // touches a member.
  QPointer<PcaBaseForm> self(this);
  const bool started = runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    const Tmyarray* copy = held.get();
    if (!copy) {
      if (!read->read(*fresh.sheet, fresh.selection)) return {};
      // Two rows and two columns are the least accepted. A selection of 10,000 columns passes and
      // one of 10,001 is refused; the size test comes first, so a single row of 20,000 columns
      // gets the window's own size message.
      const char* refusal = read->arr->numrows < 2 || read->arr->numcolumns < 2 ? size
                            : read->arr->numcolumns > 10000                    ? "PCA handles maximum 10,000 columns"
                                                                               : nullptr;
      if (refusal) {
        freearray(read->arr);
        return context.refuse(QString::fromLatin1(refusal));
      }
      copy = read->arr;
    }
    bool bootreset = false;
    // The computation is the first four fifths of the run, the tables and graphs the rest.
    const Keepgoing whole = context.keepgoing();
    // Squeezes the work's own progress into the first four fifths: halfway through, f = 0.5 is
    // reported as 0.4.
    const Outcome outcome = work(*copy, bootn, bootreset, [&whole](double f) { return whole(0.8 * f); });
    if (!outcome.adopt || !outcome.pc || !context.step(0.8, 1)) return {};
    // Both values must be taken before the numbers of a held copy are dropped below, because
    // hasmissing reads the cells. The publisher uses them later to enable the two lists.
    const bool missing = hasmissing(*copy), groups = copy->numgroups1 > 1;
    // The copy of a held record has given its numbers: the tables and graphs read its names,
    // symbols and groups alone.
    if (held) held->arr = TarrayDD();
    const pca::Result& pc = *outcome.pc; // not captured below: adopt takes it
    summary(*summarytable, pc, options.cac);
    // The score table runs from 0.81 to 0.85, so half the table reports 0.83. A false answer at a
    // step ends the task with nothing published, which keeps old and new results from mixing.
    if (!context.step(0.81, 1) ||
        !scores(*scoretable, pc, *copy, options.scatter.eigscale, options.cac,
                [&context](double f) { return context.step(0.81 + 0.04 * f, 1); }) ||
        !context.step(0.85, 1))
      return {};
    if (!loadings(*loadingtable, pc, *copy, outcome.loadingnames, options.correlations, options.cac,
                  [&context](double f) { return context.step(0.85 + 0.05 * f, 1); }) ||
        !context.step(0.9, 1))
      return {};
    // The first two components, as the axis lists start.
    pca::ScatterOptions o = options.scatter;
    // Overrides the axes read from the lists, because publishing refills those lists and sets them
    // back to the start. With five components b is 2; with one, b is 1 and both axes show it.
    o.a = 1;
    o.b = std::min(2, std::max(pc.ncombo, 1));
    const bool scattered = pc.ncombo > 0;
    if (scattered) {
      scatter(scatterplot.graph(), pc, *copy, o, options.cac);
      if (!scatterplot.draw()) return {};
    }
    if (!context.step(0.95, 1)) return {};
    scree(screeplot.graph(), pc, options.brokenstick, options.cac);
    if (!screeplot.draw()) return {};
    const bool own = ownview && outcome.ownplot;
    if (own) {
      outcome.ownplot(ownplot.graph(), *copy);
      if (!ownplot.draw()) return {};
    }
    if (context.cancelled()) return {};
    // Copied out so that the publisher captures adopt alone and not outcome.pc, which is valid
    // only until adopt runs.
    const Adopt adopt = outcome.adopt;
    // The order matters. The record is held and the results adopted first, since fillcombos reads
    // pcres(); havecomputed is set before drawresults, so that whatever depends on ready() works
    // there.
    return [=] {
      if (!self) return;
      // The exchange empties read->arr as the window takes the record, so the finished handler
      // cannot hand it over a second time.
      if (read->arr) self->holdarray(std::exchange(read->arr, nullptr));
      adopt(*self);
      // The options of the selection the results belong to.
      self->missingCombo->setEnabled(missing);
      self->groupsCombo->setEnabled(groups);
      if (bootreset) self->bootEdit->setText(QStringLiteral("0"));
      self->havecomputed = true;
      self->fillcombos();
      self->summaryGrid->take(*summarytable);
      self->Grid1->take(*scoretable);
      self->Grid2->take(*loadingtable);
      if (scattered) self->PaintBox1->take(scatterplot);
      self->PaintBox3->take(screeplot);
      if (own) self->PaintBox2->take(ownplot);
      self->drawresults();
    };
  });
  // A first run stopped after its selection was read leaves the window that record, for its
  // options and Recompute, as a record read before the task would be left.
  if (started && !sel)
    connect(
        taskrunner(), &TaskRunner::finished, this,
        [this, read] {
          // Acts only when the window holds no record yet. After a published run read->arr is
          // already null and nothing happens. The connection serves a single run, so a later task
          // does not meet this run's record.
          if (!arr && read->arr) holdarray(std::exchange(read->arr, nullptr));
        },
        Qt::SingleShotConnection);
  return started;
}

// Reads widgets, so it belongs on the UI thread; the task gets the returned values.
PcaBaseForm::ViewOptions PcaBaseForm::viewoptions() const
{
  ViewOptions v;
  v.cac = cacwindow();
  // List positions start at 0 and components at 1: the third entry, index 2, gives component 3. An
  // empty list has index -1, which is raised to 0 and gives component 1.
  v.scatter.a = std::max(pc1Combo->currentIndex(), 0) + 1;
  v.scatter.b = std::max(pc2Combo->currentIndex(), 0) + 1;
  // Assigns only the overlay part of the scatter options; the axes set above stay untouched.
  static_cast<ordination::ScatterOverlays&>(v.scatter) = overlays();
  v.scatter.biplot = !v.cac && biplotCheck->isChecked();
  v.scatter.eigscale = scaleCheck->isChecked();
  v.brokenstick = brstickCheck->isChecked();
  v.correlations = loadingcorrelations();
  return v;
}

// Needs the new results adopted, as the number of entries comes from pcres(). With no components
// compoCombo is left without a choice.
void PcaBaseForm::fillcombos()
{
  filling = true;
  ordination::fillaxiscombos(pc1Combo, pc2Combo, QStringLiteral("PC"), pcres().ncombo);
  compoCombo->clear();
  for (int k = 1; k <= pcres().ncombo; ++k) compoCombo->addItem(QStringLiteral("PC %1").arg(k));
  compoCombo->setCurrentIndex(pcres().ncombo > 0 ? 0 : -1);
  filling = false;
}

// Component 1 is the common one, so the residual numbers lag by one: component 3 is "RSC 2".
QString PcaBaseForm::cacname(int j) { return j == 1 ? QStringLiteral("CAC") : QStringLiteral("RSC %1").arg(j - 1); }

namespace {
// The columns of the common allometric component and the residual components.
void cacheaders(CellGrid& g, const pca::Result& pc)
{
  // Overwrites the header row only and leaves column 0, the row names, alone. The second bound
  // covers a table with fewer columns than components.
  for (int j = 1; j <= pc.numcomp && j < g.cols(); ++j) g.setCell(0, j, PcaBaseForm::cacname(j));
}
} // namespace

// Fills the two axis lists and the window's third list with the same names, under the same flag as
// fillcombos. The Y axis starts at the second component, or at the first when there is only one.
void PcaBaseForm::fillcaccombos(QComboBox* third)
{
  filling = true;
  for (QComboBox* c : {pc1Combo, pc2Combo, third}) {
    c->clear();
    for (int j = 1; j <= pcres().ncombo; ++j) c->addItem(cacname(j));
  }
  pc1Combo->setCurrentIndex(0);
  pc2Combo->setCurrentIndex(pc2Combo->count() > 1 ? 1 : 0);
  third->setCurrentIndex(0);
  filling = false;
}

void PcaBaseForm::summary(CellGrid& g, const pca::Result& pc, bool cac)
{
  if (!cac) return pca::fillsummarygrid(g, pc);
  // The residual components alone.
  auto general = [](double v, int digits) { return QString::fromStdString(formatresult(v, digits)); };
  CellGridUpdate update(g);
  g.clear();
  // One header row and numcomp - 1 residual rows: four components give four rows, where row 1
  // shows eigenvalue 2 and row 3 shows eigenvalue 4.
  g.setSize(pc.numcomp, 3);
  g.setCell(0, 0, QStringLiteral("RSC"));
  g.setCell(0, 1, QStringLiteral("Eigenvalue"));
  g.setCell(0, 2, QStringLiteral("% variance"));
  for (int k = 1; k < pc.numcomp; ++k) {
    g.setCell(k, 0, QString::number(k));
    g.setCell(k, 1, general(pca::eigenvalue(pc, k + 1), 6));
    g.setCell(k, 2, general(pca::share(pc, k + 1), 5));
  }
}

// The headers are renamed after the fill, which would otherwise leave the general names. False
// means that keepgoing stopped the fill, and the task then discards the table.
bool PcaBaseForm::scores(CellGrid& g, const pca::Result& pc, const Tmyarray& sel, bool eigscale, bool cac,
                         const Keepgoing& keepgoing)
{
  if (!pca::fillscoretable(g, pc, sel, eigscale, keepgoing)) return false;
  if (cac) cacheaders(g, pc);
  return true;
}

bool PcaBaseForm::loadings(CellGrid& g, const pca::Result& pc, const Tmyarray& sel, const QStringList& names,
                           bool correlations, bool cac, const Keepgoing& keepgoing)
{
  // Carries nothing but the column names, to replace those of the selection when the window
  // supplies its own row names.
  Tmyarray named;
  named.colnames = names;
  if (!pca::filloadtable(g, pc, names.isEmpty() ? sel : named, correlations, keepgoing)) return false;
  if (cac) cacheaders(g, pc);
  return true;
}

// The general plot labels the axes itself, so the labels of a common allometric component window
// are set after it.
void PcaBaseForm::scatter(grcontextP grc, const pca::Result& pc, const Tmyarray& sel, const pca::ScatterOptions& o, bool cac)
{
  pca::scatterplot(grc, pc, sel, o);
  if (!cac) return;
  auto label = [](int p) {
    return p == 1 ? QStringLiteral("Common Allometric Component") : QStringLiteral("Residual Shape Component %1").arg(p - 1);
  };
  grc->xlabeltext = label(o.a);
  grc->ylabeltext = label(o.b);
}

void PcaBaseForm::scree(grcontextP grc, const pca::Result& pc, bool brokenstick, bool cac)
{
  if (!cac) return pca::screeplot(grc, pc, brokenstick);
  // The residual components alone.
  pca::Result r;
  // Shifts the eigenvalues down by one: with four components, r.d[1] to r.d[3] take pc.d[2] to
  // pc.d[4]. The total stays that of all components, so the first one still counts in it although
  // it is not drawn.
  r.numcomp = pc.numcomp - 1;
  r.d = newvector(r.numcomp);
  for (int k = 1; k <= r.numcomp; ++k) r.d[static_cast<std::size_t>(k)] = pc.d[static_cast<std::size_t>(k + 1)];
  r.total = pc.total;
  r.f = pc.f;
  pca::screeplot(grc, r, brokenstick);
}

// Writes straight into the grid on show, without a task or a stop check, from the results and
// selection already held.
void PcaBaseForm::fillscoretable()
{
  if (!ready()) return;
  scores(Grid1->grid(), pcres(), *arr, scaleCheck->isChecked(), cacwindow());
}

// Does nothing before results exist, so a window can call it from an option change at any time.
void PcaBaseForm::fillloadings(const QStringList& names)
{
  if (!ready()) return;
  loadings(Grid2->grid(), pcres(), *arr, names, loadingcorrelations(), cacwindow());
}

void PcaBaseForm::columnsplot1()
{
  // With empty axis lists viewoptions would still answer component 1, so the counts are tested as
  // well.
  if (!ready() || pc1Combo->count() == 0 || pc2Combo->count() == 0) return;
  scatter(PaintBox1->graph(), pcres(), *arr, viewoptions().scatter, cacwindow());
  PaintBox1->redraw();
}

// Recomputes nothing: it draws the held eigenvalues again with the present state of the broken
// stick box.
void PcaBaseForm::columnsplot3()
{
  if (!ready()) return;
  scree(PaintBox3->graph(), pcres(), brstickCheck->isChecked(), cacwindow());
  PaintBox3->redraw();
}
