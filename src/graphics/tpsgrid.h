#pragma once
// The thin-plate-spline deformation grid of the landmark windows: one outlined quadrilateral per
// cell of a regular grid over the reference rectangle, mapped through the spline that carries
// the reference landmarks onto the target landmarks, optionally filled by the colour scheme
// according to the local area factor.

#include "graphics/grcontext.h"
#include "numerics/types.h"

// Adds (gridlines − 1)² Polygon objects to grc (i outer, j inner) and sets the colour scale:
// on with the range of the area factors when jacobian is set, off (limits kept) otherwise.
// Returns false and adds nothing when the landmarks give a singular system (the solver has shown
// its message) or gridlines < 2.
bool grtpsgrid(grcontextP grc, const TarrayD& refx, const TarrayD& refy, const TarrayD& targx,
               const TarrayD& targy, int n, bool jacobian, const double& xstart, const double& ystart,
               const double& xend, const double& yend, int gridlines);
