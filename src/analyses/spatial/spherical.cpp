/*
 * Turns pairs of angles into unit vectors, finds their mean direction and tests them for
 * uniformity, then draws them on a net. compute brings the three data formats to one convention,
 * lets sphstat sum the vectors and takes the eigenvalues of the resulting tensor. draw needs the
 * finished Result and adds points or plane traces, the mean, and contours or a map from a density,
 * which the caller can make beforehand with density because it is slow.
 */
#include "analyses/spatial/spherical.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "numerics/svd.h"

namespace spherical {

namespace {
constexpr double pi = std::numbers::pi;
constexpr double d2r = pi / 180;
} // namespace

// The angles are in radians, and row[3] is read only when cond is set, so compute leaves that
// column unfilled. With ifault 2 the method returns before writing a mean or tensor; with ifault 1
// the tensor is still valid.
void sphstat(const TarrayDD& a, int k, bool cond, TarrayD& p, TarrayD& t, int& ifault)
{
  ifault = 0;
  if (p.size() < 14) p.assign(14, 0.0);
  if (t.size() < 7) t.assign(7, 0.0);
  double n = 0, sx = 0, sy = 0, sz = 0, s[7] = {};
  for (int i = 1; i <= k; ++i) {
    const auto& row = a[static_cast<std::size_t>(i)];
    const double w = cond ? row[3] : 1;
    const double x = std::sin(row[1]) * std::cos(row[2]), y = std::sin(row[1]) * std::sin(row[2]),
                 z = std::cos(row[1]);
    n += w;
    sx += w * x;
    sy += w * y;
    sz += w * z;
    s[1] += w * x * x;
    s[2] += w * x * y;
    s[3] += w * x * z;
    s[4] += w * y * y;
    s[5] += w * y * z;
    s[6] += w * z * z;
  }
  if (std::fabs(n) < 1e-9) {
    ifault = 2;
    return;
  }
  const double R = std::sqrt(sx * sx + sy * sy + sz * sz);
  double colat = 0, lon = 0;
  if (R < 1e-8) {
    ifault = 1;
  } else {
    const double ux = sx / R, uy = sy / R, uz = sz / R;
    // Within about 0.008 degrees of a pole the sine of the colatitude is too small to divide by,
    // and the longitude, which means nothing there, stays 0.
    if (uz > 0.99999999) {
      colat = 0;
    } else if (uz < -0.99999999) {
      colat = pi;
    } else {
      colat = std::acos(uz);
      // acos only covers half a turn, so the sign of uy picks the half: ux = 0 with uy = -1 gives
      // pi / 2, then 3 pi / 2. The clamp stops rounding just past 1 from giving a NaN.
      lon = std::acos(std::clamp(ux / std::sin(colat), -1.0, 1.0));
      if (uy < 0) lon = 2 * pi - lon;
    }
  }
  p[2] = colat;
  p[3] = lon;
  // Each vector has length 1, so after division by the total weight the diagonal, and with it the
  // eigenvalues, sums to 1.
  for (int j = 1; j <= 6; ++j) t[static_cast<std::size_t>(j)] = s[j] / n;
}

Result compute(const TarrayD& vec1, const TarrayD& vec2, int n, Format format)
{
  Result r;
  r.n = n;
  r.planedip = newvector(n);
  r.planestrike = newvector(n);
  TarrayDD A = newmatrix(n, 3);
  for (int k = 1; k <= n; ++k) {
    double t = vec1[k], v = vec2[k];
    // Planes are replaced by their upward normals, as lines of negative plunge: dip 30 becomes v =
    // -60, a colatitude of 30 degrees. A strike is first turned by 90 degrees to the dip
    // direction.
    if (format == DipAzimDip) {
      v -= 90;
    } else if (format == StrikeDip) {
      t += 90;
      v -= 90;
    }
    r.planedip[k] = 90 - v;
    r.planestrike[k] = t < 270 ? t + 90 : t - 270;
    A[k][1] = (v + 90) * d2r;
    A[k][2] = t * d2r;
    const double tr = t * d2r, vr = v * d2r;
    r.data.push_back({std::cos(vr) * std::sin(tr), std::cos(vr) * std::cos(tr), -std::sin(vr)});
  }
  TarrayD p, tt;
  sphstat(A, n, false, p, tt, r.ifault);
  r.meancolat = p.size() > 3 ? p[2] : 0;
  r.meanlong = p.size() > 3 ? p[3] : 0;
  // Undoes the conversion above: a mean colatitude of 30 degrees gives -60, and adding 90 for
  // planes returns the dip of 30.
  double trend = r.meanlong / d2r, plunge = (r.meancolat - pi / 2) / d2r;
  if (format == DipAzimDip) {
    plunge += 90;
  } else if (format == StrikeDip) {
    // Back from the dip direction to the strike, kept within a turn like the strikes typed in.
    trend -= 90;
    if (trend < 0) trend += 360;
    plunge += 90;
  }
  r.trend = trend;
  r.plunge = plunge;

  // Directions that cancel out (ifault 1) have no mean but still a tensor, so the test runs for
  // them too.
  if (r.ifault != 2 && tt.size() >= 7) {
    TarrayDD T = newmatrix(3, 3), V = newmatrix(3, 3);
    T[1][1] = tt[1];
    T[1][2] = T[2][1] = tt[2];
    T[1][3] = T[3][1] = tt[3];
    T[2][2] = tt[4];
    T[2][3] = T[3][2] = tt[5];
    T[3][3] = tt[6];
    TarrayD w = newvector(3);
    int err = 0;
    svd(T, 3, 3, w, V, err);
    // The tensor is symmetric with no negative eigenvalue, so its singular values are its
    // eigenvalues. Sorting starts at element 1 because element 0 is not part of the 1-based
    // vector.
    std::sort(w.begin() + 1, w.end(), std::greater<>());
    for (int i = 0; i < 3; ++i) r.eig[i] = w[static_cast<std::size_t>(i) + 1];
    const double N = n;
    // Zero when all three eigenvalues are 1/3, and largest when all directions share one axis:
    // eigenvalues 1, 0, 0 give 5 N, or 50 for ten data.
    r.S = N * 7.5 * (r.eig[0] * r.eig[0] + r.eig[1] * r.eig[1] + r.eig[2] * r.eig[2] - 1.0 / 3);
    r.Sstar = r.S * (1 - (0.7380952380952381 - 0.13945578231292516 * r.S + 0.003779289493575208 * r.S * r.S) / N);
    // A concentrated small sample drives S* below 0, where the chi-square tail is undefined; a
    // value within rounding of 0 (a uniform spread) is 0.
    const double stat = n <= 50 ? r.Sstar : r.S;
    // The upper tail of chi-square with 5 degrees of freedom; a statistic of 0 gives p = 1.
    r.p = stat < -1e-12 * N ? MISSING_VALUE : GAMMQ(2.5, std::max(stat, 0.0) / 2);
  }
  return r;
}

QString meantext(const Result& r)
{
  auto one = [](double x) {
    if (x != 0 && std::isfinite(x)) {
      // The exponent of the third significant digit: 123.46 gives 0 and rounds to 123, 45.678
      // gives -1 and rounds to 45.7.
      const double e = std::floor(std::log10(std::fabs(x))) - 2;
      const double f = std::pow(10.0, e);
      x = std::round(x / f) * f;
    }
    if (x == 0) x = 0; // no "-0.0"
    if (!iscomputable(x)) return QString::fromLatin1(notcomputabletext);
    return QString::number(x, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(decimalseparator()));
  };
  return one(r.trend) + QStringLiteral("; ") + one(r.plunge);
}

QString num4(double x) { return QString::fromStdString(formatresult(x, 4, decimalseparator(), 2)); }

bool density(const Result& r, int smooth, int proj, Density& d, const std::function<bool(double)>& keepgoing)
{
  d.smooth = smooth;
  d.proj = proj;
  return stereonet::GridKamb(r.data, kambsigma, smooth, proj, gridnodes, d.grid, d.zmin, d.zmax, keepgoing);
}

void draw(grcontextP g, const Result& r, const DrawOptions& o, const QStringList& names, const QStringList& symbols,
          const TarrayCol& colors, const Density* d)
{
  const double R = netradius;
  stereonet::DrawNetFrame(g, R);
  const bool grayscale = g->colorscheme == 1;
  for (int k = 1; k <= r.n; ++k) {
    const stereonet::Direction& q = r.data[static_cast<std::size_t>(k) - 1];
    double x, y;
    if (!stereonet::SphereProject2(q[0], q[1], q[2], x, y, o.proj)) continue;
    const TAlphaColor col = k < static_cast<int>(colors.size()) && colors[static_cast<std::size_t>(k)] != 0
                                ? colors[static_cast<std::size_t>(k)]
                                : 0xFF000000;
    if (!o.planes) {
      const QString symbol = k - 1 < symbols.size() && !symbols[k - 1].isEmpty() ? symbols[k - 1] : QStringLiteral("Dot");
      graddsymbol(g, x * R, y * R, 2, symbol, col);
      graddtext(g, x * R, y * R, 2, 0xFF0000FF, k - 1 < names.size() ? names[k - 1] : QString(), o.labels);
      continue;
    }
    const double a = r.planedip[k] * d2r;
    double Y, yy;
    if (!stereonet::SphereProject2(std::cos(a), 0, -std::sin(a), Y, yy, o.proj)) continue;
    const double rho = -r.planestrike[k] * d2r;
    TarrayD px = newvector(61), py = newvector(61);
    // A vertical plane (Y = 0) is the diameter, not a circle of infinite radius.
    const bool vertical = std::fabs(Y) < 1e-9;
    // Radius of the circle through both ends of the diameter and the point at distance Y from the
    // centre. Y = 0.5 gives 1.25, with its centre at -0.75, and 0.75 squared plus 1 is 1.25
    // squared. A negative Y gives a negative radius, which bends the arc to the other side.
    const double rc = vertical ? 0 : (Y * Y + 1) / (2 * Y);
    for (int i = 0; i <= 60; ++i) {
      const double yi = (i - 30) / 30.0;
      double xi = 0;
      if (!vertical) {
        const double ui = (i - 30) / (30.0 * rc);
        xi = R * (rc * std::sqrt(std::max(0.0, 1 - ui * ui)) - (rc - Y));
      }
      // The arc is built with its ends on the vertical axis, then turned; rho is negative because
      // bearings run clockwise.
      px[static_cast<std::size_t>(i) + 1] = xi * std::cos(rho) - R * yi * std::sin(rho);
      py[static_cast<std::size_t>(i) + 1] = xi * std::sin(rho) + R * yi * std::cos(rho);
    }
    graddpolyline(g, px, py, 1, col, TStrokeDash::Solid, false);
  }

  if (o.mean) {
    // Uses the mean as a line, not r.trend and r.plunge, which are already in the data format; for
    // planes the cross therefore marks the mean normal.
    const double pl = r.meancolat - pi / 2, tr = r.meanlong;
    double x, y;
    if (stereonet::SphereProject2(std::cos(pl) * std::sin(tr), std::cos(pl) * std::cos(tr), -std::sin(pl), x, y, o.proj)) {
      x *= R;
      y *= R;
      const TAlphaColor c = o.map && grayscale ? 0xFFFF0000 : 0xFF000000;
      graddline(g, x, y - 5, x, y + 5, 2, c, TStrokeDash::Solid, -1);
      graddline(g, x - 5, y, x + 5, y, 2, c, TStrokeDash::Solid, -1);
    }
  }

  if ((o.contours || o.map) && r.n > 0) {
    Density made;
    if (!d) density(r, o.smooth, o.proj, made);
    // A density passed in is not compared with o, so it must have been made for the same
    // projection, or the contours would not fit the points.
    const Density& used = d ? *d : made;
    const stereonet::Grid& grid = used.grid;
    const double zmin = used.zmin, zmax = used.zmax;
    if (o.map) stereonet::mapGrid(g, grid, R);
    g->colorscalemin = zmin;
    g->colorscalemax = zmax;
    if (o.contours) {
      const TAlphaColor c = grayscale && o.map ? 0xFF0000FF : 0xFF000000;
      // The small margin keeps a level that equals the maximum: zmax = 6 draws 2, 4 and 6, while a
      // zmax below 2 draws none.
      for (double level = contourminimum; zmax + 0.000001 > level; level += contourinterval)
        stereonet::ContourGrid(g, grid, -R, -R, R, R, level, R, c);
    }
  }

  // Leaves a margin of 22.5 around the net of radius 90; the limits must be set before grsetscale.
  g->xscalestart = g->yscalestart = -1.25 * R;
  g->xscaleend = g->yscaleend = 1.25 * R;
  grsetscale(g);
}

} // namespace spherical
