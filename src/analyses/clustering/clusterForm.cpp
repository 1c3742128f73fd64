#include "analyses/clustering/clusterForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "analyses/clustering/treeboot.h"
#include "analyses/clustering/treefile.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TclusterForm::TclusterForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Hierarchical clustering"));
  auto* outer = new QHBoxLayout(Layout1);
  ScrollBox1 = named(new QScrollArea(Layout1), "ScrollBox1");
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setMinimumSize(391, 380);
  PaintBox1 = named(new GraphView, "PaintBox1");
  PaintBox1->resize(391, 380);
  ScrollBox1->setWidget(PaintBox1);
  ScrollBox1->viewport()->installEventFilter(this);
  outer->addWidget(ScrollBox1, 1);
  setmainview(ScrollBox1);
  watchgraph(PaintBox1);

  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("Algorithm"), Layout1));
  algoCombo = named(new QComboBox(Layout1), "algoCombo");
  algoCombo->addItems({QStringLiteral("Paired group (UPGMA)"), QStringLiteral("Single linkage"), QStringLiteral("Ward's method")});
  side->addWidget(algoCombo);
  side->addWidget(new QLabel(QStringLiteral("Similarity index"), Layout1));
  corrCombo = named(new QComboBox(Layout1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::A));
  side->addWidget(corrCombo);
  twowayCheck = named(new QCheckBox(QStringLiteral("Two-way"), Layout1), "twowayCheck");
  side->addWidget(twowayCheck);
  auto* constraints = new QGroupBox(QStringLiteral("Constraints"), Layout1);
  auto* cbox = new QVBoxLayout(constraints);
  noneRadio = named(new QRadioButton(QStringLiteral("None"), constraints), "noneRadio");
  stratRadio = named(new QRadioButton(QStringLiteral("Stratigraphic"), constraints), "stratRadio");
  groupRadio = named(new QRadioButton(QStringLiteral("Groups"), constraints), "groupRadio");
  noneRadio->setChecked(true);
  cbox->addWidget(noneRadio);
  cbox->addWidget(stratRadio);
  cbox->addWidget(groupRadio);
  side->addWidget(constraints);
  collapseCheck = named(new QCheckBox(QStringLiteral("Collapse to groups"), Layout1), "collapseCheck");
  collapseCheck->setEnabled(false);
  side->addWidget(collapseCheck);
  auto* bootrow = new QHBoxLayout;
  bootrow->addWidget(new QLabel(QStringLiteral("Boot N:"), Layout1));
  bootEdit = named(new QLineEdit(QStringLiteral("0"), Layout1), "bootEdit");
  bootEdit->setAlignment(Qt::AlignRight);
  bootrow->addWidget(bootEdit);
  side->addLayout(bootrow);
  recomputeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "recomputeButton");
  side->addWidget(recomputeButton);
  saveButton = named(new QPushButton(QStringLiteral("Save Nexus"), Layout1), "saveButton");
  side->addWidget(saveButton);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  auto* cophrow = new QHBoxLayout;
  cophLabel1 = named(new QLabel(QStringLiteral("Cophen. corr.:"), Layout1), "cophLabel1");
  cophLabel2 = named(new QLabel(Layout1), "cophLabel2");
  cophrow->addWidget(cophLabel1);
  cophrow->addWidget(cophLabel2);
  side->addLayout(cophrow);
  ProgressBar1 = named(new QProgressBar(Layout1), "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  side->addWidget(ProgressBar1);
  side->addStretch(1);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);

  // The graph starts with the settings of a dendrogram, kept across computations.
  grcontextP g = PaintBox1->graph();
  g->frame = false;
  g->axes = true;
  g->nohorizaxis = true;
  g->filledpoly = true;

  connect(recomputeButton, &QPushButton::clicked, this, [this] { dendroplot(); });
  connect(algoCombo, &QComboBox::currentIndexChanged, this, [this] { algoComboChange(); });
  connect(groupRadio, &QRadioButton::toggled, this, [this](bool on) { collapseCheck->setEnabled(on); });
  connect(saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (drawn) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TclusterForm::algoComboChange()
{
  corrCombo->setEnabled(algoCombo->currentIndex() != cluster::Ward && !(arr && arr->numcolumns == 1));
}

cluster::Options TclusterForm::options() const
{
  cluster::Options o;
  o.algorithm = static_cast<cluster::Algorithm>(std::max(algoCombo->currentIndex(), 0));
  o.measure = std::max(corrCombo->currentIndex(), 0);
  o.constraint = stratRadio->isChecked() ? cluster::Stratigraphic
                 : groupRadio->isChecked() ? cluster::Groups
                                           : cluster::NoConstraint;
  return o;
}

void TclusterForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (fresh->numrows < 2) {
    dialogs().error(QStringLiteral("At least 2 rows required"));
    freearray(fresh);
    return;
  }
  rowtree = cluster::Tree();
  coltree = cluster::Tree();
  holdarray(fresh);
  M = arr->numrows;
  N = arr->numcolumns;
  colmeans = cluster::varmeans(arr->arr, M, N);
  algoComboChange();
  dendroplot();
  if (errflag == 0) show();
}

