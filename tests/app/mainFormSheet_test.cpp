// The data sheet as the user meets it with real data: R's iris opened through "File" > "Open ...".
// The frozen attribute rows and columns and the headers stay beside the data they name whatever
// scrolls, toggles or reshapes the sheet; Return moves down while typing; transposing selects
// the data it made.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "ScriptedDialogs.h"
#include "celltooltip.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "workbench/sheetcommands.h"

namespace {

const QString fixtures = QStringLiteral(QARN_FIXTURES "/fileformats/");

class Sheet : public MainWindowTest {
protected:
  Sheet() : MainWindowTest(true) {}

  QTableView* view(const char* name) const { return main->findChild<QTableView*>(QString::fromLatin1(name)); }
  QTableView* grid() const { return main->MainGrid; }

  static void settle()
  {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }


  void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(grid(), &press);
    settle();
  }
  void wheel(QWidget* over, int notches)
  {
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
    settle();
  }
  void show(bool rows, bool cols)
  {
    main->rowAttribCheck->setChecked(rows);
    main->colAttribCheck->setChecked(cols);
    settle();
  }

  // Where a view or header draws the edge of a section, in the main window's coordinates.
  int rowedge(QWidget* w, int y) const { return w->mapTo(main, QPoint(0, y)).y(); }
  int coledge(QWidget* w, int x) const { return w->mapTo(main, QPoint(x, 0)).x(); }

  // The first data row and column the data view shows stand, to the pixel, beside the same row
  // of the row attributes and the row headers and under the same column of the column attributes
  // and the column headers, whichever of them show; the frozen corner does not scroll.
  void expectaligned(const std::string& step)
  {
    settle();
    SCOPED_TRACE(step);
    QTableView* data = grid();
    QTableView* rows = view("attributeColumns");
    QTableView* cols = view("attributeRows");
    QTableView* corner = view("attributeCorner");
    const int r = data->rowAt(0), c = data->columnAt(0);
    ASSERT_GE(r, 2) << "the data view shows a data row first";
    ASSERT_GE(c, 3) << "the data view shows a data column first";
    // Whole ones: a cut column would show its name but not its values.
    EXPECT_EQ(data->rowViewportPosition(r), 0) << "the first row shows whole";
    EXPECT_EQ(data->columnViewportPosition(c), 0) << "the first column shows whole";
    const int y = rowedge(data->viewport(), data->rowViewportPosition(r));
    const int x = coledge(data->viewport(), data->columnViewportPosition(c));

    QHeaderView* rowheader = rows->isVisible() ? rows->verticalHeader() : data->verticalHeader();
    QHeaderView* colheader = cols->isVisible() ? cols->horizontalHeader() : data->horizontalHeader();
    EXPECT_EQ(rowheader->logicalIndexAt(rowheader->mapFrom(main, QPoint(0, y)).y()), r) << "row header";
    EXPECT_EQ(rowedge(rowheader->viewport(), rowheader->sectionViewportPosition(r)), y) << "row header";
    EXPECT_EQ(colheader->logicalIndexAt(colheader->mapFrom(main, QPoint(x, 0)).x()), c) << "column header";
    EXPECT_EQ(coledge(colheader->viewport(), colheader->sectionViewportPosition(c)), x) << "column header";
    if (rows->isVisible()) {
      EXPECT_EQ(rows->rowAt(rows->viewport()->mapFrom(main, QPoint(0, y)).y()), r) << "row attributes";
      EXPECT_EQ(rowedge(rows->viewport(), rows->rowViewportPosition(r)), y) << "row attributes";
      EXPECT_EQ(rowedge(rows->viewport(), 0), rowedge(data->viewport(), 0)) << "row attributes start with the data";
    }
    if (cols->isVisible()) {
      EXPECT_EQ(cols->columnAt(cols->viewport()->mapFrom(main, QPoint(x, 0)).x()), c) << "column attributes";
      EXPECT_EQ(coledge(cols->viewport(), cols->columnViewportPosition(c)), x) << "column attributes";
      EXPECT_EQ(coledge(cols->viewport(), 0), coledge(data->viewport(), 0)) << "column attributes start with the data";
      EXPECT_EQ(cols->rowViewportPosition(0), 0) << "the type row stays at the top";
    }
    if (corner->isVisible()) {
      EXPECT_EQ(corner->rowViewportPosition(0), 0);
      EXPECT_EQ(corner->columnViewportPosition(0), 0);
    }
    // What the screen shows is what the sheet would draw now: nothing left behind by a scroll.
    const QRect area(data->mapTo(main, QPoint(0, 0)), data->size());
    const QImage shown =
        main->screen()->grabWindow(main->winId(), area.x(), area.y(), area.width(), area.height()).toImage();
    const QImage drawn = main->grab(area).toImage();
    if (!shown.isNull()) {
      EXPECT_TRUE(shown.convertToFormat(drawn.format()) == drawn) << "the screen is up to date";
    }
  }

