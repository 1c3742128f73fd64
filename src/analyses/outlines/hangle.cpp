/*
 * Describes closed outlines by the Fourier coefficients of their tangent angle along the arc
 * length, and rebuilds outlines from them. For each row compute() calls SUBFIT, which fits a
 * smooth closed curve and samples its angle at equal steps, and SUBPOS, which transforms the
 * samples and may standardise the starting point. HMATCH or HTREE can then align the fitted
 * outlines with one another. Arrays count from 1: slot k of a transform holds harmonic k - 1, and
 * the results keep harmonics from 2 upwards in column k - 2. reconstruct() reverses the chain for
 * drawshape().
 */
#include "analyses/outlines/hangle.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "graphics/grdrawers.h"
#include "numerics/fft.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace hangle {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

constexpr double twopi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

using cplx = std::complex<double>;

// A quadratic in u that runs from a0 at u = 0 to a1 at u = 1 with constant second derivative D.
// With a0 = a1 = 0 and D = 1 the middle lies at -0.125.
double theta(double a0, double a1, double D, double u) { return a0 * (1 - u) + a1 * u - D * u * (1 - u) / 2; }

// e^(i w f) for w = 2..IMAX - 1 from e^(i f) by products (the harmonic's own phase).
void phases(double f, int IMAX, std::vector<cplx>& e)
{
  // Entries 0 to 2 are left unset by the loop; callers read from index 3, which is harmonic 2.
  e.resize(ix(IMAX) + 1);
  const cplx z(std::cos(f), std::sin(f));
  cplx p = z;  // w = 1
  for (int k = 3; k <= IMAX; ++k) {
    p *= z;    // w = k - 1
    e[ix(k)] = p;
  }
}

} // namespace

Quadrature quadrature()
{
  // The five-point Gauss-Lobatto rule moved to the interval 0..1. The weights add up to 1, so a
  // weighted sum is directly the mean over a segment.
  Quadrature q;
  const double r = std::sqrt(3.0 / 7.0);
  q.POS[1] = 0;
  q.POS[2] = (1 - r) / 2;
  q.POS[3] = 0.5;
  q.POS[4] = (1 + r) / 2;
  q.POS[5] = 1;
  q.W[1] = 0.05;
  q.W[2] = 49.0 / 180.0;
  q.W[3] = 16.0 / 45.0;
  q.W[4] = 49.0 / 180.0;
  q.W[5] = 0.05;
  return q;
}

int distinctpoints(const std::vector<double>& values)
{
  const int P = static_cast<int>(values.size()) / 2;
  int count = 0;
  double fx = 0, fy = 0, lx = 0, ly = 0;
  for (int i = 0; i < P; ++i) {
    const double x = values[ix(2 * i)], y = values[ix(2 * i + 1)];
    // Only exact repeats of the last kept point are skipped. (0,0), (0,0), (1,0), (0,0) counts 3
    // here, and the closing test after the loop drops the last one, leaving 2.
    if (count > 0 && x == lx && y == ly) continue;
    if (count == 0) {
      fx = x;
      fy = y;
    }
    lx = x;
    ly = y;
    ++count;
  }
  if (count > 1 && lx == fx && ly == fy) --count;
  return count;
}

void SUBADJ(int NADJ, int NM, int N, TarrayD& XVAL, TarrayD& YVAL, TarrayD& XADJ, TarrayD& YADJ)
{
  // One pass gives each point half its own weight and a quarter of each neighbour's, around the
  // closed outline. A value of 4 between two zeros becomes 2.
  for (int pass = 0; pass < NADJ; ++pass) {
    for (int i = 1; i <= NM; ++i) {
      const int before = i == 1 ? NM : i - 1, after = i == NM ? 1 : i + 1;
      // The neighbour means are finished for the whole outline before a point moves; otherwise
      // smoothed values would feed into the next points.
      XADJ[ix(i)] = (XVAL[ix(before)] + XVAL[ix(after)]) / 2;
      YADJ[ix(i)] = (YVAL[ix(before)] + YVAL[ix(after)]) / 2;
    }
    for (int i = 1; i <= NM; ++i) {
      XVAL[ix(i)] = (XVAL[ix(i)] + XADJ[ix(i)]) / 2;
      YVAL[ix(i)] = (YVAL[ix(i)] + YADJ[ix(i)]) / 2;
    }
    // Point N repeats point 1 and must follow it, or the outline would open.
    XVAL[ix(N)] = XVAL[1];
    YVAL[ix(N)] = YVAL[1];
  }
}

// Fits one segment between the end angles A0 and A1, measured from the chord direction AMEAN. It
// seeks the D at which the mean sine vanishes, so that the curve ends on the chord. DS comes in as
// the chord length and leaves as the arc length.
bool FITSPL(double A0, double A1, double AMEAN, double& DDA, double& DS, const Quadrature& q)
{
  const double a0 = A0 - AMEAN, a1 = A1 - AMEAN;
  // For small angles the mean of the quadratic is (a0 + a1) / 2 - D / 12, which is zero at this D,
  // so the iteration starts close to the solution.
  double D = 6 * (a0 + a1);
  for (int step = 0;; ++step) {
    double F = 0, Fp = 0;
    for (int i = 1; i <= 5; ++i) {
      const double u = q.POS[i], t = theta(a0, a1, D, u);
      F += q.W[i] * std::sin(t);
      // The slope of F in D: the angle changes by -u(1 - u) / 2 per unit of D.
      Fp -= q.W[i] * (u * (1 - u) / 2) * std::cos(t);
    }
    // The test passes once F * F is lost beside 1 in double precision, that is for F of about 1e-8
    // or less.
    if (F * F + 1 == 1) break;
    // A flat or non-finite slope gives no step, and a fit that keeps moving does not settle.
    if (step >= maxnewtonsteps || !std::isfinite(F) || Fp == 0 || !std::isfinite(Fp)) return false;
    // Limits the Newton step while F is large against its slope. Near a straight segment Fp is
    // about -1/12, so r is about 0.86 / |F| and the full step is taken once |F| falls below 0.86.
    const double r = 124 * Fp * Fp / std::fabs(F);
    D -= (F / Fp) * std::min(r, 1.0);
  }
  DDA = D;
  double c = 0;
  for (int i = 1; i <= 5; ++i) c += q.W[i] * std::cos(theta(a0, a1, D, q.POS[i]));
  // The mean cosine is the part of the arc that advances along the chord. With end angles 0.1 and
  // -0.1, D is 0 and the cosine lies just below 1, so the arc is slightly longer than the chord. A
  // mean of zero gives a non-finite length, which is reported as failure.
  DS = DS / c;
  return std::isfinite(DS);
}

