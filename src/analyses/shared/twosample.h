#pragma once
// The tests of the two-sample window: equal means, equal variances, Mann-Whitney, Mood's median
// test, Kolmogorov-Smirnov, Anderson-Darling, Epps-Singleton and equal coefficients of variation.
// Each report builder returns the markup of its tab. Samples are 1-based with no missing values
// (highindex = size); the Kolmogorov-Smirnov test sorts them in place. The long loops (replicates,
// exact enumerations) ask `keepgoing`, when given, with the share of their work done; a builder
// whose keepgoing answered false returns an empty text.

#include <functional>
#include <string>

#include "numerics/types.h"

namespace twosample {

struct Samples {
  std::string name1, name2;
  TarrayD v1, v2;
  int n1() const { return highindex(v1); }
  int n2() const { return highindex(v2); }
};

// Largest pooled size for the exact enumerations (C(26, 13) splits).
inline constexpr int exactlimit = 26;

// Exact permutation p of |mean difference| >= D over every split of z(1..n1 + n2) into
// min(n1, n2) and the rest. -1 when keepgoing answered false.
double exactpermmeans(const TarrayD& z, int n1, int n2, double D, const std::function<bool(double)>& keepgoing = {});
// Exact permutation p of the variance ratio (larger over smaller) >= F; splits with a constant
// part are skipped. The missing value when every split is skipped, -1 when keepgoing answered false.
double exactpermvariances(const TarrayD& z, int n1, int n2, double F, const std::function<bool(double)>& keepgoing = {});

struct MannWhitney {
  bool computable = false; // false when every pooled value is equal
  double r1 = 0, r2 = 0;   // rank sums
  double u = 0, zz = 0, sig = 1, permsig = 1, exactsig = 1;
  bool exact = false;      // exactsig set (n1 + n2 <= exactlimit)
  bool stopped = false;    // keepgoing answered false: nothing else is set
};
// Monte Carlo replicates (permn >= 0) draw from the platform generator. Without exact the exact
// p is not enumerated (pairwise grids need only the normal approximation).
MannWhitney mannwhit(const TarrayD& x, const TarrayD& y, int permn, bool exact = true,
                     const std::function<bool(double)>& keepgoing = {});
// Exact p: the share of the sets of n1 out of the ranks w(1..n) whose min(U, n1 n2 - U) <= u.
double exactmannwhitney(const TarrayD& w, int n, int n1, double u);

struct Mood {
  double chi2 = 0, p = 1;
};
Mood moodtest(const TarrayD& x, const TarrayD& y);

// The Anderson-Darling statistic A2 of Scholz and Stephens (k = 2) in their form for tied data
// (sums over the distinct values; the form for continuous data when nothing ties), and its
// standardized Z and fitted p.
double adstatistic(const TarrayD& x, const TarrayD& y);
double advariance(int n1, int n2);
double adfittedp(double Z);

// The report of a builder, or, when it fails, its failure as the report: a failing test never
// takes the others or the window with it.
std::string guarded(const std::function<std::string()>& build);

// Report builders. P and B are replicate counts (>= 0).
using Keepgoing = std::function<bool(double)>;
std::string ttests(const Samples& s, int P, int B, const Keepgoing& keepgoing = {});
std::string Ftests(const Samples& s, int P, const Keepgoing& keepgoing = {});
std::string manntests(const Samples& s, int P, const Keepgoing& keepgoing = {});
std::string moodtests(const Samples& s);
std::string kstests(Samples& s, int P, const Keepgoing& keepgoing = {}); // sorts the samples
std::string adtest(const Samples& s, const Keepgoing& keepgoing = {});
std::string eppstest(const Samples& s);
std::string cvartests(const Samples& s, int B, const Keepgoing& keepgoing = {});

} // namespace twosample
