/*
 * Computes box plot statistics and turns samples into lines, rectangles, markers and polygons
 * added to a graph context. Values are 1-based, and the quartile code needs them sorted, so the
 * box plot routine sorts its vector before asking for statistics and derives the outlier markers
 * from the same quartiles. The chart routine clears the labels, sets the scale, adds the shapes of
 * one sample after another at categories 1, 2 and so on, and autoscales once the loop is done.
 * Horizontal layouts come from swapping x and y as shapes are added; the statistics are
 * unaffected.
 */
#include "graphics/grboxplot.h"

#include "graphics/grdrawers.h"
#include "graphics/grhistogram.h"
#include "numerics/descriptive.h"
#include "numerics/sorting.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr TAlphaColor black = 0xFF000000u, cyan = 0xFF00FFFFu, blue = 0xFF0000FFu;

double quartile(const TarrayD& v, int n, double P, int method)
{
  if (method == grboxinterpolation) {
    const int k = static_cast<int>(std::trunc(P));
    // Small samples push the rank past the ends: n = 2 gives P = 2.25 for the upper quartile and
    // 0.75 for the lower. These two lines keep the interpolation from reading v[n + 1] or the
    // unused v[0].
    if (k >= n) return v[static_cast<std::size_t>(n)];
    if (k == 0) return v[1];
    return v[static_cast<std::size_t>(k)] + (v[static_cast<std::size_t>(k) + 1] - v[static_cast<std::size_t>(k)]) * (P - k);
  }
  // With n = 5 the ranks 1.5 and 4.5 become 2 and 4, equally far from both ends. The clamp matters
  // for n = 1, where 0.5 rounds to 0.
  const int m = std::clamp(static_cast<int>(std::nearbyint(P)), 1, n); // halves to even
  return v[static_cast<std::size_t>(m)];
}

// Adds with the coordinates swapped when flip is set.
struct Flipper {
  grcontextP grc;
  bool flip;
  void line(double x1, double y1, double x2, double y2, int tag) const
  {
    if (flip) graddline(grc, y1, x1, y2, x2, tag, black, TStrokeDash::Solid, -1);
    else graddline(grc, x1, y1, x2, y2, tag, black, TStrokeDash::Solid, -1);
  }
  // Stored low corner first, so that the rectangle drawer sees it whole either way.
  void rect(double x1, double y1, double x2, double y2, int tag, TAlphaColor color) const
  {
    if (flip) {
      std::swap(x1, y1);
      std::swap(x2, y2);
    }
    graddrect(grc, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), tag, color, false);
  }
  void marker(otype kind, double x, double y, int tag) const
  {
    if (flip) graddmarker(grc, kind, y, x, tag, black);
    else graddmarker(grc, kind, x, y, tag, black);
  }
};

} // namespace

BoxStatistics grboxstatistics(const TarrayD& v, int n, int method, bool outliers)
{
  BoxStatistics s;
  if (n < 1) return s;
  s.q1 = quartile(v, n, (n + 1) * 0.25, method);
  s.q2 = quartile(v, n, (n + 1) * 0.5, method);
  s.q3 = quartile(v, n, (n + 1) * 0.75, method);
  const double iqr = s.q3 - s.q1;
  if (outliers) {
    const double t = 1.5 * iqr;
    // Both walks move inward from an extreme and stop at the first value within the fence, so a
    // whisker ends on a data value, not on the fence itself.
    int i = n;
    while (i > 1 && v[static_cast<std::size_t>(i)] > s.q3 + t) --i;
    int j = 1;
    while (j < n && v[static_cast<std::size_t>(j)] < s.q1 - t) ++j;
    s.hi = v[static_cast<std::size_t>(i)];
    s.lo = v[static_cast<std::size_t>(j)];
  } else {
    s.lo = v[1];
    s.hi = v[static_cast<std::size_t>(n)];
  }
  // The notch half-width shrinks with the root of n: an interquartile range of 4 with n = 16 gives
  // 1.58. The ends are then held within the box so that the notched outline cannot fold over
  // itself.
  const double d = 1.58 * iqr / std::sqrt(static_cast<double>(n));
  s.nlo = std::max(s.q1, s.q2 - d);
  s.nhi = std::min(s.q3, s.q2 + d);
  return s;
}

