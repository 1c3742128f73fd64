#pragma once
// The weighted wavelet Z transform of an unevenly spaced series: at each of about 401 time shifts
// and 1001 frequencies a sinusoid plus a constant fitted by weighted least squares, the weights a
// Gaussian window (decay constant 1/72) around the shift, and the fit's Z statistic.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tcolumns;

namespace wwzwin {

// Times and values of the rows where both are present, the values detrended on the times; else
// the refusal message (not two columns, unequal spans, fewer than 32 rows, decreasing times, no
// span).
QString readseries(const Tcolumns& columns, TarrayD& dt, TarrayD& dx);

struct Grid {
  TarrayD tau, freq, coi; // 1-based
  double dtstep = 0, dcon = 0;
};
void maketau(const TarrayD& dt, Grid& g);
void makefreq(const TarrayD& dt, Grid& g);
void getcon(Grid& g);
// The cone of influence as a frequency per time shift.
void makecoi(Grid& g);

// Inverts the 3 x 3 matrix d in place (Gauss-Jordan, a zero pivot replaced by adding a following
// row); false, and d unusable, when it is singular.
bool matinv(double d[3][3]);

struct Result {
  Grid grid;
  int numdat = 0, singular = 0; // fits without an inverse: their cells are missing
  TarrayDD all;                 // [k][j]: shift k, frequency j
  QString timename;
};

// The whole transform; progress(percent) as the shifts are done, and every few frequencies of a
// shift on any of the loop's threads, never two at once; a false return stops it and wwt returns
// false.
bool wwt(const TarrayD& dt, const TarrayD& dx, Result& r, const std::function<bool(int)>& progress = {});

// `keepgoing`, when given, is asked every few rows of the hundreds of thousands of cells; false
// stops the building (false returned, the graph or table unfinished).
bool columnsplot(grcontextP grc, const Result& r, const TarrayD& dt, bool coi,
                 const std::function<bool(double)>& keepgoing = {});
bool fillgrid(CellGrid& grid, const Result& r, const std::function<bool(double)>& keepgoing = {});

} // namespace wwzwin
