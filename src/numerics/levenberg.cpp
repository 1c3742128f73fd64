/*
 * Fits the parameters of one of several curve models (types 2 to 9) to m data points by damped
 * least squares. levenbergfit checks sizes, shifts and scales data and parameters into a frame,
 * runs the iteration there and converts the varied parameters back; levenbergfitinframe takes data
 * already framed. Both go through fitframed to levenbergiterate, where an outer loop builds and
 * factors a difference Jacobian and an inner loop tries steps from levenbergstep, which calls
 * qrsolve for each damping it tests. The factorisation, its permutation and the column scales pass
 * between these routines in shared work vectors, so the order of calls matters. Data vectors count
 * from 1, parameters and residuals from 0.
 */
#include "numerics/levenberg.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"

namespace {

// Also the floor of resacc: at or below it the relative difference step is sqrt(5.55e-17), about
// 7.4e-9.
constexpr double epsmch = 5.55e-17; // the fitter's precision constant (not the machine epsilon)
// A residual norm up to this counts as an exact fit, and the damping is kept from falling to 0
// with it; its square root, about 3e-162, is still an ordinary number.
constexpr double dwarf = 1e-323;    // the subnormal with bit pattern 2
// Below rdwarf a square sinks into the subnormals or to 0, and far above rgiant it overflows;
// scalednorm sums such elements as ratios instead.
constexpr double rdwarf = 1e-160;
constexpr double rgiant = 1e150;

// A comparison with NaN is false, so both return their second argument when either is NaN:
// dmax(NaN, 2) is 2, but dmax(2, NaN) is NaN. Swapping arguments is therefore not neutral.
double dmin(double a, double b) { return a < b ? a : b; }
double dmax(double a, double b) { return a > b ? a : b; }

// Column-major m x n matrix with leading dimension ld.
struct Matrix {
  // Not owned. Copies of a Matrix share the storage, so a routine that takes one by value still
  // writes the caller's entries.
  double* a;
  int ld;
  // The index is widened before the multiplication, so j * ld cannot overflow int in a large
  // Jacobian. With ld 5, (1, 2) is a[11].
  double& operator()(int i, int j) const { return a[i + static_cast<std::ptrdiff_t>(j) * ld]; }
};

// MINPACK qrfac with column pivoting: R in the upper triangle, Householder vectors below, rdiag
// R's diagonal, acnorm the column norms before the factorisation.
void qrfactor(int m, int n, Matrix a, std::vector<int>& ipvt, std::vector<double>& rdiag,
              std::vector<double>& acnorm, std::vector<double>& wa)
{
  // rdiag starts as the full column norms and is lowered as rows are eliminated; wa remembers the
  // norm last computed directly, to judge how much of rdiag is left.
  for (int j = 0; j < n; ++j) {
    acnorm[j] = scalednorm(m, &a(0, j), 0);
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    ipvt[j] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    // The column with the largest remaining norm comes next, so negligible columns gather at the
    // end, where the solvers cut them off at the first zero diagonal.
    int kmax = j;
    for (int k = j; k < n; ++k)
      if (rdiag[k] > rdiag[kmax]) kmax = k;
    if (kmax != j) {
      for (int i = 0; i < m; ++i) std::swap(a(i, j), a(i, kmax));
      // Only slot kmax needs the old values: rdiag[j] is overwritten at the end of this pass and
      // wa[j] is not read again. acnorm is not permuted, so callers index it through ipvt.
      rdiag[kmax] = rdiag[j];
      wa[kmax] = wa[j];
      std::swap(ipvt[j], ipvt[kmax]);
    }
    double ajnorm = scalednorm(m - j, &a(j, j), 0);
    if (ajnorm != 0.0) {
      // Taking the sign of the leading entry makes the scaled entry non-negative, so adding 1
      // cannot cancel. Column (3, 4): norm 5, scaled (0.6, 0.8), stored vector (1.6, 0.8),
      // diagonal of R -5.
      if (a(j, j) < 0.0) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) a(i, j) /= ajnorm;
      a(j, j) += 1.0;
      for (int k = j + 1; k < n; ++k) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += a(i, j) * a(i, k);
        // The head of the vector is half its squared length (1.6 against 2.56 + 0.64 = 3.2), so
        // this one division gives the factor of the reflection.
        const double temp = sum / a(j, j);
        for (int i = j; i < m; ++i) a(i, k) -= temp * a(i, j);
        if (rdiag[k] != 0.0) {
          const double t = a(j, k) / rdiag[k];
          // Takes the entry just moved into R out of the norm without a new pass over the column:
          // norm 5 and entry 3 give t = 0.6 and a remaining norm of 4.
          rdiag[k] *= std::sqrt(dmax(0.0, 1.0 - t * t));
          const double r = rdiag[k] / wa[k];
          // Once the norm has shrunk to about 3e-8 of its last direct value, rounding dominates
          // the update, so it is computed afresh from the rows below.
          if (0.05 * r * r <= epsmch) {
            rdiag[k] = scalednorm(m - j - 1, &a(j + 1, k), 0);
            wa[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

// MINPACK qrsolv: solves the damped least-squares system for the diagonal diag, given R.
void qrsolve(int n, Matrix r, const std::vector<int>& ipvt, const std::vector<double>& diag,
             const std::vector<double>& qtb, std::vector<double>& x, std::vector<double>& sdiag,
             std::vector<double>& wa)
{
  // The rotations work on a copy of R in the lower triangle, with the diagonal saved in x. The
  // upper triangle thus survives, and levenbergstep can call again with another damping.
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) r(i, j) = r(j, i);
    x[j] = r(j, j);
    wa[j] = qtb[j];
  }
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[j];
    if (diag[l] != 0.0) {
      // The row holding only diag[l] is appended to R and rotated away. sdiag carries what remains
      // of that row, qtbpj its right-hand side, which starts at 0.
      for (int k = j; k < n; ++k) sdiag[k] = 0.0;
      sdiag[j] = diag[l];
      double qtbpj = 0.0;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0.0) continue;
        double sn, cs;
        // Dividing by the larger of the two keeps the ratio at most 1 in size and the divisor
        // nonzero. For r = 3 and sdiag = 4: cotan 0.75, sn 0.8, cs 0.6, new diagonal 5.
        if (std::fabs(r(k, k)) < std::fabs(sdiag[k])) {
          const double cotan = r(k, k) / sdiag[k];
          sn = 1.0 / std::sqrt(1.0 + cotan * cotan);
          cs = sn * cotan;
        } else {
          const double tn = sdiag[k] / r(k, k);
          cs = 1.0 / std::sqrt(1.0 + tn * tn);
          sn = cs * tn;
        }
        r(k, k) = cs * r(k, k) + sn * sdiag[k];
        const double temp = cs * wa[k] + sn * qtbpj;
        qtbpj = -sn * wa[k] + cs * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; ++i) {
          const double t = cs * r(i, k) + sn * sdiag[i];
          sdiag[i] = -sn * r(i, k) + cs * sdiag[i];
          r(i, k) = t;
        }
      }
    }
    // Later rotations start further down, so this diagonal is final. It moves to sdiag, and R gets
    // its own back.
    sdiag[j] = r(j, j);
    r(j, j) = x[j];
  }
  // From the first zero diagonal on, the unknowns are set to 0, which gives a usable solution of a
  // singular system and avoids dividing by 0.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    if (sdiag[j] == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    double sum = 0.0;
    // The factor lies transposed in the lower triangle, hence r(i, j) with i > j in a back
    // substitution.
    for (int i = j + 1; i < nsing; ++i) sum += r(i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  // Undoes the pivoting: entry j of the solution belongs to parameter ipvt[j].
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

// MINPACK lmpar: the damping parameter par and the step x with ‖D·x‖ within 10% of delta.
void levenbergstep(int n, Matrix r, const std::vector<int>& ipvt, const std::vector<double>& diag,
                   const std::vector<double>& qtb, double delta, double& par, std::vector<double>& x,
                   std::vector<double>& sdiag, std::vector<double>& wa1, std::vector<double>& wa2)
{
  // First the undamped step, by back substitution in R, with the unknowns from the first zero
  // diagonal on held at 0.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (r(j, j) == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[j] /= r(j, j);
    const double temp = wa1[j];
    for (int i = 0; i < j; ++i) wa1[i] -= r(i, j) * temp;
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];
  for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  double dxnorm = scalednorm(n, wa2.data(), 0);
  double fp = dxnorm - delta;
  // A step up to 1.1 delta long is taken undamped. With delta 1, a length of 1.08 gives fp = 0.08
  // and par = 0.
  if (fp <= 0.1 * delta) {
    par = 0.0;
    return;
  }
  // Lower bound of the damping, from a Newton step at par = 0. It divides by the whole diagonal of
  // R, so a singular R keeps the bound 0.
  double parl = 0.0;
  if (nsing >= n) {
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int i = 0; i < j; ++i) sum += r(i, j) * wa1[i];
      wa1[j] = (wa1[j] - sum) / r(j, j);
    }
    const double temp = scalednorm(n, wa1.data(), 0);
    parl = ((fp / delta) / temp) / temp;
  }
  // Upper bound of the damping: the length of the scaled gradient over delta. It divides by diag,
  // whose entries must be nonzero.
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int i = 0; i <= j; ++i) sum += r(i, j) * qtb[i];
    wa1[j] = sum / diag[ipvt[j]];
  }
  const double gnorm = scalednorm(n, wa1.data(), 0);
  double paru = gnorm / delta;
  if (paru == 0.0) paru = dwarf / dmin(delta, 0.1);
  // par comes in from the previous call as the first guess and is forced between the bounds.
  par = dmax(par, parl);
  par = dmin(par, paru);
  if (par == 0.0) par = gnorm / dxnorm;
  for (int iter = 0;; ++iter) {
    if (par == 0.0) par = dmax(dwarf, 0.001 * paru);
    // The appended rows enter the sum of squares squared, so they carry the square root of par.
    const double temp = std::sqrt(par);
    for (int j = 0; j < n; ++j) wa1[j] = temp * diag[j];
    qrsolve(n, r, ipvt, wa1, qtb, x, sdiag, wa2);
    for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    dxnorm = scalednorm(n, wa2.data(), 0);
    const double previous = fp;
    fp = dxnorm - delta;
    // Ends within 10% of delta, or after eleven solves with whatever step the last one gave. The
    // middle case is for a singular R, when the step is already shorter than delta and did not
    // lengthen.
    if (std::fabs(fp) <= 0.1 * delta || (parl == 0.0 && fp <= previous && previous < 0.0) ||
        iter == 10)
      return;
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    // Forward substitution with the factor qrsolve has just left in sdiag and the lower triangle,
    // so it must follow that call directly. Its result gives the slope for the Newton correction.
    for (int j = 0; j < n; ++j) {
      wa1[j] /= sdiag[j];
      const double t = wa1[j];
      for (int i = j + 1; i < n; ++i) wa1[i] -= r(i, j) * t;
    }
    const double qnorm = scalednorm(n, wa1.data(), 0);
    const double parc = ((fp / delta) / qnorm) / qnorm;
    // A step too long means too little damping, so par becomes a lower bound; a step too short
    // makes it an upper one.
    if (fp > 0.0) parl = dmax(parl, par);
    if (fp < 0.0) paru = dmin(paru, par);
    par = dmax(parl, par + parc);
  }
}

