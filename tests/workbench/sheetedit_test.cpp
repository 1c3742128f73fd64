#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "ScriptedDialogs.h"
#include "numerics/random.h"
#include "sheettestutil.h"
#include "workbench/gridtext.h"
#include "workbench/printing.h"
#include "workbench/sheetattributes.h"
#include "workbench/sheetgrid.h"
#include "workbench/sheetedit.h"
#include "workbench/workbook.h"

namespace {

TEST(Printplacement, SixtyPercentOfTheWidthAndTallPicturesScaledToThePage)
{
  const QSizeF a4(9921, 14031);   // A4 at 1200 dpi
  const QRectF wide = printplacement(a4, QSize(800, 400));
  EXPECT_DOUBLE_EQ(wide.left(), 0.2 * a4.width());
  EXPECT_DOUBLE_EQ(wide.top(), 0.2 * a4.height());
  EXPECT_DOUBLE_EQ(wide.width(), 0.6 * a4.width());
  EXPECT_DOUBLE_EQ(wide.height(), 0.3 * a4.width());
  // Twice as tall as wide would run off the page: it ends 20 % above the bottom instead.
  const QRectF tall = printplacement(a4, QSize(400, 800));
  EXPECT_DOUBLE_EQ(tall.bottom(), 0.8 * a4.height());
  EXPECT_DOUBLE_EQ(tall.width(), tall.height() / 2);
  EXPECT_LE(tall.right(), a4.width());
  EXPECT_TRUE(printplacement(a4, QSize(0, 10)).isEmpty());
}

TEST(SheetEdit, PasteFillsDefaultsAndGrows)
{
  DataSheet sheet;
  initializeGrid(sheet);
  for (int r = 3; r < 102; ++r) sheet.setcell(r, 3, QString());
  const auto pastetext = [&sheet](int r, int c, const QString& text) {
    SheetGrid g = sheet.grid();
    ::pastetext(g, r, c, text);
    sheet.setgrid(std::move(g));
  };
  pastetext(100, 28, QStringLiteral("1\t2\t3\n4\r\n"));
  EXPECT_EQ(sheet.rowcount(), 102) << "a trailing line break adds no row";
  EXPECT_EQ(sheet.colcount(), 31);
  EXPECT_EQ(sheet.cell(100, 30), "3");
  EXPECT_EQ(sheet.cell(1, 30), "-");
  EXPECT_EQ(sheet.cell(2, 30), "30");
  EXPECT_EQ(sheet.cell(2, 29), "Z") << "names that exist stay";
  EXPECT_EQ(sheet.cell(101, 3), "99");
  EXPECT_TRUE(sheet.cellempty(99, 3));
  // Into the colour column: text that is no colour becomes "Black".
  pastetext(3, 1, QStringLiteral("Red\tStar\nnot a colour"));
  EXPECT_EQ(sheet.cell(3, 1), "Red");
  EXPECT_EQ(sheet.cell(3, 2), "Star");
  EXPECT_EQ(sheet.cell(4, 1), "Black");
  EXPECT_EQ(sheettext(sheet, {3, 4}, {1, 2}), "Red\tStar\r\nBlack\tDot");
}

// Paste packs each block of the grid once: the cells are those of writing each pasted cell in turn
// (cells beyond a short row kept, defaults where a touched attribute is empty, the colour rule),
// at origins inside and across the grid's blocks, over cells and over empty ones; the grid takes no
// more room than the same cells packed whole; a stop at any point leaves the grid as it was.
TEST(SheetEdit, PasteIsCellByCellWritingPackedAndStopsCleanly)
{
  std::mt19937 rng(5);
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const QStringList words = {"", "1", "-2.5e3", "Red", "x y", "\"q\"\"t\"", "\"a\tb\"", "\"l\r\nm\"", "ü", "Star", "1,234"};
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    SheetGrid g(300, 12);
    for (int k = 0; k < 600; ++k) g.setcell(pick(300), pick(12), QString(words[pick(static_cast<int>(words.size()))]).remove('"').toStdString());
    std::vector<int> same(static_cast<std::size_t>(g.rowcount()));
    std::iota(same.begin(), same.end(), 0);
    g.permuterows(same);   // packed: the blocks the paste leaves are as tight as it makes its own
    QString text;
    const int lines = 1 + pick(trial % 2 ? 400 : 6);
    for (int i = 0; i < lines; ++i) {
      const int cells = 1 + pick(5);
      for (int j = 0; j < cells; ++j) text += (j ? QStringLiteral("\t") : QString()) + words[pick(static_cast<int>(words.size()))];
      if (i + 1 < lines || pick(2)) text += "\r\n";
    }
    const int r0 = 1 + pick(260), c0 = 1 + pick(8);
    // Each cell written in turn, as Paste did before it packed the blocks.
    SheetGrid expected = g;
    const std::vector<QStringList> rows = texttogrid(text);
    int width = 0;
    for (const QStringList& row : rows) width = std::max(width, static_cast<int>(row.size()));
    expected.resize(std::max(expected.rowcount(), r0 + static_cast<int>(rows.size())), std::max(expected.colcount(), c0 + width));
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (int j = 0; j < rows[i].size(); ++j) {
        const int r = r0 + static_cast<int>(i), c = c0 + j;
        TAlphaColor color;
        expected.setcell(r, c, c == 1 && r > 2 && !colorfromtext(rows[i][j], color) ? std::string("Black") : rows[i][j].toStdString());
      }
    for (int r = std::max(r0, 3); r < r0 + static_cast<int>(rows.size()); ++r) {
      if (expected.cellempty(r, 1)) expected.setcell(r, 1, "Black");
      if (expected.cellempty(r, 2)) expected.setcell(r, 2, "Dot");
      if (expected.cellempty(r, 3)) expected.setcell(r, 3, std::to_string(r - 2));
    }
    for (int c = std::max(c0, 4); c < c0 + width; ++c) {
      if (expected.cellempty(1, c)) expected.setcell(1, c, "-");
      if (expected.cellempty(2, c)) expected.setcell(2, c, std::to_string(c));
    }

    const PastedCells cells = texttocells(text);
    SheetGrid pasted = g;
    ASSERT_TRUE(pastecells(pasted, r0, c0, cells));
    ASSERT_EQ(pasted.rowcount(), expected.rowcount());
    ASSERT_EQ(pasted.colcount(), expected.colcount());
    for (int r = 0; r < expected.rowcount(); ++r)
      for (int c = 0; c < expected.colcount(); ++c) ASSERT_EQ(pasted.cell(r, c), expected.cell(r, c)) << r << "," << c;
    SheetGrid packed = pasted;
    same.resize(static_cast<std::size_t>(packed.rowcount()));
    std::iota(same.begin(), same.end(), 0);
    packed.permuterows(same);
    g = expected = SheetGrid();   // their blocks are no longer shared with the pasted grid
    EXPECT_EQ(pasted.unsharedbytes(), packed.unsharedbytes());

    // Stopped at its k-th question: the grid as it was.
    const SheetGrid original = pasted;
    for (int stop = 0;; ++stop) {
      SheetGrid target = original;
      int asked = 0;
      if (pastecells(target, r0, c0, cells, [&](double) { return asked++ < stop; })) break;
      ASSERT_TRUE(target.samecells(original)) << "stopped at " << stop;
    }
  }
}

