/*
 * Computes the incomplete beta function, inverts it by a bracketed search, and turns that inverse
 * into critical values of F. The forward function picks a power series or one of two continued
 * fractions by where x lies, and mirrors the problem when x is beyond a / (a + b). The inverse
 * calls it at each trial point, switching between interval halving and Newton steps that share one
 * bracket. Products of gammas and powers go over to logarithms where they would leave the range of
 * a double.
 */
#include "numerics/betaquantile.h"

#include "numerics/distributions.h"
#include "numerics/specialfunctions.h"

#include <cmath>

namespace {

const double MACHEP = 1.1102230246251565e-16;
const double thresh = 3 * MACHEP;
const double big = 4503599627370496.0;
const double biginv = 2.220446049250313e-16;
const double MAXGAM = 171.6243769563027;
const double MAXLOG = 709.782712893384;
const double MINLOG = -708.3964185322641;

// ln Gamma by the six-term Lanczos series (about ten significant digits for x > 0): the engine's
// results are bounded by it.
double gammaratio(double a, double b) { return std::exp(lngamma6(a + b)) / (std::exp(lngamma6(a)) * std::exp(lngamma6(b))); }
double lngammaratio(double a, double b) { return lngamma6(a + b) - lngamma6(a) - lngamma6(b); }

// Runs the recurrence for successive numerators and denominators, two coefficients per pass, until
// their quotient settles to within thresh or 301 passes are done. The second form works in x / (1
// - x), so x must stay below 1.
double betafrac(double a, double b, double x, bool second)
{
  double k1, k2, k3, k4, k5, k6, k7, k8, z;
  if (!second) {
    k1 = a; k2 = a + b; k3 = a; k4 = a + 1; k5 = 1; k6 = b - 1; k7 = a + 1; k8 = a + 2; z = x;
  } else {
    k1 = a; k2 = b - 1; k3 = a; k4 = a + 1; k5 = 1; k6 = a + b; k7 = a + 1; k8 = a + 2; z = x / (1 - x);
  }
  double pkm2 = 0, qkm2 = 1, pkm1 = 1, qkm1 = 1, ans = 1, r = 1, t = 1;
  for (int n = 0; n <= 300; ++n) {
    double xk = -(z * k1 * k2) / (k3 * k4);
    double pk = pkm1 + pkm2 * xk;
    double qk = qkm1 + qkm2 * xk;
    pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
    xk = (z * k5 * k6) / (k7 * k8);
    pk = pkm1 + pkm2 * xk;
    qk = qkm1 + qkm2 * xk;
    pkm2 = pkm1; pkm1 = pk; qkm2 = qkm1; qkm1 = qk;
    if (qk != 0) r = pk / qk;
    if (r != 0) {
      t = std::fabs((ans - r) / r);
      ans = r;
    } else {
      t = 1;
    }
    if (t < thresh) break;
    if (!second) {
      k1 += 1; k2 += 1; k3 += 2; k4 += 2; k5 += 1; k6 -= 1; k7 += 2; k8 += 2;
    } else {
      k1 += 1; k2 -= 1; k3 += 2; k4 += 2; k5 += 1; k6 += 1; k7 += 2; k8 += 2;
    }
    // Only the quotient pk / qk matters, so all four terms are scaled together. big and biginv are
    // 2^52 and 2^-52, which makes the scaling exact within the normal range.
    if (std::fabs(qk) + std::fabs(pk) > big) {
      pkm2 *= biginv; pkm1 *= biginv; qkm2 *= biginv; qkm1 *= biginv;
    }
    if (std::fabs(qk) < biginv || std::fabs(pk) < biginv) {
      pkm2 *= big; pkm1 *= big; qkm2 *= big; qkm1 *= big;
    }
  }
  return ans;
}

} // namespace

double grpolyval(double x, const double* c, int n)
{
  double r = c[0];
  for (int i = 1; i <= n; ++i) r = r * x + c[i];
  return r;
}

// The leading coefficient 1 is implied, so c holds n values and n must be at least 1. With c = {3,
// 4}, n = 2 and x = 10 the steps are 13 and 134.
double grpolyval1(double x, const double* c, int n)
{
  double r = x + c[0];
  for (int i = 1; i < n; ++i) r = r * x + c[i];
  return r;
}

double grbetafrac1(double a, double b, double x) { return betafrac(a, b, x, false); }
double grbetafrac2(double a, double b, double x) { return betafrac(a, b, x, true); }

double grbetaseries(double a, double b, double x)
{
  const double ai = 1 / a;
  double u = (1 - b) * x;
  double v = u / (a + 1);
  const double t1 = v;
  double t = u;
  double n = 2, s = 0;
  const double z = MACHEP * ai;
  // The callers' conditions make the series converge; the bound only guards against NaN input.
  for (int guard = 0; std::fabs(v) > z && guard < 100000; ++guard) {
    u = (n - b) * x / n;
    t *= u;
    v = t / (a + n);
    s += v;
    n += 1;
  }
  // The two leading terms come last, after the smaller ones have been summed, which loses less to
  // rounding. For b = 1 the other terms vanish and the sum is 1 / a.
  s += t1 + ai;
  const double y = a * std::log(x);
  if (a + b < MAXGAM && std::fabs(y) < MAXLOG) return s * gammaratio(a, b) * std::pow(x, a);
  const double q = lngammaratio(a, b) + y + std::log(s);
  return q < MINLOG ? 0 : std::exp(q);
}

