#pragma once
// Ranks of the lower triangle of a distance matrix, and the mean within- and between-group ranks
// of ANOSIM.

#include <functional>

#include "numerics/types.h"

// d[k][l], l < k, replaced by its ranks (ties share the mean). `keepgoing`, asked now and then
// while millions of distances are sorted, stops the ranking when it answers false (false, with d
// partly ranked).
bool rankmatrix(TarrayDD& d, int n, const std::function<bool()>& keepgoing = {});
void anosimR(const TarrayDD& r, const TarrayI& g, int n, int nw, int nb, double& rb, double& rw, double ranksum);
