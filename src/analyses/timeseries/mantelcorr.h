#pragma once
// The Mantel correlogram of a multivariate series: the mean similarity of samples a given number
// of rows apart, its cosine spectrum, and the scalogram of the similarities by the midpoint and
// separation of each pair, smoothed along the series.

#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace mantelcorr {

// r[k + 1]: the mean similarity at lag k = 0..M div 2, from cmat[1..M][1..M]. keepgoing gets the
// share done after every row; when it answers false the result is empty.
TarrayD correlogram(const TarrayDD& cmat, int M, const std::function<bool(double)>& keepgoing = {});
// specy[f + 1] for f = 0..L - 2, L = M div 2 + 1. keepgoing as for the correlogram, asked every
// 64 frequencies.
TarrayD computespec(const TarrayD& r, const std::function<bool(double)>& keepgoing = {});
// w2[separation][position] (missing where no pair lies), with the colour-scale limits. The
// separations are smoothed on threads; `keepgoing` gets the share done now and then, and when it
// answers false the result is empty.
TarrayDD computearch(const TarrayDD& cmat, int M, double& minsim, double& maxsim,
                     const std::function<bool(double)>& keepgoing = {});

void filltable(CellGrid& grid, const TarrayD& r);
void specfilltable(CellGrid& grid, const TarrayD& specy);
void redrawcorr(grcontextP grc, const TarrayD& r, int style);
void redrawspec(grcontextP grc, const TarrayD& specy);
// false when `going` said to stop while the matrix was copied.
bool redrawarch(grcontextP grc, const TarrayDD& w2, int M, double minsim, double maxsim,
                const std::function<bool()>& going = {});

} // namespace mantelcorr
