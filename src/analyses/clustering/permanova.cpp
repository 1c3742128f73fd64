/*
 * Tests whether groups of rows differ, by splitting sums of squared distances into between and
 * within parts and comparing the F of the real labels with the F of shuffled ones. The prepare
 * functions measure the distances and keep them scaled and squared; oneway and twoway then permute
 * labels over those fixed matrices. A matrix must come from npmanovadist before any sum is taken,
 * and its factor f travels with it so that reported sums can be put back into the distances'
 * units. F is a ratio, so the factor never matters to it or to the p values.
 */
#include "analyses/clustering/permanova.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"

namespace permanova {

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();

// The within sum of squares of a labelling: each label's pair sum over its size.
double withinss(const permtest::PairSums& sums, const TarrayI& labels, const TarrayI& sizes, std::vector<double>& buf)
{
  sums.withinbylabel(labels, buf);
  double s = 0;
  // Labels count from 1, so entry 0 is passed over. A label with no pair sum is skipped too, which
  // avoids 0/0 for an empty one.
  for (std::size_t l = 1; l < buf.size(); ++l)
    if (buf[l] != 0) s += buf[l] / sizes[l];
  return s;
}

// Labels must lie in 1..top, as they index the counts directly.
TarrayI countlabels(const TarrayI& labels, int n, int top)
{
  TarrayI c = newivector(top);
  for (int i = 1; i <= n; ++i) ++c[labels[i]];
  return c;
}
} // namespace

// Turns the distances into scaled squares in place, both triangles alike. An empty rows list means
// the whole selection. On false, f has not been set.
bool npmanovadist(const Tmyarray& sel, const std::vector<int>& rows, permtest::MeasureContext& mc, TarrayDD& cmat, double& f)
{
  if (!permtest::distances(sel, rows, mc, cmat)) return false;
  const int k = rows.empty() ? sel.numrows : static_cast<int>(rows.size());
  double big = 0;
  // Only finite entries choose the scale, so one infinite or NaN distance cannot spoil the factor
  // for the rest.
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j)
      if (std::isfinite(cmat[i][j])) big = std::max(big, std::fabs(cmat[i][j]));
  f = binaryscale(big);
  // Scaling comes before squaring because the square of a very large or very small distance could
  // overflow or vanish. Sums over these entries therefore carry f twice, which is the 2 given to
  // unscaled.
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) cmat[i][j] = (cmat[i][j] * f) * (cmat[i][j] * f);
  return true;
}

// Expects squared distances and visits each pair once. With four rows in groups {1,2} and {3,4},
// squares of 1 within and 9 across, sst is (2 + 36) / 4 = 9.5 and ssw is 1/2 + 1/2 = 1; pseudoF
// then gives (8.5 / 1) / (1 / 2) = 17.
void dostat(const TarrayDD& cmat, const TarrayI& group, const TarrayI& groupn, int M, double& sst, double& ssw)
{
  sst = 0;
  ssw = 0;
  for (int i = 2; i <= M; ++i)
    for (int j = 1; j < i; ++j) {
      sst += cmat[i][j];
      if (group[i] == group[j]) ssw += cmat[i][j] / groupn[group[i]];
    }
  sst /= M;
}

// The tolerance is relative to the total, so it works at any scale; with both at 0 it still
// answers true.
bool iszero(double ss, double total) { return std::fabs(ss) <= 1e-12 * std::fabs(total); }

namespace {

// A sum of squares as the difference of two: identical groups leave rounding of either sign, which
// is 0 (no negative F); a semimetric distance can make it truly negative, which stays.
double between(double a, double b, double total) { return iszero(a - b, total) ? 0 : a - b; }

} // namespace

double pseudoF(double sst, double ssw, int groups, int M)
{
  // Checked first, as a within sum of nothing but rounding would give a huge meaningless quotient
  // or a division by zero.
  if (iszero(ssw, sst)) return infinity;
  return (between(sst, ssw, sst) / (groups - 1)) / (ssw / (M - groups));
}

