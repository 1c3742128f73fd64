/*
 * Tests a table of counts for association, or observed counts against expected ones, by chi
 * squared and by Monte Carlo, and formats the reports and residual grids. For tables, tabletest()
 * and montecarl() both go through cntab1(), so observed and simulated statistics are formed alike;
 * fittest() and montecarl_exp() are the matching pair for fits. A selection should pass
 * checkcounts() before counttable() converts it, because the conversion truncates and clamps
 * instead of refusing. Tables and vectors are indexed from 1.
 */
#include "analyses/association/contingency.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/randomtable.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace contingency {

namespace {

QString g5(double x) { return QString::fromStdString(formatresult(x, 5)); }
const QString notavailable = QStringLiteral("N/A");

// Sums are doubles, so large int counts cannot overflow as they add up. Slot 0 of each vector is
// unused.
struct Margins {
  TarrayD rows, cols;
  double total = 0;
};

Margins margins(const TarrayII& nn, int ni, int nj)
{
  Margins m;
  m.rows.assign(static_cast<std::size_t>(ni) + 1, 0.0);
  m.cols.assign(static_cast<std::size_t>(nj) + 1, 0.0);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      m.rows[i] += nn[i][j];
      m.cols[j] += nn[i][j];
      m.total += nn[i][j];
    }
  return m;
}

} // namespace

// Pearson's chi squared, each expectation being row total times column total over the grand total.
// Rows 10, 20 and 30, 40 give expectations 12, 18, 28, 42, so chisq is about 0.794 with df 1,
// cramrv about 0.0891 and ccc about 0.0887. Empty rows and columns count neither for df nor for
// cramrv.
void cntab1(const TarrayII& nn, int ni, int nj, double& chisq, double& df, double& prob, double& cramrv, double& ccc)
{
  const Margins m = margins(nn, ni, nj);
  // All outputs get defined values first, since an empty table returns before they are computed.
  chisq = 0;
  df = 0;
  prob = 1;
  cramrv = 0;
  ccc = 0;
  // An empty table has no expected counts: nothing to test.
  if (m.total <= 0) return;
  int nni = 0, nnj = 0;
  for (int i = 1; i <= ni; ++i)
    if (m.rows[i] != 0) ++nni;
  for (int j = 1; j <= nj; ++j)
    if (m.cols[j] != 0) ++nnj;
  // This is (nni - 1) * (nnj - 1) multiplied out: 3 by 4 gives 12 - 3 - 4 + 1 = 6.
  df = static_cast<double>(nni) * nnj - nni - nnj + 1;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double expctd = m.cols[j] * m.rows[i] / m.total;
      const double d = nn[i][j] - expctd;
      // In an empty row or column both count and expectation are 0; the small addend makes that
      // term 0 instead of 0/0.
      chisq += d * d / (expctd + 1e-10);
    }
  // With a single nonempty row or column nothing is free to vary, so p is 1 and GAMMQ is not
  // called with a zero first argument.
  prob = df == 0 ? 1.0 : GAMMQ(0.5 * df, 0.5 * chisq);
  const int mm = std::min(nni, nnj) - 1;
  cramrv = mm == 0 ? 0.0 : std::sqrt(chisq / (m.total * mm));
  ccc = std::sqrt(chisq / (chisq + m.total));
}

TableTest tabletest(const TarrayII& nn, int ni, int nj)
{
  TableTest t;
  cntab1(nn, ni, nj, t.chisq, t.df, t.p, t.cramrv, t.ccc);
  return t;
}

