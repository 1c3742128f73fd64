#pragma once
// Correlograms of evenly spaced series: the correlation of each series with itself shifted by
// 0, 1, ... rows up to half its length, with the half-width of an approximate 95 % band, as the
// grid and the graph of the autocorrelation window.

#include <QStringList>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tcolumns;

namespace autocorrelation {

// r[1..rn]: the coefficients of y[1..n] at lags 0 .. rn-1 (r is resized to rn + 1). Lag L is
// the product-moment correlation of y[1..n-L] and y[1+L..n], each segment centred on the mean
// of its present values and scaled by their sum of squares, the cross products taken over the
// complete pairs. A lag without a defined coefficient (a segment without spread or without a
// present value, no complete pair) is MISSING_VALUE. `keepgoing`, when given, hears the share of
// the lags done every few hundred lags; false stops (false returned, r incomplete).
bool autocorr(const TarrayD& y, int n, TarrayD& r, int rn, const std::function<bool(double)>& keepgoing = {});

// True when the present values of y[1..] have no spread (fewer than two included), judged
// relative to their magnitude.
bool zerovariance(const TarrayD& y);

// The correlograms of all columns: cvec2[k][i] and confvec2[k][i] for lag k-1 of column i,
// clengths[i] = nall div 2 lags; cells beyond a column's own lags hold 0.
struct Result {
  QStringList names;
  TarrayDD cvec2, confvec2;
  TarrayI clengths;
  int cmax = 0;
  int count() const { return static_cast<int>(names.size()); }
};
// `keepgoing`, when given, hears the share of the values done; false stops (an empty Result).
Result correlograms(const Tcolumns& columns, const std::function<bool(double)>& keepgoing = {});

// False when `keepgoing` (asked as the rows are laid out) stopped it.
bool filltable(CellGrid& grid, const Result& r, const std::function<bool(double)>& keepgoing = {});

enum class PlotStyle { Line = 0, Bars = 1, Points = 2 };
// False when `keepgoing` (asked after each column) stopped it.
bool columnsplot(grcontextP grc, const Result& r, PlotStyle style, bool band,
                 const std::function<bool(double)>& keepgoing = {});

} // namespace autocorrelation
