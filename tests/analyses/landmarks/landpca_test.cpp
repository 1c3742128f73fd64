// Relative warps against R's prcomp of the landmark coordinates, the missing-value options, the
// refused bootstraps, and the deformation view with its links and grid.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landlink3d.h"
#include "analyses/landmarks/landpca.h"
#include "analyses/landmarks/procrustes.h"
#include "graphics/grcontext.h"
#include "numerics/random.h"
#include "workbench/selectionreaders.h"

#include "landmarks/landpca.inc"

namespace {

constexpr int kM = 10, kN = 10;

Tmyarray landmarks(int groups = 1)
{
  Tmyarray a;
  a.numrows = kM;
  a.numcolumns = kN;
  a.arr = newmatrix(kM, kN);
  for (int i = 1; i <= kM; ++i)
    for (int j = 1; j <= kN; ++j) a.arr[i][j] = kLandpcaData[static_cast<std::size_t>((i - 1) * kN + j - 1)];
  for (int j = 1; j <= kN; ++j) a.colnames << QStringLiteral("%1%2").arg(j % 2 ? 'x' : 'y').arg((j + 1) / 2);
  for (int i = 1; i <= kM; ++i) a.rownames << QStringLiteral("s%1").arg(i);
  a.group1nums = newivector(kM);
  a.numgroups1 = groups;
  for (int i = 1; i <= kM; ++i) a.group1nums[i] = groups == 1 ? 1 : 1 + (i - 1) % groups;
  for (int g = 1; g <= groups; ++g) a.group1names << QStringLiteral("g%1").arg(g);
  return a;
}

TEST(Landpca, RelativeWarpsAreThePrincipalComponentsOfTheCoordinates)
{
  const Tmyarray sel = landmarks();
  landpca::Result r;
  bool reset = false;
  ASSERT_TRUE(landpca::compute(sel, {}, r, reset));
  EXPECT_EQ(r.pc.numcomp, kM - 1);
  for (int k = 1; k <= kM - 1; ++k) EXPECT_NEAR(r.pc.d[k], kLandpcaEig[static_cast<std::size_t>(k - 1)], 1e-12) << k;
  for (int j = 1; j <= kN; ++j) EXPECT_NEAR(r.meanshape[j], kLandpcaMean[static_cast<std::size_t>(j - 1)], 1e-12);
  // The well-separated components: loadings and scores with the sign rule.
  for (int k = 1; k <= 3; ++k) {
    for (int j = 1; j <= kN; ++j)
      EXPECT_NEAR(r.pc.V[j][k], kLandpcaVectors[static_cast<std::size_t>((j - 1) * kN + k - 1)], 1e-6) << j << " " << k;
    for (int i = 1; i <= kM; ++i)
      EXPECT_NEAR(r.pc.scores[i][k], kLandpcaScores[static_cast<std::size_t>((i - 1) * kN + k - 1)], 1e-8) << i << " " << k;
  }
}

// Two groups (odd and even specimens): prcomp of the coordinates less their group means and of the
// group means. Only the eigenvalues that are not zero but for rounding are compared.
TEST(Landpca, WithinAndBetweenGroupComponentsMatchPrcomp)
{
  const Tmyarray sel = landmarks(2);
  for (const auto& [mode, eig] : {std::pair{pca::WithinGroup, &kLandpcaWithinEig}, std::pair{pca::BetweenGroup, &kLandpcaBetweenEig}}) {
    SCOPED_TRACE(mode);
    landpca::Options o;
    o.groups = mode;
    landpca::Result r;
    bool reset = false;
    ASSERT_TRUE(landpca::compute(sel, o, r, reset));
    int compared = 0;
    for (int k = 1; k <= r.pc.numcomp && k <= static_cast<int>(eig->size()); ++k) {
      const double want = (*eig)[static_cast<std::size_t>(k - 1)];
      if (want < 1e-12 * eig->front()) break;
      EXPECT_NEAR(r.pc.d[k], want, 1e-12 * eig->front()) << k;
      ++compared;
    }
    EXPECT_GT(compared, 0);
  }
}

TEST(Landpca, MissingCellsByImputationOrPairwiseDeletion)
{
  Tmyarray sel = landmarks();
  sel.arr[2][3] = MISSING_VALUE;
  sel.arr[7][8] = MISSING_VALUE;
  landpca::Result r;
  bool reset = false;
  landpca::Options o;
  ASSERT_TRUE(landpca::compute(sel, o, r, reset));
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r.pc.d[k], kLandpcaMeanFilledEig[static_cast<std::size_t>(k - 1)], 1e-12);

