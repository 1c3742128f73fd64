#pragma once
// The graph engine: one include for windows that build and draw graphs.

#include "graphics/graxes.h"
#include "graphics/grbasics.h"
#include "graphics/grboxplot.h"
#include "graphics/grcanvas.h"
#include "graphics/grcontext.h"
#include "graphics/grcontour.h"
#include "graphics/grdraw.h"
#include "graphics/grdrawers.h"
#include "graphics/grexport.h"
#include "graphics/grhistogram.h"
#include "graphics/grmatrix.h"
#include "graphics/grquantiles.h"
#include "graphics/grsave.h"
#include "graphics/grseries.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"
