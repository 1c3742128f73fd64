#include "workbench/datasheet.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <cmath>

#include "numerics/decimaldigits.h"
#include "numerics/numbers.h"
#include "workbench/dialogs.h"
#include "workbench/sheetattributes.h"
#include "workbench/sheetsymbols.h"
#include "workbench/taskrunner.h"

namespace {

std::string_view asview(const QByteArray& b) { return std::string_view(b.constData(), static_cast<std::size_t>(b.size())); }

bool istextcolumn(const QString& type) { return type == QLatin1String("Group") || type == QLatin1String("String"); }

// A number in the locale's format, read without normalising ("2,5" under "." is no number).
bool localenumber(const QString& text, double& v)
{
  return parsenumber(text.toStdString(), decimalseparator(), v);
}

} // namespace

DataSheet::DataSheet(QObject* parent) : QAbstractTableModel(parent) {}

DataSheet::DataSheet(SheetGrid grid) : cells(std::move(grid)) {}

void DataSheet::setsize(int rows, int cols)
{
  SheetGrid g = cells;
  g.resize(std::max(rows, 1), std::max(cols, 1));
  setgrid(std::move(g));
}

QString DataSheet::cell(int r, int c) const
{
  const std::string_view v = cells.cell(r, c);
  return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

void DataSheet::setcell(int r, int c, const QString& text)
{
  if (r < 0 || c < 0 || r >= rowcount() || c >= colcount()) return;
  cells.setcell(r, c, asview(text.toUtf8()));
  cellchanged(r, c);
}

void DataSheet::beginbatch() { ++batchdepth; }

void DataSheet::endbatch()
{
  if (batchdepth > 0 && --batchdepth == 0 && batchdirty) {
    batchdirty = false;
    allchanged();
  }
}

void DataSheet::setgrid(SheetGrid g)
{
  // The views hear of the rows and the columns one after the other, so between the two they see
  // one change without the other; that grid is made first, as is everything that takes memory,
  // and the rest only moves grids. Of the two orders the one with the smaller grid between goes
  // (never larger than the larger sheet): a tall sheet transposed back would pass through its
  // rows by as many columns.
  const int oldrows = rowCount(), oldcols = columnCount();
  const int rows = std::max(g.rowcount() - 1, 0), cols = std::max(g.colcount() - 1, 0);
  const bool rowschange = rows != oldrows, colschange = cols != oldcols;
  const bool colsfirst = static_cast<long long>(oldrows) * cols < static_cast<long long>(rows) * oldcols;
  SheetGrid between;
  if (rowschange && colschange) {
    between = g;
    if (colsfirst) between.resize(rowcount(), g.colcount());
    else between.resize(g.rowcount(), colcount());
  }
  const auto changerows = [&](SheetGrid&& next) {
    if (rows < oldrows) beginRemoveRows({}, rows, oldrows - 1);
    else beginInsertRows({}, oldrows, rows - 1);
    cells = std::move(next);
    if (rows < oldrows) endRemoveRows();
    else endInsertRows();
  };
  const auto changecols = [&](SheetGrid&& next) {
    if (cols < oldcols) beginRemoveColumns({}, cols, oldcols - 1);
    else beginInsertColumns({}, oldcols, cols - 1);
    cells = std::move(next);
    if (cols < oldcols) endRemoveColumns();
    else endInsertColumns();
  };
  if (rowschange && colschange) {
    if (colsfirst) {
      changecols(std::move(between));
      changerows(std::move(g));
    } else {
      changerows(std::move(between));
      changecols(std::move(g));
    }
  } else if (rowschange) {
    changerows(std::move(g));
  } else if (colschange) {
    changecols(std::move(g));
  } else {
    cells = std::move(g);
  }
  allchanged();
}

void DataSheet::setcaption(const QString& text)
{
  if (text == captiontext) return;
  captiontext = text;
  emit captionChanged(text);
}

void DataSheet::requestscroll(int top, int left)
{
  toprow = top;
  leftcol = left;
  emit scrollRequested(top, left);
}

void DataSheet::setdecimals(int d)
{
  decimalcount = d < 0 ? -1 : std::min(d, 15);
  allchanged();
}

void DataSheet::setbinaryview(bool on)
{
  binary = on;
  allchanged();
}

void DataSheet::cellchanged(int r, int c)
{
  if (batchdepth > 0) {
    batchdirty = true;
    return;
  }
  if (r >= 1 && c >= 1) {
    const QModelIndex i = cellindex(r, c);
    emit dataChanged(i, i);
  }
  // Names show in the headers, colours and symbols are drawn there, and a column's type and
  // name change how its data cells show.
  if ((c >= 1 && c <= 3) && r >= 1) emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
  if (c == 0 && r >= 1) emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
  if (r <= 2 && c >= 1) {
    emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
    if (r == 1 && rowcount() > 1) emit dataChanged(cellindex(1, c), cellindex(rowcount() - 1, c));
  }
}

void DataSheet::allchanged()
{
  if (batchdepth > 0) {
    batchdirty = true;
    return;
  }
  if (rowcount() > 1 && colcount() > 1) emit dataChanged(index(0, 0), index(rowcount() - 2, colcount() - 2));
  if (rowcount() > 1) emit headerDataChanged(Qt::Vertical, 0, rowcount() - 2);
  if (colcount() > 1) emit headerDataChanged(Qt::Horizontal, 0, colcount() - 2);
}

QString DataSheet::displaytext(int r, int c) const
{
  if (c == 0 && r > 2) return cell(r, 3);
  if (r == 0 && c > 3) return cell(2, c);
  QString text = cell(r, c);
  if (c > 3 && r > 2 && decimalcount >= 0 && !text.isEmpty() && text != QLatin1String("?") &&
      !istextcolumn(cell(1, c))) {
    const char sep = decimalseparator();
    QString t = text;
    if (sep == ',') t.replace(QLatin1Char('.'), QLatin1Char(','));
    else t.replace(QLatin1Char(','), QLatin1Char('.'));
    double v;
    if (localenumber(t, v)) {
      // Rounded from the digits the double holds: its binary expansion beyond them
      // (99999999999999.9004 for 99999999999999.9) was never typed.
      const DecimalDigits digits = shortestdigits(v);
      QString shown = std::fabs(v) >= 1e15
                          ? QString::fromStdString(formatgeneral(v, 15, '.'))
                          : QString::fromStdString(fixednotation(rounddigits(digits, digits.exponent + 1 + decimalcount), decimalcount, '.'));
      if (sep == ',') shown.replace(QLatin1Char('.'), QLatin1Char(','));
      return shown;
    }
  }
  return text;
}

int DataSheet::binaryvalue(int r, int c) const
{
  if (c <= 3 || r <= 2 || cells.cellempty(r, c)) return -1;
  const std::string_view v = cells.cell(r, c);
  double x;
  if (!parsenumber(std::string(v), decimalseparator(), x)) return -1;
  return x != 0 ? 1 : 0;
}

TAlphaColor DataSheet::rowcolorat(int r) const { return rowcolor(cell(r, 1)); }

int DataSheet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(rowcount() - 1, 0); }

