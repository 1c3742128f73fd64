#pragma once
// Regular interpolation: an unevenly spaced series (positions in the first selected column,
// variables in the others) resampled in place onto an even spacing by nearest, linear, quadratic
// or antialiasing (windowed sinc) interpolation.

#include "numerics/types.h"

struct Tmyarray;
struct Workbook;

namespace reginterpol {

enum class Method { Nearest, Linear, Quadratic, Antialiasing };

// The series of a selection: positions sorted ascending with the matrix row each came from.
struct Series {
  int M = 0, N = 0;
  TarrayD xvals, index;   // from 1
  double meandt = 0;
};

// Fills missing entries of arr with their column means and sorts the positions. Refuses (one
// error dialog) fewer than two columns, fewer than two rows and positions that are not all
// different.
bool prepare(Tmyarray& arr, Series& s);

// The value at position a of the variable y (y[i] belongs to position x[i], both sorted, from 1),
// with the result spacing newdt (antialiasing only).
double interpolate(Method method, const TarrayD& x, const TarrayD& y, int M, double a, double meandt, double newdt);

// The new row count of a spacing (the whole part of the span over it, plus 1), and the spacing of
// a row count. Refusals get one error dialog and false: a count below 2, a spacing of 0 or less,
// a result the sheet cannot hold.
bool rowsforspacing(const Series& s, double newdt, int firstrow, int& newM);
bool spacingforrows(const Series& s, int newM, int firstrow, double& newdt);

// Writes the resampled block into the sheet: the old block emptied, the positions and values
// written from the first row on, the sheet grown where needed. "Quadratic" needs three rows
// (refused with a message before any change). One undo step; false when refused.
bool compute(Workbook& book, const Tmyarray& arr, const Series& s, Method method, int newM, double newdt);

} // namespace reginterpol
