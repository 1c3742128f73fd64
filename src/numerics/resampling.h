#pragma once
// Helpers that the resampling windows share: bootstrap limit positions and the sequential
// Bonferroni (Holm) marking of pairwise p values.

#include "numerics/types.h"

// Positions of the 95 % limits among B replicates sorted ascending: lo = trunc((B + 1) 0.025),
// hi = trunc((B + 1) 0.975), each kept within 1..B, so that with fewer than 39 replicates the
// smallest replicate is the lower limit rather than an unfilled entry. False when B < 1.
bool bootstrappositions(int B, int& lo, int& hi);

// Holm's procedure on the lower triangle p[r][c] (r = 1..k, c = 1..r-1): repeatedly marks the
// smallest unmarked p (the first of equal values in row-major order) while it is below
// 0.05 / (m - s), m = k(k-1)/2 pairs and s already marked. marks[r][c] = 1 for a marked pair
// (both triangles are set).
TarrayII sequentialbonferroni(const TarrayDD& p, int k);
