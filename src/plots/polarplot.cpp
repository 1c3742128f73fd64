/*
 * Turns pairs of angle and radius columns into drawing objects in a graph context. polarcheck must
 * have accepted the columns first, since polarplot takes them two by two without testing.
 * polarplot converts each pair to x and y, adds the wanted shapes and gathers the largest absolute
 * radius on the way. Only then can the grid and the viewport be made, because both are scaled by
 * that radius.
 */
#include "plots/polarplot.h"

#include "analyses/shared/pairspans.h"

#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"

#include <cmath>

namespace {

const TAlphaColor black = 0xFF000000u, lightgrey = 0xFFD3D3D3u, blue = 0xFF0000FFu;

const char* const pairmarkers[16] = {"Dot",        "Plus",  "Square", "X",           "Triangle",     "O",
                                     "Diamond",    "Dash",  "Bar",    "Fill square", "Star",         "Oval",
                                     "Fill triang", "Inv. triang", "Fill inv. tri", "Fill diamond"};

QString radiustext(double r) { return QString::fromStdString(formatresult(r, 4)); }

void circle(grcontextP grc, double r)
{
  graddellipse(grc, 0, 0, r, r, 0, 0, lightgrey, TStrokeDash::Solid, 0, true, false);
}

void grid(grcontextP grc, double rmax, const PolarOptions& o)
{
  if (o.grid == PolarGrid::Coarse) {
    const double half = rmax / 2;
    circle(grc, rmax);
    circle(grc, half);
    graddline(grc, -rmax, 0, rmax, 0, 0, lightgrey, TStrokeDash::Solid, -1);
    graddline(grc, 0, -rmax, 0, rmax, 0, lightgrey, TStrokeDash::Solid, -1);
    // Both label sets run counter-clockwise from the right, in the order of px and py. Only the
    // texts differ: with the geographical convention the right is 90 and the top 0.
    const char* normal[4] = {"0", "90", "180", "270"};
    const char* geo[4] = {"90", "0", "270", "180"};
    const double px[4] = {1.1 * rmax, 0, -1.1 * rmax, 0}, py[4] = {0, 1.1 * rmax, 0, -1.1 * rmax};
    for (int k = 0; k < 4; ++k)
      graddtextcenter(grc, px[k], py[k], 2, black, QString::fromLatin1(o.geographic ? geo[k] : normal[k]), true);
    if (o.radiusvalues) {
      graddtext(grc, 0, half, 2, black, radiustext(half), true);
      graddtext(grc, 0, rmax, 2, black, radiustext(rmax), true);
    }
  } else if (o.grid == PolarGrid::Fine) {
    // Twelve spokes 30 degrees apart look the same in either convention, so the line uses the
    // plain angle and only the label's place is converted. Geographical 30 is written at 90 - 30 =
    // 60 degrees, right of the top.
    for (int s = 0; s <= 11; ++s) {
      const double a = s * 30 * M_PI / 180;
      graddline(grc, 0, 0, rmax * std::cos(a), rmax * std::sin(a), 0, lightgrey, TStrokeDash::Solid, -1);
      const double b = (o.geographic ? 90 - 30 * s : 30 * s) * M_PI / 180;
      graddtextcenter(grc, 1.1 * rmax * std::cos(b), 1.1 * rmax * std::sin(b), 2, black, QString::number(30 * s), true);
    }
    for (int j = 1; j <= 4; ++j) {
      const double r = j * rmax / 4;
      circle(grc, r);
      if (o.radiusvalues) graddtext(grc, 0, r, 2, black, radiustext(r), true);
    }
  }
}

} // namespace

QString polarcheck(const Tcolumns& columns)
{
  const int n = static_cast<int>(columns.columnlist.size());
  if (n == 0) return QStringLiteral("No data selected");
  if (n % 2 != 0) return QStringLiteral("Even number of columns required");
  // Columns 0 and 1 form the first pair, 2 and 3 the next. Both columns of a pair must agree in
  // nall, and the first pair that does not gives the message.
  for (int k = 0; k + 1 < n; k += 2) {
    const Tcolumn &a = *columns.columnlist[static_cast<std::size_t>(k)], &b = *columns.columnlist[static_cast<std::size_t>(k) + 1];
    if (a.nall != b.nall) return unequalspans(a, b);
  }
  return {};
}

// With the geographical convention, angle 90 and radius 2 give t = 0 and so the point (2, 0), to
// the right; without it they give (0, 2), at the top. A negative radius lands on the opposite side
// of the centre.
void polarposition(double angle, double radius, bool geographic, double& x, double& y)
{
  double t = angle * M_PI / 180;
  if (geographic) t = M_PI / 2 - t;
  x = radius * std::cos(t);
  y = radius * std::sin(t);
}

