#pragma once
// The modern analog technique: an environmental variable estimated for every sample as the
// weighted mean of the values of its closest modern samples under one of eight dissimilarity
// measures of taxon proportions, with leave-one-out estimates of the modern samples, and the
// semivariogram of the environmental variable against taxon dissimilarity.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

struct Tmyarray;

namespace mat {

// The measures in the order of the window's list.
enum Measure { Manhattan, SqrdEuclid, SqrdCosine, Canberra, SqrdStdEuclid, SqrdChord, SqrdChi2, BrayCurtis };
enum Weighting { Equal, InverseDissimilarity, InverseRank };

// The selection split into modern and downcore samples, each row's taxa as proportions of the
// row's sum over its known cells; missing cells stay missing.
struct Data {
  int ntax = 0, nmod = 0, npal = 0;
  TarrayDD modernarr;   // [1..nmod][1..ntax]
  TarrayDD palarr;      // [1..npal][1..ntax]
  TarrayD env;          // [1..nmod]
};

// The fewest modern samples: the distance threshold is the 10% quantile of their pairs.
inline constexpr int minmodern = 5;

// The refusal for the user, or empty when d holds the data.
QString readdata(const Tmyarray& sel, Data& d);

// Asked with the share of the work done (0 to 1) at least every few hundred thousand steps; when
// it answers false the routine ends at once and what it wrote is no result. An empty function
// never stops.
using Keepgoing = std::function<bool(double fraction)>;

// dist[i][j], i = 1..M1, j = 1..M2: the dissimilarity of row i of arr1 and row j of arr2 over the
// taxa known in both (scaled up to all ntax taxa except for Bray-Curtis); missing when the two
// rows have no taxon known in both. The standard deviations of "Sqrd std Euclidean" are those of
// the rows of arr2.
void dissimilarity(int measure, TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                   const Keepgoing& keepgoing = {});
void mat_manhattan(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);
void mat_sqrdeuclid(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);
void mat_sqrdcosine(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);
void mat_canberra(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);
void mat_sqrdstdeuclid(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);
void mat_sqrdchord(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);
void mat_sqrdchi2(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);
void mat_braycurtis(TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax);

// The known dissimilarities of the pairs of modern samples (k > l), ascending, into
// moddist_vec[1..ndist]; returns the threshold moddist_vec[trunc(0.1 ndist)] (at least the first).
double compute_threshold(const TarrayDD& moddist, int nmod, TarrayD& moddist_vec, int& ndist,
                         const Keepgoing& keepgoing = {});

// The threshold as the window shows it in "Dist. thresh." (4 significant digits) and reads it
// back: the threshold in effect, so that the estimates are those of the number shown.
double shownthreshold(double threshold);

struct ReconOptions {
  int weighting = Equal;
  int nretain = 5;               // analogs
  double dist_threshold = 0;
  double jump_threshold = 0;     // percent
  bool jump = false;
};

// palenv[t], t = 1..Mpal, from the dissimilarities dist[t][1..Mmod] to the modern samples with
// values modenv. leaveout: the modern samples themselves, sample t leaving out modern sample t.
// A sample without a known dissimilarity to any candidate gets the missing value.
void recon(const TarrayDD& dist, const TarrayD& modenv, TarrayD& palenv, int Mmod, int Mpal, bool leaveout,
           const ReconOptions& o, const Keepgoing& keepgoing = {});

// The largest analog count the leave-one-out estimates allow.
inline int maxanalogs(int nmod) { return nmod - 1; }

// The semivariogram of the environmental variable over the pairs of modern samples.
enum Model { Spherical, Exponential, Gaussian, Cubic };
struct Semivariogram {
  int pairsN = 0;
  TarrayD dvec, svec;        // [1..pairsN] dissimilarity and semivariance of each pair
  int numbins = 10;
  TarrayD bindvec, binsvec;  // [1..numbins] mean dissimilarity and semivariance of each bin
  TarrayI bincount;          // [1..numbins] pairs in each bin
  double maxxsemi = 0;
  double nugget = 0, scale = 0, range = 0;
};

// The pairs (leaving out those without a known dissimilarity), 10 bins and the starting model:
// nugget 0, range 0.8 times the largest dissimilarity, scale the largest bin mean. keepgoing (the
// share of the pairs read) is asked every few rows; false once it said stop (s then unusable).
bool setup(Semivariogram& s, const TarrayDD& moddist, const TarrayD& env, int nmod, const Keepgoing& keepgoing = {});
// The bins: bin j holds the pairs with (j - 1) w <= d < j w, w = maxxsemi / numbins; the pairs at
// the largest dissimilarity belong to the last bin.
void calcbins(Semivariogram& s);
// The model's semivariance at dissimilarity x.
double semimodel(const Semivariogram& s, double x, int model);
// The basis of the fit: p[1] = 1, p[2] = the model's shape at x for the given range.
void func(double x, TarrayD& p, int model, double range);
// Sum of the squared differences of the non-empty bins' means from the model; missing while the
// range is not above 0 (the model is then undefined).
double sserror(const Semivariogram& s, int model);
// The number of bins that hold a pair.
int filledbins(const Semivariogram& s);
// The grid search over model and range (half to one and a half times the largest dissimilarity,
// 1001 steps) with nugget and scale fitted to the non-empty bins by least squares. False with a
// message when fewer than three bins hold pairs; else s and model hold the best fit.
bool optimize(Semivariogram& s, int& model, QString& error);
// The graph: the model curve (none while the range is not above 0) and the bin means, or the
// histogram of the pairs' dissimilarities; added to a cleared graph, scaled with both axes from 0.
void semiplot(grcontextP grc, const Semivariogram& s, int model, bool counts);

} // namespace mat
