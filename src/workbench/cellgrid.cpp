/*
 * Holds the texts and background colours of a table shown by Qt views, each cell found by one key,
 * row times column count plus column. Texts lie either in a vector with a place for every cell
 * (dense) or in a map of the non-empty ones (sparse), and the grid moves between the two as it
 * fills or is resized. One block of numbers can lie over the texts and is turned into text only
 * when read, so a read asks the block first. Writers announce their change at once, unless an open
 * update gathers them into one model reset.
 */
#include "workbench/cellgrid.h"

#include "workbench/heap.h"

#include "numerics/numbers.h"
#include "workbench/resulttext.h"

CellGrid::CellGrid(QObject* parent) : QAbstractTableModel(parent) {}

QString CellGrid::text(long long k) const
{
  if (dense) return cells[static_cast<std::size_t>(k)];
  const auto it = sparse.find(k);
  return it == sparse.end() ? QString() : it->second;
}

// Writes only the stored text beneath the number block; setCell also marks the block's cell,
// without which the number would go on showing.
void CellGrid::settext(long long k, const QString& t)
{
  if (dense) {
    cells[static_cast<std::size_t>(k)] = t;
  } else if (t.isEmpty()) {
    // Empty texts have no entry in the map, so its size is the number of filled cells that is
    // compared with densefrom below.
    sparse.erase(k);
  } else {
    sparse[k] = t;
    if (maydense && static_cast<long long>(sparse.size()) >= densefrom(static_cast<long long>(nrows) * ncols)) todense();
  }
}

void CellGrid::todense()
{
  // The vector is made before any member changes, so memory that cannot be had leaves the sparse
  // texts as they were.
  Texts next(static_cast<std::size_t>(nrows) * static_cast<std::size_t>(ncols));
  for (auto& [k, t] : sparse) next[static_cast<std::size_t>(k)] = std::move(t);
  // Swapping with an empty map gives its memory back; clear() could keep the buckets.
  SparseTexts().swap(sparse);
  cells = std::move(next);
  dense = true;
}

void CellGrid::setSize(int rows, int cols) { setSize(rows, cols, {}); }

// Cells inside both the old and the new size keep their text, number and colour. False when
// keepgoing says stop, with the grid unchanged, since all members are changed after the last time
// it is asked.
bool CellGrid::setSize(int rows, int cols, const std::function<bool(double)>& keepgoing)
{
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (rows == nrows && cols == ncols) return true;
  const long long total = static_cast<long long>(rows) * cols;
  const bool fits = total <= densecells;
  // The texts that stay decide whether the cells are laid out now.
  long long kept = 0;
  // Up to smallcells cells nothing is counted: kept stays 0 and densefrom(total) alone decides.
  if (fits && total > smallcells) {
    if (dense) {
      for (int r = 0; r < std::min(rows, nrows); ++r)
        for (int c = 0; c < std::min(cols, ncols); ++c) kept += cells[static_cast<std::size_t>(key(r, c))].isEmpty() ? 0 : 1;
    } else if (ncols > 0) {
      for (const auto& [k, t] : sparse) kept += k / ncols < rows && k % ncols < cols ? 1 : 0;
    }
  }
  const bool nextdense = fits && kept >= densefrom(total);
  std::vector<QString, LargeAllocator<QString>> next;
  if (nextdense) {
    const std::size_t count = static_cast<std::size_t>(total);
    if (!keepgoing) {
      next.resize(count);
    } else {
      // The memory of millions of cells is first touched here, slice by slice.
      constexpr std::size_t slice = std::size_t{1} << 17;
      // Reserved whole, so that growing by slices never moves the cells already made.
      next.reserve(count);
      for (std::size_t made = 0; made < count; made += slice) {
        // For 300000 cells it is asked at 0, 131072 and 262144 made, with shares 0, 0.44 and 0.87;
        // the last slice is cut to the count.
        if (!keepgoing(static_cast<double>(made) / static_cast<double>(count))) return false;
        next.resize(std::min(count, made + slice));
      }
    }
  }
  // The reset begins only after the last early return; one left open would keep the views waiting
  // for its end.
  if (!updating) beginResetModel();
  // The number block stays numbers, cut to the new size: turning a block of millions into texts
  // only to drop them would cost more than the block.
  numbers.rows = std::max(0, std::min(numbers.rows, rows - numbers.r0));
  // A block only shrinks here: cut from 10 columns to 4, it still shows 4 when the grid is widened
  // to 10 again.
  numbers.cols = std::max(0, std::min(numbers.cols, cols - numbers.c0));
  if (numbers.rows == 0 || numbers.cols == 0) numbers = NumberBlock();
  std::unordered_map<long long, QString> nextsparse;
  auto keep = [&](int r, int c, QString&& t) {
    if (r >= rows || c >= cols || t.isEmpty()) return;
    // The key changes with the column count: cell (1, 2) has key 5 in a grid of 3 columns and 7 in
    // one of 5.
    const long long k = static_cast<long long>(r) * cols + c;
    if (nextdense) next[static_cast<std::size_t>(k)] = std::move(t);
    else nextsparse.emplace(k, std::move(t));
  };
  if (dense) {
    for (int r = 0; r < std::min(rows, nrows); ++r)
      for (int c = 0; c < std::min(cols, ncols); ++c) keep(r, c, std::move(cells[static_cast<std::size_t>(key(r, c))]));
  } else {
    for (auto& [k, t] : sparse) keep(static_cast<int>(k / ncols), static_cast<int>(k % ncols), std::move(t));
  }
  std::unordered_map<long long, QColor> nextBackgrounds;
  for (const auto& [k, color] : backgrounds) {
    const int r = static_cast<int>(k / ncols), c = static_cast<int>(k % ncols);
    if (r < rows && c < cols) nextBackgrounds.emplace(static_cast<long long>(r) * cols + c, color);
  }
  cells = std::move(next);
  sparse = std::move(nextsparse);
  dense = nextdense;
  backgrounds = std::move(nextBackgrounds);
  // The old sizes had to stand until here, because the loops above split the old keys by them.
  nrows = rows;
  ncols = cols;
  maydense = fits && !mostlyblock();
  if (!updating) endResetModel();
  return true;
}

