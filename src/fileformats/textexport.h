#pragma once
// The sheet as a plain-text table (its cells as the clipboard writes them) and as a rich-text
// table.

#include <QString>
#include <string>

class DataSheet;
struct Workbook;

// The cells from the type row and the colour column to the last used ones (with data, or with
// attributes the user set; the first row and the name column at least) in UTF-8, as the
// clipboard writes a block (gridtotext): a TAB between the cells of a row, CR LF after it, a cell
// holding a TAB, a line break or a quote in quotes. The text import knows this layout and reads it
// back to the same cells, attributes included.
std::string sheettabtext(const DataSheet& sheet);
// The block from the name row and the name column to the last used cell (as above) as an RTF
// table.
std::string rtftable(const DataSheet& sheet);

// 0 when written; 1 after one message, any old file unchanged.
int writeText(Workbook& wb, const QString& filename);
int writeRTF(Workbook& wb, const QString& filename);
