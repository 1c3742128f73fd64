// Graph life cycle, copies, scaling and the automatic viewport.
#include <gtest/gtest.h>

#include <cmath>

#include "grtesthelp.h"

namespace {

// Stands in for the window that owns a graph. It counts the scale notifications and keeps the
// limits of the latest one, so a test can tell both that grsetscale reported and what it reported.
class RecordingHost : public GraphHost {
public:
  void graphRepaint() override {}
  void graphScaleChanged(double a, double b, double c, double d) override
  {
    ++calls;
    xs = a; xe = b; ys = c; ye = d;
  }
  void graphOpenPreferences() override {}
  int calls = 0;
  double xs = 0, xe = 0, ys = 0, ye = 0;
};

} // namespace

TEST(GrContext, DefaultsOfANewGraph)
{
  // With a null image and no host there is nothing to measure: scalex and height stay 0 until
  // grsetscale runs.
  Graph g(grcreate(QImage(), nullptr));
  EXPECT_TRUE(g->axes && g->colors && g->frame);
  EXPECT_FALSE(g->grid || g->legend || g->svg || g->pdf || g->logx || g->logy || g->filledpoly);
  EXPECT_EQ(g->xscalestart, 0); EXPECT_EQ(g->xscaleend, 1);
  EXPECT_EQ(g->yscalestart, 0); EXPECT_EQ(g->yscaleend, 1);
  EXPECT_EQ(g->scalex, 0); EXPECT_EQ(g->height, 0);
  EXPECT_EQ(g->mintick, 11); EXPECT_EQ(g->mintick2, 11);
  EXPECT_EQ(g->symbolsize, 1.5); EXPECT_EQ(g->ellipselevel, 95);
  EXPECT_EQ(g->font, QStringLiteral("Segoe UI")); EXPECT_EQ(g->fontsize, 11.0f);
  EXPECT_EQ(g->vertfontrotation, 90); EXPECT_EQ(g->penwidth, 1);
  // Alpha comes first, then red, green and blue: AD, D8, E6 is rgb(173,216,230), the plot area
  // fill that the SVG envelope test expects when blue is set.
  EXPECT_EQ(g->framecol, 0xFFADD8E6u);
  EXPECT_TRUE(g->grobjects.empty());
}

// The sampled codes pin the kinds between them too: an unnumbered kind inserted before Oval would
// push Oval from 12 to 13 and fail here.
TEST(GrContext, ObjectKindCodesAreFixed)
{
  // Stored files carry these numbers.
  EXPECT_EQ(static_cast<int>(otype::Line), 0);
  EXPECT_EQ(static_cast<int>(otype::Oval), 12);
  EXPECT_EQ(static_cast<int>(otype::Txt), 13);
  EXPECT_EQ(static_cast<int>(otype::Rec), 15);
  EXPECT_EQ(static_cast<int>(otype::Bbitmap), 19);
  EXPECT_EQ(static_cast<int>(otype::Bubble), 22);
  EXPECT_EQ(static_cast<int>(otype::Filldiamond), 26);
  EXPECT_EQ(static_cast<int>(otype::Line3D), 27);
  EXPECT_EQ(static_cast<int>(otype::Filldiamond3D), 44);
  EXPECT_EQ(static_cast<int>(otype::Polygon), 46);
  EXPECT_EQ(static_cast<int>(otype::Polyline), 48);
  EXPECT_EQ(static_cast<int>(otype::Matrix), 50);
  EXPECT_EQ(static_cast<int>(otype::Image), 52);
  EXPECT_EQ(static_cast<int>(otype::TxtCenter), 54);
  // One past the highest code, TxtCenter at 54, so a kind appended to the end has to raise this
  // number as well.
  EXPECT_EQ(otypeCount, 55);
  EXPECT_EQ(sizeof(otype), 1u);
}

TEST(GrContext, ClearKeepsSettingsAndEmptiesLists)
{
  Graph g = makegraph();
  g->legend = true;
  g->title = QStringLiteral("T");
  g->legendstringlist << QStringLiteral("a") << QStringLiteral("b");
  // Colours are counted from 1 and entry 0 is a filler, so two legend strings need three entries.
  g->legendcolors = {0, 0xFFFF0000u, 0xFF0000FFu};
  g->xlabelstringlist << QStringLiteral("x");
  g->M = 1;
  gradddot(g.get(), 1, 0.5, 2, 0xFF000000u);
  grclear(g.get());
  EXPECT_TRUE(g->grobjects.empty());
  EXPECT_TRUE(g->legendstringlist.isEmpty());
  EXPECT_TRUE(g->legendcolors.empty());
  EXPECT_TRUE(g->xlabelstringlist.isEmpty());
  EXPECT_TRUE(g->legend);
  EXPECT_EQ(g->title, QStringLiteral("T"));
  // M survives although the label list is now empty, so code that reads the labels has to be
  // bounded by the list and not by M alone.
  EXPECT_EQ(g->M, 1);
  EXPECT_EQ(g->xscaleend, 10);
}

