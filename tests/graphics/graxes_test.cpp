// The axes of every range: ticks and labels on linear and log axes from 1e-300 to 1e300, far from
// zero and narrow, across nearly all the doubles; degenerate and reversed viewports, and the
// graphs that cannot be drawn, which say why.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "grtesthelp.h"
#include "numerics/numbers.h"

namespace {

constexpr double largest = std::numeric_limits<double>::max();

struct Tick {
  double px;
  QString label;
};

// The ticks of the x axis (from the left) or the y axis (from the bottom) of an SVG export, each
// with the label drawn after it.
std::vector<Tick> ticksof(const QString& svg, bool yaxis)
{
  static const QRegularExpression x(QStringLiteral("<line x1=\"([^\"]*)\" y1=\"470\" x2=\"\\1\" y2=\"475\"[^>]*>\\s*"
                                                   "<text x=\"[^\"]*\" y=\"[^\"]*\"[^>]*>([^<]*)</text>"));
  static const QRegularExpression y(QStringLiteral("<line x1=\"55\" y1=\"([^\"]*)\" x2=\"60\" y2=\"\\1\"[^>]*>\\s*"
                                                   "<text x=\"[^\"]*\" y=\"[^\"]*\" font-size=\"[^\"]*\" text-anchor=\"end\"[^>]*>([^<]*)</text>"));
  std::vector<Tick> out;
  for (auto it = (yaxis ? y : x).globalMatch(svg); it.hasNext();) {
    const auto m = it.next();
    out.push_back({m.captured(1).toDouble(), m.captured(2)});
  }
  return out;
}

// A label in the general format of the axes: digits, at most one point, an exponent of two or
// three digits with its sign.
bool generalformat(const QString& s)
{
  static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?(E[+-][0-9]{2,3})?$"));
  return re.match(s).hasMatch();
}

// Half a unit of a label's last digit.
double halfunit(const QString& s)
{
  const qsizetype e = s.indexOf(QLatin1Char('E'));
  const QString mantissa = e < 0 ? s : s.left(e);
  const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
  const int decimals = point < 0 ? 0 : static_cast<int>(mantissa.size() - point - 1);
  const int exponent = e < 0 ? 0 : s.mid(e + 1).toInt();
  return 0.5 * std::pow(10.0, exponent - decimals);
}

double labelvalue(const QString& s)
{
  double v = std::nan("");
  EXPECT_TRUE(parsenumber(s.toStdString(), '.', v)) << s.toStdString();
  return v;
}

struct AxisCase {
  double lo, hi;
  bool log;
  int ticks = 11;
  bool absolute = false; // labels of counts drawn both ways (a bihistogram): absolutey, flipped on x
};

// Every tick within its axis, every label in the general format, distinct from the others, in
// the order of the axis, and the number its tick stands for to within the label's last digit
// (on a log axis, the power of ten of its tick).
void expectlabelled(const AxisCase& c, bool yaxis)
{
  Graph g = yaxis ? makegraph(720, 540, 0, 1, c.lo, c.hi) : makegraph(720, 540, c.lo, c.hi, 0, 1);
  (yaxis ? g->logy : g->logx) = c.log;
  (yaxis ? g->mintick2 : g->mintick) = c.ticks;
  g->absolutey = c.absolute;
  g->flipaxes = c.absolute && !yaxis;
  ASSERT_TRUE(grcannotdraw(g.get()).isEmpty()) << grcannotdraw(g.get()).toStdString();
  const std::vector<Tick> ticks = ticksof(svgof(g.get()), yaxis);
  ASSERT_GE(ticks.size(), 2u);
  const double start = yaxis ? 470 : 60, length = yaxis ? -400 : 600;
  std::set<QString> seen;
  double previous = -std::numeric_limits<double>::infinity();
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.label.toStdString());
    const double f = (t.px - start) / length;
    EXPECT_GE(f, -1e-12);
    EXPECT_LE(f, 1 + 1e-12);
    EXPECT_TRUE(generalformat(t.label));
    EXPECT_TRUE(seen.insert(t.label).second) << "twice";
    // The pixel's share of the axis, rounded by the export's 15 digits.
    const double at = (1 - f) * c.lo + f * c.hi;
    const double slack = 1e-12 * (c.hi / 2 - c.lo / 2) * 2;
    if (c.log) {
      // Mantissa and exponent apart: a label may stand for a number beyond the doubles.
      const qsizetype e = t.label.indexOf(QLatin1Char('E'));
      const QString mantissa = e < 0 ? t.label : t.label.left(e);
      const double m = labelvalue(mantissa);
      const double decades = std::log10(m) + (e < 0 ? 0 : t.label.mid(e + 1).toInt());
      EXPECT_GT(m, 0);
      EXPECT_NEAR(decades, at, std::log10(1 + halfunit(mantissa) / m) + 1e-9 + slack);
      EXPECT_GT(decades, previous);
      previous = decades;
    } else {
      const double v = labelvalue(t.label);
      EXPECT_LE(std::fabs(v - at), halfunit(t.label) * (1 + 1e-9) + std::fabs(slack));
      EXPECT_GT(v, previous);
      previous = v;
    }
  }
}

} // namespace

