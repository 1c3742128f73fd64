#include "analyses/ordination/nmds.h"

#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "analyses/ordination/pco.h"
#include "numerics/bucketsort.h"
#include "numerics/descriptive.h"
#include "numerics/eigenleading.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/pairkernels.h"
#include "numerics/random.h"
#include "numerics/spsort.h"
#include "numerics/sysmemory.h"
#include "numerics/threadcontext.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace nmds {

namespace {

using bucketsort::Sorter;

// The pairs (j, k), 0 <= j < k < M, in pair order (j ascending, then k), numbered from 1. The
// sorts move them as items j << 16 | k, from which a distance is found without a table; k fits
// in 16 bits while the pairs can be counted in an int.
struct Pairs {
  explicit Pairs(int M) : start(static_cast<std::size_t>(std::max(M, 0)) + 1, 1)
  {
    for (std::size_t j = 1; j < start.size(); ++j) start[j] = start[j - 1] + (start.size() - 1 - j);
  }
  static std::uint32_t item(std::size_t j, std::size_t k) { return static_cast<std::uint32_t>(j << 16 | k); }
  // The number of the pair of `item`.
  std::size_t index(std::uint32_t item) const
  {
    const std::size_t j = item >> 16;
    return start.data()[j] + (item & 0xFFFFu) - j - 1;
  }
  std::vector<std::size_t> start; // [j]: the number of the pair (j, j + 1)
};

// The square [1..M][1..M] read as a Triangle is.
struct Square {
  const TarrayDD& d;
  double operator()(int i, int j) const { return d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; }
  const double* after(int i) const { return d[static_cast<std::size_t>(i)].data() + i + 1; }
};

// The dissimilarities carr(j + 1, k + 1) of the pairs, row j in place.
template <class D>
struct Dissimilarities {
  const D& carr;
  int M;
  double operator()(std::uint32_t item) const
  {
    return carr(static_cast<int>(item >> 16) + 1, static_cast<int>(item & 0xFFFFu) + 1);
  }
  static bool same(double a, double b) { return a == b; }
  std::size_t rows() const { return M > 1 ? static_cast<std::size_t>(M) - 1 : 0; }
  std::size_t rowlength() const { return 0; }
  const double* row(std::size_t j, double*, std::size_t& n, std::uint32_t& first) const
  {
    n = static_cast<std::size_t>(M) - j - 1;
    first = Pairs::item(j, j + 1);
    return carr.after(static_cast<int>(j) + 1);
  }
};

} // namespace

namespace {

template <class D>
Targets targets(const D& carr, int M, const std::function<bool()>& cancelled, bool pairs)
{
  auto stop = [&] { return cancelled && cancelled(); };
  Targets t;
  t.M = M;
  t.P = static_cast<int>(static_cast<long long>(M) * (M - 1) / 2);
  // With millions of pairs, first touching the memory takes seconds: the arrays grow in steps
  // between which `cancelled` is asked.
  const auto size = static_cast<std::size_t>(std::max(t.P, 0)) + 1;
  constexpr std::size_t steps = std::size_t(1) << 20;
  if (pairs) {
    for (auto* v : {&t.pj, &t.pk}) v->reserve(size);
    t.pj.push_back(0);
    t.pk.push_back(0);
    for (int j = 0; j < M; ++j) {
      if (j % 256 == 0 && stop()) return Targets();
      for (int k = j + 1; k < M; ++k) {
        t.pj.push_back(j);
        t.pk.push_back(k);
      }
    }
  }
  for (std::size_t filled = 0; filled < size; filled += steps) {
    if (stop()) return Targets();
    t.lo.resize(std::min(size, filled + steps));
    t.hi.resize(std::min(size, filled + steps));
  }
  if (t.P < 1) return t;
  const Dissimilarities<D> d{carr, M};
  double low = d(Pairs::item(0, 1)), high = low;
  for (int j = 0; j + 1 < M; ++j) {
    if (j % 256 == 0 && stop()) return Targets();
    for (int k = j + 1; k < M; ++k) {
      low = std::min(low, carr(j + 1, k + 1));
      high = std::max(high, carr(j + 1, k + 1));
    }
  }
  // Any ascending order gives the same intervals (tied values share theirs whatever their order).
  const auto n = static_cast<std::size_t>(t.P);
  Sorter sorter(n);
  if (sorter.sort(d, low, high, true, stop) == Sorter::Stopped) return Targets();
  const std::uint32_t* order = sorter.order();
  const Pairs pairsof(M);
  // Tied dissimilarities share the interval of the positions they fill.
  for (std::size_t a = 1, poll = 0; a <= n;) {
    if (a >= poll) {
      if (stop()) return Targets();
      poll = a + steps;
    }
    std::size_t b = a;
    const double v = d(order[a]);
    while (b < n && d(order[b + 1]) == v) ++b;
    for (std::size_t l = a; l <= b; ++l) {
      const std::size_t pair = pairsof.index(order[l]);
      t.lo[pair] = static_cast<int>(a);
      t.hi[pair] = static_cast<int>(b);
    }
    a = b + 1;
  }
  return t;
}

} // namespace

