#include "analyses/regression/linmod.h"

#include "analyses/shared/pairspans.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grhistogram.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "numerics/twosampletests.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"
#include "workbench/reportmarkup.h"

namespace linmod {

namespace {

constexpr TAlphaColor red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;
constexpr int kPermutations = 9999;
constexpr int kReplicates = 1999;
constexpr int kAttempts = 9998;

// A library message: shown at once on the UI thread, with the results of a background task.
void error(const char* text) { librarymessage(text); }

double sq(double v) { return v * v; }

// A quantity that is zero up to rounding against the scale it was computed from.
bool negligible(double value, double scale) { return std::abs(value) <= 1e-12 * std::abs(scale); }

template <class V>
void fillall(V& v, int size, typename V::value_type value)
{
  v.assign(static_cast<std::size_t>(size) + 1, value);
}

} // namespace

QString num(double x)
{
  return resulttext(x, 5);
}

void Results::allocate(int count)
{
  numreg = count;
  for (TarrayD* v : {&bvec, &avec, &sigbvec, &sigavec, &atvec, &apvec, &blovec, &bhivec, &alovec, &ahivec, &rvec,
                     &tvec, &pvec, &ppermutvec, &minxvec, &maxxvec, &meanxvec, &meanyvec, &sxvec, &s2vec, &sxxvec,
                     &rhovec, &SEEvec, &durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
    fillall(*v, count, 0.0);
  fillall(n1vec, count, 0);
  ok.assign(static_cast<std::size_t>(count) + 1, 0);
}

void Results::clearpair(int k)
{
  for (TarrayD* v : {&bvec, &avec, &sigbvec, &sigavec, &atvec, &apvec, &blovec, &bhivec, &alovec, &ahivec, &rvec,
                     &tvec, &pvec, &ppermutvec, &minxvec, &maxxvec, &meanxvec, &meanyvec, &sxvec, &s2vec, &sxxvec,
                     &rhovec, &SEEvec, &durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
    (*v)[k] = MISSING_VALUE;
  ok[k] = 0;
}

void Moments::allocate(int count)
{
  for (TarrayD* v : {&fx, &fy, &ssx, &ssy, &spxy}) fillall(*v, count, 0.0);
  fillall(n, count, 0);
}

int numregressions(const Tcolumns& columns)
{
  const int nc = columns.numcolumns;
  if (nc == 0) {
    error("No data selected");
    return 0;
  }
  if (!numericcolumns(columns)) return 0;
  if (nc == 1) return 1;
  if (nc % 2 != 0) {
    error("Need either one or an even number of columns");
    return 0;
  }
  for (int k = 1; k <= nc / 2; ++k)
    if (columns.columnlist[2 * k - 2]->nall != columns.columnlist[2 * k - 1]->nall) {
      librarymessage(unequalspans(QStringLiteral("x-y columns must have equal numbers of values"),
                                  *columns.columnlist[2 * k - 2], *columns.columnlist[2 * k - 1])
                         .toStdString());
      return 0;
    }
  return nc / 2;
}

void gatherpair(const Tcolumns& columns, int k, TarrayD& x, TarrayD& y, int& n)
{
  n = 0;
  x = newvector(0);
  y = newvector(0);
  if (columns.numcolumns == 1) {
    const Tcolumn& c = *columns.columnlist[0];
    for (int i = 1; i <= c.nall; ++i)
      if (!ismissing(c.vec[i])) {
        x.push_back(i);
        y.push_back(c.vec[i]);
        ++n;
      }
    return;
  }
  Trowpairs p = rowpairs(*columns.columnlist[2 * k - 2], *columns.columnlist[2 * k - 1]);
  n = p.n();
  x = std::move(p.x);
  y = std::move(p.y);
}

bool oneregress(const TarrayD& xin, const TarrayD& yin, int n, int k, const Options& o, Results& r, Moments& m,
                const Keepgoing& keepgoing)
{
  int err = 0;
  r.clearpair(k);
  TarrayD x(xin.begin(), xin.begin() + n + 1), y(yin.begin(), yin.begin() + n + 1);
  if (o.loglog) {
    for (int i = 1; i <= n; ++i)
      if (x[i] <= 0 || y[i] <= 0) {
        error("Cannot logplot zero or negative values");
        return false;
      }
    for (int i = 1; i <= n; ++i) {
      x[i] = std::log10(x[i]);
      y[i] = std::log10(y[i]);
    }
  }
  // The regression runs on x and y times powers of two that bring each near 1: r, t, p and the
  // tests do not depend on the scale, and the squares and products of data beyond about 1e154 or
  // below 1e-154 neither overflow nor vanish. What has units goes back to them at the end (a
  // quantity beyond the range of numbers then reads not computable).
  double bx = 0, by = 0;
  for (int i = 1; i <= n; ++i) {
    bx = std::max(bx, std::fabs(x[i]));
    by = std::max(by, std::fabs(y[i]));
  }
  // The major axis depends on the units of x and y together: both take one power of two there.
  const auto unitof = [](double big) { return big > 0 && std::isfinite(big) ? binaryscale(big) : 1.0; };
  const bool together = o.method == Method::MA;
  const double fx = unitof(together ? std::max(bx, by) : bx), fy = together ? fx : unitof(by);
  for (int i = 1; i <= n; ++i) {
    x[i] *= fx;
    y[i] *= fy;
  }
  // Back to the units x^px y^py.
  const auto units = [fx, fy](double v, int px, int py) {
    if (ismissing(v)) return v;
    double u = v;
    for (int i = 0; i < px; ++i) u /= fx;
    for (int i = 0; i < py; ++i) u /= fy;
    for (int i = 0; i > px; --i) u *= fx;
    if (!std::isfinite(u) || (u == 0 && v != 0)) return std::numeric_limits<double>::quiet_NaN();
    return u;
  };
  const bool zero = o.zero;
  double minx = std::numeric_limits<double>::infinity(), maxx = -std::numeric_limits<double>::infinity();
  // Sums about 0, for the fits through the origin.
  double Sxx = 0, Syy = 0, Sxy = 0;
  for (int i = 1; i <= n; ++i) {
    minx = std::min(minx, x[i]);
    maxx = std::max(maxx, x[i]);
    Sxx += x[i] * x[i];
    Syy += y[i] * y[i];
    Sxy += x[i] * y[i];
  }
  m.n[k] = n;
  const double meanx = meanknown(x), meany = meanknown(y);
  const double sx = stdevknown(x);
  const double s2x = zero ? Sxx / (n - 1) : sx * sx;
  // Spreads judged from the values brought near unit size: a deviation in the data's units may
  // vanish where the values still differ.
  if (!(spreadknown(x).scaledsd > 0)) {
    error("Zero variance on X");
    return false;
  }
  const double sy = stdevknown(y);
  const double s2y = zero ? Syy / (n - 1) : sy * sy;
  if (!(spreadknown(y).scaledsd > 0)) {
    error("Zero variance on Y");
    return false;
  }
  const double c = covarianceknown(x, y, n);

  const double rr = correlationknown(x, y, n);
  const double tr = rr * std::sqrt((n - 2) / ((1.000000000000001 - rr) * (rr + 1.000000000000001)));
  const double den = (n - 2) + tr * tr;
  const double pr = den == 0 ? 1.0 : incompletebeta((n - 2) / 2.0, 0.5, (n - 2) / den);

  double a = 0, b = 0, sa = 0, sb = 0, rho = MISSING_VALUE;
  switch (o.method) {
  case Method::OLS: {
    double chi2 = 0, q = 0;
    bool lerr = false;
    const TarrayD sig = newvector(n);
    linefit(x, y, n, sig, false, a, b, sa, sb, chi2, q, zero, lerr);
    if (lerr) err = 1;
    break;
  }
  case Method::RMA: {
    b = zero ? std::sqrt(Syy / Sxx) : sy / sx;
    if (rr < 0) b = -b;
    a = zero ? 0 : meany - b * meanx;
    sb = zero ? std::abs(b) * std::sqrt((1 - Sxy * Sxy / (Sxx * Syy)) / (n - 1))
              : std::abs(b) * std::sqrt((1 - rr * rr) / (n - 2));
    if (!zero) {
      TarrayD e = newvector(n);
      for (int i = 1; i <= n; ++i) e[i] = y[i] - b * x[i];
      const double se = stdevknown(e);
      sa = std::sqrt(se * se / n + meanx * meanx * sb * sb);
    }
    break;
  }
  case Method::MA: {
    const double d = zero ? (Syy - Sxx) / (n - 1) : sy * sy - sx * sx;
    const double w = zero ? Sxy / (n - 1) : c;
    if (negligible(w, std::sqrt(s2x * s2y))) {
      // Uncorrelated: the major axis is the x axis when x spreads more, else it is vertical or
      // undefined.
      if (d >= 0) {
        err = 1;
        break;
      }
      b = 0;
    } else {
      b = (d + std::sqrt(d * d + 4 * w * w)) / (2 * w);
    }
    a = zero ? 0 : meany - b * meanx;
    TarrayD e = newvector(n), f = newvector(n);
    for (int i = 1; i <= n; ++i) {
      e[i] = y[i] - b * x[i];
      f[i] = b * y[i] + x[i];
    }
    double Ve = 0, Vf = 0;
    if (zero) {
      for (int i = 1; i <= n; ++i) {
        Ve += e[i] * e[i];
        Vf += f[i] * f[i];
      }
      Ve /= n - 1;
      Vf /= n - 1;
    } else {
      Ve = sq(stdevknown(e));
      Vf = sq(stdevknown(f));
    }
    // The large-sample variance of the axis slope, (1 + b^2)^2 lambda1 lambda2 / ((n - 1)
    // (lambda1 - lambda2)^2), written with Vf/Ve + Ve/Vf - 2 = (Vf - Ve)^2 / (Vf Ve); with equal
    // eigenvalues the axis is undefined and so is its error.
    const int mm = zero ? 1 : 2;
    if (Ve == 0) {
      sb = 0;
    } else {
      const double spread = sq(Vf - Ve);
      sb = negligible(spread, 1e-4 * Vf * Ve) || spread == 0
               ? MISSING_VALUE
               : std::sqrt(sq(b * b + 1) / (n - mm) * (Vf * Ve / spread));
    }
    if (!zero)
      sa = ismissing(sb) ? MISSING_VALUE : std::sqrt(Ve / n + meanx * meanx * sb * sb);
    break;
  }
  case Method::Robust:
    if (fastlts(x, y, n, b, a, zero, false)) err = 1;
    break;
  case Method::Prais:
    praiswinsten(x, y, n, zero, a, b, sa, sb, rho, err);
    break;
  }

  // The bootstrap is the first half of the work, the permutation test the second.
  bool stopped = false;
  const auto ask = [&](double fraction) {
    if (!stopped && keepgoing && !keepgoing(fraction)) stopped = true;
    return !stopped;
  };
  double alo = MISSING_VALUE, ahi = MISSING_VALUE, blo = MISSING_VALUE, bhi = MISSING_VALUE;
  if (o.method != Method::Prais)
    bootstrap(x, y, n, o, a, b, alo, ahi, blo, bhi, [&](double fraction) { return ask(0.5 * fraction); });
  if (stopped || !ask(0.5)) return false;

  // The comparison of slopes takes sums of squares about the means, never sum x^2 - (sum x)^2 / n
  // of raw sums, which an offset of x fills.
  m.fx[k] = fx;
  m.fy[k] = fy;
  m.ssx[k] = (n - 1) * s2x;
  m.ssy[k] = (n - 1) * s2y;
  m.spxy[k] = zero ? Sxy : (n - 1) * c;

  if (err != 0) {
    error("Error in regression");
    return false;
  }

  double sse = 0;
  for (int i = 1; i <= n; ++i) sse += sq(y[i] - a - b * x[i]);
  r.s2vec[k] = units(sse / (zero ? n - 1 : n - 2), 0, 2);
  r.sxxvec[k] = zero ? units(Sxx, 2, 0) : MISSING_VALUE;
  r.sxvec[k] = units(sx, 1, 0);
  r.minxvec[k] = units(minx, 1, 0);
  r.maxxvec[k] = units(maxx, 1, 0);
  r.n1vec[k] = n;
  r.meanxvec[k] = units(meanx, 1, 0);
  r.meanyvec[k] = units(meany, 0, 1);
  r.rvec[k] = rr;
  r.tvec[k] = tr;
  r.pvec[k] = pr;
  r.rhovec[k] = rho;

  double tb = 0, pb = 0;
  if (ismissing(sb) || !std::isfinite(sb)) {
    tb = pb = MISSING_VALUE;
  } else if (sb > 0) {
    int df = zero ? n - 1 : n - 2;
    if (o.method == Method::Prais) --df;
    tb = std::abs(b) / sb;
    pb = incompletebeta(df / 2.0, 0.5, df / (df + tb * tb));
  }
  r.atvec[k] = tb;
  r.apvec[k] = pb;
  r.avec[k] = units(a, 0, 1);
  r.bvec[k] = units(b, -1, 1);
  r.sigavec[k] = units(sa, 0, 1);
  r.sigbvec[k] = units(sb, -1, 1);
  r.alovec[k] = units(alo, 0, 1);
  r.ahivec[k] = units(ahi, 0, 1);
  r.blovec[k] = units(blo, -1, 1);
  r.bhivec[k] = units(bhi, -1, 1);
  r.ok[k] = 1;
  residualstats(x, y, n, b, a, k, r);
  r.SEEvec[k] = units(r.SEEvec[k], 0, 1);

  // Permutation test of r: the covariance changes only through the sum of the products of the
  // deviations from the means (not through raw sums, whose difference of values far from zero
  // keeps only their rounding).
  if (n <= 2) {
    r.ppermutvec[k] = 1;
  } else {
    TarrayD dx = newvector(n), yp = newvector(n);
    double c0 = 0;
    for (int i = 1; i <= n; ++i) {
      dx[i] = x[i] - meanx;
      yp[i] = y[i] - meany;
      c0 += dx[i] * yp[i];
    }
    int count = 0;
    // As for the bootstrap: fewer permutations between two questions the more rows.
    const int every = std::clamp(262144 / n, 1, 256);
    for (int rep = 1; rep <= kPermutations; ++rep) {
      if (rep % every == 0 && !ask(0.5 + 0.5 * rep / kPermutations)) {
        r.clearpair(k);
        return false;
      }
      shuffle(yp, n, RandomStream::Library);
      double sxy = 0;
      for (int i = 1; i <= n; ++i) sxy += dx[i] * yp[i];
      if (sq(sxy) >= c0 * c0) ++count;
    }
    r.ppermutvec[k] = (count + 1) / static_cast<double>(kPermutations + 1);
  }
  return true;
}

bool bootstrap(const TarrayD& x, const TarrayD& y, int n, const Options& o, double obsa, double obsb, double& alo,
               double& ahi, double& blo, double& bhi, const Keepgoing& keepgoing)
{
  const auto stop = [&](int done) { return keepgoing && !keepgoing(static_cast<double>(done) / kReplicates); };
  if (stop(0)) return false;
  const bool zero = o.zero;
  TarrayD A = newvector(kReplicates), B = newvector(kReplicates);
  TarrayD xs = newvector(n), ys = newvector(n);
  const TarrayD sig = newvector(n);
  int i = 1;
  if (o.method == Method::Robust) {
    // Every refit is a whole FAST-LTS, so the refits of a block run side by side, each on a private
    // generator seeded from the platform's in order; the resamples come from the library stream in
    // the order of one refit after another, and a block never draws more attempts than could
    // still be needed.
    // A block is a fraction of a second's refits, so that a stop is heard between two; the draws
    // are in order whatever its size.
    const int threads = workerthreads();
    const int kBlock =
        std::clamp(static_cast<int>(4 * threads * parallelminimumwork / (3000.0 * n + 1)), std::min(threads, 64), 64);
    std::vector<TarrayD> bx(kBlock, newvector(n)), by(kBlock, newvector(n));
    std::vector<std::uint32_t> seeds(kBlock);
    std::vector<double> ba(kBlock), bb(kBlock);
    std::vector<char> bok(kBlock);
    for (int attempts = 0; i <= kReplicates && attempts < kAttempts;) {
      if (stop(i - 1)) return false;
      const int block = std::min({kBlock, kReplicates - i + 1, kAttempts - attempts});
      for (std::size_t b = 0; b < static_cast<std::size_t>(block); ++b) {
        for (int j = 1; j <= n; ++j) {
          const int mm = static_cast<int>(randomuniform() * n) + 1;
          bx[b][j] = x[mm];
          by[b][j] = y[mm];
        }
        seeds[b] = static_cast<std::uint32_t>(platformRandom() * 4294967296.0);
      }
      parallelfor(block, [&](int t) {
        const auto b = static_cast<std::size_t>(t);
        const PrivateLtsStream stream(seeds[b]);
        bok[b] = !fastlts(bx[b], by[b], n, bb[b], ba[b], zero, true);
      });
      for (std::size_t b = 0; b < static_cast<std::size_t>(block); ++b)
        if (bok[b]) {
          A[i] = ba[b];
          B[i] = bb[b];
          ++i;
        }
      attempts += block;
    }
  }
  // Asked every so many refits, fewer the more rows each resamples: a refit of tens of thousands
  // of rows takes a millisecond.
  const int every = std::clamp(65536 / std::max(n, 1), 1, 128);
  for (int attempts = 1; o.method != Method::Robust && i <= kReplicates && attempts <= kAttempts; ++attempts) {
    if (attempts % every == 0 && stop(i - 1)) return false;
    for (int j = 1; j <= n; ++j) {
      const int mm = static_cast<int>(randomuniform() * n) + 1;
      xs[j] = x[mm];
      ys[j] = y[mm];
    }
    double as = 0, bs = 0;
    bool ok = false;
    switch (o.method) {
    case Method::RMA:
    case Method::MA: {
      double mx = 0, my = 0;
      if (!zero) {
        mx = meanof(xs.data() + 1, n);
        my = meanof(ys.data() + 1, n);
      }
      double vx = 0, vy = 0, cxy = 0;
      for (int j = 1; j <= n; ++j) {
        vx += sq(xs[j] - mx);
        vy += sq(ys[j] - my);
        cxy += (xs[j] - mx) * (ys[j] - my);
      }
      vx /= n - 1;
      vy /= n - 1;
      cxy /= n - 1;
      if (o.method == Method::RMA) {
        if (vx != 0 && vy != 0) {
          bs = std::sqrt(vy / vx);
          if (covarianceknown(xs, ys, n) < 0) bs = -bs;
          ok = true;
        }
      } else if (vx != 0 && vy != 0 && cxy != 0) {
        bs = (vy - vx + std::sqrt(sq(vy - vx) + 4 * cxy * cxy)) / (2 * cxy);
        ok = true;
      }
      as = zero ? 0 : my - bs * mx;
      break;
    }
    case Method::OLS: {
      double sa = 0, sb = 0, chi2 = 0, q = 0;
      bool lerr = false;
      linefit(xs, ys, n, sig, false, as, bs, sa, sb, chi2, q, zero, lerr);
      ok = !lerr;
      break;
    }
    case Method::Robust:
    case Method::Prais:
      break;
    }
    if (ok) {
      A[i] = as;
      B[i] = bs;
      ++i;
    }
  }
  if (i <= kReplicates) {
    // Unfilled replicates would pose as estimates of 0: no limits rather than wrong ones.
    error("Bootstrapping failed");
    alo = ahi = blo = bhi = MISSING_VALUE;
    return false;
  }
  sortvector(kReplicates, A);
  sortvector(kReplicates, B);
  alo = 2 * obsa - A[1950];
  ahi = 2 * obsa - A[50];
  blo = 2 * obsb - B[1950];
  bhi = 2 * obsb - B[50];
  return true;
}

void praislinreg(const TarrayD& xvec, const TarrayD& yvec, int n, bool zero, double& beta0, double& beta1,
                 double& sig0, double& sig1, double& cov01, double rho, int& err)
{
  if (zero) {
    double Sxx = 0, Sxy = 0;
    for (int i = 1; i <= n; ++i) {
      Sxx += xvec[i] * xvec[i];
      Sxy += xvec[i] * yvec[i];
    }
    beta0 = 0;
    beta1 = Sxy / Sxx;
    sig0 = 0;
    cov01 = 0;
    // The error of the line through the origin of the transformed pairs, from its residuals.
    double sse = 0;
    for (int i = 1; i <= n; ++i) sse += sq(yvec[i] - beta1 * xvec[i]);
    sig1 = std::sqrt(sse / (n - 1) / Sxx);
    return;
  }
  const double z1 = std::sqrt(std::max(0.0, 1 - rho * rho)), zi = 1 - rho;
  auto z = [&](int i) { return i == 1 ? z1 : zi; };
  double s11 = 0, s12 = 0, s22 = 0, t1 = 0, t2 = 0;
  for (int i = 1; i <= n; ++i) {
    s11 += z(i) * z(i);
    s12 += z(i) * xvec[i];
    s22 += xvec[i] * xvec[i];
    t1 += z(i) * yvec[i];
    t2 += xvec[i] * yvec[i];
  }
  // The 2 x 2 inverse; a determinant that vanishes against its terms is singular.
  const double det = s11 * s22 - s12 * s12;
  if (det == 0 || negligible(det, s11 * s22)) {
    error("Matrix not invertible - regression failed");
    err = 1;
    return;
  }
  const double i11 = s22 / det, i22 = s11 / det, i12 = -s12 / det;
  beta0 = i11 * t1 + i12 * t2;
  beta1 = i12 * t1 + i22 * t2;
  double sse = 0;
  for (int i = 1; i <= n; ++i) sse += sq(yvec[i] - (beta0 * z(i) + beta1 * xvec[i]));
  sig0 = std::sqrt(i11 * sse / (n - 2));
  sig1 = std::sqrt(i22 * sse / (n - 2));
  cov01 = i12 * sse / (n - 2);
}

void praiswinsten(const TarrayD& x, const TarrayD& y, int n, bool zero, double& a, double& b, double& sa, double& sb,
                  double& rho, int& err)
{
  // With an intercept the line is fitted to x and y less their means, each times the power of two
  // that brings it near 1: the normal equations of values far from their spread (times in
  // seconds since 1970) keep little but rounding, and the residuals of a line whose intercept is
  // far from the data lose their digits. Slope, rho and their errors do not depend on the origins;
  // the intercept and its error go back to x = 0 at the end.
  double mx = 0, my = 0, gx = 1, gy = 1;
  TarrayD xw(x.begin(), x.begin() + n + 1), yw(y.begin(), y.begin() + n + 1);
  if (!zero) {
    mx = meanof(x.data() + 1, n);
    my = meanof(y.data() + 1, n);
    double bx = 0, by = 0;
    for (int i = 1; i <= n; ++i) {
      xw[i] -= mx;
      yw[i] -= my;
      bx = std::max(bx, std::fabs(xw[i]));
      by = std::max(by, std::fabs(yw[i]));
    }
    gx = bx > 0 && std::isfinite(bx) ? binaryscale(bx) : 1.0;
    gy = by > 0 && std::isfinite(by) ? binaryscale(by) : 1.0;
    for (int i = 1; i <= n; ++i) {
      xw[i] *= gx;
      yw[i] *= gy;
    }
  }
  const TarrayD sig = newvector(n);
  double chi2 = 0, q = 0, cov = 0;
  bool lerr = false;
  linefit(xw, yw, n, sig, false, a, b, sa, sb, chi2, q, zero, lerr);
  if (lerr) {
    err = 1;
    return;
  }
  rho = 0;
  double previous = 2147483647.0;
  TarrayD u = newvector(n), ut = newvector(n - 1), ut1 = newvector(n - 1), xs = newvector(n), ys = newvector(n);
  const TarrayD sig1 = newvector(n - 1);
  for (int passes = 0; std::abs(rho - previous) > 0.001 && passes < 10;) {
    ++passes;
    previous = rho;
    for (int i = 1; i <= n; ++i) u[i] = yw[i] - b * xw[i] - a;
    for (int t = 1; t <= n - 1; ++t) {
      ut[t] = u[t];
      ut1[t] = u[t + 1];
    }
    double ra = 0, rb = 0, rsa = 0, rsb = 0;
    bool rerr = false;
    linefit(ut, ut1, n - 1, sig1, false, ra, rb, rsa, rsb, chi2, q, true, rerr);
    if (!rerr && std::isfinite(rb)) rho = rb;
    const double s = std::sqrt(std::max(0.0, 1 - rho * rho));
    ys[1] = yw[1] * s;
    xs[1] = xw[1] * s;
    for (int i = 2; i <= n; ++i) {
      ys[i] = yw[i] - rho * yw[i - 1];
      xs[i] = xw[i] - rho * xw[i - 1];
    }
    praislinreg(xs, ys, n, zero, a, b, sa, sb, cov, rho, err);
  }
  if (zero) return;
  // Back to the units of x and y, then the intercept and its variance at x = 0:
  // var(a - b mx) = var(a) + mx^2 var(b) - 2 mx cov(a, b).
  b *= gx / gy;
  sb *= gx / gy;
  a /= gy;
  sa /= gy;
  cov *= gx / (gy * gy);
  const double at0 = a - b * mx;
  // Rounding may leave the variance a little below 0; without degrees of freedom it is no number
  // and stays none, as the slope's error does.
  const double va = sa * sa + mx * (mx * sb * sb - 2 * cov);
  sa = va < 0 ? 0.0 : std::sqrt(va);
  a = my + at0;
}

double GRADSOL(const TarrayD& A, int M, double C, int N)
{
  // Pan's series with the eigenvalues ascending; the observed value sits in A[0].
  const double d = A[0];
  TarrayD L(A.begin(), A.begin() + M + 1);
  L[0] = 0;
  std::sort(L.begin() + 1, L.end());
  int nu = 1;
  while (nu <= M && L[nu] < d) ++nu;
  if (nu > M) return C >= 0 ? 1.0 : 0.0;
  if (nu == 1 && C <= 0) return 0.0;
  int mu = nu - 1, H = M - mu, D, K, J1, J2, J3, J4;
  if (H > mu) {
    D = 2;
    H = mu;
    K = -1;
    J1 = 0;
    J2 = 2;
    J3 = 3;
    J4 = 1;
  } else {
    D = -2;
    mu = mu + 1;
    J1 = M - 2;
    J2 = M - 1;
    J3 = M + 1;
    J4 = M;
    K = 1;
  }
  const double pin = std::numbers::pi / (2.0 * N);
  double sum = (K + 1) / 2.0, sgn = static_cast<double>(K) / N;
  for (int L1 = H % 2; L1 >= 0; --L1) {
    for (int L2 = J2; D > 0 ? L2 <= mu : L2 >= mu; L2 += D) {
      const double top = L[J4], bottom = L2 == 0 ? d : L[L2];
      const double U = 0.5 * (top + bottom), V = 0.5 * (top - bottom);
      double s1 = 0;
      for (int i = 1; i <= 2 * N - 1; i += 2) {
        const double Y = U - V * std::cos(i * pin);
        double prod = 1;
        for (int j = 1; j <= J1; ++j) prod *= (Y - d) / (Y - L[j]);
        for (int j = J3; j <= M; ++j) prod *= (Y - d) / (Y - L[j]);
        s1 += std::sqrt(std::abs(prod));
      }
      sgn = -sgn;
      sum += sgn * s1;
      J1 += D;
      J3 += D;
      J4 += D;
    }
    if (D == 2)
      --J3;
    else
      ++J1;
    J2 = 0;
    mu = 0;
  }
  return sum;
}

void residualstats(const TarrayD& x, const TarrayD& y, int n, double slope, double intercept, int k, Results& r)
{
  TarrayD e = newvector(n), q = newvector(n), xv(x.begin(), x.begin() + n + 1);
  // From the deviations from the means, which keep their digits on data far from zero (less the
  // mean of the deviations from the rounded mean, the part of the mean its rounding left out); the
  // line's own offset from the means' point (none for these estimators but rounding) once for all.
  const double xm = meanof(x.data() + 1, n), ym = meanof(y.data() + 1, n);
  TarrayD dx = newvector(n), dy = newvector(n);
  for (int i = 1; i <= n; ++i) {
    dx[i] = x[i] - xm;
    dy[i] = y[i] - ym;
  }
  const double xlo = meanof(dx.data() + 1, n), ylo = meanof(dy.data() + 1, n);
  const double away = (ym - slope * xm - intercept) + (ylo - slope * xlo);
  double see = 0;
  for (int i = 1; i <= n; ++i) {
    e[i] = ((dy[i] - ylo) - slope * (dx[i] - xlo)) + away;
    q[i] = e[i] * e[i];
    see += q[i];
  }
  r.SEEvec[k] = std::sqrt(see / n);

  const double s_q = stdevknown(q);
  if (!(spreadknown(q).scaledsd > 0) || negligible(s_q, see / n) || !(spreadknown(xv).scaledsd > 0)) {
    r.breuschvec[k] = r.breuschpvec[k] = MISSING_VALUE;
  } else {
    const double rr = correlationknown(xv, q, n);
    r.breuschvec[k] = n * rr * rr;
    r.breuschpvec[k] = GAMMQ(0.5, n * rr * rr / 2);
  }

  double num2 = 0;
  for (int i = 2; i <= n; ++i) num2 += sq(e[i] - e[i - 1]);
  if (see == 0) {
    r.durbinvec[k] = r.durbinpvec[k] = MISSING_VALUE;
    return;
  }
  const double d = num2 / see;
  r.durbinvec[k] = d;
  if (n > 400 || n < 3) {
    r.durbinpvec[k] = MISSING_VALUE;
    return;
  }
  // The eigenvalues of the symmetric M A M (M the residual maker of the design (1, x), A the
  // difference form of d); its non-zero ones are those of M A. M = I - Q Q^T with Q the
  // orthonormal columns 1/sqrt(n) and the centred, normed x.
  double mx = 0;
  for (int i = 1; i <= n; ++i) mx += x[i];
  mx /= n;
  double ss = 0;
  for (int i = 1; i <= n; ++i) ss += sq(x[i] - mx);
  TarrayDD Q = newmatrix(n, 2), B = newmatrix(n, 2);
  for (int i = 1; i <= n; ++i) {
    Q[i][1] = 1 / std::sqrt(static_cast<double>(n));
    Q[i][2] = (x[i] - mx) / std::sqrt(ss);
  }
  auto Aentry = [n](int i, int j) -> double {
    if (i == j) return (i == 1 || i == n) ? 1.0 : 2.0;
    return std::abs(i - j) == 1 ? -1.0 : 0.0;
  };
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= 2; ++c) {
      double s = Aentry(i, i) * Q[i][c];
      if (i > 1) s -= Q[i - 1][c];
      if (i < n) s -= Q[i + 1][c];
      B[i][c] = s;
    }
  double Cm[3][3] = {};
  for (int a = 1; a <= 2; ++a)
    for (int b = 1; b <= 2; ++b)
      for (int i = 1; i <= n; ++i) Cm[a][b] += Q[i][a] * B[i][b];
  TarrayDD MAM = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      double v = Aentry(i, j);
      for (int a = 1; a <= 2; ++a) {
        v -= Q[i][a] * B[j][a] + B[i][a] * Q[j][a];
        for (int b = 1; b <= 2; ++b) v += Q[i][a] * Cm[a][b] * Q[j][b];
      }
      MAM[i][j] = MAM[j][i] = v;
    }
  TarrayD lambda = newvector(n);
  TarrayDD vecs = newmatrix(n, n);
  if (!eigensymmetric(MAM, n, lambda, vecs)) {
    // The library has said so; no probability is taken from unconverged eigenvalues.
    r.durbinpvec[k] = MISSING_VALUE;
    return;
  }
  sorteigen(lambda, vecs, n);
  TarrayD A = newvector(n - 2);
  A[0] = d;
  for (int i = 1; i <= n - 2; ++i) A[i] = lambda[i];
  r.durbinpvec[k] = std::clamp(GRADSOL(A, n - 2, 0, 12), 0.0, 1.0);
}

QString fillstats(const Results& r, int k, const Options& o, const QString& pairname)
{
  static const char* titles[] = {"Ordinary Least Squares Regression", "RMA Regression", "MA regression",
                                 "Robust Regression", "Prais-Winsten Regression"};
  QString s = QStringLiteral("<b>") + QString::fromLatin1(titles[static_cast<int>(o.method)]) + QStringLiteral(": ") +
              markuptext(pairname);
  if (o.loglog) s += QStringLiteral(", log-log transformed");
  s += QStringLiteral("</b><br><br>");
  const bool robust = o.method == Method::Robust;
  // Each estimate and its bootstrapped limits in the digits that tell them apart, and the slope
  // from the intercept.
  const bool limits = o.method != Method::Prais;
  const double estimates[6] = {r.bvec[k], limits ? r.blovec[k] : r.bvec[k], limits ? r.bhivec[k] : r.bvec[k],
                               r.avec[k], limits ? r.alovec[k] : r.avec[k], limits ? r.ahivec[k] : r.avec[k]};
  const std::vector<int> digits = columndigits(estimates, 2, 3, 5);
  const int ds = digits[0], di = digits[1];
  s += QStringLiteral("<b>Slope <i>a</i>:</b><ind x=\"100\">") + resulttext(r.bvec[k], ds);
  if (!robust)
    s += QStringLiteral("<ind x=\"200\"><b>Std. error <i>a</i>:</b><ind x=\"300\">") + num(r.sigbvec[k]) +
         QStringLiteral("<br><ind x=\"50\"><b><i>t</i>:</b><ind x=\"100\">") + num(r.atvec[k]) +
         QStringLiteral("<ind x=\"200\"><b><i>p</i> (slope):</b><ind x=\"300\">") + num(r.apvec[k]);
  s += QStringLiteral("<br><b>Intercept <i>b</i>:</b><ind x=\"100\">") + resulttext(r.avec[k], di);
  if (!robust) s += QStringLiteral("<ind x=\"200\"><b>Std. error <i>b</i>:</b><ind x=\"300\">") + num(r.sigavec[k]);
  s += QStringLiteral("<br><br>");
  if (limits) {
    s += QStringLiteral("<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b><br>");
    s += QStringLiteral("<b>Slope <i>a</i>:</b><ind x=\"100\">(") + resulttext(r.blovec[k], ds) + QStringLiteral(", ") +
         resulttext(r.bhivec[k], ds) + QStringLiteral(")<br>");
    s += QStringLiteral("<b>Intercept <i>b</i>:</b><ind x=\"100\">(") + resulttext(r.alovec[k], di) + QStringLiteral(", ") +
         resulttext(r.ahivec[k], di) + QStringLiteral(")<br><br>");
  } else {
    s += QStringLiteral("<b><i>rho</i>:</b><ind x=\"100\">") + num(r.rhovec[k]) + QStringLiteral("<br><br>");
  }
  const double rr = r.rvec[k];
  s += QStringLiteral("<b>Correlation:</b><br>");
  s += QStringLiteral("<b><i>r</i>:</b><ind x=\"100\">") + num(rr) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>r</i><sup>2</sup>:</b><ind x=\"100\">") + num(ismissing(rr) ? rr : rr * rr) +
       QStringLiteral("<br>");
  s += QStringLiteral("<b><i>t</i>:</b><ind x=\"100\">") + num(r.tvec[k]) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i> (uncorr.):</b><ind x=\"100\">") + num(r.pvec[k]) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Permutation <i>p</i>:</b><ind x=\"100\">") + num(r.ppermutvec[k]) + QStringLiteral("<br>");
  return s;
}