double grincbeta(double a, double b, double x)
{
  if (a <= 0 || b <= 0) return 0;
  if (x <= 0 || x >= 1) return x == 1 ? 1 : 0;
  if (b * x <= 1 && x <= 0.95) return grbetaseries(a, b, x);
  double xc = 1 - x;
  bool swapped = false;
  // Uses I_x(a, b) = 1 - I_(1-x)(b, a) to work on the smaller side. For a = 2, b = 3, x = 0.8 the
  // limit is 0.4, so the series is taken with a = 3, b = 2, x = 0.2; it gives 0.0272 and the
  // result is 0.9728.
  if (x > a / (a + b)) {
    std::swap(a, b);
    std::swap(x, xc);
    swapped = true;
  }
  double t;
  if (swapped && b * x <= 1 && x <= 0.95) {
    t = grbetaseries(a, b, x);
  } else {
    double w;
    if (x * (a + b - 2) - (a - 1) < 0) w = grbetafrac1(a, b, x);
    else w = grbetafrac2(a, b, x) / xc;
    const double y = a * std::log(x), u = b * std::log(xc);
    if (a + b < MAXGAM && std::fabs(y) < MAXLOG && std::fabs(u) < MAXLOG) {
      t = std::pow(xc, b) * std::pow(x, a) / a * w * gammaratio(a, b);
    } else {
      const double s = y + u + lngammaratio(a, b) + std::log(w / a);
      t = s < MINLOG ? 0 : std::exp(s);
    }
  }
  // A tail too small to show in 1 - t still leaves the result just below 1.
  if (swapped) return t <= MACHEP ? 1 - MACHEP : 1 - t;
  return t;
}

