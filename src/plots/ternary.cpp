/*
 * Draws three-part compositions as points in an equilateral triangle of side 1, with optional
 * bubbles, a density map or a map interpolated from a fourth column. The plot routine adds the
 * frame, then the rows, whose positions it keeps by row number; the maps, hulls and group labels
 * are made from those positions or from the table itself. Computed maps and flags for messages
 * already given live in the caller's TernaryMaps, so a redraw with the same object reuses them.
 * Vectors and matrices are used from index 1.
 */
#include "plots/ternary.h"

#include "graphics/grdrawers.h"
#include "graphics/grmatrix.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/sorting.h"
#include "plots/bubbleplot.h"

#include <algorithm>
#include <cmath>

namespace {

const double sqrt3 = std::sqrt(3.0);
const TAlphaColor black = 0xFF000000u, grey = 0xFF808080u;

bool present(double v) { return v != MISSING_VALUE; }

// Column 1 lies at x = 0 and column N at x = 1. Rows run downwards: row 1 is at the apex height
// and row MM on the base. Both counts must be at least 2, or the divisor is zero.
double nodex(int i, int N) { return (i - 1) / static_cast<double>(N - 1); }
double nodey(int r, int MM) { return (MM - r) * (sqrt3 / 2) / (MM - 1); }

void frame(grcontextP grc, bool fine)
{
  auto line = [grc](double x1, double y1, double x2, double y2, TAlphaColor c) {
    graddline(grc, x1, y1, x2, y2, 1, c, TStrokeDash::Solid, -1);
  };
  auto label = [grc](double x, double y, const QString& t) { graddtext(grc, x, y, 2, black, t, true); };
  line(0, 0, 0.5, sqrt3 / 2, black);
  line(0.5, sqrt3 / 2, 1, 0, black);
  line(0, 0, 1, 0, black);
  if (fine) {
    for (int i = 1; i <= 9; ++i) {
      if (i % 2 == 0) {
        const QString t = QString::number(10 * i);
        // The base is numbered from right to left: i = 2 writes 20 near x = 0.8, where the second
        // part is 20%. The left edge carries the first part, rising with height, and the right
        // edge the third, rising downwards.
        label((10 - i) / 10.0 - 0.01, -0.005, t);
        label(0.05 * i - 0.075, 0.05 * sqrt3 * i + 0.02, t);
        label(0.05 * i + 0.51, 0.05 * sqrt3 * (10 - i) + 0.02, t);
      }
      // The three lines run parallel to the right edge, the base and the left edge. For i = 4 they
      // join (0.2, 0.346) to (0.4, 0), (0.2, 0.346) to (0.8, 0.346), and (0.4, 0) to (0.7, 0.520).
      line(0.05 * i, 0.05 * sqrt3 * i, i / 10.0, 0, grey);
      line(0.05 * i, 0.05 * sqrt3 * i, 1 - 0.05 * i, 0.05 * sqrt3 * i, grey);
      line(i / 10.0, 0, 0.05 * i + 0.5, 0.05 * sqrt3 * (10 - i), grey);
    }
  } else {
    const QString t = QStringLiteral("50");
    label(0.48, -0.005, t);
    label(0.15, sqrt3 / 4 + 0.02, t);
    label(0.76, sqrt3 / 4 + 0.02, t);
    line(0.25, sqrt3 / 4, 0.75, sqrt3 / 4, grey);
    line(0.25, sqrt3 / 4, 0.5, 0, grey);
    line(0.5, 0, 0.75, sqrt3 / 4, grey);
  }
}

// The spline of the fourth column, once per selection.
void makegrid(const Tmyarray& arr, TernaryMaps& maps, QStringList& messages)
{
  // Set before any work, so a failed attempt is not repeated at the next redraw; gridok tells
  // whether there is a map.
  maps.gridmade = true;
  TarrayD xs(1, 0.0), ys(1, 0.0), zs(1, 0.0);
  std::vector<int> merged(1, 0);
  double zmin = 0, zmax = 0;
  bool first = true;
  for (int r = 1; r <= arr.numrows; ++r) {
    const TarrayD& row = arr.arr[static_cast<std::size_t>(r)];
    if (!present(row[1]) || !present(row[2]) || !present(row[3]) || !present(row[4])) continue;
    const double s = row[1] + row[2] + row[3];
    if (s == 0) continue;
    double x, y;
    ternarycoords(row[1], row[2], row[3], x, y);
    const double z = row[4];
    zmin = first ? z : std::min(zmin, z);
    zmax = first ? z : std::max(zmax, z);
    first = false;
    // Rows at the same position are merged, because two equal points would give the spline two
    // equal equations. Rows 1, 1, 2 and 2, 2, 4 both land at x = 0.625; with fourth values 10 and
    // 20 they become one point of 15.
    std::size_t k = 1;
    while (k < xs.size() && !(xs[k] == x && ys[k] == y)) ++k;
    if (k < xs.size()) {
      zs[k] += z;
      ++merged[k];
    } else {
      xs.push_back(x);
      ys.push_back(y);
      zs.push_back(z);
      merged.push_back(1);
    }
  }
  const int n = static_cast<int>(xs.size()) - 1;
  for (int k = 1; k <= n; ++k) zs[static_cast<std::size_t>(k)] /= merged[static_cast<std::size_t>(k)];
  maps.M2 = n;
  maps.zmin = zmin;
  maps.zmax = zmax;
  if (n <= 2) {
    messages << QStringLiteral("Need at least 3 unique points for gridding");
    return;
  }
  maps.grid = newmatrix(ternarygridrows, ternarygridcolumns);
  if (!gridspline(maps.grid, xs, ys, zs, ternarygridrows, ternarygridcolumns, n)) {
    maps.grid.clear();
    messages << QStringLiteral("Singular spline system (points on one line): no gridded map");
    return;
  }
  // The spline can overshoot between points, so the map is held to the range of the data. Nodes
  // left at 0 outside the triangle are clamped too.
  for (int r = 1; r <= ternarygridrows; ++r)
    for (int i = 1; i <= ternarygridcolumns; ++i) maps.grid[r][i] = std::clamp(maps.grid[r][i], zmin, zmax);
  maps.gridok = true;
}

} // namespace

