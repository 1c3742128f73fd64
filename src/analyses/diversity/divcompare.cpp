/*
 * Compares the diversity of two samples index by index, with p values from random tables that keep
 * the row and column totals. compute() takes the observed indices of both samples, turns the
 * counts into a taxa by 2 table, and has fromcounts() evaluate each redrawn table just like the
 * observed counts. An index's p value is the share of replicates whose difference is at least the
 * observed one. Result carries the outcome to fillgrid(), which shows p values only when the test
 * ran to its end.
 */
#include "analyses/diversity/divcompare.h"

#include <cmath>

#include "analyses/diversity/diversity.h"
#include "numerics/numbers.h"
#include "numerics/randomtable.h"
#include "workbench/cellgrid.h"

namespace divcompare {

// Name i belongs to Row value i + 1, so a change of order here must be made in the enum too.
QStringList rownames()
{
  return {QStringLiteral("Taxa S"),       QStringLiteral("Individuals"),    QStringLiteral("Dominance"),
          QStringLiteral("Shannon H"),    QStringLiteral("Evenness e^H/S"), QStringLiteral("Simpson indx"),
          QStringLiteral("Menhinick"),    QStringLiteral("Margalef"),       QStringLiteral("Equitability J"),
          QStringLiteral("Fisher alpha"), QStringLiteral("Berger-Parker")};
}

namespace {

// These values index Values, the counters in compute() and the grid rows alike; they start at 1
// because grid row 0 is the heading.
enum Row { rS = 1, rN, rD, rH, rE, rSimpson, rMenhinick, rMargalef, rJ, rAlpha, rBerger };

// The indices from the drawn or observed counts; Nobs is the sample's observed size, which the
// Menhinick and Margalef values of replicates also use.
Values fromcounts(const std::vector<double>& x, double N, double Nobs, bool unbiased)
{
  // Whatever is not assigned below stays missing, such as Margalef for Nobs = 1 and J for a single
  // taxon, where the logarithm in the divisor would be 0.
  Values v;
  v.fill(MISSING_VALUE);
  double S = 0, mx = 0, H = 0, D = 0, unb = 0;
  for (double c : x) {
    if (c > 0) S += 1;
    const double t = std::trunc(c);
    if (t > mx) mx = t;
    const double p = c / N;
    if (p > 0) H -= p * std::log(p);
    D += p * p;
    unb += c * (c - 1);
  }
  v[rS] = S;
  v[rN] = N;
  // Counts 3 and 1 give N = 4, D = 9/16 + 1/16 = 0.625 and H = 0.562. Unbiased, H gains 1/8 and
  // becomes 0.687, and D = (3 * 2 + 0) / (4 * 3) = 0.5. Evenness, Simpson and J below use the
  // corrected values.
  if (unbiased) {
    // Miller-Madow: the bias of the plug-in Shannon estimate is added back.
    H += (S - 1) / (2 * N);
    D = N > 1 ? unb / (N * (N - 1)) : MISSING_VALUE;
  }
  v[rD] = D;
  v[rH] = H;
  v[rE] = std::exp(H) / S;
  v[rSimpson] = ismissing(D) ? MISSING_VALUE : 1 - D;
  v[rMenhinick] = S / std::sqrt(Nobs);
  if (Nobs > 1) v[rMargalef] = (S - 1) / std::log(Nobs);
  if (S > 1) v[rJ] = H / std::log(S);
  v[rAlpha] = diversity::fisheralpha(N, static_cast<int>(S));
  v[rBerger] = mx / N;
  return v;
}

} // namespace

Values indices(const std::vector<double>& x, bool unbiased)
{
  double N = 0;
  for (double c : x) N += std::trunc(c);
  // fromcounts() divides by N, so a sample without a whole individual is answered here. S still
  // counts every value above 0: a lone 0.4 gives S = 1 with N = 0.
  if (N == 0) {
    Values v;
    v.fill(MISSING_VALUE);
    v[rN] = 0;
    v[rS] = 0;
    for (double c : x) v[rS] += c > 0;
    return v;
  }
  return fromcounts(x, N, N, unbiased);
}

Result compute(const TarrayD& a, const TarrayD& b, bool unbiased, int reps, const std::function<bool(double)>& keepgoing)
{
  Result r;
  std::vector<double> xa, xb;
  const int M = std::min(highindex(a), highindex(b));
  for (int j = 1; j <= M; ++j) {
    // Missing cells are dropped from each sample on its own, so xa and xb may differ in length;
    // the indices need no pairing of taxa.
    if (!ismissing(a[static_cast<std::size_t>(j)])) xa.push_back(a[static_cast<std::size_t>(j)]);
    if (!ismissing(b[static_cast<std::size_t>(j)])) xb.push_back(b[static_cast<std::size_t>(j)]);
  }
  r.v1 = indices(xa, unbiased);
  r.v2 = indices(xb, unbiased);
  r.p.fill(MISSING_VALUE);
  // Without individuals in both samples there is nothing to permute: tested stays false, the p
  // values stay missing and no failure is set.
  if (r.v1[rN] == 0 || r.v2[rN] == 0) return r;

  // The random tables hold at most 30000 individuals; the sum is taken in double first, so that
  // larger counts never reach the integer table.
  double whole = 0;
  for (int j = 1; j <= M; ++j)
    for (double v : {a[static_cast<std::size_t>(j)], b[static_cast<std::size_t>(j)]})
      if (!ismissing(v)) whole += std::abs(std::trunc(v));
  // Written as a negation so that a NaN sum is refused as well.
  if (!(whole <= 30000)) {
    r.failure = QStringLiteral("Error in permutation, N>30000");
    return r;
  }

  // The table: rows in which either sample has at least one whole individual.
  TarrayI rows = newivector(0), cols = newivector(2);
  std::vector<std::array<int, 2>> table;
  for (int j = 1; j <= M; ++j) {
    const double u = a[static_cast<std::size_t>(j)], w = b[static_cast<std::size_t>(j)];
    const int cu = ismissing(u) ? 0 : static_cast<int>(std::trunc(u)), cw = ismissing(w) ? 0 : static_cast<int>(std::trunc(w));
    // A taxon with no whole individual in either sample would be a row with total 0; counts 0.5
    // and 0 truncate to such a row.
    if (cu < 1 && cw < 1) continue;
    table.push_back({cu, cw});
  }
  const int nrow = static_cast<int>(table.size());
  rows = newivector(nrow);
  for (int i = 1; i <= nrow; ++i) {
    // Row totals are the pooled counts of each taxon and column totals the sample sizes; every
    // replicate is drawn with both fixed.
    rows[static_cast<std::size_t>(i)] = table[static_cast<std::size_t>(i - 1)][0] + table[static_cast<std::size_t>(i - 1)][1];
    cols[1] += table[static_cast<std::size_t>(i - 1)][0];
    cols[2] += table[static_cast<std::size_t>(i - 1)][1];
  }
  TarrayI work;
  TarrayII drawn = newimatrix(nrow, 2);
  bool initialised = false;
  int fault = 0, total = 0, nrowm = 0, ncolm = 0;
  TarrayD logfact = newvector(cols[1] + cols[2] + 2);
  const double N1 = r.v1[rN], N2 = r.v2[rN];
  // For each index, valid counts the replicates in which it is defined for both samples, and count
  // those among them at least as extreme as the observed pair.
  std::array<int, numrows + 1> count{}, valid{};
  std::vector<double> c1(static_cast<std::size_t>(nrow)), c2(static_cast<std::size_t>(nrow));
  for (int k = 1; k <= reps; ++k) {
    // A replicate draws a table of up to 30000 individuals.
    if (k % 100 == 1 && keepgoing && !keepgoing(static_cast<double>(k - 1) / reps)) {
      r.stopped = true;
      return r;
    }
    randomtable(nrow, 2, rows, cols, work, drawn, initialised, fault, total, nrowm, ncolm, logfact);
    if (fault != 0) {
      r.failure = fault == 5 ? QStringLiteral("Error in permutation, N>30000")
                             : QStringLiteral("Error %1 in permutation").arg(fault);
      return r;
    }
    for (int i = 1; i <= nrow; ++i) {
      c1[static_cast<std::size_t>(i - 1)] = drawn[static_cast<std::size_t>(i)][1];
      c2[static_cast<std::size_t>(i - 1)] = drawn[static_cast<std::size_t>(i)][2];
    }
    const Values w1 = fromcounts(c1, cols[1], N1, unbiased), w2 = fromcounts(c2, cols[2], N2, unbiased);
    for (int row = rS; row <= rBerger; ++row) {
      // The column totals are fixed, so N cannot vary between replicates and gets no p value.
      if (row == rN) continue;
      const double o1 = r.v1[static_cast<std::size_t>(row)], o2 = r.v2[static_cast<std::size_t>(row)];
      const double d1 = w1[static_cast<std::size_t>(row)], d2 = w2[static_cast<std::size_t>(row)];
      if (ismissing(o1) || ismissing(o2) || ismissing(d1) || ismissing(d2)) continue;
      ++valid[static_cast<std::size_t>(row)];
      // The absolute difference makes the test two-sided, and ties count as extreme.
      if (std::abs(d1 - d2) >= std::abs(o1 - o2)) ++count[static_cast<std::size_t>(row)];
    }
  }
  r.tested = true;
  for (int row = rS; row <= rBerger; ++row) {
    if (row == rN) continue;
    // Replicates where an index is undefined (Fisher's alpha of all singletons) take no part.
    const double o1 = r.v1[static_cast<std::size_t>(row)], o2 = r.v2[static_cast<std::size_t>(row)];
    if (ismissing(o1) || ismissing(o2)) continue;
    // The observed table counts as one more draw, so p is never 0: 49 extreme among 999 valid
    // replicates give 50 / 1000 = 0.05. With no valid replicate p is 1.
    r.p[static_cast<std::size_t>(row)] =
        (count[static_cast<std::size_t>(row)] + 1.0) / (valid[static_cast<std::size_t>(row)] + 1.0);
  }
  return r;
}

void fillgrid(CellGrid& grid, const Result& r, const QString& name1, const QString& name2)
{
  CellGridUpdate update(grid);
  grid.setSize(0, 0);
  grid.setSize(numrows + 1, 4);
  grid.setCell(0, 1, name1);
  grid.setCell(0, 2, name2);
  grid.setCell(0, 3, QStringLiteral("Perm p(eq)"));
  const QStringList names = rownames();
  for (int row = 1; row <= numrows; ++row) grid.setCell(row, 0, names[row - 1]);
  auto value = [](int row, double v) {
    // Whole numbers while they are exact in a double.
    if ((row == rS || row == rN) && std::abs(v) <= 9007199254740992.0) return QString::number(static_cast<long long>(v));
    return diversity::cellvalue(v);
  };
  for (int row = rS; row <= rN; ++row) {
    grid.setCell(row, 1, value(row, r.v1[static_cast<std::size_t>(row)]));
    grid.setCell(row, 2, value(row, r.v2[static_cast<std::size_t>(row)]));
  }
  // S and N are shown even for an empty sample; the other indices would all be missing then.
  if (r.v1[rN] == 0 || r.v2[rN] == 0) return;
  for (int row = rD; row <= rBerger; ++row) {
    // Margalef and J are left empty where they are not defined.
    for (int s = 1; s <= 2; ++s) {
      const double v = (s == 1 ? r.v1 : r.v2)[static_cast<std::size_t>(row)];
      grid.setCell(row, s, (row == rMargalef || row == rJ) && ismissing(v) ? QString() : value(row, v));
    }
  }
  // N has no permutation test: this cell just tells whether the two sizes are equal, 1, or not, 0.
  grid.setCell(rN, 3, r.v1[rN] == r.v2[rN] ? QStringLiteral("1") : QStringLiteral("0"));
  if (!r.tested) return;
  for (int row = rS; row <= rBerger; ++row) {
    if (row == rN) continue;
    const double p = r.p[static_cast<std::size_t>(row)];
    // A p value is missing where the index is undefined in either observed sample, and its cell is
    // left empty.
    grid.setCell(row, 3, ismissing(p) ? QString() : diversity::cellvalue(p));
  }
}

} // namespace divcompare
