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
#include <optional>

#include "analyses/shared/pcagraphs.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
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
  auto redraw1 = [this] {
    if (!filling) columnsplot1();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw1);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw1);
  for (QCheckBox* c : overlaychecks())
    connect(c, &QCheckBox::toggled, this, redraw1);
  connect(biplotCheck, &QCheckBox::toggled, this, redraw1);
  connect(scaleCheck, &QCheckBox::toggled, this, [this] {
    columnsplot1();
    fillscoretable();
  });
  // "Graph settings" opens nothing before the graph has been drawn.
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
}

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
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  // A background task's progress and Cancel; the computation on the UI thread sets the bar itself.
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
    if (!havecomputed && !taskrunner()->shown() && !taskrunner()->stopped()) hide();
  });
  resize(720, 520);
}

void PcaBaseForm::execute()
{
  // A menu call while a computation runs is refused: it owns the selection and the results.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freearray(fresh);
  };
  if (fresh->numrows < 2 || fresh->numcolumns < 2) return refuse(sizemessage);
  if (fresh->numcolumns > 10000) return refuse("PCA handles maximum 10,000 columns");
  if (computework()) {
    // The options follow the selection once its results are shown (the publisher sets them).
    if (!computeon(fresh)) {
      freearray(fresh);
      return;
    }
    show();
    return;
  }
  const bool missingEnabled = missingCombo->isEnabled(), groupsEnabled = groupsCombo->isEnabled();
  missingCombo->setEnabled(hasmissing(*fresh));
  groupsCombo->setEnabled(fresh->numgroups1 > 1);
  // A selection that cannot be computed is released; the window keeps what it showed.
  if (!computeon(fresh)) {
    freearray(fresh);
    missingCombo->setEnabled(missingEnabled);
    groupsCombo->setEnabled(groupsEnabled);
    return;
  }
  holdarray(fresh);
  show();
}

bool PcaBaseForm::recompute()
{
  if (!arr) return false;
  return computeon(arr);
}

bool PcaBaseForm::hasmissing(const Tmyarray& sel)
{
  for (int i = 1; i <= sel.numrows; ++i)
    for (int j = 1; j <= sel.numcolumns; ++j)
      if (ismissing(sel.arr[i][j])) return true;
  return false;
}

bool PcaBaseForm::computeon(TmyarrayP sel)
{
  if (computing()) return false;
  int bootn = 0;
  if (!strtoint(bootEdit->text(), bootn)) return false;
  if (const Work work = computework()) return starttask(sel, bootn, work);
  return computenow(sel, bootn);
}

bool PcaBaseForm::starttask(TmyarrayP sel, int bootn, const Work& work)
{
  // A bootstrap of thousands of replicates, or thousands of columns, take long: the computation
  // runs in a task on a copy, and the window shows what it showed until the results arrive.
  auto copy = std::make_shared<const Tmyarray>(*sel);
  if (sel != arr) holdarray(sel);
  QPointer<PcaBaseForm> self(this);
  return runtask([self, copy, bootn, work](TaskContext& context) -> TaskRunner::Publisher {
    bool bootreset = false;
    const Adopt adopt = work(*copy, bootn, bootreset, context.keepgoing());
    if (!adopt || context.cancelled()) return {};
    const bool missing = hasmissing(*copy), groups = copy->numgroups1 > 1;
    return [self, adopt, bootreset, missing, groups] {
      if (!self) return;
      adopt(*self);
      // The options of the selection the results belong to.
      self->missingCombo->setEnabled(missing);
      self->groupsCombo->setEnabled(groups);
      if (bootreset) self->bootEdit->setText(QStringLiteral("0"));
      self->havecomputed = true;
      self->drawall();
    };
  });
}

bool PcaBaseForm::computenow(TmyarrayP sel, int bootn)
{
  RunGuard guard(this);
  if (!guard) return false;
  std::optional<BusyScope> busyscope;
  if (bootn > 0) {
    busyscope.emplace(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
  }
  bool bootreset = false;
  const bool ok = computeresult(*sel, bootn, bootreset, [this](int percent) {
    ProgressBar1->setValue(percent);
    pumpevents();
  });
  ProgressBar1->hide();
  if (bootreset) bootEdit->setText(QStringLiteral("0"));
  if (!ok) return false;
  havecomputed = true;
  // The graphs and tables read the selection the results belong to.
  holdarray(sel);
  drawall();
  return true;
}

void PcaBaseForm::drawall()
{
  fillcombos();
  fillsummary();
  columnsplot1();
  drawresults();
  columnsplot3();
  fillscoretable();
}

void PcaBaseForm::fillcombos()
{
  filling = true;
  ordination::fillaxiscombos(pc1Combo, pc2Combo, QStringLiteral("PC"), pcres().ncombo);
  compoCombo->clear();
  for (int k = 1; k <= pcres().ncombo; ++k) compoCombo->addItem(QStringLiteral("PC %1").arg(k));
  compoCombo->setCurrentIndex(pcres().ncombo > 0 ? 0 : -1);
  filling = false;
}

void PcaBaseForm::fillsummary() { pca::fillsummarygrid(summaryGrid->grid(), pcres()); }

QString PcaBaseForm::cacname(int j) { return j == 1 ? QStringLiteral("CAC") : QStringLiteral("RSC %1").arg(j - 1); }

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

void PcaBaseForm::fillcacsummary()
{
  const pca::Result& pc = pcres();
  auto general = [](double v, int digits) { return QString::fromStdString(formatresult(v, digits)); };
  CellGrid& g = summaryGrid->grid();
  CellGridUpdate update(g);
  g.clear();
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

void PcaBaseForm::caccolumnheaders(CellGrid& g) const
{
  for (int j = 1; j <= pcres().numcomp && j < g.cols(); ++j) g.setCell(0, j, cacname(j));
}

void PcaBaseForm::cacscreeplot()
{
  if (!ready()) return;
  pca::Result r;
  r.numcomp = pcres().numcomp - 1;
  r.d = newvector(r.numcomp);
  for (int k = 1; k <= r.numcomp; ++k) r.d[static_cast<std::size_t>(k)] = pcres().d[static_cast<std::size_t>(k + 1)];
  r.total = pcres().total;
  r.f = pcres().f;
  pca::screeplot(PaintBox3->graph(), r, brstickCheck->isChecked());
  PaintBox3->redraw();
}

void PcaBaseForm::fillscoretable()
{
  if (!ready()) return;
  pca::fillscoretable(Grid1->grid(), pcres(), *arr, scaleCheck->isChecked());
}

void PcaBaseForm::columnsplot1()
{
  if (!ready() || pc1Combo->count() == 0 || pc2Combo->count() == 0) return;
  pca::ScatterOptions o;
  o.a = std::max(pc1Combo->currentIndex(), 0) + 1;
  o.b = std::max(pc2Combo->currentIndex(), 0) + 1;
  static_cast<ordination::ScatterOverlays&>(o) = overlays();
  o.biplot = biplotCheck->isChecked();
  o.eigscale = scaleCheck->isChecked();
  pca::scatterplot(PaintBox1->graph(), pcres(), *arr, o);
  PaintBox1->redraw();
}

void PcaBaseForm::columnsplot3()
{
  if (!ready()) return;
  pca::screeplot(PaintBox3->graph(), pcres(), brstickCheck->isChecked());
  PaintBox3->redraw();
}
