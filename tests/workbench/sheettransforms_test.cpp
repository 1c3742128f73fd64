#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "sheetcommandsutil.h"
#include "workbench/selection.h"
#include "workbench/resulttext.h"
#include "workbench/sheetresults.h"
#include "workbench/sheettransforms.h"

namespace {

constexpr double M = 2147483647.0;
#include "workbench/sheettransforms.inc"

using Command = std::function<void(Workbook&, const SheetSelection&)>;

class Transforms : public CommandTest {
protected:
  // Runs the command on the cells from grid row 3, column 4 on; returns the block afterwards.
  Block run(const Command& command, const Block& cells, const SheetSelection* sel = nullptr)
  {
    putrows(3, 4, cells);
    settle();
    before = sheet.grid();
    const int rows = static_cast<int>(cells.size());
    const int cols = static_cast<int>(cells.front().size());
    command(book, sel ? *sel : SheetSelection::range(3, 4, 2 + rows, 3 + cols));
    return block(sheet, 3, 4, 2 + rows, 3 + cols);
  }
  // A change is one undo step back to the exact sheet before it.
  void undoesexactly()
  {
    EXPECT_TRUE(sheet.dirtyflag);
    book.undostore.undo();
    EXPECT_TRUE(samegrid(sheet.grid(), before));
  }
  // A refusal: its one message, the sheet as it was, nothing recorded.
  void refused(const QString& message)
  {
    EXPECT_EQ(scripted().messageTexts(), QStringList{message});
    EXPECT_TRUE(samegrid(sheet.grid(), before));
    EXPECT_FALSE(sheet.dirtyflag);
    EXPECT_EQ(book.undostore.undopt, 1);
  }
  SheetGrid before;
};

struct TransformCase {
  const char* name;
  Command command;
  Block input, expected;
};

const std::vector<TransformCase>& transformcases()
{
  static const std::vector<TransformCase> cases = {
      {"log", logtransform, {{"1", "0.001"}, {"10", "?"}, {"100", ""}}, {{"0", "-3"}, {"1", "?"}, {"2", ""}}},
      {"mean", subtractmean, {{"1", "?"}, {"?", "?"}, {"3", "?"}}, {{"-1", "?"}, {"?", "?"}, {"1", "?"}}},
      {"ranks", converttoranks, {{"10"}, {"20"}, {"20"}, {"5"}}, {{"2"}, {"3.5"}, {"3.5"}, {"1"}}},
      {"percent", rowpercentage, {{"1", "3"}, {"0", "0"}, {"2", "-2"}, {"?", "5"}}, {{"25", "75"}, {"0", "0"}, {"2", "-2"}, {"?", "100"}}},
      {"length", rownormalizelength, {{"3", "4"}, {"0", "0"}, {"?", "-2"}}, {{"0.6", "0.8"}, {"0", "0"}, {"?", "-1"}}},
      // Values that would overflow or underflow when squared.
      {"length scaled", rownormalizelength, {{"3E200", "4E200"}, {"3E-200", "4E-200"}}, {{"0.6", "0.8"}, {"0.6", "0.8"}}},
      // A sum that is only rounding noise leaves the row alone.
      {"percent noise", rowpercentage, {{"0.1", "0.2", "-0.3"}}, {{"0.1", "0.2", "-0.3"}}},
      // Sums and products beyond the range of numbers on the way to ordinary percentages.
      {"percent huge", rowpercentage, {{"1E308", "1E308"}, {"2E307", "-1E307"}}, {{"50", "50"}, {"200", "-100"}}},
      {"bookstein", booksteinfit, {{"0", "0", "2", "0", "1", "1"}}, {{"0", "0", "1", "0", "0.5", "0.5"}}},
      // The odd last column stays; the missing cell gets its column's mean first.
      {"bookstein odd", booksteinfit, {{"0", "0", "2", "0", "1", "1", "7"}, {"1", "1", "1", "3", "?", "2", "8"}},
       {{"0", "0", "1", "0", "0.5", "0.5", "7"}, {"0", "0", "1", "0", "0.5", "0", "8"}}},
      {"trend", removetrend, {{"3"}, {"3"}, {""}, {"7"}, {"11"}}, {{"1"}, {"-1"}, {"?"}, {"-1"}, {"1"}}},
  };
  return cases;
}

TEST_F(Transforms, WriteTheirResultsIntoTheCellsTheyCameFrom)
{
  for (const auto& t : transformcases()) {
    SCOPED_TRACE(t.name);
    book.startup();
    EXPECT_EQ(run(t.command, t.input), t.expected);
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
    undoesexactly();
  }
}

// Rows picked apart with Ctrl: each command works on those rows as if they stood alone, writes
// its results back into them, and leaves the rows between as they were.
TEST_F(Transforms, RowsPickedApartChangeThoseRowsAlone)
{
  for (const auto& t : transformcases()) {
    SCOPED_TRACE(t.name);
    book.startup();
    scripted().clear();
    const int width = static_cast<int>(t.input.front().size());
    Block spaced;
    std::vector<int> picked;
    for (std::size_t i = 0; i < t.input.size(); ++i) {
      picked.push_back(3 + 2 * static_cast<int>(i));
      spaced.push_back(t.input[i]);
      if (i + 1 < t.input.size()) spaced.push_back(Block::value_type(static_cast<std::size_t>(width), "999"));
    }
    putrows(3, 4, spaced);
    settle();
    before = sheet.grid();
    t.command(book, SheetSelection::rowsof(picked, sheet.colcount()));
    const Block after = block(sheet, 3, 4, 2 + static_cast<int>(spaced.size()), 3 + width);
    for (std::size_t i = 0; i < spaced.size(); ++i)
      EXPECT_EQ(after[i], i % 2 ? spaced[i] : t.expected[i / 2]) << "row " << 3 + i;
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();
    undoesexactly();
  }
}

TEST_F(Transforms, RefuseUnusableSelectionsBeforeAnyChange)
{
  const struct {
    const char* name;
    Command command;
    Block input;
    const char* message;
  } cases[] = {
      // Every value is checked first: the 10 before the 0 keeps its text.
      {"log zero", logtransform, {{"10"}, {"0"}, {"100"}}, "Can not log-transform zero or negative values"},
      {"log negative", logtransform, {{"5", "-1"}}, "Can not log-transform zero or negative values"},
      {"trend columns", removetrend, {{"1", "2", "3"}, {"1", "2", "3"}, {"1", "2", "4"}}, "Must select one or two columns"},
      {"trend rows", removetrend, {{"1", "2"}, {"2", "5"}}, "More than two values must be given"},
      {"trend x", removetrend, {{"3", "1"}, {"3", "2"}, {"3", "5"}}, "Zero variation on X"},
      {"trend y", removetrend, {{"1", "4"}, {"2", "4"}, {"3", "4"}}, "Zero variance on Y"},
      // A spread lost in the rounding of large values is no spread.
      {"trend y rounding", removetrend, {{"1", "1E16"}, {"2", "1E16"}, {"3", "10000000000000002"}}, "Zero variance on Y"},
      {"bookstein", booksteinfit, {{"0", "0", "1", "0", "1"}}, "At least six columns (three landmarks) must be selected"},
      {"empty", subtractmean, {{""}}, "No data selected"},
      // A result beyond the range of numbers never becomes the text "INF" in a cell.
      {"mean beyond range", subtractmean, {{"1.7E308"}, {"-1.7E308"}, {"-1.7E308"}},
       "A result lies beyond the range of numbers: the sheet is left as it was"},
      {"trend beyond range", removetrend, {{"1.7E308"}, {"-1.7E308"}, {"1.7E308"}, {"-1.7E308"}},
       "A result lies beyond the range of numbers: the sheet is left as it was"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    book.startup();
    scripted().clear();
    run(t.command, t.input);
    refused(QString::fromUtf8(t.message));
  }
}

TEST_F(Transforms, LeaveGroupColumnsAndUnselectedCellsAlone)
{
  putrows(1, 4, {{"-", "Group", "-"}});
  SheetSelection sel = SheetSelection::range(3, 4, 4, 6);
  EXPECT_EQ(run(subtractmean, {{"1", "a", "10"}, {"3", "b", "20"}, {"100", "c", "7"}}, &sel),
            (Block{{"-1", "a", "-5"}, {"1", "b", "5"}, {"100", "c", "7"}}));
  undoesexactly();

  // Two columns: the first is x and stays as it was.
  book.startup();
  EXPECT_EQ(run(removetrend, {{"1", "1"}, {"2", "3"}, {"3", "2"}, {"4", ""}}),
            (Block{{"1", "-0.5"}, {"2", "1"}, {"3", "-0.5"}, {"4", "?"}}));
  undoesexactly();
}

TEST_F(Transforms, NumbersUseTheProgramsDecimalSeparator)
{
  const char old = numberSettings().decimalSeparator;
  numberSettings().decimalSeparator = ',';
  EXPECT_EQ(run(rownormalizelength, {{"3", "4"}, {"1,5", "2"}}), (Block{{"0,6", "0,8"}, {"0,6", "0,8"}}));
  numberSettings().decimalSeparator = old;
}

// A column of peer values as cell texts ("?" for a missing one) and back.
std::vector<std::string> texts(const std::vector<double>& v)
{
  std::vector<std::string> out;
  for (double x : v) out.push_back(x == M ? "?" : formatgeneral(x, 17, '.'));
  return out;
}

void expectcolumn(const std::vector<std::string>& got, const std::vector<double>& expected)
{
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (expected[i] == M) {
      EXPECT_EQ(got[i], "?") << "row " << i;
      continue;
    }
    double v;
    ASSERT_TRUE(parsenumber(got[i], '.', v)) << got[i];
    EXPECT_NEAR(v, expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << "row " << i;
  }
}

TEST_F(Transforms, AgreeWithPeers)
{
  const struct {
    const char* name;
    Command command;
    const PeerColumns& peer;
  } cases[] = {{"ranks", converttoranks, kRanks}, {"trend on position", removetrend, kTrendOne}, {"trend on x", removetrend, kTrendTwo}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    book.startup();
    const int cols = static_cast<int>(t.peer.input.size());
    const int rows = static_cast<int>(t.peer.input.front().size());
    for (int j = 0; j < cols; ++j) {
      const auto v = texts(t.peer.input[static_cast<std::size_t>(j)]);
      for (int i = 0; i < rows; ++i) sheet.setcell(3 + i, 4 + j, QString::fromStdString(v[static_cast<std::size_t>(i)]));
    }
    settle();
    t.command(book, SheetSelection::range(3, 4, 2 + rows, 3 + cols));
    for (int j = 0; j < cols; ++j) expectcolumn(column(sheet, 4 + j, 3, 2 + rows), t.peer.expected[static_cast<std::size_t>(j)]);
  }
}

TEST_F(Transforms, BooksteinIsInvariantToRotationScaleAndShift)
{
  // The shapes (0,0), (2,0), (1,1), (0.5,-1) and the same turned by 30 degrees, scaled by 3 and
  // moved by (5, -2) give the same coordinates.
  const double a = M_PI / 6, s = 3;
  const double pts[4][2] = {{0, 0}, {2, 0}, {1, 1}, {0.5, -1}};
  std::vector<std::string> row;
  for (const auto& p : pts) {
    row.push_back(formatgeneral(s * (std::cos(a) * p[0] - std::sin(a) * p[1]) + 5, 17, '.'));
    row.push_back(formatgeneral(s * (std::sin(a) * p[0] + std::cos(a) * p[1]) - 2, 17, '.'));
  }
  const Block got = run(booksteinfit, {{"0", "0", "2", "0", "1", "1", "0.5", "-1"}, row});
  const double expected[] = {0, 0, 1, 0, 0.5, 0.5, 0.25, -0.5};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 8; ++j) {
      double v;
      ASSERT_TRUE(parsenumber(got[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], '.', v));
      EXPECT_NEAR(v, expected[j], 1e-12) << i << " " << j;
    }
}

TEST_F(Transforms, BooksteinSkipsRowsWithoutABaselineAndSaysSo)
{
  // Row 2's first two landmarks coincide: it keeps its texts, never inf or NaN.
  EXPECT_EQ(run(booksteinfit, {{"0", "0", "2", "0", "1", "1"}, {"1", "1", "1", "1", "3", "?"}}),
            (Block{{"0", "0", "1", "0", "0.5", "0.5"}, {"1", "1", "1", "1", "3", "?"}}));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"1 of 2 rows left unchanged: their first two landmarks coincide"});
  undoesexactly();

  // No row with a baseline: nothing changes, nothing is recorded.
  book.startup();
  scripted().clear();
  run(booksteinfit, {{"5", "5", "5", "5", "3", "1"}});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
  EXPECT_FALSE(sheet.dirtyflag);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"1 of 1 rows left unchanged: their first two landmarks coincide"});
}

