// Every graph window of the menus under every axis option it offers, on data from below 1 to
// above 1000: (a) each tick label is the value at its tick, rising with the axis; (b) every text
// stands whole inside the picture at the window's normal and smallest sizes; (c) the SVG and PDF
// exports put every text where the screen does, and the PNG is the screen's picture. A graph
// window of the menus neither run nor listed with its reason fails the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "ScriptedDialogs.h"
#include "graphobjects.h"
#include "analyses/diversity/diversityForm.h"
#include "app/menudispatch.h"
#include "graphics/graphics.h"
#include "graphics/grexport.h"
#include "graphics/grsave.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "plots/boxplotForm.h"
#include "plots/bubbleplotForm.h"
#include "plots/graphForm.h"
#include "plots/graphXYerrorForm.h"
#include "plots/graphxyForm.h"
#include "plots/histogramForm.h"
#include "plots/matrixplotForm.h"
#include "plots/mosaicForm.h"
#include "plots/normprobForm.h"
#include "plots/percentilesForm.h"
#include "plots/piechartForm.h"
#include "plots/polarplotForm.h"
#include "plots/radarForm.h"
#include "plots/stackedchartForm.h"
#include "plots/ternaryForm.h"
#include "widgets/GraphView.h"
#include "widgets/formregistry.h"
#include "widgets/graphprefForm.h"