QString ternarycheck(const Tmyarray& arr)
{
  if (arr.numcolumns == 3 || arr.numcolumns == 4) return {};
  return QStringLiteral("3 or 4 columns required");
}

// The first part alone lands on the apex, the second at (0, 0) and the third at (1, 0). Parts 1,
// 1, 2 give (0.625, 0.217). Scaling a row does not move its point. The sum must not be zero, which
// both callers check beforehand.
void ternarycoords(double a, double b, double c, double& x, double& y)
{
  const double s = a + b + c;
  x = (a / 2 + c) / s;
  y = (sqrt3 / 2) * a / s;
}

// Fits a plane plus a weighted distance to each point, so that the surface passes through the
// data, then evaluates it at the grid nodes. A false return comes before grd is written.
bool gridspline(TarrayDD& grd, const TarrayD& arrx, const TarrayD& arry, const TarrayD& arrz, int MM, int N, int n)
{
  // The linear part makes the system singular when the points lie on one line; seen relative to
  // the spread of the points.
  double mx = 0, my = 0;
  for (int k = 1; k <= n; ++k) {
    mx += arrx[k];
    my += arry[k];
  }
  mx /= n;
  my /= n;
  double sxx = 0, syy = 0, sxy = 0;
  for (int k = 1; k <= n; ++k) {
    sxx += (arrx[k] - mx) * (arrx[k] - mx);
    syy += (arry[k] - my) * (arry[k] - my);
    sxy += (arrx[k] - mx) * (arry[k] - my);
  }
  // The left side is the determinant of the points' scatter. For (0, 0), (0.5, 0.5), (1, 1) all
  // three sums are 0.5 and it is zero, so the fit is refused. Written as a negation, the test
  // refuses NaN as well.
  if (!(sxx * syy - sxy * sxy > 1e-12 * (sxx + syy) * (sxx + syy))) return false;

  // There are n weights and three plane coefficients. The last three equations make the weights,
  // and their products with x and y, sum to zero; their right sides and the corner block are not
  // filled here, so newmatrix has to supply zeros.
  const int size = n + 3;
  TarrayDD a = newmatrix(size, size), b = newmatrix(size, 1);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      a[i][j] = std::sqrt((arrx[i] - arrx[j]) * (arrx[i] - arrx[j]) + (arry[i] - arry[j]) * (arry[i] - arry[j]));
    a[i][n + 1] = a[n + 1][i] = 1;
    a[i][n + 2] = a[n + 2][i] = arrx[i];
    a[i][n + 3] = a[n + 3][i] = arry[i];
    b[i][1] = arrz[i];
  }
  int err = 0;
  {
    // The failure is the caller's to report, in its own words.
    MessageCollector quiet;
    Gauss(a, size, b, 1, err);
  }
  if (err != 0) return false;
  for (int k = 1; k <= size; ++k)
    if (!std::isfinite(b[k][1])) return false;
  const double q0 = b[n + 1][1], qx = b[n + 2][1], qy = b[n + 3][1];
  for (int r = 1; r <= MM; ++r) {
    const double y = nodey(r, MM);
    for (int i = 1; i <= N; ++i) {
      const double x = nodex(i, N);
      // Nodes more than 0.03 above the slanted edges are skipped, which saves the sum over all
      // points. At x = 0.25 the limit is 0.433 + 0.03.
      if (y > (0.5 - std::fabs(x - 0.5)) * sqrt3 + 0.03) {
        grd[r][i] = 0;
        continue;
      }
      double v = q0 + qx * x + qy * y;
      for (int k = 1; k <= n; ++k)
        v += b[k][1] * std::sqrt((x - arrx[k]) * (x - arrx[k]) + (y - arry[k]) * (y - arry[k]));
      grd[r][i] = v;
    }
  }
  return true;
}

