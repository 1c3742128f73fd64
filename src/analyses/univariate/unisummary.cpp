#include "analyses/univariate/unisummary.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>
#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "numerics/radixsort.h"
#include "numerics/random.h"
#include "numerics/resampling.h"
#include "numerics/sorting.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace unisummary {

namespace {

// The sample is sorted: the median and the percentiles read it directly. Where two values near
// the limit of the range overflow on the way, the halves and weights are taken first.
double sortedmedian(const TarrayD& x, int n)
{
  if (n % 2 == 1) return x[(n + 1) / 2];
  const double m = (x[n / 2] + x[n / 2 + 1]) / 2;
  return std::isfinite(m) ? m : x[n / 2] / 2 + x[n / 2 + 1] / 2;
}

double sortedpercentile(const TarrayD& x, double p)
{
  const double v = percentile(x, p);
  if (std::isfinite(v)) return v;
  const int n = highindex(x);
  const double h = (n + 1) * p;
  const int k = static_cast<int>(std::floor(h));
  const double w = h - k;
  return (1 - w) * x[k] + w * x[k + 1];
}

// 100 s / mean as a percentage; 100 (s / mean) where the first product alone overflows. A zero
// mean gives an infinity (or, with s = 0, a not-a-number), shown as not computable.
double coefficientofvariation(double sd, double mean)
{
  const double cv = 100 * sd / mean;
  if (std::isfinite(cv) || mean == 0 || !std::isfinite(sd) || !std::isfinite(mean)) return cv;
  return 100 * (sd / mean);
}

// A position trunc((B + 1) alpha) within 1..B; none (0) when alpha is not a number.
int bcaposition(double alpha, int B)
{
  const double h = (B + 1.0) * alpha;
  if (std::isnan(h)) return 0;
  if (h < 1) return 1;
  if (h > B) return B;
  return static_cast<int>(h);
}

void checkreplicatememory(int B)
{
  if (!replicatesfit(B)) throw std::bad_alloc();
}

} // namespace

bool replicatesfit(int B)
{
  // Ten replicate vectors larger than half the machine's memory would be touched into swap or end
  // the process.
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_PHYS_PAGES), pagesize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pagesize <= 0) return true;
  const double physical = static_cast<double>(pages) * static_cast<double>(pagesize);
  return numstats * (B + 1.0) * sizeof(double) <= physical / 2;
#else
  (void)B;
  return true;
#endif
}

Stats tenstats(const TarrayD& x)
{
  const int n = highindex(x);
  Stats s{};
  // The mean and the deviation once, for the moments too: each is a pass over the sample.
  const Spread spread = spreadknown(x);
  s[sMean] = spread.mean;
  s[sVariance] = spread.variance;
  s[sSd] = spread.sd;
  s[sMedian] = sortedmedian(x, n);
  s[sP25] = sortedpercentile(x, 0.25);
  s[sP75] = sortedpercentile(x, 0.75);
  skewnesskurtosis(x, spread, s[sSkewness], s[sKurtosis]);
  s[sGeomMean] = geometricmean(x);
  s[sCV] = coefficientofvariation(s[sSd], s[sMean]);
  return s;
}

std::array<double, numrows + 1> summarystats(const TarrayD& x)
{
  const int n = highindex(x);
  const Stats s = tenstats(x);
  std::array<double, numrows + 1> v{};
  v[N] = n;
  v[Min] = x[1];
  v[Max] = x[n];
  v[Sum] = sumknown(x);
  // Not Sum / n: a running sum of values far from zero rounds away their spread, and the mean of
  // values near the limit of the range is representable when their sum is not.
  v[Mean] = s[sMean];
  v[StdError] = s[sSd] / std::sqrt(static_cast<double>(n));
  v[Variance] = s[sVariance];
  v[StdDev] = s[sSd];
  v[Median] = s[sMedian];
  v[P25] = s[sP25];
  v[P75] = s[sP75];
  v[Skewness] = s[sSkewness];
  v[Kurtosis] = s[sKurtosis];
  v[GeomMean] = s[sGeomMean];
  v[CoeffVar] = coefficientofvariation(s[sSd], v[Mean]);
  return v;
}

