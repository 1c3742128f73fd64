/*
 * Draws sheet symbols into a white 72 by 20 image and checks where the ink falls. drawnsymbol
 * renders one symbol in opaque red and leftmostink finds the first column that is not white, which
 * shows how far left the drawing reaches.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <array>

#include "app/rowsymbols.h"
#include "workbench/sheetattributes.h"

namespace {

QImage drawnsymbol(const QString& symbol, const QImage* images = nullptr)
{
  QImage img(72, 20, QImage::Format_ARGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  drawsheetsymbol(p, QRect(0, 0, 72, 20), symbol, 0xFFFF0000u, images);
  p.end();
  return img;
}

// The leftmost column that holds anything but white, or -1.
int leftmostink(const QImage& img)
{
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (img.pixel(x, y) != 0xFFFFFFFFu) return x;
  return -1;
}

TEST(SheetSymbols, MarkersPicturesAndUnknownNames)
{
  const QImage dot = drawnsymbol(QStringLiteral("Dot"));
  EXPECT_GE(leftmostink(dot), 72 - 11) << "inside the box at the right edge";
  EXPECT_EQ(dot.pixel(65, 10), 0xFFFF0000u) << "in the row's colour";
  EXPECT_EQ(drawnsymbol(QStringLiteral("no such symbol")), dot);
  for (const QString& name : symbolnames().mid(0, 16)) EXPECT_GE(leftmostink(drawnsymbol(name)), 60) << name.toStdString();

  // The array counts from 0 and the names from 1, so "Image 2" takes pictures[1]; the other
  // entries stay null images.
  std::array<QImage, 8> pictures;
  EXPECT_EQ(leftmostink(drawnsymbol(QStringLiteral("Image 3"), pictures.data())), -1) << "no picture: nothing";
  pictures[1] = QImage(10, 20, QImage::Format_ARGB32);
  pictures[1].fill(Qt::blue);
  const QImage picture = drawnsymbol(QStringLiteral("Image 2"), pictures.data());
  // Half as wide as tall, scaled to the cell's height less two pixels.
  EXPECT_NEAR(leftmostink(picture), 72 - 0.5 * 19, 1.0);
  EXPECT_EQ(picture.pixel(68, 10), QColor(Qt::blue).rgba());
}

} // namespace
