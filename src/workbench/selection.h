#pragma once
// Which cells of the data sheet the user has selected, as the readers see it.

#include <vector>

enum class SelectionMode { None, CellRange, DisjunctRows, DisjunctColumns };

struct SheetSelection {
  SelectionMode mode = SelectionMode::CellRange;
  // The selection rectangle in grid coordinates, corners included. In the disjunct-column mode it
  // spans every selected column and all rows; in the disjunct-row mode every selected row.
  int left = 4, top = 3, right = 4, bottom = 3;
  // Disjunct-column mode: the selected grid columns (index = grid column).
  std::vector<bool> columns;
  // Disjunct-row mode: the rows picked one by one (index = grid row); empty when not known, and
  // then every row of the rectangle counts. The readers read the picked rows alone, never the
  // rows between two picked ones.
  std::vector<bool> rows;
  // The attribute columns (colour, symbol, name) and rows (type, name) are shown: whole rows or
  // columns then take their attribute cells to the clipboard.
  bool rowattributes = false;
  bool colattributes = false;

  bool columnset(int c) const { return c >= 0 && c < static_cast<int>(columns.size()) && columns[static_cast<std::size_t>(c)]; }
  // A data column belongs for boundselected and getcolumns: the set in the disjunct-column mode,
  // the rectangle otherwise.
  bool hascolumn(int c) const { return mode == SelectionMode::DisjunctColumns ? columnset(c) : c >= left && c <= right; }
  // A data column belongs for getarray: inside the rectangle and, in the disjunct-column mode,
  // also in the set.
  bool hasarraycolumn(int c) const
  {
    return c >= left && c <= right && (mode != SelectionMode::DisjunctColumns || columnset(c));
  }
  bool hasrow(int r) const { return r >= top && r <= bottom; }
  // A row picked in the disjunct-row mode (the rectangle's rows when the picks are not known).
  bool rowpicked(int r) const
  {
    if (rows.empty()) return hasrow(r);
    return r >= 0 && r < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(r)];
  }

  // Conveniences for tests and commands.
  static SheetSelection range(int top, int left, int bottom, int right);
  static SheetSelection columnsof(const std::vector<int>& gridcolumns, int rowcount);
  static SheetSelection rowsof(int top, int bottom, int colcount);
  // Rows picked one by one, as Ctrl on the row headers picks them.
  static SheetSelection rowsof(const std::vector<int>& gridrows, int colcount);
};
