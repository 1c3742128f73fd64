// FAST-LTS (Rousseeuw and Van Driessen) for one regressor: elemental starts, concentration steps,
// the ten best solutions, partitioning of large data into groups and their merged set, and the
// exact univariate LTS that re-centres the intercept. Returns the raw LTS coefficients.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analyses/regression/linmod.h"
#include "numerics/hooks.h"
#include "numerics/random.h"

namespace linmod {

namespace {

constexpr int kMaxRows = 50000;
constexpr int kGroupSize = 300;
constexpr int kMaxGroups = 5;
constexpr int kMaxMerged = 1500;
constexpr int kTrials = 500;
constexpr int kBest = 10;
constexpr double kEmptyObjective = 1e26;
constexpr double kEmptyMark = 1000000.0;
constexpr double kPivot = 1e-8;
constexpr double kSpread = 16 * std::numeric_limits<double>::epsilon(); // of the largest value

// The generator of the random starts: the platform's, or the private one of this thread's
// PrivateLtsStream.
thread_local std::mt19937* privatestream = nullptr;

double uniform()
{
  return privatestream ? static_cast<double>((*privatestream)()) * (1.0 / 4294967296.0) : platformRandom();
}

int randomcase(int m) { return static_cast<int>(uniform() * m) + 1; }

// k-th smallest of a[1..n] by Hoare's FIND; the index vector follows the values.
void findq(std::vector<double>& a, std::vector<int>& index, int n, int k)
{
  int l = 1, r = n;
  while (l < r) {
    const double pivot = a[k];
    int i = l, j = r;
    do {
      while (a[i] < pivot) ++i;
      while (pivot < a[j]) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        std::swap(index[i], index[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j < k) l = i;
    if (k < i) r = j;
  }
}

double amdan(std::vector<double> a, int n)
{
  std::vector<int> index(static_cast<std::size_t>(n) + 1);
  const int half = n / 2;
  findq(a, index, n, half + 1);
  const double upper = a[half + 1];
  if (n % 2 == 1) return upper;
  findq(a, index, n, half);
  return (a[half] + upper) / 2;
}

// Ascending order of a[1..n]; any sort gives the same sequence of values.
template <class T>
void shellsort(T* a, int n)
{
  std::sort(a + 1, a + n + 1);
}

double ncomb(int n, int k)
{
  double product = 1;
  for (int j = 1; j <= k; ++j) product *= static_cast<double>(n - j + 1) / (k - j + 1);
  return std::trunc(product + 0.5);
}

// The next subset of p indices out of n in lexicographic order.
void genpn(int n, int p, std::array<int, 3>& idx)
{
  ++idx[p];
  int pos = p;
  while (pos > 1 && idx[pos] > n - p + pos) {
    --pos;
    ++idx[pos];
    for (int j = pos + 1; j <= p; ++j) idx[j] = idx[j - 1] + 1;
  }
}

struct Coef {
  double b1 = kEmptyMark, b2 = 0; // slope, intercept (standardised)
  bool empty() const { return b1 == kEmptyMark; }
  bool operator==(const Coef& o) const { return b1 == o.b1 && b2 == o.b2; }
};

struct BestList {
  std::array<double, kBest + 1> obj;
  std::array<Coef, kBest + 1> coef;
  BestList() { obj.fill(kEmptyObjective); }
  void offer(double o, const Coef& b)
  {
    int rank = 1;
    while (rank <= kBest && obj[rank] < o) ++rank;
    if (rank > kBest) return;
    if (obj[rank] == o) {
      bool differs = false;
      for (int j = rank; j <= kBest && !differs; ++j)
        if (obj[j] == o && !(coef[j] == b)) differs = true;
      if (!differs) return;
    }
    for (int j = kBest; j > rank; --j) {
      obj[j] = obj[j - 1];
      coef[j] = coef[j - 1];
    }
    obj[rank] = o;
    coef[rank] = b;
  }
};

class FastLts {
public:
  FastLts(const TarrayD& x, const TarrayD& y, int n, bool zero) : n(n), p(zero ? 1 : 2), zero(zero), x(x), y(y) {}

  // Standardises; false when a column has no spread.
  bool statis()
  {
    return standardise(x, mx, sx) && standardise(y, my, sy);
  }

  void run(double& slope, double& interc)
  {
    h = (n + p + 1) / 2;
    q = static_cast<double>(h) / n;
    BestList overall;
    if (n < 2 * kGroupSize) {
      partitioned = false;
      std::vector<int> rows(static_cast<std::size_t>(n) + 1);
      for (int i = 1; i <= n; ++i) rows[i] = i;
      const int limit = p == 1 ? 500 : 50;
      const bool all = n <= limit;
      const int trials = all ? static_cast<int>(ncomb(n, p)) : kTrials;
      firststage(rows, n, h, trials, all, overall);
    } else {
      partitioned = true;
      const int ngroups = std::min(kMaxGroups, n / kGroupSize);
      std::vector<int> sizes = groupsizes(ngroups);
      std::vector<int> cases, groups;
      rdraw(sizes, cases, groups);
      std::vector<BestList> lists(static_cast<std::size_t>(ngroups) + 1);
      const int cover = static_cast<int>(sizes[1] * q);
      stage = 1;
      for (int g = 1; g <= ngroups; ++g) {
        std::vector<int> rows(1, 0);
        for (std::size_t i = 1; i < cases.size(); ++i)
          if (groups[i] == g) rows.push_back(cases[i]);
        firststage(rows, static_cast<int>(rows.size()) - 1, cover, kTrials / ngroups, false, lists[g]);
      }
      stage = 2;
      const int msize = static_cast<int>(cases.size()) - 1;
      load(cases, msize);
      const int mcover = static_cast<int>(msize * q);
      for (int g = 1; g <= ngroups; ++g)
        for (int rank = 1; rank <= kBest && !lists[g].coef[rank].empty(); ++rank) {
          Coef b = lists[g].coef[rank];
          double o = 0;
          concentrate(b, mcover, 2, o, nullptr);
          overall.offer(o, b);
        }
    }
    // Final stage on all rows.
    stage = 3;
    std::vector<int> rows(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) rows[i] = i;
    load(rows, n);
    bestobj = kEmptyObjective;
    best = overall.coef[1];
    const int starts = n > 5000 ? 1 : kBest;
    firstoffinal = true;
    for (int rank = 1; rank <= starts && !overall.coef[rank].empty(); ++rank) {
      Coef b = overall.coef[rank];
      double o = 0;
      concentrate(b, h, 100, o, &bestobj);
      firstoffinal = false;
    }
    // Back to the scale of the data.
    slope = best.b1 * sy / sx;
    interc = zero ? 0 : best.b2 * sy - slope * mx + my;
  }

private:
  int n, p;
  bool zero;
  TarrayD x, y;
  double mx = 0, sx = 1, my = 0, sy = 1;
  int h = 0;
  double q = 0;
  bool partitioned = false;
  int stage = 1;
  bool firstoffinal = false;
  double bestobj = kEmptyObjective;
  Coef best;
  // The rows of the current stage, copied out.
  std::vector<double> cx, cy;
  int nn = 0;
  // Work space.
  std::vector<double> resid, absr, sorted;
  std::vector<int> index, hsub;

  bool standardise(TarrayD& v, double& m, double& s)
  {
    std::vector<double> a(v.begin(), v.begin() + n + 1), dev(static_cast<std::size_t>(n) + 1);
    m = zero ? 0 : amdan(a, n);
    for (int i = 1; i <= n; ++i) dev[i] = std::abs(v[i] - m);
    s = 1.4826 * amdan(dev, n);
    // No spread is a spread at the rounding of the values themselves, not one below a fixed
    // size, which the data of a small scale lie under wholly and data far from zero may reach.
    double big = 0;
    for (int i = 1; i <= n; ++i) big = std::max(big, std::abs(v[i]));
    const double none = kSpread * big;
    if (!(std::abs(s) > none)) {
      double sum = 0;
      for (int i = 1; i <= n; ++i) sum += dev[i];
      s = 1.2533 * sum / n;
      if (!(std::abs(s) > none)) return false;
    }
    for (int i = 1; i <= n; ++i) v[i] = (v[i] - m) / s;
    return true;
  }

  std::vector<int> groupsizes(int k) const
  {
    std::vector<int> s(static_cast<std::size_t>(k) + 1, 0);
    if (k == kMaxGroups && n >= kMaxMerged) {
      for (int g = 1; g <= k; ++g) s[g] = kGroupSize;
      return s;
    }
    const int d = n / k, r = n % k;
    for (int g = 1; g <= k; ++g) s[g] = d;
    // The remainder goes to the second group first, then to the third, then to the fourth.
    const int order[] = {2, 3, 4};
    for (int j = 0; j < r; ++j) s[order[j]] += 1;
    return s;
  }

  // The merged set: cases drawn without replacement, kept in ascending order with their groups.
  void rdraw(const std::vector<int>& sizes, std::vector<int>& cases, std::vector<int>& groups)
  {
    cases.assign(1, 0);
    groups.assign(1, 0);
    int k = 0;
    for (std::size_t g = 1; g < sizes.size(); ++g)
      for (int j = 1; j <= sizes[g]; ++j, ++k) {
        int candidate = static_cast<int>(uniform() * (n - k)) + 1;
        std::size_t pos = 1;
        while (pos < cases.size() && cases[pos] <= candidate) {
          ++candidate;
          ++pos;
        }
        cases.insert(cases.begin() + static_cast<std::ptrdiff_t>(pos), candidate);
        groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<int>(g));
      }
  }

  void load(const std::vector<int>& rows, int count)
  {
    nn = count;
    cx.assign(static_cast<std::size_t>(nn) + 1, 0);
    cy.assign(static_cast<std::size_t>(nn) + 1, 0);
    for (int i = 1; i <= nn; ++i) {
      cx[i] = x[rows[i]];
      cy[i] = y[rows[i]];
    }
    resid.assign(static_cast<std::size_t>(nn) + 1, 0);
    absr.assign(static_cast<std::size_t>(nn) + 1, 0);
    sorted.assign(static_cast<std::size_t>(nn) + 1, 0);
    index.assign(static_cast<std::size_t>(nn) + 1, 0);
  }

  // The exact fit through the chosen rows; false when singular.
  bool elemental(const std::array<int, 3>& idx, Coef& b) const
  {
    if (p == 1) {
      const double xv = cx[idx[1]];
      b.b1 = xv == 0 ? 0 : cy[idx[1]] / xv;
      b.b2 = 0;
      return true;
    }
    // x b1 + b2 = y for two rows, Gaussian elimination with partial pivoting.
    double m[3][4] = {{0, 0, 0, 0}, {0, cx[idx[1]], 1, cy[idx[1]]}, {0, cx[idx[2]], 1, cy[idx[2]]}};
    int piv = std::abs(m[2][1]) > std::abs(m[1][1]) ? 2 : 1;
    if (piv == 2)
      for (int c = 1; c <= 3; ++c) std::swap(m[1][c], m[2][c]);
    if (std::abs(m[1][1]) <= kPivot) return false;
    const double f = m[2][1] / m[1][1];
    for (int c = 1; c <= 3; ++c) m[2][c] -= f * m[1][c];
    if (std::abs(m[2][2]) <= kPivot) return false;
    b.b2 = m[2][3] / m[2][2];
    b.b1 = (m[1][3] - m[1][2] * b.b2) / m[1][1];
    return true;
  }

  bool exactcentring() const { return !partitioned || stage == 1; }

  // Residuals of b on the current rows, the intercept re-centred; the c rows of smallest
  // absolute residual into hsub (ascending) and the objective.
  double evaluate(Coef& b, int c)
  {
    for (int i = 1; i <= nn; ++i) resid[i] = cy[i] - b.b1 * cx[i] - (p == 2 ? b.b2 : 0);
    if (p == 2) {
      for (int i = 1; i <= nn; ++i) sorted[i] = resid[i];
      shellsort(sorted.data(), nn);
      const double mu = centre(c);
      b.b2 += mu;
      for (int i = 1; i <= nn; ++i) resid[i] -= mu;
    }
    for (int i = 1; i <= nn; ++i) {
      absr[i] = std::abs(resid[i]);
      index[i] = i;
    }
    findq(absr, index, nn, c);
    double obj = 0;
    hsub.assign(index.begin(), index.begin() + c + 1);
    for (int i = 1; i <= c; ++i) obj += resid[hsub[i]] * resid[hsub[i]];
    shellsort(hsub.data(), c);
    return obj;
  }

  double centre(int c)
  {
    double mu = 0;
    int pos = 0;
    if (exactcentring() || nn - c <= 200) {
      mcduni(sorted.data(), nn, c, mu, pos);
      return mu;
    }
    // The block of residuals nearest zero, then a window of starts around it.
    int j0 = 1;
    double bestspan = kEmptyObjective;
    for (int j = 1; j <= nn - c + 1; ++j) {
      const double span = std::max(std::abs(sorted[j]), std::abs(sorted[j + c - 1]));
      if (span < bestspan) {
        bestspan = span;
        j0 = j;
      }
    }
    int L = 200, D = 100;
    bool left = false, right = false;
    if (j0 + L - D + c - 1 > nn || j0 - D < 1) {
      mcduni(sorted.data(), nn, c, mu, pos);
      return mu;
    }
    for (;;) {
      mcduni(sorted.data() + (j0 - D) - 1, c + L, c, mu, pos);
      if (pos == 1 && !left) {
        if (right) break;
        L = D;
        D = 2 * D;
        left = true;
        if (!(j0 - D >= 1)) break;
      } else if (pos == L + 1 && !right) {
        if (left) break;
        L = D;
        D = -D;
        right = true;
        if (!(j0 + L - D + c - 1 <= nn)) break;
      } else if (pos == 1 && left) {
        if (right) break;
        D += 100;
        if (!(j0 - D >= 1)) break;
      } else if (pos == L + 1 && right) {
        if (left) break;
        D -= 100;
        if (!(j0 + L - D + c - 1 <= nn)) break;
      } else {
        break;
      }
    }
    return mu;
  }

  // Least squares over the rows of hsub[1..c]; false when the system is singular.
  bool lsreg(int c, Coef& b) const
  {
    if (p == 1) {
      double sxx = 0, sxy = 0;
      for (int i = 1; i <= c; ++i) {
        const double xv = cx[hsub[i]], yv = cy[hsub[i]];
        sxx += xv * xv;
        sxy += xv * yv;
      }
      if (sxx == 0) return false;
      b.b1 = sxy / sxx;
      b.b2 = 0;
      return true;
    }
    // About the subset's means, not by the normal equations of raw sums, which keep little but
    // rounding when the subset lies far from the centre of all rows against its own spread.
    double mx = 0, my = 0;
    for (int i = 1; i <= c; ++i) {
      mx += cx[hsub[i]];
      my += cy[hsub[i]];
    }
    mx /= c;
    my /= c;
    double sxx = 0, sxy = 0, raw = 0;
    for (int i = 1; i <= c; ++i) {
      const double xv = cx[hsub[i]], dx = xv - mx;
      sxx += dx * dx;
      sxy += dx * (cy[hsub[i]] - my);
      raw += xv * xv;
    }
    // All regressor values of the subset equal: their spread vanishes against the values.
    if (!(sxx > 1e-12 * std::max(raw, std::abs(mx) * c))) return false;
    b.b1 = sxy / sxx;
    b.b2 = my - b.b1 * mx;
    return true;
  }

  // Evaluates a start, then runs up to `limit` concentration steps. In the final stage (best
  // given) each step that improves becomes the best; otherwise o and b are those of the last step.
  void concentrate(Coef& b, int c, int limit, double& o, double* bestof)
  {
    o = evaluate(b, c);
    double prev1 = 0, prev2 = 0;
    for (int step = 1; step <= limit; ++step) {
      Coef next = b;
      if (!lsreg(c, next)) return;
      const double obj = evaluate(next, c);
      b = next;
      o = obj;
      if (step >= 2 && obj == prev2) return;
      prev2 = prev1;
      prev1 = obj;
      if (bestof && (obj < *bestof || (firstoffinal && step == 1 && !partitioned))) {
        *bestof = obj;
        best = next;
      }
    }
  }

  void firststage(const std::vector<int>& rows, int count, int c, int trials, bool all, BestList& list)
  {
    load(rows, count);
    std::array<int, 3> idx{};
    for (int j = 1; j < p; ++j) idx[j] = j;
    idx[p] = p - 1;
    for (int trial = 1; trial <= trials; ++trial) {
      Coef b;
      bool ok = false;
      for (int redraw = 0; !ok; ++redraw) {
        if (all) {
          genpn(nn, p, idx);
        } else {
          idx[1] = randomcase(nn);
          if (p == 2)
            do
              idx[2] = randomcase(nn);
            while (idx[2] == idx[1]);
        }
        ok = elemental(idx, b);
        // Passed over when enumerating, when partitioned and in the first two trials; else
        // another subset is drawn (a bounded number of times).
        if (!ok && (all || partitioned || trial <= 2 || redraw > 10000)) break;
      }
      if (!ok) continue;
      double o = 0;
      concentrate(b, c, 2, o, nullptr);
      list.offer(o, b);
    }
  }
};

} // namespace

PrivateLtsStream::PrivateLtsStream(std::uint32_t seed) : generator(seed), outer(privatestream)
{
  privatestream = &generator;
}

PrivateLtsStream::~PrivateLtsStream() { privatestream = outer; }

void mcduni(const double* w, int N, int c, double& location, int& start)
{
  // w is 1-based.
  double qmin = 0, sprev = 0, qprev = 0;
  std::vector<int> tied;
  // The block sums slide along (exact for integer data, so tied blocks stay tied); the location
  // is summed afresh from the chosen block.
  double s = 0;
  for (int i = 1; i <= c; ++i) s += w[i];
  for (int j = 1; j <= N - c + 1; ++j) {
    if (j > 1) s += w[j + c - 1] - w[j - 1];
    double qj;
    if (j == 1) {
      double ss = 0;
      for (int i = 1; i <= c; ++i) ss += w[i] * w[i];
      qj = ss - s * s / c;
    } else {
      qj = qprev - w[j - 1] * w[j - 1] + w[j + c - 1] * w[j + c - 1] - s * s / c + sprev * sprev / c;
    }
    if (j == 1 || qj < qmin) {
      qmin = qj;
      tied.assign(1, j);
      start = j;
    } else if (qj == qmin) {
      tied.push_back(j);
    }
    qprev = qj;
    sprev = s;
  }
  const int mid = tied[static_cast<std::size_t>((tied.size() + 1) / 2 - 1)];
  double block = 0;
  for (int i = mid; i <= mid + c - 1; ++i) block += w[i];
  location = block / c;
}

bool fastlts(const TarrayD& xdata, const TarrayD& ydata, int n, double& slope, double& interc, bool zeroInter,
             bool quiet)
{
  if (n > kMaxRows) {
    if (!quiet) librarymessage("Robust regression takes at most 50000 rows");
    return true;
  }
  FastLts lts(xdata, ydata, n, zeroInter);
  if (n < 1 || !lts.statis()) return true;
  const int p = zeroInter ? 1 : 2;
  if (n <= 2 * p) {
    if (!quiet) librarymessage("The number of rows must be at least 5");
    return true;
  }
  lts.run(slope, interc);
  return false;
}

} // namespace linmod
