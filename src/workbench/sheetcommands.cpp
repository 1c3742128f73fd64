/*
 * Carries out the editing commands of the data sheet: copy, cut, paste, insert, remove, fill,
 * sort, find and replace. The work functions take a grid by value, change it and return a
 * SheetWork whose grid is left unset when the change is refused or stopped by the keepgoing
 * callback. commitwork then hands a finished grid to the undo store and shows the messages, so an
 * abandoned change leaves the workbook as it was. Commands given a runner pass it the work;
 * otherwise the work runs at once. Data starts at row 3 and column 4, after the attribute cells,
 * which explains the bounds used throughout.
 */
#include "workbench/sheetcommands.h"

#include "numerics/hotloops.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "workbench/sheetreset.h"
#include "numerics/numbers.h"
#include "numerics/radixsort.h"
#include "workbench/dialogs.h"
#include "workbench/gridtext.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"
#include "workbench/sheetedit.h"
#include "workbench/workbook.h"

namespace {

// A letter before a number's text ("r5", "c3").
std::string prefixed(char letter, std::string text)
{
  text.insert(text.begin(), letter);
  return text;
}

// A count from an input box: nothing when cancelled or empty, else strictly converted.
bool askcount(const QString& caption, const QString& prompt, int& count)
{
  // A cancelled or empty box ends silently, while a bad number has already been reported by
  // strictinteger, so callers just return on false. The sign is not checked here: each caller
  // refuses a negative count itself.
  const std::optional<QString> answer = dialogs().input(caption, prompt, QStringLiteral("1"));
  if (!answer || answer->isEmpty()) return false;
  return strictinteger(*answer, count);
}

} // namespace

