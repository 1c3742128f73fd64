#include <gtest/gtest.h>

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
  EXPECT_FALSE(cellnumber("?", v, norm));
  EXPECT_EQ(norm, "?");
  EXPECT_FALSE(cellnumber("  ", v, norm));
  EXPECT_EQ(norm, "");
  EXPECT_FALSE(cellnumber("1 000", v, norm));
  EXPECT_FALSE(cellnumber("x", v, norm));
  EXPECT_EQ(norm, "X");
}

} // namespace
