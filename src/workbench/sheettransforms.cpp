#include "workbench/sheettransforms.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/radixsort.h"
#include "numerics/sorting.h"
#include "numerics/twosampletests.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"
#include "workbench/sheetcommands.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

namespace {

// The command's results, written into the sheet at once. Cells are packed by blocks of rows, so
// the results go in block by block rather than cell by cell.
class Writer {
public:
  // The results take the places of their values in the matrix, which the commands read before
  // they write a cell. They go into `grid`, a copy of the sheet's cells. The computing takes the
  // first half of the progress that `keepgoing` hears, the writing the second.
  Writer(SheetGrid grid, Tmyarray& a, const SheetKeepgoing& keepgoing)
      : results(std::move(grid)), a(a), state(static_cast<std::size_t>(a.numrows) * static_cast<std::size_t>(a.numcolumns), untouched),
        keepgoing(keepgoing), every(checkstride(20.0 * a.numcolumns))
  {
  }

  // Asked before matrix row i is computed (a row costs some tens of steps a cell): false once the
  // command is to stop.
  bool going(int i)
  {
    if (stopped) return false;
    if (keepgoing && i % every == 0 && !keepgoing(0.5 * i / std::max(a.numrows, 1))) stopped = true;
    return !stopped;
  }

  // Matrix cell (i, j) in the general format with the program's decimal separator. A result
  // beyond the range of numbers never becomes the text of a cell: commit refuses the command.
  void put(int i, int j, double x)
  {
    results.note(x);
    a.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = x + 0.0;   // never "-0"
    state[at(i, j)] = number;
  }
  void putmissing(int i, int j) { state[at(i, j)] = missing; }

  // The grid of the command's results into `work`, to take the sheet's place as one change; none,
  // after its one message, when a result lies beyond the range of numbers, and none without a
  // message when the command was stopped.
  bool finish(SheetWork& work)
  {
    if (!write() || !results.finish()) return false;
    work.grid = std::move(results.grid());
    work.bound = true;
    return true;
  }

private:
  bool write()
  {
    if (stopped) return false;
    if (!results.allfinite()) return true;
    SheetGrid& g = results.grid();
    if (!a.sheetrows.empty()) {
      // Rows picked apart go back to their own rows one by one: the bands below assume no gaps.
      const char sep = decimalseparator();
      std::vector<char> buf(formatgeneralsize);
      for (int i = 1; i <= a.numrows; ++i)
        for (int j = 1; j <= a.numcolumns; ++j) {
          const char s = state[at(i, j)];
          const int r = a.sheetrows[static_cast<std::size_t>(i)], c = a.datacolnums[static_cast<std::size_t>(j)];
          if (s == number)
            g.setcell(r, c, std::string_view(buf.data(), static_cast<std::size_t>(formatgeneralto(buf.data(), a.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], 15, sep))));
          else if (s == missing)
            g.setcell(r, c, "?");
        }
      return true;
    }
    constexpr int B = SheetGrid::blockrows;
    const int last = std::min(a.firstrow + a.numrows - 1, g.rowcount() - 1);
    const int firstblock = a.firstrow / B, blocks = last / B + 1 - firstblock;
    // Bands of rows are independent (each writes only its own blocks), so large selections are
    // formatted on several threads; a number's text costs about 150 steps of work.
    g.unshare();
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};
    parallelranges(
        firstblock, last / B + 1,
        [&](int from, int to) {
          Band band(a.numcolumns);
          for (int blk = from; blk < to && !stop.load(std::memory_order_relaxed); ++blk) {
            writeband(g, blk, last, band);
            const int done = written.fetch_add(1) + 1;
            if (keepgoing && !keepgoing(0.5 + 0.5 * done / std::max(blocks, 1))) stop = true;
          }
        },
        150.0 * B * a.numcolumns);
    return !stop.load();
  }

  static constexpr char untouched = 0, number = 1, missing = 2;
  // The texts of one band of B rows for every column, made row by row: the matrix holds each row
  // in its own allocation, so walking it down a column would miss the cache at every cell.
  struct Band {
    explicit Band(int m)
        : buf(static_cast<std::size_t>(m) * SheetGrid::blockrows * formatgeneralsize),
          texts(static_cast<std::size_t>(m) * SheetGrid::blockrows), touched(static_cast<std::size_t>(m))
    {
    }
    std::vector<char> buf;
    std::vector<std::string_view> texts;
    std::vector<char> touched;
  };

  void writeband(SheetGrid& g, int blk, int last, Band& band) const
  {
    constexpr int B = SheetGrid::blockrows;
    const char sep = decimalseparator();
    const int m = a.numcolumns;
    std::fill(band.touched.begin(), band.touched.end(), 0);
    for (int k = 0; k < B; ++k) {
      const int r = blk * B + k;
      const int i = r - a.firstrow + 1;
      const bool inside = i >= 1 && r <= last;
      const char* rowstate = inside ? &state[at(i, 1)] : nullptr;
      const double* row = inside ? a.arr[static_cast<std::size_t>(i)].data() : nullptr;
      for (int j = 1; j <= m; ++j) {
        const std::size_t slot = static_cast<std::size_t>(j - 1) * B + static_cast<std::size_t>(k);
        const char s = inside ? rowstate[j - 1] : untouched;
        if (s == number) {
          char* out = band.buf.data() + slot * formatgeneralsize;
          band.texts[slot] = std::string_view(out, static_cast<std::size_t>(formatgeneralto(out, row[j], 15, sep)));
        } else if (s == missing) {
          band.texts[slot] = "?";
        } else {
          band.texts[slot] = g.cell(r, a.datacolnums[static_cast<std::size_t>(j)]);
        }
        band.touched[static_cast<std::size_t>(j - 1)] |= static_cast<char>(s != untouched);
      }
    }
    for (int j = 1; j <= m; ++j)
      if (band.touched[static_cast<std::size_t>(j - 1)])
        g.setblock(a.datacolnums[static_cast<std::size_t>(j)], blk, &band.texts[static_cast<std::size_t>(j - 1) * B]);
  }

  std::size_t at(int i, int j) const
  {
    return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(a.numcolumns) + static_cast<std::size_t>(j - 1);
  }

  SheetResults results;
  Tmyarray& a;
  std::vector<char> state;
  const SheetKeepgoing& keepgoing;
  const int every;
  bool stopped = false;
};


