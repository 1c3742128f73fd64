#include "workbench/rearrange.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "numerics/numbers.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"
#include "workbench/sheetcommands.h"
#include "workbench/workbook.h"

namespace {

// A letter before a number's text ("r5", "c3").
std::string prefixed(char letter, std::string text)
{
  text.insert(text.begin(), letter);
  return text;
}

// A result written into every cell of its table is refused beyond this many cells.
constexpr long long maxtablecells = 10'000'000;

std::string numbertext(double x) { return ismissing(x) ? std::string("?") : formatgeneral(x, 15); }

// Puts the rebuilt grid in place as one recorded change.
void finish(Workbook& book, SheetGrid&& g) { book.undostore.commit(std::move(g), false); }

void cleardata(SheetGrid& g)
{
  // Each column down to its last filled cell: a grid widened by tens of thousands of columns
  // holds billions of cells, nearly all empty.
  for (int c = 4; c < g.colcount(); ++c)
    for (int r = g.lastfilledrow(c, 3); r >= 3; --r) g.setcell(r, c, {});
}

// Widens the grid to `cols` columns; the new ones are typed "-" and, when `named`, named by their
// grid column number.
void widen(SheetGrid& g, int cols, bool named)
{
  const int old = g.colcount();
  if (cols <= old) return;
  g.resize(g.rowcount(), cols);
  for (int c = std::max(old, 4); c < cols; ++c) {
    g.setcell(1, c, "-");
    if (named) g.setcell(2, c, std::to_string(c));
  }
}

// The group size of the two regroupings: read leniently, nothing happens unless it is at least 1.
bool askgroupsize(const QString& caption, const QString& prompt, int& k)
{
  const std::optional<QString> answer = dialogs().input(caption, prompt, {});
  if (!answer || answer->isEmpty()) return false;
  if (!parseinteger(answer->toStdString(), k)) k = -1;
  return k >= 1;
}

bool toolarge(long long rows, long long cols)
{
  if (rows * cols <= maxtablecells) return false;
  dialogs().error(QStringLiteral("The sheet cannot grow that large"));
  return true;
}

} // namespace

bool transposesheet(Workbook& book)
{
  SheetWork work = transposework(book.sheet.grid());
  if (!work.grid) return false;
  commitwork(book, std::move(work));
  book.sheet.requestscroll(1, 1);
  return true;
}

SheetWork transposework(const SheetGrid& old, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  int maxrow, maxcol;
  boundgrid(old, maxrow, maxcol);
  if (maxrow < 3 || maxcol < 4) return work;
  const int rows = maxcol + 1;
  const int cols = maxrow + 3;
  // The added row is named by its number; the added column would keep a stale old name. Cells
  // that no rule here covers (the header row and column, the attributes of the attribute rows)
  // stay as they were.
  const std::string added = std::to_string(rows - 3);
  const auto text = [&](int r, int c) -> std::string_view {
    if (c >= 3 && c <= maxrow + 1 && r >= 2 && r <= maxcol - 1) return old.cell(c - 1, r + 1);
    if (r == 1 && c >= 4) return "-";
    if (r >= 3 && (c == 1 || c == 2)) return c == 1 ? "Black" : "Dot";
    if (r == rows - 1 && c == 3) return added;
    if ((r == rows - 1 && c >= 4) || (c == cols - 1 && r >= 2)) return {};
    return old.cell(r, c);
  };
  // Built a block at a time, each packed at once: a million short columns are a million blocks.
  SheetGrid g(rows, cols);
  const int blocks = (rows + SheetGrid::blockrows - 1) / SheetGrid::blockrows;
  const double all = static_cast<double>(blocks) * cols;
  std::string_view texts[SheetGrid::blockrows];
  long long done = 0;
  for (int c = 0; c < cols; ++c)
    for (int b = 0; b < blocks; ++b, ++done) {
      if (keepgoing && done % 1024 == 0 && !keepgoing(static_cast<double>(done) / all)) return work;
      for (int i = 0; i < SheetGrid::blockrows; ++i) {
        const int r = b * SheetGrid::blockrows + i;
        texts[i] = r < rows ? text(r, c) : std::string_view();
      }
      g.setblock(c, b, texts);
    }
  work.grid = std::move(g);
  return work;
}

