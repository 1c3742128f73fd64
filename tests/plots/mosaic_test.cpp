// Mosaic tiles read back as rectangles: table mode, two and three factors, zero cells and totals.
#include <gtest/gtest.h>

#include "graphobjects.h"
#include "plotrecords.h"
#include "plots/mosaic.h"

namespace {

const double M = MISSING_VALUE;

struct Tile {
  double x1, y1, x2, y2;
  TAlphaColor colour;
};

std::vector<Tile> tiles(grcontextP g)
{
  std::vector<Tile> out;
  for (const grobject* o : ofkind(g, otype::Rec)) out.push_back({o->x1, o->y1, o->x2, o->y2, o->Color});
  return out;
}

void expecttile(const Tile& t, double x1, double y1, double x2, double y2, int level)
{
  EXPECT_NEAR(t.x1, x1, 1e-9);
  EXPECT_NEAR(t.y1, y1, 1e-9);
  EXPECT_NEAR(t.x2, x2, 1e-9);
  EXPECT_NEAR(t.y2, y2, 1e-9);
  EXPECT_EQ(t.colour, mosaiccolor(level));
}

// One count column classified by the given group levels (1-based, per factor).
std::unique_ptr<Tmyarray> grouped(const std::vector<std::vector<int>>& levels, const std::vector<double>& counts,
                                  const std::vector<int>& nlevels)
{
  std::vector<std::vector<double>> rows;
  for (double c : counts) rows.push_back({c});
  auto a = makearray(rows);
  a->numgroups = static_cast<int>(nlevels.size());
  for (int k = 1; k <= a->numgroups; ++k) {
    a->groupnums(k).assign(counts.size() + 1, 0);
    for (std::size_t r = 0; r < counts.size(); ++r) a->groupnums(k)[r + 1] = levels[r][static_cast<std::size_t>(k - 1)];
    a->numgroupsof(k) = nlevels[static_cast<std::size_t>(k - 1)];
    a->groupnames(k).clear();
    for (int l = 1; l <= nlevels[static_cast<std::size_t>(k - 1)]; ++l) a->groupnames(k) << QStringLiteral("g%1l%2").arg(k).arg(l);
  }
  return a;
}

} // namespace

TEST(Mosaic, TableModeTilesFillEachColumn)
{
  auto a = makearray({{2, 1}, {3, 1}, {5, 2}});
  int dims = 0;
  ASSERT_EQ(mosaiccheck(*a, dims), QString());
  EXPECT_EQ(dims, 2);
  Graph g = makegraph();
  MosaicOptions o;
  o.spacing = 0;
  mosaicplot(g.get(), *a, dims, o);
  const auto t = tiles(g.get());
  ASSERT_EQ(t.size(), 6u);
  const double w1 = 100.0 * 10 / 14, w2 = 100.0 * 4 / 14;
  // The first row's tiles at the top; each column spans exactly 100 units; the columns touch.
  expecttile(t[0], 0, 100, w1, 80, 1);
  expecttile(t[1], 0, 80, w1, 50, 2);
  expecttile(t[2], 0, 50, w1, 0, 3);
  expecttile(t[3], w1, 100, w1 + w2, 75, 1);
  expecttile(t[4], w1, 75, w1 + w2, 50, 2);
  expecttile(t[5], w1, 50, w1 + w2, 0, 3);
  // Row names beside the first column only, at each tile's foot; column names above.
  const auto rot = ofkind(g.get(), otype::TxtRot);
  ASSERT_EQ(rot.size(), 3u);
  EXPECT_EQ(rot[2]->text, QStringLiteral("r3"));
  EXPECT_EQ(rot[2]->x1, -8);
  EXPECT_NEAR(rot[2]->y1, 0, 1e-9);
  const auto names = ofkind(g.get(), otype::Txt);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1]->text, QStringLiteral("c2"));
  EXPECT_NEAR(names[1]->x1, w1, 1e-9);
  EXPECT_EQ(names[1]->y1, 107);
  EXPECT_EQ(g->xscalestart, -10);
  EXPECT_EQ(g->xscaleend, 100);
  EXPECT_EQ(g->yscaleend, 115);
}

