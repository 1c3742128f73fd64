#pragma once
// Adders and drawers of the point markers, lines, error bars, bubbles, rectangles, polylines and
// polygons. A drawer paints object grobjects[index] on the canvas and, during an export, writes
// its SVG element or PDF content line.

#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>

#include "graphics/grcanvas.h"
#include "graphics/grcontext.h"
#include "workbench/symbolpictures.h"

class QPainter;

// User picture n (1..8) that Image markers draw: of the set this thread draws (grpictures).
QImage grsymbolbitmap(int n);

// Markers.
void graddmarker(grcontextP grc, otype kind, double x, double y, int tag, TAlphaColor color);
void gradddot(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddcross(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddsquare(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddcrossx(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddtriangle(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddcircle(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void gradddiamond(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddlinesymbol(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddbar(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddfilledsq(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddstar(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddoval(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddfilledtri(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddinvtri(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddfillinvtri(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddfilldiamond(grcontextP grc, double x, double y, int tag, TAlphaColor color);
void graddimage(grcontextP grc, double x, double y, int tag, int image, TAlphaColor color);
// The marker named symbol ("Dot" ... "Fill diamond", "Image 1" ... "Image 8"); other names add
// nothing.
void graddsymbol(grcontextP grc, double x, double y, int tag, const QString& symbol, TAlphaColor color);
// The kind graddsymbol adds for a marker name and the image number of "Image n"; false for an
// unknown name (graddsymbol adds nothing).
bool grsymbolkind(const QString& symbol, otype& kind, int& image);

// Lines and shapes with extent.
void graddline(grcontextP grc, double x1, double y1, double x2, double y2, int tag, TAlphaColor color,
               TStrokeDash style, double width);
void graddbubble(grcontextP grc, double x, double y, double radius, TAlphaColor color, TAlphaColor fillcolor,
                 bool colormapped, double value);
void graddhoribar(grcontextP grc, double x1, double x2, double y, int tag, TAlphaColor color, TStrokeDash style);
void graddvertbar(grcontextP grc, double y1, double y2, double x, int tag, TAlphaColor color, TStrokeDash style);
void graddrect(grcontextP grc, double x1, double y1, double x2, double y2, int tag, TAlphaColor color,
               bool transparent);
void graddarc(grcontextP grc, double a1, double a2, double r, int tag, TAlphaColor color, TStrokeDash style);
// Point-list shapes from the given 0-based points.
grobject& graddpolygonpoints(grcontextP grc, const std::vector<double>& x, const std::vector<double>& y, int tag,
                             TAlphaColor color, TAlphaColor fillcolor);
grobject& graddpolylinepoints(grcontextP grc, const std::vector<double>& x, const std::vector<double>& y, int tag,
                              TAlphaColor color, TStrokeDash style);

// Drawers.
void grdrawmarker(grcontextP grc, int index, GrCanvas& canvas); // every drawn marker kind
void grdrawimage(grcontextP grc, int index, GrCanvas& canvas);
void grdrawline(grcontextP grc, int index, GrCanvas& canvas);
void grdrawhoribarline(grcontextP grc, int index, GrCanvas& canvas);
void grdrawvertbarline(grcontextP grc, int index, GrCanvas& canvas);
void grdrawbubble(grcontextP grc, int index, GrCanvas& canvas);
void grdrawrec(grcontextP grc, int index, GrCanvas& canvas);
void grdrawpolyline(grcontextP grc, int index, GrCanvas& canvas);
void grdrawpolygon(grcontextP grc, int index, GrCanvas& canvas);

// The pixel box that point object grobjects[index] (a marker, an Image marker or a bubble) covers
// when drawn, strokes and antialiasing included; false for other kinds and for objects that are
// not drawn (outside the viewport, symbol size 0, no image).
bool grmarkerbounds(grcontextP grc, int index, const GrCanvas& canvas, QRectF& bounds);

// A marker drawn by its symbol name onto any painter (the data sheet's row symbols): centre in
// pixels, size the symbol-size unit (1.5 for a graph's default marker). Unknown names draw nothing.
void drawmarkersymbol(QPainter& painter, const QString& symbol, QPointF centre, double size, TAlphaColor color);
