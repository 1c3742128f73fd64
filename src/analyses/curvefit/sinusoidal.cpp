/*
 * Fits an offset plus a sum of sinusoids to x-y pairs and looks for the periods that fit best.
 * With given periods the problem is linear, so fit() hands the basis functions to svdfit and turns
 * the coefficients into statistics, amplitudes and phases. A period itself has no linear solution,
 * so search() scans trial periods and lets Trials compute each residual sum of squares cheaply.
 * model() evaluates a finished fit for the residual grid and the curve, and must keep to the
 * angles and coefficient order of the basis functions. TarrayD vectors count from 1, the
 * std::vector columns inside Trials from 0.
 */
#include "analyses/curvefit/sinusoidal.h"


#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/shared/svdfit.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

namespace sinusoidal {

namespace {

constexpr double twopi = 6.283185307179586;

QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }

// x' of the fit: 2 pi (x - minx) / (maxx - minx).
TarrayD transformed(const Data& d)
{
  // Runs from 0 at minx to 2 pi at maxx; readpairs refuses identical x values, which keeps the
  // divisor above 0.
  TarrayD xp = newvector(d.n);
  for (int i = 1; i <= d.n; ++i) xp[i] = twopi * (d.x[i] - d.minx) / (d.maxx - d.minx);
  return xp;
}

double dot(const std::vector<double>& a, const std::vector<double>& b)
{
  double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// The residual sums of squares of the search without a decomposition per trial: the columns of
// the held sinusoids are made orthonormal once, and each trial only projects its own one or two
// columns off them. This is the least-squares fit svdfit makes, with directions whose share is
// below 1e-5 of the design's scale left out as svdfit leaves out small singular values.
class Trials {
public:
  // Holds the periods in entries 1 to harm - 1 and does not read pers[harm], so one object serves
  // every trial of that period.
  Trials(const Data& d, const Periods& pers, int harm, Phase phase)
      : n(d.n), range(d.maxx - d.minx), phase(phase), xp(transformed(d))
  {
    // A column of n ones has length sqrt(n), which sets the scale: with 100 points a column counts
    // as gone at a length of 1e-4 or less.
    tol = 1e-5 * std::sqrt(static_cast<double>(n));
    std::vector<double> c(static_cast<std::size_t>(n), 1.0);
    addfixed(c);
    for (int k = 1; k < harm; ++k) {
      const double scale = pers[k] / range;
      if (phase != Phase::Sines) {
        for (int i = 0; i < n; ++i) c[i] = std::cos(xp[i + 1] / scale);
        addfixed(c);
      }
      if (phase != Phase::Cosines) {
        for (int i = 0; i < n; ++i) c[i] = std::sin(xp[i + 1] / scale);
        addfixed(c);
      }
    }
    // y near unit size (a power of two, exact): the squared residuals neither vanish nor overflow.
    r.assign(d.y.begin() + 1, d.y.begin() + 1 + n);
    double big = 0;
    for (double v : r) big = std::max(big, std::fabs(v));
    unit = binaryscale(big);
    for (double& v : r) v *= unit;
    // The part of y that the held columns explain is removed once, here, so a trial only removes
    // its own; the second pass clears what rounding left after the first.
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& q : Q) project(r, q);
    cs.resize(static_cast<std::size_t>(n));
    sn.resize(static_cast<std::size_t>(n));
    res.resize(static_cast<std::size_t>(n));
  }

  // The residual sum of squares in the data's units, and of y near unit size (for comparisons).
  double chi2(double period) { return unscaled(scaledchi2(period), unit, 2); }
  // Overwrites cs, sn and res on each call, so one object must not be used by two threads at once.
  double scaledchi2(double period)
  {
    const double scale = period / range;
    for (int i = 0; i < n; ++i) {
      const double t = xp[i + 1] / scale;
      cs[i] = std::cos(t);
      sn[i] = std::sin(t);
    }
    res = r;
    std::vector<std::vector<double>*> own;
    if (phase != Phase::Sines && orthonormalise(cs, nullptr)) own.push_back(&cs);
    // The sine is also made orthogonal to the cosine, or the part they share would be taken off y
    // twice. On evenly spaced x a period of two intervals gives t = 0, pi, 2 pi and so on, where
    // the sine vanishes; it is then dropped and the cosine counts alone.
    if (phase != Phase::Cosines && orthonormalise(sn, own.empty() ? nullptr : own[0])) own.push_back(&sn);
    for (auto* q : own) project(res, *q);
    return dot(res, res);
  }

private:
  int n;
  double range, tol = 0, unit = 1;
  Phase phase;
  TarrayD xp;
  std::vector<std::vector<double>> Q;
  std::vector<double> r, cs, sn, res;

  static void project(std::vector<double>& c, const std::vector<double>& q)
  {
    // Holds only for a q of length 1, since s is not divided by dot(q, q).
    const double s = dot(q, c);
    for (std::size_t i = 0; i < c.size(); ++i) c[i] -= s * q[i];
  }
  // c off the held columns (and off `other`), normalised; false when nothing of it is left.
  bool orthonormalise(std::vector<double>& c, const std::vector<double>* other)
  {
    // The length shows how much survives: from 10 down to 6 one pass is enough, while from 10 down
    // to 4 cancellation may leave rounding errors along the held columns, so the pass is repeated.
    double before = std::sqrt(dot(c, c));
    for (int pass = 0; pass < 2; ++pass) {
      for (const auto& q : Q) project(c, q);
      if (other) project(c, *other);
      const double after = std::sqrt(dot(c, c));
      // A second pass only when the first removed most of the column.
      if (after > 0.5 * before || pass == 1) {
        // Normalising so small a remainder would blow rounding noise up into a direction of its
        // own.
        if (after <= tol) return false;
        for (double& v : c) v /= after;
        return true;
      }
      before = after;
    }
    return false;
  }
  void addfixed(std::vector<double> c)
  {
    // A column the earlier ones already span, such as that of a period held twice, is not added to
    // Q.
    if (orthonormalise(c, nullptr)) Q.push_back(std::move(c));
  }
};

} // namespace

