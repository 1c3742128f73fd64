// Drawers and the drawing pass: canvas, SVG and PDF output of every kind, the document envelope,
// axes, and golden files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "grtesthelp.h"
#include "numerics/numbers.h"

namespace {

const TAlphaColor red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;

// One object's SVG line and PDF content line, drawn alone on a 720 x 540 graph of 0..10 by 0..1.
struct Output {
  QStringList svg, pdf;
};
template <class Build>
Output drawalone(Build build, int w = 720, int h = 540)
{
  Graph g = makegraph(w, h, 0, 10, 0, 1);
  build(g.get());
  return {svglayerlines(svgof(g.get())), pdflayerlines(pdfof(g.get()))};
}

// A graph with an object of every kind these drawers know, on a 600 x 440 bitmap.
Graph everykind()
{
  Graph g = makegraph(600, 440, 0, 10, 0, 10);
  g->title = QStringLiteral("All kinds & more");
  g->xlabeltext = QStringLiteral("x <units>");
  g->ylabeltext = QStringLiteral("y");
  g->colorscale = true;
  g->colorscalemin = 0;
  g->colorscalemax = 10;
  for (int i = 0; i < 16; ++i) graddsymbol(g.get(), 0.5 + i * 0.55, 9, 2, grsymbolname(i), 0xFF008000u + static_cast<TAlphaColor>(i * 8));
  graddline(g.get(), 1, 1, 4, 3, 1, red, TStrokeDash::Solid, -1);
  graddline(g.get(), 1, 2, 12, 4, 1, blue, TStrokeDash::Dot, 2.5);
  graddhoribar(g.get(), 5, 7, 2, 1, black, TStrokeDash::Solid);
  graddvertbar(g.get(), 1, 3, 8, 1, black, TStrokeDash::Dash);
  graddbubble(g.get(), 3, 6, 0.5, blue, 0, false, 0);
  graddbubble(g.get(), 5, 6, 8, blue, 0xFFFFFF00u, true, 7.5);
  graddrect(g.get(), 6, 4, 7, 5.5, 0, 0xFFAAAAFFu, true);
  graddrect(g.get(), 8.5, 4, 11, 5, 0, 0, false);
  graddpolylinepoints(g.get(), {0.2, 1.3, 2.6, 3.1}, {4.1, 5.7, 4.4, 5.3}, 1, red, TStrokeDash::Dash);
  grobject& p = graddpolygonpoints(g.get(), {6.5, 9.1, 8.2}, {6.4, 6.9, 8.3}, 0, black, 0xFF00C0C0u);
  p.transparent = true;
  graddtext(g.get(), 2, 7.5, 2, black, QStringLiteral("label (a)"), true);
  graddtextright(g.get(), 9.5, 3, 2, red, QStringLiteral("right"), true);
  graddtextcenter(g.get(), 5, 8, 2, blue, QStringLiteral("Ångström"), true);
  graddtextrot(g.get(), 4.5, 0.5, 2, 0, black, QStringLiteral("turned"));
  graddtoplabel(g.get(), 1, 3, 10, black, QStringLiteral("heading"));
  return g;
}

// The box around the pixels of img inside region that are dark, or, with without given, that
// differ from it.
QRect inkbox(const QImage& img, const QRect& region, const QImage* without = nullptr)
{
  QRect box;
  for (int y = std::max(0, region.top()); y <= std::min(img.height() - 1, region.bottom()); ++y)
    for (int x = std::max(0, region.left()); x <= std::min(img.width() - 1, region.right()); ++x) {
      const QRgb c = img.pixel(x, y);
      const bool ink = without ? c != without->pixel(x, y) : qRed(c) + qGreen(c) + qBlue(c) < 450;
      if (ink) box |= QRect(x, y, 1, 1);
    }
  return box;
}

} // namespace

TEST(GrMarkers, SvgAndPdfOfEveryKind)
{
  struct Case { const char* name; const char* svg; const char* pdf; };
  const Case cases[] = {
      {"Dot", "<circle cx=\"360\" cy=\"270\" r=\"3\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
       "q 1 0 0 rg 357 270 m 357 271.655352 358.344648 273 360 273 c 361.655352 273 363 271.655352 363 270 c 363 "
       "268.344648 361.655352 267 360 267 c 358.344648 267 357 268.344648 357 270 c f Q "},
      {"Plus", "<path d=\"M 357 270 L 363 270 M 360 267 L 360 273\" stroke-width=\"1\" stroke=\"rgb(255,0,0)\"/>",
       "1 0 0 RG 1 w 357 270 m 363 270 l 360 267 m 360 273 l S "},
      {"Square", "<rect width=\"6\" height=\"6\" x=\"357\" y=\"267\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
       "1 0 0 RG 1 w 357 267 6 6 re S "},
      {"X", "<path d=\"M 357 267 L 363 273 M 357 273 L 363 267\" stroke-width=\"1\" stroke=\"rgb(255,0,0)\"/>",
       "1 0 0 RG 1 w 357 273 m 363 267 l 357 267 m 363 273 l S "},
      {"Triangle", "<path d=\"M 360 267.402 L 357 272.598 363 272.598 360 267.402\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
       "1 0 0 RG 1 w 360 272.598 m 357 267.402 l 363 267.402 l s "},
      {"O", "<circle cx=\"360\" cy=\"270\" r=\"3\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
       "q 1 0 0 RG 357 270 m 357 271.655352 358.344648 273 360 273 c 361.655352 273 363 271.655352 363 270 c 363 "
       "268.344648 361.655352 267 360 267 c 358.344648 267 357 268.344648 357 270 c S Q "},
      {"Diamond", "<path d=\"M 360 267 L 357 270 360 273 363 270 360 267\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
       "1 0 0 RG 1.5 w 360 273 m 357 270 l 360 267 l 363 270 l s "},
      {"Dash", "<rect width=\"6\" height=\"3\" x=\"357\" y=\"268.5\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
       "1 0 0 rg 357 268.5 6 3 re f "},
      {"Bar", "<rect width=\"3\" height=\"6\" x=\"358.5\" y=\"267\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
       "1 0 0 rg 358.5 267 3 6 re f "},
      {"Fill square", "<rect width=\"6\" height=\"6\" x=\"357\" y=\"267\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
       "1 0 0 rg 357 267 6 6 re f "},
      {"Star",
       "<path d=\"M 357.879 267.879 L 362.121 272.121 M 357.879 272.121 L 362.121 267.879 M 360 267 L 360 273 M 357 "
       "270 L 363 270\" stroke-width=\"1\" stroke=\"rgb(255,0,0)\"/>",
       "1 0 0 RG 1 w 357.879 272.121 m 362.121 267.879 l 357.879 267.879 m 362.121 272.121 l 360 273 m 360 267 l 357 "
       "270 m 363 270 l S "},
      {"Oval", "<ellipse cx=\"360\" cy=\"270\" rx=\"3\" ry=\"1.5\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
       "q 1 0 0 RG 357 270 m 357 270.827676 358.344648 271.5 360 271.5 c 361.655352 271.5 363 270.827676 363 270 c 363 "
       "269.172324 361.655352 268.5 360 268.5 c 358.344648 268.5 357 269.172324 357 270 c S Q "},
      {"Fill triang", "<path d=\"M 360 267.402 L 357 272.598 363 272.598\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
       "1 0 0 rg 360 272.598 m 357 267.402 l 363 267.402 l f "},
      {"Inv. triang", "<path d=\"M 360 272.598 L 357 267.402 363 267.402 360 272.598\" stroke=\"rgb(255,0,0)\" fill=\"none\"/>",
       "1 0 0 RG 1 w 360 267.402 m 357 272.598 l 363 272.598 l s "},
      {"Fill inv. tri", "<path d=\"M 360 272.598 L 357 267.402 363 267.402\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
       "1 0 0 rg 360 267.402 m 357 272.598 l 363 272.598 l f "},
      {"Fill diamond", "<path d=\"M 360 267 L 357 270 360 273 363 270\" fill=\"rgb(255,0,0)\" stroke=\"none\"/>",
       "1 0 0 rg 360 273 m 357 270 l 360 267 l 363 270 l f "},
  };
  for (const Case& c : cases) {
    const Output out = drawalone([&](grcontextP g) { graddsymbol(g, 5, 0.5, 2, QString::fromLatin1(c.name), red); });
    SCOPED_TRACE(c.name);
    EXPECT_EQ(out.svg, QStringList{QString::fromLatin1(c.svg)});
    EXPECT_EQ(out.pdf, QStringList{QString::fromLatin1(c.pdf)});
  }
}

