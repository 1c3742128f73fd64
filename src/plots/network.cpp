#include "plots/network.h"

#include "analyses/shared/distancechoice.h"
#include "graphics/grdrawers.h"
#include "graphics/grtext.h"
#include "numerics/hotloops.h"
#include "numerics/largematrix.h"
#include "numerics/random.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString networkcheck(const Tmyarray& arr)
{
  if (arr.numrows < 2 || arr.numcolumns < 2) return QStringLiteral("At least 2 rows and 2 columns required");
  return {};
}

bool networkrescale(TarrayDD& carr, int m, const std::function<bool(double)>& keepgoing)
{
  // Two passes over a matrix of millions of entries: asked every few rows.
  const auto going = [&](int i, double from) { return !keepgoing || i % 64 != 0 || keepgoing(from + 0.5 * i / m); };
  double largest = -std::numeric_limits<double>::infinity(), smallest = std::numeric_limits<double>::infinity();
  for (int i = 1; i <= m; ++i) {
    if (!going(i, 0)) return false;
    for (int j = 1; j <= m; ++j) {
      const double s = carr[i][j];
      if (s > largest) largest = s;
      if (s < smallest) smallest = s;
    }
  }
  const double range = largest - smallest;
  const bool flat = !(range > 1e-12 * std::max(std::fabs(largest), std::fabs(smallest)));
  for (int i = 1; i <= m; ++i) {
    if (!going(i, 0.5)) return false;
    for (int j = 1; j <= m; ++j) carr[i][j] = flat ? 100.0 : (carr[i][j] - smallest) * 100 / range;
  }
  return true;
}

bool networkdegrees(const TarrayDD& carr, int m, double cutoff, TarrayI& cardinality, int& maxcard,
                    const std::function<bool(double)>& keepgoing)
{
  cardinality = newivector(m);
  maxcard = 0;
  for (int i = 1; i <= m; ++i) {
    if (keepgoing && i % 64 == 0 && !keepgoing(static_cast<double>(i) / m)) return false;
    for (int j = 1; j <= m; ++j)
      if (j != i && carr[i][j] >= cutoff) ++cardinality[i];
    maxcard = std::max(maxcard, cardinality[i]);
  }
  if (maxcard == 0) maxcard = 1;
  return true;
}

void circularlayout(int m, TarrayD& x, TarrayD& y)
{
  x = newvector(m);
  y = newvector(m);
  for (int i = 1; i <= m; ++i) {
    x[i] = std::cos((i - 1) * 2 * M_PI / m);
    y[i] = std::sin((i - 1) * 2 * M_PI / m);
  }
}

namespace {

void spanunit(TarrayD& v, int m)
{
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= m; ++i) {
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
  // Nodes that all share one coordinate sit on the middle line.
  for (int i = 1; i <= m; ++i) v[i] = hi > lo ? (v[i] - lo) * 2 / (hi - lo) - 1 : 0;
}

} // namespace

