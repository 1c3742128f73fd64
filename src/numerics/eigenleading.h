#pragma once
// Every eigenvalue of a real symmetric matrix but the eigenvectors of the largest few only, for
// matrices of thousands of rows where only a handful of axes are wanted: the reduction to
// tridiagonal form keeps its reflections instead of accumulating them, the eigenvalues come from
// the tridiagonal matrix and the wanted vectors from inverse iteration on it.

#include <functional>

#include "numerics/eigen.h"
#include "numerics/types.h"

// d[1..n]: all eigenvalues of a[1..n][1..n] (the lower triangle is read; a is overwritten) in
// descending order; v[1..n][1..k]: unit eigenvectors of d[1..k] as columns. False when the
// iteration for the eigenvalues did not converge (after the library's message), or without a
// message when `keepgoing` (asked with the share of the work done) answered false.
bool eigenleading(TarrayDD& a, int n, int k, TarrayD& d, TarrayDD& v, const Keepgoing& keepgoing = {});

// The k algebraically largest eigenvalues d[1..k] of a[1..n][1..n] (symmetric, a is not changed)
// and their unit eigenvectors v[1..n][1..k], by Lanczos iteration with full reorthogonalisation:
// it only multiplies the matrix with vectors, so it costs a few dozen passes over the matrix
// instead of a reduction, and it can stop between two products, where `cancelled` is asked. False
// when cancelled; otherwise the Ritz pairs of the last step (converged to about 1e-10 of the
// largest eigenvalue unless the iteration reached its limit of steps).
bool eigentop(const TarrayDD& a, int n, int k, TarrayD& d, TarrayDD& v, const std::function<bool()>& cancelled = {});
