/*
 * Estimates survival curves from timed cases and compares the first two groups. readgroup turns
 * two sheet columns into sorted cases, kaplanmeier adds the step table to the same Group, and
 * report, fillgrid and kmplot read the finished groups. The order matters: twogrouptests takes its
 * event times from those tables and kmplot reads their first row, so kaplanmeier must have run on
 * the groups before either. Cases stay sorted by time, which the binary searches rely on.
 */
#include "analyses/association/survival.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analyses/shared/twosamplepaired.h"
#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

namespace survival {

namespace {

std::string g5(double x) { return formatresult(x, 5); }
QString g4(double x) { return QString::fromStdString(formatresult(x, 4)); }

// The number of cases at or after time x of a sorted time vector.
int atrisk(const std::vector<double>& t, double x)
{
  // For times 1, 2, 2, 5 and x = 2 the first element not below 2 has index 1, so 4 - 1 = 3 cases
  // are at risk.
  return static_cast<int>(t.end() - std::lower_bound(t.begin(), t.end(), x));
}

// Divides by the number of cases, so the group must hold at least one. Times 2, 3 and 5 with two
// events give a mean of 10 / 3 and a hazard of 2 / 10 = 0.2 events per unit of time.
std::string averages(const Group& g)
{
  double sum = 0;
  int events = 0;
  for (int i = 0; i < g.ns(); ++i) {
    sum += g.t[i];
    if (g.c[i] == 1) ++events;
  }
  std::string s = "<b>" + markuptext(g.name.toStdString()) + "</b><br>";
  s += "<b>Average time:</b><ind x=\"100\">" + g5(sum / g.ns());
  // All times 0: no time at risk to spread the events over.
  s += "<ind x=\"200\"><b>Average hazard:</b><ind x=\"300\">" + (sum > 0 ? g5(events / sum) : std::string(notcomputabletext));
  s += "<br>";
  if (g.leftout > 0) s += "<i>Rows left out (time or code missing): " + std::to_string(g.leftout) + "</i><br>";
  return s + "<br>";
}

} // namespace

// Both refusals return before g is assigned, so the caller's group changes only when the result is
// true.
bool readgroup(const Tcolumn& time, const Tcolumn& code, Group& g, std::string& error)
{
  const twosamplepaired::Pairs p = twosamplepaired::pairbyrow(time, code);
  const int n = p.N();
  std::vector<std::pair<double, double>> cases;
  cases.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const double t = p.v1[static_cast<std::size_t>(i)], c = p.v2[static_cast<std::size_t>(i)];
    // Any other code would neither end a case nor take it out of the risk set.
    if (c != 0 && c != 1) {
      error = "Censoring codes must be 0 (censored) or 1 (event)";
      return false;
    }
    if (t < 0) {
      error = "Times must not be negative";
      return false;
    }
    cases.emplace_back(t, c);
  }
  // Sorting pairs keeps each code with its time. Ties are ordered by code, so at one time the
  // censored cases come before the events.
  std::sort(cases.begin(), cases.end());
  g = Group();
  g.name = time.name;
  g.leftout = p.leftout;
  g.t.reserve(cases.size());
  g.c.reserve(cases.size());
  for (const auto& [t, c] : cases) {
    g.t.push_back(t);
    g.c.push_back(c);
  }
  return true;
}

// Multiplies S at each event time by the share of cases at risk that survive it. Cases (1,1),
// (2,0), (2,1), (3,1) give S = 3/4 at time 1, then 3/4 x 2/3 = 0.5 at time 2 and 0 at time 3.
// Censored cases add no row; they only lower the number at risk later on.
bool kaplanmeier(Group& g)
{
  g.tt.assign(1, 0.0);
  g.S.assign(1, 1.0);
  const int n = g.ns();
  double S = 1;
  int i = 0;
  while (i < n) {
    if (g.c[static_cast<std::size_t>(i)] != 1) {
      ++i;
      continue;
    }
    const double tj = g.t[static_cast<std::size_t>(i)];
    // Every case at tj, censored ones included, is still at risk at tj.
    const int first = static_cast<int>(std::lower_bound(g.t.begin(), g.t.end(), tj) - g.t.begin());
    const int risk = n - first;
    int d = 0;
    // Steps over the cases tied at tj in one go, so several events at one time give one factor and
    // one table row.
    while (i < n && g.t[static_cast<std::size_t>(i)] == tj) {
      if (g.c[static_cast<std::size_t>(i)] == 1) ++d;
      ++i;
    }
    if (risk < 1) return false;
    S *= static_cast<double>(risk - d) / risk;
    g.tt.push_back(tj);
    g.S.push_back(S);
  }
  return true;
}

