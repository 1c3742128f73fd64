/*
 * Converts between geographic degrees and plane grid coordinates by two separate routes. The UTM
 * wrappers each pick a constant set and hand it to toutm or fromutm, which go through the
 * conformal latitude and a spherical transverse Mercator, then correct that with four-term series
 * summed by clenshawsin and krugerseries. The RT90 pair instead expands in powers of the distance
 * from one central meridian, starting from the meridian arc or its inverse. The only state kept
 * between calls is the constant sets, each built on first use.
 */
#include "analyses/spatial/geodesy.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geodesy {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

// k0A scales the dimensionless xi and eta to metres; fromutm divides by it. It must belong to the
// same ellipsoid as the series in s.
struct UtmDatum {
  double k0A;
  KrugerCoefficients s;
};

const UtmDatum& ed50()
{
  static const UtmDatum d{6365107.438257557, krugercoefficients(0.00168634064080944)};
  return d;
}
const UtmDatum& nad27()
{
  static const UtmDatum d{6364852.7292936025, krugercoefficients(0.0016979156829769)};
  return d;
}
const UtmDatum& wgs84()
{
  static const UtmDatum d{6364902.166165091, krugercoefficients(0.0016792203863837)};
  return d;
}
const UtmDatum& nad83()
{
  static const UtmDatum d{6364902.166112741, krugercoefficients(0.00167922039462874)};
  return d;
}

bool toutm(const UtmDatum& datum, double& lat, double& lon, int& zone)
{
  // Negating the whole range test also rejects NaN, which fails every comparison and must not
  // reach the integer cast in utmzone.
  if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)) return false;
  const double phi = lat * deg;
  const int z = utmzone(lat, lon);
  // 6 * z - 183 is the zone's central meridian in degrees: zone 31 gives 3, zone 32 gives 9.
  const double lambda = (lon - (6 * z - 183)) * deg;
  const double phic = phi + clenshawsin(datum.s.c, 2 * phi);
  double xi = std::atan(std::tan(phic) / std::cos(lambda));
  if (std::cos(lambda) < 0) xi += pi;
  const double q = std::cos(phic) * std::sin(lambda);
  // This is atanh(q). The zone keeps lambda within about 6 degrees, so q stays well away from 1,
  // where the logarithm would diverge.
  const double eta = 0.5 * std::log((1 + q) / (1 - q));
  double R = 0, I = 0;
  krugerseries(datum.s.alpha, 2 * xi, 2 * eta, R, I);
  double northing = datum.k0A * (xi + R);
  if (lat < 0) northing += 10000000;
  const double easting = datum.k0A * (eta + I) + 500000;
  // The outputs are written last because the hemisphere test above still reads lat as a latitude.
  lat = easting;
  lon = northing;
  zone = z;
  return true;
}

// toutm does not report the hemisphere, so a caller going back must have kept the sign of the
// latitude to set south, along with the zone.
void fromutm(const UtmDatum& datum, double& easting, double& northing, int zone, bool south)
{
  const double n = south ? northing - 10000000 : northing;
  const double xi = n * (1 / datum.k0A);
  const double eta = (easting - 500000) * (1 / datum.k0A);
  double R = 0, I = 0;
  krugerseries(datum.s.beta, 2 * xi, 2 * eta, R, I);
  // The beta series is subtracted here, whereas toutm adds the alpha series; the signs in
  // krugercoefficients rely on this.
  const double xip = xi - R, etap = eta - I;
  double lon = 6 * zone - 183 + std::atan(std::sinh(etap) / std::cos(xip)) / deg;
  // atan covers only -90..90 degrees, so a point carried over the pole, where the cosine is
  // negative, needs the half turn added.
  if (std::cos(xip) < 0) lon += 180;
  const double phic = std::asin(std::sin(xip) / std::cosh(etap));
  easting = (phic + clenshawsin(datum.s.d, 2 * phic)) / deg;
  northing = lon;
}

// Bessel 1841 and the RT90 2.5 gon V grid.
constexpr double rt90c = 6398786.84789116;
constexpr double rt90e2 = 0.00671921874158154;
constexpr double rt90lambda0 = 15.808277777777779;
constexpr double rt90falseeasting = 1500000;

} // namespace

