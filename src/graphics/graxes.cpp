#include "graphics/graxes.h"

#include <QFontMetricsF>

#include <functional>

#include "graphics/grbasics.h"
#include "graphics/grexport.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The ticks of an axis from lo to hi with their labels, the values they stand for written by
// label (a tick of 2 on a log axis stands for 100). An axis that holds fewer than two of the ticks
// of its division (a range narrower than the doubles divide, one step wished across a gap) shows
// its two ends instead, so that no axis goes without numbers that tell its scale.
struct AxisTick {
  double at, step;
  QString label;
};

enum class Labelled { Plain, Log10, Log2 };

std::vector<AxisTick> axisticks(double lo, double hi, int wished, Labelled kind, const std::function<double(double)>& shown)
{
  std::vector<AxisTick> out;
  double first = 0, step = 0, last = 0;
  int fail = 0, decimals = 0;
  bool exponent = false;
  grticks(lo, hi, wished, first, step, last, fail, decimals, exponent);
  if (fail != 0) return out;
  std::vector<double> ticks = grtickrange(first, step, last, lo, hi);
  double snap = step; // the ends' ticks stand on them exactly
  if (ticks.size() < 2 && lo < hi) {
    ticks = {lo, hi};
    step = hi - lo;
    snap = 0;
    grlabelformat(ticks, step, decimals, exponent);
  }
  if (kind == Labelled::Plain) {
    for (const double t : ticks) out.push_back({t, snap, grticklabel(shown(t), decimals, exponent)});
    return out;
  }
  const double decade = kind == Labelled::Log10 ? 1 : std::log10(2.0);
  std::vector<double> decades;
  for (const double t : ticks) decades.push_back(shown(t) * decade);
  const std::vector<QString> labels = grlogticklabels(decades, step * decade);
  for (std::size_t i = 0; i < ticks.size(); ++i) out.push_back({ticks[i], snap, labels[i]});
  return out;
}

QString svgtext(double x, double y, float size, const QString& extra, const QString& text)
{
  return QStringLiteral("<text x=\"") + grnum(x) + QStringLiteral("\" y=\"") + grnum(y) + QStringLiteral("\" font-size=\"") +
         grnumf(size) + QLatin1Char('"') + extra + QLatin1Char('>') + grxmlescape(text) + QStringLiteral("</text>");
}

QString svgline(double x1, double y1, double x2, double y2, const QString& width, const QString& stroke)
{
  return grsvgelement("line", {{"x1", grnum(x1)}, {"y1", grnum(y1)}, {"x2", grnum(x2)}, {"y2", grnum(y2)},
                               {"stroke-width", width}, {"stroke", stroke}});
}

void blackline(grcontextP grc, GrCanvas& cv, double x1, double y1, double x2, double y2)
{
  cv.drawLine(x1, y1, x2, y2);
  if (grc->svg) grsvgline(grc, svgline(x1, y1, x2, y2, QStringLiteral("1"), QStringLiteral("black")));
}

// The font-family attribute of the graph's texts.
QString family(grcontextP grc) { return QStringLiteral(" font-family=\"") + grsvgfontfamily(grc) + QLatin1Char('"'); }

QString blackfill(grcontextP grc) { return QStringLiteral(" text-anchor=\"middle\" fill=\"black\"") + family(grc); }

// The row of the baseline of a text drawn centred in box, as the exports place texts.
double baseline(GrCanvas& cv, const QRectF& box)
{
  const QFontMetricsF fm(cv.painter().font());
  return box.top() + (box.height() - fm.height()) / 2 + fm.ascent();
}

// The font size, at most the graph's, in which the widest of texts fits in room pixels; the canvas
// is set to it. Labels too wide for their room are drawn smaller, all alike, rather than over
// each other, over an axis line or cut off.
// strict: the texts must fit (names that would be cut at the picture's edge), so a font that
// rounds back to a size too wide goes a pixel down.
float fitsize(grcontextP grc, GrCanvas& cv, const std::vector<QString>& texts, double room, bool strict = false)
{
  float size = grc->fontsize;
  for (int pass = 0; pass < (strict ? 8 : 4); ++pass) {
    double widest = 0;
    for (const QString& t : texts) widest = std::max(widest, cv.textWidth(t));
    if (widest <= room || room <= 0 || size <= 1) break;
    float next = std::max(1.0f, static_cast<float>(std::floor(size * room / widest * 10) / 10));
    if (strict && std::lround(next) >= std::lround(size)) next = std::max(1.0f, static_cast<float>(std::lround(size) - 1));
    size = next;
    cv.setFont(grc->font, size);
  }
  return size;
}

