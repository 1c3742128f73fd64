#include "numerics/twosampletests.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "numerics/svd.h"

namespace {

void linefitscaled(const TarrayD& x, const TarrayD& y, int n, const TarrayD& sig, bool useweights, double& a, double& b,
                   double& siga, double& sigb, double& chi2, double& q, bool throughorigin, bool& err)
{
  err = false;
  b = 0;
  auto known = [&](int i) { return !ismissing(x[i]) && !ismissing(y[i]); };
  int m = 0;
  double S = 0, Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
  for (int i = 1; i <= n; ++i) {
    if (!known(i)) continue;
    ++m;
    const double w = useweights ? 1.0 / (sig[i] * sig[i]) : 1.0;
    S += w;
    Sx += w * x[i];
    Sy += w * y[i];
    Sxx += w * x[i] * x[i];
    Sxy += w * x[i] * y[i];
  }
  if (S == 0) {
    err = true;
    return;
  }
  // The weighted means, corrected by the weighted mean of the deviations from them: running sums
  // of values far from zero round away their spread. The slope and the residuals are then taken
  // from deviations, which do not cancel on such values.
  double xm = Sx / S, ym = Sy / S;
  if (std::isfinite(xm) && std::isfinite(ym)) {
    double dx = 0, dy = 0;
    for (int i = 1; i <= n; ++i) {
      if (!known(i)) continue;
      const double w = useweights ? 1.0 / (sig[i] * sig[i]) : 1.0;
      dx += w * (x[i] - xm);
      dy += w * (y[i] - ym);
    }
    xm += dx / S;
    ym += dy / S;
  }
  double st2 = 0;
  for (int i = 1; i <= n; ++i) {
    if (!known(i)) continue;
    if (useweights) {
      const double t = (x[i] - xm) / sig[i];
      st2 += t * t;
      b += t * (y[i] - ym) / sig[i];
    } else {
      const double t = x[i] - xm;
      st2 += t * t;
      b += t * (y[i] - ym);
    }
  }
  if (st2 == 0) {
    err = true;
    return;
  }
  if (throughorigin) {
    a = 0;
    b = Sxy / Sxx;
    siga = 0;
    // With weights the weights carry the scale; without, the residual scatter with m - 1
    // degrees of freedom (one parameter) does.
    sigb = std::sqrt(1.0 / Sxx);
  } else {
    b /= st2;
    a = ym - xm * b;
    siga = std::sqrt((1.0 + S * xm * xm / st2) / S);
    sigb = std::sqrt(1.0 / st2);
  }
  chi2 = 0;
  q = 1;
  for (int i = 1; i <= n; ++i) {
    if (!known(i)) continue;
    const double r = throughorigin ? y[i] - b * x[i] : (y[i] - ym) - b * (x[i] - xm);
    chi2 += useweights ? (r / sig[i]) * (r / sig[i]) : r * r;
  }
  if (useweights) {
    q = GAMMQ(0.5 * (m - 2), 0.5 * chi2);
  } else if (throughorigin) {
    sigb *= std::sqrt(chi2 / (m - 1));
  } else {
    const double sigdat = std::sqrt(chi2 / (m - 2));
    siga *= sigdat;
    sigb *= sigdat;
  }
}

} // namespace

void linefit(const TarrayD& x, const TarrayD& y, int n, const TarrayD& sig, bool useweights, double& a, double& b,
             double& siga, double& sigb, double& chi2, double& q, bool throughorigin, bool& err)
{
  // The fit runs on x and y times powers of two that bring each near 1, with the weights' errors
  // in y's units scaled alike: the sums of squares of data beyond about 1e154 or below 1e-154
  // would overflow or vanish. The results go back to the data's units.
  double bx = 0, by = 0;
  for (int i = 1; i <= n; ++i)
    if (!ismissing(x[i]) && !ismissing(y[i])) {
      bx = std::max(bx, std::fabs(x[i]));
      by = std::max(by, std::fabs(y[i]));
    }
  const double fx = bx > 0 && std::isfinite(bx) ? binaryscale(bx) : 1.0, fy = by > 0 && std::isfinite(by) ? binaryscale(by) : 1.0;
  if (fx == 1 && fy == 1) {
    linefitscaled(x, y, n, sig, useweights, a, b, siga, sigb, chi2, q, throughorigin, err);
    return;
  }
  TarrayD xs = newvector(n), ys = newvector(n), ss = useweights ? newvector(n) : sig;
  for (int i = 1; i <= n; ++i) {
    xs[i] = ismissing(x[i]) ? x[i] : x[i] * fx;
    ys[i] = ismissing(y[i]) ? y[i] : y[i] * fy;
    if (useweights) ss[i] = sig[i] * fy;
  }
  linefitscaled(xs, ys, n, ss, useweights, a, b, siga, sigb, chi2, q, throughorigin, err);
  if (err) return;
  a /= fy;
  siga /= fy;
  b = b * fx / fy;
  sigb = sigb * fx / fy;
  if (!useweights) chi2 = chi2 / fy / fy;
}

