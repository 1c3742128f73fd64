#pragma once
// Robust locally weighted regression (Cleveland's LOWESS) of y on ascending x, its residual
// bootstrap band, and what the smoothing window shows: the graph and the grid.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace loess {

// Asked with the fraction done (0 to 1) at least every few hundred points; false stops the
// computation. An empty function never stops.
using Keepgoing = std::function<bool(double fraction)>;

// One local fit at xs over nleft..nright (1-based, x ascending); ties right of nright join in.
// ok is false when every weight is 0 (ys is then left alone).
void lowest(const TarrayD& x, const TarrayD& y, int n, double xs, double& ys, int nleft, int nright, TarrayD& w,
            bool userw, const TarrayD& rw, bool& ok);
// The smoother with nsteps robustness iterations; ys, rw and res hold at least n + 1 entries.
// False when keepgoing answered false (ys and res are then incomplete).
bool lowess(const TarrayD& x, const TarrayD& y, int n, double f, int nsteps, double delta, TarrayD& ys, TarrayD& rw,
            TarrayD& res, const Keepgoing& keepgoing = {});
// The neighbour count of a local fit: trunc(f n) within 2..n, also for f beyond any integer.
int neighbours(double f, int n);

// The complete pairs of a two-column selection sorted by ascending x, each with its data row.
struct Pairs {
  TarrayD xorg, yorg;   // both columns in row order [1..N], missing values kept
  TarrayD x, y, orgpos; // the complete pairs [1..nomiss], ascending x, data row as a real number
  int N = 0, nomiss = 0;
};
// False after one error dialog: not two columns, or no complete pair.
bool readpairs(const Tmyarray& arr, Pairs& p);

struct Smooth {
  TarrayD ys, res, bootlo, boothi; // [1..nomiss]
  bool boot = false;
  bool stopped = false; // keepgoing answered false: nothing of it is a result
};
Smooth smooth(const Pairs& p, double f, const Keepgoing& keepgoing = {});
// The 95 % band from 999 replicates: resampled centred residuals added to the smooth, each
// replicate smoothed again, basic bootstrap limits 2 ys - q. False, with no band, when keepgoing
// answered false; it is asked on the calling thread only.
bool bootstrap(const Pairs& p, double f, Smooth& s, const Keepgoing& keepgoing = {});

void fillgrid(CellGrid& g, const Tmyarray& arr, const Pairs& p, const Smooth& s);
void plot(grcontextP grc, const Tmyarray& arr, const Pairs& p, const Smooth& s, bool points, bool labels, bool flip);

} // namespace loess
