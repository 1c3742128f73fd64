#include "analyses/spectral/pointspectrum.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <mutex>
#include <vector>

#include "graphics/grseries.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace pointspectrum {

namespace {
std::size_t at(long long i) { return static_cast<std::size_t>(i); }
constexpr double twopi = 2 * std::numbers::pi;

// Simulated series whose statistics are computed together: up to 50, fewer for long series so
// that a batch takes about a tenth of a second and the run can stop between batches. A divisor
// of monteN; the draws keep their order whatever the batch.
int batchfor(int N)
{
  const double cells = static_cast<double>(specN) * N;
  for (int b : {50, 40, 25, 20, 10, 8, 5, 4, 2})
    if (b * cells <= 1e7) return b;
  return 1;
}

// sin and cos of 2 pi f for f in [0, 1], to about 1e-15: the turn is cut into quarters and the
// rest (at most an eighth of a turn) goes through Taylor series. Several times faster than
// std::sin and std::cos, which the half a billion phases of the simulations need.
inline void sincosturn(double f, double& s, double& c)
{
  const double q = std::nearbyint(4 * f);
  const double y = 2 * std::numbers::pi * (f - 0.25 * q);
  const double y2 = y * y;
  const double sy =
    y * (1 + y2 * (-1.0 / 6 + y2 * (1.0 / 120 + y2 * (-1.0 / 5040 + y2 * (1.0 / 362880 + y2 * (-1.0 / 39916800 + y2 * (1.0 / 6227020800.0)))))));
  const double cy =
    1 + y2 * (-0.5 + y2 * (1.0 / 24 + y2 * (-1.0 / 720 + y2 * (1.0 / 40320 + y2 * (-1.0 / 3628800 + y2 * (1.0 / 479001600.0 + y2 * (-1.0 / 87178291200.0)))))));
  switch (static_cast<int>(q) & 3) {
  case 0: s = sy; c = cy; break;
  case 1: s = cy; c = -sy; break;
  case 2: s = -sy; c = -cy; break;
  default: s = -cy; c = sy; break;
  }
}
} // namespace

QString readtimes(const Tcolumns& columns, TarrayD& vec)
{
  const auto& list = columns.columnlist;
  if (list.empty()) return QStringLiteral("No data selected");
  if (list.size() > 1) return QStringLiteral("One column of event times must be selected");
  const Tcolumn& c = *list[0];
  TarrayD v = newvector(0);
  for (int i = 1; i <= highindex(c.vec); ++i)
    if (!ismissing(c.vec[at(i)])) v.push_back(c.vec[at(i)]);
  const int n = highindex(v);
  if (n < 4) return QStringLiteral("At least 4 event times required");
  sortvector(n, v);
  // No span, no trial period: every period would be 0 and every phase 0/0.
  if (!(v[at(n)] - v[1] > 0)) return QStringLiteral("The event times must not all be equal");
  vec = std::move(v);
  return {};
}

double statistic(const double* s, int n, double T, double P, bool wrap, double origin, double* phase)
{
  // Whole periods and the phase of the rest, judged to the rounding of the times: a span that is
  // a whole number of periods (and the last event at its end) must not fall on either side of the
  // boundary by the rounding of a scale or an origin.
  const double turns = T / P, tol = 64 * std::numeric_limits<double>::epsilon() * (turns + 1);
  double h = std::nearbyint(turns);
  if (std::fabs(turns - h) > tol) h = std::trunc(turns);
  const double L = std::max((T - h * P) * twopi / P, 0.0);
  const double wl = wrap ? h / (h + 1) : 1.0;
  double S = 0, C = 0, W = 0;
  for (int k = 0; k < n; ++k) {
    double x = s[k] * twopi / P;
    x -= std::trunc(x / twopi) * twopi;
    const double w = x < L - tol * twopi ? wl : 1.0;
    double sn, cs;
    sincosturn(x * (1 / twopi), sn, cs);
    S += w * sn;
    C += w * cs;
    W += w;
  }
  S /= W;
  C /= W;
  if (phase) *phase = P / twopi * std::atan2(S, C) + origin;
  return std::sqrt(S * S + C * C);
}

