// Colour-mapped matrices on the bitmap and in SVG and PDF, the matrix plot's graph, and a graph
// with every object kind of matrices, contours, histograms and box plots (golden SVG, tools).
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

#include "grtesthelp.h"

namespace {

// Sets the alpha byte so that a pixel compares equal to an opaque colour whatever alpha the bitmap
// stores.
QRgb px(grcontextP g, int x, int y) { return g->bitmap.pixel(x, y) | 0xFF000000u; }

// Cells numbered row by row: cell [i][j] = (i - 1) n + j.
TarrayDD numbered(int m, int n)
{
  TarrayDD a = newmatrix(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (i - 1) * n + j;
  return a;
}

// The leading space in the pattern keeps a short name from matching the end of a longer one, such
// as "x" inside "cx". An absent attribute gives an empty string, which the tests use to detect an
// image without a clip.
QString attribute(const QString& line, const QString& name)
{
  const QRegularExpression re(QStringLiteral(" ") + name + QStringLiteral("=\"([^\"]*)\""));
  return re.match(line).captured(1);
}

QStringList imagelines(const QString& svg)
{
  QStringList out;
  // The base64 text spans lines; the element starts on one.
  for (const QString& l : svg.split(QStringLiteral("\r\n")))
    if (l.startsWith(QStringLiteral("<image "))) out << l;
  return out;
}

// Every entry of the cross-reference table points at its object; returns the table's size.
int checkxref(const QByteArray& pdf)
{
  // Adding 2 skips the line break, so lines[0] is "xref", lines[1] is "0 size" and lines[2] is
  // entry 0. Starting the pattern with a line break keeps "startxref" from matching.
  const int x = pdf.lastIndexOf("\r\nxref\r\n") + 2;
  const QList<QByteArray> lines = pdf.mid(x).split('\n');
  // Trimming removes the carriage return left by splitting at "\n", and mid(2) skips the leading
  // "0 ".
  const int size = lines[1].trimmed().mid(2).toInt();
  for (int k = 1; k < size; ++k) {
    const QByteArray entry = lines[2 + k];
    EXPECT_TRUE(pdf.mid(entry.left(10).toInt()).startsWith(QByteArray::number(k) + " 0 obj")) << k;
  }
  EXPECT_TRUE(pdf.contains("trailer <</Size " + QByteArray::number(size) + "/Root 1 0 R>>"));
  return size;
}

// The SVG with each embedded PNG replaced by its size and pixels, so that the comparison does not
// hang on how the PNG encoder compresses.
QString decodedpngs(const QString& svg)
{
  QString out = svg;
  const QString tag = QStringLiteral("data:image/png;base64,");
  // Only the data after the tag is replaced, so the tag itself stays in the text. Searching from a
  // + 1 avoids finding it again, and the positions are looked up anew because each replacement
  // changes the length.
  for (qsizetype a = out.indexOf(tag); a >= 0; a = out.indexOf(tag, a + 1)) {
    const qsizetype start = a + tag.size(), end = out.indexOf(QLatin1Char('"'), start);
    // The line breaks inside the base64 text are dropped before decoding.
    const QByteArray png = QByteArray::fromBase64(out.mid(start, end - start).remove(QStringLiteral("\r\n")).toLatin1());
    // Converting to one fixed format makes the pixel text independent of the colour type stored in
    // the PNG.
    const QImage img = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    QString pixels = QStringLiteral("PNG %1x%2").arg(img.width()).arg(img.height());
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) pixels += QStringLiteral(" %1").arg(img.pixel(x, y) & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
    out.replace(start, end - start, pixels);
  }
  return out;
}

// A graph with a clipped matrix, contour lines, a histogram and box plots.
Graph enginethree()
{
  Graph g = makegraph(600, 440, -100, 100, -100, 100);
  g->colorscale = true;
  g->colorscalemin = 0;
  g->colorscalemax = 1;
  g->title = QStringLiteral("Matrix, contours, histogram & boxes");
  TarrayDD z = newmatrix(8, 8);
  // A bell centred between cells 4 and 5 in both directions. Its four middle cells reach exp(-0.5
  // / 8) = 0.94, so the values stay inside the colour scale 0..1.
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) z[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = std::exp(-((i - 4.5) * (i - 4.5) + (j - 4.5) * (j - 4.5)) / 8);
  // The missing cell is the first of row 1 and so the first pixel of the embedded image, where the
  // golden test looks for white.
  z[1][1] = MISSING_VALUE;
  graddmatrix(g.get(), z, -90, -90, 90, 90, 0, grmatrixdisk, false);
  grcontourplot(g.get(), z, -90, -90, 90, 90, false, {}, {}, 3, MISSING_VALUE, MISSING_VALUE, 0xFF000000u);
  // The leading 0 fills the unused slot 0 and is not data; the same holds for the two box plot
  // samples below.
  TarrayD h{0, -80, -75, -60, -60, -55, -20, -30, -41};
  double s = MISSING_VALUE, f = MISSING_VALUE;
  grhistogram(g.get(), h, 0, 1, 0, 4, s, f, true, true, false, true, false);
  TarrayD b{0, 10, 20, 25, 30, 32, 40, 95};
  grboxplot(g.get(), b, 60, 30, grboxinterpolation, true, true, false);
  TarrayD c{0, 50, 55, 60, 70, 90};
  // This box plot uses the other quartile option and the opposite value of each flag, so that the
  // golden file covers both settings.
  grboxplot(g.get(), c, -50, 30, grboxrounding, false, false, true);
  return g;
}

} // namespace

TEST(GrMatrix, CellsFillTheRectangleRowOneAtTheTop)
{
  Graph g = makegraph(600, 440, 0, 20, 0, 10);
  g->colorscalemin = 1;
  g->colorscalemax = 200;
  ASSERT_TRUE(graddmatrix(g.get(), numbered(10, 20), 0, 0, 20, 10, 0, grmatrixnoclip, false));
  const grobject& o = *g->grobjects[0];
  EXPECT_EQ(o.otyp, otype::Matrix);
  // Ten rows plus the unused row 0.
  EXPECT_EQ(o.matrix.size(), 11u);
  EXPECT_EQ(o.matrix[0][5], 0);
  ASSERT_TRUE(grdraw(g.get()));
  // Cells are 24 by 30 pixels.
  for (int i : {1, 4, 10})
    for (int j : {1, 7, 20})
      EXPECT_EQ(px(g.get(), 60 + 24 * (j - 1) + 12, 70 + 30 * (i - 1) + 15), grcolormap(g.get(), (i - 1) * 20 + j)) << i << " " << j;
  const QStringList img = imagelines(svgof(g.get()));
  ASSERT_EQ(img.size(), 1);
  // The image holds one pixel per cell and is stretched over the 480 by 300 plot area, which needs
  // the aspect ratio to be released.
  EXPECT_TRUE(img[0].startsWith(QStringLiteral("<image preserveAspectRatio=\"none\" width=\"480\" height=\"300\" x=\"60\" y=\"70\" xlink:href=\"data:image/png;base64,")));
  const QByteArray pdf = pdfof(g.get());
  // PDF places an image by scaling the unit square: 480 wide, 300 high, lower left corner at (60,
  // 70).
  EXPECT_TRUE(pdf.contains("\r\nq \r\n480 0 0 300 60 70 cm /Im1 Do Q \r\n"));
  EXPECT_TRUE(pdf.contains("/Width 20\r\n/Height 10\r\n"));
  EXPECT_FALSE(pdf.contains("/Interpolate true"));
  // Base64 lines of 76 characters.
  const QString svg = svgof(g.get());
  // Adding 7 skips "base64," itself, so the distance to the first line break is the length of the
  // first line.
  const int a = svg.indexOf(QStringLiteral("base64,")) + 7;
  EXPECT_EQ(svg.indexOf(QStringLiteral("\r\n"), a) - a, 76);
}

TEST(GrMatrix, ZoomingOutLeavesWhiteMarginsAndZoomingInCuts)
{
  // Thirty units over 480 pixels give 16 pixels per unit. The matrix therefore starts at 60 + 5 *
  // 16 = 140, is 20 * 16 = 320 wide and ends at 460.
  Graph g = makegraph(600, 440, -5, 25, 0, 10);
  g->colorscalemax = 200;
  graddmatrix(g.get(), numbered(10, 20), 0, 0, 20, 10, 0, grmatrixnoclip, false);
  ASSERT_TRUE(grdraw(g.get()));
  EXPECT_EQ(px(g.get(), 100, 200), 0xFFFFFFFFu);    // 5 sx = 80 pixels of margin
  EXPECT_NE(px(g.get(), 150, 200), 0xFFFFFFFFu);
  EXPECT_EQ(px(g.get(), 500, 200), 0xFFFFFFFFu);
  QString img = imagelines(svgof(g.get())).value(0);
  EXPECT_EQ(attribute(img, "x"), QStringLiteral("140"));
  EXPECT_EQ(attribute(img, "width"), QStringLiteral("320"));
  g->xscalestart = 5;
  g->xscaleend = 15;
  // The scales are derived from the axis limits, so they must be recomputed after the limits
  // change and before anything is drawn.
  grsetscale(g.get());
  img = imagelines(svgof(g.get())).value(0);
  EXPECT_EQ(attribute(img, "x"), QStringLiteral("60"));
  EXPECT_EQ(attribute(img, "width"), QStringLiteral("480"));
  // The viewport 5..15 shows ten of the twenty columns at full height, and the rest are not
  // written to the file.
  EXPECT_TRUE(pdfof(g.get()).contains("/Width 10\r\n/Height 10\r\n"));  // only the visible cells
  // Wholly outside the viewport: the plot area is white and nothing is embedded in SVG.
  g->xscalestart = 30;
  g->xscaleend = 40;
  grsetscale(g.get());
  ASSERT_TRUE(grdraw(g.get()));
  EXPECT_EQ(px(g.get(), 300, 200), 0xFFFFFFFFu);
  EXPECT_TRUE(imagelines(svgof(g.get())).isEmpty());
  const QByteArray pdf = pdfof(g.get());
  EXPECT_FALSE(pdf.contains("Do Q"));
  // The table has entry 0 and seven objects, and their offsets must still be right when no image
  // is drawn.
  EXPECT_EQ(checkxref(pdf), 8);
}

TEST(GrMatrix, ClipShapesAndInterpolation)
{
  Graph g = makegraph(600, 440, 0, 1, 0, 1);
  g->colorscalemax = 1;
  TarrayDD ones = newmatrix(4, 4);
  // Filling starts after slot 0. The value 1 equals the top of the colour scale, which is why the
  // inside pixel is pure red.
  for (auto& row : ones) std::fill(row.begin() + 1, row.end(), 1.0);
  graddmatrix(g.get(), ones, 0, 0, 1, 1, 0, grmatrixtriangle, true);
  ASSERT_TRUE(grdraw(g.get()));
  EXPECT_EQ(px(g.get(), 80, 90), 0xFFFFFFFFu);       // outside the triangle
  EXPECT_EQ(px(g.get(), 300, 300), 0xFFFF0000u);     // inside
  const QString svg = svgof(g.get());
  // The base of the triangle is at y = 370 in SVG, where y grows downward, and at y = 70 in PDF,
  // where it grows upward. Both checks stop after the apex's x of 300.
  EXPECT_TRUE(svg.contains(QStringLiteral("<clipPath id=\"MYCLIP\"> <path d=\"M 60 370 L 540 370 300 ")));
  EXPECT_EQ(attribute(imagelines(svg).value(0), "clip-path"), QStringLiteral("url(#MYCLIP)"));
  const QByteArray pdf = pdfof(g.get());
  EXPECT_TRUE(pdf.contains("/Interpolate true\r\n"));
  EXPECT_TRUE(pdf.contains("\r\n60 70 m 540 70 l 300 "));
  // The disk of radius 90 about the origin.
  Graph d = makegraph(600, 440, -100, 100, -100, 100);
  graddmatrix(d.get(), ones, -100, -100, 100, 100, 0, grmatrixdisk, false);
  ASSERT_TRUE(grdraw(d.get()));
  EXPECT_EQ(px(d.get(), 65, 75), 0xFFFFFFFFu);
  EXPECT_NE(px(d.get(), 300, 220), 0xFFFFFFFFu);
  // The radius of 90 becomes an ellipse because the scales differ: 90 * 480 / 200 = 216 and 90 *
  // 300 / 200 = 135. The PDF path starts at its left end, 300 - 216 = 84.
  EXPECT_TRUE(svgof(d.get()).contains(QStringLiteral("<clipPath id=\"MYCLIP\"> <ellipse cx=\"300\" cy=\"220\" rx=\"216\" ry=\"135\"/></clipPath>")));
  EXPECT_TRUE(pdfof(d.get()).contains("\r\nq \r\n84 220 m "));
}

TEST(GrMatrix, SeveralMatricesGetTheirOwnClipsAndImages)
{
  Graph g = makegraph(600, 440, -100, 100, -100, 100);
  g->colorscalemax = 10;
  // The matrices are added with layers 1, 0 and 2, so the order of adding and the order of drawing
  // differ.
  graddmatrix(g.get(), numbered(3, 3), -100, -100, 0, 0, 1, grmatrixdisk, false);
  graddmatrix(g.get(), numbered(2, 5), 0, 0, 100, 100, 0, grmatrixtriangle, true);
  graddmatrix(g.get(), numbered(4, 1), -50, 0, 0, 50, 2, grmatrixnoclip, false);
  const QString svg = svgof(g.get());
  const QStringList lines = svg.split(QStringLiteral("\r\n"));
  QStringList ids, used;
  for (const QString& l : lines) {
    // Cuts off the tag name and puts back the space that attribute() looks for.
    if (l.startsWith(QStringLiteral("<clipPath id="))) ids << attribute(QLatin1Char(' ') + l.mid(10), "id");
    if (l.startsWith(QStringLiteral("<image "))) used << attribute(l, "clip-path");
  }
  // Drawn by layer: the triangle (layer 0) first.
  EXPECT_EQ(ids, (QStringList{"MYCLIP", "MYCLIP2"}));
  // The third matrix is not clipped, so its image has no clip-path and attribute() returns an
  // empty string.
  EXPECT_EQ(used, (QStringList{"url(#MYCLIP)", "url(#MYCLIP2)", ""}));
  EXPECT_TRUE(svg.contains(QStringLiteral("<clipPath id=\"MYCLIP\"> <path")));

  const QByteArray pdf = pdfof(g.get());
  // PDF image names follow the order of adding, unlike the SVG clip ids, which follow the order of
  // drawing. The first image is object 6, the page content is 7, and further images come from 8
  // on.
  EXPECT_TRUE(pdf.contains("/ProcSet [/PDF /ImageB] /XObject << /Im1 6 0 R /Im2 8 0 R /Im3 9 0 R >>\r\n"));
  EXPECT_TRUE(pdf.contains("/Contents 7 0 R"));
  EXPECT_TRUE(pdf.contains("6 0 obj << /Type /XObject /Subtype /Image\r\n/Width 3\r\n"));
  EXPECT_TRUE(pdf.contains("8 0 obj << /Type /XObject /Subtype /Image\r\n/Width 5\r\n/Height 2\r\n/ColorSpace /DeviceRGB /BitsPerComponent 8\r\n/Interpolate true\r\n"));
  EXPECT_TRUE(pdf.contains("9 0 obj << /Type /XObject /Subtype /Image\r\n/Width 1\r\n/Height 4\r\n"));
  EXPECT_LT(pdf.indexOf("7 0 obj"), pdf.indexOf("8 0 obj"));
  const QStringList content = pdflayerlines(pdf);
  // Im2 comes first because it is on layer 0. One unit is 2.4 points across and 1.5 up, so the
  // third matrix, 50 by 50 units from (-50, 0), gives 120 by 75 at (180, 220).
  EXPECT_EQ(content.filter(QStringLiteral("/Im")), (QStringList{"240 0 0 150 300 220 cm /Im2 Do Q ", "240 0 0 150 60 70 cm /Im1 Do Q ",
                                                              "120 0 0 75 180 220 cm /Im3 Do Q "}));
  EXPECT_EQ(checkxref(pdf), 10);

  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("m.pdf")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pdf);
  // The file is closed so that its whole content is on disk before the external tool reads it.
  f.close();
  runtool(QStringLiteral("qpdf"), {QStringLiteral("--check"), f.fileName()});
}

