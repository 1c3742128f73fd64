#pragma once
// Clipboard text of the data sheet and moving whole rows and columns.

#include <QString>
#include <vector>

class DataSheet;
class SheetGrid;
struct Workbook;

// The texts of the given grid rows and columns: TAB between cells, CR LF between rows, no line
// break after the last.
QString sheettext(const DataSheet& sheet, const std::vector<int>& rows, const std::vector<int>& cols);

// Writes clipboard text (TAB between cells, line breaks between rows) with its first cell at
// (r, c), growing the grid as needed; rows and columns it touches get default attributes where
// theirs are empty, and a colour cell that receives no colour becomes "Black".
void pastetext(SheetGrid& grid, int r, int c, const QString& text);

// Moves a whole grid row (with its attributes) or column to another place, as one change that
// undo steps back over; data rows and data columns only. False when either place is not a data
// row or column.
bool movesheetrow(Workbook& book, int from, int to);
bool movesheetcolumn(Workbook& book, int from, int to);
