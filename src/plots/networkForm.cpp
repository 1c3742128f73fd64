#include "plots/networkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <utility>
#include <QVBoxLayout>

#include "graphics/grdraw.h"
#include "numerics/numbers.h"
#include "plots/plotoptionsForm.h"
#include "widgets/GraphView.h"
#include "workbench/dialogs.h"

namespace {

// The network's picture in a task (its graph built, then drawn), the task's progress going on from
// `from`; false once the task is asked to stop, in either phase.
bool drawpicture(grcontext& picture, const Tmyarray& labels, const Network& net, double cut, const NetworkOptions& o,
                 TaskContext& ctx, double from)
{
  // Building an edge costs about a tenth of drawing it.
  const double built = from + (1 - from) * 0.1;
  if (!networkplot(&picture, labels, net, cut, o, [&](double f) { return ctx.step(from + (built - from) * f, 1.0); }))
    return false;
  grdraw(&picture, [&](double f) { return ctx.step(built + (1 - built) * f, 1.0); });
  return !ctx.cancelled();
}

} // namespace

TnetworkForm::TnetworkForm(QWidget* owner)
    : PlotWindow(owner, QStringLiteral("Network plot"), QStringLiteral("qarnhelp/network.htm"))
{
  // A new run draws into the same graph, so its settings stay.
  keepgraph = true;
  resize(640, 490);
  PaintBox1->resize(424, 450);
  Panel2->setFixedWidth(216);
  corrCombo = addcombo("corrCombo", QStringLiteral("Similarity index"), measureCaptions(MeasureList::A));
  algoCombo = addcombo("algoCombo", QStringLiteral("Algorithm"),
                       {QStringLiteral("Circular"), QStringLiteral("Fruchterman-Reingold")});
  connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
  connect(algoCombo, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
  options()->addWidget(new QLabel(QStringLiteral("Edge cutoff (%):"), Panel2));
  cutoffEdit = named(new QLineEdit(QStringLiteral("50"), Panel2), "cutoffEdit");
  options()->addWidget(cutoffEdit);
  connect(cutoffEdit, &QLineEdit::editingFinished, this, [this] { cutoffEditChange(); });
  redrawButton = named(new QPushButton(QStringLiteral("Redraw"), Panel2), "redrawButton");
  options()->addWidget(redrawButton);
  addstartbutton(redrawButton);
  connect(redrawButton, &QPushButton::clicked, this, [this] { recompute(); });
  labelsCheck = addcheck("labelsCheck", QStringLiteral("Row labels"), false);
  scalenodesCheck = addcheck("scalenodesCheck", QStringLiteral("Scale nodes by no. edges"), true);
  edgelengthCheck = addcheck("edgelengthCheck", QStringLiteral("Scale edges by similarity"), true);
  options()->addStretch();
  addbusyindicator(qobject_cast<QBoxLayout*>(Panel1->layout()), QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
}

TnetworkForm::~TnetworkForm() { freearray(fresh); }

void TnetworkForm::initgraph(grcontextP grc)
{
  grc->axes = false;
  grc->filledpoly = true;
}

void TnetworkForm::execute()
{
  if (computing()) return;
  PlotWindow::execute();
  // The window shows its earlier graph (or none) with the progress and Cancel of the new one.
  if (TmyarrayP selection = std::exchange(fresh, nullptr)) start(selection, 50);
}

bool TnetworkForm::readselection()
{
  TmyarrayP read = nullptr;
  if (!readchecked(read, false, networkcheck)) return false;
  freearray(fresh);
  fresh = read;
  return true;
}

void TnetworkForm::recompute()
{
  if (arr && !computing()) start(nullptr, cutoff);
}

void TnetworkForm::start(TmyarrayP selection, double cut)
{
  if (selection) holdarray(selection);
  const Tmyarray& a = *arr;
  const int m = a.numrows, n = a.numcolumns, position = std::max(corrCombo->currentIndex(), 0);
  const auto algorithm =
      algoCombo->currentIndex() == 1 ? NetworkAlgorithm::FruchtermanReingold : NetworkAlgorithm::Circular;
  // A block that cannot be read as the chosen matrix shows its message and draws no network, as a
  // measure that fails does; "Mixed" asks for its measures here.
  const bool usable = preparemeasure(MeasureList::A, position, m, n, a.datatypes, this, mixed);
  auto data = std::make_shared<TarrayDD>(newmatrix(m, n));
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) (*data)[i][j] = a.arr[i][j];
  const QStringList datatypes = a.datatypes;
  const MixedMeasures measures = mixed;
  // The picture is drawn in the task too (ten thousand rows make a million edges, seconds of
  // drawing).
  auto labels = std::make_shared<Tmyarray>();
  labels->rownames = a.rownames;
  labels->rowcolors = a.rowcolors;
  const NetworkOptions o = drawoptions();
  QSize size;
  std::shared_ptr<grcontext> picture = blankpicture(size);
  if (selection) cutoffEdit->setText(QStringLiteral("50"));
  QPointer<TnetworkForm> self(this);
  const bool started = runtask([=](TaskContext& ctx) -> TaskRunner::Publisher {
    auto net = std::make_shared<Network>();
    if (usable) {
      const auto layout = [&ctx](double f) { return ctx.step(0.6 * f, 1.0); };
      if (!networkcompute(*data, m, n, datatypes, position, algorithm, cut, measures, *net, layout)) return {};
    } else {
      net->M = m;
    }
    if (!drawpicture(*picture, *labels, *net, cut, o, ctx, 0.6)) return {};
    const long long lines = edgecount(*picture, [&ctx] { return !ctx.cancelled(); });
    if (ctx.cancelled()) return {};
    return [self, net, cut, picture, o, size, lines] {
      if (!self) return;
      self->net = net;
      self->cutoff = cut;
      if (!self->showpicture(*picture, o, size, lines)) self->drawnow();
    };
  });
  // The controls name the network on screen (and copied) until the new one is shown.
  if (started) restoresettings();
}

std::shared_ptr<grcontext> TnetworkForm::blankpicture(QSize& size)
{
  grcontextP shown = graph();
  std::vector<std::unique_ptr<grobject>> objects;
  objects.swap(shown->grobjects);
  std::shared_ptr<grcontext> picture(grclone(shown), grfree);
  objects.swap(shown->grobjects);
  // A window just shown is laid out now, so that the picture has the view's size.
  if (layout()) layout()->activate();
  size = PaintBox1->size().expandedTo(QSize(1, 1));
  picture->bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
  return picture;
}

long long TnetworkForm::edgecount(const grcontext& picture, const std::function<bool()>& going)
{
  long long lines = 0;
  const std::size_t count = picture.grobjects.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (going && i % grobjectstride == grobjectstride - 1 && !going()) break;
    lines += picture.grobjects[i]->otyp == otype::Line;
  }
  return lines;
}

