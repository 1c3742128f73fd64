/*
 * Builds the series graph, the XY graph and the XY graph with error bars in a graphics context.
 * Each drawing function clears the context, sets the flip and scale, adds its objects and scales
 * the axes last, when the objects are known. The check functions return an empty string for usable
 * columns, and the XY drawing relies on the pairs or groups of four they ensure. Data vectors
 * count from 1 with element 0 unused, while the lists of columns and names count from 0. Missing
 * values stay in place as gaps, so that index and row keep matching.
 */
#include "plots/graphplot.h"

#include "analyses/shared/pairspans.h"

#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"

#include <cmath>

namespace {

bool present(double v) { return v != MISSING_VALUE; }

// Series numbers start at 1 and the palette repeats: number grpalettesize + 1 gets the first
// colour again.
TAlphaColor palettecolor(int i)
{
  TAlphaColor p[grpalettesize];
  grpalette(p);
  return p[(i - 1) % grpalettesize];
}

// The values present in v[1..].
int presentcount(const TarrayD& v)
{
  int n = 0;
  for (std::size_t k = 1; k < v.size(); ++k) n += present(v[k]);
  return n;
}

// The title of an axis that shows the logarithms of the values, not the values.
QString logtitle(const QString& name) { return name.isEmpty() ? QStringLiteral("log10") : QStringLiteral("log10(%1)").arg(name); }
// The value axis of the Graph window (x when flipped) says it shows logarithms.
void titlelogaxis(grcontextP grc, bool flip, const QString& name)
{
  (flip ? grc->xlabeltext : grc->ylabeltext) = logtitle(name);
}

// The order matters when both are on. For 1, 10 and 100 the middle value becomes the mean of 0, 1
// and 2, which is 1; averaging first would give log10(37), about 1.57.
void transform(TarrayD& v, bool logy, bool average)
{
  if (logy) plotlogvalues(v);
  if (average) plotthreepointaverage(v);
}

} // namespace

// Works in place. Zero and negative values have no logarithm and are set to 0, the same height as
// a value of 1; missing values stay missing.
void plotlogvalues(TarrayD& v)
{
  for (std::size_t k = 1; k < v.size(); ++k)
    if (present(v[k])) v[k] = v[k] <= 0 ? 0 : std::log10(v[k]);
}

// Averages from the copy u, so a neighbour already smoothed never enters the next mean. At the
// ends the value itself stands in for the absent neighbour: 3, 6, 9 becomes 4, 6, 8. A missing
// neighbour is replaced the same way, and a missing value is not filled in.
void plotthreepointaverage(TarrayD& v)
{
  const TarrayD u = v;
  // The size is unsigned, so subtracting 1 from an empty vector would wrap round to a huge count.
  const std::size_t count = u.size() > 0 ? u.size() - 1 : 0;
  for (std::size_t k = 1; k <= count; ++k) {
    if (!present(u[k])) continue;
    double left = k == 1 ? u[1] : u[k - 1];
    double right = k == count ? u[count] : u[k + 1];
    if (!present(left)) left = u[k];
    if (!present(right)) right = u[k];
    v[k] = (left + u[k] + right) / 3;
  }
}

