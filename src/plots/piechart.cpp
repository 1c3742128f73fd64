#include "plots/piechart.h"

#include <QFontMetricsF>

#include "graphics/grbasics.h"
#include "graphics/grcanvas.h"
#include "graphics/grdrawers.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool present(double v) { return v != MISSING_VALUE; }

} // namespace

TAlphaColor piecolor(int j)
{
  static const TAlphaColor colours[9] = {0xFF808080u, 0xFF0000FFu, 0xFFFFA500u, 0xFF90EE90u, 0xFFFFC0CBu,
                                         0xFFA52A2Au, 0xFF800080u, 0xFFFFFF00u, 0xFFFF0000u};
  return colours[(j - 1) % 9];
}

QString piechartcheck(const Tcolumns& columns)
{
  return columns.numcolumns > 5 ? QStringLiteral("Max 5 columns") : QString();
}

void piechartplot(grcontextP grc, const Tcolumns& columns, const PieChartOptions& o)
{
  grclear(grc);
  const int n = static_cast<int>(columns.columnlist.size());
  const PieTitles titles = piechartitles(grc, n, o.explodeall || o.explodeone > 0);
  const QFontMetricsF titlemetrics(grfont(grc->font, grc->fontsize));
  grc->xscalestart = -180;
  grc->xscaleend = (n - 1) * 400.0 + 180;
  grc->yscalestart = -180;
  grc->yscaleend = titles.top;
  grc->onescale = true;
  grsetscale(grc);
  grc->legend = o.legend;
  if (o.legend) {
    grc->legendstringlist = columns.rownames.mid(0, columns.numrows);
    grc->legendcolors.assign(static_cast<std::size_t>(columns.numrows) + 1, 0);
    for (int i = 1; i <= columns.numrows; ++i) grc->legendcolors[static_cast<std::size_t>(i)] = piecolor(i);
  }
  const TAlphaColor black = 0xFF000000u;
  for (int k = 1; k <= n; ++k) {
    const Tcolumn& col = *columns.columnlist[static_cast<std::size_t>(k - 1)];
    const double cx = (k - 1) * 400.0;
    if (n > 1 && titles.shown) {
      // A name wider than the pies' pitch is cut, so that the names stay apart.
      const QString name = titlemetrics.elidedText(col.name, Qt::ElideRight, titles.width);
      if (!name.isEmpty()) graddtextcenter(grc, cx, titles.y, 1, black, name, true);
    }
    // Slice i is record row i, as the legend and the row labels count it.
    const TarrayD values = onrecordrows(columns, col);
    const int count = highindex(values);
    double sum = 0, size = 0;
    for (int i = 1; i <= count; ++i) {
      const double v = values[static_cast<std::size_t>(i)];
      if (!present(v)) continue;
      sum += v;
      size += std::fabs(v);
    }
    // A sum of zero (up to rounding) has no angles: the pie is left out.
    if (!(std::fabs(sum) > 1e-12 * size)) continue;
    double b = 90;
    // Labels follow the pie's sectors (they lie outside its rim), so that the sectors stay
    // neighbours in the list and a pie of thousands of slivers draws as the wedges they make.
    struct Label {
      double d, ox, oy;
      int i;
    };
    std::vector<Label> labels;
    for (int i = 1; i <= count; ++i) {
      const double v = values[static_cast<std::size_t>(i)];
      if (!present(v)) continue;
      double d = (b - v * 180 / sum) * M_PI / 180;
      if (d < 0) d += 2 * M_PI;
      else if (d > 2 * M_PI) d -= 2 * M_PI;
      double ox = 0, oy = 0;
      if (o.explodeall || o.explodeone == i) {
        ox = 15 * std::cos(d);
        oy = 15 * std::sin(d);
      }
      ox += cx;
      graddsector(grc, b - v * 360 / sum, b, 100, ox, oy, 1, piecolor(i), TStrokeDash::Solid, false, false);
      if (o.rowlabels) labels.push_back({d, ox, oy, i});
      b -= v * 360 / sum;
    }
    for (const Label& l : labels) {
      const QString name = columns.rownames.value(l.i - 1);
      const double tx = 120 * std::cos(l.d) + l.ox, ty = 120 * std::sin(l.d) + l.oy;
      // Placed labels: the placer puts each beside its anchor, off the pies and the other labels.
      graddtext(grc, tx, ty, 1, black, QStringLiteral(" ") + name, true);
      graddline(grc, 105 * std::cos(l.d) + l.ox, 105 * std::sin(l.d) + l.oy, tx, ty, 1, black, TStrokeDash::Solid, -1);
    }
    if (o.doughnut) graddbubble(grc, cx, 0, 50, black, 0xFFFFFFFFu, false, 0);
  }
  grsetscale(grc);
}

PieTitles piechartitles(grcontextP grc, int n, bool exploded)
{
  PieTitles t;
  // A picture too small to draw (or not sized yet) keeps the usual layout; its next size lays the
  // names out again.
  if (n < 2 || grc->bitmap.width() < grminimumwidth || grc->bitmap.height() < grminimumheight) return t;
  const double pietop = exploded ? 115 : 100;
  const double across = (n - 1) * 400.0 + 360;
  const double W = std::max(1, grc->bitmap.width() - 120), H = std::max(1, grc->bitmap.height() - 140);
  const double h = QFontMetricsF(grfont(grc->font, grc->fontsize)).height();
  const double gap = 3;
  const double need = h + gap; // pixels from a pie's top to its title's top
  // Pixels per unit as grsetscale draws the usual viewport.
  const double usual = std::min(W / across, H / 360);
  double s = usual;
  if ((t.y - pietop) * s >= h / 2 + gap && (t.top - t.y) * s >= h / 2) {
    // Clear of the pies where they always stood.
  } else if ((t.top - pietop) * s >= need) {
    t.y = pietop + (gap + h / 2) / s;
  } else {
    // The room above the pies is too small: the viewport grows upward by what the names need and
    // the pies shrink to make room (the height they leave is H less the names' pixels). Names that
    // would take more than half the pies' size are left out instead, not laid over them.
    s = std::min(W / across, (H - need) / (pietop + 180));
    if (!(s >= usual / 2)) {
      t.shown = false;
      return t;
    }
    t.top = pietop + need / s;
    t.y = pietop + (gap + h / 2) / s;
  }
  t.width = 400 * s - 2 * gap;
  return t;
}

double piechartaspect(int n)
{
  if (n < 1 || n > 5) return 0;
  return 360.0 / (400.0 * n - 40); // the viewport of piechartplot
}