void residualsxy(const TarrayD& x, TarrayD& y, int n)
{
  // From the deviations from the means, which do not cancel on values far from zero, each times
  // the power of two that brings the largest near 1, so that their squares neither overflow nor
  // vanish.
  const double xm = meanof(x.data() + 1, n), ym = meanof(y.data() + 1, n);
  double bx = 0, by = 0;
  for (int i = 1; i <= n; ++i) {
    bx = std::max(bx, std::fabs(x[i] - xm));
    by = std::max(by, std::fabs(y[i] - ym));
  }
  const double fx = binaryscale(bx), fy = binaryscale(by);
  double sxy = 0, sxx = 0;
  for (int i = 1; i <= n; ++i) {
    const double dx = (x[i] - xm) * fx, dy = (y[i] - ym) * fy;
    sxy += dx * dy;
    sxx += dx * dx;
  }
  const double b = sxy / sxx;
  for (int i = 1; i <= n; ++i) y[i] = ((y[i] - ym) * fy - b * ((x[i] - xm) * fx)) / fy;
}

double ttestpooled(double variance1, double variance2, double mean1, double mean2, int n1, int n2, double& t, double& p)
{
  const double df = n1 + n2 - 2;
  // Weighted by (n - 1) / df rather than summed as (n - 1) times the variances, which may lie
  // beyond the range of numbers.
  const double s = std::sqrt(((n1 - 1) / df * variance1 + (n2 - 1) / df * variance2) * (1.0 / n1 + 1.0 / n2));
  t = (mean1 - mean2) / s;
  p = incompletebeta(df / 2, 0.5, df / (df + t * t));
  return p;
}

double ttestwelch(double variance1, double variance2, double mean1, double mean2, int n1, int n2, double& t, double& p)
{
  const double v1 = variance1 / n1, v2 = variance2 / n2;
  t = (mean1 - mean2) / std::sqrt(v1 + v2);
  // The shares of v1 + v2 rather than the squares of v1 and v2, which may lie beyond the range of
  // numbers.
  const double a = v1 / (v1 + v2), b = v2 / (v1 + v2);
  const double df = 1 / (a * a / (n1 - 1) + b * b / (n2 - 1));
  p = incompletebeta(df / 2, 0.5, df / (df + t * t));
  return p;
}

void ftestvar(double variance1, double variance2, int n1, int n2, double& F, double& p, double& df1, double& df2)
{
  if (variance1 > variance2) {
    F = variance1 / variance2;
    df1 = n1 - 1;
    df2 = n2 - 1;
  } else {
    F = variance2 / variance1;
    df1 = n2 - 1;
    df2 = n1 - 1;
  }
  p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F)) - incompletebeta(df1 / 2, df2 / 2, df1 / (df1 + df2 / F)) + 1;
  if (p > 1) p = 2 - p;
}

TarrayD pooledsample(const TarrayD& x, const TarrayD& y)
{
  const int n1 = highindex(x), n2 = highindex(y);
  TarrayD v = newvector(n1 + n2);
  for (int i = 1; i <= n1; ++i) v[i] = x[i];
  for (int i = 1; i <= n2; ++i) v[n1 + i] = y[i];
  return v;
}