// A table of axes: linear ranges at every scale of the doubles, narrow ones far from zero, ones
// across nearly all the numbers; log axes over decades to the ends of the doubles and beyond
// them, and between two near powers. On x and on y.
TEST(GrAxes, EveryRangeIsLabelledApart)
{
  std::vector<AxisCase> cases;
  const double scales[] = {1e-300, 1e-200, 1e-150, 1e-20, 1e-5, 1, 1e5, 1e20, 1e150, 1e200, 1e300};
  const double ranges[][2] = {{0, 1}, {-1, 1}, {-3.7, 12.2}, {0.001, 0.0013}, {1, 1.0001}, {1000.0001, 1000.0002},
                              {-14.4, 0}, {5, 5.5}};
  for (const double s : scales)
    for (const auto& r : ranges) cases.push_back({r[0] * s, r[1] * s, false});
  const AxisCase others[] = {
      {-1e308, 1e308, false},
      {-largest, largest, false},
      {0, largest, false},
      {1e-300, 2e-300, false},
      {1e12, 1e12 + 1, false},
      {-1e15 - 10, -1e15, false},
      {123456789, 123456789.001, false},
      {1, 1 + 1e-12, false},
      {12345, 12355, false},
      {0, 10, false, 2},
      {1.1, 1.9, false, 2},  // one step across: no tick of the division within, the ends are labelled
      {-3, 3, true},
      {-3, 3, true, 7},
      {-12, -9, true},
      {0, 40, true},
      {0, 3, true},
      {-0.5, 0.5, true},
      {2, 2.0001, true},
      {-300, 300, true},
      {-308, -290, true},
      {300, 320, true},   // numbers beyond the doubles
      {-330, -300, true},
      {-1, 1, true, 25},
      // A log axis labels positive values, whatever the sign of their logarithms.
      {-3, 3, true, 11, true},
      {-10, 0.5, true, 11, true},
      {0, 40, false, 11, true},
  };
  cases.insert(cases.end(), std::begin(others), std::end(others));
  for (const AxisCase& c : cases)
    for (const bool yaxis : {false, true}) {
      SCOPED_TRACE(testing::Message() << (c.log ? "log " : "") << c.lo << " .. " << c.hi << (yaxis ? " on y" : " on x"));
      expectlabelled(c, yaxis);
    }
}

// Labels of a narrow graph: too wide for the room between their ticks, they are drawn smaller,
// at least half the font's size, and past that only every k-th tick is labelled, from the first.
TEST(GrAxes, ANarrowGraphLabelsFewerTicksRatherThanUnreadablySmall)
{
  for (const int width : {720, 330, 250}) {
    SCOPED_TRACE(width);
    Graph g = makegraph(width, 300, 4.5e-300, 1.65e-299, 0, 1);
    const QString svg = svgof(g.get());
    // A tick mark of the horizontal axis (230 to 235 on this height) and the label under it.
    static const QRegularExpression label(QStringLiteral(
        "<line x1=\"([^\"]*)\" y1=\"230\" x2=\"\\1\" y2=\"235\"[^>]*>\\s*<text x=\"([^\"]*)\" y=\"[^\"]*\" "
        "font-size=\"([^\"]*)\"[^>]*>([^<]+)</text>"));
    std::vector<double> xs;
    for (auto it = label.globalMatch(svg); it.hasNext();) {
      const auto m = it.next();
      EXPECT_GE(m.captured(3).toDouble(), 0.5 * g->fontsize - 1e-9) << m.captured(4).toStdString();
      xs.push_back(m.captured(2).toDouble());
    }
    ASSERT_GE(xs.size(), 2u);
    // Centres apart by more than the widest label at half the font could need (8 characters).
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i] - xs[i - 1], 0.5 * g->fontsize * 0.6 * 8);
  }
  // A short graph: the labels of the vertical axis a line of text apart at least.
  for (const int height : {540, 190}) {
    SCOPED_TRACE(height);
    Graph g = makegraph(300, height, 0, 4, 0, 2);
    const std::vector<Tick> ys = ticksof(svgof(g.get()), true);
    ASSERT_GE(ys.size(), 2u);
    for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GE(std::fabs(ys[i].px - ys[i - 1].px), g->fontsize) << ys[i].label.toStdString();
  }
}

