// One-sample circular statistics against R's circular package, the corner cases of the mean and
// the tests, and Rao's spacing table (its rows, its interpolation and its lower end).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/spatial/circone.h"
#include "numerics/random.h"

namespace {

struct PeerSample {
  const char* name;
  bool axial;
  std::vector<double> angles;
  double mean, rbar, kappa, raoU, U2, rayleighp;
};

const PeerSample kPeer[] = {
#include "spatial/circone.inc"
};

Tcolumn makecolumn(const std::vector<double>& values)
{
  Tcolumn c;
  c.nall = static_cast<int>(values.size());
  c.vec = newvector(c.nall);
  for (int i = 1; i <= c.nall; ++i) {
    c.vec[i] = values[static_cast<std::size_t>(i - 1)];
    if (!ismissing(c.vec[i])) ++c.n;
  }
  return c;
}

circone::Result run(const std::vector<double>& values, bool axial = false, bool geo = false)
{
  setrandomseed(-2);
  circone::Result r;
  circone::Options o;
  o.axial = axial;
  o.geo = geo;
  EXPECT_TRUE(circone::compute(makecolumn(values), o, r));
  return r;
}

TEST(Circone, AgreesWithRCircular)
{
  for (const PeerSample& s : kPeer) {
    SCOPED_TRACE(s.name);
    const circone::Result r = run(s.angles, s.axial);
    EXPECT_NEAR(r.theta, s.mean, 1e-9);
    EXPECT_NEAR(r.Rbar, s.rbar, 1e-12);
    // The bisection stops within 1e-4 of the root.
    EXPECT_NEAR(r.kappa, s.kappa, 2e-4 * std::max(1.0, s.kappa));
    EXPECT_NEAR(r.raoU, s.raoU, 1e-9);
    // The density is integrated exactly there and in 1000 steps here.
    EXPECT_NEAR(r.U2, s.U2, 1e-3);
    // circular's Rayleigh p is another approximation of the same tail (see RayleighP).
    EXPECT_NEAR(r.rayleighp, s.rayleighp, 0.004);
    // The bootstrapped interval lies about the mean.
    EXPECT_LT(r.bconflow, r.theta);
    EXPECT_GT(r.bconfhigh, r.theta);
    EXPECT_LT(r.conflow, r.theta);
    EXPECT_GT(r.confhigh, r.theta);
  }
}

struct RayleighPeer {
  int n;
  double rbar, wilkie, circular;
};

const RayleighPeer kRayleigh[] = {
#include "spatial/rayleigh.inc"
};

struct RayleighExact {
  int n;
  double rbar, p;
};

const RayleighExact kRayleighExact[] = {
#include "spatial/rayleighexact.inc"
};

// The p is the exact tail up to maxexactrayleigh angles (Wilkie's approximation is 3 % off at
// p = 0.001 for 15 angles) and Wilkie's beyond: a probability that falls as the sample concentrates.
// circular's rayleigh.test is another approximation of the same tail: its series, clipped, gives 0
// for concentrated samples of 6 to 12 values and rises again at 11, 12.
TEST(Circone, RayleighP)
{
  for (const RayleighExact& c : kRayleighExact) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", Rbar " << c.rbar);
    EXPECT_NEAR(circone::rayleigh(c.rbar, c.n), c.p, 2e-6 * c.p);
  }
  const RayleighPeer* last = nullptr;
  for (const RayleighPeer& c : kRayleigh) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", Rbar " << c.rbar);
    const double p = circone::rayleigh(c.rbar, c.n);
    if (c.n > circone::maxexactrayleigh) {
      EXPECT_NEAR(p, c.wilkie, 1e-12 * c.wilkie + 1e-300);
    }
    if (c.n >= 5 && c.circular >= 1e-2) {
      EXPECT_NEAR(p, c.circular, 0.06 * c.circular);
    }
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1);
    if (last && last->n == c.n && last->rbar < c.rbar) {
      EXPECT_LE(p, circone::rayleigh(last->rbar, c.n));
    }
    last = &c;
  }
  // Resultants of samples of every size up to 60 and either side of the exact tail's limit, and
  // values a hair beyond the range from rounding (the exact tail, an integral, on a coarser grid).
  std::vector<int> sizes;
  for (int n = 1; n <= 60; ++n) sizes.push_back(n);
  for (int n : {100, 101, 150}) sizes.push_back(n);
  for (int n : sizes) {
    double before = 1;
    const int steps = n > circone::maxexactrayleigh ? 1000 : 100;
    for (int i = 0; i <= steps; ++i) {
      const double p = circone::rayleigh(static_cast<double>(i) / steps, n);
      ASSERT_GE(p, 0) << n << " " << i;
      ASSERT_LE(p, before) << n << " " << i;
      before = p;
    }
    EXPECT_EQ(circone::rayleigh(1 + 1e-15, n), circone::rayleigh(1, n));
    EXPECT_EQ(circone::rayleigh(-1e-17, n), 1);
  }
}

