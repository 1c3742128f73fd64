/*
 * Turns columns of data into graph objects: lines, bars, steps, stems, symbols, labels, filled
 * areas, and per group hulls, ellipses and names. Data rows count from 1 with index 0 unused,
 * while the lists of names and symbols count from 0, hence the many i - 1. Values pass a test for
 * missing ones and then place, which swaps the axes when flip is set, so later steps work on
 * plotted coordinates. Symbols and labels become one object per row, or a single Run when
 * grmakesrun accepts the number of usable rows. A label run looks back for the last marker run to
 * share its anchors, so markers should be added before their labels.
 */
#include "graphics/grseries.h"

#include "graphics/grdrawers.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"
#include "numerics/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool present(double v) { return v != MISSING_VALUE; }

// The point (a, b) as plotted.
void place(double a, double b, bool flip, double& px, double& py)
{
  px = flip ? b : a;
  py = flip ? a : b;
}

int high(const TarrayD& v) { return highindex(v); }

// An index outside the column reads as missing, so a y shorter than x just leaves the remaining
// rows unusable.
double at(const TarrayD& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : MISSING_VALUE; }

bool usable(const TarrayD& x, const TarrayD& y, int i) { return present(at(x, i)) && present(at(y, i)); }

QString listat(const QStringList& l, int i) { return i >= 0 && i < l.size() ? l[i] : QString(); }

// Rows without a colour of their own are opaque black.
TAlphaColor colorat(const TarrayCol& c, int i) { return i >= 0 && i < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(i)] : 0xFF000000u; }

// The rows (x[i], y[i]) both present.
std::size_t usablecount(const TarrayD& x, const TarrayD& y)
{
  std::size_t n = 0;
  for (int i = 1; i <= high(x); ++i) n += usable(x, y, i);
  return n;
}

