#include "workbench/cellgrid.h"

#include "numerics/numbers.h"

CellGrid::CellGrid(QObject* parent) : QAbstractTableModel(parent) {}

void CellGrid::setSize(int rows, int cols)
{
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (rows == nrows && cols == ncols) return;
  if (!updating) beginResetModel();
  std::vector<QString> next(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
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
  if (!updating) endResetModel();
}

void CellGrid::setCell(int r, int c, const QString& text)
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return;
  cells[static_cast<std::size_t>(key(r, c))] = text;
  if (!updating) emit dataChanged(index(r, c), index(r, c));
}

QString CellGrid::cell(int r, int c) const
{
  if (r < 0 || c < 0 || r >= nrows || c >= ncols) return {};
  return cells[static_cast<std::size_t>(key(r, c))];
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
        grid.setCell(r, c, QString::fromStdString(formatgeneral(value[r][c], digits)));
      setsignificance(grid, r, c, r != c && marked);
    }
}
