#pragma once
// Dates and clock times as numbers: modified Julian days of the Gregorian calendar, the parsers
// of the four cell formats, and the conversion of one or two columns of texts into the time since
// a chosen zero.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace timetrans {

// The modified Julian day of a date (day 0 is 17 November 1858); Gregorian unless juliancal.
std::int64_t julianday(int year, int month, int day, bool juliancal);

// Parsers of a cell text; err is 0 on success, positive on failure.
void split_year_month_day(const QString& s, int& year, int& month, int& day, int& err);
void split_day_month_year(const QString& s, int& year, int& month, int& day, int& err);
void split_hour_min(const QString& s, int& hour, int& minute, int& err);
void split_hour_min_sec(const QString& s, int& hour, int& minute, double& second, int& err);

// The items of the format, unit and zero lists, in their order.
enum class Format { YearMonthDay, DayMonthYear, HoursMinutes, HoursMinutesSeconds };
enum class Unit { Years, Days, Hours, Minutes, Seconds };
enum class Zero { SmallestTime, StartOfFirstDay, StartOfFirstYear, YearZero, JulianDay };
inline bool isdate(Format f) { return f == Format::YearMonthDay || f == Format::DayMonthYear; }

struct Conversion {
  // One result per row; empty where the row's date or time does not exist (2014/2/31, 24:30).
  std::vector<std::optional<double>> values;
  int nonexistent = 0;
};

// Converts the rows of one column (col2 empty) or of two columns side by side. False after one
// error dialog ("Illegal date", "Illegal time", both columns dates or both times); a row whose
// date or time does not exist is left empty and counted, for the caller to report the count
// with nonexistentmessage once the results are shown.
bool convert(const QStringList& col1, Format f1, const QStringList& col2, Format f2, Unit unit, Zero zero,
             Conversion& out);

QString nonexistentmessage(int count, int rows);

} // namespace timetrans
