/*
 * Moves text between exchange files and the sheet's grid. On the way in, the bytes lose their mark
 * and are cut into lines that are views into the caller's buffer. A reader collects its states in
 * a StateMatrix, whose final row count and width tell how large the grid must become. growgrid
 * comes before putinto, which does no resizing of its own. On the way out, finished bytes pass
 * through writetextfile, which alone here clears the sheet's dirty flag.
 */
#include "fileformats/exchange.h"

#include <algorithm>
#include <charconv>

#include "fileformats/qarnfile.h"
#include "fileformats/savefile.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

std::string_view unmarked(const QByteArray& content)
{
  std::string_view s = asview(content);
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  return s;
}

QByteArray exchangetext(LoadedData& data, const QByteArray& content, const QString& file)
{
  if (!content.startsWith("\xEF\xBB\xBF")) return readertext(data, content, file);
  return readertext(data, content.mid(3), file, true);
}

// Counts the bytes that are not UTF-8 continuation bytes (0x80 to 0xBF), so a two-byte letter
// counts once.
std::size_t charcount(std::string_view s)
{
  std::size_t n = 0;
  for (char ch : s)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

// The views point into `text`, which must outlive them. Empty lines inside the text are kept, but
// a final line end adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> textlines(std::string_view text)
{
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise count as an extra empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The comparison is unsigned so that UTF-8 bytes from 0x80 up do not count as negative and get cut
// off.
std::string_view trimmed(std::string_view s)
{
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) < 33) --e;
  return s.substr(b, e - b);
}

