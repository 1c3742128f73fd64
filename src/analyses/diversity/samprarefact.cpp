/*
 * Computes the number of taxa expected in h of the H samples, with standard errors, and writes the
 * curve to a grid or a plot. compute reduces the table to s[j], the number of taxa present in
 * exactly j samples, and derives each point from those counts through alphajh.
 */
#include "analyses/diversity/samprarefact.h"

#include <cmath>

#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace samprarefact {

// Probability that a taxon found in j of H samples is missed when h of them are drawn. For H = 5,
// j = 2 and h = 2 it is 3! * 3! / (1! * 5!) = 0.3. With j + h > H it cannot be missed, and the
// early return keeps the factorials defined.
double alphajh(int H, int j, int h)
{
  if (j + h > H) return 0;
  return std::exp(lngamma9(H - h + 1.0) + lngamma9(H - j + 1.0) - lngamma9(H - h - j + 1.0) - lngamma9(H + 1.0));
}

Curve compute(const TarrayDD& data, int taxa, int samples)
{
  Curve c;
  const int H = samples;
  c.H = H;
  c.tau = newvector(H);
  c.sigma = newvector(H);
  std::vector<double> s(static_cast<std::size_t>(H) + 1, 0.0);
  double Sobs = 0;
  for (int t = 1; t <= taxa; ++t) {
    int present = 0;
    for (int i = 1; i <= samples; ++i) {
      const double v = data[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
      // The missing-value code is a large positive number: it must not count as a presence.
      if (!ismissing(v) && v > 0) ++present;
    }
    // s[0] gathers the taxa found nowhere; the sums start at j = 1 and so leave them out.
    s[static_cast<std::size_t>(present)] += 1;
    if (present > 0) Sobs += 1;
  }
  const double s1 = H >= 1 ? s[1] : 0, s2 = H >= 2 ? s[2] : 0;
  const double Htot = H;
  // Estimated total richness. With H = 5, Sobs = 10, s1 = 4 and s2 = 2 it is 10 + 64 / 20 = 13.2;
  // the second form avoids dividing by zero.
  const double Stilde = s2 != 0 ? Sobs + (Htot - 1) * s1 * s1 / (2 * Htot * s2)
                                : Sobs + (Htot - 1) * s1 * (s1 - 1) / (2 * Htot * (s2 + 1));
  for (int h = 1; h <= H; ++h) {
    double sum = 0;
    for (int j = 1; j <= H; ++j) sum += alphajh(H, j, h) * s[static_cast<std::size_t>(j)];
    // At h = H every alphajh is 0, so the curve ends at Sobs.
    const double tau = Sobs - sum;
    c.tau[static_cast<std::size_t>(h)] = tau;
    double sigma = 0;
    // Stilde is 0 only when no taxon is present; sigma then stays 0.
    if (Stilde != 0) {
      double V = 0;
      for (int j = 1; j <= H; ++j) {
        const double a = 1 - alphajh(H, j, h);
        V += a * a * s[static_cast<std::size_t>(j)];
      }
      V -= tau * tau / Stilde;
      sigma = V > 0 ? std::sqrt(V) : 0;
    }
    c.sigma[static_cast<std::size_t>(h)] = sigma;
  }
  return c;
}

void fillgrid(CellGrid& grid, const Curve& c, int gridmode)
{
  CellGridUpdate update(grid);
  // gridmode 0 shows one sigma, 1 two sigma and 2 no errors.
  const bool errors = gridmode != 2;
  grid.setSize(0, 0);
  grid.setSize(c.H + 1, errors ? 3 : 2);
  grid.setCell(0, 0, QStringLiteral("Samples"));
  grid.setCell(0, 1, QStringLiteral("Taxa"));
  if (errors) grid.setCell(0, 2, gridmode == 0 ? QStringLiteral("Std.err 1s") : QStringLiteral("Std.err 2s"));
  for (int h = 1; h <= c.H; ++h) {
    const auto k = static_cast<std::size_t>(h);
    grid.setCell(h, 0, QString::number(h));
    grid.setCell(h, 1, QString::fromStdString(formatresult(c.tau[k], 5)));
    if (errors) grid.setCell(h, 2, QString::fromStdString(formatresult(c.sigma[k] * (gridmode == 1 ? 2 : 1), 5)));
  }
}

void columnsplot(grcontextP grc, const Curve& c, bool band)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Samples");
  grc->ylabeltext = band ? QStringLiteral("Taxa (95% confidence)") : QStringLiteral("Taxa");
  grsetscale(grc);
  if (c.H >= 1) {
    TarrayD x = newvector(c.H), lo = newvector(c.H), hi = newvector(c.H);
    for (int h = 1; h <= c.H; ++h) {
      const auto k = static_cast<std::size_t>(h);
      x[k] = h;
      lo[k] = c.tau[k] - 1.96 * c.sigma[k];
      hi[k] = c.tau[k] + 1.96 * c.sigma[k];
    }
    graddpolyline(grc, x, c.tau, 2, 0xFFFF0000u, TStrokeDash::Solid, false);
    if (band) {
      graddpolyline(grc, x, lo, 2, 0xFF0000FFu, TStrokeDash::Solid, false);
      graddpolyline(grc, x, hi, 2, 0xFF0000FFu, TStrokeDash::Solid, false);
    }
  }
  grautoscale(grc, false, true);
  grsetscale(grc);
}

} // namespace samprarefact
