// Moran's I correlogram against spdep::moran.test (randomisation, binary weights of each
// distance class), the class bounds, empty classes, and what is not computable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/spatial/spatautocorr.h"
#include "workbench/cellgrid.h"

namespace {

using namespace spatautocorr;

struct ClassValues {
  double pairs, dist, I, V, crit;
};
struct Case {
  std::string name;
  int bins;
  std::vector<double> x, y, z;
  std::vector<ClassValues> classes;
};
const Case cases[] = {
#include "spatial/spatautocorr.inc"
};

TarrayDD sheet(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z)
{
  TarrayDD a(1);
  for (std::size_t i = 0; i < x.size(); ++i) a.push_back({0, x[i], y[i], z[i]});
  return a;
}

TEST(SpatAutocorr, MatchesSpdep)
{
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points p;
    QString message;
    ASSERT_TRUE(prepare(sheet(c.x, c.y, c.z), static_cast<int>(c.x.size()), p, message));
    const Bins b = calcbins(p, c.bins);
    ASSERT_EQ(b.numbins, c.bins);
    int empty = 0;
    for (int i = 1; i <= c.bins; ++i) {
      const ClassValues& e = c.classes[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(b.binNvec[i], e.pairs) << i;
      if (e.pairs == 0) {
        ++empty;
        EXPECT_TRUE(ismissing(b.bindvec[i]) && ismissing(b.binsvec[i]) && ismissing(b.bincrit[i]));
        continue;
      }
      EXPECT_NEAR(b.bindvec[i], e.dist, 1e-10 * e.dist) << i;
      EXPECT_NEAR(b.binsvec[i], e.I, 1e-10) << i;
      EXPECT_NEAR(b.bincrit[i], e.crit, 1e-10) << i;
    }
    if (c.name == "clusters16") {
      EXPECT_GE(empty, 5);
    }
  }
}

TEST(SpatAutocorr, ClassBoundsAndEmptyClasses)
{
  // Largest distance 10, so w = 1 with 10 classes: 0.5 opens class 2, 6.5 opens class 8, and the
  // pair at 10 falls in no class.
  const std::vector<double> x = {0, 10, 3, 3.5}, y = {0, 0, 0, 0}, z = {1, 2, 4, 3};
  Points p;
  QString message;
  ASSERT_TRUE(prepare(sheet(x, y, z), 4, p, message));
  EXPECT_EQ(p.maxx, 10);
  Bins b = calcbins(p, 10);
  const double counts[] = {0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 0};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(b.binNvec[i], counts[i]) << i;
  CellGrid g;
  fillgrid(g, b);
  ASSERT_EQ(g.rows(), 11);
  EXPECT_EQ(g.cell(0, 3), "p<0.05 critical");
  EXPECT_EQ(g.cell(1, 0), "1");
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(g.cell(1, c), "") << c;  // an empty class is empty
  EXPECT_EQ(g.cell(2, 1), "0.5");
  // Bins 0 or below: one class, the pairs closer than half the largest distance.
  for (int k : {0, -4}) {
    b = calcbins(p, k);
    EXPECT_EQ(b.numbins, 1);
    EXPECT_EQ(b.binNvec[1], 3);
  }
  // Missing cells leave the row out.
  TarrayDD a = sheet(x, y, z);
  a.push_back({0, 5, MISSING_VALUE, 1});
  a.push_back({0, 5, 1, MISSING_VALUE});
  ASSERT_TRUE(prepare(a, 6, p, message));
  EXPECT_EQ(p.n, 4);
}

TEST(SpatAutocorr, ScaleOfTheDataChangesNothingAndOverflowIsRefused)
{
  // Two points at one place (distance 0, the first class) and the largest distance (no class):
  // the class index at both ends, whatever the scale. Squares of 1e-200 underflowed, of 1e200
  // overflowed and turned the class into INT_MIN.
  const std::vector<double> x = {0, 0, 10, 3, 3.5}, y = {0, 0, 0, 0, 0}, z = {1, 2, 4, 3, 7};
  auto scaled = [](const std::vector<double>& v, double f) {
    std::vector<double> out;
    for (double e : v) out.push_back(e * f);
    return out;
  };
  Points p;
  QString message;
  ASSERT_TRUE(prepare(sheet(x, y, z), 5, p, message));
  const Bins base = calcbins(p, 10);
  EXPECT_EQ(base.binNvec[1], 1);
  EXPECT_EQ(base.bindvec[1], 0);
  // Powers of two (about 1e-200, 1e-300, 1e200, 1e300) keep the pairs on class bounds exact.
  for (const double f : {std::ldexp(1.0, -664), std::ldexp(1.0, -997), std::ldexp(1.0, 664), std::ldexp(1.0, 997)}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(prepare(sheet(scaled(x, f), scaled(y, f), scaled(z, 1 / f)), 5, p, message)) << message.toStdString();
    EXPECT_DOUBLE_EQ(p.maxx, 10 * f);
    const Bins b = calcbins(p, 10);
    for (int i = 1; i <= 10; ++i) {
      EXPECT_EQ(b.binNvec[i], base.binNvec[i]) << i;
      if (base.binNvec[i] == 0) continue;
      EXPECT_NEAR(b.bindvec[i], base.bindvec[i] * f, 1e-12 * base.bindvec[i] * f) << i;
      EXPECT_NEAR(b.binsvec[i], base.binsvec[i], 1e-12) << i;
    }
  }
  struct Refusal {
    std::vector<double> x;
    const char* message;
  } refusals[] = {
      {{-1e308, 1e308, 0, 1, 2}, "Moran's I not computable: the distances are too large"},
      {{0, INFINITY, 0, 1, 2}, "Moran's I not computable: values must be finite"},
      {{0, NAN, 0, 1, 2}, "Moran's I not computable: values must be finite"},
  };
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(prepare(sheet(r.x, y, z), 5, p, message));
    EXPECT_EQ(message, r.message);
  }
}

