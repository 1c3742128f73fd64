// The row colours and symbols dialog from the "Edit" menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "ScriptedDialogs.h"
#include "app/rowcolsymForm.h"
#include "mainwindowtest.h"

namespace {

// Opens the row colours and symbols dialog through the main window's menu and checks its table
// against the sheet. Each test fills the sheet, makes a selection, runs the menu command and then
// edits items of symGrid; the edits are expected to reach sheet columns 1 (colour) and 2 (symbol)
// at once. The selection comes first because the dialog builds its groups from it. Sheet, undo
// history and symbol pictures are reached through `main`, so their state can be checked apart from
// the form.
class RowColSym : public MainWindowTest {
protected:
  QString cell(int r, int c) const { return main->sheet.cell(r, c); }
  // A table cell without an item reads as an empty string, so a missing item fails the comparison
  // instead of dereferencing null.
  QStringList gridrow(TrowcolsymForm* f, int r) const
  {
    QStringList out;
    for (int c = 0; c < 3; ++c) out << (f->symGrid->item(r, c) ? f->symGrid->item(r, c)->text() : QString());
    return out;
  }
  // Rows 3 to 7: groups a, b, a, ?, b with their own colours and symbols.
  void groups()
  {
    // The type in row 1 makes column 4 the grouping column; without it the dialog puts the rows
    // into a single group called All.
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    column(4, QStringLiteral("g"), {"a", "b", "a", "?", "b"});
    column(5, QStringLiteral("x"), {"1", "2", "3", "4", "5"});
    // Entry i goes to sheet row 3 + i. Rows 3 and 5 (a) agree, while rows 4 and 7 (b) disagree, so
    // the tests can tell a shared look from a mixed one.
    const char* looks[5][2] = {{"Red", "Square"}, {"Blue", "Dot"}, {"Red", "Square"}, {"Yellow", "Star"}, {"Green", "Plus"}};
    for (int i = 0; i < 5; ++i) {
      main->sheet.setcell(3 + i, 1, QString::fromLatin1(looks[i][0]));
      main->sheet.setcell(3 + i, 2, QString::fromLatin1(looks[i][1]));
    }
    main->undosave(false);
    // Starts from an unmodified sheet, so a flag found true later was set through the dialog.
    main->dirtyflag = false;
  }
};

TEST_F(RowColSym, GivesEveryGroupOneColourAndSymbolInOneUndoStep)
{
  groups();
  const SheetGrid before = main->sheet.grid();
  main->selectrange(3, 4, 7, 5);
  auto* f = menu<TrowcolsymForm>("MenuItemRowcolsym");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Row colors/symbols");
  // The heading row plus one row each for a and b; the missing group "?" gets none.
  ASSERT_EQ(f->symGrid->rowCount(), 3);
  EXPECT_EQ(gridrow(f, 0), (QStringList{"Group", "Color", "Symbol"}));
  EXPECT_EQ(gridrow(f, 1), (QStringList{"a", "Red", "Square"}));
  // Group b's rows differ in both: Black and Dot, and nothing is written before an edit.
  EXPECT_EQ(gridrow(f, 2), (QStringList{"b", "Black", "Dot"}));
  EXPECT_EQ(f->symGrid->item(1, 1)->background().color(), QColor(Qt::red));
  EXPECT_FALSE(main->dirtyflag);

  // An edit of group a writes every group; the "?" row keeps its look.
  f->symGrid->item(1, 1)->setText(QStringLiteral("Blue"));
  EXPECT_EQ(f->symGrid->item(1, 1)->background().color(), QColor(Qt::blue));
  const QStringList colors{cell(3, 1), cell(4, 1), cell(5, 1), cell(6, 1), cell(7, 1)};
  const QStringList symbols{cell(3, 2), cell(4, 2), cell(5, 2), cell(6, 2), cell(7, 2)};
  // Rows 3 to 7 are a, b, a, ?, b: editing a also writes the Black shown for b over the Blue of
  // row 4 and the Green of row 7.
  EXPECT_EQ(colors, (QStringList{"Blue", "Black", "Blue", "Yellow", "Black"}));
  EXPECT_EQ(symbols, (QStringList{"Square", "Dot", "Square", "Star", "Dot"}));
  EXPECT_TRUE(main->dirtyflag);
  f->symGrid->item(2, 2)->setText(QStringLiteral("Diamond"));
  EXPECT_EQ(cell(4, 2), "Diamond");
  // Two edits were made, so two undos must restore all five rows, however many cells each edit
  // wrote.
  main->undo();
  main->undo();
  for (int r = 3; r <= 7; ++r) {
    EXPECT_EQ(cell(r, 1), QString::fromUtf8(before.cell(r, 1).data(), static_cast<qsizetype>(before.cell(r, 1).size())));
    EXPECT_EQ(cell(r, 2), QString::fromUtf8(before.cell(r, 2).data(), static_cast<qsizetype>(before.cell(r, 2).size())));
  }
}

// Rows picked apart with Ctrl: the groups of those rows, written into those rows alone.
TEST_F(RowColSym, RowsPickedApartGetTheLooksOfTheirGroupsAlone)
{
  groups();
  // Rows 3 and 5 are a and row 7 is b, so b has only one look here and is no longer mixed.
  main->selectrows({3, 5, 7});
  auto* f = menu<TrowcolsymForm>("MenuItemRowcolsym");
  ASSERT_EQ(f->symGrid->rowCount(), 3);
  EXPECT_EQ(gridrow(f, 1), (QStringList{"a", "Red", "Square"}));
  EXPECT_EQ(gridrow(f, 2), (QStringList{"b", "Green", "Plus"})) << "row 4 of group b is not picked";
  f->symGrid->item(1, 1)->setText(QStringLiteral("Lime"));
  const QStringList colors{cell(3, 1), cell(4, 1), cell(5, 1), cell(6, 1), cell(7, 1)};
  EXPECT_EQ(colors, (QStringList{"Lime", "Blue", "Lime", "Yellow", "Green"}));
  EXPECT_EQ(cell(4, 2), "Dot");
}

TEST_F(RowColSym, WithoutAGroupColumnAllRowsAreOneGroup)
{
  column(4, QStringLiteral("x"), {"1", "2", "3"});
  main->sheet.setcell(3, 1, QStringLiteral("Red"));
  main->selectrange(3, 4, 5, 4);
  auto* f = menu<TrowcolsymForm>("MenuItemRowcolsym");
  ASSERT_EQ(f->symGrid->rowCount(), 2);
  // Row 3 alone was made Red, so the rows disagree and Black is shown; editing just the symbol
  // below then replaces that Red as well.
  EXPECT_EQ(gridrow(f, 1), (QStringList{"All", "Black", "Dot"}));
  f->symGrid->item(1, 2)->setText(QStringLiteral("Star"));
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(cell(r, 1), "Black");
    EXPECT_EQ(cell(r, 2), "Star");
  }
  EXPECT_EQ(cell(6, 2), "Dot") << "outside the selection";
}

