#include "widgets/GraphView.h"

#include <QPainter>

#include "widgets/graphprefForm.h"
#include "graphics/grbasics.h"
#include "graphics/grdraw.h"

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

void GraphView::resizeBitmap()
{
  const QSize s = size().expandedTo(QSize(1, 1));
  if (grc->bitmap.size() == s) return;
  grc->bitmap = QImage(s, QImage::Format_ARGB32_Premultiplied);
  grc->bitmap.fill(Qt::white);
}

void GraphView::redraw()
{
  // The window may have been resized while hidden: scale to the bitmap actually drawn.
  resizeBitmap();
  grsetscale(grc);
  grdraw(grc);
  update();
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
  resizeBitmap();
  if (builder && builder()) return;
  grsetscale(grc);
  grdraw(grc);
  update();
}

void GraphView::rebuild()
{
  if (builder && builder()) return;
  grdraw(grc);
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
