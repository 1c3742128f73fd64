#include "widgets/GraphView.h"

#include <QPainter>

#include "graphics/grdraw.h"

GraphView::GraphView(QWidget* parent) : QWidget(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  grc = grcreate(QImage(), this);
  resizeBitmap();
}

GraphView::~GraphView()
{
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
}

void GraphView::resizeEvent(QResizeEvent*)
{
  resizeBitmap();
  grsetscale(grc);
  grdraw(grc);
  update();
}
