#pragma once
// Delimited text into the data sheet: the text-import dialog's work without its window. A file
// that no reader takes is read as lines; the user's choices say where the first field and the
// first line go and what separates the fields.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/sheetgrid.h"

struct Workbook;

// The lines of a text file in UTF-8, decoded by its byte-order mark (UTF-8, UTF-16) or else as
// UTF-8, falling back to Windows-1252 when the bytes are not valid UTF-8. Lines end at CR, LF or
// CR LF.
class TextLines {
public:
  TextLines() = default;
  explicit TextLines(const QByteArray& raw);
  std::size_t size() const { return starts.size(); }
  std::size_t bytes() const { return static_cast<std::size_t>(text.size()); }
  std::string_view line(std::size_t i) const { return std::string_view(text.constData() + starts[i], ends[i] - starts[i]); }

private:
  QByteArray text;   // shares the bytes read where they are UTF-8 already
  std::vector<std::size_t> starts, ends;
};

enum class TextSeparator { Tab, Whitespace, Comma };

struct TextImportChoice {
  int firstcol = 3;   // sheet column of a line's first field: 4 data, 3 names, 2 symbols, 1 colours
  int firstrow = 2;   // sheet row of the first line: 3 data, 2 names, 1 types
  TextSeparator separator = TextSeparator::Tab;
};

// The fields of one line: TAB and comma end a field each (a separator at the very end adds no
// field); blanks and TABs in runs separate whitespace fields. Trailing blanks and TABs are cut
// from every field. A field written in double quotes, as spreadsheets and R write text, is read
// without them: a doubled quote inside stands for one, and a separator inside belongs to the
// field. A quote that opens no such field (5", a quote left open) stays as written. `unquoted`
// holds the texts of quoted fields with doubled quotes; the fields point into it and into `line`.
void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields,
                 std::string& unquoted);

// The sheet the import makes: one row per line from `firstrow`, default attributes, columns
// named by their number, the fields from `firstcol`, attributes repaired as after any read. A
// first line of names with one field fewer than the lines below it (R writes no field for the
// corner above its row names) is read as if that corner field were there, when the lines hold
// row names and the first line does not start with an empty field of its own. False with the
// reason in `error` (and `grid` untouched) when the lines make too large a sheet.
bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error);

// Replaces the workbook's sheet by the imported one: the file becomes the sheet's file as a
// foreign file (so "Save" asks for a name and a type), one undo state is recorded.
void committextimport(Workbook& wb, const QString& fname, SheetGrid grid);
