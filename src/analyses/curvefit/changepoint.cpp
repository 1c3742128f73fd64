/*
 * Samples segmentations of a standardised data block and averages those kept after the burn-in.
 * computechangepoint() holds the current state and, for a change of boundaries, builds a rival
 * list in prop, has update_model() draw its levels into mprop and compares the log likelihoods;
 * the rival replaces the state only if accept() agrees. A boundary list starts with 0 and ends
 * with M, and segment t covers the 0-based rows b[t] to b[t+1] - 1. The sampler needs data without
 * gaps: emptycolumn() finds the columns that interimpute() cannot fill.
 */
#include "analyses/curvefit/changepoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/binaryscale.h"
#include "numerics/random.h"

namespace changepoint {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A Metropolis-Hastings test; a ratio that is not a number (a segment of one position has no
// spread) rejects the proposal.
bool accept(double u, double logratio)
{
  if (std::isnan(logratio)) return false;
  return u < std::exp(logratio);
}

} // namespace

void interimpute(TarrayDD& a, int M, int N)
{
  for (int j = 1; j <= N; ++j) {
    int f = 0, l = 0;
    for (int i = 1; i <= M; ++i)
      if (!ismissing(a[at(i)][at(j)])) {
        if (f == 0) f = i;
        l = i;
      }
    // Without a known value there is nothing to copy or interpolate from, and the loops below
    // would use row 0.
    if (f == 0) continue;
    for (int i = 1; i < f; ++i) a[at(i)][at(j)] = a[at(f)][at(j)];
    for (int i = l + 1; i <= M; ++i) a[at(i)][at(j)] = a[at(l)][at(j)];
    for (int r = f + 1; r < l; ++r) {
      if (!ismissing(a[at(r)][at(j)])) continue;
      // The search for the end of the gap needs no bound, because row l is known and r stays below
      // it.
      int e = r;
      while (ismissing(a[at(e)][at(j)])) ++e;
      const double lo = a[at(r - 1)][at(j)], hi = a[at(e)][at(j)];
      // For 2, gap, gap, 8 in rows 1 to 4, r is 2 and e is 4, so the gaps become 2 + 6 * 1/3 = 4
      // and 2 + 6 * 2/3 = 6.
      for (int p = r; p < e; ++p) a[at(p)][at(j)] = lo + (hi - lo) * (p - r + 1) / (e - r + 1);
      r = e;
    }
  }
}

int emptycolumn(const TarrayDD& a, int M, int N)
{
  for (int j = 1; j <= N; ++j) {
    bool known = false;
    for (int i = 1; i <= M && !known; ++i) known = !ismissing(a[at(i)][at(j)]);
    if (!known) return j;
  }
  return 0;
}

double nanmean(const std::vector<double>& x, int nstart, int n)
{
  double sum = 0;
  int c = 0;
  for (int i = nstart; i < nstart + n; ++i)
    if (!ismissing(x[at(i)])) {
      sum += x[at(i)];
      ++c;
    }
  // Without a known value this is 0/0, not a number.
  return sum / c;
}

void Offset_nanstd(const std::vector<double>& x, int nstart, int n, double& mu, double& sigma)
{
  mu = nanmean(x, nstart, n);
  // The deviations times a power of two that brings the largest near 1, so that their squares
  // neither overflow nor vanish for values near the ends of the range.
  double big = 0;
  for (int i = nstart; i < nstart + n; ++i)
    if (!ismissing(x[at(i)])) big = std::max(big, std::fabs(x[at(i)] - mu));
  const double f = binaryscale(big);
  double s = 0, s2 = 0;
  int c = 0;
  for (int i = nstart; i < nstart + n; ++i)
    if (!ismissing(x[at(i)])) {
      const double dev = (x[at(i)] - mu) * f;
      // The deviations sum to zero but for the rounding error of the mean; the term s * s / c
      // takes that error out of the sum of squares.
      s += dev;
      s2 += dev * dev;
      ++c;
    }
  // A single value gives 0/0: not a number, which the acceptance tests reject.
  sigma = std::sqrt((s2 - s * s / c) / (c - 1)) / f;
}

int unique_uints(std::vector<int>& a, int np)
{
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(a.begin(), a.begin() + np);
  return static_cast<int>(std::unique(a.begin(), a.begin() + np) - a.begin());
}

// The normalising terms are left out. They cancel between states with the same scales s, so only a
// step that changes s has to add them itself.
double log_likelihood(const std::vector<double>& d, const std::vector<double>& m, const std::vector<double>& s,
                      int rows, int columns)
{
  double total = 0;
  for (int j = 0; j < columns; ++j) {
    const double* dj = d.data() + at(j) * at(rows);
    const double* mj = m.data() + at(j) * at(rows);
    double sum = 0;
    for (int i = 0; i < rows; ++i) {
      const double r = dj[i] - mj[i];
      sum += r * r;
    }
    total += sum / (s[at(j)] * s[at(j)]);
  }
  return -0.5 * total;
}

void update_model(const std::vector<int>& bnd, int np, int rows, int columns, const std::vector<double>& d,
                  std::vector<double>& m)
{
  for (int j = 0; j < columns; ++j) {
    const int base = j * rows;
    for (int t = 0; t <= np; ++t) {
      const int from = bnd[at(t)], length = bnd[at(t + 1)] - from;
      double mu = 0, sigma = 0;
      Offset_nanstd(d, base + from, length, mu, sigma);
      // In a segment of one position sigma is not a number, and neither is the level. This carries
      // through the log likelihood to accept(), which turns the proposal down.
      const double level = randomnormal() * sigma / std::sqrt(static_cast<double>(length)) + mu;
      std::fill(m.begin() + base + from, m.begin() + base + from + length, level);
    }
  }
}

double lqxz(const std::vector<double>& d, const std::vector<int>& partition, int pick, int rows, int columns,
            const std::vector<double>& range)
{
  double total = 0;
  bool any = false;
  for (int j = 0; j < columns; ++j) {
    const int base = j * rows;
    const int from = partition[at(pick)], length = partition[at(pick + 1)] - from;
    double mu = 0, sigma = 0;
    Offset_nanstd(d, base + from, length, mu, sigma);
    // Keeps the logarithm and the division below finite when the values of the segment are all
    // equal.
    sigma += 1e-15;
    const double z = (d[at(base + from)] - mu) / sigma;
    const double a = -std::log(sigma * std::sqrt(2 * std::numbers::pi)) - z * z / 2;
    const double r = range[at(j)];
    if (a != MISSING_VALUE && r != MISSING_VALUE) {
      total += a + r;
      any = true;
    }
  }
  return any ? total : MISSING_VALUE;
}

Result computechangepoint(const TarrayDD& a, int M, int N, int maxchpoints, int nsims,
                          const std::function<bool(int)>& progress)
{
  Result res;
  res.M = M;
  res.N = N;
  res.nsims = nsims;
  res.colmeans = newvector(N);
  res.colstd = newvector(N);
  res.histogram = newivector(M);
  res.meanmodel = newmatrix(N, M);
  res.avscale = newvector(N);
  res.history = TarrayD(1, 0.0);
  if (M < 1 || N < 1) return res;

  const std::size_t size = at(M) * at(N);
  std::vector<double>& d = res.d;
  d.assign(size, 0.0);
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < M; ++i) d[at(j * M + i)] = a[at(i + 1)][at(j + 1)];
  const int kmax = maxchpoints < 1 ? M - 1 : maxchpoints;

