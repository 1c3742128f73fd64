/*
 * Chooses how many digits an equation's numbers need by testing the text itself: values are
 * formatted, read back and compared, so rounding is judged as a reader of the equation would meet
 * it.
 */
#include "analyses/shared/equationform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/numbers.h"

namespace equationform {

namespace {
QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

double roundorigin(double x0, double spread)
{
  if (!(spread > 0) || !std::isfinite(x0)) return x0;
  // A spread of 250 gives a step of 10. The step is at most a tenth of the spread, so rounding
  // moves the origin by about a twentieth at most.
  const double step = std::pow(10.0, std::floor(std::log10(spread)) - 1);
  const double o = written(std::round(x0 / step) * step, 15);
  return std::isfinite(o) && std::fabs(o - x0) <= spread / 10 ? o : x0;
}

QString origintext(double x)
{
  // Whole numbers in full (1700000150, not 1.70000015E9).
  const int whole = x != 0 && std::fabs(x) < 1e17 ? std::max(1, static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1) : 1;
  for (int d = whole; d < 17; ++d)
    if (written(x, d) == x) return general(x, d);
  return general(x, 17);
}

double written(double v, int digits)
{
  bool ok = false;
  const double w = general(v, digits).toDouble(&ok);
  return ok ? w : std::nan("");
}

int equationdigits(int least, const TarrayD& curve, int n, const std::function<double(int, int)>& shown)
{
  // Starting from reversed infinities, a curve without finite points keeps hi below lo and returns
  // least.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo, big = 0;
  for (int i = 1; i <= n; ++i)
    if (std::isfinite(curve[i])) {
      lo = std::min(lo, curve[i]);
      hi = std::max(hi, curve[i]);
      big = std::max(big, std::fabs(curve[i]));
    }
  if (!(hi >= lo)) return least;
  // A curve from 10 to 12 allows 0.002; a flat one at 500 allows 0.5.
  const double tolerance = 1e-3 * (hi - lo > 1e-9 * big ? hi - lo : big);
  for (int digits = least; digits <= 17; ++digits) {
    bool close = true;
    for (int i = 1; i <= n && close; ++i) {
      const double v = shown(digits, i);
      if (std::isfinite(v) && std::isfinite(curve[i])) close = std::fabs(v - curve[i]) <= tolerance;
    }
    if (close) return digits;
  }
  return 0;
}

} // namespace equationform
