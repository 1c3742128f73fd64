/*
 * Tests whether rows of different groups lie further apart than rows of the same group, using
 * ranked distances. The prepare functions do the costly part, computing and ranking a matrix per
 * set of rows, and the test functions then take those matrices, form the observed R and compare it
 * with values from shuffled labels or positions. A prepare call must therefore succeed before its
 * test runs. Matrices, labels and row numbers count from 1, and a test returning false was
 * cancelled and leaves its result incomplete.
 */
#include "analyses/clustering/anosim.h"

#include <algorithm>
#include <utility>

#include "numerics/anosimrank.h"

namespace anosim {

// Needs only the within-group rank sum, as the rest of total is the between-group sum. Four rows
// in two pairs with ranks 1 to 6, and ranks 1 and 2 within, give rb = 18 / 4 = 4.5, rw = 3 / 2 =
// 1.5 and R = 3 / 3 = 1. With no pair between groups R is 0.
double Rof(double within, int n, int nw, int nb, double total)
{
  if (nb == 0) return 0;
  const double rb = (total - within) / nb;
  const double rw = nw == 0 ? 0.0 : within / nw;
  return (rb - rw) / (n * (n - 1.0) / 4.0);
}

Statistic statistic(const TarrayDD& ranks, const TarrayI& labels, int n)
{
  Statistic s;
  double total = 0;
  // Reads the lower triangle only, so each pair of rows counts once.
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j) {
      total += ranks[i][j];
      if (labels[i] == labels[j]) ++s.nw;
      else ++s.nb;
    }
  if (s.nb == 0) return s;
  anosimR(ranks, labels, n, s.nw, s.nb, s.rb, s.rw, total);
  // The same divisor as in Rof, half the number of pairs, keeps the observed R on the scale of the
  // permuted ones.
  s.R = (s.rb - s.rw) / (n * (n - 1.0) / 4.0);
  return s;
}

bool rankdist(const Tmyarray& sel, const std::vector<int>& rows, MeasureContext& mc, TarrayDD& ranks)
{
  if (!permtest::distances(sel, rows, mc, ranks)) return false;
  // The share of planned distances already done is fixed here, so ranking reports that progress
  // throughout. With nothing planned it is 0, which avoids dividing by zero.
  const double share = mc.planned > 0 ? mc.computed / mc.planned : 0;
  return rankmatrix(ranks, rows.empty() ? sel.numrows : static_cast<int>(rows.size()),
                    [&mc, share] { return !mc.keepgoing || mc.keepgoing(share); });
}

bool prepareoneway(const Tmyarray& sel, MeasureContext& mc, OneWayData& d)
{
  d = OneWayData();
  d.M = sel.numrows;
  d.ng = sel.numgroups1;
  d.groups = sel.group1nums;
  // The work is planned before the first matrix is made, because rankdist reports progress as a
  // share of it.
  permtest::planoneway(mc, d.groups, d.M, d.ng);
  if (!rankdist(sel, {}, mc, d.ranks)) return false;
  bool failed = false;
  // Each pair of groups gets its own matrix, since ranks among a subset of rows differ from their
  // ranks in the full design. After a failure the remaining pairs are still added, with computed
  // false, so the list keeps its full length.
  for (int a = 2; a <= d.ng; ++a)
    for (int b = 1; b < a; ++b) {
      Pair p;
      p.a = a;
      p.b = b;
      if (!failed) {
        const std::vector<int> rows = permtest::pairrows(d.groups, d.M, a, b, p.labels);
        p.k = static_cast<int>(rows.size());
        // Two groups of every row rank the same matrix again: it is shared.
        p.whole = p.k == d.M;
        p.computed = p.whole || rankdist(sel, rows, mc, p.ranks);
        failed = !p.computed;
      }
      d.pairs.push_back(std::move(p));
    }
  return true;
}

// One run for the overall test plus one for each computed pair: three groups with all three pairs
// computed and P = 9999 give 4 x 9999 = 39996. A negative P counts as 0.
long long onewaypermutations(const OneWayData& d, int P)
{
  long long n = 1;
  for (const Pair& p : d.pairs) n += p.computed ? 1 : 0;
  return n * std::max(P, 0);
}

namespace {
// The permutation count of one ranked matrix; -1 when cancelled.
int permutedcount(const TarrayDD& ranks, TarrayI labels, int n, int P, double R, permtest::Runner& runner)
{
  // Shuffling labels keeps the group sizes, so nw and nb hold for every permutation and only the
  // within sum is taken anew. labels is a copy, which leaves the caller's order untouched.
  const Statistic s = statistic(ranks, labels, n);
  const RankSums sums(ranks, n);
  return runner.count(P, labels, n, [&](const TarrayI& l) { return Rof(sums.within(l), n, s.nw, s.nb, sums.total); },
                      R);
}
} // namespace