Targets prep(const TarrayDD& carr, int M, const std::function<bool()>& cancelled)
{
  return targets(Square{carr}, M, cancelled, true);
}

Triangle::Triangle(const TarrayDD& square) : M(highindex(square))
{
  v.reserve(static_cast<std::size_t>(M) * (static_cast<std::size_t>(M) + 1) / 2);
  for (int i = 1; i <= M; ++i) v.insert(v.end(), square[static_cast<std::size_t>(i)].begin() + i, square[static_cast<std::size_t>(i)].begin() + M + 1);
}

namespace {

template <class DS>
Config pcostartof(const DS& carr, int M, int D, const std::function<bool()>& cancelled, bool* failed)
{
  if (failed) *failed = false;
  // Distances whose squares would overflow or vanish are scaled first: the start's shape does
  // not depend on their scale.
  double top = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) top = std::max(top, std::fabs(carr(i, j)));
  const bool scaled = top > 1e150 || (top > 0 && top < 1e-150);
  auto element = [&](int i, int j) {
    const double d = scaled ? carr(i, j) / top : carr(i, j);
    return -0.5 * d * d;
  };
  TarrayDD A(static_cast<std::size_t>(M) + 1);
  if (M <= 1000) {
    // The reduction reads the lower triangle alone: only it is held, row i of i values, centred
    // as pco::transform centres the whole matrix (its sums, in its order).
    TarrayD r = newvector(M), k = newvector(M);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j) {
        const double a = element(i, j);
        r[i] += a;
        k[j] += a;
      }
    double g = 0;
    for (int i = 1; i <= M; ++i) {
      r[i] /= M;
      k[i] /= M;
      g += r[i];
    }
    g /= M;
    A[0] = newvector(0);
    for (int i = 1; i <= M; ++i) {
      A[static_cast<std::size_t>(i)] = newvector(i);
      for (int j = 1; j <= i; ++j) A[i][j] = element(i, j) - r[i] - k[j] + g;
    }
  } else {
    // Row by row, asking `cancelled` now and then: first touching the memory of thousands of
    // rows takes seconds.
    A[0] = newvector(M);
    for (int i = 1; i <= M; ++i) {
      if (i % 256 == 0 && cancelled && cancelled()) return {};
      A[static_cast<std::size_t>(i)] = newvector(M);
      for (int j = 1; j <= M; ++j) A[i][j] = element(i, j);
    }
    const std::function<bool()> going = cancelled ? std::function<bool()>([&] { return !cancelled(); }) : std::function<bool()>();
    if (!pco::transform(A, M, going)) return {};
    if (cancelled && cancelled()) return {};
  }
  TarrayD d;
  TarrayDD V;
  // The reduction of the whole matrix costs M^3 and cannot stop half-way; from a thousand rows
  // on, a Lanczos iteration gives the few axes faster and stops when asked to.
  bool decomposed = true;
  {
    // The decomposition's own message would come from whichever thread runs the start; its
    // failure is reported by the caller, once.
    MessageCollector quiet;
    if (M <= 1000) decomposed = eigenleading(A, M, std::min(D, M), d, V);
    else if (!eigentop(A, M, std::min(D, M), d, V, cancelled)) return {};
  }
  // Nothing is built from what a failed decomposition left.
  bool finite = decomposed;
  for (int k = 1; finite && k <= D && k <= M; ++k) {
    finite = k < static_cast<int>(d.size()) && std::isfinite(d[k]);
    for (int i = 1; finite && i <= M; ++i) finite = std::isfinite(V[i][k]);
  }
  if (!finite) {
    if (failed) *failed = true;
    return {};
  }
  Config rval(static_cast<std::size_t>(D), std::vector<double>(static_cast<std::size_t>(M), 0.0));
  for (int k = 0; k < D && k < M; ++k) {
    const double s = std::sqrt(std::max(d[k + 1], 0.0));
    for (int i = 0; i < M; ++i) rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = V[i + 1][k + 1] * s;
  }
  return rval;
}

} // namespace

Config pcostart(const TarrayDD& carr, int M, int D, const std::function<bool()>& cancelled, bool* failed)
{
  return pcostartof(Square{carr}, M, D, cancelled, failed);
}

Config randomstart(int M, int D)
{
  Config rval(static_cast<std::size_t>(D), std::vector<double>(static_cast<std::size_t>(M), 0.0));
  for (auto& dim : rval)
    for (double& x : dim) x = platformRandom();
  return rval;
}

