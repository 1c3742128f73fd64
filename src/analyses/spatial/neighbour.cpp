#include "analyses/spatial/neighbour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analyses/spatial/pointpattern.h"
#include "graphics/grhistogram.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/convexhull.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace neighbour {

namespace {
QString g(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

double convexarea(const TarrayD& x, const TarrayD& y)
{
  TarrayD hx, hy;
  convexhull(x, y, hx, hy);
  const int m = highindex(hx);
  if (m < 3) return 0;
  // About the first corner: products of coordinates far from their origin (map coordinates,
  // times) would cancel to their rounding.
  double s = 0;
  for (int k = 2; k < m; ++k)
    s += (hx[k] - hx[1]) * (hy[k + 1] - hy[1]) - (hx[k + 1] - hx[1]) * (hy[k] - hy[1]);
  return std::fabs(s) / 2;
}

double torusside(double side, int N) { return side * (N + 1.0) / (N - 1.0); }

bool nearestneighbours(const TarrayD& x, const TarrayD& y, int N, bool wrap, double tw, double th, TarrayD& dist,
                       TarrayD& dir, const Keepgoing& keepgoing)
{
  dist = newvector(N);
  dir = newvector(N);
  if (N < 2) return true;
  const pointpattern::Extent box = pointpattern::extent(x, y, N);
  const double xmin = box.xmin, ymin = box.ymin;
  // The buckets tile the extent, or the whole torus when the plane wraps; about two points each.
  const double spanx = wrap ? tw : box.width(), spany = wrap ? th : box.height();
  int gx = 1, gy = 1;
  if (spanx > 0 && spany > 0) {
    const double cells = std::max(1.0, N / 2.0);
    gx = static_cast<int>(std::clamp(std::sqrt(cells * spanx / spany), 1.0, 4096.0));
    gy = static_cast<int>(std::clamp(cells / gx, 1.0, 4096.0));
  } else if (spanx > 0) {
    gx = static_cast<int>(std::clamp(N / 2.0, 1.0, 1048576.0));
  } else if (spany > 0) {
    gy = static_cast<int>(std::clamp(N / 2.0, 1.0, 1048576.0));
  }
  const double cw = spanx > 0 ? spanx / gx : 1, ch = spany > 0 ? spany / gy : 1;
  auto cellx = [&](double v) { return std::clamp(static_cast<int>((v - xmin) / cw), 0, gx - 1); };
  auto celly = [&](double v) { return std::clamp(static_cast<int>((v - ymin) / ch), 0, gy - 1); };
  // Counting sort of the points by bucket, in input order within a bucket.
  std::vector<int> start(static_cast<std::size_t>(gx) * gy + 1, 0), order(static_cast<std::size_t>(N));
  std::vector<int> cellof(static_cast<std::size_t>(N) + 1);
  for (int i = 1; i <= N; ++i) {
    cellof[static_cast<std::size_t>(i)] = celly(y[i]) * gx + cellx(x[i]);
    ++start[static_cast<std::size_t>(cellof[static_cast<std::size_t>(i)]) + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 1; i <= N; ++i) order[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellof[static_cast<std::size_t>(i)])]++)] = i;
  }
  const double step = std::min(spanx > 0 ? cw : ch, spany > 0 ? ch : cw);
  const int maxring = std::max(gx, gy);
  // The squared distances are compared on differences brought near unit size (a power of two,
  // exact), so that they neither vanish nor overflow at any scale of the coordinates.
  const double unit = binaryscale(std::max(spanx, spany));
  for (int i = 1; i <= N; ++i) {
    // A point's search is a pass over all others where the points crowd into one bucket.
    if (i % 64 == 0 && keepgoing && !keepgoing(static_cast<double>(i) / N)) return false;
    const int cx = cellx(x[i]), cy = celly(y[i]);
    double best = std::numeric_limits<double>::infinity(); // squared, scaled
    int bestj = 0;
    auto visit = [&](int bx, int by) {
      if (wrap) {
        bx = ((bx % gx) + gx) % gx;
        by = ((by % gy) + gy) % gy;
      } else if (bx < 0 || bx >= gx || by < 0 || by >= gy) {
        return;
      }
      const int c = by * gx + bx;
      for (int k = start[static_cast<std::size_t>(c)]; k < start[static_cast<std::size_t>(c) + 1]; ++k) {
        const int j = order[static_cast<std::size_t>(k)];
        if (j == i) continue;
        double dx = std::fabs(x[i] - x[j]), dy = std::fabs(y[i] - y[j]);
        if (wrap) {
          if (dx > tw - dx) dx = tw - dx;
          if (dy > th - dy) dy = th - dy;
        }
        dx *= unit;
        dy *= unit;
        const double d2 = dx * dx + dy * dy;
        // The first of equally near points in input order, as a full scan would find it.
        if (d2 < best || (d2 == best && j < bestj)) {
          best = d2;
          bestj = j;
        }
      }
    };
    for (int ring = 0; ring <= maxring; ++ring) {
      if (ring == 0) {
        visit(cx, cy);
      } else {
        for (int d = -ring; d <= ring; ++d) {
          visit(cx + d, cy - ring);
          visit(cx + d, cy + ring);
        }
        for (int d = -ring + 1; d <= ring - 1; ++d) {
          visit(cx - ring, cy + d);
          visit(cx + ring, cy + d);
        }
      }
      // Points beyond this ring lie at least ring * step away; an equal distance may still come
      // from a point earlier in input order, so the search stops only when it is strictly beyond.
      if (bestj > 0 && std::sqrt(best) < ring * step * unit) break;
    }
    dist[i] = std::sqrt(best) / unit;
    double angle = std::atan2(y[i] - y[bestj], x[i] - x[bestj]) * 180 / std::numbers::pi;
    while (angle > 180) angle -= 180;
    while (angle < 0) angle += 180;
    dir[i] = angle;
  }
  return true;
}

