#include "workbench/selectionreaders.h"

#include "workbench/heap.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "workbench/sheetreset.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"
#include "workbench/selection.h"
#include "workbench/sheetattributes.h"
#include "workbench/taskrunner.h"
#include "workbench/vectorstate.h"

SheetSelection SheetSelection::range(int top, int left, int bottom, int right)
{
  SheetSelection s;
  s.mode = SelectionMode::CellRange;
  s.top = std::min(top, bottom);
  s.bottom = std::max(top, bottom);
  s.left = std::min(left, right);
  s.right = std::max(left, right);
  return s;
}

namespace {

// Marks the picked grid rows or columns in `set` and bounds them by lo..hi (0..-1 for none).
void pick(const std::vector<int>& which, std::vector<bool>& set, int& lo, int& hi)
{
  lo = INT_MAX;
  hi = -1;
  for (int k : which) {
    if (k < 0) continue;
    if (k >= static_cast<int>(set.size())) set.resize(static_cast<std::size_t>(k) + 1, false);
    set[static_cast<std::size_t>(k)] = true;
    lo = std::min(lo, k);
    hi = std::max(hi, k);
  }
  if (hi < 0) lo = 0;
}

} // namespace

SheetSelection SheetSelection::columnsof(const std::vector<int>& gridcolumns, int rowcount)
{
  SheetSelection s;
  s.mode = SelectionMode::DisjunctColumns;
  s.top = 0;
  s.bottom = rowcount - 1;
  pick(gridcolumns, s.columns, s.left, s.right);
  return s;
}

SheetSelection SheetSelection::rowsof(int top, int bottom, int colcount)
{
  SheetSelection s;
  s.mode = SelectionMode::DisjunctRows;
  s.top = std::min(top, bottom);
  s.bottom = std::max(top, bottom);
  s.left = 0;
  s.right = colcount - 1;
  return s;
}

SheetSelection SheetSelection::rowsof(const std::vector<int>& gridrows, int colcount)
{
  SheetSelection s = rowsof(0, 0, colcount);
  pick(gridrows, s.rows, s.top, s.bottom);
  return s;
}

namespace {

// One of the six group slots; k outside 1..6 is taken as the nearest slot.
template <class T>
T& groupslot(int k, T* const (&members)[6])
{
  return *members[std::clamp(k, 1, 6) - 1];
}

} // namespace

QStringList& Tmyarray::groupnames(int k)
{
  return groupslot(k, {&group1names, &group2names, &group3names, &group4names, &group5names, &group6names});
}

TarrayI& Tmyarray::groupnums(int k)
{
  return groupslot(k, {&group1nums, &group2nums, &group3nums, &group4nums, &group5nums, &group6nums});
}

int& Tmyarray::numgroupsof(int k)
{
  return groupslot(k, {&numgroups1, &numgroups2, &numgroups3, &numgroups4, &numgroups5, &numgroups6});
}

QString& Tmyarray::groupname(int k)
{
  return groupslot(k, {&group1name, &group2name, &group3name, &group4name, &group5name, &group6name});
}

Tcolumns::~Tcolumns()
{
  for (TcolumnP c : columnlist) delete c;
}

namespace {

// A refusal of the selection: a message on the UI thread; read in a background task, the task's
// message, shown when it ends.
void refusal(const QString& text)
{
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) dialogs().error(text);
  else librarymessage(text.toStdString());
}

bool istype(const DataSheet& sheet, int c, const char* type) { return sheet.cellview(1, c) == type; }

// The first and last data rows of the sheet inside the selection's rows.
// The first and last non-empty rows of column c within rows from..to; -1 for both when none.
void nonemptyspan(const DataSheet& sheet, int c, int from, int to, int& first, int& last)
{
  first = last = -1;
  sheet.grid().eachcell(c, from, to, [&](int r, std::string_view text) {
    if (text.empty()) return;
    if (first < 0) first = r;
    last = r;
  });
}

// The work of reading one cell (hotloops.h), which tells the thread pool when a selection is
// large enough to read on several threads.
constexpr double cellwork = 40;

// A selection read in a background task (from a copy of the sheet) stops when the task is asked
// to: hundreds of thousands of rows take a moment. The readers then answer false without a
// message. The task is taken on the reading thread, for the threads of its parallel loops.
bool stopasked(const TaskContext* task) { return task && task->cancelled(); }

struct ColumnRead {
  int known = 0;          // cells holding a number
  int badrow = -1;        // the first cell that is neither a number nor missing
  std::string badtext;    // its text as the cell holds it
};

// The numbers of column c in rows from..to, each into at(r): missing cells (empty or "?") as
// MISSING_VALUE. After a cell that is no number it only looks on for a number, which tells a
// column of text from a numeric column with a stray text.
template <class At>
ColumnRead readcells(const DataSheet& sheet, int c, int from, int to, At&& at, const TaskContext* task)
{
  ColumnRead out;
  std::string normalized;
  bool stopped = false;
  sheet.grid().eachcell(c, from, to, [&](int r, std::string_view text) {
    // Asked at the first row too: the readers of slices of a thousand rows would otherwise seldom
    // meet a multiple of 16384 and read on after a stop.
    if (stopped || ((r == from || r % 16384 == 0) && (stopped = stopasked(task)))) return;
    if (out.badrow >= 0 && out.known > 0) return;
    double& v = at(r);
    if (cellnumber(text, v, normalized)) {
      ++out.known;
    } else if (normalized.empty() || normalized == "?") {
      v = MISSING_VALUE;
    } else if (out.badrow < 0) {
      out.badrow = r;
      out.badtext.assign(text);
    }
  });
  return out;
}

