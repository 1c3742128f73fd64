// The one-sample tests against R (fixtures by onesample.py), the single-case test by hand, and the
// refusals inside the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "analyses/univariate/onesample.h"
#include "numerics/numbers.h"
#include "onebased.h"
#include "printeddigits.h"

#include "univariate/offsets.inc"
#include "univariate/onesample.inc"

namespace {

using namespace onesample;

std::string g5(double x) { return formatgeneral(x, 5); }
std::string g4(double x) { return formatgeneral(x, 4); }

class OneSample : public ::testing::Test {
protected:
  void SetUp() override { numberSettings().decimalSeparator = '.'; }
  void TearDown() override { numberSettings().decimalSeparator = '.'; }
};

bool has(const std::string& report, const std::string& part) { return report.find(part) != std::string::npos; }

// The numbers of the line after the n-th (0-based) occurrence of label, up to its "<br>".
std::vector<double> numbersafter(const std::string& report, const std::string& label, int nth = 0)
{
  std::size_t at = 0;
  for (int k = 0; k <= nth; ++k) {
    at = report.find(label, k == 0 ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  at += label.size();
  std::string line = report.substr(at, report.find("<br>", at) - at);
  for (char& ch : line)
    if (ch == '(' || ch == ')') ch = ' ';
  std::vector<double> out;
  std::size_t pos = 0;
  while (pos < line.size()) {
    std::size_t used = 0;
    if (line[pos] == ' ') {
      ++pos;
      continue;
    }
    out.push_back(std::stod(line.substr(pos), &used));
    pos += used;
  }
  return out;
}

TEST_F(OneSample, TTestMatchesR)
{
  for (const auto& c : kOneT) {
    const std::string r = ttest(onebased(c.x), g5(c.mu));
    SCOPED_TRACE(r);
    EXPECT_TRUE(has(r, "<b><i>t</i> :</b><ind x=\"120\">" + g5(c.t) + "<br>"));
    EXPECT_TRUE(has(r, "<b><i>p</i> (same mean)</b>:<ind x=\"120\">" + g5(c.p) + "<br><br>"));
    EXPECT_TRUE(has(r, "<b>95% conf. interval:</b><ind x=\"120\">(" + g5(c.lo) + " " + g5(c.hi) + ")<br>"));
    // The interval of the difference: |mean - mu| with the same half-width, to 5 digits.
    const double mean = (c.lo + c.hi) / 2, h = (c.hi - c.lo) / 2, d = std::fabs(mean - c.mu);
    const std::vector<double> diff = numbersafter(r, "<b>95% conf. interval:</b><ind x=\"120\">", 1);
    ASSERT_EQ(diff.size(), 2u);
    EXPECT_NEAR(diff[0], d - h, 1e-4 * std::fabs(d - h));
    EXPECT_NEAR(diff[1], d + h, 1e-4 * std::fabs(d + h));
    EXPECT_EQ(numbersafter(r, "<b>Difference:</b><ind x=\"120\">"), std::vector<double>{std::stod(g5(d))});
    EXPECT_TRUE(has(r, c.p < 0.05 ? "Means are significantly different<br>" : "Means are not significantly different</br>"));
  }
}

TEST_F(OneSample, TTestReportOfTheSmallExample)
{
  const std::string r = ttest(onebased({1, 2, 3, 4, 10}), "0");
  EXPECT_EQ(r, "<b>Given mean:</b><ind x=\"120\">0<br><b>Sample mean:</b><ind x=\"120\">4<br>"
               "<b>95% conf. interval:</b><ind x=\"120\">(-0.38995 8.3899)<br>"
               "<b>Difference:</b><ind x=\"120\">4<br><b>95% conf. interval:</b><ind x=\"120\">(-0.38995 8.3899)<br><br>"
               "<b><i>t</i> :</b><ind x=\"120\">2.5298<br><b><i>p</i> (same mean)</b>:<ind x=\"120\">0.064677<br><br>"
               "Means are not significantly different</br>");
}

TEST_F(OneSample, WilcoxonMatchesRExactAndNormal)
{
  for (const auto& c : kOneWilcox) {
    const TarrayD x = onebased(c.x);
    const std::string r = wilcoxontest(x, g5(c.m0));
    SCOPED_TRACE(r);
    int n0 = 0;
    for (double v : c.x) n0 += v != c.m0;
    EXPECT_EQ(has(r, "Normal approximation inaccurate (N<6)</br><br>"), n0 < 6);
    EXPECT_TRUE(has(r, "<b><i>W</i> :</b><ind x=\"120\">" + g5(c.W) + "<br>"));
    EXPECT_TRUE(has(r, "<b>Normal appr. <i>z :</i></b><ind x=\"120\">" + g5(c.z) + "<br>"));
    EXPECT_TRUE(has(r, "<b><i>p</i> (same median)</b>:<ind x=\"120\">" + g5(c.p) + "<br>"));
    if (!std::isnan(c.pexact)) {
      EXPECT_TRUE(has(r, "<b><i>p</i> (exact)</b>:<ind x=\"120\">" + g5(c.pexact) + "<br><br>"));
    }
    EXPECT_EQ(has(r, "Exact test not executed (N>12)<br><br>"), n0 > exactlimit);
    EXPECT_EQ(has(r, "<b><i>p</i> (exact)</b>"), n0 <= exactlimit);
  }
}

TEST_F(OneSample, WilcoxonEdgesAndTheTypedText)
{
  // The median as typed, and the verdict on the exact p (0.125) although the normal p is below 0.1.
  std::string r = wilcoxontest(onebased(kOneWilcox[0].x), "1.000");
  EXPECT_TRUE(has(r, "<b>Given median:</b><ind x=\"120\">1.000<br><b>Sample median:</b><ind x=\"120\">1.68<br>"));
  EXPECT_TRUE(r.ends_with("Medians are not significantly different</br>"));
  // With more than twelve differences the normal p decides.
  r = wilcoxontest(onebased(kOneWilcox[3].x), "2");
  EXPECT_TRUE(r.ends_with("Exact test not executed (N>12)<br><br>Medians are significantly different<br>"));
  // Nothing left to rank: a message, never 0/0.
  r = wilcoxontest(onebased({3, 3, 3}), "3");
  EXPECT_TRUE(has(r, "nothing to test")) << r;
  EXPECT_FALSE(has(r, "nan") || has(r, "NaN") || has(r, "<i>W</i>")) << r;
  EXPECT_EQ(wilcoxontest(onebased({1, 2}), "1,5"), "Invalid value for median<br>");
}

TEST_F(OneSample, SingleCaseByHand)
{
  // Mean 4, s = sqrt(12.5); x0 = 12: Z = 8 / s, t = Z / sqrt(6 / 5) with 4 df (p from scipy).
  const std::string r = singletest(onebased({1, 2, 3, 4, 10}), "12");
  EXPECT_EQ(r, "<b>Sample mean:</b><ind x=\"120\">4<br><br><b>Z:</b><ind x=\"120\">" + g5(2.262741699796952) +
                   "<br><b>p(two tailed):</b><ind x=\"120\">" + g5(0.023651616655355978) + "<br><br><b>t:</b><ind x=\"120\">" +
                   g5(2.0655911179772892) + "<br><b>p(two tailed):</b><ind x=\"120\">" + g5(0.10776720928634398) +
                   "<br><br>Single case is not significantly different from sample");
  EXPECT_TRUE(singletest(onebased({1, 2, 3, 4, 10}), "40").ends_with("Single case is significantly different from sample"));
}

TEST_F(OneSample, BinomialMatchesRAndCountsNonZeroValues)
{
  for (const auto& c : kOneBinom) {
    std::vector<double> x(static_cast<std::size_t>(c.n), 0.0);
    for (int i = 0; i < c.k; ++i) x[static_cast<std::size_t>(i)] = i % 2 ? 1.0 : -2.5;   // any non-zero value succeeds
    const std::string r = binomtest(onebased(x), g5(c.p0));
    SCOPED_TRACE(r);
    EXPECT_TRUE(has(r, "<b>95% conf. (exact):</b><ind x=\"150\">(" + g4(c.lo) + " " + g4(c.hi) + ")<br>"));
    EXPECT_TRUE(has(r, "<b><i>p</i> (same)</b>:<ind x=\"150\">" + g5(c.p) + "<br><br>"));
    EXPECT_TRUE(has(r, "<b><i>N</i> </b>:<ind x=\"150\">" + std::to_string(c.n) + "<br>"));
  }
  const std::string r = binomtest(onebased({0, 1, 1, 0, 1, 2}), "0.5");
  EXPECT_TRUE(has(r, "<b>Sample proportion:</b><ind x=\"150\">0.66667<br>")) << r;
  // The normal interval is not clipped to 0..1.
  EXPECT_TRUE(has(r, "<b>95% conf. (normal):</b><ind x=\"150\">(0.2895 1.044)<br><br>")) << r;
  EXPECT_FALSE(has(r, "significantly"));
}

TEST_F(OneSample, TTestOfASampleAgainstItsOwnMean)
{
  // Means that decimal values reach only to their last place: no difference, t 0, p 1.
  const struct {
    std::vector<double> x;
    const char* mu;
  } own[] = {{{0.1, 0.2, 0.3}, "0.2"},
             {{5.0, 5.1, 5.2}, "5.1"},
             {{1.1, 2.2, 3.3, 4.4}, "2.75"},
             {{1e6 + 0.1, 1e6 + 0.2, 1e6 + 0.3}, "1000000.2"}};
  for (const auto& c : own) {
    const std::string r = ttest(onebased(c.x), c.mu);
    SCOPED_TRACE(r);
    EXPECT_TRUE(has(r, "<b>Difference:</b><ind x=\"120\">0<br>"));
    EXPECT_TRUE(has(r, "<b><i>t</i> :</b><ind x=\"120\">0<br>"));
    EXPECT_TRUE(has(r, "<b><i>p</i> (same mean)</b>:<ind x=\"120\">1<br>"));
  }
  // A small difference beyond the values' rounding stays, and t is the difference shown over
  // its standard error, with the sign of mean - mu.
  const std::string r = ttest(onebased({1, 2, 3}), "2.0000001");
  const std::vector<double> diff = numbersafter(r, "<b>Difference:</b><ind x=\"120\">");
  const std::vector<double> t = numbersafter(r, "<b><i>t</i> :</b><ind x=\"120\">");
  ASSERT_EQ(diff.size(), 1u);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(diff[0], 1e-7, 1e-12);
  EXPECT_NEAR(t[0], -1e-7 / (1 / std::sqrt(3.0)), 1e-11);
}

TEST_F(OneSample, BadValuesAndZeroVariance)
{
  const TarrayD x = onebased({1, 2, 3});
  const TarrayD flat = onebased({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
  const struct {
    std::string report, expected;
  } cases[] = {
      {ttest(x, "abc"), "Invalid value for mean<br>"},
      {ttest(x, ""), "Invalid value for mean<br>"},
      {singletest(x, "1x"), "Invalid value for mean<br>"},
      {ttest(flat, "0"), "Zero variance in data, can not compute<br>"},
      {singletest(flat, "0"), "Zero variance in data, can not compute<br>"},
      // A proportion outside (0, 1) would give an infinite or undefined z.
      {binomtest(x, "0"), "Invalid value for proportion<br>"},
      {binomtest(x, "1"), "Invalid value for proportion<br>"},
      {binomtest(x, "1.5"), "Invalid value for proportion<br>"},
      {binomtest(x, "-0.2"), "Invalid value for proportion<br>"},
      {binomtest(x, "half"), "Invalid value for proportion<br>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.report, c.expected);
}

TEST_F(OneSample, DecimalCommaUnderACommaLocale)
{
  numberSettings().decimalSeparator = ',';
  const std::string r = ttest(onebased({1, 2, 3, 4, 10}), "0,5");
  EXPECT_TRUE(has(r, "<b>Given mean:</b><ind x=\"120\">0,5<br>"));
  EXPECT_TRUE(has(r, "(-0,38995 8,3899)"));
  EXPECT_EQ(ttest(onebased({1, 2, 3}), "0.5"), "Invalid value for mean<br>");
}

// A sample 1e15 from zero or scaled to the ends of the range against a given mean there: the mean,
// t and p as R's t.test gives them on the same values, not "Zero variance" for a spread far below
// the values' size.
TEST_F(OneSample, TTestFarFromZeroAndAtTheEndsOfTheRangeAsR)
{
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    char given[40];
    std::snprintf(given, sizeof given, "%.17g", (30 + c.offset) * c.scale);
    const std::string r = ttest(offsetsample('A', c.offset, c.scale), given);
    // The mean to the standard error's second digit, far from zero too.
    EXPECT_TRUE(printedtells(r, "<b>Sample mean:</b><ind x=\"120\">", c.summary[4], c.summary[5] / 10)) << r;
    EXPECT_TRUE(has(r, "<b><i>t</i> :</b><ind x=\"120\">" + g5(c.one[0]) + "<br>")) << r;
    EXPECT_TRUE(has(r, "<b><i>p</i> (same mean)</b>:<ind x=\"120\">" + g5(c.one[1]) + "<br>")) << r;
  }
}

// The sample moved to the origins of data far from zero (1e6, 1e7, Unix seconds) with its spread
// of about 1: the mean and its interval tell the values apart as they do at zero, moved.
TEST_F(OneSample, MeansFarFromZeroKeepTheirDigits)
{
  const std::vector<double> x = {1.2, 2.9, 1.7, 2.4, 1.1, 2.6, 2.0, 1.5};
  const std::string base = ttest(onebased(x), "1.5");
  for (const double offset : {1e6, 1e7, 1.7e9}) {
    SCOPED_TRACE(offset);
    std::vector<double> moved = x;
    for (double& v : moved) v += offset;
    char given[40];
    std::snprintf(given, sizeof given, "%.17g", 1.5 + offset);
    EXPECT_TRUE(movedtells(base, ttest(onebased(moved), given), offset, {{"<b>Sample mean:</b>", 0}, {"<b>95% conf. interval:</b>", 0}}));
  }
}

} // namespace