namespace {

// Centres each dimension and scales the whole configuration to unit norm; false when the points
// coincide (then left unscaled).
bool renorm(Config& rval, int M)
{
  double norm = 0;
  for (auto& dim : rval) {
    double mean = 0;
    for (int i = 0; i < M; ++i) mean += dim[static_cast<std::size_t>(i)];
    mean /= M;
    for (int i = 0; i < M; ++i) {
      dim[static_cast<std::size_t>(i)] -= mean;
      norm += dim[static_cast<std::size_t>(i)] * dim[static_cast<std::size_t>(i)];
    }
  }
  norm = std::sqrt(norm);
  const bool ok = norm != 0;
  if (!ok) norm = 1;
  for (auto& dim : rval)
    for (double& x : dim) x /= norm;
  return ok;
}

} // namespace

namespace {

// The distances of a configuration x (D dimensions, M points) as a source for the sort, row j
// holding the pairs (j, j + 1 .. M - 1). It sorts by the squares, which cost no square root:
// distinct squares may have the same root, so neighbours whose squares lie within a few units in
// the last place have their roots compared.
template <int N>
struct Configuration {
  const double* const* x;
  int D, M;
  bool avx2;
  // N dimensions, known to the compiler (0: D of them).
  double operator()(std::uint32_t item) const
  {
    const std::size_t j = item >> 16, k = item & 0xFFFFu;
    double s = 0;
    for (int d = 0; d < (N ? N : D); ++d) {
      const double dx = x[d][j] - x[d][k];
      s += dx * dx;
    }
    return s;
  }
  double distance(std::uint32_t item) const { return std::sqrt((*this)(item)); }
  static bool same(double a, double b) { return a == b || (b - a <= b * 0x1p-48 && std::sqrt(a) == std::sqrt(b)); }
  std::size_t rows() const { return M > 1 ? static_cast<std::size_t>(M) - 1 : 0; }
  std::size_t rowlength() const { return static_cast<std::size_t>(std::max(M, 0)); }
  const double* row(std::size_t j, double* scratch, std::size_t& n, std::uint32_t& first) const
  {
    n = static_cast<std::size_t>(M) - j - 1;
    first = Pairs::item(j, j + 1);
    pairkernels::distances(x, D, M, static_cast<int>(j), false, avx2, scratch);
    return scratch;
  }
};

// The misfit of a ranking: the sum over the pairs u of (lower end of u's interval - position of
// u)^2, exact (the stress is its square root over that of the sum of the squared positions).
using Misfit = unsigned __int128;

// The misfit of a sort, summed as its positions are filled.
struct Misfits {
  const Pairs& pairs;
  const int* lo;
  Misfit& total;
  std::uint32_t tag(std::uint32_t item) const { return static_cast<std::uint32_t>(lo[pairs.index(item)]); }
  void reset() const { total = 0; }
  void operator()(std::size_t p, std::uint32_t, std::uint32_t target) const
  {
    const std::int64_t d = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(p);
    total += static_cast<std::uint64_t>(d * d);
  }
  void operator()(std::size_t p, std::uint32_t item) const { (*this)(p, item, tag(item)); }
};

// Ranks the distances of configuration c (D dimensions): sorter.order() holds its pairs by
// ascending distance, ties in SPSORT's order, and *misfit, where asked for, the misfit of that
// sort. False when `stop` said so.
template <int N, class Stop>
bool rankpairs(const Targets& t, const Pairs& pairs, Sorter& sorter, const double* const* c, int D, bool avx2,
               const Stop& stop, Misfit* misfit)
{
  const auto m = static_cast<std::size_t>(std::max(t.M, 0)), n = static_cast<std::size_t>(std::max(t.P, 0));
  std::uint32_t* order = sorter.order();
  // No distance exceeds twice the largest distance from the centre, no square four times its square.
  double reach = 0;
  bool finite = true;
  for (std::size_t p = 0; p < m; ++p) {
    double r = 0;
    for (int k = 0; k < D; ++k) r += c[k][p] * c[k][p];
    reach = std::max(reach, r);
    finite = finite && std::isfinite(r);
  }
  const Configuration<N> config{c, D, t.M, avx2};
  const int* lo = t.lo.data();
  Misfit total = 0;
  // Coordinates that are not numbers have no order of ties to keep.
  const double high = 4 * reach * (1 + 1e-9);
  const Sorter::Outcome o = misfit ? sorter.sort(config, 0.0, high, !finite, stop, Misfits{pairs, lo, total})
                                   : sorter.sort(config, 0.0, high, !finite, stop);
  if (o == Sorter::Stopped) return false;
  if (o == Sorter::Tied) {
    // Ties are ranked in SPSORT's order.
    std::size_t u = 1;
    for (std::size_t j = 0; j < m; ++j)
      for (std::size_t k = j + 1; k < m; ++k) order[u++] = Pairs::item(j, k);
    if (!spsortpasses(order, t.P, [&config](std::uint32_t item) { return config.distance(item); }, stop)) return false;
    if (!misfit) return true;
    total = 0;
    const Misfits seen{pairs, lo, total};
    for (std::size_t p0 = 1; p0 <= n; p0 += std::size_t(1) << 20) {
      if (p0 > 1 && stop()) return false;
      const std::size_t p1 = std::min(n + 1, p0 + (std::size_t(1) << 20));
      for (std::size_t p = p0; p < p1; ++p) seen(p, order[p]);
    }
  }
  if (misfit) *misfit = total;
  return true;
}

template <class Stop>
bool rankpairs(const Targets& t, const Pairs& pairs, Sorter& sorter, const double* const* c, int D, bool avx2,
               const Stop& stop, Misfit* misfit)
{
  if (D == 2) return rankpairs<2>(t, pairs, sorter, c, D, avx2, stop, misfit);
  if (D == 3) return rankpairs<3>(t, pairs, sorter, c, D, avx2, stop, misfit);
  return rankpairs<0>(t, pairs, sorter, c, D, avx2, stop, misfit);
}

// One run (see mds); with `wanttargets` false the run returns no targets and never ranks a
// configuration a second time.
Run run(const Targets& t, Config rval, const Watch& watch, const Poll& cancelled, bool wanttargets)
{
  const int M = t.M, P = t.P, D = static_cast<int>(rval.size());
  const auto m = static_cast<std::size_t>(M), n = static_cast<std::size_t>(std::max(P, 0));
  Run run;
  Config previous = rval;
  const Pairs pairs(M);
  const std::size_t* start = pairs.start.data();
  const int* lo = t.lo.data();
  const int* hi = t.hi.data();
  // The one array of a pair each: the pairs in ascending order of the distances of the
  // configuration ranked last, or, once the rank step is taken, the position of each pair.
  Sorter sorter(n);
  std::uint32_t* order = sorter.order();
  std::vector<std::uint64_t> marks;
  // The distances, then the pulls, of one row of the pair triangle, and the pairs at the ends of
  // its intervals.
  std::vector<double> pullrow(m);
  std::vector<std::uint32_t> below(m), above(m);
  std::vector<double> points(D == 2 ? 2 * m : 0);
  Config displacement(static_cast<std::size_t>(D), std::vector<double>(m, 0.0));
  const double step = 1.0 / (static_cast<double>(M) * M * M);
  const double* x[3] = {};
  double* disp[3] = {};
  for (int k = 0; k < D; ++k) {
    x[k] = previous[static_cast<std::size_t>(k)].data();
    disp[k] = displacement[static_cast<std::size_t>(k)].data();
  }
  const bool avx2 = pairkernels::vectorunit();
  // Rows of the pair triangle between two polls of `cancelled`: about a million pairs, so that a
  // run of thousands of rows stops well within a second of being asked.
  const int chunk = std::max(64, (1 << 20) / std::max(M, 1) / 8 * 8);
  bool halted = false;
  auto poll = [&] { return halted || (cancelled && (halted = cancelled())); };

  auto ranking = [&](const double* const* c) {
    Misfit misfit = 0;
    rankpairs(t, pairs, sorter, c, D, avx2, poll, &misfit);
    return misfit;
  };
  // The sort in order turned into the position of each pair (order[u] for pair u), following the
  // cycles of the permutation; false when polled to stop.
  auto positions = [&] {
    marks.assign(n / 64 + 1, 0);
    std::uint64_t* mark = marks.data();
    std::size_t steps = 0;
    for (std::size_t s = 1; s <= n; ++s) {
      if (mark[s >> 6] >> (s & 63) & 1) continue;
      std::size_t p = s, u = pairs.index(order[s]);
      while (u != s) {
        if (++steps == (std::size_t(1) << 20)) {
          steps = 0;
          if (poll()) return false;
        }
        const std::size_t next = pairs.index(order[u]);
        order[u] = static_cast<std::uint32_t>(p);
        mark[u >> 6] |= std::uint64_t(1) << (u & 63);
        p = u;
        u = next;
      }
      order[s] = static_cast<std::uint32_t>(p);
      mark[s >> 6] |= std::uint64_t(1) << (s & 63);
    }
    return true;
  };

  // The configuration accepted last (centred and scaled) and its misfit; its move at the full
  // step is in displacement. The factor of the step is a power of two, so that a move at a
  // smaller step is the full move scaled exactly.
  Config accepted = previous;
  Misfit acceptedmisfit = 0;
  bool haveaccepted = false;
  double factor = 1;
  // Whether a move has been taken back: from then on the moves are those of the rank images.
  bool control = false;
  // How the loop ended: with a move not yet ranked in rval, or with the accepted configuration.
  bool moved = false;
  // Whose sort order holds, as a sort: none, the accepted configuration's, or that of the last
  // move (ranked after the loop).
  enum class Held { None, Accepted, Last } held = Held::None;
  // The lowest misfit after each iteration. Once a move has been taken back, a move below the
  // tolerance no longer says that the configuration has settled: the moves of the rank images
  // are measured in distance, and with many rows they fall below a tolerance made for the rank
  // step while the stress still falls by a tenth every few iterations. A controlled run
  // therefore ends on a small move only when its stress did not fall at each of the last two
  // iterations, and ends whenever its stress has fallen by less than a thousandth over the last
  // 30. Runs of a hundred rows or so settle before either rule acts, and keep their bits.
  std::vector<Misfit> lowest;
  lowest.reserve(501);
  auto falling = [&] {
    const std::size_t k = lowest.size();
    return k > 2 && lowest[k - 1] < lowest[k - 2] && lowest[k - 2] < lowest[k - 3];
  };
  constexpr std::size_t window = 30;
  auto stalled = [&] {
    const std::size_t k = lowest.size();
    return k > window && !(static_cast<double>(lowest[k - 1]) < (1 - 1e-3) * static_cast<double>(lowest[k - 1 - window]));
  };
  for (int iteration = 1; iteration <= 500; ++iteration) {
    run.iterations = iteration;
    if (!renorm(rval, M)) run.coincide = true;
    previous = rval;
    if (watch && !watch(previous)) {
      run.stopped = true;
      break;
    }
    const Misfit current = ranking(x);
    held = Held::None;
    if (halted) break;
    if (haveaccepted && current > acceptedmisfit) {
      // The move raised the stress: back to the accepted configuration, with half the step.
      control = true;
      factor *= 0.5;
      lowest.push_back(acceptedmisfit);
      if (factor < 1e-9) break;
    } else {
      accepted = previous;
      held = Held::Accepted;
      acceptedmisfit = current;
      haveaccepted = true;
      factor = std::min(1.0, 2 * factor);
      // The rank step reads the position of each pair in pair order.
      if (!control) {
        held = Held::None;
        if (!positions()) break;
      }
      // fcal: the rank displacement of a pair is its interval less its position, 0 inside. Each
      // row of pairs moves its points as soon as its pulls are known.
      for (int k = 0; k < D; ++k) std::fill(disp[k], disp[k] + M, 0.0);
      if (control && D == 2)
        for (std::size_t p = 0; p < m; ++p) {
          points[2 * p] = x[0][p];
          points[2 * p + 1] = x[1][p];
        }
      for (int j0 = 0; j0 < M && !poll(); j0 += chunk) {
        const int j1 = std::min(M, j0 + chunk);
        for (int j = j0; j < j1; ++j) {
          const int count = M - j - 1;
          const std::size_t u0 = start[j];
          double* row = pullrow.data();
          pairkernels::distances(x, D, M, j, true, avx2, row);
          if (control) {
            // The pairs at the ends of the intervals first, so that the loads wait on one another little.
            std::uint32_t* b = below.data();
            std::uint32_t* a = above.data();
            for (int q = 0; q < count; ++q) {
              b[q] = order[lo[u0 + q]];
              a[q] = order[hi[u0 + q]];
            }
            pairkernels::images(count, M, b, a, x, D, points.data(), avx2, row);
          } else {
            pairkernels::pulls(count, order + u0, lo + u0, hi + u0, step, avx2, row);
          }
          pairkernels::moves(row, x, D, M, j, disp);
        }
      }
      if (halted) break;
      lowest.push_back(acceptedmisfit);
    }
    double S = 0;
    for (std::size_t p = 0; p < m; ++p)
      for (std::size_t dk = 0; dk < static_cast<std::size_t>(D); ++dk) {
        const double move = factor * displacement[dk][p];
        rval[dk][p] = accepted[dk][p] + move;
        S += move * move;
      }
    moved = true;
    if (std::sqrt(S) / M < 5e-5 && !(control && falling())) break;
    if (control && stalled()) break;
    moved = iteration == 500;
  }
  if (halted) run.stopped = true;

  // The configuration returned: the last move where it does not raise the stress, else the
  // accepted one. A stopped run is not ranked again.
  const double* y[3] = {};
  for (int k = 0; k < D; ++k) y[k] = rval[static_cast<std::size_t>(k)].data();
  Misfit best = acceptedmisfit;
  bool last = false;
  if (run.stopped) {
    if (haveaccepted) rval = accepted;
  } else if (moved || !haveaccepted) {
    if (watch) watch(rval);
    const Misfit misfit = ranking(y);
    held = Held::Last;
    if (halted) {
      run.stopped = true;
      if (haveaccepted) rval = accepted;
    } else if (!haveaccepted || misfit <= acceptedmisfit) {
      last = true;
      best = misfit;
    } else {
      rval = accepted;
    }
  } else {
    rval = accepted;
  }
  const Misfit squares = static_cast<Misfit>(n) * (n + 1) * (2 * n + 1) / 6;
  if (run.stopped && !haveaccepted) {
    // Nothing was ranked: no stress describes the configuration.
    run.stress = std::nan("");
  } else {
    run.stress = squares > 0 ? std::sqrt(static_cast<double>(best) / static_cast<double>(squares)) : 0;
    if (wanttargets && !run.stopped) {
      // The targets in the order of the configuration returned, ranked again unless order holds it.
      if (held != (last ? Held::Last : Held::Accepted)) ranking(y);
      if (halted) {
        run.stopped = true;
      } else {
        run.target.assign(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) run.target[i] = lo[pairs.index(order[i])];
      }
    }
  }
  run.rval = std::move(rval);
  return run;
}

} // namespace