// Labels that were once written wrongly (exponent decimals, "0.0", 26-digit integers, equal
// neighbours), as they read now.
TEST(GrAxes, LabelsReadAsTheNumbersTheyStandFor)
{
  auto xlabels = [](double lo, double hi, bool log, int ticks) {
    Graph g = makegraph(720, 540, lo, hi, 0, 1);
    g->logx = log;
    g->mintick = ticks;
    QStringList out;
    for (const Tick& t : ticksof(svgof(g.get()), false)) out << t.label;
    return out.join(QLatin1Char(' '));
  };
  EXPECT_EQ(xlabels(-3, 3, true, 7), QStringLiteral("0.001 0.01 0.1 1 10 100 1000"));
  EXPECT_EQ(xlabels(-12, -9, true, 4), QStringLiteral("1E-12 1E-11 1E-10 1E-09"));
  EXPECT_EQ(xlabels(-12, -9, true, 11), QStringLiteral("1E-12 3.16E-12 1E-11 3.16E-11 1E-10 3.16E-10 1E-09"));
  EXPECT_EQ(xlabels(0, 40, true, 11), QStringLiteral("1 1E+05 1E+10 1E+15 1E+20 1E+25 1E+30 1E+35 1E+40"));
  EXPECT_EQ(xlabels(0, 3, true, 11), QStringLiteral("1 3.16 10 31.6 100 316 1000"));
  EXPECT_EQ(xlabels(1000.0001, 1000.0002, false, 11),
            QStringLiteral("1000.00010 1000.00011 1000.00012 1000.00013 1000.00014 1000.00015 1000.00016 1000.00017 "
                           "1000.00018 1000.00019 1000.00020"));
  EXPECT_EQ(xlabels(12345, 12355, false, 6), QStringLiteral("12346 12348 12350 12352 12354"));
  EXPECT_EQ(xlabels(5000, 12500, false, 4), QStringLiteral("5000 7500 10000 12500"));
  // Across nearly all the numbers.
  EXPECT_EQ(xlabels(-1e308, 1e308, false, 11),
            QStringLiteral("-1E+308 -8E+307 -6E+307 -4E+307 -2E+307 0E+00 2E+307 4E+307 6E+307 8E+307 1E+308"));
}

// The ticks of grticks: decimals enough to write every tick as the number it stands for.
TEST(GrTicks, DigitsTellTicksApart)
{
  struct Case {
    std::vector<double> ticks;
    double step;
    int digits, decimals;
    bool exponent;
  } cases[] = {
      {{0, 0.25, 0.5, 0.75}, 0.25, 4, 2, false},
      {{1000.0001, 1000.00011, 1000.00012}, 1e-5, 9, 5, false},
      {{12346, 12348}, 2, 5, 0, false},
      {{5000, 7500, 10000, 12500}, 2500, 4, 0, false},      // mixed notations: all fixed, none with decimals
      {{0, 1e12, 2e12}, 1e12, 4, 0, true},
      {{1e20, 1.00000000000001e20}, 1e6, 15, 14, true},
      {{-1.5e-300, -1.35e-300}, 1.5e-301, 4, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ticks.front() << " step " << c.step);
    EXPECT_EQ(grtickdigits(c.ticks, c.step), c.digits);
    int decimals = -1;
    bool exponent = !c.exponent;
    grlabelformat(c.ticks, c.step, decimals, exponent);
    EXPECT_EQ(decimals, c.decimals);
    EXPECT_EQ(exponent, c.exponent);
  }
  // Log labels: the digits that place each within a hundredth of a step; whole numbers of up to
  // four digits whole; beyond the doubles in exponent notation.
  auto log = [](std::vector<double> decades, double step) {
    QStringList out;
    for (const QString& s : grlogticklabels(decades, step)) out << s;
    return out.join(QLatin1Char(' '));
  };
  EXPECT_EQ(log({-3, -2.25, -1.5}, 0.75), QStringLiteral("0.001 0.0056 0.032"));
  EXPECT_EQ(log({10 * std::log10(2.0), 12 * std::log10(2.0), -3 * std::log10(2.0)}, 2 * std::log10(2.0)),
            QStringLiteral("1024 4096 0.125"));
  EXPECT_EQ(log({400, -400, 2.9999999999999996}, 1), QStringLiteral("1E+400 1E-400 1000"));
}

