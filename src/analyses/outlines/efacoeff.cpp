/*
 * Turns digitised outlines, one per row as x,y pairs, into normalised elliptic Fourier
 * coefficients, then shows them as a table or as a curve rebuilt from the first k harmonics.
 * checkoutlines has to accept the selection first, because computeall and computefourier read the
 * pairs without testing them. The resulting Outline records are all that fillgrid and drawshape
 * need of the shapes; fillgrid takes only row names from the selection.
 */
#include "analyses/outlines/efacoeff.h"

#include <algorithm>
#include <memory>

#include "graphics/grcontext.h"
#include "numerics/elliptic.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace efacoeff {

// An empty string means the selection is accepted; otherwise the text is the reason for refusal. A
// row of 21 columns passes the first test and fails the second, as its last x has no y.
QString checkoutlines(const Tmyarray& arr)
{
  if (arr.numcolumns < 20) return QStringLiteral("At least 20 columns required (10 x,y pairs)");
  if (arr.numcolumns % 2 != 0) return QStringLiteral("Even number of columns required (x/y)");
  for (int r = 1; r <= arr.numrows; ++r)
    for (int c = 1; c <= arr.numcolumns; ++c)
      if (ismissing(arr.arr[r][c]))
        return QStringLiteral("Missing value in outline %1: every point needs both coordinates")
            .arg(arr.rownames.value(r - 1));
  return {};
}

bool computefourier(int specimen, int npic, const TarrayDD& arr, bool rotinv, int H, Outline& out)
{
  const auto n1 = static_cast<std::size_t>(npic + 1), h1 = static_cast<std::size_t>(H + 1);
  TarrayD x(n1), y(n1), dx(n1), dy(n1), ux(n1), uy(n1), dt(n1);
  // Odd columns hold x and even columns y, both counted from 1: point 3 comes from columns 5 and
  // 6.
  const TarrayD& row = arr[static_cast<std::size_t>(specimen)];
  for (int i = 1; i <= npic; ++i) {
    x[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(2 * i - 1)];
    y[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(2 * i)];
  }
  double xmean = 0, ymean = 0, x1 = 0, y1 = 0;
  efaincrements(npic, x, y, dx, dy, xmean, ymean, x1, y1);
  Outline o;
  o.a.assign(h1, 0.0);
  o.b.assign(h1, 0.0);
  o.c.assign(h1, 0.0);
  o.d.assign(h1, 0.0);
  double T = 0;
  int err = 0;
  efacoefficients(npic, dx, dy, H, x1 - xmean, y1 - ymean, o.a, o.b, o.c, o.d, o.A0, o.C0, T, ux, uy, dt, err);
  // Leaving here keeps `out` as it was, since the work is done in the local `o`.
  if (err != 0) return false;
  // rotinv sets both flags together; the two angles that efanormalize gives back are not kept.
  const int flag = rotinv ? 1 : 0;
  double psi = 0, theta = 0;
  efanormalize(H, o.a, o.b, o.c, o.d, 1, flag, flag, o.size, psi, theta, o.A0, o.C0);
  out = std::move(o);
  return true;
}

bool computeall(const Tmyarray& arr, bool rotinv, int H, std::vector<Outline>& out, const std::function<bool(double)>& keepgoing)
{
  // `out` is replaced only when every outline has succeeded. False covers both a stop by keepgoing
  // and a failed outline, so the caller has to tell them apart itself. With fewer than 64 rows
  // keepgoing is not asked.
  std::vector<Outline> res(static_cast<std::size_t>(arr.numrows));
  const int npic = arr.numcolumns / 2;
  for (int r = 1; r <= arr.numrows; ++r)
    if ((keepgoing && r % 64 == 0 && !keepgoing(static_cast<double>(r) / arr.numrows)) ||
        !computefourier(r, npic, arr.arr, rotinv, H, res[static_cast<std::size_t>(r - 1)])) return false;
  out = std::move(res);
  return true;
}

namespace {
QString num(double v) { return QString::fromStdString(formatresult(v, 6)); }

// A coefficient as the table shows it: rounded to 6 significant digits.
double shown(double v)
{
  double r = v;
  parsenumber(formatgeneral(v, 6, '.'), '.', r);
  return r;
}
} // namespace