bool compute(const TarrayD& x, const TarrayD& y, int N, int area, int edge, Result& r, const Keepgoing& keepgoing)
{
  if (N < 1) return false;
  const pointpattern::Extent box = pointpattern::extent(x, y, N);
  const bool wrap = edge == WrapAround;
  // Areas and the expectation are computed on the pattern brought near unit size by a power of
  // two (exact), so that the squares of its lengths neither vanish nor overflow; the lengths and
  // the area are given back at their own scale at the end.
  const double unit = binaryscale(std::max(box.width(), box.height()));
  const double W = box.width() * unit, H = box.height() * unit;
  const double tw = torusside(W, N), th = torusside(H, N);
  TarrayD sx = x, sy = y;
  for (int i = 1; i <= N; ++i) {
    sx[i] *= unit;
    sy[i] *= unit;
  }
  const double hull = area == ConvexHull ? convexarea(sx, sy) : 0;
  // On the torus the pattern has no edge: its expectation is that of the torus's own area.
  double A = wrap ? tw * th : area == ConvexHull ? hull : W * H;
  if (wrap && area == ConvexHull && hull <= 0) A = 0;
  if (!(A > 0)) return false;

  Result fresh;
  fresh.N = N;
  fresh.edge = edge;
  fresh.A = A / unit / unit;
  fresh.W = box.width();
  fresh.H = box.height();
  const double dn = N;
  if (edge == Donnelly) {
    const double P = 2 * (W + H);
    fresh.delta = std::sqrt(A / dn) / 2 + (0.0412 / std::sqrt(dn) + 0.0514) * P / dn;
    fresh.se = std::sqrt(0.07 * A / (dn * dn) + 0.037 * P * std::sqrt(A / std::pow(dn, 5)));
  } else {
    fresh.delta = std::sqrt(A / dn) / 2;
    fresh.se = std::sqrt(A * 0.8584073464102068 / (dn * 12.566370614359172 * dn));
  }
  if (!nearestneighbours(sx, sy, N, wrap, tw, th, fresh.nndists, fresh.directions, keepgoing)) return false;
  double sum = 0;
  for (int i = 1; i <= N; ++i) {
    sum += fresh.nndists[i];
    fresh.nndists[i] /= unit;
  }
  fresh.dmean = sum / dn;
  fresh.z = (fresh.dmean - fresh.delta) / fresh.se;
  fresh.R = fresh.dmean / fresh.delta;
  fresh.p = erfcomp(std::fabs(fresh.z) / std::sqrt(2.0));
  fresh.dmean /= unit;
  fresh.delta /= unit;
  fresh.se /= unit;
  r = std::move(fresh);
  return true;
}