// A computed sum counts as zero when it is lost in the rounding of its terms.
bool negligible(double value, double scale) { return std::fabs(value) <= 1e-13 * scale; }

// The matrix column by column (1-based like the matrix), gathered in one pass along its rows.
std::vector<TarrayD> columnsof(const Tmyarray& a)
{
  std::vector<TarrayD> cols(static_cast<std::size_t>(a.numcolumns) + 1);
  for (int j = 1; j <= a.numcolumns; ++j) cols[static_cast<std::size_t>(j)] = newvector(a.numrows);
  for (int i = 1; i <= a.numrows; ++i) {
    const TarrayD& row = a.arr[static_cast<std::size_t>(i)];
    for (int j = 1; j <= a.numcolumns; ++j) cols[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(j)];
  }
  return cols;
}

} // namespace

SheetWork logtransformwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  SelectedArray a;
  if (!a.read(DataSheet(grid), sel)) return work;
  // Every value is checked before the first is written, so a refusal leaves the sheet as it was.
  for (int i = 1; i <= a->numrows; ++i)
    for (int j = 1; j <= a->numcolumns; ++j) {
      const double x = a->arr[i][j];
      if (!ismissing(x) && !(x > 0)) {
        dialogs().error(QStringLiteral("Can not log-transform zero or negative values"));
        return work;
      }
    }
  Writer w(std::move(grid), *a, keepgoing);
  for (int i = 1; i <= a->numrows && w.going(i); ++i)
    for (int j = 1; j <= a->numcolumns; ++j)
      if (!ismissing(a->arr[i][j])) w.put(i, j, std::log10(a->arr[i][j]));
  w.finish(work);
  return work;
}

SheetWork subtractmeanwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  SelectedArray a;
  if (!a.read(DataSheet(grid), sel)) return work;
  Writer w(std::move(grid), *a, keepgoing);
  // meanknown's sums, taken along the rows; a column whose sum overflows goes to meanknown itself
  // for its rescaled mean.
  const int m = a->numcolumns;
  TarrayD means = newvector(m), sums = newvector(m);
  std::vector<int> counts(static_cast<std::size_t>(m) + 1, 0);
  for (int i = 1; i <= a->numrows; ++i) {
    const TarrayD& row = a->arr[static_cast<std::size_t>(i)];
    for (int j = 1; j <= m; ++j)
      if (!ismissing(row[static_cast<std::size_t>(j)])) {
        sums[static_cast<std::size_t>(j)] += row[static_cast<std::size_t>(j)];
        ++counts[static_cast<std::size_t>(j)];
      }
  }
  for (int j = 1; j <= m; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (counts[J] > 0 && std::isfinite(sums[J])) {
      means[J] = sums[J] / counts[J];
    } else if (counts[J] > 0) {
      TarrayD col = newvector(a->numrows);
      for (int i = 1; i <= a->numrows; ++i) col[static_cast<std::size_t>(i)] = a->arr[i][j];
      means[J] = meanknown(col);
    }
  }
  // A column without known values has no mean and no value to change.
  for (int i = 1; i <= a->numrows && w.going(i); ++i)
    for (int j = 1; j <= a->numcolumns; ++j)
      if (!ismissing(a->arr[i][j])) w.put(i, j, a->arr[i][j] - means[static_cast<std::size_t>(j)]);
  w.finish(work);
  return work;
}

