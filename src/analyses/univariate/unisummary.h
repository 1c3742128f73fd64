#pragma once
// Summary statistics of samples: fifteen statistics per sample and, on request, bootstrapped 95 %
// limits by the basic ("Simple"), percentile or BCa method, laid out as the result grid of the
// summary statistics window.

#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "numerics/types.h"

class CellGrid;
struct Tcolumn;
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
  bool stopped = false; // keepgoing answered false: no limit is set
};

// Whether the replicates of a bootstrap of B fit in memory (half of the machine's).
bool replicatesfit(int B);

// Bootstraps the sorted sample x(1..n) (n = highindex(x) >= 1) with B >= 1 replicates drawn
// from the library stream. `keepgoing`, when given, is asked with the share done after every
// replicate and every jackknife sample; std::bad_alloc when the replicates would not fit in
// memory. Limit positions with few replicates stay within the filled replicates
// (bootstrappositions): the smallest replicate is the lowest limit there is.
Limits bootstrap(const TarrayD& x, int B, BootType type, const std::function<bool(double)>& keepgoing = {});

struct Options {
  bool boot = false;
  BootType type = BootType::Simple;
  int B = 9999;
};

// What the grid shows of one sample: its statistics when it has values, and its limits when they
// were bootstrapped.
struct Column {
  QString name;
  int n = 0;
  std::array<double, numrows + 1> values{};
  bool limits = false;
  Limits lim;
};
struct Summary {
  bool boot = false; // the layout with limit columns
  std::vector<Column> columns;
};

// The summary of the samples with the options, computed apart from the grid (in a background
// task). False when keepgoing answered false; std::bad_alloc, before anything is computed, when
// the replicates would not fit in memory.
bool summarize(const std::vector<Tcolumn>& samples, const Options& options, Summary& out,
               const std::function<bool(double)>& keepgoing = {});

// Writes the whole grid: labels, one column per sample (three with the bootstrap: value, lower,
// upper). A sample without values shows its name and N 0 only; a bootstrap of fewer than one
// replicate leaves the limits empty.
void fillsummarygrid(CellGrid& grid, const Summary& summary);
// Both at once.
void fillsummarygrid(CellGrid& grid, const Tcolumns& samples, const Options& options);

} // namespace unisummary
