#pragma once
// Alpha diversity of count samples: thirteen indices with Fisher's alpha, their bootstrap limits
// from multinomial resamples of each sample, the result grid and the plot of one index over the
// samples.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tcolumn;

namespace diversity {

// The positive, present cells of a column in row order, x[1..S].
TarrayD samplevector(const Tcolumn& column);
// True when a present cell of the column is not a whole number.
bool hasnoninteger(const Tcolumn& column);
// The refusal of a missing cell in a table of counts that is not read as an absence.
QString missingcountsmessage();

// The observed values of one sample. alpha is MISSING_VALUE when Fisher's alpha has no root in
// the search interval (for example all singletons, S = N).
struct Indices {
  int S = 0;              // taxa present
  std::int64_t Nt = 0;    // individuals: the counts truncated and summed
  std::int64_t nmax = 0;  // the largest count, truncated
  double N = 0;  // the real sum of the counts
  double D = 0, H = 0, HB = 0, chao1 = 0, alpha = MISSING_VALUE;
};

// alpha ln(N / alpha + 1) - S, whose root in alpha is Fisher's alpha.
double fx(double alpha, double N, int S);
// The root of fx by bisection on [x1, x2] to within xacc; MISSING_VALUE when [x1, x2] does not
// bracket a root.
double rtbis(double x1, double x2, double xacc, double N, int S);
double fisheralpha(double N, int S);

// The largest sum of whole counts a sample may hold: beyond it whole numbers are no longer exact
// in a double.
inline constexpr double maxindividuals = 9007199254740992.0; // 2^53
// The sum of the truncated counts of x[1..S], in double.
double individuals(const TarrayD& x);

// The indices of x[1..S] (S >= 1, individuals(x) at most maxindividuals). Unbiased: Simpson's D for sampling without replacement and
// Shannon's H with the Miller-Madow correction (S - 1) / 2N added; it needs N > 1.
Indices computeone(const TarrayD& x, bool unbiased);

// The twelve indices with limits, in this order.
enum Limit { lS, lD, lSimpson, lH, lBrillouin, lEvenness, lJ, lBerger, lChao1, lMenhinick, lMargalef, lAlpha };
inline constexpr int numlimits = 12;
struct Limits {
  std::array<double, numlimits> lo{}, hi{};
};

enum class BootType { Percentiles = 0, Centered = 1 };

// Positions of the 95 % limits among B sorted replicates (entries 1..B): trunc(0.025 B) and
// trunc(0.975 B), each at least 1.
void limitpositions(int B, int& L, int& U);

// The limits of one sample from B >= 1 multinomial resamples of Nt individuals drawn from the
// library stream with the sample's own proportions. `progress` gets the percentage done every
// 1000 replicates; `cancelled`, asked at the same places, stops the draws there (the limits
// returned are then of no use).
Limits bootstrapone(const TarrayD& x, const Indices& obs, int B, BootType type, bool unbiased,
                    const std::function<void(int)>& progress = {}, const std::function<bool()>& cancelled = {});

// A whole computation: the names, the indices and, when bootstrapped, the limits of every sample
// (index 1..n; entry 0 unused).
struct Results {
  QStringList names;
  std::vector<Indices> idx;
  std::vector<Limits> lim;
  bool haslimits = false;
  int count() const { return static_cast<int>(names.size()); }
};

// The grid text of a real index value: general format with 4 digits, "not computable" for a
// missing value.
QString cellvalue(double v);
// Header row, 13 index rows, three columns per sample (value, "Lower", "Upper").
void fillgrid(CellGrid& grid, const Results& r);

// The items of the index choice, and the plot of item `index` for every sample.
QStringList indexitems();
struct PlotOptions {
  int index = 0;
  bool errorbars = true, line = false, flip = false;
};
void columnsplot(grcontextP grc, const Results& r, const PlotOptions& o);

} // namespace diversity
