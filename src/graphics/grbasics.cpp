#include "graphics/grbasics.h"

#include "numerics/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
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
  x = grpixels(x, grc->xscalestart, grc->scalex) + 60;
  y = grc->height - grpixels(y, grc->yscalestart, grc->scaley) + 70;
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

double grtimes10(double x, int k)
{
  while (k > 300 && std::isfinite(x) && x != 0) {
    x *= 1e300;
    k -= 300;
  }
  while (k < -300 && x != 0) {
    x /= 1e300;
    k += 300;
  }
  if (k > 300 || k < -300) return x; // zero, or beyond the doubles already
  const double p = std::pow(10.0, std::abs(k));
  return k >= 0 ? x * p : x / p;
}

double grpixels(double x, double start, double scale)
{
  const double d = x - start;
  if (std::isinf(d) && std::isfinite(x) && std::isfinite(start)) return (x / 2 - start / 2) * (scale * 2);
  return d * scale;
}

double grscalefactor(double length, double start, double end)
{
  const double d = end - start;
  if (std::isinf(d) && std::isfinite(start) && std::isfinite(end)) return length / 2 / (end / 2 - start / 2);
  return length / d;
}

double grfrompixels(double pixels, double start, double end, double scale)
{
  const double v = pixels / scale + start;
  if (std::isfinite(v) || !std::isfinite(start) || !std::isfinite(end)) return v;
  // Across nearly all the numbers: as a share of the axis, which stays inside the doubles.
  const double t = pixels / (scale / grscalefactor(1, start, end));
  return (1 - t) * start + t * end;
}

