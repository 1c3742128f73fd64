// Circular correlation against R's circular package, its symmetries, the variable without spread,
// and the reading of complete pairs.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <cmath>
#include <vector>

#include "analyses/spatial/circcorr.h"
#include "angletestdata.h"

namespace {

// One reference sample: paired angles in degrees, whether they are axial, and the expected
// coefficient, statistic and probability. The rows are aggregate-initialised, so the order of the
// fields must match the included data.
struct PeerPairs {
  const char* name;
  bool axial;
  std::vector<double> a, b;
  double r, T, p;
};

const PeerPairs kPeer[] = {
#include "spatial/circcorr.inc"
};

// Converts both samples to the 1-based vectors that compute takes. The count comes from a alone,
// so b must be at least as long.
circcorr::Result run(const std::vector<double>& a, const std::vector<double>& b, bool axial = false)
{
  return circcorr::compute(tovec(a), tovec(b), static_cast<int>(a.size()), axial);
}

TEST(Circcorr, MatchesCircularPackage)
{
  for (const PeerPairs& s : kPeer) {
    SCOPED_TRACE(s.name);
    const circcorr::Result r = run(s.a, s.b, s.axial);
    ASSERT_TRUE(r.computable);
    EXPECT_NEAR(r.r, s.r, 1e-12);
    // T is compared relative to its size, whereas p also gets a tiny absolute allowance, so that a
    // value close to zero does not demand an impossible match.
    EXPECT_NEAR(r.T, s.T, 1e-10 * std::fabs(s.T));
    // erfcomp carries a fractional error up to 1.2e-7.
    EXPECT_NEAR(r.p, s.p, 2e-7 * s.p + 1e-15);
  }
}

TEST(Circcorr, SymmetriesOfTheCoefficient)
{
  // Pairing the angles with themselves gives the upper limit 1, and with their mirror images the
  // lower limit -1. T then only changes sign, and p stays the same because it does not depend on
  // that sign.
  const std::vector<double> a = {10, 35, 80, 120, 200, 240, 290, 330, 355, 15};
  std::vector<double> neg, shifted;
  for (double x : a) neg.push_back(-x);
  const circcorr::Result same = run(a, a);
  EXPECT_NEAR(same.r, 1, 1e-12);
  EXPECT_GT(same.T, 0);
  const circcorr::Result opposite = run(a, neg);
  EXPECT_NEAR(opposite.r, -1, 1e-12);
  EXPECT_NEAR(opposite.T, -same.T, 1e-10 * same.T);
  EXPECT_NEAR(opposite.p, same.p, 1e-12);

  // Axial data: turning any orientation by 180 degrees changes nothing.
  const std::vector<double> b = {100, 112, 120, 80, 95, 98, 104, 70, 75, 118};
  std::vector<double> turned = a;
  // Here 80 becomes 260 and, below, 330 becomes 150. Doubled, 160 and 520 are the same direction,
  // as are 660 and 300, so the axial results must agree.
  turned[2] += 180;
  turned[7] -= 180;
  const circcorr::Result ax = run(a, b, true), axt = run(turned, b, true);
  EXPECT_NEAR(ax.r, axt.r, 1e-12);
  EXPECT_NEAR(ax.T, axt.T, 1e-10 * std::fabs(ax.T));
  EXPECT_NEAR(ax.amean, axt.amean, 1e-9);
  // Without the axial flag the turned angles are different directions, so the coefficient has to
  // differ from the axial one.
  EXPECT_NE(run(turned, b).r, ax.r);
}

TEST(Circcorr, NoSpreadIsNotComputable)
{
  // One variable constant (also once shifted by whole turns): the coefficient is 0/0.
  const circcorr::Result r = run({30, 30, 390, -330}, {10, 50, 90, 200});
  EXPECT_FALSE(r.computable);
  // 390 and -330 are both 30 after a whole turn, so the mean direction is still defined although
  // the coefficient is not.
  EXPECT_NEAR(r.amean, 30, 1e-9);
  const QString text = circcorr::report(r, "a", "b");
  EXPECT_TRUE(text.contains("<ind x=\"250\">not computable<br>"));
  EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive));
  EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive));
  // Axial data a half turn apart have no spread either.
  EXPECT_FALSE(run({10, 50, 90, 200}, {20, 200, 20, 380}, true).computable);
}

TEST(Circcorr, ReadsCompletePairs)
{
  const double m = MISSING_VALUE;
  // Each inner vector of cols is one column. The count n is checked for accepted input only, so
  // the refused cases carry a filler 0.
  struct Case {
    std::vector<std::vector<double>> cols;
    const char* message; // nullptr: accepted
    int n;
  } cases[] = {
      {{{1, m, 3, 4}, {5, 6, m, 8}}, nullptr, 2},
      {{{1, 2, 3}}, "Two columns must be selected", 0},
      {{{1, 2}, {1, 2}, {1, 2}}, "Two columns must be selected", 0},
      {{{1, 2, 3}, {1, 2}}, "Columns of different lengths", 0},
      {{{1, m, 3}, {m, 2, m}}, "More than one value pair must be given", 0},
  };
  for (const Case& c : cases) {
    Tcolumns cols;
    for (const auto& v : c.cols) cols.columnlist.push_back(new Tcolumn(makecolumn(v, "c")));
    TarrayD a, b;
    int n = 0;
    QString message;
    const bool ok = circcorr::readpairs(cols, a, b, n, message);
    EXPECT_EQ(ok, c.message == nullptr);
    if (ok) {
      EXPECT_EQ(n, c.n);
      // Rows 1 and 4 of the first case are complete, so the pairs (1, 5) and (4, 8) must move up
      // to positions 1 and 2. These values are fixed for that one accepted case; another accepted
      // case would need its own expectations.
      EXPECT_EQ(a[1], 1);
      EXPECT_EQ(b[1], 5);
      EXPECT_EQ(a[2], 4);
      EXPECT_EQ(b[2], 8);
    } else {
      EXPECT_EQ(messagerule(message), QString::fromLatin1(c.message));
    }
  }
}

} // namespace
