// Canonical correspondence analysis against vegan::cca (dune with dune.env's numeric codes,
// varespec with varechem) and anova.cca, the passive rows against their weighted averages, the
// invariance under shifting and scaling a variable, collinear variables, the refusals, and the
// permutation test by enumeration on a tiny table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ScriptedDialogs.h"
#include "numerics/numbers.h"
#include "analyses/shared/permutationtest.h"
#include "analyses/ordination/cca.h"
#include "numerics/eigen.h"
#include "numerics/random.h"
#include "numerics/svd.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "ordination/cca.inc"
#include "ordination/pco.inc"

namespace {

// A selection of environmental columns then species columns, row by row.
Tmyarray selection(const std::vector<double>& env, int M, const std::vector<double>& spec, int P, int N)
{
  // Everything in the selection counts from 1 while the flat inputs count from 0. Species j lies
  // in column M + j, behind the environmental block. With M = 4 and P = 30, site 2 reads its third
  // variable from env[6] into arr[2][3], and its first species from spec[30] into arr[2][5].
  Tmyarray s;
  s.numrows = N;
  s.numcolumns = M + P;
  s.arr = newmatrix(N, M + P);
  for (int i = 1; i <= N; ++i) {
    for (int a = 1; a <= M; ++a) s.arr[i][a] = env[static_cast<std::size_t>((i - 1) * M + a - 1)];
    for (int j = 1; j <= P; ++j) s.arr[i][M + j] = spec[static_cast<std::size_t>((i - 1) * P + j - 1)];
    s.rownames << QStringLiteral("s%1").arg(i);
  }
  // The names carry the 1-based number within their own block, not the column of the selection:
  // with M = 4, column 6 is named sp2. The refusal messages and the score table are checked
  // against these names.
  for (int a = 1; a <= M; ++a) s.colnames << QStringLiteral("e%1").arg(a);
  for (int j = 1; j <= P; ++j) s.colnames << QStringLiteral("sp%1").arg(j);
  return s;
}

// Takes a selection through prepare, which fills the data, and compute, which turns it into the
// result. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
// After a failure the caller therefore still gets a result, so tests assert numaxes before they
// index axes.
cca::Result run(const Tmyarray& sel, int M)
{
  cca::Data d;
  cca::Result r;
  EXPECT_TRUE(cca::prepare(sel, M, d));
  EXPECT_TRUE(cca::compute(d, r));
  return r;
}

// got(i, k) equals want[(i - 1) * stride + k - 1] up to the sign of each axis.
template <class Got>
void expectaxes(Got got, const std::vector<double>& want, int n, int axes, int stride, double tol)
{
  // The sign of an eigenvector is arbitrary, so the first row decides for each axis whether it is
  // mirrored, and the other rows must then agree with that one choice. A single row with the wrong
  // sign still fails. A product of exactly zero keeps the sign as it is.
  for (int k = 1; k <= axes; ++k) {
    const double sign = got(1, k) * want[static_cast<std::size_t>(k - 1)] < 0 ? -1 : 1;
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(sign * got(i, k), want[static_cast<std::size_t>((i - 1) * stride + k - 1)], tol) << "row " << i << " axis " << k;
  }
}

TEST(Cca, DuneAgreesWithVeganInBothScalings)
{
  // The eigenvalues and the correlations in Cor do not depend on the scaling, so they are compared
  // once outside the loop. Only species and site scores have a reference table for each scaling.
  const cca::Result r = run(selection(kCcaDuneEnv, 4, kDune, 30, 20), 4);
  ASSERT_EQ(r.numaxes, 4);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(r.lambda[k], kCcaDuneEig[static_cast<std::size_t>(k - 1)], 1e-12);
  for (bool type2 : {false, true}) {
    SCOPED_TRACE(type2 ? "scaling 2" : "scaling 1");
    expectaxes([&](int j, int k) { return cca::speciesscore(r, j, k, type2); }, type2 ? kCcaDuneSpecies2 : kCcaDuneSpecies1,
               30, 4, 4, 1e-9);
    expectaxes([&](int i, int k) { return cca::sitescore(r, i, k, type2); }, type2 ? kCcaDuneSites2 : kCcaDuneSites1, 20, 4,
               4, 1e-9);
  }
  expectaxes([&](int a, int k) { return r.Cor[a][k]; }, kCcaDuneCor, 4, 4, 4, 1e-9);
  // vegan's biplot scores are weighted correlations with the linear-combination scores: ours are
  // the plain correlations with the weighted-average scores, which differ.
  EXPECT_GT(std::fabs(std::fabs(r.Cor[1][1]) - std::fabs(kCcaDuneBiplot[0])), 0.01);
}

TEST(Cca, VarespecAgreesWithVegan)
{
  // Here the species (44) outnumber the sites (24), and 14 variables give 14 axes. All eigenvalues
  // are compared, but scores and correlations only on the first three axes, the width of the
  // reference tables.
  const cca::Result r = run(selection(kVarechem, 14, kVarespec, 44, 24), 14);
  ASSERT_EQ(r.numaxes, 14);
  for (int k = 1; k <= 14; ++k) EXPECT_NEAR(r.lambda[k], kCcaVareEig[static_cast<std::size_t>(k - 1)], 1e-10);
  expectaxes([&](int j, int k) { return cca::speciesscore(r, j, k, true); }, kCcaVareSpecies2, 44, 3, 3, 1e-8);
  expectaxes([&](int i, int k) { return cca::sitescore(r, i, k, true); }, kCcaVareSites2, 24, 3, 3, 1e-8);
  expectaxes([&](int a, int k) { return r.Cor[a][k]; }, kCcaVareCor, 14, 3, 3, 1e-8);
}

TEST(Cca, ShiftingOrScalingAVariableChangesNothing)
{
  const cca::Result base = run(selection(kCcaDuneEnv, 4, kDune, 30, 20), 4);
  // Each pair is applied to the second variable only, as value * mul + add: with {-5.0, 0.01} a 3
  // becomes -4.97. The variables are standardised in the analysis, so neither the origin nor the
  // unit may reach the eigenvalues.
  for (auto [add, mul] : {std::pair{1000.0, 1.0}, std::pair{0.0, 37.5}, std::pair{-5.0, 0.01}}) {
    std::vector<double> env = kCcaDuneEnv;
    for (int i = 0; i < 20; ++i) env[static_cast<std::size_t>(i * 4 + 1)] = env[static_cast<std::size_t>(i * 4 + 1)] * mul + add;
    const cca::Result r = run(selection(env, 4, kDune, 30, 20), 4);
    ASSERT_EQ(r.numaxes, 4);
    for (int k = 1; k <= 4; ++k) {
      EXPECT_NEAR(r.lambda[k], base.lambda[k], 1e-10);
      // Absolute values are compared because the two runs may settle on opposite signs for the
      // same axis.
      for (int a = 1; a <= 4; ++a) EXPECT_NEAR(std::fabs(r.Cor[a][k]), std::fabs(base.Cor[a][k]), 1e-8);
    }
  }
}

TEST(Cca, CollinearVariablesGiveFewerAxes)
{
  // A fifth variable that is a combination of two others, and a copy of one.
  for (int extra : {0, 1}) {
    // The fifth column is either 2 * first - third or a copy of the fourth. Both lie in the span
    // of the four original variables, so the constrained space is unchanged: four axes and the
    // eigenvalues of the four-variable analysis.
    std::vector<double> env;
    for (int i = 0; i < 20; ++i) {
      for (int a = 0; a < 4; ++a) env.push_back(kCcaDuneEnv[static_cast<std::size_t>(i * 4 + a)]);
      env.push_back(extra == 0 ? 2 * kCcaDuneEnv[static_cast<std::size_t>(i * 4)] - kCcaDuneEnv[static_cast<std::size_t>(i * 4 + 2)]
                               : kCcaDuneEnv[static_cast<std::size_t>(i * 4 + 3)]);
    }
    ScriptedDialogs& dialogs = scripted();
    // The recorder is shared between tests, so it is emptied first; otherwise an earlier message
    // would make the check below fail. Dropping a redundant variable must happen without a
    // message.
    dialogs.clear();
    const cca::Result r = run(selection(env, 5, kDune, 30, 20), 5);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(r.numaxes, 4);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(r.lambda[k], kCcaDuneEig[static_cast<std::size_t>(k - 1)], 1e-9);
    // A fifth direction with an eigenvalue near zero, if kept and divided by, would blow up the
    // scores. The bound of 10 catches that even where the eigenvalues still look right.
    for (int i = 1; i <= 20; ++i)
      for (int k = 1; k <= 4; ++k) EXPECT_LT(std::fabs(cca::sitescore(r, i, k, true)), 10);
  }
}

TEST(Cca, MysteryRowsAreTheirWeightedAverages)
{
  // Three passive rows below the dune sites: a copy of site 3, site 19 with more of species 1
  // to 5, and the sum of sites 1 and 10.
  Tmyarray sel = selection(kCcaDuneEnv, 4, kDune, 30, 20);
  // With four environmental columns, species 1 to 5 are columns 5 to 9 and all 30 species are
  // columns 5 to 34. The additions leave the environmental cells alone, and those are replaced by
  // missing values below, which is what makes a row passive.
  TarrayD copy = sel.arr[3], more = sel.arr[19], sum = sel.arr[1];
  for (int j = 5; j <= 9; ++j) more[j] += 2;
  for (int j = 5; j <= 34; ++j) sum[j] += sel.arr[10][j];
  for (const TarrayD& row : {copy, more, sum}) {
    // Row 0 of arr is unused, so the first appended row lands at index 21. The row names have to
    // grow along with the rows, and numrows is set by hand afterwards because push_back does not
    // change it.
    sel.arr.push_back(row);
    for (int a = 1; a <= 4; ++a) sel.arr.back()[a] = MISSING_VALUE;
    sel.rownames << QStringLiteral("passive");
  }
  sel.numrows = 23;
  const cca::Result r = run(sel, 4);
  // The same analysis without passive rows. Eigenvalues and the score of an active site must match
  // it, since passive rows are only placed on the finished axes and must not influence them.
  const cca::Result a = run(selection(kCcaDuneEnv, 4, kDune, 30, 20), 4);
  ASSERT_EQ(r.N, 20);
  ASSERT_EQ(r.Nmyst, 3);
  for (int k = 1; k <= r.numaxes; ++k) {
    EXPECT_NEAR(r.lambda[k], a.lambda[k], 1e-12);
    EXPECT_NEAR(cca::sitescore(r, 5, k, false), cca::sitescore(a, 5, k, false), 1e-12);
    // By hand: in scaling 1 a site is the average of the species scores weighted by its abundances.
    for (int m = 1; m <= 3; ++m) {
      const TarrayD& y = sel.arr[20 + m];
      double wsum = 0, tot = 0;
      // For example, abundances 3 and 1 on species scoring 1 and -0.5 give (3 - 0.5) / 4 = 0.625.
      // Dividing by the row's own total is why passive rows need no weight from the analysis.
      for (int j = 1; j <= 30; ++j) {
        wsum += y[4 + j] * cca::speciesscore(r, j, k, false);
        tot += y[4 + j];
      }
      EXPECT_NEAR(cca::sitescore(r, 20 + m, k, false), wsum / tot, 1e-12) << "passive " << m << " axis " << k;
    }
    // The first passive row copies the species of site 3, so it must coincide with it, here in the
    // other scaling as well.
    EXPECT_NEAR(cca::sitescore(r, 21, k, true), cca::sitescore(r, 3, k, true), 1e-12);
  }
}

TEST(Cca, RefusalsAndMissingCells)
{
  const Tmyarray dune = selection(kCcaDuneEnv, 4, kDune, 30, 20);
  struct Case {
    const char* name;
    std::function<void(Tmyarray&)> change;
    int M;
    QString message;
  };
  const QString size = QStringLiteral("At least 2 rows, 2 envir. and 2 count data columns required");
  // M is passed apart from the change, so it can disagree with the selection: 40 exceeds its 34
  // columns. With rows 2 to 20 passive the order rule is met, as they are at the bottom, and the
  // count of active rows refuses instead.
  const std::vector<Case> cases = {
      {"mystery row in the middle", [](Tmyarray& s) { for (int a = 1; a <= 4; ++a) s.arr[5][a] = MISSING_VALUE; }, 4,
       QStringLiteral("Mystery rows (all ? for environmental variables) must be at the bottom of the matrix")},
      {"one environmental column", [](Tmyarray&) {}, 1, size},
      {"environment beyond the block", [](Tmyarray&) {}, 40, size},
      {"negative count of variables", [](Tmyarray&) {}, -3, size},
      {"one active row left", [](Tmyarray& s) { for (int i = 2; i <= 20; ++i) for (int a = 1; a <= 4; ++a) s.arr[i][a] = MISSING_VALUE; }, 4, size},
      {"constant variable", [](Tmyarray& s) { for (int i = 1; i <= 20; ++i) s.arr[i][2] = 0.1; }, 4,
       QStringLiteral("Zero standard deviation in envir. variable 2")},
      {"empty site", [](Tmyarray& s) { for (int j = 5; j <= 34; ++j) s.arr[7][j] = 0; }, 4, QStringLiteral("Zero row total for row s7")},
      {"negative abundance", [](Tmyarray& s) { s.arr[3][9] = -1; }, 4, QStringLiteral("Matrix contains negative values")},
      {"empty species", [](Tmyarray& s) { for (int i = 1; i <= 20; ++i) s.arr[i][6] = 0; }, 4,
       QStringLiteral("Zero column total for column \"sp2\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs& dialogs = scripted();
    dialogs.clear();
    // Each case alters its own copy, so changes do not add up from one case to the next.
    Tmyarray s = dune;
    c.change(s);
    cca::Data d;
    cca::Result r;
    // Some tables are refused by prepare and others may get as far as compute. The && stops after
    // the first refusal, so whichever stage refuses, exactly one message is expected.
    const bool ok = cca::prepare(s, c.M, d) && cca::compute(d, r);
    EXPECT_FALSE(ok);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, c.message);
  }
  // A missing species cell takes its species' mean over the active rows; a missing environmental
  // cell its variable's mean.
  Tmyarray s = dune;
  // Column 5 is the first species, read back as Y[2][1], and column 1 the first variable, read
  // back as X[4][1]. Row 4 lacks just one of its four variables, so it stays active and is not
  // taken for a mystery row.
  s.arr[2][5] = MISSING_VALUE;
  s.arr[4][1] = MISSING_VALUE;
  cca::Data d;
  ASSERT_TRUE(cca::prepare(s, 4, d));
  double mean = 0;
  // The mean is taken from the untouched dune table over the 19 other rows, leaving out the row
  // whose cell is missing.
  for (int i = 1; i <= 20; ++i)
    if (i != 2) mean += dune.arr[i][5] / 19;
  EXPECT_NEAR(d.Y[2][1], mean, 1e-12);
  mean = 0;
  for (int i = 1; i <= 20; ++i)
    if (i != 4) mean += dune.arr[i][1] / 19;
  EXPECT_NEAR(d.X[4][1], mean, 1e-12);
}

TEST(Cca, TablesOfScoresAndEigenvalues)
{
  Tmyarray sel = selection(kCcaDuneEnv, 4, kDune, 30, 20);
  // Making the last site passive puts all four kinds of rows in the table: the header at 0,
  // species at 1 to 30, active sites at 31 to 49, the passive site at 50 and the variables at 51
  // to 54.
  for (int a = 1; a <= 4; ++a) sel.arr[20][a] = MISSING_VALUE;
  const cca::Result r = run(sel, 4);
  CellGrid scores, eig;
  const auto held = std::make_shared<const cca::Result>(r);
  cca::fillscores(scores, held, sel.rownames, sel.colnames, false);
  ASSERT_EQ(scores.rows(), 30 + 19 + 1 + 4 + 1);
  ASSERT_EQ(scores.cols(), r.numaxes + 1);
  EXPECT_EQ(scores.cell(0, 1), "Axis 1");
  EXPECT_EQ(scores.cell(1, 0), "sp1");
  EXPECT_EQ(scores.cell(31, 0), "s1");
  EXPECT_EQ(scores.cell(50, 0), "s20");
  EXPECT_EQ(scores.cell(51, 0), "e1");
  const QString cor = scores.cell(51, 1);
  const auto text = [](double v) { return QString::fromStdString(formatresult(v, 6)); };
  EXPECT_EQ(scores.cell(1, 2), text(cca::speciesscore(r, 1, 2, false)));
  EXPECT_EQ(scores.cell(31, 1), text(cca::sitescore(r, 1, 1, false)));
  EXPECT_EQ(cor, text(r.Cor[1][1]));
  CellGrid other;
  cca::fillscores(other, held, sel.rownames, sel.colnames, true);
  EXPECT_EQ(other.cell(51, 1), cor);
  EXPECT_NE(other.cell(1, 1), scores.cell(1, 1));
  cca::filleigenvalues(eig, r);
  ASSERT_EQ(eig.rows(), r.numaxes + 1);
  EXPECT_EQ(eig.cell(0, 2), "%");
  double sum = 0;
  // The percentages are read back from rounded cell text, hence the wide tolerance on their sum.
  for (int k = 1; k <= r.numaxes; ++k) sum += eig.cell(k, 2).toDouble();
  EXPECT_NEAR(sum, 100, 0.01);
}

// A refit solves in the space of the variables; the cross-products of the fitted residuals
// decomposed as a whole (species x species) give the same eigenvalues.
TEST(Cca, RefitAgreesWithTheSpeciesCrossProducts)
{
  const cca::Result r = run(selection(kCcaDuneEnv, 4, kDune, 30, 20), 4);
  const int N = 20, M = 4, P = 30;
  TarrayI order = newivector(N);
  // 7 and 20 have no common factor, so this visits every row once: 1 goes to 8, 2 to 15, 3 to 2
  // and 20 to 1.
  for (int i = 1; i <= N; ++i) order[i] = (i * 7) % N + 1;
  TarrayD lam;
  cca::Refit refit(r);
  ASSERT_TRUE(refit.eigenvalues(order, lam));
  TarrayD d = newvector(N);
  for (int i = 1; i <= N; ++i) d[i] = r.fi[i] / r.fpp;
  TarrayDD Z = newmatrix(N, M), A = newmatrix(M, M), Ainv;
  // The order moves only the environmental rows; the weights d and the species residuals Qb stay
  // with their sites. The mean and variance must use the weights of the new positions, so the
  // standardisation is redone for each order. Using m undivided relies on the weights summing to
  // 1.
  for (int a = 1; a <= M; ++a) {
    double m = 0, ss = 0;
    for (int i = 1; i <= N; ++i) m += d[i] * r.X[order[i]][a];
    for (int i = 1; i <= N; ++i) ss += d[i] * std::pow(r.X[order[i]][a] - m, 2);
    for (int i = 1; i <= N; ++i) Z[i][a] = (r.X[order[i]][a] - m) / std::sqrt(ss);
  }
  for (int a = 1; a <= M; ++a)
    for (int b = 1; b <= M; ++b)
      for (int i = 1; i <= N; ++i) A[a][b] += Z[i][a] * Z[i][b] * d[i];
  int rank = 0;
  pseudoinverse(A, M, Ainv, rank);
  // At full rank the pseudoinverse is the ordinary inverse, so the projection below uses all four
  // variables.
  ASSERT_EQ(rank, M);
  TarrayDD fit = newmatrix(N, P), S = newmatrix(P, P), V = newmatrix(P, P);
  // h is the element (i, l) of the projection onto the weighted variables, sqrt(d) Z Ainv Z'
  // sqrt(d). Applying it to Qb gives the fitted residuals, and the cross-products S of those hold
  // the constrained eigenvalues in a 30 by 30 matrix.
  for (int i = 1; i <= N; ++i)
    for (int l = 1; l <= N; ++l) {
      double h = 0;
      for (int a = 1; a <= M; ++a)
        for (int b = 1; b <= M; ++b) h += Z[i][a] * Ainv[a][b] * Z[l][b];
      h *= std::sqrt(d[i] * d[l]);
      for (int j = 1; j <= P; ++j) fit[i][j] += h * r.Qb[l][j];
    }
  for (int j = 1; j <= P; ++j)
    for (int k = 1; k <= P; ++k)
      for (int i = 1; i <= N; ++i) S[j][k] += fit[i][j] * fit[i][k];
  TarrayD e = newvector(P);
  int nrot = 0;
  ASSERT_TRUE(jacobieigen(S, P, e, V, nrot));
  // Sorting has to come before the comparison, because axis k means the k-th largest value. The
  // fit has rank 4 at most, so the fifth value must vanish.
  sorteigen(e, V, P);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(lam[k], e[k], 1e-12) << "axis " << k;
  EXPECT_NEAR(e[5], 0, 1e-12);
}

// The eigenvalues of every order of the rows of a tiny table, enumerated.
TEST(Cca, PermutationTestAgreesWithEnumeration)
{
  const std::vector<double> env = {1, 4, 2, 1, 3, 5, 4, 2, 6, 3, 5, 7};
  const std::vector<double> spec = {5, 1, 0, 2, 4, 2, 1, 3, 1, 3, 3, 2, 0, 4, 5, 1, 2, 6, 1, 0, 3, 2, 7, 4};
  const cca::Result r = run(selection(env, 2, spec, 4, 6), 2);
  ASSERT_EQ(r.numaxes, 2);
  cca::Refit refit(r);
  TarrayI order = newivector(6);
  // Element 0 is unused, so only 1 to 6 are filled and permuted. The loop must start from
  // ascending order: next_permutation returns false after the last order, and any other start
  // would miss some of the 6! = 720.
  std::iota(order.begin() + 1, order.end(), 1);
  std::vector<int> counts(3, 0);
  int traces = 0, total = 0;
  TarrayD lam;
  do {
    ASSERT_TRUE(refit.eigenvalues(order, lam));
    ++total;
    // Each axis is compared with its own observed eigenvalue, and the trace with the observed sum.
    // Element 0 of counts is unused, so the index is the axis number.
    for (int k = 1; k <= 2; ++k) counts[static_cast<std::size_t>(k)] += permtest::atleast(lam[k], r.lambda[k]);
    traces += permtest::atleast(lam[1] + lam[2], r.lambda[1] + r.lambda[2]);
  } while (std::next_permutation(order.begin() + 1, order.end()));
  ASSERT_EQ(total, 720);
  // The identity is one of them and gives the observed values.
  EXPECT_GE(counts[1], 1);
  seedPlatformRandom(11);
  permtest::Runner runner(nullptr, 20000, RandomStream::Platform);
  cca::TestResult t;
  ASSERT_TRUE(cca::permutation(r, 20000, runner, t));
  EXPECT_NEAR(t.trace, r.lambda[1] + r.lambda[2], 1e-15);
  // Monte Carlo against the exact proportions: 4 standard errors at most.
  for (int k = 1; k <= 2; ++k) {
    // For an exact p of 0.1 the margin is 4 * sqrt(0.09 / 20000), about 0.0085. The added 1e-4
    // covers counting the observed order as one more permutation, which shifts p by at most
    // 1/20001.
    const double exact = counts[static_cast<std::size_t>(k)] / 720.0;
    EXPECT_NEAR(t.pvec[k], exact, 4 * std::sqrt(exact * (1 - exact) / 20000) + 1e-4) << "axis " << k;
  }
  EXPECT_NEAR(t.tracep, traces / 720.0, 4 * std::sqrt(traces / 720.0 * (1 - traces / 720.0) / 20000) + 1e-4);
  // Two permutations give p values of 1/3, 2/3 or 1.
  permtest::Runner two(nullptr, 2, RandomStream::Platform);
  ASSERT_TRUE(cca::permutation(r, 2, two, t));
  // p is (hits + 1) / (permutations + 1), so with two permutations p * 3 must be whole, and p can
  // never be zero.
  for (double p : {t.pvec[1], t.pvec[2], t.tracep}) EXPECT_TRUE(std::fabs(p * 3 - std::round(p * 3)) < 1e-12 && p > 0.3) << p;
}

TEST(Cca, TraceTestAgreesLooselyWithAnovaCca)
{
  // varespec against N and Mo (varechem columns 1 and 11).
  std::vector<double> env;
  for (int i = 0; i < 24; ++i) {
    env.push_back(kVarechem[static_cast<std::size_t>(i * 14)]);
    env.push_back(kVarechem[static_cast<std::size_t>(i * 14 + 10)]);
  }
  const cca::Result r = run(selection(env, 2, kVarespec, 44, 24), 2);
  ASSERT_EQ(r.numaxes, 2);
  for (int k = 1; k <= 2; ++k) EXPECT_NEAR(r.lambda[k], kCcaWeakEig[static_cast<std::size_t>(k - 1)], 1e-10);
  // Seeding before the run fixes the random orders, so the result repeats from run to run. The
  // reference p also comes from random permutations, hence the tolerance of 0.02.
  seedPlatformRandom(5);
  permtest::Runner runner(nullptr, 9999, RandomStream::Platform);
  cca::TestResult t;
  ASSERT_TRUE(cca::permutation(r, 9999, runner, t));
  EXPECT_NEAR(t.tracep, kCcaWeakTraceP[0], 0.02);
  // With 9999 permutations the smallest possible p is (0 + 1) / (9999 + 1).
  EXPECT_GE(t.tracep, 1.0 / 10000);
  CellGrid g;
  cca::filltest(g, r, t);
  EXPECT_EQ(g.cell(0, 1), "Eigenval");
  EXPECT_EQ(g.cell(2, 0), "2");
}

} // namespace
