/*
 * Draws a small lettered tile for each known column type on first request and serves it from a
 * cache afterwards.
 */
#include "workbench/sheetsymbols.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <map>


const QImage& typepicture(const QString& type)
{
  // References into a std::map survive later insertions, so a returned picture stays valid as
  // others are added.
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
  // The half-pixel inset keeps the smoothed edge inside the 14 x 14 image.
  p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 14, 13), Qt::AlignCenter, QString(letter));
  // Painting ends before the image is copied into the cache.
  p.end();
  return pictures.emplace(type, img).first->second;
}
