#pragma once
// Delimited text into the data sheet: the text-import dialog's work without its window. A file
// that no reader takes is read as records of fields; the user's choices say where the first field
// and the first line go and what separates the fields.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fileformats/filetext.h"
#include "workbench/sheetgrid.h"

struct Workbook;

// The text of a file in UTF-8, decoded by its byte-order mark or the pattern of its bytes (UTF-16,
// unmarkedutf16) or else as every data file
// is (datafiletext: UTF-8, the few lines that are not read as Windows-1252). Its lines end at CR,
// LF or CR LF; which of them make one record depends on the separator (a field in quotes may span
// lines), so the text is kept whole.
class TextLines {
public:
  TextLines() = default;
  explicit TextLines(const QByteArray& raw);
  std::string_view text() const { return std::string_view(data.constData(), static_cast<std::size_t>(data.size())); }
  std::size_t bytes() const { return static_cast<std::size_t>(data.size()); }
  // The lines read as Windows-1252 in a text that is UTF-8 otherwise.
  const EightBitLines& eightbitlines() const { return eightbit; }
  // The text is a sheet as this program's text export writes it (isownlayout).
  bool ownlayout() const { return own; }
  // What the bytes are where they are no text (binarycontent), else empty.
  const QString& binary() const { return nottext; }
  // The NUL bytes left out of a text.
  std::size_t nulbytes() const { return nuls; }

private:
  QByteArray data;   // shares the bytes read where they are UTF-8 already
  EightBitLines eightbit;
  bool own = false;
  QString nottext;
  std::size_t nuls = 0;
};

enum class TextSeparator { Tab, Whitespace, Comma, Semicolon };

// The separators the import dialog offers, in its order: its button's object name and text.
struct SeparatorButton {
  TextSeparator separator;
  const char* object;
  const char* text;
};
inline constexpr SeparatorButton separatorbuttons[] = {
  {TextSeparator::Tab, "tabRadio", "Tab"},
  {TextSeparator::Whitespace, "whitespaceRadio", "Whitespace"},
  {TextSeparator::Comma, "commaRadio", "Comma"},
  {TextSeparator::Semicolon, "semicolonRadio", "Semicolon"},
};

struct TextImportChoice {
  int firstcol = 3;   // sheet column of a line's first field: 4 data, 3 names, 2 symbols, 1 colours
  int firstrow = 2;   // sheet row of the first line: 3 data, 2 names, 1 types
  TextSeparator separator = TextSeparator::Tab;
};

// Reads a text record by record. A record is a line: TAB, comma and semicolon end a field each (a
// separator at the very end adds no field); blanks and TABs in runs separate whitespace fields.
// Trailing blanks and TABs are cut from the fields between commas and semicolons (and blanks after
// the last separator of a line make no field there); between TABs a field keeps its blanks, as the
// clipboard's cells and R's and spreadsheets' TAB-separated text hold them.
//
// Quotes follow the rule R, pandas and spreadsheets write by: a field that begins with a double
// quote (blanks before it aside) runs to its closing quote, over separators and line breaks (held
// as LF), a doubled quote inside standing for one; the closing quote is the first quote that is
// not doubled, and its separator, a line break or the end of the text follows it. Where the field
// closes only when a quote after a backslash is text (write.table's escapes, which R writes
// between blanks, where they are tried first), it closes so. A record the rule cannot read (a
// quote that nothing closes, text after a closing quote: 5'11", ditto marks) is read from its
// first line as ByLines reads every record.
//
// `reading` ByLines reads every line as one record: a quote alone in its field is a ditto mark
// ("as above"), a field in quotes is one where it closes on its line, and any other quote stays
// as written. EscapesFirst tries write.table's escapes before doubled quotes whatever the
// separator (R writes them between TABs too). Backslashes reads a text written without quotes
// whose separators, line breaks and backslashes inside a field stand after a backslash (pandas'
// and Python's csv writers without quotes): a quote is text there. scantext takes such a reading
// where it gives the table fewer records of another width.
//
// `exact` reads the text as the clipboard's cells (the program's own text export): TABs separate,
// a field in quotes is one wherever it closes before a TAB or a line break, and no blank is cut.
namespace TextReading {
enum : int { ByRule = 0, ByLines = 1, EscapesFirst = 2, Backslashes = 4 };
}

