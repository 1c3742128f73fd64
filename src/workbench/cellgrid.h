#pragma once
// The model of a result grid: a rectangle of text cells in grid coordinates, row 0 and column 0
// being the fixed header row and column, with optional cell backgrounds (significant p values).
// Light enough for a million cells; fill it inside one update.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "numerics/hotloops.h"
#include "numerics/types.h"

class CellGrid : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit CellGrid(QObject* parent = nullptr);

  // Cells keep their text when the grid grows; cells outside the new size are dropped.
  void setSize(int rows, int cols);
  // The same in a task: a grid of millions of cells takes a while to lay out, and it asks
  // keepgoing (the share laid out) now and then; a false answer leaves the grid as it was.
  bool setSize(int rows, int cols, const std::function<bool(double)>& keepgoing);
  int rows() const { return nrows; }
  int cols() const { return ncols; }
  void clear(); // every cell empty and every background default, size kept

  void setCell(int r, int c, const QString& text);
  QString cell(int r, int c) const;

  // The texts of every cell as they stand now, kept apart from the grid: a background task reads
  // them (Copy of a large table) while the grid is rewritten or freed. Taken at the cost of a
  // copy of the cells' handles: texts and numbers are shared, and the numbers are written with
  // the separator of the moment the snapshot was taken.
  class Snapshot;
  Snapshot snapshot() const;
  // Cells (r0 + i, c0 + j) for i < rows, j < cols show values[i * cols + j] as formatresult
  // with `digits` digits, the text made when the cell is read, so that a table of a million
  // numbers costs little more than the numbers. One such block per grid (a new one turns the
  // old one into texts); setCell on one of its cells replaces the number, clear drops the block,
  // and a resize keeps the part of it that stays inside the grid.
  void setNumbers(int r0, int c0, int rows, int cols, std::vector<double> values, int digits);
  // The same over numbers held elsewhere and shared, without a copy: cell (r0 + i, c0 + j) shows
  // (*values)[i * rowstride + j * colstride].
  void setNumbers(int r0, int c0, int rows, int cols, std::shared_ptr<const std::vector<double>> values,
                  std::size_t rowstride, std::size_t colstride, int digits);
  // The same for texts made elsewhere: cell (r0 + i, c0 + j) shows text(i, j, separator), asked
  // when the cell is read, so that a table of a million rows over results already held (names and
  // scores) costs no more than the handle. It is called on any thread (a copy of the table reads
  // it in a task), so it must read only what it holds and holds unchanged.
  using BlockText = std::function<QString(int i, int j, char separator)>;
  void setTexts(int r0, int c0, int rows, int cols, BlockText text);
  void setBackground(int r, int c, const QColor& color); // invalid colour: the default
  QColor background(int r, int c) const;

  // The cells of `other` (a grid filled in a background task) shown here at once, with its
  // backgrounds and number block; `other` gets these. Neither may be inside an update.
  void swapcells(CellGrid& other);
  // Empties the grid (0 x 0), freeing its cells off the UI thread: what a grid filled in a task
  // holds once it has handed its cells on and taken the old ones.
  void discardcells();

  // Changes made between beginUpdate and endUpdate reach views once, at the end.
  void beginUpdate();
  void endUpdate();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  int nrows = 0, ncols = 0;
  // Texts cell by cell up to a few million cells (huge pages where offered); a larger grid, whose
  // cells are mostly a number block, keeps only the texts it is given. A grid of more than a few
  // thousand cells lays its cells out only once its texts are a good share of them: a table that
  // will be mostly a block never holds a handle for every cell, not even for a moment.
  static constexpr long long densecells = 1LL << 22, smallcells = 4096;
  static long long densefrom(long long cells) { return cells <= smallcells ? 0 : cells / 32; }
  bool dense = true;
  bool maydense = true; // its texts go cell by cell once there are enough of them
  void todense();
  std::vector<QString, LargeAllocator<QString>> cells;
  std::unordered_map<long long, QString> sparse;
  std::unordered_map<long long, QColor> backgrounds;
  int updating = 0;
  long long key(int r, int c) const { return static_cast<long long>(r) * ncols + c; }
  QString text(long long k) const;
  void settext(long long k, const QString& t);
  struct NumberBlock {
    int r0 = 0, c0 = 0, rows = 0, cols = 0, digits = 0;
    int markcols = 0; // the block's width when set: `replaced` keeps that layout when it is cut
    std::size_t rowstride = 0, colstride = 1;
    std::shared_ptr<const std::vector<double>> values;
    BlockText text; // in place of values when set
    std::vector<bool> replaced;
    bool holds(int r, int c) const { return r >= r0 && r < r0 + rows && c >= c0 && c < c0 + cols; }
    std::size_t at(int r, int c) const
    {
      return static_cast<std::size_t>(r - r0) * rowstride + static_cast<std::size_t>(c - c0) * colstride;
    }
    std::size_t mark(int r, int c) const { return static_cast<std::size_t>(r - r0) * markcols + (c - c0); }
    QString celltext(int r, int c, char separator) const;
  };
  void setblock(NumberBlock block);
  // The number block covers most of the grid.
  bool mostlyblock() const
  {
    const long long covered = static_cast<long long>(numbers.rows) * numbers.cols, all = static_cast<long long>(nrows) * ncols;
    return covered >= 1024 && 2 * covered >= all;
  }
  NumberBlock numbers;
  void numbersToTexts(); // the block's numbers become ordinary cells
  using Texts = std::vector<QString, LargeAllocator<QString>>;
  using SparseTexts = std::unordered_map<long long, QString>;
  // The text of cell (r, c), inside the grid, of the cells and block given.
  static QString celltext(int r, int c, int cols, bool dense, const Texts& cells, const SparseTexts& sparse,
                          const NumberBlock& numbers, char separator);
};

