#pragma once
// Axes of a graph: axis lines, ticks and their labels, category labels, axis titles, the corner
// labels of a ternary plot and the colour-scale bar.

#include "graphics/grcanvas.h"
#include "graphics/grcontext.h"

void graxes(grcontextP grc, GrCanvas& canvas);
