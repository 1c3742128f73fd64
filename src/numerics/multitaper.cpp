/*
 * Estimates spectra from several orthogonal tapers. dpsstapers sets up a symmetric tridiagonal
 * matrix, takes its K lowest eigenvalues from tridiagbisect and their vectors from tridiaginverse,
 * then scales the vectors into tapers. Its lambda, tapers and tapsum must be ready before
 * multitaperspectrum, which transforms one tapered copy of the series per taper and combines the
 * results with hires or adaptiveweights, plus harmonicftest. The two solvers are linked by e2,
 * whose zeros split the matrix into blocks, and by the block tags. A callback can stop the long
 * loops.
 */
#include "numerics/multitaper.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/fft.h"
#include "numerics/hooks.h"
#include "numerics/largematrix.h"

namespace {

// Relative tolerance for neglecting off-diagonals, ending the bisection and replacing zero pivots.
constexpr double machep = 1.25e-15;
// The solvers' code for a stop asked for by `going`.
constexpr int stoppedcode = -1000000000;
// Solves of the inverse iteration after the vector has grown enough.
constexpr int kRefinements = 2;

// Number of eigenvalues below x of the submatrix p..q, counted from p − 1.
int sturmcount(int p, int q, double x, const TarrayD& d, const TarrayD& e, const TarrayD& e2)
{
  // Runs the Sturm sequence: u is the ratio of successive leading minors of the matrix minus x,
  // and each negative ratio stands for one eigenvalue below x. Starting at p − 1 makes the result
  // an index into the whole matrix. For d = {1, 3}, e2[2] = 1 and x = 2, u is −1 and then 3 − 2 +
  // 1 = 2, so one eigenvalue lies below 2. The first row must have e2[p] = 0, since nothing
  // precedes it in the block.
  int s = p - 1;
  double u = 1.0;
  for (int i = p; i <= q; ++i) {
    double v;
    // After a zero ratio the division is replaced by a large finite quotient, so the recurrence
    // can go on.
    if (u != 0.0) v = e2[i] / u;
    else v = e2[i] == 0.0 ? 0.0 : std::fabs(e[i]) / machep;
    u = d[i] - x - v;
    if (u < 0.0) ++s;
  }
  return s;
}

// Bisects [xu, x0] for a point whose count over the whole matrix is exactly target.
bool separate(int n, int target, double& xu, double& x0, double& x1, double& found,
              const TarrayD& d, const TarrayD& e, const TarrayD& e2, const std::function<bool()>& going, bool& stopped)
{
  for (;;) {
    if (going && !going()) {
      stopped = true;
      return false;
    }
    const double v = x1;
    x1 = xu + (x0 - xu) * 0.5;
    // The midpoint no longer moves, so the doubles between the bounds are used up: eigenvalues
    // that coincide to working precision straddle the target count and no point separates them.
    // The caller tells this from a stop by the stopped flag.
    if (x1 == v) return false;
    const int s = sturmcount(1, n, x1, d, e, e2);
    if (s < target) xu = x1;
    else if (s > target) x0 = x1;
    else {
      found = x1;
      return true;
    }
  }
}

} // namespace

