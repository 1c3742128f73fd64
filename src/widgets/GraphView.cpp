#include "widgets/GraphView.h"

#include <QPainter>
#include <QThreadPool>

#include <memory>
#include <tuple>
#include <utility>

#include "widgets/graphprefForm.h"
#include "graphics/grbasics.h"
#include "graphics/grdraw.h"
#include "workbench/taskrunner.h"

GraphView::GraphView(QWidget* parent) : QWidget(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  grc = grcreate(QImage(), this);
  resizeBitmap();
}

GraphView::~GraphView()
{
  // The dialog edits this graph: it goes first.
  delete prefForm;
  grc->paintbox = nullptr;
  grfree(grc);
}

namespace {
QSize unpacksize(quint64 v) { return QSize(static_cast<int>(v >> 32), static_cast<int>(v & 0xFFFFFFFFu)); }
quint64 packsize(QSize s) { return (static_cast<quint64>(s.width()) << 32) | static_cast<quint32>(s.height()); }

// The settings of the preferences dialog that hold from one run to the next (the viewport and the
// colour-scale limits follow each run's data). The log switches scale anew.
constexpr auto usersettings =
    std::make_tuple(&grcontext::colors, &grcontext::penwidth, &grcontext::filledpoly, &grcontext::frame,
                    &grcontext::pointsymbols, &grcontext::axes, &grcontext::centerAx, &grcontext::grid,
                    &grcontext::font, &grcontext::fontsize, &grcontext::symbolsize, &grcontext::vertfontrotation,
                    &grcontext::ellipselevel, &grcontext::mintick, &grcontext::mintick2, &grcontext::xlabeltext,
                    &grcontext::ylabeltext, &grcontext::colorscheme, &grcontext::name, &grcontext::logx,
                    &grcontext::logy);

std::shared_ptr<const grcontext> settingsof(const grcontext& g)
{
  auto copy = std::make_shared<grcontext>();
  std::apply([&](auto... member) { ((copy.get()->*member = g.*member), ...); }, usersettings);
  return copy;
}

// The settings changed on `now` since `then` go to `fresh`; true when there were any.
bool keepchanged(const grcontext& then, const grcontext& now, grcontext& fresh)
{
  bool changed = false;
  std::apply(
      [&](auto... member) {
        const auto one = [&](auto m) {
          if (now.*m == then.*m) return;
          fresh.*m = now.*m;
          changed = true;
        };
        (one(member), ...);
      },
      usersettings);
  if (now.logx != then.logx || now.logy != then.logy) grautoscale(&fresh, true, false);
  return changed;
}
} // namespace

PreparedGraph::State::~State() { grfree(grc); }

grcontextP PreparedGraph::graph() const
{
  if (!state->scaled) scale();
  return state->grc;
}

QSize PreparedGraph::viewsize() const { return unpacksize(state->size->load()); }

void PreparedGraph::scale(QSize size) const
{
  state->scaled = true;
  grcontextP g = state->grc;
  const QSize s = size.isEmpty() ? viewsize() : size;
  if (g->bitmap.size() != s) g->bitmap = QImage(s, QImage::Format_ARGB32_Premultiplied);
  grsetscale(g);
}

bool PreparedGraph::draw(QSize size) const
{
  state->ownsize = !size.isEmpty();
  const TaskContext* task = TaskContext::current();
  if (task && task->cancelled()) return false;
  scale(size);
  // The pass paints the whole picture white itself.
  if (!task) {
    grdraw(state->grc);
    return true;
  }
  grdraw(state->grc, [task](double) { return !task->cancelled(); });
  return !task->cancelled();
}

PreparedGraph GraphView::prepare(bool fresh) const
{
  PreparedGraph p;
  p.state = std::make_shared<PreparedGraph::State>();
  if (fresh) {
    sizecell->store(packsize(size().expandedTo(QSize(1, 1))));
    p.state->grc = grcreate(QImage(), nullptr);
    p.state->size = sizecell;
    p.state->fresh = true;
    return p;
  }
  // A view behind another page, or in a window not yet shown, may have been laid out without
  // hearing of it (its resize comes when it is shown): its task draws at the size it has.
  sizecell->store(packsize(size().expandedTo(QSize(1, 1))));
  // The settings without the objects, which the task builds anew.
  std::vector<std::unique_ptr<grobject>> objects = std::move(grc->grobjects);
  grc->grobjects.clear();
  p.state->grc = grclone(grc);
  grc->grobjects = std::move(objects);
  p.state->grc->framecol = grc->framecol;
  p.state->grc->paintbox = nullptr;
  p.state->size = sizecell;
  p.state->atstart = settingsof(*grc);
  return p;
}

bool GraphView::samesettings(const grcontext& a, const grcontext& b)
{
  return std::apply([&](auto... member) { return ((a.*member == b.*member) && ...); }, usersettings);
}

void GraphView::discard(std::vector<std::unique_ptr<grobject>>&& objects)
{
  auto old = std::make_shared<std::vector<std::unique_ptr<grobject>>>(std::move(objects));
  if (old->size() > 100000) QThreadPool::globalInstance()->start([old] { old->clear(); });
}

