/*
 * Fits a spiral by searching for its centre: for a trial centre the best a and b follow directly
 * from a straight line in polar coordinates, which leaves a search over two coordinates. compute()
 * shifts and scales the points, takes a first centre from startcentre(), lets search() run the
 * simplex and converts the result back to the data's units. Spiral carries the points and the
 * outcome of its latest evaluation, so search() evaluates the winning centre once more before
 * reading it. Vectors are 1-based with slot 0 unused, and the points must come in their order
 * along the curve, because angles are unwrapped from one point to the next.
 */
#include "analyses/curvefit/logspiral.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/twosampletests.h"
#include "workbench/selectionreaders.h"

namespace logspiral {

namespace {

constexpr double pi = std::numbers::pi;
std::size_t at(int i) { return static_cast<std::size_t>(i); }
QString g5(double v) { return QString::fromStdString(formatresult(v, 5)); }

// The unwrapped polar angles of the points about (xc, yc), and their radii.
void polar(const TarrayD& x, const TarrayD& y, int N, double xc, double yc, TarrayD& r, TarrayD& th)
{
  r = newvector(N);
  th = newvector(N);
  for (int i = 1; i <= N; ++i) {
    const double dx = x[at(i)] - xc, dy = y[at(i)] - yc;
    r[at(i)] = std::hypot(dx, dy);
    th[at(i)] = std::atan2(dy, dx);
  }
  // Neighbouring points should be less than half a turn apart as seen from the centre, since a
  // larger step cannot be told from a smaller one the other way.
  unwrap(th, 1, N);
}

double extent(const TarrayD& v, int N)
{
  // Starts at +1 to leave out the unused slot 0. N must be at least 1, or there is no element to
  // dereference.
  const auto [lo, hi] = std::minmax_element(v.begin() + 1, v.begin() + N + 1);
  return *hi - *lo;
}

} // namespace

void unwrap(TarrayD& phi, int from, int to)
{
  // Each angle is compared with its already corrected predecessor, so turns accumulate along the
  // sequence. From 3 to -3 the step is -6; ceil((6 - pi) / (2 pi)) = 1 turn is added, giving about
  // 3.28 and a step of 0.28.
  for (int i = from + 1; i <= to; ++i) {
    double& p = phi[at(i)];
    if (!std::isfinite(p)) continue;
    // Whole turns at once: a turn at a time grows with the turns already unwrapped.
    const double d = p - phi[at(i - 1)];
    if (d < -pi) p += 2 * pi * std::ceil((-pi - d) / (2 * pi));
    else if (d > pi) p -= 2 * pi * std::ceil((d - pi) / (2 * pi));
  }
}

double Spiral::eval_logspiral(const TarrayD& cen)
{
  TarrayD r, th;
  polar(vecx, vecy, N, cen[1], cen[2], r, th);
  spirtype = kind;
  TarrayD v = newvector(N), sig = newvector(N);
  for (int i = 1; i <= N; ++i) {
    // The logarithm needs a positive radius; the negated test also catches NaN.
    if (kind == Logarithmic && !(r[at(i)] > 0)) {
      rms = unusable;
      return rms;
    }
    v[at(i)] = kind == Logarithmic ? std::log(r[at(i)]) : r[at(i)];
  }
  double A = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  linefit(th, v, N, sig, false, A, b, siga, sigb, chi2, q, false, err);
  if (err || !std::isfinite(A) || !std::isfinite(b)) {
    rms = unusable;
    return rms;
  }
  const double a = kind == Logarithmic ? std::exp(A) : A;
  // The line was fitted to ln r for the logarithmic type, but the score is taken on the radii
  // themselves. Both types are thus judged in units of length.
  double sum = 0;
  for (int i = 1; i <= N; ++i) {
    const double fitted = kind == Logarithmic ? a * std::exp(b * th[at(i)]) : a + b * th[at(i)];
    const double e = r[at(i)] - fitted;
    sum += e * e;
  }
  afit = a;
  bfit = b;
  rms = std::sqrt(sum / N);
  // An overflowing or NaN score becomes a large finite number, because the simplex orders its
  // vertices by comparisons that NaN would defeat.
  if (!std::isfinite(rms)) rms = unusable;
  return rms;
}

double amotry(TarrayDD& p, TarrayD& y, TarrayD& psum, int ndim, int ihi, double fac, Spiral& f)
{
  // The trial point is m + fac * (worst - m), with m the mean of the other vertices, obtained from
  // the sum over all of them. For ndim 2 and fac -1, fac1 is 1 and fac2 is 2, so the point is psum
  // - 2 * worst, the reflection of the worst vertex through m.
  const double fac1 = (1.0 - fac) / ndim;
  const double fac2 = fac1 - fac;
  TarrayD ptry = newvector(ndim);
  for (int j = 1; j <= ndim; ++j) ptry[at(j)] = psum[at(j)] * fac1 - p[at(ihi)][at(j)] * fac2;
  const double ytry = f.eval_logspiral(ptry);
  if (ytry < y[at(ihi)]) {
    y[at(ihi)] = ytry;
    for (int j = 1; j <= ndim; ++j) {
      // Adjusts the column sums by the change in this one vertex, so they stay valid for the next
      // trial without a full pass. A rejected trial leaves vertex, value and sums alone.
      psum[at(j)] += ptry[at(j)] - p[at(ihi)][at(j)];
      p[at(ihi)][at(j)] = ptry[at(j)];
    }
  }
  return ytry;
}

void amoeba(TarrayDD& p, TarrayD& y, int ndim, double ftol, int& nfunk, Spiral& f)
{
  const int mpts = ndim + 1;
  constexpr int nmax = 5000;
  TarrayD psum = newvector(ndim);
  auto sums = [&] {
    for (int j = 1; j <= ndim; ++j) {
      double s = 0;
      for (int i = 1; i <= mpts; ++i) s += p[at(i)][at(j)];
      psum[at(j)] = s;
    }
  };
  auto best = [&](int ilo) {
    std::swap(y[1], y[at(ilo)]);
    std::swap(p[1], p[at(ilo)]);
  };
  nfunk = 0;
  sums();
  for (;;) {
    // Finds the best (ilo), worst (ihi) and second-worst (inhi) vertices; the first two vertices
    // give the starting order of the latter two.
    int ilo = 1, ihi = 0, inhi = 0;
    if (y[1] > y[2]) {
      ihi = 1;
      inhi = 2;
    } else {
      ihi = 2;
      inhi = 1;
    }
    for (int i = 1; i <= mpts; ++i) {
      if (y[at(i)] <= y[at(ilo)]) ilo = i;
      if (y[at(i)] > y[at(ihi)]) {
        inhi = ihi;
        ihi = i;
      } else if (y[at(i)] > y[at(inhi)] && i != ihi) {
        inhi = i;
      }
    }
    // The spread between worst and best relative to their size, so the tolerance does not depend
    // on the units of the residual.
    const double rtol = 2.0 * std::abs(y[at(ihi)] - y[at(ilo)]) / (std::abs(y[at(ihi)]) + std::abs(y[at(ilo)]));
    // Also when the evaluations run out, the best vertex is the one reported.
    if (ftol > rtol || nfunk > nmax) {
      best(ilo);
      return;
    }
    // Counts two evaluations in advance, for a reflection and an expansion or contraction; the
    // last branch takes one back when the reflection alone is enough.
    nfunk += 2;
    double ytry = amotry(p, y, psum, ndim, ihi, -1.0, f);
    if (ytry <= y[at(ilo)]) {
      // The reflection is the new best, so go twice as far in that direction. If that is no
      // better, amotry keeps the reflected vertex.
      amotry(p, y, psum, ndim, ihi, 2.0, f);
    } else if (ytry >= y[at(inhi)]) {
      // The reflection may already have replaced the worst vertex, so the contraction has to beat
      // the value standing there now.
      const double ysave = y[at(ihi)];
      ytry = amotry(p, y, psum, ndim, ihi, 0.5, f);
      if (ytry >= ysave) {
        for (int i = 1; i <= mpts; ++i) {
          if (i == ilo) continue;
          // The contraction failed too, so the other vertices move halfway towards the best one.
          // psum serves here as the scratch point to evaluate, which is why sums() must rebuild it
          // afterwards.
          for (int j = 1; j <= ndim; ++j) p[at(i)][at(j)] = psum[at(j)] = 0.5 * (p[at(i)][at(j)] + p[at(ilo)][at(j)]);
          y[at(i)] = f.eval_logspiral(psum);
        }
        nfunk += ndim;
        sums();
      }
    } else {
      --nfunk;
    }
  }
}

void startcentre(const TarrayD& x, const TarrayD& y, int N, double& cx, double& cy)
{
  // N points give N - 1 chords and N - 2 bends, so N must be at least 3 for the averages below.
  TarrayD s = newvector(N - 1), phi = newvector(N - 1);
  for (int i = 1; i <= N - 1; ++i) {
    const double dx = x[at(i + 1)] - x[at(i)], dy = y[at(i + 1)] - y[at(i)];
    s[at(i)] = std::hypot(dx, dy);
    phi[at(i)] = std::atan2(dy, dx);
  }
  unwrap(phi, 1, N - 1);
  double sx = 0, sy = 0;
  for (int i = 1; i <= N - 2; ++i) {
    const double dphi = phi[at(i + 1)] - phi[at(i)];
    // The bend between two chords gives a radius of about s / tan(dphi), and the centre lies that
    // far along the chord's left normal; a negative bend puts it on the right. Without a bend the
    // tangent is huge, which leads to the centroid below.
    const double R = s[at(i)] * std::tan(pi / 2 - dphi);
    sx += x[at(i)] + R * std::cos(phi[at(i)] + pi / 2);
    sy += y[at(i)] + R * std::sin(phi[at(i)] + pi / 2);
  }
  cx = sx / (N - 2);
  cy = sy / (N - 2);
  // Written as negated comparisons so that a NaN centre falls back to the centroid as well.
  if (!(std::abs(cx) <= 1e6) || !(std::abs(cy) <= 1e6)) {
    cx = cy = 0;
    for (int i = 1; i <= N; ++i) {
      cx += x[at(i)];
      cy += y[at(i)];
    }
    cx /= N;
    cy /= N;
  }
}

Fit search(const TarrayD& x, const TarrayD& y, int N, SpiralType type, double cx, double cy)
{
  Spiral f(x, y, N, type);
  // A step of a tenth of the coordinate, or of the points' extent where the coordinate is (next
  // to) zero: a zero step would keep the search on that coordinate's line.
  const double wx = extent(x, N), wy = extent(y, N);
  const double w = std::max(wx, wy);
  // A start of 0.5 steps by 0.05; a start of 0 with points 2 wide steps by 0.2. Where the points
  // have no extent along an axis, the larger extent is used.
  auto step = [w](double c, double own) {
    if (std::abs(c) > 1e-8 * w) return c / 10;
    return (own > 0 ? own : w) / 10;
  };
  TarrayDD p = newmatrix(3, 2);
  p[1] = {0, cx, cy};
  p[2] = {0, cx + step(cx, wx), cy};
  p[3] = {0, cx, cy + step(cy, wy)};
  TarrayD v = newvector(3);
  for (int i = 1; i <= 3; ++i) v[at(i)] = f.eval_logspiral(p[at(i)]);
  Fit fit;
  fit.startx = cx;
  fit.starty = cy;
  amoeba(p, v, 2, 1e-8, fit.nfunk, f);
  fit.xfit = p[1][1];
  fit.yfit = p[1][2];
  // The last centre tried need not be the best one, so this evaluation puts the winner's a, b and
  // type into f before they are copied. It is not counted in nfunk.
  fit.rms = f.eval_logspiral(p[1]);
  fit.spirtype = f.spirtype;
  fit.afit = f.afit;
  fit.bfit = f.bfit;
  TarrayD r, th;
  // The same unwrapping as in the evaluation, so the angle range has the zero that a and b refer
  // to.
  polar(x, y, N, fit.xfit, fit.yfit, r, th);
  const auto [lo, hi] = std::minmax_element(th.begin() + 1, th.begin() + N + 1);
  fit.th_min = *lo;
  fit.th_max = *hi;
  return fit;
}

Fit compute(const TarrayD& x, const TarrayD& y, int N, SpiralType type)
{
  // The search runs in a frame of the points: less their centroid and times a power of two near
  // the reciprocal of their extent. The start's cut-off, the simplex's steps and the rounding of
  // the radii are then those of the spiral itself, not of the origin or the units of the
  // coordinates (map coordinates in metres, small units).
  const double mx = meanof(x.data() + 1, N), my = meanof(y.data() + 1, N);
  TarrayD u = newvector(N), v = newvector(N);
  for (int i = 1; i <= N; ++i) {
    u[at(i)] = x[at(i)] - mx;
    v[at(i)] = y[at(i)] - my;
  }
  // One factor serves both axes, which leaves angles unchanged; th_min and th_max therefore need
  // no conversion at the end.
  const double f = binaryscale(std::max(extent(u, N), extent(v, N)));
  for (int i = 1; i <= N; ++i) {
    u[at(i)] *= f;
    v[at(i)] *= f;
  }
  double cx = 0, cy = 0;
  startcentre(u, v, N, cx, cy);
  Fit fit = search(u, v, N, type, cx, cy);
  const auto back = [f](double c, double m) { return m + c / f; };
  fit.startx = back(fit.startx, mx);
  fit.starty = back(fit.starty, my);
  fit.xfit = back(fit.xfit, mx);
  fit.yfit = back(fit.yfit, my);
  // The radii's units: a (and the Archimedean b) and the residual.
  fit.afit /= f;
  // The logarithmic b is a growth rate per radian and has no length in it, so it stays. With f =
  // 0.25 a fitted a of 0.5 becomes 2.
  if (fit.spirtype == Archimedean) fit.bfit /= f;
  fit.rms /= f;
  return fit;
}

QString setlabels(const Fit& fit)
{
  const QString tab = QStringLiteral("<ind x=\"130\">");
  auto line = [&](const QString& label, double v) { return QStringLiteral("<b>") + label + QStringLiteral(":</b>") + tab + g5(v) + QStringLiteral("<br>"); };
  // The sign of b only tells which way the spiral winds outwards, so the report gives its size.
  const double b = std::abs(fit.bfit);
  QString s;
  if (fit.spirtype == Logarithmic) {
    s += line(QStringLiteral("Scale <i>a</i>"), fit.afit);
    s += line(QStringLiteral("Exponent <i>b</i>"), b);
    // The factor by which the radius grows in one full turn: b = 0.1 gives exp(0.628), about 1.87.
    s += line(QStringLiteral("Expansion ratio <i>W</i>"), std::exp(2 * pi * b));
  } else {
    s += line(QStringLiteral("Inner radius <i>a</i>"), fit.afit);
    s += line(QStringLiteral("Expansion factor <i>b</i>"), b);
  }
  s += line(QStringLiteral("Center <i>x</i>"), fit.xfit);
  s += line(QStringLiteral("Center <i>y</i>"), fit.yfit);
  // Not computable where the square of the residual leaves the range of numbers.
  const double mse = fit.rms * fit.rms;
  // A residual such as 1e-200 squares to 0 without being 0, and 1e300 squares to infinity; both
  // give NaN here, while a true zero stays 0.
  s += line(QStringLiteral("MSE"), std::isfinite(mse) && (mse > 0 || fit.rms == 0) ? mse : std::nan(""));
  s += line(QStringLiteral("Angle (degrees)"), (fit.th_max - fit.th_min) * 180 / pi);
  return s;
}

QString wlabel(const Fit& fit)
{
  const double b = std::abs(fit.bfit);
  return g5(fit.spirtype == Logarithmic ? std::exp(2 * pi * b) : b);
}

void columnsplot(grcontextP grc, const Tmyarray& arr, const TarrayI& rows, const TarrayD& x, const TarrayD& y,
                 int N, const Fit& fit, bool extrapolate, bool labels)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("x");
  grc->ylabeltext = QStringLiteral("y");
  grsetscale(grc);
  // Each point keeps the symbol, colour and name of its own row.
  QStringList symbols, names;
  TarrayCol colors(at(N) + 1, 0);
  for (int k = 1; k <= N; ++k) {
    // Row numbers count from 1, but the symbol and name lists from 0, hence row - 1; the colours
    // are indexed by the row itself.
    const int row = rows[at(k)];
    symbols << arr.rowsymbols.value(row - 1);
    names << arr.rownames.value(row - 1);
    colors[at(k)] = row < static_cast<int>(arr.rowcolors.size()) ? arr.rowcolors[at(row)] : 0xFF000000u;
  }
  grplotsymbols(grc, x, y, 2, symbols, colors, false);
  graddlabels(grc, x, y, 0xFF0000FFu, names, labels, false);
  graddcross(grc, fit.xfit, fit.yfit, 2, 0xFFFF0000u);

