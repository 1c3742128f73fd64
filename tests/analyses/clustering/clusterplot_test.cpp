// The dendrogram as drawn: its distance axis, whose leaf level is an end of the viewport.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>

#include <cmath>

#include "analyses/clustering/cluster.h"
#include "analyses/clustering/clusterplot.h"
#include "graphics/graphics.h"

using namespace cluster;

namespace {

// rows x columns of scattered values, the same every run.
TarrayDD scattered(int rows, int columns)
{
  TarrayDD d = newmatrix(rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) {
      const double v = std::sin(i * 12.9898 + j * 78.233) * 43758.5453;
      d[i][j] = (v - std::floor(v)) * 10 * j;
    }
  return d;
}

QString svgof(grcontextP g)
{
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  g->svgfile = &buf;
  g->svg = true;
  grdraw(g);
  g->svg = false;
  g->svgfile = nullptr;
  return QString::fromUtf8(bytes);
}

} // namespace

// Distances end at 0 on the leaves, the top of the axis: that end is labelled 0, once, by UPGMA
// and by Ward's method, on the picture the window makes for 300 rows.
TEST(Dendrogram, DistanceAxisLabelsTheLeafLevel)
{
  setGraphFontOverride(QStringLiteral("DejaVu Sans"));
  const int M = 300, N = 3;
  const TarrayDD data = scattered(M, N);
  // UPGMA merges by similarity: the negated Euclidean distance.
  TarrayDD s = newmatrix(M, M);
  for (int i = 1; i <= M; ++i)
    for (int k = 1; k <= M; ++k) {
      double d2 = 0;
      for (int j = 1; j <= N; ++j) d2 += (data[i][j] - data[k][j]) * (data[i][j] - data[k][j]);
      s[i][k] = -std::sqrt(d2);
    }
  for (const Algorithm a : {UPGMA, Ward}) {
    SCOPED_TRACE(a);
    Tree tree;
    makeleaves(tree, M, 0);
    int rounds = 0;
    ASSERT_TRUE(a == Ward ? ward(data, N, varmeans(data, M, N), tree, rounds) : pairgroup3(s, tree, NoConstraint, rounds));
    const QSize size = picturesize(false, 391, 380, M, 0, {}, 0);
    ASSERT_EQ(size, QSize(M * 9 + 100, 380));
    QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
    grcontextP g = grcreate(bitmap, nullptr);
    g->negativey = true;
    g->ylabeltext = QStringLiteral("Distance");
    TarrayI order;
    plotpage(g, tree.root, DendrogramOptions{M, 0, 0, false}, order);
    EXPECT_EQ(g->yscaleend, 0);
    const QString svg = svgof(g);
    static const QRegularExpression tick(QStringLiteral("<line x1=\"55\" y1=\"([^\"]*)\" x2=\"60\" y2=\"\\1\""));
    static const QRegularExpression label(QStringLiteral("<text x=\"52\" y=\"([^\"]*)\"[^>]*>([^<]*)</text>"));
    int top = 0, labels = 0;
    for (auto it = tick.globalMatch(svg); it.hasNext();) {
      const double row = it.next().captured(1).toDouble();
      EXPECT_GE(row, 70);
      EXPECT_LE(row, 380 - 70);
      if (row == 70) ++top;
    }
    EXPECT_EQ(top, 1);
    for (auto it = label.globalMatch(svg); it.hasNext();) {
      const auto m = it.next();
      ++labels;
      // The label beside the top tick: its text reads 0, whatever its decimals.
      if (m.captured(1).toDouble() == 74) {
        bool ok = false;
        EXPECT_EQ(m.captured(2).toDouble(&ok), 0);
        EXPECT_TRUE(ok) << m.captured(2).toStdString();
        EXPECT_FALSE(m.captured(2).startsWith(QLatin1Char('-')));
      }
    }
    EXPECT_GE(labels, 3);
    EXPECT_TRUE(svg.contains(QStringLiteral("<text x=\"52\" y=\"74\"")));
    grfree(g);
  }
}
