/*
 * Sorts samples into bins and adds the resulting bars, confidence bars and curves to a graph, or
 * lists the same counts as a table. grhistogramdefaults proposes bins and range from the pooled
 * samples; grhistogramgraph then runs grhistogram for each sample and scales the axes afterwards.
 * Graph and table both count with grhistcounts and take their limits from grcountinterval, so they
 * agree. Sample vectors hold their values at 1..n, and element 0 is not data.
 */
#include "graphics/grhistogram.h"

#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "numerics/betaquantile.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "workbench/dialogs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// The highest index equals the number of values, as element 0 is unused; hence the begin() + 1 in
// the ranges below.
int countof(const TarrayD& v) { return highindex(v); }

// Q1 and Q3 of the two rules: order statistics of a copy, put in place by selection rather than
// by sorting the whole copy (a million values took a good part of a second). With a NaN, which
// orders with nothing, the copy is sorted as the sort places it.
void rulequartiles(const TarrayD& v, double& q1, double& q3)
{
  // Needs at least one value, since a clamp to 1..0 is undefined; both callers return earlier for
  // an empty sample.
  const int n = countof(v);
  TarrayD w = v;
  // Ranks count from 1: 10 values give trunc(3.5) = 3 for Q1 and trunc(8.5) = 8 for Q3.
  const int k1 = std::clamp(static_cast<int>(std::trunc(n / 4.0 + 1)), 1, n);
  const int k3 = std::clamp(static_cast<int>(std::trunc(3.0 * n / 4.0 + 1)), 1, n);
  if (std::any_of(w.begin() + 1, w.begin() + 1 + n, [](double x) { return std::isnan(x); })) {
    sortvector(n, w);
  } else {
    const auto first = w.begin() + 1;
    // The higher rank goes first: nothing before it is then greater, so Q1 can be selected within
    // that part while w[k3] stays put. With one value the second range is empty.
    std::nth_element(first, first + (k3 - 1), first + n);
    std::nth_element(first, first + (k1 - 1), first + (k3 - 1));
  }
  q1 = w[static_cast<std::size_t>(k1)];
  q3 = w[static_cast<std::size_t>(k3)];
}

// A rectangle between two corners, stored low corner first, so that every drawer sees it whole
// whichever way the axes are flipped.
void addrect(grcontextP grc, double a1, double b1, double a2, double b2, int tag, TAlphaColor color, bool transparent)
{
  graddrect(grc, std::min(a1, a2), std::min(b1, b2), std::max(a1, a2), std::max(b1, b2), tag, color, transparent);
}

// g is the sign of the heights, -1 for a hanging histogram. With flip the heights become x
// coordinates.
void addcurve(grcontextP grc, const std::vector<double>& xs, const std::vector<double>& ys, double g, bool flip,
              TAlphaColor color)
{
  std::vector<double> a(xs.size()), b(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) {
    double y = ys[i] * g;
    // Both ends are set on the base line, so the polygon's closing edge runs along it and not
    // between the two tails.
    if (i == 0 || i + 1 == xs.size()) y = 0;
    a[i] = flip ? y : xs[i];
    b[i] = flip ? xs[i] : y;
  }
  graddpolygonpoints(grc, a, b, 2, color, 0);
}

} // namespace

// Bin width is 3.49 * spread * n^(-1/3), the spread being the smaller of the standard deviation
// and the scaled quartile range, which limits the pull of outliers. With n = 1000, spread 1 and
// range 6.98 the width is 0.349, giving 20 bins.
int grhistbins(const TarrayD& v)
{
  const int n = countof(v);
  if (n < 1) return 2;
  double q1, q3;
  rulequartiles(v, q1, q3);
  const double s = stdevknown(v);
  const double h = 3.49 * std::min(s, (q3 - q1) / 1.349) * std::pow(n, -1.0 / 3.0);
  // The width is 0 when the quartiles coincide, and dividing by it would be meaningless.
  if (h == 0 || !std::isfinite(h)) return 2;
  double lo = v[1], hi = v[1];
  for (int i = 2; i <= n; ++i) {
    lo = std::min(lo, v[static_cast<std::size_t>(i)]);
    hi = std::max(hi, v[static_cast<std::size_t>(i)]);
  }
  const double m = std::nearbyint((hi - lo) / h); // halves to even
  // Written as a negation so that a NaN also ends in 2 bins.
  if (!(m > 1)) return 2;
  // Capped before the cast, because converting a double beyond the int range is undefined.
  return m > 1e9 ? 1000000000 : static_cast<int>(m);
}