double bcavalue(const TarrayD& v, int m)
{
  const double mean = meanof(v.data() + 1, m);
  // The acceleration does not depend on the scale: deviations too large or small to be cubed are
  // scaled first.
  double big = 0;
  for (int i = 1; i <= m; ++i) big = std::max(big, std::fabs(mean - v[i]));
  const double f = sumscale(big);
  double s2 = 0, s3 = 0;
  for (int i = 1; i <= m; ++i) {
    const double d = (mean - v[i]) * f;
    s2 += d * d;
    s3 += d * d * d;
  }
  if (s2 == 0) return 0;
  return s3 / (6 * std::pow(s2, 1.5));
}

namespace {
Limits bootstrapof(const TarrayD& x, int B, BootType type, const std::function<bool(double)>& keepgoing);
}

// Values whose squares (variances) or fourth powers (kurtosis) leave the doubles are bootstrapped
// at a scale by an even power of two, which is exact; each limit then takes its power of it back,
// so that the standard error's limits of values near 1e300 are computed as its value is.
Limits bootstrap(const TarrayD& x, int B, BootType type, const std::function<bool(double)>& keepgoing)
{
  double largest = 0;
  for (int i = 1; i <= highindex(x); ++i) largest = std::max(largest, std::fabs(x[i]));
  const int e = largest > 0 && std::isfinite(largest) ? std::ilogb(largest) / 2 * 2 : 0;
  if (std::abs(e) < 200) return bootstrapof(x, B, type, keepgoing);
  TarrayD scaled = x;
  for (int i = 1; i <= highindex(x); ++i) scaled[i] = std::ldexp(x[i], -e);
  Limits out = bootstrapof(scaled, B, type, keepgoing);
  for (int r = Sum; r <= CoeffVar; ++r) {
    const int power = r == Variance ? 2 : (r == Skewness || r == Kurtosis || r == CoeffVar) ? 0 : 1;
    out.lower[r] = std::ldexp(out.lower[r], power * e);
    out.upper[r] = std::ldexp(out.upper[r], power * e);
  }
  return out;
}

