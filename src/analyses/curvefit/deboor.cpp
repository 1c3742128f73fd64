#include "analyses/curvefit/deboor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
inline std::size_t at(int i) { return static_cast<std::size_t>(i); }
} // namespace

void Deboor::setupq(const TarrayD& x, const TarrayD& dy, const TarrayD& y, int n, TarrayDD& v, TarrayDD& qty,
                    int qtycol)
{
  v[1][4] = x[2] - x[1];
  for (int i = 2; i <= n - 1; ++i) {
    v[at(i)][4] = x[at(i + 1)] - x[at(i)];
    v[at(i)][1] = dy[at(i - 1)] / v[at(i - 1)][4];
    v[at(i)][2] = -dy[at(i)] / v[at(i)][4] - dy[at(i)] / v[at(i - 1)][4];
    v[at(i)][3] = dy[at(i + 1)] / v[at(i)][4];
  }
  v[at(n)][1] = 0;
  for (int i = 2; i <= n - 1; ++i)
    v[at(i)][5] = v[at(i)][1] * v[at(i)][1] + v[at(i)][2] * v[at(i)][2] + v[at(i)][3] * v[at(i)][3];
  for (int i = 3; i <= n - 1; ++i) v[at(i - 1)][6] = v[at(i - 1)][2] * v[at(i)][1] + v[at(i - 1)][3] * v[at(i)][2];
  v[at(n - 1)][6] = 0;
  for (int i = 4; i <= n - 1; ++i) v[at(i - 2)][7] = v[at(i - 2)][3] * v[at(i)][1];
  if (n >= 3) v[at(n - 2)][7] = 0;
  v[at(n - 1)][7] = 0;
  double prev = (y[2] - y[1]) / v[1][4];
  for (int i = 2; i <= n - 1; ++i) {
    const double diff = (y[at(i + 1)] - y[at(i)]) / v[at(i)][4];
    qty[at(i)][at(qtycol)] = diff - prev;
    prev = diff;
  }
}

void Deboor::chol1d(double p, TarrayDD& v, const TarrayDD& qty, int qtycol, int n, TarrayDD& u, int ucol,
                    TarrayDD& qu, int qucol)
{
  const std::size_t uc = at(ucol), qc = at(qucol), yc = at(qtycol);
  const double six1mp = 6 * (1 - p), twop = 2 * p;
  for (int i = 2; i <= n - 1; ++i) {
    v[at(i)][1] = six1mp * v[at(i)][5] + twop * (v[at(i - 1)][4] + v[at(i)][4]);
    v[at(i)][2] = six1mp * v[at(i)][6] + p * v[at(i)][4];
    v[at(i)][3] = six1mp * v[at(i)][7];
  }
  if (n - 2 < 2) {
    u[1][uc] = 0;
    u[2][uc] = qty[2][yc] / v[2][1];
    u[3][uc] = 0;
  } else {
    for (int i = 2; i <= n - 2; ++i) {
      double ratio = v[at(i)][2] / v[at(i)][1];
      v[at(i + 1)][1] -= ratio * v[at(i)][2];
      v[at(i + 1)][2] -= ratio * v[at(i)][3];
      v[at(i)][2] = ratio;
      ratio = v[at(i)][3] / v[at(i)][1];
      v[at(i + 2)][1] -= ratio * v[at(i)][3];
      v[at(i)][3] = ratio;
    }
    u[1][uc] = 0;
    v[1][3] = 0;
    u[2][uc] = qty[2][yc];
    for (int i = 2; i <= n - 2; ++i)
      u[at(i + 1)][uc] = qty[at(i + 1)][yc] - v[at(i)][2] * u[at(i)][uc] - v[at(i - 1)][3] * u[at(i - 1)][uc];
    u[at(n)][uc] = 0;
    u[at(n - 1)][uc] /= v[at(n - 1)][1];
    for (int i = n - 2; i >= 2; --i)
      u[at(i)][uc] = u[at(i)][uc] / v[at(i)][1] - u[at(i + 1)][uc] * v[at(i)][2] - u[at(i + 2)][uc] * v[at(i)][3];
  }
  double prev = 0;
  for (int i = 2; i <= n; ++i) {
    qu[at(i)][qc] = (u[at(i)][uc] - u[at(i - 1)][uc]) / v[at(i - 1)][4];
    qu[at(i - 1)][qc] = qu[at(i)][qc] - prev;
    prev = qu[at(i)][qc];
  }
  qu[at(n)][qc] = -qu[at(n)][qc];
}

