/*
 * Minimises a function of one variable in two stages, calling it only at single points. mnbrak
 * walks downhill from two starting points until the middle of three points is no higher than its
 * neighbours, and its triple can be handed to brent. brent then narrows that interval, mixing
 * parabolic steps with golden sections, and keeps the best point found.
 */
#include "numerics/linemin.h"

#include <algorithm>
#include <cmath>

#include "numerics/hooks.h"

namespace linemin {

bool mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc, const Function& f)
{
  constexpr double gold = 1.618034, glimit = 100, tiny = 1e-20;
  // A minimum is bracketed within a few dozen steps; a flat function would widen the search
  // without end.
  constexpr int maxsteps = 200;
  fa = f(ax);
  fb = f(bx);
  // Orders the pair so that going from ax to bx is downhill; cx may therefore end up below ax.
  if (fb > fa) {
    std::swap(ax, bx);
    std::swap(fa, fb);
  }
  cx = bx + gold * (bx - ax);
  fc = f(cx);
  for (int step = 0; fb >= fc; ++step) {
    if (step == maxsteps || !std::isfinite(cx)) return false;
    const double r = (bx - ax) * (fb - fc), q = (bx - cx) * (fb - fa);
    const double d = std::max(std::fabs(q - r), tiny);
    // Vertex of the parabola through the three points. For (x − 3)² from 0 and 1, cx is 2.618 and
    // u comes out at 3.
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
        return true;
      }
      if (fu > fb) {
        cx = u;
        fc = fu;
        return true;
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
  // A NaN also ends the loop, since its comparison is false, so it must not pass for a bracket.
  return !std::isnan(fb) && !std::isnan(fc);
}

double brent(double ax, double bx, double cx, const Function& f, double tol, double& xmin)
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
    // Holds once both a and b lie within tol2 of x.
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
      xmin = x;
      return fx;
    }
    // e starts at 0, so the first step is a golden section.
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      // The parabola is refused unless its step is under half the step before last and lands
      // strictly inside (a, b).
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
    // Points closer than tol1 to x would differ from it by little but rounding.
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

} // namespace linemin
