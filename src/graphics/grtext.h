#pragma once
// Text objects of a graph (labels hanging from, ending at or centred on their anchor, rotated
// labels and column headings), turned text, and the automatic placement of point labels.

#include <QRectF>
#include <QString>
#include <functional>

#include "graphics/grcanvas.h"
#include "graphics/grcontext.h"

void graddtext(grcontextP grc, double x, double y, int tag, TAlphaColor color, const QString& text, bool visible);
void graddtextright(grcontextP grc, double x, double y, int tag, TAlphaColor color, const QString& text, bool visible);
void graddtextcenter(grcontextP grc, double x, double y, int tag, TAlphaColor color, const QString& text, bool visible);
void graddtextrot(grcontextP grc, double x, double y, int tag, int pin, TAlphaColor color, const QString& text);
void graddtoplabel(grcontextP grc, double slot, double nslots, int tag, TAlphaColor color, const QString& text);

void grdrawtext(grcontextP grc, int index, GrCanvas& canvas);
void grdrawtextright(grcontextP grc, int index, GrCanvas& canvas);
void grdrawtextcenter(grcontextP grc, int index, GrCanvas& canvas);
void grdrawtextrot(grcontextP grc, int index, GrCanvas& canvas);
// The headings above the plot area (a dendrogram's leaf names) share one font size: the largest at
// which every one of them stands whole inside the picture (grtoplabelsize), so that none is
// smaller than another.
float grtoplabelsize(grcontextP grc, GrCanvas& canvas);
void grdrawtoplabel(grcontextP grc, int index, GrCanvas& canvas, float size);

// The text turned by angle degrees (clockwise on the screen) about its box origin at pixel (x, y),
// in the canvas fill colour; also into the export in progress.
// size: the font size the canvas is set to, 0 for the graph's.
void grrotatedtext(grcontextP grc, GrCanvas& canvas, double x, double y, double angle, const QString& text, float size = 0);

// Moves visible Txt labels apart so that they cover neither labelled points nor each other.
// `going`, when given, is asked every few thousand objects; once it answers false nothing moves.
// Where texts may stand: the plot area of a framed graph (the rest is cut by its clip), the whole
// picture otherwise.
QRectF grlabelarea(grcontextP grc, const GrCanvas& canvas);
void grplacelabels(grcontextP grc, GrCanvas& canvas, const std::function<bool()>& going = {});
