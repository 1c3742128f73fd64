#pragma once
// Clipboard text of the data sheet and moving whole rows and columns.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DataSheet;
class PastedCells;
class SheetGrid;
struct Workbook;

// The clipboard text of the given grid rows and columns (gridtotext): TAB between cells, CR LF
// between rows, no line break after the last.
QString sheettext(const DataSheet& sheet, const std::vector<int>& rows, const std::vector<int>& cols);

// Writes cells read from clipboard text (texttocells) with the first at (r, c), growing the grid as
// needed; rows and columns it touches get default attributes where theirs are empty, and a colour
// cell that receives no colour becomes "Black". Each block of the grid is packed once, as the
// import packs them, so a pasted cell costs what an imported one does. `keepgoing`, when given,
// hears the share done now and then; once it answers false the grid is left as it was and the
// answer is false.
bool pastecells(SheetGrid& grid, int r, int c, const PastedCells& cells, const std::function<bool(double)>& keepgoing = {});
void pastetext(SheetGrid& grid, int r, int c, const QString& text);

// Moves a whole grid row (with its attributes) or column to another place, as one change that
// undo steps back over; data rows and data columns only. False when either place is not a data
// row or column.
bool movesheetrow(Workbook& book, int from, int to);
bool movesheetcolumn(Workbook& book, int from, int to);