void grboxplot(grcontextP grc, TarrayD& v, double x, double width, int method, bool notch, bool outliers, bool flip)
{
  const int n = highindex(v);
  if (n < 1) return;
  sortvector(n, v);
  const BoxStatistics s = grboxstatistics(v, n, method, outliers);
  const Flipper f{grc, flip};
  if (outliers) {
    // Must stay the same fence as in grboxstatistics, or points would be marked inside the
    // whiskers or left out beyond them. Since t is 1.5 interquartile ranges, stars start beyond 3.
    const double t = 1.5 * (s.q3 - s.q1);
    for (int k = 1; k <= n; ++k) {
      const double val = v[static_cast<std::size_t>(k)];
      if (val > s.q3 + t) f.marker(val > s.q3 + 2 * t ? otype::Star : otype::Circle, x, val, 1);
      else if (val < s.q1 - t) f.marker(val < s.q1 - 2 * t ? otype::Star : otype::Circle, x, val, 1);
    }
  }
  const double e = width * 0.125, h = width * 0.25, c = width * 0.1;
  f.line(x - c, s.lo, x + c, s.lo, 2);
  f.line(x - c, s.hi, x + c, s.hi, 2);
  // The median line spans only the narrow waist of a notched box, otherwise the full box width.
  if (notch) f.line(x - e, s.q2, x + e, s.q2, 2);
  else f.line(x - h, s.q2, x + h, s.q2, 2);
  f.line(x, s.q3, x, s.hi, 2);
  f.line(x, s.q1, x, s.lo, 2);
  if (!notch) {
    f.rect(x - h, s.q1, x + h, s.q3, 1, cyan);
    return;
  }
  // The outline runs from the upper left corner down the right side and back up the left, pinched
  // to x + e and x - e at the median. px and py pair up by index, so they must be edited together.
  const double px[10] = {x - h, x + h, x + h, x + e, x + h, x + h, x - h, x - h, x - e, x - h};
  const double py[10] = {s.q3, s.q3, s.nhi, s.q2, s.nlo, s.q1, s.q1, s.nlo, s.q2, s.nhi};
  std::vector<double> a(10), b(10);
  for (int i = 0; i < 10; ++i) {
    a[static_cast<std::size_t>(i)] = flip ? py[i] : px[i];
    b[static_cast<std::size_t>(i)] = flip ? px[i] : py[i];
  }
  graddpolygonpoints(grc, a, b, 0, black, cyan);
}

BoxChartEnabled grboxchartenabled(BoxChartType type)
{
  switch (type) {
  case BoxChartType::BarChart: return {true, false, false};
  case BoxChartType::BoxPlot: return {false, true, false};
  case BoxChartType::MeanWhisker: return {true, false, false};
  case BoxChartType::Jitter: return {false, false, true};
  case BoxChartType::BoxJitter: return {false, true, true};
  case BoxChartType::Violin: return {false, false, false};
  case BoxChartType::ViolinBox: return {false, true, false};
  }
  return {false, false, false};
}

namespace {

// The jitter of one redraw: a private generator seeded with 100, never the program's own.
class JitterStream {
public:
  JitterStream() : engine(100) {}
  // Positions j[1..nall] about category i, spread over track percent of a category.
  TarrayD positions(int i, int nall, int track);

private:
  std::mt19937 engine;
};

// Takes nall draws from the shared engine, so a sample's positions depend on how many were drawn
// for the samples before it. Category 2 with track 50 spreads from 1.75 up to just below 2.25.
TarrayD JitterStream::positions(int i, int nall, int track)
{
  TarrayD j = newvector(nall);
  for (int p = 1; p <= nall; ++p) {
    const double r = engine() / 4294967296.0; // [0, 1), as the platform generator draws
    j[static_cast<std::size_t>(p)] = i + (r - 0.5) * track / 100.0;
  }
  return j;
}

} // namespace

grcontextP grboxchartcreate(const QImage& bitmap, GraphHost* host)
{
  grcontextP grc = grcreate(bitmap, host);
  grc->xlabels = true;
  grc->filledpoly = true;
  return grc;
}

