/*
 * Computes log-gamma, incomplete gamma and beta, erfc and log-Bessel values from short series,
 * continued fractions and fitted polynomials. GAMMQ and gammap pick GSER or gammacf by comparing x
 * with a + 1, and incompletebeta likewise picks which way round to call betacf. Their prefactors
 * are summed as logarithms from lngamma6 and exponentiated last, so that large gamma values do not
 * overflow. The loops stop at a relative change of 3e-7, which limits these results to about
 * single precision.
 */
#include "numerics/specialfunctions.h"

#include <cmath>

#include "numerics/hooks.h"
#include "numerics/types.h"

double lngamma6(double x)
{
  static const double cof[6] = {76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.00120858003, -5.36382e-6};
  double y = x - 1.0;
  double tmp = y + 5.5;
  tmp -= (y + 0.5) * std::log(tmp);
  double ser = 1.0;
  for (double c : cof) {
    y += 1.0;
    ser += c / y;
  }
  return -tmp + std::log(2.50662827465 * ser);
}

double lngamma9(double x)
{
  if (x <= 0) return -1e29;
  const double a = 0.9999999999995183 + 676.5203681218835 / x - 1259.139216722289 / (x + 1) +
                   771.3234287757674 / (x + 2) - 176.6150291498386 / (x + 3) + 12.50734324009056 / (x + 4) -
                   0.1385710331296526 / (x + 5) + 9.934937113930748e-6 / (x + 6) + 1.659470187408462e-7 / (x + 7);
  // The constant is 6.5 - ln(2 pi) / 2, the parts free of x taken together.
  return std::log(a) + (x - 0.5) * std::log(x + 6.5) - x - 5.581061466795328;
}

void GSER(double a, double x, double& gamser, double& gln)
{
  gln = lngamma6(a);
  if (x < 0) {
    // Nothing waits for an answer: the message goes through the hook and the result is missing.
    librarymessage("pause in GSER - x less than 0");
    gamser = MISSING_VALUE;
    return;
  }
  if (x == 0) {
    gamser = 0;
    return;
  }
  double ap = a, del = 1.0 / a, sum = del;
  int n = 1;
  for (; n <= 1000; ++n) {
    ap += 1;
    // The n-th term is x^n / (a (a+1) ... (a+n)). For a = x = 1 the sum 1 + 1/2 + 1/6 + ... tends
    // to e - 1, and the factor exp(-1) below makes it 0.632.
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * 3e-7) break;
  }
  if (n > 1000) logline("pause in GSER - a too large, itmax too small");
  gamser = sum * std::exp(a * std::log(x) - x - gln);
}

void gammacf(double a, double x, double& gammcf, double& gln)
{
  gln = lngamma6(a);
  double a0 = 1, a1 = x, b0 = 0, b1 = 1, fac = 1, gold = 0, g = 0;
  for (int n = 1; n <= 1000; ++n) {
    const double an = n;
    const double ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const double anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    if (a1 != 0) {
      // fac rescales the recurrences in the next pass against overflow; the ratio b1 / a1 is
      // unaffected.
      fac = 1.0 / a1;
      g = b1 * fac;
      if (std::fabs((g - gold) / g) < 3e-7) break;
      gold = g;
    }
  }
  gammcf = std::exp(a * std::log(x) - x - gln) * g;
}

double GAMMQ(double a, double x)
{
  // Tested before the call, since a MISSING_VALUE from GSER must not go through 1 - v.
  if (x < 0 || a <= 0) {
    librarymessage("pause in GAMMQ - invalid arguments");
    return MISSING_VALUE;
  }
  double v, gln;
  if (x < a + 1) {
    GSER(a, x, v, gln);
    return 1.0 - v;
  }
  gammacf(a, x, v, gln);
  return v;
}

double gammap(double a, double x)
{
  double v, gln;
  // For a > 0 a negative x lands here, and GSER's MISSING_VALUE is returned unchanged.
  if (x < a + 1) {
    GSER(a, x, v, gln);
    return v;
  }
  gammacf(a, x, v, gln);
  return 1.0 - v;
}

double betacf(double a, double b, double x)
{
  double am = 1, bm = 1, az = 1;
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double bz = 1 - qab * x / qap;
  for (int m = 1; m <= 100; ++m) {
    const double em = m, tem = em + em;
    double d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    // Dividing by bpp keeps the terms in range and bz at 1, so az is the convergent itself.
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1;
    if (std::fabs(az - aold) < 3e-7 * std::fabs(az)) return az;
  }
  librarymessage("Error in betacf");
  return az;
}

double incompletebeta(double a, double b, double x)
{
  // Staying 0 at the ends avoids log(0) and gives 0 at x = 0 and 1 at x = 1.
  double bt = 0;
  if (x > 0 && x < 1)
    bt = std::exp(lngamma6(a + b) - lngamma6(a) - lngamma6(b) + a * std::log(x) + b * std::log(1.0 - x));
  // The fraction converges fast below this bound; above it I_x(a, b) = 1 - I_(1-x)(b, a) is used.
  // With a = 2, b = 3 the bound is 3/7, so x = 0.5 is mirrored.
  if (x < (a + 1) / (a + b + 2)) return bt * betacf(a, b, x) / a;
  return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}

double erfcomp(double x)
{
  const double z = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double ans =
      t * std::exp(-z * z - 1.26551223 +
                   t * (1.00002368 +
                        t * (0.37409196 +
                             t * (0.09678418 +
                                  t * (-0.18628806 +
                                       t * (0.27886807 + t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
  // The fit is made for z >= 0; erfc(-z) = 2 - erfc(z) covers negative x.
  return x >= 0 ? ans : 2.0 - ans;
}

double lnbesseli0(double x)
{
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double t = (x / 3.75) * (x / 3.75);
    return std::log(1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
  }
  const double t = 3.75 / ax;
  // The polynomial fits I0 without its exp(ax) / sqrt(ax) growth, so the exponential, which
  // overflows near 710, is never formed.
  return ax - 0.5 * std::log(ax) +
         std::log(0.39894228 +
                  t * (0.01328592 +
                       t * (0.00225319 +
                            t * (-0.00157565 + t * (0.00916281 + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
}

double lnbesseli1(double x)
{
  const double ax = std::fabs(x);
  if (ax < 3.75) {
    const double t = (x / 3.75) * (x / 3.75);
    return std::log(x * (0.5 + t * (0.87890594 + t * (0.51498869 + t * (0.15084934 + t * (0.02658733 + t * (0.00301532 + t * 0.00032411)))))));
  }
  const double t = 3.75 / ax;
  return ax - 0.5 * std::log(ax) +
         std::log(0.39894228 +
                  t * (-0.03988024 +
                       t * (-0.00362018 +
                            t * (0.00163801 + t * (-0.01031555 + t * (0.02282967 + t * (-0.02895312 + t * (0.01787654 - t * 0.00420059))))))));
}
