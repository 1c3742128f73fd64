#include "analyses/clustering/neighjoinForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>
#include <utility>

#include "analyses/clustering/treeboot.h"
#include "analyses/clustering/treefile.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TneighjoinForm::TneighjoinForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Neighbour joining clustering"));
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
  side->addWidget(new QLabel(QStringLiteral("Similarity index"), Layout1));
  corrCombo = named(new QComboBox(Layout1), "corrCombo");
  corrCombo->addItems(measureCaptions(MeasureList::A));
  side->addWidget(corrCombo);
  side->addWidget(new QLabel(QStringLiteral("Root"), Layout1));
  rootCombo = named(new QComboBox(Layout1), "rootCombo");
  rootCombo->addItem(QStringLiteral("Final branch"));
  side->addWidget(rootCombo);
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
  ProgressBar1 = addbusyindicator(side, QStringLiteral("ProgressBar1"));
  side->addStretch(1);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  addstartbutton(closeButton);
  addstartbutton(recomputeButton);

  grcontextP g = PaintBox1->graph();
  g->frame = false;
  g->axes = false;

  connect(recomputeButton, &QPushButton::clicked, this, [this] {
    opening = false;
    rerun();
  });
  connect(saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (drawn) graphsettings(PaintBox1);
  });
  resize(640, 480);
}

void TneighjoinForm::execute()
{
  if (computing()) return;
  SelectedArray fresh;
  if (!mainForm || !mainForm->getarray(fresh.arr, false)) return;
  if (fresh->numrows < 2) {
    dialogs().error(QStringLiteral("At least 2 rows required"));
    return;
  }
  // The window shows while the tree is computed (with its Cancel); a measure that fails then
  // hides it again, as a window opened by a failed computation is not shown.
  const bool hidden = !isVisible();
  if (!rerun(std::exchange(fresh.arr, nullptr))) return;
  opening = hidden;
  show();
}

void TneighjoinForm::failed(bool said)
{
  errflag = 1;
  tree = neighjoin::Tree();
  grclear(PaintBox1->graph());
  if (!said) dialogs().error(QStringLiteral("Ill conditioned data, cannot cluster"));
  PaintBox1->redraw();
  if (opening) hide();
}

// What the task of one computation hands the window.
struct TneighjoinForm::Outcome {
  neighjoin::Tree tree;
  int bootn = 0, M = 0, N = 0;
  QStringList rootnames; // of a new selection: the root list is filled again
  bool illconditioned = false, replicatefailed = false;
  bool measurefailed = false; // the measure said why it gave no distances
};

