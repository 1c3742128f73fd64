#include "analyses/stratigraphy/uaviews.h"

#include <algorithm>

#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"

namespace unitary {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// Replaces the whole content of a grid.
void reset(CellGrid& g, int rows, int cols)
{
  g.setSize(0, 0);
  g.setSize(rows, cols);
}

} // namespace

void drawUAtable(CellGrid& g, Computation& c, bool sort, bool discontinuities, QStringList& headers)
{
  const int U = c.uaM, T = c.uaN;
  CellGridUpdate batch(g);
  reset(g, U + 1, T + 3);
  g.setCell(0, 0, QStringLiteral("UA"));
  g.setCell(0, 1, QStringLiteral("N"));
  g.setCell(0, 2, QStringLiteral("D"));
  c.uaarray = c.uar2;
  headers.clear();
  for (int j = 1; j <= T; ++j) headers << c.taxonnames.value(j - 1);
  if (sort) c.uasort(headers);
  for (int j = 1; j <= T; ++j) g.setCell(0, j + 2, headers[j - 1]);
  auto count = [&](int u) {
    int n = 0;
    for (int j = 1; j <= T; ++j)
      if (c.uaarray[ix(u)][ix(j)] >= 2) ++n;
    return n;
  };
  for (int u = 1; u <= U; ++u) {
    const int r = U - u + 1, n = count(u);
    g.setCell(r, 0, QString::number(u));
    g.setCell(r, 1, QString::number(n));
    if (u >= 2) {
      int a = 0, b = 0;
      for (int j = 1; j <= T; ++j) {
        const int now = c.uaarray[ix(u)][ix(j)], before = c.uaarray[ix(u - 1)][ix(j)];
        if (now >= 2 && before == 0) ++a;
        if (before >= 2 && now == 0) ++b;
      }
      const int nbefore = count(u - 1);
      const double d = (n > 0 ? static_cast<double>(a) / n : 0.0) + (nbefore > 0 ? static_cast<double>(b) / nbefore : 0.0);
      g.setCell(r, 2, QString::fromStdString(formatgeneral(d, 4, numberSettings().decimalSeparator)));
    }
    for (int j = 1; j <= T; ++j) {
      const int v = c.uaarray[ix(u)][ix(j)];
      g.setCell(r, j + 2, v >= 2 ? QStringLiteral("1") : QStringLiteral("0"));
      const bool black = v == 2 || (v == 3 && !discontinuities);
      g.setBackground(r, j + 2, black ? presentcolor : v == 1 ? rangecolor : absentcolor);
    }
  }
}

void fillcorrtable(CellGrid& g, const Computation& c, const Tmyarray& arr)
{
  CellGridUpdate batch(g);
  reset(g, static_cast<int>(c.BGA.size()) + 1, 4);
  const QStringList header{"Section", "Level", "First UA", "Last UA"};
  for (int k = 0; k < 4; ++k) g.setCell(0, k, header[k]);
  int r = 0;
  for (const auto& p : c.BGA) {
    ++r;
    const int group = p.gridrow >= 1 && p.gridrow < static_cast<int>(arr.group1nums.size()) ? arr.group1nums[ix(p.gridrow)] : 0;
    g.setCell(r, 0, arr.group1names.value(group - 1));
    g.setCell(r, 1, p.levelabel);
    g.setCell(r, 2, p.ua1 == noua ? QStringLiteral("?") : QString::number(p.ua1));
    g.setCell(r, 3, p.ua2 == 0 ? QStringLiteral("?") : QString::number(p.ua2));
  }
}

void uareprofillgrid(CellGrid& g, const Computation& c)
{
  const int U = static_cast<int>(c.BGI.size()), S = c.numsections;
  CellGridUpdate batch(g);
  reset(g, U + 1, S + 1);
  if (U == 0 || c.BGL.empty()) return;
  for (int s = 1; s <= S; ++s) g.setCell(0, s, QString::number(s - 1 < static_cast<int>(c.seclist.size()) ? c.seclist[ix(s - 1)] : 0));
  for (int r = 1; r <= U; ++r) {
    const int u = U - r + 1;
    g.setCell(r, 0, QString::number(u));
    for (int s = 1; s <= S; ++s) {
      const int v = c.BGL[ix(u)][ix(s)];
      g.setCell(r, s, v == 2 || v == 1 ? QString::number(v) : QStringLiteral("0"));
      g.setBackground(r, s, v == 2 ? presentcolor : v == 1 ? rangecolor : absentcolor);
    }
  }
}

void fillrealarcsgrid(CellGrid& g, const Computation& c)
{
  const int U = static_cast<int>(c.BGI.size());
  CellGridUpdate batch(g);
  reset(g, std::max(U, 1), 3);
  g.setCell(0, 0, QStringLiteral("UA above"));
  g.setCell(0, 1, QStringLiteral("UA below"));
  g.setCell(0, 2, QStringLiteral("Frequency"));
  const int N = c.numspecies;
  for (int k = 1; k <= U - 1; ++k) {
    setofbyte16 lower, upper;
    subtractsets(lower, c.BGI[ix(k - 1)].taxa, c.BGI[ix(k)].taxa);
    subtractsets(upper, c.BGI[ix(k)].taxa, c.BGI[ix(k - 1)].taxa);
    int frequency = 0;
    for (int a = 1; a <= N; ++a) {
      if (!inset16(a, lower)) continue;
      for (int b = 1; b <= N; ++b)
        if (inset16(b, upper) && c.BGD[ix(a)][ix(b)] > 0) ++frequency;
    }
    const int r = U - k;
    g.setCell(r, 0, QString::number(k + 1));
    g.setCell(r, 1, QString::number(k));
    g.setCell(r, 2, QString::number(frequency));
  }
}

void fillcontrasgrid(CellGrid& g, Computation& c)
{
  for (auto& k : c.contralist) {
    if (k.ibelowj == 0 || k.jbelowi == 0) {
      k.ratio = 1.0;
    } else {
      k.ratio = static_cast<double>(k.ibelowj) / k.jbelowi;
      if (k.ratio > 1) k.ratio = 1.0 / k.ratio;
    }
  }
  std::stable_sort(c.contralist.begin(), c.contralist.end(), [](const contraT& a, const contraT& b) { return a.ratio > b.ratio; });
  CellGridUpdate batch(g);
  reset(g, static_cast<int>(c.contralist.size()) + 1, 6);
  const QStringList header{"Clique i", "Clique j", "i below j", "j below i", "Ratio", "Details"};
  for (int k = 0; k < 6; ++k) g.setCell(0, k, header[k]);
  int r = 0;
  for (const auto& k : c.contralist) {
    ++r;
    g.setCell(r, 0, QString::number(k.cliq1) + QStringLiteral(": ") + QString::fromStdString(k.levelabel1));
    g.setCell(r, 1, QString::number(k.cliq2) + QStringLiteral(": ") + QString::fromStdString(k.levelabel2));
    g.setCell(r, 2, QString::number(k.ibelowj));
    g.setCell(r, 3, QString::number(k.jbelowi));
    g.setCell(r, 4, QString::fromStdString(formatgeneral(k.ratio, 4, numberSettings().decimalSeparator)));
    g.setCell(r, 5, QStringLiteral("Click"));
  }
}

} // namespace unitary