double GETSPL(double T, double A0, double A1, double AMEAN, double DDA, const Quadrature&)
{
  // T runs from 0 to 1 within the segment; the chord direction taken off for the fit is added
  // back.
  return AMEAN + theta(A0 - AMEAN, A1 - AMEAN, DDA, T);
}

bool SUBFIT(const double* values, int n, int NADJ, int nfft, const Quadrature& q, Work& w, TarrayD& AOUT, int& K0,
            Notes& notes, const QString& rowname)
{
  const int P = n / 2;
  // Up to P points plus the closing one are stored from index 1, which takes P + 2 slots.
  for (TarrayD* v : {&w.XVAL, &w.YVAL, &w.XADJ, &w.YADJ, &w.AMEAN, &w.DSVAL, &w.AVAL, &w.DDA, &w.SVAL})
    v->assign(ix(P) + 2, 0.0);
  TarrayD &X = w.XVAL, &Y = w.YVAL;
  const QString duplicate = QStringLiteral("Warning: Have discarded duplicate of point");
  // N is the slot to be written next. A repeated point does not advance it, so the next point
  // overwrites the repeat, and after the loop N is the free slot for the closing point.
  int N = 1;
  for (int i = 1; i <= P; ++i) {
    X[ix(N)] = values[2 * i - 1];
    Y[ix(N)] = values[2 * i];
    if (N > 1 && X[ix(N)] == X[ix(N - 1)] && Y[ix(N)] == Y[ix(N - 1)]) {
      if (!notes.duplicatewarning) {
        notes.lines << duplicate;
        notes.duplicatewarning = true;
      }
    } else {
      ++N;
    }
  }
  X[ix(N)] = X[1];
  Y[ix(N)] = Y[1];
  // The outline was already closed in the data: the last kept point equals the first and itself
  // serves as the closing point N.
  if (X[ix(N)] == X[ix(N - 1)] && Y[ix(N)] == Y[ix(N - 1)]) {
    --N;
    notes.lines << duplicate + QStringLiteral(", row ") + rowname;
  }
  const int NM = N - 1;
  w.N = N;
  w.NM = NM;
  if (NADJ > 0) {
    // The passes grow with the square of the number of points per sample: 2048 points for 1024
    // samples give a ratio of 2 and at least 8 passes. A larger NADJ is kept, and with NADJ zero
    // or less there is no smoothing.
    const double ratio = static_cast<double>(NM) / nfft;
    SUBADJ(std::max(NADJ, static_cast<int>(2 * ratio * ratio)), NM, N, X, Y, w.XADJ, w.YADJ);
  }
  TarrayD &AMEAN = w.AMEAN, &DSVAL = w.DSVAL, &AVAL = w.AVAL;
  // The segment that ends at point `to`; for point 1 it starts at the last distinct point and so
  // closes the outline.
  auto chord = [&](int to, double& dx, double& dy) {
    const int from = to == 1 ? NM : to - 1;
    dx = X[ix(to)] - X[ix(from)];
    dy = Y[ix(to)] - Y[ix(from)];
  };
  double dx, dy;
  chord(1, dx, dy);
  DSVAL[1] = std::hypot(dx, dy);
  AMEAN[1] = std::atan2(dy, dx);
  for (int j = 2; j <= N; ++j) {
    const int p = j - 1;
    double px, py, jx, jy;
    chord(p, px, py);
    chord(j, jx, jy);
    DSVAL[ix(j)] = std::hypot(jx, jy);
    const double lp = std::hypot(px, py), lj = DSVAL[ix(j)];
    // The chords at unit length before their products, which overflow or vanish for coordinates
    // near the ends of the range.
    px /= lp;
    py /= lp;
    jx /= lj;
    jy /= lj;
    // For unit chords these are the cosine and the sine of the turn from one to the next; a
    // negative cosine means a turn of more than 90 degrees.
    const double c = px * jx + py * jy, s = px * jy - py * jx;
    if (c < 0 && !notes.exceededwarning) {
      notes.lines << QStringLiteral("Warning: Angle between segments exceeds 90 degrees, row ") + rowname;
      notes.exceededwarning = true;
    }
    const double delta = std::atan2(s, c);
    // Directions are added up turn by turn, so they run on without jumps of a full circle: 170
    // degrees followed by a turn of 20 gives 190, not -170.
    AMEAN[ix(j)] = AMEAN[ix(p)] + delta;
    // The tangent at the middle point of the circle through three consecutive points. With chords
    // of equal length it halves the turn; with unequal ones it lies nearer to the direction of the
    // shorter chord.
    double a = AMEAN[ix(p)] + delta / 2 +
               std::atan(std::tan(delta / 2) * (DSVAL[ix(p)] - DSVAL[ix(j)]) / (DSVAL[ix(p)] + DSVAL[ix(j)]));
    // The tangent is held within 90 degrees of both neighbouring chords.
    a = std::max(a, std::max(AMEAN[ix(p)], AMEAN[ix(j)]) - pi / 2);
    a = std::min(a, std::min(AMEAN[ix(p)], AMEAN[ix(j)]) + pi / 2);
    AVAL[ix(p)] = a;
  }
  // AMEAN[1] and AMEAN[N] belong to the same closing chord, so their difference is the total turn
  // of the outline. The last tangent is thus the first one plus that turn, and the curve closes
  // smoothly.
  AVAL[ix(N)] = AVAL[1] + (AMEAN[ix(N)] - AMEAN[1]);
  TarrayD &SVAL = w.SVAL, &DDA = w.DDA;
  SVAL[1] = 0;
  for (int j = 2; j <= N; ++j) {
    const int p = j - 1;
    // Segment p runs from point p to point j. Its chord length in DSVAL[j] is replaced by the arc
    // length, which must happen before the running sum in SVAL uses it.
    if (!FITSPL(AVAL[ix(p)], AVAL[ix(j)], AMEAN[ix(j)], DDA[ix(p)], DSVAL[ix(j)], q)) return false;
    SVAL[ix(j)] = SVAL[ix(p)] + DSVAL[ix(j)];
  }
  AOUT.assign(ix(nfft) + 1, 0.0);
  // The samples divide the whole length into nfft steps beginning at point 1; the last sample lies
  // one step before the closing point.
  const double h = SVAL[ix(N)] / nfft;
  int k0 = 1, k = 2;
  for (int i = 1; i <= nfft; ++i) {
    const double s = h * (i - 1);
    // The sample positions only grow, so the segment pointer moves forward through the outline
    // once. The bound on k keeps a rounded last position within the final segment.
    while (k < N && s >= SVAL[ix(k)]) {
      k0 = k;
      ++k;
    }
    AOUT[ix(i)] = GETSPL((s - SVAL[ix(k0)]) / DSVAL[ix(k)], AVAL[ix(k0)], AVAL[ix(k)], AMEAN[ix(k)], DDA[ix(k0)], q);
  }
  // The number of full turns: 1 for a simple counterclockwise outline, -1 for a clockwise one, 0
  // for a figure of eight.
  K0 = static_cast<int>(std::lround((AVAL[ix(N)] - AVAL[1]) / twopi));
  if (std::abs(K0) != 1) notes.lines << QStringLiteral("Error: Approach will fail as this is not a simple loop, row ") + rowname;
  // A clockwise outline gets its angles negated, which is the angle function of its mirror image,
  // so that the angle rises by one turn as SUBPOS expects.
  if (K0 == -1)
    for (int i = 1; i <= nfft; ++i) AOUT[ix(i)] = -AOUT[ix(i)];
  return true;
}

