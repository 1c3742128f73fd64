#pragma once
// A graph: a retained list of drawing objects in world units plus the settings of one picture,
// drawn onto its bitmap (and into an SVG or PDF export) by grdraw.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/grlazy.h"
#include "numerics/types.h"

class QIODevice;

// The object kinds. The codes are fixed: stored basket files carry them.
enum class otype : std::uint8_t {
  Line = 0, Dot = 1, Cross = 2, Square = 3, Crossx = 4, Triangle = 5, Circle = 6, Diamond = 7,
  Linesymbol = 8, Bar = 9, Filledsq = 10, Star = 11, Oval = 12, Txt = 13, TxtRot = 14, Rec = 15,
  Sector = 16, Ellipse = 17, Toplabel = 18, Bbitmap = 19, Horibarline = 20, Vertbarline = 21,
  Bubble = 22, Filledtri = 23, Invtri = 24, Fillinvtri = 25, Filldiamond = 26,
  Line3D = 27, Txt3D = 28, Dot3D = 29, Cross3D = 30, Square3D = 31, Crossx3D = 32,
  Triangle3D = 33, Circle3D = 34, Diamond3D = 35, Linesymbol3D = 36, Bar3D = 37,
  Filledsq3D = 38, Star3D = 39, Oval3D = 40, Filledtri3D = 41, Invtri3D = 42, Fillinvtri3D = 43,
  Filldiamond3D = 44, Polybez = 45, Polygon = 46, Arc = 47, Polyline = 48, PolyCard = 49,
  Matrix = 50, TxtRight = 51, Image = 52, Colcircle = 53, TxtCenter = 54,
  // Many markers or labels of one adder held as one object (see grrun). Never stored: a basket
  // file carries its members, so the kinds a file may hold end before it.
  Run = 55
};
inline constexpr int otypeCount = 55;

// Dash styles of lines and outlines.
enum class TStrokeDash : std::uint8_t { Solid = 0, Dash, Dot, DashDot, DashDotDot, Custom };

// The members of a Run object: the marks of one adder (a scatter's markers, or their row
// labels) in flat lists rather than an object each, so that a graph of a million rows stays a
// few times the size of its numbers. The run's pointlistx/pointlisty hold the members' anchors;
// its tag, and its Color and visible where the lists below are empty, are the members'. Every
// reader takes member k as the object grrunmember makes of it.
struct grrun {
  otype kind = otype::Dot;         // the members' kind (Txt: labels)
  std::vector<std::uint8_t> kinds; // markers of several kinds: each member's
  std::vector<int> symbols;        // the image number of each member, when some are images
  std::vector<TAlphaColor> colors; // markers of several colours: each member's
  // Labels: member k's text is texts[rows[k]], or texts[first + k] while rows is empty (the
  // row names' list itself, shared, not copied).
  QStringList texts;
  std::vector<std::int32_t> rows;
  int first = 0;
  // Labels the placer moved: each member's position; empty while all stand at their anchors.
  std::vector<double> placedx, placedy;
};

struct grobject {
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  double x1r = 0, x2r = 0, y1r = 0, y2r = 0, z1r = 0, z2r = 0;
  double r = 0, a1 = 0, a2 = 0, fillValue = 0, width = 0;
  TAlphaColor Color = 0, fillColor = 0;
  QString text;
  int tag = 0;
  int pin = 0;
  int symbol = 0;
  TStrokeDash style = TStrokeDash::Solid;
  otype otyp = otype::Line;
  bool visible = false, colormapped = false, transparent = false, nostroke = false,
       force_nofill = false;
  grlazy<std::vector<double>> pointlistx, pointlisty; // from index 0
  grlazy<TarrayDD> matrix;
  grlazy<QImage> bitmap;
  grlazy<grrun> run;
};

// What a graph needs from the window that shows it. Core never sees the widget.
class GraphHost {
public:
  virtual ~GraphHost() = default;
  // The bitmap changed: show it again.
  virtual void graphRepaint() = 0;
  // The viewport changed; the preferences dialog's viewport edits show these values (without
  // running their change handlers).
  virtual void graphScaleChanged(double xstart, double xend, double ystart, double yend) = 0;
  // Open this graph's preferences dialog.
  virtual void graphOpenPreferences() = 0;
};

struct grdrawntext {
  QString text;
  QRectF box;
};

