/*
 * Turns one contradiction into a two-row graph and into a table with one row per arc. Both walk
 * c.arcs; the graph first reduces the arc ends to two sorted lists without duplicates, and the
 * position of a taxon in its list sets its horizontal place. Taxon numbers count from 1, so names
 * are looked up at number - 1, and a number outside the list gives an empty name.
 */
#include "analyses/stratigraphy/uacontdetail.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/grdrawers.h"
#include "graphics/grtext.h"
#include "workbench/cellgrid.h"

namespace unitary {

namespace {

QString cliquelabel(int number, const std::string& label) { return QString::number(number) + QStringLiteral(": ") + QString::fromStdString(label); }

int place(const std::vector<int>& list, int t)
{
  // Binary search, so the list must be ascending. In {3, 7, 9} the taxon 7 gets position 2; a
  // taxon not in the list would get the place where it could be inserted.
  return static_cast<int>(std::lower_bound(list.begin(), list.end(), t) - list.begin()) + 1;
}

} // namespace

void contradetailtaxa(const contraT& c, std::vector<int>& taxlist1, std::vector<int>& taxlist2)
{
  taxlist1.clear();
  taxlist2.clear();
  for (const auto& a : c.arcs) {
    taxlist1.push_back(a.x);
    taxlist2.push_back(a.y);
  }
  for (auto* l : {&taxlist1, &taxlist2}) {
    std::sort(l->begin(), l->end());
    // std::unique drops equal neighbours alone, so the sort has to come first.
    l->erase(std::unique(l->begin(), l->end()), l->end());
  }
}

void contradetailplot(grcontextP grc, const contraT& c, const QStringList& names, bool labels, bool repro)
{
  grclear(grc);
  grc->axes = false;
  std::vector<int> list1, list2;
  contradetailtaxa(c, list1, list2);
  const double c1 = static_cast<double>(list1.size()), c2 = static_cast<double>(list2.size());
  auto text = [&](int t) { return labels ? names.value(t - 1) : QString::number(t); };
  // Odd positions are raised by 0.05 (0.07 against 0.02), so that neighbouring names do not run
  // into each other as easily.
  for (int k = 1; k <= static_cast<int>(list1.size()); ++k)
    graddtext(grc, (k - 0.5) / c1, 0.02 + 0.05 * (k % 2), 1, 0xFF000000u, text(list1[static_cast<std::size_t>(k - 1)]), true);
  for (int k = 1; k <= static_cast<int>(list2.size()); ++k)
    graddtext(grc, (k - 0.5) / c2, 0.98 + 0.05 * (k % 2), 1, 0xFF000000u, text(list2[static_cast<std::size_t>(k - 1)]), true);
  for (const auto& a : c.arcs) {
    // Each row is divided evenly among its own taxa: the second of four sits at 1.5 / 4 = 0.375.
    // An arc puts a taxon into both lists, so neither divisor is zero here.
    const double xa = (place(list1, a.x) - 0.5) / c1, xb = (place(list2, a.y) - 0.5) / c2, mx = (xa + xb) / 2;
    const TStrokeDash first = a.v > 0 ? TStrokeDash::Dot : TStrokeDash::Dash;
    const TStrokeDash second = a.v > 0 ? TStrokeDash::Dash : TStrokeDash::Dot;
    graddline(grc, xa, 0.1, mx, 0.5, 0, 0xFF0000FFu, first, grc->penwidth);
    graddline(grc, mx, 0.5, xb, 0.9, 0, 0xFF0000FFu, second, grc->penwidth);
    // Widened before std::abs, because the most negative int has no positive counterpart in int.
    if (repro) graddtext(grc, mx, 0.5, 2, 0xFFFF0000u, QString::number(std::abs(static_cast<long long>(a.v))), true);
  }
  grc->xscalestart = -0.2;
  grc->xscaleend = 1.2;
  grc->yscalestart = -0.2;
  grc->yscaleend = 1.2;
}

void contradetailgrid(CellGrid& g, const contraT& c, const QStringList& names)
{
  CellGridUpdate batch(g);
  g.setSize(0, 0);
  g.setSize(static_cast<int>(c.arcs.size()) + 1, 4);
  g.setCell(0, 0, cliquelabel(c.cliq1, c.levelabel1));
  g.setCell(0, 1, cliquelabel(c.cliq2, c.levelabel2));
  g.setCell(0, 2, QStringLiteral("Over/under"));
  g.setCell(0, 3, QStringLiteral("Reproducibility"));
  int r = 0;
  for (const auto& a : c.arcs) {
    ++r;
    g.setCell(r, 0, names.value(a.x - 1));
    g.setCell(r, 1, names.value(a.y - 1));
    g.setCell(r, 2, a.v < 0 ? QStringLiteral("over") : QStringLiteral("under"));
    g.setCell(r, 3, QString::number(std::abs(static_cast<long long>(a.v))));
  }
}

} // namespace unitary