// The markers graddsymbol would add for the n usable rows, as one Run. Given takex and takey (x
// and y themselves), the run takes them for its anchors where every row is a member, and then
// returns true; else it leaves them as they were.
bool addsymbolrun(grcontextP grc, const TarrayD& x, const TarrayD& y, std::size_t n, int tag, const QStringList& rowsymbols,
                  const TarrayCol& rowcolors, bool flip, TarrayD* takex = nullptr, TarrayD* takey = nullptr)
{
  std::vector<double> px, py;
  // Taking, the anchors are copied only from the first row left out, as rows 1..i-1 up to there.
  bool taking = takex && takey;
  // Leaves taking mode when row i is the first that is not a member. If that is row 4, rows 1 to 3
  // are copied here and later members are appended one by one in the loop.
  const auto copyfrom = [&](int i) {
    taking = false;
    px.reserve(n);
    py.reserve(n);
    for (int k = 1; k < i; ++k) {
      double u, w;
      place(x[static_cast<std::size_t>(k)], y[static_cast<std::size_t>(k)], flip, u, w);
      px.push_back(u);
      py.push_back(w);
    }
  };
  // With no columns to take, a start of 1 copies nothing and only reserves the space.
  if (!taking) copyfrom(1);
  // Rows mostly share one kind and one colour: the lists of them per row (5 MB on a million
  // rows) are made only from the first row that differs, as the run keeps them only then.
  std::vector<std::uint8_t> kinds;
  std::vector<int> symbols;
  std::vector<TAlphaColor> colors;
  QString lastname;
  otype kind = otype::Dot, firstkind = otype::Dot;
  TAlphaColor firstcolor = 0;
  int image = 0;
  bool known = false, anyimage = false, first = true;
  std::size_t members = 0;
  for (int i = 1; i <= high(x); ++i) {
    if (!usable(x, y, i)) {
      if (taking) copyfrom(i);
      continue;
    }
    // Rows mostly repeat the name before them: its kind is looked up once.
    const QString name = listat(rowsymbols, i - 1);
    if (first || name != lastname) {
      known = grsymbolkind(name, kind, image);
      lastname = name;
      first = false;
    }
    // A symbol name that grsymbolkind does not know gives no marker, so members can end below n.
    // Such a row also ends taking, since the columns would hold one anchor too many.
    if (!known) {
      if (taking) copyfrom(i);
      continue;
    }
    if (!taking) {
      double u, w;
      place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, u, w);
      px.push_back(u);
      py.push_back(w);
    }
    const std::size_t count = members++; // members before this one
    const TAlphaColor color = colorat(rowcolors, i);
    if (count == 0) {
      firstkind = kind;
      firstcolor = color;
    }
    // An empty kinds means that all members so far share firstkind. If the fifth member is the
    // first to differ, four copies of firstkind go in before its own kind, so that entry k keeps
    // belonging to member k. The colours below work the same way.
    if (kinds.empty() && kind != firstkind) {
      kinds.reserve(n);
      kinds.assign(count, static_cast<std::uint8_t>(firstkind));
    }
    if (!kinds.empty()) kinds.push_back(static_cast<std::uint8_t>(kind));
    if (colors.empty() && color != firstcolor) {
      colors.reserve(n);
      colors.assign(count, firstcolor);
    }
    if (!colors.empty()) colors.push_back(color);
    if (kind == otype::Image) anyimage = true;
    if (anyimage) {
      // At the first image this fills in zeros for the members before it. From then on each member
      // adds an entry, so the size already equals count and the call changes nothing.
      symbols.resize(count);
      symbols.push_back(image);
    }
  }
  // Nothing has been moved out of the caller's columns yet, so false holds here even in taking
  // mode.
  if (members == 0) return false;
  grobject& o = gradd(grc, otype::Run);
  o.tag = tag;
  grrun& r = o.run.mut();
  r.kind = firstkind;
  r.kinds = std::move(kinds);
  o.Color = firstcolor;
  r.colors = std::move(colors);
  if (anyimage) {
    symbols.resize(members);
    r.symbols = std::move(symbols);
  }
  if (taking) {
    // Rows 1..members of x and y, from index 0, placed: the same numbers a copy would hold.
    TarrayD& ax = flip ? *takey : *takex;
    TarrayD& ay = flip ? *takex : *takey;
    // Dropping index 0 turns rows 1..members into anchors 0..members-1, and the resize cuts what a
    // longer y holds beyond the last row of x.
    for (TarrayD* v : {&ax, &ay}) {
      v->erase(v->begin());
      v->resize(members);
    }
    o.pointlistx = std::move(ax);
    o.pointlisty = std::move(ay);
    // A vector that was moved from has no specified content, so the columns are emptied explicitly
    // for the caller.
    takex->clear();
    takey->clear();
    return true;
  }
  o.pointlistx = std::move(px);
  o.pointlisty = std::move(py);
  return false;
}

// The marker run added last, if any.
const grobject* lastmarkerrun(grcontextP grc)
{
  // Searches from the newest object back. Label runs are Run objects as well and are told apart by
  // their kind Txt, so labels added in between do not hide the markers.
  for (auto k = grc->grobjects.size(); k-- > 0;) {
    const grobject& m = *grc->grobjects[k];
    if (m.otyp == otype::Run && m.run.get().kind != otype::Txt) return &m;
  }
  return nullptr;
}

// A run of labels of names from offset, its anchors and rows left to the caller.
grobject& addlabelobject(grcontextP grc, TAlphaColor color, const QStringList& names, int offset, bool visible)
{
  grobject& o = gradd(grc, otype::Run);
  o.tag = 2;
  o.Color = color;
  o.visible = visible;
  grrun& r = o.run.mut();
  r.kind = otype::Txt;
  r.texts = names;
  // While the run's rows stay empty, anchor k belongs to name first + k. A caller that leaves out
  // rows has to fill rows with the index of each name.
  r.first = offset;
  return o;
}