using Frame = levenbergframe;

// The models whose x enters through e^(c·x) or (x - b): shifting x changes only their parameters.
bool centres(int modeltype) { return modeltype == 3 || modeltype == 4 || modeltype == 6 || modeltype == 7 || modeltype == 8; }

// The models whose varied parameters take up a shift of y (an additive constant).
bool shifts(int modeltype, int n) { return ((modeltype == 2 || modeltype == 3) && n >= 3) || (modeltype == 9 && n >= 4); }

// value·e^e·2^k, finite wherever the result is, without overflowing on the way.
double scaledexp(double value, double e, int k)
{
  // The direct product is kept while it lies well inside the range of numbers, as scaling by 2^k
  // is then normally exact. Otherwise logarithms are added: 1e-300 times e^1000 overflows on the
  // way, but -690.8 + 1000 gives e^309.2, about 2e134.
  const double direct = value * std::exp(e);
  if (std::isfinite(direct) && std::fabs(direct) >= 0x1p-1000 && std::fabs(direct) <= 0x1p+1000) return std::ldexp(direct, k);
  if (value == 0 || !std::isfinite(value) || std::isnan(e)) return direct * std::ldexp(1.0, k);
  return std::copysign(std::exp(std::log(std::fabs(value)) + e + k * std::numbers::ln2), value);
}

