// "Evaluate expression" through the menu: the selection rewritten as one undo step, the lists
// that insert their items, the history under the arrow keys, and a window that is only hidden.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "app/expressionForm.h"
#include "mainwindowtest.h"

namespace {

class ExpressionWindow : public MainWindowTest {
protected:
  // Returns whatever window the menu leaves behind, so that a second call can be compared with the
  // first to see whether it was reused.
  TexpressionForm* open()
  {
    choose("MenuItemExpression");
    return expressionForm;
  }
  void compute(TexpressionForm* f, const QString& text)
  {
    f->Edit1->setText(text);
    QTest::mouseClick(f->computeButton, Qt::LeftButton);
  }
  // Both top and bottom are included, counted as sheet rows, where the data begin at row 3.
  QStringList cells(int c, int top, int bottom)
  {
    QStringList v;
    for (int r = top; r <= bottom; ++r) v << main->sheet.cell(r, c);
    return v;
  }
};

// In this expression l takes the value of the cell to the left as it was before the run: the 1 in
// column B gives 1 * 2 + 5 = 7, with the old 5 of column A and not its new 10. In column A itself
// l counts as 0, so 5 gives 10. The missing "?" stays as it is.
TEST_F(ExpressionWindow, ComputesOverTheSelectionAsOneUndoStep)
{
  column(4, "A", {"5", "6", "7"});
  column(5, "B", {"1", "?", "3"});
  // The tests that choose undo store the filled sheet first, so that there is a state to go back
  // to.
  main->undosave(true);
  main->selectrange(3, 4, 5, 5);
  main->dirtyflag = false;
  TexpressionForm* f = open();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Evaluate expression");
  ASSERT_EQ(f->colListBox->count(), 26);
  EXPECT_EQ(f->colListBox->item(1)->text(), "%B");
  compute(f, "x * 2 + l");
  EXPECT_EQ(cells(4, 3, 5), (QStringList{"10", "12", "14"}));
  EXPECT_EQ(cells(5, 3, 5), (QStringList{"7", "?", "13"}));
  EXPECT_TRUE(main->dirtyflag);
  choose("undoMenuItem");
  EXPECT_EQ(cells(4, 3, 5), (QStringList{"5", "6", "7"}));
  EXPECT_EQ(cells(5, 3, 5), (QStringList{"1", "?", "3"}));
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(ExpressionWindow, ListsInsertAtTheCaret)
{
  // Column 5 is the second data column, item 1 of the list; once named, it is inserted as %Depth
  // instead of %B.
  main->sheet.setcell(2, 5, "Depth");
  TexpressionForm* f = open();
  f->Edit1->setText("2*");
  // Only the word before the bracketed remark is inserted. Setting the text had left the caret at
  // its end, hence "2*mean".
  f->valListBoxClick(f->valListBox->item(8));   // "mean (of current column)"
  EXPECT_EQ(f->Edit1->text(), "2*mean");
  f->opsListBoxClick(f->opsListBox->item(5));
  EXPECT_EQ(f->Edit1->text(), "2*meanmod");
  f->Edit1->setText("+x");
  f->Edit1->setCursorPosition(0);
  f->funListBoxClick(f->funListBox->item(9));   // "sqrt ()"
  EXPECT_EQ(f->Edit1->text(), "sqrt ()+x");
  // The caret goes to the end of the whole text (9 characters), not behind the inserted "sqrt ()"
  // (7), so the column name that follows is appended after "+x".
  EXPECT_EQ(f->Edit1->cursorPosition(), 9);
  f->colListBoxClick(f->colListBox->item(1));
  EXPECT_EQ(f->Edit1->text(), "sqrt ()+x%Depth");
}

TEST_F(ExpressionWindow, HistoryUnderTheArrowKeysAndKeptWhileHidden)
{
  column(4, "A", {"1", "2"});
  main->selectrange(3, 4, 4, 4);
  TexpressionForm* f = open();
  compute(f, "x + 1");
  compute(f, "x * 2");
  EXPECT_EQ(cells(4, 3, 4), (QStringList{"4", "6"}));
  compute(f, "sqrt(-x)");   // fails: no history entry
  // The first cell fails on sqrt(-4) and the run stops there, leaving the 6 below untouched.
  EXPECT_EQ(cells(4, 3, 4), (QStringList{"Error", "6"}));
  EXPECT_EQ(f->history, (QStringList{"x + 1", "x * 2"}));

  f->Edit1->setText("something typed");
  // The first Up goes to the entry before the last one computed, and a further Up stays at the
  // oldest. Down past the newest empties the line; the typed text is not kept.
  QTest::keyClick(f->Edit1, Qt::Key_Up);
  EXPECT_EQ(f->Edit1->text(), "x + 1");
  QTest::keyClick(f->Edit1, Qt::Key_Up);
  EXPECT_EQ(f->Edit1->text(), "x + 1");
  QTest::keyClick(f->Edit1, Qt::Key_Down);
  EXPECT_EQ(f->Edit1->text(), "x * 2");
  QTest::keyClick(f->Edit1, Qt::Key_Down);
  EXPECT_EQ(f->Edit1->text(), "");

  // Closing hides the window; the same window with its history comes back.
  QTest::mouseClick(f->closeButton, Qt::LeftButton);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(open(), f);
  EXPECT_EQ(f->history.size(), 2);
  f->close();
  EXPECT_EQ(expressionForm, f);
}

// Two cells are selected but the message comes once, and only the first cell is overwritten. Even
// this aborted run can be undone.
TEST_F(ExpressionWindow, SyntaxErrorOneMessageAndErrorInTheFirstCell)
{
  column(4, "A", {"1", "2"});
  main->undosave(true);
  main->selectrange(3, 4, 4, 4);
  TexpressionForm* f = open();
  compute(f, "2 * 7 mod 4");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Expected operator - aborting"});
  EXPECT_EQ(cells(4, 3, 4), (QStringList{"Error", "2"}));
  EXPECT_TRUE(f->history.isEmpty());
  choose("undoMenuItem");
  EXPECT_EQ(cells(4, 3, 4), (QStringList{"1", "2"}));
}

} // namespace
