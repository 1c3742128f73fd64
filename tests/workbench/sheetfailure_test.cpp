// Memory that runs out in the middle of a change of the sheet: every allocation of the sheet's
// cells that a command makes fails in turn, and after each failure the sheet, what its views were
// told and the undo history are exactly as before; the command then runs as if nothing happened.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <functional>
#include <new>

#include "ScriptedDialogs.h"
#include "failingallocation.h"
#include "sheetcommandsutil.h"
#include "workbench/rearrange.h"
#include "workbench/rowcolsym.h"
#include "workbench/selection.h"
#include "workbench/sheetcommands.h"
#include "workbench/sheetedit.h"
#include "workbench/sheetremove.h"
#include "workbench/sheetreset.h"
#include "workbench/sheettransforms.h"

namespace {

// Everything a change may touch: the cells, the size the views know, the file the sheet names,
// its flags and every state of the history.
std::string look(const Workbook& book)
{
  const DataSheet& sheet = book.sheet;
  const UndoStore& undo = book.undostore;
  std::string s;
  auto grid = [&s](const SheetGrid& g) {
    s += std::to_string(g.rowcount()) + "x" + std::to_string(g.colcount()) + ":";
    for (int r = 0; r < g.rowcount(); ++r)
      for (int c = 0; c < g.colcount(); ++c) s.append(g.cell(r, c)).append("|");
    s += "\n";
  };
  grid(sheet.grid());
  s += "model " + std::to_string(sheet.rowCount()) + "x" + std::to_string(sheet.columnCount()) + " caption " +
       sheet.caption().toStdString() + " path " + book.PathName.toStdString() + " own " + std::to_string(book.pathisqarn) +
       " dirty " + std::to_string(sheet.dirtyflag) + " doundo " + std::to_string(undo.doundo) + " first " +
       std::to_string(undo.first) + " undopt " + std::to_string(undo.undopt) + "\n";
  for (const undostateT& st : undo.undostatelist) {
    s += "state " + std::to_string(st.wholegrid) + " " + std::to_string(st.rowcount) + "x" + std::to_string(st.colcount) +
         " " + std::to_string(st.cellrow) + "," + std::to_string(st.cellcol) + " " + st.cellstring.toStdString() + " " +
         st.formcaption.toStdString() + " " + st.pathname.toStdString() + "\n";
    if (st.wholegrid) grid(st.cells);
  }
  return s;
}

class SheetFailure : public CommandTest {
public:
  void SetUp() override
  {
    CommandTest::SetUp();
    putrows(3, 4, {{"g", "1", "5"}, {"h", "2", "5"}, {"g", "1", "6"}, {"g", "4", "5"}, {"h", "?", "7"}});
    sheet.setcell(1, 4, QStringLiteral("Group"));
    sheet.setcell(2, 5, QStringLiteral("x"));
    sheet.setcell(2, 6, QStringLiteral("y"));
    sheet.setcell(4, 1, QStringLiteral("Red"));
    settle();
    type(8, 5, QStringLiteral("9"));   // a cell state after the snapshot
  }
  void type(int r, int c, const QString& text) { sheet.setData(sheet.cellindex(r, c), text, Qt::EditRole); }
  SheetSelection columns(const std::vector<int>& c) const { return SheetSelection::columnsof(c, sheet.rowcount()); }
};

struct Change {
  const char* name;
  std::function<void(SheetFailure&, Workbook&)> before;   // outside the failures (a step back to redo)
  std::function<void(SheetFailure&, Workbook&)> run;
  QStringList answers;                                      // input boxes, for each attempt
  bool told = false;   // the change tells its failure itself (one message) instead of throwing
  bool free = false;   // takes no memory: the sheet it shows shares the cells of a snapshot
};

const Change changes[] = {
    {"transpose", nullptr, [](SheetFailure&, Workbook& b) { transposesheet(b); }, {}},
    {"grouped columns", nullptr, [](SheetFailure&, Workbook& b) { groupedcolumnstomultivar(b); }, {"2"}},
    {"grouped rows", nullptr, [](SheetFailure&, Workbook& b) { groupedrowstomultivar(b); }, {"2"}},
    {"contingency table", nullptr,
     [](SheetFailure& t, Workbook& b) { observationstocontingency(b, t.columns({5, 6})); }, {}},
    {"stacked groups", nullptr,
     [](SheetFailure&, Workbook& b) { stackgroupedrows(b, SheetSelection::range(3, 4, 7, 6)); }, {}},
    {"value pairs", nullptr, [](SheetFailure&, Workbook& b) { valuepairstomatrix(b); }, {}},
    {"sort", nullptr, [](SheetFailure& t, Workbook& b) { sortcommand(b, t.columns({6}), true); }, {}},
    {"insert rows", nullptr, [](SheetFailure&, Workbook& b) { insertsheetrows(b, 4, 3); }, {}},
    {"insert columns", nullptr, [](SheetFailure&, Workbook& b) { insertsheetcolumns(b, 5, 2); }, {}},
    {"remove rows", nullptr,
     [](SheetFailure&, Workbook& b) { removecommand(b, SheetSelection::rowsof(4, 5, b.sheet.colcount())); }, {}},
    {"remove columns", nullptr, [](SheetFailure& t, Workbook& b) { removecommand(b, t.columns({5})); }, {}},
    {"fill", nullptr, [](SheetFailure&, Workbook& b) { fillcells(b, SheetSelection::range(3, 5, 40, 6), "0"); }, {}},
    {"cut", nullptr, [](SheetFailure& t, Workbook& b) { cutcells(b, t.columns({5, 6})); }, {}},
    // At the sheet's far corner: it grows by rows and columns at once.
    {"paste", nullptr, [](SheetFailure&, Workbook& b) { pastecells(b, 101, 29, "1\t2\t3\n4\t5\t6"); }, {}},
    {"replace", nullptr,
     [](SheetFailure& t, Workbook& b) { replacecells(b, t.columns({6}), "5", "50", {}, 4, 3); }, {}},
    {"remove uninformative", nullptr,
     [](SheetFailure&, Workbook& b) { removeuninformative(b, {}, RemoveKinds{false, false, false, true}); }, {}},
    {"row looks of groups", nullptr,
     [](SheetFailure&, Workbook& b) {
       SelectedArray a;
       ASSERT_TRUE(a.read(b.sheet, SheetSelection::range(3, 4, 7, 5)));
       applygrouplooks(b, *a, {{"g", "Blue", "Star"}, {"h", "Lime", "X"}});
     },
     {}},
    {"a transform", nullptr, [](SheetFailure& t, Workbook& b) { logtransform(b, t.columns({5, 6})); }, {}},
    {"new sheet", nullptr, [](SheetFailure&, Workbook& b) { newsheet(b); }, {}},
    {"move a row", nullptr, [](SheetFailure&, Workbook& b) { movesheetrow(b, 3, 6); }, {}},
    {"move a column", nullptr, [](SheetFailure&, Workbook& b) { movesheetcolumn(b, 4, 6); }, {}},
    {"typing", nullptr, [](SheetFailure& t, Workbook&) { t.type(3, 5, QStringLiteral("12345678901234567890")); }, {}, true},
    {"undo", nullptr, [](SheetFailure&, Workbook& b) { b.undostore.undo(); }, {}, false, true},
    {"undo of a grown sheet", [](SheetFailure&, Workbook& b) { pastecells(b, 101, 29, "1\t2\n3\t4"); },
     [](SheetFailure&, Workbook& b) { b.undostore.undo(); }, {}},
    {"redo of a cell", [](SheetFailure&, Workbook& b) { b.undostore.undo(); },
     [](SheetFailure&, Workbook& b) { b.undostore.redo(); }, {}},
    {"redo of a snapshot",
     [](SheetFailure&, Workbook& b) {
       transposesheet(b);
       b.undostore.undo();
     },
     [](SheetFailure&, Workbook& b) { b.undostore.redo(); }, {}},
};

TEST_F(SheetFailure, EveryChangeIsAllOrNothing)
{
  // The views' side: every announcement of rows and columns must match the model; the tester
  // reports a mismatch as a warning.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type != QtDebugMsg && type != QtInfoMsg) warnings << m;
  });
  const auto restorehandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
  QAbstractItemModelTester tester(&sheet, QAbstractItemModelTester::FailureReportingMode::Warning);
  const SheetGrid startgrid = sheet.grid();
  const std::vector<undostateT> history = book.undostore.undostatelist;
  const int undopt = book.undostore.undopt;
  const QString caption = sheet.caption();
  const QString pathname = book.PathName;
  const std::string start = look(book);
  auto restart = [&] {
    sheet.setgrid(startgrid);
    sheet.setcaption(caption);
    book.PathName = pathname;
    book.pathisqarn = false;
    sheet.dirtyflag = true;
    book.undostore.undostatelist = history;
    book.undostore.undopt = undopt;
    ASSERT_EQ(look(book), start);
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // What the change gives when nothing fails, from the same sheet and history.
    restart();
    if (c.before) c.before(*this, book);
    scripted().inputAnswers.assign(c.answers.begin(), c.answers.end());
    c.run(*this, book);
    const std::string after = look(book);
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(";").toStdString();
    scripted().clear();

    restart();
    if (c.before) c.before(*this, book);
    const std::string before = look(book);
    ASSERT_NE(before, after);
    const int failures = faileachallocation(
        [&] {
          scripted().inputAnswers.assign(c.answers.begin(), c.answers.end());
          c.run(*this, book);
        },
        [&](int n) {
          EXPECT_EQ(scripted().messageTexts(), c.told ? QStringList{"Out of memory"} : QStringList()) << n;
          scripted().clear();
          ASSERT_EQ(look(book), before) << "allocation " << n;
        });
    if (c.free) EXPECT_EQ(failures, 0);
    else EXPECT_GT(failures, 0);
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(";").toStdString();
    EXPECT_EQ(look(book), after) << "the change after " << failures << " failures";
    // The history goes on: a typed cell steps back and forth.
    const QString was = sheet.cell(3, 4);
    type(3, 4, QStringLiteral("t"));
    book.undostore.undo();
    EXPECT_EQ(sheet.cell(3, 4), was);
    book.undostore.redo();
    EXPECT_EQ(sheet.cell(3, 4), "t");
    // And the views still hear of every change.
    QSignalSpy changed(&sheet, &QAbstractItemModel::dataChanged);
    sheet.setcell(3, 4, QStringLiteral("seen"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    scripted().clear();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    warnings.clear();
  }
}

// A typed cell whose recording fails takes its old text back, with one message: the sheet never
// shows an edit that undo does not know, and the view that asked is not left with an exception.
TEST(SheetEditFailure, ATypedCellThatCannotBeRecordedIsTakenBack)
{
  scripted().clear();
  DataSheet sheet;
  initializeGrid(sheet);
  sheet.setcell(3, 4, QStringLiteral("old"));
  bool fail = true;
  QObject::connect(&sheet, &DataSheet::userEdited, [&fail] {
    if (fail) throw std::bad_alloc();
  });
  UndoStore undo(sheet);
  undo.undosave(false);
  undo.undopt = 0;
  EXPECT_FALSE(sheet.setData(sheet.cellindex(3, 4), QStringLiteral("new"), Qt::EditRole));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Out of memory"});
  EXPECT_EQ(sheet.cell(3, 4), "old");
  EXPECT_EQ(undo.undostatelist.size(), 1u);
  fail = false;
  EXPECT_TRUE(sheet.setData(sheet.cellindex(3, 4), QStringLiteral("new"), Qt::EditRole));
  EXPECT_EQ(sheet.cell(3, 4), "new");
  EXPECT_EQ(undo.undostatelist.size(), 2u);
}

} // namespace
