#include "graphics/grcontext.h"

#include <algorithm>

#include "graphics/grbasics.h"
#include "numerics/betaquantile.h"

#include <atomic>
#include <cmath>
#include <limits>

grcontextP grcreate(const QImage& bitmap, GraphHost* host)
{
  auto* grc = new grcontext;
  grc->bitmap = bitmap;
  grc->paintbox = host;
  return grc;
}

grobject& gradd(grcontextP grc, otype kind)
{
  auto o = std::make_unique<grobject>();
  o->otyp = kind;
  grc->grobjects.push_back(std::move(o));
  return *grc->grobjects.back();
}

namespace {
std::atomic<int> forcedruns{0};
} // namespace

bool grmakesrun(std::size_t count)
{
  const int mode = forcedruns.load(std::memory_order_relaxed);
  return mode > 0 || (mode == 0 && count >= grrunminimum);
}

void grforceruns(int mode) { forcedruns.store(mode, std::memory_order_relaxed); }

std::size_t grmembers(const grobject& o)
{
  return o.otyp == otype::Run ? std::min(o.pointlistx.size(), o.pointlisty.size()) : 1;
}

void grrunmember(const grobject& run, std::size_t k, grobject& m)
{
  const grrun& r = run.run;
  m = grobject();
  m.tag = run.tag;
  const double x = run.pointlistx[k], y = run.pointlisty[k];
  if (r.kind == otype::Txt) {
    m.otyp = otype::Txt;
    const bool placed = r.placedx.size() > k && r.placedy.size() > k;
    m.x1 = placed ? r.placedx[k] : x;
    m.y1 = placed ? r.placedy[k] : y;
    m.x2 = m.x1r = x;
    m.y2 = m.y1r = y;
    m.Color = run.Color;
    const qsizetype row = r.rows.empty() ? r.first + static_cast<qsizetype>(k) : r.rows[k];
    if (row >= 0 && row < r.texts.size()) m.text = r.texts[row];
    m.visible = run.visible;
    return;
  }
  m.otyp = r.kinds.empty() ? r.kind : static_cast<otype>(r.kinds[k]);
  m.x1 = m.x2 = x;
  m.y1 = m.y2 = y;
  m.Color = r.colors.empty() ? run.Color : r.colors[k];
  if (!r.symbols.empty()) m.symbol = r.symbols[k];
}

std::size_t grobjectcount(const grcontext& g)
{
  std::size_t n = 0;
  for (const auto& o : g.grobjects) n += grmembers(*o);
  return n;
}

void grexpandruns(grcontextP grc)
{
  if (std::none_of(grc->grobjects.begin(), grc->grobjects.end(), [](const auto& o) { return o->otyp == otype::Run; }))
    return;
  std::vector<std::unique_ptr<grobject>> all;
  all.reserve(grobjectcount(*grc));
  grforeachobject(*grc, [&](const grobject& o) { all.push_back(std::make_unique<grobject>(o)); });
  grc->grobjects.swap(all);
}

void grclear(grcontextP grc)
{
  grc->grobjects.clear();
  grc->xlabelstringlist.clear();
  grc->ylabelstringlist.clear();
  grc->legendstringlist.clear();
  grc->legendcolors.clear();
}

void grfree(grcontextP grc)
{
  if (!grc) return;
  grclear(grc);
  delete grc;
}

namespace {

// What a copy keeps of an object; pin only when merging.
std::unique_ptr<grobject> copyobject(const grobject& s, bool withpin)
{
  auto o = std::make_unique<grobject>();
  o->x1 = s.x1; o->y1 = s.y1; o->z1 = s.z1; o->x2 = s.x2; o->y2 = s.y2; o->z2 = s.z2;
  o->x1r = s.x1r; o->x2r = s.x2r; o->y1r = s.y1r; o->y2r = s.y2r; o->z1r = s.z1r; o->z2r = s.z2r;
  o->r = s.r; o->a1 = s.a1; o->a2 = s.a2; o->fillValue = s.fillValue; o->width = s.width;
  o->Color = s.Color; o->fillColor = s.fillColor; o->style = s.style; o->text = s.text;
  o->tag = s.tag; o->otyp = s.otyp; o->symbol = s.symbol; o->visible = s.visible;
  o->colormapped = s.colormapped;
  o->pointlistx = s.pointlistx; o->pointlisty = s.pointlisty; o->matrix = s.matrix;
  if (s.otyp == otype::Bbitmap) o->bitmap = s.bitmap.get().copy();
  o->run = s.run;
  if (withpin) o->pin = s.pin;
  return o;
}

} // namespace

