/*
 * Rotates a loading matrix orthogonally by the varimax criterion, one pair of columns at a time.
 * Rows are first scaled to unit length, then sweeps over the column pairs repeat until one turns
 * nothing or the limit is reached, and finally the row lengths are restored. Each turn is applied
 * to a and T alike, so the resulting a equals the original a times T. On return h holds each row's
 * sum of squared loadings.
 */
#include "numerics/varimax.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/hooks.h"

namespace {
// Enough for any loading matrix the windows produce; a cycle of tiny rotations must not hang.
constexpr int maxSweeps = 1000;
constexpr double tan4deg = 0.06993;
constexpr double halfroot2 = 0.70710678;
} // namespace

void varimax(int nf, int nv, TarrayDD& a, TarrayDD& T, TarrayD& h)
{
  for (int i = 1; i <= nf; ++i)
    for (int j = 1; j <= nf; ++j) T[i][j] = i == j ? 1 : 0;
  for (int i = 1; i <= nv; ++i) {
    // The row's length on the row brought near unit size, so its squares do not vanish.
    double big = 0;
    for (int j = 1; j <= nf; ++j) big = std::max(big, std::fabs(a[i][j]));
    const double unit = binaryscale(big);
    double s = 0;
    for (int j = 1; j <= nf; ++j) s += (a[i][j] * unit) * (a[i][j] * unit);
    // Dividing by unit returns the length to the scale of the loadings.
    h[i] = std::sqrt(s) / unit;
    // A variable without loadings stays all zero instead of becoming 0/0.
    if (h[i] > 0)
      for (int j = 1; j <= nf; ++j) a[i][j] /= h[i];
  }
  bool rotated = true;
  int sweep = 0;
  while (rotated && sweep < maxSweeps) {
    ++sweep;
    rotated = false;
    for (int j = 1; j < nf; ++j) {
      for (int k = j + 1; k <= nf; ++k) {
        double A = 0, B = 0, C = 0, D = 0;
        for (int i = 1; i <= nv; ++i) {
          const double u = a[i][j] * a[i][j] - a[i][k] * a[i][k];
          const double v = 2 * a[i][j] * a[i][k];
          A += u;
          B += v;
          C += u * u - v * v;
          D += 2 * u * v;
        }
        // num and den are proportional to the sine and cosine of four times the wanted angle; the
        // cases below work on their absolute values and restore the signs afterwards.
        const double num = D - 2 * A * B / nv;
        const double den = C - (A * A - B * B) / nv;
        if (std::fabs(num) + std::fabs(den) <= 0) continue;
        double cosphi, sinphi;
        bool direct = false;
        double cos4t = 0, sin4t = 0;
        if (std::fabs(num) == std::fabs(den)) {
          cos4t = sin4t = halfroot2;
        } else if (std::fabs(num) > std::fabs(den)) {
          const double c = std::fabs(den / num);
          // A ratio this small is taken as a right angle for 4t, giving a turn of 22.5 degrees.
          if (c < tan4deg) {
            cos4t = 0;
            sin4t = 1;
          } else {
            sin4t = 1 / std::sqrt(c * c + 1);
            cos4t = sin4t * c;
          }
        } else {
          const double t = std::fabs(num / den);
          if (t >= tan4deg) {
            cos4t = std::cos(std::atan(t));
            sin4t = std::sin(std::atan(t));
          } else if (den >= 0) {
            // The remaining turn is below about one degree, so the pair counts as settled; without
            // this cut-off the sweeps might go on for negligible gains.
            continue;
          } else {
            // With den negative and num near zero the pair sits near the criterion's minimum, so
            // it is turned by 45 degrees.
            direct = true;
          }
        }
        if (direct) {
          cosphi = sinphi = halfroot2;
        } else {
          // Half-angle formulas go from 4t to t: num = 3, den = 4 give cos4t = 0.8, sin4t = 0.6,
          // then cost about 0.987 and sint about 0.160.
          const double cos2t = std::sqrt((1 + cos4t) / 2);
          const double cost = std::sqrt((1 + cos2t) / 2);
          const double sint = sin4t / (4 * cost * cos2t);
          if (den < 0) {
            // A negative den puts the angle at 45 degrees minus t.
            cosphi = halfroot2 * (cost + sint);
            sinphi = halfroot2 * (cost - sint);
          } else {
            cosphi = cost;
            sinphi = sint;
          }
        }
        if (num < 0) sinphi = -sinphi;
        for (int i = 1; i <= nv; ++i) {
          const double aj = a[i][j], ak = a[i][k];
          a[i][j] = aj * cosphi + ak * sinphi;
          a[i][k] = ak * cosphi - aj * sinphi;
        }
        // All nf rows of T, also when there are fewer variables than factors.
        for (int i = 1; i <= nf; ++i) {
          const double tj = T[i][j], tk = T[i][k];
          T[i][j] = tj * cosphi + tk * sinphi;
          T[i][k] = tk * cosphi - tj * sinphi;
        }
        rotated = true;
      }
    }
  }
  // Still true here only if the last permitted sweep also turned a pair.
  if (rotated) logline("varimax: stopped after " + std::to_string(maxSweeps) + " sweeps without settling");
  for (int i = 1; i <= nv; ++i) {
    for (int j = 1; j <= nf; ++j) a[i][j] *= h[i];
    h[i] = h[i] * h[i];
  }
}
