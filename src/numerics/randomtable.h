#pragma once
// A random two-way table with the given row and column totals, drawn with its probability under
// the fixed-margins (hypergeometric) model from the platform generator. The caller keeps
// initialised, total, nrowm, ncolm and logfact (at least total + 2 entries) over a series of calls.
// fault: 1 nrow <= 1, 2 ncol <= 1, 3 a row total below 1, 4 a column total below 1, 5 total > 30000.

#include "numerics/types.h"

void randomtable(int nrow, int ncol, const TarrayI& rowtotals, const TarrayI& coltotals, TarrayI& work, TarrayII& table,
                 bool& initialised, int& fault, int& total, int& nrowm, int& ncolm, TarrayD& logfact);