// Kernel bandwidth 0.9 * spread * n^(-0.2): 32 values with spread 2 give 0.9 * 2 * 0.5 = 0.9. A
// result of 0, for an empty sample or one without spread, makes grhistogram leave out the density
// curve.
double grbandwidth(const TarrayD& v)
{
  const int n = countof(v);
  if (n < 1) return 0;
  double q1, q3;
  rulequartiles(v, q1, q3);
  const double b = (q3 - q1) / 1.34;
  const double s = stdevknown(v);
  // Coinciding quartiles say nothing about the tails, so the standard deviation then stands in for
  // a zero b.
  const double t = (s < b || b == 0) ? s : b;
  return 0.9 * t * std::pow(n, -0.2);
}

TAlphaColor grhistcolor(int k)
{
  static const TAlphaColor colors[6] = {0xFF0000FF, 0xFFFF0000, 0xFF008000, 0xFFFFFF00, 0xFF800080, 0xFF00FF00};
  // The second modulo brings negative k into range: -1 gives 5.
  return colors[((k % 6) + 6) % 6];
}

// Counts sit at 1..bins. Each bin includes its lower edge, and the last also includes finish. An
// unusable range returns zero counts.
TarrayI grhistcounts(const TarrayD& v, int bins, double start, double finish)
{
  TarrayI c = newivector(std::max(bins, 0));
  if (bins < 1 || !(start < finish) || !std::isfinite(finish - start)) return c;
  // The lower edge of bin b + 1, as near to its true value as a double gets.
  auto edge = [&](int b) { return start + (finish - start) * b / bins; };
  for (int i = 1; i <= countof(v); ++i) {
    const double x = v[static_cast<std::size_t>(i)];
    // The negated test drops NaN along with values outside the range.
    if (!(x >= start && x <= finish)) continue;
    // With range 0..10 and 5 bins, 4 gives 2 and is counted in c[3], the bin 4..6. The value 10
    // gives 5, which the clamp brings back to 4, the last bin.
    double f = std::floor(bins * (x - start) / (finish - start));
    int b = static_cast<int>(std::clamp(f, 0.0, static_cast<double>(bins - 1)));
    // The division may land a value next to its bin; the edges the table shows decide.
    while (b > 0 && x < edge(b)) --b;
    while (b < bins - 1 && x >= edge(b + 1)) ++b;
    ++c[static_cast<std::size_t>(b + 1)];
  }
  return c;
}

// 95% limits for a count of X out of N, in the Clopper-Pearson form for a proportion and
// multiplied by N, so they compare directly with bar heights.
void grcountinterval(int X, int N, double& lower, double& upper)
{
  // X = 0 and X = N get fixed limits, because the formula would need an F distribution with zero
  // degrees of freedom.
  if (X <= 0) lower = 0;
  else lower = N / ((N - X + 1.0) / (X * fquantile(2.0 * X, 2.0 * (N - X + 1), 0.975)) + 1);
  if (X >= N) upper = N;
  else upper = N / ((N - X + 0.0) / ((X + 1.0) * fquantile(2.0 * (X + 1), 2.0 * (N - X), 0.025)) + 1);
}

