/*
 * Converts rows of coordinates between geographic notations, UTM grids and the Swedish grid.
 * convertrow() goes through latitude and longitude in decimal degrees: readlatlon() brings the
 * source cells to that form and writelatlon() formats it for the target, so no pair of formats
 * needs code of its own. The projections themselves are done by the geodesy functions, which
 * replace their first two arguments in place. A RowStatus reports why a row could not be
 * converted, and its output cells are then blank.
 */
#include "analyses/spatial/coordtrans.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "analyses/spatial/geodesy.h"
#include "numerics/numbers.h"
#include "numerics/types.h"

namespace coordtrans {

namespace {

QString general(double x, int digits, char sep) { return QString::fromStdString(formatresult(x, digits, sep)); }

QString fixed2(double x, char sep)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  QString s = QString::fromLatin1(buf);
  if (sep != '.') s.replace(QLatin1Char('.'), QLatin1Char(sep));
  return s;
}

// One signed angle from its degree, minute and second parts.
double fromparts(double d, double m, double s)
{
  // A minus on any part makes the whole angle negative, and the sizes are added without sign: -12
  // and 30 minutes give -12.5, as do -12 and -30. signbit also sees the sign of a negative zero,
  // so -0 degrees 30 minutes becomes -0.5.
  const bool negative = std::signbit(d) || std::signbit(m) || std::signbit(s);
  const double v = std::fabs(d) + std::fabs(m) / 60 + std::fabs(s) / 3600;
  return negative ? -v : v;
}

// The whole degrees of an angle with its sign, also when they are 0 ("-0" for -0.5).
QString degrees(double v, double whole)
{
  QString s = QString::number(static_cast<long long>(whole));
  if (v < 0 && whole == 0) s.prepend(QLatin1Char('-'));
  return s;
}

using Forward = bool (*)(double&, double&, int&);
using Inverse = void (*)(double&, double&, int, bool);
// The default serves NAD83 but would also accept any other format number, so callers must have
// handled the formats that aren't UTM first.
Forward forward(int f)
{
  switch (f) {
  case UtmEd50: return geodesy::latlontoutm_ed50;
  case UtmWgs84: return geodesy::latlontoutm_wgs84;
  case UtmNad27: return geodesy::latlontoutm_nad27;
  default: return geodesy::latlontoutm_nad83;
  }
}
Inverse inverse(int f)
{
  switch (f) {
  case UtmEd50: return geodesy::utmtolatlon_ed50;
  case UtmWgs84: return geodesy::utmtolatlon_wgs84;
  case UtmNad27: return geodesy::utmtolatlon_nad27;
  default: return geodesy::utmtolatlon_nad83;
  }
}

} // namespace

const QStringList& formatnames()
{
  static const QStringList names = {
      QStringLiteral("Decimal degrees (WGS84)"), QStringLiteral("Deg/decimal mins (WGS84)"),
      QStringLiteral("Deg/min/sec (WGS84)"),     QStringLiteral("UTM-ED50 (Intl 1924)"),
      QStringLiteral("UTM-WGS84 (WGS84)"),       QStringLiteral("UTM-NAD27 (Clarke 1866)"),
      QStringLiteral("UTM-NAD83 (GRS80)"),       QStringLiteral("Sweden (RT90)")};
  return names;
}

int inputcolumns(int format)
{
  // Indexed by the format number, so the order must follow the format constants; a number outside
  // the range gives 0 columns.
  static const int counts[FormatCount] = {2, 4, 6, 3, 3, 3, 3, 2};
  return format >= 0 && format < FormatCount ? counts[format] : 0;
}

const QStringList& headers(int format)
{
  static const QStringList deg = {QStringLiteral("Lat deg"), QStringLiteral("Lon deg")};
  static const QStringList dm = {QStringLiteral("Lat deg"), QStringLiteral("Lat min"), QStringLiteral("Lon deg"),
                                 QStringLiteral("Lon min")};
  static const QStringList dms = {QStringLiteral("Lat deg"), QStringLiteral("Lat min"), QStringLiteral("Lat sec"),
                                  QStringLiteral("Lon deg"), QStringLiteral("Lon min"), QStringLiteral("Lon sec")};
  static const QStringList utm = {QStringLiteral("Easting (m)"), QStringLiteral("Northing (m)"), QStringLiteral("Zone")};
  static const QStringList rt90 = {QStringLiteral("Easting (m)"), QStringLiteral("Northing (m)")};
  switch (format) {
  case DecimalDegrees: return deg;
  case DegMin: return dm;
  case DegMinSec: return dms;
  case Rt90: return rt90;
  default: return utm;
  }
}

