#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedDialogs.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "sheetcommandsutil.h"
#include "workbench/sheetremove.h"

namespace {

class RemoveUninformative : public CommandTest {};

RemoveKinds kinds(bool allzero, bool allmissing, bool singleton, bool constant)
{
  return RemoveKinds{allzero, allmissing, singleton, constant};
}

// Which of the columns A..F survive each test on its own, in both decimal-separator settings.
TEST_F(RemoveUninformative, ColumnsByEachKindInBothSeparatorSettings)
{
  const char old = numberSettings().decimalSeparator;
  const struct {
    const char* name;
    RemoveKinds columns;
    std::vector<std::string> kept;
  } cases[] = {
      {"all zero", kinds(true, false, false, false), {"C", "D", "E", "F", "G", "H", "I"}},
      {"all missing", kinds(false, true, false, false), {"A", "C", "D", "E", "F", "G", "H", "I"}},
      {"singleton", kinds(false, false, true, false), {"A", "B", "D", "E", "F", "G"}},
      // Labels only: constant when they are all the same.
      {"constant", kinds(false, false, false, true), {"C", "E", "G"}},
      {"none", kinds(false, false, false, false), {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},
  };
  for (char sep : {'.', ','}) {
    numberSettings().decimalSeparator = sep;
    // The number with the other separator is a label: known and non-zero.
    const std::string half = sep == '.' ? "1.5" : "1,5";
    const std::string label = sep == '.' ? "1,5" : "1.5";
    for (const auto& t : cases) {
      SCOPED_TRACE(std::string(t.name) + " " + sep);
      book.startup();
      scripted().clear();
      sheet.setsize(6, 13);
      putrows(1, 4, {{"-", "-", "-", "-", "-", "-", "Group", "-", "-"},
                     {"A", "B", "C", "D", "E", "F", "G", "H", "I"},
                     {"0", "?", "0", "5", "5", "", "a", "0", label},
                     {"?", "?", "5", "5", "6", "", "b", "0", "0"},
                     {"0", "?", "0", "?", half, "", "a", label, "0"}});
      settle();
      const SheetGrid before = sheet.grid();
      removeuninformative(book, RemoveKinds{}, t.columns);
      std::vector<std::string> names;
      for (int c = 4; c < sheet.colcount(); ++c)
        if (!sheet.cellempty(2, c)) names.emplace_back(sheet.cellview(2, c));
      // The completely empty column F is never removed.
      auto expected = t.kept;
      if (std::find(expected.begin(), expected.end(), "F") == expected.end()) expected.push_back("F");
      std::sort(expected.begin(), expected.end());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, expected);
      // Whatever happened: changed, one undo step back.
      EXPECT_TRUE(sheet.dirtyflag);
      book.undostore.undo();
      EXPECT_TRUE(samegrid(sheet.grid(), before));
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
    }
  }
  numberSettings().decimalSeparator = old;
}

TEST_F(RemoveUninformative, RowsAreTestedOverTheColumnsThatRemain)
{
  sheet.setsize(9, 7);
  putrows(1, 4, {{"-", "-", "Group"}, {"x", "y", "g"}});
  putrows(3, 1, {{"Red", "Dot", "r1", "0", "0", ""},     // all zero
                 {"Red", "Dot", "r2", "0", "7", ""},     // its 7 stands in the removed column y
                 {"Red", "Dot", "r3", "0", "0", "a"},    // its group label counts
                 {"Red", "Dot", "r4", "1", "0", "b"},
                 {"Red", "Dot", "r5", "2", "0", ""},
                 {"Red", "Dot", "r6", "", "", ""}});      // empty: stays
  settle();
  const SheetGrid before = sheet.grid();
  removeuninformative(book, kinds(true, false, false, false), kinds(false, false, true, false));
  EXPECT_EQ(block(sheet, 2, 1, sheet.rowcount() - 1, sheet.colcount() - 1),
            (Block{{"", "", "", "x", "g"},
                   {"Red", "Dot", "r3", "0", "a"},
                   {"Red", "Dot", "r4", "1", "b"},
                   {"Red", "Dot", "r5", "2", ""},
                   {"Red", "Dot", "r6", "", ""}}));
  EXPECT_TRUE(sheet.dirtyflag);
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

// A sheet large enough to be read on several threads: the same lines go, whatever the thread
// count, and the cells that stay keep their texts and places.
TEST_F(RemoveUninformative, LargeSheetsLoseTheSameLinesOnAnyThreadCount)
{
  const int rows = 4500, cols = 50;
  std::vector<std::string> keptnames;
  SheetGrid results[2];
  for (int run = 0; run < 2; ++run) {
    setworkerthreads(run == 0 ? 1 : 8);
    book.startup();
    sheet.setsize(3 + rows, 4 + cols);
    sheet.beginbatch();
    for (int j = 0; j < cols; ++j) {
      sheet.setcell(2, 4 + j, QString::number(j));
      for (int i = 0; i < rows; ++i) {
        QString text = QString::number(1 + (i * 31 + j * 7) % 1000 / 8.0);
        if (j % 7 == 3) text = QStringLiteral("0");                       // zero columns
        else if (j == 20) text = i % 2 ? QStringLiteral("?") : QString(); // missing only
        else if (i % 1000 == 17) text = QStringLiteral("0");              // zero rows
        else if (i == 600 || (i == 601 && j % 2)) text = QStringLiteral("a"); // constant labels, then a mixed row
        sheet.setcell(3 + i, 4 + j, text);
      }
    }
    sheet.endbatch();
    settle();
    const SheetGrid before = sheet.grid();
    removeuninformative(book, kinds(true, false, false, true), kinds(true, true, false, false));
    results[run] = sheet.grid();
    std::vector<std::string> names;
    for (int c = 4; c < sheet.colcount(); ++c) names.emplace_back(sheet.cellview(2, c));
    if (run == 0) keptnames = names;
    EXPECT_EQ(names, keptnames);
    EXPECT_EQ(sheet.colcount(), 4 + cols - 7 - 1);
    EXPECT_EQ(sheet.rowcount(), 3 + rows - 5 - 1);   // rows 17, 1017, .., 4017 and the label row 600
    EXPECT_EQ(sheet.cellview(3 + 17, 4), "70.75");   // the old row 18 moved up
    EXPECT_EQ(block(sheet, 3 + 599, 4, 3 + 599, 5), (Block{{"79.875", "a"}}));   // the old row 601
    book.undostore.undo();
    EXPECT_TRUE(samegrid(sheet.grid(), before));
  }
  setworkerthreads(0);
  EXPECT_TRUE(samegrid(results[0], results[1]));
}

} // namespace