// Has two separate branches: column series come from columns and return early, row series come
// from arr. If rows are wanted but arr is null, the graph stays cleared.
void graphplot(grcontextP grc, const Tcolumns& columns, const Tmyarray* arr, const GraphPlotOptions& o)
{
  grclear(grc);
  grc->flipaxes = o.flip;
  grsetscale(grc);
  if (!o.rows) {
    const int n = columns.numcolumns;
    grc->xlabels = o.rowlabels;
    if (o.rowlabels) {
      grc->M = columns.numrows;
      grc->xlabelstringlist = columns.rownames.mid(0, columns.numrows);
    }
    grc->legend = n != 1;
    // Colours are stored from index 1 while the legend names are appended from 0, hence the extra
    // element.
    grc->legendcolors.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
      const Tcolumn& col = *columns.columnlist[static_cast<std::size_t>(i - 1)];
      if (n == 1) grc->title = col.name;
      grc->legendstringlist << col.name;
      const TAlphaColor c = palettecolor(i);
      grc->legendcolors[static_cast<std::size_t>(i)] = c;
      // On the record's rows, so that a column starting lower in the sheet stands under its own
      // row labels and beside the other columns' values (a text column has none: all missing).
      TarrayD v = onrecordrows(columns, col);
      transform(v, o.logy, o.average);
      // Added before the line, symbols or bars, so that these lie on top of the filled area.
      if (o.silhouette && o.type <= 3) graddfilledseries(grc, v, 0, c, o.flip);
      TarrayCol barcolors(v.size(), c);
      // A single column may show the colours of its rows. With several columns each bar keeps its
      // series colour, as the legend needs it to tell them apart.
      if (n == 1)
        for (int k = 1; k <= highindex(v); ++k)
          barcolors[static_cast<std::size_t>(k)] =
              k < static_cast<int>(columns.rowcolors.size()) ? columns.rowcolors[static_cast<std::size_t>(k)] : c;
      switch (o.type) {
      case 0:
        grlineseries(grc, v, 1, c, TStrokeDash::Solid, o.flip);
        // A line through one value has no segment: the value is drawn as its point.
        if (presentcount(v) == 1) grsymbolseries(grc, v, columns.rowsymbols, 1, c, o.flip);
        break;
      case 1: grsymbolseries(grc, v, columns.rowsymbols, 1, c, o.flip); break;
      case 2:
        grlineseries(grc, v, 1, c, TStrokeDash::Solid, o.flip);
        grsymbolseries(grc, v, columns.rowsymbols, 1, c, o.flip);
        break;
      case 3: grbarseries(grc, v, 1, i, n, barcolors, o.flip); break;
      case 4: grstepseries(grc, v, 1, c, o.flip); break;
      case 5: grstemseries(grc, v, 1, c, o.flip); break;
      default: break;
      }
    }
    // Only a single series can lend its name to the axis; several share the plain log10 title.
    if (o.logy) titlelogaxis(grc, o.flip, n == 1 ? columns.columnlist[0]->name : QString());
    grautoscale(grc, o.flip, !o.flip);
    if (o.type == 3) grpositionscale(grc, columns.numrows, o.flip);
    return;
  }
  if (!arr) return;
  const int m = arr->numrows, nc = arr->numcolumns;
  grc->xlabels = o.rowlabels;
  if (o.rowlabels) {
    grc->M = nc;
    grc->xlabelstringlist = arr->colnames.mid(0, nc);
  }
  for (int i = 1; i <= m; ++i) {
    // A lone row gives its name to the graph; in this branch no legend is filled.
    if (m == 1) grc->title = i - 1 < arr->rownames.size() ? arr->rownames[i - 1] : QString();
    TarrayD v = newvector(nc);
    for (int l = 1; l <= nc; ++l) v[static_cast<std::size_t>(l)] = arr->arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
    transform(v, o.logy, o.average);
    const TAlphaColor r = i < static_cast<int>(arr->rowcolors.size()) ? arr->rowcolors[static_cast<std::size_t>(i)] : 0xFF000000u;
    const QString symbol = i - 1 < arr->rowsymbols.size() ? arr->rowsymbols[i - 1] : QString();
    // Unlike column series, each row has one symbol and one colour for all its points, so the
    // symbols are added one by one below.
    if (o.type == 0 || o.type == 2) grlineseries(grc, v, 1, r, TStrokeDash::Solid, o.flip);
    // A line through one value has no segment: the value is drawn as its point.
    if (o.type == 1 || o.type == 2 || (o.type == 0 && presentcount(v) == 1))
      for (int l = 1; l <= nc; ++l) {
        const double val = v[static_cast<std::size_t>(l)];
        if (!present(val)) continue;
        // graddsymbol has no flip argument, so the position and the value change places here.
        if (o.flip) graddsymbol(grc, val, l, 2, symbol, r);
        else graddsymbol(grc, l, val, 2, symbol, r);
      }
    if (o.type == 3) grbarseries(grc, v, 1, i, m, TarrayCol(static_cast<std::size_t>(nc) + 1, r), o.flip);
    if (o.type == 4) grstepseries(grc, v, 1, r, o.flip);
    if (o.type == 5) grstemseries(grc, v, 1, r, o.flip);
  }
  if (o.logy) titlelogaxis(grc, o.flip, QString());
  grautoscale(grc, o.flip, !o.flip);
  if (o.type == 3) grpositionscale(grc, nc, o.flip);
}

