/*
 * Turns selected sheet columns into a smoothing-spline fit, a bootstrap band around it, and the
 * tables and graph that show both. readdata comes first: it checks the columns and fills a Data
 * that holds the points in sheet order and again sorted with equal x merged. The spline is fitted
 * to the merged points but evaluated at the original ones, and bootstrap repeats the merging and
 * fitting on perturbed copies. The Deboor object passed around is shared working state: its err
 * tells of the last smoothing and its ilo carries over between evaluations. Results are built in
 * locals and moved out at the end, so a failure leaves the caller's earlier ones standing.
 */
#include "analyses/curvefit/deboordata.h"

#include "analyses/shared/pairspans.h"

#include <algorithm>
#include <cmath>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

namespace deboor {

namespace {
inline std::size_t at(int i) { return static_cast<std::size_t>(i); }
// merge keeps its sorted point numbers in an array of doubles, because they are sorted along with
// x; this overload lets them serve as indices.
inline std::size_t at(double i) { return static_cast<std::size_t>(i); }
constexpr int kBand = 50;
} // namespace

bool readdata(const Tcolumns& columns, Data& d)
{
  auto refuse = [](const QString& text) {
    dialogs().error(text);
    return false;
  };
  const int ncols = static_cast<int>(columns.columnlist.size());
  if (ncols < 2) return refuse(QStringLiteral("At least two columns must be selected"));
  // Columns are counted from 1 here, as in the messages and the ncols tests, while columnlist
  // starts at 0.
  auto col = [&](int k) -> const Tcolumn& { return *columns.columnlist[at(k - 1)]; };
  // Text columns carry no numbers; reading them as numbers would run off their ends.
  for (int k = 1; k <= std::min(ncols, 7); ++k)
    if (static_cast<int>(col(k).vec.size()) < col(k).nall + 1)
      return refuse(QStringLiteral("Column %1 holds no numbers").arg(col(k).name));
  const Tcolumn &c1 = col(1), &c2 = col(2);
  // x and y are paired by sheet row: a row without both, past the end of the shorter too, is left out.
  if (ncols >= 3 && col(3).nall != c2.nall) return refuse(unequalspans(col(3), c2));
  if (ncols >= 5 && col(5).nall != c2.nall) return refuse(unequalspans(col(5), c2));
  if (ncols == 5) return refuse(QStringLiteral("Need additional column with x upper boundaries"));
  if (ncols >= 6 && col(6).nall != c2.nall) return refuse(unequalspans(col(6), c2));
  if (ncols >= 7 && col(7).nall != c2.nall) return refuse(unequalspans(col(7), c2));

  Data r;
  r.ncols = ncols;
  Trowpairs pairs = rowpairs(c1, c2);
  r.x = std::move(pairs.x);
  r.y = std::move(pairs.y);
  r.pos = std::move(pairs.rows);
  // The arrays are used from index 1 and slot 0 is filler, so the number of points is one less
  // than the size.
  r.npoints = static_cast<int>(r.x.size()) - 1;
  if (r.npoints < 2) return refuse(QStringLiteral("At least two points with both x and y are needed"));
  const int n = r.npoints;
  r.dy = newvector(n);
  if (ncols >= 3) {
    // The mean stands in for a missing error. It is taken over the column as a whole, not just
    // over the rows that have both x and y.
    const double mean = meanknown(col(3).vec);
    for (int i = 1; i <= n; ++i) {
      const double e = valueatrow(col(3), r.pos[at(i)]);
      r.dy[at(i)] = ismissing(e) ? mean : e;
      // The weights are 1/dy^2: a zero or negative error has no meaning and divides by zero.
      if (!(r.dy[at(i)] > 0) || !std::isfinite(r.dy[at(i)]))
        return refuse(QStringLiteral("Standard errors must be positive"));
    }
  } else {
    // Of the y of the points fitted: a row whose x is missing is left out of this too.
    const Spread spread = spreadknown(r.y);
    // Without a column of errors each point gets the same one, a tenth of the standard deviation
    // of y: a deviation of 5 gives 0.5. Dividing by scale brings the deviation back to the units
    // of y.
    double s = 0.1 * spread.scaledsd / spread.scale;
    // Constant y: any positive error gives the same (constant) fit; 0 would divide by zero.
    if (!(s > 0)) s = 1;
    for (int i = 1; i <= n; ++i) r.dy[at(i)] = s;
  }
  r.interpx = newvector(0);
  // The abscissae in the fourth column belong to no point: they are read down its own length, and
  // gaps are closed up, so k counts the values present and not sheet rows.
  if (ncols >= 4)
    for (int i = 1; i <= col(4).nall; ++i)
      if (!ismissing(col(4).vec[at(i)])) r.interpx.push_back(col(4).vec[at(i)]);
  r.ninterp = static_cast<int>(r.interpx.size()) - 1;
  r.dx1 = newvector(n);
  r.dx2 = newvector(n);
  r.dy2 = newvector(n);
  for (int i = 1; i <= n; ++i) {
    const int row = r.pos[at(i)];
    if (ncols >= 6) {
      const double lo = valueatrow(col(5), row), hi = valueatrow(col(6), row);
      // A missing bound falls back to x itself, so a point with neither bound has an interval of
      // no width.
      r.dx1[at(i)] = ismissing(lo) ? r.x[at(i)] : lo;
      r.dx2[at(i)] = ismissing(hi) ? r.x[at(i)] : hi;
    }
    if (ncols >= 7) {
      const double s = valueatrow(col(7), row);
      // An error of 0 leaves this y unperturbed in the bootstrap; the weights of the fit come from
      // dy and are not affected.
      r.dy2[at(i)] = ismissing(s) ? 0 : s;
    }
  }
  r.npointsred = merge(r.x, r.y, r.dy, n, r.xred, r.yred, r.dyred, r.indred);
  if (r.npointsred < 2) return refuse(QStringLiteral("All x values are equal"));
  d = std::move(r);
  return true;
}

int merge(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, TarrayD& xr, TarrayD& yr, TarrayD& dyr,
          TarrayD& ind)
{
  // The sort works in place, so it gets a copy; the caller's x stays in step with y and dy, which
  // are reached through ind instead.
  TarrayD xs(x.begin(), x.begin() + n + 1);
  ind = newvector(n);
  for (int i = 1; i <= n; ++i) ind[at(i)] = i;
  sortvector2(n, xs, ind);
  xr = newvector(n);
  yr = newvector(n);
  dyr = newvector(n);
  int m = 0;
  for (int i = 1; i <= n;) {
    // Finds the run i..j-1 of exactly equal x; x values that differ in the last bit remain
    // separate points.
    int j = i + 1;
    while (j <= n && xs[at(j)] == xs[at(i)]) ++j;
    ++m;
    xr[at(m)] = xs[at(i)];
    if (j == i + 1) {
      // A point with an x of its own is copied as it is, without a trip through its weight that
      // could round it.
      yr[at(m)] = y[at(ind[at(i)])];
      dyr[at(m)] = dy[at(ind[at(i)])];
    } else {
      double sw = 0, swy = 0;
      for (int k = i; k < j; ++k) {
        const std::size_t p = at(ind[at(k)]);
        // Example: y of 4 and 8 with errors 1 and 2 get weights 1 and 0.25, so the merged y is 6 /
        // 1.25 = 4.8 and its error 1 / sqrt(1.25), about 0.894.
        const double w = 1 / (dy[p] * dy[p]);
        sw += w;
        swy += w * y[p];
      }
      yr[at(m)] = swy / sw;
      dyr[at(m)] = 1 / std::sqrt(sw);
    }
    i = j;
  }
  xr.resize(at(m) + 1);
  yr.resize(at(m) + 1);
  dyr.resize(at(m) + 1);
  return m;
}

bool fitspline(Deboor& d, const TarrayD& xr, const TarrayD& yr, const TarrayD& dyr, int n, double f, Spline& s)
{
  // Points near the ends of the range of numbers from the first on and near unit size: the
  // spline's differences and powers of them neither vanish nor overflow, and the smoothing
  // criterion (residuals over their errors) is the same. Points of ordinary size are taken as
  // they are.
  double bigx = 0, bigy = 0, spanx = 0;
  for (int i = 1; i <= n; ++i) {
    bigx = std::max(bigx, std::fabs(xr[at(i)]));
    spanx = std::max(spanx, std::fabs(xr[at(i)] - xr[1]));
    bigy = std::max({bigy, std::fabs(yr[at(i)]), std::fabs(dyr[at(i)])});
  }
  const bool ordinary = sumscale(bigx) == 1 && sumscale(spanx) == 1 && sumscale(bigy) == 1;
  // With ordinary points the shift is 0 and both factors are 1, so the copies below equal the
  // input bit for bit.
  const double x0 = ordinary ? 0 : xr[1];
  const double fx = ordinary ? 1 : binaryscale(spanx), fy = ordinary ? 1 : binaryscale(bigy);
  TarrayD xs = newvector(n), ys = newvector(n), dys = newvector(n);
  for (int i = 1; i <= n; ++i) {
    xs[at(i)] = (xr[at(i)] - x0) * fx;
    ys[at(i)] = yr[at(i)] * fy;
    dys[at(i)] = dyr[at(i)] * fy;
  }
  TarrayDD a = newmatrix(n, 4);
  // The factor counts in standard errors: f = 0.5 with 20 points gives S = 0.25 * 20 = 5. A larger
  // f allows larger residuals and so a smoother curve.
  d.smooth(xs, ys, dys, n, f * f * n, a);
  if (d.err != 0) return false;
  s.br.assign(xs.begin(), xs.begin() + n + 1);
  s.coef = Deboor::coefficients(a, n);
  // n points bound n - 1 cubic pieces. The breakpoints are stored shifted and scaled, so coef and
  // br only make sense together with x0, fx and fy.
  s.l = n - 1;
  s.x0 = x0;
  s.fx = fx;
  s.fy = fy;
  return true;
}

bool fit(Deboor& d, const Data& data, double factor, Fit& f)
{
  Fit r;
  if (!fitspline(d, data.xred, data.yred, data.dyred, data.npointsred, factor, r.spline)) return false;
  // The search for the piece holding x starts from where the last one ended; a new spline starts
  // over at its first piece, as the old position may belong to a spline with more pieces.
  d.ilo = 1;
  r.expy = newvector(data.npoints);
  // Goes over the original points, so points merged for the fit each get a value, the same one for
  // the same x.
  for (int j = 1; j <= data.npoints; ++j) r.expy[at(j)] = r.spline.at(d, data.x[at(j)]);
  r.interpy = newvector(data.ninterp);
  for (int k = 1; k <= data.ninterp; ++k) r.interpy[at(k)] = r.spline.at(d, data.interpx[at(k)]);
  r.diff = newvector(std::max(0, data.ninterp - 1));
  for (int k = 1; k < data.ninterp; ++k) r.diff[at(k)] = r.interpy[at(k + 1)] - r.interpy[at(k)];
  f = std::move(r);
  return true;
}

double Gasdev::operator()()
{
  if (iset != 0) {
    iset = 0;
    return gset;
  }
  double g1 = 0, g2 = 0, r = 0;
  // Draws points in a square until one falls inside the unit circle. Zero is rejected too, since
  // the logarithm and the division below need r > 0. With g1 = g2 = 0.5, r is 0.5, fac about 1.665
  // and both deviates about 0.83.
  do {
    g1 = 2 * platformRandom() - 1;
    g2 = 2 * platformRandom() - 1;
    r = g1 * g1 + g2 * g2;
  } while (r >= 1 || r == 0);
  const double fac = std::sqrt(-2 * std::log(r) / r);
  gset = g1 * fac;
  iset = 1;
  return g2 * fac;
}

bool bootstrap(Deboor& d, const Data& data, bool monotonic, Gasdev& gasdev, Boot& b,
               const Deboor::Keepgoing& keepgoing)
{
  constexpr int B = kBootReplicates;
  const int n = data.npoints, ni = data.ninterp, nd = std::max(0, ni - 1);
  // Each table holds B replicates of one abscissa side by side, replicate r (from 0) of row k at
  // (k - 1) * B + r, so that limits can sort a row in place.
  std::vector<double> tint(at(ni) * B), tdiff(at(nd) * B), tband(at(kBand) * B);
  TarrayD confx = newvector(kBand);
  const double x0 = data.xred[1], x1 = data.xred[at(data.npointsred)];
  for (int q = 1; q <= kBand; ++q) confx[at(q)] = x0 + (q - 1) * (x1 - x0) / (kBand - 1);
  TarrayD xs = newvector(n), ys = newvector(n), xr, yr, dyr, ind;
  int stored = 0, attempts = 0;
  bool stopped = false;
  const Deboor::Keepgoing within = [&](double f) {
    // Turns the share done of one cross-validation into that of the whole run: 250 stored and f =
    // 0.5 give 0.2505. A refusal is remembered, and keepgoing is not asked again after it.
    if (!stopped && keepgoing && !keepgoing((stored + f) / B)) stopped = true;
    return !stopped;
  };
  while (stored < B && attempts < 2 * B) {
    if (!within(0)) return false;
    ++attempts;
    for (int i = 1; i <= n; ++i) {
      if (data.ncols >= 6) {
        const double lo = data.dx1[at(i)], hi = data.dx2[at(i)];
        // A nonzero upper value makes the pair an interval to draw from evenly; an upper value of
        // 0 makes the lower one a standard error of x.
        xs[at(i)] = hi != 0 ? platformRandom() * (hi - lo) + lo : data.x[at(i)] + lo * gasdev();
      } else {
        xs[at(i)] = data.x[at(i)];
      }
      // The seventh column only sets how far y is moved; merging and weighting below still use dy.
      const double s = data.ncols >= 7 ? data.dy2[at(i)] : data.dy[at(i)];
      ys[at(i)] = data.y[at(i)] + s * gasdev();
    }
    // Merged like the data: repeated x would make the spline divide by a zero interval.
    const int m = merge(xs, ys, data.dy, n, xr, yr, dyr, ind);
    if (m < 2) continue;
    const double f = d.crossvalidate(xr, yr, dyr, m, monotonic, keepgoing ? within : Deboor::Keepgoing());
    // A stop is looked at before f, so that it ends the run and does not pass for a failed
    // replicate. A factor of -1 merely uses up an attempt.
    if (stopped) return false;
    if (f == -1) continue;
    Spline s;
    if (!fitspline(d, xr, yr, dyr, m, f, s)) continue;
    d.ilo = 1;
    const std::size_t r = at(stored);
    TarrayD v = newvector(ni);
    for (int k = 1; k <= ni; ++k) {
      v[at(k)] = s.at(d, data.interpx[at(k)]);
      tint[at(k - 1) * B + r] = v[at(k)];
    }
    // Differences are taken within a replicate, since neighbouring values vary together; their
    // limits cannot be had from the limits of the values.
    for (int k = 1; k <= nd; ++k) tdiff[at(k - 1) * B + r] = v[at(k + 1)] - v[at(k)];
    d.ilo = 1;
    for (int q = 1; q <= kBand; ++q) tband[at(q - 1) * B + r] = s.at(d, confx[at(q)]);
    // Counted only once all three tables have their entry, so a replicate given up above leaves no
    // gap: the next one takes its place.
    ++stored;
  }
  if (stored < B) return false;
  auto limits = [](std::vector<double>& t, int rows, TarrayD& lo, TarrayD& hi) {
    lo = newvector(rows);
    hi = newvector(rows);
    for (int k = 1; k <= rows; ++k) {
      auto first = t.begin() + static_cast<std::ptrdiff_t>(at(k - 1) * B);
      std::sort(first, first + B);
      // Multiplying before dividing matters in integers: 1000 * 25 / 1000 - 1 = 24 is the 25th
      // smallest value, and 974 the 975th.
      lo[at(k)] = first[B * 25 / 1000 - 1];
      hi[at(k)] = first[B * 975 / 1000 - 1];
    }
  };
  Boot out;
  limits(tint, ni, out.interplo, out.interphi);
  limits(tdiff, nd, out.difflo, out.diffhi);
  limits(tband, kBand, out.conflo, out.confhi);
  out.confx = std::move(confx);
  b = std::move(out);
  return true;
}

void fillgrids(CellGrid& given, CellGrid& interp, const Tcolumns& columns, const Data& data, const Fit& f,
               const Boot* boot)
{
  {
    CellGridUpdate update(given);
    given.clear();
    given.setSize(data.npoints + 1, 9);
    const QStringList heads{"", "x", "y", "ys", "s(y)", "y-ys", "chi^2", "prob", "s(y)@p=.5"};
    for (int c = 0; c < heads.size(); ++c) given.setCell(0, c, heads[c]);
    std::vector<double> values;
    values.reserve(at(data.npoints) * 8);
    for (int i = 1; i <= data.npoints; ++i) {
      // pos holds sheet rows while the names start at the selection's first row, hence the
      // subtraction.
      given.setCell(i, 0, columns.rownames.value(data.pos[at(i)] - columns.firstrow));
      const double y = data.y[at(i)], ys = f.expy[at(i)], s = data.dy[at(i)];
      // The residual over its error first: no square of a value in the data's units.
      const double z = (y - ys) / s, chi2 = z * z;
      // Eight values per row, in the order of the headings. GAMMQ(0.5, chi2 / 2) is the upper tail
      // of chi-square with one degree of freedom, about 0.05 at 3.84. Half of all normal deviates
      // lie within 0.674 standard deviations, so the last value is the error that would make this
      // residual an even chance.
      values.insert(values.end(), {data.x[at(i)], y, ys, s, y - ys, chi2, GAMMQ(0.5, chi2 / 2),
                                   std::fabs(y - ys) / 0.674});
    }
    given.setNumbers(1, 1, data.npoints, 8, std::move(values), 5);
  }
  CellGridUpdate update(interp);
  interp.clear();
  if (data.ncols < 4) {
    interp.setSize(0, 0);
    return;
  }
  const int ni = data.ninterp;
  const QStringList heads = boot ? QStringList{"x", "ys", "Lower 95% point", "Upper 95% point", "Difference",
                                               "Diff lower 95%", "Diff upper 95%"}
                                 : QStringList{"x", "ys", "Difference"};
  interp.setSize(ni + 1, static_cast<int>(heads.size()));
  for (int c = 0; c < heads.size(); ++c) interp.setCell(0, c, heads[c]);
  // Kept as two blocks because n abscissae have only n - 1 differences: the right block is one row
  // shorter, and its last row stays blank.
  std::vector<double> left, right;
  for (int k = 1; k <= ni; ++k) {
    left.insert(left.end(), {data.interpx[at(k)], f.interpy[at(k)]});
    if (boot) left.insert(left.end(), {boot->interplo[at(k)], boot->interphi[at(k)]});
    if (k < ni) {
      right.push_back(f.diff[at(k)]);
      if (boot) right.insert(right.end(), {boot->difflo[at(k)], boot->diffhi[at(k)]});
    }
  }
  // nl is both the width of the left block and the first column of the right one, so these counts
  // must follow the headings above.
  const int nl = boot ? 4 : 2, nr = boot ? 3 : 1;
  if (ni > 0) interp.setNumbers(1, 0, ni, nl, std::move(left), 15);
  if (ni > 1) interp.setNumbers(1, nl, ni - 1, nr, std::move(right), 15);
}

void plot(grcontextP grc, Deboor& d, const Tcolumns& columns, const Data& data, const Fit& f, const Boot* boot,
          const PlotOptions& o)
{
  grclear(grc);
  grc->axes = true;
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  grc->xlabeltext = o.flip ? c2.name : c1.name;
  grc->ylabeltext = o.flip ? c1.name : c2.name;
  grsetscale(grc);
  d.ilo = 1;
  // Fifty steps per point, up to 5000: 30 points give 1500, and from 100 points on the number
  // stays the same.
  const int m = std::min(50 * data.npoints, 5000);
  const double x0 = data.xred[1], x1 = data.xred[at(data.npointsred)];
  TarrayD cx = newvector(m + 1), cy = newvector(m + 1);
  for (int i = 0; i <= m; ++i) {
    // The last abscissa is set to x1 itself, as the computed one could round to just beyond the
    // data.
    cx[at(i + 1)] = i == m ? x1 : x0 + i * (x1 - x0) / m;
    cy[at(i + 1)] = f.spline.at(d, cx[at(i + 1)]);
  }
  graddpolyline(grc, cx, cy, 2, 0xFFFF0000u, TStrokeDash::Solid, o.flip);
  if (boot && o.band) {
    graddpolyline(grc, boot->confx, boot->conflo, 1, 0xFF0000FFu, TStrokeDash::Solid, o.flip);
    graddpolyline(grc, boot->confx, boot->confhi, 1, 0xFF0000FFu, TStrokeDash::Solid, o.flip);
  }
  // Both columns on the record's rows, so each point has the attributes of its own row.
  const TarrayD px = onrecordrows(columns, c1), py = onrecordrows(columns, c2);
  if (o.points) grplotsymbols(grc, px, py, 1, columns.rowsymbols, columns.rowcolors, o.flip);
  graddlabels(grc, px, py, 0xFF0000FFu, columns.rownames, o.labels, o.flip);
  if (o.errorbars) {
    constexpr TAlphaColor black = 0xFF000000u;
    for (int i = 1; i <= data.npoints; ++i) {
      const double x = data.x[at(i)], y = data.y[at(i)];
      // The same error that bootstrap perturbs y with, drawn as two to either side.
      const double s = data.ncols >= 7 ? data.dy2[at(i)] : data.dy[at(i)];
      if (o.flip) graddhoribar(grc, y - 2 * s, y + 2 * s, x, 1, black, TStrokeDash::Solid);
      else graddvertbar(grc, y - 2 * s, y + 2 * s, x, 1, black, TStrokeDash::Solid);
      if (data.ncols >= 5) {
        // Reads the pair as bootstrap does: with x = 10, a lower value of 0.5 and an upper one of
        // 0, the bar runs from 9 to 11; otherwise it spans the interval as given.
        const double lo = data.dx2[at(i)] != 0 ? data.dx1[at(i)] : x - 2 * data.dx1[at(i)];
        const double hi = data.dx2[at(i)] != 0 ? data.dx2[at(i)] : x + 2 * data.dx1[at(i)];
        if (o.flip) graddvertbar(grc, lo, hi, y, 1, black, TStrokeDash::Solid);
        else graddhoribar(grc, lo, hi, y, 1, black, TStrokeDash::Solid);
      }
    }
  }
  grautoscale(grc, o.flip, !o.flip);
}

} // namespace deboor