QString fillresidualstats(const Results& r, int k)
{
  auto value = [](double v, const char* end) {
    return (ismissing(v) || !std::isfinite(v) ? QStringLiteral("Not available") : num(v)) + QString::fromLatin1(end);
  };
  QString s = QStringLiteral("<b>Std. error of estimate:</b><br>") + value(r.SEEvec[k], "<br><br>");
  s += QStringLiteral("<b>Durbin-Watson statistic:</b><br>") + value(r.durbinvec[k], "<br>");
  s += QStringLiteral("<b><i>p</i> (no pos. autocorr.):</b><br>") + value(r.durbinpvec[k], "<br><br>");
  s += QStringLiteral("<b>Breusch-Pagan statistic:</b><br>") + value(r.breuschvec[k], "<br>");
  s += QStringLiteral("<b><i>p</i> (homoskedastic):</b><br>") + value(r.breuschpvec[k], "<br>");
  return s;
}

QString comparison(const Results& r, const Moments& m, const Options& o)
{
  const int numreg = r.numreg;
  if (numreg < 2) return QStringLiteral("Only one x-y pair given");
  if (o.method == Method::Robust) return QStringLiteral("Comparison of slopes not implemented for robust regression");
  if (o.method == Method::Prais)
    return QStringLiteral("Comparison of slopes not implemented for Prais-Winsten regression");
  if (o.method == Method::OLS && o.zero)
    return QStringLiteral("Comparison of slopes not implemented for OLS with zero intercept");
  // Only the pairs that were fitted take part.
  std::vector<int> used;
  for (int k = 1; k <= numreg; ++k)
    if (r.ok[k]) used.push_back(k);
  if (used.size() < 2) return QStringLiteral("Comparison of slopes: fewer than two x-y pairs could be fitted");
  const int g = static_cast<int>(used.size());
  // Every pair's moments at one common scale: its values times the smallest of the pairs' powers
  // of two, so that none overflows (the major axis takes x and y in one unit).
  double gx = m.fx[used[0]], gy = m.fy[used[0]];
  for (int k : used) {
    gx = std::min(gx, m.fx[k]);
    gy = std::min(gy, m.fy[k]);
  }
  if (o.method == Method::MA) gx = gy = std::min(gx, gy);
  const auto SSx = [&](int k) { return m.ssx[k] * sq(gx / m.fx[k]); };
  const auto SSy = [&](int k) { return m.ssy[k] * sq(gy / m.fy[k]); };
  const auto SPxy = [&](int k) { return m.spxy[k] * (gx / m.fx[k]) * (gy / m.fy[k]); };
  if (o.method == Method::OLS) {
    // Within the pairs, the error about each pair's own line and the sums of the common slope.
    double N = 0, Wxx = 0, Wxy = 0, R = 0, within = 0;
    for (int k : used) {
      N += m.n[k];
      Wxx += SSx(k);
      Wxy += SPxy(k);
      R += sq(SPxy(k)) / SSx(k);
      within += SSy(k) - sq(SPxy(k)) / SSx(k);
    }
    const double G = R - Wxy * Wxy / Wxx;
    const int df1 = g - 1, df2 = static_cast<int>(N) - 2 * g;
    const double F = (G / df1) / (within / df2);
    const double p = df2 > 0 && std::isfinite(F) ? incompletebeta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * F))
                                                 : MISSING_VALUE;
    return QStringLiteral("<b><i>F</i></sup>:</b> ") + num(F) + QStringLiteral("<br><b>p(same slope):</b> ") +
           num(p) + QStringLiteral("<br>");
  }
  const bool rma = o.method == Method::RMA;
  // The variances and covariance of pair k (divisor n - 1), at the common scale.
  const auto s2xi = [&](int k) { return SSx(k) / (m.n[k] - 1); };
  const auto s2yi = [&](int k) { return SSy(k) / (m.n[k] - 1); };
  const auto sxyi = [&](int k) { return SPxy(k) / (m.n[k] - 1); };
  double Sxx = 0, Syy = 0, Sxy = 0;
  for (int k : used) {
    Sxx += SSx(k);
    Syy += SSy(k);
    Sxy += SPxy(k);
  }
  auto slope = [rma](double xx, double yy, double xy) {
    if (rma) return xy > 0 ? std::sqrt(yy / xx) : -std::sqrt(yy / xx);
    return (yy - xx + std::sqrt(sq(yy - xx) + 4 * xy * xy)) / (2 * xy);
  };
  auto variances = [&](int k, double beta, double& vr, double& vf) {
    const double q = (m.n[k] - 1.0) / (m.n[k] - 2.0);
    const double s2x = s2xi(k), s2y = s2yi(k), sxy = sxyi(k);
    vr = (s2y - 2 * beta * sxy + beta * beta * s2x) * q;
    vf = rma ? (s2y + 2 * beta * sxy + beta * beta * s2x) * q : (beta * beta * s2y + 2 * beta * sxy + s2x) * q;
  };
  const double beta0 = slope(Sxx, Syy, Sxy);
  double beta = beta0, delta = 0;
  for (int pass = 1; pass <= 500; ++pass) {
    double Wxx = 0, Wyy = 0, Wxy = 0;
    for (int k : used) {
      double vr = 0, vf = 0;
      variances(k, beta, vr, vf);
      const double w = m.n[k] * (rma ? 1 / vr + 1 / vf : 1 / vr - 1 / vf);
      Wxx += w * s2xi(k);
      Wyy += w * s2yi(k);
      Wxy += w * sxyi(k);
    }
    const double next = slope(Wxx, Wyy, Wxy);
    delta = std::abs(beta - next);
    beta = next;
  }
  // The change of the slope at the common scale, relative to it.
  const bool fallback = !(delta <= 1e-4 * std::max(std::abs(beta), std::abs(beta0)));
  if (fallback) beta = beta0;
  double chi2 = 0;
  for (int k : used) {
    double vr = 0, vf = 0;
    variances(k, beta, vr, vf);
    const double q = (m.n[k] - 1.0) / (m.n[k] - 2.0);
    const double s2x = s2xi(k), s2y = s2yi(k), sxy = sxyi(k);
    const double cf = rma ? (s2y - beta * beta * s2x) * q : (sxy + beta * s2y - beta * s2x - beta * beta * sxy) * q;
    double r2 = cf * cf / (vr * vf);
    if (r2 >= 1) r2 = 0.999999999999999;
    chi2 -= (m.n[k] - 2.5) * std::log(1 - r2);
  }
  // The slopes in the data's units.
  const auto inunits = [&](double b) {
    const double v = b * gx / gy;
    return std::isfinite(v) && (v != 0 || b == 0) ? v : std::numeric_limits<double>::quiet_NaN();
  };
  const double p = !std::isfinite(chi2) ? MISSING_VALUE : chi2 < 0 ? 1.0 : GAMMQ((g - 1) / 2.0, chi2 / 2);
  QString s = QStringLiteral("<b>Common slope, initial estimate:</b> ") + num(inunits(beta0)) + QStringLiteral("<br>");
  if (fallback)
    s += QStringLiteral("Iteration did not converge; using initial estimate<br>");
  else
    s += QStringLiteral("<b>Common slope, max likelihood:</b> ") + num(inunits(beta)) + QStringLiteral("<br>");
  s += QStringLiteral("<b>chi<sup>2</sup>:</b> ") + num(chi2) + QStringLiteral("<br><b>p(same slope):</b> ") + num(p) +
       QStringLiteral("<br>");
  return s;
}

