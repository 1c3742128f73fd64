#pragma once
// The Mantel test: the correlation of two distance matrices of the same objects, or the partial
// correlation of the first two given a third, judged against relabellings of the objects of the
// first matrix. The selection holds the objects' blocks as consecutive groups of rows.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "analyses/shared/permutationtest.h"
#include "workbench/selectionreaders.h"

namespace mantel {

// The number of columns a block of rows uses: the last column in which at least one of the rows
// startrow..endrow holds a known value; 0 when none does.
int findN(const Tmyarray& sel, int startrow, int endrow);

struct Blocks {
  int count = 0; // 2 or 3
  int M = 0;     // objects (rows of each block)
  std::array<TarrayDD, 3> data;
  std::array<int, 3> N{};
  std::array<QStringList, 3> datatypes;
};
// The blocks of the selection, or the text of its refusal: at least 6 rows, one group column of
// two or three groups of equal size, standing as consecutive blocks of rows, each holding a
// known value.
QString readblocks(const Tmyarray& sel, Blocks& out);

// The entries below the diagonal as z-scores (divisor M(M-1)/2 - 1), copied above it. False when
// they have no spread (fewer than two entries, or all equal up to rounding); the matrix is then
// left as it was. keepgoing (the share of the passes done) is asked every few rows; once it says
// stop, false, and the matrix is left part done.
bool standardize(TarrayDD& c, int M, const std::function<bool(double)>& keepgoing = {});
// Pearson's r of the entries below the diagonal of two standardised matrices.
double matrixcorr(const TarrayDD& c1, const TarrayDD& c2, int M);
// The partial correlation of 1 and 2 given 3; NaN when r13 or r23 is +-1 (up to rounding).
double partialcorr(double r12, double r13, double r23);

struct Standardised {
  int M = 0;
  bool partial = false;
  TarrayDD z1, z2, z3;
};
struct Result {
  int P = 0;
  bool partial = false;
  double R = 0; // NaN: not computable
  double p = 1; // NaN with R
};
// The observed R and its permutation p; a relabelling whose partial correlation is undefined
// counts as at least as extreme. False when cancelled.
bool test(const Standardised& s, int P, permtest::Runner& runner, Result& out);

} // namespace mantel
