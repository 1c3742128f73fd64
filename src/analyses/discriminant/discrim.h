#pragma once
// Linear discriminant (canonical variates) analysis of the selection's rows by the first group
// column: canonical axes, scores and coefficients, classification by the smallest Mahalanobis
// distance to a group centroid, and the same classification leaving out one row at a time.

#include <QString>
#include <functional>
#include <memory>

#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace discrim {

struct Result {
  int m = 0, p = 0, G = 0, r = 0, N = 0;
  TarrayDD Gmeans;     // [1..G][1..p], centred
  TarrayD eig;         // canonical eigenvalues [1..r]
  TarrayD percent;     // [1..r]
  TarrayDD CV, CVvis;  // [1..p][1..G-1]
  TarrayDD CVscores;   // [1..m][1..G-1]
  TarrayI classified, jackknifed;  // [1..m]; jackknifed MISSING_GROUP for rows without a group or
                                   // whose own group was emptied by leaving them out
  int error = 0;       // 0 done, 1 classification failed, 2 leave-one-out failed
  bool stopped = false; // keepgoing answered false: nothing to show
};

// The refusal text for the selection, empty when it can be analysed.
QString refusal(const Tmyarray& sel);
// The analysis on a copy of the selection, missing cells filled with their column means. Messages
// of failed classifications go to `message` (the error code tells which). In a background task
// `keepgoing` is asked at every row left out with the share of those done; false stops the
// analysis (`stopped`).
Result cva(const Tmyarray& sel, QString& message, const std::function<bool(double)>& keepgoing = {});
// The same on `x`, the selection's numbers given to the analysis (a record's own, moved in): no
// copy of them is made.
Result cva(const Tmyarray& sel, TarrayDD x, QString& message, const std::function<bool(double)>& keepgoing = {});

// The score and classification tables read the results and the record's names when a cell is
// shown; the shared forms keep the results without a copy.
void fillscoretable(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel);
void fillscoretable(CellGrid& grid, const Result& r, const Tmyarray& sel);
void fillclasstable(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel);
void filloadtable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool wcov);
void fillclasstable(CellGrid& grid, const Result& r, const Tmyarray& sel);
// The confusion matrix; returns the percentage correctly classified.
double fillconfustable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool jackknifed);

} // namespace discrim
