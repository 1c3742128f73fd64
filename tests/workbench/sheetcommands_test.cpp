#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "numerics/numbers.h"
#include "sheetcommandsutil.h"
#include "workbench/selection.h"
#include "workbench/sheetcommands.h"

namespace {

using SheetCommands = CommandTest;

TEST_F(SheetCommands, PasteGrowsTheSheetFillsAttributesAndCanBeUndone)
{
  const SheetGrid before = sheet.grid();
  // Five rows at the last data row: four more rows, named by their data row numbers.
  pastecells(book, 101, 4, QStringLiteral("1\t2\r\n3\r\n5\n6\r7\r\n"));
  EXPECT_EQ(sheet.rowcount(), 106);
  EXPECT_EQ(block(sheet, 101, 4, 105, 5), (Block{{"1", "2"}, {"3", ""}, {"5", ""}, {"6", ""}, {"7", ""}}));
  for (int r = 102; r <= 105; ++r) {
    EXPECT_EQ(sheet.cell(r, 1), "Black");
    EXPECT_EQ(sheet.cell(r, 2), "Dot");
    EXPECT_EQ(sheet.cell(r, 3), QString::number(r - 2));
  }
  EXPECT_TRUE(sheet.dirtyflag);
  // Wider than the sheet: new columns typed "-" and named by their grid column numbers.
  pastecells(book, 3, 28, QStringLiteral("x\ty\tz\tw"));
  EXPECT_EQ(sheet.colcount(), 32);
  EXPECT_EQ(block(sheet, 1, 28, 2, 31), (Block{{"-", "-", "-", "-"}, {"Y", "Z", "30", "31"}}));
  // Into the attribute columns: a text that is no colour becomes "Black"; the type shows at once.
  pastecells(book, 3, 1, QStringLiteral("Red\tStar\tfirst\nnot a colour\t\t"));
  EXPECT_EQ(block(sheet, 3, 1, 4, 3), (Block{{"Red", "Star", "first"}, {"Black", "Dot", "2"}}));
  pastecells(book, 1, 4, QStringLiteral("Group"));
  EXPECT_EQ(sheet.cell(1, 4), "Group");

  book.undostore.undo();
  book.undostore.undo();
  book.undostore.undo();
  EXPECT_EQ(sheet.colcount(), 30);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SheetCommands, CopyAndCutTakeTheSelectionAsTabAndCrLfText)
{
  putrows(3, 4, {{"a", "b", "c"}, {"d", "e", "f"}});
  settle();
  EXPECT_EQ(copycells(sheet, SheetSelection::range(3, 4, 4, 5)), "a\tb\r\nd\te");
  // Whole columns: the picked ones only, from the first data row.
  const SheetSelection cols = SheetSelection::columnsof({4, 6}, sheet.rowcount());
  const QString text = copycells(sheet, cols);
  EXPECT_TRUE(text.startsWith("a\tc\r\nd\tf\r\n\t\r\n"));
  EXPECT_EQ(text.count("\r\n"), 98);
  // Whole rows: from the first data column.
  EXPECT_TRUE(copycells(sheet, SheetSelection::rowsof(4, 4, sheet.colcount())).startsWith("d\te\tf\t\t"));
  // With the attribute areas shown, whole rows and columns take their attribute cells; a paste of
  // them lands where they came from.
  SheetSelection rowsel = SheetSelection::rowsof(4, 4, sheet.colcount());
  rowsel.rowattributes = true;
  EXPECT_TRUE(copycells(sheet, rowsel).startsWith("Black\tDot\t2\td\te\tf\t\t"));
  SheetSelection colsel = SheetSelection::columnsof({5}, sheet.rowcount());
  colsel.colattributes = true;
  EXPECT_TRUE(copycells(sheet, colsel).startsWith("-\r\nB\r\nb\r\ne\r\n\r\n"));
  int pr = 0, pc = 0;
  pasteorigin(rowsel, pr, pc);
  EXPECT_EQ(std::pair(pr, pc), std::pair(4, 1));
  pasteorigin(colsel, pr, pc);
  EXPECT_EQ(std::pair(pr, pc), std::pair(1, 5));

  const SheetGrid before = sheet.grid();
  EXPECT_EQ(cutcells(book, SheetSelection::range(3, 5, 4, 6)), "b\tc\r\ne\tf");
  EXPECT_EQ(block(sheet, 3, 4, 4, 6), (Block{{"a", "", ""}, {"d", "", ""}}));
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(SheetCommands, InsertRowsAsksStrictlyAndFillsTheNewRows)
{
  sheet.setcell(4, 1, QStringLiteral("Red"));
  sheet.setcell(4, 2, QStringLiteral("Star"));
  putrows(3, 4, {{"1"}, {"2"}, {"3"}});
  settle();
  const SheetGrid before = sheet.grid();
  scripted().inputAnswers = {QStringLiteral("1")};
  insertrowscommand(book, SheetSelection::range(3, 4, 3, 4));
  EXPECT_EQ(scripted().questions, QStringList{"Number of rows:"});
  EXPECT_EQ(sheet.rowcount(), 103);
  EXPECT_EQ(block(sheet, 3, 1, 4, 4), (Block{{"Black", "Dot", "r1", ""}, {"Black", "Dot", "1", "1"}}));
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));

