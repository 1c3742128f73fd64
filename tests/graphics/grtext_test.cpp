// Text objects, turned text and the automatic placement of point labels.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include <limits>

#include "grtesthelp.h"

namespace {

const TAlphaColor red = 0xFFFF0000u;

QStringList layers(grcontextP g) { return svglayerlines(svgof(g)); }

double textwidth(const QString& s) { return QFontMetricsF(grfont(QStringLiteral("Segoe UI"), 11)).horizontalAdvance(s); }

} // namespace

TEST(GrText, FourKindsInSvgAndPdf)
{
  // Hanging labels take part in the label placement: a lone one moves 4 pixels right and up.
  Graph g = makegraph();
  g->axes = false;
  graddtext(g.get(), 5, 0.5, 2, red, QStringLiteral("hang"), true);
  graddtextright(g.get(), 5, 0.5, 2, red, QStringLiteral("right"), true);
  graddtextcenter(g.get(), 5, 0.5, 2, red, QStringLiteral("centre"), true);
  graddtextrot(g.get(), 5, 0.5, 2, 0, red, QStringLiteral("f(x"));
  graddtext(g.get(), 6, 0.5, 2, red, QStringLiteral("hidden"), false);
  graddtext(g.get(), 7, 0.5, 2, red, QString(), true);
  const QStringList svg = layers(g.get());
  ASSERT_EQ(svg.size(), 5);
  EXPECT_EQ(svg[0], QStringLiteral("<text x=\"364\" y=\"276\" font-size=\"11\" fill=\"rgb(255,0,0)\" font-family=\"'DejaVu Sans', sans-serif\">hang</text>"));
  EXPECT_EQ(svg[1], QStringLiteral("<text x=\"360\" y=\"275\" font-size=\"11\" fill=\"rgb(255,0,0)\" font-family=\"'DejaVu Sans', sans-serif\" text-anchor=\"end\">right</text>"));
  EXPECT_EQ(svg[2], QStringLiteral("<text x=\"360\" y=\"275\" font-size=\"11\" fill=\"rgb(255,0,0)\" font-family=\"'DejaVu Sans', sans-serif\" text-anchor=\"middle\">centre</text>"));
  EXPECT_TRUE(svg[3].startsWith(QStringLiteral("<text transform=\"translate(")));
  EXPECT_TRUE(svg[3].endsWith(QStringLiteral(",268),rotate(-90)\" font-size=\"11\" fill=\"rgb(255,0,0)\" font-family=\"'DejaVu Sans', sans-serif\">f(x</text>")));
  EXPECT_EQ(svg[4], QStringLiteral("<text x=\"484\" y=\"276\" font-size=\"11\" fill=\"rgb(255,0,0)\" font-family=\"'DejaVu Sans', sans-serif\"></text>"));
  const QStringList pdf = pdflayerlines(pdfof(g.get()));
  ASSERT_EQ(pdf.size(), 5);
  EXPECT_EQ(pdf[0], QStringLiteral("1 0 0 rg BT /F1 11 Tf 364 264 Td (hang)Tj ET "));
  EXPECT_EQ(pdf[1], QStringLiteral("1 0 0 rg BT /F1 11 Tf ") + grnum(360 - textwidth(QStringLiteral("right"))) +
                        QStringLiteral(" 265 Td (right)Tj ET "));
  EXPECT_TRUE(pdf[2].endsWith(QStringLiteral(" 265 Td (centre)Tj ET ")));
  EXPECT_TRUE(pdf[3].startsWith(QStringLiteral("1 0 0 rg BT /F1 11 Tf 0 1 -1 0 ")));
  EXPECT_TRUE(pdf[3].endsWith(QStringLiteral(" 272 Tm 0 0 Td (f\\(x)Tj ET ")));
}