TEST(SheetEdit, MovesStayInsideTheDataAndCanBeUndone)
{
  scripted().clear();
  Workbook book;
  book.startup();
  DataSheet& sheet = book.sheet;
  putcolumn(sheet, 4, 3, {"a", "b", "c"});
  EXPECT_TRUE(movesheetrow(book, 3, 5));
  EXPECT_EQ(sheet.cell(3, 4), "b");
  EXPECT_EQ(sheet.cell(5, 4), "a");
  EXPECT_EQ(sheet.cell(5, 3), "1");
  EXPECT_FALSE(movesheetrow(book, 2, 5));
  EXPECT_FALSE(movesheetcolumn(book, 3, 6));
  EXPECT_TRUE(movesheetcolumn(book, 4, 6));
  EXPECT_EQ(sheet.cell(5, 6), "a");
  EXPECT_EQ(sheet.cell(0, 6), "A");
  EXPECT_EQ(sheet.cell(0, 4), "B");
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_EQ(sheet.cell(5, 4), "a") << "the column moves back";
  EXPECT_EQ(sheet.cell(0, 4), "A");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST(WorkbookStartup, EmptySheetOneSnapshotAndTheSeededStream)
{
  scripted().clear();
  Workbook book;
  EXPECT_EQ(activeworkbook(), &book);
  book.sheet.dirtyflag = true;
  book.landmarkpolygons = {{1, 2}};
  book.startup();
  EXPECT_FALSE(book.sheet.dirtyflag);
  EXPECT_EQ(book.sheet.rowcount(), 102);
  EXPECT_EQ(book.undostore.undostatelist.size(), 1u);
  EXPECT_EQ(book.undostore.undopt, 0);
  EXPECT_FALSE(book.undostore.first);
  EXPECT_TRUE(book.landmarkpolygons.empty());
  EXPECT_EQ(book.dictionarycode.size(), 3001);
  const double first = randomuniform();
  setrandomseed(-2);
  EXPECT_EQ(randomuniform(), first);
  book.undostore.undo();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Cannot undo"});
}

} // namespace
