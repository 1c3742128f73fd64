/*
 * Turns a grid of heights into contour lines in two stages. tracecontour lays a mask of high and
 * low cells over the data, and a walker follows the boundaries, storing the crossings it meets as
 * rings in a TContour. grcontourplot flips the grid into the tracer's column layout, runs the
 * tracer once per level and converts the crossings to plot coordinates. Crossings hold cells and
 * heights, so CorrectX and CorrectY interpolate the position on demand and must be given the level
 * the ring was traced at.
 */
#include "graphics/grcontour.h"

#include "graphics/grdrawers.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"

#include <cmath>
#include <cstdio>

double TMoveRecord::CorrectX(double IsectHeight) const
{
  // Fraction of the way from the walker's cell to the neighbour: heights 2 and 6 at level 3 give
  // 0.25. A border crossing stores the level itself as MoveHeight, so it has nothing to
  // interpolate and stays at 0.
  const double t = Location == TMoveLocation::tmlBorder ? 0 : (IsectHeight - MoveHeight) / (DestHeight - MoveHeight);
  if (MoveDir == 0) return MovePosX - t;
  if (MoveDir == 2) return MovePosX + t;
  return MovePosX;
}

double TMoveRecord::CorrectY(double IsectHeight) const
{
  const double t = Location == TMoveLocation::tmlBorder ? 0 : (IsectHeight - MoveHeight) / (DestHeight - MoveHeight);
  if (MoveDir == 1) return MovePosY + t;
  if (MoveDir == 3) return MovePosY - t;
  return MovePosY;
}

std::string TMoveRecord::myToString(double IsectHeight) const
{
  char buf[256];
  const bool inner = Location == TMoveLocation::tmlInner;
  if (inner)
    std::snprintf(buf, sizeof buf, "%s | %2d | %f %f | %2d %2d | %2d %2d | %f %f ", "I", MoveDir, CorrectX(IsectHeight),
                  CorrectY(IsectHeight), MovePosX, MovePosY, DestPosX, DestPosY, MoveHeight, DestHeight);
  else
    std::snprintf(buf, sizeof buf, "%s | %2d | %f %f | %2d %2d | %2d %2d | NAN %f ", "B", MoveDir, CorrectX(IsectHeight),
                  CorrectY(IsectHeight), MovePosX, MovePosY, DestPosX, DestPosY, DestHeight);
  return buf;
}

void TContour::DebugSTDIO() const
{
  // Height serves as the interpolation level, so it must still be the level these rings were
  // traced at.
  for (int r = 1; r <= NumOf(); ++r) {
    if (r > 1) {
      logline("");
      logline("..show next ring");
    }
    logline("B | MD | tfx  tfy  | mx my | tx ty | f(mx,my) f(tx,ty) ");
    logline("--+----+-----------+-------+-------+-------------------");
    const TContourRing& ring = Get(r);
    for (int i = 1; i <= ring.NumOf(); ++i) logline(ring.Get(i).myToString(Height));
  }
}

namespace {

// The walk over the oversampled mask of one level. Mask values: 1 high, 2 low or outside the
// grid, 0 a low cell the walker has stepped into.
class Tracer {
public:
  Tracer(double level, const TDataMatrix& data) : level(level), data(data)
  {
    nx = static_cast<int>(data.size());
    ny = nx > 0 ? static_cast<int>(data[0].size()) : 0;
    // Cell i covers mask columns 2i+2 and 2i+3, which leaves two low columns on either side. With
    // nx = 3, MX is 10: cells fill 2 to 7, and 0, 1, 8 and 9 are frame.
    MX = 2 * nx + 4;
    MY = 2 * ny + 4;
    mask.assign(static_cast<std::size_t>(MX) * static_cast<std::size_t>(MY), 2);
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j) {
        const double v = data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        if (v > level && v != MISSING_VALUE)
          for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) at(2 * i + 2 + a, 2 * j + 2 + b) = 1;
      }
  }

  void trace(TContour& contour)
  {
    // A ring starts at a low mask cell with a high one directly above it. Cells already walked
    // hold 0 instead of 2, so the same boundary is not started again from them.
    for (int mx = 0; mx < MX; ++mx)
      for (int my = 1; my < MY; ++my)
        if (at(mx, my) == 1 && at(mx, my - 1) == 2) traceone(contour, mx, my - 1);
  }

  void logmask() const
  {
    logline(" --- original array ---");
    std::string head = "   ";
    for (int i = 0; i < nx; ++i) {
      head += ' ';
      head += static_cast<char>('0' + i % 10);
    }
    logline(head);
    // Rows are logged from the highest y down, because y counts upwards.
    for (int j = ny - 1; j >= 0; --j) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%2d ", j);
      std::string line = buf;
      for (int i = 0; i < nx; ++i) {
        const double v = data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        line += v > level && v != MISSING_VALUE ? " X" : " .";
      }
      logline(line);
    }
    logline(" --- over sampled array with border ---");
    for (int my = MY - 1; my >= 0; --my) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%2d ", my / 2 - 1);
      std::string line = buf;
      for (int mx = 0; mx < MX; ++mx) line += at(mx, my) == 1 ? 'X' : '.';
      logline(line);
    }
  }

