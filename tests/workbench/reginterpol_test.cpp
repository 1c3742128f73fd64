// Regular interpolation: the four methods against values computed by numpy and a script, the
// resampled block in the sheet, and the refusals that leave the sheet as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScriptedDialogs.h"
#include "sheetcommandsutil.h"
#include "workbench/selectionreaders.h"
#include "workbench/reginterpol.h"
#include "workbench/selection.h"

#include "workbench/reginterpol.inc"

namespace {

using reginterpol::Method;

TarrayD onebased(const std::vector<double>& x)
{
  TarrayD v(x.size() + 1, 0.0);
  for (std::size_t i = 0; i < x.size(); ++i) v[i + 1] = x[i];
  return v;
}

TEST(Reginterpol, MethodsAgainstTheFixture)
{
  const TarrayD x = onebased(kX), y = onebased(kY);
  const int M = static_cast<int>(kX.size());
  const double meandt = (kX.back() - kX.front()) / (M - 1);
  const struct {
    const char* name;
    const std::vector<double>& pos;
    const std::vector<double>& linear;
    const std::vector<double>& quadratic;
    const std::vector<double>& antialias;
  } grids[] = {
    {"fine", kPosFine, kLinearFine, kQuadraticFine, kAntialiasFine},
    {"coarse", kPosCoarse, kLinearCoarse, kQuadraticCoarse, kAntialiasCoarse},
  };
  for (const auto& g : grids) {
    const double newdt = (kX.back() - kX.front()) / (static_cast<double>(g.pos.size()) - 1);
    for (std::size_t j = 0; j < g.pos.size(); ++j) {
      const double a = g.pos[j];
      if (j < g.linear.size()) {
        EXPECT_NEAR(reginterpol::interpolate(Method::Linear, x, y, M, a, meandt, newdt), g.linear[j], 1e-12) << g.name << j;
      }
      EXPECT_NEAR(reginterpol::interpolate(Method::Quadratic, x, y, M, a, meandt, newdt), g.quadratic[j], 1e-9) << g.name << j;
      EXPECT_NEAR(reginterpol::interpolate(Method::Antialiasing, x, y, M, a, meandt, newdt), g.antialias[j], 1e-12)
          << g.name << j;
    }
  }
}

TEST(Reginterpol, NearestAndTheEnds)
{
  const TarrayD x = onebased({0, 1, 3}), y = onebased({0, 10, 40});
  const struct {
    Method method;
    double a, expected;
  } cases[] = {
    {Method::Nearest, 0.5, 10},    // a tie goes to the upper neighbour
    {Method::Nearest, 0.4, 0},
    {Method::Nearest, 2.1, 40},
    {Method::Nearest, 5, 40},
    {Method::Linear, 3, 40},
    {Method::Linear, 4, 55},       // beyond the end the last interval goes on
    {Method::Linear, 2, 25},
    {Method::Quadratic, 2, 70.0 / 3},   // the parabola through all three points: 5/3 a^2 + 25/3 a
    {Method::Quadratic, 4, 60},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(reginterpol::interpolate(c.method, x, y, 3, c.a, 1.5, 1), c.expected, 1e-12)
        << static_cast<int>(c.method) << " " << c.a;
}

class ReginterpolSheet : public CommandTest {
protected:
  // Reads the rectangle, prepares and resamples; false when anything refused.
  bool run(const SheetSelection& sel, Method method, int newM, double newdt = -1)
  {
    TmyarrayP arr = nullptr;
    if (!getarray(sheet, sel, arr, false)) return false;
    reginterpol::Series s;
    bool ok = reginterpol::prepare(*arr, s);
    if (ok && newdt > 0) ok = reginterpol::rowsforspacing(s, newdt, arr->firstrow, newM);
    else if (ok) ok = reginterpol::spacingforrows(s, newM, arr->firstrow, newdt);
    if (ok) ok = reginterpol::compute(book, *arr, s, method, newM, newdt);
    freearray(arr);
    return ok;
  }
};

TEST_F(ReginterpolSheet, NewCountOnUnsortedPositionsWithAMissingValue)
{
  // Positions out of order; the missing value becomes its column's mean (15).
  putrows(3, 4, {{"3", "30"}, {"0", "0"}, {"1", "?"}});
  settle();
  const SheetGrid before = sheet.grid();
  ASSERT_TRUE(run(SheetSelection::range(3, 4, 5, 5), Method::Linear, 4));
  EXPECT_EQ(block(sheet, 3, 4, 6, 5), (Block{{"0", "0"}, {"1", "15"}, {"2", "22.5"}, {"3", "30"}}));
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(ReginterpolSheet, LongerResultGrowsTheSheetShorterLeavesEmptyCells)
{
  // The data end at the last row: nine rows from 3 need a larger sheet.
  const int last = sheet.rowcount() - 1;
  putrows(last - 1, 4, {{"12345.5", "1"}, {"12347.5", "5"}});
  ASSERT_TRUE(run(SheetSelection::range(last - 1, 4, last, 5), Method::Linear, 9));
  EXPECT_EQ(sheet.rowcount(), last - 1 + 9 + 1);
  // Positions keep 15 significant digits.
  EXPECT_EQ(block(sheet, last - 1, 4, last + 1, 5), (Block{{"12345.5", "1"}, {"12345.75", "1.5"}, {"12346", "2"}}));
  for (int r = last + 1; r <= last + 7; ++r) {
    EXPECT_EQ(sheet.cell(r, 1), "Black");
    EXPECT_EQ(sheet.cell(r, 2), "Dot");
    EXPECT_EQ(sheet.cell(r, 3), QString::number(r - 2));
  }
  EXPECT_EQ(sheet.cell(last, 1), "Black") << "rows the sheet had keep their attributes";

  putrows(3, 6, {{"0", "1"}, {"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "5"}});
  ASSERT_TRUE(run(SheetSelection::range(3, 6, 7, 7), Method::Linear, 3));
  EXPECT_EQ(block(sheet, 3, 6, 7, 7), (Block{{"0", "1"}, {"2", "3"}, {"4", "5"}, {"", ""}, {"", ""}}));
}

TEST_F(ReginterpolSheet, NewSpacingAndColumnsApart)
{
  // A group column between the positions and the variable: each goes back into its own column.
  sheet.setcell(1, 5, "Group");
  putrows(3, 4, {{"0", "a", "1"}, {"1", "b", "3"}, {"2.5", "a", "4"}});
  ASSERT_TRUE(run(SheetSelection::range(3, 4, 5, 6), Method::Nearest, 0, 0.5));
  EXPECT_EQ(column(sheet, 4, 3, 8), (std::vector<std::string>{"0", "0.5", "1", "1.5", "2", "2.5"}));
  EXPECT_EQ(column(sheet, 5, 3, 6), (std::vector<std::string>{"a", "b", "a", ""}));
  EXPECT_EQ(column(sheet, 6, 3, 8), (std::vector<std::string>{"1", "3", "3", "3", "4", "4"}));
}

TEST_F(ReginterpolSheet, RefusalsLeaveTheSheetAlone)
{
  const struct {
    Block cells;
    int columns;
    Method method;
    int newM;
    double newdt;
    const char* message;
  } cases[] = {
    {{{"1"}, {"2"}}, 1, Method::Linear, 4, -1, "Need at least two selected columns"},
    {{{"1", "2"}}, 2, Method::Linear, 4, -1, "At least two rows required"},
    {{{"1", "2"}, {"3", "4"}, {"1", "5"}}, 2, Method::Linear, 4, -1, "The positions in the first column must all be different"},
    {{{"1", "2"}, {"3", "4"}}, 2, Method::Quadratic, 4, -1, "Quadratic interpolation needs at least three rows"},
    {{{"1", "2"}, {"3", "4"}}, 2, Method::Linear, 1, -1, "Invalid N value"},
    {{{"1", "2"}, {"3", "4"}}, 2, Method::Linear, 0, -1, "Invalid N value"},
    {{{"1", "2"}, {"3", "4"}}, 2, Method::Linear, 20000000, -1, "The sheet cannot grow that large"},
    {{{"1", "2"}, {"3", "4"}}, 2, Method::Linear, 0, 1e-12, "The sheet cannot grow that large"},
    // The step between the values overflows: no cell gets the text "INF".
    {{{"0", "1.7E308"}, {"1", "-1.7E308"}}, 2, Method::Linear, 3, -1,
     "A result lies beyond the range of numbers: the sheet is left as it was"},
  };
  for (const auto& c : cases) {
    book.startup();
    scripted().clear();
    putrows(3, 4, c.cells);
    settle();
    const SheetGrid before = sheet.grid();
    const int bottom = 3 + static_cast<int>(c.cells.size()) - 1;
    EXPECT_FALSE(run(SheetSelection::range(3, 4, bottom, 4 + c.columns - 1), c.method, c.newM, c.newdt)) << c.message;
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_TRUE(samegrid(sheet.grid(), before)) << c.message;
    EXPECT_FALSE(sheet.dirtyflag) << c.message;
  }
  // A spacing of 0 or less.
  for (double dt : {0.0, -1.0}) {
    scripted().clear();
    TmyarrayP arr = nullptr;
    ASSERT_TRUE(getarray(sheet, SheetSelection::range(3, 4, 4, 5), arr, false));
    reginterpol::Series s;
    ASSERT_TRUE(reginterpol::prepare(*arr, s));
    int n = 0;
    EXPECT_FALSE(reginterpol::rowsforspacing(s, dt, arr->firstrow, n));
    EXPECT_EQ(scripted().messageTexts(), QStringList{"The spacing must be above 0"});
    freearray(arr);
  }
}


// The new series fills rows one after another: rows picked apart are refused before any change,
// as the rows between would be overwritten.
TEST_F(ReginterpolSheet, RowsPickedApartAreRefused)
{
  putrows(3, 4, {{"0", "0"}, {"1", "5"}, {"2", "20"}});
  settle();
  const SheetGrid before = sheet.grid();
  EXPECT_FALSE(run(SheetSelection::rowsof({3, 5}, sheet.colcount()), Method::Linear, 4));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Select rows that follow one another: the interpolated series replaces them"});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

} // namespace
