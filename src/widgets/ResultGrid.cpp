/*
 * Shows a CellGrid as a table whose leading fixed rows and columns serve as headers.
 * FixedHeaderModel leaves them out of the body, so body indexes are smaller than grid indexes by
 * the fixed counts; the delegate and the row header add the counts back to reach the grid's cells.
 * Merged rows are kept in grid numbers, and applyspans turns them into table spans after every
 * model reset.
 */
#include "widgets/ResultGrid.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include "widgets/cellfit.h"
#include "workbench/gridtext.h"

// Presents a CellGrid without its fixed row and column, which become the header sections.
class FixedHeaderModel : public QAbstractTableModel {
public:
  FixedHeaderModel(CellGrid* source, QObject* parent) : QAbstractTableModel(parent), src(source)
  {
    // Row and column counts are read live from the grid, so the start and the end of its reset are
    // both passed on for the view to drop its old indexes in time.
    connect(src, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(src, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(src, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
      // With one fixed row and column, a change of grid cells (0,0) to (3,2) becomes body cells
      // (0,0) to (2,1), and header sections 0 to 1 across and 0 to 2 down are reported too. The
      // clamp to 0 keeps a change that starts in a fixed cell inside the body.
      const QModelIndex from = index(std::max(a.row() - fixedRows, 0), std::max(a.column() - fixedCols, 0));
      const QModelIndex to = index(std::max(b.row() - fixedRows, 0), std::max(b.column() - fixedCols, 0));
      if (a.row() < fixedRows) emit headerDataChanged(Qt::Horizontal, from.column(), to.column());
      if (a.column() < fixedCols) emit headerDataChanged(Qt::Vertical, from.row(), to.row());
      emit dataChanged(from, to);
    });
  }

  void setFixed(int rows, int cols)
  {
    // New counts change the shape of the table, hence a full reset; it also makes ResultGrid lay
    // its spans again.
    beginResetModel();
    fixedRows = rows;
    fixedCols = cols;
    endResetModel();
  }

  int fixedrows() const { return fixedRows; }
  int fixedcols() const { return fixedCols; }
  // A table has no child rows, so a valid parent gives 0. A grid with fewer rows than are fixed
  // also gives 0, not a negative count.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : std::max(src->rows() - fixedRows, 0); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : std::max(src->cols() - fixedCols, 0); }
  QVariant data(const QModelIndex& index, int role) const override
  {
    // Only alignment and font are replaced in a merged row; other roles come from the grid. With
    // one fixed row, grid row 5 is body row 4.
    if ((role == Qt::TextAlignmentRole || role == Qt::FontRole) && merged.contains(index.row() + fixedRows)) {
      if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return src->data(src->index(index.row() + fixedRows, index.column() + fixedCols), role);
  }
  // Grid row numbers, fixed rows included.
  QList<int> merged;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (role != Qt::DisplayRole) return {};
    // The header text comes from the first fixed row or column only; without one, sections are
    // numbered from 1. The texts of further fixed columns are drawn by FixedColumnsHeader.
    if (orientation == Qt::Horizontal) return fixedRows ? src->cell(0, section + fixedCols) : QVariant(section + 1);
    return fixedCols ? src->cell(section + fixedRows, 0) : QVariant(section + 1);
  }

private:
  CellGrid* src;
  int fixedRows = 1, fixedCols = 1;
};

namespace {

// Offers each cell to a callback first, under its grid row and column; when that returns false the
// cell is drawn as usual.
class PaintingDelegate : public FittingDelegate {
public:
  PaintingDelegate(ResultGrid::CellPainter painter, const FixedHeaderModel* model, QObject* parent)
      : FittingDelegate(parent), paintcell(std::move(painter)), fixed(model)
  {
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // Saved and restored so that a pen, font or transform set by the callback reaches neither the
    // usual drawing nor the next cell.
    painter->save();
    const bool done = paintcell(painter, option.rect, index.row() + fixed->fixedrows(), index.column() + fixed->fixedcols());
    painter->restore();
    if (!done) FittingDelegate::paint(painter, option, index);
  }
  ResultGrid::CellPainter paintcell;
  const FixedHeaderModel* fixed;
};

// The row header of a grid with fixed columns: each fixed column's text in its own width.
class FixedColumnsHeader : public QHeaderView {
public:
  FixedColumnsHeader(const CellGrid* grid, const FixedHeaderModel* model, QWidget* parent)
      : QHeaderView(Qt::Vertical, parent), cells(grid), fixed(model)
  {
  }
  // Pixel widths, one for each fixed column from the left; entry k belongs to grid column k, so
  // there may be no more entries than the grid has columns.
  QList<int> widths;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
  {
    // Each fixed column is drawn as a header section of its own, side by side: widths 60 and 40
    // put the second 60 pixels from the left edge. The text is read from the grid because the
    // model's headerData knows only column 0.
    int x = rect.left();
    for (int k = 0; k < widths.size(); ++k) {
      QStyleOptionHeader opt;
      initStyleOption(&opt);
      opt.rect = QRect(x, rect.top(), widths[k], rect.height());
      opt.section = logicalIndex;
      opt.text = cells->cell(logicalIndex + fixed->fixedrows(), k);
      opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      painter->save();
      style()->drawControl(QStyle::CE_Header, &opt, painter, this);
      painter->restore();
      x += widths[k];
    }
  }

private:
  const CellGrid* cells;
  const FixedHeaderModel* fixed;
};

class RotatedHeader : public QHeaderView {
public:
  explicit RotatedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
  {
    painter->save();
    QHeaderView::paintSection(painter, rect, -1);   // the section's frame without its text
    painter->restore();
    painter->save();
    // From the bottom left corner, turned by -90 degrees, x runs up the section and y to the
    // right, so the text's width is the section's height. A section 30 wide and 100 high gives a
    // text area 92 long and 30 deep, with 4 pixels free at either end.
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    const QRect turned(4, 0, rect.height() - 8, rect.width());
    painter->drawText(turned, Qt::AlignLeft | Qt::AlignVCenter,
                      model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
  }
};

} // namespace

// The model is built on cells, so cells must be declared before view in the class.
ResultGrid::ResultGrid(QWidget* parent) : QTableView(parent), cells(new CellGrid(this)), view(new FixedHeaderModel(cells, this))
{
  setModel(view);
  // A number too wide for its column gives up digits, never its exponent (cellfit.h).
  setItemDelegate(new FittingDelegate(this));
  // A refill resets the model, which drops the spans of the merged rows.
  connect(view, &QAbstractItemModel::modelReset, this, &ResultGrid::applyspans);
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

int ResultGrid::fixedColumns() const { return view->fixedcols(); }

// A single width needs only the standard header. For more, a new header replaces it and must be
// given again the row height, the fixed resize mode and the visibility that the old one had.
// Widths 60 and 40 make a header 100 wide.
void ResultGrid::setFixedColumnWidths(const QList<int>& widths)
{
  int total = 0;
  for (int w : widths) total += w;
  if (widths.size() > 1) {
    auto* header = new FixedColumnsHeader(cells, view, this);
    header->widths = widths;
    header->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    header->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalHeader(header);
    header->setVisible(view->fixedcols() > 0);
  }
  verticalHeader()->setFixedWidth(total);
}

// The rows are grid numbers and are kept twice: here for the spans, in the model for the bold,
// centred text. The model sends no signal for the new list, so the viewport is repainted by hand.
void ResultGrid::setMergedRows(const QList<int>& rows)
{
  merged = rows;
  view->merged = rows;
  applyspans();
  viewport()->update();
}

// Old spans are cleared first, since rows may have left the list. A listed row outside the present
// table is skipped but stays in the list, and gets its span once a refill reaches it. With one
// column there is nothing to join.
void ResultGrid::applyspans()
{
  clearSpans();
  const int cols = view->columnCount(QModelIndex()), rows = view->rowCount(QModelIndex());
  for (int r : merged) {
    const int row = r - view->fixedrows();
    if (row >= 0 && row < rows && cols > 1) setSpan(row, 0, 1, cols);
  }
}

void ResultGrid::setDefaultColumnWidth(int width) { horizontalHeader()->setDefaultSectionSize(width); }

void ResultGrid::setCellPainter(CellPainter painter)
{
  // The model hides the fixed row and column; the delegate counts them back in.
  setItemDelegate(new PaintingDelegate(std::move(painter), view, this));
}

// The new header takes over only the default column width. Widths given to single columns earlier
// are lost with the old header, so set those after this call.
void ResultGrid::setRotatedHeader(int height)
{
  auto* header = new RotatedHeader(this);
  header->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
  header->setFixedHeight(height);
  setHorizontalHeader(header);
}
