// Runs: the markers and row labels of many rows held as one object must draw, export, store,
// scale, place and copy exactly as the objects they stand for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/grbasket.h"
#include "grtesthelp.h"

namespace {

// Forces runs on or off for the life of the scope.
struct ForcedRuns {
  explicit ForcedRuns(int mode) { grforceruns(mode); }
  ~ForcedRuns() { grforceruns(0); }
};

bool hasrun(grcontextP g)
{
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Run) return true;
  return false;
}

struct Scatter {
  int rows = 40;
  bool mixed = true;         // row symbols (an image, an unknown name) and colours differ
  bool labels = true;        // the labels shown
  int missingrow = 0;        // a row without y (its marker and label left out)
  int offset = 0;            // the labels' first name
  bool flip = false;
  bool logx = false, logy = false;
  bool zoom = false;         // a viewport that leaves rows outside and far off
  bool colors = true, pointsymbols = false;
  bool autoscale = true;
  bool hulls = true;
  bool unknown = true;       // mixed symbols include a name that is none
  bool take = false;         // the markers may take the points (the labels then share them)
};

Graph build(const Scatter& s, bool* taken = nullptr)
{
  Graph g = makegraph(640, 480);
  TarrayD x = newvector(s.rows), y = newvector(s.rows);
  QStringList symbols, names;
  TarrayCol colors(static_cast<std::size_t>(s.rows) + 1, 0xFF000000u);
  TarrayI groups = newivector(s.rows);
  for (int i = 1; i <= s.rows; ++i) {
    x[i] = std::sin(i * 0.7) * 3 + (s.logx ? 3.5 : 0) - (s.logx && i == 3 ? 10 : 0);
    y[i] = std::cos(i * 1.3) * 2 + (s.logy ? 2.5 : 0);
    symbols << (s.mixed ? (i % 7 == 0                 ? QStringLiteral("Image 2")
                           : i % 11 == 0 && s.unknown ? QStringLiteral("nonsense")
                                                      : grsymbolname(i % 5))
                        : QStringLiteral("Dot"));
    if (s.mixed) colors[static_cast<std::size_t>(i)] = i % 3 == 0 ? 0xFFFF0000u : 0xFF008000u;
    names << QStringLiteral("row %1").arg(i);
    groups[i] = 1 + i % 2;
  }
  if (s.missingrow > 0) y[static_cast<std::size_t>(s.missingrow)] = MISSING_VALUE;
  // The last marker on the right edge of the viewport, over the border of the plot area.
  if (!s.hulls) x[static_cast<std::size_t>(s.rows)] = 10, y[static_cast<std::size_t>(s.rows)] = 0.5;
  // The names list may be shorter than the rows: the last labels are empty.
  if (s.offset > 0) names.removeLast();
  g->logx = s.logx;
  g->logy = s.logy;
  g->colors = s.colors;
  g->pointsymbols = s.pointsymbols;
  const TarrayD givenx = x, giveny = y;
  bool took = false;
  if (s.take) took = grplotsymbolstaking(g.get(), x, y, 1, symbols, colors, s.flip);
  else grplotsymbols(g.get(), x, y, 1, symbols, colors, s.flip);
  if (taken) *taken = took;
  if (took) {
    EXPECT_TRUE(x.empty() && y.empty());
    graddlabelsatmarkers(g.get(), 0xFF0000FFu, names, s.offset, s.labels);
  } else {
    EXPECT_EQ(x, givenx);
    EXPECT_EQ(y, giveny);
    graddlabelsfrom(g.get(), x, y, 0xFF0000FFu, names, s.offset, s.labels, s.flip);
  }
  // Overlays after them, on their layers, as the windows add them.
  if (s.hulls) grhulls(g.get(), givenx, giveny, groups, 2, colors, s.flip);
  if (s.autoscale) grautoscale(g.get(), true, true);
  if (s.zoom) {
    g->xscalestart = -0.5;
    g->xscaleend = 1.5;
    g->yscalestart = -1e6;
    g->yscaleend = 1e6;
    grsetscale(g.get());
  }
  return g;
}