  // The keyboard goes to the main window, as when the user works in it.
  void activate()
  {
    main->activateWindow();
    QApplication::setActiveWindow(main);
    grid()->setFocus();
    settle();
  }
  static QWidget* focused() { return QApplication::focusWidget(); }
  // Keys as the user types them: each to the widget that has the keyboard.
  static void typekeys(const QString& text)
  {
    for (QChar ch : text) QTest::keyClicks(focused(), QString(ch));
  }
  static void press(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QTest::keyClick(focused(), Qt::Key(k), modifiers);
    settle();
  }
  // A click on grid cell (r, c) in `v`, brought into view first.
  void clickcell(QTableView* v, int r, int c)
  {
    const QModelIndex index = main->sheet.cellindex(r, c);
    v->scrollTo(index);
    settle();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(index).center());
    settle();
  }
  // The cell editors open anywhere in the window.
  std::vector<QLineEdit*> editors() const
  {
    std::vector<QLineEdit*> open;
    for (QTableView* v : main->findChildren<QTableView*>())
      for (QLineEdit* e : v->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) open.push_back(e);
    return open;
  }

  // Every attribute pane in both orders of showing them.
  void expectalignedshowing(const std::string& step)
  {
    for (auto [rows, cols] : {std::pair{true, false}, {true, true}, {false, true}, {false, false}}) {
      show(rows, cols);
      expectaligned(step + (rows ? " +rows" : "") + (cols ? " +cols" : ""));
    }
    show(false, true);
    show(true, true);
    expectaligned(step + " cols then rows");
  }
};

TEST_F(Sheet, FrozenAttributesAndHeadersStayBesideTheirData)
{
  importtext(fixtures + QStringLiteral("r_iris_tab.txt"));
  ASSERT_EQ(main->sheet.cell(2, 8), "Species");
  ASSERT_EQ(main->sheet.cell(152, 3), "150");
  main->resize(1280, 760);
  settle();

  // The two orders of the issue: rows then columns, columns then rows.
  show(true, false);
  show(true, true);
  expectaligned("rows then columns");
  EXPECT_EQ(view("attributeColumns")->rowAt(0), grid()->rowAt(0));
  show(false, false);
  show(false, true);
  show(true, true);
  expectaligned("columns then rows");

  wheel(grid()->viewport(), 3);
  expectaligned("wheel over the data");
  wheel(view("attributeColumns")->viewport(), 2);
  expectaligned("wheel over the row names");
  EXPECT_GT(grid()->rowAt(0), 2) << "the wheel over the names scrolls the sheet";
  // Going down the names past the bottom brings the data along.
  QTableView* names = view("attributeColumns");
  const int last = grid()->rowAt(grid()->viewport()->height() - 1);
  names->setCurrentIndex(grid()->model()->index(last, 2));
  for (int i = 0; i < 3; ++i) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(names, &down);
  }
  expectaligned("down the names");
  EXPECT_EQ(names->currentIndex(), grid()->model()->index(last + 3, 2));
  EXPECT_TRUE(names->viewport()->rect().contains(names->visualRect(names->currentIndex()))) << "the name is in view";
  grid()->verticalScrollBar()->setValue(37);
  grid()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  expectaligned("scroll bars");

  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"Home", Qt::Key_Home, Qt::NoModifier},          {"End", Qt::Key_End, Qt::NoModifier},
              {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},   {"Page Down", Qt::Key_PageDown, Qt::NoModifier},
              {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier}, {"Page Down", Qt::Key_PageDown, Qt::NoModifier}};
  for (const auto& k : keys) {
    show(false, false);
    key(k.key, k.modifiers);
    expectalignedshowing(std::string("key ") + k.name);
  }

  // Reshaping the sheet while it is scrolled away from its start.
  show(true, true);
  key(Qt::Key_End, Qt::ControlModifier);
  main->selectcolumns({5});
  choose("sortascMenuItem");
  expectaligned("sort");
  main->selectrows({40});
  scripted().inputAnswers = {QStringLiteral("3")};
  choose("MenuItemInsertrows");
  expectaligned("insert rows");
  main->selectrows({40, 41});
  choose("MenuItemRemove");
  expectaligned("remove rows");
  choose("MenuItemTranspose");
  expectalignedshowing("transpose");
  key(Qt::Key_End, Qt::ControlModifier);
  grid()->horizontalScrollBar()->setValue(grid()->horizontalScrollBar()->maximum());
  expectalignedshowing("transposed, at its right end");
  choose("undoMenuItem");
  expectalignedshowing("undo");

  for (QSize size : {QSize(1600, 960), QSize(520, 380), QSize(1280, 760)}) {
    main->resize(size);
    expectalignedshowing("window " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
  }

  show(true, true);
  key(Qt::Key_End, Qt::ControlModifier);
  importtext(fixtures + QStringLiteral("r_airquality_tab.txt"));
  expectalignedshowing("another file");
}

