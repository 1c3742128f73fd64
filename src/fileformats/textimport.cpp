#include "fileformats/textimport.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "fileformats/datafile.h"
#include "fileformats/qarnfile.h"
#include "workbench/datasheet.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

TextLines::TextLines(const QByteArray& raw)
{
  if (raw.startsWith("\xEF\xBB\xBF")) {
    data = datafiletext(raw.mid(3));
  } else if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
    QStringDecoder dec(raw.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    data = QString(dec(raw.mid(2))).toUtf8();
  } else {
    data = datafiletext(raw);
  }
}

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string_view rtrim(std::string_view s)
{
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isblank(char c) { return c == ' ' || c == '\t'; }
bool isbreak(char c) { return c == '\r' || c == '\n'; }

// The text between a field's quotes as the cell holds it: one quote for a doubled one (or, with
// `escapes`, for a backslash and a quote), LF for every line break.
void unquote(std::string_view field, bool escapes, std::string& out)
{
  const std::size_t n = field.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = field[i];
    const bool nextquote = i + 1 < n && field[i + 1] == '"';
    if (ch == '"' || (escapes && ch == '\\' && nextquote)) {
      out.push_back('"');
      if (nextquote) ++i;
    } else if (ch == '\r') {
      out.push_back('\n');
      if (i + 1 < n && field[i + 1] == '\n') ++i;
    } else {
      out.push_back(ch);
    }
  }
}

} // namespace

// Where a field whose text ends before `p` ends: at its separator, a line break or the end of the
// text, trailing blanks aside; npos when other text follows.
std::size_t RecordReader::fieldend(std::size_t p) const
{
  const std::size_t n = text.size();
  if (sep == TextSeparator::Whitespace) return p >= n || isblank(text[p]) || isbreak(text[p]) ? p : npos;
  // Blanks after a field are trailing blanks; TAB is one only between commas.
  while (p < n && (text[p] == ' ' || (sep == TextSeparator::Comma && text[p] == '\t'))) ++p;
  return p >= n || isbreak(text[p]) || text[p] == (sep == TextSeparator::Tab ? '\t' : ',') ? p : npos;
}

// A single quote alone in its field after a separator, as a ditto mark stands in a column, closes
// no field. (Between blanks it may close R's text that ends with a blank; at the start of a line,
// a text that ends with a line break.)
bool RecordReader::dittomark(std::size_t q) const
{
  if (sep == TextSeparator::Whitespace || fieldend(q + 1) == npos) return false;
  std::size_t b = q;
  while (b > 0 && (text[b - 1] == ' ' || (sep == TextSeparator::Comma && text[b - 1] == '\t'))) --b;
  return b > 0 && text[b - 1] == (sep == TextSeparator::Tab ? '\t' : ',');
}

// Quotes in a run pair up, so the quote sought is the last of the first run of odd length (with
// `escapes`, a quote after a backslash is text); npos when that run is a ditto mark, which leaves
// the field open. A search stops at the first such run, and the opening quote of a field that
// searches starts one, so the searches of the whole text cover a character at most twice (once
// with escapes, once without), however many quotes are left open.
std::size_t RecordReader::unpairedquote(std::size_t from, bool escapes) const
{
  const std::size_t n = text.size();
  for (std::size_t p = from;;) {
    const std::size_t q = text.find('"', p);
    if (q == npos) return npos;
    if (escapes && q > 0 && text[q - 1] == '\\') {
      p = q + 1;
      continue;
    }
    std::size_t e = q + 1;
    while (e < n && text[e] == '"') ++e;
    if ((e - q) % 2 == 1) return e - q == 1 && dittomark(q) ? npos : e - 1;
    p = e;
  }
}

// Whether the field in double quotes that opens at `open` closes, reading doubled quotes (and,
// with `escapes`, quotes after a backslash) as text: its text between the quotes in `field`, and
// in `end` where it stops (its separator, a line break or the end of the text).
bool RecordReader::closes(std::size_t open, bool escapes, std::size_t& end, std::string_view& field) const
{
  const std::size_t n = text.size();
  std::size_t run = open + 1;
  while (run < n && text[run] == '"') ++run;
  // An even run ("", """") closes itself; after an odd one the quotes that follow decide.
  const std::size_t close = (run - open) % 2 == 0 ? run - 1 : unpairedquote(run, escapes);
  if (close == npos) return false;
  end = fieldend(close + 1);
  if (end == npos) return false;
  field = text.substr(open + 1, close - open - 1);
  return true;
}