// Exact for a power of two, such as 0.25 giving -2; other units would be rounded down.
int log2of(double unit) { return std::ilogb(unit); }

// The parameters of a model (every entry it reads) into the frame and back; s and t are the
// units of x and y.
void toframe(int modeltype, const Frame& f, std::vector<double>& p)
{
  // With u = (x - x0)·s and v = (y - y0)·t, heights are multiplied by t, positions and widths in x
  // by s, and rates per x divided by s.
  const double s = f.xunit, t = f.yunit;
  const int ks = log2of(s), kt = log2of(t);
  switch (modeltype) {
  case 2: // p0 x^p1 = p0 (u/s)^p1
    // The factor is t / s^p1, formed as an exponent so that a large power cannot overflow. For s =
    // 4, t = 2, p1 = 3 it is 2^(1 - 6) = 1/32.
    p[0] = scaledexp(p[0], (kt - ks * p[1]) * std::numbers::ln2, 0);
    p[2] = (p[2] - f.y0) * t;
    break;
  case 3: // p0 e^(p1 x) = p0 e^(p1 x0) e^((p1/s) u)
    // Uses the rate in data units, so it must come before the rate is divided by s.
    p[0] = scaledexp(p[0], p[1] * f.x0, kt);
    p[1] /= s;
    p[2] = (p[2] - f.y0) * t;
    break;
  case 4: case 6: // p1 e^(-p2 x) = p1 e^(-p2 x0) e^(-(p2/s) u)
    p[0] *= t;
    p[1] = scaledexp(p[1], -p[2] * f.x0, 0);
    p[2] /= s;
    break;
  case 5: p[0] *= t; p[1] *= s; break;
  case 7: // p1 e^(p2 x) = p1 e^(p2 x0) e^((p2/s) u)
    p[0] *= t;
    p[1] = scaledexp(p[1], p[2] * f.x0, 0);
    p[2] /= s;
    break;
  case 8: p[0] *= t; p[1] = (p[1] - f.x0) * s; p[2] *= s; break;
  case 9: p[0] = (p[0] - f.y0) * t; p[3] = (p[3] - f.y0) * t; p[1] *= s; break;
  default: break;
  }
}