// Everything a reader sees of a graph: the viewport, the bitmap, the drawn texts, both exports,
// and the stored bytes (before and after a drawing pass placed the labels).
struct Seen {
  double x0, x1, y0, y1;
  QByteArray stored, storedafter;
  QImage bitmap;
  std::vector<QString> texts;
  std::vector<QRectF> boxes;
  QByteArray svg, pdf;
  std::size_t count;
};

Seen look(grcontextP g)
{
  Seen s;
  s.x0 = g->xscalestart, s.x1 = g->xscaleend, s.y0 = g->yscalestart, s.y1 = g->yscaleend;
  s.stored = grbasketbytes({g});
  EXPECT_TRUE(grdraw(g));
  s.bitmap = g->bitmap.copy();
  for (const grdrawntext& t : g->drawntexts) {
    s.texts.push_back(t.text);
    s.boxes.push_back(t.box);
  }
  s.svg = exportof(g, false);
  s.pdf = exportof(g, true);
  s.storedafter = grbasketbytes({g});
  s.count = grobjectcount(*g);
  return s;
}

void expectsame(const Seen& a, const Seen& b)
{
  EXPECT_EQ(a.x0, b.x0);
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_EQ(a.y0, b.y0);
  EXPECT_EQ(a.y1, b.y1);
  EXPECT_EQ(a.count, b.count);
  EXPECT_TRUE(a.stored == b.stored);
  EXPECT_TRUE(a.storedafter == b.storedafter);
  EXPECT_TRUE(a.bitmap == b.bitmap);
  EXPECT_TRUE(a.texts == b.texts);
  EXPECT_TRUE(a.boxes == b.boxes);
  EXPECT_TRUE(a.svg == b.svg);
  EXPECT_TRUE(a.pdf == b.pdf);
}

} // namespace