// The field in double quotes that opens at `open`; `escaped` when it closes only with write.table's
// escapes. R writes them between blanks, so there they are tried first; spreadsheets double their
// quotes and keep a backslash as text ("C:\"), so between TABs and commas escapes come second.
// False for a ditto mark and for a quote that nothing closes, so that the field reads as written.
bool RecordReader::quoted(std::size_t open, std::size_t& end, std::string_view& field, bool& escaped) const
{
  const std::size_t n = text.size();
  // A quote alone in its field is a ditto mark, unless it opens a text that starts with a
  // separator (",", R's " ") and closes on its own line.
  const bool alone = open + 1 >= n || (text[open + 1] != '"' && fieldend(open + 1) != npos);
  if (alone && (open + 1 >= n || isbreak(text[open + 1]))) return false;
  const bool first = sep == TextSeparator::Whitespace;
  for (const bool escapes : {first, !first})
    if (closes(open, escapes, end, field)) {
      if (alone && field.find_first_of("\r\n") != npos) return false;
      escaped = escapes && field.find("\\\"") != npos;
      return true;
    }
  return false;
}

void RecordReader::next(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing)
{
  fields.clear();
  unquoted.clear();
  rewritten.clear();
  trailing = false;
  recordfirst = line;
  const std::size_t n = text.size();
  std::size_t i = pos, end = 0;
  std::string_view field;
  bool escaped = false;
  // Rewritten texts get their views once the record is read: `unquoted` may move as it grows.
  auto takequoted = [&] {
    const std::size_t breaks = field.find_first_of("\r\n");
    if (breaks != npos)
      for (std::size_t k = breaks; k < field.size(); ++k)
        if (field[k] == '\n' || (field[k] == '\r' && (k + 1 == field.size() || field[k + 1] != '\n'))) ++line;
    if (escaped || field.find_first_of("\"\r") != npos) {
      const std::size_t from = unquoted.size();
      unquote(field, escaped, unquoted);
      rewritten.push_back({fields.size(), from, unquoted.size() - from});
    }
    fields.push_back(field);
  };
  if (sep == TextSeparator::Whitespace) {
    for (;;) {
      while (i < n && isblank(text[i])) ++i;
      if (i >= n || isbreak(text[i])) break;
      if (text[i] == '"' && quoted(i, end, field, escaped)) {
        takequoted();
        i = end;
        continue;
      }
      const std::size_t b = i;
      while (i < n && !isblank(text[i]) && !isbreak(text[i])) ++i;
      fields.push_back(text.substr(b, i - b));
    }
  } else if (i < n && !isbreak(text[i])) {
    const char s = sep == TextSeparator::Tab ? '\t' : ',';
    for (;;) {
      // Blanks before an opening quote go with the quotes.
      std::size_t open = i;
      while (open < n && (text[open] == ' ' || (s == ',' && text[open] == '\t'))) ++open;
      if (open < n && text[open] == '"' && quoted(open, end, field, escaped)) {
        takequoted();
      } else {
        end = i;
        while (end < n && text[end] != s && !isbreak(text[end])) ++end;
        fields.push_back(rtrim(text.substr(i, end - i)));
      }
      i = end;
      if (i >= n || text[i] != s) break;
      ++i;
      if (i >= n || isbreak(text[i])) {
        trailing = true;   // a separator at the very end adds no field
        break;
      }
    }
  }
  if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
  pos = i < n ? i + 1 : n;
  ++line;
  for (const Rewritten& r : rewritten) fields[r.field] = std::string_view(unquoted.data() + r.from, r.size);
}

void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields, std::string& unquoted)
{
  RecordReader reader(line, sep);
  bool trailing = false;
  reader.next(fields, unquoted, trailing);
}

std::size_t TextShape::firstcount() const
{
  const bool terminators = below > 0 && belowtrailing == below;
  return firstfields + (firsttrailing && !terminators ? 1 : 0);
}