double Deboor::smooth(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, double S, TarrayDD& a)
{
  err = 0;
  if (n == 2) {
    a[1][1] = y[1];
    a[2][1] = y[2];
    a[1][2] = (y[2] - y[1]) / (x[2] - x[1]);
    a[1][3] = 0;
    a[1][4] = 0;
    return 0;
  }
  TarrayDD v = newmatrix(n, 7);
  setupq(x, dy, y, n, v, a, 4);
  auto sumsq = [&] {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += (a[at(i)][1] * dy[at(i)]) * (a[at(i)][1] * dy[at(i)]);
    return 36 * s;
  };
  double p = 1, c = 0, sf = 0;
  if (S > 0) {
    chol1d(0, v, a, 4, n, a, 3, a, 1);
    sf = sumsq();
    p = 0;
    c = 6;
    if (sf > S) {
      double utru = 0;
      for (int i = 2; i <= n; ++i)
        utru += v[at(i - 1)][4] * (a[at(i - 1)][3] * (a[at(i - 1)][3] + a[at(i)][3]) + a[at(i)][3] * a[at(i)][3]);
      const double ooss = 1 / std::sqrt(S);
      double oosf = 1 / std::sqrt(sf);
      double q = -(oosf - ooss) * sf / (6 * utru * oosf);
      double prevq = 0, prevsf = oosf;
      for (int step = 1;; ++step) {
        p = q / (1 + q);
        chol1d(p, v, a, 4, n, a, 3, a, 1);
        sf = sumsq() / ((1 + q) * (1 + q));
        if (std::fabs(sf - S) <= 0.01 * S) {
          c = 6 / (1 + q);
          break;
        }
        oosf = 1 / std::sqrt(sf);
        // A repeated value would make the secant step divide by zero; a runaway search never ends.
        if (oosf == prevsf || step >= maxsteps || !std::isfinite(q)) {
          err = 1;
          return sf;
        }
        const double change = (q - prevq) / (oosf - prevsf) * (oosf - ooss);
        prevq = q;
        q -= change;
        prevsf = oosf;
      }
    }
  } else {
    chol1d(1, v, a, 4, n, a, 3, a, 1);
  }
  polynomial(y, dy, n, p, c, v, a);
  return sf;
}

void Deboor::polynomial(const TarrayD& y, const TarrayD& dy, int n, double p, double c, const TarrayDD& v,
                        TarrayDD& a)
{
  for (int i = 1; i <= n; ++i) {
    a[at(i)][1] = y[at(i)] - c * dy[at(i)] * dy[at(i)] * a[at(i)][1];
    a[at(i)][3] *= 6 * p;
  }
  for (int i = 1; i <= n - 1; ++i) {
    a[at(i)][4] = (a[at(i + 1)][3] - a[at(i)][3]) / v[at(i)][4];
    a[at(i)][2] = (a[at(i + 1)][1] - a[at(i)][1]) / v[at(i)][4] - (a[at(i)][3] + a[at(i)][4] / 3 * v[at(i)][4]) / 2 * v[at(i)][4];
  }
}

void Deboor::interv(const TarrayD& xt, int lxt, double x, int& left, int& mflag)
{
  auto above = [&] {
    mflag = x == xt[at(lxt)] ? 0 : 1;
    left = lxt;
    while (left > 1 && xt[at(left)] >= xt[at(lxt)]) --left;
  };
  int lo = ilo < 1 ? 1 : ilo;
  int hi = lo + 1;
  if (hi >= lxt) {
    if (x >= xt[at(lxt)]) return above();
    if (lxt < 2) {
      left = 1;
      mflag = -1;
      return;
    }
    lo = lxt - 1;
    hi = lxt;
  }
  if (x >= xt[at(hi)]) {
    for (int step = 1;; step *= 2) {
      lo = hi;
      hi = lo + step;
      if (hi >= lxt) {
        if (x >= xt[at(lxt)]) {
          ilo = lo;
          return above();
        }
        hi = lxt;
        break;
      }
      if (x < xt[at(hi)]) break;
    }
  } else if (x < xt[at(lo)]) {
    for (int step = 1;; step *= 2) {
      hi = lo;
      lo = hi - step;
      if (lo <= 1) {
        lo = 1;
        if (x < xt[1]) {
          ilo = 1;
          left = 1;
          mflag = -1;
          return;
        }
        break;
      }
      if (x >= xt[at(lo)]) break;
    }
  }
  for (;;) {
    const int middle = (lo + hi) / 2;
    if (middle == lo) break;
    if (x >= xt[at(middle)]) lo = middle;
    else hi = middle;
  }
  ilo = lo;
  left = lo;
  mflag = 0;
}