  // Below the first row: the attributes of the row above the insertion point.
  scripted().inputAnswers = {QStringLiteral("2")};
  insertrowscommand(book, SheetSelection::columnsof({4}, sheet.rowcount()));
  EXPECT_EQ(sheet.cell(3, 3), "r1") << "a column selection inserts at the top";
  scripted().inputAnswers = {QStringLiteral("2")};
  insertrowscommand(book, SheetSelection::range(7, 4, 7, 4));
  EXPECT_EQ(block(sheet, 6, 1, 9, 4),
            (Block{{"Red", "Star", "2", "2"}, {"Red", "Star", "r5", ""}, {"Red", "Star", "r6", ""}, {"Black", "Dot", "3", "3"}}));

  // Refusals change nothing.
  const SheetGrid now = sheet.grid();
  scripted().clear();
  scripted().inputAnswers = {QStringLiteral("two"), QStringLiteral("-3"), QString(), QStringLiteral(""), QStringLiteral("0"),
                             QStringLiteral("100000000")};
  for (int i = 0; i < 6; ++i) insertrowscommand(book, SheetSelection::range(3, 4, 3, 4));
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"'two' is not a valid integer value", "The number of rows cannot be negative",
                                                    "The sheet cannot grow that large"}));
  EXPECT_TRUE(samegrid(sheet.grid(), now));
}

TEST_F(SheetCommands, InsertColumnsNamesTheNewColumns)
{
  putrows(3, 4, {{"1", "2", "3"}});
  settle();
  const SheetGrid before = sheet.grid();
  scripted().inputAnswers = {QStringLiteral("2")};
  insertcolumnscommand(book, SheetSelection::columnsof({6}, sheet.rowcount()));
  EXPECT_EQ(sheet.colcount(), 32);
  EXPECT_EQ(block(sheet, 1, 5, 3, 8), (Block{{"-", "-", "-", "-"}, {"B", "c3", "c4", "C"}, {"2", "", "", "3"}}));
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
  scripted().inputAnswers = {QStringLiteral("-1")};
  insertcolumnscommand(book, SheetSelection::columnsof({6}, sheet.rowcount()));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The number of columns cannot be negative"});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(SheetCommands, RemoveTakesExactlyThePickedRowsOrColumns)
{
  putrows(3, 4, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
  settle();
  const SheetGrid before = sheet.grid();
  SheetSelection rows = SheetSelection::rowsof(3, 5, sheet.colcount());
  rows.rows.assign(static_cast<std::size_t>(sheet.rowcount()), false);
  rows.rows[3] = rows.rows[5] = true;
  removecommand(book, rows);
  EXPECT_EQ(sheet.rowcount(), 100);
  EXPECT_EQ(block(sheet, 3, 3, 4, 5), (Block{{"2", "2", "b"}, {"4", "4", "d"}}));
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));

  removecommand(book, SheetSelection::columnsof({4, 6}, sheet.rowcount()));
  EXPECT_EQ(sheet.colcount(), 28);
  EXPECT_EQ(block(sheet, 2, 4, 3, 5), (Block{{"B", "D"}, {"a", ""}}));
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));

  // A cell range, or whole columns reaching into the attributes, remove nothing.
  removecommand(book, SheetSelection::range(3, 4, 4, 4));
  removecommand(book, SheetSelection::columnsof({3, 4}, sheet.rowcount()));
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(SheetCommands, FillWritesDataCellsOnlyAndCanBeUndone)
{
  settle();
  const SheetGrid before = sheet.grid();
  scripted().inputAnswers = {QStringLiteral("7")};
  fillcommand(book, SheetSelection::columnsof({5}, sheet.rowcount()));
  EXPECT_EQ(scripted().questions, QStringList{"Value:"});
  EXPECT_EQ(block(sheet, 0, 5, 3, 5), (Block{{"B"}, {"-"}, {"B"}, {"7"}}));
  EXPECT_EQ(sheet.cell(101, 5), "7");
  EXPECT_TRUE(sheet.cellempty(3, 4));
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
  // Everything selected: the names, colours and types stay.
  fillcells(book, SheetSelection::range(1, 1, sheet.rowcount() - 1, sheet.colcount() - 1), QStringLiteral("x"));
  EXPECT_EQ(block(sheet, 1, 1, 3, 4), (Block{{"", "", "", "-"}, {"", "", "", "A"}, {"Black", "Dot", "1", "x"}}));
  scripted().inputAnswers = {QString()};
  const SheetGrid filled = sheet.grid();
  fillcommand(book, SheetSelection::range(3, 4, 3, 4));
  EXPECT_TRUE(samegrid(sheet.grid(), filled));
}