bool prepareoneway(const Tmyarray& sel, permtest::MeasureContext& mc, OneWayData& d)
{
  d = OneWayData();
  d.M = sel.numrows;
  d.pg = sel.numgroups1;
  d.groups = sel.group1nums;
  d.groupn = countlabels(d.groups, d.M, d.pg);
  permtest::planoneway(mc, d.groups, d.M, d.pg);
  if (!npmanovadist(sel, {}, mc, d.cmat, d.f)) return false;
  dostat(d.cmat, d.groups, d.groupn, d.M, d.sst, d.ssw);
  bool failed = false;
  // Pairs come in the order (2,1), (3,1), (3,2) and so on. In the pair's own labels b is 1 and a
  // is 2, the order the sizes follow.
  for (int a = 2; a <= d.pg; ++a)
    for (int b = 1; b < a; ++b) {
      Pair p;
      p.a = a;
      p.b = b;
      // After the first pair whose distances fail, the later ones are not measured. They are still
      // listed, uncomputed, and the overall test stays usable.
      if (!failed) {
        const std::vector<int> rows = permtest::pairrows(d.groups, d.M, a, b, p.labels);
        p.n = static_cast<int>(rows.size());
        p.sizes = newivector(2);
        p.sizes[1] = d.groupn[b];
        p.sizes[2] = d.groupn[a];
        // This factor is dropped, since a pair reports only F and p and no sums of squares.
        double f = 1;
        // Two groups of every row make the same matrix again: it is shared.
        p.whole = p.n == d.M;
        p.computed = p.whole || npmanovadist(sel, rows, mc, p.cmat, f);
        failed = !p.computed;
      }
      d.pairs.push_back(std::move(p));
    }
  return true;
}

// The overall test and each computed pair take P shuffles: three groups with all pairs computed
// and P = 999 make 4 * 999 = 3996. A negative P counts as 0.
long long onewaypermutations(const OneWayData& d, int P)
{
  long long n = 1;
  for (const Pair& p : d.pairs) n += p.computed ? 1 : 0;
  return n * std::max(P, 0);
}

namespace {
// The permutation count of one labelling; -1 when cancelled.
int permutedcount(const TarrayDD& cmat, TarrayI labels, const TarrayI& sizes, int groups, int n, int P, double F,
                  permtest::Runner& runner)
{
  const permtest::PairSums sums(cmat, n);
  // Shuffling labels leaves the total unchanged, so it is taken once and only the within sum is
  // recomputed for each shuffle.
  const double sst = sums.total / n;
  std::vector<double> buf;
  return runner.count(P, labels, n, [&](const TarrayI& l) { return pseudoF(sst, withinss(sums, l, sizes, buf), groups, n); },
                      F);
}
} // namespace

bool oneway(const OneWayData& d, int P, permtest::Runner& runner, OneWayResult& out)
{
  const int pg = d.pg;
  out = OneWayResult();
  out.P = P;
  out.pvals = newmatrix(pg, pg);
  out.fvals = newmatrix(pg, pg);
  out.bonfvals = newmatrix(pg, pg);
  for (int a = 1; a <= pg; ++a)
    for (int b = 1; b <= pg; ++b)
      if (a != b) out.pvals[a][b] = notcomputed;
  out.sst = unscaled(d.sst, d.f, 2);
  out.ssw = unscaled(d.ssw, d.f, 2);
  out.F = pseudoF(d.sst, d.ssw, pg, d.M);
  const int c = permutedcount(d.cmat, d.groups, d.groupn, pg, d.M, P, out.F, runner);
  if (c < 0) return false;
  out.p = permtest::pvalue(c, P);
  // The number of pairs, the Bonferroni factor: 4 groups give 6, so p = 0.02 becomes 0.12 and p =
  // 0.3 is capped at 1.
  const double K = pg * (pg - 1) / 2.0;
  for (const Pair& pair : d.pairs) {
    if (!pair.computed) continue;
    double sst = 0, ssw = 0;
    // A pair that covers every row has left its own matrix empty, so the main one must be read.
    const TarrayDD& cmat = pair.whole ? d.cmat : pair.cmat;
    dostat(cmat, pair.labels, pair.sizes, pair.n, sst, ssw);
    // A pair with no spread within its groups keeps p = 1 and an undefined F, and runs no
    // shuffles.
    double p = 1, F = std::numeric_limits<double>::quiet_NaN();
    if (!iszero(ssw, sst)) {
      F = pseudoF(sst, ssw, 2, pair.n);
      const int pc = permutedcount(cmat, pair.labels, pair.sizes, 2, pair.n, P, F, runner);
      if (pc < 0) return false;
      p = permtest::pvalue(pc, P);
    }
    out.pvals[pair.a][pair.b] = out.pvals[pair.b][pair.a] = p;
    out.bonfvals[pair.a][pair.b] = out.bonfvals[pair.b][pair.a] = std::min(1.0, p * K);
    out.fvals[pair.a][pair.b] = out.fvals[pair.b][pair.a] = F;
  }
  out.seqbonf = permtest::pairwisemarks(out.pvals, pg, notcomputed);
  return true;
}