double Deboor::ppvalu(const TarrayD& br, const TarrayDD& coef, int l, int k, double x, int jderiv)
{
  if (k - jderiv <= 0) return 0;
  int i = 1, mflag = 0;
  interv(br, l + 1, x, i, mflag);
  if (i > l) i = l;
  const double h = x - br[at(i)];
  double fmmjdr = k - jderiv, value = 0;
  for (int m = k; m >= jderiv + 1; --m) {
    value = (value / fmmjdr) * h + coef[at(m)][at(i)];
    fmmjdr -= 1;
  }
  return value;
}

bool Deboor::monotone(const TarrayD& br, const TarrayDD& coef, int l)
{
  const double b = coef[2][1];
  for (int i = 2; i <= l; ++i)
    if ((b < 0 && coef[2][at(i)] > 0) || (b > 0 && coef[2][at(i)] < 0)) return false;
  for (int i = 1; i <= l; ++i) {
    const double c2 = coef[2][at(i)], c3 = coef[3][at(i)], c4 = coef[4][at(i)];
    const double w = br[at(i + 1)] - br[at(i)];
    auto inside = [w](double r) { return r >= 0 && r < w; };
    if (c4 != 0) {
      const double t = c3 * c3 - 2 * c2 * c4;
      if (t < 0) continue;
      if (inside((-c3 - std::sqrt(t)) / c4) || inside((std::sqrt(t) - c3) / c4)) return false;
    } else if (c3 != 0) {
      if (inside(-c2 / c3)) return false;
    }
  }
  return true;
}

TarrayDD Deboor::coefficients(const TarrayDD& a, int n)
{
  TarrayDD coef = newmatrix(4, n);
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= n - 1; ++i) coef[at(j)][at(i)] = a[at(i)][at(j)];
  return coef;
}

namespace {

// A value with its derivative with respect to the trial value q.
struct Dual {
  double v = 0, d = 0;
};
inline Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
inline Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
inline Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.v * b.d + a.d * b.v}; }
inline Dual operator*(double a, Dual b) { return {a * b.v, a * b.d}; }
inline Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }

// Leave-one-out quantities of the smoothing spline of all n points at the trial value q (the
// system 6 Q'D^2Q + q R, p = q / (1 + q)). Leaving point m out is giving it zero weight, the
// limit of a rank-one change of the system, so one banded factorisation serves every m: its
// residual at m is delta = (q_m' B^-1 Q'y) / (q_m' B^-1 q_m), and the weighted sum of squares of
// the other points follows from the band of B^-1 and of B^-1 M B^-1 (the latter from the
// derivative of B^-1 in q).
class LeaveOneOut {
public:
  LeaveOneOut(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n) : n(n), dy(dy)
  {
    v = newmatrix(n + 2, 7);
    TarrayDD qty = newmatrix(n + 2, 1);
    Deboor::setupq(x, dy, y, n, v, qty, 1);
    h = newvector(n + 2);
    ty = newvector(n + 2);
    for (int i = 1; i <= n - 1; ++i) h[at(i)] = x[at(i + 1)] - x[at(i)];
    for (int i = 2; i <= n - 1; ++i) ty[at(i)] = qty[at(i)][1];
    const std::size_t sz = at(n + 3);
    D.assign(sz, {});
    L1.assign(sz, {});
    L2.assign(sz, {});
    S0.assign(sz, {});
    S1.assign(sz, {});
    S2.assign(sz, {});
    g.assign(sz, 0);
    t.assign(sz, 0);
    w.assign(sz, 0);
  }

