#pragma once
// Seriation of a presence-absence (or abundance) matrix: rows, and optionally columns, reordered
// by reciprocal averaging of their presences' positions until the order settles, the compactness
// criterion, the comparison with randomised matrices, and the SVG drawing of the result.

#include <QString>
#include <QStringList>
#include <functional>

#include "numerics/rowmatrix.h"
#include "numerics/types.h"

namespace seriation {

// A value above 0 is a presence.
struct Matrix {
  int M = 0, N = 0;
  RowMatrix data;           // [1..M][1..N]
  QStringList rownames, colnames;
};

// Reorders the matrix in passes until a pass changes nothing or 50 passes are made; names move
// along when `movenames` is set. Returns the number of passes. `keepgoing`, asked before every
// pass and every few tens of thousands of values within one with the share of the 50 passes
// done, ends the passes early when it answers false (a pass cut short leaves the matrix as the
// last whole pass left it).
int reorder(Matrix& m, bool unconstrained, bool movenames, const std::function<bool(double)>& keepgoing = {});

// 1 - gaps / range lengths over the rows with a presence; 0 when no row has one.
double criterion(const Matrix& m);

// Each row's values shuffled along the row (row totals kept), from the platform generator.
// `keepgoing`, asked every few thousand values, stops the shuffle (false returned) when it
// answers false.
bool randomdata(Matrix& m, const std::function<bool()>& keepgoing = {});

// Whole numbers [1..M][1..N] in one block, row after row: m[i][j].
struct WholeNumbers {
  int N = 0;
  std::vector<int> values;  // (i, j) at (i - 1) * N + j; entry 0 unused
  WholeNumbers() = default;
  WholeNumbers(int M, int N) : N(N), values(static_cast<std::size_t>(M) * static_cast<std::size_t>(N) + 1, 0) {}
  int* operator[](int i) { return values.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(N); }
  const int* operator[](int i) const { return values.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(N); }
};

struct Result {
  Matrix ordered;           // the reordered matrix's size and names (its values are serdata)
  WholeNumbers serdata;     // its values truncated to whole numbers
  double dcrit = 0;
  bool montecarlo = false;  // constrained: the comparison with randomised matrices was made
  double mean = 0, sd = 0, z = 0, p = 0;
  bool stopped = false;     // keepgoing answered false: nothing to show
};

inline constexpr int randomisations = 30;

// True when the whole part of every value of data[1..M][1..N] is an Integer, as the matrix is
// shown in whole numbers.
bool wholeparts(const TarrayDD& data, int M, int N);

// In a background task `keepgoing` is asked within every pass of the reordering and of each of
// the randomised matrices with the share of the work done; false stops the computation (`stopped`).
// The matrix is the computation's own (moved in, or copied by the caller).
Result compute(Matrix m, bool unconstrained, const std::function<bool(double)>& keepgoing = {});

// The drawing of the result: a line per element, CR LF line ends, names escaped.
QString svgtext(const Result& r);
// Writes the drawing; false with the reason in error (an existing file is left as it was).
bool savesvg(const QString& path, const Result& r, QString& error);

} // namespace seriation
