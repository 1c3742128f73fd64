/*
 * Draws relations as lines between nodes on a circle, and cumulated first and last appearances as
 * points. The three circle plots share one course: start clears the graph, Circle places labels
 * and lines, and finish sets a common scale. They read matrices indexed from 1 and leave the
 * computation unchanged. The options are tested one after the other, so a pair that meets several
 * is drawn several times, the later colour after the earlier.
 */
#include "analyses/stratigraphy/uagraphs.h"

#include <cmath>
#include <numbers>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"

namespace unitary {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

constexpr TAlphaColor black = 0xFF000000u, blue = 0xFF0000FFu, red = 0xFFFF0000u, green = 0xFF008000u, purple = 0xFF800080u;

// n nodes counter-clockwise on the unit circle from (1, 0).
struct Circle {
  int n;
  // Node 1 lies at angle 0; with n = 4, node 2 is at (0, 1) and node 3 at (-1, 0). n must not be
  // 0, which the callers ensure by returning early or by passing at least 1.
  double x(int i) const { return std::cos((2.0 * i - 2.0) * std::numbers::pi / n); }
  double y(int i) const { return std::sin((2.0 * i - 2.0) * std::numbers::pi / n); }
};

void start(grcontextP grc)
{
  grclear(grc);
  grc->axes = false;
}

void finish(grcontextP grc)
{
  // Wider than the unit circle, to leave room for the labels at radius 1.08.
  grc->xscalestart = grc->yscalestart = -1.2;
  grc->xscaleend = grc->yscaleend = 1.2;
}

void labels(grcontextP grc, const Circle& p, const QStringList& texts)
{
  // A node without a text gets its number, so an empty list numbers the whole circle.
  for (int i = 1; i <= p.n; ++i)
    graddtext(grc, 1.08 * p.x(i) - 0.03, 1.08 * p.y(i) + 0.03, 1, black, texts.value(i - 1, QString::number(i)), true);
}

void arc(grcontextP grc, const Circle& p, int i, int k, TAlphaColor color, TStrokeDash first, TStrokeDash second)
{
  // The line changes its dash style at the midpoint, which shows the direction without an
  // arrowhead. Swapping i and k therefore reverses the meaning.
  const double mx = (p.x(i) + p.x(k)) / 2, my = (p.y(i) + p.y(k)) / 2;
  graddline(grc, p.x(i), p.y(i), mx, my, 0, color, first, grc->penwidth);
  graddline(grc, mx, my, p.x(k), p.y(k), 0, color, second, grc->penwidth);
}

void straight(grcontextP grc, const Circle& p, int i, int k, TAlphaColor color)
{
  graddline(grc, p.x(i), p.y(i), p.x(k), p.y(k), 0, color, TStrokeDash::Solid, grc->penwidth);
}

} // namespace

void graphcliqplot(grcontextP grc, const Computation& c, const CliqueGraphOptions& o)
{
  const int K = static_cast<int>(c.BGE.size());
  // Index 0 of BGF is unused, hence K + 1 rows. The return comes before start, so the graph keeps
  // its former content when there is nothing to plot.
  if (K == 0 || c.BGF.size() < ix(K) + 1) return;
  start(grc);
  const Circle p{K};
  labels(grc, p, {});
  for (int i = 1; i <= K; ++i) {
    setofbyte16 pred{}, succ{}, cycle{};
    if (o.cycles) {
      Computation::findpredecessors(i, pred, K, c.BGF);
      Computation::findsuccessors(i, succ, K, c.BGF);
      // A node that is both predecessor and successor of i shares a cycle with i, so an arc from i
      // to such a node can be marked green.
      intersect(cycle, pred, succ);
    }
    for (int k = 1; k <= K; ++k) {
      // With show = 3, say, a pair is drawn only when i or k is 3; 0 lets all pairs through.
      if (k == i || (o.show != 0 && o.show != i && o.show != k)) continue;
      const int v = c.BGF[ix(i)][ix(k)];
      if (v == hardsuper && o.hard) arc(grc, p, i, k, black, TStrokeDash::Dash, TStrokeDash::Solid);
      if (v == 2147483646 && o.simple) arc(grc, p, i, k, blue, TStrokeDash::Dash, TStrokeDash::Solid);
      // Stops below 2147483646, which has a test and a colour of its own above. The green test
      // takes every value from 1 up, so it can repeat an arc of any of the three kinds.
      if (v > 0 && v < 2147483646 && o.contradictory) arc(grc, p, i, k, red, TStrokeDash::Dash, TStrokeDash::Solid);
      if (v >= 1 && o.cycles && inset16(k, cycle)) arc(grc, p, i, k, green, TStrokeDash::Dash, TStrokeDash::Solid);
    }
  }
  finish(grc);
}

