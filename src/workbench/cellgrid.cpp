#include "workbench/cellgrid.h"

#include "numerics/numbers.h"
#include "workbench/resulttext.h"

CellGrid::CellGrid(QObject* parent) : QAbstractTableModel(parent) {}

void CellGrid::setSize(int rows, int cols)
{
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (rows == nrows && cols == ncols) return;
  if (!updating) beginResetModel();
  numbersToTexts();
  std::vector<QString, LargeAllocator<QString>> next(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  std::unordered_map<long long, QColor> nextBackgrounds;
  for (int r = 0; r < std::min(rows, nrows); ++r)
    for (int c = 0; c < std::min(cols, ncols); ++c) {
      next[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] =
          std::move(cells[static_cast<std::size_t>(key(r, c))]);
      const auto it = backgrounds.find(key(r, c));
      if (it != backgrounds.end()) nextBackgrounds.emplace(static_cast<long long>(r) * cols + c, it->second);
    }
  cells = std::move(next);
  backgrounds = std::move(nextBackgrounds);
  nrows = rows;
  ncols = cols;
  if (!updating) endResetModel();
}

void CellGrid::clear()
{
  if (!updating) beginResetModel();
  for (auto& s : cells) s.clear();
  backgrounds.clear();
  numbers = NumberBlock();
  if (!updating) endResetModel();
}

void CellGrid::setCell(int r, int c, const QString& text)
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return;
  cells[static_cast<std::size_t>(key(r, c))] = text;
  if (numbers.holds(r, c)) numbers.replaced[numbers.at(r, c)] = true;
  if (!updating) emit dataChanged(index(r, c), index(r, c));
}

QString CellGrid::cell(int r, int c) const
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return {};
  if (numbers.holds(r, c) && !numbers.replaced[numbers.at(r, c)]) {
    char text[formatgeneralsize];
    const double v = numbers.values[numbers.at(r, c)];
    return QString::fromLatin1(text, formatresultto(text, v, numbers.digits, numberSettings().decimalSeparator));
  }
  return cells[static_cast<std::size_t>(key(r, c))];
}

void CellGrid::setNumbers(int r0, int c0, int rows, int cols, std::vector<double> values, int digits)
{
  if (!updating) beginResetModel();
  numbersToTexts();
  // Only the part inside the grid shows.
  const int stride = cols;
  rows = std::max(0, std::min(rows, nrows - r0));
  cols = std::max(0, std::min(cols, ncols - c0));
  if (r0 >= 0 && c0 >= 0 && rows > 0 && cols > 0 &&
      values.size() >= static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride)) {
    numbers.r0 = r0;
    numbers.c0 = c0;
    numbers.rows = rows;
    numbers.cols = cols;
    numbers.stride = stride;
    numbers.digits = digits;
    numbers.values = std::move(values);
    numbers.replaced.assign(numbers.values.size(), false);
  }
  if (!updating) endResetModel();
}

void CellGrid::numbersToTexts()
{
  NumberBlock block = std::move(numbers);
  numbers = NumberBlock();
  for (int r = block.r0; r < block.r0 + block.rows; ++r)
    for (int c = block.c0; c < block.c0 + block.cols; ++c)
      if (!block.replaced[block.at(r, c)]) {
        char text[formatgeneralsize];
        const int n = formatresultto(text, block.values[block.at(r, c)], block.digits, numberSettings().decimalSeparator);
        cells[static_cast<std::size_t>(key(r, c))] = QString::fromLatin1(text, n);
      }
}

void CellGrid::setBackground(int r, int c, const QColor& color)
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return;
  if (color.isValid()) backgrounds[key(r, c)] = color;
  else backgrounds.erase(key(r, c));
  if (!updating) emit dataChanged(index(r, c), index(r, c), {Qt::BackgroundRole});
}

QColor CellGrid::background(int r, int c) const
{
  const auto it = backgrounds.find(key(r, c));
  return it == backgrounds.end() ? QColor() : it->second;
}

void CellGrid::beginUpdate()
{
  if (updating++ == 0) beginResetModel();
}

void CellGrid::endUpdate()
{
  if (updating > 0 && --updating == 0) endResetModel();
}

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
  grid.setBackground(r, c, QColor::fromRgba(significant ? significantcolor : plaincolor));
}

void labelsquaregrid(CellGrid& grid, const QStringList& names)
{
  const int k = static_cast<int>(names.size());
  CellGridUpdate update(grid);
  grid.setSize(k + 1, k + 1);
  grid.clear();
  for (int i = 1; i <= k; ++i) {
    grid.setCell(0, i, names[i - 1]);
    grid.setCell(i, 0, names[i - 1]);
  }
}

void fillpairwisegrid(CellGrid& grid, const QStringList& names, const TarrayDD& value, int digits, const TarrayII& marks)
{
  const int k = static_cast<int>(names.size());
  CellGridUpdate update(grid);
  labelsquaregrid(grid, names);
  for (int r = 1; r <= k; ++r)
    for (int c = 1; c <= k; ++c) {
      const bool marked = r <= highindex(marks) && c <= highindex(marks[r]) && marks[r][c] != 0;
      if (r != c && r <= highindex(value) && c <= highindex(value[r]))
        grid.setCell(r, c, resulttext(value[r][c], digits));
      setsignificance(grid, r, c, r != c && marked);
    }
}
