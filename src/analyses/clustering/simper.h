#pragma once
// Similarity percentages: each variable's share of the average dissimilarity between the rows of
// two groups (or of all groups pooled), by one of four measures split into per-variable terms.

#include <functional>
#include <vector>

#include "numerics/types.h"

namespace simper {

enum Measure { BrayCurtis = 0, Euclidean = 1, Cosine = 2, Chord = 3 };

struct Result {
  TarrayD average;       // 1..n: the average term of each variable
  std::vector<int> rank; // variable numbers, largest average first
  double delta = 0;      // the sum of the averages
  bool stopped = false;
};

// Variable i's term between rows j and k; S and L are the rows' sums and Euclidean lengths.
double simpdissim(Measure m, const TarrayDD& x, const TarrayD& S, const TarrayD& L, int j, int k, int i);

// Averages over the pairs of rows in different groups: groups g and h, or all pairs of groups
// when `pool` is set. groups[1..m] are group numbers 1..ngroup. In a background task `keepgoing`
// is asked at every row with the share done; false stops the computation (`stopped`).
Result compute(const TarrayDD& x, int m, int n, const TarrayI& groups, int ngroup, Measure measure, bool pool, int g, int h,
               const std::function<bool(double)>& keepgoing = {});

// The mean of column i over the rows of a group.
double meanabund(const TarrayDD& x, int m, const TarrayI& groups, int i, int group);

} // namespace simper
