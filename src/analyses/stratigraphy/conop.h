#pragma once
// Constrained optimization of taxon ranges: the composite sequence of first (FAD) and last (LAD)
// appearances of taxa observed in several sections that needs the least stretching and shrinking
// of the observed ranges, found by simulated annealing over sequences that keep every FAD below
// its LAD and every pair of taxa seen together overlapping.
//
// The selection: one row per section, two columns per taxon (FAD level, LAD level); 0 means not
// observed there, a greater level lies higher. Event e = t is the FAD of taxon t, e = NSPC + t
// its LAD. A sequence is a position vector over the events (greater is higher).

#include <functional>

#include <QStringList>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace conop {

struct Problem {
  int NSCT = 0, NSPC = 0, TWOSPC = 0, NOBS = 0;
  TarrayDD A, B;             // [taxon][section] FAD and LAD levels, 0 absent
  TarrayII EXIST;            // [taxon][kind 1, 2]
  TarrayDD W1, W2;           // [taxon][section] weights of FADs and LADs
  TarrayDD BLDSCT;           // [row][column] section tables; column 3 NSCT + 1 the accumulator
  TarrayI NSE, HOFROW, LOLROW;
  TarrayII ROWREF;           // [taxon][2s - 1 FAD, 2s LAD]
  TarrayII COEXST;           // [taxon][taxon]
  TarrayDD EVENTS;           // [row][1..NSCT + 5] the event table of the last scored sequence
  int LARGE = 77;
  int COXSTF = 1;
};

// Why the selection cannot be optimized, or empty when it can: columns not in pairs, no taxon, an
// event observed in no section, a section without any observation, a FAD above its LAD in the
// first section (the start sequence would reverse that taxon's range).
QString checkselection(const Tmyarray& arr);

// The problem from the selection's levels (tables, reference rows, weights, coexistences).
void build(Problem& p, const TarrayDD& cells, int numrows, int numcolumns);

void ASORT(const TarrayD& X, TarrayI& L, int N);
void IASORT(const TarrayI& IX, TarrayI& L, int N);
// False when section `empty` has no level (the later sections keep empty tables).
bool BBSCT(Problem& p, int& empty);
void FTGTS(Problem& p);
void BROREF(Problem& p);
void BCOXST(Problem& p);
void BVENT(Problem& p, const TarrayI& perm);
void BTGT(Problem& p, int a);
double EPEN(const Problem& p, int d, double level, int a);
double DPPEN(const Problem& p, int d, int cur, int nxt, int a);
void PLACES(Problem& p, int a, double& pen);
void SCTPEN(Problem& p, int a, double& pen);
double FNABR(Problem& p, const TarrayI& perm);

// The annealing.
struct Options {
  int steps = 300, trials = 20;
  double T = 400, R = 0.95;
};

// Uniform draws: IRAND(n) in 1..n (1 for n = 0) and UNIF in [0, 1); the platform generator.
int IRAND(int n);
double UNIF();

void START(Problem& p, int s, int mode, TarrayI& perm);
// The coexistence violations of a sequence: pairs (i, k) that must coexist with LAD i below FAD k.
int violations(const Problem& p, const TarrayI& perm);
// A random neighbour of perm, which has `current` violations, without any violation. False when
// none was found in `maxdraws` draws (no move is possible).
bool NABR(const Problem& p, const TarrayI& perm, int current, TarrayI& newperm, long long maxdraws = 1000000);

struct Run {
  TarrayI BSTPRM;
  double best = 0;
  int histnum = 0;
  TarrayD Thistory, Phistory;
  bool stuck = false;       // no neighbour could be drawn: the run ended early
  int stepsdone = 0;
};
// Asked with the share of the cooling steps done before every cooling step and every tenth trial
// (and every tenth move of a random start); false to stop. An empty one never stops.
using KeepGoing = std::function<bool(double)>;
// False when keepgoing said stop (run is then unfinished).
bool ANNEAL(Problem& p, TarrayI& perm, int steps, int trials, double R, double T, Run& run, const KeepGoing& keepgoing = {});
// One whole run on the problem: start from the first section (taken on a random walk of allowed
// moves first for a random start), anneal, score the best sequence. False when stopped.
bool simana(Problem& p, const Options& o, Run& run, const KeepGoing& keepgoing = {}, bool randomstart = false);

// Results.
void fillrangegrid(CellGrid& g, const Problem& p, const Run& run, const QStringList& colnames);
void optimplot(grcontextP grc, const Run& run);
void sectionsplot(grcontextP grc, const Problem& p, int section, const QStringList& colnames);

} // namespace conop
