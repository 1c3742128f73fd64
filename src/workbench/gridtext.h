#pragma once
// Blocks of cells as clipboard text, written and read as spreadsheets do: a TAB between the cells
// of a row, a line break after a row, and a cell that holds a TAB, a line break or a double quote
// in double quotes with its quotes doubled, so that it comes back as one cell.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CellGrid;

// The text of the cell in row r and column c of a block, both counted from 0.
using CellText = std::function<QString(int r, int c)>;

// The clipboard text of a block of rows x cols cells: CR LF after every row, or with `lastbreak`
// false between rows only (a last row of one empty cell is then written as "", so that the text
// reads back as the block and is never empty). It reads the cells through `cell` alone, so it runs
// on any thread on which `cell` may. `keepgoing`, when given, hears the fraction done now and
// then; once it answers false the text is given up and the result is empty.
QString gridtotext(int rows, int cols, const CellText& cell, bool lastbreak = true,
                   const std::function<bool(double)>& keepgoing = {});

// The same text in UTF-8 from cells in UTF-8, made without a text of two bytes a character: for
// the clipboard's bytes of a large block.
QByteArray gridtoutf8(int rows, int cols, const std::function<std::string_view(int r, int c)>& cell, bool lastbreak = true,
                      const std::function<bool(double)>& keepgoing = {});

// A result grid: every cell as shown, its fixed header row and column (row 0, column 0) included,
// CR LF after each row.
QString gridtotext(const CellGrid& grid, const std::function<bool(double)>& keepgoing = {});

// One cell as it stands in clipboard text: in quotes, its quotes doubled, where it holds a TAB, a
// line break or a quote; as it is otherwise.
QString clipboardfield(const QString& cell);

// How the lines of clipboard text became rows: a text in quotes that holds line breaks makes one
// row of several lines, rightly for a cell written so, wrongly where a quote left open meets an
// inch mark further down; either way the user is told.
struct PastedLines {
  std::size_t lines = 0;      // lines of the text (a line break at the very end starts none)
  std::size_t spanning = 0;   // rows that run over several lines
  std::size_t spanfrom = 0, spanto = 0;   // the lines of the first one's texts in quotes
  std::vector<std::size_t> rowlines;   // the line each row starts on
};

// The cells of clipboard text, held as compactly as the sheet holds them: the UTF-8 texts of all
// cells one after the other, where each cell and each row ends (a million rows of ten numbers
// take little more than the text).
class PastedCells {
public:
  std::size_t rows() const { return rowends.size(); }
  // The widest row's number of cells.
  int width() const { return widest; }
  // The cells of row i; cell j of a row that has fewer is empty.
  int rowsize(std::size_t i) const { return static_cast<int>(rowends[i] - rowstart(i)); }
  std::string_view cell(std::size_t i, int j) const
  {
    if (j < 0 || j >= rowsize(i)) return {};
    const std::size_t k = rowstart(i) + static_cast<std::size_t>(j);
    const std::size_t from = k == 0 ? 0 : ends[k - 1];
    return std::string_view(texts).substr(from, ends[k] - from);
  }

private:
  friend PastedCells texttocells(const QString&, PastedLines*, const std::function<bool(double)>&);
  std::size_t rowstart(std::size_t i) const { return i == 0 ? 0 : rowends[i - 1]; }
  std::string texts;
  std::vector<std::size_t> ends;      // where each cell's text ends in `texts`
  std::vector<std::size_t> rowends;   // where each row's cells end in `ends`
  int widest = 0;
};

// The cells of clipboard text, row by row. A line break (CR LF, LF or CR) ends a row, and one at
// the very end only closes the last row. A field that opens with a quote and whose first quote
// that is not doubled stands before a TAB, a line break or the end is read without its quotes, a
// doubled quote inside as one, TABs and line breaks inside as part of the cell (a line break as
// LF, as the text import reads it). A quote that nothing closes so is read as written. `lines`,
// when given, hears how the lines became rows. `keepgoing`, when given, hears the share read now
// and then; once it answers false the reading stops and the cells are empty.
PastedCells texttocells(const QString& text, PastedLines* lines = nullptr, const std::function<bool(double)>& keepgoing = {});
// The same cells as texts, row by row.
std::vector<QStringList> texttogrid(const QString& text, PastedLines* lines = nullptr);

// The one message that says which lines were joined into rows (empty when none were).
QString pastedlinesnotice(const PastedLines& lines, std::size_t rows);

// The one message that names the pasted columns whose numbers look grouped in thousands (see
// GroupedNumbers), for the cells pasted from sheet row r0 and column c0 that land in data cells;
// `columnname` gives a sheet column's name after the paste. Empty when none do.
QString pastedgroupednotice(const PastedCells& cells, const PastedLines& lines, int r0, int c0,
                            const std::function<QString(int)>& columnname);

// Reading numbers from text: whether `c` is an ASCII digit; past the digits from `i` (true when
// there was one); past the groups of a mark and three digits from `k` ("," "234" ...).
inline bool asciidigit(char c) { return c >= '0' && c <= '9'; }
bool digitsfrom(std::string_view t, std::size_t& i);
std::size_t groupsfrom(std::string_view t, std::size_t k, char mark);

// Numbers whose points or commas look like thousands separators, gathered column by column: the
// sheet reads a point or a comma in a number as its decimal mark, so "1,234" is 1.234 there. A
// column is named where a number has marks between groups of three ("1.234.567", "1,234.5"), or
// where its numbers with one mark all have three digits after it and no more than three before
// ("1,234", not "0,125" nor "1234,5") while its decimals, or the text's, use the other mark or
// none is known.
class GroupedNumbers {
public:
  // `filemark`: the decimal mark the text writes where its separator tells (0 a point, 1 a comma),
  // -1 where nothing does (TABs, blanks, the clipboard).
  explicit GroupedNumbers(int filemark = -1) : filemark(filemark) {}
  // A cell of a data column (from 0) that starts on `line`.
  void add(std::size_t column, std::string_view cell, std::size_t line);
  // The cells another took of the lines below this one's (a text read in parts).
  void append(const GroupedNumbers& below);
  // One sentence for each of the first three columns named, then how many more: the column
  // (`columnname`), a number of it and its line, and what the sheet reads there.
  QStringList notes(const std::function<QString(std::size_t)>& columnname, const QString& lineof = {}) const;

private:
  struct Column {
    bool grouped = false;
    std::size_t threes[2] = {0, 0}, decimal[2] = {0, 0};
    std::size_t zeroended = 0;   // of the numbers with three digits after a point, those ending in 0
    std::string example[2];   // the first number with each mark that looks grouped, and its line
    std::size_t exampleline[2] = {0, 0};
    std::string groupedexample;
    std::size_t groupedline = 0;
  };
  int filemark;
  std::vector<Column> columns;
};
