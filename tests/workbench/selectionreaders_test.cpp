#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "sheettestutil.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"
#include "workbench/sheetgrid.h"

namespace {

const int A = 4, B = 5, C = 6, D = 7;

class Readers : public ::testing::Test {
protected:
  void SetUp() override
  {
    scripted().clear();
    numberSettings().decimalSeparator = '.';
    initializeGrid(sheet);
  }
  void TearDown() override { numberSettings().decimalSeparator = '.'; }

  // Runs getarray and returns the messages it showed.
  QStringList readarray(const SheetSelection& sel, bool acceptempty = false)
  {
    scripted().clear();
    freearray(arr);
    const bool ok = getarray(sheet, sel, arr, acceptempty);
    EXPECT_EQ(ok, arr != nullptr);
    return scripted().messageTexts();
  }
  QStringList readcolumns(const SheetSelection& sel)
  {
    scripted().clear();
    freecolumns(cols);
    const bool ok = getcolumns(sheet, sel, cols);
    EXPECT_EQ(ok, cols != nullptr);
    return scripted().messageTexts();
  }
  SheetSelection all() const { return SheetSelection::range(3, 4, sheet.rowcount() - 1, sheet.colcount() - 1); }

  DataSheet sheet;
  TmyarrayP arr = nullptr;
  TcolumnsP cols = nullptr;

