/*
 * Exercises the undo history of a data sheet: recording, stepping back and forth, the limit on
 * snapshots and the dirty flag. SetUp gives each test a new sheet with one start snapshot to
 * return to. Changes then arrive in two ways: type goes through setData and leaves a step for a
 * single cell, while command records one snapshot of the whole result. The tests step with undo
 * and redo, then read the outcome from the sheet and the refusals from the scripted dialogs.
 */
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "sheettestutil.h"
#include "workbench/undo.h"

namespace {

// The sheet and its history as the main window sets them up at start.
class Undo : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The scripted dialogs outlive a single test, so messages left by an earlier one would
    // otherwise show up in errors().
    scripted().clear();
    initializeGrid(sheet);
    undo.undosave(false);
    undo.undopt = 0;
  }
  // The user's own edit of a cell.
  void type(int r, int c, const QString& text) { sheet.setData(sheet.cellindex(r, c), text, Qt::EditRole); }
  // A command that rewrites cells and records one snapshot afterwards.
  template <class F>
  void command(F change)
  {
    // With doundo off, undosave records nothing, so the writes inside change() leave no steps of
    // their own. It has to be on again before the undosave below, or the command would be missing
    // from the history.
    undo.doundo = false;
    sheet.beginbatch();
    change();
    sheet.endbatch();
    undo.doundo = true;
    undo.undosave(false);
  }
  // Reading also empties the list, so each check sees just the messages since the previous call.
  QStringList errors()
  {
    const QStringList m = scripted().messageTexts();
    scripted().clear();
    return m;
  }

  DataSheet sheet;
  // Holds a reference to sheet, so it must stay declared after it: members are built in this order
  // and destroyed in reverse.
  UndoStore undo{sheet};
};

TEST_F(Undo, NothingToUndoOrRedoAtStart)
{
  EXPECT_FALSE(sheet.dirtyflag) << "the start snapshot does not mark the sheet";
  undo.undo();
  undo.redo();
  EXPECT_EQ(errors(), (QStringList{"Cannot undo", "Cannot redo"}));
}

TEST_F(Undo, TypedCellsStepBackAndForth)
{
  type(3, 4, "5");
  EXPECT_TRUE(sheet.dirtyflag);
  undo.undo();
  EXPECT_EQ(sheet.cell(3, 4), "");
  undo.redo();
  EXPECT_EQ(sheet.cell(3, 4), "5");
  undo.undo();
  // A new edit after an undo discards the undone "5", which is why the redo that follows is
  // refused.
  type(4, 4, "6");
  undo.redo();
  EXPECT_EQ(errors(), QStringList{"Cannot redo"});
  EXPECT_EQ(sheet.cell(3, 4), "");

  type(5, 4, "7");
  type(6, 5, "8");
  undo.undo();
  undo.undo();
  undo.undo();
  EXPECT_TRUE(errors().isEmpty());
  for (int r = 3; r < 8; ++r) EXPECT_TRUE(sheet.cellempty(r, 4) && sheet.cellempty(r, 5));
  undo.undo();
  EXPECT_EQ(errors(), QStringList{"Cannot undo"});
  undo.redo();
  undo.redo();
  EXPECT_EQ(sheet.cell(4, 4), "6");
  EXPECT_EQ(sheet.cell(5, 4), "7");
  EXPECT_TRUE(sheet.cellempty(6, 5));
}

TEST_F(Undo, CellEditsAndWholeSheetChangesMix)
{
  type(3, 4, "1");
  command([&] {
    sheet.setsize(120, 32);
    for (int r = 3; r < 120; ++r) sheet.setcell(r, 31, QStringLiteral("w"));
    sheet.setcaption(QStringLiteral("grown.dat"));
  });
  type(110, 31, "edited");
  type(4, 4, "2");
  undo.undo(); // the edit of (4, 4)
  EXPECT_TRUE(sheet.cellempty(4, 4));
  EXPECT_EQ(sheet.cell(110, 31), "edited");
  undo.undo(); // the edit of (110, 31)
  EXPECT_EQ(sheet.cell(110, 31), "w");
  // One step has to bring back size, cells and caption together: 120 by 32 returns to 102 by 30.
  undo.undo(); // the command
  EXPECT_EQ(sheet.rowcount(), 102);
  EXPECT_EQ(sheet.colcount(), 30);
  EXPECT_EQ(sheet.cell(3, 4), "1");
  EXPECT_EQ(sheet.caption(), "Untitled");
  undo.redo();
  EXPECT_EQ(sheet.rowcount(), 120);
  EXPECT_EQ(sheet.cell(119, 31), "w");
  EXPECT_EQ(sheet.caption(), "grown.dat");
  undo.redo();
  undo.redo();
  EXPECT_EQ(sheet.cell(110, 31), "edited");
  EXPECT_EQ(sheet.cell(4, 4), "2");
  EXPECT_TRUE(errors().isEmpty());
}

