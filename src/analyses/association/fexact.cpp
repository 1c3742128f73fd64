#include "analyses/association/fexact.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The network: the columns are placed one at a time, the smallest first. A node is the sorted
// vector of the row totals still to be filled; a path from the root to a node is a partial table,
// and its length is the log of the product of the column multinomials placed so far, so that a
// full table's probability is exp(length - DRO). A node keeps the distinct lengths of the paths
// that reach it with their frequencies (lengths within `tol` merged). The longest and the shortest
// remaining path of a node bound every completion: when even the longest keeps the table at most
// as probable as the observed one, the whole subtree is summed in closed form; when even the
// shortest makes it more probable, the subtree is dropped; only the paths in between go on to the
// next stage. A node's lengths are sorted with prefix sums, so that the two decided groups of a
// daughter cost a binary search each, whatever their size. Before the last two columns the paths
// are not stored: they are summed at once against the sorted completions of their daughter (while
// those fit a budget).
// The stages' stores, caches and tables have fixed limits; reaching one ends the test with a
// message, as does the caller's time limit.

namespace {

constexpr double tol = 3.45254e-7;
constexpr int ldkey = 100000;                // nodes of one stage
constexpr long long ldstp = 30LL * ldkey;    // distinct path lengths of one stage
constexpr std::size_t cachesize = 2 * ldkey; // bounds of the daughters of one stage

struct Failure {
  const char* message;
};

struct Past {
  double length;
  double freq;
};

// A slot of a node's hash table: the index of the entry of a length bucket.
using Slot = std::uint32_t;
constexpr Slot emptyslot = 0xFFFFFFFFu;
// floor without the library call that std::floor is at the baseline instruction set.
std::int64_t bucketof(double length)
{
  const double q = length / tol;
  const auto t = static_cast<std::int64_t>(q);
  return t - (q < static_cast<double>(t));
}

struct Node {
  std::vector<int> rows; // remaining row totals, ascending, without zeros
  std::vector<Past> pasts;
  std::vector<Slot> bucketslots; // while the node is being built: the entry of each length bucket
};

// Merges the lengths of the sorted range [first, last) that lie within tol of the first of their
// run; returns the new end.
std::vector<Past>::iterator mergeequal(std::vector<Past>::iterator first, std::vector<Past>::iterator last)
{
  if (first == last) return last;
  auto out = first;
  for (auto it = first + 1; it != last; ++it) {
    if (it->length - out->length <= tol) out->freq += it->freq;
    else *++out = *it;
  }
  return out + 1;
}

// Sorts a node's lengths and merges those within tol of the first of their run.
void tidypasts(Node& node)
{
  auto& p = node.pasts;
  std::sort(p.begin(), p.end(), [](const Past& a, const Past& b) { return a.length < b.length; });
  p.erase(mergeequal(p.begin(), p.end()), p.end());
}

class Network {
public:
  Network(std::vector<int> rowtotals, std::vector<int> coltotals, long long total, FexactStatus& st)
      : iro(std::move(rowtotals)), ico(std::move(coltotals)), status(st)
  {
    nro = static_cast<int>(iro.size());
    nco = static_cast<int>(ico.size());
    std::sort(iro.begin(), iro.end());
    std::sort(ico.begin(), ico.end());
    // Log factorials 0..total, summed in extended precision so that equal tables stay equal.
    fact.resize(static_cast<std::size_t>(total) + 2);
    long double s = 0;
    fact[0] = 0;
    for (long long i = 1; i <= total + 1; ++i) {
      s += std::log(static_cast<long double>(i));
      fact[static_cast<std::size_t>(i)] = static_cast<double>(s);
    }
    // Mixed-radix node keys in 64 bits: a node's k-th smallest total never exceeds iro[k].
    kyy.assign(static_cast<std::size_t>(nro), 1);
    for (int i = 1; i < nro; ++i) {
      const std::uint64_t radix = static_cast<std::uint64_t>(iro[i - 1]) + 1;
      if (kyy[i - 1] > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / radix)
        throw Failure{"Exact: The hash table key cannot be computed"};
      kyy[i] = kyy[i - 1] * radix;
    }
    colfactsuffix.assign(static_cast<std::size_t>(nco) + 1, 0.0);
    for (int j = nco - 1; j >= 0; --j) colfactsuffix[j] = colfactsuffix[j + 1] + fact[ico[j]];
    dro = f9xact(iro.data(), nro, total);
  }