namespace {

// The narrowest range, relative to its size, whose ticks the doubles tell apart: ticks a
// twenty-fifth of it apart are still some twenty units in the last place apart.
constexpr double narrowest = 1e-13;
// Below this width not every picture's pixels per unit are a number.
constexpr double shortest = 1e-304;

// The decimal exponent of x (not 0): 10^e <= |x| < 10^(e+1).
int decimalexponent(double x)
{
  int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  const double m = std::fabs(grtimes10(x, -e));
  if (m >= 10) ++e;
  else if (m < 1) --e;
  return e;
}

// The number a text in the general format with "." stands for.
double readback(const std::string& text)
{
  double v = 0;
  if (!parsenumber(text, '.', v)) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

double ulp(double x) { return std::nextafter(std::fabs(x), std::numeric_limits<double>::infinity()) - std::fabs(x); }

} // namespace

bool grnarrowrange(double lo, double hi)
{
  const double size = std::max(std::fabs(lo), std::fabs(hi));
  const double width = hi - lo; // infinite for the widest: never narrow
  return !(width > narrowest * size && width > shortest);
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
    // Halved where k steps exceed the doubles (an axis across nearly all of them).
    const double t = std::isfinite(k * step) ? first + k * step : 2 * (first / 2 + k * (step / 2));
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
  // Near the ends of the doubles the range is divided in units of a power of ten, so that no
  // difference or sum of its ends overflows and no step lies among the subnormal numbers.
  const double size = std::max(std::fabs(min), std::fabs(max));
  const int E = size > 1e250 || (size > 0 && size < 1e-250) ? decimalexponent(size) : 0;
  double a = grtimes10(min, -E), b = grtimes10(max, -E);
  // Narrow against the range's own size, so that -1e-149..0 is a range like -1..0. Only a range
  // the doubles cannot divide is widened to zero: one that is merely narrow far from zero
  // (1000.0001 .. 1000.0002) is divided as it is.
  const double s = a == 0 && b == 0 ? 1 : std::max(std::fabs(a), std::fabs(b));
  if (b - a <= narrowest * s) {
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
  if (E != 0) {
    // Ticks beyond the range may lie beyond the doubles: the first and last are those within it.
    const double tol = 1e-6 * st;
    if (fi < a - tol) fi += std::ceil((a - fi) / st - 1e-6) * st;
    if (la > b + tol) la -= std::ceil((la - b) / st - 1e-6) * st;
  }
  first = grtimes10(fi, E);
  step = grtimes10(st, E);
  last = grtimes10(la, E);
  grlabelformat(grtickrange(first, step, last, min, max), step, decimals, exponent);
}

int grtickdigits(const std::vector<double>& ticks, double step)
{
  for (int p = 4; p < 17; ++p) {
    bool faithful = true;
    for (const double t : ticks) {
      const double back = readback(formatgeneral(t, p, '.'));
      if (!(std::fabs(back - t) <= std::max(1e-6 * step, 4 * ulp(t)))) {
        faithful = false;
        break;
      }
    }
    if (faithful) return p;
  }
  return 17;
}

void grlabelformat(const std::vector<double>& ticks, double step, int& decimals, bool& exponent)
{
  const int p = grtickdigits(ticks, step);
  decimals = 0;
  exponent = false;
  bool fixed = false;
  // The decimals the labels need in fixed notation, should they be written so.
  int fixeddecimals = 0;
  for (const double u : ticks) {
    // Only the digits between separator and exponent count, so the exponent's width is moot.
    const std::string text = formatgeneral(u, p, '.');
    const auto e2 = text.find('E');
    const auto sep = text.find('.');
    int d = 0;
    if (sep != std::string::npos) d = static_cast<int>((e2 != std::string::npos ? e2 : text.size()) - sep - 1);
    decimals = std::max(decimals, d);
    fixeddecimals = std::max(fixeddecimals, e2 == std::string::npos ? d : d - std::stoi(text.substr(e2 + 1)));
    // Zero reads "0" in any notation: it mixes nothing, wherever it stands among the ticks. A set
    // of both notations is written fixed, in either order of the ticks.
    if (e2 == std::string::npos && u != 0) fixed = true;
    if (e2 != std::string::npos) exponent = true;
  }
  if (exponent && fixed) {
    exponent = false;
    decimals = fixeddecimals;
  }
}

namespace {

QString fixedtext(double v, int decimals)
{
  const int d = std::max(0, std::min(decimals, 30));
  // Halves round away from zero, as the general format does.
  const double p = std::pow(10.0, d);
  if (std::fabs(v) * p < 1e15) v = std::round(v * p) / p;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", d, v);
  QString s = QString::fromLatin1(buf);
  bool zero = true;
  for (QChar ch : s)
    if (ch != QLatin1Char('-') && ch != QLatin1Char('0') && ch != QLatin1Char('.')) zero = false;
  if (zero && s.startsWith(QLatin1Char('-'))) s.remove(0, 1); // no "-0.0"
  return s;
}

// Exponent notation: digits significant digits, at least two exponent digits ("1.5E+03").
QString exponenttext(double v, int digits)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", std::max(0, std::min(digits - 1, 30)), v);
  return QString::fromLatin1(buf);
}

// The number mantissa * 10^e (1 <= mantissa < 10, at most digits significant digits) in the
// general format the axes use: fixed from 1E-5 up to 4 digits before the point (more where it
// has more digits), else mantissa and exponent.
QString generaltext(double mantissa, int e, int digits)
{
  const int wide = std::max(digits, 4);
  if (e >= -5 && e < wide) return QString::fromStdString(formatgeneral(grtimes10(mantissa, e), wide, '.'));
  QString s = QString::fromStdString(formatgeneral(mantissa, digits, '.'));
  char ex[16];
  std::snprintf(ex, sizeof ex, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  return s + QLatin1String(ex);
}

} // namespace

QString grticklabel(double value, int decimals, bool exponent)
{
  if (exponent) return exponenttext(value, decimals + 1);
  return fixedtext(value, decimals);
}

std::vector<QString> grlogticklabels(const std::vector<double>& decades, double step)
{
  // 10^L as a mantissa m (1 <= m < 10) and exponent e, the mantissa rounded to p digits (one
  // rounded up to 10 carries into the exponent); exact tells whether the rounding kept it whole.
  struct Split {
    double mantissa;
    int e;
    bool exact;
  };
  auto split = [](double L, int p) {
    const double fl = std::floor(L);
    const double m = std::pow(10.0, L - fl);
    Split s{readback(formatgeneral(m, p, '.')), static_cast<int>(std::clamp(fl, -1e9, 1e9)), false};
    s.exact = std::fabs(s.mantissa - m) <= 1e-9 * m;
    if (s.mantissa >= 10) {
      s.mantissa /= 10;
      ++s.e;
    }
    return s;
  };
  const double tol = 0.01 * std::fabs(step);
  int digits = 17;
  for (int p = 1; p < 17; ++p) {
    bool placed = true;
    for (const double L : decades) {
      if (!std::isfinite(L)) continue;
      const Split s = split(L, p);
      if (!(std::fabs(std::log10(s.mantissa) + s.e - L) <= tol)) {
        placed = false;
        break;
      }
    }
    if (placed) {
      digits = p;
      break;
    }
  }
  std::vector<QString> labels;
  for (const double L : decades) {
    if (!std::isfinite(L)) {
      labels.push_back(QString());
      continue;
    }
    Split s = split(L, digits);
    int p = digits;
    // A number of four digits or fewer is written with all of them ("1024" rather than "1020"),
    // and one written without its exponent has all its digits before the point right ("178", not
    // "180", for 177.8).
    for (int more = digits + 1; more <= 4 && !s.exact; ++more) {
      const Split t = split(L, more);
      if (t.exact) {
        s = t;
        p = more;
      }
    }
    if (s.e >= -5 && s.e < std::max(p, 4) && s.e + 1 > p) {
      p = s.e + 1;
      s = split(L, p);
    }
    labels.push_back(generaltext(s.mantissa, s.e, p));
  }
  return labels;
}

std::vector<std::string> grdistincttexts(const std::vector<double>& values, int mindigits, char sep)
{
  std::vector<std::string> texts;
  for (int p = std::clamp(mindigits, 1, 17);; ++p) {
    texts.clear();
    for (const double v : values) texts.push_back(formatresult(v, p, sep));
    bool apart = true;
    for (std::size_t i = 1; i < values.size(); ++i)
      if (texts[i] == texts[i - 1] && values[i] != values[i - 1]) apart = false;
    if (apart || p >= 17) return texts;
  }
}

std::string grlimittext(double value, double start, double end)
{
  const char sep = decimalseparator();
  if (!iscomputable(value)) return formatresult(value, 15, sep);
  const double length = grscalefactor(1, start, end);
  const double tol = std::isfinite(length) && length > 0 ? 1e-5 / length : 0;
  for (int p = 4; p < 17; ++p) {
    const std::string text = formatgeneral(value, p, sep);
    double back = 0;
    if (parsenumber(text, sep, back) && std::fabs(back - value) <= tol) return text;
  }
  return formatgeneral(value, 17, sep);
}
