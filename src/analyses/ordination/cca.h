#pragma once
// Canonical correspondence analysis: the chi-square residuals of a species table regressed, with
// site weights, on environmental variables, the constrained axes with species, site and passive
// (mystery) site scores, the correlations of the variables with the site scores, the permutation
// test of the axes and the trace, and the tables of the window.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "numerics/rowmatrix.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace permtest {
class Runner;
}

namespace cca {

// The selection split into its blocks, missing cells filled. The blocks of a million rows hold
// no allocation per row.
struct Data {
  int M = 0, N = 0, Nmyst = 0, P = 0;
  RowMatrix X;     // [1..N][1..M] environmental values of the active rows
  RowMatrix Y;     // [1..N][1..P] species of the active rows
  RowMatrix Ymyst; // [1..Nmyst][1..P] species of the mystery rows
  QStringList rownames, colnames; // as selected: rows active then mystery, columns environment then species
};

// The checks of the menu command on the selection with M environmental columns: mystery rows
// (every environmental cell missing) only at the bottom, at least 2 active rows, 2 environmental
// and 2 species columns, no negative abundance. False after the message.
bool prepare(const Tmyarray& sel, int M, Data& d);

struct Result {
  int M = 0, N = 0, Nmyst = 0, P = 0;
  int numaxes = 0;     // the constrained axes that carry inertia, at most min(P - 1, M, N - 1)
  TarrayD lambda;      // [1..numaxes] eigenvalues, descending
  TarrayDD U;          // [1..P][1..numaxes] orthonormal species eigenvectors
  TarrayD fj;          // [1..P] species totals of the active rows
  double fpp = 0;      // grand total of the active rows
  RowMatrix Vhat;      // [1..N][1..numaxes] weighted-average site scores
  RowMatrix Vhatmyst;  // [1..Nmyst][1..numaxes] the same for the mystery rows
  TarrayDD Cor;        // [1..M][1..numaxes] correlations of the variables with Vhat
  // What a refit of the permutation test needs.
  RowMatrix X;         // [1..N][1..M]
  TarrayD fi;          // [1..N] site totals
  RowMatrix Qb;        // [1..N][1..P] chi-square residuals
};

// The analysis; false after its message (the run is refused), or without one when keepgoing
// (asked between its passes over the rows with the share done) answered false. It takes d's
// blocks: the environmental values move into the result and the species are freed once read.
bool compute(Data& d, Result& r, const std::function<bool(double)>& keepgoing = {});

// Scores in scaling type 1 (species standard, sites times sqrt(lambda)) or type 2 (the reverse).
// Sites i = 1..N are the active rows, N + 1..N + Nmyst the mystery rows.
double speciesscore(const Result& r, int j, int k, bool type2);
double sitescore(const Result& r, int i, int k, bool type2);

// The constrained eigenvalues for the environmental rows taken in the order X[order[1]],
// ..., X[order[N]], the sites keeping their weights and species; lam[k] for k = 1..numaxes
// (0 beyond the refit's rank). Reuses its work space from one call to the next.
struct Space;
class Refit {
public:
  explicit Refit(const Result& r);
  ~Refit();
  Refit(const Refit&) = delete;
  Refit& operator=(const Refit&) = delete;
  bool eigenvalues(const TarrayI& order, TarrayD& lam);

private:
  const Result& res;
  RowMatrix Z;
  TarrayD d, sqrtd;
  std::unique_ptr<Space> space;
};

struct TestResult {
  int n = 0;
  TarrayD pvec;        // [1..numaxes]
  double trace = 0, tracep = 0;
};

// n permutations of the environmental rows, shuffled on by the runner from one to the next.
// False when cancelled or when a refit failed (after its message).
bool permutation(const Result& r, int n, permtest::Runner& runner, TestResult& t);

// The grid holds r and reads it when a cell is shown.
void fillscores(CellGrid& grid, const std::shared_ptr<const Result>& r, const QStringList& rownames,
                const QStringList& colnames, bool type2);
void filleigenvalues(CellGrid& grid, const Result& r);
void filltest(CellGrid& grid, const Result& r, const TestResult& t);

} // namespace cca
