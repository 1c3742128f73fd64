// Lag correlations against R's cor of the two shifted segments (over the complete pairs where cells are missing),
// lags without a defined coefficient, the zero-variance test and the table of the window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/autocorr.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "timeseries/autocorr.inc"

using namespace autocorrelation;

namespace {

TarrayD series(const std::vector<double>& values)
{
  TarrayD y(1, 0.0);
  for (double v : values) y.push_back(std::isnan(v) ? MISSING_VALUE : v);
  return y;
}

TEST(Autocorr, AgreesWithTheCorrelationOfTheShiftedSegments)
{
  for (const auto& c : kAutocorr) {
    SCOPED_TRACE(c.name);
    const TarrayD y = series(c.y);
    const int n = highindex(y), H = n / 2;
    ASSERT_EQ(static_cast<int>(c.r.size()), H);
    TarrayD r;
    autocorr(y, n, r, H);
    ASSERT_EQ(highindex(r), H);
    EXPECT_EQ(r[1], 1.0);
    for (int k = 1; k <= H; ++k) EXPECT_NEAR(r[static_cast<std::size_t>(k)], c.r[static_cast<std::size_t>(k - 1)], 1e-11) << "lag " << k - 1;
  }
  // Each segment centred on its own mean: a straight line correlates fully at every lag.
  TarrayD r;
  autocorr(series({1, 2, 3, 4, 5, 6}), 6, r, 3);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r[static_cast<std::size_t>(k)], 1, 1e-14);
}

TEST(Autocorr, LagsWithoutSpreadAreNotComputable)
{
  // y[1..6] is constant: the leading segments of lags 2 and 3 have no spread, also at scales
  // where centring leaves rounding noise in their sums of squares.
  TarrayD r;
  for (double scale : {1.0, 0.37, 1e9}) {
    SCOPED_TRACE(scale);
    TarrayD y = series({5, 5, 5, 5, 5, 5, 1, 9});
    for (std::size_t j = 1; j < y.size(); ++j) y[j] *= scale;
    autocorr(y, 8, r, 4);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_TRUE(std::isfinite(r[2]) && !ismissing(r[2]));
    EXPECT_TRUE(ismissing(r[3]));
    EXPECT_TRUE(ismissing(r[4]));
  }
  // No complete pair at lag 1.
  autocorr(series({1, NAN, 3, NAN, 5, NAN}), 6, r, 3);
  EXPECT_TRUE(ismissing(r[2]));
  EXPECT_FALSE(ismissing(r[3]));
}

TEST(Autocorr, ZeroVarianceRelativeToTheValues)
{
  EXPECT_TRUE(zerovariance(series({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1})));
  EXPECT_TRUE(zerovariance(series({NAN, 4, NAN})));
  EXPECT_TRUE(zerovariance(series({})));
  EXPECT_TRUE(zerovariance(series({3e9, 3e9, 3e9})));
  EXPECT_FALSE(zerovariance(series({1e-20, 2e-20})));
  EXPECT_FALSE(zerovariance(series({1e9, 1e9 + 1})));
  // Values at the ends of the range (a series of 1e-170 was refused as constant).
  for (const double s : {1e-170, 1e-300, 1e170, 1e300}) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(zerovariance(series({1 * s, 3 * s, 2 * s})));
    EXPECT_TRUE(zerovariance(series({2 * s, 2 * s, 2 * s})));
  }
}

Tcolumn makecolumn(const QString& name, int n)
{
  Tcolumn c;
  c.name = name;
  c.nall = c.n = n;
  c.vec = newvector(n);
  for (int i = 1; i <= n; ++i) c.vec[static_cast<std::size_t>(i)] = std::sin(i * 0.7) + 0.01 * i * i;
  return c;
}

TEST(Autocorr, TableAndBand)
{
  numberSettings().decimalSeparator = '.';
  Tcolumns cols;
  for (const auto& [name, n] : {std::pair{"a", 10}, std::pair{"b", 20}, std::pair{"c", 11}, std::pair{"d", 3}, std::pair{"e", 100}})
    cols.columnlist.push_back(new Tcolumn(makecolumn(QString::fromLatin1(name), n)));
  const Result r = correlograms(cols);
  EXPECT_EQ(r.cmax, 50);
  EXPECT_EQ(r.clengths, (TarrayI{0, 5, 10, 5, 1, 50}));
  CellGrid g;
  filltable(g, r);
  ASSERT_EQ(g.rows(), 51);
  ASSERT_EQ(g.cols(), 11);
  EXPECT_EQ(g.cell(0, 0), "Lag");
  EXPECT_EQ(g.cell(0, 1), "Correlation");
  EXPECT_EQ(g.cell(0, 2), "Confidence");
  EXPECT_EQ(g.cell(1, 0), "0");
  EXPECT_EQ(g.cell(50, 0), "49");
  // The band: 1.76 / sqrt(H - L + 2).
  const QStringList ten{"0.66522", "0.71852", "0.7871", "0.88", "1.0161"};
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(g.cell(k, 2), ten[k - 1]);
    EXPECT_EQ(g.cell(k, 6), ten[k - 1]) << "11 values give the same 5 lags";
  }
  EXPECT_EQ(g.cell(1, 10), "0.24407");
  EXPECT_EQ(g.cell(50, 10), "1.0161");
  EXPECT_EQ(g.cell(1, 1), "1");
  EXPECT_EQ(g.cell(6, 1), "0") << "beyond the column's own lags";
  EXPECT_EQ(g.cell(1, 7), "1") << "3 values: lag 0 only";
  EXPECT_EQ(g.cell(2, 7), "0");
}

} // namespace