TEST(GrText, ColoursLogAxesAndTopLabels)
{
  Graph g = makegraph(720, 540, 0, 3, 0, 1);
  g->axes = false;
  g->colors = false;
  g->logx = true;
  graddtext(g.get(), 100, 0.5, 2, red, QStringLiteral("at two"), true);
  graddtextcenter(g.get(), 100, 0.5, 2, red, QStringLiteral("not drawn"), true);
  graddtext(g.get(), 0, 0.5, 2, red, QStringLiteral("at minus ten"), true);
  graddtoplabel(g.get(), 1, 3, 10, red, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
  const QString svg = svgof(g.get());
  const QStringList l = svglayerlines(svg);
  ASSERT_EQ(l.size(), 1);
  // Placed as a label, it hangs 4 pixels right of and 4 above its point (pixel 460, 270).
  EXPECT_EQ(l[0], QStringLiteral("<text x=\"464\" y=\"276\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"'DejaVu Sans', sans-serif\">at two</text>"));
  EXPECT_TRUE(svg.contains(QStringLiteral("font-family=\"'DejaVu Sans', sans-serif\">abcdefghijklmnopqr</text>")));
  EXPECT_FALSE(svg.contains(QStringLiteral("abcdefghijklmnopqrs")));
}

// A dendrogram's leaf names above the plot area, turned and of mixed lengths: all drawn at one
// size, the largest at which the longest stands whole inside the picture, on screen and in SVG.
TEST(GrText, TopLabelsShareOneSize)
{
  Graph g = makegraph(720, 540, 0, 7, 0, 1);
  g->axes = false;
  g->vertfontrotation = 90;
  const QStringList names = {"a", "Core A 10-20 cm", "bb", "Core B 0-10 cm deep", "c", "Sample 7"};
  for (int i = 0; i < names.size(); ++i) graddtoplabel(g.get(), i + 1, names.size(), 10, red, names[i]);
  const QString svg = svgof(g.get());
  static const QRegularExpression size(QStringLiteral("font-size=\"([0-9.]+)\"[^>]*>([^<]*)</text>"));
  std::set<QString> sizes;
  int found = 0;
  for (auto m = size.globalMatch(svg); m.hasNext();) {
    const auto match = m.next();
    if (!names.contains(match.captured(2)) && !QStringLiteral("Core B 0-10 cm deep").startsWith(match.captured(2))) continue;
    sizes.insert(match.captured(1));
    ++found;
  }
  EXPECT_EQ(found, names.size());
  EXPECT_EQ(sizes.size(), 1u) << "one size for every leaf name";
  // The longest is whole: smaller than the graph's font, and nothing left above the picture.
  ASSERT_FALSE(sizes.empty());
  EXPECT_LT(sizes.begin()->toDouble(), 11);
}

// Marks a log axis has no place for (at 0 or below on it) are counted in a note at the foot of the
// picture, in the export as on screen; a graph without them, or without a log axis, has none.
TEST(GrText, LogAxesCountTheValuesTheyCannotDraw)
{
  const struct Case {
    bool logx, logy;
    std::vector<std::pair<double, double>> points;
    const char* note;
  } cases[] = {
      {false, true, {{1, 10}, {2, 0}, {3, -5}, {4, 100}}, "2 values <= 0 not drawn on the log axis"},
      {true, false, {{0, 10}, {2, 1}, {3, 5}}, "1 value <= 0 not drawn on the log axis"},
      {true, true, {{-1, 10}, {2, -1}, {3, 5}, {4, 6}}, "2 values <= 0 not drawn on the log axis"},
      {true, true, {{1, 10}, {2, 1}}, nullptr},
      {false, false, {{0, -10}, {2, 1}}, nullptr},
  };
  for (const Case& c : cases) {
    Graph g = makegraph();
    for (const auto& [x, y] : c.points) graddsymbol(g.get(), x, y, 2, QStringLiteral("Dot"), red);
    g->logx = c.logx;
    g->logy = c.logy;
    grautoscale(g.get(), true, true);
    grnotedrawntexts(true);
    ASSERT_TRUE(grdraw(g.get()));
    grnotedrawntexts(false);
    const bool onscreen = std::any_of(g->drawntexts.begin(), g->drawntexts.end(),
                                      [](const auto& t) { return t.text.contains(QStringLiteral("not drawn on the log axis")); });
    const QString svg = svgof(g.get());
    if (c.note) {
      EXPECT_TRUE(svg.contains(grxmlescape(QString::fromLatin1(c.note)))) << c.note;
      EXPECT_TRUE(onscreen) << c.note;
    } else {
      EXPECT_FALSE(svg.contains(QStringLiteral("not drawn on the log axis")));
      EXPECT_FALSE(onscreen);
    }
  }
}

TEST(GrLabels, PlacementCases)
{
  // A lone label stays at (ax + 4, ay - 4).
  {
    Graph g = makegraph();
    graddtext(g.get(), 5, 0.5, 2, red, QStringLiteral("a"), true);
    ASSERT_TRUE(grdraw(g.get()));
    double x = g->grobjects[0]->x1, y = g->grobjects[0]->y1;
    grtopixel(g.get(), x, y);
    EXPECT_NEAR(x, 364, 1e-9);
    EXPECT_NEAR(y, 266, 1e-9);
    EXPECT_EQ(g->grobjects[0]->x1r, 5);  // the anchor is kept
  }
  // Two labels on one point: the first moves left of it, centred; the second stays right.
  {
    Graph g = makegraph();
    graddtext(g.get(), 5, 0.5, 2, red, QStringLiteral("first"), true);
    graddtext(g.get(), 5, 0.5, 2, red, QStringLiteral("second"), true);
    grdraw(g.get());
    const int c = static_cast<int>(QFontMetricsF(grfont(g->font, 11)).height());
    double x = g->grobjects[0]->x1, y = g->grobjects[0]->y1;
    grtopixel(g.get(), x, y);
    EXPECT_NEAR(x, 360 - static_cast<int>(textwidth(QStringLiteral("first"))) - 4, 1e-9);
    EXPECT_NEAR(y, 270 - c / 2, 1e-9);
    x = g->grobjects[1]->x1;
    y = g->grobjects[1]->y1;
    grtopixel(g.get(), x, y);
    EXPECT_NEAR(x, 364, 1e-9);
    EXPECT_NEAR(y, 266, 1e-9);
  }
  // An anchor outside the viewport neither moves nor blocks; hidden labels and other text kinds
  // neither move nor count as obstacles.
  {
    Graph g = makegraph();
    graddtext(g.get(), 20, 0.5, 2, red, QStringLiteral("out"), true);
    graddtext(g.get(), 5, 0.5, 2, red, QStringLiteral("hidden"), false);
    graddtextcenter(g.get(), 5, 0.5, 2, red, QStringLiteral("centre"), true);
    graddtext(g.get(), 5, 0.5, 2, red, QStringLiteral("in"), true);
    grdraw(g.get());
    EXPECT_EQ(g->grobjects[0]->x1, 20);
    EXPECT_EQ(g->grobjects[1]->x1, 5);
    EXPECT_EQ(g->grobjects[2]->x1, 5);
    double x = g->grobjects[3]->x1, y = g->grobjects[3]->y1;
    grtopixel(g.get(), x, y);
    EXPECT_NEAR(x, 364, 1e-9);
  }
  // More than 200 labels: none moves; 200 are placed.
  for (int n : {201, 200}) {
    Graph g = makegraph();
    for (int i = 0; i < n; ++i) graddtext(g.get(), 0.04 * i, (i % 10) / 10.0, 2, red, QStringLiteral("x"), true);
    grdraw(g.get());
    int moved = 0;
    for (const auto& o : g->grobjects) moved += o->x1 != o->x1r ? 1 : 0;
    if (n == 201) EXPECT_EQ(moved, 0);
    else EXPECT_GT(moved, 100);
  }
}

TEST(GrLabels, LabelsNeverLandInTheMargins)
{
  // Crowded labels at the left edge would be pushed left of the plot area and vanish there;
  // they stay inside it, so every label is drawn.
  Graph g = makegraph();
  for (int i = 0; i < 6; ++i) graddtext(g.get(), 0.05, 0.5 + 0.01 * i, 2, red, QStringLiteral("label%1").arg(i), true);
  for (int i = 0; i < 4; ++i) graddtext(g.get(), 9.9, 0.99, 2, red, QStringLiteral("top%1").arg(i), true);
  const QString svg = svgof(g.get());
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(svg.contains(QStringLiteral(">label%1<").arg(i))) << i;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(svg.contains(QStringLiteral(">top%1<").arg(i))) << i;
  for (const auto& o : g->grobjects) EXPECT_FALSE(groutside(g.get(), o->x1, o->y1));
  // Drawing twice gives the same positions.
  std::vector<double> first;
  for (const auto& o : g->grobjects) first.push_back(o->x1);
  grdraw(g.get());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(g->grobjects[i]->x1, first[i]);
}

TEST(GrText, FontFallsBackWhenNotInstalled)
{
  setGraphFontOverride(QString());
  const QFont f = grfont(QStringLiteral("No Such Family 12345"), 11);
  EXPECT_EQ(f.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(f.pixelSize(), 11);
  setGraphFontOverride(QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(grfont(QStringLiteral("Segoe UI"), 14.4).family(), QStringLiteral("DejaVu Sans"));
  // The context keeps the name it was given.
  Graph g = makegraph();
  EXPECT_EQ(g->font, QStringLiteral("Segoe UI"));
}

TEST(GrText, TextsAtTheBorderMoveInwardToBeDrawnWhole)
{
  // Labels standing on the border of the plot area, where the clip would cut them: a centred
  // and a right-aligned text, and hanging labels too many (over 200) to be placed.
  Graph g = makegraph();
  g->axes = false;
  graddtextcenter(g.get(), 10, 0.5, 2, red, QStringLiteral("centred"), true);
  graddtextright(g.get(), 0, 0.2, 2, red, QStringLiteral("right"), true);
  for (int i = 0; i < 201; ++i) graddtext(g.get(), 10, 0.001 * i, 2, red, QStringLiteral("crowd"), true);
  graddtext(g.get(), 9.99, 1, 2, red, QStringLiteral("corner"), true);
  const QString svg = svgof(g.get());
  const double plotleft = 60, plotright = 660, plottop = 70, plotbottom = 470;
  EXPECT_TRUE(svg.contains(QStringLiteral("<text x=\"") + grnum(plotright - textwidth(QStringLiteral("centred")) / 2) +
                           QStringLiteral("\" y=\"275\"")));
  EXPECT_TRUE(svg.contains(QStringLiteral("<text x=\"") + grnum(plotleft + textwidth(QStringLiteral("right"))) +
                           QStringLiteral("\" y=\"395\"")));
  // No red ink outside the plot area, and every text kept its anchor.
  int outside = 0, inside = 0;
  for (int y = 0; y < 540; ++y)
    for (int x = 0; x < 720; ++x) {
      const QColor c = g->bitmap.pixelColor(x, y);
      if (c.red() < 200 || c.green() > 150) continue;
      (x < plotleft || x > plotright || y < plottop || y > plotbottom ? outside : inside) += 1;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(g->grobjects[0]->x1, 10);
  EXPECT_EQ(g->grobjects.back()->y1r, 1);
}

TEST(GrLabels, AnchorsWithoutAUsablePixelTakeNoPart)
{
  // A viewport of +-1e308 is drawn to scale, though its width exceeds the doubles: its labels
  // are placed there like any others, and come back inside it. A label at infinity has no
  // pixel, is neither placed nor drawn, and nothing is converted out of range on the way.
  const double big = 1e308;
  Graph g = makegraph(720, 540, -big, big, -big, big);
  for (double v : {0.0, 1e307, -big, big}) graddtext(g.get(), v, v, 2, red, QStringLiteral("p"), true);
  graddtext(g.get(), 5, std::numeric_limits<double>::infinity(), 2, red, QStringLiteral("inf"), true);
  EXPECT_TRUE(grdraw(g.get()));
  for (const auto& o : g->grobjects) {
    if (!std::isfinite(o->y1r)) {
      EXPECT_EQ(o->x1, o->x1r);
      EXPECT_EQ(o->y1, o->y1r);
      continue;
    }
    EXPECT_TRUE(std::isfinite(o->x1) && std::isfinite(o->y1));
    EXPECT_LE(std::fabs(o->x1), 1.01 * big);
    EXPECT_LE(std::fabs(o->y1), 1.01 * big);
    EXPECT_NEAR(o->x1, o->x1r, 0.05 * big);
  }
  EXPECT_FALSE(svgof(g.get()).isEmpty());
}
