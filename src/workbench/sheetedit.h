#pragma once
// Clipboard text of the data sheet and moving whole rows and columns.

#include <QString>
#include <QStringList>
#include <vector>

class DataSheet;
class SheetGrid;
struct Workbook;

// The clipboard text of the given grid rows and columns (gridtotext): TAB between cells, CR LF
// between rows, no line break after the last.
QString sheettext(const DataSheet& sheet, const std::vector<int>& rows, const std::vector<int>& cols);

// Writes cells read from clipboard text (texttogrid) with the first at (r, c), growing the grid as
// needed; rows and columns it touches get default attributes where theirs are empty, and a colour
// cell that receives no colour becomes "Black".
void pasterows(SheetGrid& grid, int r, int c, const std::vector<QStringList>& cells);
void pastetext(SheetGrid& grid, int r, int c, const QString& text);
// The number of columns of cells read from clipboard text: its widest row.
int textwidth(const std::vector<QStringList>& cells);

// Moves a whole grid row (with its attributes) or column to another place, as one change that
// undo steps back over; data rows and data columns only. False when either place is not a data
// row or column.
bool movesheetrow(Workbook& book, int from, int to);
bool movesheetcolumn(Workbook& book, int from, int to);
