#pragma once
// Householder QR of tall matrices held row after row in one block, and the singular values and
// right singular vectors of a matrix through it: the N x N triangular factor of an R x N matrix
// has the singular values and vectors of the whole, so nothing larger than N x N is decomposed.

#include <functional>

#include "numerics/rowmatrix.h"
#include "numerics/types.h"

// What a long computation asks now and then with the share of its work done: false stops it.
using Keepgoing = std::function<bool(double)>;

// The n x n upper triangular factor r[1..n][1..n] of the m x n matrix a (0-based, row after row,
// overwritten with the reflectors), one Householder sweep down the rows per column. Every element
// gets its operations in a fixed order, so the bits do not depend on the machine's vector unit.
// `keepgoing`, when given, hears the share of the reflections done before each; false stops
// (false returned, r unfinished). `scratch`, when given, is 2 m zeros to work the reflectors in.
bool householderr(double* a, int m, int n, TarrayDD& r, const Keepgoing& keepgoing = {}, double* scratch = nullptr);

// The same factor of a, taken for large tall matrices in eight row blocks on threads of their own
// and then from the blocks' factors stacked (set by the shape alone, so the bits do not depend on
// the threads). `keepgoing` as for householderr, asked through a lock.
bool triangularfactor(double* a, int m, int n, TarrayDD& r, const Keepgoing& keepgoing = {});

// Right singular vectors and squared singular values of x[1..R][1..N] without forming anything
// larger than the smaller of N x N and R x R: w2[1..K] descending (K = min(R, N)), the vectors in
// v[1..N][1..K] (with R < N through the eigenvectors of the R x R cross-products). False when the
// decomposition did not converge; the library's message is held back (the caller decides what to
// say), and false without a message when `keepgoing` (hearing the share done) answers false.
// `spare`, when given and R >= N, receives the R x N work block, whose memory the caller may reuse.
bool rightsingular(const TarrayDD& x, int R, int N, TarrayD& w2, TarrayDD& v, const Keepgoing& keepgoing = {},
                   RowMatrix* spare = nullptr);
bool rightsingular(const RowMatrix& x, int R, int N, TarrayD& w2, TarrayDD& v, const Keepgoing& keepgoing = {},
                   RowMatrix* spare = nullptr);
// rightsingular on a matrix the caller gives up: with R >= N its own block is factored, without
// a copy, and handed to `spare`.
bool rightsingulargiven(RowMatrix&& x, int R, int N, TarrayD& w2, TarrayDD& v, RowMatrix* spare);
