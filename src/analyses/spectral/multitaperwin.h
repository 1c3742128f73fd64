#pragma once
// The multitaper spectrum window's computation: an evenly spaced series, detrended, its adaptive
// multitaper spectrum (3, 4 or 5 Slepian tapers, time-bandwidth product 3) with the harmonic F
// statistic and the degrees of freedom, beside a cosine-tapered periodogram and its running mean.

#include <QString>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace multitaperwin {

// The smallest 2^e, e >= 1, not below inum.
int get_pow_2(int inum);
// Subtracts the mean of x[0..lx-1] and returns it; lx < 2 changes nothing and returns 0.
double remove_mean(double* x, int lx);
// Weight of sample k (0-based) of a cosine taper over n samples.
double get_cos_taper(int n, int k, double percent);

// The F values exceeded with probability 0.05 and 0.01 for 2 and 2k - 2 degrees of freedom,
// k = 2..8 tapers.
double p95level(int k);
double p99level(int k);

struct Result {
  int ntapers = 5, nf = 0, klen = 0;
  TarrayD freqvec, spec, Fvalues, dof, naive_spec2, smoothspec; // 1..nf + 1
  double p95 = 0, p99 = 0;
};

// The present values, detrended, into vec[1..n]; false with the refusal message when there are
// fewer than 2, or nothing but a straight line.
bool prepare(const std::vector<double>& values, TarrayD& vec, QString& error);
// false with a message when the series is too short for the tapers or a taper failed; false
// without one once keepgoing (the share of the work done, asked before every pass over a series
// of millions) said stop.
bool compute(const TarrayD& vec, int ntapers, Result& r, QString& error,
             const std::function<bool(double)>& keepgoing = {});

// Which curves the graph shows.
struct Curves {
  bool multitaper = true, simple = false, smooth = false, F = false, dof = false;
};
void columnsplot(grcontextP grc, const Result& r, const Curves& c);
void filltable(CellGrid& grid, const Result& r);

} // namespace multitaperwin