  // fact(total) - sum of fact over the n entries of v.
  double f9xact(const int* v, int n, long long total) const
  {
    double s = fact[static_cast<std::size_t>(total)];
    for (int i = 0; i < n; ++i) s -= fact[v[i]];
    return s;
  }
  double drofactor() const { return dro; }
  double logfact(int n) const { return fact[n]; }

  // The p value for the observed length obs (tol included).
  double f2xact(double observed)
  {
    obs = observed;
    pre = 0;
    std::vector<Node> current(1);
    current[0].rows = iro;
    current[0].pasts.push_back({0.0, 1.0});
    for (stage = 0; stage < nco - 1; ++stage) {
      next.clear();
      nextindex.clear();
      nextentries = 0;
      bounds.clear();
      endings.clear();
      endingentries = 0;
      for (Node& node : current) {
        if (node.pasts.empty()) continue;
        std::vector<Slot>().swap(node.bucketslots);
        tidypasts(node);
        prepare(node);
        daughters(node);
        node = Node(); // its memory goes back before the next stage grows
      }
      current.swap(next);
    }
    return pre;
  }

private:
  std::vector<int> iro, ico;
  int nro = 0, nco = 0;
  FexactStatus& status;
  std::vector<double> fact;
  std::vector<std::uint64_t> kyy;
  std::vector<double> colfactsuffix; // sum of fact over the column totals from j on
  double dro = 0, obs = 0, pre = 0;
  int stage = 0;

  // The next stage.
  std::vector<Node> next;
  std::unordered_map<std::uint64_t, int> nextindex;
  long long nextentries = 0;
  // Longest and shortest remaining path of this stage's daughters (NaN: not computed yet).
  struct Bounds {
    double longest, shortest;
  };
  std::unordered_map<std::uint64_t, Bounds> bounds;

  // The daughters that two columns will complete: the sorted lengths of all their completions,
  // with prefix sums of mult * exp(length - top), so that a path can be summed at once instead of
  // being stored for the last stage. Held within a budget.
  struct Endings {
    std::vector<double> lengths, prefix;
    double top = 0;
  };
  std::unordered_map<std::uint64_t, Endings> endings;
  std::size_t endingentries = 0;
  std::vector<Past> allends; // scratch of endingsof
  static constexpr std::size_t endingbudget = 4000000;

  // The node being expanded: its lengths, and prefix sums of freq * exp(length - top).
  const Node* mother = nullptr;
  std::vector<double> lengths, weight, prefix;
  double top = 0;

  // Daughter enumeration.
  std::vector<int> idif, capbelow, irn;
  int coltotal = 0, remtotal = 0;
  bool equalrows = false;

  // Scratch of the bound computations.
  std::vector<int> cell, colrem, suffix;
  std::vector<double> dist;
  std::vector<int> pred;

  void checktime() const
  {
    if (status.cancelled && status.cancelled->load(std::memory_order_relaxed)) throw Failure{""};
    if (status.exact_seconds && status.exact_seconds->load(std::memory_order_relaxed) > status.timelimit)
      throw Failure{"Fisher exact test timed out after 60 seconds"};
  }

  void prepare(const Node& node)
  {
    mother = &node;
    const std::size_t n = node.pasts.size();
    lengths.resize(n);
    weight.resize(n);
    prefix.resize(n + 1);
    top = node.pasts.back().length;
    prefix[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
      lengths[i] = node.pasts[i].length;
      weight[i] = node.pasts[i].freq * std::exp(node.pasts[i].length - top);
      prefix[i + 1] = prefix[i] + weight[i];
    }
  }

  // f7xact: every split idif of the column total over the rows with idif_i <= rows_i, the largest
  // rows filled first. Rows of equal total give the same daughters in another order: only the
  // splits that do not increase within such a run are made, each counted with its multiplicity.
  // The sums of log factorials of the split and of the remainder are carried along.
  void daughters(const Node& node)
  {
    const int nr = static_cast<int>(node.rows.size());
    coltotal = ico[stage];
    idif.assign(static_cast<std::size_t>(nr), 0);
    capbelow.assign(static_cast<std::size_t>(nr) + 1, 0);
    for (int i = 0; i < nr; ++i) capbelow[i + 1] = capbelow[i] + node.rows[i];
    remtotal = capbelow[nr] - coltotal;
    equalrows = false;
    for (int i = 1; i < nr; ++i) equalrows = equalrows || node.rows[i] == node.rows[i - 1];
    split(nr - 1, coltotal, 0.0, 0.0);
  }

