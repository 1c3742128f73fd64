// The editing commands from the main window: clipboard, find and replace, remove, sort, drag.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "ScriptedDialogs.h"
#include "widgets/SheetFindDialogs.h"
#include "workbench/mainForm.h"

namespace {

// Drives the main window's editing commands end to end: a test writes cells into the form's sheet,
// selects some, runs a command through its method, a button, a shortcut or a menu action, then
// compares cells, clipboard and messages. Every test gets a new form, while the scripted dialogs
// are shared and so are cleared first. Sheet coordinates are row, then column: rows 1 and 2 hold
// type and name, columns 1 to 3 colour, symbol and name, and data start at row 3, column 4. The
// grid's view indexes are one lower, as row 0 and column 0 are not in its model.
class MainWindowEdit : public ::testing::Test {
protected:
  void SetUp() override
  {
    scripted().clear();
    form = new TmainForm;
    form->show();
    QApplication::processEvents();
  }
  void TearDown() override
  {
    // The edits of a test leave the flag set; the form is deleted as an unchanged one.
    form->dirtyflag = false;
    delete form;
  }
  QTableView* grid() const { return form->MainGrid; }
  QString cell(int r, int c) const { return form->sheet.cell(r, c); }
  // The focused cell in grid coordinates.
  std::pair<int, int> current() const
  {
    // The pair is column first, the reverse of cell(): pair(6, 40) is cell(40, 6).
    const QModelIndex i = grid()->currentIndex();
    return {DataSheet::gridcol(i.column()), DataSheet::gridrow(i.row())};
  }

