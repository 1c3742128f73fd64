#include "graphics/grcanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace {

QString& fontOverride()
{
  static QString family;
  return family;
}

Qt::PenStyle penstyle(TStrokeDash d)
{
  switch (d) {
  case TStrokeDash::Solid: return Qt::SolidLine;
  case TStrokeDash::Dash: return Qt::DashLine;
  case TStrokeDash::Dot: return Qt::DotLine;
  case TStrokeDash::DashDot: return Qt::DashDotLine;
  case TStrokeDash::DashDotDot: return Qt::DashDotDotLine;
  case TStrokeDash::Custom: return Qt::DashLine;
  }
  return Qt::SolidLine;
}

} // namespace

void setGraphFontOverride(const QString& family) { fontOverride() = family; }

QFont grfont(const QString& family, double size)
{
  QString f = fontOverride().isEmpty() ? family : fontOverride();
  if (!QFontDatabase::hasFamily(f)) f = QStringLiteral("DejaVu Sans");
  QFont font(f);
  if (!QFontDatabase::hasFamily(f)) font = QFont();
  font.setPixelSize(std::max(1, qRound(size)));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QColor grqcolor(TAlphaColor c) { return QColor::fromRgba(c); }

GrCanvas::GrCanvas(QImage& image) : p(&image), w(image.width()), h(image.height())
{
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void GrCanvas::setFont(const QString& family, double size) { p.setFont(grfont(family, size)); }

double GrCanvas::textWidth(const QString& text) const { return QFontMetricsF(p.font()).horizontalAdvance(text); }

double GrCanvas::textHeight(const QString&) const { return QFontMetricsF(p.font()).height(); }

void GrCanvas::strokePen()
{
  QPen pen(grqcolor(strokeColor));
  pen.setWidthF(thickness);
  pen.setStyle(penstyle(dash));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

void GrCanvas::drawLine(double x1, double y1, double x2, double y2)
{
  strokePen();
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void GrCanvas::drawPolyline(const QPolygonF& points)
{
  strokePen();
  p.drawPolyline(points);
}

void GrCanvas::drawPolygon(const QPolygonF& points)
{
  strokePen();
  p.drawPolygon(points);
}

void GrCanvas::fillPolygon(const QPolygonF& points)
{
  p.setPen(Qt::NoPen);
  p.setBrush(grqcolor(fillColor));
  p.drawPolygon(points);
}

void GrCanvas::drawRect(const QRectF& r)
{
  strokePen();
  p.drawRect(r);
}

void GrCanvas::fillRect(const QRectF& r) { p.fillRect(r, grqcolor(fillColor)); }

void GrCanvas::drawEllipse(const QRectF& r)
{
  strokePen();
  p.drawEllipse(r);
}

void GrCanvas::fillEllipse(const QRectF& r)
{
  p.setPen(Qt::NoPen);
  p.setBrush(grqcolor(fillColor));
  p.drawEllipse(r);
}

void GrCanvas::fillText(const QRectF& box, const QString& text, bool centred)
{
  p.setPen(grqcolor(fillColor));
  p.drawText(box, (centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop)) | Qt::TextDontClip, text);
}

void GrCanvas::drawBitmap(const QImage& image, const QRectF& dest)
{
  if (image.isNull() || dest.isEmpty()) return;
  p.drawImage(dest, image, QRectF(0, 0, image.width(), image.height()));
}
