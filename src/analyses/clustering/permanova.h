#pragma once
// Permutational analysis of variance on squared distances: the one-way test with its pairwise
// tests, and the two-way crossed test of a balanced design. The distances are computed once (the
// window readies the measure, which may ask for its settings, before its background task); the
// permutations only re-sum the stored squared distances.

#include <QString>
#include <vector>

#include "analyses/shared/permutationtest.h"
#include "workbench/selectionreaders.h"

namespace permanova {

constexpr double notcomputed = -2147483647.0;

// The squared distances (list A, distance family) of the given rows of the selection (all rows
// when empty), every entry squared. False when the measure failed (it showed its own message).
bool npmanovadist(const Tmyarray& sel, const std::vector<int>& rows, permtest::MeasureContext& mc, TarrayDD& cmat, double& f);

// The total and within-group sums of squares of a labelling: sst = sum of D over the pairs / M,
// ssw = sum over the pairs within a group of D / (the group's size).
void dostat(const TarrayDD& cmat, const TarrayI& group, const TarrayI& groupn, int M, double& sst, double& ssw);

// A sum of squares that vanishes beside the total one (rounding of the distances aside).
bool iszero(double ss, double total);
// The pseudo-F of `groups` groups of M rows; +infinity when ssw vanishes, so that such a
// permuted labelling counts as at least as extreme.
double pseudoF(double sst, double ssw, int groups, int M);

// One-way.
struct Pair {
  int a = 0, b = 0;
  bool computed = false;
  bool whole = false; // the two groups hold every row: the matrix is the design's own
  TarrayDD cmat;      // empty when whole
  int n = 0;
  TarrayI labels; // 1 for group b, 2 for group a
  TarrayI sizes;  // of those two labels
};
// The squared distances are those of the distances times a power of two `f` near the reciprocal of
// the largest (exact), so that no square vanishes or overflows; sums of squares shown are
// unscaled.
struct OneWayData {
  TarrayDD cmat;
  double f = 1;
  int M = 0, pg = 0;
  TarrayI groups, groupn;
  double sst = 0, ssw = 0; // of the sheet's grouping
  std::vector<Pair> pairs; // a = 2..pg, b = 1..a-1
};
// False when the matrix of all rows failed; a failing pair leaves it and all later pairs not
// computed.
bool prepareoneway(const Tmyarray& sel, permtest::MeasureContext& mc, OneWayData& d);
struct OneWayResult {
  int P = 0;
  double sst = 0, ssw = 0, F = 0, p = 1;
  // (pg+1)^2: pvals holds notcomputed for untested pairs; fvals NaN where a pair has no
  // within-group spread (its p is 1).
  TarrayDD pvals, fvals, bonfvals;
  TarrayII seqbonf;
};
long long onewaypermutations(const OneWayData& d, int P);
// False when cancelled. The sheet's grouping must have a within-group sum of squares.
bool oneway(const OneWayData& d, int P, permtest::Runner& runner, OneWayResult& out);
// The summary report of the overall test.
// `index`, a line naming the distance measure, follows the title.
QString onewayreport(const OneWayResult& r, const QString& index = QString());

// Two-way: the refusal of an unbalanced design (cells of unequal counts, an empty cell), or an
// empty string.
QString twowaybalance(const Tmyarray& sel);
struct TwoWayData {
  TarrayDD cmat;
  double f = 1;
  int M = 0, a = 0, b = 0, n = 0; // n rows in every cell
  TarrayI A, B;
};
bool preparetwoway(const Tmyarray& sel, permtest::MeasureContext& mc, TwoWayData& d);
struct Source {
  double SS = 0, MS = 0, F = 0, p = 1;
  int df = 0;
};
struct TwoWayResult {
  int P = 0;
  Source A, B, AB, R, T;
  // False when the residual sum of squares vanishes: no F and no p.
  bool computable = true;
};
// False when cancelled.
bool twoway(const TwoWayData& d, int P, permtest::Runner& runner, TwoWayResult& out);

} // namespace permanova
