#include "analyses/association/polyserial.h"

#include <algorithm>
#include <cmath>

#include "numerics/distributions.h"
#include "numerics/hooks.h"
#include "numerics/specialfunctions.h"

namespace polyserial {

double clipln(double v) { return std::log(std::max(v, 1e-200)); }

double func(double rho, const TarrayD& tau, const TarrayD& z, const TarrayI& y, int n, int K)
{
  if (rho <= -1 || rho >= 1) return 1e100;
  const double a = std::sqrt(1 - rho * rho);
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const int c = y[i];
    if (c == 1) sum += clipln(normaltail((tau[1] - rho * z[i]) / a, false));
    else if (c == K) sum += clipln(1 - normaltail((tau[K - 1] - rho * z[i]) / a, false));
    else sum += clipln(normaltail((tau[c] - rho * z[i]) / a, false) - normaltail((tau[c - 1] - rho * z[i]) / a, false));
  }
  return -sum;
}

void mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc, const Objective& f)
{
  constexpr double gold = 1.618034, glimit = 100, tiny = 1e-20;
  fa = f(ax);
  fb = f(bx);
  if (fb > fa) {
    std::swap(ax, bx);
    std::swap(fa, fb);
  }
  cx = bx + gold * (bx - ax);
  fc = f(cx);
  while (fb >= fc) {
    const double r = (bx - ax) * (fb - fc), q = (bx - cx) * (fb - fa);
    const double d = std::max(std::fabs(q - r), tiny);
    double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2 * (q - r >= 0 ? d : -d));
    const double ulim = bx + glimit * (cx - bx);
    double fu;
    if ((bx - u) * (u - cx) > 0) {
      fu = f(u);
      if (fu < fc) {
        ax = bx;
        bx = u;
        fa = fb;
        fb = fu;
        return;
      }
      if (fu > fb) {
        cx = u;
        fc = fu;
        return;
      }
      u = cx + gold * (cx - bx);
      fu = f(u);
    } else if ((cx - u) * (u - ulim) > 0) {
      fu = f(u);
      if (fu < fc) {
        bx = cx;
        cx = u;
        u = cx + gold * (cx - bx);
        fb = fc;
        fc = fu;
        fu = f(u);
      }
    } else if ((u - ulim) * (ulim - cx) >= 0) {
      u = ulim;
      fu = f(u);
    } else {
      u = cx + gold * (cx - bx);
      fu = f(u);
    }
    ax = bx;
    bx = cx;
    cx = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
}

double brent(double ax, double bx, double cx, const Objective& f, double tol, double& xmin)
{
  constexpr int itmax = 100;
  constexpr double cgold = 0.381966, zeps = 1e-10;
  double a = std::min(ax, cx), b = std::max(ax, cx);
  double x = bx, w = bx, v = bx;
  double fx = f(x), fw = fx, fv = fx;
  double d = 0, e = 0;
  for (int iter = 1; iter <= itmax; ++iter) {
    const double xm = 0.5 * (a + b);
    const double tol1 = tol * std::fabs(x) + zeps, tol2 = 2 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
        e = x >= xm ? a - x : b - x;
        d = cgold * e;
      } else {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = xm - x >= 0 ? tol1 : -tol1;
      }
    } else {
      e = x >= xm ? a - x : b - x;
      d = cgold * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0 ? tol1 : -tol1);
    const double fu = f(u);
    if (fu <= fx) {
      if (u >= x) a = x;
      else b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x) a = u;
      else b = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  logline("pause in routine BRENT - too many iterations");
  xmin = x;
  return fx;
}

void polyser(const TarrayD& z, const TarrayD& tau, const TarrayI& y, int n, int K, double& rho, double& chisq)
{
  const Objective f = [&](double r) { return func(r, tau, z, y, n, K); };
  double ax = -1, bx = 0, cx = 0, fa = 0, fb = 0, fc = 0;
  mnbrak(ax, bx, cx, fa, fb, fc, f);
  const double fmin = brent(ax, bx, cx, f, 1e-6, rho);
  chisq = 2 * (f(0) - fmin);
  if (chisq <= 0) chisq = 1e-10;
}

bool estimate(const TarrayD& x, const TarrayD& y, int n, double& rho, double& p)
{
  if (n < 1) return false;
  TarrayI c = newivector(n);
  double lo = 0, hi = 0;
  for (int i = 1; i <= n; ++i) {
    if (y[i] != std::trunc(y[i])) return false;
    lo = i == 1 ? y[i] : std::min(lo, y[i]);
    hi = i == 1 ? y[i] : std::max(hi, y[i]);
  }
  // A single category, or a constant continuous variable, carries no correlation.
  if (hi - lo > 100 || hi == lo) return false;
  const int K = static_cast<int>(hi - lo) + 1;
  TarrayD count = newvector(K);
  for (int i = 1; i <= n; ++i) {
    c[i] = static_cast<int>(y[i] - lo) + 1;
    count[c[i]] += 1;
  }
  TarrayD tau = newvector(K);
  double cum = 0;
  for (int k = 1; k <= K; ++k) {
    cum += count[k];
    tau[k] = normalquantilebs(cum / n);
  }
  double mean = 0;
  for (int i = 1; i <= n; ++i) mean += x[i];
  mean /= n;
  double ss = 0, xmin = x[1], xmax = x[1];
  for (int i = 1; i <= n; ++i) {
    ss += (x[i] - mean) * (x[i] - mean);
    xmin = std::min(xmin, x[i]);
    xmax = std::max(xmax, x[i]);
  }
  if (xmin == xmax) return false;
  const double sigma = std::sqrt(ss / n);
  TarrayD z = newvector(n);
  for (int i = 1; i <= n; ++i) z[i] = (x[i] - mean) / sigma;
  double chisq = 0;
  polyser(z, tau, c, n, K, rho, chisq);
  p = GAMMQ(0.5, chisq / 2);
  return true;
}

} // namespace polyserial
