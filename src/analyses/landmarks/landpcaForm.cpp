#include "analyses/landmarks/landpcaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <optional>

#include "analyses/ordination/pcagraphs.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "workbench/mainForm.h"

namespace {
template <class T>
T* named(T* w, const char* name)
{
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
} // namespace

TlandpcaForm::TlandpcaForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Landmarks PCA"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto combo = [](QWidget* parent, const char* name, const QStringList& items) {
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    return c;
  };
  auto check = [](QWidget* parent, QBoxLayout* into, const char* name, const char* caption, bool on = false) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), parent), name);
    c->setChecked(on);
    into->addWidget(c);
    return c;
  };
  auto graphpage = [&](const char* tab, const char* box, GraphView*& view, QVBoxLayout*& side) {
    auto* page = new QWidget(PageControl1);
    auto* row = new QHBoxLayout(page);
    view = named(new GraphView(page), box);
    view->setMinimumSize(381, 346);
    row->addWidget(view, 1);
    side = new QVBoxLayout;
    row->addLayout(side);
    PageControl1->addTab(page, QString::fromLatin1(tab));
    watchgraph(view);
  };

  // Summary.
  auto* summary = new QWidget(PageControl1);
  auto* srow = new QHBoxLayout(summary);
  summaryGrid = named(new ResultGrid(summary), "summaryGrid");
  srow->addWidget(summaryGrid, 1);
  auto* sopts = new QVBoxLayout;
  srow->addLayout(sopts);
  sopts->addWidget(new QLabel(QStringLiteral("Groups"), summary));
  groupsCombo = combo(summary, "groupsCombo",
                      {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
  sopts->addWidget(groupsCombo);
  sopts->addWidget(new QLabel(QStringLiteral("Missing values"), summary));
  missingCombo = combo(summary, "missingCombo",
                       {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation"),
                        QStringLiteral("Pairwise deletion")});
  sopts->addWidget(missingCombo);
  sopts->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), summary));
  bootEdit = named(new QLineEdit(QStringLiteral("0"), summary), "bootEdit");
  bootEdit->setAlignment(Qt::AlignRight);
  sopts->addWidget(bootEdit);
  recomputeButton = named(new QPushButton(QStringLiteral("Recompute"), summary), "recomputeButton");
  sopts->addWidget(recomputeButton);
  sopts->addStretch(1);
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
  ellipseCheck = check(page1, side, "ellipseCheck", "95% ellipses");
  convexCheck = check(page1, side, "convexCheck", "Convex hulls");
  mstCheck = check(page1, side, "mstCheck", "Min. spanning tree");
  labelsCheck = check(page1, side, "labelsCheck", "Row labels");
  grouplabelsCheck = check(page1, side, "grouplabelsCheck", "Group labels");
  biplotCheck = check(page1, side, "biplotCheck", "Biplot");
  scaleCheck = check(page1, side, "scaleCheck", "Eigenvalue scale");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), page1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  // Scores.
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Scores"));

  // Deformations.
  graphpage("Deformations", "PaintBox2", PaintBox2, side);
  QWidget* page2 = PaintBox2->parentWidget();
  vectorCheck = check(page2, side, "vectorCheck", "Vectors", true);
  splineCheck = check(page2, side, "splineCheck", "Grid (relative warp)", true);
  jacobiCheck = check(page2, side, "jacobiCheck", "Expansion factors");
  linkCheck = check(page2, side, "linkCheck", "Links", true);
  side->addWidget(new QLabel(QStringLiteral("Grid lines"), page2));
  gridlinesSpin = named(new QSpinBox(page2), "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  side->addWidget(gridlinesSpin);
  side->addWidget(new QLabel(QStringLiteral("Component"), page2));
  compoCombo = named(new QComboBox(page2), "compoCombo");
  side->addWidget(compoCombo);
  eigenvalCheck = check(page2, side, "eigenvalCheck", "Eigenvalue scale");
  side->addWidget(new QLabel(QStringLiteral("Score"), page2));
  scoreSpin = named(new QDoubleSpinBox(page2), "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(1);
  side->addWidget(scoreSpin);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), page2), "graphsetButton2");
  side->addWidget(graphsetButton2);
  side->addStretch(1);

  // Loadings.
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  PageControl1->addTab(Grid2, QStringLiteral("Loadings"));

  // Scree plot.
  graphpage("Scree plot", "PaintBox3", PaintBox3, side);
  QWidget* page3 = PaintBox3->parentWidget();
  brstickCheck = check(page3, side, "brstickCheck", "Broken stick");
  graphsetButton3 = named(new QPushButton(QStringLiteral("Graph settings"), page3), "graphsetButton3");
  side->addWidget(graphsetButton3);
  side->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn, QString());
  ProgressBar1 = named(new QProgressBar(Layout1), "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  bottom->addWidget(ProgressBar1, 1);
  addstandardbuttons(bottom, HelpBtn, QStringLiteral("qarnhelp/landpca.htm"));
  bottom->addStretch();
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);

  grcontextP g1 = PaintBox1->graph();
  g1->axes = true;
  g1->centerAx = true;
  g1->frame = false;
  grcontextP g2 = PaintBox2->graph();
  g2->axes = false;
  g2->frame = false;
  g2->colorscheme = 0;
  grcontextP g3 = PaintBox3->graph();
  g3->axes = true;
  g3->xlabeltext = QStringLiteral("Component");
  g3->ylabeltext = QStringLiteral("Eigenvalue %");

  connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
  auto redraw1 = [this] {
    if (!filling) columnsplot1();
  };
  connect(pc1Combo, &QComboBox::currentIndexChanged, this, redraw1);
  connect(pc2Combo, &QComboBox::currentIndexChanged, this, redraw1);
  for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck, biplotCheck})
    connect(c, &QCheckBox::toggled, this, redraw1);
  connect(scaleCheck, &QCheckBox::toggled, this, [this] {
    columnsplot1();
    fillscoretable();
  });
  auto redraw2 = [this] {
    if (!filling) columnsplot2();
  };
  connect(compoCombo, &QComboBox::currentIndexChanged, this, redraw2);
  for (QCheckBox* c : {vectorCheck, splineCheck, jacobiCheck, linkCheck, eigenvalCheck})
    connect(c, &QCheckBox::toggled, this, redraw2);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw2);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
  connect(brstickCheck, &QCheckBox::toggled, this, [this] { columnsplot3(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox2);
  });
  connect(graphsetButton3, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox3);
  });
  resize(720, 520);
}

