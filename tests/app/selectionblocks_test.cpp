// Blocks marked apart on the sheet, in each selection mode, as the readers and the windows see
// them: never a cell the user did not select. Clicks, headers and keys go through the real grid.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <set>

#include "ScriptedDialogs.h"
#include "analyses/univariate/twosampleForm.h"
#include "analyses/univariate/unisummaryForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "workbench/selectionreaders.h"

namespace {

// Rows 3..12 (ten data rows); columns 4..7 "alpha" .. "delta" all hold numbers, 8 "site" is a
// group column (x, y, x, y, ...).
class SelectionBlocks : public MainWindowTest {
protected:
  SelectionBlocks() : MainWindowTest(true) {}

  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, QStringLiteral("alpha"), numbers([](int i) { return i; }));
    column(5, QStringLiteral("beta"), numbers([](int i) { return 100 + i * i; }));
    column(6, QStringLiteral("gamma"), numbers([](int i) { return 3 * i + (i % 3); }));
    column(7, QStringLiteral("delta"), numbers([](int i) { return 50 - 2 * i - (i % 4); }));
    QStringList sites;
    for (int i = 1; i <= 10; ++i) sites << (i % 2 ? QStringLiteral("x") : QStringLiteral("y"));
    column(8, QStringLiteral("site"), sites);
    main->sheet.setcell(1, 8, QStringLiteral("Group"));
    main->resize(1000, 700);
    settle();
  }

  template <class F>
  static QStringList numbers(F f)
  {
    QStringList out;
    for (int i = 1; i <= 10; ++i) out << QString::number(f(i));
    return out;
  }

  static void settle()
  {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  QTableView* grid() const { return main->MainGrid; }

  void click(int r, int c, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    const QModelIndex index = main->sheet.cellindex(r, c);
    grid()->scrollTo(index);
    settle();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mods, grid()->visualRect(index).center());
    settle();
  }
  void header(Qt::Orientation o, int section, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    QHeaderView* h = o == Qt::Horizontal ? grid()->horizontalHeader() : grid()->verticalHeader();
    const int at = h->sectionViewportPosition(section - 1) + h->sectionSize(section - 1) / 2;
    const QPoint p = o == Qt::Horizontal ? QPoint(at, h->height() - 5) : QPoint(h->width() / 2, at);
    QTest::mousePress(h->viewport(), Qt::LeftButton, mods, p);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, mods, p);
    settle();
  }
  void colheader(int c, Qt::KeyboardModifiers mods = Qt::NoModifier) { header(Qt::Horizontal, c, mods); }
  void rowheader(int r, Qt::KeyboardModifiers mods = Qt::NoModifier) { header(Qt::Vertical, r, mods); }
  void key(int k, Qt::KeyboardModifiers mods, int times = 1)
  {
    for (int i = 0; i < times; ++i) QTest::keyClick(grid(), Qt::Key(k), mods);
    settle();
  }
  // A1:A10, then C1 with Ctrl and stretched with Shift and the keys to C1:D10.
  void twoblocks()
  {
    click(3, 4);
    click(12, 4, Qt::ShiftModifier);
    click(3, 6, Qt::ControlModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier, 9);
  }

public:
  // What each reader hands over for the selection on the sheet.
  struct Read {
    std::vector<int> arraycols; // getarray: sheet columns of the matrix
    int firstrow = 0, numrows = 0, arraygroups = 0;
    QStringList columns;      // getcolumns: the value columns by name
    int columngroups = 0;
    int bound = 0;            // boundselected
    bool operator==(const Read&) const = default;
  };

