#include "widgets/GraphView.h"

#include <QPainter>
#include <QThreadPool>

#include <memory>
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

PreparedGraph GraphView::prepare() const
{
  PreparedGraph p;
  p.state = std::make_shared<PreparedGraph::State>();
  // The settings without the objects, which the task builds anew.
  std::vector<std::unique_ptr<grobject>> objects = std::move(grc->grobjects);
  grc->grobjects.clear();
  p.state->grc = grclone(grc);
  grc->grobjects = std::move(objects);
  p.state->grc->framecol = grc->framecol;
  p.state->grc->paintbox = nullptr;
  p.state->size = sizecell;
  return p;
}

void GraphView::discard(std::vector<std::unique_ptr<grobject>>&& objects)
{
  auto old = std::make_shared<std::vector<std::unique_ptr<grobject>>>(std::move(objects));
  if (old->size() > 100000) QThreadPool::globalInstance()->start([old] { old->clear(); });
}

void GraphView::take(const PreparedGraph& prepared)
{
  grcontextP g = prepared.state->grc;
  std::swap(*grc, *g);
  grc->paintbox = this;
  g->paintbox = nullptr;
  // The old picture goes with the prepared graph; no export is open on either.
  discard(std::move(g->grobjects));
  g->grobjects.clear();
  const QSize drawn = grc->bitmap.size();
  const bool ownsize = prepared.state->ownsize;
  // Not drawn, or drawn before the view was resized: drawn again here.
  if (drawn.isEmpty() || (!ownsize && drawn != size().expandedTo(QSize(1, 1)))) {
    redraw();
    return;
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
  // The window may have been resized while hidden: scale to the bitmap actually drawn.
  resizeBitmap();
  grsetscale(grc);
  drawhere();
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
  resizeBitmap();
  if (builder && builder()) return;
  grsetscale(grc);
  drawhere();
  update();
}

void GraphView::rebuild()
{
  if (builder && builder()) return;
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
