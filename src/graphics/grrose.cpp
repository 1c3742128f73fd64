/*
 * Bins directions around the circle and, when drawing is asked for, adds a sector per bin and a
 * closed density curve about the origin. Counting runs before the draw test, so a call with draw
 * off yields maxcount alone. Sectors and curve use the same count scale, so one can be laid over
 * the other.
 */
#include "graphics/grrose.h"

#include <algorithm>
#include <cmath>

#include "graphics/grhistogram.h"
#include "graphics/grseries.h"
#include "graphics/grshapes.h"

bool grrose(grcontextP grc, const TarrayD& angles, int bins, bool equalarea, bool axial, bool draw, bool sectors,
            bool density, bool labels, int& maxcount)
{
  maxcount = 0;
  if (bins < 1) return false;
  TarrayD a(1, 0.0);
  for (std::size_t i = 1; i < angles.size(); ++i)
    if (angles[i] >= 0 && angles[i] <= 360) a.push_back(angles[i]);
  const int n = static_cast<int>(a.size()) - 1;

  std::vector<double> e(static_cast<std::size_t>(bins) + 2);
  // The product is formed in integers before the division, so the last edge is exactly 360. With 8
  // bins, bin 2 runs from e[2] = 45 to e[3] = 90.
  for (int i = 1; i <= bins + 1; ++i) e[static_cast<std::size_t>(i)] = static_cast<double>((i - 1) * 360LL) / bins;
  std::vector<int> c(static_cast<std::size_t>(bins) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    // With 8 bins, 100 degrees gives trunc(2.22) = 2 and lands in c[3], 90 to 135. An angle of 360
    // gives 8, which the clamp brings back to 7.
    int b = static_cast<int>(std::trunc(bins * a[static_cast<std::size_t>(i)] / 360));
    b = std::clamp(b, 0, bins - 1);
    ++c[static_cast<std::size_t>(b) + 1];
  }
  for (int m = 1; m <= bins; ++m) maxcount = std::max(maxcount, c[static_cast<std::size_t>(m)]);
  if (!draw) return true;

  if (sectors)
    for (int m = 1; m <= bins; ++m)
      graddsector(grc, e[static_cast<std::size_t>(m)], e[static_cast<std::size_t>(m) + 1], c[static_cast<std::size_t>(m)],
                  0, 0, 1, 0xFFD2B48C, TStrokeDash::Solid, equalarea, labels && !(axial && m > bins / 2));

  if (density && n > 0) {
    const double h = grbandwidth(a) / 1.5;
    // All directions equal (or one of them): no spread, no curve. Angles are at most 360 degrees.
    if (!(h > 360 * 1e-12)) return true;
    // Turns a density per degree into a bin count: an even spread has density 1/360, which becomes
    // n / bins, the mean count.
    const double s = n * 360.0 / bins;
    const double d2r = M_PI / 180;
    TarrayD x(51), y(51);
    for (int j = 1; j <= 50; ++j) {
      // Fifty points at steps of 1/49 turn: the last falls on the first and closes the curve.
      const double theta = (j - 1) * 2 * M_PI / 49;
      const double ct = std::cos(theta), st = std::sin(theta);
      double t = 0;
      for (int i = 1; i <= n; ++i) {
        const double phi = a[static_cast<std::size_t>(i)] * d2r;
        // Rounding may put the cosine a hair outside -1..1.
        const double cosd = std::clamp(ct * std::cos(phi) + st * std::sin(phi), -1.0, 1.0);
        // The arc cosine gives the shorter way round, 0 to 180 degrees, so 350 and 10 are 20 apart
        // and the kernel has no seam at 0.
        const double d = std::acos(cosd) / d2r;
        t += std::exp(-0.5 * (d / h) * (d / h));
      }
      double r = s * t / (h * n * std::sqrt(2 * M_PI));
      if (equalarea) r = std::sqrt(r);
      x[static_cast<std::size_t>(j)] = r * ct;
      y[static_cast<std::size_t>(j)] = r * st;
    }
    graddpolyline(grc, x, y, 1, 0xFF800000, TStrokeDash::Solid, false);
  }
  return true;
}
