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
    text = datafiletext(raw.mid(3));
  } else if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
    QStringDecoder dec(raw.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    text = QString(dec(raw.mid(2))).toUtf8();
  } else {
    text = datafiletext(raw);
  }
  const char* p = text.constData();
  const std::size_t n = static_cast<std::size_t>(text.size());
  std::size_t b = 0;
  while (b < n) {
    std::size_t e = b;
    while (e < n && p[e] != '\r' && p[e] != '\n') ++e;
    starts.push_back(b);
    ends.push_back(e);
    if (e < n && p[e] == '\r' && e + 1 < n && p[e + 1] == '\n') ++e;
    b = e + 1;
  }
}

namespace {

std::string_view rtrim(std::string_view s)
{
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isblank(char c) { return c == ' ' || c == '\t'; }

// The field in double quotes that opens at `open`: its text between the quotes in `text` and in
// `end` where it stops (its separator, or the end of the line). False when no closing quote is
// followed by the end of the field, so that the field reads as written.
bool quotedfield(std::string_view line, std::size_t open, TextSeparator sep, std::size_t& end, std::string_view& text,
                 std::string& unquoted)
{
  const std::size_t n = line.size();
  bool doubled = false;
  std::size_t q = open + 1;
  for (;; q += 2) {
    q = line.find('"', q);
    if (q == std::string_view::npos) return false;
    if (q + 1 >= n || line[q + 1] != '"') break;
    doubled = true;
  }
  std::size_t after = q + 1;
  if (sep == TextSeparator::Whitespace) {
    if (after < n && !isblank(line[after])) return false;
  } else {
    // Blanks after the closing quote are trailing blanks; TAB is one only between commas.
    while (after < n && (line[after] == ' ' || (sep == TextSeparator::Comma && line[after] == '\t'))) ++after;
    if (after < n && line[after] != (sep == TextSeparator::Tab ? '\t' : ',')) return false;
  }
  end = after;
  const std::string_view inner = line.substr(open + 1, q - open - 1);
  if (!doubled) {
    text = inner;
    return true;
  }
  // The unquoted texts of one line never outgrow it: reserved once, the views stay valid.
  if (unquoted.empty()) unquoted.reserve(n);
  const std::size_t from = unquoted.size();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    unquoted.push_back(inner[i]);
    if (inner[i] == '"') ++i;
  }
  text = std::string_view(unquoted.data() + from, unquoted.size() - from);
  return true;
}

} // namespace

void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields, std::string& unquoted)
{
  fields.clear();
  unquoted.clear();
  const std::size_t n = line.size();
  std::size_t end = 0;
  std::string_view text;
  if (sep == TextSeparator::Whitespace) {
    std::size_t i = 0;
    for (;;) {
      while (i < n && isblank(line[i])) ++i;
      if (i >= n) return;
      if (line[i] == '"' && quotedfield(line, i, sep, end, text, unquoted)) {
        fields.push_back(text);
        i = end;
        continue;
      }
      const std::size_t b = i;
      while (i < n && !isblank(line[i])) ++i;
      fields.push_back(line.substr(b, i - b));
    }
  }
  if (n == 0) return;
  const char s = sep == TextSeparator::Tab ? '\t' : ',';
  std::size_t b = 0;
  for (;;) {
    // Blanks before an opening quote go with the quotes.
    std::size_t open = b;
    while (open < n && (line[open] == ' ' || (s == ',' && line[open] == '\t'))) ++open;
    if (open < n && line[open] == '"' && quotedfield(line, open, sep, end, text, unquoted)) {
      fields.push_back(text);
    } else {
      end = std::min(line.find(s, b), n);
      fields.push_back(rtrim(line.substr(b, end - b)));
    }
    if (end >= n) return;
    b = end + 1;
    if (b >= n) return;   // a separator at the very end adds no field
  }
}

bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error)
{
  const int c0 = choice.firstcol, r0 = choice.firstrow;
  const std::size_t nlines = lines.size();
  std::vector<std::string_view> fields;
  std::string unquoted;
  std::size_t widest = 0, first = 0, next = 0, below = 0;
  bool named = false;   // the first line starts with a name, not with an empty corner field
  for (std::size_t i = 0; i < nlines; ++i) {
    splitfields(lines.line(i), choice.separator, fields, unquoted);
    widest = std::max(widest, fields.size());
    if (i == 0) {
      first = fields.size();
      named = first > 0 && !fields[0].empty();
    } else {
      below = std::max(below, fields.size());
      if (next == 0) next = fields.size();
    }
  }
  // R's tables name their columns without a field for the corner above the row names. A first
  // line that has its corner field and lacks the last name (a separator at its end adds no field)
  // starts with that empty field and stays as it is.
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
      if (hasline[ui])
        splitfields(lines.line(static_cast<std::size_t>(line)), choice.separator, linefields[ui], lineunquoted[ui]);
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
