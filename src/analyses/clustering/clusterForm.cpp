#include "analyses/clustering/clusterForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QSignalBlocker>
#include <memory>
#include <utility>

#include "analyses/clustering/treeboot.h"
#include "analyses/shared/permutationtest.h"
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
  ProgressBar1 = addbusyindicator(side, QStringLiteral("ProgressBar1"));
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

  connect(recomputeButton, &QPushButton::clicked, this, [this] {
    opening = false;
    dendroplot();
  });
  connect(groupRadio, &QRadioButton::toggled, this, [this](bool on) { collapseCheck->setEnabled(on); });
  // The tree on screen is always that of the settings shown: a change of the algorithm, the
  // measure, the mode or the constraints computes it at once (the count of replicates waits for
  // "Compute").
  const auto changed = [this] {
    if (!arr || computing() || !isVisible()) return;
    opening = false;
    dendroplot();
  };
  connect(algoCombo, &QComboBox::currentIndexChanged, this, [this, changed] {
    algoComboChange();
    changed();
  });
  connect(corrCombo, &QComboBox::currentIndexChanged, this, changed);
  connect(twowayCheck, &QCheckBox::toggled, this, changed);
  connect(collapseCheck, &QCheckBox::toggled, this, changed);
  for (QRadioButton* radio : {noneRadio, stratRadio, groupRadio})
    connect(radio, &QRadioButton::toggled, this, [changed](bool on) {
      if (on) changed();
    });
  // Settings put back after Cancel or a failure.
  connect(taskrunner(), &TaskRunner::finished, this, [this] { enablesettings(); });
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

void TclusterForm::enablesettings()
{
  algoComboChange();
  collapseCheck->setEnabled(groupRadio->isChecked());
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
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  if (fresh->numrows < 2) {
    dialogs().error(QStringLiteral("At least 2 rows required"));
    return;
  }
  // The window shows while the trees are computed (with its Cancel); a failed computation hides
  // it again, as a window opened by a failed computation is not shown.
  const bool hidden = !isVisible();
  if (!dendroplot(std::exchange(fresh.arr, nullptr))) return;
  opening = hidden;
  show();
}

void TclusterForm::failed(bool said)
{
  errflag = 1;
  rowtree = cluster::Tree();
  coltree = cluster::Tree();
  twowayshown = false;
  grcontextP grc = PaintBox1->graph();
  grclear(grc);
  grsetscale(grc);
  if (!said) dialogs().error(QStringLiteral("Ill conditioned data, cannot cluster"));
  PaintBox1->redraw();
  if (opening) hide();
}