namespace {

class GraphAxes : public MainWindowTest {
protected:
  GraphAxes() : MainWindowTest(true) {}
  void SetUp() override
  {
    setGraphFontOverride(QStringLiteral("DejaVu Sans"));
    MainWindowTest::SetUp();
  }
};

// Values from 0.02 to 8000 under long names, as researchers' columns are named.
void fillsheet(MainWindowTest& t, const std::function<void(int, const QString&, const QStringList&)>& column)
{
  (void)t;
  column(4, QStringLiteral("Sepal.Length"), {"0.02", "0.5", "3", "40", "700", "2500", "8000", "0.3", "15", "1200", "6", "90"});
  column(5, QStringLiteral("Petal.Width.cm"), {"0.7", "2", "0.05", "300", "1500", "12", "4000", "9", "0.9", "60", "250", "3"});
  column(6, QStringLiteral("Leaf.Area.mm2"), {"5", "0.08", "30", "2", "900", "7000", "0.4", "110", "1800", "20", "1", "45"});
  column(7, QStringLiteral("Root.Depth.cm"), {"0.6", "14", "2", "0.09", "75", "3", "1100", "9", "500", "0.2", "33", "6000"});
  // Counts of species in three samples, for the diversity indices.
  column(8, QStringLiteral("Sample.North.Slope"), {"2500", "1", "3", "40", "7", "0", "12", "1", "5", "300", "2", "9"});
  column(9, QStringLiteral("Sample.South.Slope"), {"1", "1800", "6", "0", "22", "4", "1", "90", "3", "2", "15", "1"});
  column(10, QStringLiteral("Sample.Valley.Floor"), {"3", "2", "1", "5000", "8", "1", "60", "2", "4", "1", "1", "7"});
}

using Opener = std::function<AnalysisForm*(TmainForm*)>;
template <class T>
AnalysisForm* opener(TmainForm* m)
{
  return findorcreateform<T>(m);
}

// A window of the table: which of the axes carry numbers (Log x and Log y apply to those), and
// whether the window has its own "Flip axes".
struct Member {
  const char* item;
  Opener open;
  bool xnumeric, ynumeric;
  std::vector<int> columns = {4, 5, 6};
};

// The graph windows of the menus that the table does not run, with the reason.
const std::map<QString, const char*> notrun = {
    {"MenuItemBasket", "a collection of other windows' graphs, not a graph window of its own"},
    {"MenuItem3dPlot", "a turned three-dimensional scene, drawn by the scene renderer without these axes"},
    {"MenuItemSurface", "a turned three-dimensional scene, drawn by the scene renderer without these axes"},
    {"MenuItemParamsurf", "a turned three-dimensional scene, drawn by the scene renderer without these axes"},
    {"MenuItemMosaic", "reads a contingency table with its level names in the first column; it has no numeric axes"},
    {"MenuItemNetwork", "needs a similarity matrix; it has no numeric axes and its labels are tested with the network plot"},
};

const std::vector<Member>& members()
{
  static const std::vector<Member> list = {
      {"Graph", opener<TgraphForm>, true, true},
      {"XYGraph", opener<TgraphxyForm>, true, true, {4, 5, 6, 7}},
      {"XYGraphError", opener<TgraphXYerrorForm>, true, true, {4, 5, 6, 7}},
      {"Histogram", opener<ThistogramForm>, true, true},
      {"Boxplot", opener<TboxplotForm>, false, true},
      {"MenuItemPiechart", opener<TpiechartForm>, false, false},
      {"Stackedchart", opener<TstackedchartForm>, false, true},
      {"Percentiles", opener<TpercentilesForm>, true, true},
      {"Normalprob", opener<TnormprobForm>, true, true},
      {"Ternary", opener<TternaryForm>, false, false},
      {"Bubble", opener<TbubbleplotForm>, true, true},
      {"Matrixplot", opener<TmatrixplotForm>, false, false},
      {"MenuItemRadar", opener<TradarForm>, false, false},
      {"MenuItemPolar", opener<TpolarplotForm>, false, false, {4, 5, 6, 7}},
      {"MenuItemDiversity", opener<TdiversityForm>, false, true, {8, 9, 10}},
  };
  return list;
}

// typed: the viewport typed into the graph settings, a middle part of the graph's own (1), or the
// same from high to low (2).
struct Option {
  const char* name;
  bool logx, logy, flip;
  int typed = 0;
};
const Option options[] = {
    {"linear", false, false, false},
    {"Log x", true, false, false},
    {"Log y", false, true, false},
    {"Log x and Log y", true, true, false},
    {"Flip axes", false, false, true},
    {"Flip axes, Log y", false, true, true},
    {"typed ranges", false, false, false, 1},
    {"typed ranges, Log x and Log y", true, true, false, 1},
    {"reversed ranges", false, false, false, 2},
};

// The middle of start .. end typed as the user types numbers, the other way round when reversed.
void typerange(QLineEdit* start, QLineEdit* end, double lo, double hi, bool reversed)
{
  const double a = lo + 0.1 * (hi - lo), b = hi - 0.2 * (hi - lo);
  start->setText(QString::number(reversed ? b : a, 'g', 6));
  end->setText(QString::number(reversed ? a : b, 'g', 6));
}

// A text as an export writes it: where it stands, and the box the screen drew it in.
struct Written {
  QString text;
  double x = 0, y = 0; // the anchor (SVG) or start (PDF), y the baseline, in screen pixels
  QString anchor;      // start, middle or end
  bool turned = false;
};

double number(const QString& s)
{
  bool ok = false;
  const double v = s.toDouble(&ok);
  EXPECT_TRUE(ok) << s.toStdString();
  return v;
}

QString attribute(const QString& tag, const char* name)
{
  const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(QLatin1String(name)));
  const QRegularExpressionMatch m = re.match(tag);
  return m.hasMatch() ? m.captured(1) : QString();
}

std::vector<Written> svgtexts(const QString& svg)
{
  std::vector<Written> out;
  static const QRegularExpression text(QStringLiteral("<text ([^>]*)>([^<]*)</text>"));
  static const QRegularExpression turn(QStringLiteral("translate\\(([^,]+),([^)]+)\\)"));
  for (auto it = text.globalMatch(svg); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    Written w;
    w.text = m.captured(2);
    const QString tag = m.captured(1), transform = attribute(tag, "transform");
    if (!transform.isEmpty()) {
      const QRegularExpressionMatch t = turn.match(transform);
      if (!t.hasMatch()) continue;
      w.turned = true;
      w.x = number(t.captured(1));
      w.y = number(t.captured(2));
    } else {
      w.x = number(attribute(tag, "x"));
      w.y = number(attribute(tag, "y"));
      w.anchor = attribute(tag, "text-anchor");
    }
    out.push_back(w);
  }
  return out;
}

