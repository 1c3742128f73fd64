/*
 * Turns a horizon count and two observed levels into HTML confidence limits. The factor for one
 * end has a closed form, while the factor for the whole range is the root of fx found by rtbis.
 * report works out both at three levels, then scales them by the observed range.
 */
#include "analyses/stratigraphy/rangeconf.h"

#include <cmath>

#include "numerics/numbers.h"

namespace rangeconf {

double fx(double alpha, double H, double C)
{
  return 1 - (2 * std::pow(1 + alpha, -(H - 1)) - std::pow(1 + 2 * alpha, -(H - 1)) + C);
}

double rtbis(double x1, double x2, double xacc, double H, double C)
{
  const double f = fx(x1, H, C), fmid = fx(x2, H, C);
  if (f * fmid >= 0) return 0;
  double x, dx;
  // x starts at the end where fx is negative and dx points to the other end, so the loop need only
  // step forward while fx stays negative.
  if (f < 0) {
    x = x1;
    dx = x2 - x1;
  } else {
    x = x2;
    dx = x1 - x2;
  }
  for (int j = 0; j < 100; ++j) {
    dx /= 2;
    const double mid = x + dx;
    const double fm = fx(mid, H, C);
    if (fm < 0) x = mid;
    if (std::fabs(dx) < xacc || fm == 0) break;
  }
  return x;
}

// For H = 5 and C = 0.95 this is 0.05^(-1/4) - 1, about 1.115. H must exceed 1, or the exponent
// divides by zero.
double oneend(double H, double C) { return std::pow(1 - C, -1 / (H - 1)) - 1; }

QString report(int H, double x1, double x2)
{
  const double levels[3] = {0.8, 0.95, 0.99};
  // Each upper end must lie beyond the root even for H = 2: at 0.8, fx(7) = 1 - (0.25 - 0.067 +
  // 0.8), about 0.017, just positive.
  const double brackets[3] = {7, 29, 150};
  const char* names[3] = {"80% conf: (", "95% conf: (", "99% conf: ("};
  auto g = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  const double r = x2 - x1;
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = oneend(H, levels[k]);
    b[k] = rtbis(0, brackets[k], 5e-05, H, levels[k]);
  }
  QString out = QStringLiteral("<b>Oldest occurrence</b><br>");
  for (int k = 0; k < 3; ++k)
    out += QLatin1String(names[k]) + g(x1 - a[k] * r) + QStringLiteral(", ") + g(x1) + (k == 2 ? QStringLiteral(")<br><br>") : QStringLiteral(")<br>"));
  out += QStringLiteral("<b>Youngest occurrence</b><br>");
  for (int k = 0; k < 3; ++k)
    out += QLatin1String(names[k]) + g(x2) + QStringLiteral(", ") + g(x2 + a[k] * r) + (k == 2 ? QStringLiteral(")<br><br>") : QStringLiteral(")<br>"));
  out += QStringLiteral("<b>Total range:</b><br>");
  for (int k = 0; k < 3; ++k)
    out += QLatin1String(names[k]) + g(x1 - b[k] * r) + QStringLiteral(", ") + g(x2 + b[k] * r) + QStringLiteral(")<br>");
  return out;
}

} // namespace rangeconf
