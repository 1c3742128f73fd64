#pragma once
// The common allometric component of landmark coordinates: the unit direction in coordinate
// space along which shape changes with size (the coordinates regressed on size within groups,
// pooled), and the residual shape components, the principal components of what is left once
// that direction is projected out. Coordinates are used as they stand; `dims` (2 or 3) is the
// number of coordinates per landmark.

#include <functional>

#include <QString>

#include "analyses/landmarks/landpca.h"
#include "workbench/selectionreaders.h"

namespace land2dCAC {

struct Options {
  int dims = 2;
  bool logsize = true; // regress on ln(size)
};

// The checks of the selection (size column, then the coordinates), in order; empty when it is
// accepted, else the message. Also refuses a missing or non-positive size, sizes that are all
// equal (no direction to find), and a coordinate column without any known value.
QString checkselection(const Tmyarray& sel, int dims);

// The coordinates: columns 2..N+1 of the selection as [1..M][1..N], missing cells filled by the
// mean of the column's known cells.
TarrayDD landcoeffs(const Tmyarray& sel);
// The coordinates minus their column means (the mean shape, [1..N], into meanshape).
TarrayDD landcenter(const TarrayDD& coeffs, int M, int N, TarrayD& meanshape);

// The components in the layout of the landmark principal components: component 1 is the CAC
// (its unit vector in pc.V[.][1], an eigenvalue entry of 1 so that no scaling applies to it, its
// scores in pc.scores[.][1]); component j >= 2 is residual component j - 1 with its eigenvalue
// pc.d[j], vector and scores. pc.numcomp counts the CAC (the smaller of N - 3 and M - 1 with two
// coordinates, N - 5 and M - 1 with three); pc.ncombo the list items (stopping before a residual
// eigenvalue below 1e-30); pc.total sums the residual eigenvalues. Scores are taken from the
// coordinates centred on the overall mean (pc.arr).
struct Result : landpca::Result {
  TarrayD resid;   // [1..numcomp - 1] residual eigenvalues
  double R2 = 0;   // share of the within-group shape variation explained by size
  Tmyarray table;  // the filled coordinates with the selection's rows, groups and column names
};

// The whole computation on an accepted selection. False after one error dialog ("SVD did not
// converge", "Total variance is zero", or no shape variation to find a direction in); out is then
// untouched. keepgoing hears the share done between the stages, and its false stops the
// computation (false without a message).
bool compute(const Tmyarray& sel, const Options& o, Result& out, const std::function<bool(double)>& keepgoing = {});

} // namespace land2dCAC