std::vector<Written> pdftexts(const QString& pdf, double H)
{
  std::vector<Written> out;
  static const QRegularExpression plain(
      QStringLiteral("BT /F1 [-0-9.eE+]+ Tf ([-0-9.eE+]+) ([-0-9.eE+]+) Td \\(((?:\\\\.|[^\\\\)])*)\\)Tj ET"));
  static const QRegularExpression turned(QStringLiteral(
      "BT /F1 [-0-9.eE+]+ Tf [-0-9.eE+]+ [-0-9.eE+]+ [-0-9.eE+]+ [-0-9.eE+]+ ([-0-9.eE+]+) ([-0-9.eE+]+) Tm 0 0 Td "
      "\\(((?:\\\\.|[^\\\\)])*)\\)Tj ET"));
  for (const auto* re : {&plain, &turned})
    for (auto it = re->globalMatch(pdf); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      Written w;
      w.text = m.captured(3);
      w.x = number(m.captured(1));
      w.y = H - number(m.captured(2));
      w.anchor = QStringLiteral("start");
      w.turned = re == &turned;
      out.push_back(w);
    }
  return out;
}

// (c) Every text of an export stands where the screen drew the same text, and every text of the
// screen is in the export.
void expectexportlikescreen(const std::vector<grdrawntext>& screen, const std::vector<Written>& written, bool pdf)
{
  std::vector<bool> used(screen.size(), false);
  int nonempty = 0;
  for (const Written& w : written) {
    if (w.text.isEmpty()) continue;
    ++nonempty;
    double best = 1e300;
    std::size_t at = screen.size();
    for (std::size_t i = 0; i < screen.size(); ++i) {
      if (used[i] || (pdf ? grpdfescape(screen[i].text) : grxmlescape(screen[i].text)) != w.text) continue;
      const QRectF& b = screen[i].box;
      double off;
      if (w.turned) {
        // The turning point lies on the text's box.
        off = b.adjusted(-3, -3, 3, 3).contains(QPointF(w.x, w.y)) ? 0 : 1e6;
      } else {
        const double ax = w.anchor == QLatin1String("end") ? b.right() : w.anchor == QLatin1String("middle") ? b.center().x() : b.left();
        // The baseline in the lower half of the box: neither above the text nor below it.
        const double dy = w.y < b.top() + b.height() / 2 ? b.top() + b.height() / 2 - w.y : w.y > b.bottom() + 1 ? w.y - b.bottom() - 1 : 0;
        off = std::fabs(w.x - ax) + dy;
      }
      if (off < best) {
        best = off;
        at = i;
      }
    }
    if (at == screen.size()) {
      ADD_FAILURE() << (pdf ? "PDF" : "SVG") << " text \"" << w.text.toStdString() << "\" is not on the screen";
      continue;
    }
    used[at] = true;
    const QRectF& b = screen[at].box;
    EXPECT_LE(best, 2.0) << (pdf ? "PDF" : "SVG") << " text \"" << w.text.toStdString() << "\" at " << w.x << ", " << w.y
                         << " stands apart from the screen's box " << b.left() << ", " << b.top() << " .. " << b.right()
                         << ", " << b.bottom();
  }
  const auto shown = std::count_if(screen.begin(), screen.end(), [](const grdrawntext& t) { return !t.text.isEmpty(); });
  EXPECT_EQ(nonempty, shown) << (pdf ? "PDF" : "SVG") << ": every text of the screen, once";
}

// (b)
void expectwhole(const std::vector<grdrawntext>& screen, QSize size)
{
  const QRectF picture(-0.5, -0.5, size.width() + 1, size.height() + 1);
  for (const grdrawntext& t : screen) {
    if (t.text.isEmpty()) continue;
    EXPECT_TRUE(picture.contains(t.box)) << "\"" << t.text.toStdString() << "\" at " << t.box.left() << ", " << t.box.top()
                                         << " .. " << t.box.right() << ", " << t.box.bottom() << " in " << size.width()
                                         << " x " << size.height();
  }
}