// The inverse of toframe. Rates are converted first here, because the factor for the shift x0
// again needs them in data units.
void fromframe(int modeltype, const Frame& f, std::vector<double>& p)
{
  const double s = f.xunit, t = f.yunit;
  const int ks = log2of(s), kt = log2of(t);
  switch (modeltype) {
  case 2: p[0] = scaledexp(p[0], (ks * p[1] - kt) * std::numbers::ln2, 0); p[2] = p[2] / t + f.y0; break;
  case 3:
    p[1] *= s;
    p[0] = scaledexp(p[0], -p[1] * f.x0, -kt);
    p[2] = p[2] / t + f.y0;
    break;
  case 4: case 6:
    p[0] /= t;
    p[2] *= s;
    p[1] = scaledexp(p[1], p[2] * f.x0, 0);
    break;
  case 5: p[0] /= t; p[1] /= s; break;
  case 7:
    p[0] /= t;
    p[2] *= s;
    p[1] = scaledexp(p[1], -p[2] * f.x0, 0);
    break;
  case 8: p[0] /= t; p[1] = p[1] / s + f.x0; p[2] /= s; break;
  case 9: p[0] = p[0] / t + f.y0; p[3] = p[3] / t + f.y0; p[1] /= s; break;
  default: break;
  }
}

// The fixed inputs of one fit. x and y are references and going a pointer, so all three must
// outlive the iteration; frame serves only to show the trace in data units.
struct Problem {
  int n, m, modeltype;
  const TarrayD& x; // u
  const TarrayD& y; // v
  bool trace;
  int traceflags;
  Frame frame;
  const std::function<bool()>* going; // null or empty: never stops
};