namespace {
Limits bootstrapof(const TarrayD& x, int B, BootType type, const std::function<bool(double)>& keepgoing)
{
  const int n = highindex(x);
  const auto v = summarystats(x);
  const Stats t = tenstats(x);
  Limits out;
  const auto setall = [&](auto lowerof, auto upperof) {
    for (int r = Sum; r <= CoeffVar; ++r) {
      out.lower[r] = lowerof(r);
      out.upper[r] = upperof(r);
    }
  };

  if (type == BootType::BCa && n == 1) {
    setall([&](int r) { return v[r]; }, [&](int r) { return v[r]; });
    return out;
  }

  // The jackknife's share of the work: one of its samples costs about as much as a replicate.
  const double jackshare = type == BootType::BCa ? static_cast<double>(n) / (n + static_cast<double>(B)) : 0.0;
  const auto stopped = [&](double share) {
    if (!keepgoing || keepgoing(share)) return false;
    out.stopped = true;
    return true;
  };

  // The jackknife accelerations of the ten statistics.
  std::array<double, numstats> accel{};
  if (type == BootType::BCa) {
    std::array<TarrayD, numstats> jack;
    for (auto& j : jack) j = newvector(n);
    TarrayD without = newvector(n - 1);
    for (int i = 1; i <= n; ++i) {
      if (stopped(jackshare * (i - 1) / n)) return out;
      for (int k = 1, m = 1; k <= n; ++k)
        if (k != i) without[m++] = x[k];
      const Stats js = tenstats(without);
      for (int s = 0; s < numstats; ++s) jack[s][i] = js[s];
    }
    for (int s = 0; s < numstats; ++s) accel[s] = bcavalue(jack[s], n);
  }

  checkreplicatememory(B);
  std::array<TarrayD, numstats> reps;
  for (auto& r : reps) r = newvector(B);
  TarrayD y = newvector(n);
  for (int l = 1; l <= B; ++l) {
    if (stopped(jackshare + (1 - jackshare) * (l - 1) / B)) return out;
    for (int j = 1; j <= n; ++j) y[j] = x[static_cast<int>(randomuniform() * n) + 1];
    sortvector(n, y);
    const Stats rs = tenstats(y);
    for (int s = 0; s < numstats; ++s) reps[s][l] = rs[s];
  }
  for (auto& r : reps) sortvector(B, r);

  // Positions of each statistic's limits among its sorted replicates.
  std::array<int, numstats> k1{}, k2{};
  int lo = 1, hi = B;
  bootstrappositions(B, lo, hi);
  for (int s = 0; s < numstats; ++s) {
    if (type != BootType::BCa) {
      k1[s] = lo;
      k2[s] = hi;
      continue;
    }
    const TarrayD& r = reps[s];
    const int c = static_cast<int>(std::lower_bound(r.begin() + 1, r.end(), t[s]) - (r.begin() + 1));
    double z0 = -2147483647.0;
    if (c > 0) z0 = normalquantile(static_cast<double>(c) / (B + 1), NormalQuantileMethod::OdehEvans);
    const double a = accel[s];
    const double zl = z0 - 1.959964, zu = z0 + 1.959964;
    k1[s] = bcaposition(normaltail(z0 + zl / (1 - a * zl), false), B);
    k2[s] = bcaposition(normaltail(z0 + zu / (1 - a * zu), false), B);
  }
  const auto rep = [&](int s, int k) { return k >= 1 ? reps[s][k] : std::nan(""); };

  // The statistic behind each row, and a row's limits from its statistic's replicates.
  const auto statof = [](int row) {
    switch (row) {
    case Sum:
    case Mean: return sMean;
    case StdError:
    case Variance: return sVariance;
    case StdDev: return sSd;
    case Median: return sMedian;
    case P25: return sP25;
    case P75: return sP75;
    case Skewness: return sSkewness;
    case Kurtosis: return sKurtosis;
    case GeomMean: return sGeomMean;
    default: return sCV;
    }
  };
  const bool simple = type == BootType::Simple;
  // The simple limits reflect the replicates about the statistic, so each takes the other end:
  // `own` is the position of this limit, `other` that of the opposite one.
  const auto limitof = [&](int row, const std::array<int, numstats>& own, const std::array<int, numstats>& other) -> double {
    const int s = statof(row);
    if (simple) {
      if (row == Sum) return 2 * v[Sum] - n * rep(s, other[s]);
      if (row == StdError) return std::sqrt(std::max(2 * t[s] - rep(s, other[s]), 0.0) / n);
      return 2 * t[s] - rep(s, other[s]);
    }
    if (row == Sum) return n * rep(s, own[s]);
    if (row == StdError) return std::sqrt(rep(s, own[s]) / n);
    return rep(s, own[s]);
  };
  const auto lowerof = [&](int row) { return limitof(row, k1, k2); };
  const auto upperof = [&](int row) { return limitof(row, k2, k1); };
  setall(lowerof, upperof);
  return out;
}
}  // namespace

bool summarize(const std::vector<Tcolumn>& samples, const Options& options, Summary& out,
               const std::function<bool(double)>& keepgoing)
{
  const bool boot = options.boot && options.B >= 1;
  if (boot) checkreplicatememory(options.B);
  out = Summary();
  out.boot = options.boot;
  const double k = static_cast<double>(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const Tcolumn& col = samples[i];
    Column c;
    c.name = col.name;
    for (int j = 1; j <= highindex(col.vec); ++j) c.n += !ismissing(col.vec[j]);
    if (c.n > 0) {
      TarrayD x = newvector(c.n);
      for (int j = 1, m = 1; j <= highindex(col.vec); ++j)
        if (!ismissing(col.vec[j])) x[m++] = col.vec[j];
      // The same sorted values as sortvector gives, in linear time for large samples.
      radixsort(x.data() + 1, static_cast<std::size_t>(c.n));
      c.values = summarystats(x);
      if (boot) {
        c.lim = bootstrap(x, options.B, options.type, [&](double f) { return !keepgoing || keepgoing((i + f) / k); });
        if (c.lim.stopped) return false;
        c.limits = true;
      }
    }
    out.columns.push_back(std::move(c));
  }
  return true;
}

