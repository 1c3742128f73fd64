// The correlation table against R (association/correlation.R): cor.test, the exact Spearman p by
// enumeration, partial r from lm residuals, polycor::polyserial; the permutation tests against
// the straightforward statistics on the same shuffles; the table's text and the matrix plot.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/association/correlation.h"
#include "analyses/association/polyserial.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "numerics/random.h"
#include "numerics/twosampletests.h"
#include "onebased.h"
#include "shifts.h"
#include "workbench/cellgrid.h"

#include "association/correlation.inc"
#include "univariate/offsets.inc"

namespace {

using correlation::Statistic;

// Row-major values of `cols` columns as a 1-based matrix.
TarrayDD matrix(const std::vector<double>& v, int cols)
{
  const int rows = static_cast<int>(v.size()) / cols;
  TarrayDD m = newmatrix(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m[i][j] = v[static_cast<std::size_t>((i - 1) * cols + j - 1)];
  return m;
}

correlation::Table run(const TarrayDD& m, Statistic s, bool perm = false)
{
  correlation::Table t;
  std::string error;
  EXPECT_TRUE(correlation::compute(m, highindex(m), highindex(m[1]), s, perm, t, error)) << error;
  return t;
}

void expectpairs(const correlation::Table& t, const std::vector<double>& r, const std::vector<double>& p, double rtol, double ptol)
{
  std::size_t at = 0;
  for (int i = 1; i <= t.N; ++i)
    for (int j = 1; j < i; ++j, ++at) {
      EXPECT_NEAR(t.rvals[i][j], r[at], rtol) << i << "," << j;
      EXPECT_EQ(t.rvals[j][i], t.rvals[i][j]);
      EXPECT_NEAR(t.pvals[i][j], p[at], ptol * p[at] + 1e-12) << i << "," << j;
    }
}

TEST(Correlation, PearsonSpearmanAndKendallMatchCorTest)
{
  const TarrayDD iris = matrix(kIris, 4);
  expectpairs(run(iris, Statistic::Pearson), kIrisPearsonR, kIrisPearsonP, 1e-12, 1e-6);
  expectpairs(run(iris, Statistic::SpearmanRs), kIrisSpearmanR, kIrisSpearmanP, 1e-12, 1e-6);
  expectpairs(run(matrix(kUntied, 3), Statistic::Kendall), kKendallTau, kKendallP, 1e-12, 1e-6);
  // "Partial linear" of two columns is Pearson's r.
  const TarrayDD two = matrix(kUntied, 3);
  TarrayDD first(two.size(), newvector(2));
  for (std::size_t i = 1; i < two.size(); ++i) first[i] = {0, two[i][1], two[i][2]};
  const correlation::Table p = run(first, Statistic::Partial);
  EXPECT_DOUBLE_EQ(p.rvals[2][1], run(first, Statistic::Pearson).rvals[2][1]);
}

// Spearman's D of untied columns is cor.test's S, the sum of squared rank differences (its p is
// the normal approximation of D, not R's t approximation of rs, and is not compared).
TEST(Correlation, SpearmanDIsCorTestsS)
{
  const correlation::Table d = run(matrix(kUntied, 3), Statistic::SpearmanD);
  std::size_t at = 0;
  for (int i = 1; i <= d.N; ++i)
    for (int j = 1; j < i; ++j, ++at) EXPECT_NEAR(d.rvals[i][j], kUntiedSpearmanS[at], 1e-9) << i << "," << j;
}

// Columns 1e15 from zero and scaled to the ends of the range: Pearson's r as R gives it on the same
// values; partial and polyserial correlations as without the shift (the data in whole units of
// their last decimal, exact there), whatever the scale.
TEST(Correlation, FarFromZeroAndAtTheEndsOfTheRange)
{
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    const std::vector<double> a = offsetsample('A', c.offset, c.scale), y = offsetsample('C', c.offset, c.scale);
    TarrayDD m = newmatrix(highindex(a), 2);
    for (int i = 1; i <= highindex(a); ++i) m[i] = {0, a[i], y[i]};
    const correlation::Table t = run(m, Statistic::Pearson);
    EXPECT_NEAR(t.rvals[2][1], c.r, 1e-12);
    EXPECT_NEAR(t.pvals[2][1], c.rp, 1e-12);
  }
  const std::vector<double> partial = whole(kPartialData, 1e6), polyx = whole(kPolyX, 10);
  const correlation::Table p0 = run(matrix(partial, 4), Statistic::Partial);
  const auto polytable = [&](const Shift& s) {
    TarrayDD m = newmatrix(static_cast<int>(kPolyX.size()), 2);
    for (std::size_t i = 0; i < kPolyX.size(); ++i) m[i + 1] = {0, shifted(polyx[i], s), kPolyY[i]};
    return m;
  };
  const correlation::Table q0 = run(polytable(Shift{0, 1}), Statistic::Polyserial);
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    const correlation::Table p = run(matrix(shifted(partial, s), 4), Statistic::Partial);
    for (int i = 2; i <= 4; ++i)
      for (int j = 1; j < i; ++j) EXPECT_NEAR(p.rvals[i][j], p0.rvals[i][j], 1e-9) << i << "," << j;
    // The standardised values carry the rounding of their mean 1e15 from zero (0.125 beside a
    // spread of 12), as R's scale() does.
    const correlation::Table q = run(polytable(s), Statistic::Polyserial);
    EXPECT_NEAR(q.rvals[2][1], q0.rvals[2][1], 1e-4);
    EXPECT_NEAR(q.pvals[2][1], q0.pvals[2][1], 1e-3 * q0.pvals[2][1]);
  }
}

