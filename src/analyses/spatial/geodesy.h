#pragma once
// Geographic coordinates (decimal degrees) to and from UTM on four ellipsoids and the Swedish
// RT90 grid on Bessel 1841. No datum shift: a latitude and longitude are taken to lie on the
// ellipsoid of the routine called. The two coordinate arguments are read and overwritten.

#include <array>

namespace geodesy {

using Series = std::array<double, 4>; // terms k = 1..4 in [0..3]

// Sum of c_k sin(k theta), by Clenshaw's recurrence.
double clenshawsin(const Series& c, double theta);
// R = sum c_k sin(k u) cosh(k v), I = sum c_k cos(k u) sinh(k v): the recurrence on u + iv.
void krugerseries(const Series& c, double u, double v, double& R, double& I);

// The UTM zone of a point, with the Norway and Svalbard exceptions; longitude 180 lies in zone
// 60, the last of the standard's zones.
int utmzone(double lat, double lon);

// lat := easting, lon := northing (false northing 10000000 m south of the equator), zone := the
// zone used. False, with nothing changed, for a latitude outside -90..90 or a longitude outside
// -180..180 (also NaN).
bool latlontoutm_ed50(double& lat, double& lon, int& zone);
bool latlontoutm_nad27(double& lat, double& lon, int& zone);
bool latlontoutm_wgs84(double& lat, double& lon, int& zone);
bool latlontoutm_nad83(double& lat, double& lon, int& zone);

// easting := latitude, northing := longitude; south: the northing carries the false northing.
void utmtolatlon_ed50(double& easting, double& northing, int zone, bool south);
void utmtolatlon_nad27(double& easting, double& northing, int zone, bool south);
void utmtolatlon_wgs84(double& easting, double& northing, int zone, bool south);
void utmtolatlon_nad83(double& easting, double& northing, int zone, bool south);

// lat := y (easting), lon := x (northing). Outside 55..70 N, 10..25 E both become 0 and the
// result is false.
bool latlontort90(double& lat, double& lon);
// y := latitude, x := longitude (no window).
void rt90tolatlon(double& y, double& x);
// Meridian arc length on Bessel 1841 (m) at latitude phi (radians).
double meridianarc_bessel(double phi);

// The series coefficients of an ellipsoid of third flattening n (truncated after n^4): geodetic
// to conformal latitude, forward Kruger, conformal to geodetic, inverse Kruger.
struct KrugerCoefficients {
  Series c, alpha, d, beta;
};
KrugerCoefficients krugercoefficients(double n);

} // namespace geodesy
