/*
 * Computes areas and quantiles of the normal distribution and, building on them, t and chi-square
 * quantiles, the Kolmogorov tail and two independent evaluations of the studentized range.
 * normaltail supplies the normal areas for studrangeprob, while bisection, studrangewprob and
 * studrangecdf rest on erfcomp instead. normalquantile picks one of five approximations; tquantile
 * is tied to OdehEvans and GETCHI2 to Bisection, so changing either method shifts their results
 * too. Nothing is kept between calls, as the file-level tables are constant. Bad input is reported
 * differently from function to function: a NaN, a sentinel, an untouched output argument or an
 * error flag.
 */
#include "numerics/distributions.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/betaquantile.h"
#include "numerics/hooks.h"
#include "numerics/specialfunctions.h"

double normaltail(double x, bool upper)
{
  constexpr double ltone = 7.0, utzero = 18.66, con = 1.28;
  constexpr double p = 0.398942280444, q = 0.39990348504, r = 0.398942280385;
  constexpr double a1 = 5.75885480458, a2 = 2.62433121679, a3 = 5.92885724438;
  constexpr double b1 = -29.8213557807, b2 = 48.6959930692;
  constexpr double c1 = -3.8052e-8, c2 = 3.98064794e-4, c3 = -0.151679116635, c4 = 4.8385912808,
                   c5 = 0.742380924027, c6 = 3.99019417011;
  constexpr double d1 = 1.00000615302, d2 = 1.98615381364, d3 = 5.29330324926, d4 = -15.1508972451,
                   d5 = 30.789933034;
  bool up = upper;
  double z = x;
  if (z < 0) {
    up = !up;
    z = -z;
  }
  double result;
  // Past 7 a lower area is returned as exactly 1, because the tail taken from it is only about
  // 1e-12. A small upper tail still carries information there, so it is computed up to 18.66 and
  // is 0 beyond.
  if (z <= ltone || (up && z <= utzero)) {
    const double y = 0.5 * z * z;
    // The continued fraction suits the tail and the rational form the centre, where 0.5 minus a
    // small term loses no digits.
    if (z > con)
      result = r * std::exp(-y) / (z + c1 + d1 / (z + c2 + d2 / (z + c3 + d3 / (z + c4 + d4 / (z + c5 + d5 / (z + c6))))));
    else
      result = 0.5 - z * (p - q * y / (y + a1 + b1 / (y + a2 + b2 / (y + a3))));
  } else {
    result = 0;
  }
  return up ? result : 1.0 - result;
}

// Folds x onto z >= 0 as normaltail does, then takes one of three routes: the large side, the
// centre, or the far tail computed wholly in logarithms.
double lognormaltail(double x, bool upper)
{
  const bool up = x < 0 ? !upper : upper;
  const double z = std::fabs(x);
  // The wanted area is at least one half here, so its logarithm comes from the small opposite
  // tail. At z = 10 the area itself rounds to 1 and its log would be 0, whereas log1p keeps about
  // -7.6e-24.
  if (!up) return std::log1p(-normaltail(z, true));
  if (!(z > 1.28)) return std::log(normaltail(z, true));
  // normaltail's continued fraction with its exp(-z^2/2) kept as a logarithm, so that the tail
  // goes on where the area itself falls below the smallest number.
  constexpr double r = 0.398942280385, c1 = -3.8052e-8, c2 = 3.98064794e-4, c3 = -0.151679116635, c4 = 4.8385912808,
                   c5 = 0.742380924027, c6 = 3.99019417011;
  constexpr double d1 = 1.00000615302, d2 = 1.98615381364, d3 = 5.29330324926, d4 = -15.1508972451, d5 = 30.789933034;
  if (std::isinf(z)) return -INFINITY;
  const double cf = z + c1 + d1 / (z + c2 + d2 / (z + c3 + d3 / (z + c4 + d4 / (z + c5 + d5 / (z + c6)))));
  // At z = 40 this gives about -804.6, although exp of that number is too small for a double. The
  // constants must stay equal to those in normaltail, or the two functions would disagree above
  // 1.28.
  return std::log(r) - 0.5 * z * z - std::log(cf);
}

