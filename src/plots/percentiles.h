#pragma once
// The percentile plot: the 1st to 100th percentiles of each selected column as a curve, and the
// same numbers as a table.

#include <QList>
#include <QString>
#include <QStringList>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

// The p-th percentile (p = 1..100) of the ascending values x[1..n], n >= 1, at the position
// q = p (n + 1) / 100. Rounding takes x at q rounded to the nearest index (halves to the even one)
// and brought into 1..n; interpolation goes linearly between the neighbours of q, as R's
// quantile type 6, holding x[1] and x[n] beyond the ends.
double plotpercentile(const TarrayD& x, int n, int p, bool interpolation);

// The present values of a column, ascending, from index 1.
TarrayD sortedpresent(const Tcolumn& c);

// The refusal of a selection, or an empty text when it can be drawn: only the first column
// needs two values.
QString percentilescheck(const Tcolumns& columns);

// Percentiles 1..100 of every column: entry k - 1 holds column k's from index 1.
QList<TarrayD> percentilecurves(const Tcolumns& columns, bool interpolation);

// The curves in the series palette against the percent (the vertical axis with flip), the
// percent axis fixed to 0..100. The context keeps its settings; its objects are rebuilt.
void percentilesplot(grcontextP grc, const Tcolumns& columns, const QList<TarrayD>& curves, bool flip);