// The numbers of column c from row `first` into vec[1..].
ColumnRead readnumbers(const DataSheet& sheet, int c, int first, TarrayD& vec, const TaskContext* task = nullptr)
{
  return readcells(sheet, c, first, first + highindex(vec) - 1,
                   [&](int r) -> double& { return vec[static_cast<std::size_t>(r - first + 1)]; }, task);
}

void datarows(const DataSheet& sheet, const SheetSelection& sel, int& from, int& to)
{
  from = std::max(sel.top, 3);
  to = std::min(sel.bottom, sheet.rowcount() - 1);
}

// The names of sheet rows from..to into name[0..], as pieces of one string that each shares: a
// string of its own would take a block of the heap for each row, three times the room of a short
// name. Each piece is followed by a '\0' of the shared string, as a string of its own ends, and
// holds what DataSheet::cell gives. An empty name is the null string the sheet gives.
void sharednames(const DataSheet& sheet, int from, int to, QString* name)
{
  enum Kind : std::uint8_t { Empty, Ascii, Other };
  std::vector<Kind> kind(static_cast<std::size_t>(to - from + 1));
  qsizetype room = 0;
  for (int r = from; r <= to; ++r) {
    const std::string_view v = sheet.cellview(r, 3);
    Kind& k = kind[static_cast<std::size_t>(r - from)];
    if (v.empty()) k = Empty;
    else k = std::all_of(v.begin(), v.end(), [](char ch) { return static_cast<unsigned char>(ch) - 1u < 0x7Fu; }) ? Ascii : Other;
    // Decoded, a name takes no more UTF-16 units than it has bytes.
    if (k != Empty) room += static_cast<qsizetype>(v.size()) + 1;
  }
  // Written through its own pointer while pieces share it, never through a call that would copy.
  QString all(room, Qt::Uninitialized);
  char16_t* const text = reinterpret_cast<char16_t*>(all.data());
  qsizetype at = 0;
  for (int r = from; r <= to; ++r, ++name) {
    const Kind k = kind[static_cast<std::size_t>(r - from)];
    if (k == Empty) {
      *name = sheet.cell(r, 3);
      continue;
    }
    const std::string_view v = sheet.cellview(r, 3);
    const qsizetype begin = at;
    if (k == Ascii) {
      for (const char ch : v) text[at++] = static_cast<char16_t>(ch);
    } else {
      QString decoded = QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
      if (decoded.size() > static_cast<qsizetype>(v.size())) {
        *name = std::move(decoded);
        continue;
      }
      std::copy(decoded.utf16(), decoded.utf16() + decoded.size(), text + at);
      at += decoded.size();
    }
    text[at] = u'\0';
    QString::DataPointer piece = all.data_ptr();
    piece.setBegin(piece.data() + begin);
    piece.size = at - begin;
    *name = QString(std::move(piece));
    ++at;
  }
}

void rowattributes(const DataSheet& sheet, int firstrow, int numrows, QStringList& names, QStringList& symbols,
                   TarrayCol& colors, const TaskContext* task = nullptr)
{
  colors.assign(static_cast<std::size_t>(numrows) + 1, 0);
  // Reserved first: a list resized from empty takes the next power of two, up to twice the room.
  for (QStringList* list : {&names, &symbols}) {
    list->clear();
    list->reserve(numrows);
    list->resize(numrows);
  }
  QString* const name = names.data();
  QString* const symbolof = symbols.data();
  // A million rows take a while: slices of rows on several threads, each entry written by one.
  constexpr int slicerows = 16384;
  const int slices = (numrows + slicerows - 1) / slicerows;
  parallelfor(
      slices,
      [&](int t) {
        if (stopasked(task)) return;
        const int i0 = 1 + t * slicerows, i1 = std::min(numrows, i0 + slicerows - 1);
        // Rows mostly repeat the colour and symbol of the row above: those are looked up once.
        std::string lastsymbol, lastcolor;
        QString symbol;
        TAlphaColor color = 0;
        sharednames(sheet, firstrow + i0 - 1, firstrow + i1 - 1, name + (i0 - 1));
        for (int i = i0; i <= i1; ++i) {
          const int r = firstrow + i - 1;
          const std::string_view s = sheet.cellview(r, 2);
          if (i == i0 || s != lastsymbol) {
            symbol = validsymbol(sheet.cell(r, 2));
            lastsymbol.assign(s);
          }
          symbolof[i - 1] = symbol;
          const std::string_view k = sheet.cellview(r, 1);
          if (i == i0 || k != lastcolor) {
            color = rowcolor(sheet.cell(r, 1));
            lastcolor.assign(k);
          }
          colors[static_cast<std::size_t>(i)] = color;
        }
        // The colour lookup hashed strings; the numbers are read next.
        clearvectorstate();
      },
      cellwork * 3 * slicerows);
  clearvectorstate();
}

