/*
 * Turns picked cells into clipboard text, writes pasted cells into a grid, and moves single data
 * rows or columns. Paste and moves work on a copy of the grid that shares its cells with the
 * original, and put the result in place only at the end. The moves commit it to the workbook's
 * undo store; paste records no undo state itself.
 */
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

void pastetext(SheetGrid& g, int r0, int c0, const QString& text) { pastecells(g, r0, c0, texttocells(text)); }

bool pastecells(SheetGrid& g, int r0, int c0, const PastedCells& cells, const std::function<bool(double)>& keepgoing)
{
  if (r0 < 1 || c0 < 1 || cells.rows() == 0) return true;
  const int nlines = static_cast<int>(cells.rows());
  const int width = cells.width();
  SheetGrid out = g;
  out.resize(std::max(out.rowcount(), r0 + nlines), std::max(out.colcount(), c0 + width));
  const int last = r0 + nlines - 1;
  constexpr int B = SheetGrid::blockrows;
  // The columns written: the pasted ones and the attribute columns of the rows pasted into, which
  // get their defaults where empty.
  std::vector<int> columns;
  for (int c = 1; c < 4 && last >= 3; ++c)
    if (c < c0 || c >= c0 + width) columns.push_back(c);
  for (int c = c0; c < c0 + width; ++c) columns.push_back(c);
  std::sort(columns.begin(), columns.end());
  // An upper bound with one block to spare for the header block, so the share told stays below 1.
  const double total = static_cast<double>(columns.size()) * (last / B - r0 / B + 2);
  double done = 0;
  std::string_view texts[B];
  std::string made[B];   // texts that are neither pasted nor in the sheet: defaults
  for (const int c : columns) {
    const int j = c - c0;
    const bool pasted = j >= 0 && j < width;
    // A pasted data column gets a type and a name where it has none, in its first block.
    const bool named = pasted && c >= 4 && (out.cellempty(1, c) || out.cellempty(2, c));
    // With r0 in block 3, a column lacking its type or name visits blocks 0, 3, 4 and so on; the
    // others start at 3.
    for (int blk = named ? 0 : r0 / B; blk <= last / B; blk = std::max(blk + 1, r0 / B)) {
      if (keepgoing && !keepgoing(done++ / total)) return false;
      for (int i = 0; i < B; ++i) {
        const int r = blk * B + i;
        // setblock replaces the whole block, so cells outside the paste are handed back too. It
        // packs the new block before dropping the old one, which keeps these views valid.
        texts[i] = out.cell(r, c);
        if (named && (r == 1 || r == 2) && texts[i].empty()) {
          made[i] = r == 1 ? std::string("-") : std::to_string(c);
          texts[i] = made[i];
        }
        if (r < r0 || r > last) continue;
        const std::size_t line = static_cast<std::size_t>(r - r0);
        // A line that ends before this column leaves the sheet's text in place.
        if (pasted && j < cells.rowsize(line)) {
          texts[i] = cells.cell(line, j);
          TAlphaColor color;
          if (c == 1 && r > 2 &&
              !colorfromtext(QString::fromUtf8(texts[i].data(), static_cast<qsizetype>(texts[i].size())), color))
            texts[i] = "Black";
        }
        // Comes after the paste, so attribute cells pasted empty get defaults too; row 3 is
        // numbered "1".
        if (c < 4 && r >= 3 && texts[i].empty()) {
          made[i] = c == 1 ? std::string("Black") : c == 2 ? std::string("Dot") : std::to_string(r - 2);
          texts[i] = made[i];
        }
      }
      out.setblock(c, blk, texts);
    }
  }
  g = std::move(out);
  return true;
}

bool movesheetrow(Workbook& book, int from, int to)
{
  const DataSheet& sheet = book.sheet;
  if (from < 3 || to < 3 || from >= sheet.rowcount() || to >= sheet.rowcount()) return false;
  std::vector<int> order(static_cast<std::size_t>(sheet.rowcount()));
  std::iota(order.begin(), order.end(), 0);
  order.erase(order.begin() + from);
  // With the row taken out, index `to` is its final place in both directions: moving 3 to 5 gives
  // 0 1 2 4 5 3.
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
  // The columns between shift by one: moving 4 to 6 turns 4 5 6 into 5 6 4.
  g.movecolumn(from, to);
  book.undostore.commit(std::move(g), false);
  return true;
}