// (a) The numbers beside the axes are the values at their ticks (10 to the tick on a log axis),
// rising along the axis. Returns how many were read.
int expectticklabels(grcontextP g)
{
  const double H = g->bitmap.height();
  struct Read {
    double at, value, expected;
    bool log;
  };
  std::vector<Read> xs, ys;
  for (const grdrawntext& t : g->drawntexts) {
    double v;
    if (t.text.isEmpty() || !parsenumber(t.text.toStdString(), '.', v)) continue;
    const QRectF& b = t.box;
    if (std::fabs(b.top() - (H - 65)) <= 1.5 && !g->centerAx) {
      const double w = g->xscalestart + (b.center().x() - 60) / g->scalex;
      double u = g->flipaxes && g->absolutey && !g->logx ? std::fabs(w) : w;
      xs.push_back({w, v, g->logx ? std::pow(10.0, u) : u, g->logx});
    } else if (std::fabs(b.right() - 53) <= 1.5 && !g->centerAx && !g->ylabels) {
      const double w = g->yscalestart + (H - 70 - b.center().y()) / g->scaley;
      double u = g->negativey ? -w : w;
      if (g->absolutey && !g->logy && !g->linearizey) u = std::fabs(u);
      ys.push_back({w, v, g->linearizey ? std::pow(2.0, u) : g->logy ? std::pow(10.0, u) : u, g->logy || g->linearizey});
    }
  }
  auto check = [](std::vector<Read>& labels, double scale, bool rising, const char* axis) {
    std::sort(labels.begin(), labels.end(), [](const Read& a, const Read& b) { return a.at < b.at; });
    double step = 1e300;
    for (std::size_t i = 1; i < labels.size(); ++i) step = std::min(step, labels[i].at - labels[i - 1].at);
    if (labels.size() < 2) step = 1 / scale;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const Read& r = labels[i];
      // A label rounds its value to the digits of its step, and stands within a pixel or two.
      const double slack = 0.02 * step + 2 / scale;
      if (r.log)
        EXPECT_NEAR(std::log10(r.value), std::log10(r.expected), slack + 0.03) << axis << " label " << r.value << " for " << r.expected;
      else
        EXPECT_NEAR(r.value, r.expected, slack) << axis << " label " << r.value;
      if (rising && i > 0) {
        EXPECT_GT(r.value, labels[i - 1].value) << axis << " labels fall";
      }
    }
  };
  check(xs, g->scalex, !(g->flipaxes && g->absolutey) || g->logx, "x");
  check(ys, g->scaley, (!g->negativey && !g->absolutey) || g->logy, "y");
  return static_cast<int>(xs.size() + ys.size());
}

// The window's graph, its page brought to the front.
GraphView* viewof(AnalysisForm* w)
{
  const QList<GraphView*> views = w->findChildren<GraphView*>();
  for (GraphView* v : views)
    if (v->isVisible()) return v;
  if (views.isEmpty()) return nullptr;
  for (QWidget* p = views.front(); p && p != w; p = p->parentWidget()) {
    QWidget* stack = p->parentWidget();
    if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr)) tabs->setCurrentWidget(p);
  }
  QApplication::processEvents();
  return views.front();
}

// The picture as the screen shows it, then the three checks on it.
void checkpicture(GraphView* view, bool axes, int& labels)
{
  view->redraw();
  view->drawpending();   // as on screen
  grcontextP g = view->graph();
  if (g->bitmap.width() < grminimumwidth || g->bitmap.height() < grminimumheight) return;
  // A viewport from high to low draws nothing but says why, on screen and in every export.
  if (!grcannotdraw(g).isEmpty()) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(grsavegraph(g, dir.filePath(QStringLiteral("g.svg")), GrFormat::Svg, error));
    EXPECT_FALSE(error.isEmpty());
    return;
  }
  const std::vector<grdrawntext> screen = g->drawntexts;
  const QImage picture = g->bitmap.copy();
  expectwhole(screen, picture.size());
  if (axes) labels += expectticklabels(g);
  // A title the graph gives an axis is drawn beside it, flipped or not.
  if (g->axes && !g->ternary)
    for (const QString& title : {g->xlabeltext, g->ylabeltext}) {
      if (title.isEmpty()) continue;
      EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&](const grdrawntext& t) { return t.text == title; }))
          << "the axis title \"" << title.toStdString() << "\" is not drawn";
    }
  expectexportlikescreen(screen, svgtexts(QString::fromUtf8(exportof(g, false))), false);
  expectexportlikescreen(screen, pdftexts(QString::fromLatin1(exportof(g, true)), picture.height()), true);
  EXPECT_TRUE(g->bitmap == picture) << "an export redraws the screen's picture alike";
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("g.png"));
  QString error;
  ASSERT_TRUE(grsavegraph(g, png, GrFormat::Png, error)) << error.toStdString();
  EXPECT_TRUE(QImage(png).convertToFormat(picture.format()) == picture) << "the PNG is the screen's picture";
}