bool frlayout(const TarrayDD& carr, int m, double cutoff, TarrayD& x, TarrayD& y, const std::function<bool(double)>& keepgoing)
{
  const double W = 10, L = 10;
  x = newvector(m);
  y = newvector(m);
  for (int i = 1; i <= m; ++i) {
    x[i] = platformRandom() - 0.5;
    y[i] = platformRandom() - 0.5;
  }
  const double k = std::sqrt(W * L / m);
  // Two nodes that meet (the frame's corners gather them) are pushed apart along x, each away from
  // the other, by a force as from a very short distance.
  const double meet = 1e-9 * k;
  double t = 0.5;
  TarrayD dx = newvector(m), dy = newvector(m);
  for (int iter = 1; iter <= 200; ++iter) {
    // Each node's repulsion is its own sum, in the same order on any number of threads.
    parallelranges(1, m + 1, [&](int from, int to) {
      for (int v = from; v < to; ++v) {
        double sx = 0, sy = 0;
        const double xv = x[v], yv = y[v];
        for (int u = 1; u <= m; ++u) {
          if (u == v) continue;
          const double ex = xv - x[u], ey = yv - y[u];
          const double d = std::sqrt(ex * ex + ey * ey);
          if (d > k) continue;
          if (d == 0) {
            sx += (v > u ? 1 : -1) * 0.5 * k * k / meet;
            continue;
          }
          const double f = 0.5 * k * k / d;
          sx += ex / d * f;
          sy += ey / d * f;
        }
        dx[v] = sx;
        dy[v] = sy;
      }
    }, 10.0 * m); // a node sums the push of every other
    if (iter % 5 != 0) {
      for (int i = 1; i <= m; ++i)
        for (int j = 1; j < i; ++j) {
          if (!(carr[i][j] >= cutoff)) continue;
          const double ex = x[i] - x[j], ey = y[i] - y[j];
          const double d = std::sqrt(ex * ex + ey * ey);
          if (d == 0) continue; // no length, no pull
          const double f = 0.5 * d * d / k;
          dx[i] -= ex / d * f;
          dy[i] -= ey / d * f;
          dx[j] += ex / d * f;
          dy[j] += ey / d * f;
        }
    }
    for (int v = 1; v <= m; ++v) {
      const double len = std::sqrt(dx[v] * dx[v] + dy[v] * dy[v]);
      if (len > t) {
        x[v] += t * dx[v] / len;
        y[v] += t * dy[v] / len;
      } else {
        x[v] += dx[v];
        y[v] += dy[v];
      }
      x[v] = std::clamp(x[v], -W / 2, W / 2);
      y[v] = std::clamp(y[v], -L / 2, L / 2);
    }
    t *= 0.99;
    if (keepgoing && !keepgoing(iter / 200.0)) return false;
  }
  spanunit(x, m);
  spanunit(y, m);
  return true;
}

double networkedgewidth(double s, double cutoff)
{
  if (!(cutoff < 100)) return 2.75;
  return (s - cutoff) * 2.5 / (100 - cutoff) + 0.25;
}

double networknoderadius(NetworkAlgorithm algorithm, int m, int degree, int maxcard, bool scalenodes)
{
  const bool circular = algorithm == NetworkAlgorithm::Circular;
  const double base = circular ? (m < 20 ? 0.5 : 1.0) : (m < 20 ? 0.1 : 0.2);
  const double spread = circular ? m : std::sqrt(static_cast<double>(m));
  if (!scalenodes) return base / spread;
  return base * (static_cast<double>(degree) / maxcard) / spread + (circular ? 0.01 : 0.005);
}

namespace {

// The rescaled matrix, the degrees and the layout from a similarity matrix just computed.
// `keepgoing` hears the share of the rescaling and the degrees (before `layout`) and of the
// layout after it.
bool networkfinish(Network& net, int m, NetworkAlgorithm algorithm, double cutoff, const std::function<bool(double)>& keepgoing,
                   double layout = 0)
{
  const auto part = [&keepgoing](double from, double to) -> std::function<bool(double)> {
    if (!keepgoing) return {};
    return [&keepgoing, from, to](double f) { return keepgoing(from + (to - from) * f); };
  };
  if (!networkrescale(net.carr, m, part(0, layout * 0.7)) ||
      !networkdegrees(net.carr, m, cutoff, net.cardinality, net.maxcard, part(layout * 0.7, layout)))
    return false;
  if (algorithm == NetworkAlgorithm::Circular) circularlayout(m, net.Vposx, net.Vposy);
  else if (!frlayout(net.carr, m, cutoff, net.Vposx, net.Vposy, part(layout, 1))) return false;
  net.valid = true;
  return true;
}

} // namespace

void networkcompute(const Tmyarray& arr, int position, NetworkAlgorithm algorithm, double cutoff, QObject* owner,
                    MixedMeasures& mixed, Network& net)
{
  const int m = arr.numrows, n = arr.numcolumns;
  net = Network();
  net.M = m;
  net.algorithm = algorithm;
  TarrayDD data = newmatrix(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) data[i][j] = arr.arr[i][j];
  net.carr = newmatrix(m, m);
  int err = 0;
  computeMeasure(MeasureList::A, MeasureFamily::Similarity, position, data, net.carr, m, n, arr.datatypes, err, owner,
                 mixed);
  if (err != 0 || highindex(net.carr) < m) {
    net.carr.clear();
    return;
  }
  networkfinish(net, m, algorithm, cutoff, {});
}