int tridiagbisect(int n, double eps1, const TarrayD& d, const TarrayD& e, TarrayD& e2, double& lb,
                  double& ub, int m11, int m, TarrayD& w, TarrayI& ind, const std::function<bool()>& going)
{
  bool stopped = false;
  if (n < 1 || m < 1) return 0;
  TarrayD rv4 = newvector(n), rv5 = newvector(n);
  double xu = d[1], x0 = d[1], u = 0.0, x1 = 0.0;
  // Builds an interval that holds all eigenvalues from the Gershgorin discs: each diagonal entry
  // plus and minus its neighbouring off-diagonals. The same pass writes zeros into the caller's e2
  // where an off-diagonal is negligible, which is what splits the matrix; e2[1] always becomes 0.
  for (int i = 1; i <= n; ++i) {
    x1 = u;
    u = i != n ? std::fabs(e[i + 1]) : 0.0;
    xu = std::min(d[i] - (x1 + u), xu);
    x0 = std::max(d[i] + (x1 + u), x0);
    if (i == 1 || std::fabs(e[i]) <= machep * (std::fabs(d[i]) + std::fabs(d[i - 1]))) e2[i] = 0.0;
  }
  // Widens the interval by a rounding allowance that grows with n, so an eigenvalue on its edge is
  // not lost.
  x1 = n * machep * std::max(std::fabs(xu), std::fabs(x0));
  xu -= x1;
  double t1 = xu;
  x0 += x1;
  double t2 = x0;

  // Narrows the range to t1..t2, with m11 − 1 eigenvalues below t1 and m11 + m − 1 below t2. An
  // end that already coincides with the end of the spectrum needs no search; dpsstapers passes m11
  // = 1 and so searches for the upper end at most. The codes 3n + 1 and 3n + 2 report that the
  // lower or the upper end could not be separated.
  int m1 = m11 - 1;
  if (m1 != 0) {
    if (!separate(n, m1, xu, x0, x1, t1, d, e, e2, going, stopped)) {
      if (stopped) return stoppedcode;
      lb = t1;
      ub = t2;
      return 3 * n + 1;
    }
    xu = t1;
  }
  const int m22 = m1 + m;
  if (m22 != n) {
    x0 = t2;
    if (!separate(n, m22, xu, x0, x1, t2, d, e, e2, going, stopped)) {
      if (stopped) return stoppedcode;
      lb = t1;
      ub = t2;
      return 3 * n + 2;
    }
  }

  int q = 0, r = 0, tag = 0;
  while (r != m) {
    // Blocks are numbered in matrix order, including those that contribute no eigenvalue.
    // tridiaginverse counts them again from the same e2, so e2 must not change between the two
    // calls.
    ++tag;
    const int p = q + 1;
    xu = d[p];
    x0 = d[p];
    u = 0.0;
    for (q = p; q <= n; ++q) {
      x1 = u;
      u = 0.0;
      double v = 0.0;
      if (q != n) {
        u = std::fabs(e[q + 1]);
        v = e2[q + 1];
      }
      xu = std::min(d[q] - (x1 + u), xu);
      x0 = std::max(d[q] + (x1 + u), x0);
      // A zero in e2[q + 1] ends the block at q; the interval gathered so far covers this block
      // alone.
      if (v == 0.0) break;
    }
    x1 = machep * std::max(std::fabs(xu), std::fabs(x0));
    // A tolerance that is not positive is replaced by one fitted to the block. The negative sign
    // marks it as automatic, so the next block computes its own; fabs removes the sign where it is
    // used.
    if (eps1 <= 0.0) eps1 = -x1;
    int m2;
    bool any = true;
    // A block of one row has its diagonal entry as eigenvalue and needs no bisection, only the
    // test that it lies in the wanted range.
    if (p == q) {
      if (t1 > d[p] || d[p] >= t2) any = false;
      m1 = m2 = p;
      rv5[p] = d[p];
    } else {
      x1 *= (q - p + 1);
      lb = std::max(t1, xu - x1);
      ub = std::min(t2, x0 + x1);
      // Because the counts start at p − 1, m1..m2 are positions within p..q and serve directly as
      // slots of rv4 and rv5.
      m1 = sturmcount(p, q, lb, d, e, e2) + 1;
      m2 = sturmcount(p, q, ub, d, e, e2);
      if (m1 > m2) any = false;
      else {
        x0 = ub;
        // rv4 and rv5 hold the lower and upper bounds known so far for each eigenvalue. They
        // improve as other eigenvalues are bisected, which saves counts later.
        for (int i = m1; i <= m2; ++i) {
          rv5[i] = ub;
          rv4[i] = lb;
        }
        // Works from the largest eigenvalue down, so x0 left by the previous one is already an
        // upper bound for this one. The lower bound is the nearest one raised above lb at index k
        // or below, since a bound for a smaller eigenvalue also holds for a larger one.
        for (int k = m2; k >= m1; --k) {
          xu = lb;
          for (int i = k; i >= m1; --i)
            if (xu < rv4[i]) {
              xu = rv4[i];
              break;
            }
          if (x0 > rv5[k]) x0 = rv5[k];
          for (;;) {
            // Each count is a pass over the whole matrix: asked before every one.
            if (going && !going()) return stoppedcode;
            x1 = (xu + x0) * 0.5;
            if (x0 - xu <= 2.0 * machep * (std::fabs(xu) + std::fabs(x0)) + std::fabs(eps1)) break;
            const int s = sturmcount(p, q, x1, d, e, e2);
            // With at least k eigenvalues below x1 the k-th is below it too; otherwise x1 is a
            // lower bound. The count also informs the others: for k = 5, m1 = 1 and s = 3, x1
            // becomes a lower bound for the fourth and an upper bound for the third.
            if (s >= k) x0 = x1;
            else {
              xu = x1;
              if (s >= m1) {
                rv4[s + 1] = x1;
                if (rv5[s] > x1) rv5[s] = x1;
              } else rv4[m1] = x1;
            }
          }
          rv5[k] = x1;
        }
      }
    }
    if (any) {
      // Merge this submatrix's eigenvalues into the ascending list, tagged with the submatrix.
      const int s = r;
      r = r + m2 - m1 + 1;
      int j = 1, k = m1;
      // l is the write position, j the next old entry and k the next new one. An old entry stays
      // if it is not larger; otherwise the rest of the old list moves up by one, from its end so
      // nothing is overwritten. Merging 2 into {1, 4} passes 1, moves 4 to position 3 and writes 2
      // at position 2. Once the old entries are used up, the new ones are appended.
      for (int l = 1; l <= r; ++l) {
        if (j <= s) {
          if (k > m2) break;
          if (rv5[k] >= w[l]) {
            ++j;
            continue;
          }
          for (int i = s + l - j; i >= l; --i) {
            w[i + 1] = w[i];
            ind[i + 1] = ind[i];
          }
        }
        w[l] = rv5[k];
        ind[l] = tag;
        ++k;
      }
    }
    if (q >= n) break;
  }
  lb = t1;
  ub = t2;
  return 0;
}

