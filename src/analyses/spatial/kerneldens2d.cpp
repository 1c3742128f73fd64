#include "analyses/spatial/kerneldens2d.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "numerics/hotloops.h"

namespace kerneldens2d {

namespace {
constexpr double pi = 3.141592653589793;

void extent(const TarrayD& v, int N, double& lo, double& hi)
{
  lo = hi = v[1];
  for (int i = 2; i <= N; ++i) {
    lo = std::min(lo, v[i]);
    hi = std::max(hi, v[i]);
  }
}
} // namespace

bool boundgridding(const TarrayD& x, const TarrayD& y, int N, Box& b)
{
  double x0, x1, y0, y1;
  extent(x, N, x0, x1);
  extent(y, N, y0, y1);
  const double L = std::max(1.05 * (x1 - x0), 1.05 * (y1 - y0));
  if (!(L > 0)) return false;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  b = {cx - L / 2, cx + L / 2, cy - L / 2, cy + L / 2};
  return true;
}

double proposeradius(const TarrayD& x, const TarrayD& y, int N)
{
  double lo, hi;
  extent(x, N, lo, hi);
  if (hi > lo) return (hi - lo) / 20;
  extent(y, N, lo, hi);
  return (hi - lo) / 20;
}

// The integrals over the plane of the kernel shapes are 2 pi R^2 (Gaussian), pi R^2 / 2
// (paraboloid 1 - r^2/R^2), pi R^2 / 3 (cone 1 - r/R) and pi R^2 (disc); the factors make each
// density integrate to 1 with the common divisor pi R^2.
double kernelvalue(int kernel, double d2, double R)
{
  const double R2 = R * R;
  double t = 0;
  switch (kernel) {
  case Gaussian: t = 0.5 * std::exp(-d2 / (2 * R2)); break;
  case Paraboloid: t = d2 < R2 ? 2 * (1 - d2 / R2) : 0; break;
  case Triangular: t = d2 < R2 ? 3 * (1 - std::sqrt(d2 / R2)) : 0; break;
  default: t = d2 < R2 ? 1 : 0; break;
  }
  return t / (pi * R2);
}

bool kerneldens(const TarrayD& x, const TarrayD& y, int N, const Box& b, double R, int kernel, int M, int cols,
                TarrayDD& grid, const std::function<bool(double)>& keepgoing)
{
  // The rows are made as they are filled, between stop checks: a grid of a thousand by a thousand
  // nodes, and the table of column factors, take a noticeable time to be first touched.
  grid.assign(static_cast<std::size_t>(M) + 1, TarrayD());
  grid[0].assign(static_cast<std::size_t>(cols) + 1, 0.0);
  const double R2 = R * R, norm = 1 / (pi * R2);
  std::vector<double> nodex(static_cast<std::size_t>(cols) + 1);
  for (int i = 1; i <= cols; ++i) nodex[i] = b.minx + (i - 1) * (b.maxx - b.minx) / (cols - 1);
  const auto P = static_cast<std::size_t>(N);

  if (kernel == Gaussian) {
    // exp(-(dx^2 + dy^2)/2R^2) = exp(-dx^2/2R^2) exp(-dy^2/2R^2): one table of column factors and
    // one row of factors per grid row turn the sum into dot products.
    const LargeBlock ex = largeblock(std::max<std::size_t>(1, static_cast<std::size_t>(cols) * P));
    std::vector<double> ey(P);
    for (int i = 1; i <= cols; ++i) {
      if (keepgoing && !keepgoing(0)) return false;
      for (std::size_t k = 0; k < P; ++k) {
        const double dx = nodex[i] - x[k + 1];
        ex[static_cast<std::size_t>(i - 1) * P + k] = std::exp(-dx * dx / (2 * R2));
      }
    }
    for (int r = 1; r <= M; ++r) {
      if (keepgoing && !keepgoing(static_cast<double>(r - 1) / M)) return false;
      const double ny = b.miny + (M - r) * (b.maxy - b.miny) / (M - 1);
      for (std::size_t k = 0; k < P; ++k) {
        const double dy = ny - y[k + 1];
        ey[k] = std::exp(-dy * dy / (2 * R2));
      }
      TarrayD& row = grid[static_cast<std::size_t>(r)];
      row.assign(static_cast<std::size_t>(cols) + 1, 0.0);
      for (int i = 1; i <= cols; ++i) {
        const double* e = ex.get() + static_cast<std::size_t>(i - 1) * P;
        double s = 0;
        for (std::size_t k = 0; k < P; ++k) s += e[k] * ey[k];
        row[static_cast<std::size_t>(i)] = 0.5 * s * norm;
      }
    }
    return true;
  }

  // Compact kernels: per row only the points within R of it, in x order, and for each node the
  // window of those within R in x.
  std::vector<int> order(P);
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(), [&](int a, int c) { return x[a] < x[c]; });
  std::vector<double> sx, sy;
  sx.reserve(P);
  sy.reserve(P);
  for (int r = 1; r <= M; ++r) {
    if (keepgoing && !keepgoing(static_cast<double>(r - 1) / M)) return false;
    const double ny = b.miny + (M - r) * (b.maxy - b.miny) / (M - 1);
    sx.clear();
    sy.clear();
    for (int k : order) {
      const double dy = ny - y[k];
      if (dy * dy < R2) {
        sx.push_back(x[k]);
        sy.push_back(dy * dy);
      }
    }
    TarrayD& row = grid[static_cast<std::size_t>(r)];
    row.assign(static_cast<std::size_t>(cols) + 1, 0.0);
    std::size_t lo = 0;
    for (int i = 1; i <= cols; ++i) {
      const double nx = nodex[i];
      while (lo < sx.size() && sx[lo] <= nx - R) ++lo;
      double s = 0;
      for (std::size_t k = lo; k < sx.size() && sx[k] < nx + R; ++k) {
        const double dx = nx - sx[k];
        const double d2 = dx * dx + sy[k];
        if (!(d2 < R2)) continue;
        switch (kernel) {
        case Paraboloid: s += 2 * (1 - d2 / R2); break;
        case Triangular: s += 3 * (1 - std::sqrt(d2 / R2)); break;
        default: s += 1; break;
        }
      }
      row[static_cast<std::size_t>(i)] = s * norm;
    }
  }
  return true;
}

} // namespace kerneldens2d
