#pragma once
// Thomson's multitaper spectrum: discrete prolate spheroidal tapers, eigenspectra by fftpadded,
// adaptive weighting or the high-resolution estimate, and the harmonic F test.
//
// n series length, K tapers, N padded length (power of two >= n), nf = N/2 + 1 frequencies.
// tapers (0-based, K·n: taper k at k·n ..), tapsum (0-based, K), lambda (1-based, 1..K),
// eigenspectrum tables (0-based, K·nf: taper k, frequency i at k·nf + i), results spec, dof, F
// (1-based: frequency i at i + 1, so they hold at least nf + 1 entries).

#include <functional>

#include "numerics/types.h"

// The solvers of a series of millions of values take seconds: each asks `going` (when given)
// before every pass over the series, and stops, its results unusable, once it answers false.

// Tapers for length n and time-bandwidth product NW, each scaled to a sum of squares of n, with
// their concentration values. Returns false (after a message) when a taper did not converge; that
// taper is left all zeros rather than 0/0. False without a message when `going` said stop.
bool dpsstapers(int n, int K, TarrayD& lambda, double NW, TarrayD& tapers, TarrayD& tapsum,
                const std::function<bool()>& going = {});

// kind 1: high-resolution estimate (spec is an amplitude, dof K − 1); kind 2: adaptive weighting
// (spec is a power spectrum). Any other kind leaves the results untouched, and so does a stop.
// normcode selects the transform scale: 0 → 1, 1 → n, 2 → 1/dt, 3 → √n, other → 1.
void multitaperspectrum(const double* data, int n, int kind, int K, int normcode, double dt,
                        TarrayD& spec, TarrayD& dof, TarrayD& F, const TarrayD& lambda,
                        const TarrayD& tapers, const TarrayD& tapsum, int N, const std::function<bool()>& going = {});

// The 0-based workers. adaptiveweights is false when `going` said stop.
bool adaptiveweights(const TarrayD& eigenspectra, TarrayD& weights, const TarrayD& lambda, int K,
                     int nf, TarrayD& spectrum, TarrayD& dof, double variance, const std::function<bool()>& going = {});
void harmonicftest(const TarrayD& re, const TarrayD& im, int nf, int K, TarrayD& F,
                   const TarrayD& tapsum);
void hires(const TarrayD& eigenspectra, const TarrayD& lambda, int K, int nf, TarrayD& result);

// The eigen-solvers behind dpsstapers (EISPACK tridib and tinvit), on 1-based vectors of n
// entries. tridiagbisect finds eigenvalues m11 .. m11 + m − 1 in ascending order into w[1..m]
// with their submatrix tags in ind; tridiaginverse writes the unit eigenvectors into z (0-based,
// vector r − 1 at (r − 1)·n ..). Both return an error code (0 = fine; a large negative one after
// a stop).
int tridiagbisect(int n, double eps1, const TarrayD& d, const TarrayD& e, TarrayD& e2, double& lb,
                  double& ub, int m11, int m, TarrayD& w, TarrayI& ind, const std::function<bool()>& going = {});
int tridiaginverse(int n, const TarrayD& d, const TarrayD& e, const TarrayD& e2, int m,
                   const TarrayD& w, const TarrayI& ind, TarrayD& z, const std::function<bool()>& going = {});