TEST(GrMatrix, LargeMatricesAreSampledAndRaggedGridsRefused)
{
  Graph g = makegraph(600, 440, 0, 20000, 0, 1);
  g->colorscalemax = 20000;
  // With more cells than the PDF image takes, one cell in 20000 / 5000 = 4 is written. Each cell
  // holds its own column number, so the colour tells which one was picked.
  TarrayDD wide = newmatrix(1, 20000);
  for (int j = 1; j <= 20000; ++j) wide[1][static_cast<std::size_t>(j)] = j;
  graddmatrix(g.get(), wide, 0, 0, 20000, 1, 0, grmatrixnoclip, false);
  const QByteArray pdf = pdfof(g.get());
  EXPECT_TRUE(pdf.contains("/Width 5000\r\n/Height 1\r\n"));
  // Searching from object 6 finds the image's stream rather than the page content; 8 is the length
  // of "stream" with its line break.
  const int s = pdf.indexOf("stream\r\n", pdf.indexOf("6 0 obj")) + 8;
  // Pixels are written as six upper-case hex digits, so small values need leading zeros to match.
  auto hex = [](QRgb c) { return QByteArray::number(c & 0xFFFFFFu, 16).rightJustified(6, '0').toUpper(); };
  EXPECT_EQ(pdf.mid(s, 6), hex(grcolormap(g.get(), 4)));            // column 1 shows cell 4
  EXPECT_EQ(pdf.mid(s + 6, 6), hex(grcolormap(g.get(), 8)));
  TarrayDD ragged = newmatrix(3, 4);
  // Row 2 is now shorter than its neighbours. Such a grid is refused, as is an empty one, and
  // neither leaves an object behind.
  ragged[2].resize(3);
  EXPECT_FALSE(graddmatrix(g.get(), ragged, 0, 0, 1, 1, 0, 0, false));
  EXPECT_FALSE(graddmatrix(g.get(), TarrayDD(), 0, 0, 1, 1, 0, 0, false));
  EXPECT_EQ(g->grobjects.size(), 1u);
}