TEST(GrMarkers, NamesSettingsAndViewport)
{
  Graph g = makegraph();
  graddsymbol(g.get(), 1, 0.5, 2, QStringLiteral("Plus"), red);
  graddsymbol(g.get(), 1, 0.5, 2, QStringLiteral("O"), red);
  graddsymbol(g.get(), 1, 0.5, 2, QStringLiteral("Image 3"), red);
  for (const char* bad : {"dot", "", "Image 9", "Dot ", "Image 0"}) graddsymbol(g.get(), 1, 0.5, 2, QString::fromLatin1(bad), red);
  ASSERT_EQ(g->grobjects.size(), 3u);
  EXPECT_EQ(g->grobjects[0]->otyp, otype::Cross);
  EXPECT_EQ(g->grobjects[1]->otyp, otype::Circle);
  EXPECT_EQ(g->grobjects[2]->otyp, otype::Image);
  EXPECT_EQ(g->grobjects[2]->symbol, 3);
  EXPECT_EQ(g->grobjects[1]->x2, 1);
  EXPECT_EQ(g->grobjects[1]->y2, 0.5);

  // Point symbols: a Star is drawn exactly as a Dot.
  const Output star = drawalone([](grcontextP g) { g->pointsymbols = true; graddstar(g, 2, 0.3, 2, red); });
  const Output dot = drawalone([](grcontextP g) { gradddot(g, 2, 0.3, 2, red); });
  EXPECT_EQ(star.svg, dot.svg);
  EXPECT_EQ(star.pdf, dot.pdf);
  // Colours off: black everywhere.
  const Output bw = drawalone([](grcontextP g) { g->colors = false; graddtriangle(g, 2, 0.3, 2, red); });
  EXPECT_TRUE(bw.svg[0].contains(QStringLiteral("stroke=\"rgb(0,0,0)\"")));
  EXPECT_TRUE(bw.pdf[0].startsWith(QStringLiteral("0 0 0 RG")));
  // Outside the viewport, at the missing value, or at symbol size 0: nothing at all.
  EXPECT_TRUE(drawalone([](grcontextP g) { gradddot(g, 10.0001, 0.5, 2, red); }).svg.isEmpty());
  EXPECT_TRUE(drawalone([](grcontextP g) { gradddot(g, 5, MISSING_VALUE, 2, red); }).pdf.isEmpty());
  EXPECT_TRUE(drawalone([](grcontextP g) { g->symbolsize = 0; graddsquare(g, 5, 0.5, 2, red); }).svg.isEmpty());
  // On the border: drawn (whole, outside the clip group: see MarkersOnTheBorderAreDrawnWhole).
  Graph border = makegraph();
  gradddot(border.get(), 10, 1, 2, red);
  EXPECT_TRUE(svgof(border.get()).contains(QStringLiteral("<circle cx=\"660\" cy=\"70\" r=\"3\"")));
  // Log axis: x = 100 stands at axis value 2.
  const Output lg = drawalone([](grcontextP g) {
    g->logx = true;
    gradddot(g, 100, 0.5, 2, red);
  });
  EXPECT_TRUE(lg.svg[0].startsWith(QStringLiteral("<circle cx=\"180\" cy=\"270\"")));
}

TEST(GrMarkers, ImageMarkersReachEveryOutput)
{
  QImage sym(6, 6, QImage::Format_ARGB32);
  sym.fill(QColor(0, 0, 255));
  grsetsymbolbitmaps([set = withpicture(nopictures(), 2, sym)] { return set; });
  Graph g = makegraph();
  g->symbolsize = 3;  // scale 1
  graddimage(g.get(), 5, 0.5, 2, 2, red);
  graddimage(g.get(), 6, 0.5, 2, 7, red);  // an image that is not loaded draws nothing
  const QStringList svg = svglayerlines(svgof(g.get()));
  ASSERT_EQ(svg.size(), 1);
  EXPECT_TRUE(svg[0].startsWith(QStringLiteral("<image x=\"357\" y=\"267\" width=\"6\" height=\"6\" "
                                               "xlink:href=\"data:image/png;base64,")));
  const QStringList pdf = pdflayerlines(pdfof(g.get()));
  ASSERT_EQ(pdf.size(), 1);
  EXPECT_TRUE(pdf[0].startsWith(QStringLiteral("q 6 0 0 6 357 267 cm BI /W 6 /H 6 /CS /RGB /BPC 8 /F /AHx ID 0000FF")));
  EXPECT_TRUE(pdf[0].endsWith(QStringLiteral("> EI Q ")));
  EXPECT_EQ(g->bitmap.pixelColor(360, 270), QColor(0, 0, 255));
  grsetsymbolbitmaps({});
}

TEST(GrMarkers, MarkersOnTheBorderAreDrawnWhole)
{
  // Points at the extremes of an autoscaled graph sit on the frame: each marker shows whole in
  // the bitmap and in the exports, while lines and areas stay clipped to the plot area.
  struct Case {
    const char* what;
    std::function<void(grcontextP, double, double)> add;
    double x, y;  // on the border of the viewport 0..10 x 0..1
  } cases[] = {
      {"dot on the right edge", [](grcontextP g, double x, double y) { gradddot(g, x, y, 2, red); }, 10, 0.5},
      {"square in the lower left corner", [](grcontextP g, double x, double y) { graddfilledsq(g, x, y, 2, red); }, 0, 0},
      {"circle on the top edge", [](grcontextP g, double x, double y) { graddcircle(g, x, y, 2, red); }, 5, 1},
      {"bubble on the left edge", [](grcontextP g, double x, double y) { graddbubble(g, x, y, 0.2, red, red, false, 0); }, 0, 0.5},
  };
  // Ink of the marker's colour in a window about a pixel.
  auto ink = [](const QImage& img, int cx, int cy) {
    int n = 0;
    for (int y = cy - 20; y <= cy + 20; ++y)
      for (int x = cx - 20; x <= cx + 20; ++x) {
        const QColor c = img.pixelColor(x, y);
        n += c.red() > 160 && c.green() < 100 && c.blue() < 100;
      }
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto draw = [&](double x, double y) {
      Graph g = makegraph();
      g->axes = false;
      g->symbolsize = 3;
      // Before and after it, shapes that reach over the border and must stay cut there.
      graddpolygonpoints(g.get(), {8, 12, 12, 8}, {0.9, 0.9, 1.2, 1.2}, 0, blue, blue);
      c.add(g.get(), x, y);
      graddline(g.get(), 5, 0.2, 14, 0.2, 3, blue, TStrokeDash::Solid, 3);
      grdraw(g.get());
      return g;
    };
    Graph middle = draw(5, 0.5);
    Graph edge = draw(c.x, c.y);
    const int px = static_cast<int>(60 + c.x * 60), py = static_cast<int>(470 - c.y * 400);
    const int whole = ink(middle->bitmap, 360, 270);
    ASSERT_GT(whole, 20);
    EXPECT_GE(ink(edge->bitmap, px, py), whole * 9 / 10);
    // Nothing blue beyond the frame: the polygon and the line are still clipped.
    for (int y = 0; y < 540; ++y)
      for (int x = 0; x < 720; ++x)
        if (x < 59 || x > 661 || y < 69 || y > 471) {
          ASSERT_NE(edge->bitmap.pixelColor(x, y), QColor(Qt::blue)) << x << "," << y;
        }

    // SVG: the marker's element stands between two clip groups, in its place in the object order.
    const QStringList svg = svgof(edge.get()).split(QStringLiteral("\r\n"));
    int polygon = -1, marker = -1, line = -1, depth = 0, markerdepth = -1;
    for (int i = 0; i < svg.size(); ++i) {
      const QString& l = svg[i];
      if (l.startsWith(QStringLiteral("<g clip-path"))) ++depth;
      if (l.startsWith(QStringLiteral("<path d=\"M 540"))) polygon = i;
      if (l.startsWith(QStringLiteral("<line x1=\"360\""))) line = i;
      if (l.contains(QStringLiteral("rgb(255,0,0)"))) {
        marker = i;
        markerdepth = depth;
      }
      if (l.endsWith(QStringLiteral("</g>"))) --depth;
    }
    ASSERT_GE(marker, 0);
    EXPECT_EQ(markerdepth, 0);
    EXPECT_LT(polygon, marker);
    EXPECT_LT(marker, line);
    EXPECT_GE(polygon, 0);
    EXPECT_GE(line, 0);

    // PDF: the marker's content lies outside the clip, between a "Q" and the next clip.
    const QStringList pdf = QString::fromLatin1(pdfof(edge.get())).split(QStringLiteral("\r\n"));
    bool clipped = false, markerclipped = true;
    int clips = 0;
    for (const QString& l : pdf) {
      if (l.startsWith(QStringLiteral("q 60 70 ")) && l.endsWith(QStringLiteral(" re W n "))) {
        clipped = true;
        ++clips;
      }
      if (l == QStringLiteral("Q ")) clipped = false;
      if (l.contains(QStringLiteral("1 0 0 rg")) || l.contains(QStringLiteral("1 0 0 RG"))) markerclipped = clipped;
    }
    EXPECT_FALSE(markerclipped);
    EXPECT_EQ(clips, 2);
  }
  // A marker wholly inside the plot area keeps to the one clip group.
  Graph inside = makegraph();
  gradddot(inside.get(), 9.9, 0.5, 2, red);
  EXPECT_EQ(svgof(inside.get()).count(QStringLiteral("<g clip-path")), 1);
}