// Three sinusoids take 7 functions with free phase and 4 with a fixed one.
int basiscount(int m, Phase phase) { return phase == Phase::Free ? 2 * m + 1 : m + 1; }

// The x given here is already x'. For data from 0 to 10 and a period of 5, the point 2.5 has x' =
// pi / 2, the divisor is 0.5 and t = pi, half a cycle. With mma = 7 the loop fills three
// cosine-sine pairs.
void func(double x, double minx, double maxx, const Periods& pers, int mma, TarrayD& p)
{
  p[1] = 1;
  for (int k = 1; 2 * k + 1 <= mma; ++k) {
    const double t = x / (pers[k] / (maxx - minx));
    p[2 * k] = std::cos(t);
    p[2 * k + 1] = std::sin(t);
  }
}

void funccos(double x, double minx, double maxx, const Periods& pers, int mma, TarrayD& p)
{
  p[1] = 1;
  for (int k = 1; k + 1 <= mma; ++k) p[k + 1] = std::cos(x / (pers[k] / (maxx - minx)));
}

void funcsin(double x, double minx, double maxx, const Periods& pers, int mma, TarrayD& p)
{
  p[1] = 1;
  for (int k = 1; k + 1 <= mma; ++k) p[k + 1] = std::sin(x / (pers[k] / (maxx - minx)));
}

// d is assigned only at the end, so a refusal leaves the caller's data as it was.
bool readpairs(const Tcolumns& columns, Data& d)
{
  auto refuse = [](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    return false;
  };
  if (columns.numcolumns != 2) return refuse("Two columns not selected");
  if (!numericcolumns(columns)) return false;
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  // Paired by sheet row: a row without both values, an empty cell past the end of the shorter
  // column too, is left out.
  Data r;
  Trowpairs p = rowpairs(c1, c2);
  r.n = p.n();
  r.x = std::move(p.x);
  r.y = std::move(p.y);
  if (r.n < 4) return refuse("At least 4 value pairs must be given");
  // The negated test also refuses a spread that is NaN.
  if (!(spreadknown(r.x).scaledsd > 0)) return refuse("All x values are identical");
  const auto [lo, hi] = std::minmax_element(r.x.begin() + 1, r.x.end());
  r.minx = *lo;
  r.maxx = *hi;
  d = std::move(r);
  return true;
}

// A range of 12 gives 12, 6, 4, 3 and so on down to 1.5, each fitting a whole number of cycles
// into the data.
Periods defaultperiods(const Data& d)
{
  Periods p{};
  for (int k = 1; k <= 8; ++k) p[k] = (d.maxx - d.minx) / k;
  return p;
}

