#include "numerics/normality.h"

#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"

double evalpoly(const double* c, int nord, double x)
{
  double result = c[0];
  if (nord == 1) return result;
  double p = x * c[nord - 1];
  for (int j = nord - 2; j >= 1; --j) p = (p + c[j]) * x;
  return result + p;
}

void shapirowilktest(bool& init, const TarrayD& x, int n, int n1, int n2, TarrayD& a, double& w, double& pw)
{
  static const double c1[6] = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};
  static const double c2[6] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
  static const double c3[4] = {0.544, -0.39978, 0.025054, -0.0006714};
  static const double c4[4] = {1.3822, -0.77857, 0.062767, -0.0020322};
  static const double c5[4] = {-1.5861, -0.31082, -0.083751, 0.0038915};
  static const double c6[3] = {-0.4803, -0.082676, 0.0030302};
  static const double c7[2] = {0.164, 0.533};
  static const double c8[2] = {0.1736, 0.315};
  static const double c9[2] = {0.256, -0.00635};
  static const double g[2] = {-2.273, 0.459};

  pw = 1;
  if (w >= 0) w = 1;
  const double an = n;
  const int nn2 = n / 2;
  if (n2 < nn2 || n < 3) return;
  if (!init) {
    if (n == 3) {
      a[1] = 0.70711;
    } else {
      double summ2 = 0;
      for (int i = 1; i <= n2; ++i) {
        a[i] = normalquantile((i - 0.375) / (an + 0.25), NormalQuantileMethod::BeasleySpringer);
        summ2 += a[i] * a[i];
      }
      summ2 *= 2;
      const double ssumm2 = std::sqrt(summ2);
      const double rsn = 1.0 / std::sqrt(an);
      const double a1 = evalpoly(c1, 6, rsn) - a[1] / ssumm2;
      int i1;
      double fac;
      if (n > 5) {
        i1 = 3;
        const double a2 = -a[2] / ssumm2 + evalpoly(c2, 6, rsn);
        fac = std::sqrt((summ2 - 2 * a[1] * a[1] - 2 * a[2] * a[2]) / (1 - 2 * a1 * a1 - 2 * a2 * a2));
        a[2] = a2;
      } else {
        i1 = 2;
        fac = std::sqrt((summ2 - 2 * a[1] * a[1]) / (1 - 2 * a1 * a1));
      }
      a[1] = a1;
      for (int i = i1; i <= nn2; ++i) a[i] = -a[i] / fac;
    }
    init = true;
  }
  if (n1 < 3) return;
  const int ncens = n - n1;
  if (ncens < 0 || (ncens > 0 && n < 20)) return;
  const double delta = ncens / an;
  if (delta > 0.8) return;

  double w1;
  if (w < 0) {
    w1 = 1 + w;
  } else {
    // W does not depend on the scale: values whose range overflows, or is tiny only because the
    // values are, are taken scaled by a power of two.
    TarrayD scaled;
    const TarrayD* xs = &x;
    const double plainrange = x[n1] - x[1];
    if (x[n1] != x[1] && (!std::isfinite(plainrange) || plainrange < 1e-19)) {
      scaled = x;
      const double f = downscale(x);
      for (double& v : scaled) v *= f;
      xs = &scaled;
    }
    const TarrayD& x = *xs;
    const double range = x[n1] - x[1];
    if (range < 1e-19) return;
    double sa = -a[1], sx = x[1] / range;
    for (int i = 2, j = n - 1; i <= n1; ++i, --j) {
      sx += x[i] / range;
      if (i != j) sa += (i - j > 0 ? 1 : -1) * a[std::min(i, j)];
    }
    sa /= n1;
    sx /= n1;
    double ssa = 0, ssx = 0, sax = 0;
    for (int i = 1, j = n; i <= n1; ++i, --j) {
      const double asa = i == j ? -sa : (i - j > 0 ? 1 : -1) * a[std::min(i, j)] - sa;
      const double xsx = x[i] / range - sx;
      ssa += asa * asa;
      ssx += xsx * xsx;
      sax += asa * xsx;
    }
    const double r = std::sqrt(ssa * ssx);
    w1 = (r - sax) * (r + sax) / (ssa * ssx);
  }
  w = 1 - w1;

  if (n == 3) {
    pw = 1.909859 * (std::asin(std::sqrt(w)) - 1.047198);
    if (pw < 0) pw = 0;
    return;
  }
  double y = std::log(w1);
  const double xx = std::log(an);
  double m, s;
  if (n <= 11) {
    const double gamma = evalpoly(g, 2, an);
    if (y >= gamma) {
      pw = 1e-19;
      return;
    }
    y = -std::log(gamma - y);
    m = evalpoly(c3, 4, an);
    s = std::exp(evalpoly(c4, 4, an));
  } else {
    m = evalpoly(c5, 4, xx);
    s = std::exp(evalpoly(c6, 3, xx));
  }
  if (ncens > 0) {
    const double ld = -std::log(delta);
    const double bf = 1 + 0.8378 * xx;
    const double z90f = 1.2816 + bf * std::pow(evalpoly(c7, 2, std::pow(0.556, xx)), ld);
    const double z95f = 1.6449 + bf * std::pow(evalpoly(c8, 2, std::pow(0.622, xx)), ld);
    const double z99f = 2.3263 + bf * std::pow(evalpoly(c9, 2, xx), ld);
    const double zfm = (z90f + z95f + z99f) / 3;
    const double zsd = (1.2816 * (z90f - zfm) + 1.6449 * (z95f - zfm) + 2.3263 * (z99f - zfm)) / 0.56268;
    const double zbar = zfm - 1.7509 * zsd;
    m += zbar * s;
    s *= zsd;
  }
  pw = normaltail((y - m) / s, true);
}