TEST(GrShapes, Lines)
{
  const Output plain = drawalone([](grcontextP g) { graddline(g, 1, 0.5, 20, 0.5, 1, blue, TStrokeDash::Solid, -1); });
  EXPECT_EQ(plain.svg, (QStringList{QStringLiteral("<line x1=\"120\" y1=\"270\" x2=\"660\" y2=\"270\" stroke-width=\"1\" "
                                                   "stroke=\"rgb(0,0,255)\""),
                                    QStringLiteral("/>")}));
  EXPECT_EQ(plain.pdf, QStringList{QStringLiteral("[] 0 d 1 w 0 0 1 RG 120 270 m 660 270 l S ")});
  const Output dashed = drawalone([](grcontextP g) {
    g->penwidth = 2;
    graddline(g, 0, 0, 10, 1, 1, red, TStrokeDash::Dot, 2.5);
    graddline(g, 0, 1, 10, 0, 1, red, TStrokeDash::Solid, 0.3);
    graddline(g, 0, 1, 10, 0, 1, red, TStrokeDash::Solid, -1);
  });
  ASSERT_EQ(dashed.svg.size(), 7);
  EXPECT_TRUE(dashed.svg[0].contains(QStringLiteral("stroke-width=\"2.5\"")));
  EXPECT_EQ(dashed.svg[1], QStringLiteral(" stroke-dasharray=\"5,5\""));
  EXPECT_EQ(dashed.svg[2], QStringLiteral("/>"));
  EXPECT_TRUE(dashed.svg[3].contains(QStringLiteral("stroke-width=\"0.300000011920929\"")));
  EXPECT_TRUE(dashed.svg[5].contains(QStringLiteral("stroke-width=\"2\"")));
  EXPECT_TRUE(dashed.pdf[0].startsWith(QStringLiteral("[5] 0 d 2.5 w 1 0 0 RG ")));
  // The dash ends with its line, so that what PDF draws next is solid as on the bitmap.
  EXPECT_TRUE(dashed.pdf[0].endsWith(QStringLiteral(" l S [] 0 d ")));
  EXPECT_TRUE(dashed.pdf[1].startsWith(QStringLiteral("[] 0 d 0.300000011920929 w ")));
  // A missing coordinate adds nothing; a line wholly beyond one border draws nothing.
  Graph g = makegraph();
  graddline(g.get(), 1, 0.5, 2, MISSING_VALUE, 1, red, TStrokeDash::Solid, 1);
  EXPECT_TRUE(g->grobjects.empty());
  EXPECT_TRUE(drawalone([](grcontextP g) { graddline(g, -3, 0, -1, 1, 1, red, TStrokeDash::Solid, 1); }).svg.isEmpty());
}

TEST(GrShapes, ErrorBars)
{
  const Output h = drawalone([](grcontextP g) { graddhoribar(g, 2, 4, 0.5, 1, red, TStrokeDash::Dash); });
  EXPECT_EQ(h.svg, QStringList{QStringLiteral("<path d=\"M 180 270 L 300 270 M 180 267 L 180 273 M 300 267 L 300 273\" "
                                              "stroke=\"rgb(255,0,0)\" fill=\"none\" stroke-width=\"1\"/>")});
  EXPECT_EQ(h.pdf, QStringList{QStringLiteral("1 0 0 RG 1 w 180 270 m 300 270 l 180 273 m 180 267 l 300 273 m 300 267 l S ")});
  const Output v = drawalone([](grcontextP g) { graddvertbar(g, 0.25, 0.75, 5, 1, red, TStrokeDash::Solid); });
  EXPECT_EQ(v.svg, QStringList{QStringLiteral("<path d=\"M 360 370 L 360 170 M 357 370 L 363 370 M 357 170 L 363 170\" "
                                              "stroke=\"rgb(255,0,0)\" fill=\"none\" stroke-width=\"1\"/>")});
  EXPECT_EQ(v.pdf, QStringList{QStringLiteral("1 0 0 RG 1 w 360 170 m 360 370 l 357 170 m 363 170 l 357 370 m 363 370 l S ")});
  // A bar at the missing value is stored but not drawn.
  EXPECT_TRUE(drawalone([](grcontextP g) { graddhoribar(g, 2, 4, MISSING_VALUE, 1, red, TStrokeDash::Solid); }).svg.isEmpty());
}

TEST(GrShapes, Bubbles)
{
  // Radius in x units: 0.5 * 60 = 30 in the exports, 31 on the canvas.
  Graph g = makegraph();
  graddbubble(g.get(), 5, 0.5, 0.5, blue, 0, false, 0);
  gradddot(g.get(), 1, 0.5, 2, red);
  const QStringList svg = svglayerlines(svgof(g.get()));
  ASSERT_EQ(svg.size(), 1);  // the bubble's element has no line end: the dot follows on its line
  EXPECT_EQ(svg[0], QStringLiteral("<circle cx=\"360\" cy=\"270\" r=\"30\" stroke=\"rgb(0,0,255)\" fill=\"none\" "
                                   "stroke-width=\"1\" fill-opacity=\"1\"/><circle cx=\"120\" cy=\"270\" r=\"3\" "
                                   "fill=\"rgb(255,0,0)\" stroke=\"none\"/>"));
  EXPECT_NE(g->bitmap.pixelColor(360 + 31, 270), QColor(Qt::white));
  EXPECT_EQ(g->bitmap.pixelColor(360 + 34, 270), QColor(Qt::white));
  const QStringList pdf = pdflayerlines(pdfof(g.get()));
  EXPECT_TRUE(pdf[0].startsWith(QStringLiteral("q 0 0 1 RG 330 270 m ")));
  EXPECT_TRUE(pdf[0].endsWith(QStringLiteral(" c S Q ")));

  const Output filled = drawalone([](grcontextP g) {
    g->filledpoly = true;
    graddbubble(g, 5, 0.5, 0.5, blue, 0, false, 0);
    graddbubble(g, 2, 0.5, 0.2, blue, 0xFFFFFF00u, false, 0);
  });
  EXPECT_TRUE(filled.svg[0].contains(QStringLiteral("fill=\"rgb(0,0,255)\" stroke-width=\"1\" fill-opacity=\"0.25\"/>")));
  EXPECT_TRUE(filled.pdf[0].startsWith(QStringLiteral("q 0 0 1 RG 0 0 1 rg /GS1 gs ")));
  EXPECT_TRUE(filled.pdf[0].endsWith(QStringLiteral(" c B Q ")));
  EXPECT_TRUE(filled.pdf[1].startsWith(QStringLiteral("q 0 0 1 RG 1 1 0 rg 168 270 m")));
  EXPECT_FALSE(filled.pdf[1].contains(QStringLiteral("GS1")));

  // Colour-mapped: radius in pixels, stroke and fill from the colour map; colours off keep the fill.
  const Output mapped = drawalone([](grcontextP g) {
    g->colors = false;
    g->colorscalemin = 0;
    g->colorscalemax = 1;
    graddbubble(g, 5, 0.5, 8, blue, 0xFF00FF00u, true, 1);
  });
  EXPECT_EQ(mapped.svg[0], QStringLiteral("<circle cx=\"360\" cy=\"270\" r=\"8\" stroke=\"rgb(0,0,0)\" fill=\"rgb(255,0,0)\" "
                                          "stroke-width=\"1\" fill-opacity=\"1\"/></g>"));  // no line end of its own
}

TEST(GrShapes, Rectangles)
{
  const Output cut = drawalone([](grcontextP g) { graddrect(g, 8, 0.2, 12, 0.6, 0, red, false); });
  EXPECT_EQ(cut.svg, QStringList{QStringLiteral("<rect width=\"120\" height=\"160\" x=\"540\" y=\"230\" fill=\"rgb(255,0,0)\" "
                                                "stroke=\"black\" stroke-width=\"1\" fill-opacity=\"1\"/>")});
  EXPECT_EQ(cut.pdf, QStringList{QStringLiteral("q 0 0 0 RG 1 0 0 rg 1 w 540 150 120 160 re b Q ")});
  const Output outline = drawalone([](grcontextP g) { graddrect(g, 1, 0.2, 2, 0.6, 0, 0, false); });
  EXPECT_TRUE(outline.svg[0].contains(QStringLiteral("fill=\"none\"")));
  EXPECT_EQ(outline.pdf[0], QStringLiteral("q 0 0 0 RG 1 w 120 150 60 160 re s Q "));
  const Output seethrough = drawalone([](grcontextP g) {
    g->colors = false;
    graddrect(g, 1, 0.2, 2, 0.6, 0, red, true);
  });
  EXPECT_TRUE(seethrough.svg[0].contains(QStringLiteral("fill=\"rgb(85,85,85)\" stroke=\"black\" stroke-width=\"1\" fill-opacity=\"0.5\"")));
  EXPECT_EQ(seethrough.pdf[0], QStringLiteral("q 0 0 0 RG 0.333 0.333 0.333 rg /GS1 gs 1 w 120 150 60 160 re b Q "));
}