bool TnetworkForm::showpicture(grcontext& picture, const NetworkOptions& o, QSize size, long long lines)
{
  if (drawoptions() != o || PaintBox1->size().expandedTo(QSize(1, 1)) != size) return false;
  edges = lines;
  grcontextP g = graph();
  // Settings changed in the preferences dialog while the task drew: drawn again with them.
  const bool stale = !GraphView::samesettings(picture, *g);
  g->grobjects.swap(picture.grobjects);
  GraphView::discard(std::move(picture.grobjects));
  picture.grobjects.clear();
  g->bitmap = picture.bitmap;
  g->thumbnail = picture.thumbnail;
  g->xscalestart = picture.xscalestart;
  g->xscaleend = picture.xscaleend;
  g->yscalestart = picture.yscalestart;
  g->yscaleend = picture.yscaleend;
  grsetscale(g);
  if (stale) PaintBox1->redraw();
  else PaintBox1->update();
  return true;
}

void TnetworkForm::drawlater()
{
  auto labels = std::make_shared<Tmyarray>();
  labels->rownames = arr->rownames;
  labels->rowcolors = arr->rowcolors;
  const NetworkOptions o = drawoptions();
  QSize size;
  std::shared_ptr<grcontext> picture = blankpicture(size);
  const std::shared_ptr<const Network> shown = net;
  const double cut = cutoff;
  QPointer<TnetworkForm> self(this);
  runtask([=](TaskContext& ctx) -> TaskRunner::Publisher {
    if (!drawpicture(*picture, *labels, *shown, cut, o, ctx, 0)) return {};
    const long long lines = edgecount(*picture, [&ctx] { return !ctx.cancelled(); });
    if (ctx.cancelled()) return {};
    return [self, picture, o, size, lines] {
      if (!self) return;
      if (!self->showpicture(*picture, o, size, lines)) self->drawnow();
    };
  });
}

void TnetworkForm::cutoffEditChange()
{
  double v = 0;
  if (!parsenumber(cutoffEdit->text().trimmed().toStdString(), v) || !std::isfinite(v)) {
    dialogs().error(QStringLiteral("Invalid value for cutoff"));
    // The edit goes back to the cut-off of the network shown.
    restoresettings();
    return;
  }
  if (v == cutoff && net->valid) return; // nothing changed: keep the layout
  if (arr && !computing()) start(nullptr, v);
}

NetworkOptions TnetworkForm::drawoptions() const
{
  NetworkOptions o;
  o.labels = labelsCheck->isChecked();
  o.scalenodes = scalenodesCheck->isChecked();
  o.scaleedges = edgelengthCheck->isChecked();
  return o;
}

void TnetworkForm::columnsplot()
{
  // A new selection read by the menu command is drawn when its network is computed.
  if (!arr || fresh) return;
  if (edges > backgroundedges) {
    if (!computing()) drawlater();
    return;
  }
  drawnow();
}

void TnetworkForm::drawnow()
{
  networkplot(graph(), *arr, *net, cutoff, drawoptions());
  edges = edgecount(*graph());
  drawgraph();
}