TarrayD lessmiddle(const TarrayD& v, int n, double& unit)
{
  TarrayD d(v.begin(), v.begin() + n + 1);
  unit = 1;
  if (n < 1) return d;
  const double middle = selectkth((n + 1) / 2, n, d);
  double big = 0;
  for (int i = 1; i <= n; ++i) {
    d[i] = v[i] - middle;
    if (std::isfinite(d[i])) big = std::max(big, std::fabs(d[i]));
  }
  unit = binaryscale(big);
  if (unit != 1)
    for (int i = 1; i <= n; ++i) d[i] *= unit;
  return d;
}

namespace {

double partmean(const TarrayD& v, int from, int to)
{
  double s = 0;
  for (int i = from; i <= to; ++i) s += v[i];
  return s / (to - from + 1);
}

// The corrected mean of meanof, so that a part of equal values has no variance at all.
double partvariance(const TarrayD& v, int from, int to)
{
  const double m = meanof(v.data() + from, to - from + 1);
  double s = 0;
  for (int i = from; i <= to; ++i) s += (v[i] - m) * (v[i] - m);
  return s / (to - from);
}

// Replicates equal to the observed statistic in exact arithmetic may differ from it in the last
// bits: they still reach it.
bool reaches(double stat, double observed) { return stat >= observed - 1e-9 * std::fabs(observed); }

} // namespace

bool permtestmeans(const TarrayD& x, const TarrayD& y, double observed, double& p, int N,
                   const std::function<bool(double)>& keepgoing)
{
  const int n1 = highindex(x), n0 = n1 + highindex(y);
  double unit = 1;
  TarrayD v = lessmiddle(pooledsample(x, y), n0, unit);
  const double scaled = observed * unit;
  int count = 0;
  for (int r = 0; r < N; ++r) {
    if (keepgoing && !keepgoing(static_cast<double>(r) / N)) return false;
    // Each replicate reshuffles the previous one's order.
    shuffle(v, n0, RandomStream::Library);
    if (reaches(std::fabs(partmean(v, 1, n1) - partmean(v, n1 + 1, n0)), scaled)) ++count;
  }
  p = (count + 1.0) / (N + 1.0);
  return true;
}

bool permtestvariances(const TarrayD& x, const TarrayD& y, double observed, double& p, int N,
                       const std::function<bool(double)>& keepgoing)
{
  const int n1 = highindex(x), n0 = n1 + highindex(y);
  double unit = 1;
  TarrayD v = lessmiddle(pooledsample(x, y), n0, unit);
  int count = 0, valid = 0;
  for (int r = 0; r < N; ++r) {
    if (keepgoing && !keepgoing(static_cast<double>(r) / N)) return false;
    shuffle(v, n0, RandomStream::Library);
    const double v1 = partvariance(v, 1, n1), v2 = partvariance(v, n1 + 1, n0);
    if (v1 == 0 || v2 == 0) continue;
    ++valid;
    if (reaches(std::max(v1, v2) / std::min(v1, v2), observed)) ++count;
  }
  p = (count + 1.0) / (valid + 1.0);
  return true;
}