void preparegrid(CellGrid& g, const Tcolumns& columns, int numreg)
{
  CellGridUpdate update(g);
  g.setSize(0, 0);
  g.setSize(columns.numrows + 1, numreg * 4);
  if (columns.numcolumns == 1) {
    const char* heads[] = {"x", "y", "Regr. y", "Residual"};
    for (int c = 0; c < 4; ++c) g.setCell(0, c, QString::fromLatin1(heads[c]));
    return;
  }
  for (int k = 1; k <= numreg; ++k) {
    g.setCell(0, 4 * k - 4, columns.columnlist[2 * k - 2]->name);
    g.setCell(0, 4 * k - 3, columns.columnlist[2 * k - 1]->name);
    g.setCell(0, 4 * k - 2, QStringLiteral("Regress."));
    g.setCell(0, 4 * k - 1, QStringLiteral("Residual"));
  }
}

void fillgridpair(CellGrid& g, int k, const TarrayD& x, const TarrayD& y, int n, const Results& r, bool loglog)
{
  CellGridUpdate update(g);
  const bool ok = r.ok[k];
  const double a = r.avec[k], b = r.bvec[k];
  for (int i = 1; i <= n && i < g.rows(); ++i) {
    double xi = x[i], yi = y[i];
    if (ok && loglog) {
      xi = std::log10(xi);
      yi = std::log10(yi);
    }
    g.setCell(i, 4 * k - 4, num(xi));
    g.setCell(i, 4 * k - 3, num(yi));
    // A pair that could not be fitted has no fitted values.
    g.setCell(i, 4 * k - 2, ok ? num(a + b * xi) : QString());
    g.setCell(i, 4 * k - 1, ok ? num(yi - (a + b * xi)) : QString());
  }
}

