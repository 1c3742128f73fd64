/*
 * Shows a grid of values as an image, one pixel per cell, on the canvas and, when those exports
 * are on, in SVG and PDF output. The cells are coloured first, then the viewport is mapped to
 * image pixels and margins, then the whole pixels inside it are cut out for the exports. Screen
 * drawing and the PDF image writer repeat these steps separately, so the scale, the colours and
 * the object list must not change between them. PDF drawing only refers to an image by its number
 * in list order, and the pixels are written as an object of their own. The matrix plot at the end
 * builds a graph from these parts.
 */
#include "graphics/grmatrix.h"

#include "graphics/grbasics.h"
#include "graphics/grcontour.h"
#include "graphics/grexport.h"

#include <QBuffer>
#include <QIODevice>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

bool graddmatrix(grcontextP grc, const TarrayDD& grid, double x1, double y1, double x2, double y2, int tag,
                 int clip, bool interpolate, const std::function<bool()>& going)
{
  if (grid.empty()) return false;
  // Index 0 is unused in both directions, but row 0 still sets the width. A grid holding only row
  // 0 gives M = 0 and is added all the same; matriximage then returns a null image for it.
  const std::size_t M = grid.size() - 1, N = grid[0].empty() ? 0 : grid[0].size() - 1;
  for (std::size_t i = 1; i <= M; ++i)
    if (grid[i].size() < N + 1) return false;
  // Copied before the object is added, so that a stop leaves the graph as it was.
  TarrayDD matrix;
  matrix.reserve(M + 1);
  matrix.emplace_back(N + 1, 0.0);
  // Asks about once per 65536 cells whatever the width: N = 255 asks every 256 rows, and rows
  // wider than 65536 ask each time.
  const std::size_t every = std::max<std::size_t>(1, 65536 / (N + 1));
  for (std::size_t i = 1; i <= M; ++i) {
    if (going && i % every == 0 && !going()) return false;
    // Longer rows are cut to N + 1, so the stored matrix is rectangular and colsof can take the
    // width from row 0 alone.
    matrix.emplace_back(grid[i].begin(), grid[i].begin() + static_cast<std::ptrdiff_t>(N + 1));
    matrix.back()[0] = 0.0;
  }
  grobject& o = gradd(grc, otype::Matrix);
  o.x1 = x1; o.y1 = y1; o.x2 = x2; o.y2 = y2;
  o.tag = tag;
  // A Matrix keeps its clip shape in symbol and its smoothing flag in colormapped; the drawing and
  // export code reads them back from there.
  o.symbol = clip;
  o.colormapped = interpolate;
  o.matrix = std::move(matrix);
  return true;
}

// Infinite and NaN cells are skipped like missing ones. The first usable cell sets both limits, so
// their incoming values do not matter; with no usable cell they are left untouched.
bool grmatrixrange(const TarrayDD& grid, double& zmin, double& zmax)
{
  bool any = false;
  for (std::size_t i = 1; i < grid.size(); ++i)
    for (std::size_t j = 1; j < grid[i].size(); ++j) {
      const double v = grid[i][j];
      if (v == MISSING_VALUE || !std::isfinite(v)) continue;
      if (!any || v < zmin) zmin = v;
      if (!any || v > zmax) zmax = v;
      any = true;
    }
  return any;
}

namespace {

constexpr int maximage = 8192;

int rowsof(const grobject& o) { return o.matrix.empty() ? 0 : static_cast<int>(o.matrix.size()) - 1; }
int colsof(const grobject& o) { return o.matrix.empty() || o.matrix[0].empty() ? 0 : static_cast<int>(o.matrix[0].size()) - 1; }

// One pixel per cell; matrices beyond 8192 cells a side are sampled down by halving.
QImage matriximage(grcontextP grc, const grobject& o, const std::function<bool()>& going = {})
{
  const int M = rowsof(o), N = colsof(o);
  if (M < 1 || N < 1) return QImage();
  // 20000 rows halve to 10000 and then 5000. A side above the limit never ends below 4096, so
  // neither R nor C can reach 0.
  int R = M, C = N;
  while (R > maximage) R /= 2;
  while (C > maximage) C /= 2;
  std::vector<int> cj(static_cast<std::size_t>(C) + 1);
  for (int j = 1; j <= C; ++j) {
    // Pixel j takes the last cell of its share: with N = 20000 and C = 5000, pixel 1 shows cell 4
    // and pixel 5000 shows cell 20000. The product is formed in long long because it can pass the
    // int range.
    int c = N <= maximage ? j : static_cast<int>(static_cast<long long>(j) * N / C);
    cj[static_cast<std::size_t>(j)] = std::clamp(c, 1, N);
  }
  QImage img(C, R, QImage::Format_RGB32);
  const int every = std::max(1, 65536 / C);
  for (int i = 1; i <= R; ++i) {
    // A stop gives a null image, the same as an empty matrix, so the caller needs only one test.
    if (going && i % every == 0 && !going()) return QImage();
    int ri = M <= maximage ? i : static_cast<int>(static_cast<long long>(i) * M / R);
    ri = std::clamp(ri, 1, M);
    const TarrayD& row = o.matrix[static_cast<std::size_t>(ri)];
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(i - 1));
    for (int j = 1; j <= C; ++j) line[j - 1] = grcolormap(grc, row[static_cast<std::size_t>(cj[static_cast<std::size_t>(j)])]);
  }
  return img;
}

