#include "analyses/association/polyserial.h"

#include <algorithm>
#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/hooks.h"
#include "numerics/linemin.h"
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
    // Upper areas taken directly: as 1 - F they are 0 beyond z = 8.3, and a band above 0 is the
    // difference of two small upper areas rather than of two lower ones near 1.
    if (c == 1) sum += clipln(normaltail((tau[1] - rho * z[i]) / a, false));
    else if (c == K) sum += clipln(normaltail((tau[K - 1] - rho * z[i]) / a, true));
    else {
      const double lo = (tau[c - 1] - rho * z[i]) / a, hi = (tau[c] - rho * z[i]) / a;
      sum += clipln(lo > 0 ? normaltail(lo, true) - normaltail(hi, true) : normaltail(hi, false) - normaltail(lo, false));
    }
  }
  return -sum;
}

void mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc, const Objective& f)
{
  linemin::mnbrak(ax, bx, cx, fa, fb, fc, f);
}

double brent(double ax, double bx, double cx, const Objective& f, double tol, double& xmin)
{
  return linemin::brent(ax, bx, cx, f, tol, xmin);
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
    tau[k] = normalquantile(cum / n, NormalQuantileMethod::BeasleySpringer);
  }
  // The running mean corrected by the mean of the deviations from it (values far from zero keep
  // their spread), and the deviations scaled by a power of two where they are too large or small to
  // be squared: z does not depend on the scale.
  const double mean = meanof(x.data() + 1, n);
  double xmin = x[1], xmax = x[1], big = 0;
  for (int i = 1; i <= n; ++i) {
    xmin = std::min(xmin, x[i]);
    xmax = std::max(xmax, x[i]);
    big = std::max(big, std::fabs(x[i] - mean));
  }
  if (xmin == xmax) return false;
  const double f = sumscale(big);
  double ss = 0;
  for (int i = 1; i <= n; ++i) ss += ((x[i] - mean) * f) * ((x[i] - mean) * f);
  const double sigma = std::sqrt(ss / n);
  TarrayD z = newvector(n);
  for (int i = 1; i <= n; ++i) z[i] = (x[i] - mean) * f / sigma;
  double chisq = 0;
  polyser(z, tau, c, n, K, rho, chisq);
  p = GAMMQ(0.5, chisq / 2);
  return true;
}

} // namespace polyserial