void eppssingleton(int n1, int n2, const TarrayD& x, const TarrayD& y, double& W2, double& p)
{
  W2 = MISSING_VALUE;
  p = MISSING_VALUE;
  const int N = n1 + n2;
  const int i1 = N / 4, i3 = (3 * N) / 4;
  // The quartiles need entries i1 >= 1 and i3 - 1 >= 1.
  if (n1 < 1 || n2 < 1 || i1 < 1 || i3 < 2) return;
  TarrayD s = newvector(N);
  for (int i = 1; i <= n1; ++i) s[i] = x[i];
  for (int i = 1; i <= n2; ++i) s[n1 + i] = y[i];
  sortvector(N, s);
  const double q1 = (s[i1] + s[i1 + 1]) / 2, q3 = (s[i3 - 1] + s[i3]) / 2;
  const double h = (q3 - q1) / 2;
  if (!(h > 0)) return;
  const double t1 = 0.4 / h, t2 = 0.8 / h;
  // A shift turns both samples' characteristic functions alike and leaves W2 as it is: the values
  // are taken less the pooled median, so that values far from zero keep their spread in t x.
  const double centre = s[(N + 1) / 2];

  // Means and covariances (divisor n) of cos t1x, sin t1x, cos t2x, sin t2x.
  auto moments = [&](const TarrayD& v, int n, TarrayD& mean, TarrayDD& cov) {
    TarrayDD g = newmatrix(n, 4);
    for (int i = 1; i <= n; ++i) {
      const double d = v[i] - centre;
      g[i][1] = std::cos(t1 * d);
      g[i][2] = std::sin(t1 * d);
      g[i][3] = std::cos(t2 * d);
      g[i][4] = std::sin(t2 * d);
    }
    mean = newvector(4);
    cov = newmatrix(4, 4);
    for (int k = 1; k <= 4; ++k) {
      for (int i = 1; i <= n; ++i) mean[k] += g[i][k];
      mean[k] /= n;
    }
    for (int k = 1; k <= 4; ++k)
      for (int l = 1; l <= 4; ++l) {
        double c = 0;
        for (int i = 1; i <= n; ++i) c += (g[i][k] - mean[k]) * (g[i][l] - mean[l]);
        cov[k][l] = c / n;
      }
  };
  TarrayD m1, m2;
  TarrayDD c1, c2;
  moments(x, n1, m1, c1);
  moments(y, n2, m2, c2);
  TarrayDD pooledcov = newmatrix(4, 4), G;
  for (int k = 1; k <= 4; ++k)
    for (int l = 1; l <= 4; ++l) pooledcov[k][l] = static_cast<double>(N) / n1 * c1[k][l] + static_cast<double>(N) / n2 * c2[k][l];
  int rank = 0;
  pseudoinverse(pooledcov, 4, G, rank);
  if (G.empty()) return;
  double w = 0;
  for (int k = 1; k <= 4; ++k)
    for (int l = 1; l <= 4; ++l) w += (m1[k] - m2[k]) * G[k][l] * (m1[l] - m2[l]);
  w *= N;
  if (n1 < 25 && n2 < 25) w /= 1 + std::pow(N, -0.45) + 10.1 * (std::pow(n1, -1.7) + std::pow(n2, -1.7));
  W2 = w;
  p = GAMMQ(rank / 2.0, w / 2);
}

double ksdistance(const TarrayD& x, int n1, const TarrayD& y, int n2)
{
  // The two distribution functions compared at each distinct value, after every value equal to
  // it in either sample: a value shared by the samples is one step of both, not two steps apart.
  int i = 1, j = 1;
  double D = 0;
  while (i <= n1 && j <= n2) {
    const double t = std::min(x[i], y[j]);
    while (i <= n1 && x[i] == t) ++i;
    while (j <= n2 && y[j] == t) ++j;
    D = std::max(D, std::fabs(static_cast<double>(j - 1) / n2 - static_cast<double>(i - 1) / n1));
  }
  return D;
}

void kstwosample(int n1, int n2, TarrayD& x, TarrayD& y, double& D, double& p)
{
  sortvector(n1, x);
  sortvector(n2, y);
  D = ksdistance(x, n1, y, n2);
  const double en = std::sqrt(static_cast<double>(n1) * n2 / (n1 + n2));
  p = ksprob((en + 0.12 + 0.11 / en) * D);
}

namespace {

// Ranks of x and y, still paired, with their tie sums.
void pairedranks(const TarrayD& x, const TarrayD& y, int n, TarrayD& rx, TarrayD& ry, double& sf, double& sg)
{
  rx = newvector(n);
  ry = newvector(n);
  for (int i = 1; i <= n; ++i) {
    rx[i] = x[i];
    ry[i] = y[i];
  }
  sortvector2(n, rx, ry);
  rankties(n, rx, sf);
  sortvector2(n, ry, rx);
  rankties(n, ry, sg);
}

} // namespace

void spearman(const TarrayD& x, const TarrayD& y, int n, double& D, double& zd, double& probd, double& rs, double& probrs)
{
  TarrayD rx, ry;
  double sf = 0, sg = 0;
  pairedranks(x, y, n, rx, ry, sf, sg);
  D = 0;
  for (int i = 1; i <= n; ++i) D += (rx[i] - ry[i]) * (rx[i] - ry[i]);
  const double en = n;
  const double e = en * en * en - en;
  const double fac = (1 - sf / e) * (1 - sg / e);
  if (fac == 0) {
    zd = probd = rs = probrs = 0;
    return;
  }
  const double vard = (en - 1) * en * en * (en + 1) * (en + 1) / 36 * fac;
  zd = (D - (e / 6 - (sf + sg) / 12)) / std::sqrt(vard);
  probd = erfcomp(std::fabs(zd) / 1.4142136);
  rs = (1 - 6 / e * (D + (sf + sg) / 12)) / std::sqrt(fac);
  const double u = (1 + rs) * (1 - rs);
  const double df = en - 2;
  probrs = u > 0 ? incompletebeta(df / 2, 0.5, df / (df + rs * rs * df / u)) : 0.0;
}