Run mds(const Targets& t, Config start, const Watch& watch, const Poll& cancelled)
{
  return run(t, std::move(start), watch, cancelled, true);
}

QString refusal(int M, int N, int envN, int D)
{
  if (envN < 0) return QStringLiteral("The number of environmental variables can not be negative");
  if (M < 2 || N - envN < 2) return QStringLiteral("At least 2 rows and %1 columns required").arg(envN + 2);
  if (D == 3 && M < 3) return QStringLiteral("At least 3 rows required for 3D");
  // The pairs are counted in an int and a pair's second row is held in 16 bits.
  if (M > 65536) return QStringLiteral("At most 65,536 rows can be ordinated");
  return QString();
}

namespace {

// Pearson's r of x and y over the complete pairs of 1..n; 0 where either has no spread beyond
// the rounding of its values.
double correlation(const TarrayD& x, const TarrayD& y, int n)
{
  const double sx = stdevknown(x), sy = stdevknown(y);
  double mx = 0, my = 0;
  for (int i = 1; i <= n; ++i) {
    if (!ismissing(x[i])) mx = std::max(mx, std::fabs(x[i]));
    if (!ismissing(y[i])) my = std::max(my, std::fabs(y[i]));
  }
  if (!(sx > 1e-12 * mx) || !(sy > 1e-12 * my)) return 0;
  const double r = correlationknown(x, y, n);
  return ismissing(r) ? 0.0 : r;
}

// c clamped to [lo, hi]; NaN stays NaN.
double clampknown(double c, double lo, double hi) { return std::isnan(c) ? c : std::clamp(c, lo, hi); }

} // namespace