// Estimates p from B random tables drawn for the margins of nn. chisqorg should be the cntab1()
// value of the same table, since it is compared without tolerance. When fault or stopped is set, p
// has not been computed.
MonteCarlo montecarl(const TarrayII& nn, int ni, int nj, double chisqorg, int B, const std::function<bool(double)>& keepgoing)
{
  MonteCarlo mc;
  // randomtable's checks, in its order, on totals that cannot overflow.
  long long total = 0;
  TarrayI rows = newivector(ni), cols = newivector(nj);
  std::vector<long long> r(static_cast<std::size_t>(ni) + 1, 0), c(static_cast<std::size_t>(nj) + 1, 0);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      r[i] += nn[i][j];
      c[j] += nn[i][j];
      total += nn[i][j];
    }
  if (ni <= 1) mc.fault = 1;
  else if (nj <= 1) mc.fault = 2;
  else if (std::any_of(r.begin() + 1, r.end(), [](long long v) { return v < 1; })) mc.fault = 3;
  else if (std::any_of(c.begin() + 1, c.end(), [](long long v) { return v < 1; })) mc.fault = 4;
  else if (total > 30000) mc.fault = 5;
  if (mc.fault) return mc;
  // The narrowing is exact: after the checks every margin is at least 1, so none exceeds the total
  // of at most 30000.
  for (int i = 1; i <= ni; ++i) rows[i] = static_cast<int>(r[i]);
  for (int j = 1; j <= nj; ++j) cols[j] = static_cast<int>(c[j]);

  // Declared outside the loop because randomtable() receives the same work space, factorial table
  // and initialised flag on each draw.
  TarrayI work;
  TarrayII table = newimatrix(ni, nj);
  TarrayD logfact;
  bool initialised = false;
  int fault = 0, tot = 0, nrowm = 0, ncolm = 0;
  long long count = 0;
  for (int b = 1; b <= B; ++b) {
    // An empty keepgoing is allowed. Otherwise it gets the fraction done, from 0 up to just below
    // 1, and returning false ends the run without a p.
    if (keepgoing && !keepgoing(static_cast<double>(b - 1) / B)) {
      mc.stopped = true;
      return mc;
    }
    randomtable(ni, nj, rows, cols, work, table, initialised, fault, tot, nrowm, ncolm, logfact);
    if (fault) {
      mc.fault = fault;
      return mc;
    }
    double chisq, df, prob, cramrv, ccc;
    cntab1(table, ni, nj, chisq, df, prob, cramrv, ccc);
    if (chisq >= chisqorg) ++count;
  }
  // The observed table counts as one more draw, so p cannot be 0: with B = 999 and 49 tables
  // reaching chisqorg, p is 50 / 1000 = 0.05. With B at 0 or below, p is 1.
  mc.p = (count + 1.0) / (std::max(B, 0) + 1.0);
  return mc;
}

// This and the next function recognise a failure by its wording, so a message that loses these
// words falls through exactfailurereason() unchanged.
bool toolargeforexact(const QString& message) { return message.contains(QStringLiteral("too large"), Qt::CaseInsensitive); }

bool timedoutexact(const QString& message) { return message.contains(QStringLiteral("timed out"), Qt::CaseInsensitive); }

QString exactfailurereason(const QString& message)
{
  if (toolargeforexact(message)) return QStringLiteral("the table is too large for the exact test");
  if (timedoutexact(message)) return QStringLiteral("the test ran past its time limit");
  return message;
}

// Faults 1 and 2 yield an empty string, as does 0, so an empty result does not mean that the run
// succeeded.
QString montecarlmessage(int fault)
{
  switch (fault) {
  case 3: return QStringLiteral("Error in Monte Carlo: zero row total");
  case 4: return QStringLiteral("Error in Monte Carlo: zero column total");
  case 5: return QStringLiteral("Error in Monte Carlo: total count > 30000");
  default: return {};
  }
}

// Expected values are used as given, without scaling to the observed total. Observed 10, 20, 30
// against 20 each gives 5 + 0 + 5 = 10 with df 2 and p about 0.0067. A count where nothing is
// expected makes chisq infinite and p 0.
Fit fittest(const TarrayD& observed, const TarrayD& expected, int n)
{
  Fit f;
  f.df = n - 1;
  for (int i = 1; i <= n; ++i) {
    const double d = observed[i] - expected[i];
    if (expected[i] > 0) f.chisq += d * d / expected[i];
    else if (observed[i] != 0) f.chisq = HUGE_VAL;
  }
  // A single category leaves nothing free to test.
  f.p = f.df <= 0 ? 1.0 : (std::isinf(f.chisq) ? 0.0 : GAMMQ(0.5 * f.df, 0.5 * f.chisq));
  return f;
}