  void split(int pos, int remaining, double sdif, double srn)
  {
    if (pos < 0) {
      if (remaining == 0) daughter(sdif, srn);
      return;
    }
    const auto& rows = mother->rows;
    int hi = std::min(rows[pos], remaining);
    if (equalrows && pos + 1 < static_cast<int>(rows.size()) && rows[pos + 1] == rows[pos]) hi = std::min(hi, idif[pos + 1]);
    const int lo = std::max(0, remaining - capbelow[pos]);
    for (int x = hi; x >= lo; --x) {
      idif[pos] = x;
      split(pos - 1, remaining - x, sdif + fact[x], srn + fact[rows[pos] - x]);
    }
  }

  // The number of distinct orders of a split among the rows of equal totals.
  static double splitmultiplicity(const std::vector<int>& rows, const std::vector<int>& x)
  {
    static constexpr double smallfact[] = {1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880};
    const int nr = static_cast<int>(rows.size());
    double mult = 1;
    for (int i = 0; i < nr;) {
      int g = i;
      while (g < nr && rows[g] == rows[i]) ++g;
      if (g - i > 1) {
        double m = smallfact[g - i];
        for (int k = i; k < g;) {
          int e = k;
          while (e < g && x[e] == x[k]) ++e;
          m /= smallfact[e - k];
          k = e;
        }
        mult *= m;
      }
      i = g;
    }
    return mult;
  }
  double multiplicity() const { return splitmultiplicity(mother->rows, idif); }

  void daughter(double sdif, double srn)
  {
    checktime();
    const double ddf = fact[coltotal] - sdif;
    // log of the sum over the completions of exp(their remaining length)
    const double mass = fact[remtotal] - srn;
    if (stage == nco - 2) {
      // One column is left: the completion is unique, and its length is mass.
      const std::size_t a = upperindex(obs - ddf - mass);
      if (a > 0) pre += prefix[a] * std::exp(top + ddf + mass - dro) * (equalrows ? multiplicity() : 1.0);
      return;
    }
    const auto& rows = mother->rows;
    const int nr = static_cast<int>(rows.size());
    irn.clear();
    for (int i = 0; i < nr; ++i)
      if (rows[i] > idif[i]) irn.push_back(rows[i] - idif[i]);
    // Nearly sorted already: insertion sort.
    for (std::size_t i = 1; i < irn.size(); ++i) {
      const int v = irn[i];
      std::size_t k = i;
      for (; k > 0 && irn[k - 1] > v; --k) irn[k] = irn[k - 1];
      irn[k] = v;
    }
    const std::uint64_t key = nodekey();
    if (stage == nco - 3) {
      // Two columns are left: the mother's paths meet the daughter's sorted completions.
      if (const Endings* e = endingsof(key)) {
        meet(*e, ddf, mass, equalrows ? multiplicity() : 1.0);
        return;
      }
    }
    auto it = bounds.find(key);
    if (it == bounds.end()) {
      if (bounds.size() >= cachesize) throw Failure{"Table is too large for Fisher exact test"};
      it = bounds.emplace(key, Bounds{f3xact(), std::numeric_limits<double>::quiet_NaN()}).first;
    }
    const double mult = equalrows ? multiplicity() : 1.0;
    const std::size_t a = upperindex(obs - ddf - it->second.longest);
    if (a > 0) pre += prefix[a] * std::exp(top + ddf + mass - dro) * mult;
    if (a == lengths.size()) return;
    if (std::isnan(it->second.shortest)) it->second.shortest = f4xact();
    const double limit = obs - ddf - it->second.shortest;
    const std::size_t b = static_cast<std::size_t>(std::lower_bound(lengths.begin() + static_cast<std::ptrdiff_t>(a), lengths.end(), limit) - lengths.begin());
    if (b <= a) return;
    f5xact(key, ddf, mult, a, b);
  }