// Empties the cells but keeps the size and the dense or sparse layout. With the block gone, a
// sparse grid may become dense again if its size allows.
void CellGrid::clear()
{
  if (!updating) beginResetModel();
  for (auto& s : cells) s.clear();
  sparse.clear();
  backgrounds.clear();
  numbers = NumberBlock();
  maydense = static_cast<long long>(nrows) * ncols <= densecells;
  if (!updating) endResetModel();
}

void CellGrid::setCell(int r, int c, const QString& text)
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return;
  settext(key(r, c), text);
  // The mark makes the stored text show in place of the number, even an empty one: setting ""
  // blanks the cell.
  if (numbers.holds(r, c)) numbers.replaced[numbers.mark(r, c)] = true;
  if (!updating) emit dataChanged(index(r, c), index(r, c));
}

// Expects a cell inside the grid, which cell() checks first. All parts come as arguments, so
// nothing is read from a grid's own members.
QString CellGrid::celltext(int r, int c, int cols, bool dense, const Texts& cells, const SparseTexts& sparse,
                          const NumberBlock& numbers, char separator)
{
  if (numbers.holds(r, c) && !numbers.replaced[numbers.mark(r, c)]) return numbers.celltext(r, c, separator);
  const long long k = static_cast<long long>(r) * cols + c;
  if (dense) return cells[static_cast<std::size_t>(k)];
  const auto it = sparse.find(k);
  return it == sparse.end() ? QString() : it->second;
}

QString CellGrid::NumberBlock::celltext(int r, int c, char separator) const
{
  // The function counts from the block's own corner: for a block at (1, 1), grid cell (3, 2) asks
  // for text(2, 1).
  if (text) return text(r - r0, c - c0, separator);
  return resulttextin((*values)[at(r, c)], digits, separator);
}

QString CellGrid::cell(int r, int c) const
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return {};
  return celltext(r, c, ncols, dense, cells, sparse, numbers, decimalseparator());
}

// The copy shares the characters of the texts and the values of the block, and leaves out the
// background colours. The decimal separator is taken along as it is now.
CellGrid::Snapshot CellGrid::snapshot() const
{
  Snapshot s;
  s.nrows = nrows;
  s.ncols = ncols;
  s.dense = dense;
  s.cells = cells;
  s.sparse = sparse;
  s.numbers = numbers;
  s.separator = decimalseparator();
  return s;
}

