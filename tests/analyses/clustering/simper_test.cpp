// SIMPER against vegan's simper on dune by its management classes (clustering/anosim.R): each
// species' average share of the Bray-Curtis dissimilarity (in percent here) between two groups,
// and over every pair of rows in different groups when the groups are pooled.
#include <gtest/gtest.h>

#include "analyses/clustering/simper.h"

#include "clustering/anosim.inc"
#include "clustering/hclust.inc"

namespace {

TEST(Simper, DuneAgreesWithVegan)
{
  TarrayDD x(kDuneRows + 1, newvector(kDuneCols));
  TarrayI groups = newivector(kDuneRows);
  for (int i = 0; i < kDuneRows; ++i) {
    groups[static_cast<std::size_t>(i + 1)] = kDuneManagement[i];
    for (int j = 0; j < kDuneCols; ++j) x[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(j + 1)] = kDune[i * kDuneCols + j];
  }
  const struct {
    bool pool;
    int g, h;
    const double* peer;
  } cases[] = {{false, 1, 2, kSimperBFHF}, {false, 4, 3, kSimperSFNM}, {true, 0, 0, kSimperPooled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "groups " << c.g << ", " << c.h << (c.pool ? " pooled" : ""));
    const simper::Result r = simper::compute(x, kDuneRows, kDuneCols, groups, 4, simper::BrayCurtis, c.pool, c.g, c.h);
    double delta = 0;
    for (int j = 1; j <= kDuneCols; ++j) {
      EXPECT_NEAR(r.average[static_cast<std::size_t>(j)], 100 * c.peer[j - 1], 1e-12) << kDuneColNames[j - 1];
      delta += 100 * c.peer[j - 1];
    }
    EXPECT_NEAR(r.delta, delta, 1e-11);
  }
}

} // namespace