KrugerCoefficients krugercoefficients(double n)
{
  // Entry k of each series starts at n^k. The fractions below have floating-point numerators,
  // since 2 / 3 in integers would be 0.
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
  KrugerCoefficients k;
  k.c = {-2 * n + 2.0 / 3 * n2 + 4.0 / 3 * n3 - 82.0 / 45 * n4, 5.0 / 3 * n2 - 16.0 / 15 * n3 - 13.0 / 9 * n4,
         -26.0 / 15 * n3 + 34.0 / 21 * n4, 1237.0 / 630 * n4};
  k.alpha = {0.5 * n - 2.0 / 3 * n2 + 5.0 / 16 * n3 + 41.0 / 180 * n4, 13.0 / 48 * n2 - 3.0 / 5 * n3 + 557.0 / 1440 * n4,
             61.0 / 240 * n3 - 103.0 / 140 * n4, 49561.0 / 161280 * n4};
  k.d = {2 * n - 2.0 / 3 * n2 - 2 * n3 + 116.0 / 45 * n4, 7.0 / 3 * n2 - 8.0 / 5 * n3 - 227.0 / 45 * n4,
         56.0 / 15 * n3 - 136.0 / 35 * n4, 4279.0 / 630 * n4};
  k.beta = {0.5 * n - 2.0 / 3 * n2 + 37.0 / 96 * n3 - 1.0 / 360 * n4, 1.0 / 48 * n2 + 1.0 / 15 * n3 - 437.0 / 1440 * n4,
            17.0 / 480 * n3 - 37.0 / 840 * n4, 4397.0 / 161280 * n4};
  return k;
}