// The name of grid row r in a message: its row name, else its number (in the sheet the user sees,
// `rows` mapping a compact copy's rows back).
QString rowinmessage(const DataSheet& sheet, int r, const std::vector<int>& rows)
{
  const QString name = sheet.cell(r, 3);
  if (!name.isEmpty()) return name;
  return QString::number((rows.empty() ? r : rows[static_cast<std::size_t>(r - 3)]) - 2);
}

// Group numbers of column c over the given rows: labels compared without regard to case, in
// order of first appearance, the first spelling kept; "?" is the missing group. An empty cell is
// no label: a row left wholly empty is no row of the record (see blankrowsout); an empty cell
// between the column's labels, beside other cells of its row, is refused naming the row, rather
// than read as a group "" of its own; rows above or below the column's labels (a group column
// shorter than the data, which a window of several columns does not split by) belong to no
// group, as with "?". False after that message.
bool groupcolumn(const DataSheet& sheet, int c, int firstrow, int numrows, QStringList& names, TarrayI& nums,
                 int& count, const std::vector<int>& rows)
{
  QHash<QString, int> seen;
  nums.assign(static_cast<std::size_t>(numrows) + 1, 0);
  int first, last;
  nonemptyspan(sheet, c, firstrow, firstrow + numrows - 1, first, last);
  for (int i = 1; i <= numrows; ++i) {
    const int r = firstrow + i - 1;
    const QString text = sheet.cell(r, c);
    if (text.isEmpty() && r > first && r < last) {
      refusal(QStringLiteral("Empty group cell in row %1 column %2: each row needs its group, or \"?\" for a missing group")
                  .arg(rowinmessage(sheet, r, rows), onelinetext(sheet.cell(2, c))));
      return false;
    }
    if (text.isEmpty() || text == QLatin1String("?")) {
      nums[static_cast<std::size_t>(i)] = MISSING_GROUP;
      continue;
    }
    const QString key = text.toCaseFolded();
    auto it = seen.constFind(key);
    if (it == seen.constEnd()) {
      names << text;
      ++count;
      it = seen.insert(key, static_cast<int>(names.size()));
    }
    nums[static_cast<std::size_t>(i)] = it.value();
  }
  return true;
}

void allgroup(int numrows, QStringList& names, TarrayI& nums, int& count)
{
  names = QStringList{QStringLiteral("All")};
  nums.assign(static_cast<std::size_t>(numrows) + 1, 1);
  nums[0] = 0;
  count = 1;
}

// The refusal of a cell that is no number, with what the column needs: a column without any
// number is taken for labels. A row without a name is named by its number.
QString invalidvalue(const ColumnRead& read, const DataSheet& sheet, const QString& colname, const std::vector<int>& rows)
{
  const QString rowname = rowinmessage(sheet, read.badrow, rows);
  QString shown = QString::fromUtf8(read.badtext.data(), static_cast<qsizetype>(read.badtext.size()));
  constexpr qsizetype longest = 40;
  if (shown.size() > longest) {
    shown.truncate(longest - 3);
    if (shown.back().isHighSurrogate()) shown.chop(1);
    shown += QStringLiteral("...");
  }
  return QStringLiteral("Invalid value \"%1\" in row %2 column %3: %4")
      .arg(onelinetext(shown), onelinetext(rowname), onelinetext(colname),
           read.known > 0 ? QStringLiteral("a numeric column holds numbers, and an empty cell or \"?\" marks a missing value")
                          : QStringLiteral("a column of group labels needs the type Group"));
}

// Whether a selection of rows picked one by one leaves rows out between its first and last; its
// data rows, ascending, then go to `rows`. Every other mode's rows run without a gap.
bool gappedrows(const DataSheet& sheet, const SheetSelection& sel, std::vector<int>& rows)
{
  rows.clear();
  if (sel.mode != SelectionMode::DisjunctRows || sel.rows.empty()) return false;
  int from, to;
  datarows(sheet, sel, from, to);
  int r = from;
  while (r <= to && sel.rowpicked(r)) ++r;
  if (r > to) return false;
  for (r = from; r <= to; ++r)
    if (sel.rowpicked(r)) rows.push_back(r);
  return true;
}