// The labels graddtext would add for the n usable rows, as one Run sharing the names.
void addlabelrun(grcontextP grc, const TarrayD& x, const TarrayD& y, std::size_t n, TAlphaColor color,
                 const QStringList& names, int offset, bool visible, bool flip)
{
  // Row labels mostly stand at the anchors of the markers added just before them: one list for
  // both (a million rows' anchors are 16 MB), the labels' own made only from the first anchor
  // that differs.
  const grobject* markers = lastmarkerrun(grc);
  const std::vector<double>* mx = markers ? &markers->pointlistx.get() : nullptr;
  const std::vector<double>* my = markers ? &markers->pointlisty.get() : nullptr;
  std::vector<double> px, py;
  std::vector<std::int32_t> rows;
  std::size_t count = 0;
  bool own = false;
  // Gives up sharing. The first count anchors have matched the markers so far, so they are copied
  // from there and the loop appends the rest.
  const auto ownlists = [&] {
    own = true;
    px.reserve(n);
    py.reserve(n);
    if (!markers) return;
    px.assign(mx->begin(), mx->begin() + static_cast<std::ptrdiff_t>(count));
    py.assign(my->begin(), my->begin() + static_cast<std::ptrdiff_t>(count));
  };
  if (!markers) ownlists();
  bool gaps = false;
  for (int i = 1; i <= high(x); ++i) {
    if (!usable(x, y, i)) {
      // The first gap makes the list of names necessary, beginning with the consecutive rows
      // before it. With offset 0 and only row 3 missing out of four, it becomes 0, 1 and then 3.
      if (!gaps) {
        gaps = true;
        rows.reserve(n);
        for (std::size_t k = 0; k < count; ++k) rows.push_back(offset + static_cast<std::int32_t>(k));
      }
      continue;
    }
    double u, w;
    place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, u, w);
    // Sharing needs the very same numbers in the same order, so the comparison is exact. The size
    // test comes first because there may be more labels than markers.
    if (!own && !(count < mx->size() && (*mx)[count] == u && (*my)[count] == w)) ownlists();
    if (own) {
      px.push_back(u);
      py.push_back(w);
    }
    ++count;
    if (gaps) rows.push_back(offset + i - 1);
  }
  // All labels matched but markers are left over: the shared list would have anchors without a
  // label, so the matching part is copied.
  if (!own && count != mx->size()) ownlists();
  if (count == 0) return;
  grobject& o = addlabelobject(grc, color, names, offset, visible);
  o.run.mut().rows = std::move(rows);
  if (own) {
    o.pointlistx = std::move(px);
    o.pointlisty = std::move(py);
  } else {
    o.pointlistx = markers->pointlistx;
    o.pointlisty = markers->pointlisty;
  }
}

int groupat(const TarrayI& g, int i) { return i >= 0 && i < static_cast<int>(g.size()) ? g[static_cast<std::size_t>(i)] : MISSING_GROUP; }

void line(grcontextP grc, double a1, double b1, double a2, double b2, TAlphaColor color, TStrokeDash style, bool flip)
{
  double x1, y1, x2, y2;
  place(a1, b1, flip, x1, y1);
  place(a2, b2, flip, x2, y2);
  graddline(grc, x1, y1, x2, y2, 1, color, style, -1);
}

// The points where both coordinates are present, as plotted.
void placedpoints(const TarrayD& x, const TarrayD& y, bool flip, std::vector<double>& xs, std::vector<double>& ys)
{
  // Appends to xs and ys without clearing them, so the callers pass empty lists.
  for (int i = 1; i <= high(x); ++i) {
    if (!usable(x, y, i)) continue;
    double px, py;
    place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, px, py);
    xs.push_back(px);
    ys.push_back(py);
  }
}

// The filled polygon of a curve down to the zero line, points as plotted.
void filledpolygon(grcontextP grc, std::vector<double> xs, std::vector<double> ys, int tag, TAlphaColor color, bool flip)
{
  if (xs.empty()) return;
  // Closes the curve along the zero line, from its last point back to its first. Unflipped, (1,3),
  // (2,5) is continued by (2,0), (1,0); flipped, the same curve is (3,1), (5,2) and is continued
  // by (0,2), (0,1).
  if (flip) {
    xs.push_back(0);
    ys.push_back(ys.back());
    xs.push_back(0);
    ys.push_back(ys.front());
  } else {
    ys.push_back(0);
    xs.push_back(xs.back());
    ys.push_back(0);
    xs.push_back(xs.front());
  }
  grobject& o = graddpolygonpoints(grc, xs, ys, tag, color, color);
  o.style = TStrokeDash::Solid;
  o.nostroke = true;
  o.transparent = true;
}

} // namespace