TEST(GrShapes, LongPolylinesAreWrittenInRuns)
{
  const int n = 60003;
  std::vector<double> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = 10.0 * i / (n - 1);
    y[static_cast<std::size_t>(i)] = 0.5;
  }
  Graph g = makegraph();
  graddpolylinepoints(g.get(), x, y, 1, red, TStrokeDash::Solid);
  const QStringList svg = svglayerlines(svgof(g.get()));
  ASSERT_EQ(svg.size(), 3);
  auto points = [](const QString& d) { return d.section(QLatin1Char('"'), 1, 1).split(QLatin1Char(' ')).size() / 2 - 1; };
  EXPECT_EQ(points(svg[0]), 30001);  // points 0..30000
  EXPECT_EQ(points(svg[1]), 30002);  // points 30000..60001
  EXPECT_EQ(points(svg[2]), 2);      // points 60001..60002
  EXPECT_TRUE(svg[2].endsWith(QStringLiteral("\" stroke=\"rgb(255,0,0)\" fill=\"none\" stroke-width=\"1\"/>")));
  const QStringList pdf = pdflayerlines(pdfof(g.get()));
  EXPECT_EQ(pdf.count(QStringLiteral("S")), 3);
  EXPECT_EQ(pdf.size(), 60003 + 2 + 3);  // every point, two repeated run starts, three S
  EXPECT_TRUE(pdf[0].startsWith(QStringLiteral("1 0 0 RG 1 w 60 270 m")));

  // One point: the path element with M and L only, in PDF the m line followed by S.
  const Output one = drawalone([](grcontextP g) { graddpolylinepoints(g, {5}, {0.5}, 1, red, TStrokeDash::Solid); });
  EXPECT_EQ(one.svg, QStringList{QStringLiteral("<path d=\"M 360 270 L\" stroke=\"rgb(255,0,0)\" fill=\"none\" stroke-width=\"1\"/>")});
  EXPECT_EQ(one.pdf, (QStringList{QStringLiteral("1 0 0 RG 1 w 360 270 m"), QStringLiteral("S")}));
  // Single-precision pixels: 100.1 is written as the float's value.
  const Output f = drawalone([](grcontextP g) { graddpolylinepoints(g, {40.1 / 60, 1}, {0.5, 0.5}, 1, red, TStrokeDash::Solid); });
  EXPECT_TRUE(f.svg[0].startsWith(QStringLiteral("<path d=\"M 100.099998474121 270 L 120 270\"")));
}

TEST(GrShapes, Polygons)
{
  auto tri = [](grcontextP g) -> grobject& { return graddpolygonpoints(g, {1, 3, 2}, {0.25, 0.25, 0.75}, 0, blue, red); };
  const Output seethrough = drawalone([&](grcontextP g) { tri(g).transparent = true; });
  EXPECT_EQ(seethrough.svg, QStringList{QStringLiteral("<path d=\"M 120 370 L 240 370 180 170 120 370\" stroke=\"rgb(0,0,255)\" "
                                                       "fill=\"rgb(255,0,0)\" stroke-width=\"1\" fill-opacity=\"0.25\"/>")});
  EXPECT_EQ(seethrough.pdf, QStringList{QStringLiteral("q 1 w 0 0 1 RG 1 0 0 rg /GS1 gs 120 170 m 240 170 l 180 370 l b Q ")});
  const Output opaque = drawalone([&](grcontextP g) { tri(g); });
  EXPECT_TRUE(opaque.svg[0].endsWith(QStringLiteral("fill-opacity=\"1\"/>")));
  EXPECT_FALSE(opaque.pdf[0].contains(QStringLiteral("GS1")));
  const Output nostroke = drawalone([&](grcontextP g) {
    g->colors = false;
    tri(g).nostroke = true;
  });
  EXPECT_TRUE(nostroke.svg[0].contains(QStringLiteral("stroke=\"none\" fill=\"rgb(85,85,85)\"")));
  EXPECT_TRUE(nostroke.pdf[0].endsWith(QStringLiteral(" l f Q ")));
  const Output regions = drawalone([](grcontextP g) {
    g->filledpoly = true;
    graddpolygonpoints(g, {1, 3, 2}, {0.25, 0.25, 0.75}, 0, blue, 0);
    graddpolygonpoints(g, {1, 3, 2}, {0.25, 0.25, 0.75}, 0, blue, 0).force_nofill = true;
  });
  EXPECT_TRUE(regions.svg[0].contains(QStringLiteral("fill=\"rgb(0,0,255)\" stroke-width=\"1\" fill-opacity=\"0.25\"")));
  EXPECT_TRUE(regions.svg[1].contains(QStringLiteral("fill=\"none\"")));
  EXPECT_TRUE(regions.pdf[1].endsWith(QStringLiteral(" l s Q ")));
  const Output mapped = drawalone([&](grcontextP g) {
    g->colorscalemin = 0;
    g->colorscalemax = 5;
    grobject& o = tri(g);
    o.colormapped = true;
    o.fillValue = 5;
    o.fillColor = 0xFF123456u;
  });
  EXPECT_TRUE(mapped.svg[0].contains(QStringLiteral("fill=\"rgb(255,0,0)\"")));
  // On a log axis each point is transformed by itself.
  const Output lg = drawalone([](grcontextP g) {
    g->logx = true;
    graddpolylinepoints(g, {1, 10, 100}, {0.5, 0.5, 0.5}, 1, red, TStrokeDash::Solid);
  });
  EXPECT_TRUE(lg.svg[0].startsWith(QStringLiteral("<path d=\"M 60 270 L 120 270 180 270\"")));
}

TEST(GrDraw, SvgEnvelope)
{
  Graph g = makegraph(600, 400, 0, 1, 0, 1);
  g->axes = false;
  g->blue = true;
  const QString svg = svgof(g.get());
  EXPECT_EQ(svg, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                "viewBox=\"0 0 600 400\" width=\"100%\" height=\"100%\">\r\n"
                                "<defs>\r\n"
                                "  <clipPath id=\"cliprect\">\r\n"
                                "    <rect x=\"60\" y=\"70\" width=\"480\" height=\"260\" />\r\n"
                                "  </clipPath>\r\n"
                                "</defs>\r\n"
                                "<rect width=\"480\" height=\"260\" x=\"60\" y=\"70\" stroke=\"black\" fill=\"rgb(173,216,230)\"/>\r\n"
                                "<g clip-path=\"url(#cliprect)\">\r\n"
                                "</g>\r\n"
                                "</svg>\r\n"));
}

TEST(GrDraw, PdfEnvelopeAndOffsets)
{
  for (bool withmatrix : {false, true}) {
    Graph g = makegraph(600, 400, 0, 4, 0, 2);
    g->blue = true;
    gradddot(g.get(), 1, 1, 2, red);
    if (withmatrix) {
      grobject& m = gradd(g.get(), otype::Matrix);
      m.x1 = -2; m.x2 = 2; m.y1 = 0; m.y2 = 4;  // 4 x 4 cells, half of them inside the viewport
      m.matrix = newmatrix(4, 4);
      m.tag = 5;
    }
    const QByteArray pdf = pdfof(g.get());
    SCOPED_TRACE(withmatrix);
    const int C = withmatrix ? 7 : 6;
    EXPECT_TRUE(pdf.startsWith("%PDF-1.4\r\n1 0 obj <</Type /Catalog /Pages 2 0 R>>\r\nendobj\r\n"));
    EXPECT_TRUE(pdf.contains("3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 600 400] /Contents " +
                             QByteArray::number(C) + " 0 R>>\r\n"));
    EXPECT_EQ(pdf.contains("/ProcSet [/PDF /ImageB] /XObject << /Im1 6 0 R >>"), withmatrix);
    EXPECT_TRUE(pdf.contains("5 0 obj<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>\r\n"));
    EXPECT_TRUE(pdf.contains("1 w 0.678 0.847 0.902 rg 0 0 0 RG 60 70 480 260 re B \r\nq 60 70 480 260 re W n \r\n"));
    EXPECT_TRUE(pdf.endsWith("%%EOF\r\n"));
    // The cross-reference table: every entry points at its object.
    const int x = pdf.lastIndexOf("\r\nxref\r\n") + 2;
    const QList<QByteArray> lines = pdf.mid(x).split('\n');
    EXPECT_EQ(lines[1].trimmed(), "0 " + QByteArray::number(C + 1));
    EXPECT_EQ(lines[2], "0000000000 65535 f\r");
    EXPECT_EQ(lines[3], "0000000010 00000 n\r");
    for (int k = 1; k <= C; ++k) {
      const QByteArray entry = lines[2 + k];
      ASSERT_EQ(entry.size(), 19);
      EXPECT_TRUE(pdf.mid(entry.left(10).toInt()).startsWith(QByteArray::number(k) + " 0 obj")) << k;
    }
    EXPECT_TRUE(pdf.contains("trailer <</Size " + QByteArray::number(C + 1) + "/Root 1 0 R>>\r\nstartxref\r\n" +
                             QByteArray::number(x) + "\r\n"));
    // The declared length is the stream's length without its final line end.
    const int ls = pdf.indexOf("<< /Length ");
    const int len = pdf.mid(ls + 11, pdf.indexOf(">>", ls) - ls - 11).toInt();
    const int start = pdf.indexOf("stream\r\n", ls) + 8;
    EXPECT_EQ(pdf.mid(start + len, 11), "\r\nendstream");
    if (withmatrix) {
      EXPECT_TRUE(pdf.contains("6 0 obj << /Type /XObject /Subtype /Image\r\n/Width 2\r\n/Height 2\r\n"
                               "/ColorSpace /DeviceRGB /BitsPerComponent 8\r\n/Length 26 /Filter /ASCIIHexDecode >>\r\n"
                               "stream\r\n"));
      EXPECT_TRUE(pdf.contains("\r\n7FFF7F7FFF7F7FFF7F7FFF7F> endstream endobj\r\n"));
    }
  }
}

