/*
 * Fits ARMA(p, q) models by maximum likelihood and then estimates the size and decay of an
 * intervention from the residuals. compute centres and scales the chosen range and hands it to
 * dtarma, a simplex search whose every trial point passes through armalk: unconstrained numbers
 * become coefficients by partar, and lkhood, started from the autocovariances of wilson, returns
 * the sum of squares and determinant. With the coefficients fixed, compute then filters the whole
 * series and a family of trial inputs through myarmalk and regresses one on the other. The work
 * vectors, coefficients and ier are shared by reference, so after any evaluation they belong to
 * the point evaluated last. An ier of 1 or more is a failure; zero and negative values are
 * successes.
 */
#include "analyses/timeseries/arma.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/descriptive.h"

namespace arma {

namespace {

inline std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// Work vectors of the likelihood: indices up to max(p, q + 1) + 1 are used.
TarrayD workvector(int np, int nq) { return TarrayD(ix(std::max(21, std::max(np, nq + 1) + 2)), 0.0); }

void negate(TarrayD& v, int n)
{
  for (int k = 1; k <= n; ++k) v[ix(k)] = -v[ix(k)];
}

} // namespace

void partar(TarrayD& u, int n)
{
  for (int k = 2; k <= n; ++k) {
    const double a = u[ix(k)];
    for (int j = 1; j <= k / 2; ++j) {
      // Both ends of the pair are read before either is written, because each new value needs the
      // other's old one. For even k the middle element is its own partner and gets the same value
      // twice.
      const double uj = u[ix(j)], ukj = u[ix(k - j)];
      u[ix(j)] = uj - a * ukj;
      u[ix(k - j)] = ukj - a * uj;
    }
  }
  negate(u, n);
}

// Autocovariances of the process for innovations of variance 1, lag 0 in acf[1], and in cvli the
// weights of the innovations in the series. It steps the AR polynomial down to order zero, folding
// in the MA part, and builds it up again, so no linear system is solved. For AR(1) with phi 0.5,
// acf becomes 1.3333 and 0.6667. Until the end, cvli and alph hold intermediate values.
void wilson(const TarrayD& alpha, int np, const TarrayD& beta, int nq, TarrayD& acf, int ma, TarrayD& cvli, int mxpqp1,
            TarrayD& alph, int mxpq, int& ier)
{
  ier = 0;
  // The tests are not exclusive: when several of them fail, the last one sets the code.
  if (np < 0 || nq < 0) ier = 1;
  if (mxpq != std::max(np, nq)) ier = 2;
  if (mxpqp1 != mxpq + 1) ier = 3;
  if (ma < mxpqp1) ier = 4;
  if (ier >= 1) return;
  acf[1] = 1;
  cvli[1] = 1;
  if (ma == 1) return;
  for (int i = 2; i <= ma; ++i) acf[ix(i)] = 0;
  if (mxpqp1 == 1) return;
  for (int i = 2; i <= mxpqp1; ++i) cvli[ix(i)] = 0;
  for (int k = 1; k <= mxpq; ++k) alph[ix(k)] = 0;
  // The autocovariances of the MA part alone; with theta 0.5 lag 0 is 1.25 and lag 1 is -0.5.
  // Without an AR part this is already the answer.
  for (int j = 1; j <= nq; ++j) {
    cvli[ix(j + 1)] = -beta[ix(j)];
    double s = -beta[ix(j)];
    for (int k = 1; k <= nq - j; ++k) s += beta[ix(k)] * beta[ix(j + k)];
    acf[ix(j + 1)] = s;
    acf[1] += beta[ix(j)] * beta[ix(j)];
  }
  if (np == 0) return;
  for (int k = 1; k <= np; ++k) {
    alph[ix(k)] = alpha[ix(k)];
    cvli[ix(k)] = alpha[ix(k)];
  }
  // Step-down: each pass lowers the AR order by one and leaves the partial autocorrelation of
  // order k + 1 in alph[k + 1]. If its square reaches 1 the process is not stationary, the divisor
  // b vanishes and the call ends with ier 5.
  for (int l = 1; l <= mxpq; ++l) {
    const int k = mxpq - l;
    if (k < np) {
      const double b = 1 - alph[ix(k + 1)] * alph[ix(k + 1)];
      if (b <= 1e-20) {
        ier = 5;
        return;
      }
      if (k == 0) continue;
      for (int c = 1; c <= k; ++c) alph[ix(c)] = (cvli[ix(c)] + alph[ix(k + 1)] * cvli[ix(k - c + 1)]) / b;
    }
    if (k < nq)
      for (int j = std::max(k - np + 1, 1); j <= k; ++j) acf[ix(j + 1)] += acf[ix(k + 2)] * alph[ix(k - j + 1)];
    if (k > 0 && k < np)
      for (int c = 1; c <= k; ++c) cvli[ix(c)] = alph[ix(c)];
  }
  // Lag 0 is halved because the steps below work on a one-sided half of the symmetric
  // autocovariance function; it is doubled again once they are done.
  acf[1] *= 0.5;
  for (int m = 1; m <= mxpq && m <= np; ++m) {
    const double d = 1 - alph[ix(m)] * alph[ix(m)];
    for (int c = 1; c <= m + 1; ++c) cvli[ix(c)] = (acf[ix(c)] + alph[ix(m)] * acf[ix(m - c + 2)]) / d;
    for (int c = 1; c <= m + 1; ++c) acf[ix(c)] = cvli[ix(c)];
  }
  // Lags are completed in ascending order, since each one uses the finished values of the lags
  // before it.
  for (int t = 1; t <= ma; ++t)
    for (int c = 1; c <= std::min(t - 1, np); ++c) acf[ix(t)] += alpha[ix(c)] * acf[ix(t - c)];
  acf[1] *= 2;
  cvli[1] = 1;
  if (nq <= 0) return;
  // Innovation weights by recursion from cvli[1] = 1; with phi 0.5 and theta 0.3 the second is
  // -0.3 + 0.5 = 0.2.
  for (int j = 1; j <= nq; ++j) {
    double s = -beta[ix(j)];
    for (int c = 1; c <= std::min(j, np); ++c) s += alpha[ix(c)] * cvli[ix(j + 1 - c)];
    cvli[ix(j + 1)] = s;
  }
}

// Runs through the series once, keeping the one-step prediction in vw[1] and its variance r, in
// units of the innovation variance. It yields standardised prediction errors in e, their sum of
// squares, and in fact the n-th root of the determinant. When r has settled near 1 it changes to
// the plain difference equation and reports the sample of the change as a negative ier.
void lkhood(const TarrayD& alpha, int np, const TarrayD& beta, int nq, const TarrayD& w, TarrayD& e, int n, double& sumsq,
            double& fact, TarrayD& vw, TarrayD& vl, TarrayD& vk, double toler, int& ier)
{
  const int mr = std::max(np, nq + 1);
  const int mxpq = std::max(np, nq);
  const int mxpqp1 = mxpq + 1;
  sumsq = 0;
  fact = 0;
  double detman = 1, detcar = 0;
  wilson(alpha, np, beta, nq, vw, mxpqp1, vl, mxpqp1, vk, mxpq, ier);
  if (ier >= 1) return;
  // vw and vl hold wilson's autocovariances and innovation weights here; they are used up to form
  // the starting covariances in vk before the loop below reuses both vectors.
  vk[1] = vw[1];
  for (int k = 2; k <= mr; ++k) {
    double s = 0;
    for (int j = k; j <= np; ++j) s += alpha[ix(j)] * vw[ix(j - k + 2)];
    for (int j = k; j <= nq + 1; ++j) s -= beta[ix(j - 1)] * vl[ix(j - k + 1)];
    vk[ix(k)] = s;
  }
  double r = vk[1];
  vl[ix(mr)] = 0;
  for (int j = 1; j <= mr; ++j) {
    vw[ix(j)] = 0;
    if (j != mr) vl[ix(j)] = vk[ix(j + 1)];
    if (j <= np) vl[ix(j)] += alpha[ix(j)] * r;
    vk[ix(j)] = vl[ix(j)];
  }
  // The updates below read one element past the order, so these end elements must be zero.
  vw[ix(np + 1)] = 0;
  vl[ix(mxpqp1)] = 0;
  // From this sample on, the AR terms beyond order q no longer need the variance update. With q =
  // 0 the variance is exactly 1 after p samples, so the short recursion takes over at once.
  const int nexti = np + 1 - nq;
  int m1 = np, j0 = np + 1;
  if (n < 1) {
    ier = 9;
    return;
  }
  int shortfrom = 0;
  for (int i = 1; i <= n; ++i) {
    if (i == nexti) {
      m1 = std::min(np, nq);
      j0 = m1 + 1;
      if (nq <= 0) {
        shortfrom = i;
        break;
      }
    }
    if (r <= 1e-10) {
      ier = 8;
      return;
    }
    if (std::abs(r - 1) < toler && i > mxpq) {
      shortfrom = i;
      break;
    }
    // The determinant is kept as detman * 2^detcar with detman between 0.0625 and 1, so a long
    // product cannot overflow or underflow. A product of 3 is stored as 0.1875 with detcar 4.
    detman *= r;
    while (std::abs(detman) >= 1) {
      detman *= 0.0625;
      detcar += 4;
    }
    while (std::abs(detman) < 0.0625) {
      detman *= 16;
      detcar -= 4;
    }
    // The old first elements are saved because the loops below overwrite them at j = 1 and still
    // need them afterwards. Those loops run upwards so that element j + 1 is still the old one
    // when j is computed.
    const double vw1 = vw[1];
    const double a = w[ix(i)] - vw1;
    e[ix(i)] = a / std::sqrt(r);
    const double aor = a / r;
    sumsq += a * aor;
    const double vl1 = vl[1];
    const double alf = vl1 / r;
    r -= alf * vl1;
    for (int j = 1; j <= m1; ++j) {
      const double flj = vl[ix(j + 1)] + alpha[ix(j)] * vl1;
      vw[ix(j)] = vw[ix(j + 1)] + alpha[ix(j)] * vw1 + aor * vk[ix(j)];
      vl[ix(j)] = flj - alf * vk[ix(j)];
      vk[ix(j)] -= alf * flj;
    }
    for (int j = j0; j <= nq; ++j) {
      vw[ix(j)] = vw[ix(j + 1)] + aor * vk[ix(j)];
      vl[ix(j)] = vl[ix(j + 1)] - alf * vk[ix(j)];
      vk[ix(j)] -= alf * vl[ix(j + 1)];
    }
    for (int j = j0; j <= np; ++j) vw[ix(j)] = vw[ix(j + 1)] + alpha[ix(j)] * w[ix(i)];
  }
  // The short recursion: the first pass applies the AR part to the data, the second adds the MA
  // part from residuals already final. The change comes after max(p, q) samples, so j - k stays at
  // 1 or above. With r taken as 1, the squares need no division.
  if (shortfrom > 0) {
    ier = -shortfrom;
    for (int j = shortfrom; j <= n; ++j) {
      double s = w[ix(j)];
      for (int k = 1; k <= np; ++k) s -= alpha[ix(k)] * w[ix(j - k)];
      e[ix(j)] = s;
    }
    for (int j = shortfrom; j <= n; ++j) {
      double s = e[ix(j)];
      for (int k = 1; k <= nq; ++k) s += beta[ix(k)] * e[ix(j - k)];
      e[ix(j)] = s;
      sumsq += s * s;
    }
  }
  fact = std::pow(detman, 1.0 / n) * std::pow(2.0, detcar / n);
}

// The function to be minimised: -2 log L with the innovation variance replaced by its estimate
// sumsq / n. Each x is squeezed into (-1, 1) as a partial autocorrelation, 1 becoming 0.4621, so
// the search needs no bounds. partar returns the window's sign, hence the negations before and
// after lkhood. A failed evaluation returns NaN with ier at 1 or more and leaves s2 alone.
double armalk(const TarrayD& x, int np, int nq, int n, const TarrayD& w, TarrayD& alpha, TarrayD& beta, TarrayD& e,
              TarrayD& vw, TarrayD& vl, TarrayD& vk, double& s2, int& ier)
{
  for (int k = 1; k <= np; ++k) alpha[ix(k)] = (1 - std::exp(-x[ix(k)])) / (1 + std::exp(-x[ix(k)]));
  partar(alpha, np);
  negate(alpha, np);
  for (int k = 1; k <= nq; ++k) beta[ix(k)] = (1 - std::exp(-x[ix(np + k)])) / (1 + std::exp(-x[ix(np + k)]));
  partar(beta, nq);
  negate(beta, nq);
  double sumsq = 0, fact = 0;
  lkhood(alpha, np, beta, nq, w, e, n, sumsq, fact, vw, vl, vk, 1e-4, ier);
  if (ier >= 1) return std::numeric_limits<double>::quiet_NaN();
  negate(alpha, np);
  negate(beta, nq);
  s2 = sumsq / n;
  return n * (std::log(8 * std::atan(1.0)) + std::log(s2) + std::log(fact) + 1);
}

// Filters w with given coefficients, without estimating anything; e receives the residuals. The
// coefficients come in with the window's sign and are turned round for lkhood.
void myarmalk(int np, int nq, int n, const TarrayD& w, TarrayD& alpha, TarrayD& beta, TarrayD& e, TarrayD& vw, TarrayD& vl,
              TarrayD& vk, int& ier)
{
  negate(alpha, np);
  negate(beta, nq);
  double sumsq = 0, fact = 0;
  lkhood(alpha, np, beta, nq, w, e, n, sumsq, fact, vw, vl, vk, 1e-4, ier);
  if (ier < 1) {
    negate(alpha, np);
    negate(beta, nq);
  }
}

// Column j of P is a vertex of the simplex and Y[j] its value. A reqmin that is not positive, or a
// parameter count outside 1 to 20, returns at once with ier 0 and nothing fitted.
void dtarma(TarrayD& x, double reqmin, int maxit, const TarrayD& w, int n, TarrayD& e, int np, int nq, TarrayD& alpha,
            TarrayD& beta, int npq, TarrayDD& P, double& s2, double& ynewlo, int& ier, double& lastvar)
{
  ier = 0;
  const int nv = npq, nn = npq + 1;
  if (reqmin <= 0 || nv > 20 || nv < 1) return;
  TarrayD step(ix(nv + 1), 1.0), Y(ix(nn + 1)), pbar(ix(nv + 1)), pstar(ix(nv + 1)), p2star(ix(nv + 1)), xmin(ix(nv + 1));
  TarrayD vw = workvector(np, nq), vl = vw, vk = vw;
  auto f = [&](const TarrayD& pt) { return armalk(pt, np, nq, n, w, alpha, beta, e, vw, vl, vk, s2, ier); };
  auto setvertex = [&](int j, const TarrayD& pt, double y) {
    for (int i = 1; i <= nv; ++i) P[ix(i)][ix(j)] = pt[ix(i)];
    Y[ix(j)] = y;
  };
  double del = 1, var = 0;
  int count = 0;
  for (;;) {
    setvertex(nn, x, f(x));
    if (ier > 0) return;
    for (int j = 1; j <= nv; ++j) {
      const double keep = x[ix(j)];
      x[ix(j)] = keep + step[ix(j)] * del;
      setvertex(j, x, f(x));
      x[ix(j)] = keep;
      if (ier > 0) return;
    }
    // S and Q are the running sum and sum of squares of the vertex values, from which the
    // convergence test takes their variance: values 10, 12 and 14 give (440 - 36 * 36 / 3) / 2 =
    // 4.
    double S = 0, Q = 0;
    for (int j = 1; j <= nn; ++j) {
      S += Y[ix(j)];
      Q += Y[ix(j)] * Y[ix(j)];
    }
    for (;;) {
      // Convergence and the evaluation limit are tested after every ten moves, so count may pass
      // maxit by the cost of a batch.
      for (int iter = 0; iter < 10; ++iter) {
        int ilo = 1, ihi = 1;
        double ylo = Y[1], yhi = Y[1];
        for (int j = 2; j <= nn; ++j) {
          if (Y[ix(j)] < ylo) {
            ylo = Y[ix(j)];
            ilo = j;
          }
          if (Y[ix(j)] > yhi) {
            yhi = Y[ix(j)];
            ihi = j;
          }
        }
        S -= yhi;
        Q -= yhi * yhi;
        for (int i = 1; i <= nv; ++i) {
          // Starting from minus the worst vertex leaves it out of the centroid.
          double s = -P[ix(i)][ix(ihi)];
          for (int j = 1; j <= nn; ++j) s += P[ix(i)][ix(j)];
          pbar[ix(i)] = s / nv;
          pstar[ix(i)] = 2 * pbar[ix(i)] - P[ix(i)][ix(ihi)];
        }
        const double ystar = f(pstar);
        ++count;
        if (ier > 0) return;
        bool shrunk = false;
        if (ystar < ylo) {
          for (int i = 1; i <= nv; ++i) p2star[ix(i)] = 2 * pstar[ix(i)] - pbar[ix(i)];
          const double y2star = f(p2star);
          ++count;
          if (ier > 0) return;
          if (y2star < ylo)
            setvertex(ihi, p2star, y2star);
          else
            setvertex(ihi, pstar, ystar);
        } else {
          // l counts the vertices worse than the reflected point. With two or more the reflection
          // is kept; with one it replaces the worst vertex before the contraction; with none the
          // contraction is towards the old worst vertex.
          int l = 0;
          for (int j = 1; j <= nn; ++j)
            if (Y[ix(j)] > ystar) ++l;
          if (l > 1) {
            setvertex(ihi, pstar, ystar);
          } else {
            if (l == 1) setvertex(ihi, pstar, ystar);
            for (int i = 1; i <= nv; ++i) p2star[ix(i)] = 0.5 * P[ix(i)][ix(ihi)] + 0.5 * pbar[ix(i)];
            const double y2star = f(p2star);
            ++count;
            if (ier > 0) return;
            if (y2star <= Y[ix(ihi)]) {
              setvertex(ihi, p2star, y2star);
            } else {
              // The contraction failed too, so the vertices move halfway to the best one. That
              // vertex is averaged with itself and stays put, so the others are all drawn to the
              // same point.
              TarrayD pt(ix(nv + 1));
              for (int j = 1; j <= nn; ++j) {
                for (int i = 1; i <= nv; ++i) pt[ix(i)] = (P[ix(i)][ix(j)] + P[ix(i)][ix(ilo)]) * 0.5;
                const double y = f(pt);
                if (ier > 0) return;
                setvertex(j, pt, y);
              }
              count += nn;
              S = Q = 0;
              for (int j = 1; j <= nn; ++j) {
                S += Y[ix(j)];
                Q += Y[ix(j)] * Y[ix(j)];
              }
              shrunk = true;
            }
          }
        }
        if (!shrunk) {
          S += Y[ix(ihi)];
          Q += Y[ix(ihi)] * Y[ix(ihi)];
        }
      }
      if (count > maxit) break;
      var = (Q - S * S / nn) / nv;
      if (var < reqmin) break;
    }
    // The best vertex of the final simplex, not merely the one replaced last.
    int ibest = 1;
    for (int j = 2; j <= nn; ++j)
      if (Y[ix(j)] < Y[ix(ibest)]) ibest = j;
    for (int i = 1; i <= nv; ++i) xmin[ix(i)] = P[ix(i)][ix(ibest)];
    ynewlo = Y[ix(ibest)];
    if (count > maxit) {
      ynewlo = f(xmin);
      if (ier <= 0) ier = 1;
      lastvar = var;
      return;
    }
    // Probes each parameter a little to both sides. A lower value means the simplex stopped too
    // early, and the search starts again from that probe with a simplex a thousandth of the size.
    bool restart = false;
    for (int i = 1; i <= nv && !restart; ++i) {
      const double keep = xmin[ix(i)];
      const double d = 0.001 * step[ix(i)];
      xmin[ix(i)] = keep + d;
      double z = f(xmin);
      if (ier > 0) return;
      if (z < ynewlo) {
        restart = true;
        break;
      }
      xmin[ix(i)] = keep - d;
      z = f(xmin);
      if (ier > 0) return;
      if (z < ynewlo) {
        restart = true;
        break;
      }
      xmin[ix(i)] = keep;
    }
    if (!restart) {
      // The coefficients, residuals and variance handed back are those of the result point.
      ynewlo = f(xmin);
      for (int i = 1; i <= nv; ++i) x[ix(i)] = xmin[ix(i)];
      lastvar = var;
      return;
    }
    for (int i = 1; i <= nv; ++i) x[ix(i)] = xmin[ix(i)];
    del = 0.001;
    ++count;
  }
}

namespace {

// Step or pulse from t0 through a first-order response. With t0 = 3 and delta 0.5, five samples of
// a pulse are 0, 0, 1, 0.5, 0.25 and of a step 0, 0, 1, 1.5, 1.75. A t0 beyond N leaves zeros.
void buildinput(TarrayD& ind, int N, int t0, Input input, double delta)
{
  std::fill(ind.begin(), ind.end(), 0.0);
  if (input == Input::Step) {
    for (int i = t0; i <= N; ++i) ind[ix(i)] = 1;
  } else if (t0 <= N) {
    ind[ix(t0)] = 1;
  }
  for (int i = 2; i <= N; ++i) ind[ix(i)] += delta * ind[ix(i - 1)];
}

} // namespace

Result compute(const TarrayD& dat, int firstsamp, int lastsamp, int p, int q, Input input)
{
  Result r;
  const int N = highindex(dat);
  if (p + q == 0) {
    r.error = QStringLiteral("p and q can not both be zero");
    return r;
  }
  if (firstsamp < 1 || lastsamp > N || firstsamp > lastsamp) {
    r.error = QStringLiteral("First N must not be larger than Last N");
    return r;
  }
  const int m = lastsamp - firstsamp + 1;
  if (m < p + q + 1) {
    r.error = QStringLiteral("The analyzed range must hold at least p + q + 1 values");
    return r;
  }
  // The whole series is tested, not just the range, because the residuals and the intervention use
  // every sample.
  for (int i = 1; i <= N; ++i)
    if (ismissing(dat[ix(i)]) || !std::isfinite(dat[ix(i)])) {
      r.error = QStringLiteral("Missing values are not allowed in the series");
      return r;
    }
  if (firstsamp != 1 && lastsamp != N) {
    r.error = QStringLiteral("Analyzed range must include one end point");
    return r;
  }

  TarrayD y = newvector(m);
  for (int i = 1; i <= m; ++i) y[ix(i)] = dat[ix(firstsamp + i - 1)];
  const double mean = meanknown(y);
  // Series far below or above ordinary sizes are fitted scaled by a power of two: the sums of
  // squared residuals would under- or overflow. The coefficients do not depend on the scale; the
  // variance, likelihood, residuals and the intervention's size are given back at the series' own.
  double big = 0;
  for (int i = 1; i <= N; ++i) big = std::max(big, std::fabs(dat[ix(i)] - mean));
  const double f = sumscale(big);
  for (int i = 1; i <= m; ++i) y[ix(i)] = (y[ix(i)] - mean) * f;
  const int npq = p + q;
  TarrayD e = newvector(m), x = newvector(npq);
  TarrayDD P = newmatrix(npq, npq + 1);
  r.alpha = newvector(p);
  r.beta = newvector(q);
  double lastvar = 0;
  dtarma(x, 0.001, 1000000, y, m, e, p, q, r.alpha, r.beta, npq, P, r.s2, r.m2ll, r.status, lastvar);
  if (r.status >= 1) return r;
  if (f != 1) {
    // Two divisions instead of one by f * f, which could itself overflow or underflow.
    r.s2 = r.s2 / f / f;
    r.m2ll -= 2.0 * m * std::log(f);
  }

  TarrayD vw = workvector(p, q), vl = vw, vk = vw;
  TarrayD centred = dat;
  for (int i = 1; i <= N; ++i) centred[ix(i)] = (centred[ix(i)] - mean) * f;
  r.e = newvector(N);
  int ier = 0;
  myarmalk(p, q, N, centred, r.alpha, r.beta, r.e, vw, vl, vk, ier);

  // The intervention starts just after a range that begins the series, or at the first sample of
  // one that ends it. For N = 100 and range 1 to 60, t0 is 61 and the divisor 37: 40 samples less
  // three. A range covering the series gives t0 = N + 1 and no intervention.
  const int t0 = firstsamp == 1 ? lastsamp + 1 : firstsamp;
  const int divisor = N - t0 - 2;
  r.indicator = newvector(N);
  TarrayD u = newvector(N);
  r.deltavec = newvector(1001);
  r.sevec = newvector(1001);
  double best = std::numeric_limits<double>::infinity(), bestdelta = 0, delta = 0;
  // Scans delta from 0 to 1 in steps of 0.001. The limit of 1.001 allows for rounding in the sum,
  // and j keeps the index inside the vectors.
  for (int j = 1; delta <= 1.001 && j <= 1001; ++j, delta += 0.001) {
    buildinput(r.indicator, N, t0, input, delta);
    // The filter is linear, so the effect's size is the slope of the series' residuals on the
    // filtered input, through the origin. Residuals (2, 1) against (1, 0.5) give 2.5 / 1.25 = 2.
    myarmalk(p, q, N, r.indicator, r.alpha, r.beta, u, vw, vl, vk, ier);
    double num = 0, den = 0;
    for (int i = t0; i <= N; ++i) {
      num += r.e[ix(i)] * u[ix(i)];
      den += u[ix(i)] * u[ix(i)];
    }
    double SS = 0;
    if (den != 0) {
      const double wgt = num / den;
      for (int i = t0; i <= N; ++i) SS += (r.e[ix(i)] - wgt * u[ix(i)]) * (r.e[ix(i)] - wgt * u[ix(i)]);
      if (SS < best) {
        best = SS;
        bestdelta = delta;
      }
    }
    r.deltavec[ix(j)] = delta;
    r.sevec[ix(j)] = den == 0 ? 0.0 : divisor > 0 ? std::sqrt(SS / divisor) : std::numeric_limits<double>::quiet_NaN();
  }
  // The scan left the input of its last delta behind, so the best one is built again.
  buildinput(r.indicator, N, t0, input, bestdelta);
  myarmalk(p, q, N, r.indicator, r.alpha, r.beta, u, vw, vl, vk, ier);
  // The same samples as the scan: the residuals before the intervention belong to no degree of
  // freedom of the divisor and would inflate the error.
  double num = 0, den = 0;
  for (int i = t0; i <= N; ++i) {
    num += r.e[ix(i)] * u[ix(i)];
    den += u[ix(i)] * u[ix(i)];
  }
  if (den != 0) {
    const double wgt = num / den;
    double SS = 0;
    for (int i = t0; i <= N; ++i) SS += (r.e[ix(i)] - wgt * u[ix(i)]) * (r.e[ix(i)] - wgt * u[ix(i)]);
    r.intervention = true;
    r.magnitude = wgt;
    r.se = divisor > 0 ? std::sqrt(SS / divisor) / std::sqrt(den) : std::numeric_limits<double>::quiet_NaN();
    r.delta = bestdelta;
    for (int i = 1; i <= N; ++i) r.indicator[ix(i)] *= wgt;
  }
  if (f != 1) {
    for (int i = 1; i <= N; ++i) {
      r.e[ix(i)] /= f;
      r.indicator[ix(i)] /= f;
    }
    // Quantities in the units of the series are divided by f once; delta has no unit and stays.
    for (double& v : r.sevec) v /= f;
    r.magnitude /= f;
    r.se /= f;
  }
  return r;
}

} // namespace arma