// Needs one sine and one cosine for all four terms. With c = {0, 1, 0, 0}, b is 1 at k = 1 and 2
// cos(theta) at k = 0, giving 2 cos(theta) sin(theta) = sin(2 theta).
double clenshawsin(const Series& c, double theta)
{
  const double twocos = 2 * std::cos(theta);
  double b1 = 0, b2 = 0; // b_{k+1}, b_{k+2}
  for (int k = 3; k >= 0; --k) {
    const double b = c[static_cast<std::size_t>(k)] + twocos * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  return b1 * std::sin(theta);
}

void krugerseries(const Series& c, double u, double v, double& R, double& I)
{
  const double su = std::sin(u), cu = std::cos(u), shv = std::sinh(v), chv = std::cosh(v);
  // r + is is 2 cos(u + iv), and h + ig plays the part of b in clenshawsin. Both h and g must be
  // computed from the old h1 and g1 before either is shifted.
  const double r = 2 * cu * chv, s = -2 * su * shv;
  double h1 = 0, h2 = 0, g1 = 0, g2 = 0;
  for (int k = 3; k >= 0; --k) {
    const double h = c[static_cast<std::size_t>(k)] + r * h1 - s * g1 - h2;
    const double g = s * h1 + r * g1 - g2;
    h2 = h1;
    h1 = h;
    g2 = g1;
    g1 = g;
  }
  R = su * chv * h1 - cu * shv * g1;
  I = su * chv * g1 + cu * shv * h1;
}

// Expects a longitude already checked to lie in -180..180. Outside the exceptions, 10.5 gives
// 196.5 / 6 = 32.75, hence zone 32.
int utmzone(double lat, double lon)
{
  // At 60 N, 4 E the general formula would give zone 31; here zone 32 reaches west to 3 E, 6
  // degrees from its central meridian.
  if (lat > 56 && lat < 64 && lon > 3 && lon < 12) return 32;
  if (lat > 72 && lat < 84) {
    if (lon > 0 && lon < 9) return 31;
    if (lon > 9 && lon < 21) return 33;
    if (lon > 21 && lon < 33) return 35;
    if (lon > 33 && lon < 42) return 37;
  }
  // 180 itself would open a zone 61 centred on 183.
  return std::min(static_cast<int>(std::trunc((lon + 186) / 6)), 60);
}

bool latlontoutm_ed50(double& lat, double& lon, int& zone) { return toutm(ed50(), lat, lon, zone); }
bool latlontoutm_nad27(double& lat, double& lon, int& zone) { return toutm(nad27(), lat, lon, zone); }
bool latlontoutm_wgs84(double& lat, double& lon, int& zone) { return toutm(wgs84(), lat, lon, zone); }
bool latlontoutm_nad83(double& lat, double& lon, int& zone) { return toutm(nad83(), lat, lon, zone); }

void utmtolatlon_ed50(double& e, double& n, int zone, bool south) { fromutm(ed50(), e, n, zone, south); }
void utmtolatlon_nad27(double& e, double& n, int zone, bool south) { fromutm(nad27(), e, n, zone, south); }
void utmtolatlon_wgs84(double& e, double& n, int zone, bool south) { fromutm(wgs84(), e, n, zone, south); }
void utmtolatlon_nad83(double& e, double& n, int zone, bool south) { fromutm(nad83(), e, n, zone, south); }

double meridianarc_bessel(double phi)
{
  // The sine series in multiples of 2 phi is rewritten as sin(2 phi) times a polynomial in cos(2
  // phi), evaluated by nesting.
  const double s = std::sin(2 * phi), q = std::cos(2 * phi);
  return 111120.619607403 * (180 / pi) * phi -
         s * (15988.6165685108 - q * (33.4598159509944 - q * (0.0871254230857056 - 0.000237760430025504 * q)));
}

bool latlontort90(double& lat, double& lon)
{
  if (!(lat >= 55 && lat <= 70 && lon >= 10 && lon <= 25)) {
    lat = 0;
    lon = 0;
    return false;
  }
  const double phi = lat * deg;
  const double cphi = std::cos(phi);
  const double eta2 = rt90e2 * cphi * cphi;
  const double N = rt90c / std::sqrt(1 + eta2);
  const double t = std::tan(phi), t2 = t * t;
  // l already contains the factor cos(phi), so the series below need no further cosines. On the
  // central meridian l is 0, leaving x as the bare meridian arc and y as 1500000.
  const double l = cphi * (lon - rt90lambda0) * deg, l2 = l * l;
  const double x = meridianarc_bessel(phi) + N * t * l2 * (0.5 + (5 - t2 + 9 * eta2) * l2 / 24);
  const double y = N * l * (1 + l2 * ((1 - t2 + eta2) / 6 + (5 - 18 * t2 + t2 * t2) * l2 / 120)) + rt90falseeasting;
  lat = y;
  lon = x;
  return true;
}

void rt90tolatlon(double& y, double& x)
{
  // First guess at the latitude whose meridian arc is x: the factor is the reciprocal of the
  // 111120.619607403 metres per degree in meridianarc_bessel. The next step adds the periodic
  // part.
  const double phi0 = x * 8.999229877704703e-06 * deg;
  const double c2 = std::cos(2 * phi0);
  const double phif =
      phi0 + std::sin(2 * phi0) * (0.00251126583988562 + c2 * (7.3575728939209e-06 + c2 * 2.95217897705328e-08));
  const double cf = std::cos(phif);
  const double eta2 = rt90e2 * cf * cf;
  const double N = rt90c / std::sqrt(1 + eta2);
  // Offset from the central meridian in units of N at the latitude phif. At y = 1500000 it is 0,
  // and the result is phif on the central meridian itself.
  const double Q = (y - rt90falseeasting) / N, Q2 = Q * Q;
  const double t = std::tan(phif), t2 = t * t;
  const double lat = (phif - t * Q2 * ((1 + eta2) / 2 - (5 + 3 * t2 + 6 * eta2 - 6 * eta2 * t2) * Q2 / 24)) / deg;
  const double lon =
      rt90lambda0 + Q * (1 - Q2 * ((1 + 2 * t2 + eta2) / 6 - (5 + 28 * t2 + 24 * t2 * t2) * Q2 / 120)) / cf / deg;
  y = lat;
  x = lon;
}

} // namespace geodesy
