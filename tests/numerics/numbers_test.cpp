#include <gtest/gtest.h>

#include "numerics/numbers.h"

namespace {

struct FormatCase {
  double x;
  int digits;
  const char* dot;
};

TEST(FormatGeneral, TableOfValues)
{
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
  EXPECT_EQ(formatgeneral(-2.25e-7, 15, ','), "-2,25E-7");
  EXPECT_EQ(formatgeneral(0.00001, 15, ','), "0,00001");
  // Reports that ask for a two-digit exponent.
  EXPECT_EQ(formatgeneral(1e-6, 5, '.', 2), "1E-06");
  EXPECT_EQ(formatgeneral(-1.23456e-7, 5, '.', 2), "-1.2346E-07");
  EXPECT_EQ(formatgeneral(1.5e20, 5, '.', 2), "1.5E20");
  EXPECT_EQ(formatgeneral(2.5e-123, 5, '.', 2), "2.5E-123");
  EXPECT_EQ(formatgeneral(0.5, 5, '.', 2), "0.5");
}

TEST(FormatGeneral, NonFiniteValues)
{
  EXPECT_EQ(formatgeneral(std::numeric_limits<double>::quiet_NaN(), 6, '.'), "NAN");
  EXPECT_EQ(formatgeneral(std::numeric_limits<double>::infinity(), 6, '.'), "INF");
  EXPECT_EQ(formatgeneral(-std::numeric_limits<double>::infinity(), 6, '.'), "-INF");
}

TEST(ParseNumber, AcceptsOnlyTheGivenSeparator)
{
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
      ASSERT_TRUE(parsenumber(formatgeneral(x, 17, sep), sep, back));
      EXPECT_EQ(back, x);
    }
  }
}

TEST(ParseInteger, StrictDigits)
{
  int v = 0;
  EXPECT_TRUE(parseinteger(" 42 ", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(parseinteger("-7", v));
  EXPECT_EQ(v, -7);
  EXPECT_FALSE(parseinteger("4.0", v));
  EXPECT_FALSE(parseinteger("99999999999", v));
  EXPECT_FALSE(parseinteger("", v));
  EXPECT_FALSE(parseinteger("12a", v));
}

} // namespace
