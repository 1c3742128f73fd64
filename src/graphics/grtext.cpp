#include "graphics/grtext.h"

#include "graphics/grbasics.h"
#include "graphics/grexport.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void addplain(grcontextP grc, otype kind, double x, double y, int tag, TAlphaColor color, const QString& text,
              bool visible)
{
  grobject& o = gradd(grc, kind);
  o.x1 = o.x2 = o.x1r = x;
  o.y1 = o.y2 = o.y1r = y;
  o.tag = tag;
  o.Color = color;
  o.text = text;
  o.visible = visible;
}

TAlphaColor textcolor(grcontextP grc, const grobject& o) { return grc->colors ? o.Color : 0xFF000000u; }

} // namespace

void graddtext(grcontextP grc, double x, double y, int tag, TAlphaColor color, const QString& text, bool visible)
{
  addplain(grc, otype::Txt, x, y, tag, color, text, visible);
}

void graddtextright(grcontextP grc, double x, double y, int tag, TAlphaColor color, const QString& text, bool visible)
{
  addplain(grc, otype::TxtRight, x, y, tag, color, text, visible);
}

void graddtextcenter(grcontextP grc, double x, double y, int tag, TAlphaColor color, const QString& text, bool visible)
{
  addplain(grc, otype::TxtCenter, x, y, tag, color, text, visible);
}

void graddtextrot(grcontextP grc, double x, double y, int tag, int pin, TAlphaColor color, const QString& text)
{
  grobject& o = gradd(grc, otype::TxtRot);
  o.x1 = o.x2 = x;
  o.y1 = o.y2 = y;
  o.tag = tag;
  o.pin = pin;
  o.Color = color;
  o.text = text;
}

void graddtoplabel(grcontextP grc, double slot, double nslots, int tag, TAlphaColor color, const QString& text)
{
  grobject& o = gradd(grc, otype::Toplabel);
  o.x1 = slot;
  o.x2 = nslots;
  o.tag = tag;
  o.Color = color;
  o.text = text;
}

void grrotatedtext(grcontextP grc, GrCanvas& canvas, double x, double y, double angle, const QString& text, float size)
{
  QPainter& p = canvas.painter();
  const QTransform m0 = p.transform();
  QTransform t;
  t.translate(x, y);
  t.rotate(angle);
  p.setTransform(t * m0);
  canvas.fillText(QRectF(0, 0, canvas.textWidth(text), canvas.textHeight(text)), text, false);
  p.setTransform(m0);
  const float F = size > 0 ? size : grc->fontsize;
  // The exports stand the text on a baseline 10 pixels across at the graph's font size.
  const double across = 10.0 * F / grc->fontsize;
  if (grc->svg)
    grsvgline(grc, QStringLiteral("<text transform=\"translate(") + grnum(x + across) + QLatin1Char(',') + grnum(y) +
                       QStringLiteral("),rotate(") + grnum(angle) + QStringLiteral(")\" font-size=\"") + grnumf(F) +
                       QStringLiteral("\" fill=\"") + grsvgcolor(canvas.fillColor) +
                       QStringLiteral("\" font-family=\"") + grsvgfontfamily(grc) + QStringLiteral("\">") + grxmlescape(text) + QStringLiteral("</text>"));
  if (grc->pdf) {
    double c = std::cos(-angle * M_PI / 180), s = std::sin(-angle * M_PI / 180);
    if (std::fabs(c) < 1e-8) c = 0;
    if (std::fabs(s) < 1e-8) s = 0;
    QString line = grpdfcolor(canvas.fillColor) + QStringLiteral(" rg BT /F1 ") + grnumf(F) + QStringLiteral(" Tf ");
    for (double v : {c, s, -s, c, x + across, canvas.height() - y}) line += grnum(v) + QLatin1Char(' ');
    line += QStringLiteral("Tm 0 0 Td (") + grpdfescape(text) + QStringLiteral(")Tj ET ");
    grpdfop(grc, line);
  }
}