  std::vector<double> range(at(N));
  for (int j = 0; j < N; ++j) {
    double mu = 0, sigma = 0;
    Offset_nanstd(d, j * M, M, mu, sigma);
    res.colmeans[at(j + 1)] = mu;
    res.colstd[at(j + 1)] = sigma;
    const auto first = d.begin() + j * M, last = first + M;
    // A constant column has sigma 0 and is only centred, which avoids a division by zero.
    for (auto it = first; it != last; ++it) *it = sigma > 0 ? (*it - mu) / sigma : *it - mu;
    const auto [lo, hi] = std::minmax_element(first, last);
    range[at(j)] = std::log(*hi - *lo + 1e-15);
  }

  // The current state: boundaries b[0..k+1], its levels mcur and scales s, log likelihood L.
  std::vector<double> s(at(N), 1.0), snew(at(N), 1.0);
  std::vector<double> mcur(size, 0.0), mprop(size, 0.0);
  // The start needs four entries even for M = 1. Later a list of k + 2 entries grows by one while
  // a birth is being proposed.
  std::vector<int> b(at(M) + 3, 0), prop(at(M) + 3, 0);
  b[0] = 0;
  b[1] = static_cast<int>((M - 1) * platformRandom());
  b[2] = static_cast<int>((M - 1) * platformRandom());
  b[3] = M;
  // The draws may coincide with each other or with 0. For M = 10 and draws 0 and 6 the list 0, 0,
  // 6, 10 shrinks to 0, 6, 10, and taking off the two ends leaves k = 1.
  int k = unique_uints(b, 4) - 2;
  double scale = (M - 1) / 2.0;
  double L = log_likelihood(d, mcur, s, M, N);

