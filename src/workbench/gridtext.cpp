#include "workbench/gridtext.h"

#include <algorithm>

#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/sheetreset.h"

namespace {

bool linebreak(QChar ch) { return ch == QLatin1Char('\n') || ch == QLatin1Char('\r'); }

// A cell goes in quotes where it holds a TAB, a line break or a quote, or begins with U+FEFF,
// which would read as a byte-order mark where the cell opens a file or the clipboard's text.
bool needsquotes(std::string_view cell)
{
  return cell.find_first_of("\t\"\r\n") != std::string_view::npos || cell.starts_with("\xEF\xBB\xBF");
}

template <class Out>
void appendfield(Out& out, std::string_view cell)
{
  if (!needsquotes(cell)) {
    out.append(cell.data(), static_cast<decltype(out.size())>(cell.size()));
    return;
  }
  out += '"';
  for (const char ch : cell) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

} // namespace

QString clipboardfield(const QString& cell)
{
  std::string out;
  appendfield(out, cell.toStdString());
  return QString::fromStdString(out);
}

QString gridtotext(int rows, int cols, const CellText& cell, bool lastbreak, const std::function<bool(double)>& keepgoing)
{
  // The one writer of clipboard text, in UTF-8, each cell converted as it is written.
  QByteArray utf8;
  const QByteArray bytes = gridtoutf8(
      rows, cols,
      [&](int r, int c) {
        utf8 = cell(r, c).toUtf8();
        return std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
      },
      lastbreak, keepgoing);
  return QString::fromUtf8(bytes);
}

QByteArray gridtoutf8(int rows, int cols, const std::function<std::string_view(int r, int c)>& cell, bool lastbreak,
                      const std::function<bool(double)>& keepgoing)
{
  QByteArray out;
  if (rows <= 0) return out;
  const double total = static_cast<double>(rows) * std::max(cols, 1);
  long long done = 0;
  // Asked every few thousand cells: often enough for a tenth of a second, rarely enough to cost
  // nothing.
  constexpr long long every = 4096;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) out += '\t';
      appendfield(out, cell(r, c));
      if (keepgoing && ++done % every == 0 && !keepgoing(static_cast<double>(done) / total)) return {};
    }
    if (lastbreak || r + 1 < rows) out += "\r\n";
  }
  // Without a last line break, a last row of one empty cell would leave the text ending in the
  // break before it, or empty: it is written as an empty text in quotes, so that it is read back.
  if (!lastbreak && cols == 1 && (out.isEmpty() || out.back() == '\n')) out += "\"\"";
  return out;
}

QString gridtotext(const CellGrid& grid, const std::function<bool(double)>& keepgoing)
{
  return gridtotext(grid.rows(), grid.cols(), [&grid](int r, int c) { return grid.cell(r, c); }, true, keepgoing);
}

namespace {

// Appends a cell's text as UTF-8; the common ASCII cell without a conversion of its own.
void appendutf8(std::string& out, QStringView cell)
{
  for (const QChar ch : cell)
    if (ch.unicode() >= 0x80) {
      out += cell.toUtf8().toStdString();
      return;
    }
  for (const QChar ch : cell) out += static_cast<char>(ch.unicode());
}

} // namespace