// The values lie row by row: with 3 columns, the one at row 1, column 2 of the block is values[5].
void CellGrid::setNumbers(int r0, int c0, int rows, int cols, std::vector<double> values, int digits)
{
  const std::size_t stride = static_cast<std::size_t>(std::max(cols, 0));
  setNumbers(r0, c0, rows, cols, std::make_shared<const std::vector<double>>(std::move(values)), stride, 1, digits);
}

void CellGrid::setNumbers(int r0, int c0, int rows, int cols, std::shared_ptr<const std::vector<double>> values,
                          std::size_t rowstride, std::size_t colstride, int digits)
{
  NumberBlock block;
  block.r0 = r0;
  block.c0 = c0;
  block.rows = rows;
  block.cols = cols;
  block.rowstride = rowstride;
  block.colstride = colstride;
  block.digits = digits;
  const int inrows = std::max(0, std::min(rows, nrows - r0)), incols = std::max(0, std::min(cols, ncols - c0));
  // The greatest index the part inside the grid can reach: 2 rows of 3 with strides 3 and 1 give 1
  // * 3 + 2 * 1 = 5, so 6 values are needed. With fewer, the block gets no values and setblock
  // does not install it.
  const std::size_t last = inrows > 0 && incols > 0 ? static_cast<std::size_t>(inrows - 1) * rowstride +
                                                          static_cast<std::size_t>(incols - 1) * colstride
                                                    : 0;
  if (values && last < values->size()) block.values = std::move(values);
  setblock(std::move(block));
}

void CellGrid::setTexts(int r0, int c0, int rows, int cols, BlockText text)
{
  NumberBlock block;
  block.r0 = r0;
  block.c0 = c0;
  block.rows = rows;
  block.cols = cols;
  block.text = std::move(text);
  setblock(std::move(block));
}

// Puts a new block in place of the old one, whose numbers first become texts and so stay wherever
// the new block does not cover them. This happens even when the new block is then refused as empty
// or lying at a negative corner.
void CellGrid::setblock(NumberBlock block)
{
  if (!updating) beginResetModel();
  numbersToTexts();
  // Only the part inside the grid shows.
  block.rows = std::max(0, std::min(block.rows, nrows - block.r0));
  block.cols = std::max(0, std::min(block.cols, ncols - block.c0));
  if ((block.values || block.text) && block.r0 >= 0 && block.c0 >= 0 && block.rows > 0 && block.cols > 0) {
    block.markcols = block.cols;
    // No cell is replaced yet, so the block hides the texts already stored beneath it.
    block.replaced.assign(static_cast<std::size_t>(block.rows) * static_cast<std::size_t>(block.cols), false);
    numbers = std::move(block);
    // A grid that is mostly its block keeps its other texts apart: a text handle for every cell
    // would be most of its memory.
    if (mostlyblock()) {
      if (dense) {
        for (std::size_t k = 0; k < cells.size(); ++k)
          if (!cells[k].isEmpty()) sparse.emplace(static_cast<long long>(k), std::move(cells[k]));
        Texts().swap(cells);
        dense = false;
      }
      // Keeps settext from laying the cells out again as texts are added; setSize and clear decide
      // it anew.
      maydense = false;
    }
  }
  if (!updating) endResetModel();
}

void CellGrid::numbersToTexts()
{
  NumberBlock block = std::move(numbers);
  // Moving from the block can leave its row and column counts behind, so it is reset to cover
  // nothing.
  numbers = NumberBlock();
  // Marked cells are skipped because their stored text is the newer one. The others are written
  // with the digits of the block and the present decimal separator, which no longer follow a later
  // change.
  for (int r = block.r0; r < block.r0 + block.rows; ++r)
    for (int c = block.c0; c < block.c0 + block.cols; ++c)
      if (!block.replaced[block.mark(r, c)]) settext(key(r, c), block.celltext(r, c, decimalseparator()));
}