bool TclusterForm::dendroplot(TmyarrayP read)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return false;
  const int m = sel->numrows, n = sel->numcolumns;
  // A refused computation leaves the tree on screen and the settings as the user chose them, but
  // nothing to save.
  auto keepshown = [this] {
    errflag = 1;
    enablesettings();
    return false;
  };
  int boots = 0;
  if (!strtoint(bootEdit->text(), boots)) return keepshown();
  auto refuse = [&](const QString& text, bool resetboot) {
    dialogs().error(text);
    keepshown();
    // The count goes back to 0, so that "Compute" then makes the tree without replicates.
    if (resetboot) bootEdit->setText(QStringLiteral("0"));
    return false;
  };
  if (boots < 0 || boots > 100000) {
    // The computation goes on without replicates.
    dialogs().error(QStringLiteral("Invalid bootstrap value"));
    boots = 0;
    bootEdit->setText(QStringLiteral("0"));
  }
  const bool twoway = twowayCheck->isChecked();
  cluster::Options o = options();
  const bool user = isUserSupplied(measureAt(MeasureList::A, o.measure));
  const QString bootrefusal = boots > 0 ? bootstrapRefusal(TreeWindow::Clustering, MeasureList::A, o.measure) : QString();
  if (twoway && n < 2) return refuse(QStringLiteral("At least 2 columns required in two-way mode"), false);
  if (boots > 0 && m > treeboot::maxrows) return refuse(QStringLiteral("Maximum 4095 rows in bootstrap mode"), true);
  if (boots > 0 && user) return refuse(bootrefusal, true);
  if (twoway && boots > 0) return refuse(QStringLiteral("Bootstrapping not supported in two-way mode"), true);
  if (twoway && o.constraint == cluster::Groups)
    return refuse(QStringLiteral("Group-constrained clustering not supported in two-way mode"), true);
  if (!bootrefusal.isEmpty()) return refuse(bootrefusal, true);
  if (twoway && !twoWayRefusal(MeasureList::A, o.measure).isEmpty()) {
    dialogs().error(twoWayRefusal(MeasureList::A, o.measure));
    keepshown();
    const QSignalBlocker block(twowayCheck);
    twowayCheck->setChecked(false);
    return false;
  }
  if (o.algorithm == cluster::Ward) {
    const QSignalBlocker block(corrCombo);
    corrCombo->setCurrentIndex(0);
    o.measure = 0;
  }
  // A block that cannot be read as the chosen matrix: the message and no tree.
  if (!preparemeasure(MeasureList::A, o.measure, m, n, sel->datatypes, this, mixed)) {
    drawn = true;
    failed(true);
    return false;
  }

  // Thousands of rows take a while to cluster: the trees, the cophenetic correlation and the
  // bootstrap are computed in a task, and the picture shown stays until the new one arrives.
  auto out = std::make_shared<Outcome>();
  out->options = o;
  out->twoway = twoway;
  out->bootn = boots;
  out->M = m;
  out->N = n;
  out->leaflevel = cluster::leaflevelof(o);
  auto data = std::make_shared<const TarrayDD>(sel->arr);
  const TarrayI groups = sel->group1nums;
  const QStringList rownames = sel->rownames, colnames = sel->colnames, datatypes = sel->datatypes;
  const TarrayCol colors = sel->rowcolors;
  const MixedMeasures measures = mixed;
  // The dendrogram of thousands of rows is a picture tens of thousands of pixels wide: it is laid
  // out and drawn in the task, for the scroll box as it is now, and shown at once.
  const PreparedGraph plot = PaintBox1->prepare();
  const QSize box = ScrollBox1->maximumViewportSize();
  const int scrollbar = ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
  const bool collapse = collapseCheck->isChecked();
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TclusterForm> self(this);
  return runtask([=](TaskContext& ctx) -> TaskRunner::Publisher {
    MixedMeasures mx = measures;
    const auto publish = [self, out, plot, box, scrollbar, collapse, data, &ctx]() -> TaskRunner::Publisher {
      if (out->ok) drawtree(*out, plot, box, scrollbar, collapse, *data);
      if (ctx.cancelled()) return {};
      return [self, out, plot] {
        if (self) self->publish(*out, plot);
      };
    };
    // The row tree is one share of the work (its cophenetic correlation a fifth of it), the column
    // tree or each replicate another.
    const double share = 1.0 / (twoway ? 2 : boots + 1);
    // Ward's method fills a missing cell with the mean of its column.
    const TarrayD means = cluster::varmeans(*data, m, n);
    cluster::makeleaves(out->rowtree, m, out->leaflevel, groups, rownames, colors);
    std::vector<double> s;
    const double treeshare = twoway ? share : 0.8 * share;
    const QString why = permtest::measuredorwhy(
        [&] {
          return out->ok = cluster::buildtree(o, *data, m, n, means, out->rowtree, &s, datatypes, nullptr, mx,
                                              [&ctx, treeshare](double f) { return ctx.step(treeshare * f, 1.0); }, true);
        },
        QString());
    if (!why.isEmpty()) librarymessage(why.toStdString());
    out->said = !why.isEmpty();
    if (ctx.cancelled()) return {};
    if (!out->ok) return publish();
    if (!twoway) {
      out->coph = cluster::cophenetic(out->rowtree.root, s, m, [&ctx, treeshare, share](double f) {
        return ctx.step(treeshare + (share - treeshare) * f, 1.0);
      });
      if (ctx.cancelled()) return {};
    }
    if (twoway) {
      const TarrayDD t = cluster::transpose(*data, m, n);
      TarrayCol black(static_cast<std::size_t>(n) + 1, 0xFF000000u);
      cluster::makeleaves(out->coltree, n, out->leaflevel, {}, colnames, black);
      // Ward's method on the columns fills a missing cell with the mean of its row.
      const TarrayD rowmeans = cluster::varmeans(t, n, m);
      const auto step = [&ctx, share](double f) { return ctx.step(share + share * f, 1.0); };
      int rounds = 0;
      if (o.algorithm == cluster::Ward) {
        out->colok = cluster::ward(t, m, rowmeans, out->coltree, rounds, step);
        if (out->colok && o.constraint == cluster::Stratigraphic) {
          cluster::set_tree_ordpos(out->coltree.root);
          cluster::fixconstraintree(out->coltree.root);
        }
      } else {
        out->colok = cluster::buildtree(o, t, n, m, rowmeans, out->coltree, nullptr, {}, nullptr, mx, step, true);
      }
      if (ctx.cancelled()) return {};
      return publish();
    }
    if (boots > 0) {
      cluster::Tree rep;
      TarrayD repmeans = newvector(n);
      const auto stillgoing = [&ctx](double) { return !ctx.cancelled(); };
      const std::function<const cluster::nodetype*(const TarrayDD&, const TarrayI&)> replicate =
          [&](const TarrayDD& x, const TarrayI& drawn) -> const cluster::nodetype* {
        // A missing value of Ward's method takes the mean of the column it was drawn from.
        for (int j = 1; j <= n; ++j) repmeans[static_cast<std::size_t>(j)] = means[static_cast<std::size_t>(drawn[static_cast<std::size_t>(j)])];
        cluster::makeleaves(rep, m, out->leaflevel, groups);
        if (!cluster::buildtree(o, x, m, n, repmeans, rep, nullptr, datatypes, nullptr, mx, stillgoing, true)) {
          if (!ctx.cancelled()) out->replicatefailed = true;
          return nullptr;
        }
        return rep.root;
      };
      const int done = treeboot::clusterboot<&cluster::nodetype::indx>(
          out->rowtree.root, boots, *data, m, n, replicate,
          [&ctx, share, boots](int r) { ctx.step(share + (1 - share) * (r - 1) / boots, 1.0); });
      if (ctx.cancelled()) return {};
      out->bootok = done == boots;
    }
    return publish();
  });
}

