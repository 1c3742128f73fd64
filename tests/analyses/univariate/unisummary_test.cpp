// Summary statistics against R, and the bootstrap limits: reproducible from the library stream,
// consistent between the methods, sound with few replicates, and roughly covering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyses/univariate/unisummary.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "samplecolumns.h"
#include "workbench/cellgrid.h"
#include "workbench/gridtext.h"
#include "workbench/selectionreaders.h"

#include "univariate/offsets.inc"
#include "univariate/univariate.inc"

using namespace unisummary;

namespace {

struct Samples {
  Tcolumns cols;
  void add(const QString& name, const std::vector<double>& values) { addsample(cols, name, values); }
};

TarrayD sorted(const std::vector<double>& values)
{
  TarrayD x = newvector(0);
  x.insert(x.end(), values.begin(), values.end());
  sortvector(highindex(x), x);
  return x;
}

double number(const QString& text)
{
  double v = 0;
  EXPECT_TRUE(parsenumber(text.toStdString(), '.', v)) << text.toStdString();
  return v;
}

TEST(SummaryStatistics, FifteenRowsAgreeWithR)
{
  Samples s;
  for (const SummaryCase& c : kSummary) s.add(QString::fromLatin1(c.name), c.x);
  CellGrid grid;
  fillsummarygrid(grid, s.cols, Options{});
  ASSERT_EQ(grid.rows(), 16);
  ASSERT_EQ(grid.cols(), 5);
  const QStringList labels = {"N", "Min", "Max", "Sum", "Mean", "Std. error", "Variance", "Stand. dev", "Median",
                              "25 prcntil", "75 prcntil", "Skewness", "Kurtosis", "Geom. mean", "Coeff. var"};
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(grid.cell(r, 0), labels[r - 1]);
  for (int i = 1; i <= 4; ++i) {
    const SummaryCase& c = kSummary[i - 1];
    EXPECT_EQ(grid.cell(0, i), QString::fromLatin1(c.name));
    EXPECT_EQ(grid.cell(1, i), QString::number(static_cast<int>(c.rows[0])));
    for (int r = 2; r <= 15; ++r) {
      const double want = c.rows[static_cast<std::size_t>(r - 1)];
      EXPECT_NEAR(number(grid.cell(r, i)), want, 1e-6 * std::max(1.0, std::fabs(want))) << c.name << " row " << r;
    }
  }
  // The worked example, digit for digit (7 significant digits).
  const QStringList a = {"5", "1", "10", "20", "4", "1.581139", "12.5", "3.535534", "3", "1.5", "7", "1.697056",
                         "3.152", "2.992556", "88.38835"};
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(grid.cell(r, 1), a[r - 1]) << "row " << r;
}

TEST(SummaryStatistics, MissingValuesEmptySamplesAndAZeroMean)
{
  Samples s;
  s.add("gaps", {MISSING_VALUE, 1, 2, MISSING_VALUE, 3, 4, 10});
  s.add("none", {MISSING_VALUE, MISSING_VALUE});
  s.add("zero", {-1, 1, -2, 2});
  s.add("flat", {0, 0});
  CellGrid grid;
  fillsummarygrid(grid, s.cols, Options{});
  EXPECT_EQ(grid.cell(1, 1), "5");
  EXPECT_EQ(grid.cell(5, 1), "4");
  EXPECT_EQ(grid.cell(0, 2), "none");
  EXPECT_EQ(grid.cell(1, 2), "0");
  for (int r = 2; r <= 15; ++r) EXPECT_TRUE(grid.cell(r, 2).isEmpty());
  EXPECT_EQ(grid.cell(14, 3), "0") << "a value <= 0 gives geometric mean 0";
  EXPECT_EQ(grid.cell(15, 3), "not computable") << "a zero mean has no coefficient of variation";
  EXPECT_EQ(grid.cell(15, 4), "not computable");
}

// The fifteen values of a larger sample, bit for bit as the separate passes of each statistic give
// them about the corrected mean: a faster evaluation must not move any of them by a rounding.
TEST(SummaryStatistics, LargeSampleValuesArePinned)
{
  setrandomseed(-5);
  resetnormaldeviate(0); // no spare deviate left by an earlier test
  std::vector<double> values(20000);
  for (double& v : values) v = 20 + 3 * randomnormal(); // all positive: the geometric mean too
  const auto v = summarystats(sorted(values));
  std::uint64_t hash = 1469598103934665603ULL; // FNV-1a over 64-bit words
  for (int r = N; r <= CoeffVar; ++r) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v[r], sizeof bits);
    hash ^= bits;
    hash *= 1099511628211ULL;
  }
  EXPECT_EQ(hash, 7509634899671253289ULL);
}