TEST(GrDraw, ToolsAcceptTheDocuments)
{
  Graph g = everykind();
  QSize s(8, 8);
  QImage sym(s, QImage::Format_ARGB32);
  sym.fill(QColor(200, 30, 30, 128));
  grsetsymbolbitmaps([set = makepictures({sym, sym, sym, sym, sym, sym, sym, sym, sym})] { return set; });
  graddimage(g.get(), 9, 9, 2, 1, red);
  g->legend = false;
  expecttoolsaccept(g.get());
  grsetsymbolbitmaps({});
}

TEST(GrDraw, TooSmallOrEmptyDrawsOnlyTheBackground)
{
  numberSettings().decimalSeparator = ',';
  Graph g = makegraph(119, 500, 0, 1, 0, 1);
  gradddot(g.get(), 0.5, 0.5, 2, red);
  g->bitmap.fill(Qt::black);
  EXPECT_TRUE(svgof(g.get()).isEmpty());
  EXPECT_FALSE(grdraw(g.get()));
  EXPECT_EQ(g->bitmap.pixelColor(60, 250), QColor(Qt::white));
  EXPECT_TRUE(g->thumbnail.isNull());
  EXPECT_EQ(numberSettings().decimalSeparator, ',');
  Graph e = makegraph(300, 300, 1, 1, 0, 1);
  EXPECT_TRUE(pdfof(e.get()).isEmpty());
  // A full pass restores the separator too, and makes the thumbnail.
  Graph ok = makegraph(400, 200, 0, 1, 0, 1);
  EXPECT_TRUE(grdraw(ok.get()));
  EXPECT_EQ(ok->thumbnail.size(), QSize(80, 40));
  EXPECT_EQ(numberSettings().decimalSeparator, ',');
  numberSettings().decimalSeparator = '.';
}

TEST(GrDraw, FailedWritesEndThePass)
{
  numberSettings().decimalSeparator = ',';
  Graph g = makegraph();
  gradddot(g.get(), 5, 0.5, 2, red);
  QBuffer closed;  // never opened: every write fails
  g->svgfile = &closed;
  g->svg = true;
  EXPECT_FALSE(grdraw(g.get()));
  EXPECT_FALSE(g->exporterror.isEmpty());
  EXPECT_EQ(numberSettings().decimalSeparator, ',');
  numberSettings().decimalSeparator = '.';
}

TEST(GrDraw, LayersTagsTitleAndFrame)
{
  Graph g = makegraph();
  g->axes = false;
  g->title = QStringLiteral("Title");
  g->legend = true;
  graddsquare(g.get(), 1, 0.5, 3, red);
  gradddot(g.get(), 2, 0.5, 1, red);
  gradddot(g.get(), 3, 0.5, 4, red);
  gradddot(g.get(), 4, 0.5, -1, red);
  graddtext(g.get(), 5, 0.5, 10, red, QStringLiteral("never"), true);
  graddtoplabel(g.get(), 1, 2, 0, red, QStringLiteral("never"));
  const QString svg = svgof(g.get());
  const QStringList layers = svglayerlines(svg);
  ASSERT_EQ(layers.size(), 2);
  EXPECT_TRUE(layers[0].startsWith(QStringLiteral("<circle cx=\"180\"")));  // layer 1 before layer 3
  EXPECT_TRUE(layers[1].startsWith(QStringLiteral("<rect")));
  EXPECT_FALSE(svg.contains(QStringLiteral("never")));
  EXPECT_FALSE(svg.contains(QStringLiteral("Title")));  // a legend suppresses the title
  g->legend = false;
  EXPECT_TRUE(svgof(g.get()).contains(QStringLiteral("<text x=\"360\" y=\"45\" font-size=\"11\" text-anchor=\"middle\" "
                                                     "fill=\"black\" font-family=\"'DejaVu Sans', sans-serif\">Title</text>")));

  // Without the frame the canvas is not clipped to the plot area, the exports still are.
  Graph f = makegraph();
  f->axes = false;
  graddpolygonpoints(f.get(), {9, 11, 11, 9}, {0.4, 0.4, 0.6, 0.6}, 1, blue, blue);
  EXPECT_TRUE(grdraw(f.get()));
  EXPECT_EQ(f->bitmap.pixelColor(675, 270), QColor(Qt::white));
  f->frame = false;
  EXPECT_TRUE(grdraw(f.get()));
  EXPECT_EQ(f->bitmap.pixelColor(675, 270), QColor(Qt::blue));
  EXPECT_TRUE(svgof(f.get()).contains(QStringLiteral("<g clip-path=\"url(#cliprect)\">")));
}

TEST(GrAxes, TickLabelsOfTheXAxis)
{
  auto xlabels = [](double xs, double xe, auto setup) {
    Graph g = makegraph(720, 540, xs, xe, 0, 1);
    setup(g.get());
    QStringList out;
    static const QRegularExpression re(QStringLiteral("<text x=\"[^\"]*\" y=\"486\"[^>]*>([^<]*)</text>"));
    for (auto it = re.globalMatch(svgof(g.get())); it.hasNext();) out << it.next().captured(1);
    return out;
  };
  auto none = [](grcontextP) {};
  EXPECT_EQ(xlabels(0, 10, none), QStringLiteral("0 1 2 3 4 5 6 7 8 9 10").split(QLatin1Char(' ')));
  EXPECT_EQ(xlabels(-1, 1, none).join(QLatin1Char(' ')), QStringLiteral("-1.0 -0.8 -0.6 -0.4 -0.2 0.0 0.2 0.4 0.6 0.8 1.0"));
  EXPECT_EQ(xlabels(0, 3, [](grcontextP g) { g->logx = true; }).join(QLatin1Char(' ')),
            QStringLiteral("1 3.16 10 31.6 100 316 1000"));
  EXPECT_EQ(xlabels(0, 5e-9, [](grcontextP g) { g->mintick = 6; }).join(QLatin1Char(' ')),
            QStringLiteral("0E+00 1E-09 2E-09 3E-09 4E-09 5E-09"));
}

TEST(GrAxes, YLabelsCentredAxesAndCategories)
{
  auto ylabels = [](auto setup) {
    Graph g = makegraph(720, 540, 0, 10, -3, 3);
    g->mintick2 = 7;
    setup(g.get());
    QStringList out;
    static const QRegularExpression re(QStringLiteral("<text x=\"[^\"]*\" y=\"[^\"]*\" font-size=\"11\" text-anchor=\"end\"[^>]*>([^<]*)</text>"));
    for (auto it = re.globalMatch(svgof(g.get())); it.hasNext();) out << it.next().captured(1);
    return out.join(QLatin1Char(' '));
  };
  EXPECT_EQ(ylabels([](grcontextP) {}), QStringLiteral("-3 -2 -1 0 1 2 3"));
  EXPECT_EQ(ylabels([](grcontextP g) { g->negativey = true; }), QStringLiteral("3 2 1 0 -1 -2 -3"));
  EXPECT_EQ(ylabels([](grcontextP g) { g->absolutey = true; }), QStringLiteral("3 2 1 0 1 2 3"));
  EXPECT_EQ(ylabels([](grcontextP g) { g->linearizey = true; }), QStringLiteral("0.125 0.25 0.5 1 2 4 8"));
  EXPECT_EQ(ylabels([](grcontextP g) { g->centerAx = true; }), QStringLiteral("-3 -2 -1 1 2 3"));

  // Centred axes cross at the origin; with the frame on no other axis lines are drawn.
  Graph c = makegraph(720, 540, -5, 5, -5, 5);
  c->centerAx = true;
  const QByteArray pdf = pdfof(c.get());
  EXPECT_TRUE(pdf.contains("0 0 0 RG 1 w 360 470 m 360 70 l 60 270 m 660 270 l S \r\n"));
  Graph f = makegraph(720, 540, 0, 10, 0, 1);
  EXPECT_FALSE(pdfof(f.get()).contains("0 0 0 RG 1 w 60 470 m 60 70 l S "));
  f->frame = false;
  EXPECT_TRUE(pdfof(f.get()).contains("0 0 0 RG 1 w 60 470 m 60 70 l S \r\n0 0 0 RG 1 w 60 70 m 660 70 l S "));

  // Category labels are cut to 20 characters; they replace the x numbers.
  Graph k = makegraph(720, 540, 0, 3, 0, 1);
  k->xlabels = true;
  k->xlabelstringlist << QStringLiteral("abcdefghijklmnopqrstuvwxy") << QStringLiteral("b&c");
  k->M = 5;  // more than the list holds: only the list is read
  const QString svg = svgof(k.get());
  EXPECT_TRUE(svg.contains(QStringLiteral(">abcdefghijklmnopqrst</text>")));
  // Drawn smaller, as the long one beside it, so that it stands whole under the plot area.
  EXPECT_TRUE(svg.contains(QRegularExpression(QStringLiteral(
      "rotate\\(-90\\)\" font-size=\"[0-9.]+\" fill=\"rgb\\(0,0,0\\)\" font-family=\"'DejaVu Sans', sans-serif\">b&#38;c</text>"))));
  EXPECT_FALSE(svg.contains(QStringLiteral("y=\"486\"")));
}

