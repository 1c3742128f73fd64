// The geodetic conversions against PROJ (pyproj) on a table of points, round trips, the zone rule
// with its exceptions and bounds, and the RT90 window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analyses/spatial/geodesy.h"

namespace {

using namespace geodesy;

struct UtmCase {
  std::string datum;
  double lat, lon;
  int zone;
  double easting, northing;
};
const UtmCase utmcases[] = {
#define GEODESY_UTM
#include "spatial/geodesy.inc"
#undef GEODESY_UTM
};
struct Rt90Case {
  double lat, lon, y, x;
};
const Rt90Case rt90cases[] = {
#define GEODESY_RT90
#include "spatial/geodesy.inc"
#undef GEODESY_RT90
};

using Forward = bool (*)(double&, double&, int&);
using Inverse = void (*)(double&, double&, int, bool);
void routines(const std::string& datum, Forward& f, Inverse& i)
{
  if (datum == "ed50") {
    f = latlontoutm_ed50;
    i = utmtolatlon_ed50;
  } else if (datum == "nad27") {
    f = latlontoutm_nad27;
    i = utmtolatlon_nad27;
  } else if (datum == "wgs84") {
    f = latlontoutm_wgs84;
    i = utmtolatlon_wgs84;
  } else {
    f = latlontoutm_nad83;
    i = utmtolatlon_nad83;
  }
}

TEST(Geodesy, UtmMatchesProjToTheMillimetreAndReturns)
{
  ASSERT_EQ(std::size(utmcases), 64u);
  for (const UtmCase& c : utmcases) {
    SCOPED_TRACE(c.datum + " " + std::to_string(c.lat) + " " + std::to_string(c.lon));
    Forward f;
    Inverse inv;
    routines(c.datum, f, inv);
    double a = c.lat, b = c.lon;
    int zone = 0;
    ASSERT_TRUE(f(a, b, zone));
    EXPECT_EQ(zone, c.zone);
    EXPECT_NEAR(a, c.easting, 1e-3);
    EXPECT_NEAR(b, c.northing, 1e-3);
    // Back from PROJ's grid values: well below a millimetre (1e-8 degrees is about 1 mm).
    double e = c.easting, n = c.northing;
    inv(e, n, c.zone, c.lat < 0);
    EXPECT_NEAR(e, c.lat, 1e-9);
    EXPECT_NEAR(n, c.lon, 1e-9);
  }
}

TEST(Geodesy, SeriesCoefficientsAndSums)
{
  const KrugerCoefficients k = krugercoefficients(0.0016792203863837);
  const double c[] = {-0.00335655461980694, 4.69457298888128e-06, -8.19451880970059e-09, 1.56120503273076e-11};
  const double alpha[] = {0.000837731820630353, 7.608527714249e-07, 1.19763800156052e-09, 2.44337619452206e-12};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(k.c[i], c[i], 1e-13 * std::fabs(c[i]));
    EXPECT_NEAR(k.alpha[i], alpha[i], 1e-13 * std::fabs(alpha[i]));
  }
  // Clenshaw and the complex recurrence against the plain sums.
  const Series s = {0.3, -0.2, 0.15, 0.05};
  for (double u : {0.0, 0.4, 1.3, 2.9}) {
    double plain = 0, R0 = 0, I0 = 0;
    const double v = 0.7 - u / 5;
    for (int k1 = 1; k1 <= 4; ++k1) {
      plain += s[k1 - 1] * std::sin(k1 * u);
      R0 += s[k1 - 1] * std::sin(k1 * u) * std::cosh(k1 * v);
      I0 += s[k1 - 1] * std::cos(k1 * u) * std::sinh(k1 * v);
    }
    EXPECT_NEAR(clenshawsin(s, u), plain, 1e-14);
    double R = 0, I = 0;
    krugerseries(s, u, v, R, I);
    EXPECT_NEAR(R, R0, 1e-13);
    EXPECT_NEAR(I, I0, 1e-13);
  }
}

