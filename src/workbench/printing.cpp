/*
 * Fits a picture by width, then by height where that overflows: 100 x 300 on a page of 100 x 200
 * gives 40 x 120.
 */
#include "workbench/printing.h"

QRectF printplacement(const QSizeF& page, const QSize& picture)
{
  if (picture.width() <= 0 || picture.height() <= 0 || page.isEmpty()) return {};
  const double W = page.width(), H = page.height();
  double w = 0.6 * W;
  double h = w * picture.height() / picture.width();
  const double maxh = 0.6 * H;
  if (h > maxh) {
    h = maxh;
    w = h * picture.width() / picture.height();
  }
  return QRectF(0.2 * W, 0.2 * H, w, h);
}
