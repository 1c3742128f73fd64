#pragma once
// Descriptive statistics of 1-based vectors. The "known" routines skip missing values; the others
// expect complete data.

#include "numerics/types.h"

double sumknown(const TarrayD& v);
double meanknown(const TarrayD& v);
double varianceknown(const TarrayD& v);                           // divisor k - 1
double stdevknown(const TarrayD& v);
double covarianceknown(const TarrayD& x, const TarrayD& y, int n); // over complete pairs of 1..n
double skewness(const TarrayD& v);
double kurtosis(const TarrayD& v);                                // excess kurtosis
double geometricmean(const TarrayD& v);
double columnmeanknown(const TarrayDD& m, int col, int rows);  // m[1..rows][col]; 0 when none is known
void fillmissingmeans(TarrayDD& m);        // columns from row 0's width
void interpolatemissing(TarrayD& v);       // ends held, inner gaps linear by index
double signtransfer(double a, double b);   // |a| with the sign of b (b = 0 counts as positive)