void graphreproplot(grcontextP grc, const Computation& c, bool superpositions, bool merges)
{
  if (!c.computed) return;
  // Index 0 of Bp is unused. An empty Bp gives n = -1; Circle then gets 1 instead, and the loops
  // do not run.
  const int n = static_cast<int>(c.Bp.size()) - 1;
  start(grc);
  const Circle p{std::max(n, 1)};
  if (n > 0) labels(grc, p, {});
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) {
      if (k == i) continue;
      const int v = c.Bp[ix(i)][ix(k)];
      // The codes add up: 1 is drawn blue, 10 red, and 11 in both ways.
      if ((v == 1 || v == 11) && superpositions) arc(grc, p, i, k, blue, TStrokeDash::Dot, TStrokeDash::Dash);
      if (v >= 10 && merges) straight(grc, p, i, k, red);
    }
  finish(grc);
}

void graphbioplot(grcontextP grc, const Computation& c, const BioGraphOptions& o)
{
  if (!c.computed) return;
  const int T = c.numspecies;
  start(grc);
  const Circle p{std::max(T, 1)};
  QStringList texts;
  for (int i = 1; i <= T; ++i) texts << (o.names ? c.taxonnames.value(i - 1) : QString::number(i));
  labels(grc, p, texts);
  const TarrayII& D = c.BGD;
  for (int i = 1; i <= T; ++i) {
    setofbyte16 pred{}, succ{}, cycle{};
    if (o.cycles) {
      Computation::findpredecessors_rev(i, pred, T, D);
      Computation::findsuccessors_rev(i, succ, T, D);
      intersect(cycle, pred, succ);
    }
    for (int j = 1; j <= T; ++j) {
      if (j == i || (o.show != 0 && o.show != i && o.show != j)) continue;
      const int v = D[ix(i)][ix(j)];
      // -1 marks co-occurrence, which has no direction, so the pair is drawn once, from the half
      // with j < i, as a solid line.
      if (j < i && v == -1 && o.cooccurrences) straight(grc, p, i, j, blue);
      if (v > 0 && o.superpositions) arc(grc, p, i, j, red, TStrokeDash::Dot, TStrokeDash::Dash);
      if (v > 0 && o.cycles && inset16(j, cycle)) arc(grc, p, i, j, green, TStrokeDash::Dot, TStrokeDash::Dash);
      // Looks for a third taxon k that lies between two co-occurring taxa: i to k to j in the
      // first test, j to k to i in the second. The arcs follow the direction of the matrix
      // entries.
      if (j < i && v == -1 && o.s3)
        for (int k = 1; k <= T; ++k) {
          if (D[ix(i)][ix(k)] > 0 && D[ix(k)][ix(j)] > 0) {
            straight(grc, p, i, j, purple);
            arc(grc, p, i, k, purple, TStrokeDash::Dot, TStrokeDash::Dash);
            arc(grc, p, k, j, purple, TStrokeDash::Dot, TStrokeDash::Dash);
          }
          if (D[ix(k)][ix(i)] > 0 && D[ix(j)][ix(k)] > 0) {
            straight(grc, p, i, j, purple);
            arc(grc, p, k, i, purple, TStrokeDash::Dot, TStrokeDash::Dash);
            arc(grc, p, j, k, purple, TStrokeDash::Dot, TStrokeDash::Dash);
          }
        }
    }
  }
  finish(grc);
}

void cumulated(const Computation& c, TarrayD& F, TarrayD& L)
{
  // F adds the taxa of UA u that are not in UA u - 1, L those that are not in UA u + 1; the first
  // and last UA count in full. With {a, b} below {b, c}, F is 2, 3 and L is 1, 3. BGI starts at 0
  // and F and L at 1, hence the shifted indices.
  const int U = static_cast<int>(c.BGI.size());
  F = newvector(U);
  L = newvector(U);
  for (int u = 1; u <= U; ++u) {
    setofbyte16 d;
    const setofbyte16& here = c.BGI[ix(u - 1)].taxa;
    if (u == 1) d = here;
    else subtractsets(d, here, c.BGI[ix(u - 2)].taxa);
    F[ix(u)] = (u > 1 ? F[ix(u - 1)] : 0) + countset(d);
    if (u == U) d = here;
    else subtractsets(d, here, c.BGI[ix(u)].taxa);
    L[ix(u)] = (u > 1 ? L[ix(u - 1)] : 0) + countset(d);
  }
}

void cumulplot(grcontextP grc, const Computation& c)
{
  // Returns before clearing, so an earlier plot stays when there are no UAs.
  if (c.BGI.empty()) return;
  grclear(grc);
  grc->xlabeltext = QStringLiteral("Cumulated FADs");
  grc->ylabeltext = QStringLiteral("Cumulated LADs");
  TarrayD F, L;
  cumulated(c, F, L);
  grdotpairs(grc, F, L, blue, false);
  grautoscale(grc, true, true);
}

} // namespace unitary