double grlineseries(grcontextP grc, const TarrayD& v, int start, TAlphaColor color, TStrokeDash style, bool flip)
{
  // Returned when no value is present; otherwise the result is the position of the last present
  // value along the axis.
  double last = -2147483647;
  double prevp = 0, prevv = 0;
  bool have = false;
  for (int i = 1; i <= high(v); ++i) {
    if (!present(v[static_cast<std::size_t>(i)])) continue;
    const double p = start + i - 1;
    // Missing values are bridged: with start 10 and the values 1, missing, 3, a single line runs
    // from position 10 to 12, and 12 is returned.
    if (have) line(grc, prevp, prevv, p, v[static_cast<std::size_t>(i)], color, style, flip);
    prevp = p;
    prevv = v[static_cast<std::size_t>(i)];
    have = true;
    last = p;
  }
  return last;
}

void grsymbolseries(grcontextP grc, const TarrayD& v, const QStringList& rowsymbols, int start, TAlphaColor color,
                    bool flip)
{
  for (int i = 1; i <= high(v); ++i) {
    if (!present(v[static_cast<std::size_t>(i)])) continue;
    double px, py;
    place(start + i - 1, v[static_cast<std::size_t>(i)], flip, px, py);
    graddsymbol(grc, px, py, 2, listat(rowsymbols, i - 1), color);
  }
}

void grbarseries(grcontextP grc, const TarrayD& v, double x, int k, int n, const TarrayCol& colors, bool flip)
{
  if (n < 1) return;
  // The n bars of a row share a width of 0.5 centred on x + i - 1, and k counts from 1. For x = 1,
  // n = 2 and row 1 the bars cover 0.75 to 1 and 1 to 1.25.
  const double w = 0.5 / n;
  for (int i = 1; i <= high(v); ++i) {
    const double val = v[static_cast<std::size_t>(i)];
    if (!present(val)) continue;
    const double p1 = x + i - 1.25 + (k - 1) * w, p2 = x + i - 1.25 + k * w;
    double x1, y1, x2, y2;
    place(p1, 0, flip, x1, y1);
    place(p2, val, flip, x2, y2);
    // Corners in ascending order, so that bars of negative values clip like the others.
    graddrect(grc, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 1, colorat(colors, i), false);
  }
}

void grstepseries(grcontextP grc, const TarrayD& v, double x, TAlphaColor color, bool flip)
{
  const int h = high(v);
  for (int i = 1; i <= h; ++i) {
    const double val = v[static_cast<std::size_t>(i)];
    if (!present(val)) continue;
    // The value of row i is held level for one unit, from x + i - 1 to x + i, unlike the other
    // series, which centre a row on x + i - 1.
    line(grc, x + i - 1, val, x + i, val, color, TStrokeDash::Solid, flip);
    if (i < h) line(grc, x + i, val, x + i, v[static_cast<std::size_t>(i + 1)], color, TStrokeDash::Solid, flip);
  }
}

void grstemseries(grcontextP grc, const TarrayD& v, double x, TAlphaColor color, bool flip)
{
  for (int i = 1; i <= high(v); ++i) {
    const double val = v[static_cast<std::size_t>(i)];
    if (!present(val)) continue;
    const double p = x + i - 1;
    // The stem starts at zero, so a negative value hangs below the axis, and its dot sits at the
    // value.
    line(grc, p, 0, p, val, color, TStrokeDash::Solid, flip);
    double px, py;
    place(p, val, flip, px, py);
    gradddot(grc, px, py, 1, color);
  }
}

void graddpolyline(grcontextP grc, const TarrayD& x, const TarrayD& y, int tag, TAlphaColor color, TStrokeDash style,
                   bool flip)
{
  std::vector<double> xs, ys;
  // Rows with a missing coordinate drop out, so the polyline joins their neighbours directly
  // instead of breaking.
  placedpoints(x, y, flip, xs, ys);
  graddpolylinepoints(grc, xs, ys, tag, color, style);
}

void graddfilledarea(grcontextP grc, const TarrayD& x, const TarrayD& y, int tag, TAlphaColor color, bool flip)
{
  std::vector<double> xs, ys;
  placedpoints(x, y, flip, xs, ys);
  filledpolygon(grc, xs, ys, tag, color, flip);
}

