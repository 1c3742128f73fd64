#pragma once
// Summary statistics of samples: fifteen statistics per sample and, on request, bootstrapped 95 %
// limits by the basic ("Simple"), percentile or BCa method, laid out as the result grid of the
// summary statistics window.

#include <array>
#include <functional>

#include "numerics/types.h"

class CellGrid;
struct Tcolumns;

namespace unisummary {

// The fifteen rows of the grid, row 1 to 15.
enum Row { N = 1, Min, Max, Sum, Mean, StdError, Variance, StdDev, Median, P25, P75, Skewness, Kurtosis, GeomMean, CoeffVar };
inline constexpr int numrows = 15;

// The ten statistics that are bootstrapped, in this order.
enum Stat { sMean, sSd, sVariance, sMedian, sP25, sP75, sSkewness, sKurtosis, sGeomMean, sCV };
inline constexpr int numstats = 10;
using Stats = std::array<double, numstats>;

// x sorted ascending in 1..n (n = highindex(x) >= 1).
Stats tenstats(const TarrayD& x);
// Every row's value (index Row; index 0 unused).
std::array<double, numrows + 1> summarystats(const TarrayD& x);

// The BCa acceleration of m jackknife values v(1..m).
double bcavalue(const TarrayD& v, int m);

enum class BootType { Simple = 0, Percentile = 1, BCa = 2 };

// The limits of rows 4..15 (index Row); rows without limits stay unset.
struct Limits {
  std::array<double, numrows + 1> lower{}, upper{};
};

// Bootstraps the sorted sample x(1..n) (n = highindex(x) >= 1) with B >= 1 replicates drawn from the library
// stream. `progress` is called with the percentage done every 1000 replicates (the window shows
// it and lets events run). Limit positions with few replicates stay within the filled replicates
// (bootstrappositions): the smallest replicate is the lowest limit there is.
Limits bootstrap(const TarrayD& x, int B, BootType type, const std::function<void(int)>& progress = {});

struct Options {
  bool boot = false;
  BootType type = BootType::Simple;
  int B = 9999;
};

// Writes the whole grid: labels, one column per sample (three with the bootstrap: value, lower,
// upper). A sample without values shows its name and N 0 only; a bootstrap of fewer than one
// replicate leaves the limits empty.
void fillsummarygrid(CellGrid& grid, const Tcolumns& samples, const Options& options,
                     const std::function<void(int)>& progress = {});

} // namespace unisummary