std::size_t TextShape::belowmin() const { return below > 0 && belowtrailing == below ? storedmin : heldmin; }
std::size_t TextShape::belowmax() const { return below > 0 && belowtrailing == below ? storedmax : heldmax; }

bool TextShape::equal() const
{
  return firstrecord < records && (below == 0 || (belowmin() == firstcount() && belowmax() == firstcount()));
}

bool TextShape::oneshort() const
{
  return firstrecord < records && named && below > 0 && belowmin() == belowmax() && belowmax() == firstcount() + 1;
}

bool TextShape::nocorner(const TextImportChoice& choice) const
{
  return choice.firstrow < 3 && choice.firstcol < 4 && firstrecord == 0 && oneshort();
}

TextShape scantext(std::string_view text, TextSeparator sep, std::size_t maxrecords)
{
  TextShape s;
  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false;
  RecordReader reader(text, sep);
  for (; s.records < maxrecords && !reader.atend(); ++s.records) {
    reader.next(fields, unquoted, trailing);
    if (reader.lastline() > reader.firstline()) {
      if (s.spanning++ == 0) {
        s.spanfrom = reader.firstline();
        s.spanto = reader.lastline();
      }
    }
    s.widest = std::max(s.widest, fields.size());
    if (fields.empty()) {
      if (s.firstrecord == s.records) ++s.firstrecord;
      continue;
    }
    const std::size_t held = fields.size() + (trailing ? 1 : 0);
    if (s.firstrecord == s.records) {
      s.firstfields = fields.size();
      s.firsttrailing = trailing;
      s.named = !fields[0].empty();
    } else if (s.below++ == 0) {
      s.storedmin = s.storedmax = fields.size();
      s.heldmin = s.heldmax = held;
      s.belowtrailing = trailing ? 1 : 0;
    } else {
      s.storedmin = std::min(s.storedmin, fields.size());
      s.storedmax = std::max(s.storedmax, fields.size());
      s.heldmin = std::min(s.heldmin, held);
      s.heldmax = std::max(s.heldmax, held);
      s.belowtrailing += trailing ? 1 : 0;
    }
  }
  s.lines = reader.lastline();
  return s;
}

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

bool digitsfrom(std::string_view t, std::size_t& i)
{
  const std::size_t b = i;
  while (i < t.size() && isdigit(t[i])) ++i;
  return i > b;
}

// "1,5", "-0,25", "2,5E-3" (a decimal comma) or "1,234", "12,345,678.5" (thousands).
bool commanumber(std::string_view t)
{
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  std::size_t i = 0;
  if (!digitsfrom(t, i) || i >= t.size() || t[i] != ',') return false;
  // Thousands: one to three digits, then groups of three, perhaps a fraction after a point.
  std::size_t k = i;
  for (std::size_t g = k + 1; k < t.size() && t[k] == ','; g = k + 1) {
    if (!digitsfrom(t, g) || g - k != 4) break;
    k = g;
  }
  if (i <= 3 && k > i) {
    std::size_t f = k + 1;
    if (k == t.size() || (t[k] == '.' && digitsfrom(t, f) && f == t.size())) return true;
  }
  // A decimal comma: digits, one comma, digits, perhaps an exponent.
  std::size_t f = i + 1;
  if (!digitsfrom(t, f)) return false;
  if (f < t.size() && (t[f] == 'e' || t[f] == 'E')) {
    ++f;
    if (f < t.size() && (t[f] == '+' || t[f] == '-')) ++f;
    if (!digitsfrom(t, f)) return false;
  }
  return f == t.size();
}

// Whether every comma in the first lines stands inside a number as its decimal comma or
// thousands separator (and there is one): splitting there would cut numbers. Words are taken
// between blanks, TABs and semicolons, which a decimal comma's files separate with.
bool commasinnumbers(std::string_view text, int lines)
{
  std::size_t numbers = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && lines > 0) {
    const std::size_t b = i;
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != ';' && !isbreak(text[i])) ++i;
    const std::string_view word = text.substr(b, i - b);
    if (word.find(',') != npos) {
      if (!commanumber(word)) return false;
      ++numbers;
    }
    if (i < n && text[i] == '\n') --lines;
    ++i;
  }
  return numbers > 0;
}