// The part of the image inside the viewport (image pixels) and the margins, in plot-area pixels,
// where the rectangle ends inside the viewport.
struct Visible {
  // The edges keep their fractions, which the canvas uses as they are; the cut functions below
  // reduce them to whole pixels for the exports.
  double left, top, right, bottom;
  int mL = 0, mT = 0, mR = 0, mB = 0;
  int cutx() const;
  int cuty() const;
  int cutw() const;
  int cuth() const;
};

// Pixels as integers; a value out of all measure (an image far off the viewport, a flat one)
// gives a bound or 0 instead of an overflow.
int truncpx(double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)) : 0; }

int Visible::cutx() const { return truncpx(left); }
int Visible::cuty() const { return truncpx(top); }
// Truncates the difference of the edges, not each edge: left 2.5 and right 6 give 3 pixels
// starting at pixel 2. Never negative, even when the image lies outside the viewport.
int Visible::cutw() const { return std::max(0, truncpx(right - left)); }
int Visible::cuth() const { return std::max(0, truncpx(bottom - top)); }

Visible visiblepart(grcontextP grc, const grobject& o, int R, int C)
{
  const double xs = grc->xscalestart, xe = grc->xscaleend, ys = grc->yscalestart, ye = grc->yscaleend;
  const double sx = grc->scalex, sy = grc->scaley;
  Visible v{};
  // For 10 columns over x 0..10 and a viewport of 2..12, left is 2 and right comes to 12; right is
  // then held at 10 and the 2 units left over become the margin mR, scaled to pixels.
  v.left = C * (xs - o.x1) / (o.x2 - o.x1);
  if (v.left < 0) {
    v.mL = truncpx(sx * (o.x1 - xs));
    v.left = 0;
  }
  // Image rows run downward while y runs upward, hence the 1 - ...: a viewport top at y2 gives row
  // 0, one at y1 gives row R.
  v.top = R * (1 - (ye - o.y1) / (o.y2 - o.y1));
  if (v.top < 0) {
    v.mT = truncpx(sy * (ye - o.y2));
    v.top = 0;
  }
  v.right = C * (xe - o.x1) / (o.x2 - o.x1);
  if (v.right > C) {
    v.mR = truncpx(sx * (xe - o.x2));
    v.right = C;
  }
  v.bottom = R * (1 - (ys - o.y1) / (o.y2 - o.y1));
  if (v.bottom > R) {
    v.mB = truncpx(sy * (o.y1 - ys));
    v.bottom = R;
  }
  return v;
}

QImage cutimage(const QImage& img, const Visible& v)
{
  if (img.isNull() || v.cutw() < 1 || v.cuth() < 1) return QImage();
  return img.copy(v.cutx(), v.cuty(), v.cutw(), v.cuth());
}

// The ordinal (from 0) of a clipped Matrix among the clipped ones in drawing order.
int clipordinal(grcontextP grc, int index)
{
  // Objects with a lower tag come first, and equal tags go by list position. Clipped matrices with
  // tags 1, 0, 1 get the ordinals 1, 0, 2. This gives each clip path in the SVG an id of its own.
  const grobject& me = *grc->grobjects[static_cast<std::size_t>(index)];
  int k = 0;
  for (std::size_t j = 0; j < grc->grobjects.size(); ++j) {
    const grobject& o = *grc->grobjects[j];
    if (o.otyp != otype::Matrix || (o.symbol != grmatrixdisk && o.symbol != grmatrixtriangle) || o.tag < 0 || o.tag > 3)
      continue;
    if (o.tag < me.tag || (o.tag == me.tag && static_cast<int>(j) < index)) ++k;
  }
  return k;
}