TEST(SummaryStatistics, ValuesNearTheRangeLimit)
{
  // Each statistic is the one of the sample scaled down by 2^-60, scaled back, where that is a
  // number; beyond the range it is "not computable", never an infinity of overflowing sums.
  const std::vector<std::vector<double>> samples = {
      {1e308, -1e308, 1e308, -1e308},                            // the true mean and sum are 0
      {1.5e308, 1.6e308, 1.7e308, 1.65e308, 1.55e308},            // the sum is beyond the range
      {-1.7e308, 1.7e308, 0, 1, 2, 3},                            // huge and ordinary values
      {-1.7e308, -1.2e308, -0.5e308, -1.1e308, 0.4e308, 1.3e308}, // wide percentiles
  };
  for (const auto& values : samples) {
    SCOPED_TRACE(values[0]);
    Samples big;
    big.add("big", values);
    std::vector<double> scaled;
    for (double v : values) scaled.push_back(std::ldexp(v, -60));
    CellGrid g;
    fillsummarygrid(g, big.cols, Options{});
    const auto v = summarystats(sorted(scaled));
    for (int r = Min; r <= CoeffVar; ++r) {
      if (r == GeomMean) continue; // not equivariant under scaling
      // Variance scales by the square of the factor, the shape and CV not at all.
      const int power = r == Variance ? 2 : (r == Skewness || r == Kurtosis || r == CoeffVar) ? 0 : 1;
      const double want = std::ldexp(v[static_cast<std::size_t>(r)], 60 * power);
      const QString cell = g.cell(r, 1);
      if (r == CoeffVar && v[Mean] == 0) {
        EXPECT_EQ(cell, "not computable") << "a zero mean has no coefficient of variation";
        continue;
      }
      if (!std::isfinite(want)) {
        EXPECT_EQ(cell, "not computable") << "row " << r;
        continue;
      }
      EXPECT_NEAR(number(cell), want, 1e-6 * std::fabs(want)) << "row " << r << ": " << cell.toStdString();
    }
  }
  Samples s;
  s.add("balanced", {1e308, -1e308, 1e308, -1e308});
  CellGrid grid;
  fillsummarygrid(grid, s.cols, Options{});
  EXPECT_EQ(grid.cell(Sum, 1), "0");
  EXPECT_EQ(grid.cell(Mean, 1), "0");
  EXPECT_EQ(grid.cell(Median, 1), "0");
  EXPECT_EQ(grid.cell(Variance, 1), "not computable");
  EXPECT_EQ(grid.cell(StdDev, 1), "1.154701E308");
}

// Samples 1e15 from zero and scaled to the ends of the range: all fifteen rows are R's on the same
// values (a running sum of values near 1.7e15 put the mean thousands off and the variance with it).
TEST(SummaryStatistics, FarFromZeroAndAtTheEndsOfTheRangeAsR)
{
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    TarrayD x = offsetsample('A', c.offset, c.scale);
    sortvector(highindex(x), x);
    const auto v = summarystats(x);
    EXPECT_EQ(v[N], c.summary[0]);
    for (int r = Min; r <= CoeffVar; ++r) {
      const double want = c.summary[static_cast<std::size_t>(r - 1)];
      EXPECT_NEAR(v[static_cast<std::size_t>(r)], want, r == Skewness || r == Kurtosis ? 1e-12 : 1e-12 * std::fabs(want)) << "row " << r;
    }
  }
}