// Adds one sample's histogram to grc as series k, counted from 0. Anything but Drawn means no
// object was added. start and finish are also outputs.
HistogramResult grhistogram(grcontextP grc, const TarrayD& v, int k, int nseries, TAlphaColor color, int bins,
                            double& start, double& finish, bool normal, bool density, bool flip, bool ci95,
                            bool downward, bool quiet)
{
  const int n = countof(v);
  if (n < 1) return HistogramResult::Empty;
  double vmin = v[1], vmax = v[1];
  for (int i = 2; i <= n; ++i) {
    vmin = std::min(vmin, v[static_cast<std::size_t>(i)]);
    vmax = std::max(vmax, v[static_cast<std::size_t>(i)]);
  }
  // A missing limit is written back to the caller, so in grhistogramgraph the first sample with
  // values fixes it for the samples after it.
  if (ismissing(start)) start = vmin;
  if (ismissing(finish)) finish = vmax;
  if (start == finish) {
    if (!quiet) dialogs().error(QStringLiteral("No spread in data"));
    return HistogramResult::NoSpread;
  }
  if (!(start < finish) || bins < 1 || !std::isfinite(finish - start)) return HistogramResult::Empty;
  const double d = (finish - start) / bins;
  const double g = downward ? -1 : 1;
  // Shifts later series slightly so that their bars do not hide each other: with two series and
  // bins 10 wide, the second moves by 1. A hanging histogram is not shifted and stays in line with
  // the upper one.
  const double u = downward || nseries < 1 ? 0 : k * 0.2 * d / nseries;
  TarrayD e = newvector(bins + 1);
  for (int i = 1; i <= bins + 1; ++i) e[static_cast<std::size_t>(i)] = start + (i - 1) * d;
  const TarrayI c = grhistcounts(v, bins, start, finish);
  const TAlphaColor col = color != 0 ? color : grhistcolor(k);
  for (int m = 1; m <= bins; ++m) {
    const int cm = c[static_cast<std::size_t>(m)];
    // An empty bin gets no rectangle, but the loop for ci95 still gives it a bar from 0 to its
    // upper limit.
    if (cm <= 0) continue;
    const double a = e[static_cast<std::size_t>(m)] + u, b = e[static_cast<std::size_t>(m) + 1] + u;
    if (flip) addrect(grc, cm * g, a, 0, b, 1, col, true);
    else addrect(grc, a, cm * g, b, 0, 1, col, true);
  }
  if (ci95)
    for (int m = 1; m <= bins; ++m) {
      double L, U;
      grcountinterval(c[static_cast<std::size_t>(m)], n, L, U);
      const double mid = (e[static_cast<std::size_t>(m)] + e[static_cast<std::size_t>(m) + 1]) / 2 + u;
      if (flip) graddhoribar(grc, L * g, U * g, mid, 1, 0xFF000000u, TStrokeDash::Solid);
      else graddvertbar(grc, L * g, U * g, mid, 1, 0xFF000000u, TStrokeDash::Solid);
    }
  // Widens the range by 20% at each end: 0..10 becomes -2..12.
  const double lo = start * 1.2 - finish * 0.2, hi = finish * 1.2 - start * 0.2;
  const double width = e[2] - e[1];
  const TAlphaColor curvecolor = grhistcolor(k);
  if (normal) {
    const double mu = meanknown(v), s2 = varianceknown(v);
    // Zero variance would divide by zero in the curve.
    if (s2 != 0) {
      std::vector<double> xs(201), ys(201);
      for (int i = 0; i <= 200; ++i) {
        xs[static_cast<std::size_t>(i)] = lo + i * (hi - lo) / 200;
        const double x = xs[static_cast<std::size_t>(i)];
        // The normal density times bin width and sample size is about the count expected in a bin,
        // the same scale as the bars.
        ys[static_cast<std::size_t>(i)] = std::sqrt(1 / (s2 * 2 * M_PI)) * std::exp(-(x - mu) * (x - mu) / (2 * s2)) * width * n;
      }
      addcurve(grc, xs, ys, g, flip, curvecolor);
    }
  }
  if (density) {
    const double bw = grbandwidth(v);
    if (bw != 0) {
      double S = 0;
      // S is the total area of the bars. The kernel estimate integrates to 1, so multiplying by S
      // gives the curve the bars' area: 50 counted values in bins 2 wide make 100.
      for (int m = 1; m <= bins; ++m) S += c[static_cast<std::size_t>(m)] * width;
      // Three bandwidths further out, a kernel centred on lo or hi has fallen to exp(-4.5), about
      // 1% of its peak, before addcurve sets the end to 0.
      const double a = lo - 3 * bw, b = hi + 3 * bw;
      std::vector<double> xs(201), ys(201);
      for (int i = 0; i <= 200; ++i) {
        const double x = a + i * (b - a) / 200;
        double T = 0;
        // Each of the 201 points sums over the whole sample, so the time grows with n.
        for (int j = 1; j <= n; ++j) {
          const double z = (x - v[static_cast<std::size_t>(j)]) / bw;
          T += std::exp(-0.5 * z * z);
        }
        xs[static_cast<std::size_t>(i)] = x;
        ys[static_cast<std::size_t>(i)] = S * T / (bw * n * std::sqrt(2 * M_PI));
      }
      addcurve(grc, xs, ys, g, flip, curvecolor);
    }
  }
  return HistogramResult::Drawn;
}

// Pools the samples so that they share one set of bins. When there are no values it returns false
// and leaves the outputs untouched.
bool grhistogramdefaults(const std::vector<TarrayD>& samples, int& numbins, double& startbin, double& endbin)
{
  TarrayD pool(1, 0.0);
  for (const TarrayD& s : samples)
    for (int i = 1; i <= countof(s); ++i) pool.push_back(s[static_cast<std::size_t>(i)]);
  const int n = countof(pool);
  if (n < 1) return false;
  // grhistbins can return up to a billion; 1000 is the most offered as a default.
  numbins = std::clamp(grhistbins(pool), 1, 1000);
  startbin = *std::min_element(pool.begin() + 1, pool.end());
  endbin = *std::max_element(pool.begin() + 1, pool.end());
  return true;
}