void finish(Result& r, const Input& in)
{
  const int M = r.M;
  if (r.D == 2)
    rotateprincipal2d(r.vec1, r.vec2, M);
  else
    rotateprincipal3d(r.vec1, r.vec2, r.vec3, M);
  for (TarrayD* v : {&r.vec1, &r.vec2, &r.vec3}) {
    if (v == &r.vec3 && r.D != 3) continue;
    if ((*v)[1] > (*v)[M])
      for (int i = 1; i <= M; ++i) (*v)[i] = -(*v)[i];
  }
  // R^2 of each axis: the dissimilarities against the distances along it.
  const int P = static_cast<int>(static_cast<long long>(M) * (M - 1) / 2);
  TarrayD target = newvector(P), diff = newvector(P);
  auto axisr2 = [&](const TarrayD& v) {
    int u = 0;
    for (int p = 1; p <= M; ++p)
      for (int i = 1; i < p; ++i) {
        ++u;
        target[u] = in.carr(p, i);
        diff[u] = std::fabs(v[p] - v[i]);
      }
    const double c = clampknown(correlation(target, diff, P), 0.0, 1.0);
    return c * c;
  };
  r.ax1r2 = axisr2(r.vec1);
  r.ax2r2 = axisr2(r.vec2);
  r.ax3r2 = r.D == 3 ? axisr2(r.vec3) : 0;
  r.envnames = in.envnames;
  r.envcorr1 = newvector(r.envN);
  r.envcorr2 = newvector(r.envN);
  r.envcorr3 = newvector(r.envN);
  TarrayD x = newvector(M);
  for (int e = 1; e <= r.envN; ++e) {
    for (int i = 1; i <= M; ++i) x[i] = in.env[i][e];
    r.envcorr1[e] = clampknown(correlation(r.vec1, x, M), -1.0, 1.0);
    r.envcorr2[e] = clampknown(correlation(r.vec2, x, M), -1.0, 1.0);
    if (r.D == 3) r.envcorr3[e] = clampknown(correlation(r.vec3, x, M), -1.0, 1.0);
  }
}