namespace {

// v[1..n] times a power of two that brings its largest magnitude near 1.
TarrayD scaledsample(const TarrayD& v, int n)
{
  TarrayD s(v.begin(), v.begin() + n + 1);
  const double f = downscale(s);
  for (double& x : s) x *= f;
  return s;
}

// Whether v[1..n] holds two different values.
bool varies(const TarrayD& v, int n)
{
  for (int i = 2; i <= n; ++i)
    if (v[i] != v[1]) return true;
  return false;
}

// The statistics below do not depend on the scale. Where their sums overflow (values near the
// limit of the range) or vanish (values near the smallest numbers) they are taken again on the
// sample scaled by a power of two.
bool jarqueberaplain(const TarrayD& v, int n, double& jb);
bool jarquebera(const TarrayD& v, int n, double& jb)
{
  if (jarqueberaplain(v, n, jb) && std::isfinite(jb)) return true;
  if (!varies(v, n)) return false;
  return jarqueberaplain(scaledsample(v, n), n, jb);
}

// Jarque-Bera of v[1..n] from its moments about the mean (divisor n); false when it does not vary.
bool jarqueberaplain(const TarrayD& v, int n, double& jb)
{
  double mean = 0;
  for (int i = 1; i <= n; ++i) mean += v[i];
  mean /= n;
  double m2 = 0, m3 = 0, m4 = 0;
  for (int i = 1; i <= n; ++i) {
    const double d = v[i] - mean, d2 = d * d;
    m2 += d2;
    m3 += d2 * d;
    m4 += d2 * d2;
  }
  m2 /= n;
  m3 /= n;
  m4 /= n;
  if (m2 == 0) return false;
  const double S = m3 / std::pow(m2, 1.5), K = m4 / (m2 * m2) - 3;
  jb = n / 6.0 * (S * S + K * K / 4);
  return true;
}

// Standardises the sorted v[1..n] into z by its mean and standard deviation (divisor n - 1);
// false when it does not vary.
bool standardiseplain(const TarrayD& v, int n, TarrayD& z)
{
  double mean = 0;
  for (int i = 1; i <= n; ++i) mean += v[i];
  mean /= n;
  double ss = 0;
  for (int i = 1; i <= n; ++i) ss += (v[i] - mean) * (v[i] - mean);
  if (ss == 0 || !std::isfinite(ss)) return false;
  const double s = std::sqrt(ss / (n - 1));
  for (int i = 1; i <= n; ++i) z[i] = (v[i] - mean) / s;
  return true;
}

bool standardise(const TarrayD& v, int n, TarrayD& z)
{
  if (standardiseplain(v, n, z)) return true;
  if (!varies(v, n)) return false;
  return standardiseplain(scaledsample(v, n), n, z);
}

// Sorts x and standardises it into z; a sample that does not vary has no statistic (missing).
bool sortandstandardise(TarrayD& x, int n, TarrayD& z, double& stat)
{
  sortvector(n, x);
  z = newvector(n);
  if (standardise(x, n, z)) return true;
  stat = MISSING_VALUE;
  return false;
}

double lillieforsD(const TarrayD& z, int n)
{
  double d = 0;
  for (int i = 1; i <= n; ++i) {
    const double f = normaltail(z[i], false);
    d = std::max(d, std::max(std::fabs(static_cast<double>(i) / n - f), std::fabs(static_cast<double>(i - 1) / n - f)));
  }
  return d;
}

void drawnormal(TarrayD& v, int n)
{
  for (int i = 1; i <= n; ++i) v[i] = randomnormal();
}

// The Monte Carlo p value: nsim normal samples of size n are drawn (and sorted when asked), and
// `reaches(sample)` tells whether a sample's statistic is at least as extreme as the observed
// one; the observed sample counts as one of the replicates. An observed statistic that is not a
// finite number has no p (not-a-number, and nothing drawn): every comparison with it would fail.
template <class Reaches>
double montecarlop(double observed, int n, int nsim, bool sorted, const NormalityProgress& keepgoing, Reaches reaches)
{
  if (!std::isfinite(observed)) return std::nan("");
  TarrayD sim = newvector(n);
  int count = 0;
  for (int r = 0; r < nsim; ++r) {
    drawnormal(sim, n);
    if (sorted) sortvector(n, sim);
    if (reaches(sim)) ++count;
    // A replicate of ten thousand values takes about a millisecond: a stop is seen at once.
    if (keepgoing && !keepgoing((r + 1.0) / nsim)) return std::nan("");
  }
  return (count + 1.0) / (nsim + 1.0);
}

} // namespace