// Each replicate drops as many single observations as were observed into the rows, with chances
// proportional to the expected values. cum holds the running sums that turn a random number into a
// row.
MonteCarlo montecarl_exp(const TarrayD& observed, const TarrayD& expected, int n, double chisqorg, int B,
                         const std::function<bool(double)>& keepgoing)
{
  MonteCarlo mc;
  long long size = 0;
  double S = 0;
  TarrayD cum = newvector(n);
  for (int i = 1; i <= n; ++i) {
    size += static_cast<long long>(std::trunc(observed[i]));
    S += expected[i];
    cum[i] = S;
  }
  // Written as a negation so that a NaN sum is refused too.
  if (!(S > 0)) {
    mc.fault = 1;
    return mc;
  }
  // Each replicate draws every count on its own: the table test's bound keeps the time bounded.
  if (size > 30000) {
    mc.fault = 5;
    return mc;
  }
  TarrayI counts = newivector(n);
  long long count = 0;
  for (int b = 1; b <= B; ++b) {
    if (keepgoing && !keepgoing(static_cast<double>(b - 1) / B)) {
      mc.stopped = true;
      return mc;
    }
    std::fill(counts.begin(), counts.end(), 0);
    for (long long k = 0; k < size; ++k) {
      // With expected values 1, 0, 3 the running sums are 1, 1, 4: u = 0.5 falls in row 1, and u =
      // 1 falls in row 3, passing over the empty row 2.
      const double u = platformRandom() * S;
      // The first row whose cumulative expectation exceeds u: rows expecting nothing never get one.
      const auto it = std::upper_bound(cum.begin() + 1, cum.end(), u);
      // If no running sum exceeds u the search ends at position n + 1; the bound puts that draw in
      // the last row instead of past the end of counts.
      const auto m = std::min<std::ptrdiff_t>(it - cum.begin(), n);
      ++counts[static_cast<std::size_t>(m)];
    }
    double x2 = 0;
    for (int i = 1; i <= n; ++i)
      if (expected[i] > 0) {
        const double d = counts[i] - expected[i];
        x2 += d * d / expected[i];
      }
    // An infinite chisqorg from fittest() is not reached by finite sums, which gives p = 1 / (B +
    // 1), or 0.001 for B = 999.
    if (x2 >= chisqorg) ++count;
  }
  mc.p = (count + 1.0) / (std::max(B, 0) + 1.0);
  return mc;
}

// Returns an empty string when the selection is usable, otherwise the first problem met. In fit
// mode only column 1 must hold whole counts; column 2 holds expectations, which may be fractional.
QString checkcounts(const Tmyarray& arr, bool fitmode)
{
  const int ncols = fitmode ? std::min(arr.numcolumns, 1) : arr.numcolumns;
  for (int i = 1; i <= arr.numrows; ++i)
    for (int j = 1; j <= ncols; ++j) {
      const double v = arr.arr[i][j];
      // The negated comparison also refuses NaN. Infinity equals its own truncation and is caught
      // by the next test.
      if (!(v >= 0) || v != std::trunc(v)) return QStringLiteral("Counts must be non-negative integers");
      if (v > INT_MAX - 1) return QStringLiteral("Count too large");
    }
  if (fitmode && arr.numcolumns >= 2)
    for (int i = 1; i <= arr.numrows; ++i)
      if (!(arr.arr[i][2] >= 0)) return QStringLiteral("Expected values must not be negative");
  return {};
}

TarrayII counttable(const Tmyarray& arr)
{
  TarrayII t = newimatrix(arr.numrows, arr.numcolumns);
  for (int i = 1; i <= arr.numrows; ++i)
    for (int j = 1; j <= arr.numcolumns; ++j) {
      const double v = std::trunc(arr.arr[i][j]);
      // Converting a double outside the int range is undefined in C++, hence the clamping. Counts
      // that passed checkcounts() convert exactly, while a fractional expected value is cut, 2.7
      // becoming 2.
      t[i][j] = v >= INT_MAX ? INT_MAX : (v <= INT_MIN ? INT_MIN : static_cast<int>(v));
    }
  return t;
}

namespace {

// Opening shared by both reports. The Monte Carlo p is printed only when no fault is set.
QString head(int numrows, int numcolumns, double df, double chisq, double p, const MonteCarlo& mc)
{
  QString s = QStringLiteral("<p align=\"center\"><b>Chi squared</b></p><br><p align=\"left\"><b>Rows, columns:</b><ind x=\"110\">");
  s += QString::number(numrows) + QStringLiteral(", ") + QString::number(numcolumns);
  s += QStringLiteral("<ind x=\"200\"><b>Degrees freedom:</b><ind x=\"310\">") + QString::number(static_cast<long long>(df)) +
       QStringLiteral("<br>");
  s += QStringLiteral("<b>Chi<sup>2</sup>:</b><ind x=\"110\">") + g5(chisq) +
       QStringLiteral("<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind x=\"310\">") + g5(p) + QStringLiteral("<br>");
  s += QStringLiteral("<b>Monte Carlo <i>p</i> :</b><ind x=\"110\">") + (mc.fault ? QStringLiteral("Not available") : g5(mc.p)) +
       QStringLiteral("</p><br><hr><br>");
  return s;
}

} // namespace