namespace {

// Sums a Gaussian kernel at 200 evenly spaced heights from minimum to maximum. The usual
// normalising factor is left out because only the ratio to the peak F is used, which makes the
// widest point 0.4 either side of the category.
void violin(grcontextP grc, const TarrayD& s, int i, bool flip)
{
  const int n = highindex(s);
  const double b = grbandwidth(s);
  // A zero bandwidth would divide by zero below, so such a sample gets no violin.
  if (n < 1 || b == 0 || !std::isfinite(b)) return;
  const double lo = *std::min_element(s.begin() + 1, s.end()), hi = *std::max_element(s.begin() + 1, s.end());
  double g[201], f[201];
  double F = 0;
  for (int p = 1; p <= 200; ++p) {
    g[p] = lo + (p - 1) * (hi - lo) / 199;
    double sum = 0;
    for (int k = 1; k <= n; ++k) {
      const double z = (g[p] - s[static_cast<std::size_t>(k)]) / b;
      sum += std::exp(-0.5 * z * z);
    }
    f[p] = sum;
    F = std::max(F, sum);
  }
  std::vector<double> a(400), c(400);
  for (int p = 1; p <= 200; ++p) {
    const double w = F > 0 ? 0.4 * f[p] / F : 0;
    // The right edge fills slots 0 to 199 upwards and the left edge 399 down to 200, so the
    // outline goes up one side and down the other without crossing.
    const std::size_t right = static_cast<std::size_t>(p - 1), left = static_cast<std::size_t>(400 - p);
    a[right] = flip ? g[p] : i + w;
    c[right] = flip ? i + w : g[p];
    a[left] = flip ? g[p] : i - w;
    c[left] = flip ? i - w : g[p];
  }
  graddpolygonpoints(grc, a, c, 2, blue, 0);
}

} // namespace

void grboxchartgraph(grcontextP grc, const std::vector<TarrayD>& samples, const std::vector<int>& nall,
                     const QStringList& names, const BoxChartOptions& options,
                     const std::function<void(int, const TarrayD&)>& jitterpoints)
{
  const int k = static_cast<int>(samples.size());
  const bool flip = options.flip;
  grc->flipaxes = flip;
  grc->xlabelstringlist.clear();
  // value(i) yields an empty label when names is shorter than samples.
  for (int i = 0; i < k; ++i) grc->xlabelstringlist << names.value(i);
  grc->M = k;
  JitterStream jitter; // the same spread at every redraw
  grsetscale(grc);
  const Flipper fl{grc, flip};
  const BoxChartType type = options.type;
  for (int i = 1; i <= k; ++i) {
    const TarrayD& s = samples[static_cast<std::size_t>(i - 1)];
    const int n = highindex(s);
    if (n >= 1 && (type == BoxChartType::BarChart || type == BoxChartType::MeanWhisker)) {
      const double m = meanknown(s), sd = stdevknown(s);
      // With conf95, sd = 2 and n = 16 give a standard error whisker of 1.96 * 2 / 4 = 0.98
      // instead of 0.5.
      const double d = options.conf95 ? 1.96 * sd : sd;
      if (type == BoxChartType::BarChart) fl.rect(i - 0.25, 0, i + 0.25, m, 1, cyan);
      else if (flip) gradddot(grc, m, i, 1, black);
      else gradddot(grc, i, m, 1, black);
      auto whisker = [&](double w) {
        fl.line(i - 0.1, m + w, i + 0.1, m + w, 2);
        fl.line(i - 0.1, m - w, i + 0.1, m - w, 2);
        fl.line(i, m + w, i, m - w, 2);
      };
      if (options.stdevwhisker) whisker(d);
      if (options.stderrwhisker) whisker(d / std::sqrt(static_cast<double>(n)));
    }
    if (n >= 1 && (type == BoxChartType::BoxPlot || type == BoxChartType::BoxJitter)) {
      // grboxplot sorts its argument, so it gets a copy and the caller's sample keeps its order.
      TarrayD v = s;
      grboxplot(grc, v, i, 1, options.method, options.notch, options.outliers, flip);
    }
    if (type == BoxChartType::Jitter || type == BoxChartType::BoxJitter) {
      const int count = i - 1 < static_cast<int>(nall.size()) ? nall[static_cast<std::size_t>(i - 1)] : n;
      // Drawn even without a callback or present values, which keeps the later samples' positions
      // unchanged.
      const TarrayD j = jitter.positions(i, count, options.jitter);
      if (jitterpoints) jitterpoints(i, j);
    }
    if (type == BoxChartType::Violin || type == BoxChartType::ViolinBox) {
      violin(grc, s, i, flip);
      if (type == BoxChartType::ViolinBox && n >= 1) {
        TarrayD v = s;
        // A slot of 0.2 makes the box 0.1 wide, narrow enough to sit within the violin's widest
        // part.
        grboxplot(grc, v, i, 0.2, options.method, options.notch, options.outliers, flip);
      }
    }
  }
  grautoscale(grc, true, true);
  grpositionscale(grc, k, flip);
}
