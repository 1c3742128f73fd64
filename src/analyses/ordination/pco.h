#pragma once
// Principal coordinates analysis (metric multidimensional scaling) of the rows of a selection:
// pairwise distances by a measure of the distance list, raised to an exponent, Gower-centred and
// decomposed; the summary and coordinate tables of the window.

#include <functional>

#include "analyses/shared/distancechoice.h"
#include "numerics/types.h"

class CellGrid;
class QObject;
struct Tmyarray;

namespace pco {

// The exponents offered: "c=1", "c=2", "c=4", "c=6".
int exponentat(int position);

struct Result {
  int M = 0, N = 0;
  int p = 0;          // axes in the summary: min(M, N)
  int ncoords = 0;    // axes offered for plotting: stops at the first eigenvalue that is no more than noise
  TarrayDD carr;      // [1..M][1..M] distances
  TarrayD d;          // [1..M] eigenvalues, descending, in the distances' units to the power c
                      // (not a number where that lies beyond the range of numbers)
  TarrayDD v;         // [1..M][1..p] eigenvectors of the first p eigenvalues as columns (unit length)
  double total = 0;   // sum of |d| over all M eigenvalues (likewise)
  // The same of the distances times f, a power of two that brings the largest near 1, raised to
  // the power c: the percentages and coordinates come from these, so that distances of any size
  // the numbers hold give their axes.
  TarrayD ds;
  double totals = 0, f = 1;
  int c = 1;
  double tiny = 0;    // scaled eigenvalues up to this are noise (relative to the largest)
};

// Gower centring of A[1..n][1..n] in place: A[i][j] - row mean i - column mean j + grand mean.
// False, with A half done, when `keepgoing` (asked every few dozen rows) answered false.
bool transform(TarrayDD& A, int n, const std::function<bool()>& keepgoing = {});

// The decomposition of the distances carr[1..M][1..M] raised to the exponent c, into out (carr,
// d, the eigenvectors of the first `vectors` eigenvalues, total, tiny; M is taken from carr).
// False, with nothing shown, when no eigenvalue is positive beyond noise (there is no axis to
// show and no percentage to take) or when `keepgoing` (asked with the share of the work done)
// answered false; false with *failed set when the eigen-decomposition failed (after the library's
// message).
bool decompose(const TarrayDD& carr, int c, int vectors, Result& out, const std::function<bool(double)>& keepgoing = {},
               bool* failed = nullptr);

// The whole computation on the selection, on the calling thread (a window runs it in a task): the
// measure at `position` of the distance list (its failures report their own messages; with
// `again` "Mixed" takes the measures in `mixed`), then decompose. False when it failed, was
// stopped, the decomposition failed (its own message only), a distance lies beyond the range of
// numbers (the library message "A distance lies beyond the range of numbers: the distances give
// no axes") or there is no positive eigenvalue (the library message "No positive eigenvalues: the
// distances give no axes"); out is then untouched.
bool compute(const Tmyarray& sel, int position, int c, Result& out, QObject* owner, MixedMeasures& mixed,
             const std::function<bool(double)>& keepgoing = {}, bool again = false);

// Row i's coordinate on axis k: the eigenvector entry, or with eigenvalue scale the entry times
// sqrt(d[k]) (0 for an axis without a positive eigenvalue).
double coordinate(const Result& r, int i, int k, bool eigscale);

void fillsummarygrid(CellGrid& grid, const Result& r);
// Columns 1..q (q: the axes offered), rows named after the selection's rows.
void fillscores(CellGrid& grid, const Result& r, const Tmyarray& sel, int q, bool eigscale);

} // namespace pco