void colourscale(grcontextP grc, GrCanvas& cv)
{
  const double W = cv.width(), H = cv.height();
  const double L = (H - 140) / 3, B = (L + H) / 2;
  const double mn = grc->colorscalemin, mx = grc->colorscalemax;
  const double q[4] = {mn, 2.0 / 3 * mn + 1.0 / 3 * mx, 1.0 / 3 * mn + 2.0 / 3 * mx, mx};
  // Three digits, or as many more as tell the four apart (a scale from 1000.0001 to 1000.0004).
  std::vector<QString> texts;
  for (const std::string& t : grdistincttexts({q[0], q[1], q[2], q[3]}, 3, '.')) texts.push_back(QString::fromStdString(t));
  // The labels have the margin right of the bar.
  const float F = grc->fontsize, size = fitsize(grc, cv, texts, W - 42 - 1);
  const double drop = 3 * size / F;
  for (int k = 0; k < 4; ++k) {
    const QString& s = texts[static_cast<std::size_t>(k)];
    const double yk = B - k * L / 3;
    const double tw = cv.textWidth(s), th = cv.textHeight(s);
    cv.fillText(QRectF(W - 42, yk - th / 2, tw, th), s);
    if (grc->svg)
      grsvgline(grc, svgtext(W - 42, yk + drop, size,
                             QStringLiteral(" fill=\"") + grsvgcolor(cv.fillColor) +
                                 QLatin1Char('"') + family(grc) + QStringLiteral(" text-anchor=\"start\""),
                             s));
    if (grc->pdf) grpdftext(grc, s, W - 42, H - yk - drop, cv.fillColor, size);
  }
  if (size != F) cv.setFont(grc->font, F);
  const int n = static_cast<int>(std::trunc(L));
  for (int i = 1; i <= n; ++i) {
    const TAlphaColor c = grcolormap(grc, mn + (mx - mn) * (i - 1) / L);
    cv.strokeColor = c;
    cv.drawLine(W - 55, B - i, W - 45, B - i);
    if (grc->svg) grsvgline(grc, svgline(W - 55, B - i, W - 45, B - i, QStringLiteral("2.2"), grsvgcolor(c)));
    if (grc->pdf)
      grpdfop(grc, grpdfcolor(c) + QStringLiteral(" RG 2.0 w ") + grnum(W - 55) + QLatin1Char(' ') + grnum(H - B + i) +
                       QStringLiteral(" m ") + grnum(W - 45) + QLatin1Char(' ') + grnum(H - B + i) + QStringLiteral(" l S "));
  }
  cv.strokeColor = 0xFF000000u;
}

// The shift that keeps a text of width tw starting at x on a bitmap W pixels wide (a text wider
// than the bitmap starts at its left edge).
double inward(double x, double tw, double W)
{
  if (x + tw > W - 1) return std::max(1.0, W - 1 - tw) - x;
  if (x < 1) return 1 - x;
  return 0;
}

