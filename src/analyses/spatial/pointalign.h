#pragma once
// Alignments in a point pattern: around every point far enough from the edge, the directions to
// its neighbours within a radius are tested for a preferred axis by the Rayleigh test on doubled
// angles; a significant point becomes the centre of an alignment along the mean axis.

#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace pointalign {

struct Points {
  TarrayD vec1, vec2; // x and y, 1-based
  int NP = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
// The bounding box of the points.
void boundingbox(Points& p);

// Point ind lies at least R inside every side of the bounding box.
bool insideboundary(const Points& p, int ind, double R);

// The test around point ind: neighbours strictly closer than R. With fewer than two neighbours
// Rbar = 0, p = 1, thetabar = 0, mean = 0 and n tells the count.
struct Circle {
  int n = 0;
  double Rbar = 0, thetabar = 0, p = 1, mean = 0;
};
Circle insidecircle(const Points& pts, int ind, double R);

struct Result {
  double R = 0;
  TarrayD thetavec;  // direction of each alignment (radians)
  TarrayI alignindex; // centre point of each alignment
  int numlines = 0;
};
// All alignments at level alpha (at most 1: a higher level would pass points that have no
// direction); dispersion: the neighbours' mean distance must lie in (0.6 R, 0.74 R).
Result compute(const Points& pts, double R, double alpha, bool dispersion);
// The same into res, asking keepgoing (the share done; false to stop) every few hundred points;
// false, with res empty, when it said stop.
bool compute(const Points& pts, double R, double alpha, bool dispersion, Result& res,
             const std::function<bool(double)>& keepgoing);

// The table: "x", "y", "Angle" and one row per alignment, the angle in degrees in [0, 180).
void filltable(CellGrid& grid, const Points& pts, const Result& res);
// The alignments as blue segments of length 2R over the points.
void plot(grcontextP grc, const Points& pts, const Result& res);

} // namespace pointalign
