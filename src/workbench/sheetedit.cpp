#include "workbench/sheetedit.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "workbench/datasheet.h"
#include "workbench/gridtext.h"
#include "workbench/sheetattributes.h"
#include "workbench/workbook.h"

QString sheettext(const DataSheet& sheet, const std::vector<int>& rows, const std::vector<int>& cols)
{
  return gridtotext(
      static_cast<int>(rows.size()), static_cast<int>(cols.size()),
      [&](int i, int j) { return sheet.cell(rows[static_cast<std::size_t>(i)], cols[static_cast<std::size_t>(j)]); }, false);
}

int textwidth(const std::vector<QStringList>& cells)
{
  qsizetype width = 0;
  for (const QStringList& row : cells) width = std::max(width, row.size());
  return static_cast<int>(width);
}

void pastetext(SheetGrid& g, int r0, int c0, const QString& text) { pasterows(g, r0, c0, texttogrid(text)); }

void pasterows(SheetGrid& g, int r0, int c0, const std::vector<QStringList>& cells)
{
  if (r0 < 1 || c0 < 1 || cells.empty()) return;
  const int nlines = static_cast<int>(cells.size());
  const int width = textwidth(cells);
  g.resize(std::max(g.rowcount(), r0 + nlines), std::max(g.colcount(), c0 + width));
  for (int i = 0; i < nlines; ++i) {
    const int r = r0 + i;
    const QStringList& line = cells[static_cast<std::size_t>(i)];
    for (int j = 0; j < line.size(); ++j) {
      const int c = c0 + j;
      const QString& v = line[j];
      TAlphaColor color;
      g.setcell(r, c, c == 1 && r > 2 && !colorfromtext(v, color) ? std::string("Black") : v.toStdString());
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
