#pragma once
// Sorting, selection, median, percentile and ranks of 1-based vectors.

#include "numerics/types.h"

void sortvector(int n, TarrayD& a);                  // a[1..n] ascending
void sortvector2(int n, TarrayD& a, TarrayD& b);     // the same, b moved along with a (ties: a fixed heapsort order)
double selectkth(int k, int n, TarrayD& a);          // k-th smallest of a[1..n]; a rearranged
double median(const TarrayD& v);                     // of v[1..highest]
double percentile(const TarrayD& v, double p);       // v sorted ascending, 0 <= p < 1
void rankties(int n, TarrayD& w, double& s);         // w sorted ascending -> mid-ranks; s = sum(t^3 - t)
// The same with values within `tolerance` of the first of their run counted as tied: differences
// of measurements that are equal in the data differ by the rounding of the subtraction.
void rankties(int n, TarrayD& w, double& s, double tolerance);
// The tolerance for differences of values of largest magnitude `big`: a few thousand roundings.
inline double differencetolerance(double big) { return 0x1p-40 * big; }
