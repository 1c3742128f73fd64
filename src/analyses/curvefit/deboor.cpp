#include "analyses/curvefit/deboor.h"

#include <cmath>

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
  for (int i = 1; i <= n; ++i) {
    a[at(i)][1] = y[at(i)] - c * dy[at(i)] * dy[at(i)] * a[at(i)][1];
    a[at(i)][3] *= 6 * p;
  }
  for (int i = 1; i <= n - 1; ++i) {
    a[at(i)][4] = (a[at(i + 1)][3] - a[at(i)][3]) / v[at(i)][4];
    a[at(i)][2] = (a[at(i + 1)][1] - a[at(i)][1]) / v[at(i)][4] - (a[at(i)][3] + a[at(i)][4] / 3 * v[at(i)][4]) / 2 * v[at(i)][4];
  }
  return sf;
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

double Deboor::crossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, bool monotonic)
{
  constexpr double rejected = 2147483647.0;
  double best = rejected, bestf = -1;
  TarrayD xo = newvector(n - 1), yo = newvector(n - 1), dyo = newvector(n - 1);
  TarrayDD a = newmatrix(n, 4);
  for (int c = 0; c <= 400; ++c) {
    const double f = 0.025 * c;
    double E = 0;
    bool ok = true;
    for (int m = 2; m <= n - 1 && ok; ++m) {
      for (int i = 1, k = 1; i <= n; ++i) {
        if (i == m) continue;
        xo[at(k)] = x[at(i)];
        yo[at(k)] = y[at(i)];
        dyo[at(k)] = dy[at(i)];
        ++k;
      }
      smooth(xo, yo, dyo, n - 1, f * f * (n - 1), a);
      if (err != 0) {
        ok = false;
        break;
      }
      const TarrayDD coef = coefficients(a, n - 1);
      if (monotonic && !monotone(xo, coef, n - 2)) {
        ok = false;
        break;
      }
      ilo = 1;
      const double e = ppvalu(xo, coef, n - 2, 4, x[at(m)], 0) - y[at(m)];
      E += e * e;
    }
    const double score = ok ? std::sqrt(E) : rejected;
    if (score < best) {
      best = score;
      bestf = f;
    }
  }
  return bestf;
}
