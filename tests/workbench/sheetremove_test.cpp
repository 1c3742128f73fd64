#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedDialogs.h"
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

} // namespace