void TclusterForm::drawtree(Outcome& out, const PreparedGraph& plot, QSize box, int scrollbar, bool collapse,
                            const TarrayDD& data)
{
  const cluster::Options& o = out.options;
  const bool distancetype = o.algorithm == cluster::Ward || isDistanceType(MeasureList::A, o.measure);
  grcontextP grc = plot.graph();
  grclear(grc);
  if (out.twoway) {
    grc->axes = false;
    grc->ylabeltext.clear();
  } else {
    grc->axes = true;
    grc->negativey = distancetype;
    grc->ylabeltext = distancetype ? QStringLiteral("Distance") : QStringLiteral("Similarity");
  }
  plot.scale();
  out.picture = false;
  if (!out.twoway) {
    cluster::DendrogramOptions d;
    d.M = out.M;
    d.leaflevel = out.leaflevel;
    d.bootn = out.bootn;
    // Ward's inner nodes carry no group: nothing collapses after Ward's method.
    d.collapse = o.constraint == cluster::Groups && collapse && o.algorithm != cluster::Ward;
    cluster::plotpage(grc, out.rowtree.root, d, out.qpermut);
    out.picture = true;
  } else if (out.colok) {
    out.sizes = cluster::plotpagetwoway(grc, out.rowtree.root, out.coltree.root, out.M, out.N, data, out.qpermut, out.rpermut);
    out.picture = true;
  }
  QSize size = cluster::picturesize(out.twoway && out.colok, box.width(), box.height(), out.M, out.N, out.sizes, grc->scalex);
  // A picture wider than the scroll box leaves it the height above its scroll bar, and one taller
  // the width beside its other.
  const bool wide = size.width() > box.width(), tall = size.height() > box.height();
  size = cluster::picturesize(out.twoway && out.colok, box.width() - (tall ? scrollbar : 0), box.height() - (wide ? scrollbar : 0),
                              out.M, out.N, out.sizes, grc->scalex);
  plot.draw(size.width() > 0 && size.height() > 0 ? size : QSize());
}

void TclusterForm::publish(Outcome& out, const PreparedGraph& plot)
{
  // The selection, the counts and the settings of the tree drawn, or of the failure shown.
  M = out.M;
  N = out.N;
  bootn = out.bootn;
  drawn = true;
  errflag = 0;
  if (!out.ok) return failed(out.said);
  opening = false;
  rowtree = std::move(out.rowtree);
  coltree = cluster::Tree();
  leaflevel = out.leaflevel;
  twowayshown = false;
  if (!out.twoway) {
    if (out.replicatefailed) dialogs().error(QStringLiteral("Ill conditioned replicate, cannot cluster"));
    if (!out.bootok) errflag = 1;
    cophLabel2->setText(out.coph.defined ? QString::fromStdString(formatresult(out.coph.r, 4)) : QStringLiteral("Undef"));
    qpermut = std::move(out.qpermut);
    cophLabel1->show();
    cophLabel2->show();
  } else {
    cophLabel1->hide();
    cophLabel2->hide();
    if (!out.colok) {
      errflag = 1;
      dialogs().error(QStringLiteral("Ill conditioned data, cannot cluster"));
    } else {
      coltree = std::move(out.coltree);
      twowaysizes = out.sizes;
      qpermut = std::move(out.qpermut);
      rpermut = std::move(out.rpermut);
      twowayshown = true;
    }
  }
  enablesettings();
  PaintBox1->take(plot);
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
  // A scroll box resized without changing the picture's size (its scroll bar coming or going)
  // leaves the picture as it is: a redraw of tens of thousands of pixels would hold the window.
  if (PaintBox1->size() != size) PaintBox1->resize(size);
}

bool TclusterForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize) FormResize();
  return AnalysisForm::eventFilter(watched, event);
}
