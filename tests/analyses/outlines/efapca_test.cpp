// Principal components of elliptic Fourier coefficients: against R prcomp on the numpy reference
// coefficients (plain, within-group, between-group), the mean outline and its deformation, the
// bootstrap limits, and the refusals; the common allometric component against numpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/outlines/efacac.h"
#include "analyses/outlines/efapca.h"
#include "graphics/grcontext.h"
#include "workbench/cellgrid.h"

#include "outlines/efacac.inc"
#include "outlines/efapca.inc"

namespace {

// The eight reference outlines, rows 1-4 in group "a" and 5-8 in group "b".
Tmyarray outlines()
{
  Tmyarray a;
  a.numrows = kPcaM;
  a.numcolumns = kPcaN;
  a.arr.assign(kPcaM + 1, TarrayD(kPcaN + 1, 0.0));
  a.group1nums.assign(kPcaM + 1, 0);
  for (int i = 1; i <= kPcaM; ++i) {
    a.rownames << QStringLiteral("o%1").arg(i);
    a.group1nums[i] = i <= 4 ? 1 : 2;
    for (int j = 1; j <= kPcaN; ++j) a.arr[i][j] = kPcaOutlines[(i - 1) * kPcaN + j - 1];
  }
  a.numgroups1 = 2;
  a.group1names = {QStringLiteral("a"), QStringLiteral("b")};
  return a;
}

efapca::Result run(int groups, int bootn = 0, const Tmyarray& sel = outlines())
{
  efapca::Options o;
  o.kmax = kPcaK / 4;
  o.groups = groups;
  o.bootn = bootn;
  efapca::Result r;
  bool reset = false;
  EXPECT_TRUE(efapca::compute(sel, o, r, reset));
  return r;
}

// Eigenvalues, loadings (row c of V holds component c) and scores of the first n components.
void expectmatch(const efapca::Result& r, int n, const double* d, const double* V, const double* S)
{
  const pca::Result& pc = r.pc;
  const double scale = pc.d[1];
  for (int c = 1; c <= n; ++c) {
    EXPECT_NEAR(pc.d[c], d[c - 1], 1e-9 * scale) << c;
    for (int k = 1; k <= kPcaK; ++k) EXPECT_NEAR(pc.V[k][c], V[(c - 1) * kPcaK + k - 1], 1e-6) << c << " " << k;
    for (int i = 1; i <= kPcaM; ++i)
      EXPECT_NEAR(pc.scores[i][c], S[(c - 1) * kPcaM + i - 1], 1e-6 * std::sqrt(scale)) << c << " " << i;
  }
}

TEST(EfaPca, MatchesPrcompInEveryMode)
{
  scripted().clear();
  const efapca::Result plain = run(pca::Disregard);
  EXPECT_EQ(plain.kmax, 4);
  EXPECT_EQ(plain.pc.N, 16);
  EXPECT_EQ(plain.pc.numcomp, 7); // M - 1
  expectmatch(plain, 7, kPcaPlainD, kPcaPlainV, kPcaPlainScores);
  double sum = 0;
  for (int c = 1; c <= plain.pc.numcomp; ++c) sum += 100 * plain.pc.d[c] / plain.pc.total;
  EXPECT_NEAR(sum, 100, 1e-9);

  // The within-group matrix has rank M - ng: its last axis spans nothing to compare.
  const efapca::Result within = run(pca::WithinGroup);
  EXPECT_EQ(within.pc.numcomp, 7);
  expectmatch(within, 6, kPcaWithinD, kPcaWithinV, kPcaWithinScores);

  const efapca::Result between = run(pca::BetweenGroup);
  EXPECT_EQ(between.pc.numcomp, 1); // ng - 1
  expectmatch(between, 1, kPcaBetweenD, kPcaBetweenV, kPcaBetweenScores);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  for (int k = 1; k <= 7; ++k) EXPECT_NEAR(pca::brokenstick(7)[k], kPcaBrokenStick7[k - 1], 1e-9);
}

TEST(EfaPca, MeanOutlineAndDeformation)
{
  const Tmyarray sel = outlines();
  const efapca::Result r = run(pca::Disregard);
  Tmyarray table;
  double A0 = 0, C0 = 0;
  ASSERT_TRUE(efapca::coefficients(sel, 4, false, table, A0, C0));
  ASSERT_EQ(table.colnames.size(), 16);
  EXPECT_EQ(table.colnames[0], "cosx 1");
  EXPECT_EQ(table.colnames[15], "siny 4");
  EXPECT_EQ(table.rownames, sel.rownames);
  for (int k = 1; k <= 16; ++k) {
    double m = 0;
    for (int i = 1; i <= kPcaM; ++i) m += table.arr[i][k];
    EXPECT_NEAR(r.meanshape[k], m / kPcaM, 1e-12);
  }
  EXPECT_DOUBLE_EQ(r.A0, A0);

  // A score of 0 draws the mean outline whatever the component; a score moves it along the
  // component's loadings.
  auto draw = [&](int c, double s, bool eig) {
    auto grc = std::make_unique<grcontext>();
    efapca::deformationplot(grc.get(), r, c, s, eig);
    EXPECT_EQ(grc->grobjects.size(), 1u);
    return std::vector<double>(grc->grobjects.front()->pointlistx);
  };
  const auto mean1 = draw(1, 0, false), mean3 = draw(3, 0, true);
  ASSERT_EQ(mean1.size(), 100u);
  for (std::size_t i = 0; i < mean1.size(); ++i) EXPECT_DOUBLE_EQ(mean1[i], mean3[i]);
  const auto moved = draw(1, 0.5, false);
  double shift = 0;
  for (std::size_t i = 0; i < moved.size(); ++i) shift = std::max(shift, std::fabs(moved[i] - mean1[i]));
  EXPECT_GT(shift, 1e-3);
}

TEST(EfaPca, BootstrapLimits)
{
  // Positions among B sorted percentages: trunc(0.025 B) + 1 and trunc(0.975 B); with one
  // replicate the upper is raised to the lower, never left at 0.
  struct Case {
    int B, lo, hi;
  } cases[] = {{1, 1, 1}, {2, 1, 1}, {40, 2, 39}, {1000, 26, 975}};
  for (const Case& c : cases) {
    int lo = 0, hi = 0;
    pca::limitpositions(c.B, lo, hi);
    EXPECT_EQ(lo, c.lo) << c.B;
    EXPECT_EQ(hi, c.hi) << c.B;
  }
  const efapca::Result one = run(pca::Disregard, 1);
  ASSERT_TRUE(one.pc.bootlimits);
  for (int c = 1; c <= one.pc.numcomp; ++c) EXPECT_EQ(one.pc.booteiglo[c], one.pc.booteighi[c]);
  EXPECT_GT(one.pc.booteighi[1], 0);

  // Fewer outlines than coefficients, and replicates full of repeated outlines: every replicate
  // is decomposed (none set aside).
  const efapca::Result many = run(pca::Disregard, 200);
  ASSERT_TRUE(many.pc.bootlimits);
  EXPECT_EQ(many.pc.bootused, 200);
  EXPECT_EQ(many.pc.bootfailed, 0);
  for (int c = 1; c <= many.pc.numcomp; ++c) EXPECT_LE(many.pc.booteiglo[c], many.pc.booteighi[c]);
  // The first component's limits bracket its share of the variance, as percentages.
  const double pct1 = 100 * many.pc.d[1] / many.pc.total;
  EXPECT_LT(many.pc.booteiglo[1], pct1 + 1e-9);
  EXPECT_LE(many.pc.booteighi[1], 100);

  // Group modes run without a bootstrap and say so.
  scripted().clear();
  efapca::Options o;
  o.kmax = 4;
  o.groups = pca::WithinGroup;
  o.bootn = 10;
  efapca::Result r;
  bool reset = false;
  ASSERT_TRUE(efapca::compute(outlines(), o, r, reset));
  EXPECT_TRUE(reset);
  EXPECT_FALSE(r.pc.bootlimits);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Bootstrapping not yet supported for within- or between-group PCA"});
  scripted().clear();
}

TEST(EfaPca, Refusals)
{
  // Copies of one outline, also shifted and scaled: no shape variation.
  Tmyarray same = outlines();
  for (int i = 2; i <= kPcaM; ++i)
    for (int j = 1; j <= kPcaN; ++j) same.arr[i][j] = 3 * same.arr[1][j] + (j % 2 ? 7 : -2);
  scripted().clear();
  efapca::Options o;
  o.kmax = 4;
  efapca::Result r;
  r.kmax = 99;
  bool reset = false;
  EXPECT_FALSE(efapca::compute(same, o, r, reset));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Total variance is zero"});
  EXPECT_EQ(r.kmax, 99); // untouched

  // A failing outline: the library's message, then the window's.
  Tmyarray bad = outlines();
  bad.arr[3][3] = bad.arr[3][1];
  bad.arr[3][4] = bad.arr[3][2];
  scripted().clear();
  EXPECT_FALSE(efapca::compute(bad, o, r, reset));
  EXPECT_EQ(scripted().messageTexts(),
            (QStringList{"Consecutive points identical - can not compute", "Error in EFA"}));
  EXPECT_EQ(r.kmax, 99);
  scripted().clear();
}

TEST(EfaCac, MatchesNumpy)
{
  scripted().clear();
  efacac::Options o;
  o.kmax = kPcaK / 4;
  efacac::Result r;
  ASSERT_TRUE(efacac::compute(outlines(), o, r));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const pca::Result& pc = r.pc;
  ASSERT_EQ(pc.numcomp, kPcaM - 1); // the CAC and six residual components
  double sum = 0;
  for (int k = 1; k <= kPcaK; ++k) EXPECT_NEAR(pc.V[k][1], kCacA[k - 1], 1e-9) << k;
  for (int i = 1; i <= kPcaM; ++i) {
    EXPECT_NEAR(pc.scores[i][1], kCacScores[i - 1], 1e-9) << i;
    sum += pc.scores[i][1];
  }
  EXPECT_NEAR(sum, 0, 1e-12);
  // The residual components: only those with variance (rank M - ng - 1 = 5) have a direction.
  const double scale = pc.d[2];
  double pct = 0;
  for (int j = 1; j <= 6; ++j) {
    EXPECT_NEAR(pc.d[j + 1], kCacResidD[j - 1], 1e-9 * scale) << j;
    pct += 100 * pc.d[j + 1] / pc.total;
    if (j > 5) continue;
    for (int k = 1; k <= kPcaK; ++k) EXPECT_NEAR(pc.V[k][j + 1], kCacResidV[(j - 1) * kPcaK + k - 1], 1e-6) << j << " " << k;
    for (int i = 1; i <= kPcaM; ++i)
      EXPECT_NEAR(pc.scores[i][j + 1], kCacResidScores[(j - 1) * kPcaM + i - 1], 1e-6 * std::sqrt(scale)) << j << " " << i;
  }
  EXPECT_NEAR(pct, 100, 1e-9);
  EXPECT_EQ(pc.d[1], 1); // the CAC is never scaled
}

TEST(EfaCac, Refusals)
{
  efacac::Options o;
  o.kmax = 4;
  efacac::Result r;
  r.kmax = 99;
  struct Case {
    const char* what;
    Tmyarray sel;
    const char* message;
  };
  std::vector<Case> cases;
  Tmyarray one = outlines();
  one.numrows = 1;
  cases.push_back({"one outline", one, "At least two rows required"});
  // Each group holds copies of one outline (scaled: sizes differ, shapes do not).
  Tmyarray same = outlines();
  for (int i = 2; i <= kPcaM; ++i)
    for (int j = 1; j <= kPcaN; ++j) same.arr[i][j] = (1 + 0.1 * i) * same.arr[i <= 4 ? 1 : 5][j];
  cases.push_back({"no shape variation within groups", same, "No shape variation within groups"});
  // Every outline of size 1: no log size to regress on.
  Tmyarray unit = outlines();
  {
    Tmyarray t;
    double A0 = 0, C0 = 0;
    TarrayD E;
    ASSERT_TRUE(efapca::coefficients(unit, 4, false, t, A0, C0, &E));
    for (int i = 1; i <= kPcaM; ++i)
      for (int j = 1; j <= kPcaN; ++j) unit.arr[i][j] /= E[i];
  }
  cases.push_back({"all log sizes 0", unit, "All log sizes are zero: no allometry to compute"});
  Tmyarray two = outlines();
  two.numrows = 2;
  cases.push_back({"two outlines", two, "Total variance is zero"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scripted().clear();
    EXPECT_FALSE(efacac::compute(c.sel, o, r));
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(r.kmax, 99);
  }
  scripted().clear();
}

} // namespace
