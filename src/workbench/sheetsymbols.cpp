#include "workbench/sheetsymbols.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPolygon>
#include <map>

void drawsheetsymbol(QPainter& painter, const QRect& cell, const QString& symbol, TAlphaColor color,
                     const QImage* images)
{
  const int W = cell.width();
  const int H = cell.height();
  const int x0 = cell.left();
  const int y0 = cell.top();
  auto P = [&](int x, int y) { return QPoint(x0 + x, y0 + y); };
  const QColor col = QColor::fromRgba(color);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(col, 1));
  painter.setBrush(Qt::NoBrush);
  const QRect box(P(W - 10, H / 2 - 3), P(W - 4, H / 2 + 3));
  const QPoint top(P(W - 7, H / 2 - 3)), right(P(W - 4, H / 2)), bottom(P(W - 7, H / 2 + 3)), left(P(W - 10, H / 2));
  const QPolygon diamond({top, right, bottom, left});
  const QPolygon triangle({top, P(W - 10, H / 2 + 3), P(W - 4, H / 2 + 3)});
  const QPolygon invtriangle({P(W - 10, H / 2 - 3), P(W - 4, H / 2 - 3), bottom});
  auto plus = [&] {
    painter.drawLine(left, right);
    painter.drawLine(top, bottom);
  };
  auto cross = [&] {
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
  };
  auto filled = [&](const QPolygon& p) {
    painter.setBrush(col);
    painter.drawPolygon(p);
  };

  if (symbol.startsWith(QLatin1String("Image ")) && symbol.size() == 7 && symbol[6] >= QLatin1Char('1') &&
      symbol[6] <= QLatin1Char('8')) {
    const int k = symbol[6].digitValue();
    if (images && !images[k - 1].isNull() && images[k - 1].height() > 0) {
      const QImage& img = images[k - 1];
      const double a = double(img.width()) / img.height();
      painter.drawImage(QRect(P(W - int(a * (H - 1)), 1), P(W - 1, H - 1)), img);
    }
  } else if (symbol == QLatin1String("Plus")) plus();
  else if (symbol == QLatin1String("Square")) painter.drawRect(box);
  else if (symbol == QLatin1String("Fill square")) painter.fillRect(box.adjusted(0, 0, 1, 1), col);
  else if (symbol == QLatin1String("X")) cross();
  else if (symbol == QLatin1String("O")) painter.drawEllipse(box);
  else if (symbol == QLatin1String("Diamond")) painter.drawPolygon(diamond);
  else if (symbol == QLatin1String("Star")) {
    plus();
    cross();
  } else if (symbol == QLatin1String("Triangle")) painter.drawPolygon(triangle);
  else if (symbol == QLatin1String("Dash")) painter.fillRect(QRect(P(W - 10, H / 2 - 1), P(W - 4, H / 2 + 1)), col);
  else if (symbol == QLatin1String("Bar")) painter.fillRect(QRect(P(W - 8, H / 2 - 3), P(W - 6, H / 2 + 3)), col);
  else if (symbol == QLatin1String("Oval")) painter.drawEllipse(QRect(P(W - 9, H / 2 - 3), P(W - 5, H / 2 + 3)));
  else if (symbol == QLatin1String("Fill triang")) filled(triangle);
  else if (symbol == QLatin1String("Inv. triang")) painter.drawPolygon(invtriangle);
  else if (symbol == QLatin1String("Fill inv. tri")) filled(invtriangle);
  else if (symbol == QLatin1String("Fill diamond")) filled(diamond);
  else {
    painter.setBrush(col);
    painter.drawEllipse(box);
  }
  painter.restore();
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
