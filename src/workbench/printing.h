#pragma once
// Where a window's picture goes on the printed page.

#include <QRectF>
#include <QSize>
#include <QSizeF>

// The picture spans 60 % of the page width from 20 % left and 20 % top, its height following its
// proportions; a picture too tall for the page is scaled down to end 20 % above the bottom edge.
QRectF printplacement(const QSizeF& page, const QSize& picture);