// Rows or columns inserted by the hundred thousand reach the attribute panes out of view an event
// later (a million would cost each of them a moment at once), or at once when a pane is shown:
// then each has the rows and columns the sheet has, at the sizes the data view gives them, the
// attribute rows and columns at the sizes they had, and the selection of the data view. The data
// view, scrolled past where they went in, still starts at a whole row and column.
TEST_F(Sheet, AttributePanesOutOfViewTakeManyNewRowsAndColumnsLater)
{
  main->resize(1280, 760);
  int tall = 12, wide = 5;
  for (Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
    importtext(fixtures + QStringLiteral("r_iris_tab.txt"));
    show(true, true);
    // The attribute sections of the panes that show them have sizes of their own.
    view("attributeRows")->verticalHeader()->resizeSection(1, 37);
    view("attributeColumns")->horizontalHeader()->resizeSection(1, 63);
    for (bool later : {false, true})
      for (auto [rows, cols] : {std::pair{true, false}, {false, true}, {false, false}}) {
        const bool down = o == Qt::Vertical;
        SCOPED_TRACE(std::string(down ? "rows inserted, " : "columns inserted, ") + (later ? "shown after events, " : "shown at once, ") +
                     "hidden: " + (rows ? "" : "rows ") + (cols ? "" : "columns"));
        show(rows, cols);
        if (down) insertsheetrows(main->workbook, 40, 100000);
        else insertsheetcolumns(main->workbook, 6, 100000);
        // Before any event: a row and a column of the data view get a size of their own.
        grid()->verticalHeader()->resizeSection(++tall, 41);
        grid()->horizontalHeader()->resizeSection(++wide, 117);
        if (later) settle();
        main->rowAttribCheck->setChecked(true);
        main->colAttribCheck->setChecked(true);
        for (const char* name : {"attributeColumns", "attributeRows", "attributeCorner"}) {
          SCOPED_TRACE(name);
          for (QHeaderView* h : {view(name)->verticalHeader(), view(name)->horizontalHeader()}) {
            QHeaderView* data = h->orientation() == Qt::Vertical ? grid()->verticalHeader() : grid()->horizontalHeader();
            EXPECT_EQ(h->count(), data->count());
            EXPECT_EQ(h->selectionModel(), grid()->selectionModel()) << "the selected rows and columns highlight";
          }
        }
        QTableView* names = view("attributeColumns");
        QTableView* types = view("attributeRows");
        EXPECT_EQ(grid()->rowHeight(tall), 41) << "the data view keeps its sizes";
        EXPECT_EQ(grid()->rowHeight(tall + 1), grid()->verticalHeader()->defaultSectionSize());
        EXPECT_EQ(names->rowHeight(tall), 41);
        EXPECT_EQ(names->rowHeight(tall + 1), grid()->rowHeight(tall + 1));
        EXPECT_EQ(grid()->columnWidth(wide), 117);
        EXPECT_EQ(types->columnWidth(wide), 117);
        EXPECT_EQ(types->columnWidth(wide + 1), grid()->columnWidth(wide + 1));
        EXPECT_TRUE(names->isRowHidden(0) && names->isRowHidden(1)) << "the attribute rows show above, not here";
        EXPECT_TRUE(types->isColumnHidden(0) && types->isColumnHidden(1) && types->isColumnHidden(2))
            << "the attribute columns show at the left, not here";
        for (const char* name : {"attributeRows", "attributeCorner"}) EXPECT_EQ(view(name)->rowHeight(1), 37) << name;
        for (const char* name : {"attributeColumns", "attributeCorner"}) EXPECT_EQ(view(name)->columnWidth(1), 63) << name;
        // Sizes go on following each other both ways.
        names->verticalHeader()->resizeSection(30, 29);
        EXPECT_EQ(grid()->rowHeight(30), 29);
        grid()->verticalHeader()->resizeSection(30, 22);
        EXPECT_EQ(names->rowHeight(30), 22);
        types->horizontalHeader()->resizeSection(20, 71);
        EXPECT_EQ(grid()->columnWidth(20), 71);
        grid()->horizontalHeader()->resizeSection(20, 90);
        EXPECT_EQ(types->columnWidth(20), 90);
        grid()->scrollTo(main->sheet.cellindex(down ? 100020 : 20, down ? 5 : 100010));
        expectaligned("shown again");
      }
  }
}