  o.missing = landpca::PairwiseDeletion;
  ASSERT_TRUE(landpca::compute(sel, o, r, reset));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(r.pc.d[k], kLandpcaPairwiseEig[static_cast<std::size_t>(k - 1)], 1e-12);
    for (int j = 1; j <= kN; ++j)
      EXPECT_NEAR(r.pc.V[j][k], kLandpcaPairwiseVectors[static_cast<std::size_t>((j - 1) * kN + k - 1)], 1e-6);
  }
  // The mean shape is the known cells' mean; a score skips the missing cell.
  double m3 = 0;
  for (int i = 1; i <= kM; ++i)
    if (i != 2) m3 += sel.arr[i][3];
  EXPECT_NEAR(r.meanshape[3], m3 / (kM - 1), 1e-12);
  double s = 0;
  for (int j = 1; j <= kN; ++j)
    if (j != 3) s += (sel.arr[2][j] - r.meanshape[j]) * r.pc.V[j][1];
  EXPECT_NEAR(r.pc.scores[2][1], s, 1e-12);

  // Iterative imputation: the filled values enter the mean shape.
  o.missing = landpca::IterativeImputation;
  ASSERT_TRUE(landpca::compute(sel, o, r, reset));
  EXPECT_NE(r.meanshape[3], m3 / (kM - 1));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// Procrustes-fitted landmarks have unit centroid size and a covariance of low rank; with a
// missing cell (pairwise deletion) its eigen-decomposition used to stall at that scale ("SVD did
// not converge"), for many specimens of few landmarks and for few specimens of many.
TEST(Landpca, PairwiseDeletionOnProcrustesFittedLandmarks)
{
  for (const auto& [M, k] : {std::pair{200, 4}, std::pair{6, 20}}) {
    SCOPED_TRACE(testing::Message() << M << " specimens of " << k << " landmarks");
    const int N = 2 * k;
    Tmyarray sel;
    sel.numrows = M;
    sel.numcolumns = N;
    sel.arr = newmatrix(M, N);
    for (int i = 1; i <= M; ++i)
      for (int l = 1; l <= k; ++l) {
        const double a = 6.283185307179586 * l / k;
        sel.arr[i][2 * l - 1] = 10 * std::cos(a) + ((131 * i * i + 71 * l * l + 37 * i * l) % 1009) / 5045.0;
        sel.arr[i][2 * l] = 10 * std::sin(a) + ((37 * i * i + 131 * l * l + 71 * i * l) % 1009) / 5045.0;
      }
    for (int j = 1; j <= N; ++j) sel.colnames << QStringLiteral("c%1").arg(j);
    for (int i = 1; i <= M; ++i) sel.rownames << QStringLiteral("s%1").arg(i);
    sel.group1nums = TarrayI(static_cast<std::size_t>(M) + 1, 1);
    sel.numgroups1 = 1;
    sel.group1names << QStringLiteral("g");
    TarrayDD fitted;
    TarrayD sizes;
    scripted().clear();
    ASSERT_TRUE(procrustes::fit(sel, {}, fitted, sizes));
    sel.arr = fitted;
    sel.arr[3][3] = MISSING_VALUE;
    landpca::Options o;
    o.missing = landpca::PairwiseDeletion;
    landpca::Result r;
    bool reset = false;
    ASSERT_TRUE(landpca::compute(sel, o, r, reset));
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    // The eigenvalues share out the total variance of the pairwise covariance.
    double trace = 0, sum = 0;
    for (int j = 1; j <= N; ++j) {
      trace += r.pc.colvar[j];
      sum += r.pc.d[j];
    }
    EXPECT_NEAR(sum, trace, 1e-12 * trace);
  }
}