TEST(GrMatrixPlot, GraphOfABlock)
{
  Graph g(grmatrixplotcreate(QImage(392, 360, QImage::Format_ARGB32_Premultiplied), nullptr));
  EXPECT_TRUE(g->axes);
  EXPECT_EQ(g->xlabeloffset, -0.5);
  TarrayDD a = numbered(3, 4);
  a[2][2] = MISSING_VALUE;
  // A large negative number is an ordinary value here and must become the minimum of the colour
  // scale.
  a[1][1] = -2e6;
  MatrixPlotOptions o;
  o.columnlabels = o.rowlabels = o.contours = true;
  grmatrixplotgraph(g.get(), a, 3, 4, {"c1", "c2", "c3", "c4"}, {"r1", "r2", "r3"}, o);
  EXPECT_EQ(g->xscalestart, 0); EXPECT_EQ(g->xscaleend, 4);
  // Row i covers y from -i to 1 - i, which puts row 1 at the top, so the three rows span -3..0.
  EXPECT_EQ(g->yscalestart, -3); EXPECT_EQ(g->yscaleend, 0);
  EXPECT_TRUE(g->negativey && g->colorscale && g->xlabels && g->ylabels);
  EXPECT_EQ(g->colorscalemin, -2e6);               // the missing cell takes no part
  EXPECT_EQ(g->colorscalemax, 12);
  EXPECT_EQ(g->M, 4); EXPECT_EQ(g->N, 3);
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"c1", "c2", "c3", "c4"}));
  const grobject& m = *g->grobjects[0];
  EXPECT_EQ(m.otyp, otype::Matrix);
  EXPECT_EQ(m.x1, 0); EXPECT_EQ(m.y1, -3); EXPECT_EQ(m.x2, 4); EXPECT_EQ(m.y2, 0);
  EXPECT_FALSE(m.colormapped);
  // The loop and the index below need at least one contour after the matrix.
  ASSERT_GT(g->grobjects.size(), 1u);
  EXPECT_EQ(g->grobjects[1]->Color, 0xFF000000u);
  for (std::size_t i = 1; i < g->grobjects.size(); ++i)
    for (double y : g->grobjects[i]->pointlisty) EXPECT_LT(y, 0);
  EXPECT_TRUE(grdraw(g.get()));
  // Another colour scheme turns the contours blue at the next rebuild; labels off.
  grclear(g.get());
  g->colorscheme = 1;
  // Fresh options also switch the labels off, which lets the test see that a rebuild resets the
  // flags set by the previous one.
  o = MatrixPlotOptions();
  o.contours = o.interpolate = true;
  grmatrixplotgraph(g.get(), a, 3, 4, {}, {}, o);
  EXPECT_FALSE(g->xlabels || g->ylabels);
  EXPECT_TRUE(g->grobjects[0]->colormapped);
  EXPECT_EQ(g->grobjects.back()->Color, 0xFF0000FFu);
  // One row: the cells, but no contours.
  grclear(g.get());
  grmatrixplotgraph(g.get(), numbered(1, 5), 1, 5, {}, {}, o);
  // A single row leaves the matrix as the only object, even though contours are still requested.
  EXPECT_EQ(g->grobjects.size(), 1u);
}

TEST(GrMatrix, ToolsAcceptEveryKindOfThisEngine)
{
  Graph g = enginethree();
  expecttoolsaccept(g.get());
}

TEST(GrGolden, SvgOfMatrixContoursHistogramAndBoxes)
{
  Graph g = enginethree();
  const QString svg = svgof(g.get());
  // The decoder is passed along so that the images are compared by their pixels and not by their
  // compressed bytes.
  expectgoldensvg(svg, QStringLiteral("enginethree.svg"), decodedpngs);
  EXPECT_TRUE(decodedpngs(svg).remove(QStringLiteral("\r\n")).contains(QStringLiteral("PNG 8x8 ffffff ")));  // the missing cell is white
}