  // Sums the mother's paths extended by ddf over the completions e of a daughter that two
  // columns complete: a path counts with every completion that keeps the table's length at most
  // obs. The lengths on both sides are sorted, so the completions that count shrink as the path
  // grows: one walk down e for all paths.
  void meet(const Endings& e, double ddf, double mass, double mult)
  {
    const double limit = obs - ddf;
    // Paths no longer than this count with every completion: the closed form.
    const std::size_t a = upperindex(limit - e.lengths.back());
    if (a > 0) pre += prefix[a] * std::exp(top + ddf + mass - dro) * mult;
    const std::size_t n = lengths.size();
    if (a == n) return;
    const double* E = e.lengths.data();
    const double* L = lengths.data();
    // Paths from b on count with no completion.
    const std::size_t b = static_cast<std::size_t>(std::partition_point(L + a, L + n, [&](double l) { return E[0] <= limit - l; }) - L);
    if (b == a) return;
    const std::size_t k = static_cast<std::size_t>(std::upper_bound(E, E + e.lengths.size(), limit - L[a]) - E);
    const double sum = b - a < 2 * block ? walk(e, limit, a, b, k, 0.0) : search(e, limit, a, b, k);
    pre += sum * std::exp(top + ddf + e.top - dro) * mult;
  }

  // sum plus the sum over the paths [a, b) of weight * e.prefix[number of completions that count],
  // each path counting with the first k completions at most. A walk down e, for few paths.
  double walk(const Endings& e, double limit, std::size_t a, std::size_t b, std::size_t k, double sum) const
  {
    const double* E = e.lengths.data();
    for (std::size_t i = a; i < b; ++i) {
      const double t = limit - lengths[i];
      while (E[k - 1] > t) --k;
      sum += weight[i] * e.prefix[k];
    }
    return sum;
  }

  // The same for many paths. The walk's steps wait on each other and its branches are taken at
  // random, so that it runs at a fraction of the processor's pace. Here the counts are found by
  // binary searches without branches, `block` paths abreast so that their loads overlap: first
  // for every block's first path, then for the paths of each block between the counts of its
  // first path and the next block's. The paths after the last whole block are walked.
  static constexpr std::size_t block = 8;
  // The number of E[0, len) at most t, for block values of t at once; base holds the results.
  static void countbelow(const double* E, std::size_t len, const double* t, std::size_t* base)
  {
    for (std::size_t q = 0; q < block; ++q) base[q] = 0;
    while (len > 1) {
      const std::size_t half = len / 2;
      for (std::size_t q = 0; q < block; ++q) base[q] = E[base[q] + half - 1] <= t[q] ? base[q] + half : base[q];
      len -= half;
    }
    if (len == 1)
      for (std::size_t q = 0; q < block; ++q) base[q] += E[base[q]] <= t[q];
  }
  double search(const Endings& e, double limit, std::size_t a, std::size_t b, std::size_t k)
  {
    const double* E = e.lengths.data();
    const double* P = e.prefix.data();
    const double* L = lengths.data();
    const double* W = weight.data();
    const std::size_t nb = (b - a) / block;
    // counts[j]: that of the path a + j * block, or of b - 1 for j = nb when that is b.
    counts.resize(nb + block);
    double t[block];
    std::size_t base[block];
    for (std::size_t j0 = 0; j0 <= nb; j0 += block) {
      for (std::size_t q = 0; q < block; ++q) t[q] = limit - L[std::min(a + (j0 + q) * block, b - 1)];
      countbelow(E, k, t, counts.data() + j0);
    }
    double sum = 0;
    for (std::size_t j = 0; j < nb; ++j) {
      const std::size_t i0 = a + j * block;
      // Every count of the block lies in [lo, hi].
      const std::size_t lo = counts[j + 1], hi = counts[j];
      for (std::size_t q = 0; q < block; ++q) t[q] = limit - L[i0 + q];
      countbelow(E + lo, hi - lo, t, base);
      for (std::size_t q = 0; q < block; ++q) sum += W[i0 + q] * P[lo + base[q]];
    }
    const std::size_t i = a + nb * block;
    return walk(e, limit, i, b, counts[nb], sum);
  }
  std::vector<std::size_t> counts;