int tridiaginverse(int n, const TarrayD& d, const TarrayD& e, const TarrayD& e2, int m,
                   const TarrayD& w, const TarrayI& ind, TarrayD& z, const std::function<bool()>& going)
{
  int ierr = 0;
  if (m == 0) return 0;
  TarrayD rv1 = newvector(n), rv2 = newvector(n), rv3 = newvector(n), rv4 = newvector(n),
          rv6 = newvector(n);
  auto zat = [&](int i, int j) -> double& { return z[static_cast<std::size_t>(j - 1) * n + (i - 1)]; };
  // Direction of the eigenvalue list: e2[1] = 0, as tridiagbisect leaves it, gives +1 for
  // ascending order.
  const double order = 1.0 - e2[1];
  int q = 0, tag = 0;
  double x0 = 0.0, xu = 0.0, u = 0.0, v = 0.0, uk = 0.0, eps2 = 0.0, eps3 = 0.0, eps4 = 0.0;
  int ip = 0, s = 0, group = 0;
  do {
    const int p = q + 1;
    // Finds the block ends by the zeros of e2, so tag matches the numbers stored in ind.
    for (q = p; q < n; ++q)
      if (e2[q + 1] == 0.0) break;
    ++tag;
    s = 0;
    for (int r = 1; r <= m; ++r) {
      if (ind[r] != tag) continue;
      int its = 1;
      double x1 = w[r];
      bool isolated = false;
      // s is 0 until the first vector of a larger block, when the tolerances for that block are
      // set. A block of one row gets the vector 1 directly.
      if (s == 0) {
        xu = 1.0;
        if (p == q) {
          rv6[p] = 1.0;
          isolated = true;
        } else {
          double norm = std::fabs(d[p]);
          ip = p + 1;
          for (int i = ip; i <= q; ++i) norm += std::fabs(d[i]) + std::fabs(e[i]);
          eps2 = 1.0e-3 * norm;
          eps3 = machep * norm;
          uk = q - p + 1;
          eps4 = uk * eps3;
          uk = eps4 / std::sqrt(uk);
          s = p;
          group = 0;
        }
      } else if (std::fabs(x1 - x0) >= eps2) group = 0;
      else {
        ++group;
        // Equal eigenvalues would give the same factors and hence nearly the same vector, so this
        // one is moved eps3 past its predecessor. x0 later takes the moved value, which keeps a
        // longer run of equal values apart.
        if (order * (x1 - x0) <= 0.0) x1 = x0 + order * eps3;
      }
      if (!isolated) {
        int refined = 0;
        // Elimination with interchanges; the start vector is uk throughout.
        v = 0.0;
        // Factors the block minus x1: rv1, rv2 and rv3 receive the diagonal and the two
        // superdiagonals of the upper factor, rv4 the multipliers. The rows swap when the
        // off-diagonal is at least as large as the pivot; the second superdiagonal is filled only
        // by such a swap.
        for (int i = p; i <= q; ++i) {
          rv6[i] = uk;
          if (i != p) {
            if (std::fabs(e[i]) >= std::fabs(u)) {
              xu = u / e[i];
              rv4[i] = xu;
              rv1[i - 1] = e[i];
              rv2[i - 1] = d[i] - x1;
              rv3[i - 1] = i != q ? e[i + 1] : 0.0;
              u = v - xu * rv2[i - 1];
              v = -xu * rv3[i - 1];
              continue;
            }
            xu = e[i] / u;
            rv4[i] = xu;
            rv1[i - 1] = u;
            rv2[i - 1] = v;
            rv3[i - 1] = 0.0;
          }
          u = d[i] - x1 - xu * v;
          if (i != q) v = e[i + 1];
        }
        // Only the last pivot needs this: an earlier zero pivot triggers the swap above and is
        // replaced by the off-diagonal.
        if (u == 0.0) u = eps3;
        rv1[q] = u;
        rv2[q] = 0.0;
        rv3[q] = 0.0;
        for (;;) {
          // Each solve is a pass over the whole matrix: asked before every one.
          if (going && !going()) return stoppedcode;
          // Back substitution, with u and v carrying the two entries just solved. Their old
          // contents do no harm at the start, because rv2[q], rv3[q] and rv3[q − 1] are 0.
          for (int i = q; i >= p; --i) {
            rv6[i] = (rv6[i] - u * rv2[i] - v * rv3[i]) / rv1[i];
            v = u;
            u = rv6[i];
          }
          // Orthogonalise against the earlier vectors of the group.
          int j = r;
          // Walks back through w over the vectors of this block, skipping those of other blocks
          // that the merge placed in between, and subtracts each projection in turn. This needs
          // the earlier columns of z to be finished, hence the ascending r.
          for (int jj = 1; jj <= group; ++jj) {
            do --j;
            while (ind[j] != tag);
            double dot = 0.0;
            for (int i = p; i <= q; ++i) dot += rv6[i] * zat(i, j);
            for (int i = p; i <= q; ++i) rv6[i] -= dot * zat(i, j);
          }
          double norm = 0.0;
          for (int i = p; i <= q; ++i) norm += std::fabs(rv6[i]);
          // Growth past 1 shows x1 is close to an eigenvalue, yet on a long matrix the vector can
          // still hold other eigenvectors at the size of the growth test's tolerance, which grows
          // with the order: two more solves with the same factors wash them out.
          if (norm >= 1.0 || refined > 0) {
            // Reached on the third accepted solve: the one that first shows growth and
            // kRefinements more. hypot sums the squares without overflow, and xu then scales the
            // vector to unit length.
            if (refined == kRefinements) {
              double ss = 0.0;
              for (int i = p; i <= q; ++i) ss = std::hypot(ss, rv6[i]);
              xu = 1.0 / ss;
              break;
            }
            ++refined;
          } else if (its == 5) {
            // No growth after five solves: the eigenvalue's number goes into the code, where a
            // later failure replaces it, and xu = 0 turns the column into zeros. The remaining
            // vectors are still computed.
            ierr = -r;
            xu = 0.0;
            break;
          }
          // A vector that vanished is restarted from a single entry, at a different row each time;
          // otherwise it is scaled back to size eps4, so that the growth test measures one solve.
          if (norm == 0.0) {
            rv6[s] = eps4;
            ++s;
            if (s > q) s = p;
          } else {
            xu = eps4 / norm;
            for (int i = p; i <= q; ++i) rv6[i] *= xu;
          }
          // Applies the stored elimination to the new right-hand side. The first solve skips this,
          // its start vector being taken as already eliminated. Equality with e[i] identifies a
          // swapped row exactly, since an unswapped pivot is strictly larger in magnitude than
          // e[i].
          for (int i = ip; i <= q; ++i) {
            u = rv6[i];
            if (rv1[i - 1] == e[i]) {
              u = rv6[i - 1];
              rv6[i - 1] = rv6[i];
            }
            rv6[i] = u - rv4[i] * rv6[i - 1];
          }
          ++its;
        }
      }
      // Outside its block an eigenvector is zero, so the whole column is cleared before the
      // block's rows are written.
      for (int i = 1; i <= n; ++i) zat(i, r) = 0.0;
      for (int i = p; i <= q; ++i) zat(i, r) = rv6[i] * xu;
      x0 = x1;
    }
  } while (q < n);
  return ierr;
}

