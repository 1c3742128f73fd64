#include "widgets/ResultGrid.h"

#include <QHeaderView>

#include "workbench/gridtext.h"

// Presents a CellGrid without its fixed row and column, which become the header sections.
class FixedHeaderModel : public QAbstractTableModel {
public:
  FixedHeaderModel(CellGrid* source, QObject* parent) : QAbstractTableModel(parent), src(source)
  {
    connect(src, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(src, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(src, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
      const QModelIndex from = index(std::max(a.row() - fixedRows, 0), std::max(a.column() - fixedCols, 0));
      const QModelIndex to = index(std::max(b.row() - fixedRows, 0), std::max(b.column() - fixedCols, 0));
      if (a.row() < fixedRows) emit headerDataChanged(Qt::Horizontal, from.column(), to.column());
      if (a.column() < fixedCols) emit headerDataChanged(Qt::Vertical, from.row(), to.row());
      emit dataChanged(from, to);
    });
  }

  void setFixed(int rows, int cols)
  {
    beginResetModel();
    fixedRows = rows;
    fixedCols = cols;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : std::max(src->rows() - fixedRows, 0); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : std::max(src->cols() - fixedCols, 0); }
  QVariant data(const QModelIndex& index, int role) const override
  {
    return src->data(src->index(index.row() + fixedRows, index.column() + fixedCols), role);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return fixedRows ? src->cell(0, section + fixedCols) : QVariant(section + 1);
    return fixedCols ? src->cell(section + fixedRows, 0) : QVariant(section + 1);
  }

private:
  CellGrid* src;
  int fixedRows = 1, fixedCols = 1;
};

ResultGrid::ResultGrid(QWidget* parent) : QTableView(parent), cells(new CellGrid(this)), view(new FixedHeaderModel(cells, this))
{
  setModel(view);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setDefaultSectionSize(100);
  // Fixed row heights keep scrolling through very large grids cheap.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

QString ResultGrid::text() const { return gridtotext(*cells); }

void ResultGrid::setFixed(int rows, int cols)
{
  view->setFixed(rows, cols);
  horizontalHeader()->setVisible(rows > 0);
  verticalHeader()->setVisible(cols > 0);
}

void ResultGrid::setDefaultColumnWidth(int width) { horizontalHeader()->setDefaultSectionSize(width); }
