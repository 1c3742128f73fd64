#include "graphics/grbasics.h"

#include "numerics/numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

double grlog10(double x) { return x > 0 ? std::log10(x) : -10; }

bool groutsideview(grcontextP grc, double x, double y)
{
  return x < grc->xscalestart || x > grc->xscaleend || y < grc->yscalestart || y > grc->yscaleend;
}

bool grlineoutside(grcontextP grc, double x1, double y1, double x2, double y2)
{
  return (x1 < grc->xscalestart && x2 < grc->xscalestart) || (x1 > grc->xscaleend && x2 > grc->xscaleend) ||
         (y1 < grc->yscalestart && y2 < grc->yscalestart) || (y1 > grc->yscaleend && y2 > grc->yscaleend);
}

namespace {

int regioncode(double x, double y, double xmin, double xmax, double ymin, double ymax)
{
  int c = 0;
  if (y > ymax) c |= 8;
  else if (y < ymin) c |= 4;
  if (x > xmax) c |= 2;
  else if (x < xmin) c |= 1;
  return c;
}

} // namespace

void grclipline(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin,
                double ymax)
{
  int c1 = regioncode(x1, y1, xmin, xmax, ymin, ymax);
  int c2 = regioncode(x2, y2, xmin, xmax, ymin, ymax);
  // Each step moves one endpoint onto a border for good, so a few rounds always end it.
  for (int guard = 0; guard < 16; ++guard) {
    if (c1 == 0 && c2 == 0) return;
    if ((c1 & c2) != 0) return;
    const int c = c1 != 0 ? c1 : c2;
    double x, y;
    if (c & 4) {
      y = ymin;
      x = x1 + (x2 - x1) * (ymin - y1) / (y2 - y1);
    } else if (c & 2) {
      x = xmax;
      y = y1 + (y2 - y1) * (xmax - x1) / (x2 - x1);
    } else if (c & 1) {
      x = xmin;
      y = y1 + (y2 - y1) * (xmin - x1) / (x2 - x1);
    } else {
      y = ymax;
      x = x1 + (x2 - x1) * (ymax - y1) / (y2 - y1);
    }
    if (c == c1) {
      x1 = x;
      y1 = y;
      c1 = regioncode(x1, y1, xmin, xmax, ymin, ymax);
    } else {
      x2 = x;
      y2 = y;
      c2 = regioncode(x2, y2, xmin, xmax, ymin, ymax);
    }
  }
}

void grtopixel(grcontextP grc, double& x, double& y)
{
  x = (x - grc->xscalestart) * grc->scalex + 60;
  y = grc->height - (y - grc->yscalestart) * grc->scaley + 70;
}

TAlphaColor grcolormap(grcontextP grc, double value)
{
  if (value == MISSING_VALUE) return 0xFFFFFFFF;
  double t = 0.5;
  if (grc->colorscalemax != grc->colorscalemin)
    t = (value - grc->colorscalemin) / (grc->colorscalemax - grc->colorscalemin);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  if (std::isnan(t)) t = 0.5;
  const double third = 0.3333333333333333, twothirds = 0.6666666666666666;
  auto tr = [](double v) { return static_cast<int>(std::trunc(v)); };
  int r = 0, g = 0, b = 0;
  switch (grc->colorscheme) {
  case 0:
    if (t < third) { r = 0; g = tr(767.7 * t); b = 255; }
    else if (t < twothirds) { r = tr(767.7 * (t - third)); g = 255; b = tr(767.7 * (twothirds - t)); }
    else { r = 255; g = tr(767.7 * (1 - t)); b = 0; }
    break;
  case 1:
    r = g = b = tr(255.9 * (1 - t));
    break;
  case 2:
    if (t < 0.4) { r = tr(639.75 * t); g = 0; b = 50; }
    else if (t < 0.8) { r = 255; g = tr(639.75 * (t - 0.4)); b = 50; }
    else { r = 255; g = 255; b = tr(1025 * (t - 0.8) + 50); }
    break;
  case 3:
    if (t < 0.5) { r = tr(200 * t + 155); g = 0; b = 0; }
    else { r = 255; g = tr(511.8 * (t - 0.5)); b = 0; }
    break;
  case 4:
    if (t < 0.25) { r = tr(512 * t + 127); g = 0; b = 0; }
    else if (t < 0.5) { r = 255; g = b = tr(1020 * (t - 0.25)); }
    else if (t < 0.75) { r = g = tr(255 - 1020 * (t - 0.5)); b = 255; }
    else { r = 0; g = 0; b = tr(255 - 512 * (t - 0.75)); }
    break;
  default:
    break;
  }
  return 0xFF000000u + static_cast<TAlphaColor>(r) * 65536u + static_cast<TAlphaColor>(g) * 256u +
         static_cast<TAlphaColor>(b);
}

