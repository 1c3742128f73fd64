#pragma once
// Generalised Procrustes superimposition of landmark rows (x1, y1, x2, y2, ... or x1, y1, z1, ...)
// and the write-back of the fitted coordinates into the data sheet. Reflections are allowed: a
// configuration whose best fit is a mirror image is mirrored.

#include <functional>

#include "numerics/types.h"

struct Tmyarray;
class SheetResults;

namespace procrustes {

// The share of the work done in (0 to 1), whether to go on out; an empty one never stops.
using Keepgoing = std::function<bool(double)>;

struct Options {
  int dims = 2;          // coordinates per landmark, 2 or 3
  bool major = true;     // one common rotation of all landmarks onto their principal axes
  bool rescale = false;  // each specimen gets back its centroid size from before the fit
  bool addsize = false;  // a "Size" column with the centroid sizes goes in front of the data
};

// The two-dimensional fit in place on rows 1..M of Xp, each row N2 landmarks as x, y pairs,
// already centred and of unit centroid size. Returns the number of iterations run, 0 when
// keepgoing stopped it (Xp is then undefined).
int RohlfSliceLs2D(TarrayDD& Xp, int M, int N2, const Keepgoing& keepgoing = {});

// The three-dimensional fit in place on rows 1..M of X (k landmarks as x, y, z triples), already
// centred and of unit centroid size. False after "Zero variance in column", or without a message
// when keepgoing stopped it; X is then undefined.
bool procrustes3d(TarrayDD& X, int M, int k, const Keepgoing& keepgoing = {});

// The checks, centring and scaling, the fit and the post-processing on the selection's matrix.
// On success `fitted` holds the new coordinates ([1..M][1..N]) and S the centroid sizes from
// before the fit; false after one error dialog, or without one when keepgoing stopped it.
bool fit(const Tmyarray& sel, const Options& o, TarrayDD& fitted, TarrayD& S, const Keepgoing& keepgoing = {});

// Writes the fitted coordinates back in place of the selection (and the size column when asked)
// as one change of the sheet: one undo state, the changed mark set. False, after one message and
// with the sheet as it was, when the sheet cannot take the size column or a result is not finite.
// The caller makes `results` before the fit, so that the fit's library messages come once each.
bool writeback(SheetResults& results, const Tmyarray& sel, const Options& o, const TarrayDD& fitted, const TarrayD& S);
// The part of writeback before the commit: the results into the copy of `results`. False after the
// message of a sheet that cannot take the size column, or without one when keepgoing stopped it.
bool putresults(SheetResults& results, const Tmyarray& sel, const Options& o, const TarrayDD& fitted, const TarrayD& S,
                const Keepgoing& keepgoing = {});

} // namespace procrustes