bool measure(const Tmyarray& sel, int position, int envN, Input& in, QObject* owner, MixedMeasures& mixed, bool again,
             const Keepgoing& keepgoing)
{
  const int M = sel.numrows, N = sel.numcolumns, numdim = N - envN;
  // The environmental columns come first and never enter the distances.
  TarrayDD data = newmatrix(M, numdim);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= numdim; ++j) data[i][j] = sel.arr[i][envN + j];
  const QStringList types = sel.datatypes.mid(envN);
  int err = 0;
  in.carr.clear();
  TarrayDD square;
  computeMeasure(MeasureList::A, MeasureFamily::Distance, position, data, square, M, numdim, types, err, owner, mixed,
                 again, keepgoing);
  if (err >= 1) return false;
  // The ranks of the dissimilarities and the start need numbers (a pair without common values
  // has none).
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (!std::isfinite(square[i][j]) || ismissing(square[i][j])) {
        librarymessage("Some distances are not finite numbers: the ordination can not be computed");
        return false;
      }
  in.carr = Triangle(square);
  return true;
}

void readinput(const Tmyarray& sel, int D, int envN, Input& in)
{
  const int M = sel.numrows;
  in.M = M;
  in.D = D;
  in.envN = envN;
  in.env = newmatrix(M, envN);
  for (int i = 1; i <= M; ++i)
    for (int e = 1; e <= envN; ++e) in.env[i][e] = sel.arr[i][e];
  in.envnames.clear();
  for (int e = 1; e <= envN; ++e) in.envnames << (e - 1 < sel.colnames.size() ? sel.colnames[e - 1] : QString());
  in.rownames = sel.rownames;
  // Drawn here, in run order, so that a seeded generator gives the same starts on any thread.
  in.starts.clear();
  for (int run = 2; run <= 11; ++run) in.starts.push_back(randomstart(M, D));
  in.fallback = randomstart(M, D);
}