// A selection with a group column reads a row left wholly empty (its group cells and data cells)
// as the row removed by hand, not as a hole among the group labels (refused, see groupcolumn). True when
// such a row lies between filled ones; `rows` then holds the rows to read, ascending. `rows` comes
// in with the rows picked apart (gappedrows), or empty for the selection's rows. A selection
// without a group column keeps its empty rows, which its windows leave out as rows of missing
// values.
bool blankrowsout(const DataSheet& sheet, const SheetSelection& sel, std::vector<int>& rows)
{
  int from, to;
  datarows(sheet, sel, from, to);
  if (from > to) return false;
  std::vector<int> selected;
  int group = -1;
  for (int c = 4; c < sheet.colcount(); ++c)
    if (sel.hascolumn(c) && sel.hasarraycolumn(c)) {
      selected.push_back(c);
      if (group < 0 && istype(sheet, c, "Group")) group = c;
    }
  if (group < 0) return false;
  const SheetGrid& grid = sheet.grid();
  const auto blank = [&](int r) {
    return std::all_of(selected.begin(), selected.end(), [&](int c) { return grid.cellempty(r, c); });
  };
  if (!rows.empty()) {
    // Rows picked apart are read compactly anyway: the empty ones among them go too.
    std::vector<int> kept;
    for (int r : rows)
      if (!blank(r)) kept.push_back(r);
    if (!kept.empty()) rows = std::move(kept);
    return true;
  }
  // A blank row has an empty cell in the first group column between its labels; a full group
  // column, the usual case, costs this one pass. (Beyond its labels an empty group cell beside
  // values is refused anyway.)
  std::vector<int> blanks;
  int labelled = -1, gap = -1;
  grid.eachcell(group, from, to, [&](int r, std::string_view text) {
    if (text.empty()) {
      if (labelled >= 0 && gap < 0) gap = r;
      return;
    }
    if (gap >= 0)
      for (int b = gap; b < r; ++b)
        if (blank(b)) blanks.push_back(b);
    gap = -1;
    labelled = r;
  });
  if (blanks.empty()) return false;
  // The rows of the selection that hold anything, but for the blank ones.
  int top = INT_MAX, bottom = -1;
  for (int c : selected) {
    int first, last;
    nonemptyspan(sheet, c, from, to, first, last);
    if (first < 0) continue;
    top = std::min(top, first);
    bottom = std::max(bottom, last);
  }
  rows.clear();
  std::size_t k = 0;
  for (int r = top; r <= bottom; ++r) {
    if (k < blanks.size() && blanks[k] == r) {
      ++k;
      continue;
    }
    rows.push_back(r);
  }
  return true;
}

// The rows a reader reads from a compact copy (rows picked apart, or a grouped selection's rows
// left wholly empty taken out), ascending; false when it reads the selection as it stands.
bool compactrows(const DataSheet& sheet, const SheetSelection& sel, std::vector<int>& rows)
{
  const bool gapped = gappedrows(sheet, sel, rows);
  return blankrowsout(sheet, sel, rows) || gapped;
}

// The three top rows and the picked rows one below the other, every column: what the readers of
// a gapped selection read, as they would read those rows copied alone into a sheet.
SheetGrid compactgrid(const DataSheet& sheet, const std::vector<int>& rows, const TaskContext* task)
{
  const SheetGrid& from = sheet.grid();
  const int top = std::min(3, sheet.rowcount());
  SheetGrid g(top + static_cast<int>(rows.size()), sheet.colcount());
  for (int c = 0; c < sheet.colcount() && !stopasked(task); ++c) {
    for (int r = 0; r < top; ++r)
      if (!from.cellempty(r, c)) g.setcell(r, c, from.cell(r, c));
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (!from.cellempty(rows[k], c)) g.setcell(top + static_cast<int>(k), c, from.cell(rows[k], c));
  }
  return g;
}

// The selection of the compact grid: its picked rows, in the columns the selection spans.
SheetSelection compactselection(const SheetSelection& sel, const std::vector<int>& rows)
{
  SheetSelection s = SheetSelection::range(3, sel.left, 2 + static_cast<int>(rows.size()), sel.right);
  // Columns picked apart stay apart.
  if (sel.mode == SelectionMode::DisjunctColumns) {
    s.mode = sel.mode;
    s.columns = sel.columns;
  }
  s.rowattributes = sel.rowattributes;
  s.colattributes = sel.colattributes;
  return s;
}

// A record read from the compact grid, back in the sheet's terms: its rows are numbered from the
// first picked row on, and sheetrows names the sheet row of each.
void tosheetrows(const std::vector<int>& rows, int& firstrow, int numrows, TarrayI& sheetrows)
{
  sheetrows = newivector(numrows);
  for (int i = 1; i <= numrows; ++i)
    sheetrows[static_cast<std::size_t>(i)] = rows[static_cast<std::size_t>(firstrow + i - 1 - 3)];
  firstrow += rows.front() - 3;
}

bool readarray(const DataSheet& sheet, const SheetSelection& sel, TmyarrayP& arr, bool acceptempty,
               const std::vector<int>& rows);
bool readcolumns(const DataSheet& sheet, const SheetSelection& sel, TcolumnsP& columns, const std::vector<int>& rows);
int boundcells(const DataSheet& sheet, const SheetSelection& sel, int& toprow, int& botrow, int& leftcol,
               int& rightcol);

} // namespace

// A selection of rows picked apart is read as those rows alone: the readers read a compact copy
// of them, so that no reader can take in the rows between. A grouped selection's rows left wholly
// empty are read the same way, as removed (blankrowsout).
bool getarray(const DataSheet& sheet, const SheetSelection& sel, TmyarrayP& arr, bool acceptempty)
{
  std::vector<int> rows;
  if (!compactrows(sheet, sel, rows)) return readarray(sheet, sel, arr, acceptempty, rows);
  const DataSheet view(compactgrid(sheet, rows, TaskContext::current()));
  if (!readarray(view, compactselection(sel, rows), arr, acceptempty, rows)) return false;
  tosheetrows(rows, arr->firstrow, arr->numrows, arr->sheetrows);
  return true;
}