QString tablereport(int numrows, int numcolumns, const TableTest& t, const MonteCarlo& mc, const ExactShown& exact)
{
  QString s = head(numrows, numcolumns, t.df, t.chisq, t.p, mc);
  s += QStringLiteral("<p align=\"center\"><b>Fisher\u00b4s exact</b></p><br>");
  switch (exact.state) {
  case ExactShown::Failed:
    // The reason is free text, so it is escaped before it joins the markup.
    s += QStringLiteral("<p align=\"left\">Not available") +
         (exact.reason.isEmpty() ? QString() : QStringLiteral(": ") + exact.reason.toHtmlEscaped()) +
         QStringLiteral("</p><hr><br>");
    break;
  case ExactShown::Done:
    s += QStringLiteral("<p align=\"left\"><b><i>p</i> (no assoc.):</b><ind x=\"110\">") + g5(exact.p) + QStringLiteral("</p><hr><br>");
    break;
  }
  s += QStringLiteral("<p align=\"center\"><b>Other statistics</b></p><br><p align=\"left\"><b>Cramer\u00b4s <i>V</i> :</b><ind x=\"110\">") +
       g5(t.cramrv) + QStringLiteral("<ind x=\"200\"><b>Contingency <i>C</i> :</b><ind x=\"310\">") + g5(t.ccc) + QStringLiteral("</p>");
  return s;
}

QString fitreport(int numrows, int numcolumns, const Fit& fit, const MonteCarlo& mc)
{
  return head(numrows, numcolumns, fit.df, fit.chisq, fit.p, mc);
}

// kind chooses the content: 0 raw residuals, 1 residuals over the root of the expectation, 2
// adjusted residuals, anything else the expected counts. Fit mode knows only 0 and 1 and shows N/A
// for the rest.
void filltable(CellGrid& grid, const Tmyarray& arr, const TarrayII& nn, bool fitmode, int kind)
{
  CellGridUpdate update(grid);
  grid.setSize(arr.numrows + 1, arr.numcolumns + 1);
  grid.clear();
  // Row 0 and column 0 hold the headings; the name lists start at 0, hence the shift by one.
  for (int j = 1; j <= arr.numcolumns; ++j) grid.setCell(0, j, arr.colnames.value(j - 1));
  for (int i = 1; i <= arr.numrows; ++i) grid.setCell(i, 0, arr.rownames.value(i - 1));
  if (fitmode) {
    if (arr.numcolumns != 2) return;
    for (int i = 1; i <= arr.numrows; ++i) {
      const double o = arr.arr[i][1], e = arr.arr[i][2];
      QString first = notavailable, second = notavailable;
      if (kind == 0) {
        first = g5(o - e);
        second = QStringLiteral("0");
      } else if (kind == 1) {
        first = e > 0 ? g5((o - e) / std::sqrt(e)) : notavailable;
        second = QStringLiteral("0");
      }
      grid.setCell(i, 1, first);
      grid.setCell(i, 2, second);
    }
    return;
  }
  const int ni = arr.numrows, nj = arr.numcolumns;
  const Margins m = margins(nn, ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      // Cells of an empty row or column (or of an empty table) have no expectation to compare with.
      QString text = notavailable;
      if (m.total > 0) {
        const double e = m.cols[j] * m.rows[i] / m.total;
        const double raw = nn[i][j] - e;
        // Estimated variance of the raw residual. For the table 10, 20 and 30, 40 the first cell
        // has e = 12 and raw = -2, so adjust is 12 * 0.7 * 0.6 = 5.04 and the adjusted residual
        // about -0.891.
        const double adjust = e * (1 - m.rows[i] / m.total) * (1 - m.cols[j] / m.total);
        switch (kind) {
        case 0: text = g5(raw); break;
        case 1: text = e > 0 ? g5(raw / std::sqrt(e)) : notavailable; break;
        // adjust is 0 when one row or column holds the whole total, and there is then nothing to
        // divide by.
        case 2: text = adjust > 0 ? g5(raw / std::sqrt(adjust)) : notavailable; break;
        default: text = g5(e); break;
        }
      }
      grid.setCell(i, j, text);
    }
}

} // namespace contingency
