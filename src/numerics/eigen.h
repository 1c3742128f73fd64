#pragma once
// Eigenvalues and eigenvectors of real symmetric matrices. Eigenvectors are the columns of the
// vector matrix (v[k][j] is component k of vector j); results come unsorted, sorteigen orders them.

#include <functional>

#include "numerics/types.h"

// What a long decomposition asks now and then with the share of its work done: false stops it.
using Keepgoing = std::function<bool(double)>;

// Householder reduction (reads the lower triangle) followed by implicit-shift QL. Returns false
// when the QL iteration did not converge (after its message); v is filled either way. When
// `keepgoing` answers false the decomposition stops and returns false without a message.
bool eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, const Keepgoing& keepgoing = {});
void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e);
bool tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z);
// The eigenvalues alone (d, unsorted; e destroyed), the same iteration without vectors.
bool tridiagonalvalues(TarrayD& d, TarrayD& e, int n);

// Cyclic Jacobi on the diagonal and strict upper triangle of a. Returns false on n < 1 or when 50
// sweeps do not converge (after its message).
bool jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& nrot);

// Descending order of d[1..n], columns of v moved along.
void sorteigen(TarrayD& d, TarrayDD& v, int n);