TEST_F(RowColSym, ARefusedSelectionShowsNothing)
{
  main->selectrange(3, 4, 5, 4);
  auto* f = menu<TrowcolsymForm>("MenuItemRowcolsym");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No data selected"});
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->arr, nullptr);
}

TEST_F(RowColSym, LoadsTheImageSymbols)
{
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("pic.png"));
  QImage pic(8, 6, QImage::Format_ARGB32);
  pic.fill(Qt::green);
  ASSERT_TRUE(pic.save(good));
  const QString bad = dir.filePath(QStringLiteral("bad.png"));
  {
    // The end of this block closes the file, which flushes the text to disk before openimage reads
    // it.
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  column(4, QStringLiteral("x"), {"1"});
  main->selectrange(3, 4, 3, 4);
  auto* f = menu<TrowcolsymForm>("MenuItemRowcolsym");
  for (int k = 1; k <= 8; ++k) {
    auto* b = f->findChild<QPushButton*>(QStringLiteral("imageButton%1").arg(k));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QStringLiteral("Image %1").arg(k));
    EXPECT_TRUE(b->icon().isNull());
  }
  // Through the button and the file dialog.
  scripted().fileNames = {good};
  // imageButtons counts from 0 but the picture and name slots count from 1: index 2 is the button
  // "Image 3" and fills slot 3.
  f->imageButtons[2]->click();
  EXPECT_EQ((*main->symbitmaps)[3].size(), QSize(8, 6));
  EXPECT_EQ(main->symbitmapnames[3], good);
  EXPECT_FALSE(f->imageButtons[2]->icon().isNull());
  // A cancelled dialog changes nothing.
  f->imageButtons[2]->click();
  EXPECT_EQ(main->symbitmapnames[3], good);
  // A file that cannot be read leaves no picture and no name behind.
  f->openimage(bad, 3);
  // Slot 3 still held the good picture, so this shows that a failed load clears the old entry.
  EXPECT_TRUE((*main->symbitmaps)[3].isNull());
  EXPECT_TRUE(main->symbitmapnames[3].isEmpty());
  EXPECT_TRUE(f->imageButtons[2]->icon().isNull());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // The pictures outlive the dialog.
  f->openimage(good, 8);
  f->closeButton->click();
  QApplication::processEvents();
  EXPECT_EQ(main->symbitmapnames[8], good);
}

} // namespace