bool dpsstapers(int n, int K, TarrayD& lambda, double NW, TarrayD& tapers, TarrayD& tapsum,
                const std::function<bool()>& going)
{
  // Negative counts become 0 before the unsigned multiplication, which would otherwise wrap to a
  // huge size.
  const std::size_t cells = static_cast<std::size_t>(K < 0 ? 0 : K) * static_cast<std::size_t>(n < 0 ? 0 : n);
  if (n < 1 || K < 1 || tapers.size() < cells || tapsum.size() < static_cast<std::size_t>(K) ||
      highindex(lambda) < K)
    return false;
  const double w = NW / n;
  const double c = std::cos(2.0 * std::numbers::pi * w);
  TarrayD d = newvector(n), e = newvector(n), e2 = newvector(n);
  // Tridiagonal matrix that shares its eigenvectors with the prolate concentration problem. It is
  // entered with the sign reversed, so the best concentrated tapers belong to the smallest
  // eigenvalues, the ones tridiagbisect delivers first. For n = 4, t runs 1.5, 0.5, −0.5, −1.5 and
  // e is 0, −1.5, −2, −1.5.
  for (int i = 1; i <= n; ++i) {
    const double j = i - 1;
    const double t = (n - 1) / 2.0 - j;
    d[i] = -c * t * t;
    e[i] = -j * (n - j) / 2.0;
    e2[i] = e[i] * e[i];
  }
  TarrayD eig = newvector(K);
  TarrayI ind = newivector(K);
  double lb = 0.0, ub = 0.0;
  // A matrix of order n has just n eigenvalues. For a larger K both solvers are skipped, the
  // tapers stay zero and the call ends with the message and false.
  bool ok = K <= n;
  std::fill(tapers.begin(), tapers.begin() + static_cast<std::ptrdiff_t>(K) * n, 0.0);
  int code = ok ? tridiagbisect(n, 1e-13, d, e, e2, lb, ub, 1, K, eig, ind, going) : 0;
  ok = ok && code == 0;
  if (ok) {
    code = tridiaginverse(n, d, e, e2, K, eig, ind, tapers, going);
    ok = code == 0;
  }
  // A stop leaves before lambda and tapsum are filled.
  if (code == stoppedcode) return false;

  // Concentration values: the larger of two asymptotic formulas.
  const double C = std::numbers::pi * NW;
  double factorial = 1.0;
  for (int k = 1; k <= K; ++k) {
    // Running value of (k − 1)!. The first formula suits low k and can fall far below zero later:
    // for NW = 4 it is about 1 − 3e-10 at k = 1 but about −5.3 at k = 8, where the second formula
    // takes over.
    if (k > 1) factorial *= (k - 1);
    const double first = 1.0 - 4.0 * std::sqrt(std::numbers::pi * C) * std::exp(-2.0 * C) *
                                   std::pow(8.0 * C, k - 1) / factorial;
    const double second =
        1.0 / (1.0 + std::exp(-2.0 * std::numbers::pi * std::numbers::pi * (NW - (k - 1) / 2.0 - 0.25) /
                              (std::log(8.0 * n * std::sin(2.0 * std::numbers::pi * w)) + 0.5772156649)));
    lambda[k] = std::max(first, second);
  }

  for (int k = 0; k < K; ++k) {
    double* v = tapers.data() + static_cast<std::ptrdiff_t>(k) * n;
    double sum = 0.0, ss = 0.0;
    for (int i = 0; i < n; ++i) {
      sum += v[i];
      ss += v[i] * v[i];
    }
    tapsum[k] = sum;
    // A taper the solver left at zero stays zero: dividing would carry 0/0 into every spectrum.
    if (ss <= 0.0) {
      ok = false;
      continue;
    }
    // Scales the mean square to 1. A unit eigenvector of length 4 has s = √(1/4) = 0.5, so its
    // entries double and their squares sum to 4. The sum is divided by the same factor, as
    // harmonicftest needs tapsum to match the stored taper.
    const double s = std::sqrt(ss / n);
    for (int i = 0; i < n; ++i) v[i] /= s;
    tapsum[k] = sum / s;
  }
  if (!ok) librarymessage("Error in dpsstapers: a taper did not converge");
  return ok;
}