QString onewayreport(const OneWayResult& r, const QString& index)
{
  auto general = [](double x) { return QString::fromStdString(formatresult(x, 4)); };
  auto line = [](const char* label, const QString& value) {
    return QString::fromLatin1(label) + QStringLiteral("<ind x=\"200\">") + value + QStringLiteral("<br>");
  };
  QString text = QStringLiteral("<b>PERMANOVA</b><br><br>") + index + line("<b>Permutation <i>N</i>:</b>", QString::number(r.P));
  text += line("<b>Total sum of squares:</b>", general(r.sst));
  text += line("<b>Within-group sum of squares:</b>", general(r.ssw));
  text += line("<b><i>F</i>:</b>", general(r.F));
  text += line("<b><i>p</i> (same):</b>", general(r.p));
  return text;
}

// Empty text means balanced. Divisibility alone is not enough: 12 rows in 2 x 3 cells pass it, yet
// each cell must also hold exactly 2. Both factors need at least one level, as their product
// divides M.
QString twowaybalance(const Tmyarray& sel)
{
  const int a = sel.numgroups1, b = sel.numgroups2, M = sel.numrows;
  const QString refusal = QStringLiteral("Unbalanced design (unequal numbers of rows in the cells), not supported");
  if (M % (a * b) != 0) return refusal;
  TarrayII cells = newimatrix(a, b);
  for (int i = 1; i <= M; ++i) ++cells[sel.group1nums[i]][sel.group2nums[i]];
  for (int x = 1; x <= a; ++x)
    for (int y = 1; y <= b; ++y)
      if (cells[x][y] != M / (a * b)) return refusal;
  return QString();
}

bool preparetwoway(const Tmyarray& sel, permtest::MeasureContext& mc, TwoWayData& d)
{
  d = TwoWayData();
  d.M = sel.numrows;
  d.a = sel.numgroups1;
  d.b = sel.numgroups2;
  // Exact only for a balanced design, so twowaybalance has to have accepted the selection.
  d.n = d.M / (d.a * d.b);
  d.A = sel.group1nums;
  d.B = sel.group2nums;
  mc.plan(d.M);
  return npmanovadist(sel, {}, mc, d.cmat, d.f);
}

namespace {
// Within sums of squares of the cells and of each factor for one assignment of the label pairs.
struct TwoWaySums {
  // A reference, so the data must outlive this object.
  const TwoWayData& d;
  permtest::PairSums sums;
  TarrayI nA, nB, ncell, cell;
  std::vector<double> buf;
  explicit TwoWaySums(const TwoWayData& data) : d(data), sums(data.cmat, data.M)
  {
    nA = countlabels(d.A, d.M, d.a);
    nB = countlabels(d.B, d.M, d.b);
    ncell = newivector(d.a * d.b);
    // Cell sizes, like nA and nB, are set once: shuffling whole rows moves label pairs about
    // without changing how many there are of each.
    for (int l = 1; l <= d.a * d.b; ++l) ncell[l] = d.n;
    cell = newivector(d.M);
  }
  void within(const TarrayI& A, const TarrayI& B, double& WA, double& WB, double& SSR)
  {
    // Numbers the cells 1..a*b: with b = 3, levels (1,3) give 3 and (2,1) give 4.
    for (int i = 1; i <= d.M; ++i) cell[i] = (A[i] - 1) * d.b + B[i];
    SSR = withinss(sums, cell, ncell, buf);
    WA = withinss(sums, A, nA, buf);
    WB = withinss(sums, B, nB, buf);
  }
};
} // namespace

