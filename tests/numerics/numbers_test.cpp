/*
 * Checks how numbers become text and text becomes numbers: formatting to a count of significant
 * digits, choosing that count, and strict parsing. Tables fix the edge cases, while sweeps over
 * random values from constant seeds compare the formatter and the parser with std::to_chars and
 * std::from_chars. For the formatter's sweep, referencedigits and formatteddigits bring both sides
 * to one form, digits and then exponent, so that the layout of the text plays no part. The tests
 * of the digit counts also format values with those counts, to show that the numbers read apart or
 * reach the wanted precision.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numerics/numbers.h"

namespace {

struct FormatCase {
  double x;
  int digits;
  const char* dot;
};

TEST(FormatGeneral, TableOfValues)
{
  // The plain form holds while the decimal exponent, taken after rounding, is at least -5 and
  // below the digit count. So 999.95 to 4 digits becomes 1000 (exponent 3) and stays plain, 99999
  // to 4 digits becomes 1E5 because 5 is not below 4, and 9.9999999e-6 rounds up to 0.00001 and so
  // leaves the exponent form. Zeros at the end of the decimals are dropped in both forms.
  const FormatCase cases[] = {
      {0, 15, "0"},
      {-0.0, 15, "0"},
      {1, 15, "1"},
      {-1, 15, "-1"},
      {60, 15, "60"},
      {123.5, 15, "123.5"},
      {0.1, 15, "0.1"},
      {0.00001, 15, "0.00001"},
      {0.000012345, 3, "0.0000123"},
      {1e-6, 15, "1E-6"},
      {-2.25e-7, 15, "-2.25E-7"},
      {0.3f, 15, "0.300000011920929"},
      {1.0 / 3, 15, "0.333333333333333"},
      {2.0 / 3, 4, "0.6667"},
      {123456789012345.0, 15, "123456789012345"},
      {1234567890123456.0, 15, "1.23456789012346E15"},
      {1e20, 15, "1E20"},
      {1.5e20, 15, "1.5E20"},
      {1234, 3, "1.23E3"},
      {999.95, 4, "1000"},
      {99999, 4, "1E5"},
      {0.125, 2, "0.13"},   // halves away from zero
      {2.5, 1, "3"},
      {-2.5, 1, "-3"},
      {2.675, 3, "2.67"},   // 2.675 is stored just below the half
      {9.9999999e-6, 3, "0.00001"},
      {128.0 / 255, 3, "0.502"},
      {3.14159265358979, 7, "3.141593"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatgeneral(c.x, c.digits, '.'), c.dot) << c.x << " with " << c.digits << " digits";
  }
  EXPECT_EQ(formatgeneral(123.5, 15, ','), "123,5");
  // The separator applies to the mantissa of the exponent form too.
  EXPECT_EQ(formatgeneral(-2.25e-7, 15, ','), "-2,25E-7");
  EXPECT_EQ(formatgeneral(0.00001, 15, ','), "0,00001");
  // Reports that ask for a two-digit exponent.
  EXPECT_EQ(formatgeneral(1e-6, 5, '.', 2), "1E-06");
  EXPECT_EQ(formatgeneral(-1.23456e-7, 5, '.', 2), "-1.2346E-07");
  EXPECT_EQ(formatgeneral(1.5e20, 5, '.', 2), "1.5E20");
  // The exponent width is a minimum: -7 is padded to -07, but -123 keeps its three digits.
  EXPECT_EQ(formatgeneral(2.5e-123, 5, '.', 2), "2.5E-123");
  EXPECT_EQ(formatgeneral(0.5, 5, '.', 2), "0.5");
}

// The eighteen digits that to_chars gives, rounded half away from zero to `digits`: the format's
// definition, without the integer shortcut the formatter takes for the common range.
std::string referencedigits(double x, int digits)
{
  // The longest text here has 24 characters: one digit, the point, 17 decimals and an exponent
  // such as e-308.
  char buf[40];
  const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17).ptr;
  const std::string text(buf, static_cast<std::size_t>(end - buf));
  std::string mant;
  for (char ch : text.substr(0, text.find('e')))
    if (ch != '.') mant += ch;
  int exponent = std::stoi(text.substr(text.find('e') + 1));
  std::string d = mant.substr(0, static_cast<std::size_t>(digits));
  // The digit after the last kept one decides alone, which gives halves away from zero. Since mant
  // holds 18 digits, `digits` may be at most 17.
  if (mant[static_cast<std::size_t>(digits)] >= '5') {
    // The carry runs left through the nines. For 9.96 to 2 digits, "99" is followed by a 6 and
    // becomes "00" with i = -1; the first digit is then set to 1 and the exponent raised, which
    // gives "10" and exponent 1.
    int i = digits - 1;
    while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      d[0] = '1';
      ++exponent;
    } else {
      ++d[static_cast<std::size_t>(i)];
    }
  }
  return d + "e" + std::to_string(exponent);
}

// The formatted text back to the same "digits e exponent" form.
std::string formatteddigits(double x, int digits)
{
  const std::string t = formatgeneral(x, digits, '.');
  std::string d;
  int exponent = 0;
  const std::size_t epos = t.find('E');
  // The sign is cut off because the reference works on the absolute value.
  const std::string body = t.substr(t[0] == '-' ? 1 : 0, epos == std::string::npos ? std::string::npos : epos - (t[0] == '-' ? 1 : 0));
  if (epos != std::string::npos) {
    exponent = std::stoi(t.substr(epos + 1));
    for (char ch : body)
      if (ch != '.') d += ch;
  } else {
    const std::size_t dot = body.find('.');
    const std::string intpart = body.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : body.substr(dot + 1);
    std::string all = intpart + frac;
    // The value must not be zero, as a text of zeros has no such digit; the sweep passes none.
    const std::size_t first = all.find_first_not_of('0');
    // For 0.00123, intpart is "0" and all is "000123", so first is 3 and the exponent 1 - 1 - 3 =
    // -3. For 123.4, first is 0 and the exponent 3 - 1 - 0 = 2.
    exponent = static_cast<int>(intpart.size()) - 1 - static_cast<int>(first);
    d = all.substr(first);
  }
  // Puts back the zeros the formatter drops: 0.5 to 5 digits yields "5", which must become "50000"
  // to equal the reference.
  d.resize(static_cast<std::size_t>(digits), '0');
  return d + "e" + std::to_string(exponent);
}

TEST(FormatGeneral, AgreesWithTheDigitsOfToChars)
{
  std::mt19937_64 rng(12345);
  std::vector<double> xs;
  // Random values over the whole fixed range and a little beyond, by decimal exponent.
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int e = -7; e <= 16; ++e)
    for (int k = 0; k < 4000; ++k) xs.push_back(mantissa(rng) * std::pow(10.0, e));
  // Neighbours of the 15- and 17-digit halfway points, where the double rounding decides.
  std::uniform_int_distribution<long long> fifteen(100000000000000LL, 999999999999999LL);
  for (int k = 0; k < 20000; ++k) {
    const int e = static_cast<int>(rng() % 21) - 6;
    // Either ending puts the half right after the fifteenth digit. The exponent is lowered by 15
    // for the 16-digit text and by 17 for the 18-digit one, so the value's own decimal exponent is
    // e in both cases.
    const std::string half = std::to_string(fifteen(rng)) + (k % 2 ? "5" : "500") + "e" + std::to_string(e - (k % 2 ? 15 : 17));
    double x = std::strtod(half.c_str(), nullptr);
    // Three steps down and then seven values upwards cover the halfway point with three neighbours
    // on each side.
    for (int step = 0; step < 3; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 7; ++step, x = std::nextafter(x, 1e300)) xs.push_back(x);
  }
  // Powers of ten and their neighbours, the bounds of the shortcut, values with few digits.
  for (int e = -6; e <= 16; ++e) {
    const double p = std::pow(10.0, e);
    for (double x : {std::nextafter(p, 0.0), p, std::nextafter(p, 1e300), 9.999999999999999e-1 * p}) xs.push_back(x);
  }
  for (double x : {1e-5, 1e15, 0.1, 0.3, 2.5, 1.0 / 3, 123.456, 0.000123, 999999999999999.9}) xs.push_back(x);
  for (double x : xs)
    for (int digits : {1, 2, 5, 14, 15, 16, 17})
      for (double v : {x, -x}) {
        // The assertion ends the test at the first mismatch, since millions of combinations are
        // compared, and hexfloat shows exactly which double failed.
        ASSERT_EQ(formatteddigits(v, digits), referencedigits(v, digits)) << std::hexfloat << v << " with " << digits;
      }
}

// The general format spells these values out; only formatresult replaces them with the text for
// windows.
TEST(FormatGeneral, NonFiniteValues)
{
  EXPECT_EQ(formatgeneral(std::numeric_limits<double>::quiet_NaN(), 6, '.'), "NAN");
  EXPECT_EQ(formatgeneral(std::numeric_limits<double>::infinity(), 6, '.'), "INF");
  EXPECT_EQ(formatgeneral(-std::numeric_limits<double>::infinity(), 6, '.'), "-INF");
}

// What a window shows: a finite, known value exactly as the general format writes it; NaN, the
// infinities and the missing value as the not-computable text, from both entry points.
TEST(FormatResult, UndefinedValuesReadNotComputable)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double x : {nan, -nan, inf, -inf, MISSING_VALUE}) {
    EXPECT_FALSE(iscomputable(x)) << x;
    EXPECT_EQ(formatresult(x, 5, ','), "not computable") << x;
    char out[formatgeneralsize];
    // The text is built from the returned length, so the check does not depend on a terminating
    // zero.
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(formatresultto(out, x, 5, ',', 2))), "not computable") << x;
  }
  // Only the missing value itself is special: its negative, the largest magnitudes and the
  // smallest subnormal are ordinary numbers.
  for (double x : {0.0, 1.5, -2.25e-7, 1e308, -1e308, 4.9e-324, 2147483646.0, -MISSING_VALUE}) {
    EXPECT_TRUE(iscomputable(x)) << x;
    EXPECT_EQ(formatresult(x, 5, ',', 2), formatgeneral(x, 5, ',', 2)) << x;
    char out[formatgeneralsize];
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(formatresultto(out, x, 5, ',', 2))), formatgeneral(x, 5, ',', 2)) << x;
  }
}

// A value beside its limits or neighbours: the fewest digits in which those that differ read apart.
TEST(DistinctDigits, TellsDifferentValuesApart)
{
  struct Case {
    std::vector<double> values;
    int least, digits;
  };
  // In the last row, 4 digits would show 0.64706 and 0.6471 both as 0.6471, so 5 are needed. The
  // result never falls below `least`, even where fewer digits would do.
  const Case cases[] = {
      {{5122999, 5122998, 5123001}, 4, 7},                 // 5.123E6 (5.123E6, 5.123E6) before
      {{1.5, 1.1, 1.8}, 4, 4},                             // apart already
      {{2, 2, 2}, 5, 5},                                   // equal values need nothing
      {{0.1 + 0.2, 0.3, 0.35}, 4, 4},                      // a rounding apart is one value
      {{1, 1 + 4 * DBL_EPSILON, 1.5}, 3, 3},
      {{1, 1 + 1e-14, 2}, 1, 15},                          // beyond a few roundings: 15 digits
      {{1, NAN, 1.0001}, 1, 5},                            // no number is left out
      {{0.64706, 0.64704, 0.6471}, 4, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(distinctdigits(c.values.data(), static_cast<int>(c.values.size()), c.least), c.digits) << c.values[0];
}

// A column of a results table: each row (a value and its limits) in the digits that tell its numbers
// apart and its value from every other row's.
TEST(DistinctDigits, ColumnsTellEveryRowFromItsLimitsAndItsNeighbours)
{
  struct Case {
    const char* what;
    std::vector<double> rows;   // width numbers a row
    int width, least;
    std::vector<int> digits;
  };
  // Each row gets its own count. 5122999.1 and 5122999.3 need 8 digits to differ, while 1.5 and -2
  // in the same column stay at 5. Neighbours are found by size: 1.00001 and 1.00002 get 6 digits
  // although 3 stands between them.
  const Case cases[] = {
      {"parameters far from zero", {5122999.1, 1.5, 5122999.3, -2}, 1, 5, {8, 5, 8, 5}},
      {"with their limits", {5122999.1, 5122998, 5123001, 5122999.3, 5122999.2, 5122999.4, 0.25, 0.2, 0.3}, 3, 5, {8, 8, 5}},
      {"apart already", {1.5, 2.5, 3.5}, 1, 4, {4, 4, 4}},
      {"equal values need nothing", {2, 2, 7}, 1, 5, {5, 5, 5}},
      {"a rounding apart is one value", {0.1 + 0.2, 0.3, 5}, 1, 4, {4, 4, 4}},
      {"neighbours in order, not in place", {1.00001, 3, 1.00002, 1.00003}, 1, 4, {6, 4, 6, 6}},
      {"beyond a few roundings", {1, 1 + 1e-14}, 1, 1, {15, 15}},
      {"values a few roundings more apart", {1, 1 + 16 * DBL_EPSILON}, 1, 3, {16, 16}},
      {"not computable left out", {NAN, 1.2345, INFINITY, 1.2346}, 1, 3, {3, 4, 3, 4}},
      {"the limits' own digits stay", {0.64706, 0.64704, 0.6471, 12, 11, 13}, 3, 4, {5, 4}},
      {"an empty column", {}, 3, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The empty column gives n = 0 and must yield an empty vector.
    const int n = static_cast<int>(c.rows.size()) / c.width;
    const std::vector<int> d = columndigits(c.rows.data(), n, c.width, c.least);
    EXPECT_EQ(d, c.digits);
    // No two rows' values that differ read alike.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        // The first number of a row is its value; limits are not compared between rows.
        const double a = c.rows[static_cast<std::size_t>(i * c.width)], b = c.rows[static_cast<std::size_t>(j * c.width)];
        // The tolerance is relative, so 0.1 + 0.2 and 0.3 count as one value, whereas 1 and 1 + 16
        // * DBL_EPSILON must read apart.
        if (std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) > 8 * DBL_EPSILON * std::max(std::fabs(a), std::fabs(b))) {
          EXPECT_NE(formatgeneral(a, d[static_cast<std::size_t>(i)]), formatgeneral(b, d[static_cast<std::size_t>(j)])) << i << " " << j;
        }
      }
  }
}

// Values in the data's units shown to the second digit of their spread, at least `least` digits.
TEST(NumberFormat, SpreadDigits)
{
  struct Case { const char* what; double x, spread; int least, digits; const char* shown; };
  // The count runs from the leading digit of x to the second digit of the spread. For 10000002.3
  // and 0.4 that is 8 digits before the point and 2 after it, so 10. Without a usable spread or
  // value the least count stands, and 17 is the ceiling: 1e20 with 1e-5 would otherwise need 27.
  const Case cases[] = {
      {"a mean far from zero", 10000002.3, 0.4, 5, 10, "10000002.3"},
      {"a sum of whole numbers", 60000012, 2.4, 5, 9, "60000012"},
      {"serial days", 45011.123, 0.55, 5, 7, "45011.12"},
      {"Unix seconds", 1.7e9 + 0.51234, 0.3, 5, 12, "1700000000.51"},
      {"near zero keeps its least", 1.2345678, 0.3, 5, 5, "1.2346"},
      {"no spread", 10000002.3, 0, 5, 5, "1E7"},
      {"no value", 0, 0.3, 5, 5, "0"},
      {"not a number", NAN, 0.3, 4, 4, nullptr},
      {"at most 17", 1e20, 1e-5, 5, 17, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(spreaddigits(c.x, c.spread, c.least), c.digits);
    if (c.shown) {
      EXPECT_EQ(formatgeneral(c.x, c.digits, '.'), c.shown);
    }
  }
  // With the values compared: a mean and its limits apart, each to the spread.
  const double shown[] = {10000002, 10000001.2, 10000002.8};
  EXPECT_EQ(unitdigits(shown, 3, 0.4, 5), 10);
  const double rows[] = {10000002, 5, 10000003.5, 6};
  // The counts are made row by row: the two large values need 8 + 2 digits, while 5 and 6 would
  // need only 3 and get the least, 5.
  EXPECT_EQ(unitcolumndigits(rows, 4, 1, 0.3, 5), (std::vector<int>{10, 5, 10, 5}));
}

TEST(ParseNumber, AcceptsOnlyTheGivenSeparator)
{
  // `value` is read only where ok is true. Overflow is refused (1e400), but underflow is accepted
  // as 0 (1e-400).
  struct Case {
    const char* text;
    char sep;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", '.', true, 1.5},      {"1,5", ',', true, 1.5},      {"1,5", '.', false, 0},
      {"1.5", ',', false, 0},       {" -2.25E-7 ", '.', true, -2.25e-7}, {"+3", '.', true, 3},
      {".5", '.', true, 0.5},       {"5.", '.', true, 5},         {"1e3", '.', true, 1000},
      {"1E+3", '.', true, 1000},    {"1,000.5", '.', false, 0},   {"", '.', false, 0},
      {"-", '.', false, 0},         {".", '.', false, 0},         {"1e", '.', false, 0},
      {"1.2.3", '.', false, 0},     {"12abc", '.', false, 0},     {"abc", '.', false, 0},
      {"1 2", '.', false, 0},       {"1e400", '.', false, 0},     {"1e-400", '.', true, 0},
      {"nan", '.', false, 0},       {"inf", '.', false, 0},       {"0x10", '.', false, 0},
  };
  for (const auto& c : cases) {
    // No text in the table reads as -99, so finding it afterwards proves that a refused text left
    // v untouched.
    double v = -99;
    EXPECT_EQ(parsenumber(c.text, c.sep, v), c.ok) << '"' << c.text << "\" with " << c.sep;
    if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    else EXPECT_EQ(v, -99) << "a failed parse leaves the value alone: " << c.text;
  }
}

TEST(ParseNumber, RoundTripsTheGeneralFormat)
{
  for (double x : {1.0 / 3, -123.456e-9, 6.02214076e23, 0.1, 2147483647.0}) {
    for (char sep : {'.', ','}) {
      double back = 0;
      // Seventeen significant digits identify a double uniquely, which is why the comparison below
      // can be exact.
      ASSERT_TRUE(parsenumber(formatgeneral(x, 17, sep), sep, back));
      EXPECT_EQ(back, x);
    }
  }
}

// Every accepted text reads as the double from_chars gives for it, short or long.
TEST(ParseNumber, ReadsTheCorrectlyRoundedDouble)
{
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it tests the rounding of ties.
  std::vector<std::string> texts = {"0",     "-0",     "000.000", "1e22",   "1e23",    "-1e-22", "1e-23",  "1e-400",
                                    "9007199254740993",  "123456789012345", "1234567890123456", " 2.5\t",
                                    "+7",    "5.",     "0.1",     "0.3",    "1e0",     "12e+3"};
  texts.push_back("0." + std::string(60, '0') + "12345678901234567890");
  for (int k = 0; k < 20000; ++k) {
    const double x = mantissa(rng) * std::pow(10.0, static_cast<int>(rng() % 60) - 30);
    texts.push_back(formatgeneral(k % 2 ? -x : x, 1 + static_cast<int>(rng() % 17), '.'));
  }
  for (const std::string& t : texts) {
    std::string plain;
    // from_chars takes neither blanks nor a leading plus, which parsenumber accepts, so they are
    // removed for the reference.
    for (char ch : t)
      if (ch != ' ' && ch != '\t' && ch != '+') plain += ch;
    double expected = 0, v = 0;
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    if (r.ec == std::errc::result_out_of_range) expected = 0;   // underflow reads as 0
    ASSERT_TRUE(parsenumber(t, '.', v)) << t;
    // Comparing the bytes tells -0 from 0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << t << " read as " << v << " instead of " << expected;
  }
  double v = 0;
  EXPECT_FALSE(parsenumber("1e400", '.', v));
  // A stray character must be noticed even after 70 digits; the same digits without it are
  // accepted below.
  std::string longtext(70, '1');
  longtext.push_back('x');
  EXPECT_FALSE(parsenumber(longtext, '.', v));
  EXPECT_TRUE(parsenumber(std::string(70, '1'), '.', v));
  EXPECT_EQ(v, 1.1111111111111111e69);
}

TEST(ParseInteger, StrictDigits)
{
  int v = 0;
  EXPECT_TRUE(parseinteger(" 42 ", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(parseinteger("-7", v));
  EXPECT_EQ(v, -7);
  // A whole number written with decimals is refused, and so is one beyond the range of int, rather
  // than being cut or wrapped.
  EXPECT_FALSE(parseinteger("4.0", v));
  EXPECT_FALSE(parseinteger("99999999999", v));
  EXPECT_FALSE(parseinteger("", v));
  EXPECT_FALSE(parseinteger("12a", v));
}

} // namespace