// Neighbouring columns form the pairs: of four columns, 0 and 1 make the first and 2 and 3 the
// second. Only the two within a pair need equal length, and the first mismatch is the one
// reported.
QString xyplotcheck(const Tcolumns& columns)
{
  if (columns.numcolumns == 0) return QStringLiteral("No data selected");
  if (columns.numcolumns % 2 != 0) return QStringLiteral("Even number of columns required");
  for (int i = 1; i <= columns.numcolumns / 2; ++i) {
    const Tcolumn &x = *columns.columnlist[static_cast<std::size_t>(2 * i - 2)], &y = *columns.columnlist[static_cast<std::size_t>(2 * i - 1)];
    if (x.nall != y.nall) return unequalspans(x, y);
  }
  return QString();
}

namespace {

// Adds three fixed red reference curves with the labels I, II and III; nothing here depends on the
// data. The labels swap their coordinates themselves because graddtext takes no flip flag, whereas
// the polylines do.
void vankrevelen(grcontextP grc, bool flip)
{
  const TAlphaColor red = 0xFFFF0000u;
  auto label = [&](double x, double y, const char* text) {
    if (flip) std::swap(x, y);
    graddtext(grc, x, y, 1, red, QLatin1String(text), true);
  };
  TarrayD x = newvector(50), y = newvector(50);
  for (int j = 1; j <= 50; ++j) {
    x[static_cast<std::size_t>(j)] = 140.0 * j / 50 + 20;
    // An arch that peaks at 75 for j = 25 and falls to 0 at j = 50, while x runs from 22.8 to 160.
    y[static_cast<std::size_t>(j)] = 75 * (1 - std::pow((j - 25) / 25.0, 2));
  }
  label(x[30] + 50, y[30], "III");
  graddpolyline(grc, x, y, 1, red, TStrokeDash::Solid, flip);
  x = newvector(40);
  y = newvector(40);
  for (int j = 1; j <= 40; ++j) {
    // t runs from 68 to 536, which takes y from 18.4 to 626.8. The fifth power keeps x nearly
    // constant around t = 250 and bends the curve outwards at both ends.
    const double t = 600.0 * (j + 3) / 50 + 20;
    x[static_cast<std::size_t>(j)] = std::pow((t - 250) * 5 / 350, 5) / 24 + 10;
    y[static_cast<std::size_t>(j)] = 1.3 * t - 70;
  }
  label(x[40] + 5, y[40], "II");
  graddpolyline(grc, x, y, 1, red, TStrokeDash::Solid, flip);
  for (int k = 1; k <= 40; ++k) {
    // Here y comes first because x is computed from it; y runs from 45 to 922.5.
    y[static_cast<std::size_t>(k)] = 900.0 * (k + 1) / 40;
    x[static_cast<std::size_t>(k)] = std::pow((y[static_cast<std::size_t>(k)] - 450) * 5 / 600, 5) / 40 + 8;
  }
  graddpolyline(grc, x, y, 1, red, TStrokeDash::Solid, flip);
  label(x[40] + 5, y[40], "I");
}

// Per-pair markers of "Group by columns", in the order of the engine's marker names.
QString pairmarker(int i) { return grsymbolname((i - 1) % 16); }

} // namespace