// Evaluates a polynomial in t = 1 / (1 + 0.2316419 |x|) for the upper half and reflects it for
// negative x. abramowitzstegun uses it to measure the error of its first estimate.
double normalcdfas(double x)
{
  const double ax = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.2316419 * ax);
  const double poly = t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
  const double phi = 1.0 - std::exp(-ax * ax / 2.0) / std::sqrt(6.283185308) * poly;
  return x < 0 ? 1.0 - phi : phi;
}

namespace {

// The rational formula applies to the smaller tail q, with t = sqrt(-2 ln q), and the sign is
// restored from the side p lies on. p must lie strictly between 0 and 1; at either end t is
// infinite and the quotient has no value.
double quantile26223(double p)
{
  const double q = std::min(p, 1.0 - p);
  const double t = std::sqrt(std::log(1.0 / (q * q)));
  const double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) / (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  return p <= 0.5 ? -z : z;
}

double abramowitzstegun(double p)
{
  const double z0 = quantile26223(p);
  // If the first estimate overshoots, its area is p + e, and the second lookup at p - e cancels
  // the error to first order. With p = 0.9 and an area of 0.9001, the lookup is made at 0.8999.
  return quantile26223(2.0 * p - normalcdfas(z0));
}

double beasleyspringer(double p)
{
  constexpr double a0 = 2.50662823884, a1 = -18.61500062529, a2 = 41.39119773534, a3 = -25.44106049637;
  constexpr double b1 = -8.47351093090, b2 = 23.08336743743, b3 = -21.06224101826, b4 = 3.13082909833;
  constexpr double c0 = -2.78718931138, c1 = -2.29796479134, c2 = 4.85014127135, c3 = 2.32121276858;
  constexpr double d1 = 3.54388924762, d2 = 1.63706781897;
  // Written as a negated range so that NaN is caught as well and gives 0.
  if (!(p > 0 && p < 1)) return 0;
  const double q = p - 0.5;
  // The body formula covers p from 0.08 to 0.92. Outside it the tail formula works on
  // sqrt(-ln(tail area)).
  if (std::fabs(q) <= 0.42) {
    const double r = q * q;
    return q * (((a3 * r + a2) * r + a1) * r + a0) / ((((b4 * r + b3) * r + b2) * r + b1) * r + 1.0);
  }
  double r = q > 0 ? 1.0 - p : p;
  r = std::sqrt(-std::log(r));
  const double z = (((c3 * r + c2) * r + c1) * r + c0) / ((d2 * r + d1) * r + 1.0);
  return q < 0 ? -z : z;
}

void odehevans(double p, double& z)
{
  constexpr double p0 = -0.322232431088, p1 = -1.0, p2 = -0.342242088547, p3 = -0.0204231210245, p4 = -0.453642210148e-4;
  constexpr double q0 = 0.0993484626060, q1 = 0.588581570495, q2 = 0.531103462366, q3 = 0.103537752850, q4 = 0.0038560700634;
  // z is left as the caller set it, which is why normalquantile fills it with NaN first. NaN input
  // also leaves here, since the comparisons fail.
  if (!(p >= 0 && p < 1)) return;
  if (p == 0) {
    z = -2147483647.0;
    return;
  }
  if (p == 0.5) {
    z = 0;
    return;
  }
  const double ps = p > 0.5 ? 1.0 - p : p;
  const double yi = std::sqrt(std::log(1.0 / (ps * ps)));
  const double v = yi + ((((yi * p4 + p3) * yi + p2) * yi + p1) * yi + p0) / ((((yi * q4 + q3) * yi + q2) * yi + q1) * yi + q0);
  z = p < 0.5 ? -v : v;
}

// Halves an interval for |z|, comparing two-sided areas: the tail 2p below one half, the centre 2p
// - 1 above it. For p = 0.975 the target is 0.95, and the midpoints 4.95, 2.425, 1.1625, ... close
// in on 1.96. NaN satisfies neither branch and so reaches the message at the end.
double bisection(double p)
{
  constexpr double root2 = 1.414213562;
  // The lower end lies below 0 so that the root for p = 0.5, which is 0 itself, is inside the
  // interval and not on its edge.
  double lo = -0.1, hi = 10.0;
  if (p < 0.5) {
    for (int it = 0; it < 100; ++it) {
      const double c = (lo + hi) / 2;
      const double e = erfcomp(c / root2);
      if (std::fabs(e - 2 * p) <= 1e-5) return -c;
      if (e > 2 * p) lo = c;
      else hi = c;
    }
  } else if (p >= 0.5) {
    for (int it = 0; it < 100; ++it) {
      const double d = (lo + hi) / 2;
      const double e = 1.0 - erfcomp(d / root2);
      if (std::fabs(e - (2 * p - 1)) <= 1e-5) return d;
      if (2 * p - 1 < e) hi = d;
      else lo = d;
    }
  }
  // Not a probability: the value is undefined and callers that can fail test for it.
  librarymessage("Error in GETZ: Iter > ItMax");
  return std::numeric_limits<double>::quiet_NaN();
}

// Coefficients for cephes: set 0 serves the centre, set 1 the tail up to x = 8, set 2 the tail
// beyond. The Q tables hold 8 coefficients for a polynomial of degree 8, as the leading one is an
// implied 1 that grpolyval1 supplies.
const double s2pi = 2.5066282746310007;
const double e2 = 0.1353352832366127; // exp(-2)
const double P0[5] = {-5.99633501014107895267E1, 9.80010754185999661536E1, -5.66762857469070293439E1,
                      1.39312609387279679503E1, -1.23916583867381258016E0};
const double Q0[8] = {1.95448858338141759834E0,  4.67627912898881538453E0, 8.63602421390890590575E1,
                      -2.25462687854119370527E2, 2.00260212380060660359E2, -8.20372256168333339912E1,
                      1.59056225126211695515E1,  -1.18331621121330003142E0};
const double P1[9] = {4.05544892305962419923E0,  3.15251094599893866154E1,  5.71628192246421288162E1,
                      4.40805073893200834700E1,  1.46849561928858024014E1,  2.18663306850790267539E0,
                      -1.40256079171354495875E-1, -3.50424626827848203418E-2, -8.57456785154685413611E-4};
const double Q1[8] = {1.57799883256466749731E1,  4.53907635128879210584E1,  4.13172038254672030440E1,
                      1.50425385692907503408E1,  2.50464946208309415979E0,  -1.42182922854787788574E-1,
                      -3.80806407691578277194E-2, -9.33259480895457427372E-4};
const double P2[9] = {3.23774891776946035970E0,  6.91522889068984211695E0,  3.93881025292474443415E0,
                      1.33303460815807542389E0,  2.01485389549179081538E-1, 1.23716634817820021358E-2,
                      3.01581553508235416007E-4, 2.65806974686737550832E-6, 6.23974539184983293730E-9};
const double Q2[8] = {6.02427039364742014255E0,  3.67983563856160859403E0,  1.37702099489081330271E0,
                      2.16236993594496635890E-1, 1.34204006088543189037E-2, 3.28014464682127739104E-4,
                      2.89247864745380683936E-6, 6.79019408009981274425E-9};

double cephes(double y0)
{
  if (y0 <= 0) return -1e40;
  if (y0 >= 1) return 1e40;
  if (std::isnan(y0)) return y0;
  double y = y0;
  bool negate = true;
  // An upper tail is folded onto the lower one, and negate records which side it was. After this,
  // y above exp(-2) is central and the rest is tail.
  if (y > 1 - e2) {
    y = 1 - y;
    negate = false;
  }
  if (y > e2) {
    y -= 0.5;
    const double y2 = y * y;
    return s2pi * (y + y * y2 * grpolyval(y2, P0, 4) / grpolyval1(y2, Q0, 8));
  }
  // Since y is at most exp(-2) here, x is at least 2, so neither log(x) / x nor 1 / x can blow up.
  // The switch to the second tail set at x = 8 corresponds to y = exp(-32).
  const double x = std::sqrt(-2 * std::log(y));
  const double x0 = x - std::log(x) / x;
  const double z = 1 / x;
  const double x1 = x < 8 ? z * grpolyval(z, P1, 8) / grpolyval1(z, Q1, 8) : z * grpolyval(z, P2, 8) / grpolyval1(z, Q2, 8);
  const double r = x0 - x1;
  return negate ? -r : r;
}

} // namespace