  // The kept segment means go into per-variable difference arrays (a segment adds its mean at
  // its start and takes it off after its end), summed up at the end.
  std::vector<double> diff(at(N) * (at(M) + 1), 0.0);
  std::vector<double> scalesum(at(N), 0.0);
  double chpsum = 0;
  res.history.reserve(at(nsims / thinning + 10));

  // Expects a sorted prop without duplicates, from 0 to M; its segments then cover the block, so
  // mprop is overwritten in full.
  auto drawproposal = [&](int np) {
    update_model(prop, np, M, N, d, mprop);
    return log_likelihood(d, mprop, s, M, N);
  };
  auto take = [&](int np, double Lnew) {
    std::copy(prop.begin(), prop.begin() + np + 2, b.begin());
    k = np;
    L = Lnew;
    // The swap saves a copy; the old levels left in mprop are overwritten by the next proposal.
    mcur.swap(mprop);
  };

  // An iteration passes over the whole block a few times: asked every 1000 iterations, more often
  // for long sequences.
  const int every = static_cast<int>(std::clamp(300000.0 / (static_cast<double>(M) * N), 1.0, 1000.0));
  for (int t = 0; t < nsims; ++t) {
    if (t % every == 0 && progress && !progress(static_cast<int>(100.0 * t / nsims))) {
      // A cancelled run returns before the averages are formed, so its result must not be shown.
      res.cancelled = true;
      return res;
    }
    const double u1 = platformRandom();
    const double u2 = platformRandom();
    // One deviate picks the step: a move below 0.3, a scale change below 0.5, a birth below 0.75,
    // else a death. With k = 0 there is no boundary to move, and the move's share falls to the
    // scale change.
    if (u1 < 0.3 && k > 0) {
      std::copy(b.begin(), b.begin() + k + 2, prop.begin());
      const int i = static_cast<int>(k * platformRandom()) + 1;
      // Uniform over the places strictly between the neighbours: with neighbours 10 and 20 the
      // offset runs from 0 to 8 and cu from 11 to 19, so the list stays sorted.
      const int cu = static_cast<int>(platformRandom() * (b[at(i + 1)] - b[at(i - 1)] - 1)) + b[at(i - 1)] + 1;
      const int cg = static_cast<int>(randomnormal() * scale + b[at(i)]);
      // The normal candidate is used only if it lies nearer to the old place than the uniform one,
      // between the neighbours, and really moves. From 15 with neighbours 10 and 20, cg = 16 beats
      // cu = 18.
      const bool gaussian = std::abs(cg - b[at(i)]) < std::abs(cu - b[at(i)]) && cg > b[at(i - 1)] &&
                            cg < b[at(i + 1)] && cg != b[at(i)];
      const int moved = gaussian ? cg : cu;
      prop[at(i)] = moved;
      const double Lnew = drawproposal(k);
      if (accept(u2, Lnew - L)) {
        // The step width follows the last accepted move: a shift by 4 rows sets it to 11.6. It
        // must be set before take() overwrites b[i].
        scale = std::abs(moved - b[at(i)]) * 2.9;
        take(k, Lnew);
      }
    } else if (u1 < 0.5) {
      // The scale is judged on the levels of the current state, with the full normal likelihood:
      // its normalising term -M ln s_j changes by -M ln(s'_j / s_j).
      std::copy(s.begin(), s.end(), snew.begin());
      const int j = static_cast<int>(N * platformRandom());
      const double sj = platformRandom();
      // The log likelihood divides by the scale, so a zero draw is skipped.
      if (sj > 0) {
        snew[at(j)] = sj;
        const double Lnew = log_likelihood(d, mcur, snew, M, N);
        if (accept(u2, -M * std::log(sj / s[at(j)]) + Lnew - L)) {
          s.swap(snew);
          L = Lnew;
        }
      }
    } else if (u1 < 0.75) {
      if (k < kmax) {
        std::copy(b.begin(), b.begin() + k + 2, prop.begin());
        const int seg = static_cast<int>((k + 1) * platformRandom());
        // In a segment of one position p equals the next boundary; unique_uints() then drops it
        // and the count does not grow.
        const int p = static_cast<int>((b[at(seg + 1)] - b[at(seg)] - 1) * platformRandom()) + b[at(seg)] + 1;
        prop[at(k + 2)] = p;
        // The new boundary was appended behind M, so the list has to be sorted: 0, 4, 10 with p =
        // 6 becomes 0, 4, 6, 10 and knew is 2.
        const int knew = unique_uints(prop, k + 3) - 2;
        const double Lnew = drawproposal(knew);
        const double q = lqxz(d, prop, seg, M, N, range);
        if (accept(u2, -q + Lnew - L)) take(knew, Lnew);
      }
    } else if (k > 0) {
      std::copy(b.begin(), b.begin() + k + 2, prop.begin());
      const int i = static_cast<int>(k * platformRandom()) + 1;
      // Overwriting a boundary with its right neighbour makes a duplicate that unique_uints()
      // removes: 0, 3, 7, 10 with i = 1 becomes 0, 7, 7, 10 and then 0, 7, 10.
      prop[at(i)] = prop[at(i + 1)];
      const int knew = unique_uints(prop, k + 2) - 2;
      const double Lnew = drawproposal(knew);
      const double q = lqxz(d, b, i, M, N, range);
      if (accept(u2, q + Lnew - L)) take(knew, Lnew);
    }

    // The state counts in each iteration after the burn-in, also when the proposal was rejected; a
    // state that persists gains weight that way.
    if (t >= burnin) {
      for (int i = 1; i <= k; ++i) ++res.histogram[at(b[at(i)])];
      for (int j = 0; j < N; ++j) {
        double* dj = diff.data() + at(j) * (at(M) + 1);
        for (int seg = 0; seg <= k; ++seg) {
          const int from = b[at(seg)], to = b[at(seg + 1)];
          const double mu = nanmean(d, j * M + from, to - from);
          // With M = 5, a boundary at 2 and means 1 and 3, the entries 0, 2 and 5 change by 1, 2
          // and -3; the running sum gives 1, 1, 3, 3, 3. Entry M is why a variable has M + 1
          // entries.
          dj[from] += mu;
          dj[to] -= mu;
        }
        scalesum[at(j)] += s[at(j)];
      }
      ++res.nupdated;
      chpsum += k;
    }
    if (t % thinning == 0) {
      res.history.push_back(L);
      ++res.nhistory;
    }
  }

  // With nsims no larger than the burn-in nothing was kept, and the averages are not formed.
  if (res.nupdated > 0) {
    const double n = res.nupdated;
    for (int j = 0; j < N; ++j) {
      const double* dj = diff.data() + at(j) * (at(M) + 1);
      double level = 0;
      for (int i = 0; i < M; ++i) {
        level += dj[i];
        res.meanmodel[at(j + 1)][at(i + 1)] = level / n;
      }
      res.avscale[at(j + 1)] = scalesum[at(j)] / n;
    }
    res.avchp = chpsum / n;
  }
  return res;
}

} // namespace changepoint