// Large selections are written band by band of rows, on several threads: every cell must come out
// as the cell-by-cell computation gives it, whatever the thread count, cells outside the selection
// stay, and undo gives back the exact sheet.
TEST_F(Transforms, LargeSelectionsGiveTheCellByCellTexts)
{
  const int rows = 5000, cols = 12, top = 70;   // the selection starts inside a block of rows
  std::vector<std::vector<double>> values(cols, std::vector<double>(rows, M));
  Block cells(rows, std::vector<std::string>(cols));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      if ((i * (j + 1)) % 97 == 5) {
        cells[i][j] = "?";
      } else if ((i + j) % 113 != 0) {
        cells[i][j] = formatgeneral(1 + ((i * 7919 + j * 31) % 1009) / 7.0, 15, '.');   // with ties
        ASSERT_TRUE(parsenumber(cells[i][j], '.', values[j][i]));
      }
    }
  const auto known = [](double v) { return v != M; };
  using Reference = std::function<double(int, int)>;   // the new value of column j, row i
  std::vector<double> means(cols);
  std::vector<std::vector<double>> sorted(cols);
  for (int j = 0; j < cols; ++j) {
    for (double v : values[j])
      if (known(v)) sorted[j].push_back(v);
    std::sort(sorted[j].begin(), sorted[j].end());
    double sum = 0;
    int k = 0;
    for (double v : values[j])
      if (known(v)) {
        sum += v;
        ++k;
      }
    means[j] = sum / k;
  }
  const struct {
    const char* name;
    Command command;
    Reference reference;
  } cases[] = {
      {"log", logtransform, [&](int i, int j) { return std::log10(values[j][i]); }},
      {"mean", subtractmean, [&](int i, int j) { return values[j][i] - means[j]; }},
      {"ranks", converttoranks,
       [&](int i, int j) {
         const auto& s = sorted[j];
         const auto lo = std::lower_bound(s.begin(), s.end(), values[j][i]) - s.begin();
         const auto hi = std::upper_bound(s.begin(), s.end(), values[j][i]) - s.begin();
         return 0.5 * static_cast<double>(lo + 1 + hi);
       }},
  };
  for (const auto& t : cases) {
    Block expected = cells;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        if (known(values[j][i])) expected[i][j] = formatgeneral(t.reference(i, j) + 0.0, 15, '.');
    for (int threads : {1, 8}) {
      SCOPED_TRACE(std::string(t.name) + " on " + std::to_string(threads) + " threads");
      setworkerthreads(threads);
      book.startup();
      sheet.setsize(top + rows + 5, 4 + cols + 2);
      putrows(top - 1, 4, {std::vector<std::string>(cols + 1, "x")});
      putrows(top, 4, cells);
      putrows(top + rows, 4, {std::vector<std::string>(cols + 1, "y")});
      for (int i = 0; i < rows; ++i) sheet.setcell(top + i, 4 + cols, QStringLiteral("7"));
      settle();
      before = sheet.grid();
      t.command(book, SheetSelection::range(top, 4, top + rows - 1, 3 + cols));
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
      const Block got = block(sheet, top, 4, top + rows - 1, 3 + cols);
      for (int i = 0; i < rows; ++i) ASSERT_EQ(got[i], expected[i]) << "row " << i;
      EXPECT_EQ(block(sheet, top - 1, 4, top - 1, 4 + cols), (Block{std::vector<std::string>(cols + 1, "x")}));
      EXPECT_EQ(block(sheet, top + rows, 4, top + rows, 4 + cols), (Block{std::vector<std::string>(cols + 1, "y")}));
      EXPECT_EQ(block(sheet, top, 4 + cols, top + rows - 1, 4 + cols), Block(rows, std::vector<std::string>{"7"}));
      undoesexactly();
    }
  }
  setworkerthreads(0);
}

