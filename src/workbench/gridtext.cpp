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
  return out;
}

QString gridtotext(const CellGrid& grid, const std::function<bool(double)>& keepgoing)
{
  return gridtotext(grid.rows(), grid.cols(), [&grid](int r, int c) { return grid.cell(r, c); }, true, keepgoing);
}

std::vector<QStringList> texttogrid(const QString& text)
{
  std::vector<QStringList> rows;
  const qsizetype n = text.size();
  if (n == 0) return rows;
  const QChar quote = QLatin1Char('"'), tab = QLatin1Char('\t');
  const auto ends = [&](qsizetype i) { return i == n || text[i] == tab || linebreak(text[i]); };
  QStringList row;
  qsizetype at = 0;
  for (;;) {
    qsizetype end = at; // where the field's separator (or the text's end) stands
    bool quoted = false;
    if (at < n && text[at] == quote && !ends(at + 1)) {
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
        for (qsizetype k = at + 1; k < q; ++k) {
          field += text[k];
          if (text[k] == quote) ++k; // the second of a doubled quote
        }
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
    at = end + (text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n') ? 2 : 1);
    rows.push_back(std::move(row));
    row = QStringList();
    if (at == n) return rows; // one line break at the end closes the last row
  }
  rows.push_back(std::move(row));
  return rows;
}
