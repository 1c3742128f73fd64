#include "analyses/spatial/ripley.h"

#include <algorithm>
#include <cmath>
#include <vector>


namespace ripley {

TarrayD distances(const csr::Box& b)
{
  const double dmax = std::min(b.maxx - b.minx, b.maxy - b.miny) / 2;
  TarrayD d(BINS + 1, 0.0);
  for (int k = 1; k <= BINS; ++k) d[k] = k * dmax / BINS;
  return d;
}

namespace {

constexpr double twopi = 2 * 3.141592653589793;

// The angle of the circle of radius c about a point that lies outside the rectangle, from the
// point's distances to the four sides. Where the circle reaches past a corner, the arcs beyond
// two sides are cut at the corner's direction so that they are not counted twice.
double outsideangle(double c, double left, double right, double bottom, double top)
{
  double phi = 0;
  auto side = [&](double near, double across1, double across2) {
    // near: distance to the crossed side; across1/2: distances to the two sides it meets.
    const double alpha = std::acos(near / c);
    const double h = c * std::sin(alpha);
    phi += h > across1 ? std::atan(across1 / near) : alpha;
    phi += h > across2 ? std::atan(across2 / near) : alpha;
  };
  if (c > left) side(left, top, bottom);
  if (c > right) side(right, top, bottom);
  if (c > bottom) side(bottom, left, right);
  if (c > top) side(top, left, right);
  return phi;
}

} // namespace

bool computeripley(const TarrayD& x, const TarrayD& y, TarrayD& K, const TarrayD& d, int N, double A,
                   const csr::Box& b, const csr::More& more)
{
  const int bins = static_cast<int>(d.size()) - 1;
  const double dmax = d[bins];
  // Pairs at dmax or farther count nowhere; the rest go to the first distance above them, and a
  // running sum gives K.
  std::vector<double> add(static_cast<std::size_t>(bins) + 2, 0.0);
  // Each pair once: its distance and class serve both points, each with its own edge weight.
  struct Sides {
    double left, right, bottom, top, inner;
  };
  std::vector<Sides> sides(static_cast<std::size_t>(N) + 1);
  for (int i = 1; i <= N; ++i) {
    Sides& s = sides[static_cast<std::size_t>(i)];
    s = {x[i] - b.minx, b.maxx - x[i], y[i] - b.miny, b.maxy - y[i], 0};
    s.inner = std::min(std::min(s.left, s.right), std::min(s.bottom, s.top));
  }
  auto weight = [](const Sides& s, double c) {
    return c > s.inner ? twopi / (twopi - outsideangle(c, s.left, s.right, s.bottom, s.top)) : 1.0;
  };
  const double dmax2 = dmax * dmax;
  for (int i = 1; i < N; ++i) {
    if (i % 64 == 0 && more && !more()) return false;
    const double xi = x[i], yi = y[i];
    const Sides& si = sides[static_cast<std::size_t>(i)];
    for (int j = i + 1; j <= N; ++j) {
      const double dx = x[j] - xi, dy = y[j] - yi;
      const double c2 = dx * dx + dy * dy;
      if (c2 > dmax2 * (1 + 1e-12)) continue; // the exact test follows
      const double c = std::sqrt(c2);
      if (!(c < dmax)) continue;
      int k = static_cast<int>(c * bins / dmax) + 1;
      while (k > 1 && c < d[k - 1]) --k;
      while (k <= bins && !(c < d[k])) ++k;
      if (k > bins) continue;
      add[static_cast<std::size_t>(k)] += weight(si, c) + weight(sides[static_cast<std::size_t>(j)], c);
    }
  }
  const double scale = A / (static_cast<double>(N) * N);
  double running = 0;
  for (int k = 1; k <= bins; ++k) {
    running += add[static_cast<std::size_t>(k)];
    K[k] = running * scale;
  }
  return true;
}

bool simulate(const csr::Box& b, int N, double A, const TarrayD& d, Envelope& e, const csr::KeepGoing& keepgoing)
{
  const int bins = static_cast<int>(d.size()) - 1;
  const auto nb = static_cast<std::size_t>(bins);
  std::vector<double> all(static_cast<std::size_t>(simulations) * nb); // distance-major
  if (!csr::simulatepatterns(
          b, N, simulations,
          [&](int s, const TarrayD& xs, const TarrayD& ys, const csr::More& more) {
            TarrayD K(nb + 1);
            if (!computeripley(xs, ys, K, d, N, A, b, more)) return;
            for (std::size_t k = 0; k < nb; ++k) all[k * simulations + static_cast<std::size_t>(s - 1)] = K[k + 1];
          },
          keepgoing))
    return false;
  e.lo.assign(nb + 1, 0.0);
  e.hi.assign(nb + 1, 0.0);
  for (std::size_t k = 0; k < nb; ++k) {
    auto first = all.begin() + static_cast<std::ptrdiff_t>(k * simulations);
    std::sort(first, first + simulations);
    e.lo[k + 1] = first[9];
    e.hi[k + 1] = first[389];
  }
  return true;
}

} // namespace ripley