void CellGrid::setBackground(int r, int c, const QColor& color)
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return;
  // An invalid colour removes the entry, and data() then gives the view an empty value, so that
  // its own background shows.
  if (color.isValid()) backgrounds[key(r, c)] = color;
  else backgrounds.erase(key(r, c));
  if (!updating) emit dataChanged(index(r, c), index(r, c), {Qt::BackgroundRole});
}

QColor CellGrid::background(int r, int c) const
{
  const auto it = backgrounds.find(key(r, c));
  return it == backgrounds.end() ? QColor() : it->second;
}

// Exchanges the contents by swapping their storage, without copying cells. The count of open
// updates stays with each grid.
void CellGrid::swapcells(CellGrid& other)
{
  if (&other == this) return;
  beginResetModel();
  std::swap(nrows, other.nrows);
  std::swap(ncols, other.ncols);
  std::swap(dense, other.dense);
  std::swap(maydense, other.maydense);
  cells.swap(other.cells);
  sparse.swap(other.sparse);
  backgrounds.swap(other.backgrounds);
  std::swap(numbers, other.numbers);
  endResetModel();
}

void CellGrid::discardcells()
{
  auto old = std::make_shared<Snapshot>();
  // Taken before the sizes are set to 0 below.
  const long long entries = static_cast<long long>(nrows) * ncols;
  beginResetModel();
  old->cells.swap(cells);
  old->sparse.swap(sparse);
  std::swap(old->numbers, numbers);
  numbers = NumberBlock();
  backgrounds.clear();
  nrows = ncols = 0;
  // An empty vector is the right dense layout for 0 by 0 cells, so the grid can be sized again at
  // once.
  dense = true;
  maydense = true;
  endResetModel();
  freeinbackground(std::move(old), entries);
}

// Updates nest: two begun and ended inside each other count 1, 2, 1, 0, and the reset spans the
// whole. An end without a beginning does nothing.
void CellGrid::beginUpdate()
{
  if (updating++ == 0) beginResetModel();
}

void CellGrid::endUpdate()
{
  if (updating > 0 && --updating == 0) endResetModel();
}

// A cell of a table has no children, so a valid parent has no rows or columns.
int CellGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nrows; }
int CellGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ncols; }

QVariant CellGrid::data(const QModelIndex& index, int role) const
{
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return cell(index.row(), index.column());
  if (role == Qt::BackgroundRole) {
    const QColor c = background(index.row(), index.column());
    return c.isValid() ? QVariant(c) : QVariant();
  }
  return {};
}

void setsignificance(CellGrid& grid, int r, int c, bool significant)
{
  // plaincolor is set as a colour of its own, which replaces an earlier mark but does not remove
  // the entry.
  grid.setBackground(r, c, QColor::fromRgba(significant ? significantcolor : plaincolor));
}

void labelsquaregrid(CellGrid& grid, const QStringList& names)
{
  const int k = static_cast<int>(names.size());
  CellGridUpdate update(grid);
  grid.setSize(k + 1, k + 1);
  // setSize keeps the texts that fit and does nothing at an equal size, so old contents must be
  // cleared here.
  grid.clear();
  for (int i = 1; i <= k; ++i) {
    grid.setCell(0, i, names[i - 1]);
    grid.setCell(i, 0, names[i - 1]);
  }
}

// The names count from 0, the values and marks from 1, as the grid's rows and columns do beside
// their headings. The diagonal stays empty and plain.
void fillpairwisegrid(CellGrid& grid, const QStringList& names, const TarrayDD& value, int digits, const TarrayII& marks)
{
  const int k = static_cast<int>(names.size());
  CellGridUpdate update(grid);
  labelsquaregrid(grid, names);
  for (int r = 1; r <= k; ++r)
    for (int c = 1; c <= k; ++c) {
      // Marks may be missing or have short rows; a cell without one counts as not significant.
      const bool marked = r <= highindex(marks) && c <= highindex(marks[r]) && marks[r][c] != 0;
      // Rows of different lengths are allowed: if row 3 ends at 2, cells (3, 1) and (3, 2) are
      // filled and the rest of the row stays empty.
      if (r != c && r <= highindex(value) && c <= highindex(value[r]))
        grid.setCell(r, c, resulttext(value[r][c], digits));
      setsignificance(grid, r, c, r != c && marked);
    }
}