void polarplot(grcontextP grc, const Tcolumns& columns, const PolarOptions& o)
{
  grclear(grc);
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grsetscale(grc);
  const int pairs = static_cast<int>(columns.columnlist.size()) / 2;
  // Grouping needs more than one pair. Ungrouped, symbols and colours come from the sheet rows and
  // the first pair names the axes; grouped, each pair has one colour and a legend entry.
  const bool grouped = o.bycolumns && pairs > 1;
  if (!grouped) {
    grc->xlabeltext = pairs > 0 ? columns.columnlist[0]->name : QString();
    grc->ylabeltext = pairs > 0 ? columns.columnlist[1]->name : QString();
  }
  grc->legend = grouped;
  grc->legendstringlist.clear();
  // Colours are indexed by pair from 1, so the list has one entry more than there are pairs and
  // entry 0 stays unused.
  grc->legendcolors.assign(static_cast<std::size_t>(pairs) + 1, 0);
  double rmax = 0;
  for (int k = 1; k <= pairs; ++k) {
    const Tcolumn& a = *columns.columnlist[static_cast<std::size_t>(2 * k - 2)];
    const Tcolumn& r = *columns.columnlist[static_cast<std::size_t>(2 * k - 1)];
    // Angle and radius on the record's rows: the two of one sheet row pair up, with that row's
    // attributes.
    const TarrayD angles = onrecordrows(columns, a), radii = onrecordrows(columns, r);
    const int n = highindex(angles);
    const TAlphaColor ck = palette[(k - 1) % grpalettesize];
    grc->legendstringlist << a.name;
    grc->legendcolors[static_cast<std::size_t>(k)] = ck;
    TarrayD X = newvector(n), Y = newvector(n);
    TarrayCol paircolours(static_cast<std::size_t>(n) + 1, ck);
    TarrayI ones(static_cast<std::size_t>(n) + 1, 1);
    QStringList pairnames;
    for (int i = 1; i <= n; ++i) {
      const double angle = angles[static_cast<std::size_t>(i)], radius = radii[static_cast<std::size_t>(i)];
      // Points keep their row index even when a value is missing, because the row names, symbols,
      // colours and groups used below are matched by that index. Such a row is marked missing in X
      // and Y rather than left out.
      if (angle == MISSING_VALUE || radius == MISSING_VALUE) {
        X[static_cast<std::size_t>(i)] = Y[static_cast<std::size_t>(i)] = MISSING_VALUE;
        continue;
      }
      // The absolute value counts, since a radius of -5 is drawn as far from the centre as one of
      // 5.
      rmax = std::max(rmax, std::fabs(radius));
      polarposition(angle, radius, o.geographic, X[static_cast<std::size_t>(i)], Y[static_cast<std::size_t>(i)]);
    }
    // Filled whenever there are several pairs, which covers the grouped case, the only one that
    // reads it. From the 17th pair on the markers repeat.
    if (pairs > 1)
      for (int i = 1; i <= n; ++i) pairnames << QString::fromLatin1(pairmarkers[(k - 1) % 16]);
    if (o.line) graddpolyline(grc, X, Y, 1, ck, TStrokeDash::Solid, false);
    if (o.spokes)
      for (int i = 1; i <= n; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        if (X[s] == MISSING_VALUE) continue;
        const TAlphaColor c = grouped ? ck : (s < columns.rowcolors.size() ? columns.rowcolors[s] : black);
        graddline(grc, 0, 0, X[s], Y[s], 1, c, TStrokeDash::Solid, 2);
      }
    if (o.points) {
      if (grouped) grplotsymbols(grc, X, Y, 1, pairnames, paircolours, false);
      else grplotsymbols(grc, X, Y, 1, columns.rowsymbols, columns.rowcolors, false);
    }
    graddlabels(grc, X, Y, blue, columns.rownames, o.labels, false);
    if (o.hulls) {
      if (grouped) grhulls(grc, X, Y, ones, 1, paircolours, false);
      else grhulls(grc, X, Y, columns.group1nums, columns.numgroups1, columns.rowcolors, false);
    }
  }
  // True without points or with all of them at the centre. A grid of radius 0 would collapse into
  // one spot, and the viewport would have no extent.
  const bool empty = !(rmax > 0);
  if (!empty) grid(grc, rmax, o);
  // The angle labels stand at 1.1 times rmax, so the viewport reaches a little beyond them.
  const double extent = 1.25 * (empty ? 1 : rmax);
  grc->xscalestart = grc->yscalestart = -extent;
  grc->xscaleend = grc->yscaleend = extent;
  // The scale was set at the start with the old limits, so it is set again now that the final ones
  // are known.
  grsetscale(grc);
}