// Typing a column of values: Return ends each edit in the cell below the last, Shift+Return goes
// back up, Tab and Shift+Tab right and left; undo takes the values back one by one.
TEST_F(Sheet, ReturnMovesDownSoThatAColumnIsTypedValueAfterValue)
{
  QTableView* v = grid();
  main->selectrange(3, 4, 3, 4);
  v->setFocus();
  // Types as the user does: the first key opens the cell's editor, the others go to it.
  auto typeinto = [&](const QString& text, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = v;
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &press);
      target = v->viewport()->findChild<QLineEdit*>();
      ASSERT_NE(target, nullptr) << "typing opens the cell's editor";
    }
    QKeyEvent done(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(target, &done);
    settle();
    EXPECT_EQ(v->viewport()->findChild<QLineEdit*>(), nullptr) << "the edit has ended";
  };
  typeinto("12.5", Qt::Key_Return);
  typeinto("7", Qt::Key_Return);
  typeinto("3.25", Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(main->sheet.cell(3, 4), "12.5");
  EXPECT_EQ(main->sheet.cell(4, 4), "7");
  EXPECT_EQ(main->sheet.cell(5, 4), "3.25");
  EXPECT_EQ(v->currentIndex(), main->sheet.cellindex(6, 4));
  EXPECT_EQ(main->selection().top, 6);

  typeinto("x", Qt::Key_Tab);
  EXPECT_EQ(main->sheet.cell(6, 4), "x");
  EXPECT_EQ(v->currentIndex(), main->sheet.cellindex(6, 5));
  typeinto("y", Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(main->sheet.cell(6, 5), "y");
  EXPECT_EQ(v->currentIndex(), main->sheet.cellindex(6, 4));
  typeinto("z", Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(main->sheet.cell(6, 4), "z");
  EXPECT_EQ(v->currentIndex(), main->sheet.cellindex(5, 4));
  // Without an edit the keys move as well; above the first data row there is nowhere to go.
  key(Qt::Key_Return);
  EXPECT_EQ(v->currentIndex(), main->sheet.cellindex(6, 4));
  for (int i = 0; i < 5; ++i) key(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(v->currentIndex(), main->sheet.cellindex(3, 4));
  EXPECT_EQ(main->sheet.cell(3, 4), "12.5");

  for (int i = 0; i < 3; ++i) choose("undoMenuItem");   // z, y, x
  EXPECT_EQ(main->sheet.cell(5, 4), "3.25");
  choose("undoMenuItem");
  EXPECT_TRUE(main->sheet.cellempty(5, 4));
  EXPECT_EQ(main->sheet.cell(4, 4), "7");
  choose("undoMenuItem");
  EXPECT_TRUE(main->sheet.cellempty(4, 4));
  EXPECT_EQ(main->sheet.cell(3, 4), "12.5");
  choose("undoMenuItem");
  EXPECT_TRUE(main->sheet.cellempty(3, 4));
  EXPECT_TRUE(scripted().messages.empty());
}

// A name typed into the attribute panes goes into the one editor that opens where it shows: the
// sheet stores the text as typed and one undo takes it back. Return goes on to the cell below,
// which takes the next keys where it shows, in the data or in the pane.
TEST_F(Sheet, NamesTypedIntoTheAttributePanesAreStoredAsTyped)
{
  for (int r = 3; r <= 12; ++r) main->sheet.setcell(r, 4, QString::number(r));
  main->undosave(false);
  activate();
  const struct {
    bool rows, cols;
    const char* pane;   // where the name shows
    int r, c;
    const char* name;
    const char* next;   // where the cell below shows
  } cases[] = {
      {false, true, "attributeRows", 2, 5, "Length", "MainGrid"},
      {true, false, "attributeColumns", 4, 3, "Oslo", "attributeColumns"},
      {true, true, "attributeRows", 2, 6, "Width", "MainGrid"},
      {true, true, "attributeColumns", 6, 3, "Bergen", "attributeColumns"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.pane) + " " + k.name + (k.rows ? " +rows" : "") + (k.cols ? " +cols" : ""));
    show(k.rows, k.cols);
    QTableView* pane = view(k.pane);
    const QString before = main->sheet.cell(k.r, k.c), below = main->sheet.cell(k.r + 1, k.c);
    clickcell(pane, k.r, k.c);
    ASSERT_EQ(focused(), pane);
    const QString name = QString::fromLatin1(k.name);
    typekeys(name);
    // One editor, in the pane where the cell shows, holding what was typed.
    const std::vector<QLineEdit*> open = editors();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->parentWidget(), pane->viewport());
    EXPECT_TRUE(open[0]->isVisible());
    EXPECT_TRUE(pane->viewport()->rect().contains(open[0]->geometry()));
    EXPECT_EQ(open[0]->text(), name);
    press(Qt::Key_Return);
    EXPECT_TRUE(editors().empty()) << "the edit has ended";
    EXPECT_EQ(main->sheet.cell(k.r, k.c), name);
    EXPECT_EQ(grid()->currentIndex(), main->sheet.cellindex(k.r + 1, k.c));

    // The next keys go to the cell below, where it shows.
    EXPECT_EQ(focused(), view(k.next));
    typekeys(QStringLiteral("7"));
    ASSERT_EQ(editors().size(), 1u);
    EXPECT_EQ(editors()[0]->parentWidget(), view(k.next)->viewport());
    press(Qt::Key_Return);
    EXPECT_EQ(main->sheet.cell(k.r + 1, k.c), "7");

    // One undo a cell, with the keys of the platform.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main->sheet.cell(k.r + 1, k.c), below);
    EXPECT_EQ(main->sheet.cell(k.r, k.c), name);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main->sheet.cell(k.r, k.c), before);
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(main->sheet.cell(k.r, k.c), name);
    EXPECT_EQ(main->sheet.cell(k.r + 1, k.c), below);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(main->sheet.cell(k.r + 1, k.c), "7");
  }
  EXPECT_TRUE(scripted().messages.empty());
}