// A column whose sum overflows still gets its mean, rescaled as meanknown takes it.
TEST_F(Transforms, SubtractMeanOfValuesWhoseSumOverflows)
{
  const TarrayD col{0, 1e308, 1e308, -1e308, 5e307};
  const double mean = meanknown(col);
  ASSERT_TRUE(std::isfinite(mean));
  Block expected;
  for (std::size_t i = 1; i < col.size(); ++i) expected.push_back({formatgeneral(col[i] - mean, 15, '.')});
  EXPECT_EQ(run(subtractmean, {{"1E308"}, {"1E308"}, {"-1E308"}, {"5E307"}}), expected);
}

// The shared write of every command: a result that is not finite refuses the whole command with
// one message (the library's messages on the way forgotten), the sheet as it was; otherwise one
// change that one undo takes back.
TEST_F(Transforms, SheetResultsWriteAllOrNothing)
{
  putrows(3, 4, {{"1", "2"}, {"3", "4"}});
  settle();
  before = sheet.grid();
  {
    SheetResults results(book);
    for (int step = 0; step < 100; ++step) librarymessage("SVD did not converge");
    results.put(3, 4, 0.5);
    results.put(3, 5, std::numeric_limits<double>::infinity());
    results.put(4, 4, 7);
    EXPECT_FALSE(results.commit());
  }
  refused(beyondrangemessage());

  scripted().clear();
  {
    SheetResults results(book);
    librarymessage("Jacobi did not converge");
    librarymessage("Jacobi did not converge");
    results.put(3, 4, -0.0);
    results.put(4, 5, 1.0 / 3, 7, 2);
    EXPECT_TRUE(results.commit());
  }
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Jacobi did not converge"});
  EXPECT_EQ(block(sheet, 3, 4, 4, 5), (Block{{"0", "2"}, {"3", "0.3333333"}}));
  undoesexactly();
}

} // namespace