  ~Readers() override
  {
    freearray(arr);
    freecolumns(cols);
  }
};

TEST_F(Readers, MissingCellsAndTheReadArea)
{
  putcolumn(sheet, B, 4, {"1", "?", "", "4"});
  ASSERT_TRUE(readarray(all()).isEmpty());
  EXPECT_EQ(arr->numrows, 4);
  EXPECT_EQ(arr->numcolumns, 1);
  EXPECT_EQ(arr->firstrow, 4);
  EXPECT_EQ(arr->firstcol, B);
  EXPECT_EQ(arr->datacolnums[1], B);
  EXPECT_EQ(arr->arr[1][1], 1.0);
  EXPECT_EQ(arr->arr[2][1], MISSING_VALUE);
  EXPECT_EQ(arr->arr[3][1], MISSING_VALUE);
  EXPECT_EQ(arr->arr[4][1], 4.0);
  EXPECT_EQ(arr->rownames, (QStringList{"2", "3", "4", "5"}));
  EXPECT_EQ(arr->colnames, QStringList{"B"});
  EXPECT_EQ(arr->datatypes, QStringList{"-"});
}

TEST_F(Readers, CellTextsAreNormalisedBeforeTheyAreRead)
{
  struct Case {
    const char* text;
    char sep;
    double value;
  };
  const Case cases[] = {{" 2,5 ", '.', 2.5}, {"2.5", ',', 2.5}, {"2,5", ',', 2.5}, {"a", '.', 1},
                        {"t", '.', 2},       {"C", '.', 3},     {"G", '.', 4},     {" u", '.', 2},
                        {"1e3", '.', 1000},  {"-0,5E-1", '.', -0.05}};
  for (const auto& c : cases) {
    numberSettings().decimalSeparator = c.sep;
    sheet.setcell(3, A, QString::fromLatin1(c.text));
    ASSERT_TRUE(readarray(all()).isEmpty()) << c.text;
    EXPECT_DOUBLE_EQ(arr->arr[1][1], c.value) << c.text;
  }
}

// The cell's text as the cell holds it, the row, the column, and what the column needs: numbers
// and missing cells where it holds numbers, the type Group where it holds none.
TEST_F(Readers, InvalidValueNamesTheCellTheRowTheColumnAndWhatTheColumnNeeds)
{
  const QString numeric = QStringLiteral(": a numeric column holds numbers, and an empty cell or \"?\" marks a missing value");
  const QString labels = QStringLiteral(": a column of group labels needs the type Group");
  putcolumn(sheet, A, 3, {"1", "2"});
  putcolumn(sheet, B, 3, {"5", " abc"});
  sheet.setcell(4, 3, QStringLiteral("second"));
  sheet.setcell(2, B, QStringLiteral("Width"));
  EXPECT_EQ(readarray(all()), QStringList{"Invalid value \" abc\" in row second column Width" + numeric});
  EXPECT_EQ(arr, nullptr);
  EXPECT_EQ(readcolumns(all()), QStringList{"Invalid value \" abc\" in row second column Width" + numeric});
  EXPECT_EQ(cols, nullptr);
  struct Case {
    QStringList cells; // column B from row 3
    int row;           // the sheet row reported
    const char* shown;
    bool numbers;
  } cases[] = {
      {{"5", "1,000.5"}, 4, "1,000.5", true}, // thousands separators are no numbers
      {{"NA", "7"}, 3, "NA", true},           // a number after the text counts
      {{"", "NA", "?"}, 4, "NA", false},
      {{"setosa", "Setosa"}, 3, "setosa", false},
      {{"?", "x %1 %2"}, 4, "x %1 %2", false},
      {{QString(60, QLatin1Char('w'))}, 3, "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww...", false},
  };
  for (int r = 3; r < 6; ++r) sheet.setcell(r, 3, QStringLiteral("r%1").arg(r));
  for (const Case& c : cases) {
    for (int r = 3; r < 6; ++r) sheet.setcell(r, B, QString());
    putcolumn(sheet, B, 3, c.cells);
    const QString expected = QStringLiteral("Invalid value \"%1\" in row r%2 column Width").arg(QString::fromUtf8(c.shown), QString::number(c.row)) +
                             (c.numbers ? numeric : labels);
    EXPECT_EQ(readarray(all()), QStringList{expected}) << c.shown;
    EXPECT_EQ(readcolumns(all()), QStringList{expected}) << c.shown;
  }
  // A row without a name is named by its number.
  sheet.setcell(4, 3, QString());
  putcolumn(sheet, B, 3, {"5", "n/a", ""});
  EXPECT_EQ(readarray(all()), QStringList{"Invalid value \"n/a\" in row 2 column Width" + numeric});
}

TEST_F(Readers, DisjunctColumnsReadOnlyTheirOwnRows)
{
  putcolumn(sheet, A, 3, {"1", "2"});
  putcolumn(sheet, B, 3, {"7", "8", "9", "10", "11"});
  putcolumn(sheet, C, 3, {"3", "4"});
  const auto sel = SheetSelection::columnsof({A, C}, sheet.rowcount());
  ASSERT_TRUE(readarray(sel).isEmpty());
  EXPECT_EQ(arr->numrows, 2);
  EXPECT_EQ(arr->numcolumns, 2);
  EXPECT_EQ(arr->datacolnums[2], C);
  EXPECT_EQ(arr->arr[2][2], 4.0);

  // getcolumns and boundselected take the set only; a rectangle takes the columns between.
  ASSERT_TRUE(readcolumns(sel).isEmpty());
  EXPECT_EQ(cols->numcolumns, 2);
  EXPECT_EQ(cols->numrows, 2);
  ASSERT_TRUE(readarray(SheetSelection::range(3, A, 101, C)).isEmpty());
  EXPECT_EQ(arr->numrows, 5);
  EXPECT_EQ(arr->numcolumns, 3);
  EXPECT_EQ(arr->arr[5][1], MISSING_VALUE);
}

TEST_F(Readers, SelectionRulesOfTheModes)
{
  // A rectangle that also covers attribute cells reads data cells only.
  putcolumn(sheet, A, 3, {"1", "2", "3", "4"});
  putcolumn(sheet, B, 3, {"5", "6", "7", "8"});
  ASSERT_TRUE(readarray(SheetSelection::range(0, 0, 4, A)).isEmpty());
  EXPECT_EQ(arr->numrows, 2);
  EXPECT_EQ(arr->numcolumns, 1);
  // Rows between two selected rows belong, whatever the columns.
  ASSERT_TRUE(readarray(SheetSelection::rowsof(4, 5, sheet.colcount())).isEmpty());
  EXPECT_EQ(arr->numrows, 2);
  EXPECT_EQ(arr->numcolumns, 2);
  EXPECT_EQ(arr->arr[1][2], 6.0);
  // In the disjunct-column mode getarray also needs the column inside the rectangle.
  auto sel = SheetSelection::columnsof({A, B}, sheet.rowcount());
  sel.right = A;
  ASSERT_TRUE(readarray(sel).isEmpty());
  EXPECT_EQ(arr->numcolumns, 1);
  int t, b, l, r;
  EXPECT_EQ(boundselected(sheet, sel, t, b, l, r), 2);
  EXPECT_EQ(std::tie(t, b, l, r), std::make_tuple(3, 6, A, B));
}

TEST_F(Readers, GroupLabelsIgnoreCaseKeepTheFirstSpellingAndMissGroupOnQuestionMark)
{
  settype(sheet, A, "Group");
  sheet.setcell(2, A, QStringLiteral("Site"));
  putcolumn(sheet, A, 3, {"x", "X", "?", "y"});
  putcolumn(sheet, B, 3, {"1", "2", "3", "4"});
  ASSERT_TRUE(readarray(all()).isEmpty());
  EXPECT_EQ(arr->numcolumns, 1);
  EXPECT_EQ(arr->numgroups, 1);
  EXPECT_EQ(arr->group1name, "Site");
  EXPECT_EQ(arr->group1names, (QStringList{"x", "y"}));
  EXPECT_EQ(arr->numgroups1, 2);
  EXPECT_EQ(arr->group1nums, (TarrayI{0, 1, 1, MISSING_GROUP, 2}));
  // Group column 2 is the default single group.
  EXPECT_EQ(arr->group2names, QStringList{"All"});
  EXPECT_EQ(arr->numgroups2, 1);
  EXPECT_EQ(arr->group2nums, (TarrayI{0, 1, 1, 1, 1}));
  EXPECT_EQ(arr->numgroups3, 0);

  ASSERT_TRUE(readcolumns(all()).isEmpty());
  EXPECT_EQ(cols->numgroups, 1);
  EXPECT_EQ(cols->group1names, (QStringList{"x", "y"}));
  EXPECT_EQ(cols->group1nums, (TarrayI{0, 1, 1, MISSING_GROUP, 2}));
  EXPECT_EQ(cols->group2names, QStringList{"All"});
}

TEST_F(Readers, WithoutGroupColumnsEveryRowIsInGroupAll)
{
  putcolumn(sheet, A, 3, {"1", "2", "3"});
  ASSERT_TRUE(readarray(all()).isEmpty());
  EXPECT_EQ(arr->numgroups, 0);
  for (auto* names : {&arr->group1names, &arr->group2names}) EXPECT_EQ(*names, QStringList{"All"});
  EXPECT_EQ(arr->numgroups1, 1);
  EXPECT_EQ(arr->group1nums, (TarrayI{0, 1, 1, 1}));
  EXPECT_EQ(arr->group3names, QStringList{});
  ASSERT_TRUE(readcolumns(all()).isEmpty());
  EXPECT_EQ(cols->numgroups, 0);
  EXPECT_EQ(cols->numgroups2, 1);
  EXPECT_EQ(cols->group2nums, (TarrayI{0, 1, 1, 1}));
}

TEST_F(Readers, RefusalsInTheirOrder)
{
  // Nothing selected that holds data.
  EXPECT_EQ(readarray(all()), QStringList{"No data selected"});
  EXPECT_EQ(readcolumns(all()), QStringList{"No data columns selected"});

  // Seven group columns, and an invalid value: the value is reported first.
  for (int c = A; c < A + 7; ++c) {
    settype(sheet, c, "Group");
    sheet.setcell(3, c, QStringLiteral("g"));
  }
  sheet.setcell(3, A + 8, QStringLiteral("1"));
  sheet.setcell(4, A + 8, QStringLiteral("x1"));
  EXPECT_EQ(readarray(all()), QStringList{"Invalid value \"x1\" in row 2 column I: a numeric column holds numbers, and an "
                                           "empty cell or \"?\" marks a missing value"});
  sheet.setcell(4, A + 8, QStringLiteral("2"));
  EXPECT_EQ(readarray(all()), QStringList{"Maximum six group columns allowed"});
  // Six are fine; the row below their labels belongs to no group.
  sheet.setcell(3, A + 6, QString());
  EXPECT_TRUE(readarray(all()).isEmpty());
  EXPECT_EQ(arr->numgroups, 6);
  EXPECT_EQ(arr->group6names, QStringList{"g"});
  EXPECT_EQ(arr->group6nums, (TarrayI{0, 1, MISSING_GROUP}));
  // Three group columns for getcolumns.
  EXPECT_EQ(readcolumns(SheetSelection::range(3, A, 4, A + 2)), QStringList{"Maximum two group columns allowed"});
  // Only group columns: an empty column list.
  EXPECT_TRUE(readcolumns(SheetSelection::range(3, A, 4, A + 1)).isEmpty());
  EXPECT_TRUE(cols->columnlist.empty());
  EXPECT_EQ(cols->numgroups, 2);
}

TEST_F(Readers, StringColumnsAndColumnsWithoutNumbers)
{
  settype(sheet, A, "String");
  putcolumn(sheet, A, 3, {"abc", "", " d e "});
  EXPECT_EQ(readarray(all()), QStringList{"No valid data in array"});
  EXPECT_TRUE(readarray(all(), true).isEmpty());
  EXPECT_EQ(arr->numcolumns, 0);
  EXPECT_EQ(arr->numrows, 3);
  ASSERT_TRUE(readcolumns(all()).isEmpty());
  ASSERT_EQ(cols->numcolumns, 1);
  const Tcolumn& s = *cols->columnlist[0];
  EXPECT_EQ(s.strings, (QStringList{"abc", "", " d e "}));
  EXPECT_EQ(s.n, 3);
  EXPECT_EQ(s.nall, 3);
  EXPECT_TRUE(s.vec.empty());

  // A column of "?" only: missing values beside a valid column, refused on its own.
  putcolumn(sheet, B, 3, {"?", "?"});
  putcolumn(sheet, C, 3, {"1", "2"});
  ASSERT_TRUE(readarray(SheetSelection::range(3, B, 10, C)).isEmpty());
  EXPECT_EQ(arr->arr[1][1], MISSING_VALUE);
  EXPECT_EQ(arr->arr[2][2], 2.0);
  EXPECT_EQ(readarray(SheetSelection::range(3, B, 10, B)), QStringList{"No valid data in array"});
  EXPECT_EQ(readcolumns(SheetSelection::range(3, B, 10, C)), QStringList{"No valid data in column B"});
}

TEST_F(Readers, ColumnsSpanTheirOwnRows)
{
  putcolumn(sheet, A, 3, {"", "1", "", "3"});
  putcolumn(sheet, B, 3, {"5", "6", "7", "8", "9", "10"});
  ASSERT_TRUE(readcolumns(all()).isEmpty());
  EXPECT_EQ(cols->firstrow, 3);
  EXPECT_EQ(cols->numrows, 6);
  const Tcolumn& a = *cols->columnlist[0];
  EXPECT_EQ(a.firstrow, 4);
  EXPECT_EQ(a.nall, 3);
  EXPECT_EQ(a.n, 2);
  EXPECT_EQ(a.vec, (TarrayD{0, 1, MISSING_VALUE, 3}));
  EXPECT_EQ(a.colnum, A);
  EXPECT_EQ(cols->columnlist[1]->nall, 6);
}

// Two columns pair by sheet row, whatever row each span starts on: equal span lengths starting one
// row apart once paired every x with the y of the next row.
TEST_F(Readers, TwoColumnsPairBySheetRow)
{
  struct Case {
    const char* what;
    int arow;
    QStringList a;
    int brow;
    QStringList b;
    TarrayD x, y;
    TarrayI rows;
    int leftout;
  };
  const Case cases[] = {
      {"b one row lower", 3, {"1", "2", "3", "4"}, 4, {"20", "30", "40", "50"}, {0, 2, 3, 4}, {0, 20, 30, 40}, {0, 4, 5, 6}, 2},
      {"b one row higher", 4, {"2", "3"}, 3, {"10", "20"}, {0, 2}, {0, 20}, {0, 4}, 2},
      {"gaps", 3, {"1", "?", "3", "4"}, 3, {"10", "20", "", "40"}, {0, 1, 4}, {0, 10, 40}, {0, 3, 6}, 2},
      {"no common row", 3, {"1", "2"}, 6, {"10"}, {0}, {0}, {0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    initializeGrid(sheet);
    putcolumn(sheet, A, c.arow, c.a);
    putcolumn(sheet, B, c.brow, c.b);
    ASSERT_TRUE(readcolumns(all()).isEmpty());
    const Tcolumn &a = *cols->columnlist[0], &b = *cols->columnlist[1];
    const Trowpairs p = rowpairs(a, b);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_EQ(p.leftout, c.leftout);
    EXPECT_EQ(p.n(), highindex(c.x));
    // On the record's rows each value sits beside the row's attributes.
    const TarrayD onrows = onrecordrows(*cols, b);
    ASSERT_EQ(highindex(onrows), cols->numrows);
    for (int i = 1; i <= cols->numrows; ++i) {
      const int row = cols->firstrow + i - 1;
      const int k = row - c.brow;
      const bool filled = k >= 0 && k < c.b.size() && c.b[k] != "" && c.b[k] != "?";
      EXPECT_EQ(onrows[static_cast<std::size_t>(i)], filled ? c.b[k].toDouble() : MISSING_VALUE) << row;
      EXPECT_EQ(valueatrow(b, row), onrows[static_cast<std::size_t>(i)]) << row;
    }
    QStringList names, symbols;
    TarrayCol colours;
    rowattributesof(*cols, p.rows, names, symbols, colours);
    QStringList expected;
    for (int k = 1; k <= p.n(); ++k) expected << sheet.cell(p.rows[static_cast<std::size_t>(k)], 3);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(symbols.size(), p.n());
    EXPECT_EQ(highindex(colours), p.n());
  }
}

TEST_F(Readers, GroupsAsColumnsPairValuesWithTheGroupOfTheirOwnRow)
{
  settype(sheet, A, "Group");
  putcolumn(sheet, A, 3, {"a", "b", "a", "?", "b", "B"});
  putcolumn(sheet, B, 3, {"", "2", "3", "4", "?", "6"});
  ASSERT_TRUE(readcolumns(all()).isEmpty());
  ASSERT_EQ(cols->columnlist[0]->firstrow, 4);
  TcolumnsP groups = nullptr;
  getgroups_ascolumns(cols, groups);
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(groups->numcolumns, 2);
  ASSERT_EQ(groups->columnlist.size(), 2u);
  const Tcolumn& ga = *groups->columnlist[0];
  const Tcolumn& gb = *groups->columnlist[1];
  EXPECT_EQ(ga.name, "a");
  EXPECT_EQ(ga.datatype, "-");
  EXPECT_EQ(ga.colnum, 1);
  EXPECT_EQ(ga.vec, (TarrayD{0, 3}));
  EXPECT_EQ(gb.name, "b");
  EXPECT_EQ(gb.vec, (TarrayD{0, 2, MISSING_VALUE, 6}));
  EXPECT_EQ(gb.nall, 3);
  EXPECT_EQ(gb.n, 2);
  EXPECT_EQ(groups->numgroups, 0);
  freecolumns(groups);
  EXPECT_EQ(groups, nullptr);
}

TEST_F(Readers, RowAttributesAndBounds)
{
  putcolumn(sheet, 1, 3, {"Red", "#FF00FF00", "no colour", ""});
  putcolumn(sheet, 2, 3, {"Star", "star", "Image 3", ""});
  putcolumn(sheet, A, 3, {"1", "2", "3", "4"});
  ASSERT_TRUE(readarray(all()).isEmpty());
  EXPECT_EQ(arr->rowsymbols, (QStringList{"Star", "Dot", "Image 3", "Dot"}));
  EXPECT_EQ(arr->rowcolors, (TarrayCol{0, 0xFFFF0000u, 0xFF00FF00u, 0xFF000000u, 0xFF000000u}));

  int maxrow, maxcol;
  boundgrid(sheet, maxrow, maxcol);
  EXPECT_EQ(std::tie(maxrow, maxcol), std::make_tuple(6, A));
  sheet.setcell(4, 20, QStringLiteral("x"));
  boundgrid(sheet, maxrow, maxcol);
  EXPECT_EQ(std::tie(maxrow, maxcol), std::make_tuple(6, 20));
  int t, b, l, r;
  EXPECT_EQ(boundselected(sheet, SheetSelection::range(10, A, 20, 29), t, b, l, r), 0);
  EXPECT_EQ(std::tie(t, b, l, r), std::make_tuple(2147483647, -2147483647, 2147483647, -2147483647));
  initializeGrid(sheet);
  boundgrid(sheet, maxrow, maxcol);
  EXPECT_EQ(std::tie(maxrow, maxcol), std::make_tuple(0, 0));
  freearray(arr);
  freearray(arr); // accepts null
}

// Large selections are read on several threads: the same numbers and the same
// first refusal in sheet order, whatever the thread count.
TEST_F(Readers, LargeSelectionsReadAlikeOnAnyThreadCount)
{
  const int rows = 4100, ncols = 50;
  sheet.setsize(3 + rows, 4 + ncols);
  sheet.beginbatch();
  for (int j = 0; j < ncols; ++j)
    for (int i = 0; i < rows; ++i)
      sheet.setcell(3 + i, 4 + j, (i + j) % 37 == 0 ? QStringLiteral("?") : QString::number((i * 13 + j) % 1000 / 4.0));
  sheet.endbatch();
  const auto sel = SheetSelection::range(3, 4, 2 + rows, 3 + ncols);
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    setworkerthreads(threads);
    ASSERT_TRUE(readarray(sel).isEmpty());
    ASSERT_TRUE(readcolumns(sel).isEmpty());
    for (int j = 0; j < ncols; ++j)
      for (int i = 0; i < rows; ++i) {
        const double want = (i + j) % 37 == 0 ? MISSING_VALUE : (i * 13 + j) % 1000 / 4.0;
        ASSERT_EQ(arr->arr[i + 1][j + 1], want);
        ASSERT_EQ(cols->columnlist[j]->vec[i + 1], want);
      }
  }
  // Two bad columns: the left one is named, by both readers.
  sheet.setcell(2000, 40, QStringLiteral("x"));
  sheet.setcell(3000, 30, QStringLiteral("y"));
  for (int c = 4; c < 4 + ncols; ++c) sheet.setcell(2, c, QStringLiteral("c%1").arg(c));
  sheet.setcell(3000, 3, QStringLiteral("r3000"));
  const QString bad = QStringLiteral("Invalid value \"y\" in row r3000 column c30: a numeric column holds numbers, and an "
                                     "empty cell or \"?\" marks a missing value");
  for (int threads : {1, 8}) {
    setworkerthreads(threads);
    EXPECT_EQ(readarray(sel), QStringList{bad});
    EXPECT_EQ(readcolumns(sel), QStringList{bad});
  }
  setworkerthreads(0);
}

// The records of a large selection are held for as long as their window is open: each row-wise
// list and array holds its own rows and no spare room (a list grown or resized from empty would
// keep up to twice them), whatever the reader, the row count or the way the rows were picked.
TEST_F(Readers, RowWiseListsHoldNoSpareRoom)
{
  const auto tight = [](const auto& list, const char* what) {
    EXPECT_EQ(list.capacity(), list.size()) << what << " of " << list.size();
  };
  for (const int rows : {1, 3, 1000, 4100, 70000}) {
    SCOPED_TRACE(rows);
    initializeGrid(sheet);
    sheet.setsize(3 + rows, 8);
    sheet.beginbatch();
    sheet.setcell(1, B, QStringLiteral("Group"));
    for (int i = 0; i < rows; ++i) {
      sheet.setcell(3 + i, 2, i % 3 ? QStringLiteral("Star") : QString());
      sheet.setcell(3 + i, 3, QStringLiteral("r%1").arg(i));
      sheet.setcell(3 + i, A, QString::number(i * 0.5));
      sheet.setcell(3 + i, B, i % 2 ? QStringLiteral("x") : QStringLiteral("y"));
      sheet.setcell(3 + i, C, QString::number(i % 17));
    }
    sheet.endbatch();
    std::vector<int> picked;
    for (int i = 0; i < rows; i += 2) picked.push_back(3 + i);
    for (const SheetSelection& sel : {all(), SheetSelection::rowsof(picked, sheet.colcount())}) {
      ASSERT_TRUE(readarray(sel).isEmpty());
      ASSERT_TRUE(readcolumns(sel).isEmpty());
      tight(arr->arr, "matrix");
      for (const TarrayD& row : arr->arr) tight(row, "matrix row");
      for (const QStringList* list : {&arr->rownames, &arr->rowsymbols, &cols->rownames, &cols->rowsymbols})
        tight(*list, "row attributes");
      for (const TarrayCol* list : {&arr->rowcolors, &cols->rowcolors}) tight(*list, "row colours");
      for (const TarrayI* list : {&arr->group1nums, &arr->group2nums, &arr->sheetrows, &cols->group1nums,
                                  &cols->group2nums, &cols->sheetrows})
        tight(*list, "row groups");
      for (const TcolumnP c : cols->columnlist) tight(c->vec, "column");
    }
  }
}


// Row names share one string per slice of rows rather than a heap block each, yet every name reads
// as the sheet gives it, whatever bytes its cell holds (a name that would read differently inside
// the shared string stands alone), ends in a '\0', and is changed alone.
TEST_F(Readers, RowNamesReadAsTheSheetGivesThem)
{
  using namespace std::string_literals;
  const std::vector<std::string> shapes = {
      "r1", "", "x", "\xC3\x85lesund", "\xF0\x9F\xA6\x95 dino", "\xEF\xBB\xBF" "bom", "a\xEF\xBB\xBF", "\xC3", "ab\xE2\x82",
      "\x80x", "\xED\xA0\x80", "a\0b"s, "\0"s, std::string(300, 'w'), "?", " spaced ", "tab\there", "\xEF\xBB\xBF",
      "\xFF\xFE\xC0\x80\xF8\x88\x80\x80\x80",
  };
  for (const int rows : {1, 17, 40000}) {
    SCOPED_TRACE(rows);
    SheetGrid g(3 + rows, 6);
    g.setcell(2, A, "A");
    for (int i = 0; i < rows; ++i) {
      // Every shape beside every other, and runs of plain names between them.
      const std::size_t k = static_cast<std::size_t>(i) % (2 * shapes.size());
      g.setcell(3 + i, 3, k < shapes.size() ? shapes[k] : "n" + std::to_string(i));
      g.setcell(3 + i, A, std::to_string(i));
    }
    sheet.setgrid(std::move(g));
    for (const int threads : {1, 8}) {
      setworkerthreads(threads);
      ASSERT_TRUE(readarray(all()).isEmpty());
      ASSERT_TRUE(readcolumns(all()).isEmpty());
      for (const QStringList* names : {&arr->rownames, &cols->rownames}) {
        ASSERT_EQ(names->size(), rows);
        int shared = 0;
        for (int i = 0; i < rows; ++i) {
          const QString& name = (*names)[i];
          const QString want = sheet.cell(3 + i, 3);
          ASSERT_EQ(name, want) << "row " << i;
          ASSERT_EQ(name.isNull(), want.isNull()) << "row " << i;
          ASSERT_EQ(name.utf16()[name.size()], 0) << "row " << i;
          // Two plain names in a row lie one after the other in one string.
          if (i > 0 && !name.isEmpty() && !(*names)[i - 1].isEmpty() &&
              (*names)[i - 1].constData() + (*names)[i - 1].size() + 1 == name.constData())
            ++shared;
        }
        if (rows > 1000) {
          EXPECT_GT(shared, rows / 3);
        }
      }
    }
    setworkerthreads(0);
    // A name changed, or kept after its record is freed, is a string of its own.
    if (rows < 17) continue;
    QString kept = arr->rownames[0], changed = arr->rownames[0];
    const QString next = arr->rownames[1];
    changed.append(QStringLiteral("zz"));
    changed[0] = QLatin1Char('Q');
    EXPECT_EQ(arr->rownames[0], QStringLiteral("r1"));
    EXPECT_EQ(arr->rownames[1], next);
    EXPECT_EQ(changed, QStringLiteral("Q1zz"));
    freearray(arr);
    freecolumns(cols);
    kept.append(QStringLiteral("yy"));
    EXPECT_EQ(kept, QStringLiteral("r1yy"));
  }
}

// A large selection is read in slices of rows, and of columns when the rows are few: whatever
// slice meets it first, the bad cell named is the column's topmost, and what the column needs
// counts the numbers of all its slices.
TEST_F(Readers, SlicesOfALargeSelectionJudgeAColumnAsOnePass)
{
  const QString numeric = QStringLiteral(": a numeric column holds numbers, and an empty cell or \"?\" marks a missing value");
  const QString labels = QStringLiteral(": a column of group labels needs the type Group");
  const int rows = 5000;
  sheet.setsize(3 + rows, 7);
  struct Case {
    std::vector<std::pair<int, const char*>> cells; // column D (row, text); the rest empty
    int named;                                      // the row named
    bool numbers;
  } cases[] = {
      {{{4000, "x"}, {30, "y"}, {4990, "1"}}, 30, true},  // the upper bad cell, in the first slice
      {{{10, "ab"}, {4500, "2.5"}}, 10, true},            // the only number far below the text
      {{{2100, "bx"}, {3200, "cx"}}, 2100, false},        // no number anywhere
      {{{4999, "z"}, {5, "3"}}, 4999, true},              // the only bad cell in the last slice
  };
  for (const int threads : {1, 8}) {
    setworkerthreads(threads);
    for (const Case& c : cases) {
      sheet.beginbatch();
      for (int r = 3; r < 3 + rows; ++r) sheet.setcell(r, 4, QString());
      for (const auto& [row, text] : c.cells) sheet.setcell(row, 4, QString::fromLatin1(text));
      sheet.endbatch();
      const QString want = QStringLiteral("Invalid value \"%1\" in row %2 column D")
                               .arg(sheet.cell(c.named, 4), QString::number(c.named - 2)) +
                           (c.numbers ? numeric : labels);
      sheet.setcell(2, 4, QStringLiteral("D"));
      EXPECT_EQ(readarray(SheetSelection::range(3, 4, 2 + rows, 4)), QStringList{want}) << threads << " " << c.named;
    }
  }
  // Row names, symbols and colours over many slices, changing inside a slice and at its edges.
  {
    const int tall = 40000;
    sheet.setsize(3 + tall, 5);
    sheet.beginbatch();
    const auto symbolat = [](int i) { return i < 16384 ? "Star" : i < 16385 ? "nothing" : i < 30000 ? "Image 3" : "Star"; };
    const auto colourat = [](int i) { return i % 9000 < 4500 ? "Red" : "#FF00FF00"; };
    for (int i = 0; i < tall; ++i) {
      sheet.setcell(3 + i, 1, QString::fromLatin1(colourat(i)));
      sheet.setcell(3 + i, 2, QString::fromLatin1(symbolat(i)));
      sheet.setcell(3 + i, 3, i % 5 ? QStringLiteral("n%1").arg(i) : QString());
      sheet.setcell(3 + i, 4, QString::number(i));
    }
    sheet.endbatch();
    for (const int threads : {1, 8}) {
      setworkerthreads(threads);
      for (const bool columns : {false, true}) {
        SCOPED_TRACE(threads);
        const QStringList* names = nullptr;
        const QStringList* symbols = nullptr;
        const TarrayCol* colours = nullptr;
        if (columns) {
          ASSERT_TRUE(readcolumns(SheetSelection::range(3, 4, 2 + tall, 4)).isEmpty());
          names = &cols->rownames, symbols = &cols->rowsymbols, colours = &cols->rowcolors;
        } else {
          ASSERT_TRUE(readarray(SheetSelection::range(3, 4, 2 + tall, 4)).isEmpty());
          names = &arr->rownames, symbols = &arr->rowsymbols, colours = &arr->rowcolors;
        }
        ASSERT_EQ(names->size(), tall);
        ASSERT_EQ(symbols->size(), tall);
        ASSERT_EQ(colours->size(), static_cast<std::size_t>(tall) + 1);
        for (int i = 0; i < tall; ++i) {
          ASSERT_EQ((*names)[i], i % 5 ? QStringLiteral("n%1").arg(i) : QString()) << i;
          ASSERT_EQ((*symbols)[i], i == 16384 ? QStringLiteral("Dot") : QString::fromLatin1(symbolat(i))) << i;
          ASSERT_EQ((*colours)[static_cast<std::size_t>(i) + 1], i % 9000 < 4500 ? 0xFFFF0000u : 0xFF00FF00u) << i;
        }
      }
    }
  }
  // Few rows and many columns: read in bands of columns, alike on any thread count.
  const int wide = 3000;
  sheet.setsize(6, 4 + wide);
  sheet.beginbatch();
  for (int r = 3; r < 6; ++r)
    for (int j = 0; j < wide; ++j) sheet.setcell(r, 4 + j, (r + j) % 11 ? QString::number(r * 10000 + j) : QString());
  sheet.endbatch();
  for (const int threads : {1, 8}) {
    setworkerthreads(threads);
    ASSERT_TRUE(readarray(SheetSelection::range(3, 4, 5, 3 + wide)).isEmpty());
    ASSERT_EQ(arr->numcolumns, wide);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= wide; ++j)
        ASSERT_EQ(arr->arr[i][j], (i + 2 + j - 1) % 11 ? (i + 2) * 10000.0 + j - 1 : MISSING_VALUE) << i << "," << j;
  }
  setworkerthreads(0);
}

// Rows picked with Ctrl on their headers: every reader takes those rows alone, as if they stood
// one below the other, and tells the sheet row of each; a text in a row between is not read.
TEST_F(Readers, RowsPickedApartAreReadAlone)
{
  putcolumn(sheet, A, 3, {"1", "2", "3", "4", "5", "6", "7"});
  putcolumn(sheet, B, 3, {"x", "w", "w", "y", "w", "w", "x"});
  sheet.setcell(1, B, "Group");
  putcolumn(sheet, C, 3, {"", "abc", "", "40", "", "", "70"});
  const SheetSelection sel = SheetSelection::rowsof({3, 6, 9}, sheet.colcount());

  ASSERT_TRUE(readarray(sel).isEmpty());
  EXPECT_EQ(arr->numrows, 3);
  EXPECT_EQ(arr->firstrow, 3);
  EXPECT_EQ(arr->sheetrows, (TarrayI{0, 3, 6, 9}));
  EXPECT_EQ(arr->numcolumns, 2);
  EXPECT_EQ((std::vector<double>{arr->arr[1][1], arr->arr[2][1], arr->arr[3][1]}), (std::vector<double>{1, 4, 7}));
  EXPECT_EQ((std::vector<double>{arr->arr[1][2], arr->arr[2][2], arr->arr[3][2]}), (std::vector<double>{MISSING_VALUE, 40, 70}));
  EXPECT_EQ(arr->group1names, (QStringList{"x", "y"}));
  EXPECT_EQ(arr->rownames, (QStringList{"1", "4", "7"}));
  EXPECT_EQ(sheetrowof(*arr, arr->firstrow + 1), 6);

  ASSERT_TRUE(readcolumns(sel).isEmpty());
  ASSERT_EQ(cols->numcolumns, 2);
  EXPECT_EQ(cols->numrows, 3);
  const Tcolumn& c = *cols->columnlist[1];
  EXPECT_EQ(c.nall, 2) << "the picked rows 6 and 9, not the rows between";
  EXPECT_EQ(sheetrowof(*cols, c.firstrow), 6);
  EXPECT_EQ(valueatrow(c, c.firstrow + 1), 70.0);
  EXPECT_EQ(cols->group1nums, (TarrayI{0, 1, 2, 1}));

  int t, b, l, r;
  EXPECT_EQ(boundselected(sheet, sel, t, b, l, r), 3);
  EXPECT_EQ(std::tie(t, b, l, r), std::make_tuple(3, 9, A, C));

  // Refusals name the sheet row, whatever place it has among the picked ones.
  sheet.setcell(9, 3, "");
  sheet.setcell(9, C, "bad");
  EXPECT_EQ(readarray(sel), QStringList{"Invalid value \"bad\" in row 7 column C: a numeric column holds numbers, and an empty cell or \"?\" marks a missing value"});
  // Picked rows that run without a gap read as they always did.
  ASSERT_TRUE(readarray(SheetSelection::rowsof({5, 6}, sheet.colcount())).isEmpty());
  EXPECT_TRUE(arr->sheetrows.empty());
  EXPECT_EQ(arr->numrows, 2);
}

// A grouped selection reads a row left wholly empty as the row removed by hand, not as a group ""
// of its own: every reader, whatever mode picked the cells. An empty group cell between the
// column's labels, beside other cells of its row, is refused with the row named; without a group
// column an empty row stays a row of missing values.
TEST_F(Readers, GroupedRowsLeftWhollyEmptyAreLeftOut)
{
  settype(sheet, A, "Group");
  sheet.setcell(2, A, QStringLiteral("Site"));
  putcolumn(sheet, A, 3, {"a", "a", "", "b", "b"});
  putcolumn(sheet, B, 3, {"1", "2", "", "4", "5"});
  // A column between, not picked: it is never read.
  putcolumn(sheet, C, 3, {"x", "x", "x", "x", "x"});
  putcolumn(sheet, D, 3, {"10", "20", "", "40", "?"});
  struct Mode {
    const char* name;
    SheetSelection sel;
    int columns;
  };
  const Mode modes[] = {{"cell block", SheetSelection::range(3, A, 7, B), 1},
                        {"whole columns picked apart", SheetSelection::columnsof({A, B, D}, sheet.rowcount()), 2},
                        {"rows by their headers", SheetSelection::rowsof({3, 4, 5, 6, 7}, sheet.colcount()), 2}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    // Every column of the rows is read: the one between goes.
    if (m.sel.mode == SelectionMode::DisjunctRows) putcolumn(sheet, C, 3, {"", "", "", "", ""});
    ASSERT_TRUE(readarray(m.sel).isEmpty());
    EXPECT_EQ(arr->numrows, 4);
    EXPECT_EQ(arr->sheetrows, (TarrayI{0, 3, 4, 6, 7}));
    EXPECT_EQ(arr->group1names, (QStringList{"a", "b"}));
    EXPECT_EQ(arr->group1nums, (TarrayI{0, 1, 1, 2, 2}));
    EXPECT_EQ(arr->rownames, (QStringList{"1", "2", "4", "5"}));
    EXPECT_EQ(arr->numcolumns, m.columns);
    EXPECT_EQ(arr->arr[3][1], 4.0);

    ASSERT_TRUE(readcolumns(m.sel).isEmpty());
    EXPECT_EQ(cols->numrows, 4);
    EXPECT_EQ(cols->group1nums, (TarrayI{0, 1, 1, 2, 2}));
    const Tcolumn& b = *cols->columnlist[0];
    EXPECT_EQ(b.nall, 4);
    EXPECT_EQ(b.vec, (TarrayD{0, 1, 2, 4, 5}));
    EXPECT_EQ(sheetrowof(*cols, b.firstrow + 2), 6);

    int t, bottom, l, r;
    EXPECT_GE(boundselected(sheet, m.sel, t, bottom, l, r), 2);
    EXPECT_EQ(std::tie(t, bottom), std::make_tuple(3, 7));
  }
  // Rows picked apart lose the empty one among them too.
  ASSERT_TRUE(readarray(SheetSelection::rowsof({3, 5, 7}, sheet.colcount())).isEmpty());
  EXPECT_EQ(arr->sheetrows, (TarrayI{0, 3, 7}));
  EXPECT_EQ(arr->group1names, (QStringList{"a", "b"}));

  // An empty group cell beside a value: refused, naming the row by its name or number.
  sheet.setcell(5, B, QStringLiteral("3"));
  const QString refused = QStringLiteral("Empty group cell in row %1 column Site: each row needs its group, or \"?\" for a "
                                         "missing group");
  EXPECT_EQ(readarray(SheetSelection::range(3, A, 7, B)), QStringList{refused.arg("3")});
  EXPECT_EQ(readcolumns(SheetSelection::range(3, A, 7, B)), QStringList{refused.arg("3")});
  sheet.setcell(5, 3, QStringLiteral("s3"));
  EXPECT_EQ(readarray(SheetSelection::range(3, A, 7, B)), QStringList{refused.arg("s3")});
  // "?" is the missing group.
  sheet.setcell(5, A, QStringLiteral("?"));
  ASSERT_TRUE(readarray(SheetSelection::range(3, A, 7, B)).isEmpty());
  EXPECT_EQ(arr->group1nums[3], MISSING_GROUP);
  // A group column shorter than the data: the rows beyond its labels belong to no group, as with
  // "?" (a window of several columns, which does not split by it, reads them all).
  sheet.setcell(7, A, QString());
  sheet.setcell(8, B, QStringLiteral("6"));
  ASSERT_TRUE(readcolumns(SheetSelection::range(3, A, 8, B)).isEmpty());
  EXPECT_EQ(cols->group1nums, (TarrayI{0, 1, 1, MISSING_GROUP, 2, MISSING_GROUP, MISSING_GROUP}));
  EXPECT_EQ(cols->group1names, (QStringList{"a", "b"}));

  // Without a group column the empty row stays, a row of missing values.
  settype(sheet, A, "-");
  putcolumn(sheet, A, 3, {"1", "1", "", "2", "2"});
  sheet.setcell(5, B, QString());
  ASSERT_TRUE(readarray(SheetSelection::range(3, A, 7, B)).isEmpty());
  EXPECT_EQ(arr->numrows, 5);
  EXPECT_TRUE(arr->sheetrows.empty());
  EXPECT_EQ(arr->arr[3][1], MISSING_VALUE);
}

} // namespace
