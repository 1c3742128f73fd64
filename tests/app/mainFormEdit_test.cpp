// The editing commands from the main window: clipboard, find and replace, remove, sort, drag.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "app/SheetFindDialogs.h"
#include "app/menudispatch.h"
#include "app/mainForm.h"
#include "workbench/taskrunner.h"

namespace {

// The size from which sheet commands run in a task, and the progress probe, as they were when
// the test began, whatever it changed.
struct TaskSettingsKept {
  long long large = TmainForm::largesheetwork;
  ~TaskSettingsKept()
  {
    TmainForm::largesheetwork = large;
    TaskRunner::setprogressprobe({});
  }
};

class MainWindowEdit : public MainWindowTest {
protected:
  MainWindowEdit() : MainWindowTest(true) {}
  QTableView* grid() const { return main->MainGrid; }
  QString cell(int r, int c) const { return main->sheet.cell(r, c); }
  // The focused cell in grid coordinates.
  std::pair<int, int> current() const
  {
    const QModelIndex i = grid()->currentIndex();
    return {DataSheet::gridcol(i.column()), DataSheet::gridrow(i.row())};
  }
};

TEST_F(MainWindowEdit, ClipboardRoundTrip)
{
  main->sheet.setcell(3, 4, QStringLiteral("1"));
  main->sheet.setcell(3, 5, QStringLiteral("2,5"));
  main->sheet.setcell(4, 4, QStringLiteral("x y"));
  main->selectrange(3, 4, 4, 5);
  main->MenuItemCopyClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2,5\r\nx y\t");
  main->selectrange(10, 7, 10, 7);
  main->MenuItemPasteClick();
  EXPECT_EQ(cell(10, 7), "1");
  EXPECT_EQ(cell(10, 8), "2,5");
  EXPECT_EQ(cell(11, 7), "x y");
  EXPECT_TRUE(cell(11, 8).isEmpty());
  EXPECT_TRUE(main->dirtyflag);

  // The toolbar's buttons do the same; cut can be undone.
  main->selectcolumns({7});
  main->cutButton->click();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\nx y\r\n"));
  EXPECT_TRUE(cell(10, 7).isEmpty());
  EXPECT_EQ(cell(2, 7), "D") << "the column's name stays";
  main->undo();
  EXPECT_EQ(cell(10, 7), "1");
  main->undo();
  EXPECT_TRUE(cell(10, 7).isEmpty());
  // Whole columns pasted back land where they came from.
  main->selectcolumns({9});
  main->pasteButton->click();
  EXPECT_EQ(cell(10, 9), "1");
  EXPECT_EQ(cell(11, 9), "x y");
  EXPECT_EQ(main->sheet.rowcount(), 102);

  main->selectallButton->click();
  main->MenuItemCopyClick();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("\t\t\t-\t-"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// Cells and names that hold a line break, a TAB or a quote: whole rows and whole columns copied
// with their names and pasted elsewhere give back the same cells, nothing split or shifted.
TEST_F(MainWindowEdit, CellsWithLineBreaksTabsAndQuotesComeBackAsCopied)
{
  const QStringList notes = {"a line\nline two", "tab\there", "say \"hi\"", "5'11\"", "\"", "plain", "\tleads\n"};
  column(4, QStringLiteral("id"), {"1", "2", "3", "4", "5", "6", "7"});
  column(5, QStringLiteral("note\n(free\ttext)"), notes);
  column(6, QStringLiteral("x"), {"1.5", "2", "", "4", "5", "6", "7"});
  main->sheet.setcell(4, 3, QStringLiteral("row \"two\"\nsecond line"));
  const auto cells = [this](int top, int left, int bottom, int right) {
    std::vector<QStringList> b;
    for (int r = top; r <= bottom; ++r) {
      QStringList row;
      for (int c = left; c <= right; ++c) row << cell(r, c);
      b.push_back(row);
    }
    return b;
  };

  // Whole rows with their colours, symbols and names.
  const int columns = main->sheet.colcount();
  main->rowAttribCheck->setChecked(true);
  main->selectrows({3, 4, 5, 6, 7, 8, 9});
  main->MenuItemCopyClick();
  main->selectrows({30});
  main->MenuItemPasteClick();
  EXPECT_EQ(cells(30, 1, 36, 6), cells(3, 1, 9, 6));
  EXPECT_TRUE(cell(37, 4).isEmpty()) << "no row split";
  EXPECT_EQ(main->sheet.colcount(), columns) << "no column added";
  main->rowAttribCheck->setChecked(false);

  // Whole columns with their types and names.
  main->colAttribCheck->setChecked(true);
  main->selectcolumns({5});
  main->MenuItemCopyClick();
  main->selectcolumns({9});
  main->MenuItemPasteClick();
  EXPECT_EQ(cells(1, 9, 9, 9), cells(1, 5, 9, 5));
  EXPECT_EQ(main->sheet.rowcount(), 102);
  main->colAttribCheck->setChecked(false);

  // A block cut and pasted back where it was: the sheet as before.
  main->selectrange(3, 4, 9, 6);
  const std::vector<QStringList> before = cells(3, 4, 9, 6);
  main->MenuItemCutClick();
  EXPECT_TRUE(cell(4, 5).isEmpty());
  main->MenuItemPasteClick();
  EXPECT_EQ(cells(3, 4, 9, 6), before);
  // Each paste says that texts in quotes ran over lines.
  const QStringList said = scripted().messageTexts();
  ASSERT_EQ(said.size(), 3);
  EXPECT_EQ(said[0], QStringLiteral("The clipboard's 10 lines are pasted as 7 rows: texts in quotes run over several lines in 3 "
                                    "rows, the first from line 1 to line 2."));
}

// Empty cells at the ends of a block, one empty cell, cells that begin or end with a separator:
// Copy then Paste gives the same cells. A quote left open that meets an inch mark further down
// joins lines, and the paste says so.
TEST_F(MainWindowEdit, CopyThenPasteKeepsEveryCell)
{
  column(4, QStringLiteral("a"), {"1", "2", "", ""});
  column(6, QStringLiteral("c"), {"9", "9", "9", "9"});
  main->selectrange(3, 4, 6, 4);
  main->MenuItemCopyClick();
  main->selectrange(3, 6, 3, 6);
  main->MenuItemPasteClick();
  EXPECT_EQ(cell(3, 6), "1");
  EXPECT_EQ(cell(4, 6), "2");
  EXPECT_TRUE(cell(5, 6).isEmpty());
  EXPECT_TRUE(cell(6, 6).isEmpty()) << "the empty cell at the end of the block";

  // One empty cell replaces what the clipboard held, and pastes as an empty cell.
  QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
  main->selectrange(20, 4, 20, 4);
  main->MenuItemCopyClick();
  EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("earlier"));
  main->sheet.setcell(21, 5, QStringLiteral("full"));
  main->selectrange(21, 5, 21, 5);
  main->MenuItemPasteClick();
  EXPECT_TRUE(cell(21, 5).isEmpty());
  EXPECT_EQ(main->sheet.rowcount(), 102);

  const QStringList texts = {"\tafter a TAB", "\nafter a line break", " blanks ", "M\u00fcller \u65e5\u672c", "ends\t", ""};
  for (int k = 0; k < static_cast<int>(texts.size()); ++k) main->sheet.setcell(30, 4 + k, texts[k]);
  main->selectrange(30, 4, 31, 9);
  main->MenuItemCopyClick();
  main->selectrange(40, 4, 40, 4);
  scripted().clear();
  main->MenuItemPasteClick();
  for (int k = 0; k < static_cast<int>(texts.size()); ++k) EXPECT_EQ(cell(40, 4 + k), texts[k]) << k;
  EXPECT_TRUE(cell(41, 4).isEmpty());
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{QStringLiteral("The clipboard's 3 lines are pasted as 2 rows: one text in quotes runs from line 1 to line 2.")});

  // From elsewhere: CR LF in a cell lands as LF, as the text import reads it; an unclosed quote
  // meeting an inch mark is named.
  QGuiApplication::clipboard()->setText(QStringLiteral("\"Smith\t5\r\nJones\t12\"\r\nLee\t3\r\n\"a\r\nb\"\r\n"));
  main->selectrange(50, 4, 50, 4);
  scripted().clear();
  main->MenuItemPasteClick();
  EXPECT_EQ(cell(50, 4), "Smith\t5\nJones\t12");
  EXPECT_EQ(cell(51, 4), "Lee");
  EXPECT_EQ(cell(52, 4), "a\nb");
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{QStringLiteral("The clipboard's 5 lines are pasted as 3 rows: texts in quotes run over several lines in 2 rows, "
                                       "the first from line 1 to line 2.")});
}

