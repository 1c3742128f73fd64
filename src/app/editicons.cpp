#include "app/editicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// One picture drawn on a 16 x 16 grid at `size` pixels.
QPixmap drawn(const QString& name, int size)
{
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 16.0, size / 16.0);
  const QColor ink(0x3C, 0x3C, 0x3C);
  const QColor paper(Qt::white);
  const QColor blue(0x35, 0x84, 0xE4);
  p.setPen(QPen(ink, 1.0));
  if (name == QLatin1String("edit-cut")) {
    // Open scissors: two blades crossing above two round handles.
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.0, 1.5), QPointF(10.2, 10.0));
    p.drawLine(QPointF(11.0, 1.5), QPointF(5.8, 10.0));
    p.setPen(QPen(blue, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12.2), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 12.2), 2.3, 2.3);
  } else if (name == QLatin1String("edit-copy")) {
    // Two sheets, one over the other.
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 1.5, 8.5, 10.0));
    p.drawRect(QRectF(6.0, 4.5, 8.5, 10.0));
    p.setPen(QPen(blue, 1.0));
    for (double y : {7.5, 9.5, 11.5}) p.drawLine(QPointF(7.5, y), QPointF(13.0, y));
  } else if (name == QLatin1String("edit-paste")) {
    // A clipboard with its clip and a sheet on it.
    p.setBrush(QColor(0xC8, 0x9B, 0x5A));
    p.drawRoundedRect(QRectF(2.0, 2.5, 12.0, 13.0), 1.5, 1.5);
    p.setBrush(paper);
    p.drawRect(QRectF(4.0, 5.0, 8.0, 9.0));
    p.setBrush(QColor(0x9A, 0x9A, 0x9A));
    p.drawRoundedRect(QRectF(5.5, 1.0, 5.0, 3.0), 1.0, 1.0);
    p.setPen(QPen(blue, 1.0));
    for (double y : {7.5, 9.5, 11.5}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
  } else if (name == QLatin1String("edit-select-all")) {
    // A dashed selection frame around a filled block.
    p.setBrush(QColor(blue.red(), blue.green(), blue.blue(), 90));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(4.0, 4.0, 8.0, 8.0));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.0, Qt::DashLine));
    p.drawRect(QRectF(1.5, 1.5, 13.0, 13.0));
  }
  return pixmap;
}

} // namespace

QIcon editicon(const QString& name)
{
  QIcon own;
  for (int size : {16, 24, 32}) own.addPixmap(drawn(name, size));
  return QIcon::fromTheme(name, own);
}
