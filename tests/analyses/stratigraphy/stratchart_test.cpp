// The stratigraphic chart's drawing pass: the nice-number scale, the level mapping, the level range
// of the data, the panel types as they reach SVG, the PDF file's structure, escaping, and the
// selections and set-ups the pass must survive.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>
#include <tuple>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/stratchart.h"
#include "numerics/numbers.h"
#include "workbench/workbook.h"

namespace {

using namespace stratchart;

// A selection of columns: numeric ones from values (NAN for an empty cell), text ones from texts.
struct Col {
  QString name;
  std::vector<double> values;
  QStringList texts = {};
};
TcolumnsP makecolumns(const std::vector<Col>& cols)
{
  auto* c = new Tcolumns;
  for (const Col& k : cols) {
    auto* t = new Tcolumn;
    t->name = k.name;
    if (!k.texts.isEmpty()) {
      t->datatype = QStringLiteral("String");
      t->strings = k.texts;
      t->nall = t->n = static_cast<int>(k.texts.size());
    } else {
      t->datatype = QStringLiteral("-");
      t->nall = static_cast<int>(k.values.size());
      t->vec.assign(1, 0.0);
      for (double v : k.values) t->vec.push_back(std::isnan(v) ? MISSING_VALUE : v);
    }
    c->columnlist.push_back(t);
  }
  c->numcolumns = static_cast<int>(cols.size());
  return c;
}

struct Columns {
  explicit Columns(const std::vector<Col>& cols) : p(makecolumns(cols)) {}
  ~Columns() { freecolumns(p); }
  TcolumnsP p;
};

Tspanel panel(int type, int level, int first, int last, int width = 100)
{
  Tspanel g;
  g.type = type;
  g.levelcolumn = level;
  g.datastart = first;
  g.dataend = last;
  g.graphwidth = width;
  g.width = QString::number(width);
  return g;
}

QString svgof(Chart& chart, const Tcolumns* cols, bool resetscale = true)
{
  QImage bitmap;
  QByteArray doc;
  EXPECT_TRUE(redrawchart(chart, cols, bitmap, resetscale, Output::Svg, &doc));
  return QString::fromUtf8(doc);
}

// The elements of an SVG document, checking that it is well-formed XML.
QStringList elements(const QString& svg, const QString& name)
{
  QXmlStreamReader xml(svg);
  QStringList found;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == name) {
      QString s;
      for (const QXmlStreamAttribute& a : xml.attributes()) s += a.name().toString() + '=' + a.value().toString() + ' ';
      found << s.trimmed();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return found;
}

TEST(StratChart, NiceScale)
{
  struct Case {
    double fmn, fmx;
    int n;
    double valmin, step, valmax;
    int decimals;
  } cases[] = {
      {0, 100, 11, 0, 10, 100, 0},
      {0, 95, 11, 0, 10, 100, 0},
      {2.5, 3.5, 5, 2.5, 0.25, 3.5, 2},
      {5, 5, 11, 0, 0.5, 5, 0},        // one value: opened to 0 .. 5
      {-30, -10, 5, -30, 5, -10, 0},
      {0.001, 0.002, 3, 0.001, 0.0005, 0.002, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fmn << " .. " << c.fmx);
    double vmin = -1, step = -1, vmax = -1;
    int ifault = -1, dec = -1;
    SCALE(c.fmn, c.fmx, c.n, vmin, step, vmax, ifault, dec);
    EXPECT_EQ(ifault, 0);
    EXPECT_NEAR(vmin, c.valmin, 1e-12);
    EXPECT_NEAR(step, c.step, 1e-12);
    EXPECT_NEAR(vmax, c.valmax, 1e-12);
    EXPECT_EQ(dec, c.decimals);
  }
  // Refused: a reversed range or a single tick leaves the outputs as they were.
  for (auto [fmn, fmx, n] : {std::tuple{5.0, 1.0, 11}, std::tuple{0.0, 1.0, 1}, std::tuple{2147483647.0, -2147483647.0, 5}}) {
    double vmin = 7, step = 8, vmax = 9;
    int ifault = 0, dec = 3;
    SCALE(fmn, fmx, n, vmin, step, vmax, ifault, dec);
    EXPECT_EQ(ifault, 1);
    EXPECT_EQ(vmin + step + vmax + dec, 27);
  }
}

TEST(StratChart, LevelMapping)
{
  Chart c;   // height 375: plot area from 40 to 335
  c.depths = true;
  c.toplevel = 0;
  c.bottomlevel = 200;
  EXPECT_DOUBLE_EQ(dconvert(c, 50), 40 + 295 / 4.0);
  EXPECT_DOUBLE_EQ(dconvert(c, 200), 335);
  c.depths = false;
  c.bottomlevel = 0;
  c.toplevel = 200;
  EXPECT_DOUBLE_EQ(dconvert(c, 50), 335 - 295 / 4.0);
  EXPECT_DOUBLE_EQ(dconvert(c, 200), 40);
  // Equal ends place every level in the middle instead of dividing by zero.
  c.bottomlevel = c.toplevel = 5;
  EXPECT_DOUBLE_EQ(dconvert(c, 5), 187.5);
  EXPECT_TRUE(std::isfinite(dconvert(c, 9)));
}

TEST(StratChart, LevelRangeOfTheData)
{
  Columns cols({{"lev", {3, 10, NAN, -2}}, {"lev2", {20, 15}}, {"x", {1, 2, 3, 4}}});
  Chart c;
  c.graphs = {panel(Line, 0, 2, 2)};
  double b = 0, t = 0;
  bracketlevels(c, cols.p, b, t);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(t, 10);
  c.depths = true;
  bracketlevels(c, cols.p, b, t);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(t, -2);
  // A second panel only widens; a panel whose level column is not in the selection is skipped.
  c.depths = false;
  c.bottomlevel = 0;
  c.toplevel = 5;
  c.graphs.push_back(panel(Line, 1, 2, 2));
  c.graphs.push_back(panel(Line, 9, 2, 2));
  extendlevels(c, cols.p);
  EXPECT_EQ(c.bottomlevel, -2);
  EXPECT_EQ(c.toplevel, 20);
  bracketlevels(c, nullptr, b, t);
  EXPECT_EQ(b, 2147483647.0);
}

TEST(StratChart, LinesTicksAndTheDecimalSeparator)
{
  Columns cols({{"level", {0, 25, 50, 75, 100}}, {"a", {1.5, 2, 2.5, 3, 3.5}}, {"b", {4, NAN, 5, 5.5, 6}}});
  Chart c;
  c.bottomlevel = 0;
  c.toplevel = 100;
  c.graphs = {panel(Line, 0, 1, 2, 140)};
  c.graphs[0].levelsleft = true;
  c.graphs[0].title = QStringLiteral("Two <lines> & more");
  numberSettings().decimalSeparator = ',';
  const QString svg = svgof(c, cols.p);
  EXPECT_EQ(numberSettings().decimalSeparator, ',');
  numberSettings().decimalSeparator = '.';
  EXPECT_TRUE(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                             "viewBox=\"0 0 200 375\" width=\"100%\" height=\"100%\">\r\n"));
  EXPECT_TRUE(svg.endsWith("</svg>\r\n"));
  // Two columns, two lines against one value axis spanning both (1.5 .. 6); the missing cell is
  // left out of the second.
  const QStringList paths = elements(svg, "path");
  ASSERT_EQ(paths.size(), 2);
  const QString d = paths[1].section(QStringLiteral(" stroke="), 0, 0);
  EXPECT_EQ(d.split(' ', Qt::SkipEmptyParts).size(), 10) << d.toStdString();   // "d=M", 8 numbers, "L"
  EXPECT_EQ(c.graphs[0].xstart, 1.5);
  EXPECT_EQ(c.graphs[0].xend, 6);
  EXPECT_EQ(c.graphs[0].xstarttext, "1.5");
  // Level ticks 0, 10, ..., 90 (100 is the end of the ticks, not drawn): labels end-anchored.
  QStringList labels;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text") &&
        xml.attributes().value("text-anchor") == QLatin1String("end"))
      labels << xml.readElementText();
  EXPECT_EQ(labels, QStringList({"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}));
  EXPECT_TRUE(svg.contains(">Two &#60;lines&#62; &#38; more</text>"));
  EXPECT_FALSE(svg.contains(QRegularExpression("=\"-?\\d+,\\d")));   // numbers use "."
}

// Levels of any size the numbers hold: each tick is labelled with the value it stands for (ticks
// below 1e-10 once read 0, and every tick of levels near 1e-12 "0"), and the value axis alike.
TEST(StratChart, TicksOfLevelsAndValuesOfAnySize)
{
  for (const double s : {1e-12, 1e-160, 1.0, 1e12, 1e160}) {
    SCOPED_TRACE(s);
    Columns cols({{"level", {0, 25 * s, 50 * s, 75 * s, 100 * s}}, {"a", {1.5 * s, 2 * s, 2.5 * s, 3 * s, 3.5 * s}}});
    Chart c;
    c.graphs = {panel(Line, 0, 1, 1, 140)};
    c.graphs[0].levelsleft = true;
    // Levels and values beyond 2147483647 once stood at it.
    bracketlevels(c, cols.p, c.bottomlevel, c.toplevel);
    EXPECT_EQ(c.bottomlevel, 0);
    EXPECT_EQ(c.toplevel, 100 * s);
    const QString svg = svgof(c, cols.p);
    EXPECT_EQ(c.graphs[0].xstart, 1.5 * s);
    EXPECT_EQ(c.graphs[0].xend, 3.5 * s);
    QStringList levels, values;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
        const auto anchor = xml.attributes().value("text-anchor");
        const QString text = xml.readElementText();
        if (anchor == QLatin1String("end")) levels << text;
        if (anchor == QLatin1String("middle") && !text.isEmpty()) values << text;
      }
    ASSERT_EQ(levels.size(), 10) << levels.join(' ').toStdString();
    for (int k = 0; k < 10; ++k) {
      bool ok = false;
      const double v = levels[k].toDouble(&ok);
      ASSERT_TRUE(ok) << levels[k].toStdString();
      EXPECT_NEAR(v, 10 * k * s, 1e-9 * s) << levels[k].toStdString();
    }
    ASSERT_GE(values.size(), 2) << values.join(' ').toStdString();
    for (const QString& t : values) {
      bool ok = false;
      const double v = t.toDouble(&ok);
      ASSERT_TRUE(ok) << t.toStdString() << " of " << values.join(' ').toStdString();
      EXPECT_TRUE(v >= 1.5 * s * (1 - 1e-9) && v <= 3.5 * s * (1 + 1e-9)) << t.toStdString() << " of " << values.join(' ').toStdString();
    }
    // The labels differ from each other.
    EXPECT_EQ(QSet<QString>(values.begin(), values.end()).size(), values.size()) << values.join(' ').toStdString();
  }
}

TEST(StratChart, StackedSpindleAndZones)
{
  Columns cols({{"level", {10, 20, 30}},
                {"a", {1, 0, 10}},
                {"b", {1, 0, 30}},
                {"c", {2, 0, 5}},
                {"zone", {}, {"Jurassic", "jurassic", "Nowhere"}}});
  Chart c;
  c.bottomlevel = 10;
  c.toplevel = 30;
  c.graphs = {panel(Stacked, 0, 1, 3)};
  QString svg = svgof(c, cols.p);
  QStringList paths = elements(svg, "path");
  ASSERT_EQ(paths.size(), 3);
  const char* fills[] = {"rgb(128,128,128)", "rgb(0,0,255)", "rgb(255,165,0)"};
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(paths[k].contains(QString("fill=") + fills[k] + " fill-opacity=1.0")) << paths[k].toStdString();
  // Row 1, 1, 2 at level 10 (the bottom, y 335): boundaries at 0, 25, 50, 100 % of the 80-pixel axis.
  EXPECT_TRUE(paths[1].startsWith("d=M 70 335 L")) << paths[1].toStdString();
  EXPECT_TRUE(paths[2].contains(" 130 335 ")) << paths[2].toStdString();   // 50 + 80
  // The all-zero row at level 20 has all its boundaries at 0.
  EXPECT_TRUE(paths[2].contains(" 50 187.5")) << paths[2].toStdString();

  // Spindles: maxima 10 and 30 in a panel 140 wide; the last level starts no bar.
  c.graphs = {panel(Spindle, 0, 1, 2, 140)};
  svg = svgof(c, cols.p);
  QStringList rects = elements(svg, "rect");
  ASSERT_EQ(rects.size(), 2);   // row 1 of each column; row 2 is zero
  EXPECT_TRUE(rects[0].startsWith("width=2.5 ")) << rects[0].toStdString();   // 1 * 100 / 40
  EXPECT_TRUE(rects[0].contains(" x=68.75 ")) << rects[0].toStdString();     // centre 50 + 20
  EXPECT_TRUE(rects[1].contains(" x=128.75 ")) << rects[1].toStdString();    // centre 50 + 80

  // Zones: the table's colour by exact name, white otherwise; one zone fewer than rows.
  c.graphs = {panel(Zones, 0, 4, 4)};
  svg = svgof(c, cols.p);
  rects = elements(svg, "rect");
  ASSERT_EQ(rects.size(), 2);
  EXPECT_TRUE(rects[0].contains("fill=rgb(52,178,201)"));
  EXPECT_TRUE(rects[1].contains("fill=rgb(255,255,255)"));
  EXPECT_EQ(zonecolor("Nowhere"), 0xFFFFFFFFu);
  EXPECT_TRUE(svg.contains("rotate(-90)\" font-size=\"9\" fill=\"rgb(0,0,0)\" font-family=\"Arial\">Jurassic</text>"));
  // Value axis, but no value ticks, for these types.
  EXPECT_EQ(elements(svg, "line").size(), 1);
}

// A data column that starts a row below the level column: each value meets the level of its own
// sheet row, as when the column starts on the level's row with that cell missing.
TEST(StratChart, DataColumnsMeetTheLevelsOfTheirOwnRows)
{
  Columns shifted({{"level", {10, 20, 30, 40}}, {"a", {1, 2, 3}}, {"b", {4, 6, 5}}, {"zone", {}, {"Jurassic", "Cretaceous", "x"}}});
  Columns padded({{"level", {10, 20, 30, 40}}, {"a", {NAN, 1, 2, 3}}, {"b", {NAN, 4, 6, 5}}});
  for (TcolumnP col : shifted.p->columnlist) col->firstrow = 4;
  shifted.p->columnlist[0]->firstrow = 3;
  for (TcolumnP col : padded.p->columnlist) col->firstrow = 3;
  Chart c;
  c.bottomlevel = 10;
  c.toplevel = 40;
  for (int type : {Line, Dots, Stacked, Spindle}) {
    SCOPED_TRACE(type);
    c.graphs = {panel(type, 0, 1, 2, 140)};
    EXPECT_EQ(svgof(c, shifted.p).toStdString(), svgof(c, padded.p).toStdString());
  }
  // The level-10 row holds no zone: zones from 20 to 30 and from 30 to 40.
  c.graphs = {panel(Zones, 0, 3, 3)};
  const QString svg = svgof(c, shifted.p);
  ASSERT_EQ(elements(svg, "rect").size(), 2);
  EXPECT_TRUE(elements(svg, "rect")[0].contains("fill=rgb(52,178,201)"));
}

TEST(StratChart, PdfFileStructure)
{
  // An empty chart: a valid one-page PDF with an empty content stream.
  Chart c;
  QImage bitmap;
  QByteArray pdf;
  ASSERT_TRUE(redrawchart(c, nullptr, bitmap, false, Output::Pdf, &pdf));
  EXPECT_TRUE(pdf.startsWith("%PDF-1.4\r\n1 0 obj"));
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 60 375]"));
  EXPECT_TRUE(pdf.contains("<< /Length 0>>\r\nstream\r\n\r\nendstream"));

  Columns cols({{"level", {0, 50, 100}}, {"a", {1, 2, 3}}, {"t", {}, {"(Upper\\", "Jurassic", "x"}}});
  c.bottomlevel = 0;
  c.toplevel = 100;
  c.graphs = {panel(LineDots, 0, 1, 1), panel(Bars, 0, 1, 1), panel(Zones, 0, 2, 2), panel(Silhouette, 0, 1, 1)};
  c.graphs[0].title = QStringLiteral("a (b");
  ASSERT_TRUE(redrawchart(c, cols.p, bitmap, true, Output::Pdf, &pdf));
  EXPECT_TRUE(pdf.contains("/MediaBox [0 0 460 375]"));
  EXPECT_TRUE(pdf.contains("(a \\(b)Tj"));
  EXPECT_TRUE(pdf.contains("(\\(Upper\\\\)Tj"));
  // The cross-reference table gives each object's byte position; the length is the stream's.
  const int xref = pdf.lastIndexOf("\r\nxref\r\n") + 2;
  const QList<QByteArray> lines = pdf.mid(xref).split('\n');
  for (int obj = 1; obj <= 6; ++obj) {
    const long long at = lines[2 + obj].left(10).toLongLong();
    EXPECT_TRUE(pdf.mid(at).startsWith(QByteArray::number(obj) + " 0 obj")) << obj;
  }
  EXPECT_EQ(pdf.mid(pdf.indexOf("startxref\r\n") + 11).split('\r').front().toLongLong(), xref);
  const int len = pdf.mid(pdf.indexOf("/Length ") + 8).split('>').front().toInt();
  const int start = pdf.indexOf("stream\r\n") + 8, end = pdf.indexOf("\r\nendstream");
  EXPECT_EQ(end - start, len);
  EXPECT_EQ(pdf.indexOf("1 0 obj"), 10);
  EXPECT_TRUE(pdf.contains(" re b Q "));
  EXPECT_TRUE(pdf.contains("f Q "));
  EXPECT_TRUE(pdf.contains("6.12323399573677E-17 1 -1 6.12323399573677E-17 "));
}

