/*
 * Exercises a worksheet at two levels: DataSheet, the Qt item model that views and commands talk
 * to, and SheetGrid, the block-wise text store whose copies share storage until one is written.
 * The DataSheet tests start from a freshly initialised sheet and check layout, headers, formatting
 * and signals. The SheetGrid tests build grids of their own and compare them after each write with
 * copies, with expected texts or with a plain table. The decimal separator and the number of
 * worker threads are settings outside the sheet, so the tests that change them have to leave them
 * as later tests expect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QBrush>
#include <QPainter>

#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "sheettestutil.h"
#include "workbench/sheetattributes.h"
#include "workbench/workbook.h"

namespace {

// Gives each test its own sheet in the empty layout. The separator is set before and after because
// numberSettings() outlives the fixture: a test that ends with a comma set would otherwise change
// how later tests read and show numbers.
class Sheet : public ::testing::Test {
protected:
  void SetUp() override
  {
    numberSettings().decimalSeparator = '.';
    initializeGrid(sheet);
  }
  void TearDown() override { numberSettings().decimalSeparator = '.'; }
  DataSheet sheet;
};

TEST_F(Sheet, TheEmptyLayout)
{
  // The grid counts its header row and header column, the Qt model does not, hence 102 against 101
  // and 30 against 29. Rows 0 to 2 are headings, so data row r is labelled r - 2: row 3 is "1" and
  // row 101 is "99". Columns 0 to 3 hold labels and attributes, which leaves 4 to 29 for the
  // letters A to Z.
  EXPECT_EQ(sheet.rowcount(), 102);
  EXPECT_EQ(sheet.colcount(), 30);
  EXPECT_EQ(sheet.rowCount(), 101);
  EXPECT_EQ(sheet.columnCount(), 29);
  EXPECT_EQ(sheet.cell(3, 0), "1");
  EXPECT_EQ(sheet.cell(101, 3), "99");
  EXPECT_EQ(sheet.cell(50, 1), "Black");
  EXPECT_EQ(sheet.cell(50, 2), "Dot");
  EXPECT_EQ(sheet.cell(0, 4), "A");
  EXPECT_EQ(sheet.cell(2, 29), "Z");
  EXPECT_EQ(sheet.cell(1, 17), "-");
  EXPECT_EQ(sheet.cell(0, 1), "Color");
  EXPECT_EQ(sheet.cell(0, 2), "Symbol");
  EXPECT_EQ(sheet.cell(0, 3), "Name");
  EXPECT_EQ(sheet.cell(1, 0), "Type");
  EXPECT_EQ(sheet.cell(2, 0), "Name");
  for (int r = 3; r < 102; ++r)
    for (int c = 4; c < 30; ++c) ASSERT_TRUE(sheet.cellempty(r, c));

  // Resetting a used sheet forgets its cells and size but keeps the display settings.
  sheet.setsize(150, 40);
  // Outside the default 102 by 30, so this text can only vanish if the reset also takes back the
  // size; the one in (3, 4) lies inside it and has to be cleared.
  sheet.setcell(120, 35, QStringLiteral("x"));
  sheet.setcell(3, 4, QStringLiteral("y"));
  sheet.setdecimals(2);
  int resets = 0;
  QObject::connect(&sheet, &DataSheet::gridInitialized, [&] { ++resets; });
  initializeGrid(sheet);
  // One signal for the whole reset, however many cells it rewrites.
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(sheet.rowcount(), 102);
  EXPECT_TRUE(sheet.cellempty(3, 4));
  EXPECT_EQ(sheet.decimals(), 2);
}

TEST_F(Sheet, ModelShowsNamesInTheHeadersAndGridCellsShiftedByOne)
{
  sheet.setcell(5, 3, QStringLiteral("sample"));
  sheet.setcell(2, 6, QStringLiteral("length"));
  sheet.setcell(5, 6, QStringLiteral("7"));
  // Section 4 of the vertical header is grid row 5, and its text is the name in column 3 of that
  // row. Likewise section 5 of the horizontal header is grid column 6, named in row 2. Model index
  // (4, 5) is therefore grid cell (5, 6).
  EXPECT_EQ(sheet.headerData(4, Qt::Vertical, Qt::DisplayRole).toString(), "sample");
  // Sections that stand for attribute rows and columns keep their fixed captions, since they have
  // no name of their own to show.
  EXPECT_EQ(sheet.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "Type");
  EXPECT_EQ(sheet.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "length");
  EXPECT_EQ(sheet.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Color");
  EXPECT_EQ(sheet.data(sheet.index(4, 5), Qt::DisplayRole).toString(), "7");
  // displaytext takes grid coordinates, and for row 0 or column 0 it gives the same text as the
  // header, not the stored label.
  EXPECT_EQ(sheet.displaytext(5, 0), "sample");
  EXPECT_EQ(sheet.displaytext(0, 6), "length");

  // A typed column shows its picture in the header; "-" shows none.
  EXPECT_FALSE(sheet.headerData(5, Qt::Horizontal, Qt::DecorationRole).isValid());
  sheet.setcell(1, 6, QStringLiteral("Group"));
  EXPECT_TRUE(sheet.headerData(5, Qt::Horizontal, Qt::DecorationRole).isValid());

  // Backgrounds: colour cells their colour, other attribute cells antique white.
  auto bg = [&](int r, int c) { return sheet.data(sheet.cellindex(r, c), Qt::BackgroundRole).value<QBrush>().color().rgba(); };
  sheet.setcell(5, 1, QStringLiteral("#FF123456"));
  EXPECT_EQ(bg(5, 1), 0xFF123456u);
  // Row 6 was not touched and still holds the default "Black", so its colour cell is opaque black.
  EXPECT_EQ(bg(6, 1), 0xFF000000u);
  EXPECT_EQ(bg(5, 2), attributebackground);
  EXPECT_EQ(bg(2, 7), attributebackground);
  // An ordinary data cell returns no brush at all, which leaves its background to the view.
  EXPECT_FALSE(sheet.data(sheet.cellindex(5, 6), Qt::BackgroundRole).isValid());
}

TEST_F(Sheet, UserEditsAreReportedCommandWritesAreNot)
{
  std::vector<std::pair<int, int>> edits;
  QObject::connect(&sheet, &DataSheet::userEdited, [&](int r, int c) { edits.emplace_back(r, c); });
  sheet.setcell(3, 4, QStringLiteral("1"));
  EXPECT_TRUE(edits.empty());
  // setData is the path an editor in a view takes, so it reports the edit. The signal carries grid
  // coordinates, (3, 5), although the model index behind them is (2, 4).
  EXPECT_TRUE(sheet.setData(sheet.cellindex(3, 5), QStringLiteral("2"), Qt::EditRole));
  EXPECT_EQ(edits, (std::vector<std::pair<int, int>>{{3, 5}}));
  EXPECT_EQ(sheet.cell(3, 5), "2");
}

TEST_F(Sheet, DecimalsChangeOnlyTheDisplay)
{
  // One cell text with its column type, the decimals asked for and the separator in force, and the
  // text that must appear. Both "3,5" and "3.5" are read as numbers under either separator; Group
  // and String columns and texts that are no numbers appear as typed, and -1 decimals switches
  // formatting off.
  struct Case {
    const char* text;
    const char* type;
    int decimals;
    char sep;
    const char* shown;
  };
  const Case cases[] = {
      {"3,5", "-", 2, '.', "3.50"},      {"3.5", "-", 2, ',', "3,50"},   {"3.14159", "-", 0, '.', "3"},
      {"2.345", "String", 1, '.', "2.345"}, {"2.345", "Group", 1, '.', "2.345"}, {"?", "-", 1, '.', "?"},
      {"word", "-", 3, '.', "word"},     {"2.345", "-", -1, '.', "2.345"}, {"-1e-3", "Ordinal", 4, '.', "-0.0010"},
      // Rounded from the digits typed, never from the binary expansion beyond them.
      {"99999999999999.9", "-", 4, '.', "99999999999999.9000"}, {"2.675", "-", 2, '.', "2.68"},
      {"0.30000000000000000000000001", "-", 4, ',', "0,3000"},  {"-0.001", "-", 2, '.', "0.00"},
      {"999.996", "-", 2, '.', "1000.00"},
  };
  // The cases reuse one cell, so type, text, decimals and separator are all set anew in each
  // round. "2.675" shows why the typed digits count: the nearest double lies just below it and
  // would round to 2.67, not 2.68. "-0.001" at two decimals loses its sign along with its digits.
  for (const auto& c : cases) {
    numberSettings().decimalSeparator = c.sep;
    sheet.setcell(1, 4, QString::fromLatin1(c.type));
    sheet.setcell(3, 4, QString::fromLatin1(c.text));
    sheet.setdecimals(c.decimals);
    EXPECT_EQ(sheet.displaytext(3, 4), QString::fromLatin1(c.shown)) << c.text << " " << c.decimals;
    // The stored text must survive formatting, since only the display is rounded.
    EXPECT_EQ(sheet.cell(3, 4), QString::fromLatin1(c.text));
  }
}

TEST_F(Sheet, BinaryViewValues)
{
  // Zero in any spelling gives 0, another number 1, and everything that is not a number -1. With
  // '.' as separator "2,5" counts as no number here, although the display accepts it.
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"0.0", 0}, {"-2", 1}, {"1e-9", 1},
                                               {"?", -1}, {"word", -1}, {"", -1}, {"2,5", -1}};
  for (const auto& [text, value] : cases) {
    sheet.setcell(3, 4, QString::fromLatin1(text));
    EXPECT_EQ(sheet.binaryvalue(3, 4), value) << text;
  }
  EXPECT_EQ(sheet.binaryvalue(3, 3), -1) << "attribute cells never";
}

TEST_F(Sheet, GridBlocksKeepTheirCellsThroughResizes)
{
  SheetGrid g(300, 3);
  for (int r = 0; r < 300; ++r) g.setcell(r, 1, std::to_string(r));
  // Taken before the write and the resizes, so it has to keep "200" and "299" while g changes
  // under it.
  SheetGrid copy = g;
  g.setcell(200, 1, "changed");
  // 150 cuts through the middle of a block. Growing again must not bring back the old texts of
  // rows 150 and beyond, even those whose block survived the cut.
  g.resize(150, 3);
  g.resize(300, 4);
  EXPECT_EQ(g.cell(149, 1), "149");
  EXPECT_TRUE(g.cellempty(150, 1)) << "cells that fell off stay gone";
  EXPECT_TRUE(g.cellempty(200, 1));
  EXPECT_EQ(copy.cell(200, 1), "200");
  EXPECT_EQ(copy.cell(299, 1), "299");
  EXPECT_TRUE(g.cell(5, 9).empty()) << "outside the grid";
  // A longer text in row 0 must not disturb its neighbour in the same block, so row 1 is read back
  // as well.
  g.setcell(0, 1, "a much longer text than before");
  EXPECT_EQ(g.cell(0, 1), "a much longer text than before");
  EXPECT_EQ(g.cell(1, 1), "1");
  EXPECT_EQ(copy.cell(0, 1), "0");
}

// A new grid with other rows and other columns reaches the views in two steps; the shape they see
// between is never larger than the larger grid. A tall sheet transposed back went through its
// million rows by a million columns and ran out of memory. Every order of growing and shrinking.
TEST_F(Sheet, RowsAndColumnsChangedTogetherPassThroughTheSmallerShape)
{
  std::vector<std::pair<int, int>> seen;
  // Runs after each structural signal and records the shape a view would see at that moment, not
  // only the final one.
  const auto look = [this, &seen] { seen.emplace_back(sheet.rowCount(), sheet.columnCount()); };
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                      &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
    QObject::connect(&sheet, signal, &sheet, look);
  const auto grid = [](int rows, int cols) {
    SheetGrid g(rows, cols);
    g.setcell(rows - 1, cols - 1, "corner");
    g.setcell(1, 1, "first");
    return g;
  };
  // Each shape starts from the one before it. Going from 101 x 29 to 1000002 x 5 in model counts,
  // dropping columns first passes through 101 x 5; adding rows first would pass through 1000002 x
  // 29, far more cells than either end.
  const std::pair<int, int> shapes[] = {{1000003, 6}, {6, 1000003}, {1000003, 6}, {40, 50}, {6, 1000003}, {50, 40}};
  for (const auto& [rows, cols] : shapes) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
    // The product needs 64 bits: a shape of a million by a million, the very one to be ruled out,
    // does not fit an int.
    const long long before = static_cast<long long>(sheet.rowCount()) * sheet.columnCount();
    seen.clear();
    ASSERT_NO_THROW(sheet.setgrid(grid(rows, cols)));
    EXPECT_EQ(sheet.rowCount(), rows - 1);
    EXPECT_EQ(sheet.columnCount(), cols - 1);
    EXPECT_EQ(sheet.cell(rows - 1, cols - 1), "corner");
    EXPECT_EQ(sheet.cell(1, 1), "first");
    // Exactly one signal for the rows and one for the columns; seen[0] is then the shape in
    // between and seen[1] the final one.
    ASSERT_EQ(seen.size(), 2u);
    const long long larger = std::max(before, static_cast<long long>(rows - 1) * (cols - 1));
    EXPECT_LE(static_cast<long long>(seen[0].first) * seen[0].second, larger);
  }
}

// A copy holds the same cells until either grid is written, even with the text it had: a task that
// built its results on a copy finds so whether the sheet changed meanwhile.
TEST_F(Sheet, CopiesHoldTheSameCellsUntilWritten)
{
  SheetGrid g(300, 3);
  g.setcell(5, 1, "a");
  // samecells answers whether storage is still shared, not whether texts are equal: the first
  // write puts back the same "a" and must still end the match.
  const std::function<void(SheetGrid&)> writes[] = {
      [](SheetGrid& x) { x.setcell(5, 1, "a"); },         // a shared block, the same text
      [](SheetGrid& x) { x.setcell(200, 2, "b"); },       // an empty block
      [](SheetGrid& x) { x.resize(300, 4); },
      [](SheetGrid& x) { x.insertcolumns(1, 1); },
  };
  for (const auto& write : writes) {
    SheetGrid copy = g;
    EXPECT_TRUE(copy.samecells(g));
    write(copy);
    EXPECT_FALSE(copy.samecells(g));
    EXPECT_FALSE(g.samecells(copy));
  }
}

// Copies share the list of blocks until one writes: every writer of a grid leaves the grids that
// shared with it as they were, whichever of them writes, and writes what it writes on an unshared
// grid too.
TEST_F(Sheet, EveryWriteOfASharedGridLeavesTheOthersAsTheyWere)
{
  const auto cells = [](const SheetGrid& x) {
    // The size goes in front of the texts, so that a resize that only adds empty cells still
    // differs from the original.
    std::vector<std::string> all{std::to_string(x.rowcount()) + "x" + std::to_string(x.colcount())};
    for (int c = 0; c < x.colcount(); ++c)
      for (int r = 0; r < x.rowcount(); ++r) all.emplace_back(x.cell(r, c));
    return all;
  };
  // Three columns over three blocks, the last one partly filled.
  const auto made = [] {
    SheetGrid x(300, 4);
    for (int r = 0; r < 300; r += 3)
      for (int c = 0; c < 4; ++c) x.setcell(r, c, std::to_string(r * 10 + c));
    return x;
  };
  std::vector<int> reversed(300);
  for (int r = 0; r < 300; ++r) reversed[static_cast<std::size_t>(r)] = 299 - r;
  std::string_view texts[SheetGrid::blockrows];
  for (auto& t : texts) t = "t";
  const std::vector<std::pair<const char*, std::function<void(SheetGrid&)>>> writes = {
      {"setcell", [](SheetGrid& x) { x.setcell(130, 2, "new"); }},
      {"setcell emptying", [](SheetGrid& x) { x.setcell(3, 1, {}); }},
      {"setblock", [&texts](SheetGrid& x) { x.setblock(1, 1, texts); }},
      {"setblock emptying", [](SheetGrid& x) {
         const std::string_view none[SheetGrid::blockrows]{};
         x.setblock(0, 0, none);
       }},
      {"resize, more columns", [](SheetGrid& x) { x.resize(300, 6); }},
      {"resize, fewer rows inside a block", [](SheetGrid& x) { x.resize(200, 4); }},
      {"resize, fewer rows and back", [](SheetGrid& x) {
         x.resize(100, 3);
         x.resize(300, 4);
       }},
      {"resize, more rows", [](SheetGrid& x) { x.resize(700, 4); }},
      {"clear", [](SheetGrid& x) { x.clear(); }},
      {"permuterows", [&reversed](SheetGrid& x) { x.permuterows(reversed); }},
      {"movecolumn", [](SheetGrid& x) { x.movecolumn(0, 3); }},
      {"insertrows", [](SheetGrid& x) { x.insertrows(5, 2); }},
      {"insertcolumns", [](SheetGrid& x) { x.insertcolumns(2, 1); }},
      {"removerows", [](SheetGrid& x) { x.removerows({0, 150}); }},
      {"removecolumns", [](SheetGrid& x) { x.removecolumns({1}); }},
      {"assigned", [&made](SheetGrid& x) {
         SheetGrid other = made();
         other.setcell(0, 0, "other");
         x = other;
       }},
  };
  const std::vector<std::string> original = cells(made());
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    // The same write on a grid that shares nothing gives the expected result, so no expectation
    // has to be spelt out for each writer.
    SheetGrid alone = made();
    write(alone);
    const std::vector<std::string> written = cells(alone);
    ASSERT_NE(written, original) << "the write changes something";
    // Both directions are tried, because the writer may be the grid that was copied from or the
    // copy. The third grid shares with both and must stay unchanged either way.
    for (bool writecopy : {true, false}) {
      SheetGrid g = made();
      SheetGrid copy = g;
      const SheetGrid third = copy;
      write(writecopy ? copy : g);
      EXPECT_EQ(cells(writecopy ? copy : g), written);
      EXPECT_EQ(cells(writecopy ? g : copy), original);
      EXPECT_EQ(cells(third), original);
      EXPECT_FALSE(copy.samecells(g));
    }
  }
}

// The column walk and the last filled row read the blocks directly: across block borders, past
// empty blocks and after a shrink.
TEST_F(Sheet, ColumnWalkAndLastFilledRowFollowTheBlocks)
{
  SheetGrid g(600, 3);
  for (int r : {2, 127, 128, 300}) g.setcell(r, 1, "v" + std::to_string(r));
  std::vector<std::pair<int, std::string>> seen;
  // The end row 700 lies beyond the 600 rows and is cut back to them. Row 2 is left out because
  // the walk starts at 100.
  g.eachcell(1, 100, 700, [&](int r, std::string_view text) {
    if (!text.empty()) seen.emplace_back(r, std::string(text));
  });
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{127, "v127"}, {128, "v128"}, {300, "v300"}}));
  int count = 0;
  g.eachcell(1, 100, 700, [&](int, std::string_view) { ++count; });
  EXPECT_EQ(count, 500) << "every row of the grid once, none beyond it";
  // The search finds the last filled row at or after the given one: 300 finds itself, 301 finds
  // nothing and gives -1, and 129 passes empty rows to reach 300.
  const struct {
    int from, last;
  } cases[] = {{0, 300}, {300, 300}, {301, -1}, {129, 300}};
  for (const auto& c : cases) EXPECT_EQ(g.lastfilledrow(1, c.from), c.last) << "from " << c.from;
  EXPECT_EQ(g.lastfilledrow(0, 0), -1);
  EXPECT_EQ(g.lastfilledrow(7, 0), -1) << "outside the grid";
  // The shrink drops row 300, so the answer falls back to 128; emptying 128 below then moves it to
  // 127, in the block before.
  g.resize(200, 3);
  EXPECT_EQ(g.lastfilledrow(1, 0), 128);
  EXPECT_EQ(g.lastfilledrow(1, 129), -1);
  g.setcell(128, 1, "");
  EXPECT_EQ(g.lastfilledrow(1, 3), 127);
}

// A block keeps offsets only up to its last filled row. Every writer, in random order on grids of
// every height around a block's size, against a plain table of the same cells: the rows past a
// block's offsets read empty and take text again, through copies, shrinks and growth.
TEST_F(Sheet, GridAgreesWithAPlainTableUnderEveryWriter)
{
  using Table = std::vector<std::vector<std::string>>;   // [column][row]
  // A fixed seed, so that a failing step comes again on the next run. pick gives 0 for an empty
  // range, which avoids a division by zero once the grid has no rows.
  std::mt19937 random(7);
  const auto pick = [&random](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
  // About one text in four is empty, and the others vary in length, so overwriting a cell often
  // changes how much room its block needs.
  const auto text = [&](int r) { return pick(4) == 0 ? std::string() : std::to_string(r) + std::string(static_cast<std::size_t>(pick(3)), 'x'); };
  const auto rows = [](const Table& t) { return t.empty() ? 0 : static_cast<int>(t[0].size()); };
  // Compares through each way of reading: single cells, the emptiness test, the column walk and
  // the last filled row. r0 checks that the walk visits the rows in order, without gaps or
  // repeats.
  const auto agree = [&](const SheetGrid& g, const Table& t) {
    ASSERT_EQ(g.colcount(), static_cast<int>(t.size()));
    ASSERT_EQ(g.rowcount(), rows(t));
    for (int c = 0; c < g.colcount(); ++c) {
      int last = -1;
      for (int r = 0; r < g.rowcount(); ++r) {
        ASSERT_EQ(g.cell(r, c), t[c][r]) << r << ", " << c;
        ASSERT_EQ(g.cellempty(r, c), t[c][r].empty()) << r << ", " << c;
        if (!t[c][r].empty()) last = r;
      }
      int r0 = 0;
      g.eachcell(c, 0, g.rowcount(), [&](int r, std::string_view x) { ASSERT_EQ(r, r0++); ASSERT_EQ(x, t[c][r]); });
      ASSERT_EQ(r0, g.rowcount());
      ASSERT_EQ(g.lastfilledrow(c, 0), last) << c;
    }
  };
  for (int height : {1, 5, 127, 128, 129, 200, 256, 300}) {
    SCOPED_TRACE(height);
    SheetGrid g(height, 3);
    Table t(3, std::vector<std::string>(static_cast<std::size_t>(height)));
    std::vector<std::pair<SheetGrid, Table>> copies;
    for (int step = 0; step < 300; ++step) {
      const int n = rows(t), m = static_cast<int>(t.size());
      switch (pick(10)) {
      case 0: case 1: case 2: {
        const int r = pick(n), c = pick(m);
        const std::string x = text(r);
        g.setcell(r, c, x);
        // On a grid without rows both picks are 0 and the cell lies outside: the grid must ignore
        // the write, and the table is left alone.
        if (n > 0 && m > 0) t[c][r] = x;
        break;
      }
      case 3: {
        if (n == 0 || m == 0) break;
        // The number of blocks is rounded up, so the last, partly used one can be chosen too.
        const int c = pick(m), blk = pick((n + SheetGrid::blockrows - 1) / SheetGrid::blockrows);
        std::vector<std::string> xs(SheetGrid::blockrows);
        std::string_view views[SheetGrid::blockrows];
        const int filled = pick(SheetGrid::blockrows + 1);   // the rows after it stay empty
        for (int i = 0; i < filled; ++i) xs[i] = text(i);
        for (int i = 0; i < SheetGrid::blockrows; ++i) views[i] = xs[i];
        g.setblock(c, blk, views);
        // Only rows inside the grid reach the table. Texts handed over for rows past its end must
        // be dropped, or they would show up when the grid grows later. The strings in xs are gone
        // by the time agree runs, so setblock must also have copied them.
        for (int i = 0; i < SheetGrid::blockrows && blk * SheetGrid::blockrows + i < n; ++i) t[c][blk * SheetGrid::blockrows + i] = xs[i];
        break;
      }
      case 4: {
        // The new height runs from 0 to 2 * height + 1, so the grid can lose all its rows; at
        // least one column remains.
        const int newrows = pick(2 * height + 2), newcols = 1 + pick(4);
        g.resize(newrows, newcols);
        t.resize(static_cast<std::size_t>(newcols), std::vector<std::string>(static_cast<std::size_t>(n)));
        for (auto& col : t) col.resize(static_cast<std::size_t>(newrows));
        break;
      }
      case 5: {
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        g.permuterows(order);
        for (auto& col : t) {
          const std::vector<std::string> old = col;
          // order[r] names the old row that moves to row r, not the place where row r goes.
          for (int r = 0; r < n; ++r) col[r] = old[order[r]];
        }
        break;
      }
      case 6: {
        const int at = pick(n + 1), count = 1 + pick(3);
        g.insertrows(at, count);
        for (auto& col : t) col.insert(col.begin() + at, static_cast<std::size_t>(count), std::string());
        break;
      }
      case 7: {
        if (n == 0) break;
        const int r = pick(n);
        g.removerows({r});
        for (auto& col : t) col.erase(col.begin() + r);
        break;
      }
      case 8: {
        if (m < 2) break;
        const int from = pick(m), to = pick(m);
        g.movecolumn(from, to);
        // The target counts positions after the column has been taken out: moving 0 to 2 in A, B,
        // C gives B, C, A.
        std::vector<std::string> col = std::move(t[from]);
        t.erase(t.begin() + from);
        t.insert(t.begin() + to, std::move(col));
        break;
      }
      default:
        // The first four times a copy is kept together with its table; from then on the same draw
        // clears the grid, which keeps its size.
        if (copies.size() < 4) copies.emplace_back(g, t);
        else g.clear(), std::for_each(t.begin(), t.end(), [](auto& col) { std::fill(col.begin(), col.end(), std::string()); });
      }
      agree(g, t);
      // An ASSERT inside a lambda leaves only that lambda, so the test itself has to stop here, or
      // the steps after a mismatch would bury it in further failures.
      if (HasFatalFailure()) return;
    }
    // Checked only after all the steps, so any later write that leaked into shared blocks would be
    // found.
    for (const auto& [copy, table] : copies) agree(copy, table);
  }
}

// Rows are moved column piece by column piece on several threads; only the calling thread is asked
// whether to go on, as often whatever the threads do, and a stop at any ask leaves the grid as it
// was.
TEST_F(Sheet, RowsMovedOnSeveralThreadsAskOnlyTheCallerAndStopWhole)
{
  const int n = 8192, m = 130;   // two rounds of pieces
  SheetGrid g(n, m);
  for (int c = 0; c < m; ++c)
    for (int r = 0; r < n; ++r) g.setcell(r, c, std::to_string(r * 7 + c));
  const SheetGrid before = g;
  std::vector<int> order(n);
  // 7919 is odd and 8192 a power of two, so the products modulo n hit every row exactly once, as a
  // permutation must. Row 1 takes old row 7919 and row 2 takes 15838 - 8192 = 7646.
  for (int r = 0; r < n; ++r) order[r] = (r * 7919) % n;
  const auto caller = std::this_thread::get_id();
  const auto asks = [&](SheetGrid& x) {
    int count = 0;
    bool elsewhere = false;
    EXPECT_TRUE(x.permuterows(order, [&](double) {
      elsewhere |= std::this_thread::get_id() != caller;
      ++count;
      return true;
    }));
    EXPECT_FALSE(elsewhere);
    return count;
  };
  SheetGrid moved = g;
  const int asked = asks(moved);
  ASSERT_GE(asked, 2) << "asks as it goes";
  // Cells were filled with r * 7 + c, so each text tells its old row: row 97 takes old row 6287,
  // and its column 7 must read 6287 * 7 + 7 = 44016.
  for (int c = 0; c < m; c += 7)
    for (int r = 0; r < n; r += 97) ASSERT_EQ(moved.cell(r, c), std::to_string(order[r] * 7 + c));
  for (int threads : {1, 8}) {
    setworkerthreads(threads);
    SheetGrid again = g;
    EXPECT_EQ(asks(again), asked) << threads << " threads";
    EXPECT_EQ(again.cell(4000, 33), moved.cell(4000, 33));
    // Refuses at each ask in turn, from the first to the last. At the last one nearly all the work
    // is done, and the grid must still be untouched.
    for (int stop = 0; stop < asked; ++stop) {
      SheetGrid x = g;
      int k = 0;
      EXPECT_FALSE(x.permuterows(order, [&](double) { return k++ < stop; })) << stop;
      // Stronger than equal texts: x must still share its storage with the grid it was copied
      // from, so the rows were not written and then put back.
      EXPECT_TRUE(x.samecells(before)) << stop;
    }
  }
  // Leaves the setting at 0 rather than at the 8 of the last round.
  setworkerthreads(0);
}

TEST(SheetAttributes, ColoursSymbolsAndTypes)
{
  TAlphaColor c;
  EXPECT_TRUE(colorfromtext(QStringLiteral("Black"), c));
  EXPECT_EQ(c, 0xFF000000u);
  EXPECT_TRUE(colorfromtext(QStringLiteral("red"), c));
  EXPECT_EQ(c, 0xFFFF0000u);
  EXPECT_TRUE(colorfromtext(QStringLiteral("#80FF0000"), c));
  EXPECT_EQ(c, 0x80FF0000u);
  // A text that is no colour returns false and also sets black. c holds 0x80FF0000 before the
  // loop, so a function that left it alone would fail here.
  for (const char* bad : {"", "#FF00", "#GG000000", "Nocolour"}) {
    EXPECT_FALSE(colorfromtext(QString::fromLatin1(bad), c)) << bad;
    EXPECT_EQ(c, 0xFF000000u);
  }
  EXPECT_EQ(colortotext(0xFF000000u), "Black");
  EXPECT_EQ(colortotext(0xFF123456u), "#FF123456");
  // Every name must survive the way to its colour and back, which also means that no two names in
  // the list may share a colour.
  for (const QString& name : colornames()) EXPECT_EQ(colortotext(rowcolor(name)), name);
  EXPECT_EQ(symbolnames().size(), 24);
  EXPECT_EQ(symbolnames()[12], "Fill triang");
  // A valid symbol name comes back unchanged, and one that differs only in case comes back in the
  // listed spelling.
  EXPECT_EQ(validsymbol(QStringLiteral("Inv. triang")), "Inv. triang");
  EXPECT_EQ(validsymbol(QStringLiteral("dot")), "Dot");
  EXPECT_EQ(columntypes(), (QStringList{"-", "Group", "Ordinal", "Nominal", "Binary", "String"}));
}

} // namespace