TAlphaColor grgray(TAlphaColor color)
{
  const TAlphaColor level = (((color >> 16) & 0xFF) + ((color >> 8) & 0xFF) + (color & 0xFF)) / 3;
  return 0xFF000000u + level * 0x010101u;
}

QString grsymbolname(int index)
{
  static const char* const names[16] = {"Dot",  "Plus",        "Square", "X",    "Triangle",    "O",
                                        "Diamond", "Dash",     "Bar",    "Fill square", "Star", "Oval",
                                        "Fill triang", "Inv. triang", "Fill inv. tri", "Fill diamond"};
  if (index < 0 || index > 15) return QString();
  return QString::fromLatin1(names[index]);
}

void grpalette(TAlphaColor* colors)
{
  static const TAlphaColor palette[grpalettesize] = {
      0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFF008000, 0xFF00FFFF, 0xFF800080, 0xFF00FF00, 0xFF808000,
      0xFF800000, 0xFFFF00FF, 0xFF000080, 0xFF008080, 0xFFFFFF00, 0xFF808080, 0xFF87CEEB, 0xFFC0C0C0,
      0xFFFFA500, 0xFFA52A2A, 0xFFFFC0CB, 0xFF20B2AA, 0xFFA9A9A9, 0xFF8B0000, 0xFF006400, 0xFFD2B48C};
  for (int i = 0; i < grpalettesize; ++i) colors[i] = palette[i];
}

double grtickvalue(double tick, double step) { return std::fabs(tick) < 1e-6 * std::fabs(step) ? 0 : tick; }

std::vector<double> grtickrange(double first, double step, double last, double lo, double hi)
{
  std::vector<double> ticks;
  if (!(step > 0) || !std::isfinite(first) || !std::isfinite(last)) return ticks;
  const double tol = 1e-6 * step;
  // Each tick from the first by one multiplication, not by summing: the error stays one rounding.
  // Huge tick counts are meaningless; the bound keeps a degenerate step from running away.
  for (int k = 0; k < 100000; ++k) {
    const double t = first + k * step;
    if (t > last + tol || t > hi + tol) break;
    if (t < lo - tol) continue;
    ticks.push_back(grtickvalue(t, step));
  }
  return ticks;
}

void grticks(double min, double max, int nticks, double& first, double& step, double& last, int& fail,
             int& decimals, bool& exponent)
{
  fail = 1;
  if (min > max || nticks <= 1) return;
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  fail = 0;
  const int m = nticks - 1;
  double a = min, b = max;
  // Narrow against the range's own size, so that -1e-149..0 is a range like -1..0.
  const double s = a == 0 && b == 0 ? 1 : std::max(std::fabs(a), std::fabs(b));
  if ((b - a) / s <= 5e-6) {
    if (b < 0) b = 0;
    else if (b == 0) b = 1;
    else a = 0;
  }
  double st = (b - a) / m;
  if (!(st > 0) || !std::isfinite(st)) {
    fail = 1;
    return;
  }
  double f = st;
  while (f < 1) f *= 10;
  while (f >= 10) f /= 10;
  static const double factors[7] = {1, 1.5, 2, 2.5, 5, 7.5, 10};
  double q = 10;
  for (double fac : factors)
    if (fac >= f - 0.0001) {
      q = fac;
      break;
    }
  st = st * q / f;
  const double span = st * m;
  const double v = ((a + b - span) / st + 1) * 0.5;
  double k = std::trunc(v - 0.0001);
  if (v < 0) k -= 1;
  double fi = st * k;
  if (a >= 0 && span >= b) fi = 0;
  double la = fi + span;
  if (b <= 0 && span >= -a) {
    la = 0;
    fi = -span;
  }
  first = fi;
  step = st;
  last = la;

  decimals = 0;
  exponent = false;
  bool mixed = false;
  const char sep = numberSettings().decimalSeparator;
  for (const double u : grtickrange(fi, st, la, min, max)) {
    // Only the digits between separator and exponent count, so the exponent's width is moot.
    const std::string text = formatgeneral(u, 4, sep);
    const auto e2 = text.find('E');
    const auto p = text.find(sep);
    int d = 0;
    if (p != std::string::npos) d = static_cast<int>((e2 != std::string::npos ? e2 : text.size()) - p - 1);
    if (d > decimals) decimals = d;
    // Zero reads "0" in any notation: it mixes nothing, wherever it stands among the ticks.
    if (exponent && e2 == std::string::npos && u != 0) mixed = true;
    if (e2 != std::string::npos) exponent = true;
  }
  if (mixed) exponent = false;
}