TEST(Correlation, SpearmanExactUpToNineCases)
{
  TarrayDD m = newmatrix(7, 2);
  for (int i = 1; i <= 7; ++i) m[i] = {0, kExactX[static_cast<std::size_t>(i - 1)], kExactY[static_cast<std::size_t>(i - 1)]};
  const correlation::Table t = run(m, Statistic::SpearmanRs);
  EXPECT_NEAR(t.rvals[2][1], kExactRsP[0], 1e-12);
  EXPECT_NEAR(t.pvals[2][1], kExactRsP[1], 1e-12);
  // Ten cases: the t-based p of spearman.
  TarrayDD ten = newmatrix(10, 2);
  for (int i = 1; i <= 10; ++i) ten[i] = {0, double(i), double((i * 7) % 11)};
  double D, zd, pd, rs, prs;
  TarrayD x = newvector(10), y = newvector(10);
  for (int i = 1; i <= 10; ++i) {
    x[i] = ten[i][1];
    y[i] = ten[i][2];
  }
  spearman(x, y, 10, D, zd, pd, rs, prs);
  EXPECT_EQ(run(ten, Statistic::SpearmanRs).pvals[2][1], prs);
  const correlation::Table d = run(ten, Statistic::SpearmanD);
  EXPECT_EQ(d.rvals[2][1], D);
  EXPECT_EQ(d.pvals[2][1], pd);
}

TEST(Correlation, ConstantColumnsAndTooFewCases)
{
  TarrayDD m = matrix({1, 5, 2, 2, 5, 1, 3, 5, 4, 4, 5, 3}, 3);
  for (Statistic s : {Statistic::Pearson, Statistic::SpearmanD, Statistic::SpearmanRs, Statistic::Kendall}) {
    const correlation::Table t = run(m, s, true);
    EXPECT_TRUE(ismissing(t.rvals[2][1]) && ismissing(t.pvals[2][1]) && ismissing(t.ppvals[2][1])) << int(s);
    EXPECT_FALSE(ismissing(t.rvals[3][1])) << int(s);
  }
  m[2][1] = m[3][3] = MISSING_VALUE;
  m[4][3] = MISSING_VALUE;
  correlation::Table t;
  std::string error;
  EXPECT_FALSE(correlation::compute(m, 4, 3, Statistic::Pearson, false, t, error));
  EXPECT_EQ(error, "Some pair of columns contains too many missing values");
  EXPECT_FALSE(correlation::compute(m, 4, 3, Statistic::Kendall, false, t, error));
  EXPECT_EQ(error, "Some pair of columns contains too many missing values");
}