void groupedcolumnstomultivar(Workbook& book)
{
  int maxrow, maxcol;
  boundgrid(book.sheet, maxrow, maxcol);
  if (maxrow < 3 || maxcol < 4) return;
  int k = 0;
  if (!askgroupsize(QStringLiteral("Enter number of columns per group"), QStringLiteral("Cols/group:"), k)) return;
  const int R = maxrow - 2;
  const int C = maxcol - 3;
  if (k > C) {
    // No group would be complete: the sheet would only be emptied.
    dialogs().error(QStringLiteral("More columns per group than columns"));
    return;
  }
  const int n = C / k;
  const SheetGrid old = book.sheet.grid();
  SheetGrid g = old;
  if (!sheetcanhold(std::max(g.rowcount(), n + 3), std::max<long long>(g.colcount(), static_cast<long long>(k) * R + 4)))
    return;
  widen(g, k * R + 4, true);
  if (g.rowcount() < n + 3) {
    const int oldrows = g.rowcount();
    g.resize(n + 3, g.colcount());
    for (int r = std::max(oldrows, 3); r < n + 3; ++r) {
      g.setcell(r, 1, "Black");
      g.setcell(r, 2, "Dot");
      g.setcell(r, 3, std::to_string(r));
    }
  }
  cleardata(g);
  // Column by column, each new column's cells written down its block at once.
  for (int d = 1; d <= R; ++d)
    for (int e = 1; e <= k; ++e)
      for (int i = 1; i <= n; ++i) g.setcell(2 + i, 3 + (d - 1) * k + e, old.cell(2 + d, 3 + (i - 1) * k + e));
  finish(book, std::move(g));
}

void groupedrowstomultivar(Workbook& book)
{
  int maxrow, maxcol;
  boundgrid(book.sheet, maxrow, maxcol);
  if (maxrow < 3 || maxcol < 4) return;
  int k = 0;
  if (!askgroupsize(QStringLiteral("Enter number of rows per group"), QStringLiteral("Rows/group:"), k)) return;
  const int R = maxrow - 2;
  const int C = maxcol - 3;
  if (k > R) {
    dialogs().error(QStringLiteral("More rows per group than rows"));
    return;
  }
  const int n = R / k;
  const SheetGrid old = book.sheet.grid();
  SheetGrid g = old;
  if (!sheetcanhold(g.rowcount(), std::max<long long>(g.colcount(), static_cast<long long>(k) * C + 4))) return;
  widen(g, k * C + 4, true);
  cleardata(g);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j)
      for (int m = 1; m <= C; ++m) g.setcell(2 + i, 3 + (j - 1) * C + m, old.cell(2 + (i - 1) * k + j, 3 + m));
  finish(book, std::move(g));
}

void observationstocontingency(Workbook& book, const SheetSelection& sel)
{
  SelectedArray arr;
  if (!arr.read(book.sheet, sel)) return;
  if (arr->numcolumns != 2) {
    dialogs().error(QStringLiteral("Must select two columns"));
    return;
  }
  std::vector<double> rvals, cvals;
  std::unordered_map<double, int> rindex, cindex;
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= arr->numrows; ++i) {
    const double a = arr->arr[i][1], b = arr->arr[i][2];
    if (ismissing(a) || ismissing(b)) continue;
    auto ra = rindex.try_emplace(a, static_cast<int>(rvals.size()));
    if (ra.second) rvals.push_back(a);
    auto cb = cindex.try_emplace(b, static_cast<int>(cvals.size()));
    if (cb.second) cvals.push_back(b);
    pairs.emplace_back(ra.first->second, cb.first->second);
  }
  freearray(arr.arr);
  const int nr = static_cast<int>(rvals.size());
  const int nc = static_cast<int>(cvals.size());
  if (toolarge(nr, nc)) return;
  std::vector<int> count(static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc), 0);
  for (const auto& [a, b] : pairs) ++count[static_cast<std::size_t>(a) * static_cast<std::size_t>(nc) + static_cast<std::size_t>(b)];

  SheetGrid g = book.sheet.grid();
  if (!sheetcanhold(g.rowcount(), std::max(g.colcount(), nc + 4))) return;
  widen(g, nc + 4, false);
  for (int a = 0; a < nr; ++a) g.setcell(3 + a, 3, prefixed('r', numbertext(rvals[static_cast<std::size_t>(a)])));
  for (int b = 0; b < nc; ++b) g.setcell(2, 4 + b, prefixed('c', numbertext(cvals[static_cast<std::size_t>(b)])));
  cleardata(g);
  for (int a = 0; a < nr; ++a)
    for (int b = 0; b < nc; ++b)
      g.setcell(3 + a, 4 + b, std::to_string(count[static_cast<std::size_t>(a) * static_cast<std::size_t>(nc) + static_cast<std::size_t>(b)]));
  finish(book, std::move(g));
}

