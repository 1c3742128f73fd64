#pragma once
// Correspondence analysis of a two-way table of non-negative counts: the singular value
// decomposition of its chi-square residuals, the row and column scores in principal coordinates,
// and the summary and score tables of the window.

#include <cmath>
#include <functional>
#include <memory>

#include <QString>

#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace ca {

// The chi-square residual of a cell of value x in a table of total T whose row and column hold
// the shares r and c of it: (x / T - r c) / sqrt(r c).
inline double residual(double x, double T, double r, double c)
{
  const double e = r * c;
  return (x / T - e) / std::sqrt(e);
}

struct Result {
  int M = 0, N = 0;
  int it = 0;        // min(M, N); the summary lists it - 1 axes
  int naxes = 0;     // axes offered for plotting: up to the first one without inertia
  TarrayD w;         // [1..it] singular values, descending
  TarrayDD F;        // [1..M][1..it] row principal coordinates
  TarrayDD G;        // [1..N][1..it] column principal coordinates
  double inertia = 0; // sum of w_k^2 over the first it - 1 axes
};

// Why a run ended. Refused and Failed have given their message (to the library's message hook:
// an error dialog, or in a background task shown when it ends); ZeroInertia and Stopped give none.
enum class Outcome { Ok, Refused, Failed, ZeroInertia, Stopped };

// The checks of the selection before the run: a column without any value and negative cells are
// refused (one message, true returned); the missing cells are then filled with their column's
// mean. Returns false when refused.
bool prepare(Tmyarray& sel);

// The analysis of x[1..M][1..N] (no missing cells). In a background task `keepgoing` is asked
// within the decomposition with the share of the work done; false stops the run (Stopped).
Outcome compute(const TarrayDD& x, int M, int N, Result& out, const std::function<bool(double)>& keepgoing = {});
// The same on a table it may overwrite: a table with at least as many rows as columns is
// decomposed in its own memory, and the row coordinates take that memory in turn.
Outcome compute(TarrayDD&& x, int M, int N, Result& out, const std::function<bool(double)>& keepgoing = {});

// Whether axis k carries no inertia: its standard coordinates are then not computable.
bool zeroaxis(const Result& r, int k);

// Scores in the chosen scaling ("Row principal": rows principal, columns standard; "Column
// principal": the reverse). A standard coordinate on a zero axis is NaN.
double rowscore(const Result& r, int i, int k, bool columnprincipal);
double colscore(const Result& r, int j, int k, bool columnprincipal);

void fillsummary(CellGrid& grid, const Result& r);
// rows true: the row scores named after sel's rows; else the column scores after its columns.
// The names and scores are read from `r` and `sel` when a cell is shown (a table of a million
// rows would otherwise be millions of texts): the grid holds r and the names it needs. `keepgoing`,
// when given, is asked while the table is laid out; false stops the filling (false returned, the
// table unfinished).
bool fillscores(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel, bool rows,
                bool columnprincipal, const std::function<bool(double)>& keepgoing = {});

} // namespace ca