bool getcolumns(const DataSheet& sheet, const SheetSelection& sel, TcolumnsP& columns)
{
  std::vector<int> rows;
  if (!compactrows(sheet, sel, rows)) return readcolumns(sheet, sel, columns, rows);
  const DataSheet view(compactgrid(sheet, rows, TaskContext::current()));
  if (!readcolumns(view, compactselection(sel, rows), columns, rows)) return false;
  for (TcolumnP col : columns->columnlist) col->firstrow += rows.front() - 3;
  tosheetrows(rows, columns->firstrow, columns->numrows, columns->sheetrows);
  return true;
}

int boundselected(const DataSheet& sheet, const SheetSelection& sel, int& toprow, int& botrow, int& leftcol,
                  int& rightcol)
{
  std::vector<int> rows;
  if (!compactrows(sheet, sel, rows)) return boundcells(sheet, sel, toprow, botrow, leftcol, rightcol);
  const DataSheet view(compactgrid(sheet, rows, TaskContext::current()));
  const int count = boundcells(view, compactselection(sel, rows), toprow, botrow, leftcol, rightcol);
  if (count > 0) {
    toprow = rows[static_cast<std::size_t>(toprow - 3)];
    botrow = rows[static_cast<std::size_t>(botrow - 3)];
  }
  return count;
}