TEST(SheetComparer, IsAStrictWeakOrderingOverMixedKeys)
{
  numberSettings().decimalSeparator = '.';
  const std::vector<std::string> keys = {"10", "9", "b", "a", "2", "1a", "-3", "2,5", "2.5", " 2 ", "B", "x", "?",
                                         "1e3", "-9999999999", "abc", "Abc", "2.50", "t", "-0", "0", "1E400"};
  for (const auto& a : keys) {
    EXPECT_EQ(comparecells(a, a), 0) << a;
    for (const auto& b : keys) {
      EXPECT_EQ(comparecells(a, b), -comparecells(b, a)) << a << " " << b;
      for (const auto& c : keys) {
        if (comparecells(a, b) < 0 && comparecells(b, c) < 0) {
          EXPECT_LT(comparecells(a, c), 0) << a << " " << b << " " << c;
        }
        if (comparecells(a, b) == 0 && comparecells(b, c) == 0) {
          EXPECT_EQ(comparecells(a, c), 0) << a << " " << b << " " << c;
        }
      }
    }
  }
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"9", "10", -1},     // numbers by value
      {"2,5", "2.5", 0},   // either decimal mark
      {" 2 ", "2", 0},     // blanks around
      {"a", "2", -1},      // a single A, T, C, G or U reads as a number, as the readers read it
      {"10", "b", -1},     // numbers before texts
      {"1a", "2", 1},
      {"1E400", "9", 1},   // too large to be a number: a text
      {"B", "a", 1},       // "a" is the number 1
      {"Abc", "abc", -1},  // texts code point by code point, letter case included
      {"?", "x", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(comparecells(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST_F(SheetCommands, SortMovesWholeRowsStablyAndKeepsTheHeaderRows)
{
  // Key, then a tag that shows the original order.
  putrows(3, 4, {{"10", "r1"}, {"9", "r2"}, {"b", "r3"}, {"x", "r4"}, {"2", "r5"}, {"", "r6"}, {"9", "r7"},
                 {"-99999999999", "r8"}, {"99999999999999", "r9"}});
  for (int r = 3; r <= 11; ++r) sheet.setcell(r, 1, r == 4 ? QStringLiteral("Red") : QStringLiteral("Black"));
  sheet.setcell(1, 4, QStringLiteral("Ordinal"));
  sheet.setcell(2, 4, QStringLiteral("key"));
  settle();
  const SheetGrid before = sheet.grid();
  sortcommand(book, SheetSelection::range(4, 4, 5, 5), false);
  EXPECT_EQ(column(sheet, 5, 3, 11), (std::vector<std::string>{"r8", "r5", "r2", "r7", "r1", "r9", "r3", "r4", "r6"}));
  EXPECT_EQ(block(sheet, 0, 4, 2, 4), (Block{{"A"}, {"Ordinal"}, {"key"}}));
  EXPECT_EQ(sheet.cell(5, 1), "Red");
  EXPECT_EQ(sheet.cell(5, 3), "2") << "names move with their rows";
  EXPECT_TRUE(sheet.dirtyflag);
  // Undo right after the sort gives back the unsorted sheet; redo sorts again.
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
  book.undostore.redo();
  EXPECT_EQ(sheet.cell(3, 5), "r8");
  book.undostore.undo();

  sortcommand(book, SheetSelection::columnsof({4}, sheet.rowcount()), true);
  EXPECT_EQ(column(sheet, 5, 3, 11), (std::vector<std::string>{"r4", "r3", "r9", "r1", "r2", "r7", "r5", "r8", "r6"}));
  EXPECT_EQ(block(sheet, 0, 4, 2, 4), (Block{{"A"}, {"Ordinal"}, {"key"}}));
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));

  scripted().clear();
  sortcommand(book, SheetSelection::range(50, 4, 60, 8), false);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No data columns selected"});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

// The long parts of Sort and Paste, as a task runs them: stopped at any of their questions they
// leave nothing, and run to the end they give the grid of the command run at once.
// Whatever the mix of numbers, texts and empty keys, the rows come in the order of a stable sort
// by the comparer with the empty keys last both ways: ties, -0 and +0, either decimal mark, and
// columns long enough for the numbers to be ordered by their bits.
TEST(SheetSort, RowsComeInTheComparersStableOrder)
{
  numberSettings().decimalSeparator = '.';
  const std::vector<std::string> pool = {"3", "-0", "0", "2,5", "2.5", "-1e300", "1e300", "b", "B", "a", "x", "",
                                         " 7 ", "1E400", "-3", "4.9e-324", "-4.9e-324", "abc"};
  struct Shape {
    const char* name;
    int rows;
    std::size_t kinds; // keys drawn from the first `kinds` of the pool
  };
  const Shape shapes[] = {{"a few rows", 9, pool.size()},
                          {"numbers only, ties", 700, 3},
                          {"numbers, texts and empty cells", 3000, pool.size()},
                          {"numbers and their decimal marks", 2500, 7}};
  std::uint64_t state = 11;
  for (const Shape& shape : shapes)
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + (descending ? ", descending" : ", ascending"));
      SheetGrid grid;
      grid.resize(shape.rows + 3, 6);
      std::vector<int> reference;
      for (int r = 3; r < shape.rows + 3; ++r) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        grid.setcell(r, 4, pool[static_cast<std::size_t>(state >> 33) % shape.kinds]);
        grid.setcell(r, 5, std::to_string(r));
        reference.push_back(r);
      }
      grid.setcell(1, 4, "Ordinal");
      std::stable_sort(reference.begin(), reference.end(), [&](int x, int y) {
        const std::string_view a = grid.cell(x, 4), b = grid.cell(y, 4);
        if (a.empty() != b.empty()) return b.empty();
        const int c = comparecells(a, b);
        return descending ? c > 0 : c < 0;
      });
      ASSERT_TRUE(sortsheetrows(grid, 4, descending));
      EXPECT_EQ(grid.cell(1, 4), "Ordinal");
      std::vector<int> got;
      for (int r = 3; r < shape.rows + 3; ++r) got.push_back(std::stoi(std::string(grid.cell(r, 5))));
      EXPECT_EQ(got, reference);
    }
}

