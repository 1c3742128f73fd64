#include "workbench/gridtext.h"

#include <algorithm>

#include "workbench/cellgrid.h"

namespace {

bool linebreak(QChar ch) { return ch == QLatin1Char('\n') || ch == QLatin1Char('\r'); }

bool needsquotes(const QString& cell)
{
  for (const QChar ch : cell)
    if (ch == QLatin1Char('\t') || ch == QLatin1Char('"') || linebreak(ch)) return true;
  return false;
}

void appendfield(QString& out, const QString& cell)
{
  if (!needsquotes(cell)) {
    out += cell;
    return;
  }
  out += QLatin1Char('"');
  for (const QChar ch : cell) {
    if (ch == QLatin1Char('"')) out += QLatin1Char('"');
    out += ch;
  }
  out += QLatin1Char('"');
}

} // namespace

QString clipboardfield(const QString& cell)
{
  QString out;
  appendfield(out, cell);
  return out;
}

QString gridtotext(int rows, int cols, const CellText& cell, bool lastbreak, const std::function<bool(double)>& keepgoing)
{
  QString out;
  if (rows <= 0) return out;
  const double total = static_cast<double>(rows) * std::max(cols, 1);
  long long done = 0;
  // Asked every few thousand cells: often enough for a tenth of a second, rarely enough to cost
  // nothing.
  constexpr long long every = 4096;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) out += QLatin1Char('\t');
      appendfield(out, cell(r, c));
      if (keepgoing && ++done % every == 0 && !keepgoing(static_cast<double>(done) / total)) return {};
    }
    if (lastbreak || r + 1 < rows) out += QLatin1String("\r\n");
  }
  // Without a last line break, a last row of one empty cell would leave the text ending in the
  // break before it, or empty: it is written as an empty text in quotes, so that it is read back.
  if (!lastbreak && cols == 1 && (out.isEmpty() || out.back() == QLatin1Char('\n'))) out += QLatin1String("\"\"");
  return out;
}

QString gridtotext(const CellGrid& grid, const std::function<bool(double)>& keepgoing)
{
  return gridtotext(grid.rows(), grid.cols(), [&grid](int r, int c) { return grid.cell(r, c); }, true, keepgoing);
}

std::vector<QStringList> texttogrid(const QString& text, PastedLines* lines)
{
  std::vector<QStringList> rows;
  PastedLines local;
  PastedLines& seen = lines ? *lines : local;
  seen = {};
  const qsizetype n = text.size();
  if (n == 0) return rows;
  const QChar quote = QLatin1Char('"'), tab = QLatin1Char('\t'), cr = QLatin1Char('\r'), lf = QLatin1Char('\n');
  const auto ends = [&](qsizetype i) { return i == n || text[i] == tab || linebreak(text[i]); };
  QStringList row;
  qsizetype at = 0;
  std::size_t line = 1;
  bool rowspans = false; // a text in quotes of this row runs over lines
  for (;;) {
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
        QString field;
        field.reserve(q - at - 1);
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
        row << field;
        end = q + 1;
        quoted = true;
      }
    }
    if (!quoted) {
      while (!ends(end)) ++end;
      row << text.mid(at, end - at);
    }
    if (end == n) break;
    if (text[end] == tab) {
      at = end + 1;
      continue;
    }
    // A line break: CR LF counts once.
    at = end + (text[end] == cr && end + 1 < n && text[end + 1] == lf ? 2 : 1);
    rows.push_back(std::move(row));
    row = QStringList();
    rowspans = false;
    if (at == n) break; // one line break at the end closes the last row
    ++line;
  }
  if (!row.isEmpty()) rows.push_back(std::move(row));
  seen.lines = line;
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
