#pragma once
// The polar plot: pairs of columns, an angle in degrees and a radius, drawn as points, spokes,
// lines and convex hulls over a polar grid.

#include <QString>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

enum class PolarGrid { None, Coarse, Fine };

struct PolarOptions {
  bool bycolumns = false, labels = false, points = true, geographic = false, hulls = false, line = false,
       spokes = false, radiusvalues = false;
  PolarGrid grid = PolarGrid::Fine;
};

// The refusal of a selection ("No data selected", "Even number of columns required", "Unequal
// number of points in x/y columns"), or an empty string.
QString polarcheck(const Tcolumns& columns);

// The position of an angle (degrees) and radius: 0 degrees to the right and counter-clockwise, or
// with the geographical convention 0 degrees up and clockwise.
void polarposition(double angle, double radius, bool geographic, double& x, double& y);

// Builds the plot into the context (cleared first; its settings stay) with a fixed viewport of
// 1.25 times the largest radius. Without a point off the centre the viewport is that of radius 1
// and no grid is drawn.
void polarplot(grcontextP grc, const Tcolumns& columns, const PolarOptions& o);
