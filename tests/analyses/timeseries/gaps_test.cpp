// Series with empty cells (2.5 % and 22 % of them) through every window that takes lags of one or
// two series: each lag is the correlation (or association) of its complete pairs, against R. The
// Mantel correlogram takes distances between samples, not lags of cells, and is not among them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/autoassoc.h"
#include "analyses/timeseries/autocorr.h"
#include "analyses/timeseries/crosscorr.h"
#include "numerics/numbers.h"

#include "timeseries/gaps.inc"

namespace {

std::vector<double> withmissing(const std::vector<double>& v)
{
  std::vector<double> out;
  for (double x : v) out.push_back(std::isnan(x) ? MISSING_VALUE : x);
  return out;
}

// The autocorrelation shrank every lag by about (1 - 2p) / (1 - p) (its segments' means and
// spreads over all their values, the cross products over complete pairs only).
TEST(SeriesWithGaps, EachLagIsTheCorrelationOfItsCompletePairs)
{
  for (const GapsCase& c : kGaps) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("autocorrelation");
      const std::vector<double> v = withmissing(c.y);
      TarrayD y(1, 0.0);
      y.insert(y.end(), v.begin(), v.end());
      const int n = highindex(y), H = n / 2;
      TarrayD r;
      ASSERT_TRUE(autocorrelation::autocorr(y, n, r, H));
      ASSERT_EQ(static_cast<std::size_t>(H), c.r.size());
      for (int k = 1; k <= H; ++k) EXPECT_NEAR(r[static_cast<std::size_t>(k)], c.r[static_cast<std::size_t>(k - 1)], 1e-11) << "lag " << k - 1;
    }
    {
      SCOPED_TRACE("cross-correlation");
      const crosscorr::Result r = crosscorr::compute(withmissing(c.a), withmissing(c.b), c.cn);
      ASSERT_EQ(r.r.size(), c.cr.size());
      for (std::size_t i = 0; i < c.cr.size(); ++i) {
        EXPECT_NEAR(r.r[i], c.cr[i], 1e-11) << "lag " << static_cast<int>(i) - c.cn;
        EXPECT_NEAR(r.p[i], c.cp[i], 1e-8 + 1e-6 * c.cp[i]) << "lag " << static_cast<int>(i) - c.cn;
      }
    }
    {
      SCOPED_TRACE("autoassociation");
      const autoassoc::Result r = autoassoc::associate(withmissing(c.s), c.sn);
      ASSERT_EQ(r.cvec.size(), c.ac.size());
      for (std::size_t l = 0; l < c.ac.size(); ++l) {
        EXPECT_NEAR(r.cvec[l], c.ac[l], 1e-14) << "lag " << l;
        EXPECT_NEAR(r.pvec[l], c.ap[l], 1e-9 + 1e-6 * c.ap[l]) << "lag " << l;
      }
    }
  }
}

} // namespace