// A range all on one value gets a width about it, data at the ends of the doubles keep their
// range (autoscaled in double precision), coordinates that are no numbers are passed over: every
// such graph is drawn, with numbers on both axes.
TEST(GrScaling, EveryDataGetsARangeToDraw)
{
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct Case {
    std::vector<double> x, y;
    bool logx;
    double lo, hi;  // the x range expected (nice limits on x)
  } cases[] = {
      {{5, 5, 5}, {1, 1, 1}, false, 4, 6},
      {{0, 0, 0}, {0, 0, 0}, false, -2, 2},                     // -1 .. 1, made nice
      {{-2e-300, -2e-300}, {1, 2}, false, -2.24e-300, -1.76e-300},  // a tenth each way, padded
      {{1e-300, 2e-300}, {1, 2}, false, 1e-300, 3e-300},
      {{1e300, 1e300}, {1, 2}, false, 0.88e300, 1.12e300},
      {{largest, largest}, {1, 2}, false, 1.5999468900274610e308, largest},
      {{-1e308, 1e308}, {1, 2}, false, -1.2e308, 1.2e308},
      {{100, 100}, {1, 2}, true, 1.76, 2.24},                  // decades
      {{1, nan, 3, inf, -inf}, {1, 2, nan, inf, 4}, false, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x.front() << " .. " << c.x.back());
    Graph g = makegraph();
    g->logx = c.logx;
    for (std::size_t i = 0; i < c.x.size(); ++i) gradddot(g.get(), c.x[i], c.y[i], 2, 0xFFFF0000u);
    grautoscale(g.get(), true, true);
    EXPECT_NEAR(g->xscalestart, c.lo, 1e-5 * std::fabs(c.lo) + 1e-12 * std::fabs(c.hi));
    EXPECT_NEAR(g->xscaleend, c.hi, 1e-5 * std::fabs(c.hi));
    EXPECT_LT(g->yscalestart, g->yscaleend);
    EXPECT_TRUE(std::isfinite(g->yscalestart) && std::isfinite(g->yscaleend));
    EXPECT_TRUE(grcannotdraw(g.get()).isEmpty()) << grcannotdraw(g.get()).toStdString();
    EXPECT_TRUE(grdraw(g.get()));
    const QString svg = svgof(g.get());
    EXPECT_GE(ticksof(svg, false).size(), 2u);
    EXPECT_GE(ticksof(svg, true).size(), 2u);
  }
  // Without nice limits a single value gets a tenth of itself each way.
  Graph g = makegraph();
  gradddot(g.get(), 0.5, 2, 2, 0xFFFF0000u);
  grautoscale(g.get(), false, false);
  EXPECT_DOUBLE_EQ(g->xscalestart, 0.45);
  EXPECT_DOUBLE_EQ(g->xscaleend, 0.55);
  EXPECT_DOUBLE_EQ(g->yscalestart, 1.8);
  EXPECT_DOUBLE_EQ(g->yscaleend, 2.2);
}

// A graph that cannot be drawn says why on its picture, in the program's numbers, and the
// exports refuse with the same words; nothing reads "nan" or "inf".
TEST(GrDraw, GraphsThatCannotBeDrawnSayWhy)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double xs, xe, ys, ye;
    const char* says;
  } cases[] = {
      {5, 2, 0, 1, "The graph cannot be drawn: its x axis starts at 5, above its end at 2."},
      {0, 1, 2.5, 2.5, "The graph cannot be drawn: its y axis starts and ends at 2,5."},
      {std::nan(""), 1, 0, 1, "The graph cannot be drawn: its x axis has no finite start and end."},
      {0, 1, -inf, inf, "The graph cannot be drawn: its y axis has no finite start and end."},
      {1e-320, 2e-320, 0, 1, "The graph cannot be drawn: its x axis from 1E-320 to 2E-320 is too short to draw."},
  };
  numberSettings().decimalSeparator = ',';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Graph g = makegraph(400, 300, c.xs, c.xe, c.ys, c.ye);
    gradddot(g.get(), 0.5, 0.5, 2, 0xFFFF0000u);
    EXPECT_EQ(grcannotdraw(g.get()), QString::fromLatin1(c.says));
    EXPECT_FALSE(grdraw(g.get()));
    int ink = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) ink += g->bitmap.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 100);
    EXPECT_TRUE(svgof(g.get()).isEmpty());
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(grsavegraph(g.get(), dir.filePath(QStringLiteral("g.svg")), GrFormat::Svg, error));
    EXPECT_EQ(error, QString::fromLatin1(c.says));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("g.svg"))));
  }
  numberSettings().decimalSeparator = '.';
  // Reversed back, the graph draws again.
  Graph g = makegraph(400, 300, 5, 2, 0, 1);
  std::swap(g->xscalestart, g->xscaleend);
  grsetscale(g.get());
  EXPECT_TRUE(grcannotdraw(g.get()).isEmpty());
  EXPECT_TRUE(grdraw(g.get()));
}

