#pragma once
// The drawing pass: background, frame, label placement, the objects layer by layer (clipped to
// the plot area), axes, top labels, title and thumbnail, onto the bitmap and, while svg or pdf
// is set, into the open export file as a complete document.

#include "graphics/grcontext.h"

// True when the whole graph was drawn. False when nothing but the white background could be
// drawn (bitmap below 120 x 140 pixels, empty viewport: an export file then stays empty) or an
// export write failed (its message in exporterror).
// A viewport that cannot be drawn leaves its reason written across the picture.
bool grdraw(grcontextP grc);

// Why the drawing pass cannot draw the graph ("The graph cannot be drawn: its x axis starts at 5,
// above its end at 2."), with the program's decimal separator; empty when it can.
QString grcannotdraw(grcontextP grc);