QString report(const Result& r)
{
  QString s;
  s += QStringLiteral("<b>Number of points:</b><ind x=\"130\">") + QString::number(r.N) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Area:</b><ind x=\"130\">") + g(r.A, 5) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Mean density:</b><ind x=\"130\">") + g(r.N / r.A, 5) + QStringLiteral("<br><br>");
  const char* edge = r.edge == NoCorrection ? "no" : r.edge == WrapAround ? "wrap-around" : "Donnelly\u00b4s";
  s += QStringLiteral("<b>Nearest neighbours analysis with ") + QString::fromUtf8(edge) +
       QStringLiteral(" edge correction</b><br>");
  s += QStringLiteral("<b>Mean distance:</b><ind x=\"130\">") + g(r.dmean, 5) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Expected distance:</b><ind x=\"130\">") + g(r.delta, 5) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>R</i> :</b><ind x=\"130\">") + g(r.R, 5) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>Z</i> :</b><ind x=\"130\">") + g(r.z, 5) +
       QStringLiteral("<ind x=\"260\"><b><i>p</i> (random):</b><ind x=\"390\">") + g(r.p, 5) +
       QStringLiteral("<br><br>");
  if (!(r.p < 0.05))
    s += QStringLiteral("The null hypothesis of a random pattern (Poisson process)<br>"
                        "can not be rejected at <i>p</i>&lt;0.05<br>");
  else if (r.R < 1)
    s += QStringLiteral("There is statistically significant clustering<br>");
  else
    s += QStringLiteral("There is statistically significant overdispersion<br>");
  return s;
}

void fillgrid(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.clear();
  grid.setSize(r.N + 1, 2);
  grid.setCell(0, 0, QStringLiteral("Direction"));
  grid.setCell(0, 1, QStringLiteral("Distance"));
  for (int i = 1; i <= r.N; ++i) {
    grid.setCell(i, 0, g(r.directions[i], 6));
    grid.setCell(i, 1, g(r.nndists[i], 6));
  }
}

void histogram(grcontextP grc, const Result& r, int bins, double& startbin, double& endbin)
{
  grclear(grc);
  grsetscale(grc);
  startbin = 0;
  endbin = MISSING_VALUE;
  grhistogram(grc, r.nndists, 0, 1, 0, bins, startbin, endbin, false, false, false, false, false);
  if (ismissing(endbin)) endbin = startbin;
  // The Poisson density 2 pi lambda r exp(-lambda pi r^2), lambda = 1 / (2 delta)^2, written in
  // t = r / (2 delta), which does not square the distances.
  TarrayD cx = newvector(100), cy = newvector(100);
  for (int k = 1; k <= 100; ++k) {
    cx[k] = (k - 1) * endbin * 1.1 / 100;
    const double t = cx[k] / (2 * r.delta);
    cy[k] = r.N * ((endbin - startbin) / bins / (2 * r.delta)) * 2 * std::numbers::pi * t *
            std::exp(-std::numbers::pi * t * t);
  }
  graddpolyline(grc, cx, cy, 2, 0xFF000000u, TStrokeDash::Solid, false);
  grautoscale(grc, true, true);
}

} // namespace neighbour