// Ten concentrated bearings and two empty cells: the report shows a probability.
TEST(Circone, ConcentratedBearingsGiveAProbability)
{
  const circone::Result r = run({350, 355, 0, 5, 10, 2, 358, 8, 12, 348, MISSING_VALUE, MISSING_VALUE});
  EXPECT_GT(r.rayleighp, 0);
  EXPECT_LT(r.rayleighp, 1e-3);
}

TEST(Circone, MeanDirectionCorners)
{
  // One angle: no spread, kappa corrected to 0, Rao's U 0 with p 1.
  circone::Result one = run({40});
  EXPECT_DOUBLE_EQ(one.Rbar, 1);
  EXPECT_DOUBLE_EQ(one.kappa, 0);
  EXPECT_DOUBLE_EQ(one.raoU, 0);
  EXPECT_DOUBLE_EQ(one.raop, 1);
  EXPECT_NEAR(one.conflow, 40, 1e-6);
  EXPECT_NEAR(one.confhigh, 40, 1e-6);

  // Identical angles: U = 360 - 360/n beyond the table, the p of its last column.
  circone::Result same = run({70, 70, 70, 70, 70});
  EXPECT_NEAR(same.Rbar, 1, 1e-12);
  EXPECT_NEAR(same.raoU, 288, 1e-9);
  EXPECT_DOUBLE_EQ(same.raop, circone::raoprob(220, 5));

  // Axial: 10 and 190 are one orientation.
  circone::Result axial = run({10, 190}, true);
  EXPECT_NEAR(axial.Rbar, 1, 1e-12);
  EXPECT_NEAR(axial.theta, 10, 1e-9);

  // The mean of 340 and 30 is 5, not 185.
  circone::Result wrap = run({340, 30});
  EXPECT_NEAR(wrap.theta, 5, 1e-9);
  EXPECT_NEAR(wrap.Rbar, std::cos(25 * std::numbers::pi / 180), 1e-12);

  // Opposite directions have no mean resultant: the widest normal interval, no NaN.
  circone::Result opposite = run({0, 180});
  EXPECT_NEAR(opposite.confhigh - opposite.conflow, 180, 1e-9);

  // Bootstrapped limits are not wrapped: a mean near 0 has a lower limit below it.
  circone::Result nearzero = run({350, 355, 2, 5, 8, 12, 358, 1, 4});
  EXPECT_LT(nearzero.bconflow, 0);

  // A column of missing values only is refused.
  circone::Result none;
  EXPECT_FALSE(circone::compute(makecolumn({MISSING_VALUE, MISSING_VALUE}), circone::Options(), none));
}

TEST(Circone, MissingValuesAreLeftOutAndRowsKept)
{
  circone::Result r = run({10, MISSING_VALUE, 30, 400});
  ASSERT_EQ(r.n, 3);
  EXPECT_EQ(r.origrow[2], 3);
  EXPECT_EQ(r.origrow[3], 4);
  // Working angles are reduced to the circle.
  EXPECT_DOUBLE_EQ(r.vec[3], 40);
}

TEST(Circone, HugeAnglesReduceInOneStepAndNonFiniteAreRefused)
{
  // 1e15 and 1e17 are exact doubles, 280 past a whole number of turns; a turn at a time never
  // finished. Whole turns stay on the upper end (720 is 360), as they did.
  const circone::Result r = run({1e15, 1e17, -1e17, 720, -360, 1e308});
  const double expected[] = {280, 280, 80, 360, 0, std::fmod(1e308, 360.0)};
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(r.vec[i], expected[i - 1]) << i;
  const circone::Result a = run({1e17, -1e17}, true);
  EXPECT_DOUBLE_EQ(a.vec[1], 100);
  EXPECT_DOUBLE_EQ(a.vec[2], 80);
  for (const double bad : {INFINITY, -INFINITY, NAN}) {
    circone::Result none;
    EXPECT_FALSE(circone::compute(makecolumn({10, bad}), circone::Options(), none)) << bad;
  }
}

TEST(Circone, ChiSquareSectors)
{
  std::vector<double> a39, a40;
  for (int i = 0; i < 39; ++i) a39.push_back(i * 9.0 + 1);
  a40 = a39;
  a40.push_back(360);
  const circone::Result r39 = run(a39), r40 = run(a40);
  EXPECT_EQ(r39.chidf, 3);
  EXPECT_EQ(r40.chidf, 7);
  // 1, 10, ..., 343: 10, 10, 10 and 9 in the quarters; with 360 in the last of 8 sectors every
  // sector holds 5.
  EXPECT_NEAR(r39.chisq, (3 * 0.25 * 0.25 + 0.75 * 0.75) / 9.75, 1e-12);
  EXPECT_NEAR(r40.chisq, 0, 1e-12);
  EXPECT_NEAR(r40.chiprob, 1, 1e-9);
}

