#pragma once
// The three graphs of the principal components window: the score scatter plot with its biplot
// and group overlays, the loadings bar plot and the scree plot with the broken stick. Each builder
// clears the graph's objects (its settings stay) and adds them again; the window draws.

#include "analyses/shared/pca.h"
#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"

struct Tmyarray;

namespace pca {

struct ScatterOptions : ordination::ScatterOverlays {
  int a = 1, b = 2; // components on the x and y axes
  bool biplot = false, eigscale = false;
};

void scatterplot(grcontextP grc, const Result& r, const Tmyarray& sel, const ScatterOptions& o);
// Component c's loadings as bars, with the bootstrap limits of the coefficients.
void loadingsplot(grcontextP grc, const Result& r, const Tmyarray& sel, int c, bool correlations);
void screeplot(grcontextP grc, const Result& r, bool brokenstickline);

} // namespace pca