void graddfilledseries(grcontextP grc, const TarrayD& v, int tag, TAlphaColor color, bool flip)
{
  std::vector<double> xs, ys;
  for (int i = 1; i <= high(v); ++i) {
    if (!present(v[static_cast<std::size_t>(i)])) continue;
    double px, py;
    // The position is the row number itself; unlike the line and dot series this one has no start
    // to shift it.
    place(i, v[static_cast<std::size_t>(i)], flip, px, py);
    xs.push_back(px);
    ys.push_back(py);
  }
  filledpolygon(grc, xs, ys, tag, color, flip);
}

void grplotsymbols(grcontextP grc, const TarrayD& x, const TarrayD& y, int tag, const QStringList& rowsymbols,
                   const TarrayCol& rowcolors, bool flip)
{
  if (const std::size_t n = usablecount(x, y); grmakesrun(n)) {
    // The result can be ignored: without columns to take it is always false.
    addsymbolrun(grc, x, y, n, tag, rowsymbols, rowcolors, flip);
    return;
  }
  for (int i = 1; i <= high(x); ++i) {
    if (!usable(x, y, i)) continue;
    double px, py;
    place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, px, py);
    graddsymbol(grc, px, py, tag, listat(rowsymbols, i - 1), colorat(rowcolors, i));
  }
}

bool grplotsymbolstaking(grcontextP grc, TarrayD& x, TarrayD& y, int tag, const QStringList& rowsymbols,
                         const TarrayCol& rowcolors, bool flip)
{
  // True means that x and y have been emptied into the run and must not be read as data any more.
  // On false, from either path, both are as they were.
  if (const std::size_t n = usablecount(x, y); grmakesrun(n))
    return addsymbolrun(grc, x, y, n, tag, rowsymbols, rowcolors, flip, &x, &y);
  grplotsymbols(grc, x, y, tag, rowsymbols, rowcolors, flip);
  return false;
}

void graddlabelsatmarkers(grcontextP grc, TAlphaColor color, const QStringList& names, int offset, bool visible)
{
  // Serves after grplotsymbolstaking has returned true and the columns are gone. Taking happens
  // only when every row is a member, so anchor k is row k + 1 and consecutive names from offset
  // fit. With no marker run nothing is added.
  const grobject* markers = lastmarkerrun(grc);
  if (!markers) return;
  grobject& o = addlabelobject(grc, color, names, offset, visible);
  o.pointlistx = markers->pointlistx;
  o.pointlisty = markers->pointlisty;
}

void grdotseries(grcontextP grc, const TarrayD& v, int start, TAlphaColor color, bool flip)
{
  for (int i = 1; i <= high(v); ++i) {
    if (!present(v[static_cast<std::size_t>(i)])) continue;
    double px, py;
    place(start + i - 1, v[static_cast<std::size_t>(i)], flip, px, py);
    gradddot(grc, px, py, 2, color);
  }
}

void grdotpairs(grcontextP grc, const TarrayD& x, const TarrayD& y, TAlphaColor color, bool flip)
{
  for (int i = 1; i <= high(x); ++i) {
    if (!usable(x, y, i)) continue;
    double px, py;
    place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, px, py);
    gradddot(grc, px, py, 2, color);
  }
}

void graddlabelsfrom(grcontextP grc, const TarrayD& x, const TarrayD& y, TAlphaColor color, const QStringList& names,
                     int offset, bool visible, bool flip)
{
  if (const std::size_t n = usablecount(x, y); grmakesrun(n)) {
    addlabelrun(grc, x, y, n, color, names, offset, visible, flip);
    return;
  }
  for (int i = 1; i <= high(x); ++i) {
    if (!usable(x, y, i)) continue;
    double px, py;
    place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, px, py);
    // Row i takes names[offset + i - 1], so with offset 10 the first row shows names[10]. Past the
    // end of the list the text is empty.
    graddtext(grc, px, py, 2, color, listat(names, offset + i - 1), visible);
  }
}

void graddlabels(grcontextP grc, const TarrayD& x, const TarrayD& y, TAlphaColor color, const QStringList& names,
                 bool visible, bool flip)
{
  graddlabelsfrom(grc, x, y, color, names, 0, visible, flip);
}