// MINPACK lmdif on params (the first n varied), with the stop tests and constants of this fitter.
// Returns the stop code; fvec holds the residuals at the returned parameters.
int levenbergiterate(const Problem& pb, std::vector<double>& params, std::vector<double>& fvec,
                     const levenbergsettings& st, int maxfev, bool fixedscale,
                     std::vector<double>& diag, int& nfev)
{
  const int n = pb.n, m = pb.m;
  nfev = 0;
  // Written as a negated comparison, the last test also rejects a NaN. nfev is already 0, so
  // improper input reports no evaluations.
  if (n < 1 || m < n || st.sstol < 0.0 || st.steptol < 0.0 || st.gradtol < 0.0 || maxfev < 1 ||
      !(st.initbound > 0.0))
    return 10;
  if (fixedscale)
    for (int j = 0; j < n; ++j)
      if (diag[j] <= 0.0) return 10;

  std::vector<double> fjacData(static_cast<std::size_t>(m) * n, 0.0);
  const Matrix fjac{fjacData.data(), m};
  std::vector<double> qtf(n, 0.0), wa1(n, 0.0), wa2(n, 0.0), wa3(n, 0.0), wa4(m, 0.0);
  std::vector<int> ipvt(n, 0);
  // A full copy, since the model also reads the held parameters beyond the first n.
  std::vector<double> trial(params);

  // evaluate returns false both for a stop request and for an invalid model; this flag tells them
  // apart. A refused evaluation is not counted in nfev.
  bool stopped = false;
  auto evaluate = [&](const std::vector<double>& p, std::vector<double>& out) {
    if (pb.going && *pb.going && !(*pb.going)()) {
      stopped = true;
      return false;
    }
    ++nfev;
    return levenbergmodel(p, m, out, pb.x, pb.y, pb.modeltype);
  };
  // The trace shows the parameters and residuals in the data's own units.
  auto traceline = [&](const std::vector<double>& p, const std::vector<double>& r, int kind, int k) {
    std::vector<double> raw(p), res(r);
    fromframe(pb.modeltype, pb.frame, raw);
    for (double& v : res) v /= pb.frame.yunit;
    levenbergtrace(n, raw, m, res, pb.traceflags, kind, k, nfev);
  };

  const double h0 = std::sqrt(dmax(st.resacc, epsmch));
  if (!evaluate(params, fvec)) return stopped ? levenbergStopped : levenbergInvalidModel;
  if (pb.trace) traceline(params, fvec, 0, 0);
  double fnorm = scalednorm(m, fvec.data(), 0);
  // Besides ending an exact fit, this keeps the later divisions by fnorm away from 0.
  if (fnorm <= dwarf) return 0;

  double par = 0.0, delta = 0.0, xnorm = 0.0;
  for (int k = 0;; ++k) {
    // Forward-difference Jacobian. The step is relative to the parameter, and for a parameter
    // near 0 to its natural size in the frame, 1: a step below the rounding of the residuals would
    // leave its column 0 and the parameter at its start.
    for (int j = 0; j < n; ++j) {
      const double t = params[j];
      // A parameter of 1000 moves by about 7.4e-6, one of 0 by about 7.4e-9, when resacc is no
      // larger than epsmch.
      const double h = h0 * dmax(1.0, std::fabs(t));
      params[j] = t + h;
      const bool valid = evaluate(params, wa4);
      if (pb.trace && valid) traceline(params, wa4, 1, k);
      // Restored before the validity test, so an early return leaves the parameters at the last
      // accepted point.
      params[j] = t;
      if (!valid) return stopped ? levenbergStopped : levenbergInvalidModel;
      for (int i = 0; i < m; ++i) fjac(i, j) = (wa4[i] - fvec[i]) / h;
    }
    // Afterwards fjac holds R above its diagonal and the reflections from the diagonal down, wa1
    // the diagonal of R, and wa2 the column norms in parameter order.
    qrfactor(m, n, fjac, ipvt, wa1, wa2, wa3);
    if (k == 0) {
      // Unless fixed, the scales start as the column norms and later only grow. A zero column gets
      // 1, because levenbergstep divides by the scales.
      if (!fixedscale)
        for (int j = 0; j < n; ++j) diag[j] = wa2[j] == 0.0 ? 1.0 : wa2[j];
      for (int j = 0; j < n; ++j) wa3[j] = diag[j] * params[j];
      xnorm = scalednorm(n, wa3.data(), 0);
      delta = st.initbound * xnorm;
      if (delta == 0.0) delta = st.initbound;
    } else if (!fixedscale)
      for (int j = 0; j < n; ++j) diag[j] = dmax(diag[j], wa2[j]);

    // Applies the stored reflections to a copy of the residuals; the first n entries are the
    // right-hand side for the step.
    for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
    for (int j = 0; j < n; ++j) {
      if (fjac(j, j) != 0.0) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += fjac(i, j) * wa4[i];
        const double temp = -sum / fjac(j, j);
        for (int i = j; i < m; ++i) wa4[i] += fjac(i, j) * temp;
      }
      // The reflection needs its own head in this place, so the diagonal of R may go in only after
      // it has been applied.
      fjac(j, j) = wa1[j];
      qtf[j] = wa4[j];
    }

    // The largest cosine between the residual vector and a column of the Jacobian, so gradtol is a
    // pure number: 0 means that no varied parameter improves the fit to first order.
    double gnorm = 0.0;
    for (int j = 0; j < n; ++j) {
      const int l = ipvt[j];
      if (wa2[l] != 0.0) {
        double sum = 0.0;
        for (int i = 0; i <= j; ++i) sum += fjac(i, j) * (qtf[i] / fnorm);
        gnorm = dmax(gnorm, std::fabs(sum / wa2[l]));
      }
    }
    if (gnorm <= st.gradtol) return 4;

    // Tries steps from the same Jacobian, with a smaller radius after each refusal, until one is
    // accepted or a stop test holds.
    for (;;) {
      levenbergstep(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2, wa3, wa4);
      for (int j = 0; j < n; ++j) {
        // levenbergstep solves for the residuals themselves; the step that cancels them is the
        // negative.
        wa1[j] = -wa1[j];
        trial[j] = params[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const double pnorm = scalednorm(n, wa3.data(), 0);
      // True only for the very first trial, after one evaluation at the start and n for the
      // Jacobian: the guessed radius is cut to the length of that step.
      if (nfev <= n + 1) delta = dmin(delta, pnorm);
      const bool valid = evaluate(trial, wa4);
      if (!valid) return stopped ? levenbergStopped : levenbergInvalidModel;
      if (pb.trace) traceline(trial, wa4, 2, k);
      const double fnorm1 = scalednorm(m, wa4.data(), 0);

      // Relative drop of the sum of squares: norms 10 and then 8 give 1 - 0.64 = 0.36. A norm ten
      // times larger or NaN keeps -1, which gets the step refused.
      double actred = -1.0;
      if (0.1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0.0;
        const double temp = wa1[ipvt[j]];
        for (int i = 0; i <= j; ++i) wa3[i] += fjac(i, j) * temp;
      }
      // The reduction the linear model predicts, from the length of R times the permuted step plus
      // the damping term. ratio compares the actual reduction with it.
      const double temp1 = scalednorm(n, wa3.data(), 0) / fnorm;
      const double temp2 = std::sqrt(par) * pnorm / fnorm;
      const double prered = temp1 * temp1 + 2.0 * temp2 * temp2;
      const double dirder = -(temp1 * temp1 + temp2 * temp2);
      const double ratio = prered != 0.0 ? actred / prered : 0.0;

      if (ratio <= 0.25) {
        // Shrink factor between 0.1 and 0.5. With actred -1 and dirder -0.5 it is 0.25: the radius
        // falls to at most a quarter and par grows fourfold.
        double temp = actred >= 0.0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
        if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
        delta = temp * dmin(delta, pnorm / 0.1);
        par /= temp;
      } else if (par == 0.0 || ratio >= 0.75) {
        // Good agreement, or an undamped step, sets the radius to twice the step just taken. A
        // ratio between 0.25 and 0.75 with damping leaves both values alone.
        delta = pnorm / 0.5;
        par *= 0.5;
      }

      bool accepted = false;
      // A refused step changes neither params nor fvec, so the two match whenever the function
      // returns.
      if (ratio >= 1e-4) {
        for (int j = 0; j < n; ++j) {
          params[j] = trial[j];
          wa2[j] = diag[j] * params[j];
        }
        for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
        xnorm = scalednorm(n, wa2.data(), 0);
        fnorm = fnorm1;
        accepted = true;
      }

      if (fnorm <= dwarf) return 0;
      // The codes add up: 1 for small reductions, 2 for a small radius, 3 for both.
      int code = 0;
      if (std::fabs(actred) <= st.sstol && prered <= st.sstol && 0.5 * ratio <= 1.0) code = 1;
      if (delta <= st.steptol * xnorm) code += 2;
      if (code != 0) return code;
      // The limit is looked at only after a trial step, so a Jacobian begun below it is still
      // completed and nfev can end above maxfev.
      if (nfev >= maxfev) return 5;
      // Codes 6 to 8 mean that the tolerances ask for more than the arithmetic can resolve.
      if (std::fabs(actred) <= epsmch && prered <= epsmch && 0.5 * ratio <= 1.0) return 6;
      if (delta <= epsmch * xnorm) return 7;
      if (gnorm <= epsmch) return 8;
      if (accepted) break;
    }
  }
}

} // namespace