// Summed steps land the tick at zero a few rounding errors off it: that tick reads 0, and the
// others keep the plain format it would have spoiled. Labels too wide for the room left of the
// axis are drawn smaller, all alike, and end where the others do, clear of ticks and axis line.
TEST(GrAxes, YTickAtZeroAndLabelsClearOfTheAxis)
{
  auto ylabels = [](const QString& svg) {
    QStringList out;
    static const QRegularExpression re(QStringLiteral("<text x=\"([^\"]*)\" y=\"[^\"]*\" font-size=\"([^\"]*)\" text-anchor=\"end\"[^>]*>([^<]*)</text>"));
    for (auto it = re.globalMatch(svg); it.hasNext();) {
      const auto m = it.next();
      out << m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    }
    return out;
  };
  // A dendrogram's distances: -14.4..0 in ten steps, shown negated.
  Graph d = makegraph(600, 440, 0, 10, -14.4, 0);
  d->mintick2 = 11;
  d->negativey = true;
  EXPECT_EQ(ylabels(svgof(d.get())).join(QLatin1Char('|')),
            QStringLiteral("52 11 13.5|52 11 12.0|52 11 10.5|52 11 9.0|52 11 7.5|52 11 6.0|52 11 4.5|52 11 3.0|52 11 1.5|52 11 0.0"));
  EXPECT_EQ(grtickvalue(-1.3322676295501878e-15, 1.5), 0);
  EXPECT_EQ(grtickvalue(1e-12, 1e-12), 1e-12);  // a tiny axis keeps its ticks
  EXPECT_EQ(grtickvalue(-0.1, 0.1), -0.1);

  for (const double lo : {-1.25e7, -0.00012}) {
    SCOPED_TRACE(lo);
    Graph w = makegraph(600, 440, 0, 10, lo, lo * 0.96);
    grdraw(w.get());
    // Nothing between the labels' right end (x 53) and the ticks (x 55).
    EXPECT_TRUE(inkbox(w->bitmap, QRect(53, 0, 2, 440)).isEmpty()) << inkbox(w->bitmap, QRect(53, 0, 2, 440)).x();
    const QRect labels = inkbox(w->bitmap, QRect(0, 0, 53, 440));
    EXPECT_GE(labels.left(), 0);
    EXPECT_GT(labels.width(), 40);
    const QStringList svg = ylabels(svgof(w.get()));
    ASSERT_GE(svg.size(), 3);
    for (const QString& l : svg) {
      EXPECT_EQ(l.section(QLatin1Char(' '), 0, 0), QStringLiteral("52")) << l.toStdString();
      EXPECT_LT(l.section(QLatin1Char(' '), 1, 1).toDouble(), 11) << l.toStdString();
      EXPECT_EQ(l.section(QLatin1Char(' '), 1, 1), svg[0].section(QLatin1Char(' '), 1, 1));
    }
    EXPECT_TRUE(pdfof(w.get()).contains("/F1 " + svg[0].section(QLatin1Char(' '), 1, 1).toLatin1() + " Tf "));
  }
}

// A tick that falls on an end of an axis is labelled there, once, whatever rounding the steps
// leave (a dendrogram's distances end at 0 on its leaves); nothing lies beyond an end. At every
// scale of the numbers.
TEST(GrAxes, TicksOnTheEndsAreLabelledOnce)
{
  struct Case {
    double lo, hi;
    int ticks;
  } cases[] = {{-14.4, 0, 11}, {-0.7, 0, 11}, {-0.3, 0, 11}, {-2.1, 0, 11}, {-6, 0, 11}, {-1.2, 0, 6},
               {0, 0.3, 7},    {0, 0.7, 11}, {0, 10, 11},   {-1, 1, 11},   {0.1, 0.7, 7}, {3, 7.5, 4},
               {-3.7, 12.2, 5}, {0.001, 0.0013, 5}};
  static const QRegularExpression xtick(QStringLiteral("<line x1=\"([^\"]*)\" y1=\"470\" x2=\"\\1\" y2=\"475\""));
  static const QRegularExpression ytick(QStringLiteral("<line x1=\"55\" y1=\"([^\"]*)\" x2=\"60\" y2=\"\\1\""));
  // A label under each tick, in whatever size lets it stand apart from its neighbours.
  static const QRegularExpression xlabel(QStringLiteral("y2=\"475\"[^>]*>\\s*<text "));
  static const QRegularExpression ylabel(QStringLiteral("text-anchor=\"end\""));
  for (const double scale : {1.0, 1e-150, 1e150})
    for (const Case& c : cases)
      for (const bool yaxis : {false, true}) {
        const double lo = c.lo * scale, hi = c.hi * scale;
        SCOPED_TRACE(testing::Message() << lo << ".." << hi << (yaxis ? " on y" : " on x"));
        Graph g = yaxis ? makegraph(720, 540, 0, 1, lo, hi) : makegraph(720, 540, lo, hi, 0, 1);
        (yaxis ? g->mintick2 : g->mintick) = c.ticks;
        const QString svg = svgof(g.get());
        std::vector<double> at;
        for (auto it = (yaxis ? ytick : xtick).globalMatch(svg); it.hasNext();) at.push_back(it.next().captured(1).toDouble());
        EXPECT_EQ(static_cast<qsizetype>(at.size()), svg.count(yaxis ? ylabel : xlabel));
        ASSERT_GE(at.size(), 2u);
        const double start = yaxis ? 470 : 60, end = yaxis ? 70 : 660;
        std::sort(at.begin(), at.end());
        EXPECT_TRUE(std::adjacent_find(at.begin(), at.end()) == at.end());
        EXPECT_GE(at.front(), (yaxis ? 70 : 60) - 1e-9);
        EXPECT_LE(at.back(), (yaxis ? 470 : 660) + 1e-9);
        double first = 0, step = 0, last = 0;
        int fail = 0, decimals = 0;
        bool exponent = false;
        grticks(lo, hi, c.ticks, first, step, last, fail, decimals, exponent);
        auto ontick = [&](double v) {
          const double k = (v - first) / step;
          return std::fabs(k - std::round(k)) < 1e-6 && v >= first - 1e-6 * step && v <= last + 1e-6 * step;
        };
        auto has = [&](double px) { return std::find(at.begin(), at.end(), px) != at.end(); };
        EXPECT_EQ(has(start), ontick(lo));
        EXPECT_EQ(has(end), ontick(hi));
      }
}

// Every text of an export names the font its bitmap is drawn in, and anchors with an SVG value;
// the document parses as XML.
TEST(GrDraw, SvgTextsNameTheGraphFont)
{
  auto texts = [](const QString& svg, const QString& family) {
    QXmlStreamReader xml(svg);
    int n = 0;
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
        ++n;
        const QXmlStreamAttributes a = xml.attributes();
        EXPECT_EQ(a.value(QLatin1String("font-family")).toString(), family);
        if (a.hasAttribute(QLatin1String("text-anchor"))) {
          EXPECT_TRUE(QStringList({QStringLiteral("start"), QStringLiteral("middle"), QStringLiteral("end")})
                          .contains(a.value(QLatin1String("text-anchor")).toString()))
              << a.value(QLatin1String("text-anchor")).toString().toStdString();
        }
      }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return n;
  };
  Graph every = everykind();
  every->legend = true;
  every->legendstringlist << QStringLiteral("one") << QStringLiteral("two");
  every->legendcolors = {0, red, blue};
  Graph ternary = makegraph(600, 440, 0, 1, 0, 1);
  ternary->ternary = ternary->colorscale = true;
  ternary->ternarylabel1 = QStringLiteral("A");
  Graph spaced = makegraph(600, 440, 0, 10, 0, 10);
  spaced->ylabeltext = QStringLiteral("a title above the axis where the numbers leave no room");
  for (grcontextP g : {every.get(), ternary.get(), spaced.get()}) EXPECT_GT(texts(svgof(g), QStringLiteral("'DejaVu Sans', sans-serif")), 3);

  // The family chosen in the settings, or what draws in place of one not installed.
  setGraphFontOverride(QString());
  const struct {
    const char* font;
    const char* family;
  } fonts[] = {{"DejaVu Serif", "'DejaVu Serif', serif"},
               {"DejaVu Sans Mono", "'DejaVu Sans Mono', monospace"},
               {"No Such Family", "'DejaVu Sans', sans-serif"}};
  for (const auto& f : fonts) {
    every->font = QString::fromLatin1(f.font);
    EXPECT_GT(texts(svgof(every.get()), QString::fromLatin1(f.family)), 10) << f.font;
  }
  setGraphFontOverride(QStringLiteral("DejaVu Sans"));
}

