#include "analyses/spectral/wavelet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/grcontour.h"
#include "graphics/grdrawers.h"
#include "graphics/grmatrix.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/fft.h"
#include "numerics/largematrix.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "numerics/twosampletests.h"
#include "workbench/cellgrid.h"

namespace wavelet {

namespace {
constexpr double pi = std::numbers::pi;
std::size_t at(int i) { return static_cast<std::size_t>(i); }
QString gen(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }
} // namespace

double factoril(int n)
{
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

void wave_function(int nk, double dt, int mother, double param, double scale1, const TarrayD& kwave,
                   double& period1, double& coi1, TarrayD& daughter)
{
  const double norm = std::sqrt(2 * pi * scale1 / dt);
  std::fill(daughter.begin(), daughter.begin() + 2 * static_cast<std::ptrdiff_t>(nk), 0.0);
  double fourier = 1;
  int filled = nk / 2 + 1;
  if (mother == morlet) {
    const double k0 = param, c = norm * std::pow(pi, -0.25);
    for (int k = 1; k <= filled; ++k) {
      const double d = scale1 * kwave[at(k)] - k0;
      daughter[at(2 * k - 2)] = c * std::exp(-d * d / 2);
    }
    fourier = 4 * pi / (k0 + std::sqrt(2 + k0 * k0));
    coi1 = fourier / std::sqrt(2.0);
  } else if (mother == paul) {
    const int m = static_cast<int>(param);
    const double c = norm * std::pow(2.0, m) / std::sqrt(m * factoril(2 * m - 1));
    for (int k = 1; k <= filled; ++k) {
      const double sw = scale1 * kwave[at(k)];
      daughter[at(2 * k - 2)] = c * std::pow(sw, m) * std::exp(-sw);
    }
    fourier = 4 * pi / (2 * m + 1);
    coi1 = fourier * std::sqrt(2.0);
  } else {
    const int m = static_cast<int>(param);
    filled = nk;
    const double c = norm * std::sqrt(1 / std::exp(lngamma9(m + 0.5)));
    for (int k = 1; k <= filled; ++k) {
      const double sw = scale1 * kwave[at(k)];
      daughter[at(2 * k - 2)] = c * std::pow(sw, m) * std::exp(-sw * sw / 2);
    }
    fourier = 2 * pi * std::sqrt(2.0 / (2 * m + 1));
    coi1 = fourier / std::sqrt(2.0);
  }
  period1 = scale1 * fourier;
}

bool WAVELET(int n, const TarrayD& y, double dt, int mother, double param, double s0, double dj, int jtot,
             int npad, TarrayDD& wavere, TarrayDD& waveim, TarrayD& scale, TarrayD& period, TarrayD& coi,
             const std::function<bool(double)>& keepgoing)
{
  // Each scale fills a column of every row: the rows are made first, asking meanwhile.
  const auto going = [&keepgoing] { return !keepgoing || keepgoing(0); };
  if (!newmatrix(wavere, n, jtot, going) || !newmatrix(waveim, n, jtot, going)) return false;
  scale = newvector(jtot);
  period = newvector(jtot);
  coi = newvector(n);
  if (n < 1 || npad < n) return true;
  // Work storage from the padded length, not a fixed capacity.
  TarrayD series(2 * at(npad), 0.0), daughter(2 * at(npad), 0.0), kwave = newvector(npad);
  // The mean as meanof takes it: a running sum of values far from zero rounds away their spread.
  const double mean = meanof(y.data() + 1, n);
  for (int k = 1; k <= n; ++k) series[at(2 * k - 2)] = y[at(k)] - mean;
  fftcomplex(series.data(), npad, true);
  for (int k = 2; k <= npad / 2 + 1; ++k) kwave[at(k)] = 2 * pi * (k - 1) / (npad * dt);
  for (int k = npad / 2 + 2; k <= npad; ++k) kwave[at(k)] = -kwave[at(npad - k + 2)];
  double coi1 = 0;
  for (int j = 1; j <= jtot; ++j) {
    scale[at(j)] = s0 * std::pow(2.0, (j - 1) * dj);
    wave_function(npad, dt, mother, param, scale[at(j)], kwave, period[at(j)], coi1, daughter);
    for (int k = 0; k < npad; ++k) {
      const double d = daughter[at(2 * k)];
      daughter[at(2 * k)] = series[at(2 * k)] * d;
      daughter[at(2 * k + 1)] = series[at(2 * k + 1)] * d;
    }
    fftcomplex(daughter.data(), npad, false);
    for (int t = 1; t <= n; ++t) {
      wavere[at(t)][at(j)] = 2 * daughter[at(2 * t - 2)];
      waveim[at(t)][at(j)] = 2 * daughter[at(2 * t - 1)];
    }
    if (keepgoing && !keepgoing(static_cast<double>(j) / jtot)) return false;
  }
  for (int t = 1; t <= (n + 1) / 2; ++t) {
    coi[at(t)] = coi1 * dt * (t - 1);
    coi[at(n - t + 1)] = coi[at(t)];
  }
  coi[1] = 0.00001;
  coi[at(n)] = 0.00001;
  return true;
}

bool WAVE_SIGNIF(int n, const TarrayD& y, double dt, int mother, double /*param*/, int jtot, const TarrayD& period,
                 double lag1, double siglvl, TarrayD& dof, TarrayD& fft_theor, TarrayD& signif, double& ymean,
                 double& variance)
{
  dof = newvector(jtot);
  fft_theor = newvector(jtot);
  signif = newvector(jtot);
  const double dofmin = mother == dog ? 1 : 2;
  ymean = 0;
  for (int t = 1; t <= n; ++t) ymean += y[at(t)];
  ymean /= n;
  variance = 0;
  for (int t = 1; t <= n; ++t) variance += (y[at(t)] - ymean) * (y[at(t)] - ymean);
  variance /= n;
  int err = 0;
  const double chi = GETCHI2(dofmin, siglvl, err);
  for (int j = 1; j <= jtot; ++j) {
    fft_theor[at(j)] =
        variance * (1 - lag1 * lag1) / (1 - 2 * lag1 * std::cos(2 * pi * dt / period[at(j)]) + lag1 * lag1);
    dof[at(j)] = dofmin;
    signif[at(j)] = fft_theor[at(j)] * chi / dofmin;
  }
  return err == 0;
}

int scalecount(int n) { return static_cast<int>(std::log(n / 2.0) / std::log(2.0) / 0.0625) - 16; }

int paddedlength(int n)
{
  // The largest power of two not above n; the work storage follows it, so there is no cap.
  int e = 1;
  while (e <= n / 2) e *= 2;
  return 4 * e;
}

bool prepare(std::vector<double>& values, TarrayD& vec, QString& error)
{
  const int n = static_cast<int>(values.size());
  if (n < 32) {
    error = QStringLiteral("At least 32 values must be given");
    return false;
  }
  vec = newvector(n);
  std::copy(values.begin(), values.end(), vec.begin() + 1);
  interpolatemissing(vec);
  if (ismissing(vec[1])) {
    error = QStringLiteral("No valid data in column");
    return false;
  }
  return detrendposition(vec, error);
}

bool detrendposition(TarrayD& vec, QString& error)
{
  const int n = highindex(vec);
  double scale = 0, rest = 0;
  for (int i = 1; i <= n; ++i) scale = std::max(scale, std::fabs(vec[at(i)]));
  TarrayD x = newvector(n);
  for (int i = 1; i <= n; ++i) x[at(i)] = i;
  residualsxy(x, vec, n);
  for (int i = 1; i <= n; ++i) rest = std::max(rest, std::fabs(vec[at(i)]));
  if (rest == 0 || !(rest > 1e-10 * scale)) {
    error = QStringLiteral("The series is a straight line (no variation after detrending)");
    return false;
  }
  return true;
}

bool compute(const TarrayD& vec, const Options& o, Result& r, const std::function<bool(double)>& keepgoing)
{
  static constexpr int mothers[] = {morlet, paul, dog, dog};
  static constexpr double params[] = {6, 4, 2, 6};
  const int b = std::clamp(o.basis, 0, 3);
  const int n = highindex(vec);
  r.npoints = n;
  r.nscale = scalecount(n);
  r.npad = paddedlength(n);
  r.power = o.power;
  TarrayDD re, im;
  if (!WAVELET(n, vec, 1, mothers[b], params[b], 2, 0.0625, r.nscale, r.npad, re, im, r.scale, r.period, r.coi,
               keepgoing))
    return false;
  TarrayD dof, theor;
  double ymean = 0, variance = 0;
  WAVE_SIGNIF(n, vec, 1, mothers[b], params[b], r.nscale, r.period, o.lag, 0.05, dof, theor, r.signif, ymean,
              variance);
  for (double& s : r.signif) s *= waveletpowerfactor;
  // The powers of a long series are hundreds of megabytes: made and filled between stop checks.
  const auto going = [&keepgoing] { return !keepgoing || keepgoing(1); };
  if (!newmatrix(r.allsig, r.nscale, n, going)) return false;
  r.all.assign(at(n) + 1, TarrayD());
  r.all[0] = newvector(r.nscale);
  for (int t = 1; t <= n; ++t) {
    if (t % 256 == 0 && !going()) return false;
    TarrayD& row = r.all[at(t)];
    row = newvector(r.nscale);
    const TarrayD &a = re[at(t)], &c = im[at(t)];
    for (int i = 1; i <= r.nscale; ++i) {
      const double p = a[at(i)] * a[at(i)] + c[at(i)] * c[at(i)];
      row[at(r.nscale - i + 1)] = o.power ? p : a[at(i)];
      r.allsig[at(i)][at(t)] = p / r.signif[at(i)];
    }
    // The transform is no longer needed once copied; long series hold several such matrices.
    TarrayD().swap(re[at(t)]);
    TarrayD().swap(im[at(t)]);
  }
  return true;
}

bool columnsplot(grcontextP grc, const Result& r, double interval, bool linear, bool coi, bool sig,
                 const std::function<bool(double)>& keepgoing)
{
  const auto going = [&keepgoing](int t) { return !keepgoing || t % 1024 != 0 || keepgoing(0); };
  const int n = r.npoints, ns = r.nscale;
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("i");
  grc->negativey = true;
  grc->linearizey = linear;
  grc->ylabeltext = linear ? QStringLiteral("Scale") : QStringLiteral("log2 scale");
  const double s1 = -std::log2(r.scale[at(ns)] * interval), s2 = -std::log2(r.scale[1] * interval);
  const double T = n * interval;
  TarrayDD G = newmatrix(ns, n);
  double lo = 0, hi = 0;
  bool first = true;
  // Times outer: each row of all is read once, and the writes go to ns rows side by side.
  for (int t = 1; t <= n; ++t) {
    if (!going(t)) return false;
    for (int i = 1; i <= ns; ++i) {
      double v = r.all[at(t)][at(ns - i + 1)];
      // A power of zero goes to the floor of the scale below, not to a fixed small power that
      // the powers of data of a small scale lie below.
      if (r.power) v = v <= 0 ? -std::numeric_limits<double>::infinity() : std::log2(v);
      G[at(i)][at(t)] = v;
      if (first || v > hi) hi = v;
      if (first || v < lo) lo = v;
      first = false;
    }
  }
  if (keepgoing && !keepgoing(0)) return false;
  if (r.power) {
    // Without any power every cell takes the one value a zero power had.
    const bool none = !std::isfinite(hi);
    if (none) hi = lo = std::log2(1e-20);
    const double floor = none ? hi : hi - 13;
    lo = std::max(lo, floor);
    for (int i = 1; i <= ns; ++i)
      for (int t = 1; t <= n; ++t) G[at(i)][at(t)] = std::max(G[at(i)][at(t)], floor);
  }
  if (sig && r.power) {
    // A long series has far more times than the graph has pixels: the contour is traced on
    // every step-th time, which keeps it to seconds at 100,000 values.
    const int step = (n + 4095) / 4096;
    const TarrayDD* level = &r.allsig;
    TarrayDD thin;
    if (step > 1) {
      const int m = (n + step - 1) / step;
      thin = newmatrix(ns, m);
      for (int i = 1; i <= ns; ++i)
        for (int c = 1; c <= m; ++c) thin[at(i)][at(c)] = r.allsig[at(i)][at(1 + (c - 1) * step)];
      level = &thin;
    }
    const TarrayD none;
    grcontourplot(grc, *level, 0, s1, T, s2, false, none, none, 1, 0, 2,
                  grc->colorscheme == 0 ? 0xFF000000u : 0xFF0000FFu);
  }
  graddmatrix(grc, G, 0, s1, T, s2, 0, grmatrixnoclip, true);
  if (coi) {
    // The cone is in samples (a period); the axis is in scale units, so divide by the period
    // per scale of the mother.
    const double perscale = r.period[1] / r.scale[1];
    TarrayD x = newvector(n), y = newvector(n);
    for (int t = 1; t <= n; ++t) {
      x[at(t)] = t * interval;
      y[at(t)] = -std::log2(r.coi[at(t)] / perscale * interval);
    }
    graddpolyline(grc, x, y, 0, 0xFF000000u, TStrokeDash::Solid, false);
  }
  grc->colorscale = true;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
  grc->xscalestart = 0;
  grc->xscaleend = T;
  grc->yscalestart = s1;
  grc->yscaleend = s2;
  grsetscale(grc);
  return !keepgoing || keepgoing(0);
}

int scaleindex(const Result& r, int track)
{
  const int k = static_cast<int>(static_cast<long long>(r.nscale) * track / 100);
  return std::clamp(k, 1, std::max(r.nscale, 1));
}

int columnsplot2(grcontextP grc, const Result& r, double interval, int track, bool filtcoi)
{
  const int n = r.npoints, k = scaleindex(r, track);
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("i");
  TarrayD x = newvector(n), y = newvector(n);
  for (int t = 1; t <= n; ++t) {
    x[at(t)] = (t - 1) * interval;
    y[at(t)] = r.all[at(t)][at(r.nscale - k + 1)];
  }
  graddpolyline(grc, x, y, 1, 0xFF000000u, TStrokeDash::Solid, false);
  grautoscale(grc, false, true);
  if (filtcoi) {
    // Compare like with like: the cone in samples is a period, the chosen scale is not.
    const double period = r.period[at(k)];
    int tl = 0, tr = 0;
    for (int t = 1; t <= n && tl == 0; ++t)
      if (period <= r.coi[at(t)]) tl = t;
    for (int t = n; t >= 1 && tr == 0; --t)
      if (period <= r.coi[at(t)]) tr = t;
    // No time inside the cone: no lines rather than lines at the edges of the graph. The lines
    // stand at the curve's own time of those samples, (t - 1)·interval.
    if (tl > 0) {
      const double xl = (tl - 1) * interval, xr = (tr - 1) * interval;
      graddline(grc, xl, grc->yscalestart, xl, grc->yscaleend, 1, 0xFF808080u, TStrokeDash::Solid, -1);
      graddline(grc, xr, grc->yscalestart, xr, grc->yscaleend, 1, 0xFF808080u, TStrokeDash::Solid, -1);
    }
  }
  grsetscale(grc);
  return k;
}

bool fillgrid(CellGrid& grid, const Result& r, double interval, bool linear, const std::function<bool(double)>& keepgoing)
{
  const auto going = [&keepgoing](int t) { return !keepgoing || t % 1024 != 0 || keepgoing(0); };
  const int n = r.npoints, ns = r.nscale, c = r.power ? 2 : 1;
  CellGridUpdate update(grid);
  grid.setSize(0, 0);
  grid.setSize(ns + 1, n + c);
  grid.setCell(0, 0, linear ? QStringLiteral("Scale") : QStringLiteral("log2 scale"));
  if (r.power) grid.setCell(0, 1, QStringLiteral("p=0.05 level"));
  for (int i = 1; i <= ns; ++i) {
    const double s = r.scale[at(i)] * interval;
    grid.setCell(i, 0, gen(linear ? s : std::log2(s), 6));
    if (r.power) grid.setCell(i, 1, gen(r.signif[at(i)], 6));
  }
  for (int t = 1; t <= n; ++t) {
    if (!going(t)) return false;
    grid.setCell(0, t + c - 1, gen(t * interval, 15));
  }
  // The coefficients as one number block: a long series has millions of them.
  std::vector<double> values(at(ns) * at(n));
  for (int t = 1; t <= n; ++t) {
    if (!going(t)) return false;
    for (int i = 1; i <= ns; ++i) values[at(i - 1) * at(n) + at(t - 1)] = r.all[at(t)][at(ns - i + 1)];
  }
  grid.setNumbers(1, c, ns, n, std::move(values), 5);
  return true;
}

} // namespace wavelet