TEST(SpatAutocorr, NotComputable)
{
  Points p;
  QString message;
  EXPECT_FALSE(prepare(sheet({0, 1, 2}, {0, 1, 0}, {1, 2, 3}), 3, p, message));
  EXPECT_EQ(message, "Moran's I not computable: fewer than four points");
  EXPECT_FALSE(prepare(sheet({0, 1, 2, 3, 4}, {0, 1, 0, 1, 0}, {0.1, 0.1, 0.1, 0.1, 0.1}), 5, p, message));
  EXPECT_EQ(message, "Moran's I not computable: all z values are equal");
  // The unit square with 2 classes: the four sides form class 2, where every point has two
  // partners; with one z apart from the others I is fixed by the weights and V = 0.
  ASSERT_TRUE(prepare(sheet({0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 0}), 4, p, message));
  const Bins b = calcbins(p, 2);
  EXPECT_EQ(b.binNvec[2], 4);
  EXPECT_NEAR(b.binsvec[2], -1.0 / 3, 1e-12);
  EXPECT_TRUE(ismissing(b.bincrit[2]));
  CellGrid g;
  fillgrid(g, b);
  EXPECT_EQ(g.cell(2, 3), "not computable");
  EXPECT_EQ(g.cell(2, 2), "-0.33333");
}

// Both passes over the pairs ask to go on with a share that rises to 1, and stop when told: the
// classes are then empty rather than counted from part of the pairs; a run told to go on gives
// what the plain call gives.
TEST(SpatAutocorr, PassesOverThePairsStopWhenTold)
{
  std::vector<double> x, y, z;
  for (int i = 0; i < 300; ++i) {
    x.push_back(i % 17);
    y.push_back(i / 17);
    z.push_back((i * 7) % 11);
  }
  Points p;
  QString message;
  ASSERT_TRUE(gather(sheet(x, y, z), 300, p, message));
  std::vector<double> shares;
  auto until = [&](double stopat) {
    return [&shares, stopat](double f) {
      shares.push_back(f);
      return f < stopat;
    };
  };
  Points q = p;
  EXPECT_FALSE(extent(q, message, until(0.5)));
  ASSERT_FALSE(shares.empty());
  EXPECT_GE(shares.back(), 0.5);
  EXPECT_LT(shares.back(), 0.7);
  shares.clear();
  ASSERT_TRUE(extent(p, message, until(2)));
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  // From (16, 0) to (0, 17), the first point of the last, short row of the lattice.
  EXPECT_DOUBLE_EQ(p.maxx, std::sqrt(16.0 * 16 + 17 * 17));

  Bins b;
  shares.clear();
  EXPECT_FALSE(calcbins(p, 10, b, until(0.3)));
  EXPECT_EQ(b.numbins, 0);
  EXPECT_LT(shares.back(), 0.5);
  ASSERT_TRUE(calcbins(p, 10, b, until(2)));
  const Bins plain = calcbins(p, 10);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(b.binNvec[i], plain.binNvec[i]) << i;
    EXPECT_EQ(b.binsvec[i], plain.binsvec[i]) << i;
  }
}

} // namespace