  double start = fit.th_min, end = fit.th_max;
  if (extrapolate) {
    const double span = fit.th_max - fit.th_min;
    if (fit.spirtype == Logarithmic) {
      // Inwards is where the radius falls: beyond th_max when b is not positive, before th_min
      // otherwise. Angles 0 to 6 with b = 0.1 are drawn from -6 to 6.
      if (fit.bfit <= 0)
        end = fit.th_max + span;
      else
        start = fit.th_min - span;
    } else {
      if (fit.bfit <= 0)
        end = fit.th_max + span;
      else
        start = 0;
    }
  }
  TarrayD cxs = newvector(201), cys = newvector(201);
  // 200 equal steps need 201 points, so both end angles are drawn.
  for (int i = 0; i <= 200; ++i) {
    const double th = start + i * (end - start) / 200;
    const double r = fit.spirtype == Logarithmic ? fit.afit * std::exp(fit.bfit * th) : fit.afit + fit.bfit * th;
    cxs[at(i + 1)] = fit.xfit + r * std::cos(th);
    cys[at(i + 1)] = fit.yfit + r * std::sin(th);
  }
  graddpolyline(grc, cxs, cys, 1, 0xFFFF0000u, TStrokeDash::Solid, false);
  grautoscale(grc, true, true);
}

} // namespace logspiral