bool strictinteger(const QString& text, int& value)
{
  if (parseinteger(text.toStdString(), value)) return true;
  dialogs().error(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return false;
}

// The sizes are 64-bit so that callers can add a count to the present size without overflow before
// asking.
bool sheetcanhold(long long rows, long long cols)
{
  if (SheetGrid::canhold(rows, cols)) return true;
  dialogs().error(QStringLiteral("The sheet cannot grow that large"));
  return false;
}

// Clipboard ------------------------------------------------------------------------------------

void clipboardarea(const DataSheet& sheet, const SheetSelection& sel, std::vector<int>& rows, std::vector<int>& cols)
{
  rows.clear();
  cols.clear();
  // Whole rows and columns take the attribute cells that are in view, as the grid shows them.
  const int top = std::max(sel.top, sel.mode == SelectionMode::DisjunctColumns && !sel.colattributes ? 3 : 1);
  // Row 0 and column 0 are left out in every mode. Picked whole columns start at row 3, or at row
  // 1 when the selection includes the column attributes; picked whole rows start at column 4 or 1
  // in the same way.
  const int left = std::max(sel.left, sel.mode == SelectionMode::DisjunctRows && !sel.rowattributes ? 4 : 1);
  for (int r = top; r <= std::min(sel.bottom, sheet.rowcount() - 1); ++r) rows.push_back(r);
  for (int c = left; c <= std::min(sel.right, sheet.colcount() - 1); ++c)
    if (sel.mode != SelectionMode::DisjunctColumns || sel.columnset(c)) cols.push_back(c);
  // Both lists are emptied together, so callers need to test only one of them, as cutcells and
  // cutwork do with rows.
  if (rows.empty() || cols.empty()) {
    rows.clear();
    cols.clear();
  }
}

QString copycells(const DataSheet& sheet, const SheetSelection& sel)
{
  std::vector<int> rows, cols;
  clipboardarea(sheet, sel, rows, cols);
  return sheettext(sheet, rows, cols);
}

namespace {

// Writes `text` into rows top..bottom of the listed columns a block of rows at a time (the rows
// beyond the grid left out). False, part written, once `keepgoing` (hearing from + part * the
// share written) answers false.
bool writerows(SheetGrid& g, const std::vector<int>& cols, int top, int bottom, std::string_view text,
               const SheetKeepgoing& keepgoing, double from, double part)
{
  // setblock replaces a whole block of B rows in one column, so the range is walked by block, not
  // by row.
  constexpr int B = SheetGrid::blockrows;
  bottom = std::min(bottom, g.rowcount() - 1);
  if (top > bottom || cols.empty()) return true;
  const int first = top / B, last = bottom / B;
  const double blocks = static_cast<double>(last - first + 1) * static_cast<double>(cols.size());
  // A block costs a few steps a row.
  const int every = checkstride(10.0 * B);
  // One buffer of views serves all blocks. It holds no copies, so the caller's text must stay
  // alive until the last block is written.
  std::vector<std::string_view> texts(B);
  long long done = 0;
  for (const int c : cols) {
    if (c < 0 || c >= g.colcount()) continue;
    for (int blk = first; blk <= last; ++blk, ++done) {
      // `done` counts blocks over all columns, and the callback is also asked once before the
      // first write. With from 0.7 and part 0.3, as in cutwork, half of the blocks written reports
      // 0.85.
      if (keepgoing && done % every == 0 && !keepgoing(from + part * static_cast<double>(done) / blocks)) return false;
      for (int k = 0; k < B; ++k) {
        const int r = blk * B + k;
        // The first and last block may reach outside top..bottom; those rows are given their
        // present text again, or setblock would overwrite them.
        texts[static_cast<std::size_t>(k)] = r >= top && r <= bottom ? text : g.cell(r, c);
      }
      g.setblock(c, blk, texts.data());
    }
  }
  return true;
}

} // namespace

// The text goes into `bytes` before the cells are emptied, since both steps use the same grid.
// After a stop the work has no grid, though `bytes` may already be filled.
SheetWork cutwork(SheetGrid grid, const std::vector<int>& rows, const std::vector<int>& cols, QByteArray& bytes,
                  const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  if (rows.empty()) return work;
  // Copying is the larger part of the work.
  bytes = copiedbytes(grid, rows, cols,
                      keepgoing ? SheetKeepgoing([&keepgoing](double done) { return keepgoing(0.7 * done); }) : SheetKeepgoing());
  // copiedbytes has no result that tells of a stop, so the callback is asked again here; otherwise
  // cells could be emptied after an incomplete copy.
  if (keepgoing && !keepgoing(0.7)) return work;
  // The clipboard area's rows are one run.
  if (!writerows(grid, cols, rows.front(), rows.back(), {}, keepgoing, 0.7, 0.3)) return work;
  work.grid = std::move(grid);
  return work;
}

QString cutcells(Workbook& book, const SheetSelection& sel)
{
  std::vector<int> rows, cols;
  clipboardarea(book.sheet, sel, rows, cols);
  // Read before commitwork puts the new grid in place, as these cells are empty afterwards.
  const QString text = sheettext(book.sheet, rows, cols);
  if (rows.empty()) return text;
  // Cutting loses data like any other change, so it can be undone.
  QByteArray bytes;
  commitwork(book, cutwork(book.sheet.grid(), rows, cols, bytes));
  return text;
}

void pasteorigin(const SheetSelection& sel, int& r, int& c)
{
  // The fixed origins match the first row and column clipboardarea takes, so whole columns or rows
  // paste back in line. Column 5 picked without its attributes gives row 3, column 5; row 7 picked
  // with its attributes gives row 7, column 1.
  r = sel.mode == SelectionMode::DisjunctColumns ? (sel.colattributes ? 1 : 3) : std::max(sel.top, 1);
  c = sel.mode == SelectionMode::DisjunctRows ? (sel.rowattributes ? 1 : 4) : std::max(sel.left, 1);
}

void pastecells(Workbook& book, int r, int c, const QString& text)
{
  if (text.isEmpty()) return;
  commitwork(book, pastework(book.sheet.grid(), r, c, text));
}

SheetWork pastework(SheetGrid grid, int r, int c, const QString& text, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  if (text.isEmpty()) return work;
  // Reading the text is about a third of the work, writing the grid the rest.
  const auto share = [&keepgoing](double from, double part) -> SheetKeepgoing {
    // Without a callback the wrapper must be empty too, or the callee would see a callback that is
    // set and call through it to an empty one.
    if (!keepgoing) return {};
    // Maps the progress of one step, 0 to 1, onto its share of the whole: share(0.35, 0.65)
    // reports 0.675 when the writing is half done.
    return [&keepgoing, from, part](double done) { return keepgoing(from + part * done); };
  };
  PastedLines joined;
  const PastedCells cells = texttocells(text, &joined, share(0, 0.35));
  if (keepgoing && !keepgoing(0.35)) return work;
  // Held in 64 bits so that adding the paste position below cannot overflow.
  const long long lines = static_cast<long long>(cells.rows()), width = cells.width();
  r = std::max(r, 1);
  c = std::max(c, 1);
  // r + lines is the row count the paste needs: 10 lines at row 5 fill rows 5 to 14 and need 15
  // rows. The larger of that and the present size is tested, because a paste inside the sheet does
  // not make it smaller.
  if (!SheetGrid::canhold(std::max<long long>(grid.rowcount(), r + lines), std::max<long long>(grid.colcount(), c + width))) {
    // The refusal travels in the result and is shown by commitwork; no dialog is opened here.
    work.refusal = QStringLiteral("The sheet cannot grow that large");
    return work;
  }
  if (!pastecells(grid, r, c, cells, share(0.35, 0.65))) return work;
  // The notices must be made after the paste and before the grid is moved out, because the lambda
  // reads the column names in row 2 of the pasted grid.
  QStringList notices;
  for (const QString& notice : {pastedlinesnotice(joined, cells.rows()), pastedgroupednotice(cells, joined, r, c, [&grid](int col) {
                                  const std::string_view name = grid.cell(2, col);
                                  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
                                })})
    if (!notice.isEmpty()) notices << notice;
  work.notice = notices.join(QLatin1Char('\n'));
  work.grid = std::move(grid);
  return work;
}

// Every command that changes the sheet ends here: its new grid in place, recorded.
void commitwork(Workbook& book, SheetWork&& work)
{
  // A refusal ends everything: no grid is recorded and no other message is shown.
  if (!work.refusal.isEmpty()) {
    dialogs().error(work.refusal);
    return;
  }
  if (work.grid) {
    book.undostore.commit(std::move(*work.grid), work.bound);
    // Moving out of the optional leaves it set with an emptied grid inside; the reset makes it
    // read as "no grid" again.
    work.grid.reset();
    if (!work.notice.isEmpty()) dialogs().information(work.notice);
  }
  // Shown whether or not there was a grid, unlike the notice, which belongs to a committed change.
  if (!work.warning.isEmpty()) dialogs().warning(work.warning);
}

QByteArray copiedbytes(const SheetGrid& grid, const std::vector<int>& rows, const std::vector<int>& cols,
                       const SheetKeepgoing& keepgoing)
{
  // The lambda's i and j are positions in the two lists, not sheet positions: with rows {3, 4} and
  // cols {5, 9}, cell (1, 1) of the text is sheet cell (4, 9). Lists with gaps therefore come out
  // as one closed block.
  return gridtoutf8(
      static_cast<int>(rows.size()), static_cast<int>(cols.size()),
      [&](int i, int j) { return grid.cell(rows[static_cast<std::size_t>(i)], cols[static_cast<std::size_t>(j)]); }, false,
      keepgoing);
}

// Inserting and removing ---------------------------------------------------------------------

void insertsheetrows(Workbook& book, int at, int count) { commitwork(book, insertrowswork(book.sheet.grid(), at, count)); }

void insertsheetcolumns(Workbook& book, int at, int count) { commitwork(book, insertcolumnswork(book.sheet.grid(), at, count)); }

SheetWork insertrowswork(SheetGrid g, int at, int count)
{
  SheetWork work;
  if (count <= 0) return work;
  // A position beyond the end is pulled back to the row count, which appends: with 10 rows (0 to
  // 9), 50 becomes 10. A position among the attribute rows becomes 3.
  at = std::clamp(at, 3, std::max(g.rowcount(), 3));
  if (!sheetcanhold(static_cast<long long>(g.rowcount()) + count, g.colcount())) return work;
  // After the clamp this holds only for a grid of fewer than 3 rows, which first gets its
  // attribute rows.
  if (g.rowcount() < at) g.resize(at, g.colcount());
  // New rows look like the row above the insertion point, or get the defaults at the top.
  const std::string colour = at == 3 ? std::string("Black") : std::string(g.cell(at - 1, 1));
  // Colour and symbol are copied into strings because a view into the grid may not survive
  // insertrows.
  const std::string symbol = at == 3 ? std::string("Dot") : std::string(g.cell(at - 1, 2));
  g.insertrows(at, count);
  for (int r = at; r < at + count; ++r) {
    g.setcell(r, 1, colour);
    g.setcell(r, 2, symbol);
    // Default names count from the first data row, so row 3 is "r1" and a row inserted at 12 is
    // "r10". The loop names the new rows alone, so a name may then occur twice.
    g.setcell(r, 3, prefixed('r', std::to_string(r - 2)));
  }
  work.grid = std::move(g);
  return work;
}

SheetWork insertcolumnswork(SheetGrid g, int at, int count)
{
  SheetWork work;
  if (count <= 0) return work;
  // The same clamp as for rows, with column 4 as the first data column.
  at = std::clamp(at, 4, std::max(g.colcount(), 4));
  if (!sheetcanhold(g.rowcount(), static_cast<long long>(g.colcount()) + count)) return work;
  if (g.colcount() < at) g.resize(g.rowcount(), at);
  g.insertcolumns(at, count);
  for (int c = at; c < at + count; ++c) {
    // A new column does not take over its neighbour's attributes, as a new row does: its type is
    // "-" and its name counts from column 4, which is "c1".
    g.setcell(1, c, "-");
    g.setcell(2, c, prefixed('c', std::to_string(c - 3)));
  }
  work.grid = std::move(g);
  return work;
}

namespace {
// With a runner, committing the result is left to the runner. It may also call the function after
// the command has returned, so the lambdas passed in must capture by value and hold no reference
// to the command's locals.
void runwork(Workbook& book, const SheetRunner& run, const QString& label, SheetWorkFunction work)
{
  if (run) run(label, std::move(work));
  else commitwork(book, work(book.sheet.grid(), {}));
}
} // namespace

void insertrowscommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run)
{
  int count = 0;
  if (!askcount(QStringLiteral("Insert more rows"), QStringLiteral("Number of rows:"), count)) return;
  // Zero is let through: insertrowswork then returns no grid, and nothing is recorded.
  if (count < 0) {
    dialogs().error(QStringLiteral("The number of rows cannot be negative"));
    return;
  }
  runwork(book, run, QStringLiteral("Inserting rows ..."), [at = std::max(sel.top, 3), count](SheetGrid g, const SheetKeepgoing&) {
    return insertrowswork(std::move(g), at, count);
  });
}

void insertcolumnscommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run)
{
  int count = 0;
  if (!askcount(QStringLiteral("Insert more columns"), QStringLiteral("Number of columns:"), count)) return;
  if (count < 0) {
    dialogs().error(QStringLiteral("The number of columns cannot be negative"));
    return;
  }
  runwork(book, run, QStringLiteral("Inserting columns ..."), [at = std::max(sel.left, 4), count](SheetGrid g, const SheetKeepgoing&) {
    return insertcolumnswork(std::move(g), at, count);
  });
}

void removecommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run)
{
  runwork(book, run, QStringLiteral("Removing ..."), [sel](SheetGrid g, const SheetKeepgoing&) { return removework(std::move(g), sel); });
}

SheetWork removework(SheetGrid g, const SheetSelection& sel)
{
  SheetWork work;
  // Removal needs whole rows or whole columns picked from the data area on. A pick that starts in
  // the attribute rows or columns, or a selection of another mode, removes nothing.
  if (sel.mode == SelectionMode::DisjunctRows && sel.top >= 3) {
    std::vector<int> rows;
    for (int r = sel.top; r <= std::min(sel.bottom, g.rowcount() - 1); ++r)
      if (sel.rowpicked(r)) rows.push_back(r);
    // Removed in one call from a full list; taking them out one at a time would shift the numbers
    // of the rows still to go.
    g.removerows(rows);
  } else if (sel.mode == SelectionMode::DisjunctColumns && sel.left >= 4) {
    std::vector<int> cols;
    for (int c = sel.left; c <= std::min(sel.right, g.colcount() - 1); ++c)
      if (sel.columnset(c)) cols.push_back(c);
    g.removecolumns(cols);
  }
  work.grid = std::move(g);
  return work;
}