// lat and lon hold a usable position only when the status is Converted. Extra cells beyond those
// the format needs are ignored.
RowStatus readlatlon(int format, const std::vector<double>& c, double& lat, double& lon)
{
  if (static_cast<int>(c.size()) < inputcolumns(format)) return RowStatus::Missing;
  for (int i = 0; i < inputcolumns(format); ++i)
    if (ismissing(c[static_cast<std::size_t>(i)])) return RowStatus::Missing;
  switch (format) {
  case DecimalDegrees:
    lat = c[0];
    lon = c[1];
    break;
  case DegMin:
    lat = fromparts(c[0], c[1], 0);
    lon = fromparts(c[2], c[3], 0);
    break;
  case DegMinSec:
    lat = fromparts(c[0], c[1], c[2]);
    lon = fromparts(c[3], c[4], c[5]);
    break;
  case Rt90:
    // The two variables go in as easting and northing and come back as latitude and longitude.
    lat = c[0];
    lon = c[1];
    geodesy::rt90tolatlon(lat, lon);
    break;
  default: {
    // The zone cell carries a sign: its size is the zone number and a negative value sets the last
    // argument of the inverse projection, so -33 is passed as 33 and true. Decimals are cut off.
    // The negated test also rejects anything that isn't a number.
    const double z = std::trunc(c[2]);
    if (!(std::fabs(z) >= 1 && std::fabs(z) <= 60)) return RowStatus::OutOfRange;
    lat = c[0];
    lon = c[1];
    inverse(format)(lat, lon, static_cast<int>(std::fabs(z)), z < 0);
  }
  }
  // Grid values far outside a zone or the grid have no geographic position.
  if (!std::isfinite(lat) || !std::isfinite(lon)) return RowStatus::OutOfRange;
  return RowStatus::Converted;
}

RowStatus writelatlon(int format, double lat, double lon, char sep, QStringList& cells)
{
  const int width = static_cast<int>(headers(format).size());
  cells.clear();
  // The row gets its full width of blanks before anything can fail, so an early return still
  // leaves the right number of cells.
  for (int i = 0; i < width; ++i) cells << QString();
  const QString hemisphere = lat >= 0 ? QStringLiteral("N") : QStringLiteral("S");
  switch (format) {
  case DecimalDegrees:
    cells[0] = general(lat, 9, sep);
    cells[1] = general(lon, 9, sep);
    break;
  case DegMin:
  case DegMinSec: {
    const int per = format == DegMin ? 2 : 3;
    const double v[2] = {lat, lon};
    for (int k = 0; k < 2; ++k) {
      const double whole = std::trunc(v[k]);
      // The sign is carried by the degrees cell, so minutes and seconds are taken from the
      // absolute remainder. For -12.508333 the whole part is -12, m is 30.5, and the cells become
      // -12, 30 and 30.
      const double m = std::fabs(v[k] - whole) * 60;
      // Longitude starts at column per, which is 2 without seconds and 3 with them.
      cells[k * per] = degrees(v[k], whole);
      if (format == DegMin) {
        cells[k * per + 1] = general(m, 6, sep);
      } else {
        const double mw = std::trunc(m);
        cells[k * per + 1] = QString::number(static_cast<long long>(mw));
        cells[k * per + 2] = general((m - mw) * 60, 4, sep);
      }
    }
    break;
  }
  case Rt90: {
    // Copies, because the projection overwrites its arguments: latitude and longitude go in,
    // easting and northing come out.
    double y = lat, x = lon;
    if (!geodesy::latlontort90(y, x)) return RowStatus::OutsideRt90;
    cells[0] = fixed2(y, sep);
    cells[1] = fixed2(x, sep);
    break;
  }
  default: {
    double e = lat, n = lon;
    int zone = 0;
    if (!forward(format)(e, n, zone)) return RowStatus::OutOfRange;
    cells[0] = fixed2(e, sep);
    cells[1] = fixed2(n, sep);
    // The zone is written with a hemisphere letter, such as 33N; latitude 0 counts as north.
    cells[2] = QString::number(zone) + hemisphere;
  }
  }
  return RowStatus::Converted;
}

RowStatus convertrow(int from, int to, const std::vector<double>& cells, char sep, QStringList& out)
{
  double lat = 0, lon = 0;
  const RowStatus read = readlatlon(from, cells, lat, lon);
  if (read != RowStatus::Converted) {
    // A row that can't be read still yields as many blank cells as the target format has headings,
    // which keeps the output columns aligned.
    out.clear();
    for (int i = 0; i < static_cast<int>(headers(to).size()); ++i) out << QString();
    return read;
  }
  return writelatlon(to, lat, lon, sep, out);
}

} // namespace coordtrans
