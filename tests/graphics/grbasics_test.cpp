// Mapping, viewport tests and clipping; colour schemes and greys; marker names; palette; ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "grtesthelp.h"

// Data coordinates map linearly, with y running downwards on the screen. The plot area here spans
// pixels 60 to 660 across and 470 up to 70, so a unit of x takes 600 / 10 = 60 pixels and a unit
// of y takes 400.
TEST(GrMapping, PixelsOfTheViewport)
{
  Graph g = makegraph(720, 540, 0, 10, 0, 1);
  EXPECT_EQ(g->scalex, 60);
  struct Case { double x, y, px, py; };
  // The point (10, 0.5) lands at 60 + 10 * 60 = 660 and 470 - 0.5 * 400 = 270. The last point lies
  // outside the axes and must still map by the same formula, to y = -330, because the mapping
  // neither clamps nor rejects.
  const Case cases[] = {{5, 0, 360, 470}, {0, 1, 60, 70}, {10, 0.5, 660, 270}, {-1, 2, 0, -330}};
  for (const Case& c : cases) {
    // grtopixel overwrites its arguments, so it gets copies and the case keeps the data values for
    // the PDF check below.
    double x = c.x, y = c.y;
    grtopixel(g.get(), x, y);
    EXPECT_DOUBLE_EQ(x, c.px);
    EXPECT_DOUBLE_EQ(y, c.py);
    // PDF y is measured from the bottom of the page.
    EXPECT_DOUBLE_EQ(540 - y, (c.y - g->yscalestart) * g->scaley + 70);
  }
  // Zero and negative numbers have no logarithm; grlog10 must return -10 for them rather than an
  // infinity or NaN.
  EXPECT_EQ(grlog10(100), 2);
  EXPECT_EQ(grlog10(0), -10);
  EXPECT_EQ(grlog10(-3), -10);
}