void fillcells(Workbook& book, const SheetSelection& sel, const QString& value)
{
  commitwork(book, fillwork(book.sheet.grid(), sel, value));
}

SheetWork fillwork(SheetGrid g, const SheetSelection& sel, const QString& value, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  // Must outlive writerows, since `text` is only a view of these bytes.
  const QByteArray v = value.toUtf8();
  const std::string_view text(v.constData(), static_cast<std::size_t>(v.size()));
  // Data cells only: the names, types and attributes of a picked row or column keep theirs.
  std::vector<int> cols;
  for (int c = 4; c < g.colcount(); ++c)
    if (sel.hascolumn(c)) cols.push_back(c);
  // The selection may reach below the grid; writerows cuts the range at the last row, so filling
  // never makes the sheet grow.
  if (!writerows(g, cols, std::max(sel.top, 3), sel.bottom, text, keepgoing, 0, 1)) return work;
  work.grid = std::move(g);
  return work;
}

void fillcommand(Workbook& book, const SheetSelection& sel, const SheetRunner& run)
{
  const std::optional<QString> answer = dialogs().input(QStringLiteral("Fill selected area"), QStringLiteral("Value:"), {});
  // An empty answer counts as a cancel, so cells cannot be emptied this way.
  if (!answer || answer->isEmpty()) return;
  runwork(book, run, QStringLiteral("Filling ..."), [sel, value = *answer](SheetGrid g, const SheetKeepgoing& keepgoing) {
    return fillwork(std::move(g), sel, value, keepgoing);
  });
}