class CellGrid::Snapshot {
public:
  int rows() const { return nrows; }
  int cols() const { return ncols; }
  QString cell(int r, int c) const
  {
    if (r < 0 || c < 0 || r >= nrows || c >= ncols) return {};
    return celltext(r, c, ncols, dense, cells, sparse, numbers, separator);
  }

private:
  friend class CellGrid;
  int nrows = 0, ncols = 0;
  bool dense = true;
  Texts cells;
  SparseTexts sparse;
  NumberBlock numbers;
  char separator = '.';
};

// Opens an update for its lifetime.
class CellGridUpdate {
public:
  explicit CellGridUpdate(CellGrid& g) : grid(g) { grid.beginUpdate(); }
  ~CellGridUpdate() { grid.endUpdate(); }
  CellGridUpdate(const CellGridUpdate&) = delete;
  CellGridUpdate& operator=(const CellGridUpdate&) = delete;

private:
  CellGrid& grid;
};

// Significance colouring of result cells: antique white ($FFFAEBD7) for a p judged significant
// (below 0.05, or marked by a multiple-comparison procedure), white ($FFFFFFFF) otherwise.
inline constexpr QRgb significantcolor = 0xFFFAEBD7;
inline constexpr QRgb plaincolor = 0xFFFFFFFF;
void setsignificance(CellGrid& grid, int r, int c, bool significant);
inline bool significantp(double p) { return p < 0.05; }

// A square grid of k names: k + 1 rows and columns, every cell empty, the names in row 0 and
// column 0.
void labelsquaregrid(CellGrid& grid, const QStringList& names);

// A pairwise grid of k samples: names in row 0 and column 0, value[r][c] (r, c = 1..k, r != c)
// as formatresult with `digits` digits, the diagonal empty; cell (r, c) coloured when
// marks[r][c] is non-zero (for instance from sequentialbonferroni), every other cell white.
void fillpairwisegrid(CellGrid& grid, const QStringList& names, const TarrayDD& value, int digits, const TarrayII& marks);