TEST(GrAxes, ColourScaleAndTernary)
{
  Graph g = makegraph(600, 440, 0, 1, 0, 1);
  g->colorscale = true;
  g->colorscalemin = 0;
  g->colorscalemax = 3;
  g->ternary = true;
  g->ternarylabel1 = QStringLiteral("A");
  g->ternarylabel2 = QStringLiteral("B");
  g->ternarylabel3 = QStringLiteral("C");
  const QString svg = svgof(g.get());
  // 100 lines from row 269 up to row 170, between columns 545 and 555.
  EXPECT_EQ(svg.count(QStringLiteral("stroke-width=\"2.2\"")), 100);
  EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"545\" y1=\"269\" x2=\"555\" y2=\"269\" stroke-width=\"2.2\" stroke=\"rgb(0,0,255)\"/>")));
  EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"545\" y1=\"170\" x2=\"555\" y2=\"170\" stroke-width=\"2.2\"")));
  for (const char* t : {"<text x=\"558\" y=\"273\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"'DejaVu Sans', sans-serif\" text-anchor=\"start\">0</text>",
                        ">1</text>", ">2</text>", "<text x=\"558\" y=\"173\""})
    EXPECT_TRUE(svg.contains(QString::fromLatin1(t))) << t;
  // Ternary: the corner labels and nothing else of the axes.
  EXPECT_TRUE(svg.contains(QStringLiteral("<text x=\"60\" y=\"373\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"'DejaVu Sans', sans-serif\" text-anchor=\"end\">B</text>")));
  EXPECT_TRUE(svg.contains(QStringLiteral("<text x=\"540\" y=\"373\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"'DejaVu Sans', sans-serif\">C</text>")));
  EXPECT_FALSE(svg.contains(QStringLiteral("rotate(")));
}

TEST(GrAxes, AxisTitlesKeepClearOfTickLabels)
{
  // The y title stands beyond the widest tick label, for tick labels of 1 to 10 characters;
  // where the margin has no room left it stands level above the axis. Either way it is whole.
  struct Case {
    double ys, ye;
    int longest;  // characters of the widest tick label
  } cases[] = {{0, 10, 2}, {0, 100, 3}, {0, 1, 3}, {0, 0.1, 4}, {-0.1, 0.1, 5}, {-0.01, 0.01, 6}, {0, 5e4, 5},
               {0.0001, 0.0002, 7}, {-0.0002, -0.0001, 8}, {0.00011, 0.00012, 8}, {-0.00012, -0.00011, 9},
               {-1.2e-7, -1.1e-7, 9}, {-1.25e7, -1.2e7, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ye);
    auto draw = [&](const QString& ytitle) {
      Graph g = makegraph(600, 440, 0, 10, c.ys, c.ye);
      g->ylabeltext = ytitle;
      grdraw(g.get());
      return g;
    };
    Graph plain = draw(QString());
    Graph titled = draw(QStringLiteral("Power"));
    int longest = 0;
    for (const QString& l : svgof(plain.get()).split(QStringLiteral("\r\n")))
      if (l.startsWith(QStringLiteral("<text x=\"52\"")) || l.contains(QStringLiteral("text-anchor=\"end\"")))
        longest = std::max<int>(longest, l.section(QLatin1Char('>'), 1).section(QLatin1Char('<'), 0, 0).size());
    EXPECT_EQ(longest, c.longest);
    const QRect labels = inkbox(plain->bitmap, QRect(0, 0, 55, 440));
    const QRect title = inkbox(titled->bitmap, QRect(0, 0, 600, 440), &plain->bitmap);
    ASSERT_FALSE(labels.isEmpty());
    ASSERT_FALSE(title.isEmpty());
    EXPECT_FALSE(title.intersects(labels.adjusted(-1, -1, 1, 1)));
    EXPECT_GE(title.left(), 1);
    EXPECT_GE(title.top(), 1);
    const double tw = QFontMetricsF(grfont(titled->font, 11)).horizontalAdvance(QStringLiteral("Power"));
    EXPECT_GE(std::max(title.width(), title.height()), tw - 4);
  }

  // The x title stands below the x tick labels, however tall a large font makes them.
  for (float size : {11.0f, 22.0f, 30.0f}) {
    SCOPED_TRACE(size);
    auto draw = [&](const QString& xtitle) {
      Graph g = makegraph(600, 440, 0, 10, 0, 1);
      g->fontsize = size;
      g->xlabeltext = xtitle;
      grdraw(g.get());
      return g;
    };
    Graph plain = draw(QString());
    Graph titled = draw(QStringLiteral("Frequency"));
    const QRect labels = inkbox(plain->bitmap, QRect(60, 440 - 64, 480, 64));
    const QRect title = inkbox(titled->bitmap, QRect(0, 0, 600, 440), &plain->bitmap);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_GT(title.top(), labels.bottom());
    EXPECT_LE(title.bottom(), 439);
  }
}

TEST(GrAxes, TernaryCornerLabelsStayOnTheBitmap)
{
  // Long column names at the corners move inward instead of running off the bitmap.
  const QString names[3] = {QStringLiteral("Sepal.Length"), QStringLiteral("Petal.Length"), QStringLiteral("Petal.Width")};
  auto draw = [&](int which) {
    Graph g = makegraph(300, 380, 0, 1, 0, 1);
    g->ternary = true;
    g->frame = false;
    QString* labels[3] = {&g->ternarylabel1, &g->ternarylabel2, &g->ternarylabel3};
    if (which >= 0) *labels[which] = names[which];
    grdraw(g.get());
    return g;
  };
  Graph none = draw(-1);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Graph one = draw(k);
    const QRect ink = inkbox(one->bitmap, QRect(0, 0, 300, 380), &none->bitmap);
    const double tw = QFontMetricsF(grfont(one->font, 11)).horizontalAdvance(names[k]);
    EXPECT_GE(ink.left(), 1);
    EXPECT_LE(ink.right(), 298);
    EXPECT_GE(ink.width(), tw - 4);
    // Under the base of the triangle, the two lower labels stay below it.
    if (k > 0) {
      EXPECT_GE(ink.top(), 380 - 70);
    }
  }
}

TEST(GrGolden, SvgOfEveryKind)
{
  Graph g = everykind();
  expectgoldensvg(svgof(g.get()), QStringLiteral("everykind.svg"));
}

TEST(GrGolden, SmallBitmap)
{
  Graph g = makegraph(240, 190, 0, 4, 0, 2);
  g->title = QStringLiteral("Small");
  g->xlabeltext = QStringLiteral("x");
  g->ylabeltext = QStringLiteral("y");
  g->mintick = 5;
  g->mintick2 = 3;
  graddrect(g.get(), 0.5, 0, 1.5, 1.2, 1, 0xFF87CEEBu, false);
  graddline(g.get(), 0, 0.2, 4, 1.8, 1, red, TStrokeDash::Solid, -1);
  graddsymbol(g.get(), 2.5, 1.5, 2, QStringLiteral("Fill triang"), blue);
  graddsymbol(g.get(), 3.2, 0.6, 2, QStringLiteral("O"), black);
  graddtext(g.get(), 2.5, 1.5, 2, black, QStringLiteral("p1"), true);
  ASSERT_TRUE(grdraw(g.get()));
  expectgoldenpng(g->bitmap, QStringLiteral("small.png"));
}

TEST(GrGolden, FramedEmptyGraphHasCrispOnePixelLines)
{
  // The frame, axis ticks and their labels of an empty graph on a bitmap.
  Graph g = makegraph(240, 190, 0, 4, 0, 2);
  ASSERT_TRUE(g->frame);
  ASSERT_TRUE(grdraw(g.get()));
  const QImage img = g->bitmap.convertToFormat(QImage::Format_RGB32);
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  // Each frame edge is one black pixel wide, with white on both sides, away from the ticks.
  for (int x : {105, 135}) {
    EXPECT_EQ(img.pixel(x, 70), black) << x;
    EXPECT_EQ(img.pixel(x, 69), white) << x;
    EXPECT_EQ(img.pixel(x, 71), white) << x;
    EXPECT_EQ(img.pixel(x, 190 - 70), black) << x;
    EXPECT_EQ(img.pixel(x, 190 - 71), white) << x;
  }
  int greys = 0;
  for (int y = 71; y < 190 - 70; ++y) {
    greys += img.pixel(60, y) != black;
    greys += img.pixel(240 - 60, y) != black;
  }
  EXPECT_EQ(greys, 0) << "the side edges are solid black columns";
  expectgoldenpng(g->bitmap, QStringLiteral("framed.png"));
  // The exports keep the frame where the graph puts it.
  EXPECT_TRUE(svgof(g.get()).contains(QStringLiteral("x=\"60\" y=\"70\"")));
}

