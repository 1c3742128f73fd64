#pragma once
// The files of the unitary associations window: the grids of hard taxon superpositions (2
// columns) and hard marker beds (3 columns) as text, one row a line with a TAB after each cell
// and "." for an empty one; and the UA chart as SVG.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "fileformats/filetext.h"
#include "numerics/types.h"

namespace unitary {

// The grid rows 1.. of a file's content, K cells each. A line that holds a TAB is split at TABs
// only, so names with blanks survive; a line without one is split at blanks. CR LF, CR and LF
// each end a line; a last line without an ending counts. A cell "." (or beginning with ".") is
// empty. The text is decoded as every data file's (datafiletext), its lines that are not UTF-8
// like the rest counted in `eightbit`.
std::vector<QStringList> readgridtext(const QByteArray& content, int K, EightBitLines* eightbit = nullptr);
// The used rows (up to the last one with column 0 or 1 filled) as file content.
QByteArray gridfiletext(const std::vector<QStringList>& rows, int K);
// The same from and to files. Reading reports "Could not open file" and gives false, and names
// the lines that are not UTF-8 like the rest in one message; writing
// leaves an existing file as it was when it fails, with the reason in error.
bool readgridfile(const QString& path, int K, std::vector<QStringList>& rows);
bool writegridfile(const QString& path, int K, const std::vector<QStringList>& rows, QString& error);

// The UA chart: table[u][j] (u = 1..U, j = 1..T) the codes of the UA table in its column order,
// headers[j - 1] the taxon names as shown; code 3 is drawn crossed when discontinuities are on.
QString uachartsvg(const TarrayII& table, int U, int T, const QStringList& headers, bool discontinuities);
bool saveuachart(const QString& path, const QString& svg, QString& error);

} // namespace unitary