// A spreadsheet's own copy: quoted fields land as the cells they stand for, without their quotes.
TEST_F(MainWindowEdit, PasteOfASpreadsheetsCopyTakesItsQuotedCells)
{
  QGuiApplication::clipboard()->setText(QStringLiteral("\"a line\"\t\"x\ny\"\t3\r\n\"say \"\"hi\"\"\"\t\"\"\t\"tab\there\"\r\n"));
  main->selectrange(3, 4, 3, 4);
  main->MenuItemPasteClick();
  EXPECT_EQ(cell(3, 4), "a line");
  EXPECT_EQ(cell(3, 5), "x\ny");
  EXPECT_EQ(cell(3, 6), "3");
  EXPECT_EQ(cell(4, 4), "say \"hi\"");
  EXPECT_TRUE(cell(4, 5).isEmpty());
  EXPECT_EQ(cell(4, 6), "tab\there");
  EXPECT_TRUE(cell(5, 4).isEmpty());
  EXPECT_TRUE(cell(3, 7).isEmpty());
  EXPECT_EQ(main->sheet.rowcount(), 102);
}

TEST_F(MainWindowEdit, MenuItemsAndShortcutsReachTheCommands)
{
  main->sheet.setcell(3, 4, QStringLiteral("a"));
  main->sheet.setcell(4, 4, QStringLiteral("b"));
  main->selectrange(3, 4, 4, 4);
  main->activateWindow();
  QApplication::setActiveWindow(main);
  grid()->setFocus();
  QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\r\nb");
  QTest::keyClick(grid(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(cell(3, 4).isEmpty());
  main->selectrange(5, 6, 5, 6);
  QTest::keyClick(grid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(cell(6, 6), "b");
  QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(main->selection().top, 1);
  EXPECT_EQ(main->selection().left, 1);

  // The menu's items run the same commands.
  main->selectcolumns({6});
  main->findChild<QAction*>(QStringLiteral("sortascMenuItem"))->trigger();
  EXPECT_EQ(cell(3, 6), "a");
  scripted().inputAnswers = {QStringLiteral("z")};
  main->findChild<QAction*>(QStringLiteral("MenuItemFill"))->trigger();
  EXPECT_EQ(cell(3, 6), "z");
  main->findChild<QAction*>(QStringLiteral("MenuItemTranspose"))->trigger();
  EXPECT_EQ(cell(5, 4), "z") << "data column 3 became data row 3";
  for (const char* name : {"MenuItemInsertrows", "MenuItemInsertcols", "MenuItemRemove", "MenuItemFind", "MenuItemReplace",
                           "MenuItemGroupcolMulti", "MenuItemGrouprowMultivar", "MenuItemNomtoConting",
                           "MenuItemStackGroups", "MenuItemValuePairs", "MenuItemSortdesc"})
    EXPECT_TRUE(main->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(MainWindowEdit, FindDialogSelectsTheFoundCell)
{
  main->sheet.setcell(3, 4, QStringLiteral("1"));
  main->sheet.setcell(40, 6, QStringLiteral("xyz"));
  main->MenuItemFindClick();
  SheetFindDialog* dialog = main->FindDialog1;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findEdit->itemText(0), "empty");
  dialog->findEdit->setCurrentText(QStringLiteral("x"));
  dialog->findButton->click();
  EXPECT_EQ(current(), std::pair(6, 40));
  EXPECT_EQ(main->selection().mode, SelectionMode::CellRange);
  EXPECT_EQ(main->selection().top, 40);
  EXPECT_EQ(main->findstartcol, 6);
  EXPECT_EQ(main->findstartrow, 41);
  EXPECT_EQ(grid()->rowAt(0), 39) << "the found cell is the top row in view";
  EXPECT_EQ(grid()->columnAt(0), 5) << "and the left column";
  EXPECT_TRUE(main->findhistory.contains("x"));

  dialog->previousButton->click();
  EXPECT_EQ(current(), std::pair(6, 40));
  EXPECT_EQ(main->findstartrow, 39);
  dialog->wholeCheck->setChecked(true);
  dialog->findButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Not found"});
  EXPECT_EQ(current(), std::pair(6, 40));

  // With the attributes shown their cells are searched too; "Close if Found" closes the dialog.
  main->rowAttribCheck->setChecked(true);
  dialog->closeCheck->setChecked(true);
  dialog->findEdit->setCurrentText(QStringLiteral("Dot"));
  dialog->findButton->click();
  EXPECT_EQ(current(), std::pair(2, 3));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MainWindowEdit, ReplaceDialogWritesTheSelectedCellsAndCanBeUndone)
{
  main->sheet.setcell(3, 4, QStringLiteral("12"));
  main->sheet.setcell(4, 4, QStringLiteral("2"));
  main->sheet.setcell(3, 5, QStringLiteral("2"));
  main->undosave(false);
  main->selectcolumns({4});
  main->MenuItemReplaceClick();
  SheetReplaceDialog* dialog = main->ReplaceDialog1;
  ASSERT_NE(dialog, nullptr);
  dialog->findEdit->setCurrentText(QStringLiteral("2"));
  dialog->replaceEdit->setCurrentText(QStringLiteral("5"));
  dialog->replaceButton->click();
  EXPECT_EQ(cell(3, 4), "5");
  EXPECT_EQ(cell(4, 4), "5");
  EXPECT_EQ(cell(3, 5), "2");
  EXPECT_EQ(cell(1, 4), "-");
  EXPECT_FALSE(dialog->isVisible());
  main->undo();
  EXPECT_EQ(cell(3, 4), "12");

  main->MenuItemReplaceClick();
  dialog->findEdit->setCurrentText(QStringLiteral("none"));
  dialog->replaceButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Not found"});
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainWindowEdit, ClickedRowHeadersSelectRowsForRemoveAndCopy)
{
  for (int r = 3; r <= 9; ++r) main->sheet.setcell(r, 4, QString::number(r - 2));
  QHeaderView* header = grid()->verticalHeader();
  ASSERT_TRUE(header->isVisible());
  // The mouse on the header of grid row r (model row r - 1).
  auto press = [&](int r, Qt::KeyboardModifiers mods) {
    const int y = header->sectionViewportPosition(r - 1) + header->sectionSize(r - 1) / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, mods, QPoint(header->width() / 2, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, mods, QPoint(header->width() / 2, y));
  };
  press(4, Qt::NoModifier);
  SheetSelection sel = main->selection();
  EXPECT_EQ(sel.mode, SelectionMode::DisjunctRows);
  EXPECT_EQ(sel.top, 4);
  EXPECT_EQ(sel.bottom, 4);

  // Whole rows copy from the first data column, or with their attribute cells while those show.
  main->MenuItemCopyClick();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("2		"));
  main->rowAttribCheck->setChecked(true);
  main->MenuItemCopyClick();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Black	Dot	2	2		"));
  main->rowAttribCheck->setChecked(false);

  // A second row with Ctrl: Remove takes the two picked rows.
  press(6, Qt::ControlModifier);
  main->MenuItemRemoveClick();
  EXPECT_EQ(main->sheet.rowcount(), 100);
  EXPECT_EQ(cell(3, 4), "1");
  EXPECT_EQ(cell(4, 4), "3");
  EXPECT_EQ(cell(5, 4), "5");
  EXPECT_EQ(cell(4, 3), "3") << "rows keep their names";
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MainWindowEdit, RemoveSortAndInsertFollowTheSelection)
{
  for (int r = 3; r <= 8; ++r) main->sheet.setcell(r, 4, QString::number(10 - r));
  main->selectrows({4, 6});
  main->MenuItemRemoveClick();
  EXPECT_EQ(main->sheet.rowcount(), 100);
  EXPECT_EQ(cell(3, 4), "7");
  EXPECT_EQ(cell(4, 4), "5");
  EXPECT_EQ(cell(5, 4), "3");
  EXPECT_EQ(cell(4, 3), "3") << "rows keep their names";

  main->selectcolumns({4});
  main->sortascMenuItemClick();
  EXPECT_EQ(cell(3, 4), "2");
  EXPECT_EQ(cell(3, 3), "6");
  main->MenuItemSortdescClick();
  EXPECT_EQ(cell(3, 4), "7");
  main->undo();
  EXPECT_EQ(cell(3, 4), "2");

  scripted().inputAnswers = {QStringLiteral("2")};
  main->selectrange(4, 4, 4, 4);
  main->MenuItemInsertrowsClick();
  EXPECT_EQ(main->sheet.rowcount(), 102);
  EXPECT_EQ(cell(4, 3), "r2");
  EXPECT_TRUE(cell(4, 4).isEmpty());
  EXPECT_EQ(grid()->model()->rowCount(), 101);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// Paste, Copy, Sort and Save (in every format written from the whole sheet) of a large block do
// their long part in a task behind the progress window: the result is the one the command gives
// at once, and Cancel at any of its progress reports leaves the sheet, its history, the clipboard
// and the file as they were.
TEST_F(MainWindowEdit, LongSheetCommandsRunInATaskThatCancelLeavesAsItWas)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sheet.dat"));
  const QStringList files = {file, dir.filePath(QStringLiteral("sheet.txt")), dir.filePath(QStringLiteral("sheet.xls")),
                             dir.filePath(QStringLiteral("sheet.rtf"))};
  // The sheet, the clipboard, the files, the window's title and whether the sheet counts as saved.
  const auto state = [this, &files] {
    QString written;
    for (const QString& name : files) {
      QFile f(name);
      written += (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toBase64()) : QString()) + "\n";
    }
    return sheettext() + "\n" + QGuiApplication::clipboard()->text() + "\n" + written + main->windowTitle() +
           (main->dirtyflag ? " changed" : " saved");
  };
  // What a finished command leaves selected.
  const auto selected = [this] {
    const SheetSelection sel = main->selection();
    return std::vector<int>{sel.top, sel.left, sel.bottom, sel.right};
  };
  const auto saveas = [&files](const char* filter, int k) {
    return [name = files[k], filter](TmainForm* m) {
      scripted().fileNames = {name};
      scripted().selectedFilters = {QString::fromLatin1(filter)};
      m->MenuSaveAsClick();
    };
  };
  struct Case {
    const char* name;
    std::function<void(TmainForm*)> run;
  };
  const std::vector<Case> cases = {
      {"paste at a selected cell", [](TmainForm* m) {
         m->selectrange(100, 5, 100, 5);
         m->MenuItemPasteClick();
       }},
      {"paste into the attribute columns", [](TmainForm* m) {
         m->selectrange(200, 1, 200, 1);
         m->MenuItemPasteClick();
       }},
      {"copy", [](TmainForm* m) {
         m->selectrange(3, 4, 250, 6);
         m->MenuItemCopyClick();
       }},
      {"sort ascending", [](TmainForm* m) {
         m->selectcolumns({5});
         m->sortascMenuItemClick();
       }},
      {"sort descending", [](TmainForm* m) {
         m->selectcolumns({4});
         m->MenuItemSortdescClick();
       }},
      {"transpose", [](TmainForm* m) { m->MenuItemTransposeClick(); }},
      {"save as", saveas("QARN (*.dat)", 0)},
      {"save as text", saveas("Text (*.txt)", 1)},
      {"save as spreadsheet", saveas("Excel (*.xls)", 2)},
      {"save as rich text", saveas("Rich text (*.rtf)", 3)},
  };
  // Three columns over blocks of the sheet's storage, a number, a text with a TAB and some gaps.
  const auto setup = [this, &files] {
    for (const QString& name : files) {
      QFile old(name);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    main->initializeGrid();
    for (int r = 3; r < 300; ++r) {
      main->sheet.setcell(r, 4, QString::number((r * 37) % 101));
      if (r % 7) main->sheet.setcell(r, 5, QStringLiteral("t%1\t%2").arg(r % 13).arg(r));
      main->sheet.setcell(r, 6, QString::number(r * 0.5));
    }
    main->undosave(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("\"a\tb\"\t1\r\n2\t\t3\r\n4\r\nRed\tStar\t5\r\n"));
  };
  const TaskSettingsKept kept;
  const long long large = kept.large;
  const auto progress = [this] { return main->findChild<QProgressDialog*>(QStringLiteral("openprogress")); };
  const auto waitdone = [this] {
    QElapsedTimer t;
    t.start();
    while (main->opening() && t.elapsed() < busylimit) QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(main->opening()) << "still working";
    QApplication::processEvents();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmainForm::largesheetwork = large;
    setup();
    c.run(main);
    ASSERT_FALSE(main->opening()) << "a small block at once";
    const QString sheet = state();
    const std::vector<int> selection = selected();

    TmainForm::largesheetwork = 0;
    setup();
    c.run(main);
    ASSERT_TRUE(main->opening()) << "in a task";
    ASSERT_NE(progress(), nullptr);
    EXPECT_TRUE(progress()->isVisible());
    waitdone();
    EXPECT_EQ(state(), sheet);
    EXPECT_EQ(selected(), selection);
    EXPECT_FALSE(progress()->isVisible());

    // Cancel at each report the task makes, until one run ends before it.
    for (int stopat = 0;; ++stopat) {
      setup();
      main->sheet.setcell(3, 8, QStringLiteral("mine"));
      main->undosave(false);
      const QString before = state();
      std::atomic<int> reports{0};
      std::atomic<bool> reached{false}, clicked{false};
      TaskRunner::setprogressprobe([&](TaskRunner*, int) {
        if (reports++ != stopat) return;
        reached = true;
        while (!clicked) QThread::msleep(1);
      });
      c.run(main);
      while (!reached && main->opening()) QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (reached) progress()->findChild<QPushButton*>()->click();
      clicked = true;
      waitdone();
      TaskRunner::setprogressprobe({});
      if (!reached) break;
      EXPECT_EQ(state(), before) << "stopped at report " << stopat;
      main->undo();
      EXPECT_TRUE(cell(3, 8).isEmpty()) << "the history holds no step of the stopped command";
      ASSERT_LT(stopat, 200);
    }
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(" | ").toStdString();
}

// Every command of the Edit and Transform menus, read from the menus. A command that changes the
// sheet, the clipboard or what is selected does its long part on a large sheet in a sheet task
// behind the progress window: its result is the one it gives at once, and Cancel at any of its
// progress reports leaves the sheet, its history, the clipboard and the selection as they were.
// A command not run here is listed with its reason; one neither run nor listed fails the table.
TEST_F(MainWindowEdit, EveryEditAndTransformCommandOfALargeSheetIsATaskThatCancelLeavesAsItWas)
{
  // Each command with what it needs: its selection, its answers and, for Find and Replace, the
  // texts typed into their dialogs and the button.
  const auto block = [](int top, int left, int bottom, int right) {
    return [=](TmainForm* m) { m->selectrange(top, left, bottom, right); };
  };
  const auto find = [](TmainForm* m) {
    m->selectrange(3, 4, 3, 4);
    // From the first data cell: the start moves on with every cell found.
    m->findstartcol = 4;
    m->findstartrow = 3;
    m->FindDialog1->findEdit->setEditText(QStringLiteral("99.5"));
    m->FindDialog1Find();
  };
  const auto replace = [](TmainForm* m) {
    m->selectrange(3, 4, 250, 7);
    m->ReplaceDialog1->findEdit->setEditText(QStringLiteral("7"));
    m->ReplaceDialog1->replaceEdit->setEditText(QStringLiteral("seven"));
    m->ReplaceDialog1Replace();
  };
  const std::map<QString, std::function<void(TmainForm*)>> run = {
      {"MenuItemCut", block(10, 4, 250, 6)},
      {"MenuItemCopy", block(10, 4, 250, 6)},
      {"MenuItemPaste", block(100, 5, 100, 5)},
      {"MenuItemInsertrows", [](TmainForm* m) {
         m->selectrange(20, 4, 20, 4);
         scripted().inputAnswers = {QStringLiteral("3")};
       }},
      {"MenuItemInsertcols", [](TmainForm* m) {
         m->selectrange(20, 5, 20, 5);
         scripted().inputAnswers = {QStringLiteral("2")};
       }},
      {"MenuItemRemove", [](TmainForm* m) { m->selectcolumns({5, 7}); }},
      {"MenuItemFill", [](TmainForm* m) {
         m->selectrange(30, 5, 200, 6);
         scripted().inputAnswers = {QStringLiteral("2.5")};
       }},
      {"MenuItemTranspose", block(3, 4, 3, 4)},
      {"sortascMenuItem", [](TmainForm* m) { m->selectcolumns({5}); }},
      {"MenuItemSortdesc", [](TmainForm* m) { m->selectcolumns({4}); }},
      {"MenuItemLogtrans", block(3, 4, 299, 9)},
      {"MenuItemSubtractmean", block(3, 4, 299, 9)},
      {"MenuItemRemovetrend", block(3, 5, 299, 6)},
      {"MenuItemRank", block(3, 4, 299, 9)},
      {"MenuItemRowperc", block(3, 4, 299, 9)},
      {"MenuItemRownormalize", block(3, 4, 299, 9)},
      {"MenuItemBookstein", block(3, 4, 299, 9)},
  };
  // After the menu item: the dialogs of Find and Replace are used.
  const std::map<QString, std::function<void(TmainForm*)>> then = {{"MenuItemFind", find}, {"MenuItemReplace", replace}};
  const std::map<QString, const char*> notrun = {
      {"undoMenuItem", "a step through the history, which holds whole grids: no work on the cells"},
      {"redoMenuItem", "a step through the history, which holds whole grids: no work on the cells"},
      {"MenuItemSelall", "selects the sheet: no work on the cells"},
      {"MenuItemRemovenodata", "opens a window: the window task table"},
      {"MenuItemRowcolsym", "opens a window: the window task table"},
      {"MenuItemCounter", "opens a window: the window task table"},
      {"MenuItemBoxcox", "opens a window: the window task table"},
      {"MenuItemRemsizedist", "opens a window: the window task table"},
      {"MenuItemProcrustes", "opens a window: the window task table"},
      {"MenuItemLandtrans", "opens a window: the window task table"},
      {"MenuItemReginterpol", "opens a window: the window task table"},
      {"MenuItemExpression", "opens a window: the window task table"},
      {"MenuItemGroupcolMulti", "rearranges grouped data on the UI thread: not yet a task"},
      {"MenuItemGrouprowMultivar", "rearranges grouped data on the UI thread: not yet a task"},
      {"MenuItemNomtoConting", "rearranges grouped data on the UI thread: not yet a task"},
      {"MenuItemStackGroups", "rearranges grouped data on the UI thread: not yet a task"},
      {"MenuItemValuePairs", "rearranges grouped data on the UI thread: not yet a task"},
  };
  QStringList missing;
  std::vector<QString> items;
  for (const MenuEntry& e : menuentries()) {
    const QString path = QString::fromLatin1(e.path), field = QString::fromLatin1(e.field);
    if (!path.startsWith(QLatin1String("Edit>")) && !path.startsWith(QLatin1String("Transform>"))) continue;
    if (run.count(field) || then.count(field)) items.push_back(field);
    else if (!notrun.count(field)) missing << path;
  }
  EXPECT_TRUE(missing.isEmpty()) << "neither run nor listed with a reason: " << missing.join(", ").toStdString();
  for (const auto& [field, reason] : notrun) {
    const bool inmenus = std::any_of(menuentries().begin(), menuentries().end(),
                                     [&field = field](const MenuEntry& e) { return field == QLatin1String(e.field); });
    EXPECT_TRUE(inmenus) << field.toStdString() << " is listed but in no menu";
  }

  // Numbers over several blocks of the sheet's storage: six positive columns (three landmarks a
  // row for Bookstein), with repeated values and gaps.
  const auto setup = [this] {
    main->initializeGrid();
    for (int r = 3; r < 300; ++r)
      for (int c = 4; c < 10; ++c)
        if ((r + c) % 11) main->sheet.setcell(r, c, QString::number(1 + (r * 37 + c * 11) % 101 + c * 0.25 + (c == 4 ? r : 0)));
    main->undosave(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n"));
    scripted().clear();
  };
  const auto state = [this] { return sheettext() + "\n" + QGuiApplication::clipboard()->text() + (main->dirtyflag ? " changed" : " saved"); };
  const auto selected = [this] {
    const SheetSelection sel = main->selection();
    return std::vector<int>{sel.top, sel.left, sel.bottom, sel.right};
  };
  const auto progress = [this] { return main->findChild<QProgressDialog*>(QStringLiteral("openprogress")); };
  const auto waitdone = [this] {
    ASSERT_TRUE(waituntil([this] { return !main->opening(); }, QStringLiteral("the command")));
    QApplication::processEvents();
  };
  const TaskSettingsKept kept;
  const auto command = [&](const QString& field) {
    if (run.count(field)) run.at(field)(main);
    choose(field.toLatin1().constData());
    if (then.count(field)) then.at(field)(main);
  };
  for (const QString& field : items) {
    SCOPED_TRACE(field.toStdString());
    TmainForm::largesheetwork = kept.large;
    setup();
    command(field);
    ASSERT_FALSE(main->opening()) << "a small sheet at once";
    const QString atonce = state();
    const std::vector<int> selection = selected();
    const QStringList messages = scripted().messageTexts();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    main->undo();
    const QString undone = sheettext();

    TmainForm::largesheetwork = 0;
    setup();
    command(field);
    ASSERT_TRUE(main->opening()) << "in a task";
    ASSERT_NE(progress(), nullptr);
    EXPECT_TRUE(progress()->isVisible());
    waitdone();
    EXPECT_EQ(state(), atonce);
    EXPECT_EQ(selected(), selection);
    EXPECT_EQ(scripted().messageTexts(), messages);
    main->undo();
    EXPECT_EQ(sheettext(), undone) << "one step of the history, as at once";

    // Cancel at each report the task makes, until one run ends before it.
    for (int stopat = 0;; ++stopat) {
      setup();
      main->sheet.setcell(3, 12, QStringLiteral("mine"));
      main->undosave(false);
      const QString before = state();
      std::atomic<int> reports{0};
      std::atomic<bool> reached{false}, clicked{false};
      TaskRunner::setprogressprobe([&](TaskRunner*, int) {
        if (reports++ != stopat) return;
        reached = true;
        while (!clicked) QThread::msleep(1);
      });
      command(field);
      while (!reached && main->opening()) QApplication::processEvents(QEventLoop::AllEvents, 5);
      // What the command selects comes with its result: before it, the selection is the command's.
      const std::vector<int> selectedrun = selected();
      if (reached) progress()->findChild<QPushButton*>()->click();
      clicked = true;
      waitdone();
      TaskRunner::setprogressprobe({});
      if (!reached) break;
      EXPECT_EQ(state(), before) << "stopped at report " << stopat;
      EXPECT_EQ(selected(), selectedrun) << "stopped at report " << stopat;
      main->undo();
      EXPECT_TRUE(cell(3, 12).isEmpty()) << "the history holds no step of the stopped command";
      ASSERT_LT(stopat, 200);
    }
  }
}

// A command on the sheet that runs in a task keeps its result from a sheet that changed
// meanwhile (a window writing into it): it says so and leaves the sheet as it now is.
TEST_F(MainWindowEdit, ASheetCommandInATaskLeavesASheetChangedMeanwhile)
{
  const TaskSettingsKept kept;
  TmainForm::largesheetwork = 0;
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"paste", [this] {
         main->selectrange(5, 4, 5, 4);
         main->MenuItemPasteClick();
       }},
      {"sort", [this] {
         main->selectcolumns({4});
         main->MenuItemSortdescClick();
       }},
      {"transpose", [this] { main->MenuItemTransposeClick(); }},
  };
  for (const auto& [name, run] : commands) {
    SCOPED_TRACE(name);
    main->initializeGrid();
    for (int r = 3; r < 40; ++r) main->sheet.setcell(r, 4, QString::number(r));
    main->undosave(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("7\t8\r\n9\t10\r\n"));
    scripted().clear();
    std::atomic<bool> reached{false}, changed{false};
    TaskRunner::setprogressprobe([&](TaskRunner*, int) {
      if (reached.exchange(true)) return;
      while (!changed) QThread::msleep(1);
    });
    run();
    ASSERT_TRUE(main->opening());
    while (!reached && main->opening()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    main->sheet.setcell(3, 8, QStringLiteral("mine"));
    const QString now = sheettext();
    changed = true;
    ASSERT_TRUE(waituntil([this] { return !main->opening(); }, QStringLiteral("the command")));
    QApplication::processEvents();
    TaskRunner::setprogressprobe({});
    EXPECT_TRUE(reached);
    EXPECT_EQ(sheettext(), now);
    EXPECT_EQ(scripted().messageTexts(),
              QStringList{QStringLiteral("The sheet changed while the command ran: it is left as it was")});
  }
}

// The exchange formats written from the whole sheet: a large sheet's file, or the refusal of a
// cell the format cannot hold, is what the writer gives at once.
TEST_F(MainWindowEdit, ExchangeFilesOfALargeSheetAreWrittenInATaskAsAtOnce)
{
  QTemporaryDir dir;
  struct Case {
    const char* filter;
    const char* name;
    const char* odd;   // a cell at row 5, column 6 ("" none)
  };
  const std::vector<Case> cases = {{"Nexus (*.nex)", "s.nex", ""}, {"Nexus (*.nex)", "s.nex", "ab"},
                                   {"FASTA (*.fas)", "s.fas", ""}, {"FASTA (*.fas)", "s.fas", "ab"}};
  const TaskSettingsKept kept;
  const long long large = kept.large;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " " + c.odd);
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    const auto run = [&](long long threshold) {
      QFile old(file);
      EXPECT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
      old.close();
      main->initializeGrid();
      for (int r = 3; r < 60; ++r)
        for (int col = 4; col < 9; ++col) main->sheet.setcell(r, col, QString(QChar(u"ACGT?"[(r * col) % 5])));
      if (*c.odd) main->sheet.setcell(5, 6, QString::fromLatin1(c.odd));
      main->undosave(false);
      scripted().clear();
      TmainForm::largesheetwork = threshold;
      scripted().fileNames = {file};
      scripted().selectedFilters = {QString::fromLatin1(c.filter)};
      main->MenuSaveAsClick();
      EXPECT_EQ(main->opening(), threshold == 0);
      QElapsedTimer t;
      t.start();
      while (main->opening() && t.elapsed() < busylimit) QApplication::processEvents(QEventLoop::AllEvents, 5);
      EXPECT_FALSE(main->opening()) << "still working";
      QFile f(file);
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      return QString::fromLatin1(f.readAll()) + "\n" + scripted().messageTexts().join(" | ") + "\n" + main->windowTitle();
    };
    const QString atonce = run(large);
    EXPECT_EQ(run(0), atonce);
    EXPECT_EQ(atonce.startsWith("old"), *c.odd != 0) << atonce.toStdString();
  }
}

TEST_F(MainWindowEdit, DraggingMovesDataRowsOnly)
{
  main->sheet.setcell(3, 4, QStringLiteral("a"));
  main->sheet.setcell(4, 4, QStringLiteral("b"));
  main->sheet.setcell(4, 1, QStringLiteral("Red"));
  main->undosave(false);
  main->dragRadio->setChecked(true);
  EXPECT_TRUE(grid()->verticalHeader()->sectionsMovable());
  grid()->verticalHeader()->moveSection(3, 2);   // data row 2 above row 1
  EXPECT_EQ(cell(3, 4), "b");
  EXPECT_EQ(cell(3, 1), "Red");
  EXPECT_EQ(cell(3, 3), "2");
  // The type and name rows stay where they are.
  grid()->verticalHeader()->moveSection(0, 4);
  EXPECT_EQ(cell(1, 4), "-");
  EXPECT_EQ(cell(3, 4), "b");
  main->undo();
  EXPECT_EQ(cell(3, 4), "a");
  main->selectRadio->setChecked(true);
  EXPECT_FALSE(grid()->verticalHeader()->sectionsMovable());
}

} // namespace
