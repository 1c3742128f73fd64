#pragma once
// The row symbols drawn in the data sheet's row headers.

#include <QImage>
#include <QRect>
#include <QString>

#include "numerics/types.h"

class QPainter;

// Draws a row's symbol in its colour at the right edge of `cell` with the graph markers (a 6 x 6
// box); "Image 1" to "Image 8" draw picture k of `images` (eight entries) scaled to the cell's
// height. Unknown names draw a dot.
void drawsheetsymbol(QPainter& painter, const QRect& cell, const QString& symbol, TAlphaColor color,
                     const QImage* images = nullptr);

// How many pixels at the right edge of `cell` the symbol takes (a picture is as wide as it is
// drawn, every other symbol 10).
int sheetsymbolwidth(const QRect& cell, const QString& symbol, const QImage* images = nullptr);