namespace {

enum class Anchor { Hang, Right, Centre };

void drawplain(grcontextP grc, int index, GrCanvas& canvas, Anchor anchor)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  if (!o.visible) return;
  double x = o.x1, y = o.y1;
  if (anchor == Anchor::Hang) {
    if (grc->logx) x = grlog10(x);
    if (grc->logy) y = grlog10(y);
  }
  // Off a framed graph a placed label may stand in a margin: its anchor says whether it is drawn.
  if (groutside(grc, x, y)) {
    if (grc->frame) return;
    double x0 = o.x1r, y0 = o.y1r;
    if (anchor == Anchor::Hang) {
      if (grc->logx) x0 = grlog10(x0);
      if (grc->logy) y0 = grlog10(y0);
    }
    if (groutside(grc, x0, y0)) return;
  }
  grtopixel(grc, x, y);
  const double w = canvas.textWidth(o.text), h = canvas.textHeight(o.text);
  canvas.fillColor = textcolor(grc, o);
  QRectF box;
  switch (anchor) {
  case Anchor::Hang: box = QRectF(x, y, w, h); break;
  case Anchor::Right: box = QRectF(x - w, y - h / 2, w, h); break;
  case Anchor::Centre: box = QRectF(x - w / 2, y - h / 2, w, h); break;
  }
  // A text near the border of the area texts may take moves inward so that it is drawn whole, not
  // cut by the clip or the bitmap's edge (a text larger than the area keeps its left or top edge).
  const QRectF plot = grlabelarea(grc, canvas);
  auto inward = [](double lo, double hi, double plotlo, double plothi) {
    constexpr double slack = 0.01;  // placed labels land on the border up to rounding
    if (hi > plothi + slack) return std::max(plotlo, plothi - (hi - lo)) - lo;
    if (lo < plotlo - slack) return plotlo - lo;
    return 0.0;
  };
  const double dx = inward(box.left(), box.right(), plot.left(), plot.right());
  const double dy = inward(box.top(), box.bottom(), plot.top(), plot.bottom());
  box.translate(dx, dy);
  x += dx;
  y += dy;
  canvas.fillText(box, o.text);
  const float F = grc->fontsize;
  if (grc->svg) {
    QString s = QStringLiteral("<text x=\"") + grnum(x) + QStringLiteral("\" y=\"") +
                grnum(anchor == Anchor::Hang ? y + 10 : y + 5) + QStringLiteral("\" font-size=\"") + grnumf(F) +
                QStringLiteral("\" fill=\"") + grsvgcolor(canvas.fillColor) + QStringLiteral("\" font-family=\"") + grsvgfontfamily(grc) + QLatin1Char('"');
    if (anchor == Anchor::Right) s += QStringLiteral(" text-anchor=\"end\"");
    if (anchor == Anchor::Centre) s += QStringLiteral(" text-anchor=\"middle\"");
    grsvgline(grc, s + QLatin1Char('>') + grxmlescape(o.text) + QStringLiteral("</text>"));
  }
  if (grc->pdf) {
    const double H = canvas.height();
    switch (anchor) {
    case Anchor::Hang: grpdftext(grc, o.text, x, H - y - 10, canvas.fillColor, F); break;
    // Centred on its row as the screen draws it, not hanging from it.
    case Anchor::Right: grpdftext(grc, o.text, x - w, H - y - 5, canvas.fillColor, F); break;
    case Anchor::Centre: grpdftext(grc, o.text, x - w / 2, H - y - 5, canvas.fillColor, F); break;
    }
  }
}

} // namespace

void grdrawtext(grcontextP grc, int index, GrCanvas& canvas) { drawplain(grc, index, canvas, Anchor::Hang); }
void grdrawtextright(grcontextP grc, int index, GrCanvas& canvas) { drawplain(grc, index, canvas, Anchor::Right); }
void grdrawtextcenter(grcontextP grc, int index, GrCanvas& canvas) { drawplain(grc, index, canvas, Anchor::Centre); }