Fit fit(const Data& d, const Periods& pers, int m, Phase phase)
{
  Fit f;
  f.m = m;
  f.n = d.n;
  f.phase = phase;
  f.pers = pers;
  f.ma = basiscount(m, phase);
  const int ma = f.ma, n = d.n;
  const TarrayD xp = transformed(d);
  TarrayDD u = newmatrix(n, ma), v = newmatrix(ma, ma);
  TarrayD w = newvector(ma);
  f.a = newvector(ma);
  const double minx = d.minx, maxx = d.maxx;
  curvefit::Basis basis = [&](double x, TarrayD& p) {
    if (phase == Phase::Free) func(x, minx, maxx, pers, ma, p);
    else if (phase == Phase::Cosines) funccos(x, minx, maxx, pers, ma, p);
    else funcsin(x, minx, maxx, pers, ma, p);
  };
  curvefit::SvdFitOptions options;
  options.sstAboutConstant = true;
  curvefit::svdfit(xp, d.y, n, f.a, ma, u, v, w, f.chi2, f.r2, f.F, basis, f.err, options);
  // After a failure the texts stay empty, so callers test err before they show anything.
  if (f.err != 0) return f;

  f.chi2text = general(f.chi2, 5);
  const int k = phase == Phase::Free ? 2 * m : m;
  // The last term divides by n - k - 1, so NA stands in at 0 or below: two free sinusoids have k =
  // 4, and 5 points leave 0.
  f.akaiketext = n - k - 1 > 0 ? general(f.chi2 + 2 * k + 2.0 * k * (k + 1) / (n - k - 1), 5) : QStringLiteral("NA");
  f.r2text = general(f.r2, 5);
  const int df1 = ma - 1, df2 = n - ma;
  double ymax = 0;
  for (int i = 1; i <= n; ++i) ymax = std::max(ymax, std::abs(d.y[i]));
  if (df2 < 1) {
    f.ptext = QStringLiteral("NA");
  } else if (const Spread sy = spreadknown(d.y); sy.scaledsd <= 1e-13 * ymax * sy.scale) {
    // Constant y: the "perfect fit" F would pose as a significant regression.
    f.ptext = notcomputablestring();
  } else {
    // The upper tail of the F distribution as an incomplete beta function: F = 0 makes the
    // argument 1 and p = 1, and a growing F takes both towards 0.
    f.ptext = general(incompletebeta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * f.F)), 5);
  }
  f.consttext = general(f.a[1], 4);
  for (int j = 1; j <= m; ++j) {
    if (phase == Phase::Free) {
      // a cos t + b sin t equals A cos(t - phase) with A = hypot(a, b) and phase = atan2(b, a) in
      // radians: a = 3 and b = 4 give 5 and 0.9273.
      f.amplitudetext[j] = general(std::hypot(f.a[2 * j], f.a[2 * j + 1]), 4);
      f.phasetext[j] = general(std::atan2(f.a[2 * j + 1], f.a[2 * j]), 4);
    } else {
      // With a single term the coefficient keeps its sign here, unlike in amplitude(), and the
      // phase text stays empty.
      f.amplitudetext[j] = general(f.a[j + 1], 4);
    }
  }
  return f;
}

double searchchi2(const Data& d, const Periods& pers, int harm, Phase phase)
{
  Trials t(d, pers, harm, phase);
  return t.chi2(pers[harm]);
}

double search(const Data& d, const Periods& pers, int harm, Phase phase, const std::function<bool(double)>& keepgoing)
{
  Trials trials(d, pers, harm, phase);
  const double range = d.maxx - d.minx;
  // The trials are evenly spaced in cycles per range. With 101 points steps is 0.05, so j = 0
  // tries the whole range, j = 20 half of it and j = 999 range / 50.95.
  const double steps = (d.n / 2.0 - 0.5) / 1000;
  auto coarse = [&](int j) { return range / (steps * j + 1); };
  double best = std::numeric_limits<double>::infinity(), bestperiod = pers[harm], lo = 0, hi = 0;
  for (int j = 0; j <= 999; ++j) {
    if (j % 20 == 0 && keepgoing && !keepgoing(j / 2000.0)) return bestperiod;
    const double p = coarse(j);
    const double c = trials.scaledchi2(p);
    if (best > c) {
      best = c;
      bestperiod = p;
      // A larger j means a shorter period, so the next trial is the lower bound and the previous
      // one the upper.
      lo = coarse(j + 1);
      // Above 2000 points the trial before the whole range is no period; the whole range bounds.
      hi = 1 - steps > 0 || j > 0 ? coarse(j - 1) : range;
    }
  }
  for (int j = 0; j <= 999; ++j) {
    if (j % 20 == 0 && keepgoing && !keepgoing((1000 + j) / 2000.0)) return bestperiod;
    // Runs from lo to just short of hi. best carries over from the coarse scan, so this pass can
    // only improve on its period.
    const double p = lo + (j / 1000.0) * (hi - lo);
    const double c = trials.scaledchi2(p);
    if (c < best) {
      best = c;
      bestperiod = p;
    }
  }
  return bestperiod;
}