TEST(Correlation, PartialMatchesLmResidualsAndReportsSingularSetsOnce)
{
  expectpairs(run(matrix(kPartialData, 4), Statistic::Partial), kPartialR, kPartialP, 1e-10, 1e-6);

  // Column 5 = 0.1 (column 1 + column 2): the pair (3, 4) regresses on all three, a singular
  // system (up to rounding), which gives one warning for the table.
  TarrayDD m = newmatrix(9, 5);
  const double a[] = {1, 3, 2, 5, 4, 7, 6, 8, 2}, b[] = {2, 1, 4, 3, 6, 5, 8, 9, 1}, c[] = {5, 2, 7, 1, 8, 3, 6, 4, 4},
               e[] = {3, 3, 1, 6, 2, 9, 4, 4, 7};
  for (int i = 1; i <= 9; ++i) m[i] = {0, a[i - 1], b[i - 1], c[i - 1], e[i - 1], 0.1 * (a[i - 1] + b[i - 1])};
  const correlation::Table t = run(m, Statistic::Partial);
  EXPECT_EQ(t.warning, "Error in Gauss - singular matrix");
  EXPECT_TRUE(ismissing(t.rvals[4][3]) && ismissing(t.pvals[3][4]));
  EXPECT_NEAR(t.rvals[2][1], -1, 1e-9) << "given column 5, column 1 is column 2 reversed";
  EXPECT_TRUE(ismissing(t.rvals[3][1])) << "columns 2 and 5 explain column 1 entirely";
  EXPECT_FALSE(t.imputed);

  // A missing cell takes its column's mean; no pair is refused.
  TarrayDD mm = matrix(kPartialData, 4);
  const double mean = [&] {
    double s = 0;
    for (int i = 2; i <= 25; ++i) s += mm[i][2];
    return s / 24;
  }();
  mm[1][2] = MISSING_VALUE;
  const correlation::Table imputed = run(mm, Statistic::Partial);
  EXPECT_TRUE(imputed.imputed);
  mm[1][2] = mean;
  EXPECT_DOUBLE_EQ(imputed.rvals[2][1], run(mm, Statistic::Partial).rvals[2][1]);

  // Four cases of four columns: r, but no degree of freedom left for its p.
  TarrayDD small = newmatrix(4, 4);
  for (int i = 1; i <= 4; ++i) small[i] = {0, a[i - 1], b[i - 1], c[i - 1], e[i - 1]};
  const correlation::Table s4 = run(small, Statistic::Partial);
  EXPECT_FALSE(ismissing(s4.rvals[2][1]));
  EXPECT_TRUE(ismissing(s4.pvals[2][1]));
}

TEST(Correlation, PolyserialLikePolycorAndInvariantToCoding)
{
  auto table = [](double shift, double oddvalue = MISSING_VALUE) {
    TarrayDD m = newmatrix(static_cast<int>(kPolyX.size()), 2);
    for (std::size_t i = 0; i < kPolyX.size(); ++i) m[i + 1] = {0, kPolyX[i], kPolyY[i] + shift};
    if (!ismissing(oddvalue)) m[1][2] = oddvalue;
    return m;
  };
  const correlation::Table t = run(table(0), Statistic::Polyserial);
  // The same likelihood maximised by R; polycor's full maximum likelihood moves the thresholds.
  EXPECT_NEAR(t.rvals[2][1], kPolyRho[0], 1e-5);
  EXPECT_NEAR(t.pvals[2][1], kPolyRho[2], 1e-3 * kPolyRho[2]);
  EXPECT_NEAR(t.rvals[2][1], kPolyRho[3], 0.01);
  for (double shift : {10.0, -5.0}) EXPECT_DOUBLE_EQ(run(table(shift), Statistic::Polyserial).rvals[2][1], t.rvals[2][1]);
  EXPECT_TRUE(ismissing(run(table(0, 1.5), Statistic::Polyserial).rvals[2][1]));
  EXPECT_TRUE(ismissing(run(table(0, 101), Statistic::Polyserial).pvals[2][1]));
  TarrayDD flat = table(0);
  for (int i = 1; i <= 20; ++i) flat[i][1] = 4;
  EXPECT_TRUE(ismissing(run(flat, Statistic::Polyserial).rvals[2][1])) << "a constant continuous column";

  correlation::Table r;
  std::string error;
  EXPECT_FALSE(correlation::compute(matrix(kUntied, 3), 20, 3, Statistic::Polyserial, false, r, error));
  EXPECT_EQ(error, "Polyserial correlation supported for two columns only");
  TarrayDD few = table(0);
  for (int i = 3; i <= 20; ++i) few[i][1] = MISSING_VALUE;
  EXPECT_FALSE(correlation::compute(few, 20, 2, Statistic::Polyserial, false, r, error));
  EXPECT_EQ(error, "The columns contain too few non-missing values");

  // No better than rho = 0: chi-square held at 1e-10, p close to 1.
  double rho = 0, chisq = 0;
  const TarrayD z = onebased({-1, 1, -1, 1});
  TarrayD tau = newvector(2);
  tau[1] = 0;
  polyserial::polyser(z, tau, TarrayI{0, 1, 1, 2, 2}, 4, 2, rho, chisq);
  EXPECT_NEAR(rho, 0, 1e-5);
  EXPECT_LE(chisq, 1e-8);
}