  // The scale at which 6 M and q R weigh alike.
  double centre() const
  {
    double m = 0, r = 0;
    for (int i = 2; i <= n - 1; ++i) {
      m += 6 * v[at(i)][5];
      r += 2 * (h[at(i - 1)] + h[at(i)]);
    }
    return r > 0 && m > 0 ? m / r : 1;
  }

  // sf[m] and delta[m] for m = 2..n-1 at q >= 0.
  void evaluate(double q, TarrayD& sf, TarrayD& delta)
  {
    factor(6, q);
    solve(ty, g);
    // Residuals of the whole fit r = 6 D^2 Q g, their weighted sum of squares, and t = B^-1 Q'r.
    TarrayD r = newvector(n);
    double ssr = 0;
    for (int i = 1; i <= n; ++i) {
      const double qg = applyQ(g, i);
      r[at(i)] = 6 * dy[at(i)] * dy[at(i)] * qg;
      ssr += 36 * dy[at(i)] * dy[at(i)] * qg * qg;
    }
    for (int j = 2; j <= n - 1; ++j) w[at(j)] = applyQt(r, j);
    solve(w, t);
    bandinverse();
    for (int m = 2; m <= n - 1; ++m) {
      double c[3];
      coefficients(m, c);
      const Dual beta = quad(m, c);
      const double alpha = dot(g, m, c), tau = dot(t, m, c);
      const double gamma = (beta.v + q * beta.d) / 6;
      const double d = alpha / beta.v;
      delta[at(m)] = d;
      sf[at(m)] = std::max(0.0, ssr - 12 * d * tau + 36 * d * d * gamma);
    }
  }

  // delta[m] of the interpolating splines (p = 1).
  void interpolating(TarrayD& delta)
  {
    factor(0, 1);
    solve(ty, g);
    bandinverse();
    for (int m = 2; m <= n - 1; ++m) {
      double c[3];
      coefficients(m, c);
      delta[at(m)] = dot(g, m, c) / quad(m, c).v;
    }
  }

private:
  // B = a M + q R as L D L' with unit L of two subdiagonals (as in chol1d), derivatives in q.
  void factor(double a, double q)
  {
    for (int i = 2; i <= n - 1; ++i) {
      const double r0 = 2 * (h[at(i - 1)] + h[at(i)]), r1 = i <= n - 2 ? h[at(i)] : 0;
      D[at(i)] = {a * v[at(i)][5] + q * r0, r0};
      L1[at(i)] = i <= n - 2 ? Dual{a * v[at(i)][6] + q * r1, r1} : Dual{};
      L2[at(i)] = i <= n - 3 ? Dual{a * v[at(i)][7], 0} : Dual{};
    }
    for (int i = 2; i <= n - 2; ++i) {
      const Dual e1 = L1[at(i)], e2 = L2[at(i)];
      const Dual r1 = e1 / D[at(i)];
      D[at(i + 1)] = D[at(i + 1)] - r1 * e1;
      L1[at(i + 1)] = L1[at(i + 1)] - r1 * e2;
      L1[at(i)] = r1;
      const Dual r2 = e2 / D[at(i)];
      if (i + 2 <= n - 1) D[at(i + 2)] = D[at(i + 2)] - r2 * e2;
      L2[at(i)] = r2;
    }
  }
  void solve(const std::vector<double>& rhs, std::vector<double>& u) const
  {
    for (int i = 2; i <= n - 1; ++i) {
      double s = rhs[at(i)];
      if (i >= 3) s -= L1[at(i - 1)].v * u[at(i - 1)];
      if (i >= 4) s -= L2[at(i - 2)].v * u[at(i - 2)];
      u[at(i)] = s;
    }
    for (int i = 2; i <= n - 1; ++i) u[at(i)] /= D[at(i)].v;
    u[at(n)] = u[at(n + 1)] = 0;
    for (int i = n - 2; i >= 2; --i) u[at(i)] -= L1[at(i)].v * u[at(i + 1)] + L2[at(i)].v * u[at(i + 2)];
  }
  // The band |j - k| <= 2 of B^-1 from the bottom up (Hutchinson and de Hoog).
  void bandinverse()
  {
    S0[at(n)] = S0[at(n + 1)] = S1[at(n)] = S1[at(n - 1)] = {};
    for (int i = n - 1; i >= 2; --i) {
      S2[at(i)] = Dual{} - (L1[at(i)] * S1[at(i + 1)] + L2[at(i)] * S0[at(i + 2)]);
      S1[at(i)] = Dual{} - (L1[at(i)] * S0[at(i + 1)] + L2[at(i)] * S1[at(i + 1)]);
      S0[at(i)] = Dual{1, 0} / D[at(i)] - L1[at(i)] * S1[at(i)] - L2[at(i)] * S2[at(i)];
    }
  }
  // q_m: the weights of y_m in Q'y, at m - 1, m, m + 1 (those outside 2..n-1 zero).
  void coefficients(int m, double c[3]) const
  {
    c[0] = m - 1 >= 2 ? 1 / h[at(m - 1)] : 0;
    c[1] = -1 / h[at(m - 1)] - 1 / h[at(m)];
    c[2] = m + 1 <= n - 1 ? 1 / h[at(m)] : 0;
  }
  Dual quad(int m, const double c[3]) const
  {
    Dual s = (c[1] * c[1]) * S0[at(m)];
    if (c[0] != 0) s = s + (c[0] * c[0]) * S0[at(m - 1)] + (2 * c[0] * c[1]) * S1[at(m - 1)];
    if (c[2] != 0) s = s + (c[2] * c[2]) * S0[at(m + 1)] + (2 * c[1] * c[2]) * S1[at(m)];
    if (c[0] != 0 && c[2] != 0) s = s + (2 * c[0] * c[2]) * S2[at(m - 1)];
    return s;
  }
  static double dot(const std::vector<double>& u, int m, const double c[3])
  {
    return c[0] * u[at(m - 1)] + c[1] * u[at(m)] + c[2] * u[at(m + 1)];
  }
  double applyQ(const std::vector<double>& u, int i) const
  {
    double s = 0;
    if (i >= 3) s += u[at(i - 1)] / h[at(i - 1)];
    if (i >= 2 && i <= n - 1) s -= u[at(i)] * (1 / h[at(i - 1)] + 1 / h[at(i)]);
    if (i <= n - 2) s += u[at(i + 1)] / h[at(i)];
    return s;
  }
  double applyQt(const TarrayD& r, int j) const
  {
    return (r[at(j + 1)] - r[at(j)]) / h[at(j)] - (r[at(j)] - r[at(j - 1)]) / h[at(j - 1)];
  }

