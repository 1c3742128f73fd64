#pragma once
// Turning and mirroring two-dimensional landmark rows together: every configuration is centred
// on the grand mean of all landmarks, turned and mirrored the same way, and written back in
// place. Also the in-place write-back that the size removal of distances shares.

#include <QString>

#include "numerics/types.h"

struct Tmyarray;
class SheetResults;

namespace landtrans {

enum Rotation { Rot0 = 0, RotMinus90 = 1, Rot90 = 2, Rot180 = 3, RotArbitrary = 4 };
enum Flip { FlipNone = 0, FlipTopBottom = 1, FlipLeftRight = 2 };

// The selection's matrix [1..M][1..N] with every missing cell replaced by the mean of its
// column's known cells. False after one error dialog when a column holds no known value.
bool fillmeans(const Tmyarray& sel, TarrayDD& arr);

// The k = N div 2 landmarks of rows 1..M centred on their grand mean, turned (Arbitrary by
// `degrees`, counter-clockwise) and then mirrored. An odd last column is left out of the mean
// and copied unchanged.
TarrayDD transform(const TarrayDD& arr, int M, int N, Rotation rot, double degrees, Flip flip);

// The transformed coordinates that come from a missing cell of the selection made missing in
// out[1..M][1..N]: a turn by -90 or 90 degrees swaps x and y, an arbitrary turn mixes them.
void leavemissing(const Tmyarray& sel, TarrayDD& out, int N, Rotation rot);

// Writes values[1..M][1..ncols] into the selection's cells (7 significant digits) as one change
// of the sheet: one undo state, the changed mark set. A missing value leaves a missing cell as it
// is and makes a present one "?". False, after one message and with the sheet as it was, when a
// value is not finite.
bool writeback(SheetResults& results, const Tmyarray& sel, const TarrayDD& values, int ncols);

} // namespace landtrans