// Sums, over the pooled event times, the events of group 2 minus those expected if both groups
// shared one hazard. Swapping the groups only turns the sign of U, so chi2 and p stay the same.
std::vector<Test> twogrouptests(const Group& g1, const Group& g2)
{
  std::vector<double> T;
  // Starts at row 1 because row 0 is the starting point (0, 1) and not an event time.
  for (const Group* g : {&g1, &g2})
    for (int i = 1; i < static_cast<int>(g->tt.size()); ++i) T.push_back(g->tt[static_cast<std::size_t>(i)]);
  std::sort(T.begin(), T.end());
  T.erase(std::unique(T.begin(), T.end()), T.end());
  std::vector<Test> tests(3);
  // Events of each group at each pooled time, by walking the sorted cases once.
  auto events = [&T](const Group& g) {
    std::vector<double> d(T.size(), 0.0);
    std::size_t m = 0;
    for (int i = 0; i < g.ns(); ++i) {
      if (g.c[static_cast<std::size_t>(i)] != 1) continue;
      while (m < T.size() && T[m] < g.t[static_cast<std::size_t>(i)]) ++m;
      // m stays where it is after a match, so further events at the same time add to the same
      // count.
      if (m < T.size() && T[m] == g.t[static_cast<std::size_t>(i)]) d[m] += 1;
    }
    return d;
  };
  const std::vector<double> d1 = events(g1), d2 = events(g2);
  for (std::size_t m = 0; m < T.size(); ++m) {
    // Each T[m] is an event time of at least one group, so R is at least 1 and the divisions by R
    // are defined.
    const double R1 = atrisk(g1.t, T[m]), R2 = atrisk(g2.t, T[m]);
    const double d = d1[m] + d2[m], R = R1 + R2;
    // With R1 = 3, R2 = 2 and one event, in group 2, the expected count is 1 x 2 / 5 = 0.4, so D =
    // 0.6 and V = 3 x 2 x 1 x 4 / (25 x 4) = 0.24. A single case at risk has no variance, and R -
    // 1 would be zero.
    const double D = d2[m] - d * R2 / R;
    const double V = R >= 2 ? R1 * R2 * d * (R - d) / (R * R * (R - 1)) : 0.0;
    // The order must match the Weight enum and the names array in report, since all three share
    // the index k.
    const double w[3] = {1.0, R, std::sqrt(R)};
    for (int k = 0; k < 3; ++k) {
      tests[static_cast<std::size_t>(k)].U += w[k] * D;
      tests[static_cast<std::size_t>(k)].W += w[k] * w[k] * V;
    }
  }
  for (Test& t : tests) {
    // W sums products of counts, each term exactly zero or clearly positive.
    t.ok = t.W > 0;
    if (!t.ok) continue;
    t.chi2 = t.U * t.U / t.W;
    // The upper tail of chi-square with 1 df is the incomplete gamma function Q(1/2, chi2 / 2);
    // chi2 = 3.84 gives p of about 0.05.
    t.p = GAMMQ(0.5, t.chi2 / 2);
  }
  return tests;
}

