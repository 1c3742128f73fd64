/*
 * Solves the spline on copies of the landmarks moved into one shared frame, maps the grid with the
 * resulting weights, takes the nodes back to graph units and adds a polygon for each cell. The
 * rectangle's corners go through the same frame, because the weights hold only there. The context
 * is first touched after the solve has succeeded, so a false return leaves it as it was.
 */
#include "graphics/tpsgrid.h"

#include "numerics/tpswarp.h"

bool grtpsgrid(grcontextP grc, const TarrayD& refx, const TarrayD& refy, const TarrayD& targx,
               const TarrayD& targy, int n, bool jacobian, const double& xstart, const double& ystart,
               const double& xend, const double& yend, int gridlines)
{
  if (gridlines < 2) return false;
  // The spline in the landmarks' frame (near unit size), its grid taken back to the graph's units.
  const TpsFrame frame = tpsframe(refx, refy, targx, targy, n);
  TarrayD rx = refx, ry = refy, tx = targx, ty = targy;
  toframe(frame, rx, ry, n);
  toframe(frame, tx, ty, n);
  TarrayDD B;
  // A singular system leaves meaningless weights: draw no grid rather than a wrong one.
  if (!tpssolve(rx, ry, tx, ty, n, B)) return false;
  TpsGrid g = tpsmapgrid(rx, ry, n, B, jacobian, frame.x(xstart), frame.y(ystart), frame.x(xend), frame.y(yend), gridlines);
  for (double& v : g.x) v = frame.backx(v);
  for (double& v : g.y) v = frame.backy(v);
  if (jacobian) {
    grc->colorscale = true;
    grc->colorscalemin = g.minfactor;
    grc->colorscalemax = g.maxfactor;
  } else grc->colorscale = false;
  const int N = gridlines;
  for (int i = 0; i < N - 1; ++i)
    for (int j = 0; j < N - 1; ++j) {
      grobject& o = gradd(grc, otype::Polygon);
      o.tag = 0;
      o.Color = 0xFF0000FF;
      o.style = TStrokeDash::Solid;
      o.nostroke = false;
      o.colormapped = true;
      o.transparent = false;
      o.fillValue = g.at(g.factor, i, j);
      o.fillColor = jacobian ? 0xFF808080 : 0;
      o.force_nofill = !jacobian;
      // Corners in order around the cell, so that its outline does not cross itself. With 3
      // gridlines i and j run over 0 and 1, which gives 4 polygons.
      o.pointlistx = {g.at(g.x, i, j), g.at(g.x, i + 1, j), g.at(g.x, i + 1, j + 1), g.at(g.x, i, j + 1)};
      o.pointlisty = {g.at(g.y, i, j), g.at(g.y, i + 1, j), g.at(g.y, i + 1, j + 1), g.at(g.y, i, j + 1)};
    }
  return true;
}