bool oneway(const OneWayData& d, int P, permtest::Runner& runner, OneWayResult& out)
{
  const int ng = d.ng;
  out = OneWayResult();
  out.P = P;
  out.pvals = newmatrix(ng, ng);
  out.bonfvals = newmatrix(ng, ng);
  out.rvals = newmatrix(ng, ng);
  // Marks every off-diagonal cell first, so that pairs skipped below still read as not computed.
  for (int a = 1; a <= ng; ++a)
    for (int b = 1; b <= ng; ++b)
      if (a != b) out.pvals[a][b] = notcomputed;
  out.overall = statistic(d.ranks, d.groups, d.M);
  const int c = permutedcount(d.ranks, d.groups, d.M, P, out.overall.R, runner);
  if (c < 0) return false;
  out.p = permtest::pvalue(c, P);
  // The number of pairs of groups, for the Bonferroni correction. Three groups give K = 3, so p =
  // 0.02 becomes 0.06; the product is capped at 1.
  const double K = ng * (ng - 1) / 2.0;
  for (const Pair& pair : d.pairs) {
    if (!pair.computed) continue;
    const TarrayDD& ranks = pair.whole ? d.ranks : pair.ranks;
    const double R = statistic(ranks, pair.labels, pair.k).R;
    const int pc = permutedcount(ranks, pair.labels, pair.k, P, R, runner);
    if (pc < 0) return false;
    const double p = permtest::pvalue(pc, P);
    out.pvals[pair.a][pair.b] = out.pvals[pair.b][pair.a] = p;
    out.bonfvals[pair.a][pair.b] = out.bonfvals[pair.b][pair.a] = std::min(1.0, p * K);
    out.rvals[pair.a][pair.b] = out.rvals[pair.b][pair.a] = R;
  }
  out.seqbonf = permtest::pairwisemarks(out.pvals, ng, notcomputed);
  return true;
}

Prepared preparetwoway(const Tmyarray& sel, MeasureContext& mc, FactorTest& A, FactorTest& B, QString& message)
{
  A = FactorTest();
  B = FactorTest();
  // The matrices of the levels of both factors.
  for (const auto& [within, levels] : {std::pair{&sel.group2nums, sel.numgroups2}, std::pair{&sel.group1nums, sel.numgroups1}}) {
    std::vector<int> sizes(static_cast<std::size_t>(std::max(levels, 0)) + 1, 0);
    for (int i = 1; i <= sel.numrows; ++i)
      if ((*within)[i] >= 1 && (*within)[i] <= levels) ++sizes[static_cast<std::size_t>((*within)[i])];
    for (int k : sizes) mc.plan(k);
  }
  auto prepare = [&](const TarrayI& within, int nwithin, const TarrayI& tested, const char* onerow,
                     FactorTest& f) -> Prepared {
    for (int l = 1; l <= nwithin; ++l) {
      std::vector<int> rows;
      for (int i = 1; i <= sel.numrows; ++i)
        if (within[i] == l) rows.push_back(i);
      Level v;
      v.k = static_cast<int>(rows.size());
      if (v.k == 1) {
        message = QString::fromLatin1(onerow);
        return Prepared::Refused;
      }
      if (v.k == 0) continue; // a level without rows tests nothing
      if (!rankdist(sel, rows, mc, v.ranks)) return Prepared::MeasureFailed;
      v.labels = newivector(v.k);
      // A level of one factor can only test the other if at least two of that factor's levels
      // occur in it; otherwise there is no pair between groups.
      bool between = false;
      for (int i = 0; i < v.k; ++i) {
        v.labels[i + 1] = tested[rows[i]];
        between = between || v.labels[i + 1] != v.labels[1];
      }
      if (!between) {
        message = QStringLiteral("Insufficient group level combinations");
        return Prepared::Refused;
      }
      f.levels.push_back(std::move(v));
    }
    return Prepared::Ok;
  };
  // Factor A is tested within the levels of B, and the next call swaps the roles.
  Prepared r = prepare(sel.group2nums, sel.numgroups2, sel.group1nums, "Factor B contains level(s) with only one row", A);
  if (r != Prepared::Ok) return r;
  return prepare(sel.group1nums, sel.numgroups1, sel.group2nums, "Factor A contains level(s) with only one row", B);
}

bool twowaytest(FactorTest& f, int P, permtest::Runner& runner)
{
  const int L = static_cast<int>(f.levels.size());
  // permuted[j] gathers R of permutation j over all levels, so each level can be shuffled by
  // itself and the mean taken afterwards. Labels never cross levels, which holds the other factor
  // fixed.
  std::vector<double> permuted(static_cast<std::size_t>(std::max(P, 0)) + 1, 0.0);
  double sum = 0;
  for (const Level& v : f.levels) {
    const Statistic s = statistic(v.ranks, v.labels, v.k);
    sum += s.R;
    const RankSums sums(v.ranks, v.k);
    TarrayI labels = v.labels;
    if (!runner.run(P, labels, v.k, [&](int j, const TarrayI& l) {
          permuted[j] += Rof(sums.within(l), v.k, s.nw, s.nb, sums.total);
        }))
      return false;
  }
  // The mean over levels: 0.8 and 0.6 give 0.7. The permuted means get the same cap and divisor,
  // so equal cases compare as equal.
  f.R = std::min(1.0, sum / std::max(L, 1));
  int count = 0;
  for (int j = 1; j <= P; ++j)
    if (permtest::atleast(std::min(1.0, permuted[j] / std::max(L, 1)), f.R)) ++count;
  f.p = permtest::pvalue(count, P);
  return true;
}