void TlandpcaForm::execute()
{
  // A menu call while the bootstrap lets events run is refused: the running computation owns
  // the selection and the results.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  auto refuse = [&](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    freearray(fresh);
  };
  if (fresh->numrows < 2 || fresh->numcolumns < 2) return refuse("At least two rows and two columns must be selected");
  if (fresh->numcolumns > 10000) return refuse("PCA handles maximum 10,000 columns");
  int nmiss = 0;
  for (int i = 1; i <= fresh->numrows; ++i)
    for (int j = 1; j <= fresh->numcolumns; ++j)
      if (ismissing(fresh->arr[i][j])) ++nmiss;
  const bool missingEnabled = missingCombo->isEnabled(), groupsEnabled = groupsCombo->isEnabled();
  missingCombo->setEnabled(nmiss > 0);
  groupsCombo->setEnabled(fresh->numgroups1 > 1);
  if (!computeon(fresh)) {
    freearray(fresh);
    missingCombo->setEnabled(missingEnabled);
    groupsCombo->setEnabled(groupsEnabled);
    return;
  }
  holdarray(fresh);
  show();
}

bool TlandpcaForm::recompute()
{
  if (!arr) return false;
  return computeon(arr);
}

bool TlandpcaForm::computeon(TmyarrayP sel)
{
  RunGuard guard(this);
  if (!guard) return false;
  landpca::Options o;
  o.groups = std::max(groupsCombo->currentIndex(), 0);
  o.missing = missingCombo->isEnabled() ? std::max(missingCombo->currentIndex(), 0) : 0;
  if (!strtoint(bootEdit->text(), o.bootn)) return false;
  std::optional<BusyScope> busyscope;
  if (o.bootn > 0) {
    busyscope.emplace(this);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
  }
  landpca::Result fresh;
  bool bootreset = false;
  const bool ok = landpca::compute(*sel, o, fresh, bootreset, [this](int percent) {
    ProgressBar1->setValue(percent);
    pumpevents();
  });
  ProgressBar1->hide();
  if (bootreset) bootEdit->setText(QStringLiteral("0"));
  if (!ok) return false;
  res = std::move(fresh);
  havecomputed = true;
  first = true;
  extentfixed = false;
  holdarray(sel);
  fillcombos();
  pca::fillsummarygrid(summaryGrid->grid(), res.pc);
  columnsplot1();
  columnsplot2();
  columnsplot3();
  fillscoretable();
  filloadtable();
  return true;
}

void TlandpcaForm::fillcombos()
{
  filling = true;
  QStringList items;
  for (int k = 1; k <= res.pc.ncombo; ++k) items << QStringLiteral("PC %1").arg(k);
  for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
    c->clear();
    c->addItems(items);
  }
  pc1Combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
  pc2Combo->setCurrentIndex(items.size() > 1 ? 1 : items.isEmpty() ? -1 : 0);
  compoCombo->setCurrentIndex(items.isEmpty() ? -1 : 0);
  filling = false;
}

void TlandpcaForm::fillscoretable()
{
  if (!ready()) return;
  pca::fillscoretable(Grid1->grid(), res.pc, *arr, scaleCheck->isChecked());
}

void TlandpcaForm::filloadtable()
{
  if (!ready()) return;
  pca::filloadtable(Grid2->grid(), res.pc, *arr, false);
}

void TlandpcaForm::columnsplot1()
{
  if (!ready() || pc1Combo->count() == 0 || pc2Combo->count() == 0) return;
  pca::ScatterOptions o;
  o.a = std::max(pc1Combo->currentIndex(), 0) + 1;
  o.b = std::max(pc2Combo->currentIndex(), 0) + 1;
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.spantree = mstCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.grouplabels = grouplabelsCheck->isChecked();
  o.biplot = biplotCheck->isChecked();
  o.eigscale = scaleCheck->isChecked();
  pca::scatterplot(PaintBox1->graph(), res.pc, *arr, o);
  PaintBox1->redraw();
}

void TlandpcaForm::columnsplot2()
{
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  if (!ready() || compoCombo->count() == 0) return;
  if (first) {
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  landpca::DeformOptions o;
  o.component = std::max(compoCombo->currentIndex(), 0) + 1;
  o.score = scoreSpin->value();
  o.eigscale = eigenvalCheck->isChecked();
  o.vectors = vectorCheck->isChecked();
  o.grid = splineCheck->isChecked();
  o.jacobian = jacobiCheck->isChecked();
  o.links = linkCheck->isChecked();
  o.gridlines = gridlinesSpin->value();
  static const landlink3d::Links none;
  landpca::deformationplot(PaintBox2->graph(), res, mainForm ? mainForm->landmarkpolygons : none, o, extentfixed, xstart, xend, ystart, yend);
  PaintBox2->redraw();
  first = false;
}

void TlandpcaForm::columnsplot3()
{
  if (!ready()) return;
  pca::screeplot(PaintBox3->graph(), res.pc, brstickCheck->isChecked());
  PaintBox3->redraw();
}
