#include "workbench/sheetsymbols.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <map>

#include "graphics/grdrawers.h"
#include "workbench/sheetattributes.h"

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

const QImage& typepicture(const QString& type)
{
  static std::map<QString, QImage> pictures;
  static const QImage none;
  QChar letter;
  if (type == QLatin1String("Group")) letter = QLatin1Char('g');
  else if (type == QLatin1String("Ordinal")) letter = QLatin1Char('o');
  else if (type == QLatin1String("Nominal")) letter = QLatin1Char('n');
  else if (type == QLatin1String("Binary")) letter = QLatin1Char('b');
  else if (type == QLatin1String("String")) letter = QLatin1Char('s');
  else return none;
  auto it = pictures.find(type);
  if (it != pictures.end()) return it->second;
  // A small blue tile with the type's initial.
  QImage img(14, 14, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1E, 0x64, 0xC8));
  p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 14, 13), Qt::AlignCenter, QString(letter));
  p.end();
  return pictures.emplace(type, img).first->second;
}
