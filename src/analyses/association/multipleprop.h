#pragma once
// Exact 95% intervals of several proportions, one per row: a percentage and its sample size. The
// table of the intervals and the plot of the percentages with their bars.

#include <QString>
#include <QStringList>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace multipleprop {

struct Intervals {
  int M = 0;
  QStringList names;   // row names, entry i - 1 for row i
  TarrayD propvec;     // percentages 1..M, missing kept
  TarrayI nvec;        // sizes truncated, MISSING_GROUP when missing
  TarrayD lovec, hivec;   // proportions 0..1, missing unless both are present
};

// The refusal of a selection (empty when it is usable): two columns, percentages within 0..100
// and sizes of at least 2, the first offending row deciding.
QString check(const Tmyarray& arr);
Intervals intervals(const Tmyarray& arr);
// Headings and one row per proportion; "?" for every missing entry.
void filltable(CellGrid& grid, const Intervals& iv);
// Dots of the present proportions at categories 1..M, with a connecting line and the bars as asked.
void plot(grcontextP grc, const Intervals& iv, bool confidence, bool fence, bool flip);

} // namespace multipleprop
