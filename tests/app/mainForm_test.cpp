/*
 * Drives the application's main window through its views, buttons and actions and checks the
 * sheet, the readers and the undo history behind them. Cells are addressed by grid numbers: data
 * begin at row 3, column 4, while rows 1 and 2 and columns 1 to 3 hold attributes and names. View
 * and header sections count from 0 and leave out grid row and column 0, so section 3 is grid
 * column 4. Dialog answers are queued before the action that needs them, and the questions and
 * messages raised are read back afterwards. Tests that write cells directly call undosave when
 * they need an undo step.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHelpEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "app/mainForm.h"
#include "app/editicons.h"
#include "app/sheetheaders.h"

namespace {

// The tests reach the window through main. The two typing helpers work through real cell editors,
// so a test that uses them also covers the view's way of opening, committing and closing an
// editor.
class MainWindow : public MainWindowTest {
protected:
  MainWindow() : MainWindowTest(true) {}

  // Views are found by object name. A name that matches nothing gives null, and callers other than
  // the first test use the result unchecked, so a renamed view must be renamed here too.
  QTableView* view(const char* name) const { return main->findChild<QTableView*>(QString::fromLatin1(name)); }

  // Types text into grid cell (r, c) through the view that shows it, as the user does.
  void type(QTableView* v, int r, int c, const QString& text)
  {
    const QModelIndex index = main->sheet.cellindex(r, c);
    v->setCurrentIndex(index);
    v->edit(index);
    // The open editor is found as a child of the viewport, not through the delegate. This works
    // only while no earlier editor is left there, which is why both helpers end with settle().
    auto* editor = v->viewport()->findChild<QLineEdit*>();
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    // Return makes the delegate commit the text and close the editor. Setting the text alone would
    // leave the sheet unchanged.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    settle();
  }
  // Picks an entry of an attribute cell's drop-down list.
  void pick(QTableView* v, int r, int c, const QString& item)
  {
    const QModelIndex index = main->sheet.cellindex(r, c);
    v->setCurrentIndex(index);
    v->edit(index);
    auto* combo = v->viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(item);
    ASSERT_GE(i, 0) << item.toStdString();
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to finish the edit.
    emit combo->activated(i);
    settle();
  }
  // Lets closed editors go.
  static void settle()
  {
    QApplication::processEvents();
    // Closed editors wait for deletion, and processEvents leaves such deferred deletions pending
    // when called outside an event loop. Without this line the next findChild could return the old
    // editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  void trigger(const char* action) { main->findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
};

TEST_F(MainWindow, StartsWithTheEmptySheetAndClosesWithoutAQuestion)
{
  EXPECT_EQ(mainForm, main);
  EXPECT_EQ(main->windowTitle(), "Untitled");
  EXPECT_FALSE(main->dirtyflag);
  QTableView* grid = view("MainGrid");
  ASSERT_NE(grid, nullptr);
  // The 101 sections are grid rows 1 to 101: two attribute rows and 99 data rows. Section 2 is
  // therefore the first data row, named "1".
  EXPECT_EQ(grid->model()->rowCount(), 101);
  EXPECT_EQ(grid->model()->headerData(2, Qt::Vertical).toString(), "1");
  // Section 3 is column A, so Z stands 25 further on, at section 28.
  EXPECT_EQ(grid->model()->headerData(28, Qt::Horizontal).toString(), "Z");
  EXPECT_TRUE(grid->isRowHidden(0) && grid->isRowHidden(1) && grid->isColumnHidden(2));
  EXPECT_FALSE(view("attributeRows")->isVisible());
  EXPECT_FALSE(view("attributeColumns")->isVisible());
  // With the attribute areas hidden, a search begins at the first data cell, row 3 and column 4.
  EXPECT_EQ(main->findstartcol, 4);
  EXPECT_EQ(main->findstartrow, 3);
  EXPECT_EQ(main->findhistory, QStringList{"empty"});
  EXPECT_EQ(main->workbook.undostore.undopt, 0);
  EXPECT_EQ(main->decimalCombo->currentText(), "-");
  EXPECT_TRUE(main->selectRadio->isChecked());
  // The library stream starts from the seed -2.
  const double first = randomuniform();
  // Setting the seed again replays the stream. The draw taken above must equal the first one after
  // seeding, which also proves that starting the window used up no random number.
  setrandomseed(-2);
  resetnormaldeviate(0);
  EXPECT_EQ(randomuniform(), first);

  EXPECT_TRUE(main->close());
  EXPECT_TRUE(scripted().questions.isEmpty());
}

// The names cross over: the attributes of rows stand in columns, so rowAttribCheck shows
// attributeColumns, and colAttribCheck shows attributeRows. The corner appears only when both are
// on. Showing an area also moves the start of a search to 1 in that direction.
TEST_F(MainWindow, AttributeAreasShowAndHide)
{
  main->rowAttribCheck->setChecked(true);
  QApplication::processEvents();
  EXPECT_TRUE(view("attributeColumns")->isVisible());
  EXPECT_FALSE(view("attributeCorner")->isVisible());
  EXPECT_EQ(main->findstartcol, 1);
  EXPECT_EQ(view("attributeColumns")->columnWidth(0), 100);
  main->colAttribCheck->setChecked(true);
  QApplication::processEvents();
  EXPECT_TRUE(view("attributeRows")->isVisible());
  EXPECT_TRUE(view("attributeCorner")->isVisible());
  EXPECT_EQ(main->findstartrow, 1);
  // The attribute rows stay in view while the data scroll.
  view("MainGrid")->scrollTo(main->sheet.cellindex(90, 25));
  QApplication::processEvents();
  EXPECT_EQ(view("attributeRows")->verticalScrollBar()->value(), 0);
  EXPECT_GT(view("MainGrid")->verticalHeader()->offset(), 0);
  // The attribute columns must scroll down with the data, or a row's color and symbol would stand
  // beside another row's values.
  EXPECT_EQ(view("attributeColumns")->verticalHeader()->offset(), view("MainGrid")->verticalHeader()->offset());

  // The box is checked before and after this loop, so the unchecking that follows is a real change
  // and the final state is reached after repeated switching.
  for (int i = 0; i < 2; ++i) {
    main->rowAttribCheck->setChecked(false);
    main->rowAttribCheck->setChecked(true);
  }
  main->rowAttribCheck->setChecked(false);
  main->colAttribCheck->setChecked(false);
  QApplication::processEvents();
  EXPECT_FALSE(view("attributeColumns")->isVisible());
  EXPECT_FALSE(view("attributeRows")->isVisible());
  EXPECT_EQ(main->findstartcol, 4);
  EXPECT_EQ(main->findstartrow, 3);
}

// Seven edits are made here, each one undo step: two numbers, a color, a symbol, a row name, a
// column type and a column name. Switching the attribute areas on adds no step, and the undo
// counts below depend on that.
TEST_F(MainWindow, TypedCellsAttributesUndoAndRedo)
{
  QTableView* grid = view("MainGrid");
  type(grid, 3, 4, "5");
  type(grid, 4, 4, "2,5");
  EXPECT_EQ(main->sheet.cell(3, 4), "5");
  EXPECT_TRUE(main->dirtyflag);

  main->rowAttribCheck->setChecked(true);
  main->colAttribCheck->setChecked(true);
  QApplication::processEvents();
  QTableView* rows = view("attributeColumns");
  QTableView* cols = view("attributeRows");
  pick(rows, 3, 1, "Red");
  pick(rows, 3, 2, "Fill triang");
  type(rows, 3, 3, "first");
  pick(cols, 1, 4, "Group");
  type(cols, 2, 5, "value");
  EXPECT_EQ(main->sheet.cell(3, 1), "Red");
  EXPECT_EQ(main->sheet.cell(3, 2), "Fill triang");
  EXPECT_EQ(main->sheet.cell(1, 4), "Group");
  // The headers show the names typed into the attribute cells: grid row 3 is section 2, and grid
  // column 5 is section 4.
  EXPECT_EQ(grid->model()->headerData(2, Qt::Vertical).toString(), "first");
  EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), "value");
  // A column with a type carries a picture in its header; once the type is back at "-", the
  // picture is gone.
  EXPECT_TRUE(grid->model()->headerData(3, Qt::Horizontal, Qt::DecorationRole).isValid());

  trigger("undoMenuItem");   // the column name
  trigger("undoMenuItem");   // the type
  EXPECT_EQ(main->sheet.cell(1, 4), "-");
  EXPECT_FALSE(grid->model()->headerData(3, Qt::Horizontal, Qt::DecorationRole).isValid());
  // Two of the seven steps are already undone. These five take back the row name, the symbol, the
  // color, "2,5" and "5", so the next undo finds nothing left and reports it.
  for (int i = 0; i < 5; ++i) trigger("undoMenuItem");
  EXPECT_TRUE(main->sheet.cellempty(3, 4));
  EXPECT_EQ(main->sheet.cell(3, 1), "Black");
  trigger("undoMenuItem");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Cannot undo"});
  // Redo runs from the oldest step: "5", then "2,5", then the color Red. The symbol and the later
  // edits stay undone.
  trigger("redoMenuItem");
  trigger("redoMenuItem");
  trigger("redoMenuItem");
  EXPECT_EQ(main->sheet.cell(4, 4), "2,5");
  EXPECT_EQ(main->sheet.cell(3, 1), "Red");
  // The color is ARGB with full opacity, so plain red is 0xFFFF0000.
  EXPECT_EQ(main->sheet.rowcolorat(3), 0xFFFF0000u);

  // The reader sees what was typed.
  main->selectrange(3, 4, 4, 4);
  TmyarrayP arr = nullptr;
  scripted().clear();
  ASSERT_TRUE(main->getarray(arr, false));
  // The array counts from 1 and starts at the selection, so element 1,1 is grid cell 3,4. The
  // second value shows that a decimal comma is read as a decimal point.
  EXPECT_EQ(arr->arr[1][1], 5.0);
  EXPECT_EQ(arr->arr[2][1], 2.5);
  EXPECT_EQ(arr->rowcolors[1], 0xFFFF0000u);
  main->freearray(arr);
  // freearray also clears the caller's pointer, so it cannot be used again by mistake.
  EXPECT_EQ(arr, nullptr);
}

TEST_F(MainWindow, ClosingWithChangesAsksAndOnlyYesQuits)
{
  type(view("MainGrid"), 3, 4, "1");
  ASSERT_TRUE(main->dirtyflag);
  const QString question = "There are unsaved changes. Do you really want to quit?";
  // One answer serves one question. It is used up by the first close, so the second close below
  // meets an empty queue and must count as a refusal.
  scripted().confirmAnswers = {false};
  EXPECT_FALSE(main->close());
  EXPECT_EQ(scripted().questions, QStringList{question});
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->sheet.cell(3, 4), "1");
  // A question closed without an answer keeps the program too.
  EXPECT_FALSE(main->close());
  EXPECT_TRUE(main->isVisible());
  scripted().confirmAnswers = {true};
  EXPECT_TRUE(main->close());
  // Three attempts to close, three questions: a refusal does not silence the next one.
  EXPECT_EQ(scripted().questions.size(), 3);
}

TEST_F(MainWindow, SelectionModesReachTheReaders)
{
  // Rows 3 to 7 get values in columns 4 and 6 only. The single value at row 20, column 5 lies
  // outside both columns and comes into play only with the select-all step at the end.
  for (int r = 3; r < 8; ++r) {
    main->sheet.setcell(r, 4, QString::number(r));
    main->sheet.setcell(r, 6, QString::number(10 * r));
  }
  main->sheet.setcell(20, 5, QStringLiteral("99"));
  QTableView* grid = view("MainGrid");
  // Column headers pick whole columns, others join with Ctrl.
  emit grid->horizontalHeader()->sectionPressed(3);
  grid->selectionModel()->select(main->sheet.cellindex(1, 6), QItemSelectionModel::Select | QItemSelectionModel::Columns);
  const SheetSelection sel = main->selection();
  EXPECT_EQ(sel.mode, SelectionMode::DisjunctColumns);
  TmyarrayP arr = nullptr;
  ASSERT_TRUE(main->getarray(arr, false));
  // The five rows are 3 to 7. Whole columns are selected, but the empty cells below row 7 are not
  // read, and row 20 has its value in the unselected column 5.
  EXPECT_EQ(arr->numrows, 5);
  EXPECT_EQ(arr->numcolumns, 2);
  main->freearray(arr);
  int t, b, l, r;
  EXPECT_EQ(main->boundselected(t, b, l, r), 2);
  // A selection that lost its column shape (moved with the keys) reads as the cells it shows.
  grid->selectionModel()->select(QItemSelection(main->sheet.cellindex(3, 4), main->sheet.cellindex(4, 4)),
                                 QItemSelectionModel::ClearAndSelect);
  // The header press had set a column mode. The new selection covers two cells only, so the mode
  // must follow what is selected now and not the earlier press.
  EXPECT_EQ(main->selection().mode, SelectionMode::CellRange);
  ASSERT_TRUE(main->getarray(arr, false));
  EXPECT_EQ(arr->numrows, 2);
  main->freearray(arr);

  // A row header picks whole rows.
  emit grid->verticalHeader()->sectionPressed(4);
  EXPECT_EQ(main->selection().mode, SelectionMode::DisjunctRows);
  ASSERT_TRUE(main->getarray(arr, false));
  EXPECT_EQ(arr->numrows, 1);
  // Section 4 is grid row 5. That row has values in columns 4 and 6, and the empty column between
  // them is not counted.
  EXPECT_EQ(arr->firstrow, 5);
  EXPECT_EQ(arr->numcolumns, 2);
  main->freearray(arr);

  // The same picks made from code, as the analysis windows' tests do.
  main->selectcolumns({4, 6});
  ASSERT_TRUE(main->getarray(arr, false));
  EXPECT_EQ(arr->numcolumns, 2);
  EXPECT_EQ(arr->datacolnums[2], 6);
  main->freearray(arr);
  main->selectrows({4, 6});
  EXPECT_EQ(main->selection().mode, SelectionMode::DisjunctRows);
  ASSERT_TRUE(main->getarray(arr, false));
  EXPECT_EQ(arr->numrows, 2) << "the picked rows alone, not the row between them";
  // Index 0 is an unused slot, because the reader's arrays count from 1; the picked grid rows
  // follow it.
  EXPECT_EQ(arr->sheetrows, (TarrayI{0, 4, 6}));
  main->freearray(arr);

  // Select all reads every data cell that holds something, and selects no empty row or column
  // beyond them.
  main->selectallButton->click();
  ASSERT_TRUE(main->getarray(arr, false));
  // Rows 3 to 20 make 18, blank rows 8 to 19 included, and columns 4 to 6 make 3. Gaps inside the
  // used area stay, while the empty area beyond it is left out.
  EXPECT_EQ(arr->numrows, 18);
  EXPECT_EQ(arr->numcolumns, 3);
  main->freearray(arr);
  int top = 0, bottom = 0, left = 0, right = 0;
  main->boundselected(top, bottom, left, right);
  EXPECT_EQ(bottom, 20);
  EXPECT_EQ(right, 6);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MainWindow, ToolbarViewSettings)
{
  main->sheet.setcell(3, 4, QStringLiteral("3,14159"));
  main->sheet.setcell(4, 4, QStringLiteral("0"));
  // Entry 3 stands for two decimals and entry 0 for the text as stored. Going back to "3,14159"
  // shows that rounding touches only what is displayed.
  main->decimalCombo->setCurrentIndex(3);
  EXPECT_EQ(main->sheet.decimals(), 2);
  EXPECT_EQ(view("MainGrid")->model()->data(main->sheet.cellindex(3, 4)).toString(), "3.14");
  main->decimalCombo->setCurrentIndex(0);
  EXPECT_EQ(view("MainGrid")->model()->data(main->sheet.cellindex(3, 4)).toString(), "3,14159");
  main->squareCheck->setChecked(true);
  EXPECT_TRUE(main->sheet.binaryview());
  main->bandCheck->setChecked(true);
  EXPECT_TRUE(view("MainGrid")->alternatingRowColors());
  main->recoverButton->click();   // no other window: nothing happens
  // Dragging headers and selecting cells exclude each other: drag mode switches selection off, and
  // going back must make the headers fixed again.
  main->dragRadio->setChecked(true);
  EXPECT_EQ(view("MainGrid")->selectionMode(), QAbstractItemView::NoSelection);
  main->selectRadio->setChecked(true);
  EXPECT_EQ(view("MainGrid")->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_FALSE(view("MainGrid")->horizontalHeader()->sectionsMovable());
}

TEST_F(MainWindow, LongNamesAreCutAtTheirEndBesideTheirPictures)
{
  const QFontMetrics fm(view("MainGrid")->horizontalHeader()->font());
  const QString longname = QStringLiteral("Abarema.macradenia");
  // A header section to lay out: its rectangle, the name, the size of the picture beside it, the
  // pixels to keep free at the right end, and whether the name is expected to be cut.
  struct Case {
    const char* what;
    QRect section;
    QString name;
    QSize badge;
    int reserve;
    bool elided;
  } cases[] = {
      {"typed column, long name", {0, 0, 80, 22}, longname, {14, 14}, 0, true},
      {"typed column, short name", {80, 0, 80, 22}, QStringLiteral("Use"), {14, 14}, 0, false},
      {"column without type", {0, 0, 80, 22}, longname, {}, 0, true},
      {"row, long name beside its symbol", {0, 40, 72, 20}, longname, {}, 11, true},
      {"row, short name", {0, 40, 72, 20}, QStringLiteral("12"), {}, 11, false},
      {"narrower than the picture", {0, 0, 12, 22}, longname, {14, 14}, 0, false},
  };
  for (const Case& c : cases) {
    const HeaderLabel l = headerlabel(c.section, c.name, c.badge, c.reserve, fm, Qt::AlignHCenter);
    EXPECT_EQ(l.elided, c.elided) << c.what;
    if (c.elided) {
      // A cut name ends in the single ellipsis character. Without that character, the rest must be
      // the beginning of the full name.
      EXPECT_TRUE(l.shown.endsWith(QChar(0x2026))) << c.what;
      EXPECT_TRUE(c.name.startsWith(l.shown.chopped(1))) << c.what << ": cut at its end only";
    } else if (!l.shown.isEmpty()) {
      EXPECT_EQ(l.shown, c.name) << c.what;
    }
    // In the 12 pixel section there is no room beside a 14 pixel picture, so the name may be left
    // out. The position checks below would then have nothing to measure.
    if (l.shown.isEmpty()) continue;
    EXPECT_LE(fm.horizontalAdvance(l.shown), l.text.width() + 1) << c.what;
    EXPECT_TRUE(c.section.contains(l.text)) << c.what;
    if (!c.badge.isEmpty()) {
      EXPECT_TRUE(c.section.contains(l.badge)) << c.what;
      EXPECT_GT(l.text.left(), l.badge.right()) << c.what << ": the picture stands beside the name";
    }
    // QRect::right() is the last pixel inside. For the row section of width 72 that is 71, and
    // with 11 reserved the text may reach pixel 60 at most.
    EXPECT_LE(l.text.right(), c.section.right() - c.reserve) << c.what << ": clear of the row symbol";
  }

  // The sheet shows a cut name whole in a tooltip, and nothing for a name that fits.
  main->sheet.setcell(1, 4, QStringLiteral("Group"));
  main->sheet.setcell(2, 4, longname);
  QApplication::processEvents();
  QHeaderView* header = view("MainGrid")->horizontalHeader();
  // Asks the header for the tooltip 10 pixels into a grid column, by sending the help event that a
  // resting mouse would cause. An empty string means that no tooltip is visible.
  auto tooltipat = [&](int gridcol) {
    QToolTip::hideText();
    const int x = header->sectionViewportPosition(gridcol - 1) + 10;
    QHelpEvent help(QEvent::ToolTip, QPoint(x, 5), header->viewport()->mapToGlobal(QPoint(x, 5)));
    QApplication::sendEvent(header->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // Column 5 has a short name and is asked first, before this test has brought up a tooltip that
  // could still be visible.
  EXPECT_EQ(tooltipat(5), QString());
  EXPECT_EQ(tooltipat(4), longname);
}

TEST_F(MainWindow, OpensAsWideAsItsMenuBarAndOnTheScreen)
{
  // As wide as all its menus need, as far as the (small) screen of the tests allows.
  const QRect available = main->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(main->frameGeometry()));
  // The menu bar's width is an inner width. Frame width minus window width adds the borders, so
  // both sides of the comparison below are frame widths.
  const int needed = main->MainMenu->sizeHint().width() + main->frameGeometry().width() - main->width();
  EXPECT_GE(main->frameGeometry().width(), std::min(needed, available.width()));
}

TEST_F(MainWindow, EditButtonsShowTheThemesEditIcons)
{
  // Four pictures of their own where the theme has none.
  for (QPushButton* b : {main->cutButton, main->copyButton, main->pasteButton, main->selectallButton}) {
    ASSERT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    const QImage img = b->icon().pixmap(16, 16).toImage();
    // The buttons are compared in pairs by their pixels, so two buttons that share one picture
    // fail even if their icon objects differ.
    for (QPushButton* other : {main->cutButton, main->copyButton, main->pasteButton, main->selectallButton})
      if (other != b) {
        EXPECT_NE(img, other->icon().pixmap(16, 16).toImage()) << b->objectName().toStdString();
      }
  }
  // A theme's standard edit icon is taken where the theme has it.
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("look/16x16/actions"));
  QFile index(dir.filePath(QStringLiteral("look/index.theme")));
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  // Qt reads a theme through its index file, and the icon folder must be listed under Directories
  // to be searched.
  index.write("[Icon Theme]\nName=look\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
  index.close();
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("look/16x16/actions/edit-paste.png"))));
  // The theme settings belong to the whole process. They are kept here and put back at the end so
  // that later tests see the usual icons.
  const QStringList paths = QIcon::themeSearchPaths();
  const QString theme = QIcon::themeName();
  QIcon::setThemeSearchPaths({dir.path()});
  QIcon::setThemeName(QStringLiteral("look"));
  EXPECT_EQ(editicon(QStringLiteral("edit-paste")).pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
  // The small theme has no cut icon, so editicon must fall back on a picture of its own, which is
  // not red in the middle.
  EXPECT_NE(editicon(QStringLiteral("edit-cut")).pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
  QIcon::setThemeName(theme);
  QIcon::setThemeSearchPaths(paths);
}

TEST_F(MainWindow, DraggingMovesRowsAndColumnsAndCanBeUndone)
{
  main->sheet.setcell(3, 4, QStringLiteral("a"));
  main->sheet.setcell(3, 5, QStringLiteral("b"));
  main->sheet.setcell(4, 4, QStringLiteral("c"));
  // Records the directly written cells as a step, so that undoing the first move returns to a, b
  // and c and not to the empty sheet.
  main->undosave(false);
  main->dragRadio->setChecked(true);
  QTableView* grid = view("MainGrid");
  grid->horizontalHeader()->moveSection(3, 4);   // column A after column B
  EXPECT_EQ(main->sheet.cell(3, 4), "b");
  EXPECT_EQ(main->sheet.cell(0, 5), "A");
  // The move is carried out on the sheet's data and the header section goes back to its place.
  // Otherwise section numbers and grid columns would no longer match.
  EXPECT_EQ(grid->horizontalHeader()->visualIndex(3), 3) << "the view keeps the sheet's order";
  grid->verticalHeader()->moveSection(2, 3);   // data row 1 below row 2
  EXPECT_EQ(main->sheet.cell(4, 5), "a");
  EXPECT_EQ(main->sheet.cell(4, 3), "1");
  // Section 1 is the symbol column. The refused move must not add an undo step either: with one
  // more step, the two undos below would leave the columns swapped.
  grid->horizontalHeader()->moveSection(1, 5);   // attribute columns stay
  EXPECT_EQ(main->sheet.cell(0, 2), "Symbol");
  EXPECT_TRUE(main->dirtyflag);
  main->undo();
  main->undo();
  EXPECT_EQ(main->sheet.cell(3, 4), "a");
  EXPECT_EQ(main->sheet.cell(4, 4), "c");
}

TEST_F(MainWindow, PasteGrowsTheSheetAndCutCanBeUndone)
{
  // Row 101 is the last row, so five pasted lines fill rows 101 to 105 and bring the count, row 0
  // included, to 106. The line end after "7" starts no sixth row.
  main->selectrange(101, 4, 101, 4);
  QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n5\r\n6\r\n7\r\n"));
  main->pasteButton->click();
  EXPECT_EQ(main->sheet.rowcount(), 106);
  // A new row is named by its data number, 105 - 2 = 103, and gets the default color and symbol.
  EXPECT_EQ(main->sheet.cell(105, 3), "103");
  EXPECT_EQ(main->sheet.cell(105, 1), "Black");
  EXPECT_EQ(main->sheet.cell(105, 2), "Dot");
  EXPECT_EQ(main->sheet.cell(102, 5), "4");
  EXPECT_TRUE(main->dirtyflag);
  // Wider than the sheet: new columns typed "-" and named by their grid column.
  main->selectrange(3, 29, 3, 29);
  QGuiApplication::clipboard()->setText(QStringLiteral("x\ty\tz"));
  main->pasteButton->click();
  // Three values from column 29 reach column 31, which makes 32 columns counted from 0.
  EXPECT_EQ(main->sheet.colcount(), 32);
  EXPECT_EQ(main->sheet.cell(1, 31), "-");
  EXPECT_EQ(main->sheet.cell(2, 31), "31");

  main->selectrange(101, 4, 102, 5);
  main->copyButton->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1\t2\r\n3\t4");
  main->cutButton->click();
  EXPECT_TRUE(main->sheet.cellempty(101, 4));
  // The undos run backwards through the cut, the wide paste and the tall paste. Copying adds no
  // step, so the second undo already brings back 30 columns and the third 102 rows.
  main->undo();
  EXPECT_EQ(main->sheet.cell(101, 4), "1");
  main->undo();
  EXPECT_EQ(main->sheet.colcount(), 30);
  main->undo();
  EXPECT_EQ(main->sheet.rowcount(), 102);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MainWindow, PrintformHandsAPictureOfTheLayoutToThePrintDialog)
{
  QWidget* layout = view("MainGrid");
  main->printform(layout);
  ASSERT_EQ(scripted().printed.size(), 1u);
  // The picture is measured in device pixels, so the widget's size is scaled by the pixel ratio
  // before the two are compared.
  EXPECT_EQ(scripted().printed[0].size(), layout->size() * layout->devicePixelRatio());
  scripted().clear();
  scripted().printAccepted = false;
  main->printform(layout);
  EXPECT_TRUE(scripted().printed.empty());
  EXPECT_TRUE(scripted().messages.empty()) << "cancelling is no failure";
  // A job that fails says so.
  scripted().clear();
  scripted().printFails = true;
  main->printform(layout);
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Printing failed")});
}

} // namespace