void TclusterForm::dendroplot()
{
  if (!arr) return;
  RunGuard guard(this);
  if (!guard) return;
  errflag = 1;
  int b = 0;
  if (!strtoint(bootEdit->text(), b)) return;
  bootn = b;
  auto refuse = [this](const char* text, bool resetboot) {
    dialogs().error(QString::fromLatin1(text));
    if (resetboot) {
      bootn = 0;
      bootEdit->setText(QStringLiteral("0"));
    }
  };
  if (bootn < 0 || bootn > 100000) refuse("Invalid bootstrap value", true);
  const bool twoway = twowayCheck->isChecked();
  cluster::Options o = options();
  const bool user = isUserSupplied(measureAt(MeasureList::A, o.measure));
  const QString bootrefusal = bootn > 0 ? bootstrapRefusal(TreeWindow::Clustering, MeasureList::A, o.measure) : QString();
  if (twoway && N < 2) return refuse("At least 2 columns required in two-way mode", false);
  if (bootn > 0 && M > treeboot::maxrows) return refuse("Maximum 4095 rows in bootstrap mode", true);
  if (bootn > 0 && user) return refuse(qPrintable(bootrefusal), true);
  if (twoway && bootn > 0) return refuse("Bootstrapping not supported in two-way mode", true);
  if (twoway && o.constraint == cluster::Groups)
    return refuse("Group-constrained clustering not supported in two-way mode", true);
  if (!bootrefusal.isEmpty()) return refuse(qPrintable(bootrefusal), true);
  if (twoway && !twoWayRefusal(MeasureList::A, o.measure).isEmpty()) {
    dialogs().error(twoWayRefusal(MeasureList::A, o.measure));
    twowayCheck->setChecked(false);
    return;
  }
  if (o.algorithm == cluster::Ward) {
    corrCombo->setCurrentIndex(0);
    o.measure = 0;
  }
  leaflevel = cluster::leaflevelof(o);
  const bool distancetype = o.algorithm == cluster::Ward || isDistanceType(MeasureList::A, o.measure);
  cluster::makeleaves(rowtree, M, leaflevel, arr->group1nums, arr->rownames, arr->rowcolors);
  coltree = cluster::Tree();
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  if (twoway) {
    grc->axes = false;
    grc->ylabeltext.clear();
  } else {
    grc->axes = true;
    grc->negativey = distancetype;
    grc->ylabeltext = distancetype ? QStringLiteral("Distance") : QStringLiteral("Similarity");
  }
  grsetscale(grc);
  twowayshown = false;
  drawn = true;

  std::vector<double> s;
  errflag = 0;
  if (!cluster::buildtree(o, arr->arr, M, N, colmeans, rowtree, &s, arr->datatypes, this, mixed)) {
    errflag = 1;
    rowtree.root = nullptr;
    dialogs().error(QStringLiteral("Ill conditioned data, cannot cluster"));
  } else if (!twoway) {
    if (bootn > 0 && !clusterboot(o)) errflag = 1;
    const cluster::Cophenetic c = cluster::cophenetic(rowtree.root, s, M);
    cophLabel2->setText(c.defined ? QString::fromStdString(formatresult(c.r, 4)) : QStringLiteral("Undef"));
    s = {};
    cluster::DendrogramOptions d;
    d.M = M;
    d.leaflevel = leaflevel;
    d.bootn = bootn;
    // Ward's inner nodes carry no group: nothing collapses after Ward's method.
    d.collapse = o.constraint == cluster::Groups && collapseCheck->isChecked() && o.algorithm != cluster::Ward;
    cluster::plotpage(grc, rowtree.root, d, qpermut);
    cophLabel1->show();
    cophLabel2->show();
  } else {
    s = {};
    cophLabel1->hide();
    cophLabel2->hide();
    twowaypass(o);
  }
  PaintBox1->redraw();
  FormResize();
}

