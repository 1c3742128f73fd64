#pragma once
// The sheet as a plain-text table (its cells as the clipboard writes them) and as a rich-text
// table.

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

#include "fileformats/savefile.h"

class DataSheet;
struct Workbook;

// The cells from the type row and the colour column to the last used ones (with data, or with
// attributes the user set; the first row and the name column at least) in UTF-8, as the
// clipboard writes a block (gridtotext): a TAB between the cells of a row, CR LF after it, a cell
// holding a TAB, a line break or a quote in quotes. The text import knows this layout and reads it
// back to the same cells, attributes included.
// `keepgoing`, when given, hears the share done; once it answers false the text is empty.
QByteArray sheettabtext(const DataSheet& sheet, const std::function<bool(double)>& keepgoing = {});
// The block from the name row and the name column to the last used cell (as above) as an RTF
// table.
std::string rtftable(const DataSheet& sheet, const std::function<bool(double)>& keepgoing = {});

// 0 when written; 1 after one message, any old file unchanged.
int writeText(Workbook& wb, const QString& filename);
int writeRTF(Workbook& wb, const QString& filename);
// The same files' bytes from a copy of the sheet, for a background task.
FileBytes textbytes(const DataSheet& sheet, const std::function<bool(double)>& keepgoing);
FileBytes rtfbytes(const DataSheet& sheet, const std::function<bool(double)>& keepgoing);
