#pragma once
// Ranks of the lower triangle of a distance matrix, and the mean within- and between-group ranks
// of ANOSIM.

#include "numerics/types.h"

void rankmatrix(TarrayDD& d, int n);   // d[k][l], l < k, replaced by its ranks (ties share the mean)
void anosimR(const TarrayDD& r, const TarrayI& g, int n, int nw, int nb, double& rb, double& rw, double ranksum);