class RecordReader {
public:
  // `from`: where a record begins (its lines then counted from there).
  RecordReader(std::string_view text, TextSeparator sep, bool exact = false, int reading = TextReading::ByRule,
               std::size_t from = 0)
      : text(text), sep(sep), exact(exact), bylines(!exact && (reading & TextReading::ByLines) != 0),
        escapesfirst((reading & TextReading::EscapesFirst) != 0),
        backslashes(!exact && sep != TextSeparator::Whitespace && (reading & TextReading::Backslashes) != 0), pos(from)
  {
  }
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  bool atend() const { return pos >= text.size(); }
  // The fields of the next record; they point into the text and into `unquoted`, which holds the
  // texts of quoted fields that had to be rewritten. `trailing` tells that a separator ended the
  // record, a field the record holds but does not store.
  void next(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing);
  // The record last read is a blank line; holds a quote that the rule could not read, so that its
  // line was read as written.
  bool blank() const { return wasblank; }
  bool hasunclosed() const { return unclosed; }
  // A quote alone in its field opened one of its texts (a ditto mark where lines are read alone).
  bool opensalone() const { return openedalone; }
  // Its first field was written in quotes (an empty name "" is a name, no empty corner).
  bool quotedfirst() const { return firstquoted; }
  // Its texts over lines (where it has them) all start and end with a separator or a line break,
  // as the text between two ditto marks does.
  bool spansfromseparator() const { return fromseparator; }
  // It holds a text in quotes on its line that is more than separators and blanks: a writer that
  // quotes its texts wrote it (a ditto mark's quotes enclose separators at most).
  bool quotedword() const { return quotedtext; }
  // The line of the text (from 1) on which the record last read begins, and the line it ends on.
  std::size_t firstline() const { return recordfirst; }
  std::size_t lastline() const { return line - 1; }
  // How far into the text it has read, in bytes.
  std::size_t offset() const { return pos; }

private:
  void escapedrecord(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing, std::size_t& i);
  bool record(std::size_t from, bool online, std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing,
              std::size_t& i);
  // Out of the way of the loop over fields: most fields hold no quote.
  [[gnu::noinline]] bool quoted(std::size_t open, bool online, std::size_t& end, std::string_view& field, bool& escaped);
  bool closes(std::size_t open, bool escapes, std::size_t limit, std::size_t& end, std::string_view& field) const;
  bool closesexactly(std::size_t open, std::size_t& end, std::string_view& field) const;
  bool lonequote(std::size_t open) const;
  std::size_t fieldend(std::size_t p) const;
  bool edgeblank(char c) const;
  bool cutsblanks() const;
  char separator() const;

  std::string_view text;
  TextSeparator sep;
  bool exact;
  bool bylines;
  bool escapesfirst;
  bool backslashes;
  bool wasblank = false;
  bool unclosed = false;
  std::size_t pos = 0;
  std::size_t line = 1, recordfirst = 0;
  std::size_t breakfrom = 0, breakat = 0;   // a line's end, sought from a quote on it
  std::size_t spanned = 0;   // the line breaks inside the record's texts in quotes
  bool firstquoted = false;
  bool openedalone = false;
  bool quotedtext = false;
  bool fromseparator = true;   // and every text over lines lies between quotes that look alone
  struct Rewritten {
    std::size_t field, from, size;   // a field's text in `unquoted`
  };
  std::vector<Rewritten> rewritten;
};

// The work a text is to read, as the fields it may hold: its TABs, commas, semicolons, blanks and
// line breaks, counted up to a little past `most`.
qsizetype textfields(const QByteArray& raw, qsizetype most);

// The fields of the first record of `line` (see RecordReader).
void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields,
                 std::string& unquoted);

// Whether the text is a sheet as the program's text export writes it: read as the clipboard's
// cells, a first line of the corner's three cells (empty) and column types, then the names (the
// colour's and the symbol's cells empty before the corner's name), then rows
// whose second field is a row symbol (and whose first is a colour, where no data column follows).
bool isownlayout(std::string_view text);

