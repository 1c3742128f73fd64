#pragma once
// The drawing pass: background, frame, label placement, the objects layer by layer (clipped to
// the plot area), axes, top labels, title and thumbnail, onto the bitmap and, while svg or pdf
// is set, into the open export file as a complete document.

#include <functional>

#include "graphics/grcontext.h"

// True when the whole graph was drawn. False when nothing but the white background could be
// drawn (bitmap below 120 x 140 pixels, empty viewport: an export file then stays empty) or an
// export write failed (its message in exporterror).
// A viewport that cannot be drawn leaves its reason written across the picture.
// The pass writes its numbers with "." on its own thread and changes nothing of the program, so it
// may draw a graph of its own in a background task; `keepgoing`, when given, hears the fraction
// drawn every few thousand objects, and once it answers false the pass ends there (false, the
// picture unfinished).
bool grdraw(grcontextP grc, const std::function<bool(double)>& keepgoing = {});

// The marks (symbols, bubbles) a log axis of the graph has no place for: those at 0 or below on
// it. The drawing pass counts them in a note at the foot of the picture.
long long grunloggable(const grcontext& g);

// Whether drawing passes note each text they draw in grcontext::drawntexts (off unless set). Tests
// check the exports against them; the program keeps none, as a graph labelling every row of a
// large selection would keep megabytes of them beside its picture.
void grnotedrawntexts(bool on);

// Why the drawing pass cannot draw the graph ("The graph cannot be drawn: its x axis starts at 5,
// above its end at 2."), with the program's decimal separator; empty when it can.
QString grcannotdraw(grcontextP grc);