void grdrawtextrot(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  double x = o.x1, y = o.y1;
  if (groutside(grc, x, y)) return;
  grtopixel(grc, x, y);
  canvas.fillColor = textcolor(grc, o);
  const double hgt = canvas.textHeight(o.text);
  const double d = o.pin != 0 ? canvas.textWidth(o.text) / 2 : hgt;
  const double v = grc->vertfontrotation * M_PI / 180;
  grrotatedtext(grc, canvas, x - hgt / 2 * std::sin(v) - 2, y - d * std::cos(v) - 2, -grc->vertfontrotation, o.text);
}

namespace {
// The place of a heading's box at the canvas's font, and whether its top stands inside the picture.
bool toplabelfits(grcontextP grc, GrCanvas& canvas, const grobject& o, const QString& text, double& x, double& y)
{
  const double v = grc->vertfontrotation * M_PI / 180;
  const double hgt = canvas.textHeight(text);
  x = o.x1 * (canvas.width() - 120) / (o.x2 + 1) - hgt / 2 * std::sin(v) + 58;
  y = 64 - hgt * std::cos(v) / 2;
  QTransform t;
  t.translate(x, y);
  t.rotate(-grc->vertfontrotation);
  return t.mapRect(QRectF(0, 0, canvas.textWidth(text), hgt)).top() >= 0;
}
} // namespace

float grtoplabelsize(grcontextP grc, GrCanvas& canvas)
{
  // A heading too long for the margin above the plot area is drawn smaller, so that it stands
  // whole inside the picture rather than cut at its top edge; the longest one sets the size of all.
  const float F = grc->fontsize;
  float size = F;
  double x = 0, y = 0;
  for (const auto& p : grc->grobjects) {
    const grobject& o = *p;
    if (o.tag != 10 || o.otyp != otype::Toplabel) continue;
    const QString text = o.text.left(18);
    for (int pass = 0; pass < 40 && size > 1 && !toplabelfits(grc, canvas, o, text, x, y); ++pass) {
      size = std::max(1.0f, static_cast<float>(std::lround(size) - 1));
      canvas.setFont(grc->font, size);
    }
  }
  if (size != F) canvas.setFont(grc->font, F);
  return size;
}

void grdrawtoplabel(grcontextP grc, int index, GrCanvas& canvas, float size)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  canvas.fillColor = textcolor(grc, o);
  const QString text = o.text.left(18);
  const float F = grc->fontsize;
  if (size != F) canvas.setFont(grc->font, size);
  double x = 0, y = 0;
  toplabelfits(grc, canvas, o, text, x, y);
  grrotatedtext(grc, canvas, x, y, -grc->vertfontrotation, text, size);
  if (size != F) canvas.setFont(grc->font, F);
}

QRectF grlabelarea(grcontextP grc, const GrCanvas& canvas)
{
  if (grc->frame) return QRectF(QPointF(60, 70), QPointF(canvas.width() - 60, canvas.height() - 70));
  return QRectF(0, 0, canvas.width(), canvas.height());
}