grcontextP grclone(grcontextP grc)
{
  auto* c = new grcontext;
  c->name = grc->name;
  if (!grc->thumbnail.isNull()) c->thumbnail = grc->thumbnail.copy();
  c->xscalestart = grc->xscalestart; c->xscaleend = grc->xscaleend;
  c->yscalestart = grc->yscalestart; c->yscaleend = grc->yscaleend;
  c->xlabeloffset = grc->xlabeloffset; c->doublescalefact = grc->doublescalefact;
  c->onescale = grc->onescale;
  c->setx0 = grc->setx0; c->setx1 = grc->setx1; c->sety0 = grc->sety0; c->sety1 = grc->sety1;
  c->widex0 = grc->widex0; c->widex1 = grc->widex1; c->widey0 = grc->widey0; c->widey1 = grc->widey1;
  c->colorscalemin = grc->colorscalemin; c->colorscalemax = grc->colorscalemax;
  c->M = grc->M; c->N = grc->N;
  c->vertfontrotation = grc->vertfontrotation;
  c->mintick = grc->mintick; c->mintick2 = grc->mintick2;
  c->penwidth = grc->penwidth; c->colorscheme = grc->colorscheme;
  c->symbolsize = grc->symbolsize; c->ellipselevel = grc->ellipselevel;
  c->font = grc->font; c->fontsize = grc->fontsize;
  c->xlabels = grc->xlabels; c->ylabels = grc->ylabels; c->grid = grc->grid; c->axes = grc->axes;
  c->centerAx = grc->centerAx; c->colors = grc->colors; c->polargrid = grc->polargrid;
  c->colorscale = grc->colorscale; c->ternary = grc->ternary; c->legend = grc->legend;
  c->absolutey = grc->absolutey; c->negativey = grc->negativey; c->linearizey = grc->linearizey;
  c->pointsymbols = grc->pointsymbols; c->filledpoly = grc->filledpoly; c->frame = grc->frame;
  c->blue = grc->blue; c->nohorizaxis = grc->nohorizaxis; c->doublescale = grc->doublescale;
  c->flipaxes = grc->flipaxes; c->logx = grc->logx; c->logy = grc->logy;
  // A copy is never mid-export.
  c->svg = false; c->pdf = false;
  c->xlabeltext = grc->xlabeltext; c->ylabeltext = grc->ylabeltext; c->title = grc->title;
  c->ternarylabel1 = grc->ternarylabel1; c->ternarylabel2 = grc->ternarylabel2;
  c->ternarylabel3 = grc->ternarylabel3;
  c->xlabelstringlist = grc->xlabelstringlist; c->ylabelstringlist = grc->ylabelstringlist;
  c->legendstringlist = grc->legendstringlist; c->legendcolors = grc->legendcolors;
  for (const auto& o : grc->grobjects) c->grobjects.push_back(copyobject(*o, false));
  return c;
}

void grmergeobjects(grcontextP grc, const std::vector<std::unique_ptr<grobject>>& objects)
{
  // Copy first: merging a graph's own list into itself must not walk a growing list.
  std::vector<std::unique_ptr<grobject>> copies;
  copies.reserve(objects.size());
  for (const auto& o : objects) copies.push_back(copyobject(*o, true));
  for (auto& o : copies) grc->grobjects.push_back(std::move(o));
}

void grsetscale(grcontextP grc)
{
  grc->height = grc->bitmap.height() - 140;
  grc->width = grc->bitmap.width() - 120;
  if (grc->height <= 0) grc->height = 1;
  if (grc->width <= 0) grc->width = 1;
  if (grc->onescale) {
    // A viewport still as this function widened it was set by the plot as setx0..sety1.
    if (grc->xscalestart != grc->widex0 || grc->xscaleend != grc->widex1 || grc->yscalestart != grc->widey0 ||
        grc->yscaleend != grc->widey1) {
      grc->setx0 = grc->xscalestart, grc->setx1 = grc->xscaleend;
      grc->sety0 = grc->yscalestart, grc->sety1 = grc->yscaleend;
    }
    const double across = grc->setx1 - grc->setx0, up = grc->sety1 - grc->sety0;
    if (across > 0 && up > 0) {
      const double s = std::min(grc->width / across, grc->height / up);
      const double cx = (grc->setx0 + grc->setx1) / 2, cy = (grc->sety0 + grc->sety1) / 2;
      const double hx = grc->width / s / 2, hy = grc->height / s / 2;
      grc->xscalestart = grc->widex0 = cx - hx;
      grc->xscaleend = grc->widex1 = cx + hx;
      grc->yscalestart = grc->widey0 = cy - hy;
      grc->yscaleend = grc->widey1 = cy + hy;
    }
  }
  if (grc->xscaleend != grc->xscalestart) grc->scalex = grscalefactor(grc->width, grc->xscalestart, grc->xscaleend);
  if (grc->yscaleend != grc->yscalestart) grc->scaley = grscalefactor(grc->height, grc->yscalestart, grc->yscaleend);
  if (grc->paintbox)
    grc->paintbox->graphScaleChanged(grc->xscalestart, grc->xscaleend, grc->yscalestart, grc->yscaleend);
}

