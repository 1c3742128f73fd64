#pragma once
// Circular correlation of two paired angular variables (degrees, directions or axial data): the
// Jammalamadaka-Sengupta coefficient and its large-sample test of zero correlation.

#include <QString>

#include "numerics/types.h"
#include "workbench/selectionreaders.h"

namespace circcorr {

struct Result {
  int n = 0;
  double amean = 0, bmean = 0; // mean directions, degrees ([0, 360), axial [0, 180))
  // False when either variable has no spread about its mean; r, T and p are then undefined.
  bool computable = false;
  double r = 0, T = 0, p = 1;
};

// The complete pairs of the two selected columns, paired by sheet row, in row order. False with the
// user's message when the selection is not two columns of spans of equal length with more than one
// complete pair. rows, when given, gets each pair's sheet row.
bool readpairs(const Tcolumns& columns, TarrayD& vec1, TarrayD& vec2, int& n, QString& message, TarrayI* rows = nullptr);
Result compute(const TarrayD& vec1, const TarrayD& vec2, int n, bool axial);
QString report(const Result& r, const QString& name1, const QString& name2);

} // namespace circcorr
