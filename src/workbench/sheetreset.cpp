/*
 * Builds the default sheet layout, puts it in place either directly on the sheet or as an undo
 * store commit, and turns cell text into numbers. Number reading first tries a parser that works
 * on the raw bytes; whatever that declines is normalised by changecommas and handed to
 * parsenumber, so declining costs time but loses no number.
 */
#include "workbench/sheetreset.h"

#include <charconv>
#include <cstdint>

#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/workbook.h"

SheetGrid emptygrid(std::string_view corner)
{
  SheetGrid g(102, 30);
  g.setcell(0, 0, corner);
  g.setcell(0, 1, "Color");
  g.setcell(0, 2, "Symbol");
  g.setcell(0, 3, "Name");
  g.setcell(1, 0, "Type");
  g.setcell(2, 0, "Name");
  char buf[16];
  // Grid row 3 is the first data row: r = 3 is numbered "1" and r = 101 is numbered "99".
  for (int r = 3; r < 102; ++r) {
    const auto end = std::to_chars(buf, buf + sizeof buf, r - 2).ptr;
    const std::string_view number(buf, static_cast<std::size_t>(end - buf));
    g.setcell(r, 0, number);
    g.setcell(r, 1, "Black");
    g.setcell(r, 2, "Dot");
    g.setcell(r, 3, number);
  }
  for (int c = 4; c < 30; ++c) {
    // Column 4 gives 65, the code of 'A', and column 29 gives 90, 'Z'; the offset 61 depends on
    // data starting at column 4.
    const char letter[] = {static_cast<char>(c + 61)};
    g.setcell(0, c, std::string_view(letter, 1));
    g.setcell(1, c, "-");
    g.setcell(2, c, std::string_view(letter, 1));
  }
  return g;
}

bool defaultcolumnname(int c, std::string_view name)
{
  const char letter[] = {static_cast<char>(c + 61)};
  // Past column 29 the layout has no letter, so there only an empty name matches at this step.
  if (c < 30 ? name == std::string_view(letter, 1) : name.empty()) return true;
  char buf[16];
  // For column 4, "A", "1" and "4" therefore all count as default names.
  for (const int number : {c - 3, c}) {
    const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
    if (name == std::string_view(buf, static_cast<std::size_t>(end - buf))) return true;
  }
  return false;
}

void initializeGrid(DataSheet& sheet)
{
  // The corner is a view into the old cells; emptygrid copies its text into the new grid before
  // setgrid replaces them.
  sheet.setgrid(emptygrid(sheet.cellview(0, 0)));
  emit sheet.gridInitialized();
}

void newsheet(Workbook& book)
{
  const QString untitled = QStringLiteral("Untitled");
  book.undostore.commit(emptygrid(book.sheet.cellview(0, 0)), false, SheetFile{untitled, untitled, false});
  emit book.sheet.gridInitialized();
}

void changecommas(std::string_view in, std::string& out)
{
  // The cast matters: as signed chars, UTF-8 bytes from 0x80 up would be negative and be trimmed
  // as blanks.
  std::size_t b = 0, e = in.size();
  while (b < e && static_cast<unsigned char>(in[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(in[e - 1]) < 33) --e;
  out.assign(in.data() + b, e - b);
  const char sep = decimalseparator();
  const char other = sep == ',' ? '.' : ',';
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    else if (ch == other) ch = sep;
  }
  // Only a cell that is a single letter is recoded, and after the upper-casing, so "a" also
  // becomes "1" while "AT" stays text.
  if (out.size() == 1) {
    switch (out[0]) {
    case 'A': out = "1"; break;
    case 'T': out = "2"; break;
    case 'C': out = "3"; break;
    case 'G': out = "4"; break;
    case 'U': out = "2"; break;
    default: break;
    }
  }
}

void changecommas(QString& s)
{
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() < 33) ++b;
  while (e > b && s[e - 1].unicode() < 33) --e;
  QString out = s.mid(b, e - b);
  const QChar sep = QLatin1Char(decimalseparator());
  const QChar other = sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
  for (QChar& ch : out) {
    if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 'a' + 'A');
    else if (ch == other) ch = sep;
  }
  if (out == QLatin1String("A")) out = QStringLiteral("1");
  else if (out == QLatin1String("T")) out = QStringLiteral("2");
  else if (out == QLatin1String("C")) out = QStringLiteral("3");
  else if (out == QLatin1String("G")) out = QStringLiteral("4");
  else if (out == QLatin1String("U")) out = QStringLiteral("2");
  s = out;
}