double normalquantile(double p, NormalQuantileMethod method)
{
  switch (method) {
  case NormalQuantileMethod::OdehEvans: {
    double z = std::numeric_limits<double>::quiet_NaN();
    odehevans(p, z);
    return z;
  }
  case NormalQuantileMethod::BeasleySpringer: return beasleyspringer(p);
  case NormalQuantileMethod::AbramowitzStegun: return abramowitzstegun(p);
  case NormalQuantileMethod::Bisection: return bisection(p);
  case NormalQuantileMethod::Cephes: break;
  }
  return cephes(p);
}

// Uses closed forms for 1 and 2 degrees of freedom, and otherwise a series in 1/df around the
// normal quantile, which Newton steps refine for df 3 to 6. For p = 0.975 and df = 10 the terms
// 1.95996 + 0.23723 + 0.02822 + 0.00256 + 0.00016 add up to 2.2281.
void tquantile(double p, int df, double& t)
{
  if (!(p > 0 && p < 1)) return;
  const double pi = std::numbers::pi;
  if (df == 1) {
    t = -std::cos(pi * p) / std::sin(pi * p);
    return;
  }
  if (df <= 2) {
    t = 0.707106781 * (2 * p - 1) / std::sqrt(p * (1 - p));
    return;
  }
  double z = 0;
  z = normalquantile(p, NormalQuantileMethod::OdehEvans);
  const double z2 = z * z, z3 = z2 * z, z5 = z3 * z2, z7 = z5 * z2, z9 = z7 * z2;
  const double g1 = 0.25 * (z3 + z);
  const double g2 = 0.01041666666667 * (5 * z5 + 16 * z3 + 3 * z);
  const double g3 = 0.00260416666667 * (3 * z7 + 19 * z5 + 17 * z3 - 15 * z);
  const double g4 = 1.085069444e-5 * (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z);
  const double v = df;
  const double t0 = z + g1 / v + g2 / (v * v) + g3 / (v * v * v) + g4 / (v * v * v * v);
  if (df >= 7) {
    t = t0;
    return;
  }
  const double sq = std::sqrt(v);
  // With few degrees of freedom the series is too coarse and serves as a starting point. In the
  // angle th = atan(t / sqrt(df)) the distribution function is a finite trigonometric expression,
  // so each case sets f to its scaled error and div to the derivative of f. The two must be
  // changed together; default is reached with df = 6.
  double th = std::atan(t0 / sq);
  for (int step = 0; step < 4; ++step) {
    const double s = std::sin(th), c = std::cos(th), c2 = c * c;
    double f, div;
    switch (df) {
    case 3:
      f = th + s * c - pi * (p - 0.5);
      div = 2 * c2;
      break;
    case 4:
      f = (1 + 0.5 * c2) * s - 2 * (p - 0.5);
      div = 1.5 * c2 * c;
      break;
    case 5:
      f = th + (c + 0.6666666666666666 * c2 * c) * s - pi * (p - 0.5);
      div = 2.6666666666666665 * c2 * c2;
      break;
    default:
      f = (1 + 0.5 * c2 + 0.375 * c2 * c2) * s - 2 * (p - 0.5);
      div = 1.875 * c2 * c2 * c;
      break;
    }
    th -= f / div;
  }
  t = sq * std::tan(th);
}

