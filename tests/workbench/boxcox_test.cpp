// Box-Cox: the maximum-likelihood exponent and the log-likelihood against scipy and R MASS, the
// shift of zero or negative values, the refusals, and the transformation written back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScriptedDialogs.h"
#include "workbench/dialogs.h"
#include "sheetcommandsutil.h"
#include "workbench/boxcox.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

#include "workbench/boxcox.inc"

namespace {

TarrayD onebased(const std::vector<double>& x)
{
  TarrayD v(x.size() + 1, 0.0);
  for (std::size_t i = 0; i < x.size(); ++i) v[i + 1] = x[i];
  return v;
}

TEST(Boxcox, LambdaAndLikelihoodAgainstScipyAndR)
{
  for (const BoxcoxCase& c : kBoxcox) {
    const TarrayD v = onebased(c.x);
    const int n = static_cast<int>(c.x.size());
    double lambda = 0, minimum = 0;
    ASSERT_TRUE(boxcox::optimizelambda(v, n, lambda, minimum)) << c.name;
    if (c.lambdaScipy < 4) {
      EXPECT_NEAR(lambda, c.lambdaScipy, 2e-5) << c.name;
      EXPECT_NEAR(lambda, c.lambdaR, 2e-5) << c.name;
    } else {
      // The exponent is searched in (-4, 4) only: the optimum beyond is met at the border, as
      // by R's optimize on the same interval.
      EXPECT_GT(lambda, 3.999) << c.name;
      EXPECT_LT(lambda, 4) << c.name;
      EXPECT_NEAR(lambda, c.lambdaR, 1e-3) << c.name;
    }
    EXPECT_DOUBLE_EQ(minimum, boxcox::func(v, n, lambda)) << c.name;
    // The likelihoods differ by a constant: compare differences between two exponents.
    const double d1 = -boxcox::func(v, n, 0.5) + boxcox::func(v, n, 1.0);
    const double d2 = -boxcox::func(v, n, -1.0) + boxcox::func(v, n, 2.0);
    EXPECT_NEAR(d1, c.dllf1Scipy, 1e-9) << c.name;
    EXPECT_NEAR(d1, c.dllf1R, 1e-9) << c.name;
    EXPECT_NEAR(d2, c.dllf2Scipy, 1e-9) << c.name;
    EXPECT_NEAR(d2, c.dllf2R, 1e-9) << c.name;
  }
}

TEST(Boxcox, FunctionAtTheBordersAndTheTransform)
{
  const TarrayD v = onebased({1, 2, 4, 8});
  EXPECT_EQ(boxcox::func(v, 4, 4), 1e100);
  EXPECT_EQ(boxcox::func(v, 4, -4), 1e100);
  EXPECT_LT(boxcox::func(v, 4, 3.99), 1e100);
  EXPECT_DOUBLE_EQ(boxcox::transform(std::exp(2.0), 0), 2);
  EXPECT_DOUBLE_EQ(boxcox::transform(7, 1), 6);
  EXPECT_DOUBLE_EQ(boxcox::transform(4, 0.5), 2);
  EXPECT_DOUBLE_EQ(boxcox::transform(2, -1), 0.5);
}

TEST(Boxcox, BracketAndMinimise)
{
  // From -4 and 0 the first bracket of the likelihood is (-4, 0, 6.472136): beyond 4 it is 1e100.
  const TarrayD v = onebased({1.2, 2.5, 3.1, 4.8, 7.9});
  const boxcox::Function f = [&](double l) { return boxcox::func(v, 5, l); };
  double a = -4, b = 0, c = 0, fa = 0, fb = 0, fc = 0;
  boxcox::mnbrak(a, b, c, fa, fb, fc, f);
  EXPECT_EQ(a, -4);
  EXPECT_EQ(b, 0);
  EXPECT_NEAR(c, 6.472136, 1e-12);
  EXPECT_LT(fb, fa);
  EXPECT_LT(fb, fc);
  // A plain parabola, bracketed from far away.
  const boxcox::Function g = [](double x) { return (x - 1.3) * (x - 1.3) + 2; };
  a = -10, b = -9;
  boxcox::mnbrak(a, b, c, fa, fb, fc, g);
  double xmin = 0;
  EXPECT_NEAR(boxcox::brent(a, b, c, g, 1e-8, xmin), 2, 1e-12);
  EXPECT_NEAR(xmin, 1.3, 1e-6);
}

// The search asked to go on finds what it finds unasked, to the bit, and asks at least every
// few thousand values; a stop ends it without an exponent, however late it comes.
TEST(Boxcox, AskedToGoOnTheSameAndAStopEndsIt)
{
  const int n = 40000;
  TarrayD v = newvector(n);
  for (int i = 1; i <= n; ++i) v[i] = 1 + std::fmod(i * 0.618034, 1.0) * 50 + 0.001 * i;
  double lambda = 0, minimum = 0;
  ASSERT_TRUE(boxcox::optimizelambda(v, n, lambda, minimum));
  int asked = 0;
  double last = 0, asklambda = 0, askminimum = 0;
  ASSERT_TRUE(boxcox::optimizelambda(v, n, asklambda, askminimum, [&](double f) {
    EXPECT_GE(f, last);
    EXPECT_LT(f, 1);
    last = f;
    ++asked;
    return true;
  }));
  EXPECT_EQ(asklambda, lambda);
  EXPECT_EQ(askminimum, minimum);
  // Every pass of 40,000 values asks three times.
  EXPECT_GE(asked, 3 * 10);
  EXPECT_EQ(minimum, boxcox::func(v, n, lambda));
  for (const int stopat : {1, 2, asked / 2, asked}) {
    int calls = 0;
    EXPECT_FALSE(boxcox::optimizelambda(v, n, asklambda, askminimum, [&](double) { return ++calls < stopat; })) << stopat;
    EXPECT_EQ(calls, stopat);
  }
}

TEST(Boxcox, FlatLikelihoodHasNoOptimumAndBracketingEnds)
{
  // Without spread, or with a 0 that the shift of -1e20 leaves (1 - -1e20 rounds to 1e20), func
  // is 1e100 at every exponent: the bracketing gives up instead of widening without end.
  for (const TarrayD& v : {onebased({3, 3, 3}), onebased({0, 1e20})}) {
    double lambda = 0, minimum = 0;
    EXPECT_FALSE(boxcox::optimizelambda(v, static_cast<int>(v.size()) - 1, lambda, minimum));
  }
  const boxcox::Function flat = [](double) { return 7.0; };
  const boxcox::Function falling = [](double x) { return -x; };
  for (const boxcox::Function& f : {flat, falling}) {
    double a = -4, b = 0, c = 0, fa = 0, fb = 0, fc = 0;
    EXPECT_FALSE(boxcox::mnbrak(a, b, c, fa, fb, fc, f));
  }
}

TEST(Boxcox, TooManyIterationsGoToTheLog)
{
  scripted().clear();
  // A tolerance that can never be met keeps Brent's steps going to the end.
  const boxcox::Function f = [](double x) { return (x - 2.2) * (x - 2.2); };
  double xmin = 0;
  boxcox::brent(1, 2, 3, f, -1, xmin);
  EXPECT_NEAR(xmin, 2.2, 1e-6);
  EXPECT_TRUE(recentLogLines().contains(QStringLiteral("pause in routine BRENT - too many iterations")));
  EXPECT_TRUE(scripted().messages.empty());
}

class BoxcoxSheet : public CommandTest {
protected:
  bool pool(int top, int left, int bottom, int right, boxcox::Pool& p)
  {
    TcolumnsP cols = nullptr;
    EXPECT_TRUE(getcolumns(sheet, SheetSelection::range(top, left, bottom, right), cols));
    const bool ok = cols && boxcox::pool(*cols, p);
    freecolumns(cols);
    return ok;
  }
};

TEST_F(BoxcoxSheet, ShiftOnlyForZeroOrNegativeValues)
{
  putrows(3, 4, {{"1"}, {"2"}, {"4"}, {"8"}});
  boxcox::Pool p;
  ASSERT_TRUE(pool(3, 4, 6, 4, p));
  EXPECT_EQ(p.shift, 0);
  EXPECT_TRUE(scripted().messages.empty());

  putrows(3, 5, {{"-1"}, {"0"}, {"3"}});
  ASSERT_TRUE(pool(3, 5, 5, 5, p));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Adding 2 to avoid zero or negative input values"});
  EXPECT_EQ(scripted().messages[0].kind, Dialogs::Kind::Warning);
  EXPECT_EQ(p.N, 3);
  EXPECT_EQ(p.vec, (TarrayD{0, 1, 2, 5}));
}

TEST_F(BoxcoxSheet, RefusesWhatHasNoLikelihood)
{
  const struct {
    Block cells;
    const char* message;
  } cases[] = {
    {{{"5"}, {"?"}}, "At least two values required"},
    {{{"3"}, {"3"}, {"3"}}, "All values are equal"},
    {{{"0"}, {"0"}}, "All values are equal"},
    // Distinct, but one value once shifted to 1.
    {{{"0"}, {"1e-17"}}, "All values are equal after adding 1"},
    // 1 - -1e20 rounds to 1e20, which takes the least to 0; -1e308 takes the greatest to inf.
    {{{"-1e20"}, {"1"}}, "The values can not be made positive by adding 1E20"},
    {{{"-1e308"}, {"1e308"}}, "The values can not be made positive by adding 1E308"},
  };
  for (const auto& c : cases) {
    scripted().clear();
    sheet.setcell(4, 4, "");
    sheet.setcell(5, 4, "");
    putrows(3, 4, c.cells);
    boxcox::Pool p;
    EXPECT_FALSE(pool(3, 4, 5, 4, p)) << c.message;
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
  }
}

TEST_F(BoxcoxSheet, WritesEachValueBackWhereItCameFrom)
{
  // Columns whose first values lie in different rows, a missing cell and a shift of 2.
  putrows(3, 4, {{"", "1"}, {"-1", "?"}, {"0", "3"}, {"3", ""}});
  settle();
  const SheetGrid before = sheet.grid();
  TcolumnsP cols = nullptr;
  ASSERT_TRUE(getcolumns(sheet, SheetSelection::range(3, 4, 6, 5), cols));
  boxcox::Pool p;
  ASSERT_TRUE(boxcox::pool(*cols, p));
  EXPECT_EQ(p.shift, 2);
  boxcox::writeback(book, *cols, p.shift, 0.5);
  freecolumns(cols);
  // (v + 2)^0.5 - 1) / 0.5
  EXPECT_EQ(block(sheet, 3, 4, 6, 5), (Block{{"", "1.46410161513775"}, {"0", "?"}, {"0.82842712474619", "2.47213595499958"},
                                             {"2.47213595499958", ""}}));
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

// Rows picked apart with Ctrl: their values go back into their own rows, the rows between stay.
TEST_F(BoxcoxSheet, RowsPickedApartGoBackToTheirOwnRows)
{
  putrows(3, 4, {{"1"}, {"100"}, {"3"}, {"100"}});
  settle();
  TcolumnsP cols = nullptr;
  ASSERT_TRUE(getcolumns(sheet, SheetSelection::rowsof({3, 5}, sheet.colcount()), cols));
  boxcox::writeback(book, *cols, 0, 0.5);
  freecolumns(cols);
  EXPECT_EQ(column(sheet, 4, 3, 6), (std::vector<std::string>{"0", "100", "1.46410161513775", "100"}));
}

// A transformed value beyond the range of numbers is never written as text: one message, the
// sheet as it was.
TEST_F(BoxcoxSheet, RefusesToWriteValuesBeyondTheRangeOfNumbers)
{
  putrows(3, 4, {{"1E300"}, {"2"}, {"5"}});
  settle();
  const SheetGrid before = sheet.grid();
  TcolumnsP cols = nullptr;
  ASSERT_TRUE(getcolumns(sheet, SheetSelection::range(3, 4, 5, 4), cols));
  boxcox::Pool p;
  ASSERT_TRUE(boxcox::pool(*cols, p));
  scripted().clear();
  EXPECT_FALSE(boxcox::writeback(book, *cols, p.shift, 2));   // (1E300)^2 overflows
  freecolumns(cols);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"A result lies beyond the range of numbers: the sheet is left as it was"});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
  EXPECT_FALSE(sheet.dirtyflag);
}

} // namespace
