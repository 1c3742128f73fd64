// Map coordinate conversion of single rows: the formats' texts, the sign of degree-minute values,
// missing cells, the RT90 window and the geographic ranges.
#include <gtest/gtest.h>

#include <vector>

#include "analyses/spatial/coordtrans.h"
#include "numerics/types.h"

namespace {

using namespace coordtrans;
using S = RowStatus;

// Runs a table of single rows through convertrow, comparing the returned status and the output
// texts for each pair of formats, then repeats a few conversions with a comma as decimal
// separator. The second test checks the lookup tables that go with the formats: names, input
// column counts and headers, indexed by the same format numbers. No window or sheet is involved,
// so values go in as plain doubles.
TEST(CoordTrans, RowsBetweenFormats)
{
  struct {
    int from, to;
    // One value per input column. A minus on any part makes the whole angle negative: -10 with 30
    // and -10 with -30 both give -10.5, and -0.0 with 30 gives -0.5, so the sign of a zero counts.
    // For UTM the third value is the zone, negative in the south, its fraction ignored: -34.7 acts
    // as -34.
    std::vector<double> in;
    S status;
    // In a Converted row an empty text means the cell is not compared, as in {60, 5}, where just
    // the zone 32N matters. With any other status it demands an empty cell.
    QStringList out;
  } cases[] = {
      {DecimalDegrees, DecimalDegrees, {60.123456789012, 9.25}, S::Converted, {"60.1234568", "9.25"}},
      {DecimalDegrees, DegMinSec, {60.5, 9.25}, S::Converted, {"60", "30", "0", "9", "15", "0"}},
      {DecimalDegrees, DegMin, {-0.5, -10.25}, S::Converted, {"-0", "30", "-10", "15"}},
      {DecimalDegrees, DegMinSec, {-0.5125, 0.0}, S::Converted, {"-0", "30", "45", "0", "0", "0"}},
      {DegMin, DecimalDegrees, {-10, 30, 5, 15}, S::Converted, {"-10.5", "5.25"}},
      {DegMin, DecimalDegrees, {-10, -30, 0, 15}, S::Converted, {"-10.5", "0.25"}},
      {DegMin, DecimalDegrees, {-0.0, 30, 0, -15}, S::Converted, {"-0.5", "-0.25"}},
      {DegMinSec, DecimalDegrees, {-10, 30, 36, 12, 0, 36}, S::Converted, {"-10.51", "12.01"}},
      {DecimalDegrees, UtmWgs84, {0, 3}, S::Converted, {"500000.00", "0.00", "31N"}},
      {DecimalDegrees, UtmWgs84, {60, 5}, S::Converted, {"", "", "32N"}},
      {DecimalDegrees, UtmEd50, {-33.9, 18.4}, S::Converted, {"259572.70", "6245829.78", "34S"}},
      {DecimalDegrees, UtmNad83, {10, 180}, S::Converted, {"", "", "60N"}},
      {UtmEd50, DecimalDegrees, {259572.69922834702, 6245829.779834292, -34}, S::Converted, {"-33.9", "18.4"}},
      {UtmEd50, DecimalDegrees, {259572.69922834702, 6245829.779834292, -34.7}, S::Converted, {"-33.9", "18.4"}},
      {DecimalDegrees, Rt90, {59.33, 18.07}, S::Converted, {"1628715.23", "6580928.10"}},
      {Rt90, DecimalDegrees, {1628715.233165244, 6580928.103989381}, S::Converted, {"59.33", "18.07"}},
      {DecimalDegrees, Rt90, {54.99, 15}, S::OutsideRt90, {"", ""}},
      {DecimalDegrees, DegMin, {MISSING_VALUE, 15}, S::Missing, {"", "", "", ""}},
      {UtmWgs84, Rt90, {500000, MISSING_VALUE, 33}, S::Missing, {"", ""}},
      {DecimalDegrees, UtmNad27, {10, 181}, S::OutOfRange, {"", "", ""}},
      {DecimalDegrees, UtmNad27, {-91, 10}, S::OutOfRange, {"", "", ""}},
      {UtmNad27, DecimalDegrees, {500000, 0, 0}, S::OutOfRange, {"", ""}},
      {UtmNad27, DecimalDegrees, {500000, 0, 61}, S::OutOfRange, {"", ""}},
      {UtmNad27, DecimalDegrees, {9e9, 0, 33}, S::OutOfRange, {"", ""}},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(k++);
    QStringList out;
    EXPECT_EQ(convertrow(c.from, c.to, c.in, '.', out), c.status);
    // Stops here on a length mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(out.size(), c.out.size());
    for (int i = 0; i < out.size(); ++i)
      if (!c.out[i].isEmpty() || c.status != S::Converted) {
        EXPECT_EQ(out[i], c.out[i]) << i;
      }
  }
  // The locale's separator.
  QStringList out;
  convertrow(DecimalDegrees, UtmWgs84, {0, 3}, ',', out);
  EXPECT_EQ(out[0], "500000,00");
  // Whole degrees and minutes carry no separator: 0.75 of a degree is 45 minutes and 0.1 is 6.
  convertrow(DecimalDegrees, DegMin, {60.75, 9.1}, ',', out);
  EXPECT_EQ(out, QStringList({"60", "45", "9", "6"}));
  convertrow(DecimalDegrees, DecimalDegrees, {1.5, 2}, ',', out);
  EXPECT_EQ(out[0], "1,5");
}

TEST(CoordTrans, FormatTables)
{
  ASSERT_EQ(formatnames().size(), 8);
  EXPECT_EQ(formatnames()[7], "Sweden (RT90)");
  // In format order: degrees in one, two or three parts for each of two coordinates, four UTM
  // variants with easting, northing and zone, then RT90 without a zone.
  const int counts[] = {2, 4, 6, 3, 3, 3, 3, 2};
  const int widths[] = {2, 4, 6, 3, 3, 3, 3, 2};
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(inputcolumns(f), counts[f]);
    EXPECT_EQ(headers(f).size(), widths[f]);
  }
  EXPECT_EQ(headers(UtmNad27)[2], "Zone");
  EXPECT_EQ(headers(DegMinSec)[5], "Lon sec");
}

} // namespace