bool adaptiveweights(const TarrayD& eigenspectra, TarrayD& weights, const TarrayD& lambda, int K,
                     int nf, TarrayD& spectrum, TarrayD& dof, double variance, const std::function<bool()>& going)
{
  std::vector<double> s(K), dk(K);
  // Weight of each taper for the trial spectrum x, in units of the variance. The term 1 − lk
  // stands for leakage from outside the band: it pulls the weight down where x is small and lk is
  // clearly below 1.
  auto weigh = [&](double x) {
    for (int k = 0; k < K; ++k) {
      const double lk = lambda[k + 1];
      dk[k] = std::sqrt(lk) * x / (lk * x + (1.0 - lk));
    }
  };
  for (int i = 0; i < nf; ++i) {
    // Asked once per 65536 frequencies, first at i = 65535, so short spectra never call it.
    if (going && i % 65536 == 65535 && !going()) return false;
    // A frequency (or a whole series) with no power has nothing to weigh: 0 rather than 0/0.
    if (!(variance > 0.0)) {
      spectrum[i] = 0.0;
      dof[i] = 2.0;
      for (int k = 0; k < K; ++k) weights[static_cast<std::size_t>(k) * nf + i] = 0.0;
      continue;
    }
    for (int k = 0; k < K; ++k) s[k] = eigenspectra[static_cast<std::size_t>(k) * nf + i] / variance;
    // Starts from the mean of the first two eigenspectra, or the only one. Weights and estimate
    // then refine each other for at most 20 rounds, until the relative change is under 3e-4.
    double x = K > 1 ? (s[0] + s[1]) / 2.0 : s[0];
    for (int it = 0; it < 20 && x > 0.0; ++it) {
      weigh(x);
      double num = 0.0, den = 0.0;
      for (int k = 0; k < K; ++k) {
        num += dk[k] * dk[k] * s[k];
        den += dk[k] * dk[k];
      }
      const double y = num / den;
      if (std::fabs(y - x) / x < 3e-4) break;
      x = y;
    }
    if (!(x > 0.0)) {
      spectrum[i] = 0.0;
      dof[i] = 2.0;
      for (int k = 0; k < K; ++k) weights[static_cast<std::size_t>(k) * nf + i] = 0.0;
      continue;
    }
    spectrum[i] = x * variance;
    // Needed when the loop used up its rounds: dk then still belongs to the estimate before the
    // last update.
    weigh(x);
    double sum = 0.0;
    for (int k = 0; k < K; ++k) {
      weights[static_cast<std::size_t>(k) * nf + i] = dk[k];
      sum += dk[k] * dk[k];
    }
    // Degrees of freedom relative to the first taper's weight: equal weights give 2K, for instance
    // 14 for seven tapers, and smaller weights of the later tapers lower it.
    dof[i] = 2.0 * sum / (dk[0] * dk[0]);
  }
  return true;
}