SheetWork removetrendwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  SelectedArray a;
  if (!a.read(DataSheet(grid), sel)) return work;
  const int n = a->numrows;
  if (a->numcolumns > 2) {
    dialogs().error(QStringLiteral("Must select one or two columns"));
    return work;
  }
  if (n <= 2) {
    dialogs().error(QStringLiteral("More than two values must be given"));
    return work;
  }
  const int ycol = a->numcolumns;
  TarrayD x = newvector(n), y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    x[static_cast<std::size_t>(i)] = ycol == 1 ? i : a->arr[i][1];
    y[static_cast<std::size_t>(i)] = a->arr[i][ycol];
  }
  // No spread: the deviation is 0 or lost in the rounding of values of that size.
  auto nospread = [n](const TarrayD& v) {
    double scale = 0;
    for (int i = 1; i <= n; ++i)
      if (!ismissing(v[static_cast<std::size_t>(i)])) scale = std::max(scale, std::fabs(v[static_cast<std::size_t>(i)]));
    const double sd = stdevknown(v);
    return !(sd > 1e-13 * scale);
  };
  if (nospread(x)) {
    dialogs().error(QStringLiteral("Zero variation on X"));
    return work;
  }
  if (nospread(y)) {
    dialogs().error(QStringLiteral("Zero variance on Y"));
    return work;
  }
  Writer w(std::move(grid), *a, keepgoing);
  double fa, fb, siga, sigb, chi2, q;
  bool err = false;
  linefit(x, y, n, TarrayD(), false, fa, fb, siga, sigb, chi2, q, false, err);
  if (!err)
    for (int i = 1; i <= n && w.going(i); ++i) {
      const double xi = x[static_cast<std::size_t>(i)], yi = y[static_cast<std::size_t>(i)];
      if (ismissing(xi) || ismissing(yi))
        w.putmissing(i, ycol);
      else
        w.put(i, ycol, yi - (fa + fb * xi));
    }
  w.finish(work);
  return work;
}

SheetWork converttorankswork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  SelectedArray a;
  if (!a.read(DataSheet(grid), sel)) return work;
  Writer w(std::move(grid), *a, keepgoing);
  // Each column's ranks in place of its values; the columns are independent.
  std::vector<TarrayD> cols = columnsof(*a);
  const auto rankcolumn = [&](int t) {
    TarrayD& col = cols[static_cast<std::size_t>(t) + 1];
    std::vector<double> known;
    std::vector<std::uint32_t> rows;
    known.reserve(col.size());
    rows.reserve(col.size());
    for (std::size_t i = 1; i < col.size(); ++i)
      if (!ismissing(col[i])) {
        known.push_back(col[i]);
        rows.push_back(static_cast<std::uint32_t>(i));
      }
    // Tied values share their mean rank, so the order among them does not matter.
    const int k = static_cast<int>(known.size());
    std::vector<std::uint32_t> order(known.size());
    radixorder(known.data(), known.size(), order.data());
    TarrayD ranks = newvector(k);
    for (int m = 1; m <= k; ++m) ranks[static_cast<std::size_t>(m)] = known[order[static_cast<std::size_t>(m - 1)]];
    double ties;
    rankties(k, ranks, ties);
    for (int m = 1; m <= k; ++m) col[rows[order[static_cast<std::size_t>(m - 1)]]] = ranks[static_cast<std::size_t>(m)];
  };
  // A radix sort and the ranks: some tens of steps a cell.
  parallelfor(a->numcolumns, rankcolumn, 30.0 * a->numrows);
  for (int i = 1; i <= a->numrows && w.going(i); ++i)
    for (int j = 1; j <= a->numcolumns; ++j)
      if (!ismissing(a->arr[i][j])) w.put(i, j, cols[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]);
  w.finish(work);
  return work;
}

SheetWork rowpercentagework(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  SelectedArray a;
  if (!a.read(DataSheet(grid), sel)) return work;
  Writer w(std::move(grid), *a, keepgoing);
  for (int i = 1; i <= a->numrows && w.going(i); ++i) {
    const TarrayD& row = a->arr[static_cast<std::size_t>(i)];
    double unit = 1, s = 0, scale = 0, largest = 0;
    const auto sums = [&] {
      s = scale = 0;
      for (int j = 1; j <= a->numcolumns; ++j)
        if (!ismissing(row[static_cast<std::size_t>(j)])) {
          s += row[static_cast<std::size_t>(j)] / unit;
          scale += std::fabs(row[static_cast<std::size_t>(j)] / unit);
          largest = std::max(largest, std::fabs(row[static_cast<std::size_t>(j)]));
        }
    };
    sums();
    // A row of huge values is summed in units of its largest magnitude, so that the sums do not
    // overflow.
    if (!std::isfinite(scale)) {
      unit = largest;
      sums();
    }
    // A sum that cancels to rounding noise would blow the row up; it counts as 0.
    if (negligible(s, scale)) continue;
    for (int j = 1; j <= a->numcolumns; ++j)
      if (!ismissing(row[static_cast<std::size_t>(j)])) {
        const double x = row[static_cast<std::size_t>(j)] / unit;
        const double p = x * 100 / s;
        w.put(i, j, std::isfinite(p) ? p : 100 * (x / s));
      }
  }
  w.finish(work);
  return work;
}