TEST(Mosaic, HiddenZeroCellKeepsItsGap)
{
  auto a = makearray({{0, 1}, {3, 1}, {5, 2}});
  int dims = 0;
  ASSERT_EQ(mosaiccheck(*a, dims), QString());
  Graph g = makegraph();
  MosaicOptions o;
  o.spacing = 0.5;
  o.hidezero = true;
  mosaicplot(g.get(), *a, dims, o);
  auto t = tiles(g.get());
  ASSERT_EQ(t.size(), 5u);
  const double w1 = 100.0 * 8 / 12;
  // The zero tile has no height; its gap of 0.5 stays, so the next tile starts 0.5 lower.
  expecttile(t[0], 0, 101, w1, 63.5, 2);
  expecttile(t[1], 0, 63, w1, 0.5, 3);
  EXPECT_NEAR(t[2].x1, w1 + 0.5, 1e-9);
  EXPECT_EQ(countkind(g.get(), otype::TxtRot), 2);
  EXPECT_EQ(g->xscaleend, 101);
  EXPECT_EQ(g->yscaleend, 116.5);
  o.hidezero = false;
  mosaicplot(g.get(), *a, dims, o);
  EXPECT_EQ(countkind(g.get(), otype::Rec), 6);
  EXPECT_EQ(countkind(g.get(), otype::TxtRot), 3);
}

TEST(Mosaic, Annotations)
{
  auto a = makearray({{2, 1}, {3, 1}, {5, 2}});
  int dims = 0;
  ASSERT_EQ(mosaiccheck(*a, dims), QString());
  Graph g = makegraph();
  MosaicOptions o;
  o.annotation = MosaicAnnotation::Given;
  mosaicplot(g.get(), *a, dims, o);
  auto texts = ofkind(g.get(), otype::Txt);
  ASSERT_EQ(texts.size(), 8u); // two column names, six counts
  EXPECT_EQ(texts[1]->text, QStringLiteral("2"));
  EXPECT_EQ(texts[1]->tag, 2);
  // Tile (0, 106)-(w, 86): the count at its middle less 3, plus 1.
  EXPECT_NEAR(texts[1]->x1, 100.0 * 10 / 14 / 2 - 3, 1e-9);
  EXPECT_NEAR(texts[1]->y1, 106 - 10 + 1, 1e-9);
  // Percentages are shares of the grand total, not of the column.
  o.annotation = MosaicAnnotation::Percentages;
  mosaicplot(g.get(), *a, dims, o);
  texts = ofkind(g.get(), otype::Txt);
  EXPECT_EQ(texts[1]->text, QStringLiteral("14.3"));
  EXPECT_EQ(texts[7]->text, QStringLiteral("14.3"));
  EXPECT_EQ(texts[3]->text, QStringLiteral("35.7"));
}

TEST(Mosaic, TwoFactorsWithMissingCombination)
{
  // Levels (stacked, column): (1, 1) 4, (2, 1) 6, (1, 2) 5; (2, 2) is missing.
  auto a = grouped({{1, 1}, {2, 1}, {1, 2}}, {4, 6, 5}, {2, 2});
  int dims = 0;
  ASSERT_EQ(mosaiccheck(*a, dims), QString());
  EXPECT_EQ(dims, 2);
  Graph g = makegraph();
  MosaicOptions o; // spacing 2
  mosaicplot(g.get(), *a, dims, o);
  const auto t = tiles(g.get());
  ASSERT_EQ(t.size(), 3u);
  const double w1 = 100.0 * 10 / 15, w2 = 100.0 * 5 / 15;
  expecttile(t[0], 0, 104, w1, 64, 1);
  expecttile(t[1], 0, 62, w1, 2, 2);
  // The second column has one tile less and no gap for it.
  expecttile(t[2], w1 + 2, 104, w1 + 2 + w2, 4, 1);
  const auto rot = ofkind(g.get(), otype::TxtRot);
  ASSERT_EQ(rot.size(), 2u);
  EXPECT_EQ(rot[1]->text, QStringLiteral("g1l2"));
  EXPECT_NEAR(rot[1]->y1, 3, 1e-9);
}