// Values about 1e7 with a spread of 1: the sum, mean, median and limits in the digits that tell
// them to their standard error, not 7 digits ("6.000001E7" for 60000012).
TEST(SummaryStatistics, RowsInTheDataUnitsFarFromZero)
{
  Samples s;
  s.add("a", {10000001, 10000002, 10000003, 10000002, 10000001, 10000003});
  CellGrid grid;
  fillsummarygrid(grid, s.cols, Options{});
  EXPECT_EQ(grid.cell(Sum, 1), QStringLiteral("60000012"));
  EXPECT_EQ(grid.cell(Mean, 1), QStringLiteral("10000002"));
  EXPECT_EQ(grid.cell(Min, 1), QStringLiteral("10000001"));
  EXPECT_EQ(grid.cell(Median, 1), QStringLiteral("10000002"));
  // Rows not in the data's units keep their 7 digits.
  EXPECT_EQ(grid.cell(Variance, 1), QStringLiteral("0.8"));
}

TEST(SummaryStatistics, BcaAcceleration)
{
  EXPECT_NEAR(bcavalue({0, 1, 2, 3, 10}, 4), -180 / (6 * std::pow(50.0, 1.5)), 1e-15);
  EXPECT_EQ(bcavalue({0, 1, 2, 3}, 3), 0) << "symmetric";
  EXPECT_EQ(bcavalue({0, 5, 5}, 2), 0) << "no spread";
  // It does not depend on the scale or on an offset, nor do the deviations' cubes overflow.
  const TarrayD v = {0, 1, 2, 3, 10};
  const double a = bcavalue(v, 4);
  for (const auto& [offset, scale] : {std::pair{1e15, 1.0}, {0.0, 1e150}, {0.0, 1e-150}, {0.0, 1e300}}) {
    TarrayD w = v;
    for (int i = 1; i <= 4; ++i) w[i] = (v[i] + offset) * scale;
    EXPECT_NEAR(bcavalue(w, 4), a, 1e-12) << offset << " " << scale;
  }
}

TEST(Bootstrap, RepeatsFromTheLibraryStreamAndTheMethodsAgreeOnTheReplicates)
{
  const TarrayD x = sorted(kSummary[3].x);
  const int n = highindex(x);
  const auto v = summarystats(x);
  setrandomseed(-2);
  const Limits p1 = bootstrap(x, 999, BootType::Percentile);
  setrandomseed(-2);
  const Limits p2 = bootstrap(x, 999, BootType::Percentile);
  setrandomseed(-2);
  const Limits simple = bootstrap(x, 999, BootType::Simple);
  const Limits next = bootstrap(x, 999, BootType::Percentile);
  EXPECT_EQ(p1.lower, p2.lower);
  EXPECT_EQ(p1.upper, p2.upper);
  EXPECT_NE(next.lower[Mean], p1.lower[Mean]) << "the stream moved on";
  for (int r = Sum; r <= CoeffVar; ++r) {
    EXPECT_LE(p1.lower[r], p1.upper[r]) << r;
    if (r == StdError) continue;
    // The basic interval reflects the percentile interval about the estimate.
    EXPECT_NEAR(simple.lower[r], 2 * v[r] - p1.upper[r], 1e-9) << r;
    EXPECT_NEAR(simple.upper[r], 2 * v[r] - p1.lower[r], 1e-9) << r;
  }
  EXPECT_NEAR(p1.lower[Sum], n * p1.lower[Mean], 1e-9);
  EXPECT_NEAR(p1.upper[StdError], std::sqrt(p1.upper[Variance] / n), 1e-12);
  EXPECT_NEAR(simple.lower[StdError], std::sqrt(std::max(simple.lower[Variance], 0.0) / n), 1e-12);
  EXPECT_LT(p1.lower[Mean], v[Mean]);
  EXPECT_GT(p1.upper[Mean], v[Mean]);
}