  // The completions of the daughter irn by the last two columns (null beyond the budget).
  const Endings* endingsof(std::uint64_t key)
  {
    auto it = endings.find(key);
    if (it != endings.end()) return &it->second;
    if (endingentries >= endingbudget) return nullptr;
    const int c1 = ico[nco - 2], c2 = ico[nco - 1];
    std::vector<Past>& all = allends;
    all.clear();
    enumeratesplits(irn, c1, [&](const std::vector<int>& x, double m) {
      double length = fact[c1] + fact[c2];
      for (std::size_t i = 0; i < x.size(); ++i) length -= fact[x[i]] + fact[irn[i] - x[i]];
      all.push_back({length, m});
    });
    std::sort(all.begin(), all.end(), [](const Past& u, const Past& v) { return u.length < v.length; });
    all.erase(mergeequal(all.begin(), all.end()), all.end());
    Endings e;
    e.top = all.back().length;
    e.lengths.resize(all.size());
    e.prefix.resize(all.size() + 1);
    e.prefix[0] = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      e.lengths[i] = all[i].length;
      e.prefix[i + 1] = e.prefix[i] + all[i].freq * std::exp(all[i].length - e.top);
    }
    endingentries += all.size();
    return &endings.emplace(key, std::move(e)).first->second;
  }

  // Every split x of total over rows (ascending) with x_i <= rows_i, with its multiplicity among
  // rows of equal totals (only the splits that do not increase within such a run are made).
  template <class Visit>
  void enumeratesplits(const std::vector<int>& rows, int total, Visit visit) const
  {
    const int nr = static_cast<int>(rows.size());
    std::vector<int> x(static_cast<std::size_t>(nr), 0), cap(static_cast<std::size_t>(nr) + 1, 0);
    for (int i = 0; i < nr; ++i) cap[i + 1] = cap[i] + rows[i];
    auto rec = [&](auto&& self, int pos, int remaining) -> void {
      if (pos < 0) {
        if (remaining == 0) visit(x, splitmultiplicity(rows, x));
        return;
      }
      int hi = std::min(rows[pos], remaining);
      if (pos + 1 < nr && rows[pos + 1] == rows[pos]) hi = std::min(hi, x[pos + 1]);
      const int lo = std::max(0, remaining - cap[pos]);
      for (int v = hi; v >= lo; --v) {
        x[pos] = v;
        self(self, pos - 1, remaining - v);
      }
    };
    rec(rec, nr - 1, total);
  }

  // The number of lengths <= x.
  std::size_t upperindex(double x) const
  {
    return static_cast<std::size_t>(std::upper_bound(lengths.begin(), lengths.end(), x) - lengths.begin());
  }

  std::uint64_t nodekey() const
  {
    // Aligned to the end: the dropped zeros are the leading entries of the full vector.
    std::uint64_t key = 0;
    const int shift = nro - static_cast<int>(irn.size());
    for (std::size_t i = 0; i < irn.size(); ++i) key += static_cast<std::uint64_t>(irn[i]) * kyy[i + shift];
    return key;
  }

  // f5xact: puts the mother's lengths [a, b) on the daughter, each extended by ddf. Equal lengths
  // of a node (within tol: the same bucket of width tol) share one entry, found through the node's
  // own hash table, which a run of lengths for one node finds in the cache.
  void f5xact(std::uint64_t key, double ddf, double mult, std::size_t a, std::size_t b)
  {
    auto found = nextindex.find(key);
    std::size_t index;
    if (found == nextindex.end()) {
      if (static_cast<int>(next.size()) >= ldkey) throw Failure{"Exact: Table is too large"};
      index = next.size();
      nextindex.emplace(key, static_cast<int>(index));
      next.emplace_back();
      next.back().rows = irn;
      next.back().bucketslots.assign(16, emptyslot);
    } else {
      index = static_cast<std::size_t>(found->second);
    }
    Node& d = next[index];
    for (std::size_t i = a; i < b; ++i) {
      const double length = mother->pasts[i].length + ddf;
      const double freq = mother->pasts[i].freq * mult;
      Slot& slot = findslot(d, bucketof(length));
      if (slot != emptyslot) {
        d.pasts[slot].freq += freq;
        continue;
      }
      if (++nextentries > ldstp) throw Failure{"Exact: Table is too large"};
      slot = static_cast<Slot>(d.pasts.size());
      d.pasts.push_back({length, freq});
      if (2 * d.pasts.size() > d.bucketslots.size()) growslots(d);
    }
  }

