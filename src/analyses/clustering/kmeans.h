#pragma once
// K-means clustering of rows by Lloyd's algorithm on Euclidean distances, seeded with distinct
// non-zero rows.

#include <QString>
#include <functional>
#include <limits>

#include "numerics/types.h"

namespace kmeans {

inline constexpr int maxiterations = 10000;

struct Result {
  TarrayI c;             // the cluster of every row, 1..nc, from index 1
  TarrayDD z;            // the centres, d x nc, from index 1
  int iterations = 0;
  bool converged = false;
  bool stopped = false;  // keepgoing answered false: nothing to show
};

// The number of distinct rows of data (n x d, from 1) that differ from the zero vector; counting
// stops once `enough` are found.
int distinctnonzero(const TarrayDD& data, int n, int d, int enough = std::numeric_limits<int>::max());

// The clustering of rows 1..n into nc clusters. seed(n) returns a uniform integer 0..n-1 and
// picks the candidate seed rows; the caller makes sure that nc distinct non-zero rows exist. A
// cluster that loses all its rows keeps its centre. In a background task `keepgoing` is asked at
// every iteration with the share of the rows that kept their cluster in the one before; false
// stops the clustering.
Result compute(const TarrayDD& data, int n, int d, int nc, const std::function<int(int)>& seed,
               const std::function<bool(double)>& keepgoing = {});
// The same on rows given to it (a record's own): they go once laid out for the clustering.
Result compute(TarrayDD&& data, int n, int d, int nc, const std::function<int(int)>& seed,
               const std::function<bool(double)>& keepgoing = {});

} // namespace kmeans
