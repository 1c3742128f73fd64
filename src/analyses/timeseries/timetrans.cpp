/*
 * Turns texts of dates and clock times into numbers counted from a chosen zero. convert first
 * decides which column holds dates and which times, then parses and checks every row into a Row,
 * finds the earliest existing row, derives the zero from it and finally writes one value per row.
 * Texts that cannot be read stop the conversion before the output is touched, whereas well-formed
 * dates or times that do not exist only leave their row empty. Days come from julianday and the
 * time of day is kept apart in seconds until the unit is applied.
 */
#include "analyses/timeseries/timetrans.h"

#include <climits>
#include <cmath>

#include "numerics/numbers.h"
#include "workbench/dialogs.h"

namespace timetrans {

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the end of the counted year. B corrects for the century years that the Gregorian calendar does
// not treat as leap years. For 1858/11/17, A is 18 and B is -12, and 2401153 + 367 + 17 - 12 -
// 2401525 gives 0.
std::int64_t julianday(int year, int month, int day, bool juliancal)
{
  double y = year, m = month;
  if (month == 1 || month == 2) {
    y -= 1;
    m += 12;
  }
  const double A = std::trunc(y / 100);
  const double B = juliancal ? 0 : 2 - A + std::trunc(A / 4);
  return static_cast<std::int64_t>(std::trunc(365.25 * (y + 4716)) + std::trunc(30.6001 * (m + 1)) + day + B - 2401525);
}

namespace {

bool toint(const QString& part, int& v)
{
  return parseinteger(part.toStdString(), v) && v != INT_MAX;
}

// The three parts of a text around its first two separators.
bool threeparts(const QString& s, QChar sep, QString& a, QString& b, QString& c)
{
  // Any further separator stays in the third part, so "1/2/3/4" yields "3/4" there and is left to
  // the number parser.
  const qsizetype i = s.indexOf(sep);
  const qsizetype j = i < 0 ? -1 : s.indexOf(sep, i + 1);
  if (j < 0) return false;
  a = s.left(i);
  b = s.mid(i + 1, j - i - 1);
  c = s.mid(j + 1);
  return true;
}

// The parts are returned in text order, and the callers pass year and day in the order of their
// format. err is 1 when a separator is lacking, otherwise it names the last part that failed: 2, 3
// or 4.
void splitdate(const QString& s, int& first, int& second, int& third, int& err)
{
  QString a, b, c;
  err = 0;
  if (!threeparts(s, QLatin1Char('/'), a, b, c)) {
    err = 1;
    return;
  }
  if (!toint(a, first)) err = 2;
  if (!toint(b, second)) err = 3;
  if (!toint(c, third)) err = 4;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysinmonth(int y, int m)
{
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be within 1 to 12, since it indexes the table; convert checks this
  // before calling.
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// One parsed row. Fields of a column that was not given stay 0, and exists can be cleared by the
// date or by the time but is not set again.
struct Row {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  bool exists = true;
};

bool datebefore(const Row& a, const Row& b)
{
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}
bool samedate(const Row& a, const Row& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }
bool timebefore(const Row& a, const Row& b)
{
  if (a.hour != b.hour) return a.hour < b.hour;
  if (a.minute != b.minute) return a.minute < b.minute;
  return a.second < b.second;
}
double secondsof(const Row& r) { return 3600.0 * r.hour + 60.0 * r.minute + r.second; }

} // namespace

QString nonexistentmessage(int count, int rows)
{
  return QStringLiteral("Dates or times that do not exist (such as 2014/2/31 or 24:30) are left empty: %1 of %2 rows")
      .arg(count)
      .arg(rows);
}

void split_year_month_day(const QString& s, int& year, int& month, int& day, int& err)
{
  splitdate(s, year, month, day, err);
}

void split_day_month_year(const QString& s, int& year, int& month, int& day, int& err)
{
  splitdate(s, day, month, year, err);
}

void split_hour_min(const QString& s, int& hour, int& minute, int& err)
{
  err = 0;
  const qsizetype i = s.indexOf(QLatin1Char(':'));
  if (i < 0) {
    err = 1;
    return;
  }
  if (!toint(s.left(i), hour)) err = 2;
  if (!toint(s.mid(i + 1), minute)) err = 3;
}

void split_hour_min_sec(const QString& s, int& hour, int& minute, double& second, int& err)
{
  QString a, b, c;
  err = 0;
  if (!threeparts(s, QLatin1Char(':'), a, b, c)) {
    err = 1;
    return;
  }
  if (!toint(a, hour)) err = 2;
  if (!toint(b, minute)) err = 3;
  if (!parsenumber(c.toStdString(), second)) err = 4;
}

bool convert(const QStringList& col1, Format f1, const QStringList& col2, Format f2, Unit unit, Zero zero,
             Conversion& out)
{
  const bool two = !col2.isEmpty();
  if (two && isdate(f1) == isdate(f2)) {
    dialogs().error(QStringLiteral("Can not have days in both columns or time in both columns"));
    return false;
  }
  const QStringList* dates = nullptr;
  const QStringList* times = nullptr;
  Format df = f1, tf = f2;
  if (isdate(f1)) {
    dates = &col1;
    if (two) times = &col2;
  } else {
    times = &col1;
    tf = f1;
    if (two) {
      dates = &col2;
      df = f2;
    }
  }
  // The first column sets the number of rows. Where the second is shorter, an empty text is
  // parsed, which fails and ends the conversion.
  const qsizetype M = col1.size();
  std::vector<Row> rows(static_cast<std::size_t>(M));
  for (qsizetype r = 0; dates && r < M; ++r) {
    Row& row = rows[static_cast<std::size_t>(r)];
    int err = 0;
    const QString text = r < dates->size() ? dates->at(r) : QString();
    if (df == Format::YearMonthDay)
      split_year_month_day(text, row.year, row.month, row.day, err);
    else
      split_day_month_year(text, row.year, row.month, row.day, err);
    // This test takes any day up to 31, and the length of the month is looked at afterwards. So
    // 2014/2/32 stops everything with an error, while 2014/2/31 merely marks its row as not
    // existing.
    if (err != 0 || row.month < 1 || row.month > 12 || row.day < 1 || row.day > 31) {
      dialogs().error(QStringLiteral("Illegal date"));
      return false;
    }
    if (row.day > daysinmonth(row.year, row.month)) row.exists = false;
  }
  for (qsizetype r = 0; times && r < M; ++r) {
    Row& row = rows[static_cast<std::size_t>(r)];
    int err = 0;
    const QString text = r < times->size() ? times->at(r) : QString();
    row.second = 0;
    if (tf == Format::HoursMinutes)
      split_hour_min(text, row.hour, row.minute, err);
    else
      split_hour_min_sec(text, row.hour, row.minute, row.second, err);
    // The seconds are tested in negated form so that a NaN fails too. Hour 24 passes because 24:00
    // is the end of a day, 86400 seconds; 24:30 is marked as not existing below.
    if (err != 0 || row.hour < 0 || row.hour > 24 || row.minute < 0 || row.minute > 59 || !(row.second >= 0) ||
        !(row.second < 60)) {
      dialogs().error(QStringLiteral("Illegal time"));
      return false;
    }
    if (row.hour == 24 && (row.minute > 0 || row.second > 0)) row.exists = false;
  }

  // The earliest date, then the earliest time on it, over the rows that exist.
  const Row* first = nullptr;
  // Times are compared only between rows of the same date, or when there are no dates. first
  // points into rows, which must not be resized while it is in use.
  for (const Row& row : rows) {
    if (!row.exists) continue;
    if (!first)
      first = &row;
    else if (dates && datebefore(row, *first))
      first = &row;
    else if ((!dates || samedate(row, *first)) && times && timebefore(row, *first))
      first = &row;
  }
  // Z is the day and S the second of the day to subtract. S stays 0 except for SmallestTime, so
  // with times alone the other choices all count from midnight.
  double Z = 0, S = 0;
  switch (zero) {
  case Zero::SmallestTime:
    if (first && dates) Z = static_cast<double>(julianday(first->year, first->month, first->day, false));
    if (first && times) S = secondsof(*first);
    break;
  case Zero::StartOfFirstDay:
    if (first && dates) Z = static_cast<double>(julianday(first->year, first->month, first->day, false));
    break;
  case Zero::StartOfFirstYear:
    if (first && dates) Z = static_cast<double>(julianday(first->year, 1, 1, false));
    break;
  case Zero::YearZero: Z = static_cast<double>(julianday(0, 1, 1, false)); break;
  // A Julian day is the modified one plus 2400000.5, so subtracting this negative zero adds the
  // offset.
  case Zero::JulianDay: Z = -2400000.5; break;
  }

  out.values.assign(static_cast<std::size_t>(M), std::nullopt);
  out.nonexistent = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (!row.exists) {
      ++out.nonexistent;
      continue;
    }
    const double days = dates ? static_cast<double>(julianday(row.year, row.month, row.day, false)) - Z : 0;
    // This can be negative: with a start at 16:45, 8:00 on the next day gives 1 day and -31500
    // seconds, together 0.6354 days.
    const double secs = times ? secondsof(row) - S : 0;
    double v = 0;
    switch (unit) {
    // 365.2425 days is the mean Gregorian year, so 2014/1/1 to 2015/1/1 comes to 0.9993 rather
    // than 1.
    case Unit::Years: v = (days + secs / 86400) / 365.2425; break;
    case Unit::Days: v = days + secs / 86400; break;
    case Unit::Hours: v = 24 * days + secs / 3600; break;
    case Unit::Minutes: v = 1440 * days + secs / 60; break;
    case Unit::Seconds: v = 86400 * days + secs; break;
    }
    out.values[r] = v;
  }
  return true;
}

} // namespace timetrans
