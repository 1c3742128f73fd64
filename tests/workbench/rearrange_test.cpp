/*
 * Checks the commands that reshape the sheet: transposing, regrouping columns or rows, counting
 * pairs and stacking groups. A test fills cells with putrows, calls settle, keeps a copy of the
 * grid, scripts the answer to any question and runs the command on book. It then compares a block
 * of the sheet, given as top, left, bottom, right, and lets undoesexactly take the command back.
 * The order matters: the copy has to be taken after settle and before the command, as it is what
 * undo must restore.
 */
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "sheetcommandsutil.h"
#include "workbench/rearrange.h"
#include "workbench/selection.h"

namespace {

class Rearrange : public CommandTest {
protected:
  // Every command leaves the sheet changed and one undo step that gives back the sheet before it.
  void undoesexactly(const SheetGrid& before)
  {
    // Checked before the undo. Afterwards the sheet holds the old cells again, so a test can go on
    // with its first data.
    EXPECT_TRUE(sheet.dirtyflag);
    book.undostore.undo();
    EXPECT_TRUE(samegrid(sheet.grid(), before));
  }
};

TEST_F(Rearrange, TransposeTurnsRowsIntoColumnsWithTheirNames)
{
  putrows(3, 4, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
  sheet.setcell(3, 1, QStringLiteral("Red"));
  sheet.setcell(1, 5, QStringLiteral("Group"));
  settle();
  const SheetGrid before = sheet.grid();
  transposesheet(book);
  // Only the used data count, plus one spare each way: 3 + 2 + 1 rows and 4 + 3 + 1 columns.
  EXPECT_EQ(sheet.rowcount(), 6);
  EXPECT_EQ(sheet.colcount(), 8);
  // The added column and row carry no old name, type or colour: the row is named by its number.
  EXPECT_EQ(block(sheet, 1, 1, 5, 7), (Block{{"", "", "", "-", "-", "-", "-"},
                                              {"", "", "", "1", "2", "3", ""},
                                              {"Black", "Dot", "A", "1", "3", "5", ""},
                                              {"Black", "Dot", "B", "2", "4", "6", ""},
                                              {"Black", "Dot", "3", "", "", "", ""}}));
  const SheetGrid once = sheet.grid();
  // Twice: the values and names come back, with one more empty row and column.
  transposesheet(book);
  // Now three used columns and two used rows are turned: 3 + 3 + 1 rows, 4 + 2 + 1 columns. The
  // spare ones of the first run do not add up.
  EXPECT_EQ(sheet.rowcount(), 7);
  EXPECT_EQ(sheet.colcount(), 7);
  EXPECT_EQ(block(sheet, 2, 3, 6, 6),
            (Block{{"", "A", "B", ""}, {"1", "1", "2", ""}, {"2", "3", "4", ""}, {"3", "5", "6", ""}, {"4", "", "", ""}}));
  undoesexactly(once);
  // Each transpose is a step of its own, so a second undo reaches the sheet before the first one.
  book.undostore.undo();
  EXPECT_TRUE(samegrid(sheet.grid(), before));

  // An empty sheet stays as it is, silently.
  book.startup();
  const SheetGrid empty = sheet.grid();
  transposesheet(book);
  EXPECT_TRUE(samegrid(sheet.grid(), empty));
  // A command with nothing to do stores no undo step.
  EXPECT_EQ(book.undostore.undopt, 0);
}

TEST_F(Rearrange, GroupedColumnsBecomeRows)
{
  putrows(3, 4, {{"a1", "a2", "a3", "a4", "a5", "a6", "a7"}, {"b1", "b2", "b3", "b4", "b5", "b6", "b7"}});
  settle();
  const SheetGrid before = sheet.grid();
  scripted().inputAnswers = {QStringLiteral("3")};
  groupedcolumnstomultivar(book);
  EXPECT_EQ(scripted().questions, QStringList{"Cols/group:"});
  // The seventh column makes no whole group and is dropped.
  EXPECT_EQ(block(sheet, 3, 4, 4, 10), (Block{{"a1", "a2", "a3", "b1", "b2", "b3", ""}, {"a4", "a5", "a6", "b4", "b5", "b6", ""}}));
  EXPECT_EQ(sheet.cell(2, 4), "A") << "names stay";
  undoesexactly(before);

  // Unusable answers change nothing; a group wider than the sheet would only empty it.
  scripted().clear();
  scripted().inputAnswers = {QString(), QStringLiteral(""), QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("-2"),
                             QStringLiteral("8")};
  // Six calls, one message: the first five answers are dropped silently, and only 8, more than the
  // seven used columns, is explained.
  for (int i = 0; i < 6; ++i) groupedcolumnstomultivar(book);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"More columns per group than columns"});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(Rearrange, GroupedColumnsWidenTheSheet)
{
  Block rows;
  for (int i = 1; i <= 14; ++i) rows.push_back({"x" + std::to_string(i), "y" + std::to_string(i)});
  putrows(3, 4, rows);
  settle();
  const SheetGrid before = sheet.grid();
  scripted().inputAnswers = {QStringLiteral("2")};
  groupedcolumnstomultivar(book);
  // One group per row puts all 14 * 2 values in row 3, columns 4 to 31, and column 0 makes the
  // count 32.
  EXPECT_EQ(sheet.colcount(), 32);
  // Letters end with Z at column 29; the columns after it are named by their number.
  EXPECT_EQ(block(sheet, 1, 29, 3, 31), (Block{{"-", "-", "-"}, {"Z", "30", "31"}, {"y13", "x14", "y14"}}));
  // Row 4 held x2 and y2 before: the old cells are emptied once their values have moved up.
  EXPECT_EQ(block(sheet, 3, 4, 4, 6), (Block{{"x1", "y1", "x2"}, {"", "", ""}}));
  undoesexactly(before);
}

TEST_F(Rearrange, GroupedRowsBecomeOneRow)
{
  putrows(3, 4, {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"7", "8"}, {"9", "10"}});
  settle();
  const SheetGrid before = sheet.grid();
  scripted().inputAnswers = {QStringLiteral("2")};
  groupedrowstomultivar(book);
  EXPECT_EQ(scripted().questions, QStringList{"Rows/group:"});
  // Rows 3 and 4 join into one, rows 5 and 6 into the next. The fifth row makes no whole group, so
  // 9 and 10 are dropped.
  EXPECT_EQ(block(sheet, 3, 4, 5, 7), (Block{{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"", "", "", ""}}));
  undoesexactly(before);
  scripted().clear();
  scripted().inputAnswers = {QStringLiteral("6")};
  groupedrowstomultivar(book);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"More rows per group than rows"});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(Rearrange, ObservationsBecomeAContingencyTable)
{
  putrows(3, 4, {{"1", "5"}, {"2", "5"}, {"1", "6"}, {"1", "5"}, {"2", "?"}});
  settle();
  const SheetGrid before = sheet.grid();
  observationstocontingency(book, SheetSelection::range(3, 4, 7, 5));
  // The first column's values name the rows and the second's the columns. The pair 1, 5 occurs
  // twice, 2 with 6 never, and the row with "?" is not counted. The rows below keep their names
  // but lose their data.
  EXPECT_EQ(block(sheet, 2, 3, 7, 5), (Block{{"", "c5", "c6"},
                                              {"r1", "2", "1"},
                                              {"r2", "1", "0"},
                                              {"3", "", ""},
                                              {"4", "", ""},
                                              {"5", "", ""}}));
  undoesexactly(before);
  // A selection one column wide is refused before any change.
  observationstocontingency(book, SheetSelection::range(3, 4, 7, 4));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Must select two columns"});
  EXPECT_TRUE(samegrid(sheet.grid(), before));
}