// The permutation p of each statistic equals the count of the plain statistic over the same
// shuffles of the library stream.
TEST(Correlation, PermutationCountsMatchThePlainStatistics)
{
  const TarrayD x = onebased({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8}), y = onebased({2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5});
  const int n = 12, nperm = 500;
  for (Statistic s : {Statistic::Pearson, Statistic::SpearmanRs, Statistic::Kendall}) {
    SCOPED_TRACE(int(s));
    auto stat = [&](const TarrayD& yy) {
      double v = 0, z = 0, p = 0, D = 0, zd = 0, pd = 0, rs = 0, prs = 0;
      if (s == Statistic::Kendall) kendallcorrelation(x, yy, n, v, z, p);
      else if (s == Statistic::SpearmanRs) spearman(x, yy, n, D, zd, pd, rs, prs), v = rs;
      else {
        double mx = 0, my = 0;
        for (int i = 1; i <= n; ++i) mx += x[i] / n, my += yy[i] / n;
        for (int i = 1; i <= n; ++i) v += (x[i] - mx) * (yy[i] - my);
      }
      return std::fabs(v);
    };
    setrandomseed(-3);
    const double p = correlation::permutationp(x, y, n, s, nperm);
    setrandomseed(-3);
    TarrayD yy = y;
    const double observed = stat(y);
    int count = 0;
    for (int rep = 0; rep < nperm; ++rep) {
      shuffle(yy, n, RandomStream::Library);
      if (stat(yy) >= observed - 1e-9) ++count;
    }
    EXPECT_DOUBLE_EQ(p, (count + 1.0) / (nperm + 1));
  }
}

// The table stops when asked, at its first pair, within a pair's permutations or within Kendall's
// pairs of cases: false without a message. Asked and never stopped it is the table computed
// unasked.
TEST(Correlation, TheTableStopsWhenAsked)
{
  const TarrayDD iris = matrix(kIris, 4);
  for (const Statistic s : {Statistic::Pearson, Statistic::SpearmanRs, Statistic::Kendall, Statistic::Partial}) {
    SCOPED_TRACE(static_cast<int>(s));
    setrandomseed(-2);
    const correlation::Table unasked = run(iris, s, true);
    correlation::Table t;
    std::string error;
    int questions = 0;
    double last = -1;
    setrandomseed(-2);
    ASSERT_TRUE(correlation::compute(iris, 150, 4, s, true, t, error, [&](double f) {
      ++questions;
      EXPECT_GE(f, last);
      last = f;
      return f < 1;
    }));
    EXPECT_EQ(t.rvals, unasked.rvals);
    EXPECT_EQ(t.ppvals, unasked.ppvals);
    // Kendall's permutations are asked about in blocks of 256, the others one by one.
    const int perpair = s == Statistic::Partial ? 1 : s == Statistic::Kendall ? correlation::permutations / 256 : correlation::permutations;
    EXPECT_GE(questions, 6 * perpair);
    for (const int stopat : {0, questions / 2, questions - 1}) {
      int n = 0;
      EXPECT_FALSE(correlation::compute(iris, 150, 4, s, true, t, error, [&](double) { return n++ < stopat; }));
      EXPECT_EQ(error, "");
    }
  }
}

