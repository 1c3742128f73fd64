#pragma once
// Lower-hemisphere nets of unit vectors (east, north, up): equal-area (Schmidt) and equal-angle
// (Wulff) projection and its inverse, the net's outline, a smoothed Kamb density on a square grid
// of the net, and its colour map and contour lines clipped to the net's circle.

#include <array>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

namespace stereonet {

enum Projection { EqualArea = 1, EqualAngle = 2 };
enum Smoothing { InverseArea = 1, InverseAreaSquared = 2, Exponential = 3 };

using Direction = std::array<double, 3>;
// grid[i][j] at x = -1 + i * 2 / (n - 1), y = -1 + j * 2 / (n - 1) on the unit net, from 0.
using Grid = std::vector<std::vector<double>>;

// The point of the unit net (radius 1) of the vector, or of its antipode when it points upwards.
bool SphereProject2(double dcx, double dcy, double dcz, double& x, double& y, int proj);
// The lower-hemisphere unit vector that projects to (x, y) inside the unit circle.
void SphereBProject(double x, double y, int proj, double& dc0, double& dc1, double& dc2);

// A black circle of the given radius with four outward ticks at the compass points (layer 1).
void DrawNetFrame(grcontextP grc, double radius);

// The Kamb density of the axial data in standard deviations of the count on nGrid x nGrid nodes.
// keepgoing (the share done; false to stop) is asked before every row of nodes; false, with the
// grid unfinished, when it said stop.
bool GridKamb(const std::vector<Direction>& data, double sigma, int smooth, int proj, int nGrid, Grid& grid,
              double& zMin, double& zMax, const std::function<bool(double)>& keepgoing = {});
// The grid as a colour map over the net of the given radius, clipped to its circle (layer 0).
void mapGrid(grcontextP grc, const Grid& grid, double radius);

// Where level z crosses the edge from (x1, y1, z1) to (x2, y2, z2): true at its start or inside;
// an edge ending on the level stores that end but is false (the next edge takes it).
bool Interpolate(double x1, double y1, double z1, double x2, double y2, double z2, double z, double& x, double& y);
// The parameters t1 <= t2 of the crossings of the line through the segment with the circle of
// radius r about the origin; false (both -1) when it misses or touches it.
bool LineCircleInt(double x1, double y1, double x2, double y2, double r, double& t1, double& t2);
// The segment's part inside the circle of radius r; false when nothing is left.
bool ClipLineCircle(double& x1, double& y1, double& x2, double& y2, double r);
// The contour lines of one level over the rectangle (x1, y1)-(x2, y2) that the grid covers, clipped
// to the circle of radius r about the origin (layer 1).
void ContourGrid(grcontextP grc, const Grid& grid, double x1, double y1, double x2, double y2, double level, double r,
                 TAlphaColor color);

} // namespace stereonet