TEST_F(Undo, UndoGivesBackExactlyWhatWasShown)
{
  // A bounded snapshot, then a command writing beyond the old bound: undo clears those cells.
  sheet.setcell(5, 6, QStringLiteral("3"));
  undo.undosave(true);
  EXPECT_EQ(undo.undostatelist.back().maxrow, 5);
  EXPECT_EQ(undo.undostatelist.back().maxcol, 6);
  command([&] {
    sheet.setcell(50, 20, QStringLiteral("far"));
    sheet.setcell(2, 25, QStringLiteral("name"));
  });
  undo.undo();
  EXPECT_TRUE(sheet.cellempty(50, 20));
  // Column 25 lies beyond the snapshot's maxcol of 6, yet its starting text "V" must return, not
  // an empty cell.
  EXPECT_EQ(sheet.cell(2, 25), "V");
  EXPECT_EQ(sheet.cell(5, 6), "3");

  // Rows removed by a command come back with their own attributes.
  command([&] {
    sheet.setcell(100, 1, QStringLiteral("Red"));
    sheet.setcell(100, 3, QStringLiteral("last but one"));
  });
  command([&] { sheet.setsize(92, 30); });
  undo.undo();
  EXPECT_EQ(sheet.rowcount(), 102);
  EXPECT_EQ(sheet.cell(100, 1), "Red");
  EXPECT_EQ(sheet.cell(100, 3), "last but one");
  EXPECT_EQ(sheet.cell(101, 2), "Dot");
}

TEST_F(Undo, ASortRecordedAfterSortingUndoesToTheUnsortedSheet)
{
  putcolumn(sheet, 4, 3, {"3", "1", "2"});
  undo.undosave(false);
  // A sort records the sorted sheet, like every command.
  command([&] {
    SheetGrid g = sheet.grid();
    std::vector<int> order(static_cast<std::size_t>(g.rowcount()));
    for (int r = 0; r < g.rowcount(); ++r) order[static_cast<std::size_t>(r)] = r;
    // Entry r names the old row that moves to row r: rows 3, 4, 5 holding 3, 1, 2 become 1, 2, 3.
    order[3] = 4;
    order[4] = 5;
    order[5] = 3;
    g.permuterows(order);
    sheet.setgrid(g);
  });
  EXPECT_EQ(sheet.cell(3, 4), "1");
  type(5, 4, "30");
  undo.undo();
  EXPECT_EQ(sheet.cell(5, 4), "3") << "the sorted sheet before the edit";
  EXPECT_EQ(sheet.cell(3, 4), "1");
  undo.undo();
  EXPECT_EQ(sheet.cell(3, 4), "3") << "the unsorted sheet";
  undo.redo();
  undo.redo();
  EXPECT_EQ(sheet.cell(5, 4), "30");
  EXPECT_EQ(sheet.cell(5, 0), "1") << "whole rows moved";
}

TEST_F(Undo, TenSnapshotsAreKept)
{
  for (int i = 1; i <= 11; ++i) command([&] { sheet.setcell(3, 4, QString::number(i)); });
  int steps = 0;
  // The failing undo is counted too, hence steps - 1 below. The cap of 20 ends the loop if undo
  // never refuses.
  while (errors().isEmpty() && steps < 20) {
    undo.undo();
    ++steps;
  }
  // Eleven snapshots after the start one: the oldest two fell out, nine steps back remain.
  EXPECT_EQ(steps - 1, 9);
  EXPECT_EQ(sheet.cell(3, 4), "2");
  int snapshots = 0;
  for (const auto& s : undo.undostatelist) snapshots += s.wholegrid;
  EXPECT_EQ(snapshots, 10);
}

TEST_F(Undo, CellStatesAfterADroppedSnapshotCannotBeUndone)
{
  type(3, 4, "a");
  for (int i = 1; i <= 10; ++i) command([&] { sheet.setcell(4, 4, QString::number(i)); });
  // The start snapshot is gone; the typed cell that followed it stays at the front.
  EXPECT_FALSE(undo.undostatelist.front().wholegrid);
  for (int i = 0; i < 9; ++i) undo.undo();
  EXPECT_TRUE(errors().isEmpty());
  EXPECT_EQ(sheet.cell(4, 4), "1");
  // The state before "1" is the typed cell alone, with no snapshot ahead of it to rebuild the
  // sheet from, so this step must be refused and change nothing.
  undo.undo();
  EXPECT_EQ(errors(), QStringList{"Cannot undo"});
  EXPECT_EQ(sheet.cell(4, 4), "1") << "never half restored";
  EXPECT_EQ(sheet.cell(3, 4), "a");
}

TEST_F(Undo, LargeSheetsAreRecordedAndShareTheirCells)
{
  command([&] {
    sheet.setsize(2003, 1004);
    for (int r = 3; r < 2003; ++r) sheet.setcell(r, 1003, QString::number(r));
  });
  // Written directly, so it becomes a step only at the undosave below.
  sheet.setcell(2002, 1003, QStringLiteral("changed"));
  EXPECT_LT(sheet.grid().unsharedbytes(), 4096u) << "a write after a snapshot copies only its block";
  undo.undosave(false);
  undo.undo();
  EXPECT_EQ(sheet.cell(2002, 1003), "2002");
  undo.undo();
  EXPECT_EQ(sheet.rowcount(), 102);
  EXPECT_TRUE(errors().isEmpty());
}

TEST_F(Undo, DirtyFlagAndRecordingSwitch)
{
  EXPECT_FALSE(sheet.dirtyflag);
  undo.doundo = false;
  undo.undosave(false);
  EXPECT_FALSE(sheet.dirtyflag);
  EXPECT_EQ(undo.undostatelist.size(), 1u);
  undo.doundo = true;
  type(3, 4, "1");
  sheet.dirtyflag = false;
  undo.undo();
  undo.redo();
  EXPECT_FALSE(sheet.dirtyflag) << "undo and redo leave the flag alone";
  // The redo already put "1" back, so the list keeps the start snapshot and the first edit.
  type(3, 4, "1");
  EXPECT_EQ(undo.undostatelist.size(), 2u) << "an edit that changes nothing is no step";
}

} // namespace