bool fillgrid(CellGrid& grid, const Tmyarray& arr, const std::vector<Outline>& outlines,
              const std::function<bool(double)>& keepgoing)
{
  CellGridUpdate update(grid);
  grid.clear();
  // Maps the progress of one stage onto half of the whole: with `from` 0.5, a stage half done
  // reports 0.75. Without a keepgoing the result is an empty function, which the test in the row
  // loop relies on.
  const auto half = [&keepgoing](double from) {
    return keepgoing ? std::function<bool(double)>([&keepgoing, from](double f) { return keepgoing(from + f / 2); })
                     : std::function<bool(double)>();
  };
  // The extra row is the header; the two extra columns are the name and the size. Harmonic j takes
  // columns 4j - 2 to 4j + 1, so harmonic 1 fills 2 to 5 and harmonic 2 fills 6 to 9.
  if (!grid.setSize(static_cast<int>(outlines.size()) + 1, 4 * harmonics + 2, half(0))) return false;
  grid.setCell(0, 1, QStringLiteral("Size"));
  for (int j = 1; j <= harmonics; ++j) {
    grid.setCell(0, 4 * j - 2, QStringLiteral("cosx %1").arg(j));
    grid.setCell(0, 4 * j - 1, QStringLiteral("sinx %1").arg(j));
    grid.setCell(0, 4 * j, QStringLiteral("cosy %1").arg(j));
    grid.setCell(0, 4 * j + 1, QStringLiteral("siny %1").arg(j));
  }
  const std::function<bool(double)> written = half(0.5);
  for (std::size_t r = 0; r < outlines.size(); ++r) {
    if (written && r % 256 == 255 && !written(static_cast<double>(r) / static_cast<double>(outlines.size()))) return false;
    const Outline& o = outlines[r];
    const int gr = static_cast<int>(r) + 1;
    grid.setCell(gr, 0, arr.rownames.value(static_cast<int>(r)));
    grid.setCell(gr, 1, num(o.size));
    // The coefficient arrays have an unused entry 0, hence the - 1. An outline with fewer
    // harmonics than the table writes no cells beyond its own, and further harmonics are not
    // shown.
    const int H = std::min(harmonics, static_cast<int>(o.a.size()) - 1);
    for (int j = 1; j <= H; ++j) {
      const auto sj = static_cast<std::size_t>(j);
      grid.setCell(gr, 4 * j - 2, num(o.a[sj]));
      grid.setCell(gr, 4 * j - 1, num(o.b[sj]));
      grid.setCell(gr, 4 * j, num(o.c[sj]));
      grid.setCell(gr, 4 * j + 1, num(o.d[sj]));
    }
  }
  return true;
}

void drawshape(grcontext* grc, const Outline& outline, int k)
{
  grclear(grc);
  grsetscale(grc);
  // The outline must hold at least one harmonic, as clamp needs an upper bound not below 1.
  const int H = std::clamp(k, 1, static_cast<int>(outline.a.size()) - 1);
  const auto h1 = static_cast<std::size_t>(H + 1);
  TarrayD a(h1), b(h1), c(h1), d(h1);
  for (std::size_t j = 1; j < h1; ++j) {
    // The curve is built from the rounded values of the table, while A0 and C0 go in at full
    // precision.
    a[j] = shown(outline.a[j]);
    b[j] = shown(outline.b[j]);
    c[j] = shown(outline.c[j]);
    d[j] = shown(outline.d[j]);
  }
  constexpr int npts = 100;
  TarrayD xs(npts + 1), ys(npts + 1);
  efareconstruct(H, a, b, c, d, outline.A0, outline.C0, npts, xs, ys);
  grobject& p = gradd(grc, otype::Polygon);
  p.Color = 0xFF0000FF;
  p.fillColor = 0;
  p.style = TStrokeDash::Solid;
  p.tag = 0;
  // Entry 0 is skipped because the points are counted from 1; it would add a stray corner to the
  // polygon.
  p.pointlistx.assign(xs.begin() + 1, xs.end());
  p.pointlisty.assign(ys.begin() + 1, ys.end());
  grautoscale(grc, true, true);
  // Both axes span data ranges of the same width, centred on the data.
  const double xr = grc->xscaleend - grc->xscalestart, yr = grc->yscaleend - grc->yscalestart;
  // The shorter range is widened about its middle: with x spanning 4 and y running from 0 to 2, y
  // becomes -1 to 3.
  if (xr > yr) {
    const double mid = (grc->yscalestart + grc->yscaleend) / 2;
    grc->yscalestart = mid - xr / 2;
    grc->yscaleend = mid + xr / 2;
  } else if (yr > xr) {
    const double mid = (grc->xscalestart + grc->xscaleend) / 2;
    grc->xscalestart = mid - yr / 2;
    grc->xscaleend = mid + yr / 2;
  }
  // The limits may have changed since autoscaling, so the scale is set again from the final ones.
  grsetscale(grc);
}

} // namespace efacoeff
