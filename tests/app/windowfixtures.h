#pragma once
// The window task table: every window of the menus that can compute for more than a moment, with
// data and settings on which it computes for seconds, and the windows that compute at once on any
// plausible data. The window task tests stop each run at several stages; the benchmarks time the
// stop checks of each run.

#include <QString>
#include <functional>
#include <ostream>
#include <set>
#include <vector>

#include "app/mainForm.h"
#include "widgets/AnalysisForm.h"


// A sheet's columns by kind: "n" counts 0..19, "x" normal values around 10, "t" the row number
// (a time or a level), "g2".."g5" a group column of that many groups in turn, "s" a short text.
using Kinds = std::vector<const char*>;

struct Fixture {
  const char* item;  // the menu item
  Kinds kinds;       // the columns (ignored when fill is given)
  int quickrows;     // rows of the first run, whose results are shown
  int longrows;      // rows of the stopped run, which takes seconds
  // Settings of the stopped run, typed while the window waits (replicate counts, options).
  std::function<void(AnalysisForm*)> prepare = {};
  // The stopped run starts with this button instead of the menu item on the larger selection.
  // With longrows > 0 as well, the menu item on the larger selection comes first, as a step of
  // its own (a window that computes on its button).
  const char* button = nullptr;
  // A sheet of its own: fills rows 3.. with `rows` rows and selects them.
  std::function<void(DataSheet&, int rows)> fill = {};
  // The answers to the question the menu command asks before it reads (a count, whether a column
  // is of another kind), queued before each choice of the menu item.
  std::function<void()> asks = {};
  // The percentage the progress of the long run reaches: less where its last phase reports none
  // (the drawing of a graph, the test after the permutations) or where it counts iterations of
  // which a run takes some (the fits from random starts). The stages are shares of it.
  int reaches = 100;
};

// The table's windows with a fixture, and those that compute at once.
const std::vector<Fixture>& fixtures();
const std::set<QString>& atonce();

// The sheet of a fixture's run of `rows` rows, selected: the fixture's own, or its columns by kind.
void fillsheet(TmainForm& main, const Fixture& f, int rows);

inline void PrintTo(const Fixture& f, std::ostream* os) { *os << f.item; }
