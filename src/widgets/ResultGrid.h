#pragma once
// A result grid: a table view of a CellGrid whose row 0 and column 0 are shown as the fixed
// header row and column. Copy gives gridtotext of the whole grid, headers included.

#include <QTableView>

#include "workbench/cellgrid.h"

class FixedHeaderModel;

class ResultGrid : public QTableView {
  Q_OBJECT
public:
  explicit ResultGrid(QWidget* parent = nullptr);

  CellGrid& grid() { return *cells; }
  const CellGrid& grid() const { return *cells; }
  QString text() const; // gridtotext

  // Grids without a fixed header column (0 or 1 of each).
  void setFixed(int rows, int cols);
  void setDefaultColumnWidth(int width);

private:
  CellGrid* cells;
  FixedHeaderModel* view;
};