// Euclidean norm of count elements from index start, without overflow or underflow on the way.
// Large, middle and small elements are summed apart, the outer two relative to their largest. For
// 3e200 and 4e200, s1 goes from 1 to 1 + 0.75² = 1.5625, and the result is 4e200 · 1.25 = 5e200.
double scalednorm(int count, const double* v, int start)
{
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, x1max = 0.0, x3max = 0.0;
  if (count < 1) return 0.0;
  // Divided by count so that the sum of all the middle squares stays finite too.
  const double agiant = rgiant / count;
  for (int i = start; i < start + count; ++i) {
    const double xabs = std::fabs(v[i]);
    if (xabs > rdwarf && xabs < agiant) s2 += xabs * xabs;
    else if (xabs <= rdwarf) {
      if (xabs > x3max) {
        const double r = x3max / xabs;
        s3 = 1.0 + s3 * r * r;
        x3max = xabs;
      } else if (xabs != 0.0) {
        const double r = xabs / x3max;
        s3 += r * r;
      }
    } else if (xabs > x1max) {
      const double r = x1max / xabs;
      s1 = 1.0 + s1 * r * r;
      x1max = xabs;
    } else {
      const double r = xabs / x1max;
      s1 += r * r;
    }
  }
  // Beside large elements the small ones cannot matter. Dividing twice avoids squaring x1max,
  // which could overflow.
  if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0) {
    // The larger of the two parts is factored out, so that x3max is not squared by itself.
    if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

// Whole exponents are multiplied out, so a negative base works with them; other exponents go
// through the logarithm and set invalid for a negative base. invalid is never cleared here, so the
// caller must start it at false.
double levenbergpower(double base, double exponent, bool& invalid)
{
  if (exponent == 0.0) return 1.0;
  if (base == 0.0 && exponent > 0.0) return 0.0;
  // The bound keeps the cast exact and the loop to 31 rounds at most.
  if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0) {
    long long e = static_cast<long long>(std::fabs(exponent));
    double result = 1.0, b = base;
    // Repeated squaring: exponent 5 is binary 101, so the result takes b and then b^4.
    while (e > 0) {
      if (e & 1) result *= b;
      b *= b;
      e >>= 1;
    }
    return exponent < 0.0 ? 1.0 / result : result;
  }
  if (base < 0.0) {
    invalid = true;
    return std::nan("");
  }
  return std::exp(exponent * std::log(base));
}

