#pragma once
// The selection readers: the data records every analysis reads, and the routines that build them
// from the data sheet and a selection. A reader checks the cells, reports an unusable selection
// itself (one error dialog) and returns false with the pointer null; on success the caller owns
// the record and releases it with freearray or freecolumns. The sheet is never changed.

#include <QString>
#include <QStringList>
#include <memory>

#include "numerics/types.h"

class DataSheet;
class SheetGrid;
struct SheetSelection;

// The selection as one numeric matrix with row attributes and up to six group columns. Index i of
// a row-wise array is sheet row firstrow + i - 1; entry i - 1 of a row-wise list belongs to i.
struct Tmyarray {
  TarrayDD arr;                 // numrows + 1 rows of numcolumns + 1 values; missing 2147483647.0
  QStringList rownames, rowsymbols, colnames, datatypes;
  QStringList group1names, group2names, group3names, group4names, group5names, group6names;
  // Groups 1 and 2 always hold a number per row (one group "All" without a group column);
  // groups 3 to 6 are empty beyond the group columns read.
  TarrayI group1nums, group2nums, group3nums, group4nums, group5nums, group6nums;
  TarrayI datacolnums;          // sheet column of each matrix column
  TarrayCol rowcolors;
  int firstrow = 0, firstcol = 0, numrows = 0, numcolumns = 0, numgroups = 0;
  int numgroups1 = 0, numgroups2 = 0, numgroups3 = 0, numgroups4 = 0, numgroups5 = 0, numgroups6 = 0;
  QString group1name, group2name, group3name, group4name, group5name, group6name;
  // The sheet row of each index (numrows + 1 entries) when rows picked one by one leave gaps: the
  // record then holds the picked rows one below the other, as if the rows between were not there,
  // and its row numbers (firstrow + i - 1) count the picked rows from the first. Empty otherwise.
  TarrayI sheetrows;

  // Group column k = 1..6 by number.
  QStringList& groupnames(int k);
  TarrayI& groupnums(int k);
  int& numgroupsof(int k);
  QString& groupname(int k);
};
using TmyarrayP = Tmyarray*;

// One column of a Tcolumns: its own rows from firstrow, nall of them.
struct Tcolumn {
  QString name, datatype;
  int colnum = 0, firstrow = 0, nall = 0, n = 0;
  TarrayD vec;                  // nall + 1 values; missing 2147483647.0; empty for a "String" column
  QStringList strings;          // "String" columns only: the texts unchanged
};
using TcolumnP = Tcolumn*;

// The selection as separate columns with the row attributes and up to two group columns. Values
// and groups are paired by sheet row: vec[i] is row col->firstrow + i - 1, group1nums[i] is row
// firstrow + i - 1.
struct Tcolumns {
  std::vector<TcolumnP> columnlist;   // owned
  QStringList rownames, rowsymbols, group1names, group2names;
  TarrayI group1nums, group2nums;
  TarrayCol rowcolors;
  int firstrow = 0, firstcol = 0, numrows = 0, numcolumns = 0, numgroups = 0, numgroups1 = 0, numgroups2 = 0;
  // As in Tmyarray: the sheet row of each record row when picked rows leave gaps, else empty. The
  // columns' firstrow are record rows then too.
  TarrayI sheetrows;

  Tcolumns() = default;
  Tcolumns(const Tcolumns&) = delete;
  Tcolumns& operator=(const Tcolumns&) = delete;
  ~Tcolumns();
};
using TcolumnsP = Tcolumns*;

// Read in a background task (from a copy of the sheet), they stop once the task is asked to:
// false without a message.
bool getarray(const DataSheet& sheet, const SheetSelection& sel, TmyarrayP& arr, bool acceptempty);
bool getcolumns(const DataSheet& sheet, const SheetSelection& sel, TcolumnsP& columns);
// True when every column of the record holds numbers; otherwise refuses the first text column with
// one error dialog ("Column <name> holds no numbers"), as a text column's values are not read.
bool numericcolumns(const Tcolumns& columns);
// One column per group of group column 1, from the first column of srcols; no message.
void getgroups_ascolumns(TcolumnsP srcols, TcolumnsP& destcols);
void freearray(TmyarrayP& arr);
void freecolumns(TcolumnsP& columns);
// The same off the UI thread for a record of millions of values (freeinbackground): a window
// replacing its record when it shows new results.
void freearraylater(TmyarrayP& arr);
void freecolumnslater(TcolumnsP& columns);
// A copy of a record, for a background task to read (the texts are shared, not copied).
std::shared_ptr<const Tcolumns> copycolumns(const Tcolumns& columns);

// The rows of a record that belong to a group of each of its first `factors` group columns (1 or
// 2): a row whose group cell holds "?", or that lies beyond a shorter group column, belongs to no
// group and is left out with its row attributes, as if removed by hand (its sheet row stays its
// name in messages); the groups are numbered again over the rows kept, a level without any row
// gone. Returns how many rows were left out.
int keepgroupedrows(Tmyarray& a, int factors);

// The selection as a matrix for the length of a command, freed on every path (a failure too).
struct SelectedArray {
  TmyarrayP arr = nullptr;
  SelectedArray() = default;
  SelectedArray(const SelectedArray&) = delete;
  SelectedArray& operator=(const SelectedArray&) = delete;
  ~SelectedArray() { freearray(arr); }
  bool read(const DataSheet& sheet, const SheetSelection& sel) { return getarray(sheet, sel, arr, false); }
  Tmyarray& operator*() const { return *arr; }
  Tmyarray* operator->() const { return arr; }
};

// Columns of a Tcolumns are paired by sheet row, never by index: two columns with spans of equal
// length may still start on different rows.
// The number of column c in sheet row `row`: missing outside the column's span and in a text column.
double valueatrow(const Tcolumn& c, int row);
// Column c laid on the rows of the record: index i = 1..numrows is sheet row firstrow + i - 1, as
// for the row attributes and groups; missing where the column has no number.
TarrayD onrecordrows(const Tcolumns& columns, const Tcolumn& c);
// The sheet rows where both columns hold a number, ascending: x[k] and y[k] (k = 1..n()) are the
// values of a and b in sheet row rows[k]. leftout counts the rows holding only one of the two.
struct Trowpairs {
  TarrayD x{0.0}, y{0.0};
  TarrayI rows{0};
  int leftout = 0;
  int n() const { return highindex(x); }
};
Trowpairs rowpairs(const Tcolumn& a, const Tcolumn& b);
// The row attributes of sheet rows rows[1..]: names and symbols entry k - 1, colours [k].
void rowattributesof(const Tcolumns& columns, const TarrayI& rows, QStringList& names, QStringList& symbols,
                     TarrayCol& colours);

// The sheet row of record row `row` (firstrow + i - 1 for index i): the same row unless the
// record skips rows the selection left out.
int sheetrowof(const Tmyarray& arr, int row);
int sheetrowof(const Tcolumns& columns, int row);

// The number of selected columns holding a non-empty data cell, and the bounds of those cells
// (2147483647 / -2147483647 when there are none).
int boundselected(const DataSheet& sheet, const SheetSelection& sel, int& toprow, int& botrow, int& leftcol,
                  int& rightcol);
// The last row and the last column holding a non-empty data cell anywhere (0 for an empty sheet).
void boundgrid(const DataSheet& sheet, int& maxrow, int& maxcol);
void boundgrid(const SheetGrid& grid, int& maxrow, int& maxcol);