  static Slot& findslot(Node& node, std::int64_t bucket)
  {
    std::uint64_t h = static_cast<std::uint64_t>(bucket) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    const std::size_t mask = node.bucketslots.size() - 1;
    for (std::size_t k = h & mask;; k = (k + 1) & mask) {
      Slot& s = node.bucketslots[k];
      if (s == emptyslot || bucketof(node.pasts[s].length) == bucket) return s;
    }
  }

  static void growslots(Node& node)
  {
    node.bucketslots.assign(node.bucketslots.size() * 2, emptyslot);
    for (std::size_t e = 0; e < node.pasts.size(); ++e) findslot(node, bucketof(node.pasts[e].length)) = static_cast<Slot>(e);
  }

  // The remaining path of a daughter with one row or one column left: its only completion.
  bool uniquepath(double& length) const
  {
    const int nr = static_cast<int>(irn.size());
    if (nr == 1) {
      length = 0;
      return true;
    }
    if (nco - stage - 1 > 1) return false;
    long long m = 0;
    for (int v : irn) m += v;
    length = f9xact(irn.data(), nr, m);
    return true;
  }

  // f3xact: the longest remaining path of the daughter irn over the columns after this stage's:
  // the most probable completion, found as the integer table of these margins with the least
  // sum of log factorials (a convex transportation problem: cycles of +1/-1 changes are
  // cancelled until none lowers the sum).
  double f3xact()
  {
    double unique = 0;
    if (uniquepath(unique)) return unique;
    const int s0 = stage + 1;
    const int nr = static_cast<int>(irn.size());
    const int nc = nco - s0;
    long long m = 0;
    for (int v : irn) m += v;
    cell.assign(static_cast<std::size_t>(nr * nc), 0);
    colrem.assign(ico.begin() + s0, ico.end());
    suffix.assign(static_cast<std::size_t>(nc) + 1, 0);
    // Start from the independence table rounded row by row within the feasible range.
    for (int i = 0; i < nr; ++i) {
      for (int j = nc - 1; j >= 0; --j) suffix[j] = suffix[j + 1] + colrem[j];
      int rowrem = irn[i];
      for (int j = 0; j < nc; ++j) {
        const int lo = std::max(0, rowrem - suffix[j + 1]);
        const int hi = std::min(rowrem, colrem[j]);
        const double expected = static_cast<double>(irn[i]) * ico[s0 + j] / static_cast<double>(m);
        const int x = std::clamp(static_cast<int>(std::lround(expected)), lo, hi);
        cell[i * nc + j] = x;
        rowrem -= x;
        colrem[j] -= x;
      }
    }
    const int nv = nr + nc;
    dist.resize(static_cast<std::size_t>(nv));
    pred.resize(static_cast<std::size_t>(nv));
    for (int guard = 0; guard < 100000; ++guard) {
      std::fill(dist.begin(), dist.end(), 0.0);
      std::fill(pred.begin(), pred.end(), -1);
      int changed = -1;
      for (int pass = 0; pass < nv; ++pass) {
        changed = -1;
        for (int i = 0; i < nr; ++i)
          for (int j = 0; j < nc; ++j) {
            const int n = cell[i * nc + j];
            const int c = nr + j;
            const double up = fact[n + 1] - fact[n];
            if (dist[i] + up < dist[c] - 1e-12) {
              dist[c] = dist[i] + up;
              pred[c] = i;
              changed = c;
            }
            if (n > 0) {
              const double down = fact[n - 1] - fact[n];
              if (dist[c] + down < dist[i] - 1e-12) {
                dist[i] = dist[c] + down;
                pred[i] = c;
                changed = i;
              }
            }
          }
        if (changed < 0) break;
      }
      if (changed < 0) break;
      int x = changed;
      for (int k = 0; k < nv; ++k) x = pred[x];
      // Cancel the cycle through x: a row-to-column step adds one to the cell, the reverse
      // step takes one away.
      double gain = 0;
      int y = x;
      do {
        const int u = pred[y];
        if (u < nr) gain += fact[cell[u * nc + (y - nr)] + 1] - fact[cell[u * nc + (y - nr)]];
        else gain += fact[cell[y * nc + (u - nr)] - 1] - fact[cell[y * nc + (u - nr)]];
        y = u;
      } while (y != x);
      if (gain >= -1e-12) break;
      y = x;
      do {
        const int u = pred[y];
        if (u < nr) ++cell[u * nc + (y - nr)];
        else --cell[y * nc + (u - nr)];
        y = u;
      } while (y != x);
    }
    double s = 0;
    for (int v : cell) s += fact[v];
    return colfactsuffix[s0] - s;
  }