void graphxyplot(grcontextP grc, const Tcolumns& columns, const XYPlotOptions& o)
{
  grclear(grc);
  grc->flipaxes = o.flip;
  grsetscale(grc);
  const int N2 = columns.numcolumns / 2;
  // Grouping by columns needs at least two pairs. It gives each pair its own colour, marker and
  // single group; otherwise symbols, colours and groups come from the sheet rows.
  const bool groupmode = N2 != 1 && o.bycolumns;
  grc->legend = groupmode;
  if (!groupmode && columns.numcolumns >= 2) {
    grc->xlabeltext = columns.columnlist[0]->name;
    grc->ylabeltext = o.logy ? logtitle(columns.columnlist[1]->name) : columns.columnlist[1]->name;
  } else if (o.logy) {
    grc->ylabeltext = logtitle(QString());
  }
  grc->legendcolors.assign(static_cast<std::size_t>(N2) + 1, 0);
  if (o.vankrevelen) vankrevelen(grc, o.flip);
  for (int i = 1; i <= N2; ++i) {
    const Tcolumn& cx = *columns.columnlist[static_cast<std::size_t>(2 * i - 2)];
    const Tcolumn& cy = *columns.columnlist[static_cast<std::size_t>(2 * i - 1)];
    const TAlphaColor c = palettecolor(i);
    grc->legendstringlist << cx.name;
    grc->legendcolors[static_cast<std::size_t>(i)] = c;
    // Both columns on the record's rows: x and y of one sheet row pair up, with that row's
    // attributes and groups.
    TarrayD x = onrecordrows(columns, cx), y = onrecordrows(columns, cy);
    const int n = highindex(x);
    const TarrayCol colours(static_cast<std::size_t>(n) + 1, c);
    // Puts all points of the pair into group 1, so in group mode one hull and one ellipse enclose
    // the whole pair.
    TarrayI groups(static_cast<std::size_t>(n) + 1, 1);
    groups[0] = 0;
    // Only y is transformed; x keeps its values, and so only the y title mentions the logarithm.
    transform(y, o.logy, o.average);
    QStringList markers;
    if (N2 > 1)
      for (int j = 0; j < n; ++j) markers << pairmarker(i);
    if (o.line) graddpolyline(grc, x, y, 1, c, TStrokeDash::Solid, o.flip);
    if (o.points) {
      if (groupmode) grplotsymbols(grc, x, y, 1, markers, colours, o.flip);
      else grplotsymbols(grc, x, y, 1, columns.rowsymbols, columns.rowcolors, o.flip);
    }
    if (o.silhouette) graddfilledarea(grc, x, y, 0, c, o.flip);
    graddlabels(grc, x, y, 0xFF0000FFu, columns.rownames, o.labels, o.flip);
    if (o.hulls) {
      if (groupmode) grhulls(grc, x, y, groups, 1, colours, o.flip);
      else grhulls(grc, x, y, columns.group1nums, columns.numgroups1, columns.rowcolors, o.flip);
    }
    if (o.ellipses) {
      if (groupmode) grgroupellipses(grc, x, y, groups, colours, o.flip);
      else grgroupellipses(grc, x, y, columns.group1nums, columns.rowcolors, o.flip);
    }
    if (o.spantree) grspantree(grc, x, y, n, o.flip);
    if (o.grouplabels) grgrouplabels(grc, x, y, columns.group1nums, columns.group1names, o.flip);
  }
  grautoscale(grc, o.flip, !o.flip);
  // The reference curves are shown from the origin. The starts are set after autoscaling so that
  // they override its result, and grsetscale is then called again with them.
  if (o.vankrevelen) {
    grc->xscalestart = 0;
    grc->yscalestart = 0;
    grsetscale(grc);
  }
}

