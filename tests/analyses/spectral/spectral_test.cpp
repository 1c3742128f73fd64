// The Lomb periodogram against scipy's lombscargle on an unevenly sampled lynx series, the
// reading of the selection, the refusals of series that cannot be normalised, the peak rules and
// the table and graph.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <cmath>
#include <vector>

#include "analyses/spectral/spectral.h"
#include "graphics/graphics.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "spectral/periodogram.inc"

using namespace spectral;

namespace {

// Plain vectors become columns, with NaN standing for an empty cell, and pass through
// readseries(), prepare() and period() in that order. readseries() picks the usable cells and
// reports a bad selection in the series' error; prepare() turns down series without a time span or
// without variance, so period() is run only on what it accepted. The program's arrays hold data
// from index 1 while the reference vectors start at 0, which explains the i - 1 in the
// comparisons. The last test carries a spectrum on into the table and the graph.
void addcolumn(Tcolumns& cols, const std::vector<double>& values)
{
  auto* c = new Tcolumn;
  // Element 0 stays as the unused slot, so the first value pushed lands at index 1.
  c->vec = newvector(0);
  for (double v : values) {
    c->vec.push_back(std::isnan(v) ? MISSING_VALUE : v);
    // n counts the present cells and nall all rows: {3, 1, NAN, 4, 1, 5} gives n 5 and nall 6.
    if (!std::isnan(v)) ++c->n;
  }
  c->nall = static_cast<int>(values.size());
  cols.columnlist.push_back(c);
}

Series prepared(const std::vector<double>& t, const std::vector<double>& y)
{
  Tcolumns cols;
  addcolumn(cols, t);
  addcolumn(cols, y);
  Series s = readseries(cols);
  QString error;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a refused
  // series is therefore still returned, with the failure recorded.
  EXPECT_TRUE(s.error.isEmpty());
  EXPECT_TRUE(prepare(s, error)) << error.toStdString();
  return s;
}

Periodogram periodogram(const Series& s)
{
  Periodogram p;
  // Oversampling 8 makes the frequency step 1 / (8 span), and the factor 2 takes the grid to twice
  // the mean Nyquist frequency, n / span. That makes 8 n frequencies, 56 for 7 values.
  period(s.x, s.y, s.count, 8, 2, p);
  return p;
}

TEST(Periodogram, AgreesWithScipy)
{
  const auto& c = kLynxPeriodogram;
  const Series s = prepared(c.t, c.y);
  const Periodogram p = periodogram(s);
  const int n = static_cast<int>(c.t.size());
  ASSERT_EQ(p.nout, 8 * n);
  ASSERT_EQ(p.nout, static_cast<int>(c.py.size()));
  const double span = c.t.back() - c.t.front();
  for (int i = 1; i <= p.nout; ++i) {
    EXPECT_NEAR(p.px[static_cast<std::size_t>(i)], i / (8 * span), 1e-12) << i;
    // The tolerance is absolute for powers near 0 and relative for large ones.
    EXPECT_NEAR(p.py[static_cast<std::size_t>(i)], c.py[static_cast<std::size_t>(i - 1)], 1e-8 * (1 + c.py[static_cast<std::size_t>(i - 1)])) << i;
  }
  EXPECT_EQ(p.jmax, c.jmax);
  EXPECT_NEAR(p.prob, c.prob, 1e-6 * c.prob);
  EXPECT_NEAR(p.sig001, c.sig001, 1e-12);
  EXPECT_NEAR(p.sig005, c.sig005, 1e-12);

  // The same pairs out of time order give the same spectrum.
  std::vector<double> t = c.t, y = c.y;
  // Reversing and then swapping one pair leaves the times neither rising nor falling; both vectors
  // get the same moves, so each value keeps its time.
  std::reverse(t.begin(), t.end());
  std::reverse(y.begin(), y.end());
  std::swap(t[3], t[40]);
  std::swap(y[3], y[40]);
  const Periodogram q = periodogram(prepared(t, y));
  for (int i = 1; i <= p.nout; ++i) EXPECT_NEAR(q.py[static_cast<std::size_t>(i)], p.py[static_cast<std::size_t>(i)], 1e-9 * (1 + p.py[static_cast<std::size_t>(i)]));
}

TEST(Periodogram, ReadsTheSelection)
{
  {
    // One column: the times are the positions, so a gap keeps its width.
    Tcolumns cols;
    addcolumn(cols, {3, 1, NAN, 4, 1, 5});
    const Series s = readseries(cols);
    EXPECT_TRUE(s.error.isEmpty());
    // The empty third cell is dropped but position 3 stays unused, so the next value has time 4.
    EXPECT_EQ(s.x, (TarrayD{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(s.y, (TarrayD{0, 3, 1, 4, 1, 5}));
  }
  {
    // Two columns: the rows where both cells are present.
    Tcolumns cols;
    addcolumn(cols, {0.5, NAN, 2, 3.5});
    addcolumn(cols, {1, 2, NAN, 7});
    const Series s = readseries(cols);
    // Row 2 lacks its time and row 3 its value, which leaves the first and last rows.
    EXPECT_EQ(s.x, (TarrayD{0, 0.5, 3.5}));
    EXPECT_EQ(s.count, 2) << "exactly two observations are accepted";
    EXPECT_TRUE(s.error.isEmpty());
  }
  struct Case { std::vector<std::vector<double>> columns; const char* message; };
  // In the fourth case each row has just one of its two cells, so no pair remains; in the fifth a
  // single value does.
  const Case refusals[] = {
      {{}, "No data selected"},
      {{{1, 2}, {1, 2}, {1, 2}}, "One or two columns must be selected"},
      {{{1, 2, 3}, {1, 2}}, "Columns of different lengths"},
      {{{1, NAN, 3}, {NAN, 2, NAN}}, "More than one value pair must be given"},
      {{{NAN, 7, NAN}}, "More than one value pair must be given"},
  };
  for (const Case& c : refusals) {
    Tcolumns cols;
    for (const auto& v : c.columns) addcolumn(cols, v);
    EXPECT_EQ(messagerule(readseries(cols).error), QString::fromLatin1(c.message));
  }
}

TEST(Periodogram, SeriesThatCannotBeNormalisedAreRefused)
{
  struct Case { std::vector<double> t, y; const char* message; };
  const Case cases[] = {
      {{4, 4, 4}, {1, 2, 5}, "All times are equal: the series spans no time"},
      {{1, 2, 4, 7}, {0.3, 0.3, 0.3, 0.3}, "Zero variance in the detrended series"},
      {{1, 2, 4, 7}, {2e6 + 0.1, 4e6 + 0.1, 8e6 + 0.1, 14e6 + 0.1}, "Zero variance in the detrended series"},
  };
  for (const Case& c : cases) {
    Tcolumns cols;
    addcolumn(cols, c.t);
    addcolumn(cols, c.y);
    Series s = readseries(cols);
    ASSERT_TRUE(s.error.isEmpty());
    QString error;
    EXPECT_FALSE(prepare(s, error));
    EXPECT_EQ(error, QString::fromLatin1(c.message));
  }
}

TEST(Periodogram, PeakRules)
{
  // Random times on [0, 40] and a sine of frequency 0.9, above the range where a peak is
  // reported (0.49 times twice the mean Nyquist frequency, about 0.5): the largest power lies there.
  std::vector<double> t, y;
  unsigned state = 12345;
  for (int i = 1; i <= 40; ++i) {
    // A fixed generator gives the same times on every run; 16 bits of the state over 65536 stay
    // below 1, so the times stay below 40.
    state = state * 1103515245u + 12345u;
    t.push_back(40.0 * ((state >> 8) & 0xFFFF) / 65536.0);
    y.push_back(std::sin(2 * M_PI * 0.9 * t.back()));
  }
  const Series s = prepared(t, y);
  const Periodogram p = periodogram(s);
  const double flimit = 2 * 0.5 * 40 / (s.x[40] - s.x[1]);
  int top = 1;
  for (int i = 1; i <= p.nout; ++i)
    if (p.py[static_cast<std::size_t>(i)] > p.py[static_cast<std::size_t>(top)]) top = i;
  // This confirms the premise: unless the highest power lies beyond the limit, the checks on jmax
  // would not show that the limit is applied.
  EXPECT_GT(p.px[static_cast<std::size_t>(top)], 0.49 * flimit);
  ASSERT_GT(p.jmax, 0);
  EXPECT_LE(p.px[static_cast<std::size_t>(p.jmax)], 0.49 * flimit);
  for (int i = 1; i <= p.nout; ++i)
    if (p.px[static_cast<std::size_t>(i)] <= 0.49 * flimit) {
      EXPECT_LE(p.py[static_cast<std::size_t>(i)], p.py[static_cast<std::size_t>(p.jmax)]);
    }
  // A weak peak: the exact false-alarm probability.
  const double effm = 2.0 * p.nout / 8, P = p.py[static_cast<std::size_t>(p.jmax)];
  // 40 values give nout 320 and effm 80. Above 0.01 the short form effm exp(-P) differs from the
  // exact expression by far more than 1e-12, so the next check tells them apart.
  ASSERT_GT(effm * std::exp(-P), 0.01);
  EXPECT_NEAR(p.prob, 1 - std::pow(1 - std::exp(-P), effm), 1e-12);
}

TEST(Periodogram, TableAndGraph)
{
  numberSettings().decimalSeparator = '.';
  const Series s = prepared({1, 2, 3, 5, 8, 9, 10}, {3, 1, 4, 1, 5, 9, 2});
  const Periodogram p = periodogram(s);
  ASSERT_EQ(p.nout, 56);
  CellGrid g;
  fillgrid(g, p);
  EXPECT_EQ(g.rows(), 4 * 7 + 1 + 1);
  EXPECT_EQ(g.cell(0, 0), "Frequency");
  EXPECT_EQ(g.cell(0, 1), "Power");
  // The times span 9, so the first frequency is 1 / (8 * 9).
  EXPECT_EQ(g.cell(1, 0), QString::fromStdString(formatgeneral(1 / 72.0, 5)));
  EXPECT_EQ(g.cell(29, 1), QString::fromStdString(formatgeneral(p.py[29], 5)));

  grcontextP grc = grcreate(QImage(419, 380, QImage::Format_ARGB32), nullptr);
  columnsplot(grc, p);
  EXPECT_EQ(grc->xlabeltext, "Frequency");
  EXPECT_EQ(grc->ylabeltext, "Power");
  EXPECT_DOUBLE_EQ(grc->xscalestart, 0);
  // The grid ends at 56 / 72, about 0.78, so the axis must stop before 0.47; the table's last
  // frequency is 29 / 72, about 0.40.
  EXPECT_LT(grc->xscaleend, p.px[56] * 0.6);
  int lines = 0, polylines = 0;
  for (const auto& o : grc->grobjects) {
    if (o->otyp == otype::Line) {
      ++lines;
      EXPECT_TRUE(o->y1 == p.sig001 || o->y1 == p.sig005);
      EXPECT_DOUBLE_EQ(o->x2, grc->xscaleend);
    }
    if (o->otyp == otype::Polyline) ++polylines;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(polylines, 1);
  // The checks since grcreate() are all EXPECT, which carry on after a failure, so the context is
  // freed either way.
  grfree(grc);
}

} // namespace