double GETCHI2(double df, double p, int& err)
{
  if (df > 30) {
    const double h = 0.2222222222222222 / df;
    const double z = normalquantile(p, NormalQuantileMethod::Bisection);
    if (std::isnan(z)) {
      err = 1;   // the quantile has said why
      return z;
    }
    // Wilson-Hilferty cube approximation. z is subtracted because p is an upper-tail area while
    // the quantile is taken for the lower one. For df = 50 and p = 0.05, z = -1.645 gives c =
    // 1.1052 and a result near 67.5.
    const double c = 1 - h - z * std::sqrt(h);
    return df * c * c * c;
  }
  // The tolerance follows the smaller tail, so p = 0.05 is matched within 0.00005. For p outside
  // [0, 1] it is negative, no midpoint is accepted, and the search ends in the message with err
  // set. err is not cleared on success.
  const double tol = 0.001 * std::min(p, 1 - p);
  double lo = 0, hi = 1000;
  for (int it = 0; it < 100; ++it) {
    const double x = (lo + hi) / 2;
    const double upper = 1.0 - gammap(df / 2, x / 2);
    if (std::fabs(upper - p) <= tol) return x;
    if (upper > p) lo = x;
    else hi = x;
  }
  librarymessage("Error in GETCHI2: Iter > ItMax");
  err = 1;
  return (lo + hi) / 2;
}

