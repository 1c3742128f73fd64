#pragma once
// Change points of a multivariate sequence: the rows are consecutive positions, the columns
// variables that share the segments. A reversible-jump Markov chain moves, adds and removes the
// boundaries between segments and changes each variable's noise scale; after the burn-in it
// counts where boundaries lie and averages the segment-mean model. Uniform deviates come from the
// platform generator, normal deviates from the library stream (both safe off the UI thread).

#include <QString>
#include <functional>
#include <vector>

#include "numerics/types.h"

namespace changepoint {

// Fills the missing values of columns 1..N over rows 1..M: before the first known value and
// after the last one the nearest known value, inside a run of missing values a straight line
// between its known neighbours. A column without any known value is left as it is.
void interimpute(TarrayDD& a, int M, int N);
// The first column (1..N) of a[1..M] without any known value, or 0 when every column has one.
int emptycolumn(const TarrayDD& a, int M, int N);

// The sampler's routines on 0-based vectors; missing values (2147483647.0) are passed over.
double nanmean(const std::vector<double>& x, int nstart, int n);
void Offset_nanstd(const std::vector<double>& x, int nstart, int n, double& mu, double& sigma);
// Sorts a[0..np-1] and moves the distinct values to the front; returns their number.
int unique_uints(std::vector<int>& a, int np);
// -1/2 sum over variables j and positions i of ((d - m)/s_j)^2; d and m variable by variable.
double log_likelihood(const std::vector<double>& d, const std::vector<double>& m, const std::vector<double>& s,
                      int rows, int columns);
// New segment levels for the boundaries bnd[0..np+1]: in each segment of each variable the
// data's mean plus a normal deviate times its standard error.
void update_model(const std::vector<int>& bnd, int np, int rows, int columns, const std::vector<double>& d,
                  std::vector<double>& m);
// The term of a birth or death for segment `pick` of `partition`; range[j] is ln(max - min +
// 1e-15) of variable j's whole series.
double lqxz(const std::vector<double>& d, const std::vector<int>& partition, int pick, int rows, int columns,
            const std::vector<double>& range);

inline constexpr int burnin = 20000;
inline constexpr int thinning = 10;

struct Result {
  int M = 0, N = 0;
  int nsims = 0, nupdated = 0, nhistory = 0;
  std::vector<double> d;   // the standardised data, entry j*M + i
  TarrayD colmeans, colstd; // [1..N]
  TarrayI histogram;       // [1..M]: kept iterations with a boundary starting a segment after row b
  TarrayDD meanmodel;      // [1..N][1..M], averaged, standardised units
  TarrayD history;         // [1..nhistory]: log likelihood at iterations 0, 10, 20, ...
  double avchp = 0;        // average number of change points
  TarrayD avscale;         // [1..N]: average noise scale of each variable (standardised units)
  bool cancelled = false;
  // The average model of variable v (1..N) at position i (1..M) in the data's units.
  double model(int v, int i) const { return meanmodel[v][i] * colstd[v] + colmeans[v]; }
};

// The sampler on a[1..M][1..N] (no missing value left). maxchpoints below 1 allows M - 1 change
// points. progress(percent) is called every 1000 iterations, more often on long sequences (at
// least every few hundred thousand steps); when it returns false the run stops and the result is
// marked cancelled.
Result computechangepoint(const TarrayDD& a, int M, int N, int maxchpoints, int nsims,
                          const std::function<bool(int)>& progress = {});

} // namespace changepoint