SheetWork rownormalizelengthwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  SelectedArray a;
  if (!a.read(DataSheet(grid), sel)) return work;
  Writer w(std::move(grid), *a, keepgoing);
  for (int i = 1; i <= a->numrows && w.going(i); ++i) {
    // Scaled by the largest magnitude, so that neither huge nor tiny values over- or underflow.
    double m = 0;
    for (int j = 1; j <= a->numcolumns; ++j)
      if (!ismissing(a->arr[i][j])) m = std::max(m, std::fabs(a->arr[i][j]));
    if (!(m > 0) || !std::isfinite(m)) continue;
    double q = 0;
    for (int j = 1; j <= a->numcolumns; ++j)
      if (!ismissing(a->arr[i][j])) q += (a->arr[i][j] / m) * (a->arr[i][j] / m);
    const double len = std::sqrt(q);
    for (int j = 1; j <= a->numcolumns; ++j)
      if (!ismissing(a->arr[i][j])) w.put(i, j, a->arr[i][j] / m / len);
  }
  w.finish(work);
  return work;
}

SheetWork booksteinfitwork(SheetGrid grid, const SheetSelection& sel, const SheetKeepgoing& keepgoing)
{
  SheetWork work;
  SelectedArray a;
  if (!a.read(DataSheet(grid), sel)) return work;
  if (a->numcolumns < 6) {
    dialogs().error(QStringLiteral("At least six columns (three landmarks) must be selected"));
    return work;
  }
  // Missing cells take their column's mean; a row that is skipped keeps its texts all the same.
  fillmissingmeans(a->arr);
  const TarrayDD& m = a->arr;
  const int landmarks = a->numcolumns / 2;
  Writer w(std::move(grid), *a, keepgoing);
  int skipped = 0;
  for (int i = 1; i <= a->numrows && w.going(i); ++i) {
    const auto& row = m[static_cast<std::size_t>(i)];
    const double x1 = row[1], y1 = row[2], x2 = row[3], y2 = row[4];
    const double dx = x2 - x1, dy = y2 - y1;
    // The baseline's length L, so that u = (d . p) / L^2 is taken as ((d / L) . p) / L without
    // squaring huge or tiny coordinates.
    const double L = std::hypot(dx, dy);
    const double scale = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
    // Coinciding baseline landmarks give no frame: the row keeps its values.
    if (!(L > 1e-12 * scale) || !std::isfinite(L)) {
      ++skipped;
      continue;
    }
    const double ex = dx / L, ey = dy / L;
    for (int k = 1; k <= landmarks; ++k) {
      const double x = row[static_cast<std::size_t>(2 * k - 1)] - x1, y = row[static_cast<std::size_t>(2 * k)] - y1;
      w.put(i, 2 * k - 1, (ex * x + ey * y) / L);
      w.put(i, 2 * k, (ex * y - ey * x) / L);
    }
  }
  if (skipped < a->numrows && !w.finish(work)) return work;
  if (skipped > 0)
    work.warning = QStringLiteral("%1 of %2 rows left unchanged: their first two landmarks coincide").arg(skipped).arg(a->numrows);
  return work;
}

void logtransform(Workbook& book, const SheetSelection& sel) { commitwork(book, logtransformwork(book.sheet.grid(), sel)); }
void subtractmean(Workbook& book, const SheetSelection& sel) { commitwork(book, subtractmeanwork(book.sheet.grid(), sel)); }
void removetrend(Workbook& book, const SheetSelection& sel) { commitwork(book, removetrendwork(book.sheet.grid(), sel)); }
void converttoranks(Workbook& book, const SheetSelection& sel) { commitwork(book, converttorankswork(book.sheet.grid(), sel)); }
void rowpercentage(Workbook& book, const SheetSelection& sel) { commitwork(book, rowpercentagework(book.sheet.grid(), sel)); }
void rownormalizelength(Workbook& book, const SheetSelection& sel)
{
  commitwork(book, rownormalizelengthwork(book.sheet.grid(), sel));
}
void booksteinfit(Workbook& book, const SheetSelection& sel) { commitwork(book, booksteinfitwork(book.sheet.grid(), sel)); }
