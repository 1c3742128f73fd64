#pragma once
// The sheet as a plain-text table (columns padded with blanks) and as a rich-text table.

#include <QString>
#include <string>

class DataSheet;
struct Workbook;

// Every grid row up to the last used one becomes a line (CR LF), every column up to the last
// used one is padded to the width of its widest text plus one; a cell holding line breaks
// continues on the following lines. The headers show the names as the sheet does.
std::string padtext(const DataSheet& sheet);
// The block from the name row and the name column to the last used cell as an RTF table.
std::string rtftable(const DataSheet& sheet);

// 0 when written; 1 after one message, any old file unchanged.
int writeText(Workbook& wb, const QString& filename);
int writeRTF(Workbook& wb, const QString& filename);