// The borders belong to the viewport and there is no tolerance beyond them: -1e-12 below the axis
// is already outside. NaN counts as inside, so a caller of groutsideview cannot rely on it to drop
// such points, whereas MISSING_VALUE counts as outside.
TEST(GrMapping, ViewportTests)
{
  Graph g = makegraph(720, 540, 0, 10, 0, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(groutsideview(g.get(), 0, 0));   // corner: inside
  EXPECT_FALSE(groutsideview(g.get(), 10, 1));
  EXPECT_TRUE(groutsideview(g.get(), 10.000001, 0.5));
  EXPECT_TRUE(groutsideview(g.get(), 5, -1e-12));
  EXPECT_FALSE(groutsideview(g.get(), nan, nan));
  EXPECT_TRUE(groutsideview(g.get(), 5, MISSING_VALUE));
  // grlineoutside is a quick rejection: true only when both ends lie beyond the same border. The
  // line from (-1, 0.5) to (1, 2.5) passes x = 0 at y = 1.5 and so misses the view, yet it gives
  // false; a false answer does not prove that the line is visible.
  EXPECT_TRUE(grlineoutside(g.get(), -5, 0.2, -1, 0.8));   // both left
  EXPECT_TRUE(grlineoutside(g.get(), 1, 2, 9, 3));         // both above
  EXPECT_FALSE(grlineoutside(g.get(), -1, 0.5, 1, 2.5));   // two regions, near a corner
  EXPECT_FALSE(grlineoutside(g.get(), -1, 0.5, 11, 0.5));  // crossing
}

TEST(GrMapping, ClippingTable)
{
  // The first four numbers are the line given, the last four its ends after clipping to x 0..10
  // and y 0..1.
  struct Case { double x1, y1, x2, y2, ex1, ey1, ex2, ey2; };
  // Above-right traced: the slope is 0.3, so the right border moves the end to (10, 2), still too
  // high; the top border then moves it to x = 5 + 0.5 / 0.3 = 20 / 3. In the last row the left
  // border moves the first end to (0, 1.5), where both ends are above the top, and that moved end
  // stays.
  const Case cases[] = {
      {2, 0.2, 8, 0.8, 2, 0.2, 8, 0.8},                      // inside: untouched
      {5, 0.5, 20, 0.5, 5, 0.5, 10, 0.5},                    // out to the right
      {5, 0.5, 5, -4.5, 5, 0.5, 5, 0},                       // out below
      {-10, 0.5, 20, 0.5, 0, 0.5, 10, 0.5},                  // through
      {5, 0.5, 15, 3.5, 5, 0.5, 20.0 / 3, 1},                // above-right: right border first, then top
      {-5, 0.2, -1, 0.8, -5, 0.2, -1, 0.8},                  // both left: rejected unchanged
      {-1, 0.5, 1, 2.5, 0, 1.5, 1, 2.5},                     // misses near a corner: rejected, partly moved
  };
  for (const Case& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    grclipline(x1, y1, x2, y2, 0, 10, 0, 1);
    EXPECT_NEAR(x1, c.ex1, 1e-12) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_NEAR(y1, c.ey1, 1e-12);
    EXPECT_NEAR(x2, c.ex2, 1e-12);
    EXPECT_NEAR(y2, c.ey2, 1e-12);
  }
}

TEST(GrColours, SchemesAtTheEndsAndMiddle)
{
  Graph g = makegraph();
  // The scale is 8 wide, so value 2 is its middle, and -2 + 8 / 3 and -2 + 16 / 3 are its thirds,
  // where scheme 0 reaches cyan and yellow.
  g->colorscalemin = -2;
  g->colorscalemax = 6;
  auto rgb = [](int r, int gg, int b) { return 0xFF000000u + static_cast<TAlphaColor>(r * 65536 + gg * 256 + b); };
  struct Case { int scheme; double v; TAlphaColor expected; };
  // Halves are cut off, not rounded: the middle of 0..255 is 127. Values beyond the scale take the
  // colour of its nearer end, and an unknown scheme such as 7 gives black.
  const Case cases[] = {
      {0, -2, rgb(0, 0, 255)},     {0, 6, rgb(255, 0, 0)},     {0, 2, rgb(127, 255, 127)},
      {0, -2 + 8.0 / 3, rgb(0, 255, 255)}, {0, -2 + 16.0 / 3, rgb(255, 255, 0)},
      {1, -2, rgb(255, 255, 255)}, {1, 6, rgb(0, 0, 0)},      {1, 2, rgb(127, 127, 127)},
      {2, -2, rgb(0, 0, 50)},      {2, 6, rgb(255, 255, 254)}, {2, 2, rgb(255, 63, 50)},
      {3, -2, rgb(155, 0, 0)},     {3, 6, rgb(255, 255, 0)},   {3, 2, rgb(255, 0, 0)},
      {4, -2, rgb(127, 0, 0)},     {4, 6, rgb(0, 0, 127)},     {4, 2, rgb(255, 255, 255)},
      {0, -100, rgb(0, 0, 255)},   {0, 100, rgb(255, 0, 0)},   {7, 2, rgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    g->colorscheme = c.scheme;
    EXPECT_EQ(grcolormap(g.get(), c.v), c.expected) << "scheme " << c.scheme << " value " << c.v;
  }
  for (int s = 0; s <= 4; ++s) {
    g->colorscheme = s;
    EXPECT_EQ(grcolormap(g.get(), MISSING_VALUE), 0xFFFFFFFFu);
  }
  g->colorscheme = 0;
  // With both ends equal a value has no share of the scale, so any value must get the middle
  // colour instead of a division by zero.
  g->colorscalemin = g->colorscalemax = 3;
  EXPECT_EQ(grcolormap(g.get(), -50), rgb(127, 255, 127));
  // Grey is the mean of the three channels, 255 / 3 = 85 = 0x55 for pure red, and the result is
  // opaque even when the colour given is transparent.
  EXPECT_EQ(grgray(0xFFFF0000u), 0xFF555555u);
  EXPECT_EQ(grgray(0x00000000u), 0xFF000000u);
  EXPECT_EQ(grgray(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(GrColours, MarkerNamesAndPalette)
{
  const char* names[] = {"Dot", "Plus", "Square", "X", "Triangle", "O", "Diamond", "Dash", "Bar", "Fill square",
                         "Star", "Oval", "Fill triang", "Inv. triang", "Fill inv. tri", "Fill diamond"};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grsymbolname(i), QString::fromLatin1(names[i]));
  EXPECT_TRUE(grsymbolname(16).isEmpty());
  EXPECT_TRUE(grsymbolname(-1).isEmpty());
  // Zeroed first, so an entry that grpalette leaves unset reads 0 and cannot pass for opaque
  // black.
  TAlphaColor pal[grpalettesize] = {};
  grpalette(pal);
  EXPECT_EQ(pal[0], 0xFF000000u);
  EXPECT_EQ(pal[3], 0xFF008000u);
  EXPECT_EQ(pal[14], 0xFF87CEEBu);
  EXPECT_EQ(pal[23], 0xFFD2B48Cu);
}

// The ticks of an axis: both ends count when a tick falls on them up to the rounding of the steps
// (0.1 * 7 is 0.7000000000000001), and none beyond them.
TEST(GrTicks, RangeTakesTheEnds)
{
  struct Case {
    double first, step, last, lo, hi;
    std::vector<double> ticks;
  } cases[] = {
      {-15, 1.5, 0, -14.4, 0, {-13.5, -12, -10.5, -9, -7.5, -6, -4.5, -3, -1.5, 0}},
      {0, 0.1, 1, 0, 0.7, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
      {0, 0.1, 1, 0.05, 0.35, {0.1, 0.2, 0.3}},
      {0.000975, 0.000075, 0.001275, 0.001, 0.0013, {0.00105, 0.001125, 0.0012, 0.001275}},
      {-0.6, 0.2, 0.6, -0.6, 0.6, {-0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6}},
      {0, 1, 10, 5, 5, {5}},
      {0, 0, 10, 0, 10, {}},  // no step: no ticks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    const std::vector<double> got = grtickrange(c.first, c.step, c.last, c.lo, c.hi);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(got.size(), c.ticks.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-9 * c.step);
    // The tolerance above would let a tiny remainder pass for zero; a last tick at zero must be
    // exactly 0. The test for empty comes first because back() on an empty vector is undefined.
    if (!got.empty() && c.ticks.back() == 0) {
      EXPECT_EQ(got.back(), 0);
    }
  }
}

TEST(GrTicks, TableOfRanges)
{
  // n counts the ticks with both ends, so last is first + (n - 1) * step, whatever max is. For
  // -3.7..12.2 with n = 5, 15.9 / 4 = 3.975 goes up to a step of 5, first goes down to -5 and last
  // is -5 + 4 * 5 = 15. It may overshoot, as 5 for a range to 3, or stop short, as 0.001275 for
  // one to 0.0013.
  struct Case { double min, max; int n; double first, step, last; int decimals; bool exponent; };
  const Case cases[] = {
      {0, 10, 6, 0, 2, 10, 0, false},
      {0, 1, 5, 0, 0.25, 1, 2, false},
      {-3.7, 12.2, 5, -5, 5, 15, 0, false},
      {5, 5, 5, 0, 1.5, 6, 0, false},             // empty range widened to 0..5
      {-5, -5, 3, -5, 2.5, 0, 0, false},          // b becomes 0
      {0.001, 0.0013, 5, 0.000975, 0.000075, 0.001275, 6, false},
      {0, 10, 11, 0, 1, 10, 0, false},
      {-1, 1, 11, -1, 0.2, 1, 1, false},
      {0, 3, 11, 0, 0.5, 5, 1, false},            // a log axis of 1 to 1000
      {1e-9, 5e-9, 5, 1e-9, 1e-9, 5e-9, 0, true},  // tiny: exponent labels
      {0, 5e12, 6, 0, 1e12, 5e12, 0, true},       // huge
      {-250, -20, 5, -300, 75, 0, 0, false},      // negative
      {-14.4, 0, 11, -15, 1.5, 0, 1, false},      // a dendrogram's distances, ending at 0
      {-1.44e-149, 0, 11, -1.5e-149, 1.5e-150, 0, 2, true},  // the same scaled: still ten steps
      {-1.44e151, 0, 11, -1.5e151, 1.5e150, 0, 2, true},
  };
  for (const Case& c : cases) {
    // Starting values that no row expects, so an output that grticks fails to set shows up.
    double first = 99, step = 99, last = 99;
    int fail = 7, decimals = 7;
    bool exponent = false;
    grticks(c.min, c.max, c.n, first, step, last, fail, decimals, exponent);
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " n=" << c.n);
    EXPECT_EQ(fail, 0);
    EXPECT_NEAR(first, c.first, 1e-12 * std::max(1.0, std::fabs(c.step)) + std::fabs(c.step) * 1e-9);
    EXPECT_NEAR(step, c.step, std::fabs(c.step) * 1e-9);
    EXPECT_NEAR(last, c.last, std::fabs(c.step) * 1e-9);
    EXPECT_EQ(decimals, c.decimals);
    EXPECT_EQ(exponent, c.exponent);
  }
  // A reversed range and a single tick are both refused with fail = 1. The other outputs must keep
  // these values through both calls, so a caller has to look at fail before using them.
  double first = 1, step = 2, last = 3;
  int fail = 0, decimals = 4;
  bool exponent = true;
  grticks(5, 1, 5, first, step, last, fail, decimals, exponent);
  EXPECT_EQ(fail, 1);
  grticks(0, 1, 1, first, step, last, fail, decimals, exponent);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(decimals, 4);
  EXPECT_TRUE(exponent);
  // A non-finite range gives no ticks instead of a runaway loop.
  grticks(0, std::numeric_limits<double>::infinity(), 5, first, step, last, fail, decimals, exponent);
  EXPECT_EQ(fail, 1);
}