bool prepare(const Tmyarray& sel, int position, int D, int envN, Input& in, QObject* owner, MixedMeasures& mixed)
{
  in = Input();
  if (!measure(sel, position, envN, in, owner, mixed)) return false;
  readinput(sel, D, envN, in);
  return true;
}
namespace {

// body() on the calling thread and on count - 1 threads of its own, each in the caller's thread
// context (its random streams, number format and collector of messages). The runs last seconds
// each: the pool's loops, after a loop on a busy machine found its threads of no help, go on
// their caller alone for a while, and the eleven runs would then take one after another. An
// exception sets `halted`, which the others poll, and the first is rethrown once all have ended;
// a thread that cannot be started leaves its share to the others.
void onthreads(int count, const std::function<void()>& body, std::atomic<bool>& halted)
{
  const ThreadContext context = threadcontext();
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(count, 1)));
  std::vector<std::thread> threads;
  for (int t = 1; t < count; ++t) {
    try {
      threads.emplace_back([&context, &body, &failures, &halted, t] {
        const ThreadContextScope scope(context);
        try {
          body();
        } catch (...) {
          failures[static_cast<std::size_t>(t)] = std::current_exception();
          halted = true;
        }
      });
    } catch (...) {
      break;
    }
  }
  try {
    body();
  } catch (...) {
    failures[0] = std::current_exception();
    halted = true;
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

} // namespace

