#pragma once
// Conversion of map coordinates between eight formats, one row at a time, through latitude and
// longitude in decimal degrees (the routines of geodesy.h, no datum shift).

#include <QString>
#include <QStringList>
#include <vector>

namespace coordtrans {

enum Format { DecimalDegrees = 0, DegMin, DegMinSec, UtmEd50, UtmWgs84, UtmNad27, UtmNad83, Rt90, FormatCount };

// The item texts of the two format lists, by index.
const QStringList& formatnames();
// The columns a format takes as input, and the headers of its output columns.
int inputcolumns(int format);
const QStringList& headers(int format);

enum class RowStatus {
  Converted,
  Missing,     // a missing input cell: the row stays empty
  OutOfRange,  // a latitude outside -90..90, a longitude outside -180..180, a UTM zone
               // outside 1..60 or grid values with no position: the row stays empty
  OutsideRt90, // outside the grid's window 55..70 N, 10..25 E: the row stays empty
};

// Reads one row (values in input order, missing 2147483647.0) into latitude and longitude.
// Degree-minute(-second) values carry one sign for the whole value: "-10 30" is -10.5 and so
// is "-10 -30"; "-0 30" is -0.5.
RowStatus readlatlon(int format, const std::vector<double>& cells, double& lat, double& lon);
// The output cells of the target format for a latitude and longitude (texts with the decimal
// separator sep); on any status but Converted every cell is empty.
RowStatus writelatlon(int format, double lat, double lon, char sep, QStringList& cells);
// Both steps.
RowStatus convertrow(int from, int to, const std::vector<double>& cells, char sep, QStringList& out);

} // namespace coordtrans
