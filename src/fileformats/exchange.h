#pragma once
// What the readers and writers of the exchange formats (Nexus, TPS, NTSYS, PHYLIP, FASTA,
// Arlequin) share: a matrix of character states gathered before the sheet grows, the growth of
// the sheet, the splitting of text into lines and the writing of a finished text file.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbench/sheetgrid.h"
#include "fileformats/savefile.h"

struct Workbook;
struct LoadedData;

inline std::string_view asview(const QByteArray& b) { return {b.constData(), static_cast<std::size_t>(b.size())}; }
inline QString qtext(std::string_view v) { return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())); }

// The file's bytes after a UTF-8 byte-order mark, which editors on some systems put before the
// first keyword: the sniffers look past it.
std::string_view unmarked(const QByteArray& content);
inline bool startsmarked(const QByteArray& content, std::string_view with) { return unmarked(content).starts_with(with); }
// The text a reader of these formats reads (readertext): the mark taken off, the rest UTF-8 as the
// mark says, lines that are not read as every data file's are.
QByteArray exchangetext(LoadedData& data, const QByteArray& content, const QString& file = {});

// Bytes of the UTF-8 character that starts with `lead` (a stray continuation byte counts alone).
inline int utf8length(unsigned char lead)
{
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// The number of characters (not bytes) of a UTF-8 text.
std::size_t charcount(std::string_view s);

// The lines of a text without their line ends (LF, CR LF or CR).
std::vector<std::string_view> textlines(std::string_view text);

// Blanks and control characters removed at both ends.
std::string_view trimmed(std::string_view s);

// ASCII letters in capitals.
std::string uppercased(std::string_view s);

// A whole number; false when the text is anything else.
bool wholenumber(std::string_view s, long long& value);

// One state per cell, row after row, gathered before anything is put into the sheet. Most states
// are single bytes and are kept as such; longer ones aside.
class StateMatrix {
public:
  void set(int row, int col, std::string_view text);
  std::string_view get(int row, int col) const;
  int rows() const { return static_cast<int>(cells.size()); }
  int width() const { return widest; }
  // Row `row` exists (empty) from now on.
  void touchrow(int row);
  // Puts state (row, col) into grid cell (firstrow + row, firstcol + col); the grid holds them.
  void putinto(SheetGrid& g, int firstrow, int firstcol) const;

private:
  struct Row {
    std::string bytes;                            // '\0' empty, '\1' a long state, else the state
    std::unordered_map<int, std::string> wide;   // the long states by column (a row may hold many)
  };
  std::vector<Row> cells;
  int widest = 0;
  std::size_t reserved = 0, stored = 0;   // bytes the rows took and filled
};

// The last data row whose name is not its default (its number); 0 when there is none.
int lastnamedrow(const SheetGrid& g);

// Makes the grid at least rows x cols; new data columns get the type "-" and an empty name.
void growgrid(SheetGrid& g, int rows, int cols);
// Gives the data columns from `from` on the type "-" and their own sheet column number as name.
void numbercolumns(SheetGrid& g, int from);

// Writes `text` to `filename`: the file is replaced only when it was written whole. 0 when written
// (and the sheet counts as saved); 1 after one message with the system's reason.
int writetextfile(Workbook& wb, const QString& filename, std::string_view text);
// The same for bytes a writer made (savefile.h): its error, when it has one, as one message.
int writetextfile(Workbook& wb, const QString& filename, const FileBytes& made);

// How the writers name a cell in their messages: "row <name>, column <name>".
QString cellplace(const SheetGrid& g, int r, int c);