// A number as a cell holds it ("1,5" too) or a missing value as R and the sheet write it.
bool numberormissing(std::string_view field, bool& number)
{
  double v = 0;
  std::string normalized;
  number = false;
  const std::string_view t = rtrim(field);
  if (t.empty() || t == "?" || t == "NA") return true;
  // The sheet reads a lone A, T, C, G or U as a base; as a name it is no number.
  if (t.size() == 1 && !isdigit(t[0])) return false;
  number = cellnumber(t, v, normalized);
  return number;
}

} // namespace

TextImportChoice guesschoice(std::string_view text)
{
  constexpr std::size_t sample = 50;   // records
  // The first megabyte, to its last line break, is plenty: a file of one long line is not split
  // three times over.
  constexpr std::size_t samplebytes = 1 << 20;
  if (text.size() > samplebytes) {
    const std::size_t cut = text.find_last_of("\r\n", samplebytes);
    text = text.substr(0, cut == npos ? samplebytes : cut + 1);
  }
  // A comment line ("# site: Upper lake") above a table is no line of names one short.
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  const bool comment = start != npos && text[start] == '#';
  TextImportChoice choice;
  TextShape shape;   // under the separator chosen
  for (const TextSeparator sep : {TextSeparator::Tab, TextSeparator::Comma, TextSeparator::Whitespace}) {
    if (sep == TextSeparator::Comma && commasinnumbers(text, static_cast<int>(sample))) continue;
    const TextShape s = scantext(text, sep, sample);
    if (sep == TextSeparator::Tab) shape = s;
    if ((s.equal() && s.firstcount() > 1) || (s.oneshort() && !comment)) {
      choice.separator = sep;
      shape = s;
      break;
    }
  }
  // A first column named in the first line and holding numbers is data, not row names.
  if (shape.firstrecord == 0 && shape.named && shape.below > 0 && shape.equal()) {
    std::vector<std::string_view> fields;
    std::string unquoted;
    bool trailing = false, number = false, data = true;
    std::size_t numbers = 0;
    RecordReader reader(text, choice.separator);
    reader.next(fields, unquoted, trailing);
    data = !numberormissing(fields[0], number);
    for (std::size_t r = 1; data && r < sample && !reader.atend(); ++r) {
      reader.next(fields, unquoted, trailing);
      if (fields.empty()) continue;
      data = numberormissing(fields[0], number);
      numbers += number ? 1 : 0;
    }
    if (data && numbers > 0) choice.firstcol = 4;
  }
  return choice;
}