std::string uppercased(std::string_view s)
{
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

bool wholenumber(std::string_view s, long long& value)
{
  // std::from_chars accepts a minus sign but no plus sign.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be used up: "12a" returns false although `value` is already 12. A number
  // too large for long long fails through `ec`.
  return ec == std::errc() && end == s.data() + s.size();
}

void StateMatrix::touchrow(int row)
{
  if (row >= rows()) cells.resize(static_cast<std::size_t>(row) + 1);
}

void StateMatrix::set(int row, int col, std::string_view text)
{
  touchrow(row);
  Row& r = cells[static_cast<std::size_t>(row)];
  if (static_cast<int>(r.bytes.size()) <= col) {
    // Rows are mostly as wide as the widest so far: one allocation each, not a doubling series
    // whose leftovers slow every later allocation. Only while the rows fill what they took, though:
    // a ragged file (one long row among many short ones) must not take the long row for each.
    if (r.bytes.capacity() <= static_cast<std::size_t>(col)) {
      std::size_t want = 2 * static_cast<std::size_t>(col) + 2;
      if (reserved <= 2 * stored) want = std::max(want, static_cast<std::size_t>(widest));
      const std::size_t before = r.bytes.capacity();
      r.bytes.reserve(want);
      reserved += r.bytes.capacity() - before;
    }
    // Counts only the bytes this resize adds: a row of 3 bytes set at column 9 adds 7. The columns
    // skipped over become '\0', that is, empty.
    stored += static_cast<std::size_t>(col) + 1 - r.bytes.size();
    r.bytes.resize(static_cast<std::size_t>(col) + 1, '\0');
  }
  char& slot = r.bytes[static_cast<std::size_t>(col)];
  // Drops the old long state first, since a short or empty text would otherwise leave it behind in
  // `wide`.
  if (slot == '\1') r.wide.erase(col);
  // The bytes '\0' and '\1' are markers in `bytes`, so a state consisting of one of them is stored
  // as a long one.
  if (text.size() == 1 && text[0] != '\0' && text[0] != '\1') {
    slot = text[0];
  } else if (text.empty()) {
    slot = '\0';
  } else {
    slot = '\1';
    r.wide.insert_or_assign(col, std::string(text));
  }
  widest = std::max(widest, col + 1);
}

std::string_view StateMatrix::get(int row, int col) const
{
  if (row < 0 || row >= rows()) return {};
  const Row& r = cells[static_cast<std::size_t>(row)];
  if (col < 0 || col >= static_cast<int>(r.bytes.size())) return {};
  // A reference, because the view returned below for a single byte points at the stored byte
  // itself. Such views hold only until the matrix changes.
  const char& slot = r.bytes[static_cast<std::size_t>(col)];
  if (slot == '\0') return {};
  if (slot != '\1') return {&slot, 1};
  const auto w = r.wide.find(col);
  return w == r.wide.end() ? std::string_view() : std::string_view(w->second);
}

void StateMatrix::putinto(SheetGrid& g, int firstrow, int firstcol) const
{
  if (cells.empty()) return;
  const int lastrow = firstrow + rows() - 1;
  // The widest row of each block: a ragged matrix leaves most blocks of its wide columns empty.
  std::vector<int> blockwidth(static_cast<std::size_t>(lastrow / SheetGrid::blockrows) + 1, 0);
  for (int i = 0; i < rows(); ++i) {
    int& w = blockwidth[static_cast<std::size_t>((firstrow + i) / SheetGrid::blockrows)];
    w = std::max(w, static_cast<int>(cells[static_cast<std::size_t>(i)].bytes.size()));
  }
  std::string_view texts[SheetGrid::blockrows];
  for (int k = 0; k < widest; ++k) {
    const int c = firstcol + k;
    const int filled = g.lastfilledrow(c, 0);
    for (int blk = firstrow / SheetGrid::blockrows; blk <= lastrow / SheetGrid::blockrows; ++blk) {
      const int base = blk * SheetGrid::blockrows;
      // Neither a state nor a text of the grid: the block stays as empty as it is.
      if (k >= blockwidth[static_cast<std::size_t>(blk)] && base > filled) continue;
      // setblock takes a whole block, so rows outside the matrix are handed back with the grid's
      // own text. With firstrow 3, the rows 0 to 2 above the data survive this way. Inside the
      // matrix an empty state replaces whatever the cell held.
      for (int i = 0; i < SheetGrid::blockrows; ++i) {
        const int r = base + i;
        texts[i] = r >= firstrow && r <= lastrow ? get(r - firstrow, k) : g.cell(r, c);
      }
      g.setblock(c, blk, texts);
    }
  }
}

int lastnamedrow(const SheetGrid& g)
{
  for (int r = g.rowcount() - 1; r >= 3; --r) {
    const std::string_view name = g.cell(r, 3);
    // Data starts at grid row 3, so the default name of row r is r - 2: "1" in row 3.
    if (!name.empty() && name != std::to_string(r - 2)) return r;
  }
  return 0;
}

// Never shrinks the grid: each dimension keeps the larger of its old and requested size. Columns
// below 4 are not data columns and get no type.
void growgrid(SheetGrid& g, int rows, int cols)
{
  const int oldcols = g.colcount();
  if (rows <= g.rowcount() && cols <= oldcols) return;
  g.resize(std::max(rows, g.rowcount()), std::max(cols, oldcols));
  for (int c = std::max(oldcols, 4); c < g.colcount(); ++c) g.setcell(1, c, "-");
}

void numbercolumns(SheetGrid& g, int from)
{
  for (int c = std::max(from, 4); c < g.colcount(); ++c) {
    g.setcell(0, c, {});
    g.setcell(1, c, "-");
    g.setcell(2, c, std::to_string(c));
  }
}

int writetextfile(Workbook& wb, const QString& filename, std::string_view text)
{
  // The dirty flag is cleared only after a successful save, so a failed one leaves the sheet
  // marked as changed.
  if (savefile(filename, text) != 0) return 1;
  wb.sheet.dirtyflag = false;
  return 0;
}

int writetextfile(Workbook& wb, const QString& filename, const FileBytes& made)
{
  if (!made.error.isEmpty()) {
    dialogs().error(made.error);
    return 1;
  }
  return writetextfile(wb, filename, std::string_view(made.bytes.constData(), static_cast<std::size_t>(made.bytes.size())));
}

QString cellplace(const SheetGrid& g, int r, int c)
{
  const std::string_view row = g.cell(r, 3), col = g.cell(2, c);
  // Unnamed cells fall back to numbers: grid row 5 is "row 3", while column 4 stays "column 4".
  // Both texts go into one arg call, so a "%2" within a row name is not taken for the second
  // placeholder.
  return QStringLiteral("row %1, column %2")
      .arg(row.empty() ? QString::number(r - 2) : qtext(row), col.empty() ? QString::number(c) : qtext(col));
}