// Sums the alternating series 2 exp(-2 j^2 lambda^2) until a term is negligible beside the
// previous term or the sum. For lambda = 1 the terms are 0.270671, -0.000671 and 3e-8, and the
// third ends the loop with 0.27000.
double ksprob(double lambda)
{
  // For small lambda the terms hardly shrink and would cancel one another, while the probability
  // is already 1 to about nine digits.
  if (lambda <= 0.22) return 1;
  const double a2 = -2.0 * lambda * lambda;
  double fac = 2, sum = 0, termbf = 0;
  for (int j = 1; j <= 100; ++j) {
    const double term = fac * std::exp(a2 * j * j);
    sum += term;
    if (std::fabs(term) <= 0.001 * termbf || std::fabs(term) <= 1e-8 * sum) return sum;
    fac = -fac;
    termbf = std::fabs(term);
  }
  return sum;
}

// Double sum on an equally spaced grid: k runs over the normal variable and j over the logarithm
// of the scale estimate, for r means and v degrees of freedom. Terms are built as logarithms, with
// the constants gathered in c, and exponentiated last.
double studrangeprob(double q, double v, double r, int& ifault)
{
  constexpr double pcutj = 0.00003, pcutk = 0.0001, step = 0.45, vmax = 120;
  constexpr double cv1 = 0.193064705, cv2 = 0.293525326, cvmax = 0.39894228;
  constexpr double cv[4] = {0.318309886, -0.00268132716, 0.00347222222, 0.0833333333};
  constexpr int jmin = 3, jmax = 15, kmin = 7, kmax = 15;
  double prob = 0;
  ifault = 0;
  if (v < 1 || r < 2) ifault = 1;
  if (q <= 0 || ifault == 1) return 0;

  double qw[2 * jmax + 1] = {}, vw[2 * jmax + 1] = {};
  const double g = step * std::pow(r, -0.2);
  const double gmid = 0.5 * std::log(r);
  const double r1 = r - 1;
  double c = std::log(r * g * cvmax);
  double h = 0;
  // Above 120 degrees of freedom the scale is treated as known: h stays 0, the j loops are
  // skipped, and the term at q alone counts. Otherwise that same term is the centre node j = 0,
  // where the scale factor is 1 and vw would be 0.
  if (v <= vmax) {
    h = step / std::sqrt(v);
    const double v2 = v * 0.5;
    if (v == 1) c = cv1;
    else if (v == 2) c = cv2;
    else c = std::sqrt(v2) * cv[0] / (1 + ((cv[1] / v2 + cv[2]) / v2 + cv[3]) / v2);
    c = std::log(c * r * g * h);
  }
  // Rows k run outward from the midpoint in symmetric pairs, the centre row unpaired; within a row
  // the nodes j run outward on both sides of the midpoint.
  double gstep = g;
  qw[1] = -1;
  qw[jmax + 1] = -1;
  double pk1 = 1, pk2 = 1;
  for (int k = 1; k <= kmax; ++k) {
    // For k = 1 gstep becomes 0 and the do loop runs once. For k = 2 it becomes -g, and the flip
    // inside the loop visits +g and then -g; k = 3 visits +2g and -2g.
    gstep -= g;
    do {
      gstep = -gstep;
      const double gk = gmid + gstep;
      double pk = 0;
      // pk2 belongs to the row two back, which is the neighbour on the same side of the midpoint.
      // Once that was negligible, this row is counted as 0 without being computed.
      if (!(pk2 <= pcutk && k > kmin)) {
        const double w0 = c - gk * gk * 0.5;
        const double pz = normaltail(gk, true);
        double x = normaltail(gk - q, true) - pz;
        if (x > 0) pk = std::exp(w0 + r1 * std::log(x));
        if (v <= vmax) {
          for (int side = 0; side < 2; ++side) {
            const int jump = side * jmax;
            for (int j = 1; j <= jmax; ++j) {
              const int jj = j + jump;
              // qw and vw do not depend on k, so they are computed on first use and kept for later
              // rows. A real entry is positive because q is, so -1 can mark one not yet computed.
              if (!(qw[jj] > 0)) {
                const double hj = h * j;
                // Without this limit the first side would reset entry 16, where the second side
                // starts, and the second side would write past the end of the array.
                if (j < jmax) qw[jj + 1] = -1;
                const double ehj = std::exp(hj);
                qw[jj] = q * ehj;
                vw[jj] = v * (hj + 0.5 - ehj * ehj * 0.5);
              }
              double pj = 0;
              x = normaltail(gk - qw[jj], true) - pz;
              if (x > 0) pj = std::exp(w0 + vw[jj] + r1 * std::log(x));
              pk += pj;
              if (pj > pcutj) continue;
              if (jj > jmin || k > kmin) break;
            }
            // Reverses the direction for the second side; the second reversal restores the sign,
            // so entries 1 to 15 keep meaning positive steps in every row.
            h = -h;
          }
        }
      }
      prob += pk;
      if (k > kmin && pk <= pcutk && pk1 <= pcutk) return prob;
      pk2 = pk1;
      pk1 = pk;
    } while (gstep > 0);
  }
  return prob;
}