std::string report(const std::vector<Group>& groups)
{
  if (groups.empty()) return {};
  std::string s = averages(groups[0]);
  if (groups.size() >= 2) {
    s += averages(groups[1]);
    static const char* names[3] = {"Log rank test", "Wilcoxon test", "Tarone-Ware test"};
    const std::vector<Test> tests = twogrouptests(groups[0], groups[1]);
    bool failed = false;
    for (int k = 0; k < 3; ++k) {
      const Test& t = tests[static_cast<std::size_t>(k)];
      if (!t.ok) {
        s += std::string("<b>") + names[k] + " failed</b><br>";
        failed = true;
        continue;
      }
      s += std::string("<b>") + names[k] + "</b><br>";
      s += "<b>chi<sup>2</sup>:</b><ind x=\"100\">" + g5(t.chi2);
      s += "<ind x=\"200\"><b><i>p</i> (same):</b><ind x=\"300\">" + g5(t.p) + "<br><br>";
    }
    if (failed)
      s += "Zero variance: at no event time are both groups at risk with cases that survive it, so a failed test "
           "is not computable<br>";
  }
  // Groups from the third on take no part in the averages or tests, so only their left-out rows
  // are reported.
  for (std::size_t g = 2; g < groups.size(); ++g)
    if (groups[g].leftout > 0)
      s += "<i>" + markuptext(groups[g].name.toStdString()) + ": rows left out (time or code missing): " +
           std::to_string(groups[g].leftout) + "</i><br>";
  return s;
}

void fillgrid(CellGrid& grid, const std::vector<Group>& groups)
{
  std::size_t rows = 0;
  for (const Group& g : groups) rows = std::max(rows, g.tt.size());
  grid.beginUpdate();
  // One row more than the longest table, for the header; group k takes columns 2k and 2k + 1.
  grid.setSize(static_cast<int>(rows) + 1, 2 * static_cast<int>(groups.size()));
  grid.clear();
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const int c = 2 * static_cast<int>(k);
    grid.setCell(0, c, QStringLiteral("t"));
    grid.setCell(0, c + 1, QStringLiteral("S"));
    for (std::size_t j = 0; j < groups[k].tt.size(); ++j) {
      grid.setCell(static_cast<int>(j) + 1, c, g4(groups[k].tt[j]));
      grid.setCell(static_cast<int>(j) + 1, c + 1, g4(groups[k].S[j]));
    }
  }
  grid.endUpdate();
}

void kmplot(grcontextP grc, const std::vector<Group>& groups, bool marks)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Time");
  grc->ylabeltext = QStringLiteral("Survival probability");
  grc->legend = true;
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grc->legendstringlist.clear();
  // Legend colours are counted from 1, so slot 0 is a filler and group k uses slot k + 1. The
  // palette starts over when there are more groups than colours.
  grc->legendcolors.assign(groups.size() + 1, 0);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    grc->legendstringlist << groups[k].name;
    grc->legendcolors[k + 1] = palette[k % grpalettesize];
  }
  grsetscale(grc);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const Group& g = groups[k];
    const TAlphaColor color = palette[k % grpalettesize];
    // The leading 0 fills index 0, as the plotted vectors are counted from 1.
    TarrayD x(1, 0.0), y(1, 0.0);
    x.push_back(g.tt[0]);
    y.push_back(g.S[0]);
    // Two points per event time make the step: across at the old level, then down to the new one.
    // Times 0, 2 with S 1, 0.75 give (0, 1), (2, 1), (2, 0.75).
    for (std::size_t j = 1; j < g.tt.size(); ++j) {
      x.push_back(g.tt[j]);
      y.push_back(g.S[j - 1]);
      x.push_back(g.tt[j]);
      y.push_back(g.S[j]);
    }
    // When the last case is censored after the last event, the curve runs on level to that case's
    // time.
    if (g.maxt() > g.tt.back()) {
      x.push_back(g.maxt());
      y.push_back(g.S.back());
    }
    graddpolyline(grc, x, y, 2, color, TStrokeDash::Solid, false);
    if (!marks) continue;
    for (int i = 0; i < g.ns(); ++i) {
      if (g.c[static_cast<std::size_t>(i)] != 0) continue;
      const double t = g.t[static_cast<std::size_t>(i)];
      // The level of the last table row at or before t.
      const std::size_t j = static_cast<std::size_t>(std::upper_bound(g.tt.begin(), g.tt.end(), t) - g.tt.begin()) - 1;
      graddline(grc, t, g.S[j] - 0.02, t, g.S[j] + 0.02, 2, color, TStrokeDash::Solid, -1);
    }
  }
  grautoscale(grc, true, false);
}

} // namespace survival