namespace {

// The x and y of pair k as drawn, laid on the record's rows so its row attributes apply as they
// are; missing values kept (one column: x is the position), log10 of present positive values in
// log-log mode.
void plotpair(const Tcolumns& columns, int k, bool loglog, TarrayD& x, TarrayD& y)
{
  if (columns.numcolumns == 1) {
    const Tcolumn& c = *columns.columnlist[0];
    y = onrecordrows(columns, c);
    x = newvector(highindex(y));
    // As in the fit: x is the position in the column.
    for (int i = 1; i <= highindex(x); ++i) x[i] = columns.firstrow + i - c.firstrow;
  } else {
    x = onrecordrows(columns, *columns.columnlist[2 * k - 2]);
    y = onrecordrows(columns, *columns.columnlist[2 * k - 1]);
  }
  if (loglog)
    for (TarrayD* v : {&x, &y})
      for (std::size_t i = 1; i < v->size(); ++i)
        if (!ismissing((*v)[i]) && (*v)[i] > 0) (*v)[i] = std::log10((*v)[i]);
}

} // namespace

void columnsplot(grcontextP grc, const Tcolumns& columns, const Results& r, const Options& o, const PlotOptions& p)
{
  grclear(grc);
  grc->axes = true;
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  const int numreg = r.numreg;
  if (columns.numcolumns == 1) {
    grc->xlabeltext = QStringLiteral("i");
    grc->ylabeltext = columns.columnlist[0]->name;
  } else if (numreg == 1) {
    grc->xlabeltext = columns.columnlist[0]->name;
    grc->ylabeltext = columns.columnlist[1]->name;
  } else {
    grc->xlabeltext = QStringLiteral("x");
    grc->ylabeltext = QStringLiteral("y");
  }
  grc->legend = numreg > 1;
  grc->legendstringlist.clear();
  grc->legendcolors.assign(static_cast<std::size_t>(numreg) + 1, 0);
  grsetscale(grc);
  for (int k = 1; k <= numreg; ++k) {
    TarrayD x, y;
    plotpair(columns, k, o.loglog, x, y);
    const TAlphaColor colour = palette[(k - 1) % grpalettesize];
    if (numreg == 1) {
      grplotsymbols(grc, x, y, 1, columns.rowsymbols, columns.rowcolors, false);
    } else {
      grdotpairs(grc, x, y, colour, false);
      grc->legendstringlist << columns.columnlist[2 * k - 1]->name;
      grc->legendcolors[k] = colour;
    }
    graddlabels(grc, x, y, blue, columns.rownames, p.labels, false);
    if (!r.ok[k]) continue;
    const double a = r.avec[k], b = r.bvec[k], minx = r.minxvec[k], maxx = r.maxxvec[k];
    graddline(grc, minx, a + b * minx, maxx, a + b * maxx, 1, numreg == 1 ? red : colour, TStrokeDash::Solid, -1);
    if (p.confidence && o.method == Method::OLS) {
      const int n = r.n1vec[k];
      const int df = o.zero ? n - 1 : n - 2;
      if (df < 1) continue;
      double t = 0;
      tquantile(0.025, df, t);
      TarrayD bx = newvector(11), lo = newvector(11), hi = newvector(11);
      const double s2 = r.s2vec[k], sx = r.sxvec[k], mx = r.meanxvec[k], my = r.meanyvec[k];
      // The residual deviation from the residuals' own (the variance of data beyond about 1e154 is
      // beyond the range of numbers); a band that still cannot be had is not drawn.
      const double s = r.SEEvec[k] * std::sqrt(static_cast<double>(n) / (n - 2));
      bool drawn = true;
      for (int j = 0; j <= 10; ++j) {
        const double xj = minx + j * (maxx - minx) / 10;
        double centre, se;
        if (o.zero) {
          centre = b * xj;
          se = std::sqrt(s2 * xj * xj / r.sxxvec[k]);
        } else {
          centre = my + b * (xj - mx);
          se = s * std::sqrt(1.0 / n + sq((xj - mx) / sx) / (n - 1));
        }
        bx[j + 1] = xj;
        lo[j + 1] = centre - t * se;
        hi[j + 1] = centre + t * se;
        drawn = drawn && std::isfinite(lo[j + 1]) && std::isfinite(hi[j + 1]);
      }
      if (drawn) {
        graddpolyline(grc, bx, lo, 1, blue, TStrokeDash::Solid, false);
        graddpolyline(grc, bx, hi, 1, blue, TStrokeDash::Solid, false);
      }
    }
  }
  grautoscale(grc, true, true);
}