PastedCells texttocells(const QString& text, PastedLines* lines, const std::function<bool(double)>& keepgoing)
{
  PastedCells cells;
  PastedLines local;
  PastedLines& seen = lines ? *lines : local;
  seen = {};
  const qsizetype n = text.size();
  if (n == 0) return cells;
  // Most cells are short numbers: room for the text once, rather than doubling through it.
  cells.texts.reserve(static_cast<std::size_t>(n));
  const QChar quote = QLatin1Char('"'), tab = QLatin1Char('\t'), cr = QLatin1Char('\r'), lf = QLatin1Char('\n');
  const auto ends = [&](qsizetype i) { return i == n || text[i] == tab || linebreak(text[i]); };
  const auto endcell = [&cells] { cells.ends.push_back(cells.texts.size()); };
  const auto endrow = [&cells] {
    const std::size_t start = cells.rowends.empty() ? 0 : cells.rowends.back();
    cells.widest = std::max(cells.widest, static_cast<int>(cells.ends.size() - start));
    cells.rowends.push_back(cells.ends.size());
  };
  qsizetype at = 0, asked = 0;
  std::size_t line = 1;
  bool rowspans = false; // a text in quotes of this row runs over lines
  seen.rowlines.push_back(1);
  QString field;
  for (;;) {
    // Asked every few hundred thousand characters: a few hundredths of a second.
    if (keepgoing && at - asked > (1 << 18)) {
      asked = at;
      if (!keepgoing(static_cast<double>(at) / static_cast<double>(n))) return {};
    }
    qsizetype end = at; // where the field's separator (or the text's end) stands
    bool quoted = false;
    if (at < n && text[at] == quote) {
      // The first quote after the opening one that is not doubled must close the field.
      qsizetype q = at + 1;
      while (q < n) {
        if (text[q] == quote) {
          if (q + 1 < n && text[q + 1] == quote) ++q;
          else break;
        }
        ++q;
      }
      if (q < n && ends(q + 1)) {
        field.clear();
        std::size_t breaks = 0;
        for (qsizetype k = at + 1; k < q; ++k) {
          const QChar ch = text[k];
          if (linebreak(ch)) {
            // A line break in a cell is LF, however the text wrote it, as the text import reads it.
            if (ch == cr && k + 1 < q && text[k + 1] == lf) ++k;
            field += lf;
            ++breaks;
            continue;
          }
          field += ch;
          if (ch == quote) ++k; // the second of a doubled quote
        }
        if (breaks > 0 && !rowspans) {
          rowspans = true;
          if (seen.spanning++ == 0) seen.spanfrom = line;
        }
        line += breaks;
        if (seen.spanning == 1 && rowspans) seen.spanto = line;
        appendutf8(cells.texts, field);
        endcell();
        end = q + 1;
        quoted = true;
      }
    }
    if (!quoted) {
      while (!ends(end)) ++end;
      appendutf8(cells.texts, QStringView(text).mid(at, end - at));
      endcell();
    }
    if (end == n) break;
    if (text[end] == tab) {
      at = end + 1;
      continue;
    }
    // A line break: CR LF counts once.
    at = end + (text[end] == cr && end + 1 < n && text[end + 1] == lf ? 2 : 1);
    endrow();
    rowspans = false;
    if (at == n) break; // one line break at the end closes the last row
    ++line;
    seen.rowlines.push_back(line);
  }
  if (cells.ends.size() > (cells.rowends.empty() ? 0 : cells.rowends.back())) endrow();
  seen.lines = line;
  cells.texts.shrink_to_fit();
  return cells;
}

std::vector<QStringList> texttogrid(const QString& text, PastedLines* lines)
{
  const PastedCells cells = texttocells(text, lines);
  std::vector<QStringList> rows(cells.rows());
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int j = 0; j < cells.rowsize(i); ++j) {
      const std::string_view t = cells.cell(i, j);
      rows[i] << QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
  return rows;
}

QString pastedlinesnotice(const PastedLines& lines, std::size_t rows)
{
  if (lines.spanning == 0) return {};
  const QString read = rows == 1 ? QStringLiteral("The clipboard's %1 lines are pasted as one row: ").arg(lines.lines)
                                  : QStringLiteral("The clipboard's %1 lines are pasted as %2 rows: ").arg(lines.lines).arg(rows);
  return lines.spanning == 1
             ? read + QStringLiteral("one text in quotes runs from line %1 to line %2.").arg(lines.spanfrom).arg(lines.spanto)
             : read + QStringLiteral("texts in quotes run over several lines in %1 rows, the first from line %2 to line %3.")
                          .arg(lines.spanning)
                          .arg(lines.spanfrom)
                          .arg(lines.spanto);
}

bool digitsfrom(std::string_view t, std::size_t& i)
{
  const std::size_t b = i;
  while (i < t.size() && asciidigit(t[i])) ++i;
  return i > b;
}