void complexpow(double cre, double cim, int expo, double& outre, double& outim)
{
  // The power is taken in polar form: modulus to the power, angle times the power. (0, 1) to the
  // power 2 becomes (-1, 0) within rounding.
  const double r = std::sqrt(cre * cre + cim * cim), a = std::atan2(cim, cre);
  const double m = expo == 0 ? 1.0 : std::pow(r, expo);
  outre = m * std::cos(expo * a);
  outim = m * std::sin(expo * a);
}

void SUBPOS(int INDEX, int nfft, const TarrayD& AOUT, TarrayD& DOUTre, TarrayD& DOUTim, TarrayD& DEQV, bool& zero)
{
  zero = false;
  DOUTre.assign(ix(nfft) + 1, 0.0);
  DOUTim.assign(ix(nfft) + 1, 0.0);
  DEQV.assign(ix(2 * nfft) + 1, 0.0);
  for (int i = 1; i <= nfft; ++i) {
    // A circle's angle rises evenly by one turn. Taking that line off leaves a periodic function,
    // constant for a circle, whose harmonics describe the departure from it.
    DEQV[ix(2 * i - 1)] = AOUT[ix(i)] - (twopi / nfft) * (i - 1);
    DEQV[ix(2 * i)] = 0;
  }
  fftangle(DEQV.data(), nfft, -1);
  for (int k = 1; k <= nfft; ++k) {
    // Scaling by 1 / nfft here makes the coefficients independent of the sample count, so
    // reconstruct() can sum them without a factor.
    DOUTre[ix(k)] = DEQV[ix(2 * k - 1)] * (1.0 / nfft);
    DOUTim[ix(k)] = DEQV[ix(2 * k)] * (1.0 / nfft);
  }
  if (INDEX <= 0) return;
  const int m = INDEX;
  const cplx z(DOUTre[ix(m + 1)], DOUTim[ix(m + 1)]);
  // A zero harmonic has no phase to turn, so the coefficients stay as transformed and the caller
  // is told.
  if (z.real() == 0 && z.imag() == 0) {
    zero = true;
    return;
  }
  // The target has the same modulus and points down the imaginary axis. Moving the start turns
  // harmonic h by h times phi, so phi is the needed turn divided by m. With m = 2 and z = 1 the
  // turn is -90 degrees and phi is -45.
  const cplx tau(0, -std::sqrt(z.real() * z.real() + z.imag() * z.imag()));
  const cplx w = tau / z;
  const double phi = std::atan2(w.imag(), w.real()) / m;
  const double rre = std::cos(phi), rim = std::sin(phi);
  // Slots 1 and 2 are not turned; compute() copies the coefficients from slot 3 on.
  for (int k = 3; k <= std::min(512, nfft); ++k) {
    double pre, pim;
    complexpow(rre, rim, k - 1, pre, pim);
    const cplx c = cplx(DOUTre[ix(k)], DOUTim[ix(k)]) * cplx(pre, pim);
    DOUTre[ix(k)] = c.real();
    DOUTim[ix(k)] = c.imag();
  }
}

