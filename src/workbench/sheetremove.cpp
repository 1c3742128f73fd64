#include "workbench/sheetremove.h"

#include <string>
#include <string_view>
#include <vector>

#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "workbench/workbook.h"

namespace {

// What a data cell is to the figures; each cell is read once, for its column and its row.
enum CellKind : char { emptycell, missingcell, numbercell, labelcell };

// The figures of one row or column.
class LineFigures {
public:
  void add(CellKind kind, double v, std::string_view text)
  {
    if (kind == emptycell) return;
    ++total;
    if (kind == missingcell) return;
    ++known;
    if (kind == numbercell) {
      if (v != 0) ++nonzero;
      if (numbers == 0) firstnumber = v;
      else if (v != firstnumber) numbersequal = false;
      ++numbers;
    } else {
      ++nonzero;
      if (labels == 0) firstlabel.assign(text);
      else if (text != firstlabel) labelsequal = false;
      ++labels;
    }
  }

  bool matches(const RemoveKinds& kinds) const
  {
    if (total == 0) return false;
    // A line of labels only is constant when they are all the same, so that a Group or String
    // column with several labels is kept.
    const bool constant = numbers > 0 ? numbersequal : labelsequal;
    return (kinds.allzero && nonzero == 0) || (kinds.allmissing && known == 0) || (kinds.singleton && nonzero == 1) ||
           (kinds.constant && constant);
  }

private:
  int total = 0, known = 0, nonzero = 0, numbers = 0, labels = 0;
  double firstnumber = 0;
  bool numbersequal = true, labelsequal = true;
  std::string firstlabel;
};

bool anykind(const RemoveKinds& k) { return k.allzero || k.allmissing || k.singleton || k.constant; }

// The data cells of one column, classified.
struct ColumnCells {
  std::vector<CellKind> kinds;
  std::vector<double> values;   // numbers only
};

// The work of reading and classifying one cell (hotloops.h), which tells the thread pool when a
// sheet is large enough to read on several threads.
constexpr double cellwork = 40;

} // namespace

void removeuninformative(Workbook& book, const RemoveKinds& rows, const RemoveKinds& columns)
{
  const char sep = decimalseparator();
  SheetGrid g = book.sheet.grid();
  const int firstcol = 4, firstrow = 3;
  const int ncols = std::max(g.colcount() - firstcol, 0), nrows = std::max(g.rowcount() - firstrow, 0);
  std::vector<ColumnCells> cells(static_cast<std::size_t>(ncols));
  std::vector<char> columngone(static_cast<std::size_t>(ncols), 0);
  if (anykind(rows) || anykind(columns)) {
    const auto readcolumn = [&](int j) {
      ColumnCells& col = cells[static_cast<std::size_t>(j)];
      col.kinds.assign(static_cast<std::size_t>(nrows), emptycell);
      col.values.assign(static_cast<std::size_t>(nrows), 0.0);
      LineFigures f;
      std::string scratch;
      g.eachcell(firstcol + j, firstrow, g.rowcount() - 1, [&](int r, std::string_view text) {
        const std::size_t i = static_cast<std::size_t>(r - firstrow);
        CellKind kind = labelcell;
        if (text.empty()) {
          kind = emptycell;
        } else if (text == "?") {
          kind = missingcell;
        } else {
          scratch.assign(text);
          if (parsenumber(scratch, sep, col.values[i])) kind = numbercell;
        }
        col.kinds[i] = kind;
        f.add(kind, col.values[i], text);
      });
      columngone[static_cast<std::size_t>(j)] = static_cast<char>(anykind(columns) && f.matches(columns));
    };
    parallelfor(ncols, readcolumn, cellwork * nrows);
  }
  std::vector<int> gonerows;
  if (anykind(rows)) {
    // Each row over the columns that stay.
    std::vector<char> rowgone(static_cast<std::size_t>(nrows), 0);
    const auto readrows = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        LineFigures f;
        for (int j = 0; j < ncols; ++j) {
          if (columngone[static_cast<std::size_t>(j)]) continue;
          const CellKind kind = cells[static_cast<std::size_t>(j)].kinds[static_cast<std::size_t>(i)];
          f.add(kind, cells[static_cast<std::size_t>(j)].values[static_cast<std::size_t>(i)],
                kind == labelcell ? g.cell(firstrow + i, firstcol + j) : std::string_view());
        }
        rowgone[static_cast<std::size_t>(i)] = static_cast<char>(f.matches(rows));
      }
    };
    parallelranges(0, nrows, readrows, cellwork / 4 * ncols);
    for (int i = 0; i < nrows; ++i)
      if (rowgone[static_cast<std::size_t>(i)]) gonerows.push_back(firstrow + i);
  }
  std::vector<int> gonecolumns;
  for (int j = 0; j < ncols; ++j)
    if (columngone[static_cast<std::size_t>(j)]) gonecolumns.push_back(firstcol + j);
  cells.clear();
  g.removecolumns(gonecolumns);
  g.removerows(gonerows);
  book.undostore.commit(std::move(g), false);
  book.sheet.requestscroll(3, 4);
}
