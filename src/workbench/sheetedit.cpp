#include "workbench/sheetedit.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "workbench/datasheet.h"
#include "workbench/sheetattributes.h"
#include "workbench/workbook.h"

QString sheettext(const DataSheet& sheet, const std::vector<int>& rows, const std::vector<int>& cols)
{
  QString out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += QLatin1String("\r\n");
    for (std::size_t j = 0; j < cols.size(); ++j) {
      if (j > 0) out += QLatin1Char('\t');
      out += sheet.cell(rows[i], cols[j]);
    }
  }
  return out;
}

namespace {
// The next line of `t` from `pos`: CR LF, LF and CR all end a line.
std::string_view nextline(std::string_view t, std::size_t& pos)
{
  const std::size_t start = pos;
  std::size_t e = start;
  while (e < t.size() && t[e] != '\n' && t[e] != '\r') ++e;
  pos = e;
  if (pos < t.size()) pos += (t[pos] == '\r' && pos + 1 < t.size() && t[pos + 1] == '\n') ? 2 : 1;
  return t.substr(start, e - start);
}
} // namespace

void pastetext(SheetGrid& g, int r0, int c0, const QString& text)
{
  if (r0 < 1 || c0 < 1) return;
  const QByteArray bytes = text.toUtf8();
  std::string_view t(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // One line break at the end closes the last row; it starts no new one.
  if (t.ends_with("\r\n")) t.remove_suffix(2);
  else if (t.ends_with('\n') || t.ends_with('\r')) t.remove_suffix(1);
  if (t.empty()) return;

  std::vector<std::string_view> lines;
  int width = 0;
  for (std::size_t pos = 0; pos <= t.size();) {
    const std::string_view line = nextline(t, pos);
    lines.push_back(line);
    width = std::max(width, 1 + static_cast<int>(std::count(line.begin(), line.end(), '\t')));
    if (pos >= t.size()) {
      // A text ending in a line break after the trimmed one still ends with an empty row.
      if (pos == t.size() && !t.empty() && (t.back() == '\n' || t.back() == '\r')) lines.emplace_back();
      break;
    }
  }
  const int nlines = static_cast<int>(lines.size());
  g.resize(std::max(g.rowcount(), r0 + nlines), std::max(g.colcount(), c0 + width));
  for (int i = 0; i < nlines; ++i) {
    const int r = r0 + i;
    std::string_view line = lines[static_cast<std::size_t>(i)];
    for (int c = c0;; ++c) {
      const std::size_t tab = line.find('\t');
      const std::string_view v = line.substr(0, tab);
      g.setcell(r, c, v);
      TAlphaColor color;
      if (c == 1 && r > 2 && !colorfromtext(QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())), color))
        g.setcell(r, c, "Black");
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
  }
  // Rows and columns that received a cell get the default attributes where theirs are empty.
  for (int r = std::max(r0, 3); r < r0 + nlines; ++r) {
    if (g.cellempty(r, 1)) g.setcell(r, 1, "Black");
    if (g.cellempty(r, 2)) g.setcell(r, 2, "Dot");
    if (g.cellempty(r, 3)) g.setcell(r, 3, std::to_string(r - 2));
  }
  for (int c = std::max(c0, 4); c < c0 + width; ++c) {
    if (g.cellempty(1, c)) g.setcell(1, c, "-");
    if (g.cellempty(2, c)) g.setcell(2, c, std::to_string(c));
  }
}

bool movesheetrow(Workbook& book, int from, int to)
{
  const DataSheet& sheet = book.sheet;
  if (from < 3 || to < 3 || from >= sheet.rowcount() || to >= sheet.rowcount()) return false;
  std::vector<int> order(static_cast<std::size_t>(sheet.rowcount()));
  std::iota(order.begin(), order.end(), 0);
  order.erase(order.begin() + from);
  order.insert(order.begin() + to, from);
  SheetGrid g = sheet.grid();
  g.permuterows(order);
  book.undostore.commit(std::move(g), false);
  return true;
}

bool movesheetcolumn(Workbook& book, int from, int to)
{
  const DataSheet& sheet = book.sheet;
  if (from < 4 || to < 4 || from >= sheet.colcount() || to >= sheet.colcount()) return false;
  SheetGrid g = sheet.grid();
  g.movecolumn(from, to);
  book.undostore.commit(std::move(g), false);
  return true;
}