void grpositionscale(grcontextP grc, int count, bool flip)
{
  if (flip) {
    grc->yscalestart = 0;
    grc->yscaleend = count + 1;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = count + 1;
  }
  grsetscale(grc);
}

void grmantissa(double x, double& mantissa, int& exponent)
{
  exponent = 0;
  mantissa = x;
  if (!std::isfinite(x) || x == 0) return;
  // One division by a power of ten, not a multiplication per decade: the mantissa of 1e-300
  // keeps its digits.
  int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  double m = grtimes10(x, -e);
  if (std::fabs(m) >= 10) m = grtimes10(x, -++e);
  else if (std::fabs(m) < 1) m = grtimes10(x, -(--e));
  mantissa = m;
  exponent = e;
}

namespace {

constexpr double largest = std::numeric_limits<double>::max();

// The limits of one axis, rounded to nice values when that wastes less than half the range. In
// double precision throughout, so that data at 1e-300 keep their range (a power of ten in single
// precision is 0 there) and the limits read as typed ("-0.3", not "-0.300000004470348").
void nicelimits(double vmin, double vmax, double& lo, double& hi)
{
  double m1, m2;
  int e1, e2;
  grmantissa(vmin, m1, e1);
  grmantissa(vmax, m2, e2);
  while (e1 < e2) {
    m1 *= 0.1;
    ++e1;
  }
  while (e2 < e1) {
    m2 *= 0.1;
    ++e2;
  }
  m1 = m1 < 0 ? std::trunc(m1) - 1 : std::trunc(m1);
  m2 = m2 < 0 ? std::trunc(m2) : std::trunc(m2) + 1;
  const double nlo = grtimes10(m1, e1), nhi = grtimes10(m2, e1);
  // Halved, so that neither width overflows near the ends of the doubles.
  if (std::isfinite(nlo) && std::isfinite(nhi) && vmax / 2 - vmin / 2 >= (nhi / 2 - nlo / 2) * 0.5) {
    lo = nlo;
    hi = nhi;
  } else {
    const double d = vmax * 0.1 - vmin * 0.1;
    lo = std::max(vmin - d, -largest);
    hi = std::min(vmax + d, largest);
  }
}

// A range the ticks cannot divide (every point at one value) is given a width about its middle,
// a tenth of its size each way (some more at the subnormal numbers), or -1 .. 1 about zero.
void widen(double& lo, double& hi)
{
  if (!(lo <= hi) || !grnarrowrange(lo, hi)) return;
  const double c = lo / 2 + hi / 2;
  const double d = c == 0 ? 1 : std::max(0.1 * std::fabs(c), 1e-303);
  lo = std::max(c - d, -largest);
  hi = std::min(c + d, largest);
}

} // namespace

