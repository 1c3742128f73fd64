#include <gtest/gtest.h>

#include "numerics/resampling.h"

namespace {

TEST(BootstrapPositions, TableOfReplicateCounts)
{
  struct Case {
    int B, lo, hi;
  } cases[] = {{9999, 250, 9750}, {999, 25, 975}, {39, 1, 39}, {38, 1, 38}, {10, 1, 10}, {1, 1, 1}};
  for (const auto& c : cases) {
    int lo = -1, hi = -1;
    ASSERT_TRUE(bootstrappositions(c.B, lo, hi)) << c.B;
    EXPECT_EQ(lo, c.lo) << c.B;
    EXPECT_EQ(hi, c.hi) << c.B;
  }
  int lo = -1, hi = -1;
  EXPECT_FALSE(bootstrappositions(0, lo, hi));
  EXPECT_FALSE(bootstrappositions(-5, lo, hi));
}

TEST(SequentialBonferroni, MarksUntilTheFirstFailure)
{
  // Four samples, six pairs: thresholds 0.05/6, 0.05/5, 0.05/4, ...
  TarrayDD p = newmatrix(4, 4);
  p[2][1] = 0.001;  // < 0.00833: marked
  p[3][1] = 0.009;  // < 0.01: marked
  p[3][2] = 0.02;   // not < 0.0125: stops here
  p[4][1] = 0.011;  // would pass its own threshold but comes after the failure? no: 0.011 < 0.0125 is next
  p[4][2] = 0.5;
  p[4][3] = 0.04;
  const TarrayII m = sequentialbonferroni(p, 4);
  EXPECT_EQ(m[2][1], 1);
  EXPECT_EQ(m[1][2], 1);
  EXPECT_EQ(m[3][1], 1);
  EXPECT_EQ(m[4][1], 1);  // third smallest, 0.011 < 0.05/4
  EXPECT_EQ(m[3][2], 0);  // 0.02 is not below 0.05/3: the procedure ends
  EXPECT_EQ(m[4][3], 0);
  EXPECT_EQ(m[4][2], 0);
}

} // namespace
