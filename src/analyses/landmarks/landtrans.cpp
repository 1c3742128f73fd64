/*
 * Turns and mirrors rows of x, y landmark pairs about one common centre and puts the results back
 * into the sheet. The order of the steps matters: column means fill the gaps so that the transform
 * has numbers to work with, leavemissing then looks at the unfilled selection to blank what came
 * from a gap, and writeback comes last. Indices count from 1, landmark j being columns 2j - 1 and
 * 2j.
 */
#include "analyses/landmarks/landtrans.h"

#include <algorithm>
#include <cmath>

#include "analyses/landmarks/landlinreg.h"
#include "numerics/numbers.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetresults.h"

namespace landtrans {

bool fillmeans(const Tmyarray& sel, TarrayDD& arr) { return landlinreg::fillmeans(sel, arr); }

TarrayDD transform(const TarrayDD& arr, int M, int N, Rotation rot, double degrees, Flip flip)
{
  const int k = N / 2;
  TarrayDD out = arr;
  // The grand mean; a sum that overflows is taken again in units of a power of two near the
  // largest coordinate, so that values near the largest numbers still have their mean.
  const auto grandmean = [&](int offset) {
    // Offset 1 picks the x columns, offset 0 the y columns.
    double sum = 0, big = 0;
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= k; ++j) sum += arr[i][2 * j - offset];
    if (!std::isfinite(sum)) {
      for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= k; ++j) big = std::max(big, std::fabs(arr[i][2 * j - offset]));
      int e = 0;
      // frexp gives big = m * 2^e with m from 0.5 to below 1, so each scaled term stays below 1 in
      // size: for a largest value of 12, e is 4 and 12 becomes 0.75.
      std::frexp(big, &e);
      sum = 0;
      for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= k; ++j) sum += std::ldexp(arr[i][2 * j - offset], -e);
      return std::ldexp(sum / (static_cast<double>(M) * k), e);
    }
    return sum / (static_cast<double>(M) * k);
  };
  // With no rows or fewer than two columns the mean would be 0 / 0.
  const double x0 = M > 0 && k > 0 ? grandmean(1) : 0, y0 = M > 0 && k > 0 ? grandmean(0) : 0;
  const double a = degrees * 3.141592653589793 / 180, ca = std::cos(a), sa = std::sin(a);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= k; ++j) {
      double x = arr[i][2 * j - 1] - x0, y = arr[i][2 * j] - y0, t = 0;
      // t keeps the old x, which the new y still needs once x is overwritten.
      switch (rot) {
      case Rot0: break;
      case RotMinus90: t = x, x = -y, y = t; break;
      case Rot90: t = x, x = y, y = -t; break;
      case Rot180: x = -x, y = -y; break;
      case RotArbitrary: t = x * ca - y * sa, y = x * sa + y * ca, x = t; break;
      }
      if (flip == FlipTopBottom) y = -y;
      else if (flip == FlipLeftRight) x = -x;
      out[i][2 * j - 1] = x;
      out[i][2 * j] = y;
    }
  return out;
}

void leavemissing(const Tmyarray& sel, TarrayDD& out, int N, Rotation rot)
{
  for (int i = 1; i <= sel.numrows; ++i)
    for (int j = 1; j <= N / 2; ++j) {
      // Flags of the old x and y; a flip only changes signs, so it moves no gap and needs no case
      // here.
      const bool x = ismissing(sel.arr[i][2 * j - 1]), y = ismissing(sel.arr[i][2 * j]);
      const bool swapped = rot == RotMinus90 || rot == Rot90, mixed = rot == RotArbitrary;
      if (mixed ? x || y : swapped ? y : x) out[i][2 * j - 1] = MISSING_VALUE;
      if (mixed ? x || y : swapped ? x : y) out[i][2 * j] = MISSING_VALUE;
    }
}

bool writeback(SheetResults& results, const Tmyarray& sel, const TarrayDD& values, int ncols)
{
  for (int i = 1; i <= sel.numrows; ++i)
    for (int c = 1; c <= ncols; ++c) {
      const int r = sheetrowof(sel, sel.firstrow + i - 1), col = sel.datacolnums[c];
      // A value computed from a column mean in place of a missing cell is no measurement.
      if (!ismissing(values[i][c])) results.put(r, col, values[i][c], 7, 2);
      else if (!ismissing(sel.arr[i][c])) results.grid().setcell(r, col, "?");
    }
  return results.commit();
}

} // namespace landtrans