struct grcontext {
  QString name;
  QImage bitmap;    // the picture; its size is set by the window
  QImage thumbnail; // fitted to 80 x 80 by every complete drawing pass
  GraphHost* paintbox = nullptr;
  std::vector<std::unique_ptr<grobject>> grobjects;
  double height = 0, width = 0;
  double xscalestart = 0, yscalestart = 0;
  double ellipselevel = 95, symbolsize = 1.5;
  double xscaleend = 1, yscaleend = 1;
  double doublescalefact = 0, colorscalemin = 0, colorscalemax = 0;
  double scalex = 0, scaley = 0;
  // Draws the viewport to one scale across and up (round pies, an equilateral triangle), whatever
  // the bitmap's proportions: grsetscale widens the viewport the shorter way about its centre. The
  // viewport the plot set is kept, so that every new size starts from it again.
  bool onescale = false;
  double setx0 = 0, setx1 = 0, sety0 = 0, sety1 = 0, widex0 = 0, widex1 = 0, widey0 = 0, widey1 = 0;
  double xlabeloffset = 0;
  int M = 0, N = 0;
  int vertfontrotation = 90;
  int mintick = 11, mintick2 = 11;
  int penwidth = 1;
  int colorscheme = 0;
  float fontsize = 11;
  bool xlabels = false, ylabels = false, grid = false, axes = true, centerAx = false,
       colors = true, polargrid = false, colorscale = false, ternary = false, legend = false,
       absolutey = false, negativey = false, linearizey = false, pointsymbols = false,
       filledpoly = false, frame = true, blue = false, nohorizaxis = false,
       doublescale = false, flipaxes = false, svg = false, pdf = false, logx = false,
       logy = false;
  QStringList xlabelstringlist, ylabelstringlist, legendstringlist;
  QString xlabeltext, ylabeltext, title, ternarylabel1, ternarylabel2, ternarylabel3;
  QString font = QStringLiteral("Segoe UI");
  TAlphaColor framecol = 0xFFADD8E6;
  TarrayCol legendcolors;

  // Export: the open output while svg or pdf is set (not owned).
  QIODevice* svgfile = nullptr;
  QIODevice* pdffile = nullptr;
  // The PDF writer's state for the pass in progress.
  QByteArray pdfcontent;
  long long pdfcontentlength = 0;
  long long pdfoffset = 0;
  bool pdfhasimage = false;
  // The message of a failed export write, set by grdraw.
  QString exporterror;
  // Every text the last drawing pass put on the bitmap, each with the box that holds it in pixels
  // (a turned text: the upright box around it); the exports are checked against them.
  std::vector<grdrawntext> drawntexts;
};
using grcontextP = grcontext*;

// Life cycle. grcreate takes the window's bitmap and host (either may be empty); grfree disposes
// the context (the window's host is not touched).
grcontextP grcreate(const QImage& bitmap, GraphHost* host);
void grclear(grcontextP grc);
void grfree(grcontextP grc);
grcontextP grclone(grcontextP grc);
void grmergeobjects(grcontextP grc, const std::vector<std::unique_ptr<grobject>>& objects);

// Scaling.
void grsetscale(grcontextP grc);
// The position axis of categories 1..count (the x axis, the y axis when flipped) spans 0 .. count + 1.
void grpositionscale(grcontextP grc, int count, bool flip);
void grautoscale(grcontextP grc, bool nicex, bool nicey);
// "Log x" (yaxis false) or "Log y" switched: the other axis keeps its range, and this one keeps
// the range it had where both its ends are positive (as their logarithms); otherwise it is scaled
// to the objects anew.
void grsetlog(grcontextP grc, bool yaxis, bool on);
void grmantissa(double x, double& mantissa, int& exponent);

// Passes that only look at each object (its kind, a label's anchor) ask their task to stop once
// every so many: a few milliseconds of millions of objects.
inline constexpr std::size_t grobjectstride = 16384;

// Runs. From this many marks on an adder of rows' markers or labels holds them as one Run.
inline constexpr std::size_t grrunminimum = 2048;
// Whether an adder of count marks makes a run: from grrunminimum on, or always / never while a
// test forces it (grforceruns(1) / grforceruns(-1); 0 restores the rule). Tests set it on the UI
// thread between runs of the windows.
bool grmakesrun(std::size_t count);
void grforceruns(int mode);
// The number of members of a Run; 1 for any other object.
std::size_t grmembers(const grobject& o);
// Member k of a Run as the adders would have added it on its own.
void grrunmember(const grobject& run, std::size_t k, grobject& member);
// The objects of a graph with each Run's members in its place; the object handed on lives only
// for the call.
template <class F>
void grforeachobject(const grcontext& g, F&& f)
{
  grobject member;
  for (const auto& op : g.grobjects) {
    if (op->otyp != otype::Run) {
      f(static_cast<const grobject&>(*op));
      continue;
    }
    const std::size_t n = grmembers(*op);
    for (std::size_t k = 0; k < n; ++k) {
      grrunmember(*op, k, member);
      f(static_cast<const grobject&>(member));
    }
  }
}
// The number of objects a graph stands for, a Run counted as its members.
std::size_t grobjectcount(const grcontext& g);
// Replaces every Run by its members, for readers that need each as an object of its own.
void grexpandruns(grcontextP grc);

// The one new object of an adder: appended to grobjects, all fields zero but the kind.
grobject& gradd(grcontextP grc, otype kind);
