#pragma once
// Kaplan-Meier estimates of groups of (time, code) cases, their table, plot and report, and the
// weighted log-rank tests (log rank, Gehan-Breslow Wilcoxon, Tarone-Ware) of groups 1 and 2.
// Code 1 marks an event, code 0 a censored case.

#include <string>
#include <vector>

#include <QString>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tcolumn;

namespace survival {

struct Group {
  QString name;             // the time column's name
  std::vector<double> t, c; // the complete cases, sorted by time (codes moved along)
  int leftout = 0;          // sheet rows holding only one of time and code
  // The Kaplan-Meier table: row 0 is (0, 1), then one row per distinct event time.
  std::vector<double> tt, S;
  int ns() const { return static_cast<int>(t.size()); }
  double maxt() const { return t.empty() ? 0 : t.back(); }
};

// Pairs a time and a code column by sheet row into a group (cases sorted by time). Refuses with
// a message in `error` codes other than 0 and 1 and negative times.
bool readgroup(const Tcolumn& time, const Tcolumn& code, Group& g, std::string& error);

// The Kaplan-Meier table of a group with sorted cases. False when a number at risk falls below 1.
bool kaplanmeier(Group& g);

// One weighted log-rank test: chi-square with 1 df; ok false when its variance is zero.
struct Test {
  double U = 0, W = 0, chi2 = 0, p = 1;
  bool ok = false;
};
enum Weight { LogRank = 0, Wilcoxon = 1, TaroneWare = 2 };
// The three tests of group 2 against group 1, indexed by Weight.
std::vector<Test> twogrouptests(const Group& g1, const Group& g2);

// The report: averages of groups 1 and 2 and, with two groups or more, the three tests.
std::string report(const std::vector<Group>& groups);
// Two columns (t, S) per group under a header row.
void fillgrid(CellGrid& grid, const std::vector<Group>& groups);
// The curves as steps, with a tick at every censored case when marks is set.
void kmplot(grcontextP grc, const std::vector<Group>& groups, bool marks);

} // namespace survival
