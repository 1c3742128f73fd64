/*
 * Finds the colour and symbol that the rows of each group have in common, and writes one pair per
 * group back into the sheet. Both functions use a vector in which group g sits at g - 1.
 */
#include "workbench/rowcolsym.h"

#include "workbench/sheetattributes.h"
#include "workbench/workbook.h"

std::vector<GroupLook> grouplooks(const Tmyarray& arr)
{
  std::vector<GroupLook> looks(static_cast<std::size_t>(std::max(arr.numgroups1, 0)));
  for (int g = 1; g <= arr.numgroups1; ++g) {
    GroupLook& look = looks[static_cast<std::size_t>(g - 1)];
    if (g - 1 < arr.group1names.size()) look.label = arr.group1names[g - 1];
    QString color, symbol;
    bool first = true, samecolor = true, samesymbol = true;
    for (int i = 1; i <= arr.numrows; ++i) {
      if (arr.group1nums[static_cast<std::size_t>(i)] != g) continue;
      const QString c = colortotext(arr.rowcolors[static_cast<std::size_t>(i)]);
      const QString& s = arr.rowsymbols[i - 1];
      if (first) {
        color = c;
        symbol = s;
        first = false;
        continue;
      }
      samecolor = samecolor && c == color;
      samesymbol = samesymbol && s == symbol;
    }
    // A group without rows keeps the defaults of GroupLook.
    if (first) continue;
    if (samecolor) look.color = color;
    if (samesymbol) look.symbol = symbol;
  }
  return looks;
}

void applygrouplooks(Workbook& book, const Tmyarray& arr, const std::vector<GroupLook>& looks)
{
  SheetGrid g = book.sheet.grid();
  for (int i = 1; i <= arr.numrows; ++i) {
    const int grp = arr.group1nums[static_cast<std::size_t>(i)];
    if (grp < 1 || grp > static_cast<int>(looks.size())) continue;
    // The record numbers its rows without gaps, the sheet may not: with grid rows 3, 4 and 7 read,
    // i = 3 gives record row 5, which maps to sheet row 7.
    const int r = sheetrowof(arr, arr.firstrow + i - 1);
    if (r >= g.rowcount()) continue;
    const GroupLook& look = looks[static_cast<std::size_t>(grp - 1)];
    g.setcell(r, 1, look.color.toStdString());
    g.setcell(r, 2, validsymbol(look.symbol).toStdString());
  }
  book.undostore.commit(std::move(g), true);
}