// A move with Ctrl takes the selection with the current cell, as in a spreadsheet, and Shift
// stretches it from where it was; typing then writes into the cell selected.
TEST_F(Sheet, CtrlMovesTakeTheSelectionAlong)
{
  main->sheet.setcell(21, 6, QStringLiteral("c19"));
  activate();
  const int lastr = main->sheet.rowcount() - 1, lastc = main->sheet.colcount() - 1;
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int r, c;                          // the current cell after the key
    int top, left, bottom, right;      // the selection
  } cases[] = {
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 3, 4, 3, 4, 3, 4},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, lastr, lastc, lastr, lastc, lastr, lastc},
      {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, 22, 6, 22, 6, 22, 6},
      {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, 21, 5, 21, 5, 21, 5},
      {"Ctrl+Shift+Home", Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 3, 4, 3, 4, 21, 6},
      {"Ctrl+Shift+End", Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, lastr, lastc, 21, 6, lastr, lastc},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    clickcell(grid(), 21, 6);   // C19
    ASSERT_EQ(focused(), grid());
    press(k.key, k.modifiers);
    EXPECT_EQ(grid()->currentIndex(), main->sheet.cellindex(k.r, k.c));
    const SheetSelection sel = main->selection();
    EXPECT_EQ(sel.top, k.top);
    EXPECT_EQ(sel.left, k.left);
    EXPECT_EQ(sel.bottom, k.bottom);
    EXPECT_EQ(sel.right, k.right);
    EXPECT_EQ(grid()->selectionModel()->selectedIndexes().size(), (k.bottom - k.top + 1) * (k.right - k.left + 1))
        << "nothing else stays highlighted";
  }
  clickcell(grid(), 21, 6);
  press(Qt::Key_Home, Qt::ControlModifier);
  typekeys(QStringLiteral("X"));
  press(Qt::Key_Return);
  EXPECT_EQ(main->sheet.cell(3, 4), "X");
  EXPECT_EQ(main->sheet.cell(21, 6), "c19");
  EXPECT_EQ(main->selection().top, 4);
  EXPECT_EQ(main->selection().bottom, 4);
}