QString norepdesign(const Tmyarray& sel, std::vector<std::vector<int>>& cellrow)
{
  const int a = sel.numgroups1, b = sel.numgroups2;
  cellrow.assign(static_cast<std::size_t>(a) + 1, std::vector<int>(static_cast<std::size_t>(b) + 1, 0));
  const QString refusal = QStringLiteral("There must be one row for each group combination");
  // With exactly a x b rows and no combination used twice, every combination must be filled, so no
  // search for empty cells is needed. The product is taken in long long to avoid int overflow.
  if (static_cast<long long>(a) * b != sel.numrows) return refusal;
  for (int i = 1; i <= sel.numrows; ++i) {
    int& cell = cellrow[sel.group1nums[i]][sel.group2nums[i]];
    // Rows count from 1, so 0 means the cell is still free.
    if (cell != 0) return refusal;
    cell = i;
  }
  return QString();
}

bool preparenorep(const Tmyarray& sel, const std::vector<std::vector<int>>& cellrow, bool factorA, MeasureContext& mc,
                  NoRepFactor& f)
{
  f = NoRepFactor();
  f.a = factorA ? sel.numgroups1 : sel.numgroups2;
  f.b = factorA ? sel.numgroups2 : sel.numgroups1;
  for (int l = 1; l <= f.b; ++l) mc.plan(f.a);
  for (int l = 1; l <= f.b; ++l) {
    std::vector<int> rows;
    for (int i = 1; i <= f.a; ++i) rows.push_back(factorA ? cellrow[i][l] : cellrow[l][i]);
    TarrayDD ranks;
    if (!rankdist(sel, rows, mc, ranks)) return false;
    // norepstatistic looks up shuffled positions, where the first index may be the smaller one, so
    // the upper triangle must be filled too.
    for (int i = 2; i <= f.a; ++i)
      for (int j = 1; j < i; ++j) ranks[j][i] = ranks[i][j];
    f.ranks.push_back(std::move(ranks));
  }
  return true;
}

// Needs a of at least 3 and b of at least 2, as K = 1 or a single level would divide by zero.
double norepstatistic(const NoRepFactor& f, const std::vector<TarrayI>& positions)
{
  const int a = f.a, b = f.b;
  const double K = a * (a - 1) / 2.0;
  // Each level's rank column under its positions: the pair at positions (x, y) holds the ranks of
  // the rows placed there; ranks do not change when rows are relabelled.
  std::vector<std::vector<double>> cols(static_cast<std::size_t>(b));
  for (int l = 0; l < b; ++l) {
    const TarrayI& v = positions[static_cast<std::size_t>(l)];
    const TarrayDD& r = f.ranks[static_cast<std::size_t>(l)];
    auto& c = cols[static_cast<std::size_t>(l)];
    c.reserve(static_cast<std::size_t>(K));
    for (int x = 2; x <= a; ++x)
      for (int y = 1; y < x; ++y) c.push_back(r[v[x]][v[y]]);
  }
  double sum = 0;
  for (int l = 1; l < b; ++l)
    for (int m = 0; m < l; ++m) {
      double D = 0;
      for (std::size_t e = 0; e < cols[l].size(); ++e) {
        const double dd = cols[l][e] - cols[m][e];
        D += dd * dd;
      }
      // Spearman's formula over the K pairs of rows. With a = 4, K = 6; fully reversed ranks give
      // D = 70 and 1 - 420 / 210 = -1.
      sum += 1 - 6 * D / (K * (K * K - 1));
    }
  return sum / (b * (b - 1) / 2.0);
}

bool noreptest(NoRepFactor& f, int P, permtest::Runner& runner)
{
  // The observed statistic uses identity positions; runstrata then shuffles them within each level
  // of the other factor, each level being a stratum of f.a rows.
  std::vector<TarrayI> positions(static_cast<std::size_t>(f.b), newivector(f.a));
  for (auto& v : positions)
    for (int i = 1; i <= f.a; ++i) v[i] = i;
  f.R = norepstatistic(f, positions);
  int count = 0;
  const std::vector<int> sizes(static_cast<std::size_t>(f.b), f.a);
  if (!runner.runstrata(P, positions, sizes, [&](int, const std::vector<TarrayI>& v) {
        if (permtest::atleast(norepstatistic(f, v), f.R)) ++count;
      }))
    return false;
  f.p = permtest::pvalue(count, P);
  return true;
}

} // namespace anosim