// The 1-based number of a Matrix among all Matrix objects in list order.
int imagenumber(grcontextP grc, int index)
{
  int k = 1;
  for (int j = 0; j < index; ++j)
    if (grc->grobjects[static_cast<std::size_t>(j)]->otyp == otype::Matrix) ++k;
  return k;
}

QString base64lines(const QByteArray& bytes)
{
  const QByteArray b = bytes.toBase64();
  QString out;
  // Two characters of line break for every 76 is size / 38, so the string need not grow while it
  // is filled.
  out.reserve(b.size() + b.size() / 38 + 2);
  for (qsizetype i = 0; i < b.size(); i += 76) {
    if (i > 0) out += QStringLiteral("\r\n");
    out += QString::fromLatin1(b.mid(i, 76));
  }
  return out;
}

} // namespace

void grdrawmatrix(grcontextP grc, int index, GrCanvas& canvas, const std::function<bool()>& going)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  const int Wc = canvas.width(), Hc = canvas.height();
  const QImage img = matriximage(grc, o, going);
  QPainter& p = canvas.painter();
  // The object paints the whole (clipped) canvas: white wherever the image does not lie.
  p.fillRect(QRectF(0, 0, Wc, Hc), Qt::white);
  if (img.isNull()) return;
  const Visible v = visiblepart(grc, o, img.height(), img.width());
  // The plot area lies 60 pixels in from the sides and 70 from top and bottom. On a canvas 600
  // wide with mL = 20 and mR = 0 the image spans 80 to 540, which matches dw = 460 below.
  const QRectF dest(QPointF(60 + v.mL, 70 + v.mT), QPointF(Wc - 60 - v.mR, Hc - 70 - v.mB));
  // Written as a negation so that NaN edges, which a rectangle without width or height can give,
  // also count as empty.
  const bool empty = !(v.right > v.left && v.bottom > v.top) || dest.width() <= 0 || dest.height() <= 0;

  const int clip = o.symbol == grmatrixdisk || o.symbol == grmatrixtriangle ? o.symbol : 0;
  double cx = 0, cy = 0, ex1 = -90, ey1 = -90, ex2 = 90, ey2 = 90;
  double tx[3] = {0, 1, 0.5}, ty[3] = {0, 0, std::sqrt(3.0) / 2};
  grtopixel(grc, cx, cy);
  grtopixel(grc, ex1, ey1);
  grtopixel(grc, ex2, ey2);
  for (int k = 0; k < 3; ++k) grtopixel(grc, tx[k], ty[k]);

  if (!empty) {
    p.save();
    if (clip != 0) {
      QPainterPath path;
      // Pixel y grows downward, so the corner from -90 lies below the one from 90 and the
      // rectangle has to be normalized.
      if (clip == grmatrixdisk) path.addEllipse(QRectF(QPointF(ex1, ey1), QPointF(ex2, ey2)).normalized());
      else path.addPolygon(QPolygonF({{tx[0], ty[0]}, {tx[1], ty[1]}, {tx[2], ty[2]}, {tx[0], ty[0]}}));
      p.setClipPath(path, Qt::IntersectClip);
    }
    // Without the hint, enlarged cells keep sharp edges. The save and restore around this keep the
    // clip and the hint from reaching later objects.
    p.setRenderHint(QPainter::SmoothPixmapTransform, o.colormapped);
    p.drawImage(dest, img, QRectF(QPointF(v.left, v.top), QPointF(v.right, v.bottom)));
    p.restore();
  }

  // The exports need at least one whole pixel each way, so a thinner sliver can appear on the
  // canvas and still be left out of them.
  const QImage cut = empty ? QImage() : cutimage(img, v);
  if (cut.isNull()) return;
  const double dw = Wc - 120 - v.mL - v.mR, dh = Hc - 140 - v.mT - v.mB;
  if (grc->svg) {
    const int ord = clipordinal(grc, index);
    // The first clipped matrix gets MYCLIP, the second MYCLIP2. The image below refers to the same
    // id, so both must come from this one string.
    const QString id = ord == 0 ? QStringLiteral("MYCLIP") : QStringLiteral("MYCLIP%1").arg(ord + 1);
    if (clip == grmatrixdisk)
      grsvgline(grc, QStringLiteral("<clipPath id=\"") + id + QStringLiteral("\"> ") +
                         grsvgelement("ellipse", {{"cx", grnum(cx)}, {"cy", grnum(cy)}, {"rx", grnum(90 * grc->scalex)},
                                                  {"ry", grnum(90 * grc->scaley)}}) +
                         QStringLiteral("</clipPath>"));
    if (clip == grmatrixtriangle)
      grsvgline(grc, QStringLiteral("<clipPath id=\"") + id + QStringLiteral("\"> <path d=\"M ") + grnum(tx[0]) +
                         QLatin1Char(' ') + grnum(ty[0]) + QStringLiteral(" L ") + grnum(tx[1]) + QLatin1Char(' ') +
                         grnum(ty[1]) + QLatin1Char(' ') + grnum(tx[2]) + QLatin1Char(' ') + grnum(ty[2]) +
                         QStringLiteral("\"/></clipPath>"));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    cut.save(&buf, "PNG");
    // Cells need not be square, so the image must stretch to dw by dh instead of keeping its pixel
    // proportions.
    QString line = QStringLiteral("<image preserveAspectRatio=\"none\" width=\"") + grnum(dw) +
                   QStringLiteral("\" height=\"") + grnum(dh) + QStringLiteral("\" x=\"") + grnum(60 + v.mL) +
                   QStringLiteral("\" y=\"") + grnum(70 + v.mT) + QLatin1Char('"');
    if (clip != 0) line += QStringLiteral(" clip-path=\"url(#") + id + QStringLiteral(")\"");
    line += QStringLiteral(" xlink:href=\"data:image/png;base64,") + base64lines(png) + QStringLiteral("\"/>");
    grsvgline(grc, line);
  }
  if (grc->pdf) {
    // Opens a saved graphics state that the final Q closes, so the clip and the image's transform
    // end with this image.
    grpdfop(grc, QStringLiteral("q "));
    if (clip == grmatrixdisk) {
      // The ellipse path without its own q/Q, so that the clip holds for the image.
      QString e = grpdfellipse(cx, Hc - cy, 90 * grc->scalex, 90 * grc->scaley, false, false, true, QString(),
                               QString(), 1, false);
      // Drops two characters at each end, so this depends on how grpdfellipse frames its text; a
      // change there must be matched here or the clip is lost before the image is drawn.
      e = e.mid(2);
      e.chop(2);
      grpdfop(grc, e);
    }
    if (clip == grmatrixtriangle)
      grpdfop(grc, grnum(tx[0]) + QLatin1Char(' ') + grnum(Hc - ty[0]) + QStringLiteral(" m ") + grnum(tx[1]) +
                       QLatin1Char(' ') + grnum(Hc - ty[1]) + QStringLiteral(" l ") + grnum(tx[2]) + QLatin1Char(' ') +
                       grnum(Hc - ty[2]) + QStringLiteral(" l W n "));
    // A PDF image fills a unit square, which cm scales to dw by dh. PDF y starts at the bottom, so
    // the offset uses mB where the SVG uses mT. The clip is set before cm because its coordinates
    // are in page units.
    grpdfop(grc, grnum(dw) + QStringLiteral(" 0 0 ") + grnum(dh) + QLatin1Char(' ') + grnum(60 + v.mL) +
                     QLatin1Char(' ') + grnum(70 + v.mB) + QStringLiteral(" cm /Im") +
                     QString::number(imagenumber(grc, index)) + QStringLiteral(" Do Q "));
  }
}