// A number too wide for its column keeps its exponent and its integer digits: its cell draws the
// same pixels as a cell holding the shorter form, and the tooltip and the editor give it whole.
// The names of a group column are text and are cut at their end.
TEST_F(Sheet, NarrowColumnsKeepTheExponentOfTheirNumbers)
{
  const struct {
    const char* text;
    const char* shown;
    const char* type;
  } cases[] = {
      {"1.23456789e-05", "1.2346e-05", "-"},
      {"-3.14159265358979e-12", "-3.14e-12", "-"},
      {"5.627132E201", "5.63E201", "-"},
      {"123456789", "1.23E8", "-"},
      {"123456789", "1234\u2026", "Group"},   // "1234…"
  };
  main->resize(1280, 760);
  const QFontMetricsF fm(grid()->font());
  // Room for the shorter form but not for a digit more: the style's margins and the grid line.
  const int margin = grid()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid()) + 1;
  int c = 4;
  for (const auto& k : cases) {
    const QString shown = QString::fromUtf8(k.shown);
    for (int col : {c, c + 1}) {
      main->sheet.setcell(1, col, QString::fromLatin1(k.type));
      grid()->setColumnWidth(col - 1, int(std::ceil(fm.horizontalAdvance(shown))) + 2 * margin + 1 + 2);
    }
    main->sheet.setcell(3, c, QString::fromUtf8(k.text));
    main->sheet.setcell(3, c + 1, shown);
    c += 2;
  }
  main->selectrange(30, 4, 30, 4);   // no selection or focus frame on the cells compared
  settle();
  c = 4;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const QModelIndex whole = main->sheet.cellindex(3, c), shortform = main->sheet.cellindex(3, c + 1);
    ASSERT_TRUE(grid()->viewport()->rect().contains(grid()->visualRect(shortform)));
    const QImage drawn = grid()->viewport()->grab(grid()->visualRect(whole)).toImage();
    const QImage expected = grid()->viewport()->grab(grid()->visualRect(shortform)).toImage();
    EXPECT_TRUE(drawn == expected) << "drawn as " << k.shown;
    EXPECT_EQ(celltooltip(grid(), whole), QString::fromUtf8(k.text));
    EXPECT_EQ(celltooltip(grid(), shortform), "");
    c += 2;
  }
  // The editor holds the number as stored.
  activate();
  clickcell(grid(), 3, 6);
  press(Qt::Key_F2);
  ASSERT_EQ(editors().size(), 1u);
  EXPECT_EQ(editors()[0]->text(), "-3.14159265358979e-12");
  press(Qt::Key_Escape);
}

// After a transpose the selection covers the data the sheet now holds, not the old extent.
TEST_F(Sheet, TransposeSelectsTheDataItMade)
{
  importtext(fixtures + QStringLiteral("r_iris_tab.txt"));
  choose("MenuItemSelall");
  EXPECT_EQ(main->selection().bottom, 152);
  EXPECT_EQ(main->selection().right, 8);
  choose("MenuItemTranspose");
  const SheetSelection sel = main->selection();
  EXPECT_EQ(sel.top, 3);
  EXPECT_EQ(sel.left, 4);
  EXPECT_EQ(sel.bottom, 7);
  EXPECT_EQ(sel.right, 153);
  EXPECT_EQ(main->sheet.cell(7, 3), "Species");
  EXPECT_EQ(main->sheet.cell(7, 153), "virginica");
}

} // namespace