private:
  unsigned char& at(int mx, int my) { return mask[static_cast<std::size_t>(mx) * static_cast<std::size_t>(MY) + static_cast<std::size_t>(my)]; }
  unsigned char at(int mx, int my) const { return mask[static_cast<std::size_t>(mx) * static_cast<std::size_t>(MY) + static_cast<std::size_t>(my)]; }
  static int stepx(int d) { return d == 0 ? -1 : d == 2 ? 1 : 0; }
  static int stepy(int d) { return d == 1 ? 1 : d == 3 ? -1 : 0; }
  // Only 1 blocks. Cells already stepped into stay open, so the walker can go back through a
  // narrow gap and reach its start again.
  bool passable(int mx, int my, int d) const { return at(mx + stepx(d), my + stepy(d)) != 1; }
  bool ingrid(int i, int j) const { return i >= 0 && i < nx && j >= 0 && j < ny; }
  double value(int i, int j) const { return data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; }

  TMoveRecord crossing(int wx, int wy, int d) const
  {
    TMoveRecord m;
    // Undoes the doubling and the frame offset: mask 2 and 3 give cell 0, while 0 and 1 give -1,
    // the frame.
    const int i = wx / 2 - 1, j = wy / 2 - 1;
    m.MoveDir = static_cast<unsigned char>(d);
    m.FloatPosX = wx / 2.0 - 1;
    m.FloatPosY = wy / 2.0 - 1;
    m.MovePosX = i;
    m.MovePosY = j;
    m.DestPosX = i + stepx(d);
    m.DestPosY = j + stepy(d);
    // A missing cell stands for no value at all: its crossings are not drawn, as in the frame.
    if (!ingrid(i, j) || value(i, j) == MISSING_VALUE) {
      m.Location = TMoveLocation::tmlBorder;
      m.MoveHeight = level;
    } else {
      m.Location = TMoveLocation::tmlInner;
      m.MoveHeight = value(i, j);
    }
    // Read without a bounds check: d must point at a high mask cell, and those exist only for
    // cells inside the grid.
    m.DestHeight = value(m.DestPosX, m.DestPosY);
    return m;
  }

  void traceone(TContour& contour, int sx, int sy)
  {
    bool closed = false;
    TContourRing* ring = nullptr;
    const TMoveRecord start = crossing(sx, sy, 1);
    int wx = sx, wy = sy, h = 3, count = 0;
    auto record = [&](int d) {
      // Being blocked at the start cell again ends the walk. If the very first look to the left is
      // blocked, it ends before a ring exists; the other mask column of the same low cell then
      // serves as a start, which is how a single low cell enclosed by high ones still gets its
      // ring.
      if (wx == sx && wy == sy) {
        closed = true;
        return;
      }
      // The ring is created at the first crossing away from the start, so a walk that ends at once
      // leaves no empty ring behind.
      if (!ring) {
        auto r = std::make_unique<TContourRing>();
        ring = r.get();
        contour.Add(std::move(r));
        ring->Add(start);
      }
      ring->Add(crossing(wx, wy, d));
    };
    do {
      // Try a right turn first, then turn left for as long as the way is blocked; this is what
      // keeps the walker against the boundary. The initial heading of 3 makes the first try 0,
      // with the high cell above on the right.
      h = (h + 1) % 4;
      count = 0;
      while (!passable(wx, wy, h)) {
        record(h);
        ++count;
        h = (h + 3) % 4;
        if (count == 5 || closed) break;
      }
      if (count < 5 && !closed) {
        wx += stepx(h);
        wy += stepy(h);
        at(wx, wy) = 0;
      }
    } while (!closed && count != 5);
  }

  double level;
  const TDataMatrix& data;
  int nx, ny, MX, MY;
  std::vector<unsigned char> mask;
};

} // namespace