int grmatrixcount(grcontextP grc, const std::function<bool()>& going)
{
  int k = 0;
  const std::size_t count = grc->grobjects.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Asks at the end of a stride, so a list shorter than one stride is counted without asking.
    if (going && i % grobjectstride == grobjectstride - 1 && !going()) break;
    if (grc->grobjects[i]->otyp == otype::Matrix) ++k;
  }
  return k;
}

// With content object 7 the images are objects 6, 8, 9 and so on, stepping over the content object
// itself.
int grmatriximageobject(int k, int contentobject) { return k == 1 ? 6 : contentobject + k - 1; }

QByteArray grmatrixresources(int count, int contentobject)
{
  QByteArray s;
  for (int k = 1; k <= count; ++k) {
    if (k > 1) s += ' ';
    s += "/Im" + QByteArray::number(k) + ' ' + QByteArray::number(grmatriximageobject(k, contentobject)) + " 0 R";
  }
  return s;
}

void grwritematriximage(grcontextP grc, int index, int objnum)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  const QImage img = matriximage(grc, o);
  QImage cut;
  if (!img.isNull()) cut = cutimage(img, visiblepart(grc, o, img.height(), img.width()));
  // A Matrix wholly outside the viewport is never drawn, but its resource must still be an image.
  if (cut.isNull()) {
    cut = QImage(1, 1, QImage::Format_RGB32);
    cut.fill(Qt::white);
  }
  const int w = cut.width(), h = cut.height();
  long long& off = grc->pdfoffset;
  QIODevice* f = grc->pdffile;
  grpdfline(f, QByteArray::number(objnum) + " 0 obj << /Type /XObject /Subtype /Image", off);
  grpdfline(f, "/Width " + QByteArray::number(w), off);
  grpdfline(f, "/Height " + QByteArray::number(h), off);
  grpdfline(f, "/ColorSpace /DeviceRGB /BitsPerComponent 8", off);
  if (o.colormapped) grpdfline(f, "/Interpolate true", off);
  // Each pixel takes six hex digits, and the 2 counts the "> " that closes the data: a 2 by 1
  // image gives 14.
  grpdfline(f, "/Length " + QByteArray::number(6LL * w * h + 2) + " /Filter /ASCIIHexDecode >>", off);
  grpdfline(f, "stream", off);
  static const char digits[] = "0123456789ABCDEF";
  QByteArray hex;
  hex.resize(static_cast<qsizetype>(6LL * w * h));
  char* out = hex.data();
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(cut.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const int ch[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
      // The high half of the byte goes first: 200 becomes C8. The buffer was sized for exactly six
      // characters per pixel, so this loop must write no more.
      for (int c : ch) {
        *out++ = digits[c >> 4];
        *out++ = digits[c & 15];
      }
    }
  }
  grpdfline(f, hex + "> endstream endobj", off);
}

