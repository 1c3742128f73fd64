/*
 * Checks how cell texts are normalised and read as numbers. Texts pass through changecommas, as a
 * QString or into a std::string, and through cellnumber, whose value is compared bit for bit with
 * std::from_chars. The decimal separator is process-wide state, so each test sets it before its
 * first call.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "workbench/sheetreset.h"
#include "numerics/numbers.h"

namespace {

TEST(Changecommas, NormalisesForEitherSeparator)
{
  struct Case {
    const char* in;
    char sep;
    const char* out;
  };
  // Commas and periods alike become the separator, with no notion of thousands: "1.000,5" gives
  // "1.000.5". A letter turns into a digit only when it is the whole trimmed cell, so "t" gives
  // "2" but "AT" stays.
  const Case cases[] = {
      {" 2,5 ", '.', "2.5"}, {"2.5", ',', "2,5"}, {"\t1.000,5\r\n", '.', "1.000.5"}, {"abc", '.', "ABC"},
      {"a", '.', "1"},       {" t", '.', "2"},    {"c", ',', "3"},                  {"G", '.', "4"},
      {"u", '.', "2"},       {"AT", '.', "AT"},   {"e", '.', "E"},                  {"", '.', ""},
      {"?", '.', "?"},       {"1e-3", '.', "1E-3"},
  };
  for (const auto& c : cases) {
    numberSettings().decimalSeparator = c.sep;
    QString s = QString::fromLatin1(c.in);
    changecommas(s);
    EXPECT_EQ(s, QString::fromLatin1(c.out)) << c.in;
    std::string out;
    changecommas(c.in, out);
    EXPECT_EQ(out, c.out) << c.in;
  }
  numberSettings().decimalSeparator = '.';
  // Non-ASCII letters stay as they are.
  QString s = QStringLiteral(" \u00e9t\u00e9 ");
  changecommas(s);
  EXPECT_EQ(s, QStringLiteral("\u00e9T\u00e9"));
}

TEST(Changecommas, CellNumbers)
{
  numberSettings().decimalSeparator = '.';
  std::string norm;
  double v = 0;
  EXPECT_TRUE(cellnumber(" 2,5 ", v, norm));
  EXPECT_EQ(v, 2.5);
  // The normalised text is filled in even when the cell is no number.
  EXPECT_FALSE(cellnumber("?", v, norm));
  EXPECT_EQ(norm, "?");
  EXPECT_FALSE(cellnumber("  ", v, norm));
  EXPECT_EQ(norm, "");
  EXPECT_FALSE(cellnumber("1 000", v, norm));
  EXPECT_FALSE(cellnumber("x", v, norm));
  EXPECT_EQ(norm, "X");
}

// Every number text reads as the double from_chars gives for it, whichever way it is read.
TEST(Changecommas, CellNumbersAreCorrectlyRounded)
{
  numberSettings().decimalSeparator = '.';
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // Includes halfway and limit cases: 9007199254740993 is 2^53 + 1, which no double holds, and
  // 1e22 is the last power of ten that is exact.
  std::vector<std::string> texts = {"0",      "-0",        "0.000",  "007",       "9007199254740993", "123456789012345",
                                    "1e22",   "1e23",      "1e-22",  "1e-23",     "4.9e-324",         "1.7976931348623157e308",
                                    "0.1",    "0.3",       "+2.5",   "-0.000123", "1234567890123456", "12345678901234567890",
                                    "1,5E-7", "99999E+17", "5e-0",   "0e99999",   "1.0000000000000001"};
  for (int k = 0; k < 20000; ++k) {
    // The cast comes before the subtraction, which would wrap in unsigned arithmetic; exponents
    // run from -30 to 29.
    const double x = mantissa(rng) * std::pow(10.0, static_cast<int>(rng() % 60) - 30);
    const int digits = 1 + static_cast<int>(rng() % 17);
    texts.push_back(formatgeneral(k % 2 ? -x : x, digits, k % 3 ? '.' : ','));
    char buf[40];
    // The precision counts digits after the point, hence one less than the significant digits.
    const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1).ptr;
    texts.emplace_back(buf, static_cast<std::size_t>(end - buf));
  }
  std::string norm;
  for (const std::string& t : texts) {
    std::string plain = t;
    // from_chars takes neither a comma nor a leading plus.
    for (char& ch : plain)
      if (ch == ',') ch = '.';
    if (plain[0] == '+') plain.erase(0, 1);
    double expected = 0, v = 0;
    const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    ASSERT_EQ(r.ec, std::errc()) << t;
    ASSERT_TRUE(cellnumber(t, v, norm)) << t;
    // Comparing bytes tells -0 from 0, which == would not.
    EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << t << " read as " << v << " instead of " << expected;
  }
}

} // namespace