bool TneighjoinForm::rerun(TmyarrayP read)
{
  SelectedArray fresh;
  fresh.arr = read;
  const Tmyarray* sel = read ? read : arr;
  if (!sel || computing()) return false;
  const int m = sel->numrows, n = sel->numcolumns;
  int boots = 0;
  if (!strtoint(bootEdit->text(), boots)) return false;
  auto refuse = [this](const QString& text) {
    dialogs().error(text);
    bootEdit->setText(QStringLiteral("0"));
    return false;
  };
  if (boots < 0 || boots > 100000) {
    refuse(QStringLiteral("Invalid bootstrap value"));
    boots = 0;
  }
  const int position = std::max(corrCombo->currentIndex(), 0);
  if (boots > 0 && m > treeboot::maxrows) return refuse(QStringLiteral("Maximum 4095 rows in bootstrap mode"));
  if (boots > 0) {
    const QString r = bootstrapRefusal(TreeWindow::NeighbourJoining, MeasureList::A, position);
    if (!r.isEmpty()) return refuse(r);
  }
  if (!preparemeasure(MeasureList::A, position, m, n, sel->datatypes, this, mixed)) {
    drawn = true;
    failed(true);
    return false;
  }

  // Joining thousands of rows takes minutes: the distances, the tree and its bootstrap are
  // computed in a task, and the tree shown stays until the new one arrives.
  auto out = std::make_shared<Outcome>();
  out->bootn = boots;
  out->M = m;
  out->N = n;
  // A new selection is rooted on its final branch.
  if (read) out->rootnames = sel->rownames.mid(0, m);
  const int outgroup = read ? 0 : rootCombo->currentIndex();
  auto data = std::make_shared<const TarrayDD>(sel->arr);
  const QStringList names = sel->rownames, datatypes = sel->datatypes;
  const TarrayCol colors = sel->rowcolors;
  const MixedMeasures measures = mixed;
  // The tree of thousands of rows is a picture tens of thousands of pixels wide: it is drawn in the
  // task, for the scroll box as it is now, and shown at once.
  const PreparedGraph plot = PaintBox1->prepare();
  const QSize box = ScrollBox1->maximumViewportSize();
  const int scrollbar = ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
  if (fresh.arr) holdarray(std::exchange(fresh.arr, nullptr));
  QPointer<TneighjoinForm> self(this);
  return runtask([=](TaskContext& ctx) -> TaskRunner::Publisher {
    MixedMeasures mx = measures;
    // The distances of the main tree take a share of its progress; those of a replicate only stop.
    auto distances = [&](const TarrayDD& x, TarrayDD& d, const Keepgoing& keepgoing) {
      int err = 0;
      computeMeasure(MeasureList::A, MeasureFamily::Distance, position, x, d, m, n, datatypes, err, nullptr, mx, true,
                     keepgoing);
      return err == 0;
    };
    const auto publish = [self, out, plot] {
      if (self) self->publish(*out, plot);
    };
    // The main tree is one share of the work and each replicate another.
    const double share = 1.0 / (boots + 1);
    TarrayDD d;
    const bool measured = distances(*data, d, [&ctx, share](double f) { return ctx.step(0.5 * share * f, 1.0); });
    if (ctx.cancelled()) return {};
    if (!measured) {
      out->illconditioned = out->measurefailed = true;
      return publish;
    }
    out->tree = neighjoin::neighjoin(std::move(d), m, outgroup, names, colors,
                                     [&ctx, share](double f) { return ctx.step(0.5 * share * (1 + f), 1.0); });
    if (ctx.cancelled()) return {};
    if (boots > 0) {
      neighjoin::Tree rep;
      const auto stillgoing = [&ctx](double) { return !ctx.cancelled(); };
      const std::function<const neighjoin::nodetype*(const TarrayDD&, const TarrayI&)> replicate =
          [&](const TarrayDD& x, const TarrayI&) -> const neighjoin::nodetype* {
        TarrayDD rd;
        if (!distances(x, rd, stillgoing)) {
          if (!ctx.cancelled()) out->replicatefailed = true;
          return nullptr;
        }
        rep = neighjoin::neighjoin(std::move(rd), m, outgroup, {}, {}, stillgoing);
        return ctx.cancelled() ? nullptr : rep.root;
      };
      treeboot::clusterboot<&neighjoin::nodetype::index>(out->tree.root, boots, *data, m, n, replicate,
                                                         [&ctx, share, boots](int r) {
                                                           ctx.step(share + (1 - share) * (r - 1) / boots, 1.0);
                                                         });
      if (ctx.cancelled()) return {};
    }
    if (out->tree.root) {
      grcontextP grc = plot.graph();
      grclear(grc);
      plot.scale();
      neighjoin::plottree(grc, out->tree.root, boots);
      grautoscale(grc, false, false);
      grc->yscalestart = -0.2;
      grc->xscaleend += 1;
      grc->yscaleend *= 1.2;
      // A picture wider than the scroll box leaves it the height above its scroll bar.
      const int width = std::max(m * 9 + 100, box.width());
      const QSize size(width, box.height() - (width > box.width() ? scrollbar : 0));
      plot.draw(size.width() > 0 && size.height() > 0 ? size : QSize());
      if (ctx.cancelled()) return {};
    }
    return publish;
  });
}

void TneighjoinForm::publish(Outcome& out, const PreparedGraph& plot)
{
  // The selection, the counts and the root list of the tree drawn, or of the failure shown.
  M = out.M;
  N = out.N;
  bootn = out.bootn;
  drawn = true;
  errflag = 0;
  if (!out.rootnames.isEmpty()) {
    const QSignalBlocker block(rootCombo);
    rootCombo->clear();
    rootCombo->addItem(QStringLiteral("Final branch"));
    rootCombo->addItems(out.rootnames);
    rootCombo->setCurrentIndex(0);
  }
  if (out.illconditioned || !out.tree.root) return failed(out.measurefailed);
  if (out.replicatefailed) dialogs().error(QStringLiteral("Ill conditioned replicate, cannot cluster"));
  tree = std::move(out.tree);
  opening = false;
  PaintBox1->take(plot);
}

void TneighjoinForm::saveButtonClick()
{
  if (!tree.root || computing()) return;
  const QString fname = dialogs().saveFileName(QStringLiteral("Save Nexus"), QString(), QString(), nullptr);
  if (fname.isEmpty()) return;
  QString error;
  if (!treefile::writenexusfile(fname, neighjoin::newick(tree.root), error)) dialogs().error(error);
}

void TneighjoinForm::FormResize()
{
  if (!drawn) return;
  const QSize box = ScrollBox1->viewport()->size();
  const QSize size(std::max(M * 9 + 100, box.width()), box.height());
  if (size.width() <= 0 || size.height() <= 0) return;
  // A scroll box resized without changing the picture's size (its scroll bar coming or going)
  // leaves the picture as it is: a redraw of tens of thousands of pixels would hold the window.
  if (PaintBox1->size() != size) PaintBox1->resize(size);
}

bool TneighjoinForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize) FormResize();
  return AnalysisForm::eventFilter(watched, event);
}