// What the records of a text are under one separator, the whole text judged: their number and
// width, the first record against the ones below it, the records below by their number of fields
// (so that the few lines that differ from the rest can be named), the records whose quoted texts
// take in line breaks and the blank lines between records, which the import leaves out.
struct TextShape {
  std::size_t records = 0;   // that hold a field (blank lines are no records of the sheet)
  std::size_t lines = 0, widest = 0;
  std::size_t firstfields = 0, firstline = 0;   // of the first record
  bool firsttrailing = false;
  bool named = false;   // its first field holds a text, or is written in quotes
  std::size_t below = 0, belowtrailing = 0;   // the records below it; how many end with a separator
  // How many records below hold a number of fields, and the first few of their lines: counting a
  // separator at the end of the line as the line's end (stored) or as ending an empty last field
  // (held).
  struct Width {
    std::size_t records = 0;
    std::vector<std::size_t> lines;
  };
  std::map<std::size_t, Width> stored, held;
  std::size_t spanning = 0, spanfrom = 0, spanto = 0;   // records over several lines, the first's lines
  std::size_t aloneopened = 0;   // records where a quote alone in its field opens a text
  std::size_t separatorspans = 0;   // of them, those whose texts over lines lie between ditto marks
  std::size_t blanks = 0;   // blank lines between records, and the first few
  std::vector<std::size_t> blanklines;
  std::size_t decimalcommas = 0;   // fields that are numbers with a decimal comma (Semicolon only)
  std::size_t unclosed = 0;   // records with a quote at the start of a field that the rule cannot read
  // Of the records below the first that the rule cannot read, how many hold a number of fields
  // (as `stored` and `held` count them).
  std::map<std::size_t, std::size_t> unclosedstored, unclosedheld;
  std::size_t quotedwords = 0;   // records holding a text in quotes on its line (RecordReader::quotedword)
  // The first record begins with "#": numpy's and plotting programs' line of names after a comment
  // mark. `hashalone`: the mark is a field of its own, which firstfields leaves out.
  bool hashfirst = false, hashalone = false;
  // How the text's quotes are read (RecordReader's `reading`); the reading line by line or by the
  // rule, whichever is not taken, where it differs: its records and how many of them have another
  // width (otherwise 0).
  int reading = TextReading::ByRule;
  std::size_t otherrecords = 0, otheruneven = 0;
  // Where every `anchorevery`-th record (from 0) begins: its number, the offset a reader starts
  // from and the lines before it, so that later passes over the text read it in parts side by
  // side. `scanned`: the bytes of the text they belong to.
  struct Anchor {
    std::size_t record = 0, offset = 0, lines = 0;
  };
  std::vector<Anchor> anchors;
  std::size_t scanned = 0;
  static constexpr std::size_t anchorevery = 128;

  static constexpr std::size_t keptlines = 5;

  // A separator at the end of a line counts alike on every line: it ends the line (a logger's
  // habit), the name line's included, where the records below agree on their number of fields
  // better so, or as well and all end with one; elsewhere it ends an empty last field (a
  // spreadsheet's line of names whose last column has none, a row whose last cell is empty).
  bool terminators() const;
  std::size_t firstcount() const;
  // The number of fields most records below the first hold (ties: the larger), the first's when
  // none is below; how many records below hold another; the first few of them, (line, fields).
  std::size_t common() const;
  std::size_t odd() const;
  std::vector<std::pair<std::size_t, std::size_t>> oddlines() const;
  // The first record holds as many fields as the most below.
  bool equal() const;
  // The records of another width than the most below (the first where it is neither equal nor
  // one short).
  std::size_t uneven() const;
  // The records whose quotes the rule cannot read, where they tell of another separator: none
  // where they are few (a tenth of the records at most) and each holds as many fields as the
  // most, as a field that begins with a quoted word does ("Big" pond).
  std::size_t openquotes() const;
  // The first names one column fewer than the most below, as R writes its names over row names
  // without a field for the corner.
  bool oneshort() const;
  // The separator splits the text alike: into more than one field, the first record equal or one
  // short, few records below otherwise (a tenth at most, one in a short text) and most alike.
  bool fits() const;
  // The import reads the first record as if the corner field were there: R's layout, where the
  // records hold row names and the first one is a line of names.
  bool nocorner(const TextImportChoice& choice) const;
  // The import reads the first record as names after a comment mark ("# c1 c2"), the mark left
  // out, where they name every column of a table, or the one column of numbers below (a comment
  // line above a table stays a line).
  bool hashnames(const TextImportChoice& choice) const;
  // The record of the first line differs from the rest, as the import reads it.
  bool firstodd(const TextImportChoice& choice) const;
};