// The smallest distance between two sets of coefficients when the second may be turned by a free
// starting phase. DMIN receives the distance and SMIN the phase. The distance can have several
// minima in the phase, so the descent is repeated from starts around the whole circle.
void DIST(int IMAX, int ini, int inj, const TarrayDD& Cre, const TarrayDD& Cim, double& DMIN, double& SMIN)
{
  // HTREE calls this on several threads at once, so each thread keeps its own buffers.
  thread_local std::vector<cplx> a, b, e;
  a.resize(ix(IMAX) + 1);
  b.resize(ix(IMAX) + 1);
  double B = 0;
  for (int k = 3; k <= IMAX; ++k) {
    a[ix(k)] = cplx(Cre[ix(k)][ix(ini)], Cim[ix(k)][ix(ini)]);
    b[ix(k)] = cplx(Cre[ix(k)][ix(inj)], Cim[ix(k)][ix(inj)]);
    const double w = k - 1;
    // B bounds the third derivative of the squared distance by the phase; the step length below
    // rests on it.
    B += 2 * std::abs(a[ix(k)]) * std::abs(b[ix(k)]) * w * w * w;
  }
  // The starts are spaced evenly over a full turn: IMAX = 3 gives 5 starts, 72 degrees apart.
  const int starts = 2 * (IMAX - 1) + 1;
  for (int q = 0; q < starts; ++q) {
    double f = q * pi / (IMAX - 0.5);
    int previous = 0;
    // The descent stops when the slope changes sign; the bound only guards against round-off.
    for (int step = 0; step < 1000; ++step) {
      phases(f, IMAX, e);
      double G = 0, H = 0;
      for (int k = 3; k <= IMAX; ++k) {
        const double w = k - 1;
        const cplx t = std::conj(a[ix(k)]) * b[ix(k)] * e[ix(k)];
        // G and H are the first and second derivatives of the squared distance by the phase f.
        G += 2 * w * t.imag();
        H += 2 * w * w * t.real();
      }
      // The phase is stationary. This also covers the case where all products are zero, so the
      // division by B below is not reached with B = 0.
      if (G == 0) break;
      const double h = std::fabs(H) + std::sqrt(2 * std::fabs(G) * B + H * H);
      double stepsize;
      // Both branches give the same root, the largest step that cannot pass a minimum given the
      // bound B. The form is chosen by the sign of H so that two nearly equal numbers are not
      // subtracted.
      if (H >= 0) stepsize = -2 * G / h;
      else stepsize = G < 0 ? h / B : -h / B;
      const int o = G < 0 ? -1 : 1;
      const double t = f + stepsize;
      // Ends the descent when the step is lost in rounding or its direction turns round; f then
      // keeps its last accepted value.
      if ((t <= f && o == -1) || (t >= f && o == 1) || o == -previous) break;
      previous = o;
      f = t;
    }
    phases(f, IMAX, e);
    double d2 = 0;
    for (int k = 3; k <= IMAX; ++k) d2 += std::norm(a[ix(k)] - b[ix(k)] * e[ix(k)]);
    const double d = std::sqrt(d2);
    // The first start sets the result, and later ones replace it only when strictly better.
    if (q == 0 || d < DMIN) {
      DMIN = d;
      SMIN = f;
    }
  }
  // A phase beyond half a turn is expressed as the equivalent negative one: 270 degrees become
  // -90. HTREE shares the phase between two clusters, so the smaller turn matters there.
  if (SMIN > pi) SMIN -= twopi;
}

void CMEAN(int IMAX, int ini, int inj, TarrayDD& Cre, TarrayDD& Cim, double FI, double FJ, double SI, double SJ)
{
  for (int k = 3; k <= IMAX; ++k) {
    const double w = k - 1;
    const cplx a(Cre[ix(k)][ix(ini)], Cim[ix(k)][ix(ini)]), b(Cre[ix(k)][ix(inj)], Cim[ix(k)][ix(inj)]);
    // The mean of two columns weighted by FI and FJ, after harmonic w has been turned by w times
    // SI or SJ. It replaces column ini; column inj is left as it was.
    const cplx m = FI * a * std::polar(1.0, w * SI) + FJ * b * std::polar(1.0, w * SJ);
    Cre[ix(k)][ix(ini)] = m.real();
    Cim[ix(k)][ix(ini)] = m.imag();
  }
}

