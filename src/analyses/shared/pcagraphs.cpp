/*
 * Draws the score scatter plot, the loadings bars and the scree plot of a principal components
 * result into a graph context. Each function clears the context, adds its series from vectors
 * indexed from 1, and scales the axes last, when the data are in place. They read only their
 * arguments and touch no window, so the caller decides on which thread they run.
 */
#include "analyses/shared/pcagraphs.h"

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "workbench/selectionreaders.h"

namespace pca {

namespace {
// Alpha stands in the highest byte, then red, green and blue; all four colours are opaque.
constexpr TAlphaColor blue = 0xFF0000FFu, red = 0xFFFF0000u, black = 0xFF000000u, cyan = 0xFF00FFFFu;
}

void scatterplot(grcontextP grc, const Result& r, const Tmyarray& sel, const ScatterOptions& o)
{
  grclear(grc);
  grsetscale(grc);
  grc->xlabeltext = QStringLiteral("Component %1").arg(o.a);
  grc->ylabeltext = QStringLiteral("Component %1").arg(o.b);
  // The arrows use the same eigenvalue option as the scores, so both follow one scaling.
  const double fa = scalefactor(r, o.a, o.eigscale), fb = scalefactor(r, o.b, o.eigscale);
  TarrayD x = newvector(r.M), y = newvector(r.M);
  for (int i = 1; i <= r.M; ++i) {
    x[i] = score(r, i, o.a, o.eigscale);
    y[i] = score(r, i, o.b, o.eigscale);
  }
  // Must be taken before the scatterpoints call, which moves y away.
  const double extent = ordination::scatterextent(y, r.M);
  // Passed on as a function so that scatterpoints chooses when the arrows are drawn among its
  // layers.
  const auto arrows = [&] {
    if (!o.biplot || r.M < 1) return;
    TarrayD dx = newvector(r.N), dy = newvector(r.N);
    for (int j = 1; j <= r.N; ++j) {
      dx[j] = fa * r.V[j][o.a];
      dy[j] = fb * r.V[j][o.b];
    }
    ordination::scatterarrows(grc, extent, dx, dy, r.N, sel.colnames, blue);
  };
  ordination::scatterpoints(grc, std::move(x), std::move(y), r.M, sel, o,
                            ordination::OverlayOrder::HullsEllipsesTreeLabels, arrows);
  grautoscale(grc, true, true);
}

void loadingsplot(grcontextP grc, const Result& r, const Tmyarray& sel, int c, bool correlations)
{
  grclear(grc);
  grsetscale(grc);
  TarrayD h = newvector(r.N);
  for (int j = 1; j <= r.N; ++j) h[j] = loading(r, j, c, correlations);
  grc->xlabels = true;
  // The name list starts at 0 while the bars start at 1: name 0 belongs to bar 1.
  grc->xlabelstringlist = sel.colnames.mid(0, r.N);
  grc->M = r.N;
  // One colour more than there are bars, because index 0 is unused.
  grbarseries(grc, h, 1, 1, 1, TarrayCol(static_cast<std::size_t>(r.N) + 1, cyan), false);
  // The limits belong to the coefficients, so they are left out when the bars show correlations.
  if (r.bootn > 0 && r.bootlimits && !correlations)
    for (int j = 1; j <= r.N; ++j)
      graddvertbar(grc, r.bootloadlo[j][c], r.bootloadhi[j][c], j, 1, black, TStrokeDash::Solid);
  grautoscale(grc, true, true);
  // Replaces the automatic x range, so it must follow grautoscale. Five variables give 0 to 6,
  // which leaves room for the outer bars.
  grc->xscalestart = 0;
  grc->xscaleend = r.N + 1;
  grsetscale(grc);
  grc->ylabeltext = correlations ? QStringLiteral("Correlation") : QStringLiteral("Loading");
}

void screeplot(grcontextP grc, const Result& r, bool brokenstickline)
{
  grclear(grc);
  grsetscale(grc);
  const int n = r.numcomp;
  TarrayD p = newvector(n), x = newvector(n);
  for (int k = 1; k <= n; ++k) {
    x[k] = k;
    p[k] = share(r, k);
  }
  grlineseries(grc, p, 1, blue, TStrokeDash::Solid, false);
  grdotpairs(grc, x, p, blue, false);
  if (r.bootn > 0 && r.bootlimits)
    for (int k = 1; k <= n; ++k) graddvertbar(grc, r.booteiglo[k], r.booteighi[k], k, 1, black, TStrokeDash::Solid);
  if (brokenstickline) grlineseries(grc, brokenstick(n), 1, red, TStrokeDash::DashDot, false);
  grautoscale(grc, true, true);
  grc->xscalestart = 0;
  grc->xscaleend = n + 1;
  // Applies to short plots only: 5 components set mintick to 7, while 19 leave it as it was.
  if (n <= 18) grc->mintick = n + 2;
  grsetscale(grc);
}

} // namespace pca