TEST_F(GraphAxes, EveryGraphWindowUnderEveryAxisOption)
{
  // Completeness: every graph window of the menus is run or listed with its reason.
  std::set<QString> run;
  for (const Member& m : members()) run.insert(QString::fromLatin1(m.item));
  for (const MenuEntry& e : menuentries()) {
    const QString path = QString::fromLatin1(e.path), field = QString::fromLatin1(e.field);
    if (!path.startsWith(QStringLiteral("Plot>")) && field != QStringLiteral("MenuItemDiversity")) continue;
    EXPECT_TRUE(run.count(field) || notrun.count(field)) << path.toStdString() << " is neither run nor listed";
  }
  for (const auto& [field, reason] : notrun) EXPECT_FALSE(run.count(field)) << field.toStdString() << " both run and listed";

  fillsheet(*this, [this](int c, const QString& name, const QStringList& values) { column(c, name, values); });
  int runs = 0, labels = 0;
  for (const Member& m : members()) {
    SCOPED_TRACE(m.item);
    main->selectcolumns(m.columns);
    AnalysisForm* w = m.open(main);
    choose(m.item);
    w->waitForResults();
    settle();
    ASSERT_TRUE(w->isVisible()) << scripted().messageTexts().join(QLatin1Char('|')).toStdString();
    GraphView* view = viewof(w);
    ASSERT_NE(view, nullptr);
    auto* flip = w->findChild<QCheckBox*>(QStringLiteral("flipCheck"));
    const QSize normal = w->size();
    for (const Option& o : options) {
      if ((o.flip && !flip) || (o.typed && !(m.xnumeric && m.ynumeric)) || (o.logx && !(o.flip ? m.ynumeric : m.xnumeric)) || (o.logy && !(o.flip ? m.xnumeric : m.ynumeric)))
        continue;
      SCOPED_TRACE(o.name);
      // Each option starts from the graph the window makes.
      choose(m.item);
      w->waitForResults();
      settle();
      if (flip) {
        flip->setChecked(o.flip);
        w->waitForResults();
        settle();
      }
      TgraphprefForm* pref = view->preferences();
      pref->init();
      pref->logxCheck->setChecked(o.logx);
      pref->logyCheck->setChecked(o.logy);
      if (o.typed) {
        const grcontextP g = view->graph();
        const double x0 = g->xscalestart, x1 = g->xscaleend, y0 = g->yscalestart, y1 = g->yscaleend;
        typerange(pref->xstartEdit, pref->xendEdit, x0, x1, o.typed == 2);
        typerange(pref->ystartEdit, pref->yendEdit, y0, y1, o.typed == 2);
      }
      for (const QSize size : {normal, w->minimumSizeHint()}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        w->resize(size);
        QApplication::processEvents();
        checkpicture(view, m.xnumeric || m.ynumeric, labels);
        ++runs;
      }
      w->resize(normal);
      QApplication::processEvents();
      pref->logxCheck->setChecked(false);
      pref->logyCheck->setChecked(false);
    }
    if (flip) flip->setChecked(false);
    w->close();
    settle();
  }
  EXPECT_GT(labels, 100) << "the tick labels are read";
  RecordProperty("pictures", runs);
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(QLatin1Char('|')).toStdString();
}