namespace {

// Positive Gauss-Legendre nodes in descending order and their weights.
constexpr double leg12x[6] = {0.981560634246719250690549090149, 0.904117256370474856678465866119,
                              0.769902674194304687036893833213, 0.587317954286617447296702418941,
                              0.367831498998180193752691536644, 0.125233408511468915472441369464};
constexpr double leg12w[6] = {0.047175336386511827194615961485, 0.106939325995318430960254718194,
                              0.160078328543346226334652529543, 0.203167426723065921749064455810,
                              0.233492536538354808760849898925, 0.249147045813402785000562436043};
constexpr double leg16x[8] = {0.989400934991649932596154173450, 0.944575023073232576077988415535,
                              0.865631202387831743880467897712, 0.755404408355003033895101194847,
                              0.617876244402643748446671764049, 0.458016777657227386342419442984,
                              0.281603550779258913230460501460, 0.0950125098376374401853193354250};
constexpr double leg16w[8] = {0.0271524594117540948517805724560, 0.0622535239386478928628438369944,
                              0.0951585116824927848099251076022, 0.124628971255533872052476282192,
                              0.149595988816576732081501730547, 0.169156519395002538189312079030,
                              0.182603415044923588866763667969, 0.189450610455068496285396723208};

} // namespace

// Probability that the range of cc standard normal values is below w, raised to the power rr. It
// is the chance that all lie within w/2 of zero, plus an integral from w/2 to 8 done by 12-point
// Gauss-Legendre in two or three panels. For w = 4 the panels are 2 to 5 and 5 to 8.
double studrangewprob(double w, double rr, double cc)
{
  const double qsqz = w * 0.5;
  if (qsqz >= 8) return 1;
  const double root2 = std::sqrt(2.0);
  double pr = 1.0 - erfcomp(qsqz / root2);
  pr = pr >= std::exp(-50.0 / cc) ? std::pow(pr, cc) : 0.0;
  const int wincr = w > 3 ? 2 : 3;
  double blb = qsqz;
  const double binc = (8 - qsqz) / wincr;
  double bub = blb + binc;
  double einsum = 0;
  const double cc1 = cc - 1;
  for (int wi = 1; wi <= wincr; ++wi) {
    double elsum = 0;
    const double a = 0.5 * (bub + blb);
    const double b = 0.5 * (bub - blb);
    for (int jj = 1; jj <= 12; ++jj) {
      int j;
      double xx;
      // The tables hold the positive nodes in descending order, so this mapping visits xx from
      // -0.98 up to 0.98. The break on qexpo below relies on that rising order, since it drops all
      // later nodes of the panel.
      if (jj > 6) {
        j = 12 - jj;
        xx = leg12x[j];
      } else {
        j = jj - 1;
        xx = -leg12x[j];
      }
      const double ac = a + b * xx;
      const double qexpo = ac * ac;
      if (qexpo > 60) break;
      const double pplus = (2 - erfcomp(ac / root2)) / 2;
      const double pminus = (2 - erfcomp((ac - w) / root2)) / 2;
      double rinsum = pplus - pminus;
      // Comparing with exp(-30 / cc1) beforehand skips powers that would fall below exp(-30).
      if (rinsum >= std::exp(-30.0 / cc1)) elsum += leg12w[j] * std::exp(-0.5 * qexpo) * std::pow(rinsum, cc1);
    }
    elsum *= 2.0 * b * cc / std::sqrt(2 * std::numbers::pi);
    einsum += elsum;
    blb = bub;
    bub += binc;
  }
  pr += einsum;
  if (pr <= std::exp(-30.0 / rr)) return 0;
  pr = std::pow(pr, rr);
  return pr >= 1 ? 1 : pr;
}

