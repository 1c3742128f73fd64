#pragma once
// Sample rarefaction by Mao's tau: the expected number of taxa found in h of the H samples, with
// its standard deviation, from presences alone.

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace samprarefact {

// C(H - h, j) / C(H, j): the probability that h given samples miss a taxon found in exactly j.
double alphajh(int H, int j, int h);

struct Curve {
  int H = 0;
  TarrayD tau, sigma; // 1..H
};

// Presence is a cell above 0; zero, negative and missing cells are absences.
Curve compute(const TarrayDD& data, int taxa, int samples);

void fillgrid(CellGrid& grid, const Curve& c, int gridmode); // 0 one sigma, 1 two sigma, 2 none
void columnsplot(grcontextP grc, const Curve& c, bool band);

} // namespace samprarefact