void grplacelabels(grcontextP grc, GrCanvas& canvas, const std::function<bool()>& going)
{
  const int W = canvas.width(), H = canvas.height();
  // Labels that take part, with their anchors in pixels. An anchor whose pixel is not finite or
  // lies far off the bitmap (a viewport of +-1e308 has no usable scale) takes no part.
  const double far = 4.0 * (W + H) + 1000;
  // A label is an object, or member k of a run of labels.
  struct Label {
    grobject* o;
    std::size_t k;
  };
  // Sets a label's position: a run keeps positions only once one leaves its anchor.
  const auto setposition = [](const Label& l, double x, double y) {
    if (l.o->otyp != otype::Run) {
      l.o->x1 = x;
      l.o->y1 = y;
      return;
    }
    const std::size_t k = l.k;
    const grobject& run = *l.o;
    const grrun& r = run.run;
    if (r.placedx.empty() && x == run.pointlistx[k] && y == run.pointlisty[k]) return;
    grrun& w = l.o->run.mut();
    if (w.placedx.empty()) {
      w.placedx = run.pointlistx.get();
      w.placedy = run.pointlisty.get();
    }
    w.placedx[k] = x;
    w.placedy[k] = y;
  };
  std::vector<Label> labels;
  std::vector<double> axp, ayp;
  std::size_t seen = 0;
  // The anchor (x1r, y1r) of a label; false when it takes no part.
  const auto take = [&](const Label& l, double ax, double ay) {
    double x = ax, y = ay;
    if (grc->logx) x = grlog10(x);
    if (grc->logy) y = grlog10(y);
    if (groutside(grc, x, y) || !std::isfinite(x) || !std::isfinite(y)) return;
    grtopixel(grc, x, y);
    if (!(std::fabs(x) <= far && std::fabs(y) <= far)) {
      setposition(l, ax, ay);
      return;
    }
    labels.push_back(l);
    axp.push_back(x);
    ayp.push_back(y);
  };
  const std::size_t count = grc->grobjects.size();
  for (std::size_t j = 0; j < count; ++j) {
    grobject& o = *grc->grobjects[j];
    if (o.otyp == otype::Run) {
      if (o.run.get().kind != otype::Txt || !o.visible) continue;
      const std::size_t members = grmembers(o);
      for (std::size_t k = 0; k < members; ++k) {
        if (going && seen++ % grobjectstride == grobjectstride - 1 && !going()) return;
        take({&o, k}, o.pointlistx[k], o.pointlisty[k]);
      }
      continue;
    }
    if (going && seen++ % grobjectstride == grobjectstride - 1 && !going()) return;
    if (o.otyp != otype::Txt || !o.visible) continue;
    take({&o, 0}, o.x1r, o.y1r);
  }
  const int n = static_cast<int>(labels.size());
  if (n > 200 || n == 0) return;
  const auto labeltext = [&](const Label& l) {
    if (l.o->otyp != otype::Run) return l.o->text;
    grobject member;
    grrunmember(*l.o, l.k, member);
    return member.text;
  };
  std::vector<int> ax(n + 1), ay(n + 1), lx(n + 1), ly(n + 1), w(n + 1);
  int c = 8;
  const QRectF area = grlabelarea(grc, canvas);
  const int left = std::max(1, static_cast<int>(area.left())), top = std::max(1, static_cast<int>(area.top()));
  const int right = static_cast<int>(area.right()), bottom = static_cast<int>(area.bottom());
  for (int i = 1; i <= n; ++i) {
    const double px = axp[i - 1], py = ayp[i - 1];
    ax[i] = static_cast<int>(std::trunc(px));
    ay[i] = static_cast<int>(std::trunc(py));
    const QString text = labeltext(labels[i - 1]);
    const double tw = canvas.textWidth(text);
    lx[i] = ax[i] + 4;
    ly[i] = ay[i] - 4;
    if (lx[i] > right) lx[i] = static_cast<int>(std::trunc(right - tw - 4));
    if (ly[i] < top) ly[i] = top;
    w[i] = static_cast<int>(std::trunc(tw));
    c = static_cast<int>(std::trunc(canvas.textHeight(text)));
  }
  // Pies are obstacles: a label over a wedge hides it. Each pie counts once, as its disc in pixels.
  struct Disc {
    double x, y, r;
  };
  std::vector<Disc> discs;
  for (const auto& p : grc->grobjects) {
    const grobject& o = *p;
    if (o.otyp != otype::Sector || grc->logx || grc->logy) continue;
    double x = o.x1r, y = o.y1r;
    grtopixel(grc, x, y);
    const Disc d{x, y, std::fabs(o.r) * grc->scalex};
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.r)) continue;
    if (!discs.empty() && discs.back().x == d.x && discs.back().y == d.y && discs.back().r == d.r) continue;
    discs.push_back(d);
  }
  const auto overdisc = [&](int x, int y, int r) {
    for (const Disc& d : discs) {
      const double nx = std::clamp(d.x, double(x), double(r)), ny = std::clamp(d.y, double(y), double(y + c));
      if (std::hypot(nx - d.x, ny - d.y) < d.r) return true;
    }
    return false;
  };
  const int refused = -1;
  // Candidates keep the whole label where texts may stand: inside the plot area of a framed graph
  // (its clip would cut a label in a margin), anywhere in the picture otherwise (a pie's labels
  // go beside it, not over it).
  auto fit = [&](int j, int x, int y) -> int {
    const int r = x + w[j] - 1;
    if (x < left || r > right || y < top || y + c > bottom) return refused;
    if (!discs.empty() && overdisc(x, y, r)) return refused;
    for (int i = 1; i <= n; ++i)
      if (i != j && y <= ay[i] && ay[i] <= y + c && x - 3 <= ax[i] && ax[i] <= r + 3) return refused;
    int found = 0;
    for (int i = 1; i <= n; ++i) {
      if (i == j) continue;
      // Boxes a line high overlap when their tops are less than a line apart.
      if (y - c < ly[i] && ly[i] < y + c && lx[i] <= r && x <= lx[i] + w[i]) {
        if (found != 0 || ly[j] == -i) return refused;
        found = i;
      }
    }
    return found;
  };
  for (int pass = 0; pass < 10; ++pass) {
    bool changed = false;
    for (int j = 1; j <= n; ++j) {
      if (ly[j] > 0 && fit(j, lx[j], ly[j]) == 0) continue;
      changed = true;
      // Each push-off moves another label; the bound keeps a pathological chain finite.
      for (int attempt = 0; attempt <= n; ++attempt) {
        std::vector<std::pair<int, int>> cands;
        cands.push_back({ax[j] + 4, ay[j] - c / 2});
        cands.push_back({ax[j] - w[j] - 4, ay[j] - c / 2});
        const int s = ax[j] - w[j] >= 2 ? ax[j] - w[j] : 1;
        const int s4 = (s + 3) / 4 * 4;
        for (int x = s4; x <= ax[j]; x += 4) cands.push_back({x, ay[j] - c});
        for (int x = s4; x <= ax[j]; x += 4) cands.push_back({x, ay[j]});
        int lastk = 0;
        bool placed = false;
        for (const auto& [x, y] : cands) {
          const int outcome = fit(j, x, y);
          if (outcome == 0) {
            lx[j] = x;
            ly[j] = y;
            placed = true;
            break;
          }
          if (outcome > 0) lastk = outcome;
        }
        if (placed) break;
        if (lastk == 0) {
          ly[j] = 0;
          break;
        }
        ly[lastk] = -j;
        if (attempt == n) ly[j] = 0;
      }
    }
    if (!changed) break;
  }
  for (int i = 1; i <= n; ++i) {
    const Label& l = labels[i - 1];
    if (ly[i] > 0) {
      double x = grfrompixels(lx[i] - 60, grc->xscalestart, grc->xscaleend, grc->scalex);
      double y = grfrompixels(grc->height - ly[i] + 70, grc->yscalestart, grc->yscaleend, grc->scaley);
      // The label drawer takes the logarithm of a stored position on a log axis.
      if (grc->logx) x = std::pow(10.0, x);
      if (grc->logy) y = std::pow(10.0, y);
      setposition(l, x, y);
    } else if (l.o->otyp == otype::Run) {
      setposition(l, l.o->pointlistx[l.k], l.o->pointlisty[l.k]);
    } else {
      setposition(l, l.o->x1r, l.o->y1r);
    }
  }
}