void grhulls(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups, int ngroups,
             const TarrayCol& rowcolors, bool flip)
{
  for (int g = 1; g <= ngroups; ++g) {
    int count = 0;
    TAlphaColor color = 0;
    std::vector<double> px, py;
    for (int i = 1; i <= high(x); ++i) {
      if (groupat(groups, i) != g || !usable(x, y, i)) continue;
      if (count == 0) color = colorat(rowcolors, i);
      ++count;
      double u, w;
      place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, u, w);
      // Repeated points are kept once. A copy of the current point would give dx = dy = 0 in the
      // walk below, no point would count as right of it, and the walk would step onto it. The
      // count still includes repeats.
      bool seen = false;
      for (std::size_t k = 0; k < px.size(); ++k)
        if (px[k] == u && py[k] == w) seen = true;
      if (!seen) {
        px.push_back(u);
        py.push_back(w);
      }
    }
    if (count <= 2) continue;
    const int m = static_cast<int>(px.size());
    // The lowest point, the first of them on a tie, lies on the hull and so can start the walk.
    int start = 0;
    for (int k = 1; k < m; ++k)
      if (py[static_cast<std::size_t>(k)] < py[static_cast<std::size_t>(start)]) start = k;
    std::vector<double> hx{px[static_cast<std::size_t>(start)]}, hy{py[static_cast<std::size_t>(start)]};
    int p = start;
    // Walks the hull counter-clockwise: from p the next corner is the first q that has no other
    // point to the right of the line p to q. The limit of m steps ends the walk even when it does
    // not come back to start.
    for (int step = 0; step < m; ++step) {
      int next = -1;
      for (int q = 0; q < m && next < 0; ++q) {
        if (q == p) continue;
        const double dx = px[static_cast<std::size_t>(q)] - px[static_cast<std::size_t>(p)];
        const double dy = py[static_cast<std::size_t>(q)] - py[static_cast<std::size_t>(p)];
        bool rightof = false;
        for (int r = 0; r < m && !rightof; ++r) {
          if (r == p || r == q) continue;
          // The cross product is negative for a point on the right. With p = (0,0), q = (1,0) and
          // r = (0,-1) it is -1, so q is not the next corner.
          if (dx * (py[static_cast<std::size_t>(r)] - py[static_cast<std::size_t>(p)]) -
                  dy * (px[static_cast<std::size_t>(r)] - px[static_cast<std::size_t>(p)]) < 0)
            rightof = true;
        }
        if (!rightof) next = q;
      }
      if (next < 0 || next == start) break;
      hx.push_back(px[static_cast<std::size_t>(next)]);
      hy.push_back(py[static_cast<std::size_t>(next)]);
      p = next;
    }
    // Fewer than three corners enclose no area.
    if (hx.size() < 3) continue;
    grobject& o = graddpolygonpoints(grc, hx, hy, 0, color, 0);
    o.style = TStrokeDash::Solid;
  }
}

