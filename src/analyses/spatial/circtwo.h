#pragma once
// Two samples of angles in degrees (directions, or orientations with the axial option): each
// sample's mean direction and resultant length, the Watson-Williams test of equal mean directions
// and the Mardia-Watson-Wheeler uniform-scores test of equal distributions.

#include <QString>

#include "numerics/types.h"
#include "workbench/selectionreaders.h"

namespace circtwo {

struct Result {
  int n1 = 0, n2 = 0;
  double mean1 = 0, mean2 = 0; // degrees, [0, 360) (axial [0, 180))
  double R1 = 0, R2 = 0, R = 0; // resultant lengths (not divided by the counts)
  // The common concentration; above the estimate's range (above 2000) kappaabove is set and
  // kappa holds that bound.
  double kappa = 0;
  bool kappaabove = false;
  double Fraw = 0; // before the concentration correction
  // False when F or its correction divides by zero (samples without spread, or a kappa of 0 or
  // beyond the range with a pooled mean resultant length below 0.45).
  bool Fcomputable = false;
  double F = 0, pmean = 1;
  double W = 0, pW = 1;
  bool sharedties = false; // an angle in both samples, which the test does not foresee
};

// The valid values of the two selected columns. False with the user's message when the selection
// is not two columns, or a column holds fewer than two values.
bool readsamples(const Tcolumns& columns, TarrayD& vec1, int& n1, TarrayD& vec2, int& n2, QString& message);
Result compute(const TarrayD& vec1, int n1, const TarrayD& vec2, int n2, bool axial);
QString report(const Result& r, const QString& name1, const QString& name2);

} // namespace circtwo
