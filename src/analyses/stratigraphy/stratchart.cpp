/*
 * Draws a row of panels side by side, each plotting data columns against a shared vertical level
 * scale, onto a bitmap and optionally into an SVG or PDF document. redrawchart builds a Pass,
 * whose run sets up font and level scale and then lets redrawgraph handle each panel: frame and
 * ticks, value range, sorting by level, then the drawing method of the panel type. The primitives
 * paint the bitmap and append to the document in one call, so both follow the same coordinates. A
 * pass also writes to the Chart, leaving the level scale and each panel's value range in it.
 */
#include "analyses/stratigraphy/stratchart.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include "graphics/grexport.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "workbench/dialogs.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

namespace stratchart {

namespace {

// The row type of the table included below, so it must be declared before the include. zonecolor
// shifts r, g and b into place without masking, so each must lie in 0 to 255.
struct ZoneColour {
  const char* name;
  int r, g, b;
};

#include "analyses/stratigraphy/zonecolors.inc"

// Fill colours of the layers of "Stacked" panels.
constexpr TAlphaColor colrs[9] = {0xFF808080, 0xFF0000FF, 0xFFFFA500, 0xFF90EE90, 0xFFFFC0CB,
                                  0xFFA52A2A, 0xFF800080, 0xFFFFFF00, 0xFFFF0000};

// The finite ends reported when there is no value at all; inf only serves as the start of a search
// for minimum and maximum.
constexpr double big = 2147483647.0;
constexpr double inf = std::numeric_limits<double>::infinity();

// A level range too narrow to place levels in (the mapping would divide by zero).
bool flat(double a, double b) { return !(std::abs(a - b) > 1e-12 * std::max({std::abs(a), std::abs(b), 1e-300})); }

// Rounded to 7 significant digits, written with the given number of decimals; with decimals
// below 0 (ticks too small or too large to be written without an exponent) with an exponent.
QString ticklabel(double v, int decimals)
{
  if (decimals < 0) return QString::fromStdString(formatgeneral(v, 7, '.', 2));
  // Rounding goes through text: printing 7 digits and reading them back drops the noise of a
  // computed tick, so 0.30000000000000004 becomes 0.3.
  double r = v;
  parsenumber(formatgeneral(v, 7, '.'), '.', r);
  return QString::number(r, 'f', std::clamp(decimals, 0, 20));
}

QString n(double x) { return grnum(x); }
// Paths use this float form, which is enough for pixel positions and keeps the long point lists
// short; single shapes and texts use n.
QString nf(double x) { return grnumf(static_cast<float>(x)); }

// One drawing pass.
class Pass {
public:
  // H is copied from the chart here, so the chart height must not change during a pass.
  Pass(Chart& c, const Tcolumns* cols, QImage& bm, Output out)
      : chart(c), columns(cols), bitmap(bm), output(out), H(c.chartheight)
  {
  }
  // Meant to be called once per object, since svg and pdfs only grow. False means a panel's start
  // value could not be read, and then the document is not written.
  bool run(bool resetscale, QByteArray* document);

private:
  Chart& chart;
  const Tcolumns* columns;
  QImage& bitmap;
  Output output;
  int H;
  QPainter p;
  QFont font;
  // Long documents grow in std::string, whose appends stay amortised.
  std::string svg;     // the SVG file
  // Kept apart from the rest of the PDF because its length has to be written in front of it, which
  // is possible only when all panels are drawn.
  std::string pdfs;    // the PDF content stream
  // Set in run before any panel is drawn. When true, panels get their titles, frames and value
  // axes but no level ticks and no data.
  bool levelsflat = false;

  bool svgon() const { return output == Output::Svg; }
  bool pdfon() const { return output == Output::Pdf; }
  void svgline(const QString& s)
  {
    const QByteArray b = s.toUtf8();
    svg.append(b.constData(), static_cast<std::size_t>(b.size()));
    svg += "\r\n";
  }
  // The text is encoded as Windows-1252, one byte per character, while the SVG is UTF-8. The line
  // end only separates operators.
  void pdfstream(const QString& s)
  {
    const QByteArray b = grwin1252(s);
    pdfs.append(b.constData(), static_cast<std::size_t>(b.size()));
    pdfs += "\r\n";
  }
  // Text extents, measured once per text and pass (zone names repeat down a column).
  std::optional<QFontMetricsF> metrics;
  // Valid for one font only: run creates metrics before the first panel, and the font stays the
  // same for the whole pass.
  QHash<QString, double> widths;
  double textw(const QString& s)
  {
    auto it = widths.constFind(s);
    if (it != widths.constEnd()) return *it;
    return widths[s] = metrics->horizontalAdvance(s);
  }
  double texth() const { return metrics->height(); }

  // Depths grow downwards, so toplevel is the smaller number; otherwise bottomlevel is. Both ends
  // belong to the range, and a NaN is outside because each comparison with it fails.
  bool inlevels(double d) const
  {
    return chart.depths ? chart.toplevel <= d && d <= chart.bottomlevel : chart.bottomlevel <= d && d <= chart.toplevel;
  }
  // Points outside are left out by the callers, not clipped to the edge of the panel.
  bool inside(const Tspanel& g, double d, double x) const { return inlevels(d) && g.xstart <= x && x <= g.xend; }
  double y(double d) const { return dconvert(chart, d); }
  // Maps xstart to startx and xend to startx + graphwidth - 20; the 20 pixels stay free as a gap
  // to the next panel. With a range of 0 to 50 and a width of 120, the value 25 lands at startx +
  // 50. A zero or infinite range puts every value at startx.
  double X(const Tspanel& g, int startx, double v) const
  {
    const double range = g.xend - g.xstart;
    if (!(std::abs(range) > 0) || !std::isfinite(range)) return startx;
    return startx + (v - g.xstart) * (g.graphwidth - 20) / range;
  }

  // Primitives on the bitmap and the document.
  void frameline(double x1, double y1, double x2, double y2);
  void textbox(const QString& t, const QRectF& box);
  void svgtext(const QString& t, double x, double yy, const char* anchor);
  void pdftext(const QString& t, double x, double yy);
  void path(const std::vector<QPointF>& pts, TAlphaColor colour, int kind);   // 0 line, 1 silhouette, 2 stacked
  void rect(double x1, double y1, double x2, double y2, TAlphaColor fill, bool bar);
  void TextOutA(double x, double yy, double angle, const QString& text);