namespace {

bool readarray(const DataSheet& sheet, const SheetSelection& sel, TmyarrayP& arr, bool acceptempty,
               const std::vector<int>& rows)
{
  arr = nullptr;
  int rfrom, rto;
  datarows(sheet, sel, rfrom, rto);
  std::vector<int> taken;
  int top = INT_MAX, bottom = -1;
  for (int c = 4; c < sheet.colcount(); ++c) {
    if (!sel.hasarraycolumn(c)) continue;
    int first, last;
    nonemptyspan(sheet, c, rfrom, rto, first, last);
    if (first < 0) continue;
    taken.push_back(c);
    top = std::min(top, first);
    bottom = std::max(bottom, last);
  }
  if (taken.empty()) {
    refusal(QStringLiteral("No data selected"));
    return false;
  }

  auto* a = new Tmyarray;
  a->firstrow = top;
  a->firstcol = taken.front();
  a->numrows = bottom - top + 1;
  const int n = a->numrows;
  const TaskContext* task = TaskContext::current();
  rowattributes(sheet, top, n, a->rownames, a->rowsymbols, a->rowcolors, task);
  if (stopasked(task)) {
    freearray(a);
    return false;
  }

  // Read every value column once; the matrix is filled after all of them proved valid.
  std::vector<int> valuecols;
  for (int c : taken) {
    if (istype(sheet, c, "Group") || istype(sheet, c, "String")) continue;
    ++a->numcolumns;
    a->colnames << sheet.cell(2, c);
    a->datatypes << sheet.cell(1, c);
    valuecols.push_back(c);
  }
  // The numbers go straight into the matrix rows, a slice of rows at a time on several threads:
  // columns read apart first would be a second copy of the selection. The reads of a column are
  // joined in row order, so the first bad cell is the one a single pass would meet.
  const int m = a->numcolumns;
  a->datacolnums = newivector(m);
  for (int j = 1; j <= m; ++j) a->datacolnums[static_cast<std::size_t>(j)] = valuecols[static_cast<std::size_t>(j - 1)];
  a->arr = newmatrix(n, m);
  // Slices of rows, and of columns too when the rows are few, so that a wide selection keeps
  // the threads busy.
  constexpr int slicerows = 1024;
  const int slices = (n + slicerows - 1) / slicerows;
  const int bands = std::clamp((64 + slices - 1) / slices, 1, std::max(m, 1));
  std::vector<std::vector<ColumnRead>> slicereads(static_cast<std::size_t>(slices), std::vector<ColumnRead>(valuecols.size()));
  parallelfor(
      slices * bands,
      [&](int t) {
        const int slice = t / bands, band = t % bands;
        const int i0 = 1 + slice * slicerows, i1 = std::min(n, i0 + slicerows - 1);
        const std::size_t k0 = static_cast<std::size_t>(band) * valuecols.size() / static_cast<std::size_t>(bands);
        const std::size_t k1 = static_cast<std::size_t>(band + 1) * valuecols.size() / static_cast<std::size_t>(bands);
        for (std::size_t k = k0; k < k1; ++k)
          slicereads[static_cast<std::size_t>(slice)][k] =
              readcells(sheet, valuecols[k], top + i0 - 1, top + i1 - 1,
                        [&](int r) -> double& { return a->arr[static_cast<std::size_t>(r - top + 1)][k + 1]; }, task);
      },
      cellwork * std::min(n, slicerows) * static_cast<double>(valuecols.size()) / bands);
  if (stopasked(task)) {
    freearray(a);
    return false;
  }
  bool anyvalid = false;
  for (std::size_t k = 0; k < valuecols.size(); ++k) {
    ColumnRead read;
    for (const std::vector<ColumnRead>& slice : slicereads) {
      read.known += slice[k].known;
      if (read.badrow < 0 && slice[k].badrow >= 0) {
        read.badrow = slice[k].badrow;
        read.badtext = slice[k].badtext;
      }
    }
    if (read.badrow >= 0) {
      refusal(invalidvalue(read, sheet, sheet.cell(2, valuecols[k]), rows));
      freearray(a);
      return false;
    }
    anyvalid = anyvalid || read.known > 0;
  }
  if (!anyvalid && !acceptempty) {
    refusal(QStringLiteral("No valid data in array"));
    freearray(a);
    return false;
  }

  // The count of group columns is refused before any of their cells.
  if (std::count_if(taken.begin(), taken.end(), [&](int c) { return istype(sheet, c, "Group"); }) > 6) {
    refusal(QStringLiteral("Maximum six group columns allowed"));
    freearray(a);
    return false;
  }
  int k = 0;
  for (int c : taken) {
    if (!istype(sheet, c, "Group")) continue;
    ++k;
    a->groupname(k) = sheet.cell(2, c);
    if (!groupcolumn(sheet, c, top, n, a->groupnames(k), a->groupnums(k), a->numgroupsof(k), rows)) {
      freearray(a);
      return false;
    }
  }
  if (k < 1) allgroup(n, a->group1names, a->group1nums, a->numgroups1);
  if (k < 2) allgroup(n, a->group2names, a->group2nums, a->numgroups2);
  a->numgroups = k;
  arr = a;
  // The colour and group lookups hashed strings; the caller's arithmetic comes next.
  clearvectorstate();
  return true;
}

bool readcolumns(const DataSheet& sheet, const SheetSelection& sel, TcolumnsP& columns, const std::vector<int>& rows)
{
  columns = nullptr;
  int toprow, botrow, leftcol, rightcol;
  if (boundcells(sheet, sel, toprow, botrow, leftcol, rightcol) == 0) {
    refusal(QStringLiteral("No data columns selected"));
    return false;
  }
  auto* cols = new Tcolumns;
  cols->firstrow = toprow;
  cols->firstcol = leftcol;
  cols->numrows = botrow - toprow + 1;
  const int n = cols->numrows;
  cols->group1nums.assign(static_cast<std::size_t>(n) + 1, 0);
  cols->group2nums.assign(static_cast<std::size_t>(n) + 1, 0);
  const TaskContext* task = TaskContext::current();
  rowattributes(sheet, toprow, n, cols->rownames, cols->rowsymbols, cols->rowcolors, task);
  if (stopasked(task)) {
    freecolumns(cols);
    return false;
  }

  int rfrom, rto;
  datarows(sheet, sel, rfrom, rto);
  std::vector<int> groupcols;
  for (int c = 4; c < sheet.colcount(); ++c) {
    if (!sel.hascolumn(c)) continue;
    int first, last;
    nonemptyspan(sheet, c, rfrom, rto, first, last);
    if (first < 0) continue;
    if (istype(sheet, c, "Group")) {
      groupcols.push_back(c);
      continue;
    }
    auto* col = new Tcolumn;
    col->name = sheet.cell(2, c);
    col->datatype = sheet.cell(1, c);
    col->colnum = c;
    col->firstrow = first;
    col->nall = last - first + 1;
    if (col->datatype == QLatin1String("String")) {
      for (int r = first; r <= last; ++r) col->strings << sheet.cell(r, c);
      col->n = col->nall;
    }
    cols->columnlist.push_back(col);
    ++cols->numcolumns;
  }
  // The numbers of the value columns, read independently (large selections on several threads);
  // the first unusable column in sheet order is the one reported.
  std::vector<TcolumnP> numeric;
  for (TcolumnP col : cols->columnlist)
    if (col->datatype != QLatin1String("String")) numeric.push_back(col);
  std::vector<ColumnRead> reads(numeric.size());
  double cells = 0;
  for (TcolumnP col : numeric) cells += col->nall;
  const auto readcolumn = [&](int k) {
    TcolumnP col = numeric[static_cast<std::size_t>(k)];
    col->vec = newvector(col->nall);
    reads[static_cast<std::size_t>(k)] = readnumbers(sheet, col->colnum, col->firstrow, col->vec, task);
    col->n = reads[static_cast<std::size_t>(k)].known;
  };
  if (!numeric.empty()) parallelfor(static_cast<int>(numeric.size()), readcolumn, cellwork * cells / static_cast<double>(numeric.size()));
  if (stopasked(task)) {
    freecolumns(cols);
    return false;
  }
  for (std::size_t k = 0; k < numeric.size(); ++k) {
    const ColumnRead& read = reads[k];
    if (read.badrow >= 0) {
      refusal(invalidvalue(read, sheet, numeric[k]->name, rows));
      freecolumns(cols);
      return false;
    }
    if (numeric[k]->n == 0) {
      refusal(QStringLiteral("No valid data in column ") + onelinetext(numeric[k]->name));
      freecolumns(cols);
      return false;
    }
  }

  if (groupcols.size() > 2) {
    refusal(QStringLiteral("Maximum two group columns allowed"));
    freecolumns(cols);
    return false;
  }
  int k = 0;
  for (int c : groupcols) {
    ++k;
    const bool read = k == 1 ? groupcolumn(sheet, c, toprow, n, cols->group1names, cols->group1nums, cols->numgroups1, rows)
                             : groupcolumn(sheet, c, toprow, n, cols->group2names, cols->group2nums, cols->numgroups2, rows);
    if (!read) {
      freecolumns(cols);
      return false;
    }
  }
  if (k < 1) allgroup(n, cols->group1names, cols->group1nums, cols->numgroups1);
  if (k < 2) allgroup(n, cols->group2names, cols->group2nums, cols->numgroups2);
  cols->numgroups = k;
  columns = cols;
  clearvectorstate();
  return true;
}

} // namespace