void grhistogramgraph(grcontextP grc, const std::vector<TarrayD>& samples, HistogramGraphOptions& options,
                      HistogramRefusal& refusal)
{
  grc->xlabeltext.clear();
  grc->ylabeltext = QStringLiteral("Frequency");
  grc->absolutey = true; // the hanging half of a bihistogram counts upwards too
  grsetscale(grc);
  grc->flipaxes = options.flip;
  const int k = static_cast<int>(samples.size());
  // Only exactly two samples can form a bihistogram; the second one hangs.
  const bool bihist = options.bihistogram && k == 2;
  bool nospread = false;
  for (int i = 1; i <= k; ++i) {
    // Called with quiet set, because a range without spread is reported once after the loop.
    const HistogramResult r =
        grhistogram(grc, samples[static_cast<std::size_t>(i - 1)], i - 1, k, 0, options.numbins, options.startbin,
                    options.endbin, options.normal, options.kernel, options.flip, options.confidence, bihist && i == 2, true);
    if (r == HistogramResult::NoSpread) nospread = true;
  }
  grautoscale(grc, true, true);
  // The base line runs from one axis end to the other, so it is added after the autoscaling, when
  // those ends are final.
  if (bihist) {
    if (options.flip) graddline(grc, 0, grc->yscalestart, 0, grc->yscaleend, 1, 0xFF000000u, TStrokeDash::Solid, -1);
    else graddline(grc, grc->xscalestart, 0, grc->xscaleend, 0, 1, 0xFF000000u, TStrokeDash::Solid, -1);
  }
  // One message for a range without spread, not one per column and redraw.
  if (nospread) {
    // The dialog is skipped while the same range keeps being refused. A pass without refusal
    // clears the flag, so a later return to that range is reported again.
    if (!(refusal.refused && refusal.start == options.startbin && refusal.end == options.endbin))
      dialogs().error(QStringLiteral("No spread in data"));
    refusal.refused = true;
    refusal.start = options.startbin;
    refusal.end = options.endbin;
  } else {
    refusal.refused = false;
  }
}

QList<QStringList> grhistogramtable(const std::vector<TarrayD>& samples, const QStringList& names, int numbins,
                                    double startbin, double endbin)
{
  auto num = [](double x) { return QString::fromStdString(formatresult(x, 5)); };
  QList<QStringList> rows;
  QStringList head{QStringLiteral("Bin start"), QStringLiteral("Bin end")};
  for (std::size_t i = 0; i < samples.size(); ++i)
    head << names.value(static_cast<qsizetype>(i)) << QStringLiteral("95% CI lo") << QStringLiteral("95% CI hi");
  rows << head;
  const int bins = std::max(numbins, 0);
  // The same expression as in grhistcounts, so the edges listed are those that decided the counts.
  auto edge = [&](int l) { return startbin + (endbin - startbin) * l / bins; };
  std::vector<TarrayI> counts;
  for (const TarrayD& s : samples) counts.push_back(grhistcounts(s, bins, startbin, endbin));
  // Columns of one length share most of their counts, and each interval costs two F quantiles
  // (tens of microseconds): each distinct interval is computed once.
  std::map<std::pair<int, int>, std::pair<QString, QString>> intervals;
  // The edges side by side with five digits, or as many more as tell them apart (bins far from zero).
  std::vector<double> edges;
  // One more edge than bins: row l shows edges l - 1 and l.
  for (int l = 0; l <= bins; ++l) edges.push_back(edge(l));
  const std::vector<std::string> edgetexts = grdistincttexts(edges, 5, decimalseparator());
  for (int l = 1; l <= bins; ++l) {
    QStringList row{QString::fromStdString(edgetexts[static_cast<std::size_t>(l - 1)]),
                    QString::fromStdString(edgetexts[static_cast<std::size_t>(l)])};
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const int m = counts[i][static_cast<std::size_t>(l)];
      // The limits depend only on the count and the sample size, so this pair identifies them
      // across bins and samples.
      const auto key = std::make_pair(m, countof(samples[i]));
      auto at = intervals.find(key);
      if (at == intervals.end()) {
        double L, U;
        grcountinterval(key.first, key.second, L, U);
        at = intervals.emplace(key, std::make_pair(num(L), num(U))).first;
      }
      // Three cells per sample, in the order of the headings above.
      row << QString::number(m) << at->second.first << at->second.second;
    }
    rows << row;
  }
  return rows;
}
