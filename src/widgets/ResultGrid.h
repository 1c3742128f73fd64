#pragma once
// A result grid: a table view of a CellGrid whose row 0 and column 0 are shown as the fixed
// header row and column. Copy gives gridtotext of the whole grid, headers included. A number too
// wide for its column shows fewer digits, never without its exponent (cellfit.h).

#include <QList>
#include <QTableView>
#include <functional>

#include "workbench/cellgrid.h"

class FixedHeaderModel;

class ResultGrid : public QTableView {
  Q_OBJECT
public:
  explicit ResultGrid(QWidget* parent = nullptr);

  CellGrid& grid() { return *cells; }
  const CellGrid& grid() const { return *cells; }
  QString text() const; // gridtotext
  // Shows the cells of a grid filled elsewhere (in a background task) at once; the cells shown
  // before are freed off the UI thread, and `prepared` is left empty.
  void take(CellGrid& prepared)
  {
    cells->swapcells(prepared);
    prepared.discardcells();
  }

  // Grids without a fixed header column (0 or 1 fixed rows; 0, 1 or 2 fixed columns). Two fixed
  // columns share the row header, drawn side by side, and stay in view together.
  void setFixed(int rows, int cols);
  // The widths of the fixed columns, in order.
  void setFixedColumnWidths(const QList<int>& widths);
  int fixedColumns() const;
  void setDefaultColumnWidth(int width);

  // Cells drawn by the window: the painter gets the cell's rectangle and its grid row and column
  // (the fixed row and column counted) and returns false to leave a cell to the usual drawing.
  using CellPainter = std::function<bool(QPainter* painter, const QRect& rect, int r, int c)>;
  void setCellPainter(CellPainter painter);
  // The header row's texts drawn turned by 90 degrees, reading upwards, in a header that high.
  void setRotatedHeader(int height);
  // Grid rows (the fixed row counted) drawn as one cell across every column, centred and bold:
  // the section titles of a grid. They stay merged when the grid is refilled.
  void setMergedRows(const QList<int>& rows);
  const QList<int>& mergedRows() const { return merged; }

private:
  CellGrid* cells;
  FixedHeaderModel* view;
  QList<int> merged;
  void applyspans();
};