// Aligns the outlines by moving their starting points in whole samples. They join one after
// another, and after each joining the members are shifted in turn towards the mean of the others
// until a sweep moves none. The search goes to neighbouring shifts only and so finds a local
// minimum. False leaves the coefficients unchanged.
bool HMATCH(int nfft, int ncoeff, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim, const Keepgoing& keepgoing)
{
  // C[j][k]: outline j, harmonic k - 1; shifted by s samples: C e^(i 2 pi (k - 1) s / nfft).
  const double base = twopi / nfft;
  // The turn of harmonic k - 1 for a shift of s samples. With nfft = 1024, k = 3 and s = 256 it is
  // 2 * 90 = 180 degrees, a factor of -1. A negative shift uses the conjugate base, which keeps
  // the exponent from being negative.
  auto rotor = [&](int k, int s) {
    double re, im;
    if (s >= 0) complexpow(std::cos(base), std::sin(base), (k - 1) * s, re, im);
    else complexpow(std::cos(base), -std::sin(base), -(k - 1) * s, re, im);
    return cplx(re, im);
  };
  std::vector<std::vector<cplx>> C(ix(Nr) + 1, std::vector<cplx>(ix(ncoeff) + 1));
  for (int j = 1; j <= Nr; ++j)
    for (int k = 3; k <= ncoeff; ++k) C[ix(j)][ix(k)] = cplx(coeffsre[ix(j)][ix(k - 2)], coeffsim[ix(j)][ix(k - 2)]);
  std::vector<int> s(ix(Nr) + 1, 0);
  // The shifted coefficients of every outline at its current shift, and their sum over the set.
  std::vector<std::vector<cplx>> shifted = C;
  std::vector<cplx> sum(ix(ncoeff) + 1), mean(ix(ncoeff) + 1);
  // The squared distance of outline p, at the given shift, from the mean of the others; mean must
  // have been set for this p beforehand.
  auto d = [&](int p, int shift) {
    double total = 0;
    for (int k = 3; k <= ncoeff; ++k) total += std::norm(C[ix(p)][ix(k)] * rotor(k, shift) - mean[ix(k)]);
    return total;
  };
  for (int c = 1; c <= Nr - 1; ++c) {
    bool changed = true;
    while (changed) {
      changed = false;
      // The sum is built anew in each sweep, so rounding from the updates below does not pile up
      // over many sweeps.
      std::fill(sum.begin(), sum.end(), cplx());
      for (int i = 1; i <= c + 1; ++i)
        for (int k = 3; k <= ncoeff; ++k) sum[ix(k)] += shifted[ix(i)][ix(k)];
      for (int p = c + 1; p >= 1; --p) {
        if (keepgoing && !keepgoing(static_cast<double>(c) / Nr)) return false;
        // Taking the outline's own part out of the sum leaves the mean of the c others; otherwise
        // it would be drawn towards itself.
        for (int k = 3; k <= ncoeff; ++k) mean[ix(k)] = (sum[ix(k)] - shifted[ix(p)][ix(k)]) / static_cast<double>(c);
        int& sp = s[ix(p)];
        const int before = sp;
        double g = d(p, sp);
        // The shift moves one sample at a time while the distance strictly falls. An equal
        // distance ends the walk, which keeps the loop from running between ties.
        while (d(p, sp - 1) < g) {
          --sp;
          g = d(p, sp);
          changed = true;
        }
        while (d(p, sp + 1) < g) {
          ++sp;
          g = d(p, sp);
          changed = true;
        }
        if (sp != before) {
          for (int k = 3; k <= ncoeff; ++k) {
            // The old contribution must leave the sum before it is overwritten; the next outline
            // of the sweep already sees the new one.
            sum[ix(k)] -= shifted[ix(p)][ix(k)];
            shifted[ix(p)][ix(k)] = C[ix(p)][ix(k)] * rotor(k, sp);
            sum[ix(k)] += shifted[ix(p)][ix(k)];
          }
        }
      }
    }
    int total = 0;
    for (int i = 1; i <= c + 1; ++i) total += s[ix(i)];
    // A common shift leaves the distances among the outlines unchanged, so the mean shift is
    // removed to keep the numbers small. The division drops the fraction: shifts 3, 4, 4 give 11 /
    // 3 = 3 and become 0, 1, 1.
    const int f = total / (c + 1);
    if (f != 0)
      for (int i = 1; i <= c + 1; ++i) {
        s[ix(i)] -= f;
        for (int k = 3; k <= ncoeff; ++k) shifted[ix(i)][ix(k)] = C[ix(i)][ix(k)] * rotor(k, s[ix(i)]);
      }
  }
  // The results come from the original coefficients and the final shift in one turn, so the
  // rounding of earlier shifts does not enter.
  for (int p = 1; p <= Nr; ++p) {
    for (int k = 3; k <= ncoeff; ++k) {
      const cplx v = C[ix(p)][ix(k)] * rotor(k, s[ix(p)]);
      coeffsre[ix(p)][ix(k - 2)] = v.real();
      coeffsim[ix(p)][ix(k - 2)] = v.imag();
    }
  }
  return true;
}

