#include "analyses/spectral/spectral.h"

#include "analyses/shared/pairspans.h"

#include <algorithm>
#include <cmath>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "numerics/twosampletests.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace spectral {

Series readseries(const Tcolumns& columns)
{
  Series s;
  const auto& list = columns.columnlist;
  if (list.empty()) {
    s.error = QStringLiteral("No data selected");
    return s;
  }
  if (list.size() > 2) {
    s.error = QStringLiteral("One or two columns must be selected");
    return s;
  }
  s.x = newvector(0);
  s.y = newvector(0);
  if (list.size() == 1) {
    const Tcolumn& c = *list[0];
    for (int i = 1; i <= highindex(c.vec); ++i)
      if (!ismissing(c.vec[static_cast<std::size_t>(i)])) {
        s.x.push_back(i);
        s.y.push_back(c.vec[static_cast<std::size_t>(i)]);
      }
  } else {
    const Tcolumn &t = *list[0], &v = *list[1];
    if (t.nall != v.nall) {
      s.error = unequalspans(t, v);
      return s;
    }
    Trowpairs p = rowpairs(t, v);
    s.x = std::move(p.x);
    s.y = std::move(p.y);
  }
  s.count = highindex(s.x);
  if (s.count < 2) s.error = QStringLiteral("More than one value pair must be given");
  return s;
}

bool prepare(Series& s, QString& error)
{
  const int n = s.count;
  const double mean = meanknown(s.y);
  double spread = 0;
  for (int i = 1; i <= n; ++i) {
    s.y[static_cast<std::size_t>(i)] -= mean;
    spread = std::max(spread, std::fabs(s.y[static_cast<std::size_t>(i)]));
  }
  sortvector2(n, s.x, s.y);
  if (!(s.x[static_cast<std::size_t>(n)] > s.x[1])) {
    error = QStringLiteral("All times are equal: the series spans no time");
    return false;
  }
  residualsxy(s.x, s.y, n);
  // Constant or exactly linear values leave residuals of rounding size only.
  double rest = 0;
  for (int i = 1; i <= n; ++i) rest = std::max(rest, std::fabs(s.y[static_cast<std::size_t>(i)]));
  if (!(rest > 1e-10 * spread)) {
    error = QStringLiteral("Zero variance in the detrended series");
    return false;
  }
  return true;
}

