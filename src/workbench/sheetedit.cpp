#include "workbench/sheetedit.h"

#include <numeric>

#include "workbench/datasheet.h"
#include "workbench/sheetattributes.h"

QString sheettext(const DataSheet& sheet, const std::vector<int>& rows, const std::vector<int>& cols)
{
  QString out;
  for (int r : rows) {
    for (std::size_t j = 0; j < cols.size(); ++j) {
      if (j > 0) out += QLatin1Char('\t');
      out += sheet.cell(r, cols[j]);
    }
    out += QLatin1String("\r\n");
  }
  return out;
}

void pastetext(DataSheet& sheet, int r0, int c0, const QString& text)
{
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  if (t.isEmpty() || r0 < 1 || c0 < 1) return;
  const QStringList lines = t.split(QLatin1Char('\n'));
  int width = 0;
  std::vector<QStringList> cells;
  cells.reserve(static_cast<std::size_t>(lines.size()));
  for (const QString& line : lines) {
    cells.push_back(line.split(QLatin1Char('\t')));
    width = std::max(width, static_cast<int>(cells.back().size()));
  }
  sheet.beginbatch();
  sheet.setsize(std::max(sheet.rowcount(), r0 + static_cast<int>(lines.size())), std::max(sheet.colcount(), c0 + width));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int r = r0 + static_cast<int>(i);
    for (int j = 0; j < cells[i].size(); ++j) {
      const int c = c0 + j;
      const QString& v = cells[i][j];
      sheet.setcell(r, c, v);
      if (r > 2) {
        if (sheet.cellempty(r, 1)) sheet.setcell(r, 1, QStringLiteral("Black"));
        if (sheet.cellempty(r, 2)) sheet.setcell(r, 2, QStringLiteral("Dot"));
        if (sheet.cellempty(r, 3)) sheet.setcell(r, 3, QString::number(r - 2));
      }
      if (c > 3) {
        if (sheet.cellempty(1, c)) sheet.setcell(1, c, QStringLiteral("-"));
        if (sheet.cellempty(2, c)) sheet.setcell(2, c, QString::number(c));
      }
      TAlphaColor color;
      if (c == 1 && r > 2 && !colorfromtext(v, color)) sheet.setcell(r, c, QStringLiteral("Black"));
    }
  }
  sheet.endbatch();
}

bool movesheetrow(DataSheet& sheet, int from, int to)
{
  if (from < 3 || to < 3 || from >= sheet.rowcount() || to >= sheet.rowcount()) return false;
  if (from == to) return true;
  std::vector<int> order(static_cast<std::size_t>(sheet.rowcount()));
  std::iota(order.begin(), order.end(), 0);
  order.erase(order.begin() + from);
  order.insert(order.begin() + to, from);
  SheetGrid g = sheet.grid();
  g.permuterows(order);
  sheet.setgrid(g);
  return true;
}

bool movesheetcolumn(DataSheet& sheet, int from, int to)
{
  if (from < 4 || to < 4 || from >= sheet.colcount() || to >= sheet.colcount()) return false;
  SheetGrid g = sheet.grid();
  g.movecolumn(from, to);
  sheet.setgrid(g);
  return true;
}