void TclusterForm::twowaypass(const cluster::Options& o)
{
  const TarrayDD t = cluster::transpose(arr->arr, M, N);
  TarrayCol black(static_cast<std::size_t>(N) + 1, 0xFF000000u);
  cluster::makeleaves(coltree, N, leaflevel, {}, arr->colnames, black);
  grsetscale(PaintBox1->graph());
  // Ward's method on the columns fills a missing cell with the mean of its row.
  const TarrayD rowmeans = cluster::varmeans(t, N, M);
  int rounds = 0;
  bool ok;
  if (o.algorithm == cluster::Ward) {
    ok = cluster::ward(t, M, rowmeans, coltree, rounds);
    if (ok && o.constraint == cluster::Stratigraphic) {
      cluster::set_tree_ordpos(coltree.root);
      cluster::fixconstraintree(coltree.root);
    }
  } else {
    ok = cluster::buildtree(o, t, N, M, rowmeans, coltree, nullptr, {}, this, mixed);
  }
  if (!ok) {
    errflag = 1;
    coltree.root = nullptr;
    dialogs().error(QStringLiteral("Ill conditioned data, cannot cluster"));
    return;
  }
  twowaysizes = cluster::plotpagetwoway(PaintBox1->graph(), rowtree.root, coltree.root, M, N, arr->arr, qpermut, rpermut);
  twowayshown = true;
}

bool TclusterForm::clusterboot(const cluster::Options& o)
{
  BusyScope busyscope(this);
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  cluster::Tree rep;
  TarrayD repmeans = newvector(N);
  const TarrayI noGroups;
  const std::function<const cluster::nodetype*(const TarrayDD&, const TarrayI&)> replicate =
      [&](const TarrayDD& data, const TarrayI& drawn) -> const cluster::nodetype* {
    // A missing value of Ward's method takes the mean of the column it was drawn from.
    for (int j = 1; j <= N; ++j) repmeans[static_cast<std::size_t>(j)] = colmeans[static_cast<std::size_t>(drawn[static_cast<std::size_t>(j)])];
    cluster::makeleaves(rep, M, leaflevel, arr->group1nums);
    if (!cluster::buildtree(o, data, M, N, repmeans, rep, nullptr, arr->datatypes, this, mixed)) {
      dialogs().error(QStringLiteral("Ill conditioned data, cannot cluster"));
      return nullptr;
    }
    return rep.root;
  };
  const int done = treeboot::clusterboot<&cluster::nodetype::indx>(rowtree.root, bootn, arr->arr, M, N, replicate,
                                                                    [this](int r) {
                                                                      if (r % 100 != 0) return;
                                                                      ProgressBar1->setValue((r * 100 - 100) / bootn);
                                                                      pumpevents();
                                                                    });
  ProgressBar1->hide();
  return done == bootn;
}

void TclusterForm::saveButtonClick()
{
  if (errflag == 1 || !rowtree.root || computing()) return;
  const QString fname = dialogs().saveFileName(QStringLiteral("Save Nexus"), QString(), QString(), nullptr);
  if (fname.isEmpty()) return;
  QString text;
  cluster::writenexusnode(text, rowtree.root, rowtree.root->level, bootn);
  QString error;
  if (!treefile::writenexusfile(fname, text, error)) dialogs().error(error);
}

void TclusterForm::FormResize()
{
  if (!drawn) return;
  const QSize box = ScrollBox1->viewport()->size();
  const QSize size = cluster::picturesize(twowayshown, box.width(), box.height(), M, N, twowaysizes,
                                          PaintBox1->graph()->scalex);
  if (size.width() <= 0 || size.height() <= 0) return;
  if (PaintBox1->size() != size) PaintBox1->resize(size);
  else PaintBox1->redraw();
}

bool TclusterForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize) FormResize();
  return AnalysisForm::eventFilter(watched, event);
}
