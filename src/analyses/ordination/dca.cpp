/*
 * Turns a table of samples and taxa into up to four ordination axes and integer scores for the
 * first three. compute scales and condenses the table, takes the row and column totals into Work,
 * then calls EIGY once per axis. EIGY iterates through TRANS, which averages taxa into samples and
 * back while removing the earlier axes; when detrending, STRTCH then evens out the spread along
 * the axis. The order matters: each axis needs the totals, and the segments or scores that every
 * earlier axis left in Work.
 */
#include "analyses/ordination/dca.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "numerics/hooks.h"

namespace decorana {

namespace {
constexpr double TOL = 5e-6;

double weightednorm(const TarrayD& v, const TarrayD& wt, int n)
{
  double s = 0;
  for (int j = 1; j <= n; ++j) s += v[j] * v[j] * wt[j];
  return std::sqrt(s);
}

// True when the axis has a finite eigenvalue and every score, in hundredths, fits an integer: an
// iteration that overflowed leaves not-a-number scores, which no integer holds.
bool scorable(double eig, const TarrayD& Y, const Work& w, const Condensed& c)
{
  // The largest 32-bit integer over 100, about 21474836.47. The tests are negated so that
  // not-a-number fails them as well.
  constexpr double limit = 2147483647.0 / 100;
  if (!std::isfinite(eig)) return false;
  for (int j = 1; j <= c.N; ++j)
    if (!(std::fabs(Y[j]) < limit)) return false;
  TarrayD X = newvector(c.MI);
  YXMULT(Y, X, c);
  for (int i = 1; i <= c.MI; ++i)
    if (!(std::fabs(X[i] / w.AIDOT[i]) < limit)) return false;
  return true;
}

// Limits before converting, because casting a double outside the range of int is undefined.
int truncint(double v, int lo, int hi)
{
  if (!(v > lo)) return lo; // also NaN
  if (v >= hi) return hi;
  return static_cast<int>(v);
}
} // namespace

namespace {
// The positive cells of at(j, i) (taxon j of sample i), sample by sample in increasing taxon order;
// false ("No more space for data" shown) when more than NDAT are positive.
template <class At>
bool condense(At at, int MMAX, int NMAX, int NDAT, Condensed& c)
{
  c = Condensed{};
  c.IX4.assign(static_cast<std::size_t>(MMAX) + 1, 0);
  c.IEND.assign(static_cast<std::size_t>(MMAX) + 1, 0);
  c.INFLAG.assign(static_cast<std::size_t>(MMAX) + 1, 0);
  // Room for every cell that may be stored, so that the lists never move while they grow: pages
  // not written are not taken.
  const std::size_t room = static_cast<std::size_t>(std::min<long long>(static_cast<long long>(MMAX) * NMAX, NDAT)) + 1;
  c.IDAT.reserve(room);
  c.QIDAT.reserve(room);
  // Index 0 is a filler, so that cell positions count from 1 like the other vectors.
  c.IDAT.push_back(0);
  c.QIDAT.push_back(0);
  int stored = 0;
  for (int i = 1; i <= MMAX; ++i) {
    const int first = stored + 1;
    for (int j = 1; j <= NMAX; ++j) {
      const double a = at(j, i);
      // Negated so that not-a-number is skipped along with zeros and negatives.
      if (!(a > 0)) continue;
      if (++stored > NDAT) {
        librarymessage("No more space for data");
        c = Condensed{};
        return false;
      }
      c.IDAT.push_back(j);
      c.QIDAT.push_back(a);
      // Trailing taxa without cells drop out of N, but an empty taxon below N keeps its place,
      // with a total of zero.
      c.N = std::max(c.N, j);
    }
    // Empty samples take no place. With 3, 0 and 2 cells in rows 1 to 3, MI is 2, IX4 holds 1 and
    // 4, IEND 3 and 5, INFLAG 1 and 3.
    if (stored >= first) {
      ++c.MI;
      c.IX4[c.MI] = first;
      c.IEND[c.MI] = stored;
      c.INFLAG[c.MI] = i;
    }
  }
  c.IX4.resize(static_cast<std::size_t>(c.MI) + 1);
  c.IEND.resize(static_cast<std::size_t>(c.MI) + 1);
  c.INFLAG.resize(static_cast<std::size_t>(c.MI) + 1);
  return true;
}
} // namespace

bool QUIKIN(const TarrayDD& dcarr, int MMAX, int NMAX, int NDAT, Condensed& c)
{
  return condense([&dcarr](int j, int i) { return dcarr[j][i]; }, MMAX, NMAX, NDAT, c);
}

void XYMULT(const TarrayD& X, TarrayD& Y, const Condensed& c)
{
  // Gives raw weighted sums; dividing by the totals is left to the caller.
  for (int j = 1; j <= c.N; ++j) Y[j] = 0;
  for (int i = 1; i <= c.MI; ++i)
    for (int p = c.IX4[i]; p <= c.IEND[i]; ++p) Y[c.IDAT[p]] += c.QIDAT[p] * X[i];
}

void YXMULT(const TarrayD& Y, TarrayD& X, const Condensed& c)
{
  for (int i = 1; i <= c.MI; ++i) {
    double s = 0;
    for (int p = c.IX4[i]; p <= c.IEND[i]; ++p) s += c.QIDAT[p] * Y[c.IDAT[p]];
    X[i] = s;
  }
}

void XMAXMI(const TarrayD& X, double& AXMAX, double& AXMIN, int M)
{
  AXMAX = -std::numeric_limits<double>::infinity();
  AXMIN = std::numeric_limits<double>::infinity();
  for (int i = 1; i <= M; ++i) {
    AXMAX = std::max(AXMAX, X[i]);
    AXMIN = std::min(AXMIN, X[i]);
  }
  // With no elements, or only not-a-number ones, the infinities remain and both limits become 0.
  if (!(AXMAX >= AXMIN)) AXMAX = AXMIN = 0;
}

void CUTUP(const TarrayD& X, TarrayI& IX, int MI, int MK)
{
  double AXMAX, AXMIN;
  XMAXMI(X, AXMAX, AXMIN, MI);
  // Only segments 3 to MK - 2 are filled; the two spare ones at each end let DETRND read
  // neighbours without bounds tests. With MK = 30 and scores from 0 to 26 a segment is 1 wide:
  // 10.5 goes to 13, and the maximum, which would give 29, is held at 28.
  const double AXBIT = (AXMAX - AXMIN) / (MK - 4);
  // Equal scores have no extent to cut: they all share the middle segment.
  const bool flat = !(AXBIT > 1e-12 * std::max({1.0, std::fabs(AXMAX), std::fabs(AXMIN)}));
  for (int i = 1; i <= MI; ++i)
    IX[i] = flat ? (MK + 1) / 2 : truncint((X[i] - AXMIN) / AXBIT + 3, 3, MK - 2);
}

void DETRND(TarrayD& X, const TarrayD& AIDOT, const TarrayI& IX, int MI, int MK)
{
  // The fixed size requires MK of at most 100; segmentnumbers gives at most 50.
  double Z[101] = {}, W[101] = {}, B[101] = {}, C[101] = {};
  for (int i = 1; i <= MI; ++i) {
    Z[IX[i]] += X[i] * AIDOT[i];
    W[IX[i]] += AIDOT[i];
  }
  // The weighted mean over three neighbouring segments, then smoothed once more into C. The small
  // constant keeps a stretch without samples at 0 instead of dividing zero by zero.
  for (int k = 2; k <= MK - 1; ++k) B[k] = (Z[k - 1] + Z[k] + Z[k + 1]) / (W[k - 1] + W[k] + W[k + 1] + 1e-12);
  for (int k = 3; k <= MK - 2; ++k) C[k] = (B[k - 1] + B[k] + B[k + 1]) / 3;
  for (int i = 1; i <= MI; ++i) X[i] -= C[IX[i]];
}

void TRANS(const TarrayD& Y, TarrayD& YY, TarrayD& X, int NEIG, int IRA, int MK, const Work& w, const Condensed& c)
{
  // Y is read completely here before XYMULT clears YY, so a caller may pass the same vector for
  // both.
  YXMULT(Y, X, c);
  for (int i = 1; i <= c.MI; ++i) X[i] /= w.AIDOT[i];
  if (NEIG > 0) {
    if (IRA == 1) {
      const TarrayD* eig[3] = {&w.XEIG1, &w.XEIG2, &w.XEIG3};
      for (int e = 0; e < NEIG; ++e) {
        const TarrayD& z = *eig[e];
        // The stored scores have unit weighted norm, as EIGY leaves them without rescaling, so s
        // is the projection with no further division.
        double s = 0;
        for (int i = 1; i <= c.MI; ++i) s += w.AIDOT[i] * X[i] * z[i];
        for (int i = 1; i <= c.MI; ++i) X[i] -= s * z[i];
      }
    } else {
      // Subtracting the segment means of one axis can bring back a trend along another, so the
      // axes are taken there and back.
      static const int order1[] = {1}, order2[] = {1, 2, 1}, order3[] = {1, 2, 3, 2, 1};
      const int* order = NEIG == 1 ? order1 : NEIG == 2 ? order2 : order3;
      const int n = NEIG == 1 ? 1 : NEIG == 2 ? 3 : 5;
      for (int k = 0; k < n; ++k)
        DETRND(X, w.AIDOT, order[k] == 1 ? w.IX1 : order[k] == 2 ? w.IX2 : w.IX3, c.MI, MK);
    }
  }
  XYMULT(X, YY, c);
}

// Each pass builds up to four vectors, orthonormal under the weights ADOTJ, by applying TRANS
// repeatedly. The operator restricted to them is a small tridiagonal matrix, whose leading
// eigenvector says how to mix them into a better Y for the next pass.
int EIGY(TarrayD& X, TarrayD& Y, double& EIG, int NEIG, int IRA, int IRESC, int MK, const Work& w, const Condensed& c,
         const std::function<bool()>& keepgoing)
{
  const int N = c.N, MI = c.MI;
  const TarrayD& ADOTJ = w.ADOTJ;
  TarrayD Y2 = newvector(N), Y3 = newvector(N), Y4 = newvector(N), Y5 = newvector(N);
  double TOT = 0;
  for (int j = 1; j <= N; ++j) {
    TOT += ADOTJ[j];
    Y[j] = j;
    if (ADOTJ[j] == 0) return 1;
  }
  if (TOT == 0 || N < 1) return 1;
  for (int i = 1; i <= MI; ++i)
    if (w.AIDOT[i] == 0) return 1;
  Y[1] = 1.1;
  TRANS(Y, Y, X, NEIG, IRA, MK, w, c);
  double A11 = 0, A12 = 0, A22 = 0, A23 = 0, A33 = 0, A34 = 0, A44 = 0;
  // Removes from `u` (raw sums) the mean and the components along the given vectors.
  for (int pass = 0;; ++pass) {
    if (keepgoing && !keepgoing()) return 2;
    // A constant vector is the trivial solution of reciprocal averaging; unless its part is
    // removed, the iteration would be drawn to it.
    double m = 0;
    for (int j = 1; j <= N; ++j) m += Y[j] * ADOTJ[j];
    m /= TOT;
    for (int j = 1; j <= N; ++j) Y[j] -= m;
    const double e = weightednorm(Y, ADOTJ, N);
    if (e == 0) return 1;
    for (int j = 1; j <= N; ++j) Y[j] /= e;

    TRANS(Y, Y2, X, NEIG, IRA, MK, w, c);
    double s = 0;
    A11 = 0;
    for (int j = 1; j <= N; ++j) {
      s += Y2[j];
      A11 += Y2[j] * Y[j];
    }
    // Y2 holds raw sums, so A11 needed no weights: it is the eigenvalue estimate for the unit
    // vector Y. What remains here after removing the mean and the part along Y is the residual,
    // and its norm A12 measures convergence.
    for (int j = 1; j <= N; ++j) Y2[j] = Y2[j] / ADOTJ[j] - (s / TOT + A11 * Y[j]);
    A12 = weightednorm(Y2, ADOTJ, N);
    if (A12 == 0) return 1;
    for (int j = 1; j <= N; ++j) Y2[j] /= A12;
    // Leaving here keeps Y and A11 as they stand; the pass limit ends the loop whatever the
    // residual.
    if (A12 < TOL || pass > 999) break;

    TRANS(Y2, Y3, X, NEIG, IRA, MK, w, c);
    double b1 = 0;
    s = 0;
    A22 = 0;
    for (int j = 1; j <= N; ++j) {
      s += Y3[j];
      b1 += Y3[j] * Y[j];
      A22 += Y3[j] * Y2[j];
    }
    for (int j = 1; j <= N; ++j) Y3[j] = Y3[j] / ADOTJ[j] - (s / TOT + A22 * Y2[j] + b1 * Y[j]);
    A23 = weightednorm(Y3, ADOTJ, N);
    if (A23 <= TOL) {
      // Zero rows in the small matrix make v[2] and v[3] zero after one multiplication, so the
      // unnormalised Y3 and the stale Y4 do not enter the new Y.
      A23 = A33 = A34 = A44 = 0;
    } else {
      for (int j = 1; j <= N; ++j) Y3[j] /= A23;
      TRANS(Y3, Y4, X, NEIG, IRA, MK, w, c);
      double b2 = 0;
      b1 = s = A33 = 0;
      for (int j = 1; j <= N; ++j) {
        s += Y4[j];
        b1 += Y4[j] * Y[j];
        b2 += Y4[j] * Y2[j];
        A33 += Y4[j] * Y3[j];
      }
      // For a symmetric operator b1 and b2 would vanish apart from rounding; detrending by
      // segments does not guarantee that, so both parts are removed explicitly.
      for (int j = 1; j <= N; ++j) Y4[j] = Y4[j] / ADOTJ[j] - (s / TOT + A33 * Y3[j] + b1 * Y[j] + b2 * Y2[j]);
      A34 = weightednorm(Y4, ADOTJ, N);
      if (A34 <= TOL) {
        A34 = A44 = 0;
      } else {
        for (int j = 1; j <= N; ++j) Y4[j] /= A34;
        TRANS(Y4, Y5, X, NEIG, IRA, MK, w, c);
        A44 = 0;
        for (int j = 1; j <= N; ++j) A44 += Y4[j] * Y5[j];
      }
    }
    // The leading eigenvector of the 4 x 4 tridiagonal matrix by powers of its square.
    const double d[4] = {A11, A22, A33, A44}, o[3] = {A12, A23, A34};
    auto mult = [&](const double* v, double* r) {
      for (int k = 0; k < 4; ++k) r[k] = d[k] * v[k] + (k > 0 ? o[k - 1] * v[k - 1] : 0) + (k < 3 ? o[k] * v[k + 1] : 0);
    };
    double v[4] = {1, 0.1, 0.01, 0.001};
    for (int t = 1; t <= 100; ++t) {
      double wv[4], v2[4];
      mult(v, wv);
      // Multiplying twice squares the eigenvalues, so a negative one cannot make the vector
      // alternate in sign. The norm en then approaches the square of the leading eigenvalue, hence
      // its root in the test below.
      mult(wv, v2);
      const double en = std::sqrt(v2[0] * v2[0] + v2[1] * v2[1] + v2[2] * v2[2] + v2[3] * v2[3]);
      if (en == 0) return 1;
      for (int k = 0; k < 4; ++k) v[k] = v2[k] / en;
      if (t % 5 != 0) {
        double r = 0;
        for (int k = 0; k < 4; ++k) {
          const double dd = v[k] - wv[k] / std::sqrt(en);
          r += dd * dd;
        }
        if (std::sqrt(r) < 0.05 * TOL) break;
      }
    }
    for (int j = 1; j <= N; ++j) Y[j] = v[0] * Y[j] + v[1] * Y2[j] + v[2] * Y3[j] + v[3] * Y4[j];
  }

  double ymax, ymin;
  XMAXMI(Y, ymax, ymin, N);
  // Fixes the arbitrary sign so that the score farthest from zero is positive: limits of -3 and 1
  // become -1 and 3.
  if (ymax < -ymin) {
    for (int j = 1; j <= N; ++j) Y[j] = -Y[j];
    std::swap(ymax, ymin);
    ymax = -ymax;
    ymin = -ymin;
  }
  YXMULT(Y, X, c);
  for (int i = 1; i <= MI; ++i) X[i] /= w.AIDOT[i];
  // Near an eigenvalue of 1 the axis mostly separates almost unconnected groups, and the plain
  // scaling below is used instead.
  if (IRESC != 0 && A11 <= 0.999) {
    for (int k = 0; k < IRESC; ++k)
      if (!STRTCH(X, Y, w, c)) return 1;
    EIG = A11;
    return 0;
  }
  double q = 0;
  for (int i = 1; i <= MI; ++i) q += w.AIDOT[i] * X[i] * X[i];
  q = std::sqrt(q);
  if (q == 0) return 1;
  for (int i = 1; i <= MI; ++i) X[i] /= q;
  for (int j = 1; j <= N; ++j) Y[j] /= q;
  double dd = 0;
  for (int i = 1; i <= MI; ++i)
    for (int p = c.IX4[i]; p <= c.IEND[i]; ++p) {
      const double diff = X[i] - Y[c.IDAT[p]];
      dd += c.QIDAT[p] * diff * diff;
    }
  dd = std::sqrt(dd / TOT);
  // The distances between samples and their taxa nearly vanish in this case, so the largest
  // absolute taxon score serves as the divisor.
  if (A11 > 0.999) dd = std::max(ymax / q, -ymin / q);
  if (dd == 0) return 1;
  // Only Y is rescaled; X keeps the unit weighted norm that the orthogonalisation in TRANS relies
  // on.
  for (int j = 1; j <= N; ++j) Y[j] /= dd;
  EIG = A11;
  return 0;
}

bool SEGMNT(TarrayD& X, TarrayD& Y, TarrayD& ZN, TarrayD& ZV, int MK, const Work& w, const Condensed& c)
{
  // An empty segment stays just below zero, which the a3 <= 0 test in SMOOTH recognises.
  for (int k = 1; k <= MK; ++k) ZN[k] = ZV[k] = -1e-20;
  double AXMAX, AXMIN;
  XMAXMI(X, AXMAX, AXMIN, c.MI);
  // Both sets move by the same amount, so the lowest sample is at 0 while taxa may lie below it.
  for (int i = 1; i <= c.MI; ++i) X[i] -= AXMIN;
  for (int j = 1; j <= c.N; ++j) Y[j] -= AXMIN;
  const double AXBIT = (AXMAX - AXMIN) / MK;
  if (!(AXBIT > 1e-12 * std::max({1.0, std::fabs(AXMAX), std::fabs(AXMIN)}))) return false;
  for (int i = 1; i <= c.MI; ++i) {
    double v = 2e-20, s2 = 0;
    for (int p = c.IX4[i]; p <= c.IEND[i]; ++p) {
      const double d = X[i] - Y[c.IDAT[p]];
      v += c.QIDAT[p] * d * d;
      s2 += c.QIDAT[p] * c.QIDAT[p];
    }
    v /= w.AIDOT[i];
    // Corrects for the few taxa behind a sample's variance: four equal cells give 0.25 and add
    // 0.75 to ZN. The cap lets a sample of one taxon still add 0.0001.
    s2 = std::min(s2 / (w.AIDOT[i] * w.AIDOT[i]), 0.9999);
    const int k = std::min(truncint(X[i] / AXBIT, 0, MK) + 1, MK);
    ZV[k] += v;
    ZN[k] += 1 - s2;
  }
  return true;
}

// Smooths in place with weights 1:2:1, and 3:1 at the ends, which keeps the sum of the values. It
// stops after three passes in a row that do not reset f, or after 50.
void SMOOTH(TarrayD& Z, int MK)
{
  int f = 1;
  for (int pass = 1; pass <= 50; ++pass) {
    double a1, a2 = Z[1], a3 = Z[2];
    if (a3 == 0) f = 0;
    Z[1] = 0.75 * a2 + 0.25 * a3;
    for (int k = 3; k <= MK; ++k) {
      a1 = a2;
      a2 = a3;
      a3 = Z[k];
      if (a3 <= 0) f = 0;
      Z[k - 1] = 0.5 * (a2 + 0.5 * (a1 + a3));
    }
    Z[MK] = 0.25 * a2 + 0.75 * a3;
    if (++f >= 4) return;
  }
}

// The first round scales the axis to unit average spread and then stretches it segment by segment;
// the second only repeats the scaling, since stretching changes the spread.
bool STRTCH(TarrayD& X, TarrayD& Y, const Work& w, const Condensed& c)
{
  TarrayD ZN = newvector(100), ZV = newvector(100);
  for (int p = 1; p <= 2; ++p) {
    if (!SEGMNT(X, Y, ZN, ZV, 20, w, c)) return false;
    SMOOTH(ZV, 20);
    SMOOTH(ZN, 20);
    double s = 0;
    for (int k = 1; k <= 20; ++k) {
      if (ZN[k] == 0) return false;
      s += ZV[k] / ZN[k];
    }
    const double sd = std::sqrt(std::fabs(s) / 20);
    if (!(sd > 0) || !std::isfinite(sd)) return false;
    double L = 0;
    for (int i = 1; i <= c.MI; ++i) {
      X[i] /= sd;
      L = std::max(L, X[i]);
    }
    for (int j = 1; j <= c.N; ++j) Y[j] /= sd;
    // An axis shorter than SHORT is scaled but not stretched; at the default of 0 none counts as
    // short.
    if (w.SHORT > L || p == 2) break;
    // About five segments per unit of length: L = 4.3 gives 22, while L = 1 would give 6 and is
    // raised to 10.
    const int m = std::clamp(truncint(5 * L, 0, 100) + 1, 10, 45);
    if (!SEGMNT(X, Y, ZN, ZV, m, w, c)) return false;
    SMOOTH(ZV, m);
    SMOOTH(ZN, m);
    double t = 0;
    for (int k = 1; k <= m; ++k) {
      if (ZN[k] == 0) return false;
      // From here ZV is the new width of a segment, narrower where the spread is large. The term
      // 0.2 / L bounds the width where the spread is almost nothing.
      ZV[k] = 1 / std::sqrt(0.2 / L + ZV[k] / ZN[k]);
      t += ZV[k];
    }
    if (!std::isfinite(t) || !(t > 0)) return false;
    // The widths are made to sum to L, so stretching leaves the length unchanged; ZN then becomes
    // the start of each segment.
    for (int k = 1; k <= m; ++k) ZV[k] *= L / t;
    ZN[1] = 0;
    for (int k = 1; k <= m; ++k) ZN[k + 1] = ZN[k] + ZV[k];
    const double a = L / m;
    for (int j = 1; j <= c.N; ++j) {
      const double q = Y[j] / a;
      // Taxa beyond the samples follow the first or last segment in a straight line. With L = 1.5
      // and m = 10, a is 0.15: a score of 0.36 gives q = 2.4 and lands at ZN[3] + 0.4 * ZV[3], and
      // -0.15 lands at -ZV[1].
      const int k = std::clamp(q >= 0 ? truncint(q, 0, m) + 1 : 1, 1, m);
      Y[j] = ZN[k] + ZV[k] * (q - (k - 1));
    }
    YXMULT(Y, X, c);
    for (int i = 1; i <= c.MI; ++i) X[i] /= w.AIDOT[i];
  }
  return true;
}

// Adds the four spare end segments: 26 gives 30, 2 is raised to 14 and 99 is lowered to 50.
int segmentnumbers(int spin) { return std::clamp(spin + 4, 14, 50); }

Result compute(const TarrayDD& x, int M, int N, bool detrend, int spin, const std::function<bool(double)>& keepgoing)
{
  Result res;
  // Each of the four axes a quarter of the work; an axis's passes are not known before.
  int axisnow = 0;
  const auto going = [&](double within) {
    // Half way through the third axis this reports (2 + 0.5) / 4 = 0.625.
    if (!keepgoing || keepgoing((axisnow + within) / 4)) return true;
    res.stopped = true;
    return false;
  };
  const int MK = segmentnumbers(spin);
  res.segments = MK - 4;
  const int IRA = detrend ? 0 : 1, IRESC = detrend ? 4 : 0;
  // The scores do not change when the table is scaled: divided by the power of two nearest its
  // largest value (exact), totals of values near 1e300 do not overflow, nor those near 1e-300
  // vanish.
  double big = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (std::isfinite(x[i][j])) big = std::max(big, std::fabs(x[i][j]));
  const double unit = big > 0 ? std::ldexp(1.0, std::ilogb(big)) : 1.0;
  // Condensed straight from the rows, as QUIKIN condenses their transpose: no copy of the table.
  Condensed c;
  if (!condense([&x, unit](int j, int i) { return x[i][j] / unit; }, M, N, 1000000, c)) {
    res.nospace = true;
    return res;
  }
  if (!going(0)) return res;
  Work w;
  w.AIDOT = newvector(c.MI);
  w.ADOTJ = newvector(c.N);
  {
    TarrayD ones = newvector(std::max(c.MI, c.N));
    std::fill(ones.begin() + 1, ones.end(), 1.0);
    XYMULT(ones, w.ADOTJ, c);
    // Keeps the divisions in EIGY defined for empty taxa below N; the same value later marks them
    // as having no score.
    for (int j = 1; j <= c.N; ++j) w.ADOTJ[j] = std::max(w.ADOTJ[j], 1e-11);
    YXMULT(ones, w.AIDOT, c);
  }
  // The earlier axes are removed by their segments when detrending, else by orthogonalisation to
  // their scores: only those are kept.
  if (detrend) w.IX1 = w.IX2 = w.IX3 = TarrayI(static_cast<std::size_t>(c.MI) + 1, 0);
  else w.XEIG1 = w.XEIG2 = w.XEIG3 = newvector(c.MI);

  std::vector<TarrayD> ys;
  for (int axis = 1; axis <= 4; ++axis) {
    axisnow = axis - 1;
    TarrayD X = newvector(c.MI), Y = newvector(c.N);
    double eig = 0;
    int passes = 0;
    // The passes of an axis number up to a thousand: the share within the axis rises towards 1.
    const int failed = c.MI < 1 ? 1 : EIGY(X, Y, eig, axis - 1, IRA, IRESC, MK, w, c, [&] {
      ++passes;
      return going(passes / (passes + 20.0));
    });
    // The callback has already set stopped, and the score tables are left empty.
    if (failed == 2) return res;
    // Later axes need this one removed, so the loop ends, keeping the axes already found.
    if (failed != 0 || !scorable(eig, Y, w, c)) {
      librarymessage("Eigenanalysis failed for axis " + std::to_string(axis));
      break;
    }
    res.eig[axis] = eig;
    res.naxes = axis;
    ys.push_back(Y);
    // The fourth axis has no successor to be removed from.
    if (axis <= 3) {
      if (detrend) CUTUP(X, axis == 1 ? w.IX1 : axis == 2 ? w.IX2 : w.IX3, c.MI, MK);
      else (axis == 1 ? w.XEIG1 : axis == 2 ? w.XEIG2 : w.XEIG3) = X;
    }
  }

  res.hasrow.assign(static_cast<std::size_t>(M) + 1, false);
  res.hascol.assign(static_cast<std::size_t>(N) + 1, false);
  res.rowscore.assign(4, std::vector<int>(static_cast<std::size_t>(M) + 1, 0));
  res.colscore.assign(4, std::vector<int>(static_cast<std::size_t>(N) + 1, 0));
  for (int i = 1; i <= c.MI; ++i) res.hasrow[static_cast<std::size_t>(c.INFLAG[i])] = true;
  // A taxon absent from every analysed sample has no score.
  for (int j = 1; j <= c.N; ++j) res.hascol[static_cast<std::size_t>(j)] = w.ADOTJ[j] > 1e-11;
  for (int k = 1; k <= std::min(res.naxes, 3); ++k) {
    const TarrayD& Y = ys[static_cast<std::size_t>(k - 1)];
    TarrayD X = newvector(c.MI);
    // Sample scores are taken afresh from Y because, without rescaling, EIGY returns X and Y on
    // different scales.
    YXMULT(Y, X, c);
    for (int i = 1; i <= c.MI; ++i)
      res.rowscore[static_cast<std::size_t>(k)][static_cast<std::size_t>(c.INFLAG[i])] = static_cast<int>(std::trunc(100 * X[i] / w.AIDOT[i]));
    // Truncates towards zero, so 1.239 gives 123 and -1.239 gives -123; scorable has already
    // ensured that the cast fits.
    for (int j = 1; j <= c.N; ++j) res.colscore[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = static_cast<int>(std::trunc(100 * Y[j]));
  }
  return res;
}

} // namespace decorana
