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

// Quotes in a run pair up, so the quote sought is the last of the first run of odd length. A
// search stops at the first such run, and the opening quote of a field that searches starts one,
// so the searches of the whole text never cover a character twice, however many quotes are left
// open.
std::size_t RecordReader::unpairedquote(std::size_t from) const
{
  const std::size_t n = text.size();
  for (std::size_t p = from;;) {
    const std::size_t q = text.find('"', p);
    if (q == npos) return npos;
    if (sep == TextSeparator::Whitespace && q > 0 && text[q - 1] == '\\') {
      p = q + 1;
      continue;
    }
    std::size_t e = q + 1;
    while (e < n && text[e] == '"') ++e;
    if ((e - q) % 2 == 1) return e - 1;
    p = e;
  }
}

// The field in double quotes that opens at `open`: its text between the quotes in `field`, and in
// `end` where it stops (its separator, a line break or the end of the text); `rewrite` when that
// text holds quotes or CR to rewrite. False when no closing quote is followed by the end of the
// field, so that the field reads as written.
bool RecordReader::quoted(std::size_t open, std::size_t& end, std::string_view& field, bool& rewrite) const
{
  const std::size_t n = text.size();
  std::size_t run = open + 1;
  while (run < n && text[run] == '"') ++run;
  // An even run ("", """") closes itself; after an odd one the quotes that follow decide.
  const std::size_t close = (run - open) % 2 == 0 ? run - 1 : unpairedquote(run);
  if (close == npos) return false;
  std::size_t after = close + 1;
  if (sep == TextSeparator::Whitespace) {
    if (after < n && !isblank(text[after]) && !isbreak(text[after])) return false;
  } else {
    // Blanks after the closing quote are trailing blanks; TAB is one only between commas.
    while (after < n && (text[after] == ' ' || (sep == TextSeparator::Comma && text[after] == '\t'))) ++after;
    if (after < n && !isbreak(text[after]) && text[after] != (sep == TextSeparator::Tab ? '\t' : ',')) return false;
  }
  end = after;
  field = text.substr(open + 1, close - open - 1);
  rewrite = field.find_first_of("\"\r") != npos;
  return true;
}

void RecordReader::next(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing)
{
  fields.clear();
  unquoted.clear();
  rewritten.clear();
  trailing = false;
  const std::size_t n = text.size();
  std::size_t i = pos, end = 0;
  std::string_view field;
  bool rewrite = false;
  // Rewritten texts get their views once the record is read: `unquoted` may move as it grows.
  auto takequoted = [&] {
    if (rewrite) {
      const std::size_t from = unquoted.size();
      unquote(field, sep == TextSeparator::Whitespace, unquoted);
      rewritten.push_back({fields.size(), from, unquoted.size() - from});
    }
    fields.push_back(field);
  };
  if (sep == TextSeparator::Whitespace) {
    for (;;) {
      while (i < n && isblank(text[i])) ++i;
      if (i >= n || isbreak(text[i])) break;
      if (text[i] == '"' && quoted(i, end, field, rewrite)) {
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
      if (open < n && text[open] == '"' && quoted(open, end, field, rewrite)) {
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
  for (const Rewritten& r : rewritten) fields[r.field] = std::string_view(unquoted.data() + r.from, r.size);
}

void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields, std::string& unquoted)
{
  RecordReader reader(line, sep);
  bool trailing = false;
  reader.next(fields, unquoted, trailing);
}

TextSeparator guessseparator(std::string_view text)
{
  constexpr int sample = 50;   // records
  // The first megabyte, to its last line break, is plenty: a file of one long line is not split
  // three times over.
  constexpr std::size_t samplebytes = 1 << 20;
  if (text.size() > samplebytes) {
    const std::size_t cut = text.find_last_of("\r\n", samplebytes);
    text = text.substr(0, cut == npos ? samplebytes : cut + 1);
  }
  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false;
  TextSeparator best = TextSeparator::Tab;
  int bestsplit = 0;
  for (const TextSeparator sep : {TextSeparator::Tab, TextSeparator::Comma, TextSeparator::Whitespace}) {
    RecordReader reader(text, sep);
    std::size_t first = 0, common = 0;
    int records = 0, split = 0;
    bool equal = true;
    while (records < sample && !reader.atend()) {
      reader.next(fields, unquoted, trailing);
      // A separator at the end ends a field the record has, though it stores none.
      const std::size_t count = fields.size() + (trailing ? 1 : 0);
      if (count == 0) continue;
      if (count > 1) ++split;
      if (records == 0) first = count;
      else if (common == 0) common = count;
      else if (count != common) equal = false;
      ++records;
    }
    const bool consistent = records == 1 ? first > 1 : equal && common > 1 && (first == common || first + 1 == common);
    if (consistent) return sep;
    if (split > bestsplit) {
      best = sep;
      bestsplit = split;
    }
  }
  return best;
}

bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error)
{
  const int c0 = choice.firstcol, r0 = choice.firstrow;
  const std::string_view text = lines.text();
  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false;
  std::size_t nlines = 0, widest = 0, first = 0, next = 0, below = 0;
  bool named = false;   // the first record starts with a name, not with an empty corner field
  for (RecordReader reader(text, choice.separator); !reader.atend(); ++nlines) {
    reader.next(fields, unquoted, trailing);
    widest = std::max(widest, fields.size());
    // Counted with the field a final separator ends: "Site,Temp," over "A,1,2" is complete.
    const std::size_t held = fields.size() + (trailing ? 1 : 0);
    if (nlines == 0) {
      first = held;
      named = !fields.empty() && !fields[0].empty();
    } else {
      below = std::max(below, held);
      if (next == 0) next = held;
    }
  }
  // R's tables name their columns without a field for the corner above the row names. A first
  // record that has its corner field and lacks the last name starts with that empty field and
  // stays as it is.
  const bool nocorner = r0 < 3 && c0 < 4 && named && next == first + 1 && below == first + 1;
  // At least one data row, so that the sheet stays a sheet even for an empty file.
  const long long wantrows = std::max(static_cast<long long>(nlines) + r0, 4LL);
  const long long wantcols = std::max(30LL, c0 + static_cast<long long>(widest));
  if (!filesheetfits(wantrows, wantcols, static_cast<long long>(lines.bytes()), error)) return false;
  const int rows = static_cast<int>(wantrows), cols = static_cast<int>(wantcols);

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
  grid = std::move(g);
  return true;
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