bool compute2(const TarrayD& vec, const Options& o, Result& r, const std::function<bool(int)>& progress)
{
  const int N = highindex(vec);
  const double T = vec[at(N)] - vec[1], m = T / (N - 1);
  Result out;
  out.options = o;
  out.N = N;
  out.periodvec = newvector(specN);
  out.Rvec = newvector(specN);
  out.sigvec = newvector(specN);
  out.phasevec = newvector(specN);
  std::vector<double> s(at(N));
  for (int k = 0; k < N; ++k) s[at(k)] = vec[at(k) + 1] - vec[1];
  for (int i = 1; i <= specN; ++i) {
    const double P = m + i * (T / 3 - m) / specN;
    out.periodvec[at(i)] = P;
    out.Rvec[at(i)] = statistic(s.data(), N, T, P, o.wrap, vec[1], &out.phasevec[at(i)]);
  }

  // The draws stay in the library stream's order; only the statistics run in parallel.
  std::vector<double> sims(at(specN) * at(monteN));
  const int batch = batchfor(N);
  std::vector<double> series(at(batch) * at(N));
  // Asked after every series, as a batch on a loaded machine takes longer than a stop may wait:
  // by whichever thread ends one, one thread at a time (a thread finding another asking goes on),
  // with the series made so far. After a stop the threads leave the series not yet begun.
  std::mutex asking;
  std::atomic<int> made{0};
  std::atomic<bool> stop{false};
  for (int first = 0; first < monteN; first += batch) {
    for (int b = 0; b < batch; ++b) {
      double* t = series.data() + at(b) * at(N);
      if (o.shape <= 1) {
        for (int k = 0; k < N; ++k) t[k] = randomuniform() * T;
      } else {
        t[0] = 0;
        for (int k = 1; k < N; ++k) t[k] = t[k - 1] + randomgamma(o.shape);
        randomgamma(o.shape); // the draw after the last time, never used
        const double f = T / t[N - 1];
        for (int k = 0; k < N; ++k) t[k] *= f;
      }
    }
    parallelfor(batch, [&](int b) {
      if (stop.load(std::memory_order_relaxed)) return;
      const double* t = series.data() + at(b) * at(N);
      for (int i = 1; i <= specN; ++i)
        sims[at(i - 1) * at(monteN) + at(first + b)] = statistic(t, N, T, out.periodvec[at(i)], o.wrap);
      ++made;
      if (const std::unique_lock ask(asking, std::try_to_lock); progress && ask.owns_lock() && !stop)
        if (!progress(made.load())) stop = true;
    }, 20.0 * N * specN);
    if (stop || (progress && !progress(first + batch))) return false;
  }
  TarrayD row = newvector(monteN);
  for (int i = 1; i <= specN; ++i) {
    if (progress && i % 50 == 0 && !progress(monteN)) return false;
    std::copy(sims.begin() + static_cast<std::ptrdiff_t>(at(i - 1) * at(monteN)),
              sims.begin() + static_cast<std::ptrdiff_t>(at(i) * at(monteN)), row.begin() + 1);
    sortvector(monteN, row);
    out.sigvec[at(i)] = row[950];
  }
  r = std::move(out);
  return true;
}

void columnsplot(grcontextP grc, const Result& r, const Curves& c)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Period");
  grc->ylabeltext = c.phases ? QStringLiteral("Phase") : QStringLiteral("R");
  grsetscale(grc);
  if (c.phases) {
    graddpolyline(grc, r.periodvec, r.phasevec, 2, 0xFF008000u, TStrokeDash::Solid, false);
  } else {
    graddpolyline(grc, r.periodvec, r.Rvec, 2, 0xFF0000FFu, TStrokeDash::Solid, false);
    if (c.sig) graddpolyline(grc, r.periodvec, r.sigvec, 2, 0xFFFF0000u, TStrokeDash::Solid, false);
  }
  grautoscale(grc, false, true);
  grc->xscalestart = 0;
  grsetscale(grc);
}

void filltable(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.setSize(0, 0);
  grid.setSize(specN + 1, 4);
  const char* heads[] = {"Period", "R", "95% level", "Phase"};
  for (int c = 0; c < 4; ++c) grid.setCell(0, c, QString::fromLatin1(heads[c]));
  const TarrayD* cols[] = {&r.periodvec, &r.Rvec, &r.sigvec, &r.phasevec};
  std::vector<double> values(at(specN) * 4);
  for (int i = 0; i < specN; ++i)
    for (int c = 0; c < 4; ++c) values[at(i) * 4 + at(c)] = (*cols[c])[at(i) + 1];
  grid.setNumbers(1, 0, specN, 4, std::move(values), 6);
}

} // namespace pointspectrum
