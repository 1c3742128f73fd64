#pragma once
// The grid and the legend of a graph; arcs and pie sectors; plain and confidence ellipses and
// colour circles. Drawers paint on the bitmap and, during an export, write SVG or PDF.

#include <functional>
#include <vector>

#include "graphics/grcanvas.h"
#include "graphics/grcontext.h"

// Dashed grey lines at round values across the plot area (nothing with polargrid).
void grgrid(grcontextP grc, GrCanvas& canvas);
// The legend above the plot area: columns of four entries, a coloured bar and a text each.
// `going`, when given, is asked every few hundred entries (a radar chart has one a row); once it
// answers false the legend ends there (false).
bool grlegend(grcontextP grc, GrCanvas& canvas, const std::function<bool()>& going = {});

// A pie slice from a1 to a2 degrees about the origin shifted by (offx, offy); radius value, or
// its square root with sqrtradius; label adds the value (cut to a whole number) inside it.
void graddsector(grcontextP grc, double a1, double a2, double value, double offx, double offy, int tag,
                 TAlphaColor color, TStrokeDash style, bool sqrtradius, bool label);
void grdrawarc(grcontextP grc, int index, GrCanvas& canvas);
void grdrawsector(grcontextP grc, int index, GrCanvas& canvas);
// Sectors of one pie, each narrower than a quarter pixel at the rim, drawn from first on: the last
// of a run of such neighbours (first when there is none), and the run drawn as one black wedge on
// the bitmap (their outlines cover it) while the exports still get every sector.
int grsectorrun(grcontextP grc, int first);
void grdrawsectorrun(grcontextP grc, int first, int last, GrCanvas& canvas);
// One cubic segment of the ellipse in the box (x, y, w, h) from start over sweep degrees.
void grarcbezier(double x, double y, double w, double h, double start, double sweep, double& p0x, double& p0y,
                 double& p1x, double& p1y, double& p2x, double& p2y, double& p3x, double& p3y);
void grpdfarc(grcontextP grc, GrCanvas& canvas, double x, double y, double w, double h, double start, double sweep);
void grpdfpie(grcontextP grc, GrCanvas& canvas, double ax, double ay, double x, double y, double w, double h,
              double start, double sweep);

// An ellipse with semi-axes ax1, ax2 tilted by angle radians; with n > 0 the axes are the
// eigenvalues of a group of n points and the drawer makes the confidence ellipse of them.
void graddellipse(grcontextP grc, double x, double y, double ax1, double ax2, double angle, int tag,
                  TAlphaColor color, TStrokeDash style, int n, bool transparent, bool nofill);
void graddcolcircle(grcontextP grc, double x, double y, double r, double value, int tag, bool transparent);
void grdrawellipse(grcontextP grc, int index, GrCanvas& canvas);
void grdrawcolcircle(grcontextP grc, int index, GrCanvas& canvas);
// The semi-axes an Ellipse object is drawn with; false for a group too small for an ellipse
// (fewer than three points), whose axes are then 0.
bool grellipseaxes(grcontextP grc, const grobject& o, double& a, double& b);
void grellipsepath(grcontextP grc, GrCanvas& canvas, double left, double right, double top, double bottom,
                   double angle, bool transparent, bool nofill);
void grrotatepoints(std::vector<double>& xs, std::vector<double>& ys, double cx, double cy, double angle);
