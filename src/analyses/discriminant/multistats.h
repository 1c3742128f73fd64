#pragma once
// Helpers of the discriminant and multivariate test windows: group sums of squares and products,
// symmetric inverse square roots and the refusal of missing cells.

#include <functional>

#include "numerics/types.h"

struct Tmyarray;

namespace multistats {

// True when any cell of the n x p data is missing.
bool hasmissing(const Tmyarray& sel);
// Group sizes [1..G] and means [1..G][1..p] over rows i with 1 <= g[i] <= G (others skipped), and
// the within-group sums of squares and products W [1..p][1..p]. False, with W partly summed, when
// `stop` (asked every few million products) said so.
bool groupscatter(const TarrayDD& x, int n, int p, const TarrayI& g, int G, TarrayI& sizes, TarrayDD& means,
                  TarrayDD& W, const std::function<bool()>& stop = {});
// Each column of x[1..n][1..p] less its mean (with centre; as meanof takes it) and times the
// power of two that brings its largest magnitude near 1. The tests of these windows depend on
// neither a shift (where centred) nor a scale of a variable: so variables far from zero keep
// their spread, variables of very different scales are judged alike, and sums of products of
// data beyond about 1e154 or below 1e-154 neither overflow nor vanish. Returns the powers of two
// [1..p].
TarrayD unitcolumns(TarrayDD& x, int n, int p, bool centre);
// Sorted eigen-decomposition of the symmetric a[1..p][1..p] (a copy is decomposed).
bool eigen(TarrayDD a, int p, TarrayD& d, TarrayDD& v);
// True when the smallest eigenvalue of a symmetric matrix is no more than a relative tolerance
// of its largest (or the largest is not positive).
bool singular(const TarrayD& sortedeigenvalues, int p);
// Inverse of a symmetric matrix through Gauss; false (after the library's message) on failure.
bool invert(TarrayDD& a, int p);

} // namespace multistats

namespace multistats {
// Cholesky factor L (lower) of the symmetric positive definite a[1..p][1..p]; false when a pivot
// is not positive beyond a tolerance relative to its own diagonal entry (a variable the others
// determine). logdet gets ln det a.
bool cholesky(const TarrayDD& a, int p, TarrayDD& L, double& logdet);
} // namespace multistats