  int n;
  const TarrayD& dy;
  TarrayDD v;
  TarrayD h, ty;
  std::vector<Dual> D, L1, L2, S0, S1, S2;
  std::vector<double> g, t, w;
};

// Cubic Hermite interpolation of (X, Y), X ascending, slopes from the parabola through each
// node and its neighbours.
double hermite(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& dY,
               std::size_t k, double x)
{
  const double hx = X[k + 1] - X[k], s = (x - X[k]) / hx;
  const double h00 = (1 + 2 * s) * (1 - s) * (1 - s), h10 = s * (1 - s) * (1 - s), h01 = s * s * (3 - 2 * s),
               h11 = s * s * (s - 1);
  return h00 * Y[k] + h10 * hx * dY[k] + h01 * Y[k + 1] + h11 * hx * dY[k + 1];
}
std::vector<double> slopes(const std::vector<double>& X, const std::vector<double>& Y)
{
  const std::size_t m = X.size();
  std::vector<double> d(m, 0);
  if (m < 2) return d;
  if (m == 2) {
    d[0] = d[1] = (Y[1] - Y[0]) / (X[1] - X[0]);
    return d;
  }
  auto parabola = [&](std::size_t a, std::size_t b, std::size_t c, std::size_t at) {
    const double s1 = (Y[b] - Y[a]) / (X[b] - X[a]), s2 = (Y[c] - Y[b]) / (X[c] - X[b]);
    const double curv = (s2 - s1) / (X[c] - X[a]);
    return s1 + curv * ((X[at] - X[a]) + (X[at] - X[b]));
  };
  d[0] = parabola(0, 1, 2, 0);
  for (std::size_t k = 1; k + 1 < m; ++k) d[k] = parabola(k - 1, k, k + 1, k);
  d[m - 1] = parabola(m - 3, m - 2, m - 1, m - 1);
  return d;
}

