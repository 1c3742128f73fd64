// Gaussian species packing: each taxon against R's nlsLM from the window's starting values, the
// taxa without a fit, the starting values of the edge cases, and the table.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/curvefit/speciespack.h"
#include "onebased.h"
#include "workbench/cellgrid.h"

#include "curvefit/speciespack_nlslm.h"

namespace {

using namespace speciespack;

Tmyarray packdata()
{
  Tmyarray a;
  a.numrows = kPackRows;
  a.numcolumns = kPackTaxa + 1;
  a.arr = newmatrix(a.numrows, a.numcolumns);
  for (int i = 1; i <= a.numrows; ++i)
    for (int j = 1; j <= a.numcolumns; ++j) a.arr[i][j] = kPackData[i - 1][j - 1];
  a.colnames << "gradient";
  for (int t = 1; t <= kPackTaxa; ++t) a.colnames << QStringLiteral("t%1").arg(t);
  return a;
}

TEST(Speciespack, TaxaAgreeWithNlsLM)
{
  const Tmyarray a = packdata();
  EXPECT_EQ(check(a), "");
  const Result r = compute(a);
  ASSERT_EQ(r.N, kPackTaxa);
  EXPECT_EQ(r.minx, 0);
  EXPECT_EQ(r.maxx, 24);
  for (int t = 0; t < kPackTaxa; ++t) {
    const Taxon& x = r.taxa[static_cast<std::size_t>(t)];
    EXPECT_EQ(x.name, QStringLiteral("t%1").arg(t + 1));
    if (std::isnan(kPackFit[t][0])) {
      EXPECT_FALSE(x.computed) << t;
      EXPECT_EQ(x.status, notcomputable) << t;
      continue;
    }
    ASSERT_TRUE(x.computed) << t;
    const double ours[3] = {x.optimum, x.tolerance, x.maximum};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ours[k], kPackFit[t][k], 1e-6 * std::abs(kPackFit[t][k])) << t << " " << k;
  }
  // The unknown gradient value of row 9 leaves that row out of every taxon.
  EXPECT_EQ(r.taxa[0].k, 24);
  EXPECT_EQ(r.taxa[1].k, 22);

  CellGrid g;
  filltable(g, r);
  ASSERT_EQ(g.rows(), 4);
  ASSERT_EQ(g.cols(), kPackTaxa + 1);
  EXPECT_EQ(g.cell(1, 0), "Optimum");
  EXPECT_EQ(g.cell(2, 0), "Tolerance");
  EXPECT_EQ(g.cell(3, 0), "Maximum");
  EXPECT_EQ(g.cell(0, 3), "t3");
  EXPECT_EQ(g.cell(1, 3), "20.058");
  EXPECT_EQ(g.cell(2, 3), "2.6509");
  EXPECT_EQ(g.cell(3, 3), "77.168");
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(g.cell(k, 5), "not computable");
}

TEST(Speciespack, StartingValuesAndTaxaWithoutAFit)
{
  struct Case {
    std::vector<double> x, y;
    bool computed;
    double start[3]; // maximum, optimum, tolerance; NAN where not checked
  };
  const double u = 38.0 / 11; // weighted mean with a negative abundance
  const double tol = std::sqrt(((2 - u) * (2 - u) + (3 - u) * (3 - u) + (4 - u) * (4 - u) + (5 - u) * (5 - u)) / 4);
  const Case cases[] = {
      {{}, {}, false, {NAN, NAN, NAN}},                          // no known abundance
      {{1, 2, 3, 4}, {0, 0, 0, 0}, false, {NAN, NAN, NAN}},      // all zero
      {{1, 2, 3}, {1, -1, 0}, false, {NAN, NAN, NAN}},           // no weighted mean
      {{1, 2, 3}, {-1, -2, 0}, false, {NAN, NAN, NAN}},          // nothing positive
      {{1, 2, 3, 4}, {0, 5, 0, 0}, false, {5, 2, 0}},            // one gradient value: no width
      {{1, 3}, {2, 4}, false, {4, 14.0 / 6, std::sqrt(((1 - 14.0 / 6) * (1 - 14.0 / 6) + (3 - 14.0 / 6) * (3 - 14.0 / 6)) / 2)}},
      {{1, 2, 3, 4, 5}, {-1, 2, 6, 3, 1}, true, {6, u, tol}},    // negatives in mean and maximum only
  };
  for (const Case& c : cases) {
    const Taxon t = fittaxon(onebased(c.x), onebased(c.y), static_cast<int>(c.x.size()));
    EXPECT_EQ(t.computed, c.computed) << c.x.size();
    if (!c.computed) {
      EXPECT_EQ(t.status, notcomputable);
    }
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(c.start[k])) continue;
      EXPECT_NEAR(t.start[k], c.start[k], 1e-12) << c.x.size() << " " << k;
    }
  }
}

TEST(Speciespack, FailedFitAndNegativeTolerance)
{
  // The fitter runs away from this start: the taxon says so instead of showing where it stopped.
  const Taxon spike = fittaxon(onebased({1, 2, 3, 4, 5, 6, 7}), onebased({1, 0, 0, 0, 0, 0, 10}), 7);
  EXPECT_FALSE(spike.computed);
  EXPECT_EQ(spike.status, notconverged);

  // From its start (tolerance 2.33) the fitter stops at -0.6726: the same curve as +0.6726.
  const Taxon t = fittaxon(onebased({0, 1, 2, 3, 4, 5, 6, 7, 8}), onebased({0, 4, 12, 4, 0, -2, 1, 0, 1}), 9);
  ASSERT_TRUE(t.computed);
  EXPECT_NEAR(t.tolerance, 0.67263245292031926, 1e-8);
  EXPECT_NEAR(t.optimum, 1.9999508941936066, 1e-8);
  EXPECT_NEAR(t.maximum, 12.0111921415024, 1e-7);
}

} // namespace
