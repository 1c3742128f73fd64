// The paired tests against R (fixtures by twosample.py), the exact p values against brute force
// and the pairing by sheet row.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/shared/twosamplepaired.h"
#include "numerics/numbers.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "onebased.h"
#include "printeddigits.h"
#include "workbench/selectionreaders.h"

#include "univariate/offsets.inc"
#include "univariate/twosample.inc"

namespace {

using namespace twosamplepaired;

Pairs pairs(const std::vector<double>& x, const std::vector<double>& y)
{
  Pairs p;
  p.name1 = "x";
  p.name2 = "y";
  p.v1.assign(1, 0.0);
  p.v2.assign(1, 0.0);
  p.d.assign(1, 0.0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    p.v1.push_back(x[i]);
    p.v2.push_back(y[i]);
    p.d.push_back(x[i] - y[i]);
  }
  return p;
}

std::string g5(double x) { return formatgeneral(x, 5); }

class PairedFixture : public ::testing::Test {
protected:
  void SetUp() override { numberSettings().decimalSeparator = '.'; }
};

// Pairs 1e15 from zero and scaled to the ends of the range: the paired t test and the means as R
// gives them on the same values.
TEST_F(PairedFixture, FarFromZeroAndAtTheEndsOfTheRangeAsR)
{
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    const std::vector<double> a = offsetsample('A', c.offset, c.scale), y = offsetsample('C', c.offset, c.scale);
    const std::string r = pairedttest(pairs(std::vector<double>(a.begin() + 1, a.end()), std::vector<double>(y.begin() + 1, y.end())));
    EXPECT_NE(r.find("<i><b>t :</b></i><ind x=\"100\">" + g5(c.paired[0]) + "<ind x=\"200\"><b><i>p</i> (same mean):</b><ind x=\"310\">" +
                     g5(c.paired[1])),
              std::string::npos) << r;
    EXPECT_TRUE(printedtells(r, "<b>Mean:</b><ind x=\"100\">", c.summary[4], c.summary[5] / 10)) << r;
  }
}

TEST_F(PairedFixture, ReportMatchesR)
{
  for (const auto& c : kPaired) {
    const Pairs p = pairs(c.x, c.y);
    const std::string r = report(p);
    EXPECT_NE(r.find("<i><b>t :</b></i><ind x=\"100\">" + g5(c.t) + "<ind x=\"200\"><b><i>p</i> (same mean):</b><ind x=\"310\">" + g5(c.pt)),
              std::string::npos) << r;
    const std::string ci = "<b>95% conf.:</b><ind x=\"310\">(";
    const std::size_t at = r.find(ci) + ci.size();
    double lo = 0, hi = 0;
    ASSERT_TRUE(parsenumber(r.substr(at, r.find(' ', at) - at), lo));
    ASSERT_TRUE(parsenumber(r.substr(r.find(' ', at) + 1, r.find(')', at) - r.find(' ', at) - 1), hi));
    EXPECT_NEAR(lo, c.lo, 1e-4);
    EXPECT_NEAR(hi, c.hi, 1e-4);
    EXPECT_NE(r.find("<b>Exact:</b><ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"310\">" + g5(c.pwexact) + "<br>"), std::string::npos);
    EXPECT_NE(r.find("(same median):</b><ind x=\"310\">" + g5(c.psign + 1e-12) + "<br><br>"), std::string::npos);
  }
}

TEST_F(PairedFixture, ExactPValuesEqualBruteForce)
{
  // d = (1, 2, 3): only the two patterns of one sign reach |mean| 2.
  EXPECT_DOUBLE_EQ(exactsignflip({0, 1, 2, 3}), 0.25);
  // Signed ranks 1..4, W = 9: patterns whose larger sum is >= 9 of 16 (by listing: 10, 9, 9 and mirrors).
  int count = 0;
  for (int k = 0; k < 16; ++k) {
    double neg = 0;
    for (int i = 0; i < 4; ++i)
      if (k >> i & 1) neg += i + 1;
    if (std::max(neg, 10 - neg) >= 9) ++count;
  }
  EXPECT_DOUBLE_EQ(exactsignedrank({0, 1, 2, 3, 4}, 9), count / 16.0);
  EXPECT_DOUBLE_EQ(exactsignedrank({0, 1.5, 1.5, 3}, 6), 2 / 8.0);
}

// Signed ranks are counted by their sums, sign patterns visited by a tree of partial sums split
// over workers: both against a plain visit of every pattern, mid-ranks with ties included.
TEST_F(PairedFixture, CountedSignedRanksAndSplitSignFlipsEqualTheEnumeration)
{
  const std::vector<std::vector<double>> rankings = {
      {1, 2, 3, 4, 5, 6},
      {1.5, 1.5, 3, 4.5, 4.5, 6, 8, 8, 8},
      {2, 2, 2, 4, 5.5, 5.5, 7, 8, 9, 10, 11.5, 11.5},
      {0.7, 1.3, 2.9, 3.1},   // not ranks
  };
  for (const auto& r : rankings) {
    const int n = static_cast<int>(r.size());
    const TarrayD ranks = onebased(r);
    double total = 0;
    for (double v : r) total += v;
    for (double W = 0; W <= total + 0.5; W += 0.5) {
      int count = 0;
      for (int k = 0; k < (1 << n); ++k) {
        double neg = 0;
        for (int i = 1; i <= n; ++i)
          if (k >> (i - 1) & 1) neg += ranks[i];
        if (std::max(neg, total - neg) >= W) ++count;
      }
      EXPECT_EQ(exactsignedrank(ranks, W), count / std::ldexp(1.0, n)) << "n " << n << " W " << W;
    }
  }
  const TarrayD d = onebased({0.4, -1.2, 2.5, 0.9, -0.3, 1.7, 0.4, -2.2, 1.1, 0.8, -0.6, 1.4});
  const int n = highindex(d);
  double sum = 0;
  for (int i = 1; i <= n; ++i) sum += d[i];
  const double observed = std::fabs(sum / n);
  int count = 0;
  for (int k = 0; k < (1 << n); ++k) {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += (k >> (i - 1) & 1) ? -d[i] : d[i];
    if (std::fabs(s / n) >= observed - 1e-9 * observed) ++count;
  }
  for (int workers : {1, 3, 0}) {
    setworkerthreads(workers);
    EXPECT_EQ(exactsignflip(d), count / std::ldexp(1.0, n)) << workers << " workers";
  }
  setworkerthreads(0);
}