double model(const Fit& f, double minx, double x)
{
  double y = f.a[1];
  for (int k = 1; k <= f.m; ++k) {
    // The same angle as in the basis functions: x' / (P / range) reduces to 2 pi (x - minx) / P.
    const double t = twopi * (x - minx) / f.pers[k];
    if (f.phase == Phase::Free) y += f.a[2 * k] * std::cos(t) + f.a[2 * k + 1] * std::sin(t);
    else if (f.phase == Phase::Cosines) y += f.a[k + 1] * std::cos(t);
    else y += f.a[k + 1] * std::sin(t);
  }
  return y;
}

double amplitude(const Fit& f, int k)
{
  return f.phase == Phase::Free ? std::hypot(f.a[2 * k], f.a[2 * k + 1]) : std::abs(f.a[k + 1]);
}

void fillgrid(CellGrid& g, const Data& d, const Fit& f)
{
  CellGridUpdate update(g);
  g.setSize(0, 0);
  g.setSize(d.n + 1, 4);
  g.setCell(0, 0, QStringLiteral("Given x"));
  g.setCell(0, 1, QStringLiteral("Given y"));
  g.setCell(0, 2, QStringLiteral("Fitted y"));
  g.setCell(0, 3, QStringLiteral("Residual"));
  for (int i = 1; i <= d.n; ++i) {
    const double fx = model(f, d.minx, d.x[i]);
    g.setCell(i, 0, general(d.x[i], 6));
    g.setCell(i, 1, general(d.y[i], 6));
    g.setCell(i, 2, general(fx, 6));
    g.setCell(i, 3, general(d.y[i] - fx, 6));
  }
}

void plot(grcontextP grc, const Tcolumns& columns, const Data& d, const Fit& f, PlotStyle style)
{
  grclear(grc);
  grc->axes = true;
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  const bool spectrum = style == PlotStyle::Spectrum;
  grc->xlabeltext = spectrum ? QStringLiteral("Frequency") : c1.name;
  grc->ylabeltext = spectrum ? QStringLiteral("Amplitude") : c2.name;
  grsetscale(grc);
  if (spectrum) {
    // One vertical line per sinusoid, as high as its amplitude: a period of 4 stands at 0.25.
    for (int k = 1; k <= f.m; ++k)
      graddline(grc, 1 / f.pers[k], 0, 1 / f.pers[k], amplitude(f, k), 1, 0xFFFF0000u, TStrokeDash::Solid, -1);
  } else {
    // 30 pairs give 200 curve points, 100 pairs give 400. Dividing by points - 1 below puts the
    // first on minx and the last on maxx.
    const int points = std::max(4 * d.n, 200);
    TarrayD cx = newvector(points), cy = newvector(points);
    for (int i = 1; i <= points; ++i) {
      cx[i] = d.minx + (i - 1.0) / (points - 1) * (d.maxx - d.minx);
      cy[i] = model(f, d.minx, cx[i]);
    }
    if (style == PlotStyle::Graph) {
      graddpolyline(grc, d.x, d.y, 2, 0xFF0000FFu, TStrokeDash::Solid, false);
    } else {
      // Both columns on the record's rows, so each point has the attributes of its own row.
      grplotsymbols(grc, onrecordrows(columns, c1), onrecordrows(columns, c2), 1, columns.rowsymbols,
                    columns.rowcolors, false);
    }
    graddpolyline(grc, cx, cy, 2, 0xFFFF0000u, TStrokeDash::Solid, false);
  }
  grautoscale(grc, true, true);
}

} // namespace sinusoidal