TEST_F(SheetCommands, SortAndPasteWorkStopCleanlyAndFinishAsTheCommand)
{
  for (int r = 3; r < 400; ++r) {
    sheet.setcell(r, 4, QString::number((r * 37) % 101));
    sheet.setcell(r, 5, QStringLiteral("r%1").arg(r));
  }
  const SheetGrid start = sheet.grid();
  const QString text = QStringLiteral("1\t2\r\nx\t\"y\tz\"\r\n3\r\n");
  struct Case {
    const char* name;
    std::function<SheetWork(const SheetKeepgoing&)> work;
    std::function<void()> command;
  };
  const std::vector<Case> cases = {
      {"sort", [&](const SheetKeepgoing& k) { return sortwork(start, 4, true, k); },
       [&] { sortcommand(book, SheetSelection::columnsof({4}, sheet.rowcount()), true); }},
      {"paste", [&](const SheetKeepgoing& k) { return pastework(start, 120, 5, text, k); }, [&] { pastecells(book, 120, 5, text); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet.setgrid(start);
    c.command();
    const SheetGrid expected = sheet.grid();
    int asked = 0;
    SheetWork whole = c.work([&asked](double) { return ++asked > 0; });
    ASSERT_TRUE(whole.grid);
    EXPECT_TRUE(samegrid(*whole.grid, expected));
    EXPECT_GT(asked, 2) << "asks as it goes";
    for (int stop = 0; stop < asked; ++stop) {
      int n = 0;
      EXPECT_FALSE(c.work([&](double) { return n++ < stop; }).grid) << "stopped at " << stop;
    }
  }
  // A paste beyond the largest sheet is refused with its message, not made.
  const SheetWork huge = pastework(start, static_cast<int>(SheetGrid::maxrows), 5, QStringLiteral("1\r\n"));
  EXPECT_FALSE(huge.grid);
  EXPECT_EQ(huge.refusal, "The sheet cannot grow that large");
}

TEST_F(SheetCommands, FindScansDownColumnsAndWrapsAround)
{
  putrows(3, 4, {{"xyz", "x"}, {"", "X"}, {"abc", "Q"}});
  for (int r = 3; r <= 101; ++r)
    for (int c = 4; c <= 29; ++c)
      if (sheet.cellempty(r, c)) sheet.setcell(r, c, QStringLiteral("."));
  sheet.setcell(4, 4, QString());
  int startcol = 4, startrow = 3, col = 0, row = 0;
  auto find = [&](const QString& t, FindOptions o, bool forward = true) {
    return findnext(sheet, t, o, forward, 4, 3, startcol, startrow, col, row);
  };
  ASSERT_TRUE(find("x", {}));
  EXPECT_EQ(std::pair(col, row), std::pair(4, 3)) << "contains x";
  EXPECT_EQ(std::pair(startcol, startrow), std::pair(4, 4));
  ASSERT_TRUE(find("EMPTY", {}));
  EXPECT_EQ(std::pair(col, row), std::pair(4, 4));
  ASSERT_TRUE(find("x", {false, true}));
  EXPECT_EQ(std::pair(col, row), std::pair(5, 3)) << "whole word passes xyz";
  ASSERT_TRUE(find("x", {true, true}));
  EXPECT_EQ(std::pair(col, row), std::pair(5, 3)) << "the only match again, after a full cycle";
  ASSERT_TRUE(find("X", {true, false}));
  EXPECT_EQ(std::pair(col, row), std::pair(5, 4));
  // Backwards from the start before the found cell.
  ASSERT_TRUE(find("x", {}, false));
  EXPECT_EQ(std::pair(col, row), std::pair(5, 4));
  ASSERT_TRUE(find("x", {}, false));
  EXPECT_EQ(std::pair(col, row), std::pair(5, 3));
  ASSERT_TRUE(find("x", {}, false));
  EXPECT_EQ(std::pair(col, row), std::pair(4, 3));
  ASSERT_TRUE(find("x", {}, false));
  EXPECT_EQ(std::pair(col, row), std::pair(5, 4)) << "before the first cell comes the last";
  const std::pair start(startcol, startrow);
  scripted().clear();
  EXPECT_FALSE(find("nothing", {}));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Not found"});
  EXPECT_EQ(std::pair(startcol, startrow), start);
  // With the attributes in the scan area the names are found too.
  startcol = 1;
  startrow = 1;
  ASSERT_TRUE(findnext(sheet, "Dot", {}, true, 1, 1, startcol, startrow, col, row));
  EXPECT_EQ(std::pair(col, row), std::pair(2, 3));
}

TEST_F(SheetCommands, ReplaceWritesWholeCellsOfTheSelection)
{
  putrows(3, 4, {{"12", "2"}, {"", "x"}, {"2", ""}});
  settle();
  const SheetGrid before = sheet.grid();
  const SheetSelection col4 = SheetSelection::columnsof({4}, sheet.rowcount());
  EXPECT_EQ(replacecells(book, col4, "2", "5", {}, 4, 3), 2);
  EXPECT_EQ(column(sheet, 4, 3, 5), (std::vector<std::string>{"5", "", "5"}));
  EXPECT_EQ(sheet.cell(3, 5), "2") << "outside the selection";
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
  EXPECT_EQ(replacecells(book, col4, "2", "5", {false, true}, 4, 3), 1);
  EXPECT_EQ(column(sheet, 4, 3, 5), (std::vector<std::string>{"12", "", "5"}));
  book.undostore.undo();
  // The type cell "-" is no data: hidden attributes are not searched.
  EXPECT_EQ(replacecells(book, col4, "-", "0", {}, 4, 3), 0);
  EXPECT_EQ(sheet.cell(1, 4), "-");
  // "EMPTY" fills the empty cells of the selection.
  scripted().clear();
  EXPECT_EQ(replacecells(book, SheetSelection::range(3, 4, 5, 5), "empty", "0", {}, 4, 3), 2);
  EXPECT_EQ(block(sheet, 3, 4, 5, 5), (Block{{"12", "2"}, {"0", "x"}, {"2", "0"}}));
  EXPECT_EQ(replacecells(book, SheetSelection::range(3, 4, 5, 5), "EMPTY", "0", {}, 4, 3), 0);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Not found"});
  // No find text: nothing is overwritten.
  EXPECT_EQ(replacecells(book, SheetSelection::range(3, 4, 5, 5), "", "0", {}, 4, 3), 0);
  EXPECT_EQ(block(sheet, 3, 4, 3, 5), (Block{{"12", "2"}}));
}

} // namespace