// Ticking a log switch keeps the ranges typed in the graph settings where they are positive: the
// other axis as typed, this one as the logarithms of its ends.
TEST_F(GraphAxes, LogSwitchesKeepTypedRanges)
{
  fillsheet(*this, [this](int c, const QString& name, const QStringList& values) { column(c, name, values); });
  main->selectcolumns({4, 5});
  auto* w = menu<TgraphxyForm>("XYGraph");
  settle();
  GraphView* view = w->PaintBox1;
  TgraphprefForm* pref = view->preferences();
  pref->init();
  pref->xstartEdit->setText(QStringLiteral("0.01"));
  pref->xendEdit->setText(QStringLiteral("10000"));
  pref->ystartEdit->setText(QStringLiteral("-5"));
  pref->yendEdit->setText(QStringLiteral("5000"));
  pref->logyCheck->setChecked(true);
  grcontextP g = view->graph();
  EXPECT_DOUBLE_EQ(g->xscalestart, 0.01) << "Log y keeps the typed x range";
  EXPECT_DOUBLE_EQ(g->xscaleend, 10000);
  EXPECT_NEAR(g->yscaleend, std::log10(4000.0), 1e-12) << "a y range reaching below 0 is scaled anew";
  pref->logxCheck->setChecked(true);
  EXPECT_NEAR(g->xscalestart, -2, 1e-12) << "Log x keeps the typed positive x range";
  EXPECT_NEAR(g->xscaleend, 4, 1e-12);
}

// The graph windows of the other menus, each chosen on a small sheet of counts under long
// column names: every page with a graph, flipped too where the window offers it, keeps its texts
// whole inside the picture, its exports put them where the screen does, and its tick labels are
// the values at their ticks.
const std::map<QString, const char*> othersnotrun = {
    {"MenuItemDiversity", "run above, with every axis option"},
};

TEST_F(GraphAxes, EveryOtherGraphWindowOfTheMenus)
{
  const char* names[] = {"Sepal.Length", "Petal.Width.cm", "Leaf.Area.mm2", "Root.Depth.cm"};
  const auto fill = [&] {
    for (int c = 4; c < 8; ++c) {
      QStringList values;
      for (int r = 3; r < 15; ++r) values << QString::number((r * 7 + c * 3) % 11 + 1 + (r == 5 ? 1500 : 0));
      column(c, QString::fromLatin1(names[c - 4]), values);
    }
  };
  int windows = 0, pictures = 0, labels = 0;
  for (const MenuEntry& e : menuentries()) {
    const QString item = QString::fromLatin1(e.field), path = QString::fromLatin1(e.path);
    if (!e.handler || e.handler == donothing || item == QLatin1String("MenuExit") || path.startsWith(QStringLiteral("Plot>")) ||
        othersnotrun.count(item))
      continue;
    if (path.startsWith(QStringLiteral("File>")) || path.startsWith(QStringLiteral("Edit>"))) continue;
    SCOPED_TRACE(path.toStdString());
    fill();
    main->selectrange(3, 4, 14, 7);
    std::set<QWidget*> before;
    for (QWidget* w : openforms()) before.insert(w);
    scripted().clear();
    choose(e.field);
    settle();
    for (QWidget* top : openforms()) {
      auto* w = qobject_cast<AnalysisForm*>(top);
      if (before.count(top) || !w) continue;
      const QList<GraphView*> views = w->findChildren<GraphView*>();
      if (views.isEmpty()) continue;
      ++windows;
      auto* flip = w->findChild<QCheckBox*>(QStringLiteral("flipCheck"));
      for (const bool flipped : {false, true}) {
        if (flipped && !flip) continue;
        SCOPED_TRACE(flipped ? "flipped" : "");
        if (flip) {
          flip->setChecked(flipped);
          w->waitForResults();
          settle();
        }
        for (GraphView* view : views) {
          for (QWidget* p = view; p && p != w; p = p->parentWidget()) {
            QWidget* stack = p->parentWidget();
            if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr)) tabs->setCurrentWidget(p);
          }
          QApplication::processEvents();
          if (!view->isVisible() || view->graph()->grobjects.empty()) continue;
          checkpicture(view, true, labels);
          ++pictures;
        }
      }
    }
    for (QWidget* w : openforms())
      if (!before.count(w)) delete w;
    QApplication::processEvents();
    main->dirtyflag = false;
  }
  EXPECT_GT(windows, 20) << "graph windows found in the menus";
  EXPECT_GT(pictures, 30) << "graphs drawn on the sheet";
  RecordProperty("windows", windows);
  RecordProperty("pictures", pictures);
}

} // namespace