void grautoscale(grcontextP grc, bool nicex, bool nicey)
{
  if (grc->grobjects.empty()) return;
  constexpr double none = std::numeric_limits<double>::infinity();
  double xmin = none, ymin = none, xmax = -none, ymax = -none;
  // On a log axis a value of 0 or below has no place: its extent is that of the positive values,
  // and what reaches down to zero (bars, curves closed along the zero line) stands on a floor half
  // a decade below the least of them, rather than on 1E-10, where every bar would look alike.
  double xpos = none, ypos = none, xposmax = -none, yposmax = -none;
  bool xbelow = false, ybelow = false;
  const bool logx = grc->logx, logy = grc->logy;
  // A coordinate that is not a number, or infinite, has no place in any viewport.
  auto takex = [&](double x) {
    if (!std::isfinite(x)) return;
    if (x < xmin) xmin = x;
    if (x > xmax) xmax = x;
    if (!logx) return;
    if (x <= 0) xbelow = true;
    else {
      xpos = std::min(xpos, x);
      xposmax = std::max(xposmax, x);
    }
  };
  auto takey = [&](double y) {
    if (!std::isfinite(y)) return;
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
    if (!logy) return;
    if (y <= 0) ybelow = true;
    else {
      ypos = std::min(ypos, y);
      yposmax = std::max(yposmax, y);
    }
  };
  for (const auto& op : grc->grobjects) {
    const grobject& o = *op;
    const int k = static_cast<int>(o.otyp);
    if (o.otyp == otype::Run) {
      // Its members' x1, x2, y1, y2: a label's place and its anchor, a marker's anchor twice.
      const grrun& r = o.run;
      const std::size_t n = grmembers(o);
      const bool placed = r.placedx.size() >= n && r.placedy.size() >= n;
      for (std::size_t i = 0; i < n; ++i) {
        takex(placed ? r.placedx[i] : o.pointlistx[i]);
        takex(o.pointlistx[i]);
        takey(placed ? r.placedy[i] : o.pointlisty[i]);
        takey(o.pointlisty[i]);
      }
    } else if (o.otyp == otype::Ellipse) {
      // A group of fewer than three points has no confidence ellipse (and no extent from one).
      if (o.a1 > 0 && o.a1 < 3) continue;
      double a = o.x2, b = o.y2;
      if (o.a1 > 0) {
        const double n = o.a1;
        const double c = 2 * (n - 1) / (n - 2) * fquantile(2, std::trunc(n - 2), 1 - grc->ellipselevel / 100);
        a = std::sqrt(c * o.x1r);
        b = std::sqrt(c * o.y1r);
      }
      const double t = o.r;
      takex(o.x1 - std::fabs(a * std::cos(t)) - std::fabs(b * std::sin(t)));
      takex(o.x1 + std::fabs(a * std::cos(t)) + std::fabs(b * std::sin(t)));
      takey(o.y1 - std::fabs(b * std::cos(t)) - std::fabs(a * std::sin(t)));
      takey(o.y1 + std::fabs(b * std::cos(t)) + std::fabs(a * std::sin(t)));
    } else if (o.otyp == otype::Polybez || o.otyp == otype::Polygon || o.otyp == otype::Polyline ||
               o.otyp == otype::PolyCard) {
      const std::size_t n = std::min(o.pointlistx.size(), o.pointlisty.size());
      for (std::size_t i = 0; i < n; ++i) {
        takex(o.pointlistx[i]);
        takey(o.pointlisty[i]);
      }
    } else if (k >= 27 && k <= 44) {
      takex(o.x1r / o.z1r);
      takex(o.x2r / o.z2r);
      takey(o.y1r / o.z1r);
      takey(o.y2r / o.z2r);
    } else {
      takex(o.x1);
      takex(o.x2);
      takey(o.y1);
      takey(o.y2);
    }
  }
  // Nothing with an extent: the bounds an empty search always gave.
  if (!(xmin <= xmax)) {
    xmin = 1e30;
    xmax = -1e30;
  }
  if (!(ymin <= ymax)) {
    ymin = 1e30;
    ymax = -1e30;
  }
  const auto logextent = [](double& lo, double& hi, double pos, double posmax, bool below) {
    if (!(pos <= posmax)) {
      lo = grlog10(lo);
      hi = grlog10(hi);
      return;
    }
    lo = std::log10(pos) - (below ? 0.5 : 0);
    hi = std::log10(posmax);
  };
  if (logx) logextent(xmin, xmax, xpos, xposmax, xbelow);
  if (logy) logextent(ymin, ymax, ypos, yposmax, ybelow);
  widen(xmin, xmax);
  widen(ymin, ymax);
  double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
  if (nicex) nicelimits(xmin, xmax, x0, x1);
  if (nicey) nicelimits(ymin, ymax, y0, y1);
  grc->xscalestart = x0;
  grc->xscaleend = x1;
  grc->yscalestart = y0;
  grc->yscaleend = y1;
  grsetscale(grc);
}

void grsetlog(grcontextP grc, bool yaxis, bool on)
{
  bool& log = yaxis ? grc->logy : grc->logx;
  if (log == on) return;
  log = on;
  double& lo = yaxis ? grc->yscalestart : grc->xscalestart;
  double& hi = yaxis ? grc->yscaleend : grc->xscaleend;
  if (on && lo > 0 && hi > 0) {
    lo = std::log10(lo);
    hi = std::log10(hi);
    grsetscale(grc);
    return;
  }
  const double x0 = grc->xscalestart, x1 = grc->xscaleend, y0 = grc->yscalestart, y1 = grc->yscaleend;
  grautoscale(grc, true, false);
  if (yaxis) {
    grc->xscalestart = x0;
    grc->xscaleend = x1;
  } else {
    grc->yscalestart = y0;
    grc->yscaleend = y1;
  }
  grsetscale(grc);
}
