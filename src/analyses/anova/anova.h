#pragma once
// One-way comparisons of several samples: the ANOVA table with its permutation p, variance
// components, Levene's and Welch's tests, Tukey-Kramer pairwise comparisons, the Kruskal-Wallis
// test with Dunn's and pairwise Mann-Whitney tests, and the residuals. The two-way and
// repeated-measures windows reuse the pieces. Samples are 1-based vectors without missing values
// (highindex = size).

#include <functional>
#include <string>
#include <vector>

#include "numerics/types.h"

class CellGrid;
#include <QStringList>

namespace anova {

using Samples = std::vector<TarrayD>;

// The present values of v[1..] in order, 1-based.
TarrayD presentvalues(const TarrayD& v);

// The F ratio's upper tail with df1 and df2 degrees of freedom.
double fprob(double F, double df1, double df2);

// The first refusal of the one-way ANOVA ("More than one value must be given in each sample",
// "Sample contains all equal values (no variance)"), or empty when the samples can be compared.
std::string checksamples(const Samples& s);

struct Levene {
  bool defined = false; // false when the spread of the deviations is zero ("N/A")
  double F = 0, p = 1;
};
// Levene's test on the absolute deviations from the sample means, or from the medians.
Levene levenetest(const Samples& s, bool medians);

struct Welch {
  double F = 0, df = 0, p = 1;
};
// Welch's F test for equal means with unequal variances (each sample needs some spread).
Welch welchtest(const Samples& s);

// The permutation p of the samples' F ratio (totmean: their grand mean): the values reassigned
// at random (sizes kept) nperm times, on threads, each block of permutations from a generator
// seeded from the library stream; (count of F* >= F, plus 1) / (nperm + 1). `keepgoing` gets the
// fraction done now and then; when it answers false the test stops and returns -1.
double permtest(const Samples& s, double totmean, int nperm, const std::function<bool(double)>& keepgoing = {});

struct OneWay {
  int k = 0, N = 0;
  TarrayD n, mean, variance;            // per sample, 1..k
  double grandmean = 0;
  double ssb = 0, ssw = 0, msb = 0, msw = 0, df1 = 0, df2 = 0, F = 0, p = 1;
  double permp = 1, omega2 = 0, vargroup = 0, varerror = 0, icc = 0;
  Levene levenemeans, levenemedians;
  Welch welch;
  TarrayD resvals, resmeans;            // pooled values and their sample means, 1..N
  // The means less the grand mean and the mean square within, times `unit` (a power of two): the
  // comparisons are taken from them, the same at any scale or offset of the data.
  double unit = 1, cmsw = 0;
  TarrayD cmean;
};
// The one-way ANOVA; false with error set to the refusal of checksamples, or false with an empty
// error when `keepgoing` stopped the permutation test.
bool oneway(const Samples& s, OneWay& r, std::string& error, int nperm = 99999,
            const std::function<bool(double)>& keepgoing = {});
std::string onewayreport(const OneWay& r, int nperm = 99999);

// Tukey-Kramer comparisons of k means (sizes n) with the within-groups mean square msw and df
// degrees of freedom: Q[i][j] and both p values stored for both orders of each pair.
struct TukeyKramer {
  int k = 0;
  TarrayDD Q, lundP, copenhaverP;
};
TukeyKramer tukeykramer(const TarrayD& mean, const TarrayD& n, double msw, double df);
// The grid: names in row 0 and column 0, Q below the diagonal, the chosen p above it (algorithm 0
// Lund-Lund, 1 Copenhaver-Holland), coloured when below 0.05.
void filltukeyQ(CellGrid& grid, const QStringList& names, const TukeyKramer& t);
void filltukey(CellGrid& grid, const TukeyKramer& t, int algorithm);

// Pairwise statistics of k samples: p, its Bonferroni correction, a statistic, and Holm's marks,
// every pair in both orders. A pair that cannot be tested holds the missing value.
struct Pairwise {
  int k = 0;
  TarrayDD p, bonfP, stat;
  TarrayII holm;
};
// The grid by view: 0 raw p (coloured below 0.05), 1 raw p coloured by Holm's procedure, 2
// Bonferroni p, 3 the statistic with statdigits digits (not coloured). Untestable pairs read "N/A".
void fillpairwise(CellGrid& grid, const QStringList& names, const Pairwise& w, int view, int statdigits);

struct KruskalWallis {
  bool computable = false; // false when every value is the same (or a single value)
  int k = 0, N = 0;         // k counts the samples that hold values
  double H = 0, Hc = 0, p = 1, S = 0;
  TarrayD meanrank;         // per sample, missing for an empty one
  Pairwise dunn, mannwhitney;
};
// Samples without values take no part: their pairs cannot be tested.
// `keepgoing` is asked between the pairwise tests (fraction done); when it answers false the
// result is incomplete and the caller drops it.
KruskalWallis kruskal(const Samples& s, const std::function<bool(double)>& keepgoing = {});
std::string kruskalreport(const KruskalWallis& r);

// Residuals resvals - resmeans.
TarrayD residuals(const OneWay& r);

} // namespace anova