// Aligns the outlines by hierarchical clustering with free phases. The closest two clusters are
// merged into their weighted mean until one is left, and each outline adds up the turns of the
// clusters it passed through. The coefficients are written only at the end, so a stop leaves them
// unchanged.
bool HTREE(int nfft, int ncoeff, int Nr, TarrayDD& coeffsre, TarrayDD& coeffsim, const Keepgoing& keepgoing)
{
  (void)nfft;
  TarrayDD Cre = newmatrix(ncoeff, Nr), Cim = newmatrix(ncoeff, Nr);
  for (int j = 1; j <= Nr; ++j)
    for (int k = 3; k <= ncoeff; ++k) {
      Cre[ix(k)][ix(j)] = coeffsre[ix(j)][ix(k - 2)];
      Cim[ix(k)][ix(j)] = coeffsim[ix(j)][ix(k - 2)];
    }
  // CMEAN overwrites the working columns with cluster means, while the final turns need the
  // original outlines.
  const TarrayDD keepre = Cre, keepim = Cim;
  std::vector<double> shift(ix(Nr) + 1, 0.0);
  // member holds the cluster that each outline belongs to, and a size of 0 marks a cluster merged
  // into another.
  std::vector<int> member(ix(Nr) + 1), size(ix(Nr) + 1, 1);
  for (int p = 1; p <= Nr; ++p) member[ix(p)] = p;
  // D(i, k) and phi(i, k) for i < k, row k from 2.
  std::vector<std::vector<double>> D(ix(Nr) + 1), PHI(ix(Nr) + 1);
  for (int k = 2; k <= Nr; ++k) {
    D[ix(k)].assign(ix(k), 0.0);
    PHI[ix(k)].assign(ix(k), 0.0);
  }
  // A distance descends from 2 ncoeff starting phases, a few steps each over the coefficients.
  const double distwork = 200.0 * ncoeff * ncoeff;
  // The initial table on threads, ten rows between questions; it is about half of the work.
  for (int k0 = 2; k0 <= Nr; k0 += 10) {
    if (keepgoing) {
      // The number of pairs grows with the square of the rows, so the share does too: halfway down
      // the rows it is 0.5 * 0.25 = 0.125.
      const double f = static_cast<double>(k0) / Nr;
      if (!keepgoing(0.5 * f * f)) return false;
    }
    const int k1 = std::min(Nr, k0 + 9);
    std::vector<std::pair<int, int>> pairs;
    for (int k = k0; k <= k1; ++k)
      for (int i = 1; i < k; ++i) pairs.emplace_back(i, k);
    parallelfor(static_cast<int>(pairs.size()), [&](int t) {
      const auto [i, k] = pairs[ix(t)];
      // Each pair writes only its own cells of D and PHI, so the threads do not meet.
      DIST(ncoeff, i, k, Cre, Cim, D[ix(k)][ix(i)], PHI[ix(k)][ix(i)]);
    }, distwork);
  }
  int bi = 1, bk = 2;
  for (int k = 2; k <= Nr; ++k)
    for (int i = 1; i < k; ++i)
      if (D[ix(k)][ix(i)] <= D[ix(bk)][ix(bi)]) {
        bi = i;
        bk = k;
      }
  for (int merge = 1; merge <= Nr - 1; ++merge) {
    if (keepgoing && !keepgoing(0.5 + 0.5 * merge / Nr)) return false;
    const int I = bi, J = bk;
    const double phi = PHI[ix(J)][ix(I)];
    const double nI = size[ix(I)], nJ = size[ix(J)];
    const double FI = nI / (nI + nJ), FJ = nJ / (nI + nJ), SI = -FJ * phi, SJ = FI * phi;
    CMEAN(ncoeff, I, J, Cre, Cim, FI, FJ, SI, SJ);
    size[ix(I)] += size[ix(J)];
    size[ix(J)] = 0;
    for (int p = 1; p <= Nr; ++p) {
      if (member[ix(p)] == I) shift[ix(p)] += SI;
      else if (member[ix(p)] == J) {
        shift[ix(p)] += SJ;
        member[ix(p)] = I;
      }
    }
    // One cluster is left, so there are no further distances to compute.
    if (merge == Nr - 1) break;
    // The distances of the new cluster to every active one, on threads, before the scan.
    std::vector<int> others;
    for (int c = 1; c <= Nr; ++c)
      if (c != I && size[ix(c)] != 0) others.push_back(c);
    parallelfor(static_cast<int>(others.size()), [&](int t) {
      const int c = others[ix(t)], i = std::min(c, I), k = std::max(c, I);
      DIST(ncoeff, i, k, Cre, Cim, D[ix(k)][ix(i)], PHI[ix(k)][ix(i)]);
    }, distwork);
    // The pair just merged is no longer valid, and its stored distance would win the comparison;
    // the first active pair therefore replaces it without a test.
    bool first = true;
    for (int k = 2; k <= Nr; ++k) {
      if (size[ix(k)] == 0) continue;
      for (int i = 1; i < k; ++i) {
        if (size[ix(i)] == 0) continue;
        if (first || D[ix(k)][ix(i)] <= D[ix(bk)][ix(bi)]) {
          bi = i;
          bk = k;
          first = false;
        }
      }
    }
  }
  for (int p = 1; p <= Nr; ++p) {
    for (int k = 3; k <= ncoeff; ++k) {
      // Harmonic k - 1 turns by k - 1 times the outline's total phase.
      const cplx v = cplx(keepre[ix(k)][ix(p)], keepim[ix(k)][ix(p)]) * std::polar(1.0, (k - 1) * shift[ix(p)]);
      coeffsre[ix(p)][ix(k - 2)] = v.real();
      coeffsim[ix(p)][ix(k - 2)] = v.imag();
    }
  }
  return true;
}

int normalisation(Start s)
{
  switch (s) {
  case Start::Harmonic2: return 2;
  case Start::Harmonic3: return 3;
  case Start::Harmonic4: return 4;
  case Start::Htree: return 5;
  // 0 tells SUBPOS to keep the starting point; Hmatch takes this way too, as it finds the shifts
  // itself.
  default: return 0;
  }
}