// Sums a Gaussian bump of width 0.08 around each point. The sum is not divided by n, so more
// points give higher values, and n = 0 gives a grid of zeros.
void tridensitygrid(TarrayDD& grd, const TarrayD& px, const TarrayD& py, int n, int MM, int N)
{
  const double sigma = 0.08, f = 1 / (2 * sigma * sigma), div = M_PI * sigma * sigma;
  for (int r = 1; r <= MM; ++r) {
    const double y = nodey(r, MM);
    for (int i = 1; i <= N; ++i) {
      const double x = nodex(i, N);
      double v = 0;
      for (int k = 1; k <= n; ++k) v += std::exp(-((x - px[k]) * (x - px[k]) + (y - py[k]) * (y - py[k])) * f);
      grd[r][i] = v / div;
    }
  }
}

// False means a row of three zeros was met. The frame and the rows handled before it are then
// already in the graph, and the final scale has not been set.
bool ternaryplot(grcontextP grc, const Tmyarray& arr, const TernaryOptions& o, TernaryMaps& maps,
                 QStringList& messages)
{
  grclear(grc);
  const bool four = arr.numcolumns == 4;
  grc->colorscale = o.density;
  if (four) grc->colorscale = o.gridded;
  grsetscale(grc);
  grc->ternarylabel1 = arr.colnames.value(0);
  grc->ternarylabel2 = arr.colnames.value(1);
  grc->ternarylabel3 = arr.colnames.value(2);
  frame(grc, o.finegrid);

  const int m = arr.numrows;
  const bool bubbles = four && !o.gridded;
  std::vector<int> order;
  double c = 0, d = 0;
  if (bubbles) {
    TarrayD key = newvector(m), rows = newvector(m);
    c = MISSING_VALUE;
    for (int r = 1; r <= m; ++r) {
      const double z = arr.arr[r][4];
      if (present(z)) c = std::min(c, z);
      // Sorting on the negated value brings large bubbles to the front of the order, so smaller
      // ones are drawn later and stay visible. Values 3, 9, 5 give the rows 2, 3, 1.
      key[r] = -z;
      rows[r] = r;
    }
    sortvector2(m, key, rows);
    for (int r = 1; r <= m; ++r) order.push_back(static_cast<int>(rows[r]));
    d = bubblesizefactor(o.size) / 1000;
    // With subtraction the smallest value becomes the zero of the bubble size. If the whole column
    // is missing there is no smallest value, and 0 is used.
    if (!o.subtract || c == MISSING_VALUE) c = 0;
  } else {
    for (int r = 1; r <= m; ++r) order.push_back(r);
  }

  // Indexed by row number whatever the drawing order, as the hulls and group labels need. Rows
  // that are passed over keep the missing mark.
  TarrayD px(static_cast<std::size_t>(m) + 1, MISSING_VALUE), py(static_cast<std::size_t>(m) + 1, MISSING_VALUE);
  for (const int f : order) {
    const TarrayD& row = arr.arr[static_cast<std::size_t>(f)];
    if (!present(row[1]) || !present(row[2]) || !present(row[3])) continue;
    if (row[1] == 0 && row[2] == 0 && row[3] == 0) {
      if (!maps.zerosreported) messages << QStringLiteral("A row contains all zeros");
      maps.zerosreported = true;
      return false;
    }
    // Values that cancel out have no proportions: the row is passed over like a missing one.
    if (row[1] + row[2] + row[3] == 0) continue;
    double x, y;
    ternarycoords(row[1], row[2], row[3], x, y);
    px[f] = x;
    py[f] = y;
    const TAlphaColor colour = static_cast<std::size_t>(f) < arr.rowcolors.size() ? arr.rowcolors[f] : black;
    if (bubbles) {
      // A missing fourth value drops the bubble, but the row keeps its position and its text.
      if (present(row[4])) graddbubble(grc, x, y, (row[4] - c) * d, colour, 0, false, 0);
    } else {
      graddsymbol(grc, x, y, 2, arr.rowsymbols.value(f - 1), colour);
    }
    graddtext(grc, x, y, 2, black, arr.rownames.value(f - 1), o.labels);
  }

  if (o.density) {
    if (!maps.densitymade) {
      maps.densitymade = true;
      TarrayD xs(1, 0.0), ys(1, 0.0);
      // Packs the placed rows together, since tridensitygrid takes points 1..n and does not test
      // for missing ones.
      for (int r = 1; r <= m; ++r)
        if (present(px[r])) {
          xs.push_back(px[r]);
          ys.push_back(py[r]);
        }
      maps.density = newmatrix(ternarygridrows, ternarygridcolumns);
      tridensitygrid(maps.density, xs, ys, highindex(xs), ternarygridrows, ternarygridcolumns);
      grmatrixrange(maps.density, maps.dmin, maps.dmax);
    }
    grc->colorscalemin = maps.dmin;
    grc->colorscalemax = maps.dmax;
    graddmatrix(grc, maps.density, 0, 0, 1, sqrt3 / 2, 0, grmatrixtriangle, true);
  } else if (four && o.gridded) {
    if (!maps.gridmade) {
      QStringList found;
      makegrid(arr, maps, found);
      // The messages go out once per TernaryMaps unless the caller clears gridreported, even if
      // the map is made anew.
      if (!maps.gridreported) messages << found;
      maps.gridreported = true;
    }
    if (maps.gridok) {
      graddmatrix(grc, maps.grid, 0, 0, 1, sqrt3 / 2, 0, grmatrixtriangle, true);
      grc->colorscalemin = maps.zmin;
      grc->colorscalemax = maps.zmax;
    } else {
      grc->colorscale = false; // no map, nothing for a scale to show
    }
  }
  if (o.hulls) grhulls(grc, px, py, arr.group1nums, arr.numgroups1, arr.rowcolors, false);
  if (o.grouplabels) grgrouplabels(grc, px, py, arr.group1nums, arr.group1names, false);
  // A unit square with the triangle in its middle: its base lies inside the plot area, not on its
  // edge (where the exports' clip would halve the line), and the labels under the base are drawn.
  const double below = (1 - sqrt3 / 2) / 2;
  // The height runs from about -0.067 to 0.933. With the apex at 0.866, that leaves 0.067 both
  // above and below the triangle.
  grc->xscalestart = 0;
  grc->xscaleend = 1;
  grc->yscalestart = -below;
  grc->yscaleend = 1 - below;
  grc->onescale = true;
  grsetscale(grc);
  return true;
}