// For every interior point m, the left-out fit tabulated against L = ln sf over the trial values
// (from q = 0 on): its residual delta at x[m] and its p, with the slopes for Hermite
// interpolation; the fits at q = 0 (sf0, d0) and the interpolating ones (dinf).
struct CvTables {
  int n = 0;
  TarrayD sf0, d0, dinf;
  std::vector<std::vector<double>> L, Y, dY, P, dP; // L ascending

  // stopped when keepgoing answered false: the tables are then incomplete.
  bool stopped = false;

  CvTables(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, bool withp,
           const Deboor::Keepgoing& keepgoing = {})
      : n(n)
  {
    LeaveOneOut loo(x, y, dy, n);
    sf0 = newvector(n);
    d0 = newvector(n);
    dinf = newvector(n);
    TarrayD sf = newvector(n), dl = newvector(n);
    loo.evaluate(0, sf0, d0);
    loo.interpolating(dinf);
    const double smin = 0.025 * 0.025 * (n - 1);
    // Trial values from where no fit has moved off its straight line by more than 1e-3 up to
    // where every fit lies below the smallest S; 10 per unit of ln q.
    const double qc = loo.centre(), step = 0.1;
    auto q = [&](double lnq) { return qc * std::exp(lnq); };
    double lo = 0;
    // Each trial value costs a few passes over the points; about 900 of them at most.
    const auto ask = [&](double fraction) {
      if (keepgoing && !keepgoing(fraction)) stopped = true;
      return !stopped;
    };
    for (; lo > -40; lo -= 1) {
      if (!ask(0)) return;
      loo.evaluate(q(lo), sf, dl);
      double worst = 0;
      for (int m = 2; m <= n - 1; ++m)
        if (sf0[at(m)] > 0) worst = std::max(worst, 1 - sf[at(m)] / sf0[at(m)]);
      if (worst < 1e-3) break;
    }
    L.resize(at(n + 1));
    Y.resize(at(n + 1));
    P.resize(at(n + 1));
    for (int m = 2; m <= n - 1; ++m)
      if (sf0[at(m)] > 0) {
        L[at(m)].push_back(std::log(sf0[at(m)]));
        Y[at(m)].push_back(d0[at(m)]);
        if (withp) P[at(m)].push_back(0);
      }
    for (double lnq = lo; lnq <= 40; lnq += step) {
      if (!ask((lnq - lo) / (40 - lo))) return;
      const double qq = q(lnq);
      loo.evaluate(qq, sf, dl);
      double highest = 0;
      for (int m = 2; m <= n - 1; ++m) {
        if (sf0[at(m)] <= 0 || !(sf[at(m)] > 0)) continue;
        highest = std::max(highest, sf[at(m)]);
        const double l = std::log(sf[at(m)]);
        if (l < L[at(m)].back()) {
          L[at(m)].push_back(l);
          Y[at(m)].push_back(dl[at(m)]);
          if (withp) P[at(m)].push_back(qq / (1 + qq));
        }
      }
      if (highest < 0.5 * smin) break;
    }
    dY.resize(at(n + 1));
    dP.resize(at(n + 1));
    for (int m = 2; m <= n - 1; ++m) {
      std::reverse(L[at(m)].begin(), L[at(m)].end());
      std::reverse(Y[at(m)].begin(), Y[at(m)].end());
      std::reverse(P[at(m)].begin(), P[at(m)].end());
      dY[at(m)] = slopes(L[at(m)], Y[at(m)]);
      if (withp) dP[at(m)] = slopes(L[at(m)], P[at(m)]);
    }
  }

