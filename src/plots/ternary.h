#pragma once
// The ternary plot: rows of three columns as points in the triangle by their proportions, a fourth
// column as bubbles or as a colour map interpolated by a spline, a density map of the points,
// group hulls and group names.

#include <QString>
#include <QStringList>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

struct TernaryOptions {
  bool finegrid = false, labels = false, grouplabels = false, hulls = false, density = false;
  bool gridded = false;  // the fourth column as a gridded map rather than bubbles
  double size = 0;       // the bubble size slider, 0..100
  bool subtract = false; // bubble sizes from the smallest fourth value
};

// The maps of one selection, made when first drawn and kept until the selection changes, and the
// messages already shown for it.
struct TernaryMaps {
  bool gridmade = false, gridok = false;
  int M2 = 0;
  TarrayDD grid;
  double zmin = 0, zmax = 0;
  bool densitymade = false;
  TarrayDD density;
  double dmin = 0, dmax = 0;
  bool zerosreported = false, gridreported = false;
};

// Grid of the maps: 69 rows (top to base of the triangle) by 80 columns.
inline constexpr int ternarygridrows = 69, ternarygridcolumns = 80;

// "3 or 4 columns required", or an empty string.
QString ternarycheck(const Tmyarray& arr);

// The position of the composition (a, b, c): a at the top, b bottom left, c bottom right.
void ternarycoords(double a, double b, double c, double& x, double& y);

// The spline with the radial function r and a linear part through the n points (arrx, arry) with
// values arrz (from index 1), evaluated on grd[1..MM][1..N] over the triangle (0 on nodes more
// than 0.03 above its upper sides). False, with grd untouched, when the system is singular (points
// on one line, or as Gauss finds it; no message).
bool gridspline(TarrayDD& grd, const TarrayD& arrx, const TarrayD& arry, const TarrayD& arrz, int MM, int N, int n);
// The Gaussian kernel density (sigma 0.08) of the points on grd[1..MM][1..N].
void tridensitygrid(TarrayDD& grd, const TarrayD& px, const TarrayD& py, int n, int MM, int N);

// Builds the plot into the context (cleared first; its settings stay) with a fixed viewport, the
// unit square about the triangle (x 0..1, the triangle's height centred in y), drawn to one scale
// across and up. Messages not yet shown for this selection are appended
// to `messages`. Returns false when a row of three zeros stops the drawing.
bool ternaryplot(grcontextP grc, const Tmyarray& arr, const TernaryOptions& o, TernaryMaps& maps,
                 QStringList& messages);
