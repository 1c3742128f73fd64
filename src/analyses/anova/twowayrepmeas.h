#pragma once
// The two-way repeated-measures ANOVA of long-form data: every subject measured once under every
// combination of the levels of two within-subject factors A and B. Each effect is tested against
// its interaction with subjects; no sphericity correction.

#include <string>

#include "numerics/types.h"

namespace twowayrepmeas {

struct Effect {
  double ss = 0, df = 0, ms = 0;
  bool computable = true;  // false when the error mean square vanishes (or has no df)
  double F = 0, p = 1;
};

struct Result {
  int a = 0, b = 0, n = 0, M = 0;
  TarrayDD meang;                  // cell means [1..a][1..b]
  Effect A, B, AB;                 // tested effects
  Effect AS, BS, ABS;              // their error terms
  double sstotal = 0;
};

// Rows i = 1..M of y with level numbers ga (1..a), gb (1..b) and subject numbers gs (1..n); false
// with error when some combination of levels and subject does not occur exactly once.
bool compute(const TarrayD& y, const TarrayI& ga, const TarrayI& gb, const TarrayI& gs, int a, int b, int n, Result& r,
             std::string& error);
std::string report(const Result& r);

} // namespace twowayrepmeas