void period(const TarrayD& x, const TarrayD& y, int n, double ofac, double hifac, Periodogram& out,
            const std::function<bool(int)>& progress)
{
  const int nout = static_cast<int>(ofac * 0.5 * hifac * n);
  out.nout = nout;
  out.jmax = 0;
  out.px.assign(static_cast<std::size_t>(nout) + 1, 0.0);
  out.py.assign(static_cast<std::size_t>(nout) + 1, 0.0);
  // The powers do not depend on the values' scale: they are taken from the values times a power
  // of two near their size, whose squared sums neither overflow nor vanish.
  const TarrayD ys = timesscale(y, samplescale(y, TarrayD(1, 0.0)));
  const double ave = meanknown(ys), var = varianceknown(ys);
  double xmin = x[1], xmax = x[1];
  for (int j = 1; j <= n; ++j) {
    xmin = std::min(xmin, x[static_cast<std::size_t>(j)]);
    xmax = std::max(xmax, x[static_cast<std::size_t>(j)]);
  }
  const double span = xmax - xmin, xave = 0.5 * (xmax + xmin);
  const double flimit = hifac * 0.5 * n / span;
  double pymax = 0, pnow = 1 / (span * ofac);
  const auto N = static_cast<std::size_t>(n);
  // Each observation's phase at the current frequency (wr, wi) and its increment to the next one
  // (wpr, wpi): only products and sums inside the frequency loop.
  std::vector<double> wpr(N), wpi(N), wr(N), wi(N), d(N);
  for (std::size_t j = 0; j < N; ++j) {
    const double arg = 6.283185307179586 * (x[j + 1] - xave) * pnow;
    const double h = std::sin(0.5 * arg);
    wpr[j] = -2 * h * h;
    wpi[j] = std::sin(arg);
    wr[j] = std::cos(arg);
    wi[j] = wpi[j];
    d[j] = ys[j + 1] - ave;
  }
  // The sums that fix tau at the first frequency; later ones come with the phase advance.
  double S = 0, C = 0;
  for (std::size_t j = 0; j < N; ++j) {
    S += wi[j] * wr[j];
    C += (wr[j] - wi[j]) * (wr[j] + wi[j]);
  }
  // A frequency costs some twenty steps an observation; a look at least every hundredth of the
  // frequencies, for the progress.
  const int every = std::min(checkstride(20.0 * n), std::max(1, nout / 100));
  for (int i = 1; i <= nout; ++i) {
    if (i % every == 0 && progress && !progress(i)) return;
    out.px[static_cast<std::size_t>(i)] = pnow;
    const double tau = 0.5 * std::atan2(2 * S, C);
    const double st = std::sin(tau), ct = std::cos(tau);
    double sums = 0, sumc = 0, sumsy = 0, sumcy = 0, nS = 0, nC = 0;
    for (std::size_t j = 0; j < N; ++j) {
      const double wrj = wr[j], wij = wi[j];
      const double ss = wij * ct - wrj * st, cc = wrj * ct + wij * st;
      sums += ss * ss;
      sumc += cc * cc;
      sumsy += d[j] * ss;
      sumcy += d[j] * cc;
      const double r2 = (wrj * wpr[j] - wij * wpi[j]) + wrj;
      const double i2 = (wij * wpr[j] + wrj * wpi[j]) + wij;
      wr[j] = r2;
      wi[j] = i2;
      nS += i2 * r2;
      nC += (r2 - i2) * (r2 + i2);
    }
    S = nS;
    C = nC;
    // A term whose sum of squares is of rounding size (the sine at the Nyquist frequency of evenly
    // spaced times) has no wave to fit: its quotient would be rounding over rounding, another
    // number at every scale of the times.
    const double negligible = 1e-10 * (sums + sumc);
    const double p = 0.5 * ((sumc > negligible ? sumcy * sumcy / sumc : 0) + (sums > negligible ? sumsy * sumsy / sums : 0)) / var;
    out.py[static_cast<std::size_t>(i)] = p;
    if (p >= pymax && pnow <= 0.49 * flimit) {
      out.jmax = i;
      pymax = p;
    }
    pnow += 1 / (ofac * span);
  }
  const double expy = std::exp(-pymax), effm = 2.0 * nout / ofac;
  out.prob = effm * expy;
  if (out.prob > 0.01) out.prob = 1 - std::pow(1 - expy, effm);
  out.sig001 = std::log(effm) - std::log(0.01);
  out.sig005 = -std::log(1 - std::exp(std::log(0.95) / effm));
}

void fillgrid(CellGrid& grid, const Periodogram& p)
{
  CellGridUpdate update(grid);
  const int rows = p.nout / 2 + 1;
  grid.setSize(rows + 1, 2);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Frequency"));
  grid.setCell(0, 1, QStringLiteral("Power"));
  for (int r = 1; r <= rows && r <= p.nout; ++r) {
    grid.setCell(r, 0, QString::fromStdString(formatresult(p.px[static_cast<std::size_t>(r)], 5)));
    grid.setCell(r, 1, QString::fromStdString(formatresult(p.py[static_cast<std::size_t>(r)], 5)));
  }
}

void columnsplot(grcontextP grc, const Periodogram& p)
{
  constexpr TAlphaColor blue = 0xFF0000FFu, red = 0xFFFF0000u;
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Frequency");
  grc->ylabeltext = QStringLiteral("Power");
  grsetscale(grc);
  graddpolyline(grc, p.px, p.py, 2, blue, TStrokeDash::Solid, false);
  grautoscale(grc, false, true);
  // Twice the mean Nyquist frequency was computed; the graph shows about half of it.
  grc->xscaleend *= 0.5;
  graddline(grc, 0, p.sig001, grc->xscaleend, p.sig001, 1, red, TStrokeDash::Dash, -1);
  graddline(grc, 0, p.sig005, grc->xscaleend, p.sig005, 1, red, TStrokeDash::Dash, -1);
  grc->xscalestart = 0;
  grsetscale(grc);
}

} // namespace spectral