void grgroupellipses(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                     const TarrayCol& rowcolors, bool flip)
{
  // No number of groups is passed, so each number up to the last row is tried. Groups numbered
  // consecutively from 1 cannot outnumber the rows, and a number without rows is skipped below.
  const int h = highindex(groups);
  for (int g = 1; g <= h; ++g) {
    std::vector<double> us, ws;
    TAlphaColor color = 0;
    for (int i = 1; i <= high(x); ++i) {
      if (groupat(groups, i) != g || !usable(x, y, i)) continue;
      if (us.empty()) color = colorat(rowcolors, i);
      double u, w;
      place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, u, w);
      us.push_back(u);
      ws.push_back(w);
    }
    const int k = static_cast<int>(us.size());
    // Groups of fewer than three usable rows, and below those with all points equal, get no
    // ellipse.
    if (k < 3) continue;
    bool allsame = true;
    for (int i = 1; i < k; ++i)
      if (us[static_cast<std::size_t>(i)] != us[0] || ws[static_cast<std::size_t>(i)] != ws[0]) allsame = false;
    if (allsame) continue;
    double mu = 0, mw = 0;
    for (int i = 0; i < k; ++i) {
      mu += us[static_cast<std::size_t>(i)];
      mw += ws[static_cast<std::size_t>(i)];
    }
    mu /= k;
    mw /= k;
    double s11 = 0, s12 = 0, s22 = 0;
    for (int i = 0; i < k; ++i) {
      const double du = us[static_cast<std::size_t>(i)] - mu, dw = ws[static_cast<std::size_t>(i)] - mw;
      s11 += du * du;
      s12 += du * dw;
      s22 += dw * dw;
    }
    // Dividing by k - 1 gives the sample variances and covariance; k is at least 3 here.
    s11 /= k - 1;
    s12 /= k - 1;
    s22 /= k - 1;
    double l1, l2, angle;
    // For (0,0), (1,1), (2,2) all three sums come to 1, which gives l1 = 2, l2 = 0 and an angle of
    // 45 degrees.
    if (s11 == s12 && s12 == s22) {
      // Points on a line of slope 1 with equal spread: the eigen routine refuses this matrix, but
      // its decomposition is known: all variance along the diagonal, none across it.
      l1 = 2 * s11;
      l2 = 0;
      angle = M_PI / 4;
    } else {
      TarrayDD a = newmatrix(2, 2), v = newmatrix(2, 2);
      TarrayD d = newvector(2);
      a[1][1] = s11;
      a[1][2] = a[2][1] = s12;
      a[2][2] = s22;
      int nrot = 0;
      // When the eigenvalues cannot be found, this group is left without an ellipse and the others
      // go on.
      if (!jacobieigen(a, 2, d, v, nrot)) continue;
      sorteigen(d, v, 2);
      // A covariance matrix has no negative eigenvalues, so one below zero comes from rounding.
      // Its sign is turned, and its vector reversed, which leaves the axis on the same line.
      for (int j = 1; j <= 2; ++j)
        if (d[static_cast<std::size_t>(j)] < 0) {
          d[static_cast<std::size_t>(j)] = -d[static_cast<std::size_t>(j)];
          v[1][static_cast<std::size_t>(j)] = -v[1][static_cast<std::size_t>(j)];
          v[2][static_cast<std::size_t>(j)] = -v[2][static_cast<std::size_t>(j)];
        }
      l1 = d[1];
      l2 = d[2];
      // Eigenvectors stand in the columns of v, so the first axis points along (v[1][1], v[2][1]).
      // A vertical axis is settled without atan2.
      if (v[1][1] == 0) angle = v[2][1] > 0 ? M_PI / 2 : -M_PI / 2;
      else angle = std::atan2(v[2][1], v[1][1]);
    }
    // l1 and l2 are variances along the axes, not lengths, and the number of points k goes along
    // with them.
    graddellipse(grc, mu, mw, l1, l2, angle, 0, color, TStrokeDash::Solid, k, true, false);
  }
}

void grgrouplabels(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                   const QStringList& groupnames, bool flip)
{
  const int h = highindex(groups);
  for (int g = 1; g <= h; ++g) {
    double su = 0, sw = 0;
    int k = 0;
    for (int i = 1; i <= high(x); ++i) {
      if (groupat(groups, i) != g || !usable(x, y, i)) continue;
      double u, w;
      place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, u, w);
      su += u;
      sw += w;
      ++k;
    }
    // The name stands at the mean of the group's plotted points; a group without usable rows gets
    // none, which also avoids a division by zero.
    if (k > 0) graddtextcenter(grc, su / k, sw / k, 3, 0xFFFF0000u, listat(groupnames, g - 1), true);
  }
}

