#include "app/rowsymbols.h"

#include <QPainter>
#include <cmath>

#include "graphics/grdrawers.h"
#include "workbench/sheetattributes.h"

namespace {
// The picture of an "Image k" symbol (null for every other symbol or a picture not loaded).
const QImage* symbolpicture(const QString& symbol, const QImage* images)
{
  if (!images || !symbol.startsWith(QLatin1String("Image ")) || symbol.size() != 7 || symbol[6] < QLatin1Char('1') ||
      symbol[6] > QLatin1Char('8'))
    return nullptr;
  return &images[symbol[6].digitValue() - 1];
}
} // namespace

int sheetsymbolwidth(const QRect& cell, const QString& symbol, const QImage* images)
{
  const QImage* img = symbolpicture(symbol, images);
  if (!img || img->isNull() || img->height() <= 0) return 10;
  return static_cast<int>(std::ceil(double(img->width()) / img->height() * (cell.height() - 1)));
}

void drawsheetsymbol(QPainter& painter, const QRect& cell, const QString& symbol, TAlphaColor color,
                     const QImage* images)
{
  const int W = cell.width();
  const int H = cell.height();
  if (symbol.startsWith(QLatin1String("Image ")) && symbol.size() == 7 && symbol[6] >= QLatin1Char('1') &&
      symbol[6] <= QLatin1Char('8')) {
    // The user's picture fills the cell's height less a pixel at top and bottom, keeping its
    // proportions; a picture without pixels draws nothing.
    const int k = symbol[6].digitValue();
    if (!images || images[k - 1].isNull() || images[k - 1].height() <= 0) return;
    const QImage& img = images[k - 1];
    const double a = double(img.width()) / img.height();
    painter.drawImage(QRectF(QPointF(cell.left() + W - a * (H - 1), cell.top() + 1),
                             QPointF(cell.left() + W - 1, cell.top() + H - 1)),
                      img);
    return;
  }
  // The graph markers at a size that fills a 6 x 6 box centred 7 pixels from the right edge.
  drawmarkersymbol(painter, validsymbol(symbol), QPointF(cell.left() + W - 7, cell.top() + H / 2), 1.5, color);
}