  // delta and p of the fit without point m at S = f^2 (n - 1), f = 0.025 c.
  void lookup(int m, int c, double& delta, double& p) const
  {
    const std::vector<double>& Lm = L[at(m)];
    if (c == 0) {
      delta = dinf[at(m)];
      p = 1;
      return;
    }
    const double f = 0.025 * c, lnS = std::log(f * f * (n - 1));
    if (Lm.empty() || lnS >= Lm.back()) {
      // At or above the straight line's sum of squares: that line.
      delta = d0[at(m)];
      p = 0;
    } else if (lnS <= Lm.front()) {
      // Beyond the last trial value the residuals shrink like 1/q: delta - dinf and 1 - p like
      // sqrt(sf).
      const double r = std::exp((lnS - Lm.front()) / 2);
      delta = dinf[at(m)] + (Y[at(m)].front() - dinf[at(m)]) * r;
      p = P[at(m)].empty() ? 1 : 1 - (1 - P[at(m)].front()) * r;
    } else {
      const auto k = static_cast<std::size_t>(std::upper_bound(Lm.begin(), Lm.end(), lnS) - Lm.begin()) - 1;
      delta = hermite(Lm, Y[at(m)], dY[at(m)], k, lnS);
      p = dP[at(m)].empty() ? 0.5 : std::clamp(hermite(Lm, P[at(m)], dP[at(m)], k, lnS), 0.0, 1.0);
    }
  }
};

} // namespace

std::vector<double> Deboor::crossvalidationscores(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n,
                                                  const Keepgoing& keepgoing)
{
  std::vector<double> E(401, 0.0);
  if (n < 3) return E;
  const CvTables t(x, y, dy, n, false, keepgoing);
  if (t.stopped) return {};
  for (int m = 2; m <= n - 1; ++m) {
    // S grows with c: the interval moves up the table.
    const std::vector<double>& Lm = t.L[at(m)];
    std::size_t k = 0;
    for (int c = 0; c <= 400; ++c) {
      double d = 0, p = 0;
      if (c > 0 && !Lm.empty()) {
        const double f = 0.025 * c, lnS = std::log(f * f * (n - 1));
        if (lnS > Lm.front() && lnS < Lm.back()) {
          while (k + 2 < Lm.size() && Lm[k + 1] <= lnS) ++k;
          d = hermite(Lm, t.Y[at(m)], t.dY[at(m)], k, lnS);
          E[at(c)] += d * d;
          continue;
        }
      }
      t.lookup(m, c, d, p);
      E[at(c)] += d * d;
    }
  }
  for (double& e : E) e = std::sqrt(e);
  return E;
}

double Deboor::crossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, bool monotonic,
                             const Keepgoing& keepgoing)
{
  constexpr double rejected = std::numeric_limits<double>::infinity();
  if (n < 3) return 0;
  if (!monotonic) {
    const std::vector<double> E = crossvalidationscores(x, y, dy, n, keepgoing);
    if (E.empty()) return -1;
    return 0.025 * static_cast<double>(std::min_element(E.begin(), E.end()) - E.begin());
  }
  // The tables are the first tenth of the work, the tests of the left-out fits the rest.
  const CvTables t(x, y, dy, n, true, keepgoing ? Keepgoing([&](double f) { return keepgoing(0.1 * f); }) : Keepgoing());
  if (t.stopped) return -1;
  double best = rejected, bestf = -1;
  TarrayD xo = newvector(n - 1), yo = newvector(n - 1), dyo = newvector(n - 1);
  TarrayDD v = newmatrix(n, 7), a = newmatrix(n, 4);
  for (int c = 0; c <= 400; ++c) {
    double E = 0;
    bool ok = true;
    for (int m = 2; m <= n - 1 && ok; ++m) {
      // A left-out fit tested costs a few passes over the points.
      if (keepgoing && m % 32 == 0 && !keepgoing(0.1 + 0.9 * (c + static_cast<double>(m) / n) / 401)) return -1;
      double d = 0, p = 0;
      t.lookup(m, c, d, p);
      // A straight line is monotone; other left-out fits are built at their p and tested.
      if (monotonic && p > 0) {
        for (int i = 1, k = 1; i <= n; ++i) {
          if (i == m) continue;
          xo[at(k)] = x[at(i)];
          yo[at(k)] = y[at(i)];
          dyo[at(k)] = dy[at(i)];
          ++k;
        }
        const int k = n - 1;
        if (k > 2) {
          setupq(xo, dyo, yo, k, v, a, 4);
          chol1d(p, v, a, 4, k, a, 3, a, 1);
          polynomial(yo, dyo, k, p, 6 * (1 - p), v, a);
          ok = monotone(xo, coefficients(a, k), k - 1);
        }
      }
      E += d * d;
    }
    const double score = ok ? std::sqrt(E) : rejected;
    if (score < best) {
      best = score;
      bestf = 0.025 * c;
    }
  }
  return bestf;
}
