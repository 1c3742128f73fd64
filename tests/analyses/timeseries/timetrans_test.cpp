// Dates and times as numbers: modified Julian days against Python's calendar, the cell parsers,
// and the conversions with their zeros, units and refusals.
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/timetrans.h"
#include "numerics/numbers.h"

namespace {
#include "timeseries/timetrans.inc"

using namespace timetrans;

// Checks the turning of date and time texts into numbers at three levels: the day count, the cell
// parsers, and convert, which joins up to two columns and applies a format, a unit and a zero.
// Fixture dates and hand-worked cases supply the expected values. Two pieces of state outlive a
// test: the decimal separator, which tests set before parsing seconds, and the recorded dialogs,
// which are cleared before each conversion so that its messages can be told apart.
TEST(Timetrans, JulianDayMatchesTheProlepticCalendar)
{
  for (const MjdCase& c : mjdcases) EXPECT_EQ(julianday(c.year, c.month, c.day, false), c.mjd) << c.year << "/" << c.month << "/" << c.day;
  // Python's calendar starts at year 1, so this value is worked by hand: 1 January of year 1 is
  // -678575, and 366 days earlier gives -678941.
  EXPECT_EQ(julianday(0, 1, 1, false), -678941); // year 0 is a leap year
  // The last argument selects the Julian calendar. Its 5 October 1582 is the same day as 15
  // October in the Gregorian one, so both calls must give one number.
  EXPECT_EQ(julianday(1582, 10, 5, true), julianday(1582, 10, 15, false));
}

TEST(Timetrans, Parsers)
{
  // With a comma as separator, 32,76 is a number and 32.76 is not; the seconds checks below depend
  // on this.
  numberSettings().decimalSeparator = ',';
  int y, m, d, err;
  split_year_month_day(QStringLiteral("2014/8/14"), y, m, d, err);
  EXPECT_EQ(err, 0);
  // Packing the three fields into one number catches swapped fields too: month and day exchanged
  // would give 20141408.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20140814);
  split_day_month_year(QStringLiteral(" 14/ 8/2014"), y, m, d, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20140814);
  // Wrong field counts, a wrong separator, a fraction, a letter, a year at the top of the int
  // range and an empty text must each set err.
  for (const char* bad : {"2014/8", "2014/8/14/1", "2014-8-14", "2014/8.5/1", "2014/x/1", "2147483647/1/1", ""}) {
    split_year_month_day(QString::fromLatin1(bad), y, m, d, err);
    EXPECT_GT(err, 0) << bad;
  }
  int h, mi;
  double s;
  split_hour_min_sec(QStringLiteral("16:45:32,76"), h, mi, s, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(h * 100 + mi, 1645);
  EXPECT_DOUBLE_EQ(s, 32.76);
  for (const char* bad : {"16:45", "16:45:32.76", "16:45:x", "16.5:45:1"}) {
    split_hour_min_sec(QString::fromLatin1(bad), h, mi, s, err);
    EXPECT_GT(err, 0) << bad;
  }
  split_hour_min(QStringLiteral("16:45"), h, mi, err);
  EXPECT_EQ(err, 0);
  for (const char* bad : {"16", "16:45:00", ":45", "16:"}) {
    split_hour_min(QString::fromLatin1(bad), h, mi, err);
    EXPECT_GT(err, 0) << bad;
  }
  // The setting is global, so the point is put back for whatever runs next in this process.
  numberSettings().decimalSeparator = '.';
}

TEST(Timetrans, Conversions)
{
  numberSettings().decimalSeparator = '.';
  const QStringList none;
  // Where c2 is empty, f2 is only a placeholder. With two columns, date and time may come in
  // either order: noon on the 14th to 06:00 on the 15th is 18 hours, so 0.75 days or 64800 seconds
  // from the smallest time, but 12 and 30 hours from the start of the first day. The first day or
  // year is the earliest, not that of the first row: 2001/1/1 lies 366 days after the start of
  // 2000.
  const struct {
    QStringList c1;
    Format f1;
    QStringList c2;
    Format f2;
    Unit unit;
    Zero zero;
    std::vector<double> expected;
  } cases[] = {
      {{"2014/1/1", "2015/1/1"}, Format::YearMonthDay, none, Format::HoursMinutesSeconds, Unit::Days, Zero::StartOfFirstDay, {0, 365}},
      {{"17/11/1858"}, Format::DayMonthYear, none, Format::HoursMinutesSeconds, Unit::Days, Zero::JulianDay, {2400000.5}},
      {{"16:45", "17:00"}, Format::HoursMinutes, none, Format::HoursMinutesSeconds, Unit::Minutes, Zero::SmallestTime, {0, 15}},
      {{"24:00", "0:00"}, Format::HoursMinutes, none, Format::HoursMinutesSeconds, Unit::Hours, Zero::SmallestTime, {24, 0}},
      {{"2014/8/14", "2014/8/15"}, Format::YearMonthDay, {"12:00:00", "06:00:00"}, Format::HoursMinutesSeconds, Unit::Days,
       Zero::SmallestTime, {0, 0.75}},
      {{"12:00", "06:00"}, Format::HoursMinutes, {"14/8/2014", "15/8/2014"}, Format::DayMonthYear, Unit::Hours,
       Zero::StartOfFirstDay, {12, 30}},
      {{"2014/8/15", "2014/8/14"}, Format::YearMonthDay, {"06:00:00", "12:00:00"}, Format::HoursMinutesSeconds,
       Unit::Seconds, Zero::SmallestTime, {64800, 0}},
      {{"2001/1/1", "2000/7/2"}, Format::YearMonthDay, none, Format::HoursMinutes, Unit::Years, Zero::StartOfFirstYear,
       {366 / 365.2425, 183 / 365.2425}},
      {{"0/1/2"}, Format::YearMonthDay, none, Format::HoursMinutes, Unit::Days, Zero::YearZero, {1}},
      {{"0:0:1.5"}, Format::HoursMinutesSeconds, none, Format::HoursMinutes, Unit::Seconds, Zero::JulianDay, {1.5}},
  };
  for (const auto& c : cases) {
    scripted().clear();
    Conversion out;
    ASSERT_TRUE(convert(c.c1, c.f1, c.c2, c.f2, c.unit, c.zero, out)) << c.c1.join(' ').toStdString();
    ASSERT_EQ(out.values.size(), c.expected.size());
    // The tolerance grows with the value, about 0.0024 for 2400000.5, and does not fall below
    // 1e-9, so an expected 0 can still be compared.
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(*out.values[i], c.expected[i], 1e-9 * std::max(1.0, c.expected[i]));
    EXPECT_EQ(out.nonexistent, 0);
    EXPECT_TRUE(scripted().messages.empty());
  }
}

// Texts that are not dates or times stop the conversion; dates and times that do not exist are
// left empty and counted, never rolled over into the next month or day.
TEST(Timetrans, RefusalsAndDatesThatDoNotExist)
{
  const QStringList none;
  const struct {
    QStringList c1;
    Format f1;
    QStringList c2;
    Format f2;
    const char* message;
  } refused[] = {
      {{"2014/13/1"}, Format::YearMonthDay, none, Format::HoursMinutes, "Illegal date"},
      {{"2014/1/32"}, Format::YearMonthDay, none, Format::HoursMinutes, "Illegal date"},
      {{"2014/1/1", ""}, Format::YearMonthDay, none, Format::HoursMinutes, "Illegal date"},
      {{"12:60"}, Format::HoursMinutes, none, Format::HoursMinutes, "Illegal time"},
      {{"12:30:60"}, Format::HoursMinutesSeconds, none, Format::HoursMinutes, "Illegal time"},
      {{"25:00"}, Format::HoursMinutes, none, Format::HoursMinutes, "Illegal time"},
      {{"2014/1/1"}, Format::YearMonthDay, {"1/1/2014"}, Format::DayMonthYear,
       "Can not have days in both columns or time in both columns"},
      {{"12:00"}, Format::HoursMinutes, {"12:00:00"}, Format::HoursMinutesSeconds,
       "Can not have days in both columns or time in both columns"},
  };
  // Month 13 or day 32 can fit no date and ends the whole conversion, as does a single empty cell
  // among good ones. Exactly one message is expected for each case.
  for (const auto& c : refused) {
    scripted().clear();
    Conversion out;
    EXPECT_FALSE(convert(c.c1, c.f1, c.c2, c.f2, Unit::Days, Zero::SmallestTime, out)) << c.message;
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  scripted().clear();
  Conversion out;
  // Day 31 and day 29 are possible in some month, so these rows pass the text check and fail only
  // against their own month and year. 24:59 is likewise counted, although 24:00 converts and 25:00
  // is refused.
  ASSERT_TRUE(convert({"2014/2/31", "2014/3/1", "2015/2/29", "2016/2/29"}, Format::YearMonthDay,
                      {"10:00", "12:00", "10:00", "24:59"}, Format::HoursMinutes, Unit::Hours, Zero::SmallestTime, out));
  EXPECT_FALSE(out.values[0]);
  // The only row left is its own smallest time, hence 0.
  EXPECT_EQ(*out.values[1], 0);
  EXPECT_FALSE(out.values[2]);
  EXPECT_FALSE(out.values[3]);
  EXPECT_EQ(out.nonexistent, 3);
  EXPECT_TRUE(scripted().messages.empty());
}

} // namespace