// A long pass over a text asks `keepgoing` (the fraction read) every few thousand records and
// stops when it answers false, its result then incomplete; an empty one never stops.
using TextKeepgoing = std::function<bool(double)>;

// Reads the text's records (at most `maxrecords`) under `sep`, exactly (RecordReader) or not.
TextShape scantext(std::string_view text, TextSeparator sep, bool exact = false,
                   std::size_t maxrecords = std::string_view::npos, const TextKeepgoing& keepgoing = {});
// The text's records under the choice's separator, read as the import reads them.
TextShape scantext(const TextLines& lines, TextSeparator sep, const TextKeepgoing& keepgoing = {});

// The choices the whole text shows, else the dialog's defaults. The program's own text export
// gets its attribute columns and rows. Otherwise the separator is the one of Tab, Comma and
// Semicolon that splits the text alike with the fewest quotes left unclosed and then the fewest
// records otherwise (in that order where
// they tie, but Semicolon before Comma where its fields hold decimal commas), Whitespace only
// where none of them does or where it leaves fewer quotes unclosed; Comma only where the commas of the text stand inside numbers but for a
// few (decimal commas, thousands separators), and never where every comma of the first line
// does. A first line of numbers alone is data, not names; the rows hold only data where the first
// column holds numbers (and missing values) alone, under a name, as write.csv writes a table
// without row names, or in a table without names. `chosen`, where given, gets the text's shape
// under the separator chosen (scantext's), but for the program's own text export.
TextImportChoice guesschoice(std::string_view text, const TextKeepgoing& keepgoing = {}, TextShape* chosen = nullptr);

// The sheet the import makes: one row per record from `firstrow` (blank lines left out), default
// attributes, columns named by their number, the fields from `firstcol`, attributes repaired as
// after any read. A first record of names with one field fewer than most records below it (R
// writes no field for the corner above its row names) is read as if that corner field were there,
// when the records hold row names and the first one does not start with an empty field of its own
// (TextShape::nocorner). False with the reason in `error` (and `grid` untouched) when the text
// makes too large a sheet. `notice`, when given, gets importnotes.
// Stopped by `keepgoing`, false with no error and `grid` untouched. `known`: the text's shape under
// the choice's separator where it is judged already.
bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error,
                QString* notice = nullptr, const TextKeepgoing& keepgoing = {}, const TextShape* known = nullptr);

// What the user must know of the sheet the choice makes, one sentence a line, before and after
// the import: bytes that are no text, lines that were not UTF-8 like the rest (or were, in an
// 8-bit file), records that took several lines of the file,
// the records whose number of fields differs from the rest (their lines), blank lines left out,
// and columns whose numbers look grouped in thousands, which the sheet reads with a decimal mark.
// `shape` is scantext(lines, choice.separator).
QStringList importnotes(const TextLines& lines, const TextImportChoice& choice, const TextShape& shape,
                        const TextKeepgoing& keepgoing = {});

// The first `records` records in the sheet's first 30 columns as the import puts them, for a
// preview; `shape` is the whole text's under the choice's separator, so that the corner is read as
// the import reads it.
SheetGrid importpreview(const TextLines& lines, const TextImportChoice& choice, const TextShape& shape,
                        std::size_t records);

// Replaces the workbook's sheet by the imported one: the file becomes the sheet's file as a
// foreign file (so "Save" asks for a name and a type), one undo state is recorded.
void committextimport(Workbook& wb, const QString& fname, SheetGrid grid);
