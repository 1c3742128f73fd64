/*
 * Describes and tests one column of angles in degrees and draws its rose diagram. compute drops
 * missing values, takes the mean direction, resultant length and confidence limits from the angles
 * as entered, and only then turns and reduces them for the chi-square, Rao and Watson tests. Axial
 * angles are doubled so that opposite ends coincide, and directions are halved back. Later steps
 * use the mean, Rbar, kappa and sorted angles of earlier ones, so their order matters. A progress
 * callback answering false ends compute with false and a partly filled Result. report and roseplot
 * only read the Result.
 */
#include "analyses/spatial/circone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "numerics/distributions.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"

namespace circone {

namespace {

constexpr double pi = std::numbers::pi;

// p[j] belongs to U = 45 + 5j, so p[35] is the column for 220; raoprob interpolates between
// neighbouring columns.
struct RaoRow {
  int n;
  double p[36]; // P(U >= 45), P(U >= 50), ..., P(U >= 220)
};

// Rows for n = 2, 3, 4..30, 35, 40, 45, 50, 75, 100, 150, ..., 1000 (see raotable.py).
constexpr RaoRow raotable[] = {
#include "analyses/spatial/raotable.inc"
};

// Critical values of Watson's U² for a von Mises distribution: kappa, then the values at the
// upper-tail probabilities 0.5, 0.25, 0.15, 0.1, 0.05, 0.025, 0.01, 0.005.
constexpr double watsontable[7][9] = {
    {0, 0.03, 0.04, 0.046, 0.052, 0.061, 0.069, 0.081, 0.09},
    {0.5, 0.031, 0.042, 0.05, 0.056, 0.066, 0.077, 0.09, 0.1},
    {1, 0.035, 0.049, 0.059, 0.066, 0.079, 0.092, 0.11, 0.122},
    {1.5, 0.039, 0.056, 0.067, 0.077, 0.092, 0.108, 0.128, 0.144},
    {2, 0.043, 0.061, 0.074, 0.084, 0.101, 0.119, 0.142, 0.159},
    {4, 0.047, 0.067, 0.082, 0.093, 0.113, 0.132, 0.158, 0.178},
    {9999, 0.048, 0.069, 0.084, 0.096, 0.117, 0.137, 0.164, 0.184},
};

// Brings x into [lo, lo + step] by whole steps (a value on the upper end stays there). One fmod,
// not a step at a time: an angle of 1e17 would take longer than anyone waits.
double reduce(double x, double lo, double step)
{
  // With lo = 0 and step = 360, -30 gives 330, 750 gives 30 and 720 gives 360, while -360 gives 0.
  // Callers must therefore allow for a result equal to the upper end.
  double y = x - lo;
  if (y > step) {
    y = std::fmod(y, step);
    if (y == 0) y = step;
  } else if (y < 0) {
    y = std::fmod(y, step);
    y = y < 0 ? y + step : 0;
  }
  return lo + y;
}

QString num(double x, int digits) { return QString::fromStdString(formatresult(x, digits, decimalseparator(), 2)); }

} // namespace

// Floored remainder: for a positive aY the result is not negative, so fmod(-30, 360) is 330 where
// std::fmod gives -30. Inside this namespace an unqualified fmod means this one.
double fmod(double aX, double aY) { return aX - aY * std::floor(aX / aY); }

// Adds the angles as unit vectors: theta is the direction of the sum in degrees, rbar its length
// divided by n, from 0 (no common direction) to 1 (all alike). Axial angles are doubled first and
// theta halved, which puts it within 0 to 180. With n = 0 both come out as 0.
void meandirection(const TarrayD& vec, int n, bool axial, double& theta, double& rbar)
{
  const double f = axial ? 2 * pi / 180 : pi / 180;
  double S = 0, C = 0;
  for (int i = 1; i <= n; ++i) {
    S += std::sin(vec[i] * f);
    C += std::cos(vec[i] * f);
  }
  double a = std::atan2(S, C);
  if (a < 0) a += 2 * pi;
  theta = axial ? a * 90 / pi : a * 180 / pi;
  rbar = n > 0 ? std::sqrt(S * S + C * C) / n : 0;
}

// Draws 5000 resamples of size n with replacement and stores how far each one's mean lies from
// thetaorg, sorted ascending in boot[1..5000]; slot 0 is unused. Storing differences instead of
// directions keeps the order meaningful when means fall on both sides of zero. A false return
// leaves boot unsorted and incomplete.
bool meanbootstrap(const TarrayD& vec, TarrayD& boot, int n, double thetaorg, bool axial, const KeepGoing& keepgoing)
{
  boot.assign(5001, 0.0);
  TarrayD sample = newvector(n);
  const double half = axial ? 90 : 180;
  for (int i = 1; i <= 5000; ++i) {
    if (keepgoing && !keepgoing((i - 1) / 5000.0)) return false;
    // Needs randomuniform() to stay below 1, so that the index runs from 1 to n.
    for (int k = 1; k <= n; ++k) sample[k] = vec[static_cast<int>(randomuniform() * n) + 1];
    double m = 0, rb = 0;
    meandirection(sample, n, axial, m, rb);
    // Takes the short way round: a mean of 359 against an original of 1 differs by 358, which
    // becomes -2.
    double d = m - thetaorg;
    while (d > half) d -= 2 * half;
    while (d < -half) d += 2 * half;
    boot[i] = d;
  }
  sortvector(5000, boot);
  return true;
}

// Expected resultant length of a von Mises distribution with concentration x. The ratio is taken
// through logarithms because I1 and I0 themselves overflow for large x.
double A(double x) { return std::exp(lnbesseli1(x) - lnbesseli0(x)); }

double fx(double x, double r, double /*n*/) { return r - A(x); }

// Bisection for the x in [x1, x2] where A(x) equals r. It returns 0 when the ends do not bracket a
// root, as for an rbar so small that kappa lies below x1. rtb stays on the side where fx is
// negative; as fx falls with x, that is the upper end, and dx is negative. From a width of 10000,
// 27 halvings bring dx under 0.0001.
double rtbis(double x1, double x2, double xacc, double r, double n)
{
  const double f1 = fx(x1, r, n), f2 = fx(x2, r, n);
  if (f1 * f2 >= 0) return 0;
  double rtb = f1 < 0 ? x1 : x2;
  double dx = f1 < 0 ? x2 - x1 : x1 - x2;
  for (int j = 1; j <= 100; ++j) {
    dx /= 2;
    const double xmid = rtb + dx;
    const double fmid = fx(xmid, r, n);
    if (fmid < 0) rtb = xmid;
    if (std::fabs(dx) < xacc || fmid == 0) break;
  }
  return rtb;
}

double kappaestimate(double rbar, int n)
{
  // The cap is needed because A(10000) is about 0.99995: a larger rbar would have no root in the
  // bracket and rtbis would answer 0, the opposite of a tight cluster.
  double kappa = rbar > 0.9999 ? 10000 : rtbis(0.0001, 10000, 0.0001, rbar, n);
  // Small samples overstate the concentration, so it is shrunk. With n = 10, a kappa of 4 becomes
  // 729 * 4 / 1010 = 2.89, and 0.4 becomes 0.4 - 0.5, which is raised to 0. A kappa of 0 is left
  // alone, as the second form divides by it.
  if (n <= 15) {
    const double dn = n;
    if (kappa >= 2)
      kappa = (dn - 1) * (dn - 1) * (dn - 1) * kappa / (dn * dn * dn + dn);
    else if (kappa != 0)
      kappa = kappa - 2 / (dn * kappa);
    if (kappa < 0) kappa = 0;
  }
  return kappa;
}

// Chi-square goodness of fit over bins 1..nbins; knstrn is the number of constraints taken off the
// degrees of freedom. Every expected count must be positive: otherwise a message is given and prob
// keeps the value the caller passed in.
void chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob)
{
  df = nbins - knstrn;
  chsq = 0;
  for (int j = 1; j <= nbins; ++j) {
    if (ebins[j] <= 0) {
      librarymessage("error in CHSONE - bad expected number");
      return;
    }
    const double t = bins[j] - ebins[j];
    chsq += t * t / ebins[j];
  }
  prob = GAMMQ(df / 2, chsq / 2);
}

