#pragma once
// Polynomial regression of order 1 to 5 on a centred and standardised copy of x, with the
// coefficients taken back to the scale of the data, the fit statistics, the equation, the report,
// the residual grid and the graph.

#include <QString>
#include <functional>

#include "analyses/shared/equationform.h"
#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace polynomial {

// The known pairs of a two-column selection in row order; false after the refusal's message.
bool readpairs(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N);

struct Fit {
  int order = 0, N = 0;
  int err = 0;            // the decomposition failed
  TarrayD a;              // a[k + 1] multiplies (x - origin)^k
  // 0, or where the coefficients of powers of x cannot give the curve in doubles (calendar
  // seconds, map northings: terms that cancel over twenty orders of magnitude) a round number
  // near the mean of x, about which the equation, the coefficients and the report are written.
  double origin = 0;
  int digits = 6;  // of the coefficients: those the equation needs to give the curve, at least 6
  // The fit as computed: y = my + (sum b[k + 1] z^k) / fy with z = (x - mx) / sx, whose values
  // neither overflow nor vanish where the powers of x would.
  TarrayD b;
  double mx = 0, sx = 1, my = 0, fy = 1;
  double chi2 = 0, r2 = 0, F = 0;
  bool flat = false;      // y without spread: F and p are not computable
  QString chi2text, aicctext, aictext, r2text, Ftext, ptext, equation;
};

Fit fit(const TarrayD& x, const TarrayD& y, int N, int order);
// The equation in `digits` significant digits, highest power first: 3x2-2x+1. The fit writes it
// in at least 4 digits, more where the coefficients of a curve far from x = 0 need them to give
// its values (equationdigits). "not computable" when a coefficient lies below or beyond the
// range of numbers in the data's units.
// About an origin other than 0 the powers are of t, and ", t = x-origin" follows.
QString equation(const TarrayD& a, int order, int digits = 4, double origin = 0);
// The digits and origin of an equation (analyses/shared/equationform.h).
using equationform::equationdigits;
using equationform::origintext;
using equationform::roundorigin;
using equationform::written;
QString report(const Fit& f);
double value(const TarrayD& a, int order, double x);
// The coefficients a[k + 1] of (x - origin)^k of the fit, in the data's units.
TarrayD coefficients(const Fit& f, double origin);
// The fitted value at x.
double value(const Fit& f, double x);

void fillgrid(CellGrid& g, const TarrayD& x, const TarrayD& y, int N, const Fit& f);
void plot(grcontextP grc, const Tcolumns& columns, const Fit& f, double minx, double maxx, bool labels, bool flip);

} // namespace polynomial