void grkruskal(int n, int nedges, std::vector<double>& parent, const TarrayDD& dist, TarrayDD& edges, TarrayDD& tree)
{
  // Finds the shortest tree joining nodes 0..n-1: list the pairs, sort them by distance, then take
  // each edge that joins two separate parts. The caller sizes everything: n entries in parent,
  // nedges rows in edges and at least n - 1 in tree. A row of edges or tree holds two node numbers
  // and their distance, all as doubles.
  int e = 0;
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k)
      if (j < k && e < nedges) {
        edges[static_cast<std::size_t>(e)] = {static_cast<double>(j), static_cast<double>(k),
                                              dist[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)]};
        ++e;
      }
  // Heap sort on the distance; positions 1..N stand for rows 0..N-1. Ties end where this order
  // puts them, which decides between equally short edges.
  const int N = nedges;
  auto row = [&](int p) -> TarrayD& { return edges[static_cast<std::size_t>(p - 1)]; };
  if (N >= 2) {
    // While l is above 1 the rows are formed into a heap with the longest edge on top. After that
    // each round moves the top to position ir and shrinks the heap, so the edges end in ascending
    // order.
    int l = N / 2 + 1, ir = N;
    for (;;) {
      TarrayD cur;
      if (l > 1) {
        --l;
        cur = row(l);
      } else {
        cur = row(ir);
        row(ir) = row(1);
        if (--ir == 1) {
          row(1) = cur;
          break;
        }
      }
      int i = l, j = 2 * l;
      while (j <= ir) {
        // Picks the longer of the two children, so that the row moved up is not shorter than its
        // sibling.
        if (j < ir && row(j)[2] < row(j + 1)[2]) ++j;
        if (cur[2] < row(j)[2]) {
          row(i) = row(j);
          i = j;
          j *= 2;
        } else
          break;
      }
      row(i) = cur;
    }
  }
  // Each node starts as its own root, a part of one.
  for (int k = 0; k < n; ++k) parent[static_cast<std::size_t>(k)] = k;
  for (auto& t : tree) t = {-1, -1, -1};
  auto root = [&](int p) {
    while (static_cast<int>(parent[static_cast<std::size_t>(p)]) != p) p = static_cast<int>(parent[static_cast<std::size_t>(p)]);
    return p;
  };
  int taken = 0;
  // A tree on n nodes has n - 1 edges, so the longer edges after that are not looked at.
  for (int p = 0; p < nedges && taken < n - 1; ++p) {
    const TarrayD& ed = edges[static_cast<std::size_t>(p)];
    const int a = root(static_cast<int>(ed[0])), b = root(static_cast<int>(ed[1]));
    // Both ends already hang together, so this edge would close a ring. With the edges 0-1, 1-2
    // and 0-2 in ascending order, the first two are taken and 0-2 is dropped.
    if (a == b) continue;
    // The larger root is hung under the smaller, so parent numbers fall along a chain and root
    // comes to an end.
    parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    tree[static_cast<std::size_t>(taken++)] = ed;
  }
}

void grspantree(grcontextP grc, const TarrayD& x, const TarrayD& y, int n, bool flip)
{
  std::vector<double> us, ws;
  for (int i = 1; i <= n; ++i) {
    // n may exceed the rows of x or y, as rows past the end read as missing. Usable points are
    // renumbered from 0, and these numbers are the nodes of the tree.
    if (!usable(x, y, i)) continue;
    double u, w;
    place(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], flip, u, w);
    us.push_back(u);
    ws.push_back(w);
  }
  const int m = static_cast<int>(us.size());
  if (m < 2) return;
  TarrayDD dist(static_cast<std::size_t>(m), TarrayD(static_cast<std::size_t>(m), 0.0));
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      dist[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
          std::sqrt(std::pow(us[static_cast<std::size_t>(a)] - us[static_cast<std::size_t>(b)], 2) +
                    std::pow(ws[static_cast<std::size_t>(a)] - ws[static_cast<std::size_t>(b)], 2));
  // One edge per unordered pair: 4 points give 6. This is also the number of pairs j < k that
  // grkruskal lists, so no row of edges is left unfilled.
  const int ne = m * (m - 1) / 2;
  std::vector<double> parent(static_cast<std::size_t>(m));
  TarrayDD edges(static_cast<std::size_t>(ne), TarrayD(3, 0.0));
  TarrayDD tree(static_cast<std::size_t>(m - 1), TarrayD(3, -1.0));
  grkruskal(m, ne, parent, dist, edges, tree);
  for (const TarrayD& t : tree) {
    // A row still at -1 holds no edge; the others give indices into us and ws, which are plotted
    // coordinates already, so no further flip is applied.
    if (t[0] < 0) continue;
    const auto j = static_cast<std::size_t>(t[0]), k = static_cast<std::size_t>(t[1]);
    graddline(grc, us[j], ws[j], us[k], ws[k], 1, 0xFF808080u, TStrokeDash::Solid, -1);
  }
}