void columnsplot2(grcontextP grc, const Tcolumns& columns, const Results& r, int k, const Options& o,
                  const ResidualPlotOptions& p)
{
  grclear(grc);
  grc->axes = true;
  grsetscale(grc);
  if (k < 1 || k > r.numreg) return;
  const QString xname = columns.columnlist[columns.numcolumns == 1 ? 0 : 2 * k - 2]->name;
  if (p.histogram) {
    grc->xlabeltext = QStringLiteral("Residual");
    grc->ylabeltext = QStringLiteral("Frequency");
  } else {
    grc->xlabeltext = xname;
    grc->ylabeltext = QStringLiteral("Residual");
  }
  TarrayD x, y;
  plotpair(columns, k, o.loglog, x, y);
  const int nall = highindex(x);
  TarrayD res = newvector(nall);
  TarrayD present = newvector(0);
  const bool ok = r.ok[k];
  for (int i = 1; i <= nall; ++i) {
    res[i] = MISSING_VALUE;
    if (ok && !ismissing(x[i]) && !ismissing(y[i])) {
      res[i] = y[i] - (r.avec[k] + r.bvec[k] * x[i]);
      present.push_back(res[i]);
    }
  }
  if (p.histogram) {
    if (highindex(present) > 0) {
      double start = MISSING_VALUE, finish = MISSING_VALUE;
      grhistogram(grc, present, 0, 1, 0, grhistbins(present), start, finish, p.normal, p.kernel, false, false, false);
    }
  } else {
    grplotsymbols(grc, x, res, 1, columns.rowsymbols, columns.rowcolors, false);
    graddlabels(grc, x, res, blue, columns.rownames, p.labels, false);
  }
  grautoscale(grc, true, true);
  graddline(grc, grc->xscalestart, 0, grc->xscaleend, 0, 1, black, TStrokeDash::Solid, -1);
}

} // namespace linmod
