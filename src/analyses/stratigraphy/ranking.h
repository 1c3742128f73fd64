#pragma once
// Ranking of stratigraphic events: from the levels of events in several wells, the optimum
// sequence of the events that occur in enough wells (presort by superposition scores, then
// exchanges of neighbours against the majority of wells, with cycles of contradicting events
// broken at their weakest link), and the range of each position.
//
// Levels: a cell holds the level of an event in a well, greater is higher; 0 means the event is
// absent there, and a missing cell (2147483647) counts as present above every real level.

#include <QStringList>
#include <functional>

#include "numerics/types.h"

class CellGrid;

namespace rasc {

// The selection one computation works on: copied, so that its graphs never read a later one.
struct Data {
  int M = 0, numcolumns = 0;
  TarrayDD cells;            // 1..M by 1..numcolumns
  QStringList rownames;      // wells, 0-based
  QStringList colnames;      // events, 0-based
};

struct Ranking {
  int N = 0;                 // kept events
  TarrayI eventindices;      // 1..N: selection column of each kept event
  TarrayDD events;           // 1..M by 1..N: level of each kept event; 0 absent
  TarrayDD s;                // superposition frequencies in kept-event order
  TarrayDD s2;               // the same in the order of `rank`
  TarrayD Ai;                // presort scores (sorted with `rank`)
  TarrayD rank;              // 1..N: the kept event at each position
  TarrayII irange;           // 1..N by 0..2: lower and upper range limits
  int exchanges = 0, cycles = 0;
  enum class Limit { None, Cycles, Exchanges };
  Limit limit = Limit::None;  // a limit ended the ranking early: the sequence is partial
};

// The limits of one ranking.
inline constexpr int maxexchanges = 90000;
inline constexpr int maxlinkslots = 3000;   // 1,500 broken cycles

// Kept events: the columns present (not 0) in at least kc wells.
void chooseevents(const Data& d, int kc, Ranking& r);
// Asked with the share of a step done; false to stop. An empty one never stops. The steps that
// take it return false, unfinished, when it said stop.
using KeepGoing = std::function<bool(double)>;

// Superposition frequencies of r.events with the pair threshold mc1 (keepgoing asked per well).
bool compute_s(Ranking& r, int M, int mc1, const KeepGoing& keepgoing = {});
// The frequencies of the events taken in the given order (1..N entries, event numbers), pairs in
// fewer than `threshold` common wells cleared; empty when keepgoing, asked per well, said stop.
TarrayDD superpositions(const TarrayDD& events, int M, int N, const TarrayD& order, int threshold,
                        const KeepGoing& keepgoing = {});
void presort(Ranking& r);
// keepgoing is asked every 256 exchanges.
bool haymethod(Ranking& r, double tol, const KeepGoing& keepgoing = {});
// Breaks the cycle WVEC[1..ICYC] at its weakest link (ICORT = 0) or restores every broken link
// (ICORT = 1). Links are stored by event, since rows and columns of s2 move with their events.
void CYCLE(int ICORT, int ICYC, const TarrayD& WVEC, int& IA, TarrayD& A, TarrayD& B, TarrayD& CC, const TarrayD& IPOS,
           TarrayDD& s2, int N);
void computeranges(Ranking& r);
// The "Ranking" grid: last position at the top.
void fillranking(CellGrid& g, const Ranking& r, const Data& d);
// The range text of position p ("-2-1"; empty when both limits are adjacent).
QString rangetext(const Ranking& r, int p);

} // namespace rasc
