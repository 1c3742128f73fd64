#pragma once
// The editing commands of the data sheet: clipboard, inserting and removing rows and columns,
// filling, sorting, finding and replacing. Each works on a workbook (the sheet and its history)
// and the selection, refuses unusable input with one error dialog before anything changes, and
// after a change sets the dirty flag and records one undo state.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "workbench/sheetgrid.h"

class DataSheet;
struct SheetSelection;
struct Workbook;

// The rows and columns a copy or cut takes: the selection rectangle (in the disjunct-column mode
// only the picked columns); whole columns from the first data row and whole rows from the first
// data column, or from the first attribute row or column while those are shown, so that pasting
// them back lands where they came from. Header cells never.
void clipboardarea(const DataSheet& sheet, const SheetSelection& sel, std::vector<int>& rows, std::vector<int>& cols);
// The clipboard text of the selection: TAB between cells, CR LF between rows.
QString copycells(const DataSheet& sheet, const SheetSelection& sel);
// Copies the selection's text and empties its cells; returns the text.
QString cutcells(Workbook& book, const SheetSelection& sel);
// Where a paste puts its first cell: the selection's top-left cell, the first cell of a whole
// column or row that a copy of it would take.
void pasteorigin(const SheetSelection& sel, int& r, int& c);
// Pastes clipboard text with its first cell at (r, c), growing the sheet (sheetedit.h). Where texts
// in quotes join lines into one row, one message says which lines.
void pastecells(Workbook& book, int r, int c, const QString& text);

// The long part of a sheet command, as a task does it: it works on a copy of the sheet's grid
// (copies share their cells, so the copy is cheap) and reads nothing else of the program.
// `keepgoing` hears the share done; once it answers false the work gives up and leaves nothing.
using SheetKeepgoing = std::function<bool(double)>;
struct SheetWork {
  std::optional<SheetGrid> grid;   // the sheet after the command; none when stopped or refused
  QString refusal;                 // the one message of a refusal
  QString notice;                  // what the user is told after the change
  QString warning;                 // a warning told after the command, changed or not
  bool bound = false;              // the undo state records the used extent (UndoStore::commit)
};
SheetWork pastework(SheetGrid grid, int r, int c, const QString& text, const SheetKeepgoing& keepgoing = {});
SheetWork sortwork(SheetGrid grid, int keycol, bool descending, const SheetKeepgoing& keepgoing = {});
// Puts the work's grid in place as one undo step and tells its refusal or notice; nothing when it
// was stopped.
void commitwork(Workbook& book, SheetWork&& work);
// The clipboard bytes (UTF-8) of the given rows and columns of a grid, as copycells writes them.
QByteArray copiedbytes(const SheetGrid& grid, const std::vector<int>& rows, const std::vector<int>& cols,
                       const SheetKeepgoing& keepgoing = {});

// The sheet refuses to grow beyond this many grid rows, columns and cells: "The sheet cannot grow
// that large" and false.
bool sheetcanhold(long long rows, long long cols);

// How a command's long part runs once its questions are answered: at once on the sheet (no
// runner), or handed to a runner (the main window's sheet task on a large sheet) with the label
// of its progress window.
using SheetWorkFunction = std::function<SheetWork(SheetGrid, const SheetKeepgoing&)>;
using SheetRunner = std::function<void(const QString& label, SheetWorkFunction work)>;

// "Insert more rows ..." and "Insert more columns ...": ask for the count, then insert before the
// selection's first row (at least the first data row) or column.
void insertrowscommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run = {});
void insertcolumnscommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run = {});
// The insertions themselves; count >= 0 and a data row or column `at`.
void insertsheetrows(Workbook& book, int at, int count);
void insertsheetcolumns(Workbook& book, int at, int count);
// "Remove": the picked data rows (disjunct-row mode) or data columns (disjunct-column mode).
void removecommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run = {});
// "Fill ...": asks for a value and writes it into the selected data cells.
void fillcommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run = {});
void fillcells(Workbook& book, const SheetSelection& sel, const QString& value);

// The long parts of Cut, Fill, Insert, Remove and Replace as a task does them (see SheetWork), on
// a copy of the sheet's grid. cutwork also gives the clipboard bytes of the cells it empties.
SheetWork cutwork(SheetGrid grid, const std::vector<int>& rows, const std::vector<int>& cols, QByteArray& bytes,
                  const SheetKeepgoing& keepgoing = {});
SheetWork fillwork(SheetGrid grid, const SheetSelection& sel, const QString& value, const SheetKeepgoing& keepgoing = {});
SheetWork insertrowswork(SheetGrid grid, int at, int count);
SheetWork insertcolumnswork(SheetGrid grid, int at, int count);
SheetWork removework(SheetGrid grid, const SheetSelection& sel);

// The sheet's comparison of two non-empty cell texts (-1, 0, 1): numbers (read as the readers
// read them) before texts; numbers by value, texts code point by code point, letter case
// included. A strict weak ordering, so every sort of the sheet is well defined.
int comparecells(std::string_view a, std::string_view b);
// Sorts the data rows of a grid (whole rows, attributes included) by grid column `keycol`;
// stable; empty keys last in both directions. The header, type and name rows never move. False,
// the grid as it was, when `keepgoing` answers false.
bool sortsheetrows(SheetGrid& grid, int keycol, bool descending, const SheetKeepgoing& keepgoing = {});
// "Sort ascending" / "Sort descending" by the leftmost selected column with data: the grid column
// of the key, or 0 after "No data columns selected".
int sortkeycolumn(const DataSheet& sheet, const SheetSelection& sel);
void sortcommand(Workbook& book, const SheetSelection& sel, bool descending);

// Finding: the scan area runs from (firstcol, firstrow) to the last grid column and row, down a
// column and then on to the next one, wrapping around at the end.
struct FindOptions {
  bool casesensitive = false;
  bool wholeword = false;
};
bool cellmatches(const QString& cell, const QString& findtext, const FindOptions& options);
// The cell after (or, backwards, before) (col, row) in scan order.
void stepcell(const DataSheet& sheet, bool forward, int firstcol, int firstrow, int& col, int& row);
// Searches from (startcol, startrow) on, that cell included. On a match: the found cell, and the
// start moves to the cell after it (before it, backwards). Without one: "Not found", false, and
// the start stays.
// Stopped by `keepgoing` (which hears the share of the sheet scanned): false without a message.
bool findnext(const DataSheet& sheet, const QString& findtext, const FindOptions& options, bool forward, int firstcol,
              int firstrow, int& startcol, int& startrow, int& foundcol, int& foundrow, const SheetKeepgoing& keepgoing = {});
// "Replace": "EMPTY" fills the empty cells of the selection; any other text replaces every
// selected cell (from firstcol and firstrow on) that holds it (or, whole word, equals it) by the
// replacement as its whole text. Returns the number of cells written; "Not found" when none
// (an empty find text finds nothing).
int replacecells(Workbook& book, const SheetSelection& sel, const QString& findtext, const QString& replacement,
                 const FindOptions& options, int firstcol, int firstrow);
// The same on a copy of the grid; `count` the cells written.
SheetWork replacework(SheetGrid grid, const SheetSelection& sel, const QString& findtext, const QString& replacement,
                      const FindOptions& options, int firstcol, int firstrow, int& count, const SheetKeepgoing& keepgoing = {});

// Reads a count typed into an input box strictly: a non-integer shows "'text' is not a valid
// integer value" and gives false.
bool strictinteger(const QString& text, int& value);