TEST(Correlation, SpearmanDPermutationPIsTwoTailedProbability)
{
  setrandomseed(-2);
  const TarrayD x = onebased({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), down = onebased({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}),
                up = onebased({1, 3, 2, 4, 5, 7, 6, 8, 10, 9});
  const double pdown = correlation::permutationp(x, down, 10, Statistic::SpearmanD, 9999);
  const double pup = correlation::permutationp(x, up, 10, Statistic::SpearmanD, 9999);
  EXPECT_LE(pdown, 0.01) << "a strong negative association is as significant as a positive one";
  EXPECT_LE(pup, 0.01);
  const double pnone = correlation::permutationp(x, onebased({5, 1, 9, 3, 10, 2, 8, 4, 7, 6}), 10, Statistic::SpearmanD, 9999);
  EXPECT_GT(pnone, 0.2);
  EXPECT_LE(pnone, 1.0);
}

TEST(Correlation, TableFormatsAndBonferroni)
{
  correlation::Table t;
  t.N = 4;
  t.rvals = t.pvals = newmatrix(4, 4);
  t.ppvals = TarrayDD(5, TarrayD(5, MISSING_VALUE));
  auto set = [&](int i, int j, double r, double p) {
    t.rvals[i][j] = t.rvals[j][i] = r;
    t.pvals[i][j] = t.pvals[j][i] = p;
  };
  set(2, 1, 0.123456, 0.1);
  set(3, 1, -0.5, 0.2);
  set(3, 2, MISSING_VALUE, MISSING_VALUE);
  set(4, 1, 0.9, 1.23e-7);
  set(4, 2, 0.2, 0.5);
  set(4, 3, 0.3, 0.6);
  t.ppvals[2][1] = t.ppvals[1][2] = 0.0123;
  const QStringList names = {"a", "b", "c", "d"};
  CellGrid g;
  correlation::filltable(g, t, names, correlation::Format::StatAndP, false);
  EXPECT_EQ(g.cell(0, 2), "b");
  EXPECT_EQ(g.cell(3, 0), "c");
  EXPECT_EQ(g.cell(2, 1), "0.12346");
  EXPECT_EQ(g.cell(1, 2), "0.1");
  EXPECT_EQ(g.cell(1, 4), "1.23E-07");
  EXPECT_EQ(g.cell(3, 2), "NA");
  EXPECT_EQ(g.cell(2, 3), "NA");
  EXPECT_EQ(g.cell(2, 2), "");
  correlation::filltable(g, t, names, correlation::Format::P, true);
  EXPECT_EQ(g.cell(2, 1), "0.6");
  EXPECT_EQ(g.cell(1, 3), "1");
  correlation::filltable(g, t, names, correlation::Format::Permutation, true);
  EXPECT_EQ(g.cell(1, 2), "0.0738");
  EXPECT_EQ(g.cell(3, 1), "NA");
  correlation::filltable(g, t, names, correlation::Format::Stat, false);
  EXPECT_EQ(g.cell(1, 3), "-0.5");
  EXPECT_EQ(g.cell(3, 1), "-0.5");
}

TEST(Correlation, MatrixPlotCells)
{
  correlation::Table t;
  t.N = 3;
  t.rvals = t.pvals = newmatrix(3, 3);
  auto set = [&](int i, int j, double r, double p) {
    t.rvals[i][j] = t.rvals[j][i] = r;
    t.pvals[i][j] = t.pvals[j][i] = p;
  };
  set(2, 1, 0.5, 0.01);
  set(3, 1, MISSING_VALUE, MISSING_VALUE);
  set(3, 2, -0.2, 0.4);
  grcontextP g = grcreate(QImage(388, 408, QImage::Format_ARGB32), nullptr);
  const QStringList names = {"a", "b", "c"};
  correlation::PlotOptions o;
  correlation::matrixplot(g, t, names, o);
  // Three diagonal cells and two of each triangle (the NA pair empty).
  EXPECT_EQ(countkind(g, otype::Colcircle), 7);
  EXPECT_EQ(countkind(g, otype::Toplabel), 3);
  EXPECT_EQ(g->ylabelstringlist, names);
  EXPECT_EQ(g->xscaleend, 3);
  o.lower = false;
  o.significance = 3;
  correlation::matrixplot(g, t, names, o);
  EXPECT_EQ(countkind(g, otype::Colcircle), 5);
  EXPECT_EQ(countkind(g, otype::Rec), 4) << "the diagonal and the one significant pair";
  o.diagonal = false;
  o.significance = 2;
  correlation::matrixplot(g, t, names, o);
  EXPECT_EQ(countkind(g, otype::Colcircle), 1);
  o.significance = 1;
  correlation::matrixplot(g, t, names, o);
  EXPECT_EQ(countkind(g, otype::Line), 2);
  o = correlation::PlotOptions();
  o.ellipses = true;
  correlation::matrixplot(g, t, names, o);
  EXPECT_EQ(countkind(g, otype::Line), 3) << "r = 1 on the diagonal";
  EXPECT_EQ(countkind(g, otype::Ellipse), 4);
  // Spearman's D: circles and colours follow the raw value, even beyond the cell.
  set(2, 1, 35, 0.01);
  correlation::matrixplot(g, t, names, correlation::PlotOptions());
  double largest = 0;
  for (const grobject* c : ofkind(g, otype::Colcircle)) largest = std::max(largest, c->r);
  EXPECT_DOUBLE_EQ(largest, 0.45 * 35);
  grfree(g);
}

} // namespace
