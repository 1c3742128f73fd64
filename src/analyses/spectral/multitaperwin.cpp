/*
 * Computes a tapered periodogram, its running mean and a multitaper spectrum of one series, and
 * puts them in a graph and a table. prepare() turns plain values into a detrended vector that
 * starts at index 1, compute() makes a Result from it, and columnsplot() and filltable() only read
 * that Result. The vectors of a Result run from index 1 to nf + 1 and share the frequencies in
 * freqvec. The library routines receive the stop callback, and a stopped or failed run leaves the
 * caller's Result unchanged.
 */
#include "analyses/spectral/multitaperwin.h"

#include "analyses/spectral/wavelet.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/fft.h"
#include "numerics/hooks.h"
#include "numerics/multitaper.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace multitaperwin {

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }
// F(2, 2k - 2) critical values, k = 2..8.
constexpr double f95[] = {19.0, 6.94, 5.14, 4.46, 4.1, 3.89, 3.74};
constexpr double f99[] = {99.0, 18.0, 10.92, 8.65, 7.56, 6.93, 6.51};
} // namespace

// The smallest power of two not below inum, but at least 2: 100 gives 128, 128 stays 128 and 1
// gives 2.
int get_pow_2(int inum)
{
  int p = 2;
  while (p < inum) p *= 2;
  return p;
}

double remove_mean(double* x, int lx)
{
  // A single value is left as it is, and 0 is returned for its mean.
  if (lx < 2) return 0;
  // As meanof takes it: a running sum of values far from zero rounds away their spread.
  const double mean = meanof(x, lx);
  for (int i = 0; i < lx; ++i) x[i] -= mean;
  return mean;
}

// Weights rise from 0 to 1 at the start and fall again at the end. For n = 100 and percent = 0.05,
// l = 4: k = 0 gives 0, k = 4 gives 0.90, k = 5 to 94 give 1 and k = 99 gives 0. An index outside
// 0..n gives 0.
double get_cos_taper(int n, int k, double percent)
{
  if (k < 0 || k > n) return 0;
  const int l = static_cast<int>((n - 2) * percent);
  double w = 1;
  if (k <= l) w = (1 - std::cos(k * std::numbers::pi / (l + 1))) / 2;
  if (k >= n - l - 2) w = (1 - std::cos((n - k - 1) * std::numbers::pi / (l + 1))) / 2;
  return w;
}

// The tables begin at k = 2, so 5 tapers take index 3: 4.46 here and 8.65 for the 99% level. Other
// numbers are clamped to the ends of the table.
double p95level(int k) { return f95[std::clamp(k, 2, 8) - 2]; }
double p99level(int k) { return f99[std::clamp(k, 2, 8) - 2]; }

bool prepare(const std::vector<double>& values, TarrayD& vec, QString& error)
{
  const int n = static_cast<int>(values.size());
  if (n < 2) {
    error = QStringLiteral("More than one value must be given");
    return false;
  }
  vec = newvector(n);
  std::copy(values.begin(), values.end(), vec.begin() + 1);
  return wavelet::detrendposition(vec, error);
}