// Keeps the root between x0 and x1, with yl and yh the function values there. While reversed is
// set, x, a, b and y0 belong to the mirrored problem, and the return undoes it; a change to one of
// them must keep all four in step.
double grincbetainv(double aa, double bb, double yy0)
{
  if (yy0 <= 0) return 0;
  if (yy0 >= 1) return 1;
  if (std::isnan(yy0) || std::isnan(aa) || std::isnan(bb)) return 0;
  double x0 = 0, yl = 0, x1 = 1, yh = 1;
  bool newtondone = false, reversed = false;
  double a = aa, b = bb, y0 = yy0, x = 0, y = 0, d;
  enum class Step { Halve, Newton, Done } next;
  if (aa <= 1 || bb <= 1) {
    d = 1e-6;
    x = a / (a + b);
    y = grincbeta(a, b, x);
    next = Step::Halve;
  } else {
    d = 1e-4;
    double yp = -normalquantile(yy0, NormalQuantileMethod::Cephes);
    // Solves for the smaller tail: yy0 = 0.9 becomes y0 = 0.1 with the parameters exchanged.
    if (yy0 > 0.5) {
      reversed = true;
      a = bb;
      b = aa;
      y0 = 1 - yy0;
      yp = -yp;
    }
    const double lgm = (yp * yp - 3) / 6;
    const double h = 2 / (1 / (2 * a - 1) + 1 / (2 * b - 1));
    const double w = 2 * (yp * std::sqrt(h + lgm) / h - (1 / (2 * b - 1) - 1 / (2 * a - 1)) * (lgm + 0.8333333333333334 - 2 / (3 * h)));
    if (w < MINLOG) {
      x = 0;
      next = Step::Done;
    } else {
      x = a / (a + b * std::exp(w));
      y = grincbeta(a, b, x);
      next = std::fabs((y - y0) / y0) < 0.2 ? Step::Newton : Step::Halve;
    }
  }
  // Restarts of the halving are few in practice; the bound keeps odd input from cycling.
  for (int round = 0; round < 1000 && next != Step::Done; ++round) {
    if (next == Step::Halve) {
      double di = 0.5;
      int dir = 0;
      bool restart = false;
      next = Step::Done;
      bool finished = false;
      for (int i = 0; i < 100 && !finished; ++i) {
        // The first pass uses the x and y already worked out by the start or by a restart.
        if (i != 0) {
          x = x0 + di * (x1 - x0);
          if (x == 1) x = 1 - MACHEP;
          if (x == 0) {
            di = 0.5;
            x = x0 + di * (x1 - x0);
            if (x == 0) {
              x = 0;
              finished = true;
              next = Step::Done;
              break;
            }
          }
          y = grincbeta(a, b, x);
          if (std::fabs((x1 - x0) / (x1 + x0)) < d || std::fabs((y - y0) / y0) < d) {
            next = Step::Newton;
            finished = true;
            break;
          }
        }
        if (y < y0) {
          x0 = x;
          yl = y;
          // dir counts moves in one direction. After several, di is pushed towards the far end
          // (0.5, 0.75, then 0.9375) so that a distant root is reached sooner; a change of
          // direction sets it back to 0.5.
          if (dir < 0) {
            dir = 0;
            di = 0.5;
          } else if (dir > 3) {
            di = 1 - (1 - di) * (1 - di);
          } else if (dir > 1) {
            di = di / 2 + 0.5;
          } else {
            // yl equals y by now, so this interpolates linearly: yl = 0.1, yh = 0.5 and y0 = 0.2
            // give di = 0.25.
            di = (y0 - y) / (yh - yl);
          }
          dir += 1;
          // Near 1 doubles are too coarse to resolve 1 - x, so the problem is mirrored and the
          // search starts again with a full bracket.
          if (x0 > 0.75) {
            if (reversed) {
              reversed = false;
              a = aa;
              b = bb;
              y0 = yy0;
            } else {
              reversed = true;
              a = bb;
              b = aa;
              y0 = 1 - yy0;
            }
            x = 1 - x;
            y = grincbeta(a, b, x);
            x0 = 0;
            yl = 0;
            x1 = 1;
            yh = 1;
            restart = true;
            finished = true;
          }
        } else {
          x1 = x;
          if (reversed && x1 < MACHEP) {
            x = 0;
            next = Step::Done;
            finished = true;
            break;
          }
          yh = y;
          if (dir > 0) {
            dir = 0;
            di = 0.5;
          } else if (dir < -3) {
            di = di * di;
          } else if (dir < -1) {
            di = di / 2;
          } else {
            di = (y - y0) / (yh - yl);
          }
          dir -= 1;
        }
      }
      if (restart) {
        next = Step::Halve;
        continue;
      }
      if (!finished) {
        if (x0 >= 1) {
          x = 1 - MACHEP;
          next = Step::Done;
        } else if (x <= 0) {
          x = 0;
          next = Step::Done;
        } else {
          next = Step::Newton;
        }
      }
      continue;
    }
    // Newton steps.
    if (newtondone) {
      next = Step::Done;
      continue;
    }
    newtondone = true;
    const double lgm = lngammaratio(a, b);
    bool done = false;
    for (int i = 0; i < 8; ++i) {
      if (i != 0) y = grincbeta(a, b, x);
      if (y < yl) {
        x = x0;
        y = yl;
      } else if (y > yh) {
        x = x1;
        y = yh;
      } else if (y < y0) {
        x0 = x;
        yl = y;
      } else {
        x1 = x;
        yh = y;
      }
      if (x == 1 || x == 0) break;
      // Logarithm of the slope of I_x(a, b) in x, the beta density, by which the Newton step
      // divides.
      const double q = (a - 1) * std::log(x) + (b - 1) * std::log(1 - x) + lgm;
      if (q < MINLOG) {
        done = true;
        break;
      }
      if (q > MAXLOG) break;
      const double stp = (y - y0) / std::exp(q);
      double xt = x - stp;
      // A step that leaves the bracket is replaced by a point inside it: x0 = 0.2, x = 0.4, x1 =
      // 0.6 give 0.25.
      if (xt <= x0) {
        xt = x0 + 0.5 * ((x - x0) / (x1 - x0)) * (x - x0);
        if (xt <= 0) break;
      }
      if (xt >= x1) {
        xt = x1 - 0.5 * ((x1 - x) / (x1 - x0)) * (x1 - x);
        if (xt >= 1) break;
      }
      x = xt;
      if (std::fabs(stp / x) < 128 * MACHEP) {
        done = true;
        break;
      }
    }
    if (done) {
      next = Step::Done;
    } else {
      d = 256 * MACHEP;
      next = Step::Halve;
    }
  }
  if (reversed) return x <= MACHEP ? 1 - MACHEP : 1 - x;
  return x;
}

double fquantile(double df1, double df2, double p)
{
  if (df1 < 1 || df2 < 1 || p <= 0 || p > 1) return 0;
  if (std::isnan(df1) || std::isnan(df2) || std::isnan(p)) return 0;
  // With w = df2 / (df2 + df1 x), P(F > x) is I_w(df2/2, df1/2). The value at 0.5 tells which side
  // the root is on, and the smaller of w and 1 - w is solved for. A p below 0.001 is used
  // directly, since 1 - p would lose its digits. For df1 = df2 = 2 and p = 0.05, w is 0.05 and the
  // result 19.
  double w = grincbeta(df2 / 2, df1 / 2, 0.5);
  if (w > p || p < 0.001) {
    w = grincbetainv(df2 / 2, df1 / 2, p);
    return (df2 - df2 * w) / (df1 * w);
  }
  w = grincbetainv(df1 / 2, df2 / 2, 1 - p);
  return df2 * w / (df1 * (1 - w));
}
