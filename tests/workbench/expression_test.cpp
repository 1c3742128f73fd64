// The expression evaluator: the parser's values, precedences and error numbers, and the command
// over a selection (neighbours, column statistics, "%" columns, missing cells, stopping at an
// error with one undo step).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ScriptedDialogs.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "sheetcommandsutil.h"
#include "workbench/expression.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

namespace {

using expression::MathParser;

struct Result {
  int tokenerror;
  bool matherror;
  double value;
};

// Evaluates text with x = 5 and no sheet.
Result run(const QString& text, double x = 5)
{
  MathParser p;
  p.pvarx = x;
  p.FInput = text;
  p.Parse();
  return {p.TokenError, p.MathError, p.ParseValue};
}

struct ValueCase {
  const char* text;
  double expected;
};

TEST(ExpressionParser, ValuesAndPrecedence)
{
  const ValueCase cases[] = {
    {"-2^2", 4},            // the sign belongs to the number, before the power
    {"2^-1", 0.5},
    {"2^3^2", 512},         // right-associative
    {"7 mod 4 * 2", 6},     // mod binds before *
    {"-7 mod 4", -3},       // the remainder takes the sign of the left operand
    {"6.5 mod 4", 2},       // operands rounded half to even: 6 mod 4
    {"7.5 mod 4", 0},       // 8 mod 4
    {"2 mod 3 mod 4", 2},   // left-associative
    {".5+1", 1.5},
    {"2+3*4", 14},
    {"(2+3)*4", 20},
    {"10-4-3", 3},
    {"12/4/3", 1},
    {"-(2+3)", -5},
    {"2e3", 2000},
    {"1.5E-2", 0.015},
    {"x*2", 10},
    {"X + Mean", 5},        // names without regard to case; mean is 0 here
    {"sqrt(16)+abs(-3)", 7},
    {"sqr(3)", 9},
    {"round(2.5)", 2},
    {"round(3.5)", 4},
    {"round(-2.5)", -2},
    {"trunc(-2.7)", -2},
    {"ln(exp(2))", 2},
    {"cos(0) + sin(0)", 1},
    {"atan(1)*4", std::numbers::pi},
    {"asin(1)", std::numbers::pi / 2},
    {"0^3", 0},
    {"3^0", 1},
    {"(-2)^3", -8},
    {"((((((((((((5))))))))))))", 5},   // 12 pairs fit the 15 entries of the stack
  };
  for (const ValueCase& c : cases) {
    scripted().clear();
    const Result r = run(QString::fromLatin1(c.text));
    EXPECT_EQ(r.tokenerror, 0) << c.text;
    EXPECT_FALSE(r.matherror) << c.text;
    EXPECT_NEAR(r.value, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.text;
    EXPECT_TRUE(scripted().messages.empty()) << c.text;
  }
}

TEST(ExpressionParser, SyntaxErrorsShowTheirMessage)
{
  const struct {
    const char* text;
    int error;
    const char* message;
  } cases[] = {
    {"2 * 7 mod 4", 4, "Expected operator - aborting"},   // mod only where a term begins
    {"1.2.3", 4, "Expected operator - aborting"},
    {"2 3", 4, "Expected operator - aborting"},
    {"", 3, "Expected expression - aborting"},
    {"--2", 3, "Expected expression - aborting"},          // two signs in a row
    {"+2", 3, "Expected expression - aborting"},           // no unary plus
    {"2*", 3, "Expected expression - aborting"},
    {"foo + 1", 3, "Expected expression - aborting"},      // not a variable
    {"x + .", 3, "Expected expression - aborting"},
    {"sqrt 4", 5, "Expected opening parenthesis - aborting"},
    {"(2+3", 6, "Expected operator or closing parenthesis. - aborting"},
    {"sqrt(2", 6, "Expected operator or closing parenthesis. - aborting"},
    {"2E+", 7, " - aborting"},                             // a malformed number
    {"(((((((((((((5)))))))))))))", 1, "Parser stack overflow - aborting"},   // 13 pairs
  };
  for (const auto& c : cases) {
    scripted().clear();
    const Result r = run(QString::fromLatin1(c.text));
    EXPECT_EQ(r.tokenerror, c.error) << c.text;
    EXPECT_EQ(r.value, 0) << c.text;
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.text;
  }
}

TEST(ExpressionParser, MathErrorsAreQuiet)
{
  for (const char* text : {"1/0", "5 mod 0", "5 mod 0.4", "sqrt(-1)", "ln(0)", "ln(-2)", "asin(1.5)", "!",
                           "exp(11357)", "exp(800)", "round(2e9)", "trunc(-2e9)", "(-8)^(1/3)", "0^-1",
                           "10^400", "1e300*1e300"}) {
    scripted().clear();
    const Result r = run(QString::fromLatin1(text));
    EXPECT_TRUE(r.matherror) << text;
    EXPECT_EQ(r.tokenerror, 0) << text;
    EXPECT_EQ(r.value, 0) << text;
    EXPECT_TRUE(scripted().messages.empty()) << text;
  }
}

TEST(ExpressionParser, MissingOperandsGiveMissing)
{
  for (const char* text : {"x*2", "-x", "sqrt(x)", "ln(x)", "x/0", "x mod 0", "2^x", "(x)"}) {
    const Result r = run(QString::fromLatin1(text), MISSING_VALUE);
    EXPECT_FALSE(r.matherror) << text;
    EXPECT_EQ(r.value, MISSING_VALUE) << text;
  }
}

// The command ----------------------------------------------------------------------------------

class ExpressionCommand : public CommandTest {
protected:
  // Evaluates text over the grid rectangle and returns whether it completed.
  bool evaluate(const QString& text, int top, int left, int bottom, int right)
  {
    TcolumnsP cols = nullptr;
    EXPECT_TRUE(getcolumns(sheet, SheetSelection::range(top, left, bottom, right), cols));
    if (!cols) return false;
    const expression::Outcome out = expression::evaluate(book, *cols, text);
    freecolumns(cols);
    return out.completed;
  }
};

TEST_F(ExpressionCommand, VariablesOfTheCellAndItsColumn)
{
  const struct {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
    {"u", {"0", "5", "6"}},
    {"d", {"6", "7", "0"}},
    {"integral", {"5", "11", "18"}},
    {"sum", {"18", "18", "18"}},
    {"i", {"1", "2", "3"}},
    {"j", {"1", "1", "1"}},
    {"n", {"3", "3", "3"}},
    {"x - mean", {"-1", "0", "1"}},
    {"stdev", {"1", "1", "1"}},
    {"max - min", {"2", "2", "2"}},
    {"x / 3", {"1.66666666666667", "2", "2.33333333333333"}},   // 15 significant digits
  };
  for (const auto& c : cases) {
    putrows(3, 4, {{"5"}, {"6"}, {"7"}});
    EXPECT_TRUE(evaluate(QString::fromLatin1(c.text), 3, 4, 5, 4)) << c.text;
    EXPECT_EQ(column(sheet, 4, 3, 5), c.expected) << c.text;
  }
}

TEST_F(ExpressionCommand, MissingCellsAreSkippedAndCommasAreDecimalMarks)
{
  putrows(3, 4, {{"1"}, {"?"}, {"3"}});
  EXPECT_TRUE(evaluate("x * 2", 3, 4, 5, 4));
  EXPECT_EQ(column(sheet, 4, 3, 5), (std::vector<std::string>{"2", "?", "6"}));
  putrows(3, 4, {{"1"}, {""}, {"3"}});
  EXPECT_TRUE(evaluate("1,5 * x", 3, 4, 5, 4));
  EXPECT_EQ(column(sheet, 4, 3, 5), (std::vector<std::string>{"1.5", "", "4.5"}));
}

TEST_F(ExpressionCommand, NeighbouringColumns)
{
  // Left and right are the neighbouring selected columns at the same index; the one at the edge
  // and a shorter neighbour give 0, a missing neighbour gives a missing result.
  putrows(3, 4, {{"1", "10"}, {"2", "?"}, {"3", ""}});
  putrows(3, 6, {{"100"}, {"200"}});
  EXPECT_TRUE(evaluate("abs(l) + r", 3, 4, 5, 6));
  EXPECT_EQ(block(sheet, 3, 4, 5, 6), (Block{{"10", "101", "10"}, {"?", "?", "?"}, {"0", "", ""}}));
  putrows(3, 4, {{"4", "-1"}, {"?", "7"}});
  EXPECT_TRUE(evaluate("sqrt(l)", 3, 4, 4, 5));
  EXPECT_EQ(block(sheet, 3, 4, 4, 5), (Block{{"0", "2"}, {"?", "?"}}));
}

TEST_F(ExpressionCommand, PercentNamesReadOtherColumnsInTheCellsRow)
{
  sheet.setcell(2, 4, "w");
  sheet.setcell(2, 5, "Depth");
  putrows(3, 4, {{"10", "1"}, {"20", "2"}, {"30", "3"}, {"40", "4"}});
  // The selection starts at the third data row: %w is read in the row being computed.
  EXPECT_TRUE(evaluate("x + %W", 5, 5, 6, 5));
  EXPECT_EQ(column(sheet, 5, 3, 6), (std::vector<std::string>{"1", "2", "33", "44"}));
  // No column of that name: 0; names are found without regard to case.
  EXPECT_TRUE(evaluate("%A + %depth", 3, 4, 4, 4));
  EXPECT_EQ(column(sheet, 4, 3, 4), (std::vector<std::string>{"1", "2"}));
}

// Rows picked apart with Ctrl: the picked rows are computed, each reading its own row, and the
// rows between keep their cells.
TEST_F(ExpressionCommand, RowsPickedApartAreComputedInTheirOwnRows)
{
  sheet.setcell(2, 5, "w");
  putrows(3, 4, {{"10", "1"}, {"20", "2"}, {"30", "3"}, {"40", "4"}});
  TcolumnsP cols = nullptr;
  ASSERT_TRUE(getcolumns(sheet, SheetSelection::rowsof({3, 5}, sheet.colcount()), cols));
  EXPECT_TRUE(expression::evaluate(book, *cols, "x + %W").completed);
  freecolumns(cols);
  EXPECT_EQ(block(sheet, 3, 4, 6, 5), (Block{{"11", "2"}, {"20", "2"}, {"33", "6"}, {"40", "4"}}));
}

TEST_F(ExpressionCommand, PercentCellsMissingOrNoNumber)
{
  sheet.setcell(2, 4, "v");
  putrows(3, 4, {{"?", "1"}, {"1,5", "2"}, {"abc", "3"}, {"7", "4"}});
  EXPECT_FALSE(evaluate("%v * 2", 3, 5, 6, 5));
  // Missing stays missing, the other decimal mark is read, text stops the run with "Error".
  EXPECT_EQ(column(sheet, 5, 3, 6), (std::vector<std::string>{"?", "3", "Error", "4"}));
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(ExpressionCommand, AnErrorStopsWithWhatWasWrittenAsOneUndoStep)
{
  putrows(3, 4, {{"4", "1"}, {"9", "2"}, {"-1", "3"}, {"16", "4"}});
  settle();
  const SheetGrid before = sheet.grid();
  EXPECT_FALSE(evaluate("sqrt(x)", 3, 4, 6, 5));
  EXPECT_EQ(block(sheet, 3, 4, 6, 5), (Block{{"2", "1"}, {"3", "2"}, {"Error", "3"}, {"16", "4"}}));
  EXPECT_TRUE(scripted().messages.empty()) << "a math error shows no dialog";
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(ExpressionCommand, ASyntaxErrorShowsOnceAtTheFirstCell)
{
  putrows(3, 4, {{""}, {"2"}, {"3"}});
  settle();
  EXPECT_FALSE(evaluate("2 *", 3, 4, 5, 4));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Expected expression - aborting"});
  EXPECT_EQ(column(sheet, 4, 3, 5), (std::vector<std::string>{"", "Error", "3"}));
  book.undostore.undo();
  EXPECT_EQ(column(sheet, 4, 3, 5), (std::vector<std::string>{"", "2", "3"}));
}

TEST_F(ExpressionCommand, RandomAndNormalDraws)
{
  putrows(3, 4, {{"1"}, {"1"}, {"1"}, {"1"}});
  EXPECT_TRUE(evaluate("random", 3, 4, 6, 4));
  std::vector<double> u;
  for (const std::string& s : column(sheet, 4, 3, 6)) {
    double v = 0;
    ASSERT_TRUE(parsenumber(s, v)) << s;
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1);
    u.push_back(v);
  }
  EXPECT_NE(u[0], u[1]) << "a new number at every use";

  // NORMAL draws from the library's normal deviates.
  setrandomseed(-2);
  resetnormaldeviate(0);
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(formatgeneral(randomnormal(), 15));
  setrandomseed(-2);
  resetnormaldeviate(0);
  EXPECT_TRUE(evaluate("normal", 3, 4, 6, 4));
  EXPECT_EQ(column(sheet, 4, 3, 6), expected);
}

} // namespace