TEST(Circone, GeographicConventionChangesNoStatistic)
{
  const PeerSample& s = kPeer[0];
  const circone::Result m = run(s.angles), g = run(s.angles, false, true);
  EXPECT_DOUBLE_EQ(g.theta, m.theta);
  EXPECT_DOUBLE_EQ(g.conflow, m.conflow);
  EXPECT_DOUBLE_EQ(g.bconflow, m.bconflow);
  EXPECT_DOUBLE_EQ(g.Rbar, m.Rbar);
  EXPECT_DOUBLE_EQ(g.kappa, m.kappa);
  EXPECT_NEAR(g.raoU, m.raoU, 1e-9);
  EXPECT_NEAR(g.U2, m.U2, 1e-3);
  // The working angles are bearings turned into mathematical angles.
  EXPECT_DOUBLE_EQ(g.vec[1], 90 - s.angles[0]);
}

TEST(Circone, WatsonClasses)
{
  struct Case {
    double U2, kappa;
    const char* cls;
  };
  const Case cases[] = {
      {0.0301, 0, "0.25&lt;p&lt;0.5"}, // row 0 exactly
      {0.03, 0, "&gt;0.5"},            // comparisons are strict
      {0.091, 0, "&lt;0.005"},
      {0.106, 3, "0.05&lt;p&lt;0.1"},   // halfway between 0.101 and 0.113 is 0.107
      {0.108, 3, "0.025&lt;p&lt;0.05"},
      {0.185, 10000, "&lt;0.005"},
      {0.183, 10000, "0.005&lt;p&lt;0.01"},
  };
  for (const Case& c : cases) EXPECT_EQ(circone::watsonclass(c.U2, c.kappa), QString::fromLatin1(c.cls)) << c.U2 << " " << c.kappa;
}

TEST(Circone, RaoTableRowsAndInterpolation)
{
  // The long-standing rows.
  EXPECT_DOUBLE_EQ(circone::raoprob(45, 4), 0.961);
  EXPECT_DOUBLE_EQ(circone::raoprob(220, 4), 0.011);
  EXPECT_DOUBLE_EQ(circone::raoprob(110, 30), 0.9);
  EXPECT_DOUBLE_EQ(circone::raoprob(130, 30), 0.498);
  EXPECT_DOUBLE_EQ(circone::raoprob(130, 1000), 0.804);
  // n = 31 reads the row of 30, n = 2000 that of 1000.
  EXPECT_DOUBLE_EQ(circone::raoprob(130, 31), 0.498);
  EXPECT_DOUBLE_EQ(circone::raoprob(130, 2000), 0.804);
  // On a column, between columns, beyond the last.
  EXPECT_DOUBLE_EQ(circone::raoprob(50, 4), 0.946);
  EXPECT_NEAR(circone::raoprob(47.5, 4), (0.961 + 0.946) / 2, 1e-12);
  EXPECT_DOUBLE_EQ(circone::raoprob(230, 4), 0.011);
  // Below the first column p stays at its value there: never the saw-tooth of a remainder.
  EXPECT_DOUBLE_EQ(circone::raoprob(44, 4), 0.961);
  EXPECT_DOUBLE_EQ(circone::raoprob(40, 4), 0.961);
  EXPECT_DOUBLE_EQ(circone::raoprob(0.5, 4), 0.961);

  // Two angles: U = |T1 - 180| is uniform on 0..180, so P(U >= u) = 1 - u/180 exactly.
  for (double u : {45.0, 90.0, 135.0, 175.0}) EXPECT_NEAR(circone::raoprob(u, 2), 1 - u / 180, 0.003) << u;
  EXPECT_DOUBLE_EQ(circone::raoprob(200, 2), 0);

  // Every row falls monotonically along U, and p never rises with U across the whole range.
  for (int n : {2, 3, 4, 5, 9, 17, 29, 30, 35, 50, 75, 150, 300, 700, 1000}) {
    double last = 1;
    for (double u = 0; u <= 240; u += 0.5) {
      const double p = circone::raoprob(u, n);
      EXPECT_LE(p, last + 1e-15) << n << " " << u;
      EXPECT_GE(p, 0);
      last = p;
    }
  }
}

TEST(Circone, ReportLines)
{
  circone::Result r = run(kPeer[0].angles);
  const QString s = circone::report(r);
  EXPECT_TRUE(s.startsWith("<b>Circular mean:</b><ind x=\"130\">60.787<br>")) << s.toStdString();
  EXPECT_TRUE(s.contains(QString::fromUtf8("<b>Watson\u00b4s <i>U</i><sup>2</sup> test for von Mises distribution</b><br>")));
  EXPECT_TRUE(s.contains("<b><i>chi</i><sup>2</sup> (df=3):</b><ind x=\"90\">"));
  EXPECT_TRUE(s.contains(QString::fromUtf8("<b>Rao\u00b4s <i>U</i>:</b><ind x=\"90\">138<ind x=\"160\">")));
  // Small p values keep two exponent digits.
  EXPECT_TRUE(circone::report(run(kPeer[2].angles, true)).contains("<ind x=\"250\">1.8775E-09<br>"));
}

} // namespace