TEST(StratChart, SelectionsAndSetupsThatDoNotFit)
{
  Columns cols({{"level", {0, 50, 100}}, {"a", {1, 2, 3}}});
  Chart c;
  c.bottomlevel = 0;
  c.toplevel = 100;
  // Level column beyond the selection: told once per panel; data columns beyond it are skipped.
  c.graphs = {panel(Line, 5, 1, 1), panel(Line, 0, 1, 9), panel(Stacked, 0, 1, 9), panel(Spindle, 0, 4, 9)};
  scripted().clear();
  QImage bitmap;
  EXPECT_TRUE(redrawchart(c, cols.p, bitmap, true));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Mismatch between data selection and chart setup"});
  EXPECT_EQ(bitmap.size(), QSize(460, 375));
  // No selection at all: frames only, no message.
  scripted().clear();
  EXPECT_TRUE(redrawchart(c, nullptr, bitmap, false));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // Equal level ends, and a panel whose values are all equal: no division by zero reaches the file.
  c.bottomlevel = c.toplevel = 50;
  Columns flat({{"level", {50, 50}}, {"a", {2, 2}}});
  c.graphs = {panel(LineDots, 0, 1, 1)};
  c.graphs[0].levelsleft = true;
  const QString svg = svgof(c, flat.p);
  EXPECT_FALSE(svg.contains("nan", Qt::CaseInsensitive));
  EXPECT_FALSE(svg.contains("inf", Qt::CaseInsensitive));
  // A column with no value: X start shows 2147483647 and no value ticks are drawn.
  Columns empty({{"level", {0, 50}}, {"a", {NAN, NAN}}});
  c.bottomlevel = 0;
  c.toplevel = 50;
  c.graphs = {panel(Line, 0, 1, 1)};
  EXPECT_EQ(elements(svgof(c, empty.p), "line").size(), 1);
  EXPECT_EQ(c.graphs[0].xstarttext, "2.1475E9");
  // An X start that does not convert stops the pass; the separator comes back.
  numberSettings().decimalSeparator = ',';
  c.graphs[0].xstarttext = QStringLiteral("abc");
  scripted().clear();
  EXPECT_FALSE(redrawchart(c, cols.p, bitmap, false));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'abc' is not a valid floating point value"});
  EXPECT_EQ(numberSettings().decimalSeparator, ',');
  // Either decimal mark is taken by the pass.
  c.graphs[0].xstarttext = QStringLiteral("1,5");
  EXPECT_TRUE(redrawchart(c, cols.p, bitmap, false));
  EXPECT_EQ(c.graphs[0].xstart, 1.5);
  numberSettings().decimalSeparator = '.';
  scripted().clear();
}