namespace {

struct PermutationCount {
  const TarrayD& rx;
  const TarrayD& ry;
  int n;
  double e, sf, sg, fac, rs2;
  TarrayI perm;
  std::vector<bool> used;
  long long hits = 0, total = 0;
};

// Every assignment of the y ranks to the x ranks, position by position.
void enumeratepermutations(PermutationCount& c, int pos)
{
  if (pos > c.n) {
    double d = 0;
    for (int i = 1; i <= c.n; ++i) d += (c.rx[i] - c.ry[c.perm[i]]) * (c.rx[i] - c.ry[c.perm[i]]);
    const double r = (1 - 6 / c.e * (d + (c.sf + c.sg) / 12)) / std::sqrt(c.fac);
    ++c.total;
    // An ordering with the observed rs up to rounding counts (the mirror orderings of tied
    // data reach the same rs by another sum).
    if (r * r >= c.rs2 - 1e-12) ++c.hits;
    return;
  }
  for (int k = 1; k <= c.n; ++k) {
    if (c.used[k]) continue;
    c.used[k] = true;
    c.perm[pos] = k;
    enumeratepermutations(c, pos + 1);
    c.used[k] = false;
  }
}

} // namespace

void spearmanexact(const TarrayD& x, const TarrayD& y, int n, double& p)
{
  TarrayD rx, ry;
  double sf = 0, sg = 0;
  pairedranks(x, y, n, rx, ry, sf, sg);
  const double en = n;
  const double e = en * en * en - en;
  const double fac = (1 - sf / e) * (1 - sg / e);
  if (std::sqrt(fac) == 0) {
    p = 1;
    return;
  }
  double D = 0;
  for (int i = 1; i <= n; ++i) D += (rx[i] - ry[i]) * (rx[i] - ry[i]);
  const double rs = (1 - 6 / e * (D + (sf + sg) / 12)) / std::sqrt(fac);
  PermutationCount c{rx, ry, n, e, sf, sg, fac, rs * rs, newivector(n), std::vector<bool>(static_cast<size_t>(n) + 1, false)};
  enumeratepermutations(c, 1);
  p = static_cast<double>(c.hits) / static_cast<double>(c.total);
}

bool kendallcorrelation(const TarrayD& x, const TarrayD& y, int n, double& tau, double& z, double& p,
                        const std::function<bool(double)>& keepgoing)
{
  double c1 = 0, c2 = 0, s = 0;
  // Asked about every million pairs: the rows near the end hold few.
  long long pairs = 0, asked = 0;
  const double total = 0.5 * n * (n - 1.0);
  for (int i = 1; i < n; ++i) {
    if (keepgoing && pairs - asked >= (1 << 20)) {
      asked = pairs;
      if (!keepgoing(pairs / total)) return false;
    }
    pairs += n - i;
    for (int j = i + 1; j <= n; ++j) {
      const double a1 = x[i] - x[j], a2 = y[i] - y[j];
      // The signs, not the product, whose value vanishes for differences near 1e-200.
      if (a1 != 0 && a2 != 0) {
        ++c1;
        ++c2;
        s += (a1 > 0) == (a2 > 0) ? 1 : -1;
      } else {
        if (a1 != 0) ++c1;
        if (a2 != 0) ++c2;
      }
    }
  }
  if (c1 == 0 || c2 == 0) {
    // No untied pair in one variable: no correlation and no p to give.
    tau = z = p = MISSING_VALUE;
    return true;
  }
  tau = s / (std::sqrt(c1) * std::sqrt(c2));
  const double en = n;
  z = tau / std::sqrt((4 * en + 10) / (9 * en * (en - 1)));
  p = erfcomp(std::fabs(z) / 1.4142136);
  return true;
}
