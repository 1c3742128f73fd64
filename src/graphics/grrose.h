#pragma once
// The rose diagram: a circular histogram of directions, one pie sector per bin about the origin
// with the bin count as radius, and a kernel density curve around the same origin.

#include "graphics/grcontext.h"

// angles[1..] in degrees, counter-clockwise from the positive horizontal axis, 0 to 360 (360
// counts in the last bin; values outside that range or not finite are left out). maxcount gets
// the largest bin count. With draw, adds the sectors (tan, layer 1; labelled with their counts
// with labels, except the second half with axial) and the density curve (a maroon polyline of 50
// points) as asked; equalarea draws both on the square-root scale. Fewer than one bin is
// refused: false, nothing added, maxcount 0. A sample without spread has no density curve.
bool grrose(grcontextP grc, const TarrayD& angles, int bins, bool equalarea, bool axial, bool draw, bool sectors,
            bool density, bool labels, int& maxcount);