bool solve(const Input& in, Result& out, const std::function<void(int)>& progress, const std::function<bool()>& cancelled)
{
  const int M = in.M, D = in.D;
  auto stop = [&] { return cancelled && cancelled(); };
  Result r;
  r.M = M;
  r.D = D;
  r.envN = in.envN;
  r.P = static_cast<int>(static_cast<long long>(M) * (M - 1) / 2);
  r.rownames = in.rownames;
  r.vec1 = newvector(M);
  r.vec2 = newvector(M);
  r.vec3 = newvector(M);
  r.beststress = MISSING_VALUE;
  // The runs read the intervals alone.
  Targets shared = targets(in.carr, M, stop, false);
  if (stop()) return false;

  // Progress counts the iterations, a finished run as its 500.
  constexpr int runs = 11, cap = 500;
  std::atomic<int> units{0}, shown{0};
  auto advance = [&](int by) {
    const int percent = static_cast<int>(100LL * (units += by) / (runs * cap));
    int before = shown.load();
    while (percent > before)
      if (shown.compare_exchange_weak(before, percent)) {
        if (progress) progress(percent);
        break;
      }
  };
  // Only the best run so far is kept: the lowest stress, the earliest run of equal ones, as a
  // comparison in run order would keep.
  Run best;
  int bestrun = 0;
  std::mutex keeping;
  std::atomic<int> next{0};
  std::atomic<bool> halted{false}, pcofailed{false};
  // Each run holds an int per pair (a quarter of the dissimilarities' matrix) besides what all
  // share, about 5 bytes a pair with its sort's buffers, so that as many go at once as there are
  // threads to run them, unless tens of thousands of rows leave too little memory for that.
  const double free = availablememory(), perrun = 5.0 * r.P + (1 << 20);
  const int threads = std::min(runs, std::max(workerthreads(), 1));
  const int together = free > 0 ? std::clamp(static_cast<int>(free / perrun), 1, threads) : threads;
  onthreads(together, [&] {
    for (int k = next++; k < runs && !halted; k = next++) {
      Config start;
      if (k > 0) {
        start = in.starts[static_cast<std::size_t>(k - 1)];
      } else {
        bool failed = false;
        start = pcostartof(in.carr, M, D, [&] { return halted || stop(); }, &failed);
        // The first run then starts at random like the others, and the results say so.
        if (failed) {
          pcofailed = true;
          start = in.fallback.empty() ? randomstart(M, D) : in.fallback;
        }
      }
      if (start.empty()) {
        halted = true;
        return;
      }
      int seen = 0;
      auto end = [&] {
        if (halted || stop()) halted = true;
        return halted.load();
      };
      Run result = run(
          shared, std::move(start),
          [&](const Config&) {
            if (end()) return false;
            if (seen++ < cap) advance(1);
            return true;
          },
          end, false);
      advance(cap - std::min(seen, cap));
      const std::lock_guard lock(keeping);
      if (result.coincide) ++r.coincided;
      const double kept = bestrun > 0 ? best.stress : r.beststress;
      if (result.stress < kept || (bestrun > 0 && result.stress == kept && k + 1 < bestrun)) {
        best = std::move(result);
        bestrun = k + 1;
      }
    }
  }, halted);
  if (halted || stop()) return false;
  if (pcofailed) librarymessage("The principal coordinates of the distances could not be computed: the first run started at random");
  if (bestrun > 0) {
    TarrayD* vecs[] = {&r.vec1, &r.vec2, &r.vec3};
    for (int k = 0; k < D; ++k)
      for (int i = 1; i <= M; ++i) (*vecs[k])[i] = best.rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i - 1)];
    // The Shepard plot of the kept run: its configuration ranked again, which gives the sort its
    // run last had of it.
    {
      const Pairs pairs(M);
      Sorter sorter(static_cast<std::size_t>(std::max(r.P, 0)));
      const double* x[3] = {};
      for (int k = 0; k < D; ++k) x[k] = best.rval[static_cast<std::size_t>(k)].data();
      if (!rankpairs(shared, pairs, sorter, x, D, pairkernels::vectorunit(), stop, nullptr)) return false;
      r.shepvec1 = newvector(r.P);
      r.shepvec2 = newvector(r.P);
      const std::uint32_t* order = sorter.order();
      for (int i = 1; i <= r.P; ++i) {
        r.shepvec1[i] = shared.lo[pairs.index(order[i])];
        r.shepvec2[i] = i;
      }
    }
    r.beststress = best.stress;
    r.keptrun = bestrun;
  }
  shared = Targets();
  finish(r, in);
  out = std::move(r);
  return true;
}

bool compute(const Tmyarray& sel, int position, int D, int envN, Result& out, QObject* owner, MixedMeasures& mixed)
{
  Input in;
  return prepare(sel, position, D, envN, in, owner, mixed) && solve(in, out);
}

void fillscores(CellGrid& grid, const Result& r, bool environmental)
{
  auto general = [](double v) { return std::isfinite(v) ? QString::fromStdString(formatgeneral(v, 5)) : QStringLiteral("not computable"); };
  CellGridUpdate update(grid);
  const int rows = environmental ? r.envN : r.M;
  grid.setSize(rows + 1, r.D + 1);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Name"));
  for (int k = 1; k <= r.D; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  const TarrayD* cols[] = {environmental ? &r.envcorr1 : &r.vec1, environmental ? &r.envcorr2 : &r.vec2,
                           environmental ? &r.envcorr3 : &r.vec3};
  const QStringList& names = environmental ? r.envnames : r.rownames;
  for (int i = 1; i <= rows; ++i) {
    grid.setCell(i, 0, i - 1 < names.size() ? names[i - 1] : QString());
    for (int k = 1; k <= r.D; ++k) grid.setCell(i, k, general((*cols[k - 1])[i]));
  }
}

} // namespace nmds
