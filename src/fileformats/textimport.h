#pragma once
// Delimited text into the data sheet: the text-import dialog's work without its window. A file
// that no reader takes is read as records of fields; the user's choices say where the first field and the
// first line go and what separates the fields.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/sheetgrid.h"

struct Workbook;

// The text of a file in UTF-8, decoded by its byte-order mark (UTF-8, UTF-16) or else as UTF-8,
// falling back to Windows-1252 when the bytes are not valid UTF-8. Its lines end at CR, LF or
// CR LF; which of them make one record depends on the separator (a field in quotes may span
// lines), so the text is kept whole.
class TextLines {
public:
  TextLines() = default;
  explicit TextLines(const QByteArray& raw);
  std::string_view text() const { return std::string_view(data.constData(), static_cast<std::size_t>(data.size())); }
  std::size_t bytes() const { return static_cast<std::size_t>(data.size()); }

private:
  QByteArray data;   // shares the bytes read where they are UTF-8 already
};

enum class TextSeparator { Tab, Whitespace, Comma };

struct TextImportChoice {
  int firstcol = 3;   // sheet column of a line's first field: 4 data, 3 names, 2 symbols, 1 colours
  int firstrow = 2;   // sheet row of the first line: 3 data, 2 names, 1 types
  TextSeparator separator = TextSeparator::Tab;
};

// Reads a text record by record. A record is a line: TAB and comma end a field each (a separator
// at the very end adds no field); blanks and TABs in runs separate whitespace fields. Trailing
// blanks and TABs are cut from every field. A field written in double quotes, as spreadsheets and
// R write text, is read without them: a doubled quote inside stands for one, and so does a quote
// after a backslash where the field closes only that way (write.table's escapes), a separator
// inside belongs to the field, and line breaks inside belong to it too (as LF), so that the record
// goes on over the next lines. A quote that opens no such field (5'11", a quote that no quote
// closes, a ditto mark: a field that is only a quote) stays as written, and the line ends the
// record as any other.
class RecordReader {
public:
  RecordReader(std::string_view text, TextSeparator sep) : text(text), sep(sep) {}
  bool atend() const { return pos >= text.size(); }
  // The fields of the next record; they point into the text and into `unquoted`, which holds the
  // texts of quoted fields that had to be rewritten. `trailing` tells that a separator ended the
  // record, a field the record holds but does not store.
  void next(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing);
  // The line of the text (from 1) on which the record last read begins, and the line it ends on.
  std::size_t firstline() const { return recordfirst; }
  std::size_t lastline() const { return line - 1; }

private:
  bool quoted(std::size_t open, std::size_t& end, std::string_view& field, bool& escaped) const;
  bool closes(std::size_t open, bool escapes, std::size_t& end, std::string_view& field) const;
  std::size_t unpairedquote(std::size_t from, bool escapes) const;
  std::size_t fieldend(std::size_t p) const;
  bool dittomark(std::size_t q) const;

  std::string_view text;
  TextSeparator sep;
  std::size_t pos = 0;
  std::size_t line = 1, recordfirst = 0;
  struct Rewritten {
    std::size_t field, from, size;   // a field's text in `unquoted`
  };
  std::vector<Rewritten> rewritten;
};

// The fields of the first record of `line` (see RecordReader).
void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields,
                 std::string& unquoted);

// What the records of a text are under one separator: their number and width, how the first
// record that holds a field compares with the ones below it, and the records whose quoted texts
// take in line breaks.
struct TextShape {
  std::size_t records = 0, lines = 0, widest = 0;
  std::size_t firstrecord = 0;   // the first that holds a field (`records` when none does)
  std::size_t firstfields = 0;
  bool firsttrailing = false;
  bool named = false;   // its first field holds a text
  // The records below it that hold a field: their number, the fewest and most fields they store,
  // and the same counting a field after a final separator; how many of them end with one.
  std::size_t below = 0, storedmin = 0, storedmax = 0, heldmin = 0, heldmax = 0, belowtrailing = 0;
  std::size_t spanning = 0, spanfrom = 0, spanto = 0;   // records over several lines, the first's lines

  // A separator at the end of a line counts alike on every line: where every line below ends
  // with one, it ends the line (a logger's habit) and adds no field, the name line's included;
  // elsewhere it ends an empty last field (a spreadsheet's line of names whose last column has
  // none, a row whose last cell is empty). These are the field counts that follow.
  std::size_t firstcount() const;
  std::size_t belowmin() const;
  std::size_t belowmax() const;
  // Every record with fields has as many as the first.
  bool equal() const;
  // The first names one column fewer than every record below has, as R writes its names over
  // row names without a field for the corner.
  bool oneshort() const;
  // The import reads the first record as if the corner field were there: R's layout, where the
  // records hold row names and the first one is a line of names.
  bool nocorner(const TextImportChoice& choice) const;
};

// Reads the text's records (at most `maxrecords`) under `sep`.
TextShape scantext(std::string_view text, TextSeparator sep, std::size_t maxrecords = std::string_view::npos);

// The choices a text shows without doubt, else the dialog's defaults. The separator is the first
// of Tab, Comma and Whitespace under which the first records split alike into more than one
// field (a first record one short, as R writes its names over row names, counts as alike), Comma
// only where some comma of the first lines is no decimal comma or thousands separator of a
// number. The rows hold only data where the first line names a first column that holds numbers
// (and missing values) alone, as write.csv writes a table without row names.
TextImportChoice guesschoice(std::string_view text);

// The sheet the import makes: one row per record from `firstrow`, default attributes, columns
// named by their number, the fields from `firstcol`, attributes repaired as after any read. A
// first record of names with one field fewer than the records below it (R writes no field for the
// corner above its row names) is read as if that corner field were there, when the records hold
// row names and the first one does not start with an empty field of its own (TextShape::nocorner).
// False with the reason in `error` (and `grid` untouched) when the text makes too large a sheet.
// `notice`, when given, gets what the user must know of a sheet that was read: records that took
// several lines of the file.
bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error,
                QString* notice = nullptr);

// The first `records` records in the sheet's first 30 columns as the import puts them, for a
// preview; `shape` is the whole text's under the choice's separator, so that the corner is read as
// the import reads it.
SheetGrid importpreview(const TextLines& lines, const TextImportChoice& choice, const TextShape& shape,
                        std::size_t records);

// Replaces the workbook's sheet by the imported one: the file becomes the sheet's file as a
// foreign file (so "Save" asks for a name and a type), one undo state is recorded.
void committextimport(Workbook& wb, const QString& fname, SheetGrid grid);