  // f4xact: the shortest remaining path of the daughter irn over the columns after this stage's:
  // the least probable completion, the table of these margins with the largest sum of log
  // factorials.
  double f4xact()
  {
    double unique = 0;
    if (uniquepath(unique)) return unique;
    const int s0 = stage + 1;
    const int nr = static_cast<int>(irn.size());
    const int nc = nco - s0;
    std::vector<int> r(irn), c(ico.begin() + s0, ico.end());
    double most;
    if (nr == 2 && nc > 6) most = mostconcentrated2(r, c);
    else if (nc == 2 && nr > 6) most = mostconcentrated2(c, r);
    else if (memo.size() < memolimit) {
      // Each level of the search drops a line.
      if (levels.size() < r.size() + c.size()) levels.resize(r.size() + c.size());
      most = mostconcentrated(r, c, 0);
    }
    else most = std::min(concentratedbound(r, c), concentratedbound(c, r));
    return colfactsuffix[s0] - most;
  }

  // The largest sum of log factorials of a table: a convex function, so its maximum over the
  // tables of given margins lies at a vertex. Every vertex is reached by filling a cell with the
  // smaller of its row and column total and removing the line thus filled, again and again; a
  // depth-first search over these choices (one per distinct pair of totals), remembered by the
  // sorted margins, stops early when it reaches the bound of concentratedbound.
  static constexpr std::size_t memolimit = 500000;
  std::unordered_map<std::string, double> memo;
  std::string memokey;
  std::vector<std::pair<std::vector<int>, std::vector<int>>> levels; // the lines left at each level

  double concentratedbound(const std::vector<int>& a, const std::vector<int>& b) const
  {
    // Each line of b alone put into the lines of a from the largest down: that split majorises
    // every other, so no table exceeds the sum over the lines of b.
    double s = 0;
    for (int t : b) {
      for (int k = static_cast<int>(a.size()) - 1; k >= 0 && t > 0; --k) {
        const int x = std::min(t, a[k]);
        s += fact[x];
        t -= x;
      }
    }
    return s;
  }

  double mostconcentrated(const std::vector<int>& r, const std::vector<int>& c, std::size_t level)
  {
    if (r.size() == 1) {
      double s = 0;
      for (int v : c) s += fact[v];
      return s;
    }
    if (c.size() == 1) {
      double s = 0;
      for (int v : r) s += fact[v];
      return s;
    }
    memokey.assign(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(int));
    memokey.push_back('|');
    memokey.append(reinterpret_cast<const char*>(c.data()), c.size() * sizeof(int));
    auto found = memo.find(memokey);
    if (found != memo.end()) return found->second;
    std::string key = memokey;
    const double bound = std::min(concentratedbound(r, c), concentratedbound(c, r));
    double best = -1;
    auto& [r2, c2] = levels[level];
    for (std::size_t i = 0; i < r.size() && best < bound - tol; ++i) {
      if (i > 0 && r[i] == r[i - 1]) continue;
      for (std::size_t j = 0; j < c.size() && best < bound - tol; ++j) {
        if (j > 0 && c[j] == c[j - 1]) continue;
        const int x = std::min(r[i], c[j]);
        f8xact(r, i, r[i] - x, r2);
        f8xact(c, j, c[j] - x, c2);
        const double v = fact[x] + mostconcentrated(r2, c2, level + 1);
        best = std::max(best, v);
      }
    }
    memo.emplace(std::move(key), best);
    return best;
  }

