#pragma once
// Box plots: quartiles by interpolation (as R's quantile type 6) or by the nearest order
// statistic, whiskers to the extremes or to 1.5 interquartile ranges with the values beyond marked,
// optional notches. Also the graph of the bar chart and box plot window (bars, mean and whisker,
// jitter, box, violin), whose jitter comes from a generator of its own so that redraws repeat
// without touching the program's generators.

#include <QImage>
#include <QStringList>

#include <functional>
#include <vector>

#include "graphics/grcontext.h"

// Quartile methods.
inline constexpr int grboxrounding = 0, grboxinterpolation = 1;

struct BoxStatistics {
  double q1 = 0, q2 = 0, q3 = 0; // quartiles and median
  double lo = 0, hi = 0;         // whisker ends
  double nlo = 0, nhi = 0;       // notch ends
};
// The statistics of the sorted values v[1..n] (n >= 1).
BoxStatistics grboxstatistics(const TarrayD& v, int n, int method, bool outliers);

// One box plot of v[1..] (no missing values, at least one) centred at x in a slot of the given
// width; v comes back sorted. flip lays it along the horizontal axis.
void grboxplot(grcontextP grc, TarrayD& v, double x, double width, int method, bool notch, bool outliers, bool flip);

// The bar chart and box plot window.
enum class BoxChartType { BarChart = 0, BoxPlot, MeanWhisker, Jitter, BoxJitter, Violin, ViolinBox };
struct BoxChartOptions {
  BoxChartType type = BoxChartType::BarChart;
  bool stderrwhisker = true, stdevwhisker = false, conf95 = false;
  bool notch = false, outliers = false;
  int method = grboxinterpolation;
  int jitter = 0; // percent of a category
  bool flip = false;
};
// Which option groups a plot type uses.
struct BoxChartEnabled {
  bool whiskers, boxoptions, jitter;
};
BoxChartEnabled grboxchartenabled(BoxChartType type);

// The window's context: category labels on, filled regions on.
grcontextP grboxchartcreate(const QImage& bitmap, GraphHost* host);
// Builds the graph into a cleared context. samples are the present values of each sample (1-based)
// and names their names; for the jitter types, jitterpoints(i, j) is called after sample i's box
// with the positions j[1..nall] of its column's full value vector, and adds the points (the window
// knows their markers). The jitter comes from a generator of its own, seeded with 100 at every
// call, so a redraw repeats it. Scales the graph; the caller draws it.
void grboxchartgraph(grcontextP grc, const std::vector<TarrayD>& samples, const std::vector<int>& nall,
                     const QStringList& names, const BoxChartOptions& options,
                     const std::function<void(int, const TarrayD&)>& jitterpoints);