TEST_F(Rearrange, StackGroupedRowsSkipsRowsWithoutAGroup)
{
  sheet.setcell(1, 4, QStringLiteral("Group"));
  putrows(3, 4, {{"A", "1"}, {"B", "2"}, {"A", "3"}, {"?", "4"}, {"B", "5"}});
  sheet.setcell(2, 5, QStringLiteral("v"));
  settle();
  const SheetGrid before = sheet.grid();
  stackgroupedrows(book, SheetSelection::range(3, 4, 7, 5));
  // A gets 1 and 3, B gets 2 and 5; the 4 beside "?" goes nowhere. Both columns take the name of
  // the value column, and the type Group gives way to "-".
  EXPECT_EQ(block(sheet, 1, 4, 5, 5), (Block{{"-", "-"}, {"v", "v"}, {"1", "2"}, {"3", "5"}, {"", ""}}));
  undoesexactly(before);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Rearrange, ValuePairsBecomeAMatrixOfCounts)
{
  // The command takes no selection and reads the first two data columns; the 9 in the third has no
  // part in the counts.
  putrows(3, 4, {{"x", "p", "9"}, {"y", "p"}, {"x", "q"}, {"x", "p"}});
  settle();
  const SheetGrid before = sheet.grid();
  valuepairstomatrix(book);
  // The sheet shrinks to the table, 3 + 2 rows and 4 + 2 columns, without the spare row and column
  // that transposing leaves.
  EXPECT_EQ(sheet.rowcount(), 5);
  EXPECT_EQ(sheet.colcount(), 6);
  // Here the first value of a pair names the column and the second the row: x with p occurs twice,
  // y with q never, which is written as 0.
  EXPECT_EQ(block(sheet, 1, 1, 4, 5), (Block{{"", "", "", "-", "-"},
                                              {"", "", "", "x", "y"},
                                              {"Black", "Dot", "p", "2", "1"},
                                              {"Black", "Dot", "q", "1", "0"}}));
  undoesexactly(before);
  book.startup();
  const SheetGrid empty = sheet.grid();
  valuepairstomatrix(book);
  EXPECT_TRUE(samegrid(sheet.grid(), empty));
}

} // namespace