// Fits each row and, for the matching starts, aligns the fitted outlines afterwards. A row that
// cannot be fitted is noted and skipped, and the result is still true; false means that keepgoing
// stopped the run. r is reset at the beginning, so after a stop it may hold part of the results.
bool compute(const std::vector<std::vector<double>>& rows, const QStringList& names, Start start, int NADJ, Result& r,
             Notes& notes, const Keepgoing& keepgoing)
{
  const Quadrature q = quadrature();
  const int M = static_cast<int>(rows.size()), INDEX = normalisation(start);
  // The fits are all of the work without matching, half of it with.
  const bool matching = start == Start::Hmatch || start == Start::Htree;
  const double fitshare = matching ? 0.5 : 1.0;
  r = Result{};
  r.Marr = M;
  r.outcoeffsre = newmatrix(M, NCOEFF - 1);
  r.outcoeffsim = newmatrix(M, NCOEFF - 1);
  r.fitted.assign(ix(M) + 1, 0);
  Work w;
  TarrayD AOUT, DOUTre, DOUTim, DEQV;
  std::vector<int> good;
  for (int i = 1; i <= M; ++i) {
    if (keepgoing && !keepgoing(fitshare * (i - 1) / std::max(M, 1))) return false;
    const std::vector<double>& v = rows[ix(i - 1)];
    // The packed values from index 1.
    std::vector<double> values(v.size() + 1);
    // SUBFIT reads x of point i at 2i - 1 and y at 2i, so the values move up by one place.
    std::copy(v.begin(), v.end(), values.begin() + 1);
    int K0 = 0;
    // A failed row keeps fitted at 0 and zero coefficients; fillgrid and drawshape test that flag.
    if (!SUBFIT(values.data(), static_cast<int>(v.size()), NADJ, NFFT, q, w, AOUT, K0, notes, names.value(i - 1))) {
      notes.failed << names.value(i - 1);
      continue;
    }
    bool zero = false;
    SUBPOS(INDEX, NFFT, AOUT, DOUTre, DOUTim, DEQV, zero);
    if (zero)
      notes.lines << QStringLiteral("Warning: Have kept initital starting point because coefficient to be used iz zero, row ") +
                         names.value(i - 1);
    for (int k = 3; k <= NCOEFF; ++k) {
      r.outcoeffsre[ix(i)][ix(k - 2)] = DOUTre[ix(k)];
      r.outcoeffsim[ix(i)][ix(k - 2)] = DOUTim[ix(k)];
    }
    r.fitted[ix(i)] = 1;
    good.push_back(i);
  }
  if (!matching) return true;
  // The matching runs on the outlines that were fitted.
  const int n = static_cast<int>(good.size());
  TarrayDD re = newmatrix(n, NCOEFF - 1), im = newmatrix(n, NCOEFF - 1);
  for (int j = 1; j <= n; ++j) {
    // The good rows are packed closely for the matching, and good maps them back. With rows 1 and
    // 3 fitted, matched row 2 returns to row 3.
    re[ix(j)] = r.outcoeffsre[ix(good[ix(j - 1)])];
    im[ix(j)] = r.outcoeffsim[ix(good[ix(j - 1)])];
  }
  Keepgoing rest;
  if (keepgoing) rest = [&keepgoing](double f) { return keepgoing(0.5 + 0.5 * f); };
  if (!(start == Start::Hmatch ? HMATCH(NFFT, NCOEFF, n, re, im, rest) : HTREE(NFFT, NCOEFF, n, re, im, rest))) return false;
  for (int j = 1; j <= n; ++j) {
    r.outcoeffsre[ix(good[ix(j - 1)])] = re[ix(j)];
    r.outcoeffsim[ix(good[ix(j - 1)])] = im[ix(j)];
  }
  return true;
}

void fillgrid(CellGrid& g, const Result& r, const QStringList& names)
{
  CellGridUpdate update(g);
  g.clear();
  g.setSize(r.Marr + 1, 2 * (NCOEFF - 2) + 1);
  for (int m = 2; m <= NCOEFF - 1; ++m) {
    // Harmonic m takes columns 2m - 3 and 2m - 2, so harmonic 2 follows the names directly in
    // columns 1 and 2.
    g.setCell(0, 2 * m - 3, QStringLiteral("cos %1").arg(m));
    g.setCell(0, 2 * m - 2, QStringLiteral("sin %1").arg(m));
  }
  const char sep = decimalseparator();
  for (int i = 1; i <= r.Marr; ++i) {
    g.setCell(i, 0, names.value(i - 1));
    // An outline without a fit shows its name and no values.
    if (!r.fitted[ix(i)]) continue;
    for (int p = 1; p <= NCOEFF - 2; ++p) {
      g.setCell(i, 2 * p - 1, QString::fromStdString(formatresult(r.outcoeffsre[ix(i)][ix(p)], 6, sep, 2)));
      g.setCell(i, 2 * p, QString::fromStdString(formatresult(r.outcoeffsim[ix(i)][ix(p)], 6, sep, 2)));
    }
  }
}