TEST(GrDraw, PenStateCarriesFromDrawerToDrawer)
{
  // Outline markers draw with the thickness the previous drawer left: a polyline leaves the
  // context's pen width, a line restores 1.
  auto inked = [](bool afterpolyline) {
    Graph g = makegraph();
    g->axes = false;
    g->penwidth = 4;
    g->symbolsize = 5;
    if (afterpolyline) graddpolylinepoints(g.get(), {1, 2}, {0.1, 0.1}, 1, blue, TStrokeDash::Solid);
    else graddline(g.get(), 1, 0.1, 2, 0.1, 1, blue, TStrokeDash::Solid, 4);
    graddsquare(g.get(), 5, 0.5, 2, red);
    grdraw(g.get());
    int n = 0;
    for (int y = 240; y < 300; ++y)
      for (int x = 330; x < 390; ++x) n += g->bitmap.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    return n;
  };
  EXPECT_GT(inked(true), 2 * inked(false));
}

TEST(GrDraw, NonFiniteCoordinatesDrawNothingVisible)
{
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  Graph g = makegraph();
  gradddot(g.get(), nan, nan, 2, red);
  graddline(g.get(), 0, 0, inf, nan, 1, red, TStrokeDash::Solid, 1);
  graddrect(g.get(), nan, 0, 1, 1, 1, red, false);
  graddbubble(g.get(), nan, 0.5, 1, red, red, false, 0);
  graddpolylinepoints(g.get(), {nan, 1, inf}, {0, nan, 1}, 1, red, TStrokeDash::Solid);
  graddpolygonpoints(g.get(), {nan, 1, inf}, {0, nan, 1}, 1, red, red);
  graddtext(g.get(), nan, nan, 2, red, QStringLiteral("t"), true);
  graddtextrot(g.get(), nan, 0.5, 2, 0, red, QStringLiteral("r"));
  graddtoplabel(g.get(), 1, -1, 10, red, QStringLiteral("top"));
  EXPECT_TRUE(grdraw(g.get()));
  EXPECT_FALSE(svgof(g.get()).isEmpty());
  EXPECT_FALSE(pdfof(g.get()).isEmpty());
}

TEST(GrDraw, ValuesOutOfAllMeasureConvertWithoutOverflow)
{
  // Pixel and count conversions of values no integer holds: a viewport too narrow for its
  // magnitude under a grid, a pie slice of 1e300 with its label, an arc of a huge sweep and a
  // matrix far off the viewport. Each draws and exports; none overflows a conversion.
  Graph g = makegraph(720, 540, 1, 1 + 1e-15, 0, 1e-300);
  g->grid = true;
  graddsector(g.get(), 0, 90, 1e300, 0, 0, 1, red, TStrokeDash::Solid, false, true);
  graddsector(g.get(), 90, 180, std::nan(""), 0, 0, 1, red, TStrokeDash::Solid, false, true);
  graddarc(g.get(), 0, 1e300, 1, 1, red, TStrokeDash::Solid);
  TarrayDD grid(3, TarrayD(3, 1.0));
  ASSERT_TRUE(graddmatrix(g.get(), grid, -1e300, 5, 1e-300, 6, 0, 0, true));
  ASSERT_TRUE(graddmatrix(g.get(), grid, 1, 0, 1, 0, 0, 0, true));
  EXPECT_TRUE(grdraw(g.get()));
  EXPECT_FALSE(svgof(g.get()).isEmpty());
  EXPECT_FALSE(pdfof(g.get()).isEmpty());
  EXPECT_EQ(g->grobjects[0]->text, QStringLiteral("1e+300"));
  EXPECT_EQ(g->grobjects[2]->text, QString());
}

TEST(GrDraw, FarOutsidePointsStayCheap)
{
  // A dashed path or outline far beyond the bitmap must not make the rasteriser walk it.
  Graph g = makegraph();
  graddpolylinepoints(g.get(), {0, 1e12}, {0.5, 0.5}, 1, red, TStrokeDash::Dash);
  graddpolygonpoints(g.get(), {0, 1e12, 5}, {0.5, 0.6, -1e12}, 1, red, red).style = TStrokeDash::Dot;
  graddbubble(g.get(), 5, 0.5, 1e11, red, 0, false, 0);
  g->grobjects.back()->style = TStrokeDash::DashDot;
  EXPECT_TRUE(grdraw(g.get()));
}

// A pass over tens of thousands of objects with a legend of a thousand entries asks to go on in
// its passes over the objects before and after the layers and within the legend too. Asked without
// a stop it draws the picture of a pass never asked; stopped at any question, it ends there
// (false, nothing asked after).
TEST(GrDraw, AStopAtAnyQuestionEndsThePass)
{
  const auto build = [] {
    Graph g = makegraph(600, 440, 0, 10, 0, 1);
    for (int i = 0; i < 20000; ++i) {
      const double x = (i % 200) / 20.0, y = (i / 200) / 100.0;
      graddline(g.get(), x, y, x + 0.04, y + 0.005, 1, red, TStrokeDash::Solid, -1);
    }
    g->legend = true;
    for (int i = 1; i <= 1000; ++i) g->legendstringlist << QString::number(i);
    g->legendcolors.assign(1001, blue);
    return g;
  };
  Graph plain = build();
  ASSERT_TRUE(grdraw(plain.get()));
  Graph asked = build();
  std::vector<double> shares;
  ASSERT_TRUE(grdraw(asked.get(), [&](double f) { return shares.push_back(f), true; }));
  EXPECT_EQ(asked->bitmap, plain->bitmap);
  const int asks = static_cast<int>(shares.size());
  // The passes over the objects (20000 of them) and the legend ask more than the layers alone.
  ASSERT_GT(asks, 4 * 20000 / 256 + 6);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  std::vector<int> stops;
  for (int k = 1; k < asks; k += std::max(1, asks / 30)) stops.push_back(k);
  // The last few: the legend's and the pass after it.
  for (int k = std::max(1, asks - 6); k <= asks; ++k) stops.push_back(k);
  for (const int stopat : stops) {
    Graph g = build();
    int n = 0;
    EXPECT_FALSE(grdraw(g.get(), [&](double) { return ++n < stopat; })) << stopat << " of " << asks;
    EXPECT_EQ(n, stopat);
  }
}

// A matrix of a million cells asks to go on while it is copied into the graph and while its image
// is made: asked without a stop it gives what it gives unasked; stopped, the copy adds nothing and
// the drawing ends there (false, nothing asked after).
TEST(GrDraw, AMatrixAsksWhileCopiedAndDrawn)
{
  TarrayDD cells(1001, TarrayD(1001, 0.0));
  for (int i = 1; i <= 1000; ++i)
    for (int j = 1; j <= 1000; ++j) cells[i][j] = std::sin(i * 0.01) * std::cos(j * 0.02);
  const auto build = [&](const std::function<bool()>& going) {
    Graph g = makegraph(500, 400, 0, 1000, -1000, 0);
    const bool added = graddmatrix(g.get(), cells, 0, -1000, 1000, 0, 0, grmatrixnoclip, true, going);
    g->colorscale = true;
    g->colorscalemin = -1;
    g->colorscalemax = 1;
    return std::make_pair(std::move(g), added);
  };
  auto [plain, plainadded] = build({});
  ASSERT_TRUE(plainadded);
  int copyasks = 0;
  auto [asked, askedadded] = build([&] { return ++copyasks, true; });
  ASSERT_TRUE(askedadded);
  ASSERT_GT(copyasks, 10);
  EXPECT_EQ(asked->grobjects.back()->matrix, plain->grobjects.back()->matrix);
  for (const int stopat : {1, copyasks / 2, copyasks}) {
    int n = 0;
    auto [g, added] = build([&] { return ++n < stopat; });
    EXPECT_FALSE(added) << stopat;
    EXPECT_EQ(n, stopat);
    EXPECT_TRUE(g->grobjects.empty());
  }

  ASSERT_TRUE(grdraw(plain.get()));
  int drawasks = 0;
  ASSERT_TRUE(grdraw(asked.get(), [&](double) { return ++drawasks, true; }));
  EXPECT_EQ(asked->bitmap, plain->bitmap);
  for (int stopat = 1; stopat <= drawasks; stopat += std::max(1, drawasks / 20)) {
    auto [g, added] = build({});
    int n = 0;
    EXPECT_FALSE(grdraw(g.get(), [&](double) { return ++n < stopat; })) << stopat << " of " << drawasks;
    EXPECT_EQ(n, stopat);
  }
}