void ternarylabels(grcontextP grc, GrCanvas& cv)
{
  // The labels stand at the triangle's corners, wherever the viewport puts it: on a picture of
  // other proportions than the unit square the triangle is drawn to one scale in its middle. On
  // the unit square the corners are those of the plot area. A corner label longer than its
  // margin moves inward, so that it is drawn whole.
  const double W = cv.width(), H = cv.height();
  double left = 0, base = 0, right = 1, alsobase = 0, middle = 0.5, above = 0.9;
  grtopixel(grc, left, base);
  grtopixel(grc, right, alsobase);
  grtopixel(grc, middle, above);
  above += 4; // the top label's foot, a little above the apex
  const QString fill = QStringLiteral(" fill=\"") + grsvgcolor(cv.fillColor) + QLatin1Char('"') + family(grc);
  {
    const QString& s = grc->ternarylabel1;
    const double tw = cv.textWidth(s), th = cv.textHeight(s);
    const double dx = inward(middle - tw / 2, tw, W);
    cv.fillText(QRectF(middle - tw / 2 + dx, above - th, tw, th), s);
    if (grc->svg) grsvgline(grc, svgtext(middle + dx, above, grc->fontsize, fill + QStringLiteral(" text-anchor=\"middle\""), s));
    if (grc->pdf) grpdftext(grc, s, middle - tw / 2 + dx, H - above, cv.fillColor, grc->fontsize);
  }
  // The exports stand the lower labels on a baseline 3 pixels under the triangle's base, beside
  // its corners; one moved in under the triangle hangs below the base line instead.
  const double under = QFontMetricsF(cv.painter().font()).ascent();
  {
    const QString& s = grc->ternarylabel2;
    const double tw = cv.textWidth(s), th = cv.textHeight(s);
    const double dx = inward(left - tw, tw, W);
    const double drop = dx != 0 ? std::max(3.0, under) : 3;
    cv.fillText(QRectF(left - tw + dx, base, tw, th), s);
    if (grc->svg) grsvgline(grc, svgtext(left + dx, base + drop, grc->fontsize, fill + QStringLiteral(" text-anchor=\"end\""), s));
    if (grc->pdf) grpdftext(grc, s, left - tw + dx, H - base - drop, cv.fillColor, grc->fontsize);
  }
  {
    const QString& s = grc->ternarylabel3;
    const double tw = cv.textWidth(s), th = cv.textHeight(s);
    const double dx = inward(right, tw, W);
    const double drop = dx != 0 ? std::max(3.0, under) : 3;
    cv.fillText(QRectF(right + dx, base, tw, th), s);
    if (grc->svg) grsvgline(grc, svgtext(right + dx, base + drop, grc->fontsize, fill, s));
    if (grc->pdf) grpdftext(grc, s, right + dx, H - base - drop, cv.fillColor, grc->fontsize);
  }
}

// Where a tick stands, in pixels from the start of an axis of `length` pixels for lo..hi: a tick
// on an end up to the rounding of its steps stands exactly on it.
double tickoffset(double tick, double lo, double step, double scale, double length)
{
  const double at = grpixels(tick, lo, scale), tol = 1e-6 * step * scale;
  if (std::fabs(at) <= tol) return 0;
  if (std::fabs(at - length) <= tol) return length;
  return at;
}

// Room left between an axis title and the tick labels beside it.
constexpr double textgap = 2;

// The y axis title reads upward in the left margin, beyond the widest of the tick labels that
// stand in its column, so that it reads as one column beside them. When the tick labels leave
// no room there it stands level above the axis.
void yaxistitle(grcontextP grc, GrCanvas& cv, const QString& title, const std::vector<QRectF>& ticklabels)
{
  const double H = cv.height();
  const double tw = cv.textWidth(title), th = cv.textHeight(title);
  double x = 10;
  for (const QRectF& r : ticklabels)
    if (r.left() < 10 + th + textgap) x = std::min(x, r.left() - textgap - th);
  if (title.isEmpty()) x = 10;
  if (x >= 0) {
    grrotatedtext(grc, cv, x, (H + tw) / 2, -90, title);
    return;
  }
  double left = cv.width();
  for (const QRectF& r : ticklabels) left = std::min(left, r.left());
  left = std::max(1.0, std::min(left, 60.0));
  const double y = 70 - th / 2 - textgap - th;
  cv.fillText(QRectF(left, y, tw, th), title);
  if (grc->svg)
    grsvgline(grc, svgtext(left, y + 10, grc->fontsize, QStringLiteral(" fill=\"black\"") + family(grc), title));
  if (grc->pdf) grpdftext(grc, title, left, H - y - 10, 0xFF000000u, grc->fontsize);
}

} // namespace

