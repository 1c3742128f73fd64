#pragma once
// SHE analysis: samples pooled cumulatively in column order, with N, ln N, ln S, H and
// ln E = H - ln S of every pool.

#include <QString>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace she {

struct Pools {
  int n = 0;
  TarrayD nvec, lnnvec, lnsvec, hvec, lnevec; // 1..n
};

// An empty string when the pools were computed; otherwise the message that refuses the data.
QString compute(const TarrayDD& data, int taxa, int samples, Pools& out);

void fillgrid(CellGrid& grid, const Pools& p);
void columnsplot(grcontextP grc, const Pools& p, bool logn, bool flip);

} // namespace she