  TmainForm* form = nullptr;
};

TEST_F(MainWindowEdit, ClipboardRoundTrip)
{
  form->sheet.setcell(3, 4, QStringLiteral("1"));
  form->sheet.setcell(3, 5, QStringLiteral("2,5"));
  form->sheet.setcell(4, 4, QStringLiteral("x y"));
  form->selectrange(3, 4, 4, 5);
  form->MenuItemCopyClick();
  // The TAB at the end stands for the empty cell (4, 5): a row keeps its full width, and no line
  // break follows the last row.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2,5\r\nx y\t");
  form->selectrange(10, 7, 10, 7);
  // One selected cell is the top left corner of the paste: the 2 by 2 block fills rows 10 and 11,
  // columns 7 and 8.
  form->MenuItemPasteClick();
  EXPECT_EQ(cell(10, 7), "1");
  EXPECT_EQ(cell(10, 8), "2,5");
  EXPECT_EQ(cell(11, 7), "x y");
  EXPECT_TRUE(cell(11, 8).isEmpty());
  EXPECT_TRUE(form->dirtyflag);

  // The toolbar's buttons do the same; cut can be undone.
  form->selectcolumns({7});
  form->cutButton->click();
  // Seven line breaks for the empty rows 3 to 9, then row 10: a column selection copies from the
  // first data row, without type and name.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\nx y\r\n"));
  EXPECT_TRUE(cell(10, 7).isEmpty());
  EXPECT_EQ(cell(2, 7), "D") << "the column's name stays";
  form->undo();
  EXPECT_EQ(cell(10, 7), "1");
  // The first undo took back the cut, this one the paste before it. The clipboard still holds the
  // cut column for the paste below.
  form->undo();
  EXPECT_TRUE(cell(10, 7).isEmpty());
  // Whole columns pasted back land where they came from.
  form->selectcolumns({9});
  form->pasteButton->click();
  EXPECT_EQ(cell(10, 9), "1");
  EXPECT_EQ(cell(11, 9), "x y");
  // The column's 99 lines fill rows 3 to 101 exactly, so no row is added.
  EXPECT_EQ(form->sheet.rowcount(), 102);

  form->selectallButton->click();
  form->MenuItemCopyClick();
  // Select all starts at cell (1, 1): three empty attribute cells of the type row come before the
  // first column's "-".
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("\t\t\t-\t-"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MainWindowEdit, MenuItemsAndShortcutsReachTheCommands)
{
  form->sheet.setcell(3, 4, QStringLiteral("a"));
  form->sheet.setcell(4, 4, QStringLiteral("b"));
  form->selectrange(3, 4, 4, 4);
  // Qt delivers window shortcuts only in the active window, so the form is activated and the grid
  // focused before any key is sent.
  form->activateWindow();
  QApplication::setActiveWindow(form);
  grid()->setFocus();
  QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\r\nb");
  QTest::keyClick(grid(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(cell(3, 4).isEmpty());
  form->selectrange(5, 6, 5, 6);
  QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(cell(6, 6), "b");
  QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(form->selection().top, 1);
  EXPECT_EQ(form->selection().left, 1);

  // The menu's items run the same commands.
  form->selectcolumns({6});
  form->findChild<QAction*>(QStringLiteral("sortascMenuItem"))->trigger();
  // The values stood in rows 5 and 6; sorting moves them to the top, with the empty cells after
  // them.
  EXPECT_EQ(cell(3, 6), "a");
  scripted().inputAnswers = {QStringLiteral("z")};
  form->findChild<QAction*>(QStringLiteral("MenuItemFill"))->trigger();
  EXPECT_EQ(cell(3, 6), "z");
  form->findChild<QAction*>(QStringLiteral("MenuItemTranspose"))->trigger();
  // Transposing takes cell (r, c) to (c - 1, r + 1), so (3, 6) lands at (5, 4).
  EXPECT_EQ(cell(5, 4), "z") << "data column 3 became data row 3";
  // These are only looked up by object name and checked to be enabled, not run.
  for (const char* name : {"MenuItemInsertrows", "MenuItemInsertcols", "MenuItemRemove", "MenuItemFind", "MenuItemReplace",
                           "MenuItemGroupcolMulti", "MenuItemGrouprowMultivar", "MenuItemNomtoConting",
                           "MenuItemStackGroups", "MenuItemValuePairs", "MenuItemSortdesc"})
    EXPECT_TRUE(form->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(MainWindowEdit, FindDialogSelectsTheFoundCell)
{
  form->sheet.setcell(3, 4, QStringLiteral("1"));
  form->sheet.setcell(40, 6, QStringLiteral("xyz"));
  form->MenuItemFindClick();
  SheetFindDialog* dialog = form->FindDialog1;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findEdit->itemText(0), "empty");
  dialog->findEdit->setCurrentText(QStringLiteral("x"));
  dialog->findButton->click();
  EXPECT_EQ(current(), std::pair(6, 40));
  EXPECT_EQ(form->selection().mode, SelectionMode::CellRange);
  EXPECT_EQ(form->selection().top, 40);
  // The next search goes on one row below the hit, in the same column.
  EXPECT_EQ(form->findstartcol, 6);
  EXPECT_EQ(form->findstartrow, 41);
  EXPECT_EQ(grid()->rowAt(0), 39) << "the found cell is the top row in view";
  EXPECT_EQ(grid()->columnAt(0), 5) << "and the left column";
  EXPECT_TRUE(form->findhistory.contains("x"));

  // Searching upwards from row 41 meets row 40 again, and the start moves to the row above it.
  dialog->previousButton->click();
  EXPECT_EQ(current(), std::pair(6, 40));
  EXPECT_EQ(form->findstartrow, 39);
  // "x" is only a part of "xyz", so matching whole cells finds nothing and the current cell stays.
  dialog->wholeCheck->setChecked(true);
  dialog->findButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Not found"});
  EXPECT_EQ(current(), std::pair(6, 40));

  // With the attributes shown their cells are searched too; "Close if Found" closes the dialog.
  form->rowAttribCheck->setChecked(true);
  dialog->closeCheck->setChecked(true);
  dialog->findEdit->setCurrentText(QStringLiteral("Dot"));
  dialog->findButton->click();
  EXPECT_EQ(current(), std::pair(2, 3));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MainWindowEdit, ReplaceDialogWritesTheSelectedCellsAndCanBeUndone)
{
  form->sheet.setcell(3, 4, QStringLiteral("12"));
  form->sheet.setcell(4, 4, QStringLiteral("2"));
  form->sheet.setcell(3, 5, QStringLiteral("2"));
  // Stores the cells set up so far as the state that the later undo returns to.
  form->undosave(false);
  form->selectcolumns({4});
  form->MenuItemReplaceClick();
  // The pointer is used again after the second MenuItemReplaceClick, so the form has to keep one
  // dialog and show it again.
  SheetReplaceDialog* dialog = form->ReplaceDialog1;
  ASSERT_NE(dialog, nullptr);
  dialog->findEdit->setCurrentText(QStringLiteral("2"));
  dialog->replaceEdit->setCurrentText(QStringLiteral("5"));
  dialog->replaceButton->click();
  // The whole cell becomes the new text, not just the matching part: "12" gives "5", not "15".
  EXPECT_EQ(cell(3, 4), "5");
  EXPECT_EQ(cell(4, 4), "5");
  EXPECT_EQ(cell(3, 5), "2");
  EXPECT_EQ(cell(1, 4), "-");
  EXPECT_FALSE(dialog->isVisible());
  form->undo();
  EXPECT_EQ(cell(3, 4), "12");

  form->MenuItemReplaceClick();
  dialog->findEdit->setCurrentText(QStringLiteral("none"));
  dialog->replaceButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Not found"});
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainWindowEdit, RemoveSortAndInsertFollowTheSelection)
{
  // Rows 3 to 8 get 7, 6, 5, 4, 3, 2. Removing rows 4 and 6 takes out 6 and 4, so 7, 5, 3, 2 close
  // up from row 3.
  for (int r = 3; r <= 8; ++r) form->sheet.setcell(r, 4, QString::number(10 - r));
  form->selectrows({4, 6});
  form->MenuItemRemoveClick();
  EXPECT_EQ(form->sheet.rowcount(), 100);
  EXPECT_EQ(cell(3, 4), "7");
  EXPECT_EQ(cell(4, 4), "5");
  EXPECT_EQ(cell(5, 4), "3");
  EXPECT_EQ(cell(4, 3), "3") << "rows keep their names";

  form->selectcolumns({4});
  form->sortascMenuItemClick();
  EXPECT_EQ(cell(3, 4), "2");
  // Sorting moves whole rows: the 2 came from row 8, whose name was 8 - 2 = 6.
  EXPECT_EQ(cell(3, 3), "6");
  form->MenuItemSortdescClick();
  // Empty cells stay last in descending order too, or row 3 would be empty here.
  EXPECT_EQ(cell(3, 4), "7");
  form->undo();
  EXPECT_EQ(cell(3, 4), "2");

  scripted().inputAnswers = {QStringLiteral("2")};
  form->selectrange(4, 4, 4, 4);
  form->MenuItemInsertrowsClick();
  EXPECT_EQ(form->sheet.rowcount(), 102);
  // An inserted row is named "r" and its data row number, 4 - 2 = 2, which keeps it apart from the
  // rows named by a number alone.
  EXPECT_EQ(cell(4, 3), "r2");
  EXPECT_TRUE(cell(4, 4).isEmpty());
  EXPECT_EQ(grid()->model()->rowCount(), 101);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MainWindowEdit, DraggingMovesDataRowsOnly)
{
  form->sheet.setcell(3, 4, QStringLiteral("a"));
  form->sheet.setcell(4, 4, QStringLiteral("b"));
  form->sheet.setcell(4, 1, QStringLiteral("Red"));
  form->undosave(false);
  form->dragRadio->setChecked(true);
  EXPECT_TRUE(grid()->verticalHeader()->sectionsMovable());
  // Header sections count from 0 at sheet row 1, so section 3 is sheet row 4 and goes to sheet row
  // 3, taking its colour and name along.
  grid()->verticalHeader()->moveSection(3, 2);   // data row 2 above row 1
  EXPECT_EQ(cell(3, 4), "b");
  EXPECT_EQ(cell(3, 1), "Red");
  EXPECT_EQ(cell(3, 3), "2");
  // The type and name rows stay where they are.
  grid()->verticalHeader()->moveSection(0, 4);
  EXPECT_EQ(cell(1, 4), "-");
  EXPECT_EQ(cell(3, 4), "b");
  // One undo is enough to bring back "a": the refused move of the type row stored no step of its
  // own.
  form->undo();
  EXPECT_EQ(cell(3, 4), "a");
  form->selectRadio->setChecked(true);
  EXPECT_FALSE(grid()->verticalHeader()->sectionsMovable());
}

} // namespace