void tracecontour(bool debug, double level, const TDataMatrix& data, std::unique_ptr<TContour>& contour)
{
  // Empty data leaves contour as it was, possibly null, so callers must check it.
  if (data.empty()) return;
  Tracer tracer(level, data);
  if (!contour) contour = std::make_unique<TContour>();
  contour->Height = level;
  if (debug) tracer.logmask();
  tracer.trace(*contour);
  if (debug) contour->DebugSTDIO();
}

void grcontourplot(grcontextP grc, const TarrayDD& grid, double xmin, double ymin, double xmax, double ymax,
                   bool usemask, const TarrayD& maskx, const TarrayD& masky, int nlevels, double levelmin,
                   double levelmax, TAlphaColor color)
{
  if (grid.empty()) return;
  // Index 0 of rows and columns is unused, hence the sizes less one.
  const int M = static_cast<int>(grid.size()) - 1, N = static_cast<int>(grid[0].size()) - 1;
  if (M < 2 || N < 2 || nlevels < 1) return;
  for (int r = 1; r <= M; ++r)
    if (static_cast<int>(grid[static_cast<std::size_t>(r)].size()) < N + 1) return;
  TDataMatrix D(static_cast<std::size_t>(N), std::vector<double>(static_cast<std::size_t>(M)));
  // Row 1 is the top of the grid but y counts upwards, so rows are reversed: with M = 3, row 1
  // becomes y 2 and row 3 becomes y 0.
  for (int r = 1; r <= M; ++r)
    for (int c = 1; c <= N; ++c)
      D[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(M - r)] = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  double lo = levelmin, hi = levelmax;
  if (levelmin == MISSING_VALUE) {
    // Missing cells are no values: they never stretch the levels.
    lo = INFINITY;
    hi = -INFINITY;
    for (const auto& col : D)
      for (double v : col)
        if (v != MISSING_VALUE && std::isfinite(v)) {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
    // No finite cell was found, so there is no range to divide.
    if (lo > hi) return;
  }
  // Levels lie strictly between the ends: 0 to 10 with 4 levels gives a step of 2 and levels 2, 4,
  // 6 and 8.
  const double step = (hi - lo) / (nlevels + 1);
  std::unique_ptr<TContour> contour;
  std::vector<double> px, py;
  double lastx = -MISSING_VALUE, lasty = -MISSING_VALUE;
  auto flush = [&]() {
    // A lone point makes no line and is dropped.
    if (px.size() >= 2) graddpolylinepoints(grc, px, py, 2, color, TStrokeDash::Solid);
    px.clear();
    py.clear();
  };
  for (int k = 1; k <= nlevels; ++k) {
    const double level = lo + k * step;
    tracecontour(false, level, D, contour);
    if (!contour) break;
    for (int ri = 1; ri <= contour->NumOf(); ++ri) {
      const TContourRing& ring = contour->Get(ri);
      const int n = ring.NumOf();
      // One step past the end returns to the first crossing, which closes the line.
      for (int pos = 1; pos <= n + 1; ++pos) {
        const TMoveRecord& m = ring.Get(pos <= n ? pos : 1);
        // Values sit at cell centres, hence the half: over 0 to 10 with N = 5, column 0 lands at x
        // = 1.
        const double X = xmin + (xmax - xmin) * (m.CorrectX(level) + 0.5) / N;
        const double Y = ymin + (ymax - ymin) * (m.CorrectY(level) + 0.5) / M;
        const bool used = m.Location == TMoveLocation::tmlInner && (!usemask || insideconvex(X, Y, maskx, masky));
        if (used) {
          // The doubled mask meets the same crossing twice along a straight cell side; the repeat
          // adds no point.
          if (!(X == lastx && Y == lasty)) {
            px.push_back(X);
            py.push_back(Y);
            lastx = X;
            lasty = Y;
          }
        } else {
          // A border or masked-out crossing ends the current polyline, so the next used point
          // begins a new one instead of bridging the gap.
          flush();
        }
      }
      flush();
    }
    // tracecontour appends to the contour it is given; without this, earlier rings would be drawn
    // again and interpolated at the wrong level.
    contour->Clear();
  }
}
