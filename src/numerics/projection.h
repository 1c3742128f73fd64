#pragma once
// Scores of rows on a set of axes (principal components and the like): each row's values times
// the axes' coefficients, summed in column order, threaded over blocks of rows. The bits do not
// depend on the number of threads.

#include <functional>
#include <vector>

#include "numerics/rowmatrix.h"
#include "numerics/types.h"

// What a long computation asks now and then with the share of its work done: false stops it.
using Keepgoing = std::function<bool(double)>;

// How working data came from a table's values: x - mean, then (with `correlation`) times f and
// divided by s, then times `times` (a power of two).
struct Standardised {
  std::vector<double> mean, f, s; // [1..N]
  bool correlation = false;
  double times = 1;
};

// scores[1..M][1..nc] += arr V over the first nc columns of V[1..N] (scores zeroed by the
// caller); a row's zero values add nothing. False when `keepgoing` (asked with the share of rows
// done before each block of about ten million products) stopped it; rows not reached are left.
bool projectscores(const RowMatrix& arr, const TarrayDD& V, RowMatrix& scores, int M, int N, int nc,
                   const Keepgoing& keepgoing = {});

// The same for rows standardised from data[1..M][1..N] by `form` as they are taken, each value
// with the very operations that standardised the working data, so the scores have the same bits
// as projectscores on those.
bool projectstandardised(const TarrayDD& data, const Standardised& form, const TarrayDD& V, RowMatrix& scores, int M, int N,
                         int nc, const Keepgoing& keepgoing = {});
