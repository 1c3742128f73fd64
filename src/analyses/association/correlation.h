#pragma once
// The correlation table: for every pair of selected columns one coefficient (Pearson's r,
// Spearman's D or rs, Kendall's tau, partial r given the other columns, or the polyserial rho of
// two columns) with its p value and, on request, a permutation p value; the table's text and the
// coloured matrix plot.

#include <QStringList>

#include <functional>
#include <string>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace correlation {

enum class Statistic { Pearson = 0, SpearmanD, SpearmanRs, Kendall, Polyserial, Partial };
enum class Format { StatAndP = 0, Stat, P, Permutation };

inline constexpr int permutations = 9999;

// (N+1) x (N+1) matrices, both orders of each pair written; the missing value where a statistic
// or p cannot be computed (a constant column, a singular partial system, unusable polyserial data)
// and wherever no permutation p was made.
struct Table {
  int N = 0;
  TarrayDD rvals, pvals, ppvals;
  bool haveperm = false;
  bool imputed = false; // partial correlation: missing cells took their column's mean
  std::string warning;  // one message for the whole table (a singular partial system)
};

// Fills t from the data matrix a[1..M][1..N] (missing 2147483647.0). False with error set to
// the one message to show; the pairs visited before a refusal keep their values. `keepgoing`,
// when given, is asked with the share done at every pair, every permutation (or block of them)
// and about every million pairs of cases; false with an empty error when it answered false.
bool compute(const TarrayDD& a, int M, int N, Statistic s, bool permutation, Table& t, std::string& error,
             const std::function<bool(double)>& keepgoing = {});

// The permutation p values of one pair over its complete cases x, y (1-based, n values),
// nperm shuffles of y from the library stream. Missing when the statistic is not defined, -1
// when keepgoing answered false.
double permutationp(const TarrayD& x, const TarrayD& y, int n, Statistic s, int nperm,
                    const std::function<bool(double)>& keepgoing = {});

// Partial correlation of x and y given the columns z[1..n][1..count] with an intercept; false
// when the system is singular (relative to the data's scale). prob is missing when no degree of
// freedom is left.
bool parscorr(const TarrayD& x, const TarrayD& y, const TarrayDD& z, int n, int count, double& r, double& prob);

// The table's text: names in row 0 and column 0, numbers in general format with 5 digits, "NA"
// for what is not computable.
void filltable(CellGrid& grid, const Table& t, const QStringList& names, Format f, bool bonferroni);

struct PlotOptions {
  int significance = 0; // 0 none, 1 p > 0.05 crossed, 2 p > 0.05 blank, 3 p < 0.05 boxed
  bool diagonal = true, lower = true, ellipses = false, bonferroni = false;
};
// Builds the matrix plot into grc (cleared) and scales it; the caller draws it.
void matrixplot(grcontextP grc, const Table& t, const QStringList& names, const PlotOptions& o);

} // namespace correlation