  void redrawgraph(int g, int startx, bool resetscale, bool& stop);
  void drawpolyline(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx);
  void drawdots(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx);
  void drawsilhouette(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx);
  void drawbars(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx);
  void drawstack(const TarrayD& depths, const std::vector<int>& ord, const Tspanel& g, int startx);
  void drawspindle(const TarrayD& depths, const std::vector<int>& ord, const Tspanel& g, int startx);
  void drawzones(const TarrayD& depths, const std::vector<int>& ord, const Tcolumn& c, const Tspanel& g, int startx);
  // Null without a selection or for an index outside it, so callers that pass a panel's own column
  // numbers must test the result.
  const Tcolumn* column(int index) const
  {
    if (!columns || index < 0 || index >= static_cast<int>(columns->columnlist.size())) return nullptr;
    return columns->columnlist[static_cast<std::size_t>(index)];
  }
  static bool isstring(const Tcolumn* c) { return c->datatype == QLatin1String("String"); }
  // The sheet row of level 1 of the panel being drawn: data columns may start on other rows.
  int levelfirst = 0;
  // The value of a column in the sheet row of level i (missing beyond the column's rows).
  double value(const Tcolumn* c, int i) const { return valueatrow(*c, levelfirst + i - 1); }
};

// Takes bitmap coordinates, with y growing downwards. PDF counts y from the bottom of the page,
// hence H - y there, as in the other primitives.
void Pass::frameline(double x1, double y1, double x2, double y2)
{
  p.setPen(QPen(QColor(0, 0, 0), 1));
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  if (svgon())
    svgline(grsvgelement("line", {{"x1", n(x1)}, {"y1", n(y1)}, {"x2", n(x2)}, {"y2", n(y2)}, {"stroke-width", "1"},
                                  {"stroke", "black"}}));
  if (pdfon())
    pdfstream(QStringLiteral("0 0 0 RG 1 w ") + n(x1) + ' ' + n(H - y1) + QStringLiteral(" m ") + n(x2) + ' ' + n(H - y2) +
              QStringLiteral(" l S "));
}

// Paints the bitmap only; callers add the document's copy with svgtext and pdftext. The box serves
// just to centre the text, which may run over its edges.
void Pass::textbox(const QString& t, const QRectF& box)
{
  p.setPen(QColor(0, 0, 0));
  p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, t);
}

// x and yy give the baseline, not the top of the text. A null anchor leaves the SVG default, with
// the text starting at x.
void Pass::svgtext(const QString& t, double x, double yy, const char* anchor)
{
  if (!svgon()) return;
  QString s = QStringLiteral("<text x=\"") + n(x) + QStringLiteral("\" y=\"") + n(yy) + QStringLiteral("\" font-size=\"") +
              QString::number(chart.ifontsize) + '"';
  if (anchor) s += QStringLiteral(" text-anchor=\"") + QLatin1String(anchor) + '"';
  s += QStringLiteral(" fill=\"black\" font-family=\"Arial\">") + grxmlescape(t) + QStringLiteral("</text>");
  svgline(s);
}

// Unlike the other primitives this takes yy counted from the bottom of the page, so callers do the
// flip. There is no anchor either: callers subtract the text width, or half of it, from x.
void Pass::pdftext(const QString& t, double x, double yy)
{
  if (!pdfon()) return;
  pdfstream(grpdfcolor(0xFF000000) + QStringLiteral(" rg BT /F1 ") + QString::number(chart.ifontsize) + QStringLiteral(" Tf ") +
            n(x) + ' ' + n(yy) + QStringLiteral(" Td (") + grpdfescape(t) + QStringLiteral(")Tj ET "));
}

// Long paths go out in pieces of at most 30000 further points, each starting where the last ended.
void Pass::path(const std::vector<QPointF>& pts, TAlphaColor colour, int kind)
{
  if (pts.empty()) return;
  QPolygonF poly;
  for (const QPointF& q : pts) poly << q;
  if (kind == 0) {
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(poly);
  } else {
    p.setPen(Qt::NoPen);
    // Alpha 64 of 255 is the quarter opacity that the SVG writes as 0.25 and the PDF takes from
    // GS1; the three have to change together.
    p.setBrush(kind == 1 ? QColor(0, 0, 0, 64) : QColor::fromRgba(colour));
    p.drawPolygon(poly);
    p.setBrush(Qt::NoBrush);
  }
  if (!svgon() && !pdfon()) return;
  const std::size_t k = pts.size();
  constexpr std::size_t piece = 30000;
  // s is the first point not yet written. With 60001 points the first piece covers points 0 to
  // 30000 and the second starts again at 30000 and ends at 60000. A single point passes through
  // the loop once and writes only its start.
  std::size_t s = 1;
  bool first = true;
  do {
    const std::size_t start = first ? 0 : s - 1, end = std::min(s + piece - 1, k - 1);
    if (svgon()) {
      QString d = QStringLiteral("M ") + nf(pts[start].x()) + ' ' + nf(pts[start].y()) + QStringLiteral(" L");
      for (std::size_t i = start + 1; i <= end && i < k; ++i) d += ' ' + nf(pts[i].x()) + ' ' + nf(pts[i].y());
      if (kind == 0)
        svgline(grsvgelement("path", {{"d", d}, {"stroke", grsvgcolor(0xFF000000)}, {"fill", "none"}, {"stroke-width", "1"}}));
      else
        svgline(grsvgelement("path", {{"d", d}, {"stroke", "none"}, {"fill", grsvgcolor(colour)},
                                      {"fill-opacity", kind == 1 ? "0.25" : "1.0"}}));
    }
    if (pdfon()) {
      const QString mv = nf(pts[start].x()) + ' ' + nf(H - pts[start].y()) + QStringLiteral(" m ");
      // A colour stays set in the content stream, so lines and layers name it with the first piece
      // only. The silhouette wraps each piece in q and Q, which undo colour and opacity, so it
      // must set both every time; without Q the quarter opacity would spread to later shapes.
      if (kind == 0) pdfstream(first ? grpdfcolor(0xFF000000) + QStringLiteral(" RG 1 w ") + mv : mv);
      else if (kind == 1) pdfstream(QStringLiteral("q ") + grpdfcolor(colour) + QStringLiteral(" rg /GS1 gs ") + mv);
      else pdfstream(first ? grpdfcolor(colour) + QStringLiteral(" rg ") + mv : mv);
      for (std::size_t i = start + 1; i <= end && i < k; ++i)
        pdfstream(nf(pts[i].x()) + ' ' + nf(H - pts[i].y()) + QStringLiteral(" l "));
      pdfstream(kind == 0 ? QStringLiteral("S ") : kind == 1 ? QStringLiteral("f Q ") : QStringLiteral("f "));
    }
    first = false;
    s = end + 1;
  } while (s <= k - 1);
}

// bar: fill at half opacity (bars); otherwise opaque (spindles, zones).
void Pass::rect(double x1, double y1, double x2, double y2, TAlphaColor fill, bool bar)
{
  // Corners may come in any order: when levels grow upwards, the next level in sorted order has
  // the smaller y. Width and height must not be negative in the document.
  const QRectF r = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
  // Axis-parallel boxes need no smoothing, and drawn without it they are many times cheaper.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(0, 0, 0), 1));
  p.setBrush(bar ? QColor(0, 0, 0, 128) : QColor::fromRgba(fill));
  p.drawRect(r);
  p.setBrush(Qt::NoBrush);
  // The rest of the pass relies on smoothing being on, as run set it.
  p.setRenderHint(QPainter::Antialiasing, true);
  if (svgon())
    svgline(grsvgelement("rect", {{"width", n(r.width())}, {"height", n(r.height())}, {"x", n(r.left())}, {"y", n(r.top())},
                                  {"fill", grsvgcolor(fill)}, {"stroke", "black"}, {"stroke-width", "1"},
                                  {"fill-opacity", bar ? "0.5" : "1.0"}}));
  if (pdfon())
    pdfstream(QStringLiteral("q 0 0 0 RG ") + grpdfcolor(fill) + QStringLiteral(" rg ") + (bar ? QStringLiteral("/GS1 gs ") : QString()) +
              QStringLiteral("1 w ") + n(r.left()) + ' ' + n(H - r.bottom()) + ' ' + n(r.width()) + ' ' + n(r.height()) +
              QStringLiteral(" re b Q "));
}

// On the bitmap (x, yy) is the top left corner of the text before it is turned about that point.
// Positive angles turn clockwise, so -90 makes the text read upwards.
void Pass::TextOutA(double x, double yy, double angle, const QString& text)
{
  p.save();
  p.translate(x, yy);
  p.rotate(angle);
  p.setPen(QColor(0, 0, 0));
  // drawText wants the baseline, so the text is moved down by the ascent. The document formats
  // place the baseline directly and use a shift of 10 in x instead.
  p.drawText(QPointF(0, metrics->ascent()), text);
  p.restore();
  if (svgon())
    svgline(QStringLiteral("<text transform=\"translate(") + n(x + 10) + ',' + n(yy) + QStringLiteral("),rotate(") + n(angle) +
            QStringLiteral(")\" font-size=\"") + QString::number(chart.ifontsize) + QStringLiteral("\" fill=\"") +
            grsvgcolor(0xFF000000) + QStringLiteral("\" font-family=\"Arial\">") + grxmlescape(text) +
            QStringLiteral("</text>"));
  if (pdfon()) {
    // The sign flips because y points up in PDF. For -90 degrees c is 0 and s is 1, giving the
    // matrix 0 1 -1 0, which turns the text to read upwards.
    const double rad = -angle * 0.017453292519943295;
    const double c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
    pdfstream(grpdfcolor(0xFF000000) + QStringLiteral(" rg BT /F1 ") + QString::number(chart.ifontsize) + QStringLiteral(" Tf ") +
              n(c) + ' ' + n(s) + ' ' + n(-s) + ' ' + n(c) + ' ' + n(x + 10) + ' ' + n(H - yy) + QStringLiteral(" Tm 0 0 Td (") +
              grpdfescape(text) + QStringLiteral(")Tj ET "));
  }
}

// Expects depths sorted, with vals in the same order and element 0 unused, as redrawgraph prepares
// them. A point outside the ranges is skipped and its neighbours are joined directly, so no gap
// appears.
void Pass::drawpolyline(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx)
{
  std::vector<QPointF> pts;
  for (std::size_t i = 1; i < depths.size(); ++i)
    if (inside(g, depths[i], vals[i])) pts.emplace_back(X(g, startx, vals[i]), y(depths[i]));
  path(pts, 0xFF000000, 0);
}

// One filled black circle of radius 2, drawn once and stamped at every dot: tens of thousands of
// ellipses would otherwise dominate the pass.
const QImage& dotsprite()
{
  // A function static is built on first use and shared by all later passes.
  static const QImage sprite = [] {
    QImage im(6, 6, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::transparent);
    QPainter q(&im);
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setPen(Qt::NoPen);
    q.setBrush(QColor(0, 0, 0));
    // The circle is centred at (3, 3) of the 6 by 6 image; drawdots subtracts the same 3 to bring
    // the centre onto the point.
    q.drawEllipse(QRectF(1, 1, 4, 4));
    return im;
  }();
  return sprite;
}

void Pass::drawdots(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx)
{
  const QImage& sprite = dotsprite();
  for (std::size_t i = 1; i < depths.size(); ++i) {
    if (!inside(g, depths[i], vals[i])) continue;
    const double x = X(g, startx, vals[i]), yy = y(depths[i]);
    // Whole pixel positions keep the stamp sharp, as it is copied without resampling. The document
    // gets the exact position.
    p.drawImage(QPointF(std::round(x) - 3, std::round(yy) - 3), sprite);
    if (svgon())
      svgline(grsvgelement("circle", {{"cx", n(x)}, {"cy", n(yy)}, {"r", "2"}, {"fill", grsvgcolor(0xFF000000)}, {"stroke", "none"}}));
    if (pdfon()) pdfstream(grpdfellipse(x, H - yy, 2, 2, false, true, false, QString(), grpdfcolor(0xFF000000), 1, false));
  }
}

void Pass::drawsilhouette(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx)
{
  // The subtraction is unsigned, so depths must hold at least its unused element 0; redrawgraph
  // always allocates nn + 1.
  const std::size_t nn = depths.size() - 1;
  if (nn < 1) return;
  std::vector<QPointF> pts;
  // The outline starts on the panel's left edge at the first level, follows the values and returns
  // to that edge at the last level, so the fill lies between the edge and the curve.
  pts.emplace_back(startx, y(depths[1]));
  for (std::size_t i = 1; i <= nn; ++i)
    if (inside(g, depths[i], vals[i])) pts.emplace_back(X(g, startx, vals[i]), y(depths[i]));
  pts.emplace_back(startx, y(depths[nn]));
  path(pts, 0xFF000000, 1);
}

void Pass::drawbars(const TarrayD& depths, const TarrayD& vals, const Tspanel& g, int startx)
{
  for (std::size_t i = 1; i < depths.size(); ++i) {
    if (!inside(g, depths[i], vals[i])) continue;
    const double x = X(g, startx, vals[i]), yy = y(depths[i]);
    // Each bar is 4 pixels high around its level, whatever the distance between levels, and runs
    // from the left edge to the value.
    rect(startx, yy - 2, x, yy + 2, 0xFF000000, true);
  }
}

// Turns each level's values into running percentages of their sum and fills the bands between
// neighbouring boundaries. depths is sorted but the columns are not, so ord gives the row to read
// for each sorted level.
void Pass::drawstack(const TarrayD& depths, const std::vector<int>& ord, const Tspanel& g, int startx)
{
  const int m = g.dataend - g.datastart + 1;
  const int nn = static_cast<int>(depths.size()) - 1;
  if (m <= 0 || nn < 1) return;
  // cum[r][k]: right boundary of layer k at the r-th level; a missing cell adds nothing.
  std::vector<std::vector<double>> cum(static_cast<std::size_t>(nn + 1), std::vector<double>(static_cast<std::size_t>(m + 1), 0.0));
  for (int r = 1; r <= nn; ++r) {
    const int row = ord[static_cast<std::size_t>(r)];
    double total = 0;
    for (int k = 1; k <= m; ++k) {
      const Tcolumn* c = column(g.datastart + k - 1);
      if (c && !isstring(c) && !ismissing(value(c, row))) total += value(c, row);
    }
    // A level whose values sum to zero would divide by zero; with 1 all its boundaries stay at 0
    // and the layers close up there.
    if (total == 0) total = 1;
    auto& cr = cum[static_cast<std::size_t>(r)];
    for (int k = 1; k <= m; ++k) {
      const Tcolumn* c = column(g.datastart + k - 1);
      // A text column or one missing from the selection counts as zero but keeps its layer number,
      // so the colours of the other layers do not shift.
      const double v = c && !isstring(c) && !ismissing(value(c, row)) ? value(c, row) : 0.0;
      // Values 2, 3 and 5 have the total 10 and give the boundaries 20, 50 and 100, with element 0
      // as the left edge.
      cr[static_cast<std::size_t>(k)] = cr[static_cast<std::size_t>(k - 1)] + v * 100 / total;
    }
  }
  for (int k = 1; k <= m; ++k) {
    const auto sk = static_cast<std::size_t>(k);
    std::vector<QPointF> pts;
    auto add = [&](double v, double d) {
      if (inside(g, d, v)) pts.emplace_back(X(g, startx, v), y(d));
    };
    // The outline follows the layer's left boundary through the sorted levels and comes back along
    // its right boundary, which is the left one of the next layer, so neighbours meet without a
    // gap.
    for (int r = 1; r <= nn; ++r) add(cum[static_cast<std::size_t>(r)][sk - 1], depths[static_cast<std::size_t>(r)]);
    for (int r = nn; r >= 1; --r) add(cum[static_cast<std::size_t>(r)][sk], depths[static_cast<std::size_t>(r)]);
    add(cum[1][sk - 1], depths[1]);
    // Colours repeat after nine layers.
    path(pts, colrs[(k - 1) % 9], 2);
  }
}

// Shares the panel width among the columns in proportion to their largest values, and draws each
// value as a box centred on its column's axis. All columns have one scale, so widths can be
// compared between them.
void Pass::drawspindle(const TarrayD& depths, const std::vector<int>& ord, const Tspanel& g, int startx)
{
  const int m = g.dataend - g.datastart + 1;
  const int nn = static_cast<int>(depths.size()) - 1;
  if (m <= 0) return;
  const int W = g.graphwidth;
  std::vector<double> maxk(static_cast<std::size_t>(m + 1), 0.0);
  double sum = 0;
  for (int k = 1; k <= m; ++k) {
    const Tcolumn* c = column(g.datastart + k - 1);
    if (!c || isstring(c)) continue;
    // Starting from 0 leaves a column without positive values at width 0; it still takes up the 20
    // pixels between columns.
    double mx = 0;
    for (int i = 1; i <= nn; ++i) {
      const double v = value(c, ord[static_cast<std::size_t>(i)]);
      if (!ismissing(v)) mx = std::max(mx, v);
    }
    maxk[static_cast<std::size_t>(k)] = mx;
    sum += mx;
  }
  if (!(sum > 0)) return;   // nothing to give a width to
  double xpos = startx + 10;
  for (int k = 1; k <= m; ++k) {
    const Tcolumn* c = column(g.datastart + k - 1);
    if (!c || isstring(c)) continue;
    // With W = 300 and two columns whose maxima are 30 and 10, sum is 40 and the widths are 30 *
    // 240 / 40 = 180 and 60. The axes then lie at startx + 100 and startx + 240.
    const double widthk = maxk[static_cast<std::size_t>(k)] * (W - 20 * m - 20) / sum;
    const double centre = xpos + widthk / 2;
    // A box reaches from its level to the next one, so the last level only ends a box and its own
    // value is not drawn.
    for (int i = 1; i <= nn - 1; ++i) {
      const double v = value(c, ord[static_cast<std::size_t>(i)]);
      if (ismissing(v) || !(v > 0)) continue;
      const double half = v * (W - 20 * m) / sum / 2;
      rect(centre - half, y(depths[static_cast<std::size_t>(i)]), centre + half, y(depths[static_cast<std::size_t>(i + 1)]),
           0xFF000000, false);
    }
    xpos += widthk + 20;
  }
}

// Fills the strip from each level to the next with the colour of the text found at the first of
// the two. Several text columns in the panel's range are painted over the same strip, the last on
// top.
void Pass::drawzones(const TarrayD& depths, const std::vector<int>& ord, const Tcolumn& c, const Tspanel& g, int startx)
{
  const QStringList& strings = c.strings;
  const int nn = static_cast<int>(depths.size()) - 1;
  const int W = g.graphwidth;
  for (int i = 1; i <= nn - 1; ++i) {
    // Goes from sorted position to level number, then to sheet row, then to the 0-based index in
    // strings. With levelfirst 5, level number 3 and c.firstrow 2, the sheet row is 7 and the
    // index 5. Columns may start or end on other rows than the levels, hence the test below.
    const int item = levelfirst + ord[static_cast<std::size_t>(i)] - 1 - c.firstrow;
    if (item < 0 || item >= strings.size()) continue;
    const double d = depths[static_cast<std::size_t>(i)];
    if (!inlevels(d)) continue;
    const double y1 = y(d), y2 = y(depths[static_cast<std::size_t>(i + 1)]);
    const QString& text = strings[item];
    rect(startx, y1, startx + W - 20, y2, zonecolor(text), false);
    // The turned text runs upwards from its start, so it starts half its width below the middle.
    // Between y = 100 and 200 a text 40 wide runs from 170 up to 130. In x the text height is
    // centred in the same way.
    TextOutA(startx + ((W - 20) - texth()) / 2, (y1 + y2 + textw(text)) / 2, -90, text);
  }
}

// Draws one panel with its left edge at startx. It works on the chart's own panel, so xstart, xend
// and, with resetscale, xstarttext remain set after the pass. stop is set when the typed start
// value is not a number.
void Pass::redrawgraph(int gi, int startx, bool resetscale, bool& stop)
{
  Tspanel& g = chart.graphs[static_cast<std::size_t>(gi)];
  const int W = g.graphwidth, T = Chart::topmargin, B = Chart::botmargin;
  p.setPen(QPen(QColor(0, 0, 0), 1));
  p.setBrush(Qt::NoBrush);

  // Title.
  const double h = texth();
  textbox(g.title, QRectF(QPointF(startx, 2), QPointF(startx + W - 20, h + 2)));
  svgtext(g.title, startx + (W - 20) / 2.0, 12, "middle");
  pdftext(g.title, startx + (W - 20) / 2.0 - textw(g.title) / 2, H - 12);

  // Level axes.
  if (g.levelsleft) frameline(startx, T, startx, H - B);
  if (g.levelsright) frameline(startx + W - 20, T, startx + W - 20, H - B);
  if ((g.levelsleft || g.levelsright) && !levelsflat && chart.step > 0) {
    const int count = tickcount(chart.valmin, chart.step, chart.valmax);
    for (int k = 0; k < count; ++k) {
      const double v = tickat(chart.valmin, chart.step, k);
      // The scale is made of round steps and may begin or end outside the shown levels; such ticks
      // are dropped.
      if (!inlevels(v)) continue;
      const double yy = y(v);
      const QString label = ticklabel(v, chart.maxdecimals);
      const double w = textw(label);
      if (g.levelsleft) {
        frameline(startx - 5, yy, startx, yy);
        textbox(label, QRectF(QPointF(startx - 7 - w, yy - h / 2), QPointF(startx - 7, yy + h / 2)));
        svgtext(label, startx - 7, yy + 4, "end");
        pdftext(label, startx - 7 - w, H - yy - 3);
      }
      if (g.levelsright) {
        frameline(startx + W - 20, yy, startx + W - 15, yy);
        textbox(label, QRectF(QPointF(startx + W - 13, yy - h / 2), QPointF(startx + W - 13 + w, yy + h / 2)));
        svgtext(label, startx + W - 13, yy + 4, nullptr);
        pdftext(label, startx + W - 13, H - yy - 3);
      }
    }
  }

  // The level column.
  const Tcolumn* levels = column(g.levelcolumn);
  if (!levels) {
    // Without a selection there is nothing to draw from; a selection that lacks the column is
    // told once per panel and pass.
    if (columns) dialogs().error(QStringLiteral("Mismatch between data selection and chart setup"));
    frameline(startx, H - B, startx + W - 20, H - B);
    return;
  }
  // A text column cannot serve as levels and counts as having none, which leaves the frame and an
  // axis without data.
  const int nn = isstring(levels) ? 0 : levels->nall;
  // Must be set before the first call of value, which counts rows from here, both below and in the
  // drawing methods.
  levelfirst = levels->firstrow;
  TarrayD depths(static_cast<std::size_t>(nn + 1), 0.0);
  for (int i = 1; i <= nn; ++i) depths[static_cast<std::size_t>(i)] = value(levels, i);

  // The data columns of the range that exist in the selection.
  const int ncols = static_cast<int>(columns->columnlist.size());
  // Cut to the columns that exist, so column(j) finds an entry throughout the loops below. An
  // empty or reversed range simply runs no loop.
  const int first = std::max(g.datastart, 0), last = std::min(g.dataend, ncols - 1);

  // Value range, from the infinities (values beyond 2147483647 are values too); without any
  // value the ends stay at +-2147483647.
  g.xstart = inf;
  g.xend = -inf;
  for (int j = first; j <= last; ++j) {
    const Tcolumn* c = column(j);
    if (isstring(c)) continue;
    for (int i = 1; i <= nn; ++i) {
      const double v = value(c, i);
      // A value counts only if its level is present too. Levels outside the shown range are
      // included, so the axis covers the whole column.
      if (ismissing(depths[static_cast<std::size_t>(i)]) || ismissing(v)) continue;
      g.xstart = std::min(g.xstart, v);
      g.xend = std::max(g.xend, v);
    }
  }
  if (g.xstart > g.xend) {
    g.xstart = big;
    g.xend = -big;
  }
  // Stacked layers are percentages; spindles and zones do their own placing and have no value
  // ticks.
  if (g.type == Stacked || g.type == Spindle || g.type == Zones) {
    g.xstart = 0;
    g.xend = 100;
  }
  if (resetscale) {
    // Only the text is shortened to 5 digits; this pass goes on with the exact xstart. The right
    // end always comes from the data, as no text is kept for it.
    g.xstarttext = QString::fromStdString(formatgeneral(g.xstart, 5, '.'));
  } else {
    // A copy is converted, so that the error message shows the text as it was typed.
    QString text = g.xstarttext;
    changecommas(text);
    double v = 0;
    if (!parsenumber(text.toStdString(), '.', v)) {
      dialogs().error(QStringLiteral("'%1' is not a valid floating point value").arg(g.xstarttext));
      // Ends the whole pass: later panels are not drawn and run returns false, but panels already
      // painted stay on the bitmap.
      stop = true;
      return;
    }
    g.xstart = v;
  }

  // Value axis with its ticks.
  frameline(startx, H - B, startx + W - 20, H - B);
  // Relies on the order of the panel types: the ones up to Bars plot single values against an
  // axis, the ones after it do not.
  if (g.type <= Bars) {
    double xmin = 0, xstep = 0, xmax = 0;
    int ifault = 0, xdecimals = 0;
    SCALE(g.xstart, g.xend, 5, xmin, xstep, xmax, ifault, xdecimals);
    if (ifault == 0 && xstep > 0) {
      const int count = tickcount(xmin, xstep, xmax);
      for (int k = 0; k < count; ++k) {
        const double v = tickat(xmin, xstep, k);
        if (!(g.xstart <= v && v <= g.xend)) continue;
        const double x = X(g, startx, v);
        const QString label = ticklabel(v, xdecimals);
        const double w = textw(label);
        p.setPen(QPen(QColor(0, 0, 0), 1));
        p.drawLine(QPointF(x, H - B), QPointF(x, H - B + 5));
        if (svgon())
          svgline(grsvgelement("line", {{"x1", n(x)}, {"y1", n(H - B)}, {"x2", n(x)}, {"y2", n(H - B + 5)},
                                        {"stroke-width", "1"}, {"stroke", "black"}}));
        if (pdfon())
          pdfstream(QStringLiteral("0 0 0 RG 1 w ") + n(x) + ' ' + n(B) + QStringLiteral(" m ") + n(x) + ' ' + n(B - 5) +
                    QStringLiteral(" l S "));
        textbox(label, QRectF(QPointF(x - w / 2, H - B + 7), QPointF(x + w / 2, H - B + 7 + h)));
        svgtext(label, x, H - B + 14, "middle");
        pdftext(label, x - w / 2, B - 14);
      }
    }
  }
  if (levelsflat || nn < 1) return;

  // Order by level (a missing level sorts last).
  TarrayD ordd(static_cast<std::size_t>(nn + 1), 0.0);
  for (int i = 1; i <= nn; ++i) ordd[static_cast<std::size_t>(i)] = i;
  // Sorts the levels and carries their numbers along: levels 30, 10, 20 become 10, 20, 30 with the
  // numbers 2, 3, 1. This must come after the value range above, which pairs depths[i] with row i
  // while still unsorted.
  sortvector2(nn, depths, ordd);
  std::vector<int> ord(static_cast<std::size_t>(nn + 1), 0);
  for (int i = 1; i <= nn; ++i) ord[static_cast<std::size_t>(i)] = static_cast<int>(ordd[static_cast<std::size_t>(i)]);

  TarrayD vals(static_cast<std::size_t>(nn + 1), 0.0);
  for (int j = first; j <= last; ++j) {
    const Tcolumn* c = column(j);
    if (g.type <= Bars) {
      if (isstring(c)) continue;
      // Brings the values into the order of the sorted levels, so that depths[i] and vals[i]
      // belong together in the drawing methods.
      for (int i = 1; i <= nn; ++i) vals[static_cast<std::size_t>(i)] = value(c, ord[static_cast<std::size_t>(i)]);
      switch (g.type) {
      case Line: drawpolyline(depths, vals, g, startx); break;
      case Dots: drawdots(depths, vals, g, startx); break;
      case LineDots:
        drawpolyline(depths, vals, g, startx);
        drawdots(depths, vals, g, startx);
        break;
      case Silhouette: drawsilhouette(depths, vals, g, startx); break;
      case Bars: drawbars(depths, vals, g, startx); break;
      default: break;
      }
    } else if (g.type == Zones && isstring(c)) {
      drawzones(depths, ord, *c, g, startx);
    }
  }
  // These two types need all columns of the range at once, for sums and shared widths, so they
  // stand outside the loop over columns. They go through the panel's own range and skip columns
  // that do not exist.
  if (g.type == Stacked) drawstack(depths, ord, g, startx);
  if (g.type == Spindle) drawspindle(depths, ord, g, startx);
}

void pdfline(std::string& out, const QByteArray& line)
{
  out.append(line.constData(), static_cast<std::size_t>(line.size()));
  out += "\r\n";
}

bool Pass::run(bool resetscale, QByteArray* document)
{
  const int W = chart.chartwidth();
  // An image of the right size is reused; the height is at least 1 because a painter cannot work
  // on an empty image.
  if (bitmap.size() != QSize(W, std::max(H, 1))) bitmap = QImage(W, std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
  font = QFont(chart.fontname);
  // The documents use the whole number, cut off rather than rounded, so 9.75 becomes 9; the bitmap
  // font keeps the fraction.
  chart.ifontsize = static_cast<int>(chart.fontsize);
  font.setPointSizeF(std::max(chart.fontsize, 1.0));
  // Has to precede every text measurement of the pass, as textw and texth read it unchecked.
  metrics.emplace(font);
  // The pass writes its numbers with ".", on this thread alone.
  NumberFormatScope separator('.');

  if (svgon())
    svgline(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                           "viewBox=\"0 0 %1 %2\" width=\"100%\" height=\"100%\">")
                .arg(W)
                .arg(H));
  bitmap.fill(0xFFFFFFFF);
  p.begin(&bitmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(font);

  levelsflat = flat(chart.bottomlevel, chart.toplevel);
  int ifault = 0;
  // SCALE wants the smaller end first, and which end that is depends on the direction of the
  // levels.
  if (chart.depths) SCALE(chart.toplevel, chart.bottomlevel, chart.levelticks, chart.valmin, chart.step, chart.valmax, ifault, chart.maxdecimals);
  else SCALE(chart.bottomlevel, chart.toplevel, chart.levelticks, chart.valmin, chart.step, chart.valmax, ifault, chart.maxdecimals);

  bool stop = false;
  int startx = Chart::leftmargin;
  for (std::size_t g = 0; g < chart.graphs.size() && !stop; ++g) {
    redrawgraph(static_cast<int>(g), startx, resetscale, stop);
    startx += chart.graphs[g].graphwidth;
  }
  // The painter must let go of the bitmap before the caller uses it, also when the pass was
  // stopped.
  p.end();
  if (stop) return false;

  if (document) {
    if (svgon()) {
      svgline(QStringLiteral("</svg>"));
      *document = QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
    } else if (pdfon()) {
      std::string out;
      // Byte positions of objects 1 to 6 for the cross-reference table, element 0 being unused.
      // Each is taken just before its object is appended, so nothing may be inserted in front of
      // an object afterwards.
      std::vector<long long> offsets(7, 0);
      pdfline(out, "%PDF-1.4");
      offsets[1] = static_cast<long long>(out.size());
      pdfline(out, "1 0 obj <</Type /Catalog /Pages 2 0 R>>");
      pdfline(out, "endobj");
      offsets[2] = static_cast<long long>(out.size());
      pdfline(out, "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>>");
      pdfline(out, "endobj");
      offsets[3] = static_cast<long long>(out.size());
      pdfline(out, "3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 " + QByteArray::number(W) + ' ' +
                       QByteArray::number(H) + "] /Contents 6 0 R>>");
      pdfline(out, "endobj");
      offsets[4] = static_cast<long long>(out.size());
      pdfline(out, "4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> >>");
      pdfline(out, ">>");
      pdfline(out, "endobj");
      offsets[5] = static_cast<long long>(out.size());
      pdfline(out, "5 0 obj<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
      pdfline(out, "endobj");
      offsets[6] = static_cast<long long>(out.size());
      pdfline(out, "6 0 obj");
      // Counts the stream's own bytes; the line end written before endstream is not part of it.
      pdfline(out, "<< /Length " + QByteArray::number(static_cast<qsizetype>(pdfs.size())) + ">>");
      pdfline(out, "stream");
      out += pdfs;
      out += "\r\n";
      pdfline(out, "endstream");
      pdfline(out, "endobj");
      const auto xref = static_cast<long long>(out.size());
      pdfline(out, "xref");
      pdfline(out, "0 7");
      pdfline(out, "0000000000 65535 f");
      // A cross-reference entry must be exactly 20 bytes: 10 digits, the 8 characters of the
      // suffix and the two of the line end.
      for (int i = 1; i <= 6; ++i) pdfline(out, QByteArray::number(offsets[static_cast<std::size_t>(i)]).rightJustified(10, '0') + " 00000 n");
      pdfline(out, "trailer <</Size 7/Root 1 0 R>>");
      pdfline(out, "startxref");
      pdfline(out, QByteArray::number(xref));
      pdfline(out, "%%EOF");
      *document = QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    }
  }
  return true;
}

} // namespace

// The position in this list is the type number stored in a panel, so the order must match the
// panel type constants.
QStringList paneltypes()
{
  return {QStringLiteral("Line"),    QStringLiteral("Dots"),    QStringLiteral("Line+dots"), QStringLiteral("Silhouette"),
          QStringLiteral("Bars"),    QStringLiteral("Stacked"), QStringLiteral("Spindle"),   QStringLiteral("Zones")};
}

// The graph widths already include the 20 pixel gaps. At least 1, so that a bitmap can be created
// even without panels.
int Chart::chartwidth() const
{
  int w = leftmargin + rightmargin;
  for (const Tspanel& g : graphs) w += g.graphwidth;
  return std::max(w, 1);
}

// Width and start value are saved as the texts typed, not as the numbers derived from them; load
// and the next pass work those out again.
void Chart::store(StratChartSetup& s) const
{
  s.chartheight = chartheight;
  s.bottomlevel = bottomlevel;
  s.toplevel = toplevel;
  s.depths = depths;
  s.fontname = fontname;
  s.fontsize = fontsize;
  s.levelticks = levelticks;
  s.panels.clear();
  for (const Tspanel& g : graphs) {
    StratPanelSetup p;
    p.width = g.width;
    p.title = g.title;
    p.levelcolumn = g.levelcolumn;
    p.datastart = g.datastart;
    p.dataend = g.dataend;
    p.type = g.type;
    p.levelsleft = g.levelsleft;
    p.levelsright = g.levelsright;
    p.xstart = g.xstarttext;
    s.panels.push_back(p);
  }
}

void Chart::load(const StratChartSetup& s)
{
  chartheight = std::max(s.chartheight, 1);
  bottomlevel = s.bottomlevel;
  toplevel = s.toplevel;
  depths = s.depths;
  fontname = s.fontname;
  fontsize = s.fontsize;
  // SCALE refuses a count of 1, as it needs at least two ticks to form a step.
  levelticks = std::clamp(s.levelticks, 1, 25);
  graphs.clear();
  for (const StratPanelSetup& p : s.panels) {
    Tspanel g;
    g.width = p.width;
    int w = 100;
    // The text is kept even if it is not an integer; graphwidth then stays at its default. A
    // negative width becomes 0.
    if (parseinteger(p.width.toStdString(), w)) g.graphwidth = std::max(w, 0);
    g.title = p.title;
    g.levelcolumn = p.levelcolumn;
    g.datastart = p.datastart;
    g.dataend = p.dataend;
    // The type steers comparisons and the switch in redrawgraph, so a stored number outside the
    // eight types is moved to the nearest one.
    g.type = std::clamp(p.type, 0, 7);
    g.levelsleft = p.levelsleft;
    g.levelsright = p.levelsright;
    g.xstarttext = p.xstart;
    graphs.push_back(g);
  }
}

// Finds the outermost levels over the level columns of all panels. bottoml is the largest level
// for depths and the smallest otherwise. Panels whose level column is not in the selection are
// passed over without a message.
void bracketlevels(const Chart& chart, const Tcolumns* columns, double& bottoml, double& topl)
{
  // From the infinities: levels beyond 2147483647 (ages in years, depths in micrometres) are
  // levels too. Without any level the ends are +-2147483647.
  bottoml = chart.depths ? -inf : inf;
  topl = chart.depths ? inf : -inf;
  const auto none = [&] {
    bottoml = chart.depths ? -big : big;
    topl = chart.depths ? big : -big;
  };
  if (!columns) return none();
  for (const Tspanel& g : chart.graphs) {
    if (g.levelcolumn < 0 || g.levelcolumn >= static_cast<int>(columns->columnlist.size())) continue;
    const Tcolumn* c = columns->columnlist[static_cast<std::size_t>(g.levelcolumn)];
    // vec is 1-based, and nall may not match its size, so both limit the loop.
    for (int i = 1; i <= c->nall && i < static_cast<int>(c->vec.size()); ++i) {
      const double v = c->vec[static_cast<std::size_t>(i)];
      if (ismissing(v)) continue;
      if (chart.depths) {
        bottoml = std::max(bottoml, v);
        topl = std::min(topl, v);
      } else {
        bottoml = std::min(bottoml, v);
        topl = std::max(topl, v);
      }
    }
  }
  // Both ends are updated together, so testing one is enough to tell that no level was found.
  if (std::isinf(bottoml)) none();
}

// Only widens the shown range: depths of 100 to 500 with data from 50 to 400 become 50 to 500.
// Without any level, bracketlevels returns its ends reversed, so that max and min here keep the
// chart's own range.
void extendlevels(Chart& chart, const Tcolumns* columns)
{
  double b = 0, t = 0;
  bracketlevels(chart, columns, b, t);
  if (chart.depths) {
    chart.bottomlevel = std::max(chart.bottomlevel, b);
    chart.toplevel = std::min(chart.toplevel, t);
  } else {
    chart.bottomlevel = std::min(chart.bottomlevel, b);
    chart.toplevel = std::max(chart.toplevel, t);
  }
}

// Chooses a round step and round ends for about N ticks over FMN to FMX. IFAULT is 1 and the other
// results are left untouched when the range is reversed or not finite, or N is below 2.
void SCALE(double FMN, double FMX, int N, double& VALMIN, double& STEP, double& VALMAX, int& IFAULT, int& maxdecimals)
{
  static const double u[7] = {1.0, 1.5, 2.0, 2.5, 5.0, 7.5, 10.0};
  // The given ends are kept because FMN and FMX may be changed below, while decimals are counted
  // only for ticks inside the given range.
  const double a = FMN, b = FMX;
  IFAULT = 1;
  if (!(FMN <= FMX) || N <= 1 || !std::isfinite(FMN) || !std::isfinite(FMX)) return;
  const int m = N - 1;
  double X = FMX == 0 ? 1.0 : std::abs(FMX);
  // A range this narrow against its size counts as a single value and is stretched to zero, or to
  // 1 if the value is zero: 5 to 5 becomes 0 to 5.
  if ((FMX - FMN) / X <= 5e-6) {
    if (FMX < 0) FMX = 0;
    else if (FMX == 0) FMX = 1;
    else FMN = 0;
  }
  double step = (FMX - FMN) / m;
  if (!(step > 0) || !std::isfinite(step)) return;
  IFAULT = 0;
  // S is the step brought between 1 and 10, to be compared with the round steps in u. The small
  // tolerance in the search keeps a step that exceeds a round one only by rounding.
  double S = step;
  while (S < 1) S *= 10;
  while (S >= 10) S /= 10;
  int I = 0;
  while (I < 6 && u[I] < S - 1e-4) ++I;
  // Multiplying by the ratio keeps the power of ten. For 3 to 47 with N = 5 the step is 11, S is
  // 1.1, the next round value is 1.5, and the step becomes 15.
  step = step * u[I] / S;
  const double span = step * m;
  // X places the ticks about the middle of the data, counted in steps. For 130 to 170 with step 10
  // and span 40, X is 13.5, J is 13 and the scale starts at 130.
  X = (1 + (FMN + FMX - span) / step) / 2;
  double J = std::trunc(X - 1e-4);
  // trunc cuts towards zero, so negative positions need one step more to end up below the data.
  if (X < 0) J -= 1;
  double valmin = step * J;
  // Starts at zero if the data still fit: 3 to 47 with a span of 60 gives 0 to 60. The test
  // further down does the same for data that are not positive, with -47 to -3 giving -60 to 0.
  if (FMN >= 0 && span >= FMX) valmin = 0;
  double valmax = valmin + span;
  if (FMX <= 0 && -FMN <= span) {
    valmax = 0;
    valmin = -span;
  }
  STEP = step;
  VALMIN = valmin;
  VALMAX = valmax;
  maxdecimals = 0;
  bool exponent = false;
  const int count = tickcount(VALMIN, STEP, VALMAX);
  for (int k = 0; k < count; ++k) {
    const double v = tickat(VALMIN, STEP, k);
    if (a <= v && v <= b) {
      const std::string s = formatgeneral(v, 5, '.', 2);
      const std::size_t pp = s.find('.'), e = s.find('E');
      if (e != std::string::npos) exponent = true;
      else if (pp != std::string::npos) maxdecimals = std::max(maxdecimals, static_cast<int>(s.size() - pp - 1));
    }
  }
  // Ticks too small or too large for decimals are all written with an exponent.
  if (exponent) maxdecimals = -1;
}

// Counts the steps, so the tick at valmax itself is not included: 0 to 60 by 15 gives the four
// ticks 0, 15, 30 and 45. The test also catches NaN, and the cap bounds the loops and the
// conversion to int.
int tickcount(double valmin, double step, double valmax)
{
  if (!(step > 0) || !(valmax > valmin)) return 0;
  return static_cast<int>(std::min(std::round((valmax - valmin) / step), 100000.0));
}

double tickat(double valmin, double step, int k)
{
  // Multiplying instead of adding step after step keeps rounding errors from piling up.
  const double v = valmin + k * step;
  // A tick that stands for zero carries only the rounding of its computation.
  return std::abs(v) < 1e-6 * step ? 0 : v;
}

// Puts toplevel at the top margin and bottomlevel at H - B in either direction, and all levels in
// the middle when the range is flat. Levels outside the range give positions outside the frame, so
// callers test them first.
double dconvert(const Chart& chart, double d)
{
  const int H = chart.chartheight, T = Chart::topmargin, B = Chart::botmargin;
  if (flat(chart.bottomlevel, chart.toplevel)) return (T + H - B) / 2.0;
  if (chart.depths) return T + (d - chart.toplevel) * (H - T - B) / (chart.bottomlevel - chart.toplevel);
  return H - B - (d - chart.bottomlevel) * (H - T - B) / (chart.toplevel - chart.bottomlevel);
}

// The document may be null and is written only for SVG or PDF output after a complete pass. On
// false it keeps its old content, while the bitmap may be partly drawn.
bool redrawchart(Chart& chart, const Tcolumns* columns, QImage& bitmap, bool resetscale, Output output, QByteArray* document)
{
  Pass pass(chart, columns, bitmap, output);
  return pass.run(resetscale, document);
}

// The name must match exactly, including case, and the first matching row wins. Unknown names give
// opaque white, so such a zone still shows its outline and text.
TAlphaColor zonecolor(const QString& name)
{
  for (const ZoneColour& z : zonetable)
    if (name == QLatin1String(z.name))
      return 0xFF000000u | (static_cast<TAlphaColor>(z.r) << 16) | (static_cast<TAlphaColor>(z.g) << 8) | static_cast<TAlphaColor>(z.b);
  return 0xFFFFFFFF;
}

} // namespace stratchart
