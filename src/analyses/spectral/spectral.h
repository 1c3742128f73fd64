#pragma once
// The Lomb periodogram of an unevenly spaced series: the series from the selection (times and
// values, or a column whose row positions are the times), detrended, and its normalised power at
// the frequencies i / (ofac span), i = 1 .. nout, with the highest peak, its false-alarm
// probability and the power levels of false-alarm probabilities 0.01 and 0.05.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tcolumns;

namespace spectral {

// The observations read from the selection (x times, y values, 1-based, count entries). One
// column: its present values at their positions in the column; two columns: times and values,
// the rows where both are present. error holds the refusal message, if any.
struct Series {
  TarrayD x, y;
  int count = 0;
  QString error;
};
Series readseries(const Tcolumns& columns);

// Subtracts the mean, sorts by time and replaces the values by their residuals from the
// least-squares line on time. False with a message when the times are all equal or the
// detrended values have no spread (their power cannot be normalised).
bool prepare(Series& s, QString& error);

struct Periodogram {
  TarrayD px, py; // entries 1..nout
  int nout = 0;
  int jmax = 0;   // index of the peak, 0 when none
  double prob = 1, sig001 = 0, sig005 = 0;
};

// The periodogram of x[1..n] (ascending, not all equal) and y[1..n] with oversampling ofac up to
// hifac times the mean Nyquist frequency. progress(i) is called every 100 frequencies; it returns
// false to stop (the result is then incomplete).
void period(const TarrayD& x, const TarrayD& y, int n, double ofac, double hifac, Periodogram& out,
            const std::function<bool(int)>& progress = {});

// The grid of the "Numbers" tab: the frequencies up to just beyond the mean Nyquist frequency.
void fillgrid(CellGrid& grid, const Periodogram& p);
// The graph: the spectrum up to about the mean Nyquist frequency and the two significance levels.
void columnsplot(grcontextP grc, const Periodogram& p);

} // namespace spectral
