#pragma once
// Singular value decomposition A = U diag(w) V^T (a is overwritten with U, v holds V itself),
// sorting of the singular values with their vectors, and solving from a decomposition.

#include <functional>

#include "numerics/types.h"

// err := 1 on failure (after the message), never cleared. In a background task `keepgoing` is
// asked at the start of each outer step of the four phases with the share of the work done; an
// answer of false ends the decomposition with err := 1 and no message.
void svd(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err, const std::function<bool(double)>& keepgoing = {});
void svdE(TarrayEE& a, int m, int n, TarrayE& w, TarrayEE& v, int& err);
double hypotenuse(double a, double b);

// Descending w[1..n]; columns of p (rows 1..n, V) and q (rows 1..m, U) moved along.
void sortsingular(TarrayD& w, TarrayDD& p, TarrayDD& q, int n, int m);
// Descending w[1..n] by a Shell sort (equal values keep their order), then each vector pair is
// negated when most of its entries are negative. `keepgoing`, when given, is asked every few rows
// with the share done; false stops the sort (false returned, u and v unusable).
bool sortsingularshell(TarrayDD& u, TarrayDD& v, TarrayD& w, int m, int n,
                       const std::function<bool(double)>& keepgoing = {});

// x[1..n] := V diag(1/w) U^T b over the non-zero w; np (>= n) sizes the scratch, mp is unused.
void svdsolve(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, int mp, int np,
              const TarrayD& b, TarrayD& x);
void svdsolveE(const TarrayEE& u, const TarrayE& w, const TarrayEE& v, int m, int n, int mp, int np,
               const TarrayE& b, TarrayE& x);

// ainv := the pseudo-inverse of the n x n matrix a (a is overwritten); rank := the singular values
// kept. On failure ainv is emptied and rank is left alone.
void pseudoinverse(TarrayDD& a, int n, TarrayDD& ainv, int& rank);
