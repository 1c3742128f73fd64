#include "analyses/landmarks/landtrans.h"

#include <cmath>

#include "analyses/landmarks/landlinreg.h"
#include "numerics/numbers.h"
#include "workbench/readers.h"
#include "workbench/workbook.h"

namespace landtrans {

bool fillmeans(const Tmyarray& sel, TarrayDD& arr) { return landlinreg::fillmeans(sel, arr); }

TarrayDD transform(const TarrayDD& arr, int M, int N, Rotation rot, double degrees, Flip flip)
{
  const int k = N / 2;
  TarrayDD out = arr;
  double x0 = 0, y0 = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= k; ++j) {
      x0 += arr[i][2 * j - 1];
      y0 += arr[i][2 * j];
    }
  if (M > 0 && k > 0) {
    x0 /= static_cast<double>(M) * k;
    y0 /= static_cast<double>(M) * k;
  }
  const double a = degrees * 3.141592653589793 / 180, ca = std::cos(a), sa = std::sin(a);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= k; ++j) {
      double x = arr[i][2 * j - 1] - x0, y = arr[i][2 * j] - y0, t = 0;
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

void writeback(Workbook& book, const Tmyarray& sel, const TarrayDD& values, int ncols)
{
  DataSheet& sheet = book.sheet;
  SheetGrid g = sheet.grid();
  for (int i = 1; i <= sel.numrows; ++i)
    for (int c = 1; c <= ncols; ++c)
      g.setcell(sel.firstrow + i - 1, sel.datacolnums[c], formatgeneral(values[i][c], 7, numberSettings().decimalSeparator, 2));
  book.undostore.doundo = false;
  sheet.setgrid(g);
  book.undostore.doundo = true;
  sheet.dirtyflag = true;
  book.undostore.undosave(true);
}

} // namespace landtrans