void graxes(grcontextP grc, GrCanvas& cv)
{
  cv.dash = TStrokeDash::Solid;
  cv.thickness = 1;
  cv.strokeColor = 0xFF000000u;
  cv.fillColor = 0xFF000000u;
  if (grc->colorscale) colourscale(grc, cv);
  if (grc->ternary) {
    ternarylabels(grc, cv);
    return;
  }
  const double W = cv.width(), H = cv.height();
  const double x0 = -grc->xscalestart * grc->scalex, y0 = -grc->yscalestart * grc->scaley;
  const float F = grc->fontsize;
  const QString blackend = QStringLiteral(" fill=\"black\"") + family(grc) + QStringLiteral(" text-anchor=\"end\"");

  // 1. Axis lines.
  if (grc->centerAx) {
    blackline(grc, cv, x0 + 60, 70, x0 + 60, H - 70);
    blackline(grc, cv, 60, H - y0 - 70, W - 60, H - y0 - 70);
    if (grc->pdf)
      grpdfop(grc, QStringLiteral("0 0 0 RG 1 w ") + grnum(x0 + 60) + QLatin1Char(' ') + grnum(H - 70) + QStringLiteral(" m ") +
                       grnum(x0 + 60) + QStringLiteral(" 70 l 60 ") + grnum(y0 + 70) + QStringLiteral(" m ") + grnum(W - 60) +
                       QLatin1Char(' ') + grnum(y0 + 70) + QStringLiteral(" l S "));
  } else if (!grc->frame) {
    blackline(grc, cv, 60, 70, 60, H - 70);
    if (grc->pdf) grpdfop(grc, QStringLiteral("0 0 0 RG 1 w 60 ") + grnum(H - 70) + QStringLiteral(" m 60 70 l S "));
    if (!grc->nohorizaxis) {
      blackline(grc, cv, 60, H - 70, W - 60, H - 70);
      if (grc->pdf) grpdfop(grc, QStringLiteral("0 0 0 RG 1 w 60 70 m ") + grnum(W - 60) + QStringLiteral(" 70 l S "));
    }
  }

  // 2. x category labels. Names too long for the margin beside the plot area are drawn smaller,
  // all alike, so that each stands whole inside the picture.
  if (grc->xlabels) {
    const int m = std::min<int>(grc->M, static_cast<int>(grc->xlabelstringlist.size()));
    std::vector<QString> names;
    for (int i = 1; i <= m; ++i) names.push_back(grc->xlabelstringlist[i - 1].left(20));
    const double v = grc->vertfontrotation * M_PI / 180;
    double room = 57 - 1;
    if (!grc->flipaxes) {
      // A turned label runs from 3 pixels below the plot area towards the bottom edge.
      const double down = std::fabs(std::sin(v)), across = std::fabs(std::cos(v));
      room = down > 1e-3 ? (67 - 1 - across * cv.textHeight(QString())) / down : W;
    }
    const float size = fitsize(grc, cv, names, room, true);
    for (int i = 1; i <= m; ++i) {
      const QString& s = names[static_cast<std::size_t>(i - 1)];
      const double tw = cv.textWidth(s), th = cv.textHeight(s);
      if (grc->flipaxes) {
        const double c = i - grc->yscalestart + grc->xlabeloffset;
        const double py = H - c * grc->scaley - 70;
        const QRectF box(57 - tw, py - 7, tw, th);
        cv.fillText(box, s);
        if (grc->svg) grsvgline(grc, svgtext(57, baseline(cv, box), size, blackend, s));
        if (grc->pdf) grpdftext(grc, s, 57 - tw, H - py - th + 7, 0xFF000000u, size);
      } else {
        const double c = i - grc->xscalestart + grc->xlabeloffset;
        const double px = c * grc->scalex + 60;
        grrotatedtext(grc, cv, px - std::cos(v) * tw / 2 - 8, H + tw * std::sin(v) - 67, -grc->vertfontrotation, s, size);
      }
    }
    if (size != F) cv.setFont(grc->font, F);
  }

  // 3. y category labels.
  if (grc->ylabels) {
    const int nn = std::min<int>(grc->N, static_cast<int>(grc->ylabelstringlist.size()));
    std::vector<QString> names;
    for (int i = 1; i <= nn; ++i) names.push_back(grc->ylabelstringlist[i - 1].left(20));
    const float size = fitsize(grc, cv, names, 57 - 1, true);
    for (int i = 1; i <= nn; ++i) {
      const QString& s = names[static_cast<std::size_t>(i - 1)];
      const double tw = cv.textWidth(s), th = cv.textHeight(s);
      const double c = (1 - i) - grc->yscalestart + grc->xlabeloffset;
      const double py = H - c * grc->scaley - 70;
      const QRectF box(57 - tw, py - 7, tw, th);
      cv.fillText(box, s);
      if (grc->svg) grsvgline(grc, svgtext(57, size == F ? py + 3 : baseline(cv, box), size, blackend, s));
      if (grc->pdf) grpdftext(grc, s, 57 - tw, H - py - th + 9, 0xFF000000u, size);
    }
    if (size != F) cv.setFont(grc->font, F);
  }

  // Boxes of the tick labels drawn so far; the axis titles keep clear of them.
  std::vector<QRectF> ticklabels;

  // 4. Numeric x axis.
  if ((!grc->xlabels || grc->flipaxes) && !grc->nohorizaxis) {
    // A log axis labels values, which are positive whatever the sign of their logarithm.
    const bool absolute = grc->flipaxes && grc->absolutey && !grc->logx;
    const auto shown = [absolute](double t) { return absolute ? std::fabs(t) : t; };
    struct Tick {
      double px;
      QString s;
    };
    std::vector<Tick> ticks;
    std::vector<QString> texts;
    for (const AxisTick& tick : axisticks(grc->xscalestart, grc->xscaleend, grc->mintick,
                                          grc->logx ? Labelled::Log10 : Labelled::Plain, shown)) {
      if (grc->centerAx && shown(tick.at) == 0) continue;
      ticks.push_back({tickoffset(tick.at, grc->xscalestart, tick.step, grc->scalex, grc->width), tick.label});
      texts.push_back(tick.label);
    }
    // Each label has the room between its neighbours' ticks, less a gap.
    double room = grc->width;
    for (std::size_t i = 1; i < ticks.size(); ++i) room = std::min(room, std::fabs(ticks[i].px - ticks[i - 1].px) - 4);
    float size = fitsize(grc, cv, texts, room);
    // Below half the font labels cannot be read: a narrow graph labels every k-th tick
    // instead, at that size.
    std::size_t every = 1;
    if (const float least = 0.5f * F; size < least) {
      size = least;
      cv.setFont(grc->font, size);
      double widest = 0;
      for (const QString& t : texts) widest = std::max(widest, cv.textWidth(t));
      every = static_cast<std::size_t>(std::max(1.0, std::ceil((widest + 4) / std::max(room + 4, 1.0))));
    }
    const double drop = 16 + (size - F) * 11 / F;  // the baseline under the tick, for the font's size
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const Tick& tick = ticks[i];
      const double px = tick.px;
      const QString& s = tick.s;
      const double tw = cv.textWidth(s), th = cv.textHeight(s);
      const double base = grc->centerAx ? H - y0 - 70 : H - 70;
      blackline(grc, cv, px + 60, base, px + 60, base + 5);
      if (i % every != 0) {
        if (grc->pdf) {
          const double pb = grc->centerAx ? y0 + 70 : 70;
          grpdfop(grc, QStringLiteral("0 0 0 RG 1 w ") + grnum(px + 60) + QLatin1Char(' ') + grnum(pb) + QStringLiteral(" m ") +
                           grnum(px + 60) + QLatin1Char(' ') + grnum(pb - 5) + QStringLiteral(" l S "));
        }
        continue;
      }
      const double dx = inward(px + 60 - tw / 2, tw, W);
      const QRectF box(px + 60 - tw / 2 + dx, grc->centerAx ? base + 7 : base + 5, tw, th);
      ticklabels.push_back(box);
      cv.fillText(box, s);
      if (grc->svg) grsvgline(grc, svgtext(px + 60 + dx, base + drop, size, blackfill(grc), s));
      if (grc->pdf) {
        const double pb = grc->centerAx ? y0 + 70 : 70;
        grpdfop(grc, QStringLiteral("0 0 0 RG 1 w ") + grnum(px + 60) + QLatin1Char(' ') + grnum(pb) + QStringLiteral(" m ") +
                         grnum(px + 60) + QLatin1Char(' ') + grnum(pb - 5) + QStringLiteral(" l S "));
        grpdftext(grc, s, px - tw / 2 + 60 + dx, pb - drop, 0xFF000000u, size);
      }
    }
    if (size != F) cv.setFont(grc->font, F);
    // The title stands below every tick label it would cover (a large font makes them taller).
    const QString title = grc->flipaxes ? grc->ylabeltext : grc->xlabeltext;
    const double tw = cv.textWidth(title), th = cv.textHeight(title);
    const double dx = inward(W / 2 - tw / 2, tw, W);
    QRectF box(W / 2 - tw / 2 + dx, H - 45, tw, th);
    for (bool moved = true; moved;) {
      moved = false;
      for (const QRectF& r : ticklabels)
        if (box.intersects(r.adjusted(0, 0, 0, textgap))) {
          box.moveTop(r.bottom() + textgap);
          moved = true;
        }
    }
    if (box.bottom() > H) box.moveTop(std::max(0.0, H - th));
    const double lowered = box.top() - (H - 45);
    cv.fillText(box, title);
    if (grc->svg) grsvgline(grc, svgtext(W / 2 + dx, H - 35 + lowered, F, blackfill(grc), title));
    if (grc->pdf) grpdftext(grc, title, W / 2 - tw / 2 + dx, 35 - lowered, 0xFF000000u, F);
  }

  // 5. Numeric y axis.
  if ((!grc->xlabels || !grc->flipaxes) && !grc->ylabels) {
    ticklabels.clear();
    {
      struct Tick {
        double py;
        QString s;
      };
      std::vector<Tick> ticks;
      const bool negative = grc->negativey, absolute = grc->absolutey && !grc->logy && !grc->linearizey;
      const auto shown = [negative, absolute](double t) {
        const double u = negative ? -t : t;
        return absolute ? std::fabs(u) : u;
      };
      const Labelled kind = grc->linearizey ? Labelled::Log2 : grc->logy ? Labelled::Log10 : Labelled::Plain;
      for (const AxisTick& tick : axisticks(grc->yscalestart, grc->yscaleend, grc->mintick2, kind, shown)) {
        if (grc->centerAx && shown(tick.at) == 0) continue;
        ticks.push_back({tickoffset(tick.at, grc->yscalestart, tick.step, grc->scaley, grc->height), tick.label});
      }
      // The labels stand right-aligned 7 pixels left of the axis line, in the room left of them.
      const double xb = grc->centerAx ? x0 : 0;
      std::vector<QString> texts;
      for (const Tick& k : ticks) texts.push_back(k.s);
      const float size = fitsize(grc, cv, texts, xb + 53 - 1);
      // Ticks closer than a line of text label every k-th of them, rather than labels over each
      // other.
      double gap = grc->height;
      for (std::size_t i = 1; i < ticks.size(); ++i) gap = std::min(gap, std::fabs(ticks[i].py - ticks[i - 1].py));
      const double line = ticks.empty() ? 0 : cv.textHeight(ticks.front().s);
      const std::size_t every = gap > 0 && gap < line ? static_cast<std::size_t>(std::ceil(line / gap)) : 1;
      for (std::size_t i = 0; i < ticks.size(); ++i) {
        const Tick& k = ticks[i];
        const double py = k.py;
        const QString& s = k.s;
        const double tw = cv.textWidth(s), th = cv.textHeight(s);
        blackline(grc, cv, xb + 55, H - py - 70, xb + 60, H - py - 70);
        if (i % every != 0) {
          if (grc->pdf)
            grpdfop(grc, QStringLiteral("0 0 0 RG 1 w ") + grnum(xb + 55) + QLatin1Char(' ') + grnum(py + 70) + QStringLiteral(" m ") +
                             grnum(xb + 60) + QLatin1Char(' ') + grnum(py + 70) + QStringLiteral(" l S "));
          continue;
        }
        const double dx = inward(xb + 53 - tw, tw, W);
        const QRectF box(xb + 53 - tw + dx, H - py - 70 - th / 2, tw, th);
        ticklabels.push_back(box);
        cv.fillText(box, s);
        if (grc->svg)
          grsvgline(grc, svgtext(xb + 52 + dx, size == F ? H - py - 66 : H - py - 70 + 4 * size / F, size,
                                 QStringLiteral(" text-anchor=\"end\" fill=\"black\"") + family(grc), s));
        if (grc->pdf) {
          grpdfop(grc, QStringLiteral("0 0 0 RG 1 w ") + grnum(xb + 55) + QLatin1Char(' ') + grnum(py + 70) + QStringLiteral(" m ") +
                           grnum(xb + 60) + QLatin1Char(' ') + grnum(py + 70) + QStringLiteral(" l S "));
          grpdftext(grc, s, xb - tw + 53 + dx, size == F ? py + 66 : py + 70 - 4 * size / F, 0xFF000000u, size);
        }
      }
      if (size != F) cv.setFont(grc->font, F);
    }
    const QString title = grc->flipaxes ? grc->xlabeltext : grc->ylabeltext;
    cv.fillColor = 0xFF000000u;
    yaxistitle(grc, cv, title, ticklabels);
  }
}