namespace {

// The sheet of the first `nlines` records, whose fields are at most `widest`.
SheetGrid filltext(std::string_view text, const TextImportChoice& choice, bool nocorner, std::size_t nlines,
                   std::size_t widest)
{
  const int c0 = choice.firstcol, r0 = choice.firstrow;
  // At least one data row, so that the sheet stays a sheet even for an empty file.
  const int rows = static_cast<int>(std::max(static_cast<long long>(nlines) + r0, 4LL));
  const int cols = static_cast<int>(std::max(30LL, c0 + static_cast<long long>(widest)));
  bool trailing = false;

  DataSheet empty;
  initializeGrid(empty);
  SheetGrid g = empty.grid();
  const int initrows = g.rowcount(), initcols = g.colcount();
  g.resize(rows, cols);

  constexpr int blockrows = SheetGrid::blockrows;
  std::vector<std::string> colnames(static_cast<std::size_t>(cols));
  for (int c = 4; c < cols; ++c) colnames[static_cast<std::size_t>(c)] = std::to_string(c - 3);
  std::vector<std::string> rownumbers(blockrows);
  std::vector<std::vector<std::string_view>> linefields(blockrows);
  std::vector<std::string> lineunquoted(blockrows);
  std::vector<int> linestart(blockrows);
  std::vector<bool> hasline(blockrows);
  std::vector<std::string_view> texts(blockrows);
  RecordReader reader(text, choice.separator);   // the records in the order of their rows

  for (int blk = 0; blk * blockrows < rows; ++blk) {
    const int top = blk * blockrows;
    std::size_t blockwidest = 0;
    for (int i = 0; i < blockrows; ++i) {
      const int r = top + i;
      const auto ui = static_cast<std::size_t>(i);
      rownumbers[ui] = r >= 3 ? std::to_string(r - 2) : std::string();
      const long line = static_cast<long>(r) - r0;
      hasline[ui] = r < rows && line >= 0 && line < static_cast<long>(nlines);
      linestart[ui] = c0 + (nocorner && line == 0 ? 1 : 0);
      if (hasline[ui]) reader.next(linefields[ui], lineunquoted[ui], trailing);
      else linefields[ui].clear();
      blockwidest = std::max(blockwidest, linefields[ui].size() + static_cast<std::size_t>(linestart[ui] - c0));
    }
    for (int c = 0; c < cols; ++c) {
      // Below the attribute rows, a data column that no line of the block reaches stays as the
      // grid grew it, empty: most of the sheet of a ragged file.
      if (top >= 3 && c >= 4 && c - c0 >= static_cast<long long>(blockwidest) && (top >= initrows || c >= initcols)) continue;
      for (int i = 0; i < blockrows; ++i) {
        const int r = top + i;
        const auto ui = static_cast<std::size_t>(i);
        std::string_view t = g.cell(r, c);
        if (r >= 3) {
          if (c == 1) t = "Black";
          else if (c == 2) t = "Dot";
          else if (c == 3 || (c == 0 && r >= 102)) t = rownumbers[ui];
          else if (c >= 4) t = {};
        } else if (c >= 4) {
          if (r == 1) t = "-";
          else if (r == 2) t = colnames[static_cast<std::size_t>(c)];
        }
        const int k = c - linestart[ui];
        if (hasline[ui] && k >= 0 && k < static_cast<int>(linefields[ui].size())) t = linefields[ui][static_cast<std::size_t>(k)];
        else if (hasline[ui] && c == c0 && k < 0) t = {};   // the corner the line does not write
        texts[ui] = t;
      }
      g.setblock(c, blk, texts.data());
    }
  }
  g.setcell(0, 0, {});
  fixgrid(g);
  return g;
}

} // namespace

bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error, QString* notice)
{
  const TextShape shape = scantext(lines.text(), choice.separator);
  const long long wantrows = std::max(static_cast<long long>(shape.records) + choice.firstrow, 4LL);
  const long long wantcols = std::max(30LL, choice.firstcol + static_cast<long long>(shape.widest));
  if (!filesheetfits(wantrows, wantcols, static_cast<long long>(lines.bytes()), error)) return false;
  grid = filltext(lines.text(), choice, shape.nocorner(choice), shape.records, shape.widest);
  if (notice) {
    // Quotes that run over lines join lines into one row: rightly in a text of several lines, wrongly
    // where a quote is left open; either way the user must know.
    notice->clear();
    if (shape.spanning > 0) {
      const QString read = QStringLiteral("The file's %1 lines are read as %2 rows: ").arg(shape.lines).arg(shape.records);
      *notice = shape.spanning == 1
                    ? read + QStringLiteral("one text in quotes runs from line %1 to line %2.").arg(shape.spanfrom).arg(shape.spanto)
                    : read + QStringLiteral("texts in quotes run over several lines in %1 rows, the first from line %2 to line %3.")
                                  .arg(shape.spanning)
                                  .arg(shape.spanfrom)
                                  .arg(shape.spanto);
    }
  }
  return true;
}

SheetGrid importpreview(const TextLines& lines, const TextImportChoice& choice, const TextShape& shape, std::size_t records)
{
  const TextShape head = scantext(lines.text(), choice.separator, records);
  // The sheet's first 30 columns: a line of millions of fields makes no sheet of their width.
  return filltext(lines.text(), choice, shape.nocorner(choice), head.records, 26);
}

void committextimport(Workbook& wb, const QString& fname, SheetGrid grid)
{
  // One change that undo steps back over, all or nothing.
  const QFileInfo info(fname);
  wb.undostore.doundo = true;
  wb.undostore.commit(std::move(grid), false, SheetFile{info.fileName(), fname, false});
  emit wb.sheet.gridInitialized();
  wb.opendir = info.absolutePath();
  wb.sheet.dirtyflag = false;
}
