#pragma once
// The spectrum of point events: for 500 trial periods, the length R of the mean resultant vector
// of the event times' phases and their mean phase as a time, with a 95% level of R from 1000
// simulated renewal processes (gamma intervals of shape 1, 2 or 3) of the same size and span.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tcolumns;

namespace pointspectrum {

inline constexpr int specN = 500, monteN = 1000;

struct Options {
  int shape = 1;     // gamma shape of the simulated intervals, 1..3
  bool wrap = true;  // "Wrapping correction"
};

// The non-missing values of the one selected column, ascending, into vec[1..N]; else the refusal
// message (no column, several columns, fewer than 4 times, all times equal).
QString readtimes(const Tcolumns& columns, TarrayD& vec);

// R of the phases 2 pi s_k / P (k = 0..n-1) with the leftover-cycle weights of a span T; with
// phase given, also the mean phase as a time after `origin`.
double statistic(const double* s, int n, double T, double P, bool wrap, double origin = 0, double* phase = nullptr);

struct Result {
  Options options;
  int N = 0;
  TarrayD periodvec, Rvec, sigvec, phasevec; // 1..specN
};

// The whole computation on vec[1..N] (sorted, span > 0). progress(mont) with the simulations
// made, rising, after each (from the threads of the simulations, one at a time) and now and then
// after the last; a false return from it stops the run, and compute2 then returns false.
bool compute2(const TarrayD& vec, const Options& o, Result& r, const std::function<bool(int)>& progress = {});

struct Curves {
  bool sig = true, phases = false;
};
void columnsplot(grcontextP grc, const Result& r, const Curves& c);
void filltable(CellGrid& grid, const Result& r);

} // namespace pointspectrum