protected:
  Read readers()
  {
    Read out;
    TmyarrayP arr = nullptr;
    if (main->getarray(arr, false)) {
      for (int j = 1; j <= arr->numcolumns; ++j) out.arraycols.push_back(arr->datacolnums[j]);
      out.firstrow = arr->firstrow;
      out.numrows = arr->numrows;
      out.arraygroups = arr->numgroups;
    }
    main->freearray(arr);
    TcolumnsP cols = nullptr;
    if (main->getcolumns(cols)) {
      for (const Tcolumn* c : cols->columnlist) out.columns << c->name;
      out.columngroups = cols->numgroups;
    }
    main->freecolumns(cols);
    int t, b, l, r;
    out.bound = main->boundselected(t, b, l, r);
    return out;
  }
};

std::ostream& operator<<(std::ostream& os, const SelectionBlocks::Read& r)
{
  os << "array columns";
  for (int c : r.arraycols) os << ' ' << c;
  return os << ", rows " << r.firstrow << '+' << r.numrows << ", groups " << r.arraygroups << "; columns "
            << r.columns.join(',').toStdString() << ", groups " << r.columngroups << "; bound " << r.bound;
}

TEST_F(SelectionBlocks, EachModeReadsOnlyWhatIsSelected)
{
  struct Case {
    const char* name;
    std::function<void()> select;
    Read expected;
    int cellsselected; // highlighted in the grid; 0 to leave uncounted
  } cases[] = {
      // The cell range is one rectangle: Ctrl on a cell starts a new one.
      {"cells, then Ctrl on a cell and Shift with the keys", [&] { twoblocks(); },
       {{6, 7}, 3, 10, 0, {"gamma", "delta"}, 0, 2}, 20},
      {"cells dragged over with Ctrl after another block",
       [&] {
         click(3, 4);
         click(12, 4, Qt::ShiftModifier);
         const QPoint from = grid()->visualRect(main->sheet.cellindex(5, 6)).center();
         const QPoint to = grid()->visualRect(main->sheet.cellindex(7, 6)).center();
         QTest::mousePress(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, from);
         QMouseEvent move(QEvent::MouseMove, to, grid()->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                          Qt::ControlModifier);
         QApplication::sendEvent(grid()->viewport(), &move);
         QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, to);
         settle();
       },
       {{6}, 5, 3, 0, {"gamma"}, 0, 1}, 3},
      // Whole columns join one by one; the rows are those that hold data.
      {"columns by their headers with Ctrl", [&] { colheader(4); colheader(6, Qt::ControlModifier); colheader(8, Qt::ControlModifier); },
       {{4, 6}, 3, 10, 1, {"alpha", "gamma"}, 1, 3}, 0},
      // Whole rows: the picked ones alone, never those between them.
      {"rows by their headers with Ctrl", [&] { rowheader(4); rowheader(6, Qt::ControlModifier); },
       {{4, 5, 6, 7}, 4, 2, 1, {"alpha", "beta", "gamma", "delta"}, 1, 5}, 0},
      // A header of the other kind, or a cell, with Ctrl starts anew in its own mode.
      {"rows, then Ctrl on a column header", [&] { rowheader(4); rowheader(6, Qt::ControlModifier); colheader(6, Qt::ControlModifier); },
       {{6}, 3, 10, 0, {"gamma"}, 0, 1}, 0},
      {"columns, then Ctrl on a row header", [&] { colheader(4); colheader(6, Qt::ControlModifier); rowheader(7, Qt::ControlModifier); },
       {{4, 5, 6, 7}, 7, 1, 1, {"alpha", "beta", "gamma", "delta"}, 1, 5}, 0},
      {"columns, then Ctrl on a cell", [&] { colheader(4); colheader(6, Qt::ControlModifier); click(5, 5, Qt::ControlModifier); },
       {{5}, 5, 1, 0, {"beta"}, 0, 1}, 1},
      {"columns, then Shift with the keys",
       [&] {
         colheader(4), colheader(6, Qt::ControlModifier);
         key(Qt::Key_Down, Qt::ShiftModifier, 2);
       },
       {{6}, 3, 3, 0, {"gamma"}, 0, 1}, 0},
      // The drag mode keeps the selection as it was made (last: it takes the clicks).
      {"columns, then the drag mode",
       [&] {
         colheader(4);
         colheader(6, Qt::ControlModifier);
         main->dragRadio->setChecked(true);
       },
       {{4, 6}, 3, 10, 0, {"alpha", "gamma"}, 0, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main->selectrange(3, 4, 3, 4);
    settle();
    c.select();
    EXPECT_EQ(readers(), c.expected);
    const QModelIndexList shown = grid()->selectionModel()->selectedIndexes();
    if (c.cellsselected) {
      EXPECT_EQ(shown.size(), c.cellsselected) << "the grid shows what is read";
    }
    // Every column of data shown selected is read, as a value column or a group column.
    std::set<int> unread;
    for (const QModelIndex& i : shown) {
      const int col = DataSheet::gridcol(i.column());
      if (col < 4 || col > 8) continue;
      const bool read = col == 8 ? c.expected.arraygroups > 0 || c.expected.columngroups > 0
                                 : c.expected.columns.contains(main->sheet.cell(2, col));
      if (!read) unread.insert(col);
    }
    EXPECT_TRUE(unread.empty()) << "columns shown selected but not read, the first: " << *unread.begin();
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// One column and a group column: the values split into the groups of their own rows.
TEST_F(SelectionBlocks, OneColumnWithItsGroupColumnSplitsByGroup)
{
  main->sheet.setcell(3, 6, QString());
  colheader(6);
  colheader(8, Qt::ControlModifier);
  TcolumnsP cols = nullptr;
  ASSERT_TRUE(main->getcolumns(cols));
  ASSERT_EQ(cols->numcolumns, 1);
  TcolumnsP split = nullptr;
  main->getgroups_ascolumns(cols, split);
  ASSERT_EQ(split->numcolumns, 2);
  EXPECT_EQ(split->columnlist[0]->name, "x");
  EXPECT_EQ(split->columnlist[0]->nall, 4) << "rows 5, 7, 9, 11 (row 3 is empty)";
  EXPECT_EQ(split->columnlist[0]->vec[1], 3 * 3 + 0);
  EXPECT_EQ(split->columnlist[1]->name, "y");
  EXPECT_EQ(split->columnlist[1]->nall, 5);
  main->freecolumns(split);
  main->freecolumns(cols);
}

// Through the menu: two blocks marked apart give the windows the last one, never the columns
// between them.
TEST_F(SelectionBlocks, WindowsReadTheBlockMarked)
{
  twoblocks();
  auto* summary = menudone<TunisummaryForm>("MenuItemUnisummary");
  const CellGrid& g = summary->univarGrid->grid();
  ASSERT_EQ(g.cols(), 3);
  EXPECT_EQ(g.cell(0, 1), "gamma");
  EXPECT_EQ(g.cell(0, 2), "delta");
  EXPECT_EQ(g.cell(1, 1), "10");

  auto* twosample = findorcreateform<TtwosampleForm>(main);
  for (QLineEdit* e : {twosample->bootEdit, twosample->permEdit, twosample->F_permEdit, twosample->mann_permEdit,
                       twosample->ks_permEdit, twosample->CV_bootEdit})
    e->setText(QStringLiteral("99"));
  auto names = [&] {
    const QString t = twosample->t_HTMLText->report();
    return QStringList{t.contains("<b>alpha</b>") ? "alpha" : "", t.contains("<b>beta</b>") ? "beta" : "",
                       t.contains("<b>gamma</b>") ? "gamma" : "", t.contains("<b>delta</b>") ? "delta" : ""}
        .join(' ')
        .simplified();
  };
  menudone<TtwosampleForm>("MenuItemTwosample");
  EXPECT_EQ(names(), "gamma delta");
  // Whole columns apart, with data between them.
  colheader(4);
  colheader(6, Qt::ControlModifier);
  menudone<TtwosampleForm>("MenuItemTwosample");
  EXPECT_EQ(names(), "alpha gamma");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
