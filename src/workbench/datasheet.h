#pragma once
// The data sheet: every value, attribute and name of the data, as text cells in grid coordinates
// (r, c). Column 0 holds the row headers, 1 the row colour, 2 the symbol, 3 the row name, data
// from column 4; row 0 holds the column headers, 1 the column type, 2 the column name, data from
// row 3. As a Qt model it shows grid row r as model row r - 1 and grid column c as model column
// c - 1, with row 0 and column 0 as header data.

#include <QAbstractTableModel>
#include <QString>
#include <string_view>

#include "numerics/types.h"
#include "workbench/sheetgrid.h"

class DataSheet : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit DataSheet(QObject* parent = nullptr);
  // A sheet of these cells, for a background task to read: a copy of a sheet's grid() shares its
  // cells and costs little.
  explicit DataSheet(SheetGrid grid);

  // Grid size, header row and column included.
  int rowcount() const { return cells.rowcount(); }
  int colcount() const { return cells.colcount(); }
  // All or nothing, as setgrid.
  void setsize(int rows, int cols);

  QString cell(int r, int c) const;
  // The text in UTF-8 without a copy; valid until the next write.
  std::string_view cellview(int r, int c) const { return cells.cell(r, c); }
  bool cellempty(int r, int c) const { return cells.cellempty(r, c); }
  // Writes by commands: no undo state, no dirty flag. All or nothing.
  void setcell(int r, int c, const QString& text);

  // Many writes without a repaint between them; the view updates once at the end.
  void beginbatch();
  void endbatch();

  // The whole grid, for undo snapshots and for commands that rebuild the sheet.
  const SheetGrid& grid() const { return cells; }
  // `g` takes the place of the cells. All or nothing: what can fail (memory) happens before the
  // first change, so after a failure the sheet and its views are as they were. A command builds
  // its new grid from a copy of grid() and hands it over here, or to UndoStore::commit.
  void setgrid(SheetGrid g);

  // The sheet has changes that were not saved.
  bool dirtyflag = false;
  // The main window's caption (the data file's name).
  QString caption() const { return captiontext; }
  void setcaption(const QString& text);
  // The top visible row and left visible column, kept by the view for undo.
  int toprow = 3;
  int leftcol = 4;
  void requestscroll(int top, int left);

  // Display settings: decimals shown for numbers (-1 shows the text as stored), binary view.
  int decimals() const { return decimalcount; }
  void setdecimals(int d);
  bool binaryview() const { return binary; }
  void setbinaryview(bool on);

  // What a cell shows (names in the headers, numbers with the chosen decimals).
  QString displaytext(int r, int c) const;
  // Binary view of a data cell: 1 for a number other than 0, 0 for 0, -1 otherwise.
  int binaryvalue(int r, int c) const;
  // The colour of a data row's colour cell (opaque black when the text is not a colour).
  TAlphaColor rowcolorat(int r) const;

  // Model coordinates to grid coordinates and back.
  static int gridrow(int modelrow) { return modelrow + 1; }
  static int gridcol(int modelcol) { return modelcol + 1; }
  QModelIndex cellindex(int r, int c) const { return index(r - 1, c - 1); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The user's own edit of a cell: writes it and reports it through userEdited. All or nothing:
  // when writing or recording it fails (memory), the cell keeps its old text, the failure's one
  // message is shown and the result is false; no exception leaves (the views are not ready for
  // one).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
  void userEdited(int r, int c);
  void captionChanged(const QString& caption);
  void scrollRequested(int toprow, int leftcol);
  // The sheet was reset to its empty layout (attribute areas hidden again).
  void gridInitialized();

private:
  void cellchanged(int r, int c);
  void allchanged();

  SheetGrid cells;
  int batchdepth = 0;
  bool batchdirty = false;
  int decimalcount = -1;
  bool binary = false;
  QString captiontext = QStringLiteral("Untitled");
};