// Column c covers c - 1..c in grmatrixplotgraph, so its centre is c - 0.5, which the label offset
// of -0.5 gives.
grcontextP grmatrixplotcreate(const QImage& bitmap, GraphHost* host)
{
  grcontextP grc = grcreate(bitmap, host);
  grc->axes = true;
  // Category labels stand at the cell centres.
  grc->xlabeloffset = -0.5;
  return grc;
}

void grmatrixplotgraph(grcontextP grc, const TarrayDD& grid, int numrows, int numcolumns, const QStringList& colnames,
                       const QStringList& rownames, const MatrixPlotOptions& options)
{
  const int m = std::max(0, numrows), n = std::max(0, numcolumns);
  // Sized by numrows and numcolumns, not by the grid: cells that a smaller grid does not supply
  // stay as newmatrix made them, and extra ones are dropped.
  TarrayDD cells = newmatrix(m, n);
  for (int r = 1; r <= m && r < static_cast<int>(grid.size()); ++r)
    for (int c = 1; c <= n && c < static_cast<int>(grid[static_cast<std::size_t>(r)].size()); ++c)
      cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  grc->xlabels = options.columnlabels;
  if (options.columnlabels) {
    grc->M = n;
    grc->xlabelstringlist.clear();
    // value() gives an empty string past the end of the list, so a short list of names still
    // yields n labels.
    for (int c = 0; c < n; ++c) grc->xlabelstringlist << colnames.value(c);
  }
  grc->ylabels = options.rowlabels;
  if (options.rowlabels) {
    grc->N = m;
    grc->ylabelstringlist.clear();
    for (int r = 0; r < m; ++r) grc->ylabelstringlist << rownames.value(r);
  }
  grsetscale(grc);
  // These stay 0 when no cell is present, and the colour scale then runs from 0 to 0.
  double zmin = 0, zmax = 0;
  grmatrixrange(cells, zmin, zmax);
  // Three rows of four columns cover (0, -3)-(4, 0), with row 1 between -1 and 0 at the top. The
  // Matrix is added before the contour lines because drawing it whitens the whole canvas.
  graddmatrix(grc, cells, 0, -m, n, 0, 0, grmatrixnoclip, options.interpolate);
  if (options.contours)
    grcontourplot(grc, cells, 0, -m, n, 0, false, TarrayD(), TarrayD(), 10, MISSING_VALUE, MISSING_VALUE,
                  grc->colorscheme == 0 ? 0xFF000000u : 0xFF0000FFu);
  // The range can be set after the Matrix is added, as its cells are coloured only when it is
  // drawn or written.
  grc->colorscale = true;
  grc->colorscalemin = zmin;
  grc->colorscalemax = zmax;
  grc->xscalestart = 0;
  grc->xscaleend = n;
  grc->yscalestart = -m;
  grc->yscaleend = 0;
  grc->negativey = true;
  // Repeated because the axis limits have changed since the first call.
  grsetscale(grc);
}