// How many entries of the parameter vector a model reads, however many of them are varied; 0 for a
// type outside the list.
int levenbergparamcount(int modeltype)
{
  switch (modeltype) {
  case 2: case 3: case 4: case 6: case 7: case 8: return 3;
  case 5: return 2;
  case 9: return 4;
  default: return 0;
  }
}

// Fills residuals[i - 1] with data minus curve. On false the entries before the failing point are
// already overwritten, so trial points are evaluated into a separate vector. An unlisted type
// returns true and leaves the residuals as they were.
bool levenbergmodel(const std::vector<double>& p, int m, std::vector<double>& residuals,
                    const TarrayD& x, const TarrayD& y, int modeltype)
{
  if (modeltype < 2 || modeltype > 9) return true;
  bool invalid = false;
  for (int i = 1; i <= m; ++i) {
    const double f = levenbergcurve(modeltype, p.data(), x[i], invalid);
    if (invalid) return false;
    residuals[i - 1] = y[i] - f;
  }
  return true;
}

// The flags are bits: 1 announces the stage, 2 prints parameters and residual norm, 4 the
// residuals at the end (kind -1), 8 the residuals at every call. Flags 5 thus give stages and
// final residuals.
void levenbergtrace(int n, const std::vector<double>& params, int m,
                    const std::vector<double>& residuals, int traceflags, int kind, int iteration,
                    int evaluations)
{
  if (traceflags == 0) return;
  if (traceflags & 1) {
    switch (kind) {
    case 0: librarymessage("starting minimization"); break;
    case 1: librarymessage("determining gradient (iteration " + std::to_string(iteration) + ")"); break;
    case 2: librarymessage("trying step in gradient direction"); break;
    case -1: librarymessage("terminated after " + std::to_string(evaluations) + " evaluations"); break;
    default: break;
    }
  }
  if (traceflags & 2) {
    librarymessage("par:");
    for (int j = 0; j < n; ++j) librarymessage(formatgeneral(params[j], 15));
    librarymessage("=> " + formatgeneral(scalednorm(m, residuals.data(), 0), 15));
  }
  if ((traceflags & 8) || ((traceflags & 4) && kind == -1)) {
    librarymessage("residuals:");
    for (int i = 0; i < m; ++i)
      librarymessage("fvec[" + std::to_string(i) + "]=" + formatgeneral(residuals[i], 15));
  }
}

namespace {

// Arrays shorter than the counts or the model say would be read out of bounds: improper input.
bool improper(int n, const std::vector<double>& params, const TarrayD& x, const TarrayD& y, int m, int modeltype)
{
  // A model reads its held parameters too, so the vector must cover them even when n is smaller.
  const int needed = std::max(n, levenbergparamcount(modeltype));
  return n < 1 || m < n || static_cast<int>(params.size()) < needed || highindex(x) < m || highindex(y) < m;
}

// The iteration on u, v and q in the frame; fvec the residuals there at the returned q.
void fitframed(int n, std::vector<double>& q, const TarrayD& u, const TarrayD& v, int m, int modeltype,
               const levenbergsettings& settings, levenbergresult& result, int trace, const Frame& frame,
               std::vector<double>& fvec, const std::function<bool()>* going)
{
  fvec.assign(static_cast<std::size_t>(m), 0.0);
  const int needed = std::max(n, levenbergparamcount(modeltype));
  for (int j = 0; j < needed; ++j)
    if (!std::isfinite(q[static_cast<std::size_t>(j)])) {
      // A start that is no number, or whose curve the frame cannot hold (e^(b x0) beyond the
      // range of numbers).
      result.stopcode = 10;
      return;
    }
  std::vector<double> diag(n, 0.0);
  // Fixed scales are all 1; otherwise the zeros are replaced from the first Jacobian.
  const bool fixedscale = settings.scalecols == 0;
  if (fixedscale) std::fill(diag.begin(), diag.end(), 1.0);
  const Problem pb{n, m, modeltype, u, v, trace != 0, settings.traceflags, frame, going};
  int nfev = 0;
  // Multiplied in 64 bits and then capped, so a large factor cannot overflow. With evalfactor 200
  // and n = 3 the limit is 800.
  const long long budget = static_cast<long long>(settings.evalfactor) * (n + 1);
  const int maxfev = budget > 2147483647LL ? 2147483647 : static_cast<int>(budget);
  result.stopcode = levenbergiterate(pb, q, fvec, settings, maxfev, fixedscale, diag, nfev);
  result.evalcount = nfev;
  // The starting point itself cannot be evaluated: no residuals to report.
  if (result.stopcode == 10 || (result.stopcode == levenbergInvalidModel && nfev == 1)) return;
  // Residuals in the frame are yunit times those of the data; the shift y0 cancels in them, so
  // only the unit is divided out.
  result.resnorm = scalednorm(m, fvec.data(), 0) / frame.yunit;
}

} // namespace