TEST(Mosaic, ThreeFactorsFillTheirBands)
{
  // Bands (factor 1) x columns (factor 2) x stacked levels (factor 3), all combinations present.
  std::vector<std::vector<int>> levels;
  std::vector<double> counts;
  double c = 1;
  for (int f1 = 1; f1 <= 2; ++f1)
    for (int f2 = 1; f2 <= 2; ++f2)
      for (int f3 = 1; f3 <= 2; ++f3) {
        levels.push_back({f1, f2, f3});
        counts.push_back(c++);
      }
  auto a = grouped(levels, counts, {2, 2, 2});
  int dims = 0;
  ASSERT_EQ(mosaiccheck(*a, dims), QString());
  EXPECT_EQ(dims, 3);
  Graph g = makegraph();
  MosaicOptions o;
  o.spacing = 1;
  mosaicplot(g.get(), *a, dims, o);
  const auto t = tiles(g.get());
  ASSERT_EQ(t.size(), 8u);
  // Band 1 holds 1+2+3+4 = 10 of 36: its columns' tiles (with one gap) span 100 * 10 / 36 + 1.
  const double b1 = 100.0 * 10 / 36;
  EXPECT_NEAR(t[0].y1, 104, 1e-9);
  EXPECT_NEAR(t[1].y2, 104 - b1 - 1, 1e-9);
  EXPECT_NEAR(t[3].y2, 104 - b1 - 1, 1e-9);
  // Widths within a band follow the column totals of that band: 3 and 7 of 10.
  EXPECT_NEAR(t[0].x2 - t[0].x1, 30, 1e-9);
  EXPECT_NEAR(t[2].x2 - t[2].x1, 70, 1e-9);
  // The last band ends on the base line.
  EXPECT_NEAR(t[7].y2, 0, 1e-9);
  EXPECT_EQ(g->xscalestart, -16);
  EXPECT_EQ(g->yscaleend, 2 + 2 + 115);
  const auto rot = ofkind(g.get(), otype::TxtRot);
  ASSERT_EQ(rot.size(), 6u); // two band names, the stacked levels of each band's first column
  EXPECT_EQ(rot[0]->text, QStringLiteral("g1l1"));
  EXPECT_EQ(rot[0]->x1, -14);
}

TEST(Mosaic, ZeroTotalsDrawNoTiles)
{
  Graph g = makegraph();
  MosaicOptions o;
  int dims = 0;
  // A zero column: only the other column's tiles.
  auto a = makearray({{0, 1}, {0, 2}});
  ASSERT_EQ(mosaiccheck(*a, dims), QString());
  mosaicplot(g.get(), *a, dims, o);
  EXPECT_EQ(countkind(g.get(), otype::Rec), 2);
  for (const auto& t : tiles(g.get())) EXPECT_TRUE(std::isfinite(t.x1) && std::isfinite(t.y2));
  // A zero grand total: nothing at all, over the usual viewport.
  auto z = makearray({{0, 0}, {M, 0}});
  ASSERT_EQ(mosaiccheck(*z, dims), QString());
  mosaicplot(g.get(), *z, dims, o);
  EXPECT_EQ(countkind(g.get(), otype::Rec), 0);
  EXPECT_EQ(g->yscaleend, 119);
  // A zero band of three factors, and a zero column in the other band.
  auto b = grouped({{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {2, 2, 2}}, {0, 0, 3, 0}, {2, 2, 2});
  ASSERT_EQ(mosaiccheck(*b, dims), QString());
  mosaicplot(g.get(), *b, dims, o);
  EXPECT_EQ(countkind(g.get(), otype::Rec), 1);
  for (const auto& t : tiles(g.get())) EXPECT_TRUE(std::isfinite(t.x2) && std::isfinite(t.y2));
}

TEST(Mosaic, Refusals)
{
  struct Case {
    std::unique_ptr<Tmyarray> arr;
    QString message;
  };
  std::vector<Case> cases;
  cases.push_back({makearray({{1, 2, 3}}), QStringLiteral("Too many columns - must be either 2, or 1 with groups")});
  cases.push_back({makearray({{1}, {2}}), QStringLiteral("Must have either 2 or 3 group columns")});
  cases.push_back({grouped({{1, 1}, {1, 2}, {1, 1}}, {1, 2, 3}, {1, 2}),
                   QStringLiteral("Duplicate group assignments - must be unique")});
  cases.push_back({grouped({{1, 1, 1}, {1, 1, 2}, {1, 1, 1}}, {1, 2, 3}, {1, 1, 2}),
                   QStringLiteral("Duplicate group assignments - must be unique")});
  cases.push_back({makearray({{1, -2}, {3, 4}}), QStringLiteral("Negative counts not allowed")});
  cases.push_back({grouped({{1, 1}, {2, 1}}, {1, -1}, {2, 1}), QStringLiteral("Negative counts not allowed")});
  for (auto& c : cases) {
    int dims = 5;
    EXPECT_EQ(mosaiccheck(*c.arr, dims), c.message);
    EXPECT_EQ(dims, 0);
  }
  // Missing counts become zero.
  auto a = makearray({{M, 1}, {2, M}});
  int dims = 0;
  ASSERT_EQ(mosaiccheck(*a, dims), QString());
  EXPECT_EQ(a->arr[1][1], 0);
  EXPECT_EQ(a->arr[2][2], 0);
}
