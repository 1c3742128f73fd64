#pragma once
// The own data file (cell lines, then tag lines for the symbol pictures, the displayed decimals,
// the stratigraphic chart, the landmark links and the column widths) and its older variant,
// whose first character is ".". Readers fill a LoadedData; nothing reaches the workbook until a
// whole file has been read (see datafile.h).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include "fileformats/filetext.h"
#include "workbench/sheetgrid.h"
#include "workbench/workbook.h"

// A data file as read, beside the workbook it will replace.
struct LoadedData {
  SheetGrid grid;                                // starts as the empty sheet
  int decimals = -1;                             // displayed decimals, -1 for "-"
  std::array<QImage, 9> symbitmaps;
  std::array<QString, 9> symbitmapnames;
  std::vector<std::vector<int>> landmarkpolygons;
  StratChartSetup stratchart;
  bool chartread = false;                        // the file held a chart line
  std::vector<int> colwidths;                    // by grid column; 0 keeps the column's width
  QString folder;                                // the file's folder, for relative picture names
  QString path;                                  // the file itself, for readers of file sets
  bool dictionaryread = false;                   // the file came with a taxon dictionary
  QStringList dictionarycode, dictionaryname;
  QStringList notes;                             // what the user is told once the file has landed
  // The cells a reader that asks the user something read ahead in a task (the spreadsheet's),
  // which it lays out once asked.
  std::optional<SheetGrid> readahead;
};

// Whether a file of `bytes` bytes may make a sheet of rows x cols: what a sheet can hold, and
// beyond 200 million cells no more cells than the file has bytes. A file that fills its sheet has a
// separator for each cell; a ragged one (one long line among many short ones) would cost the
// product of its longest line and its line count in memory and time. Else false with the reason.
bool filesheetfits(long long rows, long long cols, long long bytes, QString& error);

// A reader's result when the user declined to read the file (it goes to the text import).
inline constexpr int readdeclined = -1;

// The empty sheet and the workbook's other state, which a file replaces only where it says so.
LoadedData startload(const Workbook& wb);

// Writes the used part of the sheet (up to the last cell, data or attribute, that differs from the
// empty sheet) and the tag lines. `colwidths` holds the width of each grid column (missing entries
// count as 80). 0 when written (and the dirty flag cleared); 1 after one message with the
// system's reason, with the dirty flag and any previous file unchanged: the file is written
// beside the old one and replaces it only when complete.
int writeQarn(Workbook& wb, const QString& filename, const std::vector<int>& colwidths);

// The rows and columns the own format writes: up to the last cell that differs from what reading
// the file back gives without it (the empty sheet's attributes, or the repairs of fixgrid), so that
// names, types, colours and symbols set beyond the last data cell are kept. A name the program gave
// a column by itself (defaultcolumnname: the numbers an import gives) is no name the user set. At
// least (1, 1).
void usedarea(const SheetGrid& g, int& lastrow, int& lastcol);

// The file content as it is written, for the benchmarks and tests.
std::string qarntext(const Workbook& wb, const std::vector<int>& colwidths);

// The same in two steps, for a task: what the file holds as it stands now (a copy of the cells,
// which shares them, and the workbook's other state), then its text, which asks `keepgoing` and is
// empty once that answers false, then the file written from it (writeQarn's way; false with the
// system's reason, and the message of that failure).
struct QarnContent {
  SheetGrid grid;
  std::array<QString, 9> symbitmapnames;
  int decimals = -1;
  StratChartSetup stratchart;
  std::vector<std::vector<int>> landmarkpolygons;
  std::vector<int> colwidths;
};
QarnContent qarncontent(const Workbook& wb, const std::vector<int>& colwidths);
std::string qarntext(const QarnContent& content, const std::function<bool(double)>& keepgoing = {});
bool writeqarnfile(const std::string& text, const QString& filename, QString& reason);
QString qarnwritefailure(const QString& filename, const QString& reason);

// The file begins with the corner mark ":" and a TAB.
bool isqarnfile(const QByteArray& content);
// The file's first field is the corner "." alone (followed by a blank, a TAB, a line break or
// nothing).
bool isoldqarnfile(const QByteArray& content);

// 0 when read into `data`; 1 with the reason in `error` when the file is malformed.
int readqarnfile(LoadedData& data, const QByteArray& content, QString& error);
int readoldqarnfile(LoadedData& data, const QByteArray& content, QString& error);

// The next token of a tag line from `tpos` (0-based, moved beyond the token): a run up to the
// next blank, a text in double quotes, or ">" (which stays put). Unquoted tokens get the
// program's decimal mark. False when the line ends before a blank or a closing quote.
bool nextoken(std::string_view s, std::size_t& tpos, std::string& token);

// The text of a file a reader reads (datafiletext): lines read as Windows-1252 become a note of
// `data`, naming `file` where it is not the file opened but one beside it.
QByteArray readertext(LoadedData& data, const QByteArray& raw, const QString& file = {}, bool markedutf8 = false);