void fillsummarygrid(CellGrid& grid, const Summary& summary)
{
  static const char* const labels[numrows] = {"N", "Min", "Max", "Sum", "Mean", "Std. error", "Variance", "Stand. dev",
                                              "Median", "25 prcntil", "75 prcntil", "Skewness", "Kurtosis",
                                              "Geom. mean", "Coeff. var"};
  CellGridUpdate update(grid);
  const int k = static_cast<int>(summary.columns.size());
  const bool boot = summary.boot;
  grid.setSize(numrows + 1, (boot ? 3 * k : k) + 1);
  grid.clear();
  for (int r = 1; r <= numrows; ++r) grid.setCell(r, 0, QString::fromLatin1(labels[r - 1]));

  for (int i = 1; i <= k; ++i) {
    const Column& col = summary.columns[static_cast<std::size_t>(i - 1)];
    const int c = boot ? 3 * i - 2 : i;
    grid.setCell(0, c, col.name);
    grid.setCell(N, c, QString::number(col.n));
    if (boot) {
      grid.setCell(0, c + 1, QStringLiteral("Lower conf."));
      grid.setCell(0, c + 2, QStringLiteral("Upper conf."));
      grid.setCell(N, c + 1, QString::number(col.n));
      grid.setCell(N, c + 2, QString::number(col.n));
    }
    if (col.n == 0) continue;
    // Each value and its limits in the digits that tell them apart, and the value from the
    // column's others (a mean and a median a tenth apart far from zero).
    std::vector<double> rows;
    for (int r = Min; r <= CoeffVar; ++r) {
      const bool lim = col.limits && r >= Sum;
      rows.insert(rows.end(), {col.values[r], lim ? col.lim.lower[r] : col.values[r], lim ? col.lim.upper[r] : col.values[r]});
    }
    std::vector<int> digits = columndigits(rows.data(), CoeffVar - Min + 1, 3, 7);
    // The rows in the data's units also down to their standard error's second digit (the sum's
    // is n times the mean's): far from zero 7 digits round a sum of 60000012 to 6.000001E7.
    const double se = col.values[StdError];
    for (int r : {Min, Max, Sum, Mean, Median, P25, P75, GeomMean}) {
      const double spread = r == Sum ? se * col.n : se;
      int& d = digits[static_cast<std::size_t>(r - Min)];
      d = std::max(d, spreaddigits(col.values[r], spread, 7));
      if (col.limits && r >= Sum) d = std::max({d, spreaddigits(col.lim.lower[r], spread, 7), spreaddigits(col.lim.upper[r], spread, 7)});
    }
    for (int r = Min; r <= CoeffVar; ++r) {
      const int d = digits[static_cast<std::size_t>(r - Min)];
      grid.setCell(r, c, resulttext(col.values[r], d));
      if (!col.limits || r < Sum) continue;
      grid.setCell(r, c + 1, resulttext(col.lim.lower[r], d));
      grid.setCell(r, c + 2, resulttext(col.lim.upper[r], d));
    }
  }
}

void fillsummarygrid(CellGrid& grid, const Tcolumns& samples, const Options& options)
{
  std::vector<Tcolumn> copies;
  for (int i = 0; i < samples.numcolumns; ++i) copies.push_back(*samples.columnlist[static_cast<std::size_t>(i)]);
  Summary summary;
  summarize(copies, options, summary);
  fillsummarygrid(grid, summary);
}

} // namespace unisummary
