#pragma once
// The paired tests: paired t with an exact sign-flip p, the sign test and Wilcoxon's signed-rank
// test with Monte Carlo (platform generator) and exact p values.

#include <functional>
#include <string>

#include "numerics/types.h"

struct Tcolumn;

namespace twosamplepaired {

inline constexpr int exactlimit = 22;

struct Pairs {
  std::string name1, name2;
  TarrayD v1, v2, d;  // complete pairs 1..N and their differences
  TarrayI rows;       // the sheet row of each pair, 1..N
  int leftout = 0;    // sheet rows holding only one of the two values
  int N() const { return highindex(d); }
};

// Pairs the two columns by sheet row; a row with one value missing is left out and counted.
Pairs pairbyrow(const Tcolumn& a, const Tcolumn& b);

// Exact p of the paired t test: share of the 2^N sign patterns with |mean| >= |dbar|.
double exactsignflip(const TarrayD& d);
// Sign test p on the non-zero differences: r the larger count.
double signtestp(int r, int n0);
// Exact p of the signed-rank test: ranks(1..n) with the observed larger rank sum W.
double exactsignedrank(const TarrayD& ranks, double W);

std::string pairedttest(const Pairs& p);
std::string signtest(const Pairs& p);
// The Monte Carlo trials ask `keepgoing`, when given, with the share done; a test whose
// keepgoing answered false returns an empty text.
std::string wilcoxontest(const Pairs& p, int trials = 99999, const std::function<bool(double)>& keepgoing = {});
// The whole report; empty when keepgoing answered false.
std::string report(const Pairs& p, const std::function<bool(double)>& keepgoing = {});

} // namespace twosamplepaired
