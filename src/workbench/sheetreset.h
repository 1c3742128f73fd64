#pragma once
// The empty data sheet, and the normalisation of a cell's text before it is read as a number.

#include <QString>
#include <string>
#include <string_view>

class DataSheet;
class SheetGrid;
struct Workbook;

// The empty layout: 102 x 30 grid cells (99 data rows, 26 data columns A to Z) with default
// attributes; the corner cell holds `corner`.
SheetGrid emptygrid(std::string_view corner = {});
// Whether `name` is one the program gives grid column `c` by itself, not one the user set: the
// empty layout's letter (A to Z; no name beyond), or the column's number, from 1 at the first data
// column as the readers and the text import number it, or the grid column's as a grown sheet does.
bool defaultcolumnname(int c, std::string_view name);
// Resets the sheet to its empty layout (keeping its corner cell) as one change, all or nothing.
// The sheet then announces gridInitialized, so the view hides both attribute areas and selects
// the first data cell. The caption, the dirty flag, the decimals and the binary view are left
// alone.
void initializeGrid(DataSheet& sheet);
// "File" > "New": the empty layout named "Untitled", not in the own format, as one change that
// undo steps back over (the dirty flag set); all or nothing.
void newsheet(Workbook& book);

// Trims blanks and control characters, upper-cases a to z, turns either decimal mark into the
// program's separator, and reads the single letters A, T, C, G, U as 1, 2, 3, 4, 2.
void changecommas(QString& s);
// The same on UTF-8 text, for the readers' hot loops.
void changecommas(std::string_view in, std::string& out);

// A cell's number: changecommas, then the strict conversion. When the cell is no number,
// false, and `normalized` holds the normalised text (empty and "?" are the missing cells).
bool cellnumber(std::string_view cell, double& value, std::string& normalized);
