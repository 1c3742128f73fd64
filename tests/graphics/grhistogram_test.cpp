// Histograms: bin rules, bin counts, the objects of a histogram, the histogram window's graph and
// numbers table.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "graphobjects.h"
#include "grtesthelp.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "onebased.h"

#include "graphics/boxhist.inc"

namespace {

// Builds a one-based sample: slot 0 holds a filler 0.0 and the values from..to start at index 1,
// as the numeric routines expect.
TarrayD range(int from, int to)
{
  TarrayD out(1, 0.0);
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

} // namespace

TEST(GrHistogram, BinRulesAndBandwidth)
{
  EXPECT_EQ(grhistbins(range(1, 100)), 5);
  EXPECT_EQ(grhistbins(range(1, 10)), 2);
  EXPECT_EQ(grhistbins(onebased({1, 1, 1, 1, 5})), 2);   // the quartile term is 0
  EXPECT_EQ(grhistbins(onebased({4, 4, 4})), 2);         // no spread at all
  // A single value still gets two bins, the same as a sample without spread.
  EXPECT_EQ(grhistbins(onebased({7})), 2);
  // The quartile range is 0 here, so the standard deviation is used instead of a zero bandwidth:
  // the squares sum to 12.8, sd = sqrt(12.8 / 4) = 1.789, and 0.9 * 1.789 * 5^-0.2 = 1.1669.
  EXPECT_NEAR(grbandwidth(onebased({1, 1, 1, 1, 5})), 1.1669, 1e-4);
  // Quartiles 26 and 76 of 1..100 give (76 - 26) / 1.34, more than the sd, which is taken.
  EXPECT_NEAR(grbandwidth(range(1, 100)), 0.9 * stdevknown(range(1, 100)) * std::pow(100, -0.2), 1e-12);
  // The outliers 9 and 30 inflate the standard deviation, so the smaller quartile term, 1 / 1.34,
  // sets the bandwidth.
  EXPECT_NEAR(grbandwidth(onebased({0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 9, 30})), 0.9 * 1 / 1.34 * std::pow(12, -0.2), 1e-12);
  EXPECT_EQ(grbandwidth(onebased({3, 3, 3})), 0);
}

TEST(GrHistogram, BinsCountExactlyTheValuesInsideThem)
{
  // The expected counts are a plain zero-based vector, while the samples and the result of
  // grhistcounts are one-based.
  struct Case {
    const char* what;
    TarrayD v;
    int bins;
    double start, finish;
    std::vector<int> counts;
  };
  // Bins include their lower edge and exclude the upper one, except the last, which includes both.
  // The tenths guard against rounding: in doubles 0.3 / 0.1 is just below 3 and 0.7 / 0.1 just
  // below 7, so simply truncating the quotient would put both values one bin too low.
  const Case cases[] = {
      {"range of the data", onebased({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 2, 1, 10, {5, 5}},
      {"largest value in the last bin", onebased({0, 10, 10}), 5, 0, 10, {1, 0, 0, 0, 2}},
      {"inner edges belong to the bin above", onebased({0, 2, 4, 6, 8, 10}), 5, 0, 10, {1, 1, 1, 1, 2}},
      {"tenths on their edges", onebased({0.1, 0.2, 0.3, 0.7, 0.9}), 10, 0, 1, {0, 1, 1, 1, 0, 0, 0, 1, 0, 1}},
      {"below the start counts nowhere", onebased({1.5, 1.99, 2, 3}), 2, 2, 4, {1, 1}},
      {"above the end counts nowhere", onebased({3.9, 4, 4.01, 4.9}), 2, 2, 4, {0, 2}},
      {"start above the end", onebased({1, 2, 3}), 2, 3, 1, {0, 0}},
      {"start equal to the end", onebased({5, 5}), 3, 5, 5, {0, 0, 0}},
      {"negative range", onebased({-3, -2.5, -1, -0.5}), 2, -3, -1, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TarrayI got = grhistcounts(c.v, c.bins, c.start, c.finish);
    // The size is asserted first because the loop below would otherwise read past the end of a
    // short result.
    ASSERT_EQ(highindex(got), c.bins);
    for (int m = 1; m <= c.bins; ++m) EXPECT_EQ(got[static_cast<std::size_t>(m)], c.counts[static_cast<std::size_t>(m - 1)]) << m;
  }
}

TEST(GrHistogram, CountIntervalsMatchClopperPearson)
{
  for (const CountCase& c : kCountCases) {
    double lo, hi;
    grcountinterval(c.X, c.N, lo, hi);
    // The tolerance is absolute for limits below 1 and relative above, so that large counts are
    // not held to more digits than small ones.
    EXPECT_NEAR(lo, c.lower, 1e-7 * std::max(1.0, c.lower)) << c.X << " of " << c.N;
    EXPECT_NEAR(hi, c.upper, 1e-7 * std::max(1.0, c.upper)) << c.X << " of " << c.N;
  }
}

TEST(GrHistogram, BarsIntervalsAndCurves)
{
  Graph g = makegraph();
  const TarrayD v = onebased({1, 2, 2, 3, 3, 3, 4, 9});
  // Limits passed as missing are taken from the data and written back through the references, here
  // as 1 and 9.
  double start = MISSING_VALUE, finish = MISSING_VALUE;
  // The flags ask for the normal curve, the density curve, no flip, intervals, and bars that point
  // up. Colour 0 selects the series colour.
  EXPECT_EQ(grhistogram(g.get(), v, 0, 1, 0, 4, start, finish, true, true, false, true, false), HistogramResult::Drawn);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(finish, 9);
  // Bins of width 2: 1..3 holds 1, 2, 2; 3..5 holds 3, 3, 3, 4; 5..7 is empty; 7..9 holds 9.
  const auto bars = ofkind(g.get(), otype::Rec);
  // Four bins give three bars, since the empty bin 5..7 adds no rectangle. Later indexes therefore
  // do not equal bin numbers.
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0]->x1, 1); EXPECT_EQ(bars[0]->x2, 3); EXPECT_EQ(bars[0]->y1, 0); EXPECT_EQ(bars[0]->y2, 3);
  EXPECT_EQ(bars[1]->y2, 4);
  EXPECT_EQ(bars[2]->x1, 7); EXPECT_EQ(bars[2]->y2, 1);
  for (const grobject* b : bars) {
    EXPECT_TRUE(b->transparent);
    EXPECT_EQ(b->Color, 0xFF0000FFu);
    EXPECT_EQ(b->tag, 1);
  }
  // One interval per bin, the empty one too, from 0 up.
  const auto bands = ofkind(g.get(), otype::Vertbarline);
  ASSERT_EQ(bands.size(), 4u);
  // An interval stands at the middle of its bin: 5..7 gives 6. A count of 0 has lower limit 0 but
  // a positive upper limit.
  EXPECT_EQ(bands[2]->x1, 6);
  EXPECT_EQ(bands[2]->y1, 0);
  EXPECT_GT(bands[2]->y2, 0);
  double lo, hi;
  // The second bin holds 4 of the 8 values, so its interval must be exactly what grcountinterval
  // gives for that pair.
  grcountinterval(4, 8, lo, hi);
  EXPECT_EQ(bands[1]->y1, lo);
  EXPECT_EQ(bands[1]->y2, hi);
  // Normal, then density curve: 201 points closed along the zero line.
  const auto curves = ofkind(g.get(), otype::Polygon);
  ASSERT_EQ(curves.size(), 2u);
  for (const grobject* c : curves) {
    ASSERT_EQ(c->pointlistx.size(), 201u);
    EXPECT_EQ(c->pointlisty.front(), 0);
    EXPECT_EQ(c->pointlisty.back(), 0);
    EXPECT_EQ(c->tag, 2);
    EXPECT_EQ(c->fillColor, 0u);
    EXPECT_EQ(c->Color, 0xFF0000FFu);
  }
  // The normal curve starts a fifth of the range before the first bin: 1 - 0.2 * 8 = -0.6. The
  // density curve starts three bandwidths further left. The comparison is exact, so it depends on
  // the order of the arithmetic.
  EXPECT_EQ(curves[0]->pointlistx.front(), 1 * 1.2 - 9 * 0.2);
  EXPECT_EQ(curves[1]->pointlistx.front(), 1 * 1.2 - 9 * 0.2 - 3 * grbandwidth(v));
  // The normal curve is the density scaled to counts per bin: at its mean, width * n / sqrt(2 pi s2).
  const double mu = 27.0 / 8, s2 = varianceknown(v);
  const auto& nx = curves[0]->pointlistx;
  const auto& ny = curves[0]->pointlisty;
  // The first and last points are skipped because they close the outline on the zero line and do
  // not lie on the curve.
  for (std::size_t i = 1; i + 1 < nx.size(); ++i)
    EXPECT_NEAR(ny[i], 2 * 8 * std::exp(-(nx[i] - mu) * (nx[i] - mu) / (2 * s2)) / std::sqrt(2 * M_PI * s2), 1e-12);
  // Objects come as bars, intervals, normal curve, density curve.
  EXPECT_EQ(g->grobjects[2]->otyp, otype::Rec);
  // Three bars take indexes 0 to 2, four intervals 3 to 6, the normal curve 7 and the density
  // curve 8.
  EXPECT_EQ(g->grobjects[3]->otyp, otype::Vertbarline);
  EXPECT_EQ(g->grobjects[7]->otyp, otype::Polygon);
}

TEST(GrHistogram, SeriesShiftsColoursFlipAndDownward)
{
  Graph g = makegraph();
  const TarrayD v = onebased({0, 1, 2, 3});
  // Start 0 and end 4 with four bins give width 1, so every bin holds one value and no bar is left
  // out.
  double s = 0, f = 4;
  grhistogram(g.get(), v, 1, 2, 0, 4, s, f, false, false, false, false, false);
  ASSERT_EQ(countkind(g.get(), otype::Rec), 4);
  EXPECT_DOUBLE_EQ(g->grobjects[0]->x1, 0.1);   // shifted 0.2 d / nseries
  EXPECT_EQ(g->grobjects[0]->Color, 0xFFFF0000u);
  // Clearing first makes index 0 refer to the first bar of the next histogram.
  grclear(g.get());
  grhistogram(g.get(), v, 1, 2, 0xFF123456u, 4, s, f, false, true, false, false, true);
  EXPECT_EQ(g->grobjects[0]->x1, 0);            // downward is not shifted
  EXPECT_EQ(g->grobjects[0]->y1, -1);           // and hangs below the axis
  EXPECT_EQ(g->grobjects[0]->y2, 0);
  EXPECT_EQ(g->grobjects[0]->Color, 0xFF123456u);
  EXPECT_EQ(g->grobjects.back()->Color, 0xFFFF0000u); // curves keep the series colour
  // The curve is mirrored along with the bars, so its extreme is a minimum below zero.
  EXPECT_LE(*std::min_element(g->grobjects.back()->pointlisty.begin(), g->grobjects.back()->pointlisty.end()), -0.5);
  grclear(g.get());
  // Two bins of width 2 over 0..4 hold two values each. Series 0 is not shifted, so the bar's
  // edges fall exactly on 0 and 2.
  grhistogram(g.get(), v, 0, 1, 0, 2, s, f, false, false, true, true, false);
  // Flipped: bars along x from 0 to the count, intervals horizontal.
  EXPECT_EQ(g->grobjects[0]->x1, 0);
  EXPECT_EQ(g->grobjects[0]->x2, 2);
  EXPECT_EQ(g->grobjects[0]->y1, 0);
  EXPECT_EQ(g->grobjects[0]->y2, 2);
  EXPECT_EQ(countkind(g.get(), otype::Horibarline), 2);
  // The series colours repeat after six, so series 6 looks like series 0.
  EXPECT_EQ(grhistcolor(6), grhistcolor(0));
  EXPECT_EQ(grhistcolor(5), 0xFF00FF00u);
}

// Limits typed above the missing value's code (data in large units) are limits.
TEST(GrHistogram, LimitsOfDataInLargeUnits)
{
  Graph g = makegraph();
  // The units run from 1 to 2^600. The last argument, true, marks the limits as given, so their
  // size cannot make them look missing.
  for (double u : {1.0, 1e10, std::ldexp(1.0, 600)}) {
    double s = 2 * u, f = 5 * u;
    EXPECT_EQ(grhistogram(g.get(), onebased({1 * u, 3 * u, 4 * u, 8 * u}), 0, 1, 0, 3, s, f, false, false, false, false, false, true),
              HistogramResult::Drawn);
    // The limits must come back unchanged; the data's own range would be 1 u to 8 u.
    EXPECT_EQ(s, 2 * u);
    EXPECT_EQ(f, 5 * u);
  }
}

TEST(GrHistogram, NoSpreadAndEmptyRanges)
{
  // The dialog recorder is shared, so messages left by an earlier test must go before any are
  // counted.
  scripted().clear();
  Graph g = makegraph();
  double s = MISSING_VALUE, f = MISSING_VALUE;
  EXPECT_EQ(grhistogram(g.get(), onebased({5, 5, 5}), 0, 1, 0, 3, s, f, true, true, false, true, false), HistogramResult::NoSpread);
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No spread in data")});
  // The limits are filled in from the data even though nothing is drawn.
  EXPECT_EQ(s, 5);
  EXPECT_EQ(f, 5);
  EXPECT_TRUE(g->grobjects.empty());
  scripted().clear();
  s = 3;
  f = 1;
  // A start above the end gives Empty, a result distinct from NoSpread, and shows no message.
  EXPECT_EQ(grhistogram(g.get(), onebased({1, 2}), 0, 1, 0, 3, s, f, true, true, false, true, false), HistogramResult::Empty);
  s = f = 2;
  // Equal limits that were given explicitly return NoSpread silently; the message above came from
  // data without spread.
  EXPECT_EQ(grhistogram(g.get(), onebased({1, 2}), 0, 1, 0, 3, s, f, false, false, false, false, false, true), HistogramResult::NoSpread);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(g->grobjects.empty());
}

TEST(GrHistogramWindow, StartEqualToEndIsRefusedOnce)
{
  scripted().clear();
  Graph g = makegraph(392, 360);
  const std::vector<TarrayD> samples{onebased({1, 2, 3}), onebased({2, 3, 4})};
  HistogramGraphOptions o;
  ASSERT_TRUE(grhistogramdefaults(samples, o.numbins, o.startbin, o.endbin));
  o.startbin = o.endbin = 3;
  // The refusal object outlives the single redraw and remembers which range was already reported.
  HistogramRefusal refusal;
  grhistogramgraph(g.get(), samples, o, refusal);
  EXPECT_EQ(scripted().messageTexts().size(), 1);  // once for both columns
  grclear(g.get());
  // Changing the curve or the number of bins leaves the range at 3..3, so the user is not told
  // again.
  o.normal = true;
  o.numbins = 7;
  grhistogramgraph(g.get(), samples, o, refusal);  // a redraw with the same range says nothing
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  grclear(g.get());
  // A range that can be drawn, 3..4, also clears the memory of the refused one, which is why 3..3
  // is reported anew below.
  o.endbin = 4;
  grhistogramgraph(g.get(), samples, o, refusal);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_GT(g->grobjects.size(), 0u);
  grclear(g.get());
  o.endbin = 3;
  grhistogramgraph(g.get(), samples, o, refusal);  // the range came back: refused again
  EXPECT_EQ(scripted().messageTexts().size(), 2);
  refusal.reset();                                  // a new selection
  grclear(g.get());
  grhistogramgraph(g.get(), samples, o, refusal);
  EXPECT_EQ(scripted().messageTexts().size(), 3);
  // Leaves no messages behind for tests that use the same recorder.
  scripted().clear();
}

TEST(GrHistogramWindow, GraphOfOneAndTwoColumns)
{
  Graph g = makegraph(392, 360);
  std::vector<TarrayD> samples{range(1, 10)};
  HistogramGraphOptions o;
  ASSERT_TRUE(grhistogramdefaults(samples, o.numbins, o.startbin, o.endbin));
  EXPECT_EQ(o.numbins, 2);
  EXPECT_EQ(o.startbin, 1);
  EXPECT_EQ(o.endbin, 10);
  HistogramRefusal refusal;
  grhistogramgraph(g.get(), samples, o, refusal);
  EXPECT_EQ(g->ylabeltext, QStringLiteral("Frequency"));
  EXPECT_TRUE(g->absolutey);
  EXPECT_EQ(countkind(g.get(), otype::Rec), 2);
  // The span is 9, so the axis starts at 1 - 0.9 = 0.1.
  EXPECT_NEAR(g->xscalestart, 0.1, 1e-12);  // 1..10 padded by a tenth
  EXPECT_EQ(g->yscaleend, 6);
  // Bihistogram: the second column hangs below a black zero line across the plot.
  grclear(g.get());
  samples.push_back(range(3, 12));
  o.bihistogram = true;
  grhistogramgraph(g.get(), samples, o, refusal);
  const grobject& zero = *g->grobjects.back();
  EXPECT_EQ(zero.otyp, otype::Line);
  EXPECT_EQ(zero.y1, 0);
  EXPECT_EQ(zero.x1, g->xscalestart);
  EXPECT_EQ(zero.x2, g->xscaleend);
  EXPECT_LT(g->yscalestart, 0);
  EXPECT_TRUE(grdraw(g.get()));
  // Bins too many for the box are kept to its 1000.
  std::vector<TarrayD> many{TarrayD(1, 0.0)};
  // The 999 values crowded below 1 keep the quartile range tiny while the last value stretches the
  // range to 1e9, so the bin rule asks for far more than 1000 bins.
  for (int i = 0; i < 999; ++i) many[0].push_back(i * 0.001);
  many[0].push_back(1e9);
  int bins;
  double s, e;
  ASSERT_TRUE(grhistogramdefaults(many, bins, s, e));
  EXPECT_EQ(bins, 1000);
}

TEST(GrHistogramWindow, NumbersTable)
{
  // The separator is a global setting. It is restored before the first ASSERT, because a failing
  // ASSERT leaves the test at once and later tests would print commas.
  numberSettings().decimalSeparator = ',';
  // Two bins over 1..10 are 4.5 wide and meet at 5.5, so 1 to 5 fall in the first and 6 to 10 in
  // the second.
  const auto rows = grhistogramtable({range(1, 10)}, {QStringLiteral("A")}, 2, 1, 10);
  numberSettings().decimalSeparator = '.';
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], (QStringList{"Bin start", "Bin end", "A", "95% CI lo", "95% CI hi"}));
  EXPECT_EQ(rows[1].mid(0, 3), (QStringList{"1", "5,5", "5"}));
  EXPECT_EQ(rows[2].mid(0, 3), (QStringList{"5,5", "10", "5"}));
  // A bin holding everything reaches N; an empty one starts at 0.
  const auto all = grhistogramtable({onebased({0.5, 1, 1.5})}, {QStringLiteral("B")}, 2, 0, 4);
  EXPECT_EQ(all[1][2], QStringLiteral("3"));
  EXPECT_EQ(all[1][4], QStringLiteral("3"));
  EXPECT_EQ(all[2][2], QStringLiteral("0"));
  EXPECT_EQ(all[2][3], QStringLiteral("0"));
  // Start equal to end: no bins hold anything, and no number is infinite or undefined.
  const auto flat = grhistogramtable({onebased({5, 5}), onebased({5})}, {QStringLiteral("C"), QStringLiteral("D")}, 3, 5, 5);
  // The header plus one row per bin; the bins are listed even when the range has no width.
  ASSERT_EQ(flat.size(), 4);
  for (const QStringList& r : flat.mid(1)) {
    // Two bin edges, then a count and two interval limits for each of the two samples.
    EXPECT_EQ(r.size(), 8);
    EXPECT_EQ(r[2], QStringLiteral("0"));
    // Looking for the letter n in either case catches both "inf" and "nan". The header is left out
    // because "Bin" contains an n as well.
    for (const QString& cell : r) EXPECT_FALSE(cell.contains(QStringLiteral("n")) || cell.contains(QStringLiteral("N"))) << cell.toStdString();
  }
}