// Category names beside the plot area: a long one ("Sepal.Length") is drawn smaller rather than
// cut at the picture's edge, flipped along the left margin or turned under the plot area; the
// SVG stands each flipped name on the baseline the screen draws it on, not a line higher.
TEST(GrAxes, CategoryNamesStandWholeAndWhereTheScreenDrawsThem)
{
  struct Case {
    bool flip;
    int rotation;
    const char* name;
  };
  const Case cases[] = {{true, 90, "Sepal.Length"}, {false, 90, "Sepal.Length"}, {false, 45, "Sepal.Length.in.mm"},
                        {false, 0, "Sepal.Length"}, {true, 90, "WWWWWWWWWWWWWWWWWWW"}, {true, 90, "a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.flip ? " flipped" : "") << " at " << c.rotation);
    Graph g = makegraph(400, 360, 0, 4, 0, 4);
    g->xlabels = true;
    g->flipaxes = c.flip;
    g->vertfontrotation = c.rotation;
    g->M = 3;
    g->xlabelstringlist = {QString::fromLatin1(c.name), QStringLiteral("b"), QString::fromLatin1(c.name) + QStringLiteral("2")};
    const QString svg = svgof(g.get());
    int names = 0;
    for (const grdrawntext& t : g->drawntexts) {
      if (!t.text.startsWith(QString::fromLatin1(c.name).left(19)) && t.text != QStringLiteral("b")) continue;
      ++names;
      EXPECT_TRUE(QRectF(0, 0, 400, 360).contains(t.box)) << t.text.toStdString() << " at " << t.box.left() << ", " << t.box.bottom();
      if (!c.flip) continue;
      EXPECT_LE(t.box.right(), 57.5) << "left of the axis";
      static const QRegularExpression at(QStringLiteral("<text x=\"57\" y=\"([^\"]*)\"[^>]*>([^<]*)</text>"));
      bool found = false;
      for (auto it = at.globalMatch(svg); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2) != t.text) continue;
        found = true;
        const double base = m.captured(1).toDouble();
        EXPECT_GT(base, t.box.center().y()) << "the baseline in the lower half of the name";
        EXPECT_LE(base, t.box.bottom());
      }
      EXPECT_TRUE(found) << t.text.toStdString();
    }
    EXPECT_EQ(names, 3);
  }
}

// Legend entries too long for the room right of them are drawn smaller, all alike, and whole on
// the screen and in the exports, never cut short; in one column and in several.
TEST(GrLegend, EntriesStandWholeInsideThePicture)
{
  const QString lng = QStringLiteral("Sepal.Length of the specimens from the Gaspe peninsula");
  for (const int n : {2, 9}) {
    SCOPED_TRACE(n);
    Graph g = makegraph(260, 300, 0, 4, 0, 4);
    g->legend = true;
    g->legendcolors.assign(static_cast<std::size_t>(n) + 1, 0xFFFF0000u);
    for (int i = 1; i <= n; ++i) g->legendstringlist << (i == n ? lng : QStringLiteral("e%1").arg(i));
    const QString svg = svgof(g.get());
    EXPECT_TRUE(svg.contains(QStringLiteral(">Sepal.Length of the specimens from the Gaspe peninsula</text>")));
    int entries = 0;
    for (const grdrawntext& t : g->drawntexts) {
      if (!g->legendstringlist.contains(t.text)) continue;
      ++entries;
      EXPECT_TRUE(QRectF(0, 0, 260, 300).contains(t.box)) << t.text.toStdString() << " ends at " << t.box.right();
    }
    EXPECT_EQ(entries, n);
    EXPECT_EQ(g->fontsize, 11);  // the graph's own font is left as it was
  }
}