// Values times 2^600: every limit is the unit-scale one times its power of the scale, the variance's
// beyond the doubles; the standard error's was not computable (its variances were).
TEST(Bootstrap, LimitsFollowTheValuesTimesTwoTo600)
{
  const TarrayD x = sorted(kSummary[3].x);
  TarrayD big = x;
  for (double& v : big) v = std::ldexp(v, 600);
  for (BootType type : {BootType::Simple, BootType::Percentile, BootType::BCa}) {
    setrandomseed(-2);
    const Limits unit = bootstrap(x, 199, type);
    setrandomseed(-2);
    const Limits scaled = bootstrap(big, 199, type);
    for (int r = Sum; r <= CoeffVar; ++r) {
      const int power = r == Variance ? 2 : (r == Skewness || r == Kurtosis || r == CoeffVar) ? 0 : 1;
      if (power == 2) {
        EXPECT_FALSE(std::isfinite(scaled.lower[r])) << r;
        continue;
      }
      EXPECT_NEAR(scaled.lower[r], std::ldexp(unit.lower[r], 600 * power), 1e-12 * std::fabs(std::ldexp(unit.lower[r], 600 * power))) << r;
      EXPECT_NEAR(scaled.upper[r], std::ldexp(unit.upper[r], 600 * power), 1e-12 * std::fabs(std::ldexp(unit.upper[r], 600 * power))) << r;
    }
  }
}

// The bootstrap of each kind stops when asked, in its jackknife or among its replicates, and its
// limits are then not set; asked and never stopped it gives the limits it gives unasked. So does
// the summary of several samples.
TEST(Bootstrap, StopsWhenAsked)
{
  const TarrayD x = sorted(kSummary[3].x);
  for (BootType type : {BootType::Simple, BootType::Percentile, BootType::BCa}) {
    SCOPED_TRACE(static_cast<int>(type));
    setrandomseed(-2);
    const Limits unasked = bootstrap(x, 199, type);
    int questions = 0;
    double last = -1;
    setrandomseed(-2);
    const Limits asked = bootstrap(x, 199, type, [&](double f) {
      ++questions;
      EXPECT_GE(f, last);
      last = f;
      return f < 1;
    });
    EXPECT_FALSE(asked.stopped);
    EXPECT_EQ(asked.lower, unasked.lower);
    EXPECT_EQ(asked.upper, unasked.upper);
    EXPECT_EQ(questions, type == BootType::BCa ? 199 + highindex(x) : 199);
    for (const int stopat : {0, 5, questions - 1}) {
      int n = 0;
      const Limits stopped = bootstrap(x, 199, type, [&](double) { return n++ < stopat; });
      EXPECT_TRUE(stopped.stopped) << stopat;
      EXPECT_EQ(stopped.lower, decltype(stopped.lower){}) << stopat;
    }
  }
  Samples s;
  s.add("A", kSummary[0].x);
  s.add("B", kSummary[1].x);
  std::vector<Tcolumn> columns = {*s.cols.columnlist[0], *s.cols.columnlist[1]};
  Options o;
  o.boot = true;
  o.B = 99;
  Summary summary;
  int questions = 0;
  EXPECT_FALSE(summarize(columns, o, summary, [&](double f) { return ++questions < 150 && f < 1; }));
  EXPECT_EQ(questions, 150) << "in the second sample";
  setrandomseed(-2);
  ASSERT_TRUE(summarize(columns, o, summary, [](double) { return true; }));
  CellGrid asked, unasked;
  fillsummarygrid(asked, summary);
  setrandomseed(-2);
  fillsummarygrid(unasked, s.cols, o);
  EXPECT_FALSE(asked.cell(5, 5).isEmpty());
  EXPECT_EQ(gridtotext(asked), gridtotext(unasked));
}

