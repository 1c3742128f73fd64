#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "numerics/random.h"
#include "sheettestutil.h"
#include "workbench/printing.h"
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