TEST(StratChart, SetupToAndFromTheWorkbook)
{
  Chart c;
  c.chartheight = 420;
  c.bottomlevel = 3.5;
  c.toplevel = -1;
  c.depths = true;
  c.fontname = QStringLiteral("DejaVu Sans");
  c.fontsize = 10.5;
  c.levelticks = 7;
  c.graphs = {panel(Zones, 1, 2, 3, 120), panel(Bars, 0, 1, 1)};
  c.graphs[0].title = QStringLiteral("t");
  c.graphs[0].levelsright = true;
  c.graphs[1].xstarttext = QStringLiteral("0.25");
  StratChartSetup s;
  c.store(s);
  Chart d;
  d.load(s);
  EXPECT_EQ(d.chartheight, 420);
  EXPECT_EQ(d.bottomlevel, 3.5);
  EXPECT_EQ(d.toplevel, -1);
  EXPECT_TRUE(d.depths);
  EXPECT_EQ(d.fontname, "DejaVu Sans");
  EXPECT_EQ(d.fontsize, 10.5);
  EXPECT_EQ(d.levelticks, 7);
  ASSERT_EQ(d.graphs.size(), 2u);
  EXPECT_EQ(d.graphs[0].graphwidth, 120);
  EXPECT_EQ(d.graphs[0].type, Zones);
  EXPECT_EQ(d.graphs[0].levelcolumn, 1);
  EXPECT_EQ(d.graphs[0].dataend, 3);
  EXPECT_TRUE(d.graphs[0].levelsright);
  EXPECT_EQ(d.graphs[1].xstarttext, "0.25");
  EXPECT_EQ(d.chartwidth(), 280);
}

} // namespace