TEST(Bootstrap, FewReplicatesNeverReadAnUnfilledEntry)
{
  // All values are positive, so every replicate of the mean is too: a limit of 0 (percentile)
  // or twice the estimate (basic) would come from an entry never drawn.
  const TarrayD x = sorted(kSummary[1].x);
  const auto v = summarystats(x);
  for (int B : {1, 2, 10, 38, 39}) {
    setrandomseed(-2);
    const Limits p = bootstrap(x, B, BootType::Percentile);
    setrandomseed(-2);
    const Limits s = bootstrap(x, B, BootType::Simple);
    EXPECT_GE(p.lower[Mean], x[1]) << B;
    EXPECT_LE(p.upper[Mean], x[highindex(x)]) << B;
    EXPECT_LT(s.upper[Mean], 2 * v[Mean]) << B;
    EXPECT_GT(p.lower[Variance], 0) << B;
  }
}

TEST(Bootstrap, BcaOfASingleValueAndOfEqualValues)
{
  const Limits one = bootstrap(sorted({7.5}), 99, BootType::BCa);
  EXPECT_EQ(one.lower[Mean], 7.5);
  EXPECT_EQ(one.upper[Median], 7.5);
  EXPECT_EQ(one.lower[Sum], 7.5);
  const Limits flat = bootstrap(sorted({3, 3, 3, 3}), 99, BootType::BCa);
  EXPECT_EQ(flat.lower[Mean], 3);
  EXPECT_EQ(flat.upper[Mean], 3);
  EXPECT_EQ(flat.lower[Sum], 12);
}

TEST(Bootstrap, IntervalsOfTheMeanCoverRoughlyNinetyFivePercent)
{
  setrandomseed(17);
  const int trials = 200, n = 30;
  for (BootType type : {BootType::Simple, BootType::Percentile, BootType::BCa}) {
    int covered = 0;
    for (int t = 0; t < trials; ++t) {
      std::vector<double> values;
      for (int i = 0; i < n; ++i) values.push_back(5 + 2 * randomnormal());
      const Limits lim = bootstrap(sorted(values), 499, type);
      if (lim.lower[Mean] <= 5 && 5 <= lim.upper[Mean]) ++covered;
    }
    EXPECT_GE(covered, 0.87 * trials) << static_cast<int>(type);
    EXPECT_LE(covered, 0.995 * trials) << static_cast<int>(type);
  }
}

TEST(Bootstrap, GridLayoutWithLimitColumns)
{
  Samples s;
  s.add("A", kSummary[0].x);
  s.add("B", kSummary[1].x);
  CellGrid grid;
  Options o;
  o.boot = true;
  o.type = BootType::Percentile;
  o.B = 199;
  fillsummarygrid(grid, s.cols, o);
  ASSERT_EQ(grid.cols(), 7);
  EXPECT_EQ(grid.cell(0, 4), "B");
  EXPECT_EQ(grid.cell(0, 5), "Lower conf.");
  EXPECT_EQ(grid.cell(0, 6), "Upper conf.");
  EXPECT_EQ(grid.cell(1, 5), "11");
  EXPECT_EQ(grid.cell(1, 6), "11");
  EXPECT_TRUE(grid.cell(2, 5).isEmpty() && grid.cell(3, 6).isEmpty()) << "Min and Max get no limits";
  for (int r = Sum; r <= CoeffVar; ++r) EXPECT_FALSE(grid.cell(r, 5).isEmpty()) << r;

  o.B = 0; // no replicates: no limits rather than unfilled entries
  fillsummarygrid(grid, s.cols, o);
  EXPECT_EQ(grid.cell(0, 2), "Lower conf.");
  EXPECT_EQ(grid.cell(5, 1), "4");
  EXPECT_TRUE(grid.cell(5, 2).isEmpty());
}

} // namespace
