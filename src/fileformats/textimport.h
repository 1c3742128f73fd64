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
// R write text, is read without them: a doubled quote inside stands for one (with whitespace
// separators, as R writes them, so does a quote after a backslash), a separator inside belongs to
// the field, and line breaks inside belong to it too (as LF), so that the record goes on over the
// next lines. A quote that opens no such field (5", a quote that no quote closes) stays as written,
// and the line ends the record as any other.
class RecordReader {
public:
  RecordReader(std::string_view text, TextSeparator sep) : text(text), sep(sep) {}
  bool atend() const { return pos >= text.size(); }
  // The fields of the next record; they point into the text and into `unquoted`, which holds the
  // texts of quoted fields that had to be rewritten. `trailing` tells that a separator ended the
  // record, a field the record holds but does not store.
  void next(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing);

private:
  bool quoted(std::size_t open, std::size_t& end, std::string_view& field, bool& rewrite) const;
  std::size_t unpairedquote(std::size_t from) const;

  std::string_view text;
  TextSeparator sep;
  std::size_t pos = 0;
  struct Rewritten {
    std::size_t field, from, size;   // a field's text in `unquoted`
  };
  std::vector<Rewritten> rewritten;
};

// The fields of the first record of `line` (see RecordReader).
void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields,
                 std::string& unquoted);

// The separator the text shows: the first of Tab, Comma and Whitespace that splits its first
// records into equal numbers of fields, more than one (a first record one field short, as R
// writes its names over row names, counts as equal); else the one that splits most of them; Tab
// when none splits any.
TextSeparator guessseparator(std::string_view text);

// The sheet the import makes: one row per record from `firstrow`, default attributes, columns
// named by their number, the fields from `firstcol`, attributes repaired as after any read. A
// first record of names with one field fewer than the records below it (R writes no field for the
// corner above its row names) is read as if that corner field were there, when the records hold
// row names and the first one does not start with an empty field of its own; an empty field after
// a final separator counts, as spreadsheets end a line of names whose last column has none. False
// with the reason in `error` (and `grid` untouched) when the text makes too large a sheet.
bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error);

// Replaces the workbook's sheet by the imported one: the file becomes the sheet's file as a
// foreign file (so "Save" asks for a name and a type), one undo state is recorded.
void committextimport(Workbook& wb, const QString& fname, SheetGrid grid);