TEST(GrRuns, ReadersTakeARunAsTheObjectsItStandsFor)
{
  struct Case {
    const char* name;
    Scatter s;
  };
  auto with = [](std::function<void(Scatter&)> f) {
    Scatter s;
    f(s);
    return s;
  };
  const Case cases[] = {
      {"mixed symbols and colours, labels placed", Scatter{}},
      {"labels hidden", with([](Scatter& s) { s.labels = false; })},
      {"labels hidden after a marker over the border", with([](Scatter& s) { s.labels = false, s.hulls = false, s.autoscale = false; })},
      {"a missing row", with([](Scatter& s) { s.missingrow = 5; })},
      {"one style, too many labels to place", with([](Scatter& s) { s.mixed = false, s.rows = 260; })},
      {"log axes with a row below zero", with([](Scatter& s) { s.logx = s.logy = true; })},
      {"flipped, zoomed, far rows", with([](Scatter& s) { s.flip = true, s.zoom = true, s.missingrow = 2; })},
      {"labels from an offset, names run out", with([](Scatter& s) { s.offset = 3; })},
      {"no colours, dots for symbols", with([](Scatter& s) { s.colors = false, s.pointsymbols = true; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph plain, run;
    {
      ForcedRuns off(-1);
      plain = build(c.s);
    }
    {
      ForcedRuns on(1);
      run = build(c.s);
    }
    ASSERT_FALSE(hasrun(plain.get()));
    ASSERT_TRUE(hasrun(run.get()));
    EXPECT_LT(run->grobjects.size(), plain->grobjects.size());
    // Drawn twice: the second pass starts from the places the first gave the labels.
    const Seen a = look(plain.get()), b = look(run.get());
    expectsame(a, b);
    expectsame(look(plain.get()), look(run.get()));

    // A copy, a merge, and the runs laid out as objects look the same again.
    Graph copy(grclone(run.get())), copyplain(grclone(plain.get()));
    ASSERT_TRUE(hasrun(copy.get()));
    for (grcontextP g : {copy.get(), copyplain.get()}) {
      g->bitmap = run->bitmap;
      grsetscale(g);
    }
    expectsame(look(copyplain.get()), look(copy.get()));
    Graph merged = makegraph(640, 480), mergedplain = makegraph(640, 480);
    grmergeobjects(merged.get(), run->grobjects);
    grmergeobjects(mergedplain.get(), plain->grobjects);
    EXPECT_TRUE(grbasketbytes({merged.get()}) == grbasketbytes({mergedplain.get()}));
    grexpandruns(run.get());
    EXPECT_FALSE(hasrun(run.get()));
    expectsame(look(plain.get()), look(run.get()));
  }
}

TEST(GrRuns, SmallGraphsStayObjectsAndLargeOnesBecomeRuns)
{
  Scatter s;
  s.mixed = false;
  s.rows = static_cast<int>(grrunminimum) - 1;
  EXPECT_FALSE(hasrun(build(s).get()));
  s.rows = static_cast<int>(grrunminimum);
  const Graph g = build(s);
  EXPECT_TRUE(hasrun(g.get()));
  // The markers' run and the labels' run, and the hulls of the two groups.
  EXPECT_EQ(g->grobjects.size(), 4u);
  EXPECT_EQ(grobjectcount(*g), 2 * grrunminimum + 2);
}

// The program keeps no note of the texts it drew (a label per row of a large selection), and
// draws and exports the same graph without it; the tests turn the notes on.
TEST(GrRuns, DrawnTextsAreNotedOnlyWhenAsked)
{
  Scatter s;
  s.rows = static_cast<int>(grrunminimum) + 5;
  const Graph noted = build(s), plain = build(s);
  const Seen withnotes = look(noted.get());
  grnotedrawntexts(false);
  const Seen without = look(plain.get());
  grnotedrawntexts(true);
  EXPECT_TRUE(plain->drawntexts.empty());
  EXPECT_GE(withnotes.texts.size(), static_cast<std::size_t>(s.rows));
  Seen alike = without;
  alike.texts = withnotes.texts;
  alike.boxes = withnotes.boxes;
  expectsame(withnotes, alike);
}

// A scatter's labels stand at its markers' anchors, held once (a million rows' anchors are 16 MB);
// a write to either list leaves the other as it was. Where some rows have no marker (a symbol name
// that is none), the labels keep anchors of their own.
TEST(GrRuns, LabelsShareTheMarkersAnchors)
{
  for (const bool mixed : {false, true}) {
    SCOPED_TRACE(mixed);
    Scatter s;
    s.mixed = mixed;
    s.missingrow = 4;
    s.rows = static_cast<int>(grrunminimum) + 3;
    const Graph g = build(s);
    const grobject &markers = *g->grobjects[0], &labels = *g->grobjects[1];
    ASSERT_EQ(labels.run.get().kind, otype::Txt);
    EXPECT_EQ(labels.pointlistx.shares(markers.pointlistx), !mixed);
    EXPECT_EQ(labels.pointlisty.shares(markers.pointlisty), !mixed);
    if (mixed) continue;
    const std::vector<double> anchors = labels.pointlistx.get();
    g->grobjects[0]->pointlistx.mut()[0] += 1;
    EXPECT_EQ(labels.pointlistx.get(), anchors);
    EXPECT_NE(markers.pointlistx.get(), anchors);
  }
}

// The labels' anchors and rows are those they take alone, whether they share the markers' or
// make their own from the first row without a marker (in the middle, or the last).
TEST(GrRuns, LabelAnchorsAreTheirOwnWhereMarkersDiffer)
{
  const int n = static_cast<int>(grrunminimum) + 50;
  TarrayD x = newvector(n), y = newvector(n);
  TarrayCol colors(static_cast<std::size_t>(n) + 1, 0xFF000000u);
  QStringList names, plain, middle, last;
  for (int i = 1; i <= n; ++i) {
    x[i] = std::sin(i * 0.7) * 3;
    y[i] = std::cos(i * 1.3) * 2;
    names << QStringLiteral("row %1").arg(i);
    plain << QStringLiteral("Dot");
    middle << (i == n / 2 ? QStringLiteral("nonsense") : QStringLiteral("Dot"));
    last << (i == n ? QStringLiteral("nonsense") : QStringLiteral("Dot"));
  }
  y[7] = MISSING_VALUE;
  for (const QStringList* symbols : {&plain, &middle, &last}) {
    SCOPED_TRACE(symbols == &plain ? "plain" : symbols == &middle ? "middle" : "last");
    Graph alone = makegraph(640, 480), both = makegraph(640, 480);
    graddlabels(alone.get(), x, y, 0xFF000000u, names, true, false);
    grplotsymbols(both.get(), x, y, 1, *symbols, colors, false);
    graddlabels(both.get(), x, y, 0xFF000000u, names, true, false);
    const grobject &a = *alone->grobjects.back(), &b = *both->grobjects.back();
    ASSERT_EQ(b.run.get().kind, otype::Txt);
    EXPECT_EQ(b.pointlistx.get(), a.pointlistx.get());
    EXPECT_EQ(b.pointlisty.get(), a.pointlisty.get());
    EXPECT_EQ(b.run.get().rows, a.run.get().rows);
    EXPECT_EQ(b.pointlistx.shares(both->grobjects.front()->pointlistx), symbols == &plain);
  }
}

// Markers that take the points instead of copying them (a million rows' 16 MB) make the graph
// that copies them: they take them only where every row is a member of one run, and otherwise
// leave them as they were.
TEST(GrRuns, MarkersTakeThePointsOnlyWhereEveryRowIsOne)
{
  struct Case {
    const char* name;
    int runs; // forced on, or off
    bool taken;
    std::function<void(Scatter&)> shape;
  };
  const Case cases[] = {
      {"one style", 1, true, [](Scatter&) {}},
      {"kinds, colours and images", 1, true, [](Scatter& s) { s.mixed = true, s.unknown = false; }},
      {"flipped and zoomed", 1, true, [](Scatter& s) { s.flip = s.zoom = true; }},
      {"labels from an offset, names run out, hidden", 1, true, [](Scatter& s) { s.offset = 3, s.labels = false; }},
      {"log axes with a row below zero", 1, true, [](Scatter& s) { s.logx = s.logy = true; }},
      {"a name that is no symbol", 1, false, [](Scatter& s) { s.mixed = true; }},
      {"a missing row", 1, false, [](Scatter& s) { s.missingrow = 5; }},
      {"the last row missing, flipped", 1, false, [](Scatter& s) { s.missingrow = s.rows, s.flip = true; }},
      {"the first row missing", 1, false, [](Scatter& s) { s.missingrow = 1; }},
      {"too few rows for a run", -1, false, [](Scatter&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForcedRuns forced(c.runs);
    Scatter s;
    s.mixed = false;
    c.shape(s);
    const Graph copied = build(s);
    s.take = true;
    bool taken = false;
    const Graph took = build(s, &taken);
    EXPECT_EQ(taken, c.taken);
    ASSERT_EQ(took->grobjects.size(), copied->grobjects.size());
    if (taken) {
      const grobject &markers = *took->grobjects[0], &labels = *took->grobjects[1];
      EXPECT_TRUE(labels.pointlistx.shares(markers.pointlistx));
      EXPECT_TRUE(labels.pointlisty.shares(markers.pointlisty));
    }
    expectsame(look(copied.get()), look(took.get()));
    expectsame(look(copied.get()), look(took.get()));
  }
}

TEST(GrRuns, CancelInARunStopsAndLeavesTheGraphWhole)
{
  ForcedRuns on(1);
  Scatter s;
  s.mixed = false;
  s.rows = 3000;
  s.labels = false;
  Graph g = build(s);
  const QByteArray before = grbasketbytes({g.get()});
  int asked = 0;
  EXPECT_FALSE(grdraw(g.get(), [&](double) { return ++asked < 3; }));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(hasrun(g.get()));
  EXPECT_TRUE(grbasketbytes({g.get()}) == before);
}