bool numericcolumns(const Tcolumns& columns)
{
  for (const Tcolumn* col : columns.columnlist)
    if (col->datatype == QLatin1String("String")) {
      refusal(QStringLiteral("Column ") + onelinetext(col->name) + QStringLiteral(" holds no numbers"));
      return false;
    }
  return true;
}

void getgroups_ascolumns(TcolumnsP srcols, TcolumnsP& destcols)
{
  auto* dest = new Tcolumns;
  destcols = dest;
  if (!srcols) return;
  dest->numcolumns = srcols->numgroups1;
  dest->firstrow = srcols->firstrow;
  dest->firstcol = srcols->firstcol;
  dest->numrows = srcols->numrows;
  dest->rowcolors.assign(static_cast<std::size_t>(dest->numrows) + 1, 0);
  const Tcolumn* src = srcols->columnlist.empty() ? nullptr : srcols->columnlist.front();
  for (int g = 1; g <= srcols->numgroups1; ++g) {
    auto* col = new Tcolumn;
    col->name = srcols->group1names.value(g - 1);
    col->datatype = QStringLiteral("-");
    col->colnum = g;
    col->firstrow = srcols->firstrow;
    col->vec = newvector(0);
    if (src && !src->vec.empty()) {
      for (int i = 1; i <= src->nall; ++i) {
        // Pair each value with the group of its own sheet row.
        const int gi = src->firstrow + i - 1 - srcols->firstrow + 1;
        if (gi < 1 || gi > highindex(srcols->group1nums) || srcols->group1nums[static_cast<std::size_t>(gi)] != g) continue;
        const double v = src->vec[static_cast<std::size_t>(i)];
        col->vec.push_back(v);
        ++col->nall;
        if (!ismissing(v)) ++col->n;
      }
    }
    dest->columnlist.push_back(col);
  }
}

double valueatrow(const Tcolumn& c, int row)
{
  const int i = row - c.firstrow + 1;
  if (i < 1 || i > c.nall || i > highindex(c.vec)) return MISSING_VALUE;
  return c.vec[static_cast<std::size_t>(i)];
}

TarrayD onrecordrows(const Tcolumns& columns, const Tcolumn& c)
{
  TarrayD v = newvector(std::max(columns.numrows, 0));
  for (int i = 1; i <= columns.numrows; ++i) v[static_cast<std::size_t>(i)] = valueatrow(c, columns.firstrow + i - 1);
  return v;
}

Trowpairs rowpairs(const Tcolumn& a, const Tcolumn& b)
{
  Trowpairs p;
  const int first = std::min(a.firstrow, b.firstrow);
  const int last = std::max(a.firstrow + a.nall - 1, b.firstrow + b.nall - 1);
  for (int r = first; r <= last; ++r) {
    const double x = valueatrow(a, r), y = valueatrow(b, r);
    const bool hx = !ismissing(x), hy = !ismissing(y);
    if (hx && hy) {
      p.x.push_back(x);
      p.y.push_back(y);
      p.rows.push_back(r);
    } else if (hx || hy) {
      ++p.leftout;
    }
  }
  return p;
}

void rowattributesof(const Tcolumns& columns, const TarrayI& rows, QStringList& names, QStringList& symbols,
                     TarrayCol& colours)
{
  names.clear();
  symbols.clear();
  names.reserve(highindex(rows));
  symbols.reserve(highindex(rows));
  colours.assign(rows.empty() ? 1 : rows.size(), 0);
  for (int k = 1; k <= highindex(rows); ++k) {
    const int i = rows[static_cast<std::size_t>(k)] - columns.firstrow + 1;
    names << columns.rownames.value(i - 1);
    symbols << columns.rowsymbols.value(i - 1);
    if (i >= 1 && i < static_cast<int>(columns.rowcolors.size()))
      colours[static_cast<std::size_t>(k)] = columns.rowcolors[static_cast<std::size_t>(i)];
  }
}

namespace {

template <class Record>
int recordsheetrow(const Record& rec, int row)
{
  const int i = row - rec.firstrow + 1;
  if (i < 1 || i > highindex(rec.sheetrows)) return row;
  return rec.sheetrows[static_cast<std::size_t>(i)];
}

} // namespace

int sheetrowof(const Tmyarray& arr, int row) { return recordsheetrow(arr, row); }
int sheetrowof(const Tcolumns& columns, int row) { return recordsheetrow(columns, row); }

