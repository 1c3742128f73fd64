// The bivariate line against its peers: ordinary least squares, the confidence band and the
// residual statistics against R's lm, predict and lmtest; the axis lines against their closed
// forms; least trimmed squares against robustbase; Prais-Winsten against the iteration done by
// hand in R; then the bootstrap, the permutation test, the comparison of slopes and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "ScriptedDialogs.h"
#include "analyses/regression/linmod.h"
#include "graphics/grcontext.h"
#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "onebased.h"
#include "workbench/cellgrid.h"

#include "regression/linmod_peer.h"
#include "regression/linmod_options.h"

using namespace linmod;

namespace {

struct Fitted {
  Results r;
  Moments m;
  bool ok = false;
};

Fitted regress(const TarrayD& x, const TarrayD& y, Method method, bool zero = false, bool loglog = false)
{
  Fitted f;
  f.r.allocate(1);
  f.m.allocate(1);
  Options o;
  o.method = method;
  o.zero = zero;
  o.loglog = loglog;
  f.ok = oneregress(x, y, highindex(x), 1, o, f.r, f.m, nullptr);
  return f;
}

class Linmod : public ::testing::Test {
protected:
  void SetUp() override
  {
    scripted().clear();
    setrandomseed(-2);
    seedPlatformRandom(11);
  }
  const TarrayD cx = onebased(kCarsSpeed), cy = onebased(kCarsDist);
};

TEST_F(Linmod, OrdinaryLeastSquaresAndItsResidualStatisticsAgreeWithR)
{
  const Fitted f = regress(cx, cy, Method::OLS);
  ASSERT_TRUE(f.ok);
  const Results& r = f.r;
  EXPECT_NEAR(r.bvec[1], kOlsSlope, 1e-10);
  EXPECT_NEAR(r.avec[1], kOlsIntercept, 1e-9);
  EXPECT_NEAR(r.sigbvec[1], kOlsSeSlope, 1e-10);
  EXPECT_NEAR(r.sigavec[1], kOlsSeIntercept, 1e-9);
  EXPECT_NEAR(r.apvec[1] / kOlsPSlope, 1, 1e-6);
  EXPECT_NEAR(r.rvec[1], kCarsR, 1e-12);
  EXPECT_NEAR(r.pvec[1] / kCarsPUncorr, 1, 1e-6);
  EXPECT_EQ(r.n1vec[1], 50);
  // The permutation p of so strong a correlation: no permuted order comes near it.
  EXPECT_DOUBLE_EQ(r.ppermutvec[1], 1.0 / 10000);
  EXPECT_NEAR(r.SEEvec[1], kSEE, 1e-10);
  EXPECT_NEAR(r.durbinvec[1], kDurbinWatson, 1e-12);
  EXPECT_NEAR(r.durbinpvec[1], kDurbinWatsonP, 1e-8);
  EXPECT_NEAR(r.breuschvec[1], kBreuschPagan, 1e-10);
  EXPECT_NEAR(r.breuschpvec[1], kBreuschPaganP, 1e-7); // the library's incomplete gamma
  // The bootstrap's basic limits lie about the estimate, about two standard errors apart.
  EXPECT_LT(r.blovec[1], kOlsSlope);
  EXPECT_GT(r.bhivec[1], kOlsSlope);
  EXPECT_NEAR((r.bhivec[1] - r.blovec[1]) / (2 * 1.96 * kOlsSeSlope), 1, 0.35);
  EXPECT_LT(r.alovec[1], kOlsIntercept);
  EXPECT_GT(r.ahivec[1], kOlsIntercept);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Linmod, ZeroInterceptAgreesWithLmWithoutConstant)
{
  const Fitted f = regress(cx, cy, Method::OLS, true);
  ASSERT_TRUE(f.ok);
  EXPECT_NEAR(f.r.bvec[1], kOlsZeroSlope, 1e-10);
  EXPECT_EQ(f.r.avec[1], 0);
  EXPECT_NEAR(f.r.sigbvec[1], kOlsZeroSeSlope, 1e-10);
  // The band through the origin uses sum x^2.
  double sxx = 0;
  for (double v : kCarsSpeed) sxx += v * v;
  EXPECT_DOUBLE_EQ(f.r.sxxvec[1], sxx);
}

TEST_F(Linmod, TheConfidenceBandAgreesWithPredict)
{
  const Fitted f = regress(cx, cy, Method::OLS);
  grcontextP g = grcreate(QImage(400, 400, QImage::Format_ARGB32), nullptr);
  Tcolumns cols;
  auto* c1 = new Tcolumn;
  auto* c2 = new Tcolumn;
  c1->name = "speed";
  c2->name = "dist";
  c1->vec = cx;
  c2->vec = cy;
  c1->nall = c2->nall = c1->n = c2->n = 50;
  cols.columnlist = {c1, c2};
  cols.numcolumns = 2;
  cols.numrows = 50;
  PlotOptions p;
  p.confidence = true;
  Options o;
  columnsplot(g, cols, f.r, o, p);
  // The last two polylines are the lower and upper band.
  std::vector<const grobject*> lines;
  for (const auto& obj : g->grobjects)
    if (obj->otyp == otype::Polyline) lines.push_back(obj.get());
  ASSERT_EQ(lines.size(), 2u);
  // Both lines centre -+ t se are drawn, whatever the sign of the t quantile.
  for (int j = 0; j <= 10; ++j) {
    const double a = lines[0]->pointlisty[static_cast<std::size_t>(j)], b = lines[1]->pointlisty[static_cast<std::size_t>(j)];
    EXPECT_NEAR(std::min(a, b), kBandLower[j], 1e-6) << j;
    EXPECT_NEAR(std::max(a, b), kBandUpper[j], 1e-6) << j;
  }
  EXPECT_EQ(g->xlabeltext, "speed");
  EXPECT_FALSE(g->legend);
  grfree(g);
}

TEST_F(Linmod, AxisLinesFollowTheirClosedForms)
{
  const Fitted rma = regress(cx, cy, Method::RMA);
  EXPECT_NEAR(rma.r.bvec[1], kRmaSlope, 1e-10);
  EXPECT_NEAR(rma.r.avec[1], meanknown(cy) - kRmaSlope * meanknown(cx), 1e-9);
  EXPECT_NEAR(rma.r.sigbvec[1], kRmaSlope * std::sqrt((1 - kCarsR * kCarsR) / 48), 1e-10);
  const Fitted ma = regress(cx, cy, Method::MA);
  EXPECT_NEAR(ma.r.bvec[1], kMaSlope, 1e-10);
  EXPECT_NEAR(ma.r.sigbvec[1], kMaSeSlope, 1e-9);

  // Negatively related data: RMA negative with |b| = sy/sx, MA with the sign of the covariance.
  TarrayD ny = cy;
  for (int i = 1; i <= 50; ++i) ny[i] = -cy[i];
  EXPECT_NEAR(regress(cx, ny, Method::RMA).r.bvec[1], -kRmaSlope, 1e-10);
  EXPECT_NEAR(regress(cx, ny, Method::MA).r.bvec[1], -kMaSlope, 1e-10);

  // Through the origin the raw second moments take the place of the variances: Sxx = 30,
  // Syy = 54, Sxy = 39 here.
  const TarrayD x = onebased({1, 2, 3, 4}), y = onebased({2, 3, 5, 4});
  const Fitted rz = regress(x, y, Method::RMA, true);
  EXPECT_NEAR(rz.r.bvec[1], std::sqrt(54.0 / 30), 1e-12);
  EXPECT_NEAR(rz.r.sigbvec[1], std::sqrt(54.0 / 30) * std::sqrt((1 - 39.0 * 39 / (30 * 54)) / 3), 1e-12);
  EXPECT_EQ(rz.r.avec[1], 0);
  const Fitted mz = regress(x, y, Method::MA, true);
  EXPECT_NEAR(mz.r.bvec[1], (8 + std::sqrt(64.0 + 4 * 169)) / 26, 1e-12);
  EXPECT_EQ(mz.r.avec[1], 0);
}

TEST_F(Linmod, MajorAxisOfEqualEigenvaluesIsNotComputable)
{
  // Equal variances and no covariance: every direction is a principal axis.
  const Fitted f = regress(onebased({1, 2, 3, 4, 5}), onebased({4, 1, 3, 5, 2}), Method::MA);
  EXPECT_FALSE(f.ok);
  EXPECT_TRUE(scripted().messageTexts().contains("Error in regression"));
  EXPECT_EQ(num(f.r.bvec[1]), "not computable");
  EXPECT_TRUE(fillstats(f.r, 1, Options{Method::MA}, "x-y").contains("<b>Slope <i>a</i>:</b><ind x=\"100\">not computable"));
}

TEST_F(Linmod, PraisWinstenAgreesWithTheIterationByHand)
{
  const Fitted f = regress(cx, cy, Method::Prais);
  ASSERT_TRUE(f.ok);
  EXPECT_NEAR(f.r.avec[1], kPraisIntercept, 1e-8);
  EXPECT_NEAR(f.r.bvec[1], kPraisSlope, 1e-9);
  EXPECT_NEAR(f.r.sigavec[1], kPraisSeIntercept, 1e-8);
  EXPECT_NEAR(f.r.sigbvec[1], kPraisSeSlope, 1e-9);
  EXPECT_NEAR(f.r.rhovec[1], kPraisRho, 1e-10);
  // No bootstrap for this method; the report shows rho instead, and one degree of freedom less.
  const QString s = fillstats(f.r, 1, Options{Method::Prais}, "speed-dist");
  EXPECT_TRUE(s.startsWith("<b>Prais-Winsten Regression: speed-dist</b>"));
  EXPECT_TRUE(s.contains("<b><i>rho</i>:</b>"));
  EXPECT_FALSE(s.contains("bootstrapped"));

  // Residuals exactly 0: rho stays 0, the standard errors are 0 and the slope test reads 0.
  const Fitted exact = regress(onebased({1, 2, 3, 4, 5, 6}), onebased({3, 5, 7, 9, 11, 13}), Method::Prais);
  ASSERT_TRUE(exact.ok);
  EXPECT_EQ(exact.r.rhovec[1], 0);
  EXPECT_NEAR(exact.r.bvec[1], 2, 1e-12);
  EXPECT_NEAR(exact.r.avec[1], 1, 1e-12);
  EXPECT_NEAR(exact.r.sigbvec[1], 0, 1e-12);

  // Two pairs leave no degree of freedom: the intercept's error is no more computable than the
  // slope's, at any origin of x.
  for (const double origin : {0.0, 1.7e9}) {
    const Fitted two = regress(onebased({origin, origin + 10}), onebased({5, 6}), Method::Prais);
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(num(two.r.sigbvec[1]), "not computable");
    EXPECT_EQ(num(two.r.sigavec[1]), "not computable") << origin;
  }

  // Through the origin with a negative slope the standard error stays positive.
  const Fitted neg = regress(onebased({1, 2, 3, 4, 5, 6}), onebased({-2.1, -3.9, -6.2, -7.8, -10.3, -11.9}),
                             Method::Prais, true);
  ASSERT_TRUE(neg.ok);
  EXPECT_LT(neg.r.bvec[1], 0);
  EXPECT_GT(neg.r.sigbvec[1], 0);
  EXPECT_EQ(neg.r.avec[1], 0);
}

// Every method of the drop-down, with and without zero intercept, on the data and log-log: slope,
// intercept and their standard errors against lm on the pairs the line is fitted to (the axis lines
// against their closed forms). Prais-Winsten through the origin showed the slope's error times the
// uncentred correlation of its transformed pairs (cars 0.17167 for lm's 0.18860).
TEST_F(Linmod, EveryMethodAndOptionAgreesWithLm)
{
  for (int method = 0; method <= static_cast<int>(Method::Prais); ++method)
    for (const bool zero : {false, true})
      for (const bool loglog : {false, true}) {
        SCOPED_TRACE(testing::Message() << "method " << method << (zero ? ", zero intercept" : "") << (loglog ? ", log-log" : ""));
        const Fitted f = regress(cx, cy, static_cast<Method>(method), zero, loglog);
        ASSERT_TRUE(f.ok);
        const LinmodOption* peer = nullptr;
        for (const LinmodOption& c : kLinmodOptions)
          if (c.method == method && c.zero == zero && c.loglog == loglog) peer = &c;
        if (static_cast<Method>(method) == Method::Robust) {
          // Least trimmed squares shows no standard errors (its line is checked against ltsReg).
          EXPECT_EQ(peer, nullptr);
          EXPECT_FALSE(fillstats(f.r, 1, Options{Method::Robust, zero, loglog}, "x-y").contains("Std. error"));
          continue;
        }
        ASSERT_NE(peer, nullptr);
        EXPECT_NEAR(f.r.bvec[1], peer->b, 1e-9 * std::fabs(peer->b));
        EXPECT_NEAR(f.r.sigbvec[1], peer->sb, 1e-9 * peer->sb);
        EXPECT_NEAR(f.r.avec[1], peer->a, 1e-9 * (std::fabs(peer->a) + std::fabs(peer->b)));
        EXPECT_NEAR(f.r.sigavec[1], peer->sa, 1e-9 * (peer->sa + peer->sb));
      }
}

// Prais-Winsten of a series read every 10 s and of cars, x moved to another origin (seconds since
// 1970 and beyond) and both scaled: the same slope, rho and errors in the data's units, the
// intercept the line's value at the new x = 0 with its error.
TEST_F(Linmod, PraisWinstenFollowsTheScaleAndOriginOfTheData)
{
  struct Peer {
    const TarrayD x, y;
    double a, b, sa, sb, rho, cov;
  };
  const Peer series{onebased(kSeriesTime), onebased(kSeriesY), kSeriesIntercept, kSeriesSlope, kSeriesSeIntercept,
                    kSeriesSeSlope, kSeriesRho, kSeriesCov};
  const Peer cars{cx, cy, kPraisIntercept, kPraisSlope, kPraisSeIntercept, kPraisSeSlope, kPraisRho, kPraisCov};
  const double tiny = std::ldexp(1.0, -600), huge = std::ldexp(1.0, 600);
  const struct {
    const Peer& p;
    double origin, fx, fy;   // x := fx (x + origin), y := fy y
  } cases[] = {{series, 0, 1, 1},     {series, 1e8, 1, 1},      {series, 1.7e9, 1, 1},
               {series, 0, 1e-6, 1e6}, {series, 1.7e9, 1e-6, 1e6}, {series, 1.7e9, 1e6, 1e-6},
               {series, 0, tiny, tiny}, {series, 1.7e9, huge, huge}, {cars, 5e6, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x + " << c.origin << " times " << c.fx << ", y times " << c.fy);
    const Peer& p = c.p;
    TarrayD x = p.x, y = p.y;
    for (int i = 1; i <= highindex(x); ++i) {
      x[i] = c.fx * (x[i] + c.origin);
      y[i] *= c.fy;
    }
    const Fitted f = regress(x, y, Method::Prais);
    ASSERT_TRUE(f.ok);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    const double b = p.b * c.fy / c.fx, a = c.fy * (p.a - p.b * c.origin);
    const double sa = c.fy * std::sqrt(p.sa * p.sa + c.origin * c.origin * p.sb * p.sb - 2 * c.origin * p.cov);
    EXPECT_NEAR(f.r.bvec[1], b, 1e-9 * std::fabs(b));
    // x times 1e-6 after 1.7e9 rounds away a few digits of its spread itself.
    EXPECT_NEAR(f.r.rhovec[1], p.rho, 1e-8);
    EXPECT_NEAR(f.r.sigbvec[1], p.sb * c.fy / c.fx, 1e-8 * p.sb * c.fy / c.fx);
    EXPECT_NEAR(f.r.avec[1], a, 1e-9 * c.fy * (std::fabs(p.a) + std::fabs(p.b * c.origin)));
    EXPECT_NEAR(f.r.sigavec[1], sa, 1e-8 * sa);
  }
}

TEST_F(Linmod, LeastTrimmedSquaresAgreesWithLtsReg)
{
  const TarrayD x = onebased(kLtsX), y = onebased(kLtsY);
  double slope = 0, interc = 0;
  ASSERT_FALSE(fastlts(x, y, 40, slope, interc, false, false));
  EXPECT_NEAR(slope, kLtsSlope, 1e-9);
  EXPECT_NEAR(interc, kLtsIntercept, 1e-8);
  // Every pair is enumerated up to 50 rows: no random draw, the same line whatever the seed.
  seedPlatformRandom(99);
  double again = 0, againc = 0;
  ASSERT_FALSE(fastlts(x, y, 40, again, againc, false, false));
  EXPECT_EQ(again, slope);
  EXPECT_EQ(againc, interc);
  ASSERT_FALSE(fastlts(x, y, 40, slope, interc, true, false));
  EXPECT_NEAR(slope, kLtsZeroSlope, 1e-9);
  EXPECT_EQ(interc, 0);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Linmod, LeastTrimmedSquaresOfLargeDataFindsTheCleanLine)
{
  // Partitioned into groups and merged (n = 600, 2,000 and 6,000), 30 % gross outliers.
  for (int n : {600, 2000, 6000}) {
    TarrayD x = newvector(n), y = newvector(n);
    setrandomseed(-5);
    for (int i = 1; i <= n; ++i) {
      x[i] = randomuniform() * 100;
      y[i] = 2 - 0.7 * x[i] + 0.5 * randomnormal();
      if (i % 10 < 3) y[i] += 40 + 20 * randomuniform();
    }
    double slope = 0, interc = 0;
    ASSERT_FALSE(fastlts(x, y, n, slope, interc, false, true)) << n;
    EXPECT_NEAR(slope, -0.7, 0.01) << n;
    EXPECT_NEAR(interc, 2, 0.3) << n;
  }
}

TEST_F(Linmod, LeastTrimmedSquaresEdges)
{
  double slope = 7, interc = 8;
  // Too few rows: the message unless quiet, nothing written.
  EXPECT_TRUE(fastlts(onebased({1, 2, 3, 4}), onebased({1, 3, 2, 5}), 4, slope, interc, false, false));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The number of rows must be at least 5"});
  EXPECT_TRUE(fastlts(onebased({1, 2, 3, 4}), onebased({1, 3, 2, 5}), 4, slope, interc, false, true));
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(slope, 7);
  EXPECT_EQ(interc, 8);
  // Through the origin three rows are enough.
  EXPECT_FALSE(fastlts(onebased({1, 2, 3}), onebased({2, 4, 9}), 3, slope, interc, true, false));
  EXPECT_EQ(interc, 0);
  // No spread: the error flag without a message, whatever n is.
  scripted().clear();
  EXPECT_TRUE(fastlts(onebased({2, 2, 2}), onebased({1, 2, 3}), 3, slope, interc, false, false));
  EXPECT_TRUE(fastlts(onebased({1, 2, 3, 4, 5, 6}), onebased({5, 5, 5, 5, 5, 5}), 6, slope, interc, false, false));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // At least h points exactly on a line: that line.
  ASSERT_FALSE(fastlts(onebased({1, 2, 3, 4, 5, 6, 7}), onebased({1, 3, 5, 7, 40, -30, 13}), 7, slope, interc, false,
                       false));
  EXPECT_NEAR(slope, 2, 1e-12);
  EXPECT_NEAR(interc, -1, 1e-12);
}

TEST_F(Linmod, RobustWithFourPointsFailsItsBootstrapAndShowsNoLimits)
{
  const Fitted f = regress(onebased({1, 2, 3, 4}), onebased({2, 1, 4, 3}), Method::Robust);
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(scripted().messageTexts(),
            (QStringList{"The number of rows must be at least 5", "Bootstrapping failed", "Error in regression"}));
  // Unfilled replicates never pose as limits.
  double alo = 0, ahi = 0, blo = 0, bhi = 0;
  Options o;
  o.method = Method::Robust;
  EXPECT_FALSE(bootstrap(onebased({1, 2, 3, 4}), onebased({2, 1, 4, 3}), 4, o, 0, 1, alo, ahi, blo, bhi, nullptr));
  EXPECT_TRUE(ismissing(alo) && ismissing(ahi) && ismissing(blo) && ismissing(bhi));
  EXPECT_TRUE(fillstats(f.r, 1, o, "p").contains("(not computable, not computable)"));
}

TEST_F(Linmod, RobustBootstrapRepeatsOnAnyNumberOfThreads)
{
  // A line with every fifth point thrown far off: the refits run side by side, yet the limits and
  // the library stream after them depend only on the seeds.
  TarrayD x = newvector(16), y = newvector(16);
  for (int i = 1; i <= 16; ++i) {
    x[i] = i;
    y[i] = 2 + 0.5 * i + (i % 5 == 0 ? 25 : 0.1 * std::sin(i));
  }
  Options o;
  o.method = Method::Robust;
  struct Run {
    double alo, ahi, blo, bhi, next;
  };
  auto run = [&](int threads) {
    setworkerthreads(threads);
    setrandomseed(-2);
    seedPlatformRandom(5);
    Run r{};
    EXPECT_TRUE(bootstrap(x, y, 16, o, 2, 0.5, r.alo, r.ahi, r.blo, r.bhi, nullptr));
    r.next = randomuniform();
    setworkerthreads(0);
    return r;
  };
  const Run one = run(1), four = run(4);
  EXPECT_EQ(one.alo, four.alo);
  EXPECT_EQ(one.ahi, four.ahi);
  EXPECT_EQ(one.blo, four.blo);
  EXPECT_EQ(one.bhi, four.bhi);
  EXPECT_EQ(one.next, four.next);
  // The outliers do not pull the slope's limits away from the line's.
  EXPECT_LT(one.blo, 0.5);
  EXPECT_GT(one.bhi, 0.5);
  EXPECT_LT(one.bhi - one.blo, 0.2);
}

TEST_F(Linmod, BootstrapRedrawsResamplesWithoutSpread)
{
  // Two distinct x values: resamples of one x fail and are drawn again.
  double alo = 0, ahi = 0, blo = 0, bhi = 0;
  int calls = 0;
  EXPECT_TRUE(bootstrap(onebased({0, 0, 1, 1}), onebased({0, 1, 2, 3}), 4, Options{}, 0.5, 2, alo, ahi, blo, bhi,
                        [&](double) { return ++calls > 0; }));
  EXPECT_LE(blo, bhi);
  EXPECT_GE(calls, 10); // at its start and every few hundred replicates
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // A stop ends it at once, without a message.
  calls = 0;
  EXPECT_FALSE(bootstrap(onebased({0, 0, 1, 1}), onebased({0, 1, 2, 3}), 4, Options{}, 0.5, 2, alo, ahi, blo, bhi,
                         [&](double) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Linmod, CorrelationOfTwoPointsAndPerfectLines)
{
  const Fitted two = regress(onebased({1, 2}), onebased({3, 5}), Method::OLS);
  EXPECT_EQ(two.r.tvec[1], 0);
  EXPECT_EQ(two.r.pvec[1], 1);
  EXPECT_EQ(two.r.ppermutvec[1], 1);
  const Fitted perfect = regress(onebased({1, 2, 3, 4, 5}), onebased({10, 8, 6, 4, 2}), Method::RMA);
  EXPECT_NEAR(perfect.r.rvec[1], -1, 1e-15);
  EXPECT_TRUE(std::isfinite(perfect.r.tvec[1]));
  EXPECT_LT(perfect.r.pvec[1], 1e-10);
  // Uncorrelated: the permutation p is large.
  const Fitted none = regress(onebased({1, 2, 3, 4, 5, 6, 7, 8}), onebased({3, 7, 1, 8, 2, 6, 4, 5}), Method::OLS);
  EXPECT_NEAR(none.r.ppermutvec[1], none.r.pvec[1], 0.05);
}

TEST_F(Linmod, RefusedPairsKeepNothingOfEarlierFits)
{
  Results r;
  Moments m;
  r.allocate(2);
  m.allocate(2);
  Options o;
  ASSERT_TRUE(oneregress(cx, cy, 50, 1, o, r, m, nullptr));
  ASSERT_TRUE(oneregress(cx, cy, 50, 2, o, r, m, nullptr));
  o.loglog = true;
  TarrayD y0 = cy;
  y0[3] = 0;
  EXPECT_FALSE(oneregress(cx, y0, 50, 2, o, r, m, nullptr));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Cannot logplot zero or negative values"});
  EXPECT_FALSE(r.ok[2]);
  EXPECT_TRUE(ismissing(r.bvec[2]) && ismissing(r.SEEvec[2]) && ismissing(r.ppermutvec[2]));
  EXPECT_TRUE(r.ok[1]);
  EXPECT_NEAR(r.bvec[1], kOlsSlope, 1e-10);
  // The grid of the refused pair has values but no fit.
  CellGrid g;
  g.setSize(51, 8);
  fillgridpair(g, 2, cx, y0, 50, r, true);
  EXPECT_EQ(g.cell(1, 4), "4");
  EXPECT_EQ(g.cell(1, 6), "");
  EXPECT_EQ(g.cell(1, 7), "");
  scripted().clear();
  o.loglog = false;
  for (const auto& [x, y, text] : {std::tuple{onebased({1, 1, 1}), onebased({1, 2, 3}), "Zero variance on X"},
                                   std::tuple{onebased({1, 2, 3}), onebased({4, 4, 4}), "Zero variance on Y"}}) {
    EXPECT_FALSE(oneregress(x, y, 3, 1, o, r, m, nullptr));
    EXPECT_EQ(scripted().messageTexts().last(), text);
  }
}

TEST_F(Linmod, LogLogFitsTheLogarithms)
{
  const Fitted f = regress(onebased({1, 10, 100, 1000}), onebased({2, 20, 200, 2000}), Method::OLS, false, true);
  ASSERT_TRUE(f.ok);
  EXPECT_NEAR(f.r.bvec[1], 1, 1e-12);
  EXPECT_NEAR(f.r.avec[1], std::log10(2.0), 1e-12);
  EXPECT_NEAR(f.r.minxvec[1], 0, 1e-15);
  EXPECT_NEAR(f.r.maxxvec[1], 3, 1e-15);
}

TEST_F(Linmod, DurbinWatsonProbabilityLimits)
{
  // Pan's probability: an observed value above every eigenvalue gives 1, at the smallest 0.
  const TarrayD ev = onebased({3.5, 2.5, 1.5, 0.5});
  TarrayD a = ev;
  a[0] = 4;
  EXPECT_EQ(GRADSOL(a, 4, 0, 12), 1);
  a[0] = 0.5;
  EXPECT_EQ(GRADSOL(a, 4, 0, 12), 0);
  a[0] = 2;
  const double mid = GRADSOL(a, 4, 0, 12);
  EXPECT_GT(mid, 0.2);
  EXPECT_LT(mid, 0.8);

  // 401 pairs: d but no probability; equal residual magnitudes: no Breusch-Pagan.
  TarrayD x = newvector(401), y = newvector(401);
  for (int i = 1; i <= 401; ++i) {
    x[i] = i;
    y[i] = i + (i % 2 == 0 ? 1 : -1);
  }
  Results r;
  r.allocate(1);
  residualstats(x, y, 401, 1, 0, 1, r);
  EXPECT_FALSE(ismissing(r.durbinvec[1]));
  EXPECT_TRUE(ismissing(r.durbinpvec[1]));
  EXPECT_TRUE(ismissing(r.breuschvec[1]) && ismissing(r.breuschpvec[1]));
  const QString s = fillresidualstats(r, 1);
  EXPECT_TRUE(s.contains("<b><i>p</i> (no pos. autocorr.):</b><br>Not available<br><br>"));
  EXPECT_TRUE(s.contains("<b>Breusch-Pagan statistic:</b><br>Not available<br>"));
}

TEST_F(Linmod, ComparisonOfSlopes)
{
  // Ordinary least squares: the F test of the interaction in an analysis of covariance.
  Results r;
  Moments m;
  r.allocate(2);
  m.allocate(2);
  Options o;
  // The same with speeds + 1e8 (sum x^2 - (sum x)^2 / n of raw sums read F 2.77 there) and
  // with both pairs' values times 2^600.
  for (const auto& [offset, scale] : {std::pair{0.0, 1.0}, std::pair{1e8, 1.0}, std::pair{0.0, 0x1p600}}) {
    SCOPED_TRACE(offset);
    TarrayD x1(cx.begin(), cx.begin() + 26), y1(cy.begin(), cy.begin() + 26);
    TarrayD x2(1, 0.0), y2(1, 0.0);
    x2.insert(x2.end(), cx.begin() + 26, cx.end());
    y2.insert(y2.end(), cy.begin() + 26, cy.end());
    for (TarrayD* v : {&x1, &x2})
      for (int i = 1; i <= 25; ++i) (*v)[i] = ((*v)[i] + offset) * scale;
    for (TarrayD* v : {&y1, &y2})
      for (int i = 1; i <= 25; ++i) (*v)[i] *= scale;
    ASSERT_TRUE(oneregress(x1, y1, 25, 1, o, r, m, nullptr));
    ASSERT_TRUE(oneregress(x2, y2, 25, 2, o, r, m, nullptr));
    const QString s = comparison(r, m, o);
    EXPECT_TRUE(s.contains("<b><i>F</i></sup>:</b> " + num(kCompareF) + "<br>")) << s.toStdString();
    EXPECT_TRUE(s.contains("<b>p(same slope):</b> " + num(kCompareP))) << s.toStdString();
  }

  // RMA on two pairs with proportional moments: the common slope is theirs, chi^2 about 0.
  o.method = Method::RMA;
  const TarrayD a = onebased({1, 2, 3, 4, 5, 6}), b = onebased({1.5, 1, 4, 3.5, 6, 4});
  TarrayD a2 = a, b2 = b;
  for (int i = 1; i <= 6; ++i) {
    a2[i] = -a[i] * 2 + 7;
    b2[i] = -b[i] * 2 - 1;
  }
  ASSERT_TRUE(oneregress(a, b, 6, 1, o, r, m, nullptr));
  ASSERT_TRUE(oneregress(a2, b2, 6, 2, o, r, m, nullptr));
  EXPECT_NEAR(r.bvec[1], r.bvec[2], 1e-12);
  const QString t = comparison(r, m, o);
  EXPECT_TRUE(t.contains("<b>Common slope, max likelihood:</b> " + num(r.bvec[1]))) << t.toStdString();
  EXPECT_TRUE(t.contains("<b>p(same slope):</b> 1<br>")) << t.toStdString();

  // Negatively related pairs stay negative.
  for (int i = 1; i <= 6; ++i) b2[i] = -b[i];
  TarrayD bneg = b;
  for (int i = 1; i <= 6; ++i) bneg[i] = -b[i] * 1.1;
  ASSERT_TRUE(oneregress(a, b2, 6, 1, o, r, m, nullptr));
  ASSERT_TRUE(oneregress(a, bneg, 6, 2, o, r, m, nullptr));
  EXPECT_TRUE(comparison(r, m, o).contains("max likelihood:</b> -"));

  for (const auto& [method, zero, text] :
       {std::tuple{Method::Robust, false, "Comparison of slopes not implemented for robust regression"},
        std::tuple{Method::Prais, false, "Comparison of slopes not implemented for Prais-Winsten regression"},
        std::tuple{Method::OLS, true, "Comparison of slopes not implemented for OLS with zero intercept"}}) {
    Options other{method, zero, false};
    EXPECT_EQ(comparison(r, m, other), text);
  }
  Results single;
  single.allocate(1);
  EXPECT_EQ(comparison(single, m, o), "Only one x-y pair given");
}

} // namespace