std::size_t groupsfrom(std::string_view t, std::size_t k, char mark)
{
  while (k < t.size() && t[k] == mark) {
    std::size_t g = k + 1;
    if (!digitsfrom(t, g) || g - k != 4) break;
    k = g;
  }
  return k;
}

namespace {

std::string_view trimmed(std::string_view t)
{
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// How a number with points or commas looks: grouped in thousands where it has more than one
// ("1.234.567", "1,234.5"), three digits after its one mark and at most three before ("1,234",
// not "0,125" nor "1234,567"), or a decimal mark.
struct MarkUse {
  enum Kind { None, Grouped, Threes, Decimal } kind = None;
  int mark = 0;   // 0 point, 1 comma
};

MarkUse markuse(std::string_view t)
{
  t = trimmed(t);
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  if (!t.empty() && t.back() == '%') t.remove_suffix(1);
  bool exponent = false;
  // A loop, not find_first_of, which asks memchr once a character: this runs on every cell.
  std::size_t e = 0;
  while (e < t.size() && t[e] != 'e' && t[e] != 'E') ++e;
  if (e < t.size()) {
    std::size_t f = e + 1;
    if (f < t.size() && (t[f] == '+' || t[f] == '-')) ++f;
    if (!digitsfrom(t, f) || f != t.size()) return {};
    t = t.substr(0, e);
    exponent = true;
  }
  if (t.empty() || !asciidigit(t.front()) || !asciidigit(t.back())) return {};
  std::size_t marks = 0, last = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == '.' || t[k] == ',') {
      ++marks;
      last = k;
    } else if (!asciidigit(t[k])) {
      return {};
    }
  }
  if (marks == 0) return {};
  const int lastmark = t[last] == ',' ? 1 : 0;
  if (marks == 1) {
    const bool threes = !exponent && t.size() - last - 1 == 3 && last <= 3 && t[0] != '0';
    return {threes ? MarkUse::Threes : MarkUse::Decimal, lastmark};
  }
  // Groups of three after one to three digits, all with one mark, perhaps a decimal mark last.
  std::size_t i = 0;
  digitsfrom(t, i);
  if (i > 3) return {};
  const char group = t[i];
  const std::size_t k = groupsfrom(t, i, group);
  if (k == t.size()) return {MarkUse::Grouped, group == ',' ? 1 : 0};
  if (k > i && k == last && t[k] != group) return {MarkUse::Grouped, group == ',' ? 1 : 0};
  return {};
}

} // namespace

void GroupedNumbers::add(std::size_t column, std::string_view cell, std::size_t line)
{
  const MarkUse use = markuse(cell);
  if (use.kind == MarkUse::None) return;
  if (columns.size() <= column) columns.resize(column + 1);
  Column& m = columns[column];
  if (use.kind == MarkUse::Grouped && !m.grouped) {
    m.grouped = true;
    m.groupedexample = trimmed(cell);
    m.groupedline = line;
  } else if (use.kind == MarkUse::Threes) {
    const std::string_view t = trimmed(cell);
    m.zeroended += use.mark == 0 && t.back() == '0' ? 1 : 0;
    if (m.threes[use.mark]++ == 0) {
      m.example[use.mark] = t;
      m.exampleline[use.mark] = line;
    }
  } else if (use.kind == MarkUse::Decimal) {
    ++m.decimal[use.mark];
  }
}

void GroupedNumbers::append(const GroupedNumbers& below)
{
  if (columns.size() < below.columns.size()) columns.resize(below.columns.size());
  for (std::size_t c = 0; c < below.columns.size(); ++c) {
    Column& m = columns[c];
    const Column& b = below.columns[c];
    if (b.grouped && !m.grouped) {
      m.grouped = true;
      m.groupedexample = b.groupedexample;
      m.groupedline = b.groupedline;
    }
    for (const int mark : {0, 1}) {
      if (m.threes[mark] == 0 && b.threes[mark] > 0) {
        m.example[mark] = b.example[mark];
        m.exampleline[mark] = b.exampleline[mark];
      }
      m.threes[mark] += b.threes[mark];
      if (mark == 0) m.zeroended += b.zeroended;
      m.decimal[mark] += b.decimal[mark];
    }
  }
}