namespace {
// The sums of squares and mean squares in the distances' own units.
void unscale(TwoWayResult& out, double f)
{
  // Run once, as the last step, because the F values are formed from the scaled sums.
  for (Source* x : {&out.A, &out.B, &out.AB, &out.R, &out.T}) {
    x->SS = unscaled(x->SS, f, 2);
    x->MS = unscaled(x->MS, f, 2);
  }
}
} // namespace

bool twoway(const TwoWayData& d, int P, permtest::Runner& runner, TwoWayResult& out)
{
  out = TwoWayResult();
  out.P = P;
  TwoWaySums s(d);
  const double SST = s.sums.total / d.M;
  double WA = 0, WB = 0, SSR = 0;
  s.within(d.A, d.B, WA, WB, SSR);
  out.T.SS = SST;
  out.T.df = d.M - 1;
  out.R.SS = SSR;
  out.R.df = d.M - d.a * d.b;
  out.R.MS = SSR / out.R.df;
  out.A.df = d.a - 1;
  out.B.df = d.b - 1;
  out.AB.df = (d.a - 1) * (d.b - 1);
  auto fill = [&](Source& x, double SS) {
    x.SS = SS;
    x.MS = SS / x.df;
  };
  fill(out.A, between(SST, WA, SST));
  fill(out.B, between(SST, WB, SST));
  // Needs the A and B sums filled above, as the interaction is what remains of the total after
  // both factors and the residual.
  fill(out.AB, between(SST - out.A.SS - out.B.SS, SSR, SST));
  out.computable = !iszero(SSR, SST);
  // Without residual spread there is no F or p to give, but the sums of squares are still reported
  // and the call counts as done.
  if (!out.computable) {
    unscale(out, d.f);
    return true;
  }
  auto F = [&](double SS, int df, double ssr) { return iszero(ssr, SST) ? infinity : (SS / df) / (ssr / out.R.df); };
  out.A.F = F(out.A.SS, out.A.df, SSR);
  out.B.F = F(out.B.SS, out.B.df, SSR);
  out.AB.F = F(out.AB.SS, out.AB.df, SSR);
  // Rows are relabelled as wholes: an index vector is shuffled and both labels follow it.
  TarrayI index = newivector(d.M), A = newivector(d.M), B = newivector(d.M);
  for (int i = 1; i <= d.M; ++i) index[i] = i;
  int cA = 0, cB = 0, cAB = 0;
  const bool whole = runner.run(P, index, d.M, [&](int, const TarrayI& idx) {
    // A and B are reused by each shuffle. Taking both labels through the same index keeps every
    // cell at d.n rows, which the fixed sizes in s rely on.
    for (int i = 1; i <= d.M; ++i) {
      A[i] = d.A[idx[i]];
      B[i] = d.B[idx[i]];
    }
    double wa = 0, wb = 0, ssr = 0;
    s.within(A, B, wa, wb, ssr);
    const double ssa = SST - wa, ssb = SST - wb;
    if (permtest::atleast(F(ssa, out.A.df, ssr), out.A.F)) ++cA;
    if (permtest::atleast(F(ssb, out.B.df, ssr), out.B.F)) ++cB;
    if (permtest::atleast(F(SST - ssa - ssb - ssr, out.AB.df, ssr), out.AB.F)) ++cAB;
  });
  // On a cancelled run the sums in out are still scaled and the p values unset, so out must not be
  // used.
  if (!whole) return false;
  out.A.p = permtest::pvalue(cA, P);
  out.B.p = permtest::pvalue(cB, P);
  out.AB.p = permtest::pvalue(cAB, P);
  unscale(out, d.f);
  return true;
}

} // namespace permanova