// A graph of a million rows holds two million of them (a marker and a hidden label a row).
TEST(GrContext, AMarkIsSmall)
{
  // The run's lists are one more pointer; the marks of many rows are held in runs.
  EXPECT_LE(sizeof(grobject), 232u);
}

TEST(GrContext, CloneAndMergeCopyWhatTheyShould)
{
  Graph g = makegraph();
  g->name = QStringLiteral("graph");
  g->logx = true;
  g->colorscalemin = -1;
  g->colorscalemax = 4;
  g->framecol = 0xFF123456u;
  g->ternarylabel2 = QStringLiteral("B");
  g->xlabelstringlist << QStringLiteral("one");
  // The graph's list holds pointers, so p stays valid while gradd appends b below. Both references
  // end with g.reset().
  grobject& p = graddpolygonpoints(g.get(), {0, 1, 1}, {0, 0, 1}, 0, 0xFFFF0000u, 0xFF00FF00u);
  p.transparent = p.nostroke = p.force_nofill = true;
  p.pin = 3;
  grobject& b = gradd(g.get(), otype::Bbitmap);
  b.bitmap = QImage(4, 4, QImage::Format_RGB32);
  b.bitmap.mut().fill(Qt::red);
  // A clone takes the settings, labels and objects, but starts with the default framecol, no
  // bitmap and no scale factors. Its objects lose their transparent, nostroke and force_nofill
  // flags and their pin.
  Graph c(grclone(g.get()));
  EXPECT_EQ(c->name, QStringLiteral("graph"));
  EXPECT_TRUE(c->logx);
  EXPECT_EQ(c->colorscalemax, 4);
  EXPECT_EQ(c->framecol, 0xFFADD8E6u);
  EXPECT_EQ(c->ternarylabel2, QStringLiteral("B"));
  EXPECT_EQ(c->xlabelstringlist, QStringList{QStringLiteral("one")});
  EXPECT_EQ(c->scalex, 0);
  EXPECT_TRUE(c->bitmap.isNull());
  ASSERT_EQ(c->grobjects.size(), 2u);
  const grobject& cp = *c->grobjects[0];
  EXPECT_EQ(cp.pointlistx, p.pointlistx);
  EXPECT_EQ(cp.fillColor, 0xFF00FF00u);
  EXPECT_FALSE(cp.transparent || cp.nostroke || cp.force_nofill);
  EXPECT_EQ(cp.pin, 0);
  // The copy's bitmap is its own.
  b.bitmap.mut().fill(Qt::blue);
  EXPECT_EQ(c->grobjects[1]->bitmap.get().pixel(0, 0), QColor(Qt::red).rgb());
  // So are its point lists; an object without them gets none.
  EXPECT_TRUE(cp.pointlistx.shares(p.pointlistx));
  p.pointlistx.mut()[1] = 7;
  p.pointlistx.push_back(2);
  EXPECT_EQ(cp.pointlistx, (std::vector<double>{0, 1, 1}));
  EXPECT_TRUE(c->grobjects[1]->pointlistx.empty() && c->grobjects[1]->matrix.empty());

  Graph m = makegraph();
  grmergeobjects(m.get(), g->grobjects);
  ASSERT_EQ(m->grobjects.size(), 2u);
  // Unlike a clone, a merge keeps the pin; the transparent flag is dropped by both.
  EXPECT_EQ(m->grobjects[0]->pin, 3);
  EXPECT_FALSE(m->grobjects[0]->transparent);
  // Merging a graph into itself doubles it once.
  grmergeobjects(m.get(), m->grobjects);
  // Source and target are the same list here, so the merge must settle on the 2 objects present at
  // the start; following the growing list would never reach its end.
  EXPECT_EQ(m->grobjects.size(), 4u);
  // A copy outlives its source and still draws.
  g.reset();
  // The clone came without a bitmap, so it needs one and a grsetscale call before it can draw.
  c->bitmap = QImage(300, 300, QImage::Format_ARGB32_Premultiplied);
  grsetscale(c.get());
  EXPECT_TRUE(grdraw(c.get()));
}