void harmonicftest(const TarrayD& re, const TarrayD& im, int nf, int K, TarrayD& F,
                   const TarrayD& tapsum)
{
  double H = 0.0;
  // Least-squares fit of one complex line amplitude: a line at this frequency makes each transform
  // proportional to its taper's sum. Dividing by H, the sum of squared taper sums, gives the
  // amplitude (mr, mi).
  for (int k = 0; k < K; ++k) H += tapsum[k] * tapsum[k];
  for (int i = 0; i < nf; ++i) {
    double mr = 0.0, mi = 0.0;
    for (int k = 0; k < K; ++k) {
      mr += tapsum[k] * re[static_cast<std::size_t>(k) * nf + i];
      mi += tapsum[k] * im[static_cast<std::size_t>(k) * nf + i];
    }
    if (H > 0.0) {
      mr /= H;
      mi /= H;
    }
    // Power that the fitted line does not explain, compared with the line's own power in the ratio
    // below. With K = 1 the factor K − 1 makes the numerator, and so F, zero.
    double R = 0.0;
    for (int k = 0; k < K; ++k) {
      const double dr = re[static_cast<std::size_t>(k) * nf + i] - mr * tapsum[k];
      const double di = im[static_cast<std::size_t>(k) * nf + i] - mi * tapsum[k];
      R += dr * dr + di * di;
    }
    const double num = (K - 1) * (mr * mr + mi * mi) * H;
    // No power at all at this frequency (a zero series): no line, rather than 0/0.
    F[i] = num == 0.0 ? 0.0 : num / R;
  }
}