void stackgroupedrows(Workbook& book, const SheetSelection& sel)
{
  SelectedArray arr;
  if (!arr.read(book.sheet, sel)) return;
  const int G = arr->numgroups1;
  const int C = arr->numcolumns;
  const int N = arr->numrows;
  SheetGrid g = book.sheet.grid();
  if (!sheetcanhold(g.rowcount(), std::max<long long>(g.colcount(), static_cast<long long>(G) * C + 4))) return;
  widen(g, G * C + 4, false);
  for (int c = 4; c < g.colcount(); ++c) g.setcell(1, c, "-");
  for (int grp = 1; grp <= G; ++grp)
    for (int j = 1; j <= C; ++j) {
      const QByteArray name = arr->colnames[j - 1].toUtf8();
      g.setcell(2, 3 + (grp - 1) * C + j, std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    }
  cleardata(g);
  std::vector<int> filled(static_cast<std::size_t>(G) + 1, 0);
  for (int i = 1; i <= N; ++i) {
    const int grp = arr->group1nums[static_cast<std::size_t>(i)];
    // A row without a group ("?") belongs to no block.
    if (grp < 1 || grp > G) continue;
    const int p = ++filled[static_cast<std::size_t>(grp)];
    for (int j = 1; j <= C; ++j) g.setcell(2 + p, 3 + (grp - 1) * C + j, numbertext(arr->arr[i][j]));
  }
  finish(book, std::move(g));
}

void valuepairstomatrix(Workbook& book)
{
  int maxrow, maxcol;
  boundgrid(book.sheet, maxrow, maxcol);
  // An empty sheet has no pairs; it stays as it is.
  if (maxrow < 3) return;
  const SheetGrid old = book.sheet.grid();
  std::vector<std::string> A, B;
  std::unordered_map<std::string, int> aindex, bindex;
  std::vector<std::pair<int, int>> pairs;
  for (int r = 3; r <= maxrow; ++r) {
    auto b = bindex.try_emplace(std::string(old.cell(r, 4)), static_cast<int>(B.size()));
    if (b.second) B.emplace_back(old.cell(r, 4));
    auto a = aindex.try_emplace(std::string(old.cell(r, 5)), static_cast<int>(A.size()));
    if (a.second) A.emplace_back(old.cell(r, 5));
    pairs.emplace_back(a.first->second, b.first->second);
  }
  const int na = static_cast<int>(A.size());
  const int nb = static_cast<int>(B.size());
  if (toolarge(na, nb)) return;
  std::vector<int> count(static_cast<std::size_t>(na) * static_cast<std::size_t>(nb), 0);
  for (const auto& [a, b] : pairs) ++count[static_cast<std::size_t>(a) * static_cast<std::size_t>(nb) + static_cast<std::size_t>(b)];
  SheetGrid g = old;
  g.resize(na + 3, nb + 4);
  for (int b = 0; b < nb; ++b) {
    g.setcell(1, 4 + b, "-");
    g.setcell(2, 4 + b, B[static_cast<std::size_t>(b)]);
  }
  for (int a = 0; a < na; ++a) {
    g.setcell(3 + a, 1, "Black");
    g.setcell(3 + a, 2, "Dot");
    g.setcell(3 + a, 3, A[static_cast<std::size_t>(a)]);
    for (int b = 0; b < nb; ++b)
      g.setcell(3 + a, 4 + b, std::to_string(count[static_cast<std::size_t>(a) * static_cast<std::size_t>(nb) + static_cast<std::size_t>(b)]));
  }
  finish(book, std::move(g));
}