bool compute(const TarrayD& vec, int ntapers, Result& r, QString& error, const std::function<bool(double)>& keepgoing)
{
  // The tapers of a series of millions take most of the time, the eigenspectra the rest.
  bool stopped = false;
  // Makes a callback that reports a fixed share. Once keepgoing has said stop, stopped stays true
  // and keepgoing is not asked again. The callback refers to locals of compute() and must not
  // outlive it.
  const auto stage = [&](double share) {
    return std::function<bool()>([&keepgoing, &stopped, share] {
      stopped = stopped || (keepgoing && !keepgoing(share));
      return !stopped;
    });
  };
  const int N = highindex(vec), k = ntapers;
  if (N < k) {
    error = QStringLiteral("At least %1 values must be given for %1 tapers").arg(k);
    return false;
  }
  Result out;
  out.ntapers = k;
  out.p95 = p95level(k);
  out.p99 = p99level(k);
  const double W = 3.0 / N;
  // The transform is at least twice as long as the series, the rest being zeros. For N = 100, klen
  // = 256 and nf = 128, which gives 129 frequencies from 0 to 0.5 in steps of 1/256.
  const int klen = 2 * get_pow_2(N), nf = klen / 2;
  out.klen = klen;
  out.nf = nf;
  std::vector<double> x(vec.begin() + 1, vec.end());
  remove_mean(x.data(), N);

  // The cosine-tapered periodogram and its running mean.
  TarrayD u(at(klen) + 1, 0.0);
  for (int j = 0; j < N; ++j) u[at(j) + 1] = get_cos_taper(N, j, 0.05) * x[at(j)];
  fftreal(u.data(), klen, 1);
  const double n2 = static_cast<double>(N) * N;
  TarrayD P(at(nf) + 1, 0.0);
  // The transform packs its output from index 1: u[1] is frequency 0, u[2] the highest frequency,
  // and pairs of real and imaginary parts follow from u[3]. The two ends therefore have one term
  // each.
  P[0] = u[1] * u[1] / n2;
  P[at(nf)] = u[2] * u[2] / n2;
  for (int i = 1; i < nf; ++i) P[at(i)] = (u[at(2 * i + 1)] * u[at(2 * i + 1)] + u[at(2 * i + 2)] * u[at(2 * i + 2)]) / n2;
  // Half the width of the running mean in bins: N = 100 gives W * klen = 7.68, cut to 7, and h =
  // 3, a mean of up to 7 bins.
  const int h = static_cast<int>(W * klen) / 2;

  out.freqvec = newvector(nf + 1);
  out.naive_spec2 = newvector(nf + 1);
  out.smoothspec = newvector(nf + 1);
  for (int i = 0; i <= nf; ++i) {
    double sum = 0;
    int cnt = 0;
    // Bins 0 and nf are left out of the means, and fewer bins are used near the ends. If none
    // remains, as at i = 0 with h = 0, the periodogram value itself is taken.
    for (int j = std::max(i - h, 1); j <= std::min(i + h, nf - 1); ++j) {
      sum += P[at(j)];
      ++cnt;
    }
    out.freqvec[at(i) + 1] = static_cast<double>(i) / klen;
    out.naive_spec2[at(i) + 1] = P[at(i)];
    out.smoothspec[at(i) + 1] = cnt > 0 ? sum / cnt : P[at(i)];
  }

  if (!stage(0.1)()) return false;
  TarrayD lambda = newvector(k), tapers(at(k) * at(N) + 1, 0.0), tapsum(at(k), 0.0);
  {
    // One message for the window to show, not the library's and then ours.
    MessageCollector collector;
    // A false result can mean a stop or a failure; stopped tells them apart, and only a failure
    // sets an error text.
    if (!dpsstapers(N, k, lambda, 3.0, tapers, tapsum, stage(0.1))) {
      if (stopped) return false;
      error = collector.messages().empty() ? QStringLiteral("The tapers could not be computed")
                                           : QString::fromStdString(collector.messages().front());
      return false;
    }
  }
  out.spec = newvector(nf + 1);
  out.dof = newvector(nf + 1);
  out.Fvalues = newvector(nf + 1);
  multitaperspectrum(x.data(), N, 2, k, 1, 1.0, out.spec, out.dof, out.Fvalues, lambda, tapers, tapsum, klen,
                     stage(0.8));
  // A stop during the spectrum is seen only through this flag, and it must be tested before the
  // unfinished vectors are moved to r.
  if (stopped) return false;
  r = std::move(out);
  return true;
}

void columnsplot(grcontextP grc, const Result& r, const Curves& c)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Frequency");
  // Power takes precedence in the label; the last text serves when F and degrees of freedom are
  // both on, and also when no curve is.
  if (c.multitaper || c.simple || c.smooth)
    grc->ylabeltext = QStringLiteral("Power");
  else if (c.F && !c.dof)
    grc->ylabeltext = QStringLiteral("F");
  else if (c.dof && !c.F)
    grc->ylabeltext = QStringLiteral("Degrees of freedom");
  else
    grc->ylabeltext = QStringLiteral("F and DOF");
  grsetscale(grc);
  const auto line = [&](const TarrayD& v, TAlphaColor color) {
    graddpolyline(grc, r.freqvec, v, 2, color, TStrokeDash::Solid, false);
  };
  if (c.multitaper) line(r.spec, 0xFF0000FFu);
  if (c.simple) line(r.naive_spec2, 0xFF008000u);
  if (c.smooth) line(r.smoothspec, 0xFF000000u);
  if (c.F) {
    line(r.Fvalues, 0xFF800000u);
    const double last = r.freqvec.back();
    graddline(grc, 0, r.p95, last, r.p95, 1, 0xFFFF0000u, TStrokeDash::Dash, -1);
    graddline(grc, 0, r.p99, last, r.p99, 1, 0xFFFF0000u, TStrokeDash::Dash, -1);
  }
  if (c.dof) line(r.dof, 0xFF808080u);
  // The start of the x axis is put back to 0 after the automatic scaling, and the scale is then
  // set again with it.
  grautoscale(grc, false, true);
  grc->xscalestart = 0;
  grsetscale(grc);
}

void filltable(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  const int rows = r.nf + 1;
  grid.setSize(0, 0);
  grid.setSize(rows + 1, 6);
  const char* heads[] = {"Frequency", "Multitaper", "F values", "DOF", "Periodogram", "Smoothed"};
  for (int c = 0; c < 6; ++c) grid.setCell(0, c, QString::fromLatin1(heads[c]));
  // The columns must keep the order of the headings above.
  const TarrayD* cols[] = {&r.freqvec, &r.spec, &r.Fvalues, &r.dof, &r.naive_spec2, &r.smoothspec};
  // One block, row after row: i = 2 and c = 1 fill element 13 with r.spec[3]. The shift by one is
  // needed because the vectors start at 1, and the headings take row 0 of the grid.
  std::vector<double> values(at(rows) * 6);
  for (int i = 0; i < rows; ++i)
    for (int c = 0; c < 6; ++c) values[at(i) * 6 + at(c)] = (*cols[c])[at(i) + 1];
  grid.setNumbers(1, 0, rows, 6, std::move(values), 5);
}

} // namespace multitaperwin