TEST(Geodesy, ZonesAndTheirBounds)
{
  struct {
    double lat, lon;
    int zone;
  } cases[] = {{0, 3, 31},    {60, 5, 32},    {78, 8, 31},   {56, 5, 31},     {64, 5, 31},  {75, 20, 33},
               {75, 30, 35},  {75, 40, 37},   {84, 8, 32},   {-10, -180, 1},  {10, 180, 60}, {10, 179.999, 60},
               {-45, 0, 31},  {0, -0.001, 30}};
  for (const auto& c : cases) EXPECT_EQ(utmzone(c.lat, c.lon), c.zone) << c.lat << " " << c.lon;
  // Longitude 180 lies on the edge of zone 60 (central meridian 177), 3 degrees east of it.
  double a = 0, b = 180;
  int zone = 0;
  ASSERT_TRUE(latlontoutm_wgs84(a, b, zone));
  EXPECT_EQ(zone, 60);
  double lat = a, lon = b;
  utmtolatlon_wgs84(lat, lon, 60, false);
  EXPECT_NEAR(lat, 0, 1e-9);
  EXPECT_NEAR(lon, 180, 1e-9);
  // Outside the geographic ranges nothing is converted.
  for (auto [la, lo] : {std::pair{10.0, 180.5}, {10.0, -181.0}, {90.5, 0.0}, {-91.0, 0.0}, {NAN, 0.0}}) {
    double x = la, y = lo;
    int z = -7;
    EXPECT_FALSE(latlontoutm_ed50(x, y, z));
    EXPECT_EQ(z, -7);
    EXPECT_TRUE(x == la || std::isnan(la));
  }
  // lat 0, lon 3: the central meridian on the equator.
  a = 0;
  b = 3;
  ASSERT_TRUE(latlontoutm_wgs84(a, b, zone));
  EXPECT_NEAR(a, 500000, 1e-6);
  EXPECT_NEAR(b, 0, 1e-6);
}

TEST(Geodesy, Rt90MatchesProjAndKeepsItsWindow)
{
  // The grid's own series stops at the fourth power of the longitude difference, PROJ's does
  // not: within 2.5 degrees of the central meridian they agree to the millimetre; at the corners
  // of the window the omitted sixth-power terms reach 0.2 m forward and 2e-5 degrees back.
  int near = 0;
  for (const Rt90Case& c : rt90cases) {
    const bool close = std::fabs(c.lon - 15.808277777777779) <= 2.5;
    near += close;
    const double metres = close ? 1e-3 : 0.25, degrees = close ? 1e-8 : 2.5e-5;
    double y = c.lat, x = c.lon;
    ASSERT_TRUE(latlontort90(y, x));
    EXPECT_NEAR(y, c.y, metres) << c.lat << " " << c.lon;
    EXPECT_NEAR(x, c.x, metres) << c.lat << " " << c.lon;
    double lat = c.y, lon = c.x;
    rt90tolatlon(lat, lon);
    EXPECT_NEAR(lat, c.lat, degrees) << c.lat << " " << c.lon;
    EXPECT_NEAR(lon, c.lon, degrees) << c.lat << " " << c.lon;
  }
  EXPECT_GE(near, 4);
  // On the central meridian y is the false easting exactly.
  double y = 62, x = 15.808277777777779;
  ASSERT_TRUE(latlontort90(y, x));
  EXPECT_EQ(y, 1500000.0);
  for (auto [la, lo] : {std::pair{54.99, 15.0}, {60.0, 25.01}, {70.01, 15.0}, {60.0, 9.99}}) {
    double a = la, b = lo;
    EXPECT_FALSE(latlontort90(a, b));
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
  }
  double a = 70, b = 25;
  EXPECT_TRUE(latlontort90(a, b));
  EXPECT_NEAR(meridianarc_bessel(0), 0, 1e-9);
}

} // namespace