TEST(GrScaling, SetScaleAndTheHost)
{
  // Declared before the graph, which holds only a pointer to it, so that the host is destroyed
  // last.
  RecordingHost host;
  Graph g(grcreate(QImage(100, 100, QImage::Format_RGB32), &host));
  grsetscale(g.get());
  // The margins take 60 pixels left and right and 70 above and below. 100 - 120 is negative, so
  // the size is held at 1 and later divisions stay valid.
  EXPECT_EQ(g->width, 1);
  EXPECT_EQ(g->height, 1);
  // The single call comes from grsetscale; creating the graph does not notify the host.
  EXPECT_EQ(host.calls, 1);
  g->bitmap = QImage(600, 400, QImage::Format_RGB32);
  g->xscalestart = 2;
  g->xscaleend = 2;  // equal limits keep the old factor
  g->yscalestart = -1;
  g->yscaleend = 1;
  grsetscale(g.get());
  // 600 - 2 * 60 = 480 and 400 - 2 * 70 = 260.
  EXPECT_EQ(g->width, 480);
  EXPECT_EQ(g->height, 260);
  // The 1 is left from the first call, a width of 1 over the limits 0..1. Dividing by the new x
  // range would be a division by zero. scaley is fresh: 260 / 2 = 130.
  EXPECT_EQ(g->scalex, 1);
  EXPECT_EQ(g->scaley, 130);
  EXPECT_EQ(host.xs, 2);
  EXPECT_EQ(host.ye, 1);
}

TEST(GrScaling, AutoscaleNiceLimits)
{
  // lo and hi are data values, elo and ehi the expected limits. With log set the limits are
  // exponents: 1..1000 spans 0..3.
  struct Case { double lo, hi; bool log; double elo, ehi; };
  // An upper value already on a step moves one step further, as 2 to 3 and exponent 3 to 4, while
  // a lower one stays. 100..101 is instead widened by a tenth of its span at each end, and so is
  // the last case: exponents 1.5..2 become 1.45..2.05.
  const Case cases[] = {
      {0, 5.3, false, 0, 6},
      {1, 2, false, 1, 3},
      {-3.2, 4.5, false, -4, 5},
      {100, 101, false, 99.9, 101.1},
      {0.5, 0.8, false, 0.5, 0.9},          // in double precision: -0.3 reads -0.3
      {5, 5, false, 4, 6},                  // one value: a tenth of it each way, then nice
      {-8.5, -2.1, false, -9, -2},
      {2e20, 7.5e20, false, 2e20, 8e20},
      {1.2e-7, 4.6e-7, false, 1e-7, 5e-7},
      {1.2e-300, 4.6e-300, false, 1e-300, 5e-300},
      {1, 1000, true, 0, 4},
      // 0 has no place on a log axis: the floor stands half a decade under the least positive value.
      {0, 100, true, 1.45, 2.05},
  };
  for (const Case& c : cases) {
    // A new graph for each case, so that no limits or objects carry over from the one before.
    Graph g = makegraph();
    g->logx = c.log;
    gradddot(g.get(), c.lo, 0, 2, 0);
    gradddot(g.get(), c.hi, 1, 2, 0);
    grautoscale(g.get(), true, false);
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    EXPECT_NEAR(g->xscalestart, c.elo, 1e-12 * std::max(1.0, std::fabs(c.elo)));
    EXPECT_NEAR(g->xscaleend, c.ehi, 1e-12 * std::max(1.0, std::fabs(c.ehi)));
    EXPECT_EQ(g->yscalestart, 0);  // not nice: the plain extent
    EXPECT_EQ(g->yscaleend, 1);
  }
}

TEST(GrScaling, AutoscaleExtentsByKind)
{
  Graph g = makegraph();
  grobject& e = gradd(g.get(), otype::Ellipse);
  e.x1 = 1; e.y1 = 1; e.x2 = 2; e.y2 = 1; e.r = 0;
  graddpolylinepoints(g.get(), {0.5, 4}, {-3, 0}, 1, 0, TStrokeDash::Solid);
  grobject& p3 = gradd(g.get(), otype::Dot3D);
  p3.x1r = 10; p3.z1r = 2; p3.y1r = 2; p3.x2r = 0; p3.z2r = 1; p3.y2r = 0;
  grautoscale(g.get(), false, false);
  // Each limit comes from a different object. The ellipse about (1, 1) with half axes 2 and 1
  // gives x from -1 and y up to 2, the polyline gives y from -3, and the 3D dot gives x up to 10 /
  // 2 = 5, its x divided by its depth.
  EXPECT_EQ(g->xscalestart, -1);
  EXPECT_EQ(g->xscaleend, 5);
  EXPECT_EQ(g->yscalestart, -3);
  EXPECT_EQ(g->yscaleend, 2);

  // Nothing at all: unchanged. Only empty polygons: inverted viewport, only the background.
  Graph empty = makegraph();
  grautoscale(empty.get(), true, true);
  EXPECT_EQ(empty->xscaleend, 10);
  graddpolygonpoints(empty.get(), {}, {}, 1, 0, 0);
  grautoscale(empty.get(), true, true);
  // The polygon counts as an object but offers no point to narrow the search, so start stays above
  // end; grdraw takes that as nothing to draw and returns false.
  EXPECT_GT(empty->xscalestart, empty->xscaleend);
  EXPECT_FALSE(grdraw(empty.get()));
}