void jarqueberatest(const TarrayD& x, int n, int nsim, double& stat, double& p, double& pmc,
                    const NormalityProgress& keepgoing)
{
  double jb = 0;
  if (!jarquebera(x, n, jb)) {
    stat = MISSING_VALUE;
    return;
  }
  stat = jb;
  p = GAMMQ(1, jb / 2);
  pmc = montecarlop(jb, n, nsim, false, keepgoing, [&](const TarrayD& sim) {
    double js = 0;
    return jarquebera(sim, n, js) && jb <= js;
  });
}

void lillieforstest(TarrayD& x, int n, int nsim, double& stat, double& p, double& pmc,
                    const NormalityProgress& keepgoing)
{
  TarrayD z;
  if (!sortandstandardise(x, n, z, stat)) return;
  const double D = lillieforsD(z, n);
  stat = D;
  const double b0 = 0.37872256037043, b1 = 1.3074818507879, b2 = 0.08861783849346;
  const double A = (std::sqrt((b1 + n) * (b1 + n) - 4 * b2 * (b0 - 1 / (D * D))) - (b1 + n)) / (2 * b2);
  static const double c[11] = {-0.37782822932809, 1.67819837908004, -3.02959249450445, 2.80015798142101,
                               -1.39874347510845, 0.40466213484419, -0.06353440854207, 0.00287462087623,
                               0.0006965001311,   -0.00011872227037, 0.00000575586834};
  double pv = 0, ak = 1;
  for (double ck : c) {
    pv += ck * ak;
    ak *= A;
  }
  // The polynomial rises with A without bound: past about A = 5.67 (samples that fit the normal
  // closely) it leaves the probabilities, and p is 1 there.
  p = pv < 0 ? 0.0001 : std::min(pv, 1.0);
  pmc = 1;
  if (nsim <= 1) return;
  pmc = montecarlop(D, n, nsim, true, keepgoing,
                    [&](const TarrayD& sim) { return standardise(sim, n, z) && lillieforsD(z, n) >= D; });
}

void andersondarlingtest(TarrayD& x, int n, int nsim, double& stat, double& p, double& pmc,
                         const NormalityProgress& keepgoing)
{
  TarrayD z;
  if (!sortandstandardise(x, n, z, stat)) return;
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    // Both tails taken directly and as logarithms: 1 - F by subtraction is 0 beyond z = 8.3 and an
    // outlier there would weigh as if it lay at z = 37.
    sum += (2.0 * i - 1) * (lognormaltail(z[i], false) + lognormaltail(z[n + 1 - i], true));
  }
  const double a2 = -n - sum / n;
  stat = a2;
  const double dn = n;
  const double Z = a2 * (1 + 0.75 / dn + 2.25 / (dn * dn));
  if (Z > 100) p = 0;
  else if (Z >= 0.6) p = std::exp(1.2937 - 5.709 * Z + 0.0186 * Z * Z);
  else if (Z > 0.34) p = std::exp(0.9177 - 4.279 * Z - 1.38 * Z * Z);
  else if (Z > 0.2) p = 1 - std::exp(-8.318 + 42.796 * Z - 59.938 * Z * Z);
  else p = 1 - std::exp(-13.436 + 101.14 * Z - 223.73 * Z * Z);
  pmc = 1;
  if (nsim <= 1) return;
  const double root2 = std::sqrt(2.0);
  pmc = montecarlop(a2, n, nsim, true, keepgoing, [&](const TarrayD& sim) {
    if (!standardise(sim, n, z)) return false;
    double s = 0;
    for (int i = 1; i <= n; ++i) {
      const double f = erfcomp(-z[i] / root2) / 2;
      const double g = erfcomp(z[n + 1 - i] / root2) / 2;
      s += (2.0 * i - 1) * (std::log(f) + std::log(g));
    }
    return a2 <= -n - s / n;
  });
}