// Averages studrangewprob over the distribution of the estimated variance. The variable s is twice
// the ratio of estimated to true variance, so q is rescaled by sqrt(s / 2), and t1 is the log
// density of s including the interval's half-length.
double studrangecdf(double q, double rr, double cc, double df)
{
  if (q <= 0) return 0;
  if (df < 2 || rr < 1 || cc < 2) return std::numeric_limits<double>::quiet_NaN();
  if (df > 25000) return studrangewprob(q, rr, cc);
  const double f2 = df * 0.5;
  // The density of s narrows around 2 as df grows, so the intervals must shrink with it for 16
  // nodes to resolve the peak.
  const double ulen = df <= 100 ? 1.0 : df <= 800 ? 0.5 : df <= 5000 ? 0.25 : 0.125;
  const double c0 = f2 * std::log(df) - df * std::log(2.0) - lngamma9(f2) + std::log(ulen);
  double ans = 0, otsum = 0;
  for (int i = 1; i <= 50; ++i) {
    otsum = 0;
    const double twa1 = (2 * i - 1) * ulen;
    for (int jj = 1; jj <= 16; ++jj) {
      const int j = jj > 8 ? jj - 9 : jj - 1;
      const double s = jj > 8 ? twa1 + leg16x[j] * ulen : twa1 - leg16x[j] * ulen;
      const double t1 = c0 + (f2 - 1) * std::log(s) - s * df / 4;
      if (t1 >= -30) otsum += studrangewprob(q * std::sqrt(s / 2), rr, cc) * leg16w[j] * std::exp(t1);
    }
    // A negligible interval may end the sum only once s = 2 is covered. With large df the first
    // intervals, near s = 0, contribute almost nothing and would otherwise stop the loop before
    // the peak.
    if (i * ulen >= 1.0 && otsum <= 1e-14) break;
    ans += otsum;
  }
  if (otsum > 1e-14) return 1;
  return ans > 1 ? 1 : ans;
}

// The extremes have exact medians and the ranks between use an approximation; i runs from 1 to n.
// For n = 10, ranks 1, 5 and 10 give 0.0670, 0.4518 and 0.9330.
double ordermedian(int i, int n)
{
  if (i == 1) return 1.0 - std::pow(0.5, 1.0 / n);
  if (i == n) return std::pow(0.5, 1.0 / n);
  return (i - 0.3175) / (n + 0.365);
}