bool networkcompute(const TarrayDD& data, int m, int n, const QStringList& datatypes, int position,
                    NetworkAlgorithm algorithm, double cutoff, MixedMeasures mixed, Network& net,
                    const std::function<bool(double)>& keepgoing)
{
  net = Network();
  net.M = m;
  net.algorithm = algorithm;
  // A hundred megabytes of zeros for thousands of rows take a moment on a busy machine.
  if (!newmatrix(net.carr, m, m, [&keepgoing] { return !keepgoing || keepgoing(0); })) return false;
  int err = 0;
  // The measure, then the rescaling and the degrees (a tenth of the measure), then the layout.
  const double measured = algorithm == NetworkAlgorithm::Circular ? 0.9 : 0.27, finished = algorithm == NetworkAlgorithm::Circular ? 1 : 0.3;
  // A stopped measure is not asked again: nothing is reported after a stop.
  bool stopped = false;
  Keepgoing measuring;
  if (keepgoing) measuring = [&](double f) { return !(stopped = !keepgoing(measured * f)); };
  computeMeasure(MeasureList::A, MeasureFamily::Similarity, position, data, net.carr, m, n, datatypes, err, nullptr,
                 mixed, true, measuring);
  if (stopped || (keepgoing && !keepgoing(measured))) return false;
  if (err != 0 || highindex(net.carr) < m) {
    net.carr.clear();
    return true;
  }
  const auto rest = [&](double f) { return !keepgoing || keepgoing(measured + (1 - measured) * f); };
  return networkfinish(net, m, algorithm, cutoff, rest, (finished - measured) / (1 - measured));
}

bool networkplot(grcontextP grc, const Tmyarray& arr, const Network& net, double cutoff, const NetworkOptions& o,
                 const std::function<bool(double)>& keepgoing)
{
  grclear(grc);
  grsetscale(grc);
  if (net.valid) {
    const int m = net.M;
    auto colour = [&](int i) {
      return static_cast<std::size_t>(i) < arr.rowcolors.size() ? arr.rowcolors[i] : 0xFF000000u;
    };
    for (int i = 1; i <= m; ++i)
      graddbubble(grc, net.Vposx[i], net.Vposy[i],
                  networknoderadius(net.algorithm, m, net.cardinality[i], net.maxcard, o.scalenodes), colour(i), 0, false,
                  0);
    if (o.labels)
      for (int i = 1; i <= m; ++i)
        graddtext(grc, net.Vposx[i] + 0.05, net.Vposy[i], 2, colour(i), arr.rownames.value(i - 1), true);
    // Millions of edges: the list of objects takes them all at once, rather than moving its
    // millions of entries as it grows (a tenth of a second each time).
    std::size_t edges = 0;
    for (int i = 1; i <= m; ++i) {
      if (keepgoing && i % 64 == 0 && !keepgoing(0)) return false;
      const double* row = net.carr[i].data();
      for (int j = 1; j < i; ++j) edges += row[j] >= cutoff;
    }
    grc->grobjects.reserve(grc->grobjects.size() + edges);
    for (int i = 1; i <= m; ++i) {
      if (keepgoing && !keepgoing((static_cast<double>(i) - 1) * (i - 1) / (static_cast<double>(m) * m))) return false;
      for (int j = 1; j < i; ++j)
        if (net.carr[i][j] >= cutoff)
          graddline(grc, net.Vposx[i], net.Vposy[i], net.Vposx[j], net.Vposy[j], 0, 0xFF000000u, TStrokeDash::Solid,
                    o.scaleedges ? networkedgewidth(net.carr[i][j], cutoff) : -1);
    }
  }
  grc->xscalestart = grc->yscalestart = -1.1;
  grc->xscaleend = grc->yscaleend = 1.1;
  grsetscale(grc);
  return true;
}