// close tells the caller to shut the window and is true only when a refusal comes from unequal
// lengths. It is reset first, so the caller's earlier value does not matter.
QString xyerrorplotcheck(const Tcolumns& columns, bool& close)
{
  close = false;
  // As the XY graph: group columns alone are nothing to draw.
  if (columns.numcolumns == 0 || columns.columnlist.empty()) return QStringLiteral("No data selected");
  if (columns.numcolumns % 4 != 0) return QStringLiteral("Multiple of four columns required (x, y, x err, y err)");
  for (int i = 0; i < columns.numcolumns / 4; ++i) {
    const int n = columns.columnlist[static_cast<std::size_t>(4 * i)]->nall;
    // The first column of each group sets the length that the other three must match; different
    // groups may differ in length.
    for (int j = 1; j < 4; ++j)
      if (columns.columnlist[static_cast<std::size_t>(4 * i + j)]->nall != n) {
        close = true;
        return unequalspans(*columns.columnlist[static_cast<std::size_t>(4 * i)],
                            *columns.columnlist[static_cast<std::size_t>(4 * i + j)]);
      }
  }
  return QString();
}

void graphxyerrorplot(grcontextP grc, const Tcolumns& columns, const XYErrorPlotOptions& o)
{
  grclear(grc);
  grc->flipaxes = o.flip;
  grsetscale(grc);
  const int N2 = columns.numcolumns / 4;
  // With several groups no single pair of column names fits the axes, so the titles are set for
  // one group only.
  if (N2 == 1) {
    grc->xlabeltext = columns.columnlist[0]->name;
    grc->ylabeltext = columns.columnlist[1]->name;
  }
  const TAlphaColor black = 0xFF000000u;
  for (int i = 1; i <= N2; ++i) {
    // The four columns on the record's rows: the values of one sheet row go together, with that
    // row's attributes and groups.
    const int n = columns.numrows;
    // j picks x, y, x error or y error as 0 to 3: for group 2 these are columns 4 to 7 of the
    // list.
    auto values = [&](int j) { return onrecordrows(columns, *columns.columnlist[static_cast<std::size_t>(4 * i - 4 + j)]); };
    const TarrayD x = values(0), y = values(1), ex = values(2), ey = values(3);
    if (o.line) graddpolyline(grc, x, y, 1, palettecolor(i), TStrokeDash::Solid, o.flip);
    else grplotsymbols(grc, x, y, 1, columns.rowsymbols, columns.rowcolors, o.flip);
    graddlabels(grc, x, y, 0xFF0000FFu, columns.rownames, o.labels, o.flip);
    if (o.hulls) grhulls(grc, x, y, columns.group1nums, columns.numgroups1, columns.rowcolors, o.flip);
    if (o.ellipses) grgroupellipses(grc, x, y, columns.group1nums, columns.rowcolors, o.flip);
    if (o.spantree) grspantree(grc, x, y, n, o.flip);
    if (o.grouplabels) grgrouplabels(grc, x, y, columns.group1nums, columns.group1names, o.flip);
    for (std::size_t k = 1; k <= static_cast<std::size_t>(n); ++k) {
      // An error bar needs its point, so both coordinates must be present. The errors are tested
      // separately below, and a point may have one bar, both or none.
      if (!present(x[k]) || !present(y[k])) continue;
      // An x of 10 with an error of 2 gives a bar from 8 to 12. A missing, zero or negative error
      // gives no bar but leaves the point. On flipped axes the x error runs vertically, so the two
      // bar functions change roles.
      if (present(ex[k]) && ex[k] > 0) {
        if (o.flip) graddvertbar(grc, x[k] - ex[k], x[k] + ex[k], y[k], 1, black, TStrokeDash::Solid);
        else graddhoribar(grc, x[k] - ex[k], x[k] + ex[k], y[k], 1, black, TStrokeDash::Solid);
      }
      if (present(ey[k]) && ey[k] > 0) {
        if (o.flip) graddhoribar(grc, y[k] - ey[k], y[k] + ey[k], x[k], 1, black, TStrokeDash::Solid);
        else graddvertbar(grc, y[k] - ey[k], y[k] + ey[k], x[k], 1, black, TStrokeDash::Solid);
      }
    }
  }
  grautoscale(grc, o.flip, !o.flip);
}