void hires(const TarrayD& eigenspectra, const TarrayD& lambda, int K, int nf, TarrayD& result)
{
  bool reported = false;
  for (int i = 0; i < nf; ++i) {
    double v = 0.0;
    // Mean of the eigenspectra, each divided by its concentration; the root taken below turns
    // power into amplitude. lambda is 1-based while the tables are 0-based, hence k + 1.
    for (int k = 0; k < K; ++k)
      v += eigenspectra[static_cast<std::size_t>(k) * nf + i] / (lambda[k + 1] * K);
    if (v > 0.0) v = std::sqrt(v);
    else if (!reported) {
      // One message for the call: a zero series would otherwise raise one per frequency.
      librarymessage("sqrt problem in hires");
      reported = true;
    }
    result[i] = v;
  }
}

void multitaperspectrum(const double* data, int n, int kind, int K, int normcode, double dt,
                        TarrayD& spec, TarrayD& dof, TarrayD& F, const TarrayD& lambda,
                        const TarrayD& tapers, const TarrayD& tapsum, int N, const std::function<bool()>& going)
{
  // The padded length must be a power of two that holds the series, and the arrays must hold
  // what the counts say; anything else would transform or write out of bounds.
  if (n < 1 || K < 1 || N < 2 || N < n || (N & (N - 1)) != 0) return;
  const int nf = N / 2 + 1;
  if (highindex(spec) < nf || highindex(dof) < nf || highindex(F) < nf || highindex(lambda) < K ||
      tapers.size() < static_cast<std::size_t>(K) * n || tapsum.size() < static_cast<std::size_t>(K))
    return;
  double a;
  switch (normcode) {
  case 1: a = n; break;
  case 2: a = 1.0 / dt; break;
  case 3: a = std::sqrt(static_cast<double>(n)); break;
  default: a = 1.0; break;
  }
  // The factor applies to squared transforms only; re and im stay unscaled, which does not matter
  // to F because it is a ratio of two powers.
  const double scale = 1.0 / (a * a);
  // The series near unit size (a power of two, exact): the squared transforms neither vanish nor
  // overflow; the weights and F are free of it, the spectrum goes back to the data's units.
  double big = 0.0;
  for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(data[j]));
  const double unit = binaryscale(big);
  const std::size_t cells = static_cast<std::size_t>(K) * nf;
  // Hundreds of megabytes for a series of millions: made between stop checks.
  TarrayD eig, re, im;
  if (!assignzeros(eig, cells, going) || !assignzeros(re, cells, going) || !assignzeros(im, cells, going)) return;
  TarrayD b(static_cast<std::size_t>(n), 0.0), A(static_cast<std::size_t>(N) + 1, 0.0);
  for (int k = 0; k < K; ++k) {
    if (going && !going()) return;
    const double* taper = tapers.data() + static_cast<std::ptrdiff_t>(k) * n;
    for (int j = 0; j < n; ++j) b[j] = data[j] * unit * taper[j];
    fftpadded(b.data(), n, N, A.data());
    const std::size_t row = static_cast<std::size_t>(k) * nf;
    // fftpadded packs its result: A[0] is frequency zero, A[1] the highest frequency, and the
    // pairs from A[2] on are the real and imaginary parts between. For N = 8, nf is 5: rows 1 to 3
    // come from A[2..7], row 0 from A[0] and row 4 from A[1]. The two end values are real, so im
    // is not written there.
    for (int i = 1; i <= nf - 2; ++i) {
      re[row + i] = A[2 * i];
      im[row + i] = A[2 * i + 1];
      eig[row + i] = (A[2 * i] * A[2 * i] + A[2 * i + 1] * A[2 * i + 1]) * scale;
    }
    re[row] = A[0];
    eig[row] = A[0] * A[0] * scale;
    re[row + nf - 1] = A[1];
    eig[row + nf - 1] = A[1] * A[1] * scale;
  }
  // Results are collected in local 0-based arrays and copied to the caller's 1-based ones at the
  // end, so a stop during the weighting leaves spec, dof and F as they were.
  TarrayD result(static_cast<std::size_t>(nf), 0.0), fvalues(static_cast<std::size_t>(nf), 0.0);
  if (kind == 1) {
    hires(eig, lambda, K, nf, result);
    harmonicftest(re, im, nf, K, fvalues, tapsum);
    for (int i = 0; i < nf; ++i) {
      // This estimate is an amplitude, so the unit is taken out once; the power spectrum of kind 2
      // carries it squared, hence the exponent 2 there.
      spec[i + 1] = unscaled(result[i], unit);
      dof[i + 1] = K - 1;
      F[i + 1] = fvalues[i];
    }
  } else if (kind == 2) {
    double variance = 0.0;
    // Sum of squares about zero: the mean is not removed here, so an offset in the data counts as
    // power.
    for (int j = 0; j < n; ++j) variance += (data[j] * unit) * (data[j] * unit);
    switch (normcode) {
    case 0: variance /= n; break;
    case 1: variance /= static_cast<double>(n) * n; break;
    case 2: variance *= dt * dt; break;
    case 3: variance /= n; break;
    default: break;
    }
    TarrayD weights(cells, 0.0), dofs(static_cast<std::size_t>(nf), 0.0);
    if (!adaptiveweights(eig, weights, lambda, K, nf, result, dofs, variance, going)) return;
    harmonicftest(re, im, nf, K, fvalues, tapsum);
    for (int i = 0; i < nf; ++i) {
      spec[i + 1] = unscaled(result[i], unit, 2);
      dof[i + 1] = dofs[i];
      F[i + 1] = fvalues[i];
    }
  }
}