double vonmises_cdf(double theta, double theta0, double kappa)
{
  // exp(kappa cos - ln I0) keeps large concentrations from overflowing.
  const double lni0 = lnbesseli0(kappa);
  // Sums 1000 left-hand rectangles from 0 to theta, all in radians. The distribution is thus
  // counted from direction zero and not from the mean theta0. With kappa = 0 the integrand is
  // constant and theta = pi gives 0.5.
  const double step = theta / 1000;
  double sum = 0;
  for (int i = 0; i <= 999; ++i) sum += std::exp(kappa * std::cos(i * step - theta0) - lni0);
  return step * sum / (2 * pi);
}

namespace {

// Simpson's rule halved where it has not settled (kinks where the previous tail has its own).
template <class F>
double adaptivesimpson(const F& f, double a, double b, double fa, double fm, double fb, double whole, double eps, int depth)
{
  const double m = (a + b) / 2, lm = (a + m) / 2, rm = (m + b) / 2;
  // The ends, the middle and the whole estimate come from the caller, so each level evaluates f at
  // just two new points.
  const double flm = f(lm), frm = f(rm);
  const double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (b - m) / 6 * (fm + 4 * frm + fb);
  const double delta = left + right - whole;
  // Halving the step cuts Simpson's error about sixteenfold, so delta / 15 estimates what is left
  // and is added as a correction. depth bounds the recursion where a kink never meets eps.
  if (depth <= 0 || std::fabs(delta) <= 15 * eps) return left + right + delta / 15;
  // Each half gets half the tolerance, so that the errors of the parts add up to no more than eps.
  return adaptivesimpson(f, a, m, fa, flm, fm, left, eps / 2, depth - 1) +
         adaptivesimpson(f, m, b, fm, frm, fb, right, eps / 2, depth - 1);
}

// P(R_n >= rho) for the resultant R_n of n unit vectors in independent uniform directions, from
// the tail of n - 1 vectors; exact for two, good to 1e-14 for three.
double tailbyrecursion(double rho, int n)
{
  // These two exits also serve the recursive calls, whose limits can fall below 0 or beyond the
  // longest possible sum. n must be at least 2, where the recursion ends.
  if (rho <= 0) return 1;
  if (rho >= n) return 0;
  // Two unit vectors at angle a have a sum of length 2 cos(a / 2). For rho = 1 this gives
  // acos(0.5) * 2 / pi = 2/3.
  if (n == 2) return std::acos(rho / 2) * 2 / std::numbers::pi;
  // The n-th vector at angle phi to the sum of the others, of length s: the whole reaches rho
  // where s^2 + 2 s cos(phi) + 1 >= rho^2.
  const auto f = [rho, n](double phi) {
    const double c = std::cos(phi), sn = std::sin(phi);
    // For rho >= 1 the quadratic in s has a single root that is not negative, and any longer s
    // reaches rho. The max guards the square root against rounding when rho is 1 and phi is pi /
    // 2.
    if (rho >= 1) return tailbyrecursion(-c + std::sqrt(std::max(rho * rho - sn * sn, 0.0)), n - 1);
    // For rho < 1 the quadratic is never negative for s >= 0 if c >= 0 or it has no two distinct
    // roots, so any s will do.
    if (c >= 0 || sn >= rho) return 1.0;
    const double d = std::sqrt(rho * rho - sn * sn);
    // Only an s between the two roots falls short of rho. With rho = 0.5 and phi = pi that is 0.5
    // to 1.5, so both outer parts are added.
    return 1 - tailbyrecursion(-c - d, n - 1) + tailbyrecursion(-c + d, n - 1);
  };
  // The angle is uniform and cos is symmetric, so averaging over 0 to pi covers the full circle.
  const double pi = std::numbers::pi, fa = f(0), fm = f(pi / 2), fb = f(pi);
  const double eps = n == 3 ? 1e-14 : 1e-12;
  return adaptivesimpson(f, 0, pi, fa, fm, fb, pi / 6 * (fa + 4 * fm + fb), eps, 40) / pi;
}

// J0 and J1: the power series below 8 (it loses two digits there), Hankel's expansion from 25
// (14 terms: 1e-13), the library between.
double besselj(int nu, double x)
{
  if (x < 8) {
    // Each term is the one before times -x²/4 / (k (k + nu)). The start values hold for nu 0 and 1
    // only.
    const double q = -x * x / 4;
    double term = nu == 0 ? 1.0 : x / 2, sum = term;
    for (int k = 1; k < 60 && std::fabs(term) > 1e-17 * std::fabs(sum); ++k) {
      term *= q / (static_cast<double>(k) * (k + nu));
      sum += term;
    }
    return sum;
  }
  if (x < 25) return std::cyl_bessel_j(static_cast<double>(nu), x);
  const double mu = 4.0 * nu * nu;
  double P = 1, Q = 0, a = 1, xk = 1;
  for (int k = 1; k <= 14; ++k) {
    a *= (mu - (2.0 * k - 1) * (2.0 * k - 1)) / (8.0 * k);
    xk *= x;
    // Odd terms go to Q and even ones to P, with signs changing in pairs: +Q, -P, -Q, +P for k = 1
    // to 4.
    if (k % 2 == 1) Q += ((k / 2) % 2 == 0 ? 1 : -1) * a / xk;
    else P += ((k / 2) % 2 == 0 ? 1 : -1) * a / xk;
  }
  const double chi = x - (nu / 2.0 + 0.25) * std::numbers::pi;
  return std::sqrt(2 / (std::numbers::pi * x)) * (P * std::cos(chi) - Q * std::sin(chi));
}

// Kluyver's integral: P(R_n < rho) = rho times the integral over t > 0 of J1(rho t) J0(t)^n.
double tailbykluyver(double rho, int n)
{
  // Built once, on the first call. Each node starts from a cosine estimate and is refined by
  // Newton steps on the Legendre polynomial of degree 16, whose derivative also gives the weight.
  static const auto nodes = [] {
    // Gauss-Legendre, 16 points on [-1, 1].
    std::array<std::pair<double, double>, 16> g{};
    for (int i = 0; i < 16; ++i) {
      double x = std::cos(std::numbers::pi * (i + 0.75) / 16.5), dp = 0;
      for (int it = 0; it < 100; ++it) {
        double p0 = 1, p1 = x;
        for (int k = 2; k <= 16; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = 16 * (x * p1 - p0) / (x * x - 1);
        const double dx = p1 / dp;
        x -= dx;
        if (std::fabs(dx) < 1e-16) break;
      }
      g[i] = {x, 2 / ((1 - x * x) * dp * dp)};
    }
    return g;
  }();
  const double dn = n;
  // Panels of one period of the fastest wave; beyond T the integrand is below
  // sqrt(2 / (pi rho t)) (2 / (pi t))^(n/2), whose integral is bounded here by 1e-11;
  // where the waves do not cancel (rho near n - 2k) the bound is reached at T = 2000.
  const double h = 2 * std::numbers::pi / (rho + dn);
  // c * T^(-(n-1)/2) bounds the part of the integral beyond T, so T is found by setting this to
  // 1e-11 and is then held between 4 and 2000. n must exceed 1.
  const double c = std::sqrt(rho) * std::pow(2 / std::numbers::pi, (dn + 1) / 2) / ((dn - 1) / 2);
  const double T = std::min(std::max(4.0, std::pow(c / 1e-11, 2 / (dn - 1))), 2e3);
  double sum = 0;
  for (double a = 0; a < T; a += h) {
    double s = 0;
    for (const auto& [x, w] : nodes) {
      const double t = a + h / 2 * (1 + x);
      const double j0n = std::pow(besselj(0, t), dn);
      // For large n the power can underflow to 0, and the second Bessel function is then not worth
      // computing.
      if (j0n != 0) s += w * besselj(1, rho * t) * j0n;
    }
    sum += s * h / 2;
  }
  return 1 - rho * sum;
}

// Closed approximation to the Rayleigh p. r = 0 gives exactly 1, because the root is then 1 + 2n.
// For n = 10 and r = 0.5, R is 5 and p is exp(sqrt(341) - 21), about 0.079.
double wilkie(double r, int n)
{
  const double dn = n, R = dn * r;
  return std::min(1.0, std::exp(std::sqrt(1 + 4 * dn + 4 * (dn * dn - R * R)) - (1 + 2 * dn)));
}

} // namespace

double rayleigh(double r, int n)
{
  if (n < 1) return 1;
  // Rounding can leave a mean resultant a little above 1, which would take the tail formulas out
  // of their range.
  r = std::min(std::max(r, 0.0), 1.0);
  if (n == 1) return 1;   // one direction is its own resultant: r = 1 whatever it is
  // The exact tail where it can be taken: Wilkie's approximation is 3 % off at p = 0.001 for 15
  // values and 0.05 % for 100. Below p = 1e-6 the integral's rounding (1e-11) would show in the
  // digits, and Wilkie's form, kept below the last exact value, takes over.
  if (n <= 3) return std::clamp(tailbyrecursion(n * r, n), 0.0, 1.0);
  // Above 3 values the recursion would nest integrals within integrals, so a single integral takes
  // over. The cap of 1e-6 on Wilkie's value keeps p from rising again where the method changes.
  if (n <= maxexactrayleigh) {
    const double p = tailbykluyver(n * r, n);
    if (p >= 1e-6) return std::min(p, 1.0);
    return std::min(wilkie(r, n), 1e-6);
  }
  // This form lies in (0, 1] and falls as r grows for every n.
  return wilkie(r, n);
}

QString watsonclass(double U2, double kappa)
{
  // Picks the last row whose kappa does not exceed the given one, stopping at row 5 so that row j
  // + 1 exists. The critical values are then interpolated: for kappa = 1.25 the 0.05 value is
  // (0.079 + 0.092) / 2 = 0.0855 and the 0.025 value 0.1, so U2 = 0.09 is classed as 0.025<p<0.05.
  int j = 0;
  for (int k = 0; k <= 5; ++k)
    if (watsontable[k][0] <= kappa) j = k;
  const double f = (kappa - watsontable[j][0]) / (watsontable[j + 1][0] - watsontable[j][0]);
  double c[9];
  for (int m = 1; m <= 8; ++m) c[m] = watsontable[j][m] + f * (watsontable[j + 1][m] - watsontable[j][m]);
  // Must run from the largest critical value down, as the first one exceeded decides the class.
  // The texts are already escaped for the report's markup.
  if (U2 > c[8]) return QStringLiteral("&lt;0.005");
  if (U2 > c[7]) return QStringLiteral("0.005&lt;p&lt;0.01");
  if (U2 > c[6]) return QStringLiteral("0.01&lt;p&lt;0.025");
  if (U2 > c[5]) return QStringLiteral("0.025&lt;p&lt;0.05");
  if (U2 > c[4]) return QStringLiteral("0.05&lt;p&lt;0.1");
  if (U2 > c[3]) return QStringLiteral("0.1&lt;p&lt;0.15");
  if (U2 > c[2]) return QStringLiteral("0.15&lt;p&lt;0.25");
  if (U2 > c[1]) return QStringLiteral("0.25&lt;p&lt;0.5");
  return QStringLiteral("&gt;0.5");
}

// Half the summed deviation of the n gaps from the even gap 360 / n. w must be sorted ascending in
// degrees within one turn. Four values at 0, 90, 180 and 270 give 0; four equal values give (3 *
// 90 + 270) / 2 = 270.
double raospacing(const TarrayD& w, int n)
{
  if (n <= 1) return 0;
  const double lambda = 360.0 / n;
  double sum = 0;
  for (int i = 1; i < n; ++i) sum += std::fabs(w[i + 1] - w[i] - lambda);
  // The gap that closes the circle, from the last value round to the first.
  sum += std::fabs(360 - (w[n] - w[1]) - lambda);
  return 0.5 * sum;
}

double raoprob(double U, int n)
{
  if (n <= 1) return 1;
  // Relies on the rows ascending in n: the last one not above n is used, so n = 37 reads the row
  // for 35.
  const RaoRow* row = &raotable[0];
  for (const RaoRow& r : raotable)
    if (r.n <= n) row = &r;
  // At or below the first column the distribution is not tabled: the first column's value is the
  // conservative choice and keeps p monotone in U.
  if (U <= 45) return row->p[0];
  if (U > 220) return row->p[35];
  // For U = 132, 87 / 5 = 17.4 is rounded up to 18, so j = 17, the column for 130. f is then 0.4
  // and the result 0.6 p[17] + 0.4 p[18].
  int j = static_cast<int>(std::ceil((U - 45) / 5)) - 1; // U_j < U <= U_j + 5
  if (j < 0) j = 0;
  if (j > 34) j = 34;
  const double f = (U - (45 + 5 * j)) / 5;
  return (1 - f) * row->p[j] + f * row->p[j + 1];
}

// Answers false when the column has no values, when it holds an infinite one, or when keepgoing
// stops the run. In the first two cases r is left untouched.
bool compute(const Tcolumn& column, const Options& o, Result& r, const KeepGoing& keepgoing)
{
  int n = 0;
  for (int i = 1; i <= column.nall && i < static_cast<int>(column.vec.size()); ++i) {
    if (ismissing(column.vec[i])) continue;
    if (!std::isfinite(column.vec[i])) return false;
    ++n;
  }
  if (n == 0) return false;
  r = Result();
  r.n = n;
  r.vec = newvector(n);
  r.origrow = newivector(n);
  r.vecd = newvector(2 * n);
  for (int i = 1, k = 0; i <= column.nall; ++i)
    if (!ismissing(column.vec[i])) {
      r.vec[++k] = column.vec[i];
      // Keeps the sheet row of each value, since dropping missing cells shifts the numbering;
      // roseplot needs it to find the row's colour.
      r.origrow[k] = i;
    }
  TarrayD& vec = r.vec;

  // Moments of the angles (doubled for axial data).
  const double f = o.axial ? 2 * pi / 180 : pi / 180;
  double S = 0, C = 0, S2 = 0, C2 = 0;
  for (int i = 1; i <= n; ++i) {
    const double phi = vec[i] * f;
    S += std::sin(phi);
    C += std::cos(phi);
    S2 += std::sin(2 * phi);
    C2 += std::cos(2 * phi);
  }
  double abar = std::atan2(S, C);
  if (abar < 0) abar += 2 * pi;
  const double todeg = o.axial ? 90 / pi : 180 / pi;
  r.theta = abar * todeg;
  r.Rbar = std::sqrt(S * S + C * C) / n;
  // Second moment about the mean direction. It nears 1 for a tight cluster, and rounding above 1
  // would put a negative number under the root below.
  double rho2 = (C2 * std::cos(2 * abar) + S2 * std::sin(2 * abar)) / n;
  if (rho2 > 1) rho2 = 1;

  // If Rbar is 0 this is infinite or not a number; the comparison with 1 below is then false,
  // which selects the widest limits.
  const double sigma = std::sqrt((1 - rho2) / (2 * n * r.Rbar * r.Rbar));
  // A vanishing mean resultant leaves no direction: the widest half-width.
  const double h = (1.96 * sigma <= 1) ? std::asin(1.96 * sigma) : pi / 2;
  // The limits are not brought back into one turn: a mean of 5 with a half-width of 10 gives -5 to
  // 15, so the lower limit stays below the upper.
  r.conflow = r.theta - h * todeg;
  r.confhigh = r.theta + h * todeg;

  // The bootstrap takes most of the time, the von Mises fit the rest.
  TarrayD boot;
  // Scales the bootstrap's progress to the first 80 %; the Watson loop below reports the remaining
  // 20 %.
  KeepGoing bootpart;
  if (keepgoing) bootpart = [&](double f) { return keepgoing(0.8 * f); };
  // Must run before vec is turned and reduced below, since r.theta refers to the angles as
  // entered.
  if (!meanbootstrap(vec, boot, n, r.theta, o.axial, bootpart)) return false;
  // Positions 125 and 4875 of 5000 sorted differences cut off 2.5 % at each end.
  r.bconflow = r.theta + boot[125];
  r.bconfhigh = r.theta + boot[4875];

  // Compass bearings become mathematical angles: 0 (north) turns into 90. r.theta and the limits
  // stay as bearings, so later uses have to turn them too.
  if (o.geo)
    for (int i = 1; i <= n; ++i) vec[i] = 90 - vec[i];
  if (o.axial) {
    for (int i = 1; i <= n; ++i) {
      vec[i] = reduce(vec[i], 0, 180);
      // vecd holds both ends of each axis for the rose: 30 is stored as 30 and 210.
      r.vecd[i] = reduce(vec[i], 0, 360);
      r.vecd[i + n] = reduce(vec[i] - 180, 0, 360);
    }
  } else {
    for (int i = 1; i <= n; ++i) vec[i] = reduce(vec[i], 0, 360);
  }

  // Chi-square on equal sectors.
  const int k = n >= 40 ? 8 : 4;
  TarrayD obs = newvector(k), ex = newvector(k);
  for (int j = 1; j <= k; ++j) ex[j] = static_cast<double>(n) / k;
  // A little over the full span, because reduce may return the upper end itself: 8 * 360 / 360
  // would give bin 9 of 8, while 360.0001 keeps it in bin 8.
  const double span = o.axial ? 180.0001 : 360.0001;
  for (int i = 1; i <= n; ++i) obs[static_cast<int>(k * vec[i] / span) + 1] += 1;
  double df = 0;
  // One constraint, the fixed total, leaves 7 or 3 degrees of freedom. The expected counts are n /
  // k and so positive.
  chsone(obs, ex, k, 1, df, r.chisq, r.chiprob);
  r.chidf = static_cast<int>(df);

  // Rao's spacing test on the sorted working angles.
  TarrayD w = newvector(n);
  // Axial angles are doubled to fill the whole circle, with 180 becoming 360 and then 0. The
  // sorted w also serves Watson's test.
  for (int i = 1; i <= n; ++i) w[i] = o.axial ? fmod(2 * vec[i], 360) : vec[i];
  sortvector(n, w);
  r.raoU = raospacing(w, n);
  r.raop = raoprob(r.raoU, n);

  r.kappa = kappaestimate(r.Rbar, n);

  // Watson's U² of the von Mises fit.
  const double t = o.geo ? 90 - r.theta : r.theta;
  // The mean is expressed like w, doubled for axial data: an axis at 45 becomes pi / 2.
  const double mu = o.axial ? t * pi / 90 : t * pi / 180;
  double zsum = 0, ssq = 0;
  TarrayD z = newvector(n);
  for (int i = 1; i <= n; ++i) {
    if (i % 256 == 0 && keepgoing && !keepgoing(0.8 + 0.2 * i / n)) return false;
    z[i] = vonmises_cdf(w[i] * pi / 180, mu, r.kappa);
    zsum += z[i];
  }
  const double zbar = zsum / n;
  for (int i = 1; i <= n; ++i) {
    // Compares each fitted probability with the middle of its step in the sample distribution,
    // which requires z to follow the sorted order of w.
    const double d = z[i] - (2.0 * i - 1) / (2.0 * n);
    ssq += d * d;
  }
  // Taking off the term in zbar makes the statistic independent of where zero lies on the circle.
  r.U2 = ssq - n * (zbar - 0.5) * (zbar - 0.5) + 1.0 / (12.0 * n);
  r.watsonclass = watsonclass(r.U2, r.kappa);

  r.rayleighp = rayleigh(r.Rbar, n);
  return true;
}

// Lays the finished Result out as markup lines. Watson's p goes in as it stands, since it is a
// class in words and not a number.
QString report(const Result& r)
{
  QString s;
  s += QStringLiteral("<b>Circular mean:</b><ind x=\"130\">") + num(r.theta, 5) + QStringLiteral("<br>");
  s += QStringLiteral("<b>95% confidence:</b><ind x=\"130\">(") + num(r.conflow, 4) + QStringLiteral(", ") +
       num(r.confhigh, 4) + QStringLiteral(")<br>");
  s += QStringLiteral("<b>Bootstrapped 95%:</b><ind x=\"130\">(") + num(r.bconflow, 4) + QStringLiteral(", ") +
       num(r.bconfhigh, 4) + QStringLiteral(")<br>");
  s += QStringLiteral("<b>kappa:</b><ind x=\"130\">") + num(r.kappa, 5) + QStringLiteral("<br><br>");
  s += QString::fromUtf8("<b>Watson\u00b4s <i>U</i><sup>2</sup> test for von Mises distribution</b><br>");
  s += QStringLiteral("<b><i>U</i><sup>2</sup>:</b><ind x=\"90\">") + num(r.U2, 4) +
       QStringLiteral("<ind x=\"160\"><b><i>p</i> (von Mises):</b><ind x=\"250\">") + r.watsonclass +
       QStringLiteral("<br><br>");
  s += QStringLiteral("<b>Tests for preferred direction</b><br>");
  s += QString::fromUtf8("<b>Rayleigh\u00b4s <i>R</i>:</b><ind x=\"90\">") + num(r.Rbar, 4) +
       QStringLiteral("<ind x=\"160\"><b><i>p</i> (uniform):</b><ind x=\"250\">") + num(r.rayleighp, 5) +
       QStringLiteral("<br>");
  s += QString::fromUtf8("<b>Rao\u00b4s <i>U</i>:</b><ind x=\"90\">") + num(r.raoU, 4) +
       QStringLiteral("<ind x=\"160\"><b><i>p</i> (uniform):</b><ind x=\"250\">") + num(r.raop, 5) +
       QStringLiteral("<br>");
  s += QStringLiteral("<b><i>chi</i><sup>2</sup> (df=") + QString::number(r.chidf) +
       QStringLiteral("):</b><ind x=\"90\">") + num(r.chisq, 4) +
       QStringLiteral("<ind x=\"160\"><b><i>p</i> (uniform):</b><ind x=\"250\">") + num(r.chiprob, 5) +
       QStringLiteral("<br>");
  return s;
}

} // namespace circone