// Chooses the origin and units from the first m points. The means come first, because the units
// are taken from the largest distance to them; where the model cannot absorb a shift, the default
// origin stays.
levenbergframe levenbergframeof(int modeltype, int n, const TarrayD& x, const TarrayD& y, int m)
{
  Frame f;
  if (centres(modeltype)) f.x0 = meanof(x.data() + 1, m);
  if (shifts(modeltype, n)) f.y0 = meanof(y.data() + 1, m);
  double bx = 0, by = 0;
  for (int i = 1; i <= m; ++i) {
    bx = dmax(bx, std::fabs(x[i] - f.x0));
    by = dmax(by, std::fabs(y[i] - f.y0));
  }
  f.xunit = binaryscale(bx);
  f.yunit = binaryscale(by);
  return f;
}

void levenbergtoframe(int modeltype, const levenbergframe& f, std::vector<double>& params) { toframe(modeltype, f, params); }
void levenbergfromframe(int modeltype, const levenbergframe& f, std::vector<double>& params) { fromframe(modeltype, f, params); }

// For callers whose data and parameters are already in a frame: nothing is converted, traced or
// interrupted. Improper input leaves params unchanged, and otherwise only the first n are written.
void levenbergfitinframe(int n, std::vector<double>& params, const TarrayD& u, const TarrayD& v, int m, int modeltype,
                         const levenbergsettings& settings, levenbergresult& result)
{
  result = levenbergresult{};
  if (improper(n, params, u, v, m, modeltype)) {
    result.stopcode = 10;
    return;
  }
  std::vector<double> fvec;
  std::vector<double> q(params);
  fitframed(n, q, u, v, m, modeltype, settings, result, 0, Frame{}, fvec, nullptr);
  if (result.stopcode == 10) return;
  for (int j = 0; j < n; ++j) params[static_cast<std::size_t>(j)] = q[static_cast<std::size_t>(j)];
}

void levenbergfit(int n, std::vector<double>& params, const TarrayD& x, const TarrayD& y, int m,
                  int modeltype, const levenbergsettings& settings, levenbergresult& result, int trace,
                  const std::function<bool()>& going)
{
  result = levenbergresult{};
  if (improper(n, params, x, y, m, modeltype)) {
    result.stopcode = 10;
    return;
  }
  // The iteration runs in the frame of the data (x centred where the model allows, y where its
  // constant allows, both near unit size), so that its steps and tests, which MINPACK takes
  // relative to the parameters or absolutely, are relative to the data's scale and origin.
  const int type = modeltype >= 2 && modeltype <= 9 ? modeltype : 0;
  const Frame frame = type != 0 ? levenbergframeof(type, n, x, y, m) : Frame{};
  TarrayD u = newvector(m), v = newvector(m);
  for (int i = 1; i <= m; ++i) {
    u[i] = (x[i] - frame.x0) * frame.xunit;
    v[i] = (y[i] - frame.y0) * frame.yunit;
  }
  std::vector<double> q(params);
  toframe(type, frame, q);
  // Kept for the comparison after the fit: converting there and back could change the last digits
  // of parameters that never moved.
  const std::vector<double> start(q);
  std::vector<double> fvec;
  fitframed(n, q, u, v, m, modeltype, settings, result, trace, frame, fvec, &going);
  if (result.stopcode == 10 || (result.stopcode == levenbergInvalidModel && result.evalcount == 1)) return;
  // The varied parameters back in the data's units; where no step was taken, and for the held
  // ones, the values given, as they were.
  if (q != start) {
    // Converts the whole vector, as a varied parameter may depend on a held one (a factor on its
    // rate), but only the first n are copied out.
    fromframe(type, frame, q);
    for (int j = 0; j < n; ++j) params[static_cast<std::size_t>(j)] = q[static_cast<std::size_t>(j)];
  }
  if (trace != 0) {
    // The residuals leave the frame here, to match the parameters already in data units.
    for (double& r : fvec) r /= frame.yunit;
    levenbergtrace(n, params, m, fvec, settings.traceflags, -1, 0, result.evalcount);
  }
}