// Sorting --------------------------------------------------------------------------------------

namespace {

// The value of `kind` is also its rank in comparekeys: numbers before texts before empty cells.
// `text` is a view and lasts only as long as the cell it was made from.
struct SortKey {
  int kind = 2;   // 0 number, 1 text, 2 empty
  double number = 0;
  std::string_view text;
};

SortKey sortkey(std::string_view cell, std::string& scratch)
{
  SortKey k;
  k.text = cell;
  if (cell.empty()) return k;
  k.kind = cellnumber(cell, k.number, scratch) ? 0 : 1;
  return k;
}

// Kinds are compared first, so a number never meets a text by value. Numbers go by value, 9 before
// 10, and texts by their bytes, so "B" comes before "a".
int comparekeys(const SortKey& a, const SortKey& b)
{
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.kind == 0) return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
  const int c = a.text.compare(b.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int comparecells(std::string_view a, std::string_view b)
{
  std::string scratch;
  // One scratch string can serve both keys, because a key keeps the parsed number and a view of
  // the cell itself, not of the scratch.
  return comparekeys(sortkey(a, scratch), sortkey(b, scratch));
}

bool sortsheetrows(SheetGrid& src, int keycol, bool descending, const SheetKeepgoing& keepgoing)
{
  const int rows = src.rowcount();
  // Rows 0 to 2 stay in place, so four rows hold a single data row and need no sorting. This and a
  // key column outside the grid count as success, with the grid unchanged.
  if (rows <= 4 || keycol < 0 || keycol >= src.colcount()) return true;
  // The keys fall in three runs: numbers, texts and empty cells (last whichever the direction).
  // Numbers, the usual keys, are put in order by their bits, several times quicker than by
  // comparisons on a million rows; texts by comparison. Each run keeps the order of equal keys.
  // Reading the keys and sorting them are a third of the work, moving the rows the rest.
  std::vector<double> numbers;
  std::vector<int> numberrows, emptyrows;
  // The views point into the grid, so nothing may change it before the texts are sorted and their
  // rows listed.
  std::vector<std::pair<std::string_view, int>> texts;
  numbers.reserve(static_cast<std::size_t>(rows));
  numberrows.reserve(static_cast<std::size_t>(rows));
  std::string scratch;
  src.eachcell(keycol, 3, rows - 1, [&](int r, std::string_view cell) {
    const SortKey k = sortkey(cell, scratch);
    if (k.kind == 2) {
      emptyrows.push_back(r);
    } else if (k.kind == 1) {
      texts.emplace_back(cell, r);
    } else {
      // -0 and +0 are one key; descending is ascending of the negated keys, equal ones in order.
      const double v = descending ? -k.number : k.number;
      numbers.push_back(v == 0 ? 0.0 : v);
      numberrows.push_back(r);
    }
  });
  if (keepgoing && !keepgoing(0.15)) return false;
  // order[i] is the old row that goes to place i. The first three entries keep the attribute rows,
  // and the three runs fill the rest, each data row once.
  std::vector<int> order(static_cast<std::size_t>(rows));
  std::iota(order.begin(), order.begin() + 3, 0);
  std::vector<std::uint32_t> byvalue(numbers.size());
  // The result holds positions in `numbers`, which numberrows turns into sheet rows: keys {5, 2}
  // from rows {3, 6} give positions {1, 0} and so rows 6, 3.
  radixorder(numbers.data(), numbers.size(), byvalue.data());
  // The swap really frees the memory, which clear would not, before the rows are moved.
  std::vector<double>().swap(numbers);
  std::stable_sort(texts.begin(), texts.end(), [descending](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first);
    // The comparison is turned round, not the sorted list, so equal texts keep their sheet order
    // when descending too.
    return descending ? c > 0 : c < 0;
  });
  auto next = order.begin() + 3;
  const auto putnumbers = [&] {
    for (const std::uint32_t k : byvalue) *next++ = numberrows[k];
  };
  const auto puttexts = [&] {
    for (const auto& t : texts) *next++ = t.second;
  };
  // With "5", "b", "", "2", "a" in rows 3 to 7, ascending gives rows 6, 3, 7, 4, 5 and descending
  // 4, 7, 3, 6, 5: the empty cell stays last both ways.
  if (descending) {
    puttexts();
    putnumbers();
  } else {
    putnumbers();
    puttexts();
  }
  std::copy(emptyrows.begin(), emptyrows.end(), next);
  if (keepgoing && !keepgoing(0.3)) return false;
  return src.permuterows(order, keepgoing ? SheetKeepgoing([&keepgoing](double done) { return keepgoing(0.3 + 0.7 * done); })
                                          : SheetKeepgoing());
}

SheetWork sortwork(SheetGrid grid, int keycol, bool descending, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  // After a stop the grid may be only partly rearranged; it is dropped here and never reaches the
  // workbook.
  if (sortsheetrows(grid, keycol, descending, keepgoing)) work.grid = std::move(grid);
  return work;
}

int sortkeycolumn(const DataSheet& sheet, const SheetSelection& sel)
{
  int top, bottom, left, right;
  if (boundselected(sheet, sel, top, bottom, left, right) == 0) {
    dialogs().error(QStringLiteral("No data columns selected"));
    // Zero can stand for "no key", as data columns start at 4.
    return 0;
  }
  // The key is the leftmost selected column that holds data, so empty columns at the left of the
  // selection are passed over.
  return std::max(left, 4);
}

void sortcommand(Workbook& book, const SheetSelection& sel, bool descending)
{
  // The selection decides the key column only; the rows sorted are all data rows of the sheet.
  const int key = sortkeycolumn(book.sheet, sel);
  // Recorded after sorting, so that undo gives back the unsorted sheet.
  if (key > 0) commitwork(book, sortwork(book.sheet.grid(), key, descending));
}

// Finding and replacing ------------------------------------------------------------------------

bool cellmatches(const QString& cell, const QString& findtext, const FindOptions& options)
{
  // The word in any case finds empty cells. A cell that contains the word itself can still match
  // below, unlike in replacework, where "EMPTY" hits empty cells alone.
  if (cell.isEmpty() && findtext.compare(QLatin1String("EMPTY"), Qt::CaseInsensitive) == 0) return true;
  const Qt::CaseSensitivity cs = options.casesensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (options.wholeword) return cell.compare(findtext, cs) == 0;
  return cell.contains(findtext, cs);
}

void stepcell(const DataSheet& sheet, bool forward, int firstcol, int firstrow, int& col, int& row)
{
  // Steps down a column and then on to the next, wrapping round at the ends. With rows 3 to 5,
  // forward from row 5 of column 4 leads to row 3 of column 5, and backward leads from there to
  // where it came from.
  const int lastrow = sheet.rowcount() - 1;
  const int lastcol = sheet.colcount() - 1;
  if (forward) {
    if (++row > lastrow) {
      row = firstrow;
      if (++col > lastcol) col = firstcol;
    }
  } else {
    if (--row < firstrow) {
      row = lastrow;
      if (--col < firstcol) col = lastcol;
    }
  }
}

bool findnext(const DataSheet& sheet, const QString& findtext, const FindOptions& options, bool forward, int firstcol,
              int firstrow, int& startcol, int& startrow, int& foundcol, int& foundrow, const SheetKeepgoing& keepgoing)
{
  const int lastrow = sheet.rowcount() - 1;
  const int lastcol = sheet.colcount() - 1;
  if (firstrow > lastrow || firstcol > lastcol) {
    dialogs().error(QStringLiteral("Not found"));
    return false;
  }
  int col = startcol, row = startrow;
  // A start that the sheet no longer has (it shrank, or an attribute area was hidden).
  if (col < firstcol || col > lastcol || row < firstrow || row > lastrow) {
    // The search ends when it is back at its starting cell. From a cell outside the range it would
    // never get back there, and a text that is not found would loop for ever.
    col = firstcol;
    row = firstrow;
  }
  const int c0 = col, r0 = row;
  // A cell costs some hundred steps (its text made and compared).
  const long long every = checkstride(100), cells = static_cast<long long>(lastrow - firstrow + 1) * (lastcol - firstcol + 1);
  long long seen = 0;
  // The test stands at the end because the start is also the stopping cell: the start is examined
  // first, then each other cell once.
  do {
    // A stop returns false without a message and leaves the start and found positions as they
    // were.
    if (keepgoing && ++seen % every == 0 && !keepgoing(static_cast<double>(seen) / static_cast<double>(cells))) return false;
    if (cellmatches(sheet.cell(row, col), findtext, options)) {
      foundcol = col;
      foundrow = row;
      // The next start is one step beyond the hit, in the direction of the search, so a repeated
      // call does not find the same cell again.
      stepcell(sheet, forward, firstcol, firstrow, col, row);
      startcol = col;
      startrow = row;
      return true;
    }
    stepcell(sheet, forward, firstcol, firstrow, col, row);
  } while (col != c0 || row != r0);
  dialogs().error(QStringLiteral("Not found"));
  return false;
}

int replacecells(Workbook& book, const SheetSelection& sel, const QString& findtext, const QString& replacement,
                 const FindOptions& options, int firstcol, int firstrow)
{
  int count = 0;
  // When nothing matched, commitwork shows the "Not found" refusal and the count returned is 0.
  commitwork(book, replacework(book.sheet.grid(), sel, findtext, replacement, options, firstcol, firstrow, count));
  return count;
}

SheetWork replacework(SheetGrid g, const SheetSelection& sel, const QString& findtext, const QString& replacement,
                      const FindOptions& options, int firstcol, int firstrow, int& count, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  count = 0;
  const bool empties = findtext.compare(QLatin1String("EMPTY"), Qt::CaseInsensitive) == 0;
  const QByteArray u = replacement.toUtf8();
  const std::string_view utext(u.constData(), static_cast<std::size_t>(u.size()));
  const Qt::CaseSensitivity cs = options.casesensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // An empty find text would match every cell and overwrite the whole selection.
  if (findtext.isEmpty()) {
    work.refusal = QStringLiteral("Not found");
    return work;
  }
  // "EMPTY" reaches every selected cell, attributes included; other texts the visible cells.
  const int top = empties ? 0 : firstrow;
  const int left = empties ? 0 : firstcol;
  // A cell costs some hundred steps (its text made and compared).
  const int every = checkstride(100);
  const int rowfrom = std::max({top, sel.top, 0}), rowto = std::min(sel.bottom, g.rowcount() - 1);
  // The product is zero or negative when the selection lies outside the grid; the lower limit of 1
  // keeps the divisor positive.
  const double cells = std::max(1.0, static_cast<double>(rowto - rowfrom + 1) * (g.colcount() - std::max(left, 0)));
  long long seen = 0;
  for (int c = std::max(left, 0); c < g.colcount(); ++c) {
    if (!sel.hascolumn(c)) continue;
    for (int r = rowfrom; r <= rowto; ++r) {
      if (keepgoing && ++seen % every == 0 && !keepgoing(static_cast<double>(seen) / cells)) {
        // The replacements made so far are lost with the dropped grid, so the count must go back
        // to 0.
        count = 0;
        return work;
      }
      bool hit;
      if (empties) {
        // In this mode the case and whole-word options play no part.
        hit = g.cellempty(r, c);
      } else {
        const std::string_view v = g.cell(r, c);
        const QString cell = QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
        hit = options.wholeword ? cell.compare(findtext, cs) == 0 : cell.contains(findtext, cs);
      }
      if (hit) {
        // The whole cell is overwritten, not just the part that matched: replacing "ab" by "X"
        // turns "cabin" into "X".
        g.setcell(r, c, utext);
        ++count;
      }
    }
  }
  // Returning a refusal without a grid keeps a search without hits from being recorded as a
  // change.
  if (count == 0) {
    work.refusal = QStringLiteral("Not found");
    return work;
  }
  work.grid = std::move(g);
  work.bound = true;
  return work;
}