void GraphView::take(const PreparedGraph& prepared)
{
  grcontextP g = prepared.state->grc;
  // Settings changed in the preferences dialog while the task ran are the user's latest word.
  const bool changed = prepared.state->atstart && keepchanged(*prepared.state->atstart, *grc, *g);
  if (prepared.state->fresh) {
    delete prefForm;
    prefForm = nullptr;
  }
  std::swap(*grc, *g);
  grc->paintbox = this;
  g->paintbox = nullptr;
  emit contentChanged();
  // The old picture goes with the prepared graph; no export is open on either.
  discard(std::move(g->grobjects));
  g->grobjects.clear();
  const QSize drawn = grc->bitmap.size();
  const bool ownsize = prepared.state->ownsize;
  // Not drawn, or drawn before the view was resized: drawn again here, or, where the view is not
  // on screen (a page behind another), once it is shown, at the size it then has.
  if (drawn.isEmpty() || (!ownsize && drawn != size().expandedTo(QSize(1, 1)))) {
    if (isVisible()) {
      redraw();
    } else {
      grsetscale(grc);
      unshown = true;
    }
    return;
  }
  // The picture fits: a redraw or resize still waiting for the next paint would draw it again on
  // this thread. Its resize when shown (the view was laid out while hidden) needs no pass either.
  unshown = resizedunshown = false;
  if (!isVisible()) drawnahead = true;
  if (changed) {
    // Drawn again with them, at the size it was drawn for, as a change in the dialog draws.
    grsetscale(grc);
    drawhere();
  }
  graphScaleChanged(grc->xscalestart, grc->xscaleend, grc->yscalestart, grc->yscaleend);
  if (drawn != size()) {
    // Drawn for a size of its own, which the view takes (a picture larger than its scroll box).
    drawnahead = true;
    resize(drawn);
  }
  update();
}

void GraphView::resizeBitmap()
{
  const QSize s = size().expandedTo(QSize(1, 1));
  sizecell->store(packsize(s));
  if (grc->bitmap.size() == s) return;
  grc->bitmap = QImage(s, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
}

void GraphView::redraw()
{
  drawnahead = false;
  if (!resizing) emit contentChanged();
  // The window may have been resized while hidden: scale to the bitmap actually drawn.
  resizeBitmap();
  grsetscale(grc);
  // Drawn when next painted, at the size the view then has: a window laid out several times as it
  // opens, or redrawing on every setting it applies, draws its picture once, and a page behind
  // another not before it is shown.
  unshown = true;
  update();
}

void GraphView::drawhere()
{
  ++passes;
  grdraw(grc);
}

void GraphView::graphScaleChanged(double xstart, double xend, double ystart, double yend)
{
  emit scaleChanged(xstart, xend, ystart, yend);
}

void GraphView::paintEvent(QPaintEvent*)
{
  drawpending();
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, grc->bitmap);
  // Below the graph's margins there is no room to draw in: say so rather than show a blank.
  if (grc->bitmap.width() < grminimumwidth || grc->bitmap.height() < grminimumheight) {
    p.setPen(Qt::darkGray);
    p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, toosmalltext());
  }
}

QString GraphView::toosmalltext() { return QStringLiteral("The window is too small to draw the graph"); }

void GraphView::resizeEvent(QResizeEvent*)
{
  // A collapsed paint box keeps the picture it had.
  if (width() <= 0 || height() <= 0) return;
  if (std::exchange(drawnahead, false) && grc->bitmap.size() == size()) {
    sizecell->store(packsize(size()));
    update();
    return;
  }
  // Drawn when painted: the resizes of a window being laid out make one picture.
  sizecell->store(packsize(size()));
  unshown = resizedunshown = true;
  update();
}

void GraphView::drawpending()
{
  if (!std::exchange(unshown, false)) return;
  drawnahead = false;
  resizeBitmap();
  // A graph laid out for its size is built again; the builder's own redraw is drawn here.
  if (std::exchange(resizedunshown, false) && builder) {
    resizing = true;
    const bool built = builder();
    resizing = false;
    if (built && !std::exchange(unshown, false)) return;
  }
  grsetscale(grc);
  drawhere();
}

void GraphView::rebuild()
{
  if (builder) {
    resizing = true;
    const bool built = builder();
    resizing = false;
    if (built) return;
  }
  drawhere();
  update();
}

TgraphprefForm* GraphView::preferences()
{
  if (!prefForm) prefForm = new TgraphprefForm(this, window());
  return prefForm;
}

void GraphView::showPreferences()
{
  TgraphprefForm* p = preferences();
  p->init();
  p->show();
  p->raise();
}

bool GraphView::preferencesOpen() const { return prefForm && prefForm->isVisible(); }

void GraphView::startGraph()
{
  if (preferencesOpen())
    grclear(grc);
  else
    resetGraph();
}

void GraphView::resetGraph()
{
  delete prefForm;
  prefForm = nullptr;
  grc->paintbox = nullptr;
  grfree(grc);
  grc = grcreate(QImage(), this);
  resizeBitmap();
}