int DataSheet::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : std::max(colcount() - 1, 0);
}

QVariant DataSheet::data(const QModelIndex& index, int role) const
{
  if (!index.isValid()) return {};
  const int r = gridrow(index.row());
  const int c = gridcol(index.column());
  switch (role) {
  case Qt::DisplayRole: return displaytext(r, c);
  case Qt::EditRole: return cell(r, c);
  case Qt::BackgroundRole:
    if (c == 1 && r > 2) return QBrush(QColor::fromRgba(rowcolorat(r)));
    if ((r > 2 && (c == 2 || c == 3)) || (c > 3 && (r == 1 || r == 2)))
      return QBrush(QColor::fromRgba(attributebackground));
    return {};
  case Qt::ForegroundRole:
    // Keep the colour name readable on its own colour.
    if (c == 1 && r > 2) {
      const QColor col = QColor::fromRgba(rowcolorat(r));
      return QBrush(col.lightness() < 128 && col.alpha() > 100 ? Qt::white : Qt::black);
    }
    return {};
  default: return {};
  }
}

QVariant DataSheet::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation == Qt::Horizontal) {
    const int c = gridcol(section);
    if (role == Qt::DisplayRole) return c <= 3 ? cell(0, c) : cell(2, c);
    if (role == Qt::DecorationRole && c > 3) {
      const QImage& picture = typepicture(cell(1, c));
      if (!picture.isNull()) return picture;
    }
    return {};
  }
  const int r = gridrow(section);
  if (role == Qt::DisplayRole) return r <= 2 ? cell(r, 0) : cell(r, 3);
  return {};
}

Qt::ItemFlags DataSheet::flags(const QModelIndex& index) const
{
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool DataSheet::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!index.isValid() || role != Qt::EditRole) return false;
  const int r = gridrow(index.row());
  const int c = gridcol(index.column());
  const QString text = value.toString();
  const QString old = cell(r, c);
  if (text == old) return true;
  // The views call this from their own code, which an exception must not cross (an editor would
  // stay open for good): a failure is told here, once, and the cell keeps its text.
  bool written = false;
  try {
    setcell(r, c, text);
    written = true;
    emit userEdited(r, c);
  } catch (...) {
    if (written) setcell(r, c, old);   // its block is its own by now: no memory needed
    dialogs().error(failuremessage(std::current_exception()));
    return false;
  }
  return true;
}