int keepgroupedrows(Tmyarray& a, int factors)
{
  std::vector<int> kept;
  for (int i = 1; i <= a.numrows; ++i) {
    bool grouped = true;
    for (int k = 1; k <= factors; ++k) {
      // A group column not read (beyond those selected) leaves every row in.
      const TarrayI& nums = a.groupnums(k);
      grouped = grouped && !(i < static_cast<int>(nums.size()) && nums[static_cast<std::size_t>(i)] == MISSING_GROUP);
    }
    if (grouped) kept.push_back(i);
  }
  const int leftout = a.numrows - static_cast<int>(kept.size());
  if (leftout == 0) return 0;
  const int n = static_cast<int>(kept.size());
  // Sheet rows first, read while the record still holds every row.
  TarrayI sheetrows(static_cast<std::size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) sheetrows[static_cast<std::size_t>(k)] = sheetrowof(a, a.firstrow + kept[static_cast<std::size_t>(k - 1)] - 1);
  auto pick = [&](auto& v, int base) {
    if (static_cast<int>(v.size()) < a.numrows + base) return;
    std::decay_t<decltype(v)> out;
    out.reserve(static_cast<std::size_t>(n + base));
    if (base == 1) out.push_back(v[0]);
    for (int i : kept) out.push_back(std::move(v[static_cast<std::size_t>(i - 1 + base)]));
    v = std::move(out);
  };
  pick(a.arr, 1);
  pick(a.rowcolors, 1);
  for (int k = 1; k <= 6; ++k) pick(a.groupnums(k), 1);
  if (a.rownames.size() >= a.numrows) {
    QStringList names;
    for (int i : kept) names << a.rownames[i - 1];
    a.rownames = names;
  }
  if (a.rowsymbols.size() >= a.numrows) {
    QStringList symbols;
    for (int i : kept) symbols << a.rowsymbols[i - 1];
    a.rowsymbols = symbols;
  }
  a.sheetrows = std::move(sheetrows);
  a.numrows = n;
  // Levels numbered again in order of first appearance over the rows kept.
  for (int k = 1; k <= 6; ++k) {
    TarrayI& nums = a.groupnums(k);
    if (static_cast<int>(nums.size()) != n + 1) continue;
    QStringList& names = a.groupnames(k);
    std::vector<int> renumber(static_cast<std::size_t>(names.size()) + 1, 0);
    QStringList kept;
    for (int i = 1; i <= n; ++i) {
      int& g = nums[static_cast<std::size_t>(i)];
      if (g < 1 || g > names.size()) continue;
      int& to = renumber[static_cast<std::size_t>(g)];
      if (to == 0) {
        kept << names[g - 1];
        to = static_cast<int>(kept.size());
      }
      g = to;
    }
    names = kept;
    a.numgroupsof(k) = static_cast<int>(kept.size());
  }
  return leftout;
}

void freearray(TmyarrayP& arr)
{
  delete arr;
  arr = nullptr;
}

void freearraylater(TmyarrayP& arr)
{
  if (!arr) return;
  const long long entries = static_cast<long long>(arr->numrows) * (arr->numcolumns + 1);
  freeinbackground(std::shared_ptr<const Tmyarray>(std::exchange(arr, nullptr)), entries);
}

void freecolumnslater(TcolumnsP& columns)
{
  if (!columns) return;
  long long entries = columns->numrows;
  for (const TcolumnP c : columns->columnlist) entries += c->nall;
  freeinbackground(std::shared_ptr<const Tcolumns>(std::exchange(columns, nullptr)), entries);
}

void freecolumns(TcolumnsP& columns)
{
  delete columns;
  columns = nullptr;
}

std::shared_ptr<const Tcolumns> copycolumns(const Tcolumns& from)
{
  auto to = std::make_shared<Tcolumns>();
  to->columnlist.reserve(from.columnlist.size());
  for (const TcolumnP c : from.columnlist) to->columnlist.push_back(new Tcolumn(*c));
  to->rownames = from.rownames;
  to->rowsymbols = from.rowsymbols;
  to->group1names = from.group1names;
  to->group2names = from.group2names;
  to->group1nums = from.group1nums;
  to->group2nums = from.group2nums;
  to->rowcolors = from.rowcolors;
  to->sheetrows = from.sheetrows;
  to->firstrow = from.firstrow;
  to->firstcol = from.firstcol;
  to->numrows = from.numrows;
  to->numcolumns = from.numcolumns;
  to->numgroups = from.numgroups;
  to->numgroups1 = from.numgroups1;
  to->numgroups2 = from.numgroups2;
  return to;
}

namespace {

int boundcells(const DataSheet& sheet, const SheetSelection& sel, int& toprow, int& botrow, int& leftcol,
               int& rightcol)
{
  toprow = INT_MAX;
  leftcol = INT_MAX;
  botrow = -INT_MAX;
  rightcol = -INT_MAX;
  int rfrom, rto;
  datarows(sheet, sel, rfrom, rto);
  int count = 0;
  for (int c = 4; c < sheet.colcount(); ++c) {
    if (!sel.hascolumn(c)) continue;
    int first, last;
    nonemptyspan(sheet, c, rfrom, rto, first, last);
    if (first < 0) continue;
    toprow = std::min(toprow, first);
    botrow = std::max(botrow, last);
    ++count;
    leftcol = std::min(leftcol, c);
    rightcol = std::max(rightcol, c);
  }
  return count;
}

} // namespace

void boundgrid(const DataSheet& sheet, int& maxrow, int& maxcol) { boundgrid(sheet.grid(), maxrow, maxcol); }

void boundgrid(const SheetGrid& grid, int& maxrow, int& maxcol)
{
  maxrow = 0;
  maxcol = 0;
  for (int c = 4; c < grid.colcount(); ++c) {
    const int last = grid.lastfilledrow(c, 3);
    if (last < 0) continue;
    maxrow = std::max(maxrow, last);
    maxcol = c;
  }
}