#include "graphics/grdrawers.h"
#include "graphics/grrose.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"

namespace circone {

bool roseplot(grcontextP g, const Result& r, const RoseOptions& o, const TarrayCol& rowcolors)
{
  // Without bins there is nothing to scale, so nothing is drawn.
  if (o.bins < 1) return false;
  constexpr TAlphaColor grey = 0xFF808080, red = 0xFFFF0000, black = 0xFF000000;
  const TarrayD& angles = o.axial ? r.vecd : r.vec;
  int maxcount = 0;
  // Comes first because the grid, the mean mark, the arrows and the scale are all sized from
  // maxcount.
  grrose(g, angles, o.bins, o.equalarea, o.axial, false, true, false, o.counts, maxcount);
  // c is the radius of the fullest bin and d that of half its count. With equal areas the radius
  // goes with the root of the count: 16 gives c = 4 and d = 2.83.
  const double c = o.equalarea ? std::sqrt(double(maxcount)) : maxcount;
  const double d = o.equalarea ? std::sqrt(maxcount / 2.0) : maxcount / 2.0;
  auto circle = [&](double radius) {
    graddellipse(g, 0, 0, radius, radius, 0, 0, grey, TStrokeDash::Solid, 0, true, true);
  };

  if (o.grid == RoseOptions::Coarse) {
    circle(c);
    if (!o.arrows) circle(d);
    graddline(g, -c, 0, c, 0, 0, grey, TStrokeDash::Solid, -1);
    graddline(g, 0, -c, 0, c, 0, grey, TStrokeDash::Solid, -1);
    graddtextcenter(g, 1.1 * c, 0, 2, black, o.geo ? QStringLiteral("90") : QStringLiteral("0"), true);
    graddtextcenter(g, 0, 1.1 * c, 2, black, o.geo ? QStringLiteral("0") : QStringLiteral("90"), true);
  } else if (o.grid == RoseOptions::Fine) {
    for (int j = 0; j <= 11; ++j) {
      const double a = j * pi / 6;
      // With arrows the spokes are cut to short ticks at the rim, leaving the inside to the data.
      const double from = o.arrows ? 0.9 * c : 0;
      graddline(g, from * std::cos(a), from * std::sin(a), c * std::cos(a), c * std::sin(a), 0, grey,
                TStrokeDash::Solid, -1);
      // Bearings start at the top and run clockwise: label 0 is placed at 90 degrees and label 90
      // (j = 3) at 0.
      const double at = o.geo ? (3 - j) * pi / 6 : a;
      graddtextcenter(g, 1.1 * c * std::cos(at), 1.1 * c * std::sin(at), 2, black, QString::number(30 * j), true);
    }
    // Rings at each quarter of the largest count; with arrows only the outermost.
    for (int i = o.arrows ? 4 : 1; i <= 4; ++i)
      circle(o.equalarea ? std::sqrt(i * maxcount / 4.0) : i * maxcount / 4.0);
  }

  if (o.mean) {
    // The mean line and the interval arc end at 1.2 c, outside the rose and its labels.
    const double rr = 1.2 * c, d2r = pi / 180, t = r.theta * d2r;
    const double lo = r.bconflow * d2r, hi = r.bconfhigh * d2r;
    auto ray = [&](double a1, double a2) {
      graddline(g, rr * std::cos(a1), rr * std::sin(a1), rr * std::cos(a2), rr * std::sin(a2), 2, red,
                TStrokeDash::Solid, -1);
    };
    if (!o.geo) {
      graddarc(g, lo, hi, rr, 0, red, TStrokeDash::Solid);
      if (o.axial) {
        // An axis has no front end, so the line crosses the whole diameter and the arc is repeated
        // on the opposite side.
        ray(t + pi, t);
        graddarc(g, lo + pi, hi + pi, rr, 0, red, TStrokeDash::Solid);
      } else {
        graddline(g, 0, 0, rr * std::cos(t), rr * std::sin(t), 2, red, TStrokeDash::Solid, -1);
      }
    } else {
      // Turning bearings into mathematical angles reverses their direction, so the upper limit
      // becomes the start of the arc.
      graddarc(g, pi / 2 - hi, pi / 2 - lo, rr, 0, red, TStrokeDash::Solid);
      if (o.axial) {
        graddarc(g, 3 * pi / 2 - hi, 3 * pi / 2 - lo, rr, 0, red, TStrokeDash::Solid);
        ray(3 * pi / 2 - t, pi / 2 - t);
      } else {
        graddline(g, 0, 0, rr * std::cos(pi / 2 - t), rr * std::sin(pi / 2 - t), 2, red, TStrokeDash::Solid, -1);
      }
    }
  }

  if (!o.arrows) {
    grrose(g, angles, o.bins, o.equalarea, o.axial, true, true, o.density, o.counts, maxcount);
  } else {
    for (int i = 1; i <= r.n && i < static_cast<int>(r.vec.size()); ++i) {
      const double a = r.vec[i] * pi / 180;
      const int row = i < static_cast<int>(r.origrow.size()) ? r.origrow[i] : 0;
      // Falls back to black when the value has no usable row or its row has no colour of its own.
      TAlphaColor col = row > 0 && row < static_cast<int>(rowcolors.size()) ? rowcolors[row] : 0;
      if (col == 0) col = black;
      // For axial data the line starts at the opposite rim and runs through the centre.
      const double s = o.axial ? -c : 0;
      graddline(g, s * std::cos(a), s * std::sin(a), c * std::cos(a), c * std::sin(a), 1, col, TStrokeDash::Solid, -1);
    }
    if (o.density) grrose(g, angles, o.bins, o.equalarea, o.axial, true, false, true, false, maxcount);
  }

  // Leaves room beyond the mean mark at 1.2 c; using 1 for an empty rose keeps the scale from
  // collapsing to zero width.
  const double v = 1.25 * (c > 0 ? c : 1);
  g->xscalestart = -v;
  g->xscaleend = v;
  g->yscalestart = -v;
  g->yscaleend = v;
  grsetscale(g);
  return true;
}

} // namespace circone
