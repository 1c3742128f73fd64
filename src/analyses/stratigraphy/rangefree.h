#pragma once
// Distribution-free confidence intervals on stratigraphic ranges: for each taxon (a column of
// levels) the bounds of the extension of its observed range beyond either end, as gap sizes
// picked by rank from the binomial distribution of the gaps (Marshall's method), at the
// confidence levels 0.5, 0.8 and 0.95 with 0.025 on each side.

#include <QStringList>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace rangefree {

// ln of the binomial coefficient (n over r).
double LnPermute(int n, int r);
// The ranks for confidence C over N gaps: xlow the largest i with P(X <= i) < gamma (-1 when
// none), xup the smallest with P(X <= i) > 1 - gamma (N + 1 when none), X binomial (N, C).
void computeranks(double C, double gamma, int N, int& xlow, int& xup);

inline constexpr int minlevels = 6;

struct Column {
  QString name;
  std::vector<double> values;   // in row order, missing values left out
};
struct Result {
  int cols = 0;
  // [0..2] for C = 0.5, 0.8, 0.95; entries 1..cols; an upper bound of -1 means none.
  TarrayD lo[3], hi[3];
};
// The grid and the bounds; false at the first column with fewer than six levels, whose index
// (1-based) goes to `failed`: the grid keeps the columns done before it.
bool compute(const std::vector<Column>& columns, CellGrid& grid, Result& r, int& failed);
// The levels with the extensions of confidence level k (0..2; -1: none).
void columnsplot(grcontextP grc, const std::vector<Column>& columns, const Result& r, int k);

} // namespace rangefree
