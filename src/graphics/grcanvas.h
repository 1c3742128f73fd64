#pragma once
// The canvas a drawing pass paints on: a painter on the graph bitmap plus the stroke and fill
// state that drawers share (a drawer draws with the dash and thickness the previous one left).
// All text is measured and drawn through here, in one font, so drawings repeat exactly. Shapes
// with non-finite coordinates draw nothing.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <vector>

#include "graphics/grcontext.h"

// The font of graph texts: family at size pixels. A family that is not installed falls back to
// DejaVu Sans (then the platform default), so sizes stay close to the intended ones.
QFont grfont(const QString& family, double size);
// Tests fix the family of every graph text, whatever the context asks for; empty lifts it.
void setGraphFontOverride(const QString& family);

QColor grqcolor(TAlphaColor c);

class GrCanvas {
public:
  explicit GrCanvas(QImage& image);
  GrCanvas(const GrCanvas&) = delete;
  GrCanvas& operator=(const GrCanvas&) = delete;

  QPainter& painter() { return p; }
  int width() const { return w; }
  int height() const { return h; }

  TAlphaColor strokeColor = 0xFF000000;
  TAlphaColor fillColor = 0xFF000000;
  double thickness = 1;
  TStrokeDash dash = TStrokeDash::Solid;
  // Where the texts drawn are noted, when set.
  std::vector<grdrawntext>* texts = nullptr;

  // The painter clipped to r (within the clip before) until the matching endClip.
  void beginClip(const QRectF& r);
  void endClip();

  void setFont(const QString& family, double size);
  double textWidth(const QString& text) const;
  double textHeight(const QString& text) const;

  void drawLine(double x1, double y1, double x2, double y2);
  void drawPolyline(const QPolygonF& points);
  void drawPolygon(const QPolygonF& points);
  void fillPolygon(const QPolygonF& points);
  void drawRect(const QRectF& r);
  void fillRect(const QRectF& r);
  void drawEllipse(const QRectF& r);
  void fillEllipse(const QRectF& r);
  // The text in the fill colour, centred in (or aligned to the leading edges of) its box.
  void fillText(const QRectF& box, const QString& text, bool centred = true);
  void drawBitmap(const QImage& image, const QRectF& dest);
  // Curved outlines (arcs, sectors, ellipses) with the stroke, or filled with the fill colour.
  void strokePath(const QPainterPath& path);
  void fillPath(const QPainterPath& path);

private:
  void strokePen();
  bool fillinstrips(const QPolygonF& points);
  bool straightline(double x1, double y1, double x2, double y2);
  // Strokes an odd number of pixels wide on whole coordinates cover two half pixels on either
  // side; moved to the pixel centres they cover whole pixels (crisp frames, axes and ticks).
  // Only this bitmap canvas does so: SVG and PDF keep the coordinates as given.
  bool snaps() const;
  double snapx(double x) const;
  double snapy(double y) const;
  QPainter p;
  int w, h;
  double dpr = 1;
  // The bitmap's pixels and the painter's clip in pixels, while that is a plain rectangle (empty
  // when not).
  uchar* bits = nullptr;
  qsizetype stride = 0;
  QRect clip;
  std::vector<QRect> clipstack;
  bool setsitself() const;
};
