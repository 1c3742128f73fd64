#pragma once
// Autoassociation of a nominal series: the share of equal pairs at each lag against the share
// expected by chance, with a chi-square p value or the exact p over every arrangement of the
// series in which no state follows itself.

#include <QString>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"

class CellGrid;

namespace autoassoc {

inline constexpr int maxexhaustive = 40;

struct Result {
  double E = 0;                  // MISSING_VALUE when every present value differs
  std::vector<double> cvec, pvec; // index l = lag 0..cn-1; MISSING_VALUE where not computable
  double totperm = 0;            // arrangements counted by the exhaustive test
};

// The association and chi-square p of lags 0..cn-1 of x (its span, missing cells kept).
Result associate(const std::vector<double>& x, int cn);
// The same into out, keepgoing (the share of the lags done) asked every few lags; false, out
// unusable, once it says stop.
bool associate(const std::vector<double>& x, int cn, Result& out, const std::function<bool(double)>& keepgoing);
// The exact p values of the arrangements without repetitions, from the associations in r;
// keepgoing (the share of the arrangements gone through) is asked every few thousand of them;
// false when it said stop.
bool norep_perm(const std::vector<double>& x, Result& r, const std::function<bool(double)>& keepgoing = {});

// Refusal of a series, or an empty string.
QString check(const std::vector<double>& x);

void filltable(CellGrid& grid, const Result& r);
void columnsplot(grcontextP grc, const Result& r, int style, bool pvalues);

} // namespace autoassoc