namespace {

// The common case of a plain number ("12", "-3,5", "1.5E-3"), read without building the
// normalised text: the same grammar as changecommas followed by parsenumber.
bool plainnumber(std::string_view cell, double& value)
{
  std::size_t b = 0, e = cell.size();
  while (b < e && static_cast<unsigned char>(cell[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(cell[e - 1]) < 33) --e;
  // Each input character adds at most one to buf, so the limit of 40 keeps every write below
  // within its 48 bytes.
  if (e - b == 0 || e - b > 40) return false;
  char buf[48];
  std::size_t n = 0, i = b;
  bool negative = false;
  // A leading '+' is dropped because std::from_chars does not accept one.
  if (cell[i] == '+' || cell[i] == '-') {
    if (cell[i] == '-') {
      buf[n++] = '-';
      negative = true;
    }
    ++i;
  }
  int digits = 0;
  bool mark = false;
  // The digits as an integer while they are at most 15 significant ones, and the count of
  // fraction digits, for the exact shortcut below.
  std::uint64_t mantissa = 0;
  int significant = 0, fraction = 0;
  for (; i < e; ++i) {
    const char c = cell[i];
    if (c >= '0' && c <= '9') {
      buf[n++] = c;
      ++digits;
      // Leading zeros do not count: "0.05" has one significant digit, mantissa 5 and two fraction
      // digits.
      if (mantissa != 0 || c != '0') ++significant;
      if (significant <= 15) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (mark) ++fraction;
    } else if ((c == '.' || c == ',') && !mark) {
      // std::from_chars knows only the point, whatever the program's separator. A second mark ends
      // the loop and fails the end check below.
      buf[n++] = '.';
      mark = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  int exponent = 0;
  if (i < e && (cell[i] == 'e' || cell[i] == 'E')) {
    buf[n++] = 'e';
    ++i;
    bool negexp = false;
    if (i < e && (cell[i] == '+' || cell[i] == '-')) {
      negexp = cell[i] == '-';
      buf[n++] = cell[i++];
    }
    int expdigits = 0;
    for (; i < e && cell[i] >= '0' && cell[i] <= '9'; ++i, ++expdigits) {
      buf[n++] = cell[i];
      // The cap keeps a long run of exponent digits from overflowing the int; buf still receives
      // them all.
      if (exponent < 100000) exponent = exponent * 10 + (cell[i] - '0');
    }
    if (expdigits == 0) return false;
    if (negexp) exponent = -exponent;
  }
  if (i != e) return false;
  // "-3,5" arrives as mantissa 35 with power -1 and the negative flag, "1.5E-3" as 15 with power
  // -4.
  if (exactshortcut(mantissa, significant, exponent - fraction, negative, value)) return true;
  // An out-of-range number such as 1e999 fails here and goes on to the slower path.
  const auto r = std::from_chars(buf, buf + n, value);
  return r.ec == std::errc() && r.ptr == buf + n;
}

} // namespace

bool cellnumber(std::string_view cell, double& value, std::string& normalized)
{
  // On this path `normalized` keeps its earlier contents, so callers may rely on it only after
  // false.
  if (plainnumber(cell, value)) return true;
  changecommas(cell, normalized);
  if (normalized.empty() || normalized == "?") return false;
  return parsenumber(normalized, decimalseparator(), value);
}