TEST(Landpca, RefusalsAndRefusedBootstraps)
{
  struct Case {
    int groups, missing, bootn;
    bool emptycolumn, identical;
    bool ok;
    const char* message;
  } cases[] = {
      {1, landpca::MeanImputation, 0, true, false, false, "No values for variable y2"},
      {1, landpca::MeanImputation, 0, false, true, false, "Total variance is zero"},
      {2, landpca::MeanImputation, 5, false, false, true,
       "Bootstrapping not yet supported for within- or between-group PCA"},
      {1, landpca::PairwiseDeletion, 5, false, false, true,
       "Bootstrapping not supported with pairwise deletion of missing values"},
      {2, landpca::PairwiseDeletion, 0, false, false, false,
       "Pairwise deletion is not supported for within- or between-group PCA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Tmyarray sel = landmarks(c.groups);
    for (int i = 1; i <= kM; ++i) {
      if (c.emptycolumn) sel.arr[i][4] = MISSING_VALUE;
      if (c.identical) sel.arr[i] = sel.arr[1];
    }
    if (c.missing == landpca::PairwiseDeletion) sel.arr[3][5] = MISSING_VALUE;
    landpca::Options o;
    o.groups = c.groups > 1 ? pca::WithinGroup : pca::Disregard;
    o.missing = c.missing;
    o.bootn = c.bootn;
    landpca::Result r;
    bool reset = false;
    scripted().clear();
    EXPECT_EQ(landpca::compute(sel, o, r, reset), c.ok);
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(reset, c.bootn > 0);
  }
}

TEST(Landpca, BootstrapOfOneReplicateAndOfMany)
{
  const Tmyarray sel = landmarks();
  for (int B : {1, 200}) {
    seedPlatformRandom(3);
    landpca::Options o;
    o.bootn = B;
    landpca::Result r;
    bool reset = false;
    ASSERT_TRUE(landpca::compute(sel, o, r, reset));
    ASSERT_TRUE(r.pc.bootlimits);
    const double share = 100 * r.pc.d[1] / r.pc.total;
    EXPECT_LE(r.pc.booteiglo[1], r.pc.booteighi[1]);
    if (B > 1) {
      EXPECT_LT(r.pc.booteiglo[1], share);
      EXPECT_GT(r.pc.booteighi[1], share);
    }
  }
}

// Aligned shapes have null axes (position, size and rotation), whose directions are any in their
// space. The bootstrap took them by direction too, so that coordinates moved by 5e6 (map
// coordinates) gave a null axis a replicate's share of 0.0448 % and the replicate's null share to
// an axis with variance. Every share's limits now follow the coordinates to the rounding of the
// origin, and the null axes' limits stay null.
TEST(Landpca, BootstrapOfCoordinatesFarFromZero)
{
  const Tmyarray sel = landmarks();
  Tmyarray moved = sel;
  for (int i = 1; i <= kM; ++i)
    for (int j = 1; j <= kN; ++j) moved.arr[i][j] += 5e6;
  for (const auto& [B, seed] : {std::pair{1, 3U}, {1, 4U}, {1, 11U}, {1, 12U}, {50, 3U}, {50, 8U}}) {
    SCOPED_TRACE(testing::Message() << B << " replicates, seed " << seed);
    landpca::Options o;
    o.bootn = B;
    landpca::Result r0, r;
    bool reset = false;
    seedPlatformRandom(seed);
    ASSERT_TRUE(landpca::compute(sel, o, r0, reset));
    seedPlatformRandom(seed);
    ASSERT_TRUE(landpca::compute(moved, o, r, reset));
    ASSERT_TRUE(r0.pc.bootlimits && r.pc.bootlimits);
    for (int k = 1; k <= r0.pc.numcomp; ++k) {
      EXPECT_NEAR(r.pc.booteiglo[k], r0.pc.booteiglo[k], 1e-5) << k;
      EXPECT_NEAR(r.pc.booteighi[k], r0.pc.booteighi[k], 1e-5) << k;
    }
  }
}

int count(grcontextP g, otype kind, int tag = -1)
{
  int n = 0;
  for (const auto& o : g->grobjects)
    if (o->otyp == kind && (tag < 0 || o->tag == tag)) ++n;
  return n;
}

TEST(Landpca, DeformationViewWithLinksGridAndVectors)
{
  const Tmyarray sel = landmarks();
  landpca::Result r;
  bool reset = false;
  ASSERT_TRUE(landpca::compute(sel, {}, r, reset));
  grcontextP g = grcreate(QImage(381, 346, QImage::Format_ARGB32), nullptr);
  // A segment, a triangle, and links no view can draw: beyond the 5 landmarks, a single number.
  const landlink3d::Links links = {{1, 2}, {3, 4, 5}, {2, 9}, {4}, {0, 1}};
  landpca::DeformOptions o;
  o.gridlines = 6;
  bool fixed = false;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  landpca::deformationplot(g, r, links, o, fixed, x0, x1, y0, y1);
  EXPECT_TRUE(fixed);
  EXPECT_EQ(count(g, otype::Polygon, 1), 1);  // the triangle
  EXPECT_EQ(count(g, otype::Polygon, 0), 25); // the grid's cells
  int vectors = 0, segments = 0;
  for (const auto& ob : g->grobjects)
    if (ob->otyp == otype::Line) (ob->width == 3 ? vectors : segments)++;
  EXPECT_EQ(vectors, 5);
  EXPECT_EQ(segments, 1);
  const double ex[4] = {x0, x1, y0, y1};
  // At score 0 the vectors have no length; at 0.5 they are half the loadings, and the grid keeps
  // its extent.
  for (const auto& ob : g->grobjects)
    if (ob->otyp == otype::Line && ob->width == 3) {
      EXPECT_EQ(ob->x1, ob->x2);
    }
  o.score = 0.5;
  o.jacobian = true;
  landpca::deformationplot(g, r, links, o, fixed, x0, x1, y0, y1);
  EXPECT_EQ(x0, ex[0]);
  EXPECT_EQ(x1, ex[1]);
  EXPECT_EQ(y0, ex[2]);
  EXPECT_EQ(y1, ex[3]);
  EXPECT_TRUE(g->colorscale);
  int p = 0;
  for (const auto& ob : g->grobjects)
    if (ob->otyp == otype::Line && ob->width == 3) {
      ++p;
      EXPECT_NEAR(ob->x2 - ob->x1, 0.5 * r.pc.V[2 * p - 1][1], 1e-12);
      EXPECT_NEAR(ob->y2 - ob->y1, 0.5 * r.pc.V[2 * p][1], 1e-12);
    }
  EXPECT_EQ(p, 5);
  o.links = o.grid = o.vectors = false;
  landpca::deformationplot(g, r, links, o, fixed, x0, x1, y0, y1);
  EXPECT_EQ(static_cast<int>(g->grobjects.size()), count(g, otype::Dot) + 0);
  EXPECT_FALSE(g->colorscale);
  grfree(g);
}

} // namespace