  // f8xact: v with entry i replaced by value (dropped when 0), kept ascending.
  static void f8xact(const std::vector<int>& v, std::size_t i, int value, std::vector<int>& out)
  {
    out.clear();
    bool placed = value == 0;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (k == i) continue;
      if (!placed && value <= v[k]) {
        out.push_back(value);
        placed = true;
      }
      out.push_back(v[k]);
    }
    if (!placed) out.push_back(value);
  }

  // The same for two lines a = (a1, a2) across many lines b: at a vertex every line of b lies
  // wholly in one of the two but at most one, which is split. A subset-sum table over the other
  // lines gives the fillings of a1 that can be made whole.
  double mostconcentrated2(const std::vector<int>& a, const std::vector<int>& b) const
  {
    const int a1 = a[0];
    double whole = 0;
    for (int v : b) whole += fact[v];
    double best = -1;
    std::vector<char> reach(static_cast<std::size_t>(a1) + 1);
    for (std::size_t k = 0; k < b.size(); ++k) {
      std::fill(reach.begin(), reach.end(), 0);
      reach[0] = 1;
      for (std::size_t j = 0; j < b.size(); ++j) {
        if (j == k) continue;
        for (int s = a1; s >= b[j]; --s)
          if (reach[static_cast<std::size_t>(s - b[j])]) reach[static_cast<std::size_t>(s)] = 1;
      }
      for (int s = std::max(0, a1 - b[k]); s <= a1; ++s)
        if (reach[static_cast<std::size_t>(s)]) best = std::max(best, whole - fact[b[k]] + fact[a1 - s] + fact[b[k] - a1 + s]);
    }
    return best;
  }
};

} // namespace

void fexact(int nrow, int ncol, const TarrayII& table, double& prt, double& pre, FexactStatus& status)
{
  status.exact_err = false;
  prt = 0;
  pre = 0;
  auto fail = [&](const char* message) {
    status.exact_err = true;
    if (*message) status.errmsg = message;
  };
  long long total = 0;
  for (int i = 1; i <= nrow; ++i)
    for (int j = 1; j <= ncol; ++j) {
      if (table[i][j] < 0) return fail("Exact: All elements of table must be positive");
      total += table[i][j];
    }
  if (total == 0) return fail("Exact: All elements of table are zero");
  const int cells = nrow * ncol;
  // Tables of two rows (or columns) have a small network: their nodes are pairs of totals.
  const long long largetotal = std::min(nrow, ncol) == 2 ? fexactlimits::maxtotal_tworow : fexactlimits::maxtotal_large;
  if (cells > fexactlimits::maxcells || (cells > 6 && total > largetotal) || total > fexactlimits::maxtotal)
    return fail("Table too large for Fisher\u00b4s exact test");
  if (ncol <= 1) return fail("Exact: NCOL must be greater than 1");

  // Empty rows and columns change no probability.
  std::vector<int> rows, cols;
  for (int i = 1; i <= nrow; ++i) {
    long long s = 0;
    for (int j = 1; j <= ncol; ++j) s += table[i][j];
    if (s > 0) rows.push_back(static_cast<int>(s));
  }
  for (int j = 1; j <= ncol; ++j) {
    long long s = 0;
    for (int i = 1; i <= nrow; ++i) s += table[i][j];
    if (s > 0) cols.push_back(static_cast<int>(s));
  }
  // A single row or column has only the observed table.
  if (rows.size() < 2 || cols.size() < 2) {
    prt = 1;
    pre = 1;
    return;
  }
  // The smaller dimension holds the rows of the network.
  const bool exchange = rows.size() > cols.size();
  try {
    Network net(exchange ? cols : rows, exchange ? rows : cols, total, status);
    double obs = 0;
    for (int j = 1; j <= ncol; ++j) {
      long long c = 0;
      for (int i = 1; i <= nrow; ++i) c += table[i][j];
      obs += net.logfact(static_cast<int>(c));
      for (int i = 1; i <= nrow; ++i) obs -= net.logfact(table[i][j]);
    }
    // The same sum by rows when exchanged: sum fact(c_j) - sum fact(n_ij) + (sum fact(r_i) - sum fact(c_j)).
    if (exchange) {
      for (int i = 1; i <= nrow; ++i) {
        long long r = 0;
        for (int j = 1; j <= ncol; ++j) r += table[i][j];
        obs += net.logfact(static_cast<int>(r));
      }
      for (int j = 1; j <= ncol; ++j) {
        long long c = 0;
        for (int i = 1; i <= nrow; ++i) c += table[i][j];
        obs -= net.logfact(static_cast<int>(c));
      }
    }
    prt = std::exp(obs - net.drofactor());
    pre = std::min(1.0, net.f2xact(obs + tol));
  } catch (const Failure& f) {
    fail(f.message);
    pre = 0;
  } catch (const std::bad_alloc&) {
    fail("Exact: Table is too large");
    pre = 0;
  }
}
