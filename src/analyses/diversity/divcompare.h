#pragma once
// The diversity permutation test of two samples: eleven indices of each, and for each index the
// share of random tables with the same taxon and sample totals whose two samples differ at least
// as much.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "numerics/types.h"

class CellGrid;

namespace divcompare {

// Rows of the grid after the header: Taxa S, Individuals, Dominance, Shannon H, Evenness e^H/S,
// Simpson indx, Menhinick, Margalef, Equitability J, Fisher alpha, Berger-Parker.
inline constexpr int numrows = 11;
QStringList rownames();

// The indices of one sample, by grid row (index 1..11); MISSING_VALUE where an index is not
// defined (Margalef with N <= 1, J with S <= 1, the unbiased dominance with N <= 1, Fisher's
// alpha without a root).
using Values = std::array<double, numrows + 1>;
// The cells x of one sample in row order (missing cells already left out).
Values indices(const std::vector<double>& x, bool unbiased);

struct Result {
  Values v1{}, v2{};
  bool tested = false;
  QString failure;                  // why no p values (a random table error), shown in the report
  std::array<double, numrows + 1> p{}; // MISSING_VALUE where no p value exists
  bool stopped = false;             // keepgoing answered false: nothing of it is a result
};

inline constexpr int replicates = 9999;

// a and b: the two columns (MISSING_VALUE cells included). keepgoing is asked with the share of the
// replicates done every 100 replicates; when it answers false the result is `stopped`.
Result compute(const TarrayD& a, const TarrayD& b, bool unbiased, int reps,
               const std::function<bool(double)>& keepgoing = {});

void fillgrid(CellGrid& grid, const Result& r, const QString& name1, const QString& name2);

} // namespace divcompare