// Rebuilds the outline from its first M stored harmonics, beginning with harmonic 2. The angles
// come from the inverse transform, are adjusted until the curve closes and are then integrated to
// points. x and y are filled from 1 to n + 1, with the last point equal to the first; on false the
// message says why.
bool reconstruct(const Result& r, int s, int M, std::vector<double>& x, std::vector<double>& y, QString& message)
{
  constexpr int n = NFFT;
  std::vector<double> buf(ix(2 * n) + 1, 0.0);
  M = std::clamp(M, 1, NCOEFF - 2);
  for (int k = 3; k <= M + 2; ++k) {
    const double re = r.outcoeffsre[ix(s)][ix(k - 2)], im = r.outcoeffsim[ix(s)][ix(k - 2)];
    buf[ix(2 * k - 1)] = re;
    buf[ix(2 * k)] = im;
    // The mirrored slot gets the conjugate value, which makes the transformed angles real. The
    // slots of a pair add up to 1026, such as 3 and 1023, as a transform of 1024 points requires.
    buf[ix(2 * (1026 - k) - 1)] = re;
    buf[ix(2 * (1026 - k))] = -im;
  }
  fftangle(buf.data(), n, +1);
  std::vector<double> phi(ix(n) + 2), ct(ix(n) + 2), st(ix(n) + 2);
  for (int j = 1; j <= n; ++j) {
    const double t = (j - 1) * (twopi / n);
    // Adds back the even rise of one turn that SUBPOS took off.
    phi[ix(j)] = buf[ix(2 * j - 1)] + t;
    ct[ix(j)] = std::cos(t);
    st[ix(j)] = std::sin(t);
  }
  phi[ix(n + 1)] = phi[1] + twopi;
  ct[ix(n + 1)] = ct[1];
  st[ix(n + 1)] = st[1];
  x.assign(ix(n) + 2, 0.0);
  y.assign(ix(n) + 2, 0.0);
  const double delta = twopi / n, half = pi / n;
  // Cutting off harmonics leaves the curve open. Newton's method adds alpha * cos t + beta * sin t
  // to the angle until the end meets the start; this is harmonic 1, which is not stored.
  for (int pass = 0;; ++pass) {
    double A = 0, B = 0, C = 0, D = 0;
    x[1] = y[1] = 0;
    for (int j = 2; j <= n + 1; ++j) {
      const double abar = (phi[ix(j - 1)] + phi[ix(j)]) / 2, h = (phi[ix(j)] - phi[ix(j - 1)]) / 2;
      double F = 1, G = 0;
      if (phi[ix(j)] != phi[ix(j - 1)]) {
        // The angle is taken as linear between two samples, and F is the exact ratio of chord to
        // arc for that piece. G is its derivative by h. For equal angles the limits 1 and 0 stand,
        // which avoids dividing by zero.
        F = std::sin(h) / h;
        G = (std::cos(h) - F) / h;
      }
      const double ca = std::cos(abar), sa = std::sin(abar);
      x[ix(j)] = x[ix(j - 1)] + F * delta * ca;
      y[ix(j)] = y[ix(j - 1)] + F * delta * sa;
      const double dc = ct[ix(j)] - ct[ix(j - 1)], sc = ct[ix(j - 1)] + ct[ix(j)];
      const double ds = st[ix(j)] - st[ix(j - 1)], ss = st[ix(j - 1)] + st[ix(j)];
      // A and B collect the derivatives of the end point's x and y by alpha, C and D those by
      // beta.
      A += half * (dc * G * ca - sc * F * sa);
      B += half * (dc * G * sa + sc * F * ca);
      C += half * (ds * G * ca - ss * F * sa);
      D += half * (ds * G * sa + ss * F * ca);
    }
    const double X = x[ix(n + 1)], Y = y[ix(n + 1)];
    // The gap counts as closed when its square is lost beside 1, at about 1e-8 or less.
    if (X * X + Y * Y + 1 == 1) break;
    const double det = A * D - B * C;
    // The determinant is judged against the size of its own terms. The negated comparison also
    // catches a value that is not a number.
    if (!(std::fabs(det) > 1e-14 * (std::fabs(A * D) + std::fabs(B * C)))) {
      message = QStringLiteral("FAILED: NEED TO CATER FOR THE CASE ARG=0");
      return false;
    }
    if (pass >= maxnewtonsteps) {
      message = QStringLiteral("The outline could not be closed from %1 harmonics").arg(M);
      return false;
    }
    // Solves A * alpha + C * beta = -X and B * alpha + D * beta = -Y.
    const double alpha = -(X * D - Y * C) / det, beta = -(A * Y - B * X) / det;
    // A full Newton step is taken only while the correction is small against the remaining gap;
    // otherwise it is shortened.
    const double lambda = std::min(1.0, std::sqrt(X * X + Y * Y) / ((alpha * alpha + beta * beta) * pi + 2 * std::fabs(alpha * beta)));
    for (int j = 1; j <= n + 1; ++j) phi[ix(j)] += lambda * (alpha * ct[ix(j)] + beta * st[ix(j)]);
  }
  double mx = 0, my = 0;
  // The closing point is left out of the mean, since the first point would count twice.
  for (int j = 1; j <= n; ++j) {
    mx += x[ix(j)];
    my += y[ix(j)];
  }
  mx /= n;
  my /= n;
  for (int j = 1; j <= n; ++j) {
    x[ix(j)] -= mx;
    y[ix(j)] -= my;
  }
  // The first point is copied, so the outline closes exactly and not just within the tolerance.
  x[ix(n + 1)] = x[1];
  y[ix(n + 1)] = y[1];
  return true;
}

bool drawshape(grcontextP grc, const Result& r, int s, int M, QString& message)
{
  grclear(grc);
  grc->axes = false;
  grc->filledpoly = true;
  grsetscale(grc);
  // The plot has been cleared by now, so an index out of range leaves it empty, without a message.
  if (s < 1 || s > r.Marr) return false;
  grc->title = QStringLiteral("Shape %1").arg(s);
  std::vector<double> x, y;
  if (!r.fitted[ix(s)]) {
    message = QStringLiteral("Outline %1 was not fitted").arg(s);
    return false;
  }
  if (!reconstruct(r, s, M, x, y, message)) return false;
  // Slot 0 is unused by reconstruct() and would add a false corner to the polygon.
  const std::vector<double> px(x.begin() + 1, x.end()), py(y.begin() + 1, y.end());
  grobject& o = graddpolygonpoints(grc, px, py, 0, 0xFF0000FF, 0);
  o.style = TStrokeDash::Solid;
  grautoscale(grc, true, true);
  const double dx = grc->xscaleend - grc->xscalestart, dy = grc->yscaleend - grc->yscalestart;
  const double cx = (grc->xscaleend + grc->xscalestart) / 2, cy = (grc->yscaleend + grc->yscalestart) / 2;
  // The shorter range is widened about its centre until both span the same width. With x from 0 to
  // 10 and y from 0 to 4, y becomes -3 to 7.
  if (dx > dy) {
    grc->yscalestart = cy - dx / 2;
    grc->yscaleend = cy + dx / 2;
  } else if (dx < dy) {
    grc->xscalestart = cx - dy / 2;
    grc->xscaleend = cx + dy / 2;
  }
  // The scale must be set again, because the ranges have changed since the automatic scaling.
  grsetscale(grc);
  return true;
}

} // namespace hangle