// The Monte Carlo trials stop when asked, and the report is then empty; asked and never stopped,
// the report is the one given unasked.
TEST_F(PairedFixture, TheReportStopsWhenAsked)
{
  std::vector<double> x, y;
  for (int i = 1; i <= 30; ++i) {
    x.push_back(10 + 3 * std::sin(i));
    y.push_back(10 + 3 * std::cos(i));
  }
  const Pairs p = pairs(x, y);
  seedPlatformRandom(3);
  const std::string unasked = report(p);
  int asked = 0;
  seedPlatformRandom(3);
  EXPECT_EQ(report(p, [&](double f) {
              ++asked;
              return f >= 0 && f <= 1;
            }),
            unasked);
  EXPECT_EQ(asked, 99999);
  for (const int stopat : {0, 5000}) {
    int n = 0;
    EXPECT_EQ(report(p, [&](double) { return n++ < stopat; }), "");
    EXPECT_EQ(n, stopat + 1);
  }
}

TEST_F(PairedFixture, SignTestWithEqualCountsGivesOne)
{
  EXPECT_DOUBLE_EQ(signtestp(3, 6), 1);
  EXPECT_DOUBLE_EQ(signtestp(1, 2), 1);
  EXPECT_NEAR(signtestp(5, 6), 14 / 64.0, 1e-9);
  const std::string s = signtest(pairs({1, 2, 3, 4, 5, 6}, {0, 1, 2, 5, 6, 7}));
  EXPECT_NE(s.find("<i><b>r :</b></i><ind x=\"100\">3<ind x=\"200\"><b><i>p</i> (same median):</b><ind x=\"310\">1<br><br>"), std::string::npos);
}

TEST_F(PairedFixture, SectionsAtTheirLimits)
{
  // A constant non-zero difference: the t section stops after its header.
  const std::string c = report(pairs({3, 4, 5}, {1, 2, 3}));
  EXPECT_NE(c.find("<br><br>Zero variance in difference - t test aborted<br><br><b><font color=\"claBrown\">Sign test"), std::string::npos);
  EXPECT_NE(c.find("(normal approximation inaccurate)"), std::string::npos);

  // 23 pairs, two with zero difference: no exact t test, but the signed-rank enumeration (21).
  std::vector<double> x, y;
  for (int i = 0; i < 23; ++i) {
    x.push_back(10 + i);
    y.push_back(i < 2 ? 10 + i : 10 + i - (i % 2 ? 0.1 * i : -0.05 * i));
  }
  const std::string big = report(pairs(x, y));
  EXPECT_NE(big.find("Exact test not executed (N>22)<br><br>"), std::string::npos);
  EXPECT_NE(big.find("<b>Exact:</b><ind x=\"200\"><b><i>p</i> (same median)"), std::string::npos);
  EXPECT_EQ(big.find("(normal approximation inaccurate)"), std::string::npos);
}

TEST_F(PairedFixture, PairsAreTakenBySheetRow)
{
  // Column a spans rows 3..7, column b rows 4..8 (its row 6 empty): rows 4, 5 and 7 pair up;
  // rows 3, 6 and 8 hold one value and are left out.
  Tcolumn a, b;
  a.name = "a";
  b.name = "b";
  a.firstrow = 3;
  a.nall = 5;
  a.vec = {0, 1, 2, 3, 4, 5};
  b.firstrow = 4;
  b.nall = 5;
  b.vec = {0, 20, 30, MISSING_VALUE, 50, 60};
  const Pairs p = pairbyrow(a, b);
  ASSERT_EQ(p.N(), 3);
  EXPECT_EQ(p.v1, (TarrayD{0, 2, 3, 5}));
  EXPECT_EQ(p.v2, (TarrayD{0, 20, 30, 50}));
  EXPECT_EQ(p.leftout, 3);
  EXPECT_NE(pairedttest(p).find("<b>Rows left out (one value missing):</b><ind x=\"310\">3<br>"), std::string::npos);
}

// Pairs moved to the origins of data far from zero (1e6, 1e7, Unix seconds), spread about 1: the
// means and medians tell the values apart as they do at zero, moved.
TEST_F(PairedFixture, MeansFarFromZeroKeepTheirDigits)
{
  const std::vector<double> x = {1.2, 2.9, 1.7, 2.4, 1.1, 2.6, 2.0, 1.5}, y = {1.0, 2.5, 1.9, 2.0, 1.4, 2.1, 1.6, 1.8};
  const std::string base = pairedttest(pairs(x, y));
  for (const double offset : {1e6, 1e7, 1.7e9}) {
    SCOPED_TRACE(offset);
    std::vector<double> a = x, b = y;
    for (double& v : a) v += offset;
    for (double& v : b) v += offset;
    EXPECT_TRUE(movedtells(base, pairedttest(pairs(a, b)), offset, {{"<b>Mean:</b>", 0}, {"<b>Median:</b>", 0}}));
  }
}

} // namespace