QStringList GroupedNumbers::notes(const std::function<QString(std::size_t)>& columnname, const QString& lineof) const
{
  QStringList out;
  std::size_t flagged = 0;
  constexpr std::size_t shownmost = 3;
  // A mark that stands as a decimal mark anywhere in the text ("0.125", "1234.5") is the text's
  // decimal mark: "1.250" beside them is a decimal, as writers of fixed decimals put it.
  std::size_t textdecimal[2] = {0, 0};
  std::size_t textthrees = 0, textzeroended = 0;   // numbers with three digits after a point
  for (const Column& m : columns) {
    for (const int mark : {0, 1}) textdecimal[mark] += m.decimal[mark];
    textthrees += m.threes[0];
    textzeroended += m.zeroended;
  }
  for (std::size_t col = 0; col < columns.size(); ++col) {
    const Column& m = columns[col];
    std::string example = m.groupedexample;
    std::size_t line = m.groupedline;
    for (const int mark : {0, 1}) {
      const int other = 1 - mark;
      // Where nothing tells the mark, numbers with three digits after a point that all end in a
      // zero ("1.250", "2.500") are fixed decimals as writers of three decimals put them, not
      // thousands.
      const bool fixed = mark == 0 && filemark < 0 && textdecimal[1] == 0 && textthrees >= 2 && textzeroended == textthrees;
      if (!m.grouped && !fixed && m.threes[mark] > 0 && m.decimal[mark] == 0 && textdecimal[mark] == 0 &&
          (m.decimal[other] > 0 || filemark == other || filemark < 0)) {
        example = m.example[mark];
        line = m.exampleline[mark];
      }
    }
    if (example.empty()) continue;
    if (flagged++ >= shownmost) continue;
    double v = 0;
    std::string normalized;
    const QString reads = cellnumber(example, v, normalized)
                              ? QStringLiteral("is %1 there").arg(QString::fromStdString(formatgeneral(v, 15)))
                              : QStringLiteral("is no number there");
    const QString text = QString::fromUtf8(example.data(), static_cast<qsizetype>(example.size()));
    out << QStringLiteral("The numbers of %1 look grouped in thousands, as \"%2\" on line %3%4: the sheet reads a point or a "
                          "comma in a number as its decimal mark, so \"%2\" %5.")
               .arg(columnname(col), text)
               .arg(line)
               .arg(lineof, reads);
  }
  if (flagged > shownmost)
    out << QStringLiteral("The numbers of %1 more columns look grouped in thousands too.").arg(flagged - shownmost);
  return out;
}

QString pastedgroupednotice(const PastedCells& cells, const PastedLines& lines, int r0, int c0,
                            const std::function<QString(int)>& columnname)
{
  GroupedNumbers numbers;
  for (std::size_t i = 0; i < cells.rows(); ++i) {
    if (r0 + static_cast<long long>(i) < 3) continue;
    const std::size_t line = i < lines.rowlines.size() ? lines.rowlines[i] : i + 1;
    for (int j = std::max(0, 4 - c0); j < cells.rowsize(i); ++j) {
      // Only what may be a number is looked at closer.
      const std::string_view t = trimmed(cells.cell(i, j));
      if (t.empty() || t.size() > 64 || !(asciidigit(t[0]) || t[0] == '-' || t[0] == '+')) continue;
      numbers.add(static_cast<std::size_t>(c0 + j - 4), cells.cell(i, j), line);
    }
  }
  const QStringList notes = numbers.notes(
      [&](std::size_t col) {
        const QString name = columnname(static_cast<int>(col) + 4);
        return name.isEmpty() ? QStringLiteral("column %1").arg(col + 1) : QStringLiteral("column \"%1\"").arg(name);
      },
      QStringLiteral(" of the clipboard"));
  return notes.join(QLatin1Char('\n'));
}
