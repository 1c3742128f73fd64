/*
 * Estimates an environmental value for samples from the modern samples most similar to them, and
 * describes how that value varies with dissimilarity. readdata turns a selection into row
 * proportions, dissimilarity compares rows under one of eight measures, compute_threshold takes a
 * cut-off from the modern pairs and recon averages the nearest modern values. The semivariogram
 * part uses the same modern matrix: setup collects the pairs, calcbins averages them by distance,
 * and optimize fits a curve that semiplot draws. Arrays count from 1 with entry 0 unused, and long
 * loops ask keepgoing whether to stop.
 */
#include "analyses/regression/mat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/shared/svdfit.h"
#include "analyses/regression/matcalibration.h"
#include "graphics/grdrawers.h"
#include "graphics/grhistogram.h"
#include "graphics/grseries.h"
#include "numerics/hooks.h"
#include "numerics/largematrix.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "workbench/selectionreaders.h"

namespace mat {

namespace {

constexpr TAlphaColor red = 0xFFFF0000u;
constexpr TAlphaColor blue = 0xFF0000FFu;

// Decides for each row which route dissimilarity takes: complete rows can use the fast kernels,
// others need pairvalue.
bool complete(const TarrayD& row, int ntax)
{
  for (int k = 1; k <= ntax; ++k)
    if (ismissing(row[k])) return false;
  return true;
}

// The standard deviation of each taxon over the rows of arr (0 with fewer than two known values).
TarrayD taxonsd(const TarrayDD& arr, int M, int ntax)
{
  TarrayD s = newvector(ntax);
  for (int k = 1; k <= ntax; ++k) {
    double sum = 0;
    int n = 0;
    for (int i = 1; i <= M; ++i)
      if (!ismissing(arr[i][k])) {
        sum += arr[i][k];
        ++n;
      }
    // The entry stays 0, and both routes of the standardized measure skip a taxon whose deviation
    // is 0 instead of dividing by it.
    if (n < 2) continue;
    const double m = sum / n;
    double ss = 0;
    for (int i = 1; i <= M; ++i)
      if (!ismissing(arr[i][k])) ss += (arr[i][k] - m) * (arr[i][k] - m);
    s[k] = std::sqrt(ss / (n - 1));
  }
  return s;
}

// One pair over the taxa known in both: the measure's own definition.
double pairvalue(int measure, const TarrayD& a, const TarrayD& b, int ntax, const TarrayD& sd)
{
  double A = 0, B = 0;
  // The cosine needs both row lengths before its differences, and they must cover just the taxa
  // known in both rows, hence a pass of its own.
  if (measure == SqrdCosine) {
    for (int k = 1; k <= ntax; ++k) {
      if (ismissing(a[k]) || ismissing(b[k])) continue;
      A += a[k] * a[k];
      B += b[k] * b[k];
    }
  }
  const double rA = A > 0 ? 1 / std::sqrt(A) : 0, rB = B > 0 ? 1 / std::sqrt(B) : 0;
  double S = 0, den = 0;
  int c = 0;
  for (int k = 1; k <= ntax; ++k) {
    const double x = a[k], y = b[k];
    if (ismissing(x) || ismissing(y)) continue;
    ++c;
    switch (measure) {
    case Manhattan: S += std::fabs(x - y); break;
    case SqrdEuclid: S += (x - y) * (x - y); break;
    case SqrdCosine: {
      const double t = x * rA - y * rB;
      S += t * t;
      break;
    }
    case Canberra:
      // Two absent taxa give 0/0; they add nothing to the sum but still count as compared.
      if (x + y != 0) S += std::fabs(x - y) / (x + y);
      break;
    case SqrdStdEuclid:
      if (sd[k] > 0) S += (x - y) * (x - y) / sd[k];
      break;
    case SqrdChord: {
      const double t = std::sqrt(x) - std::sqrt(y);
      S += t * t;
      break;
    }
    case SqrdChi2:
      if (x + y != 0) S += (x - y) * (x - y) / (x + y);
      break;
    case BrayCurtis:
      S += std::fabs(x - y);
      den += x + y;
      break;
    default: break;
    }
  }
  if (c == 0) return MISSING_VALUE;
  if (measure == SqrdCosine && (A == 0 || B == 0)) S = 0;
  // Already a ratio of sums over the same taxa, so it is returned before the scaling for missing
  // taxa below. The cap removes rounding above 1.
  if (measure == BrayCurtis) return den == 0 ? 0 : std::min(S / den, 1.0);
  // Scales the sum up to the full number of taxa, so that pairs with gaps compare with complete
  // ones: 0.4 over 8 of 10 taxa becomes 10 * 0.4 / 8 = 0.5.
  return c == ntax ? S : ntax * S / c;
}

// The fast form of the measure for two complete rows: the rows are first transformed so that
// squared chord, squared cosine and "Sqrd std Euclidean" become squared Euclidean sums.
enum class Kernel { L1, L2, Canberra, Chi2, Bray };

// The default covers plain squared Euclidean and the measures that transformrow reduces to it, so
// L2 is right for those only on transformed rows.
Kernel kernelof(int measure)
{
  switch (measure) {
  case Manhattan: return Kernel::L1;
  case Canberra: return Kernel::Canberra;
  case SqrdChi2: return Kernel::Chi2;
  case BrayCurtis: return Kernel::Bray;
  default: return Kernel::L2;
  }
}

void transformrow(int measure, const TarrayD& row, int ntax, const TarrayD& sd, TarrayD& t)
{
  t = row;
  if (measure == SqrdChord) {
    for (int k = 1; k <= ntax; ++k) t[k] = std::sqrt(row[k]);
  } else if (measure == SqrdCosine) {
    double A = 0;
    for (int k = 1; k <= ntax; ++k) A += row[k] * row[k];
    const double r = A > 0 ? 1 / std::sqrt(A) : 0;
    for (int k = 1; k <= ntax; ++k) t[k] = row[k] * r;
  } else if (measure == SqrdStdEuclid) {
    // Dividing each value by the root of sd makes the squared difference (x - y)^2 / sd, the term
    // pairvalue adds. A change to one form must be made in the other, or complete and incomplete
    // rows would be on different scales.
    for (int k = 1; k <= ntax; ++k) t[k] = sd[k] > 0 ? row[k] / std::sqrt(sd[k]) : 0;
  }
}

// The pointers are to entry 0 of the rows, which is why the loops still run from 1. Both rows must
// be complete, as nothing is tested for missing values here.
double fastvalue(Kernel kernel, const double* a, const double* b, int ntax)
{
  double S = 0, den = 0;
  switch (kernel) {
  case Kernel::L1:
    for (int k = 1; k <= ntax; ++k) S += std::fabs(a[k] - b[k]);
    return S;
  case Kernel::L2:
    for (int k = 1; k <= ntax; ++k) S += (a[k] - b[k]) * (a[k] - b[k]);
    return S;
  case Kernel::Canberra:
    for (int k = 1; k <= ntax; ++k)
      if (a[k] + b[k] != 0) S += std::fabs(a[k] - b[k]) / (a[k] + b[k]);
    return S;
  case Kernel::Chi2:
    for (int k = 1; k <= ntax; ++k)
      if (a[k] + b[k] != 0) S += (a[k] - b[k]) * (a[k] - b[k]) / (a[k] + b[k]);
    return S;
  case Kernel::Bray:
    for (int k = 1; k <= ntax; ++k) {
      S += std::fabs(a[k] - b[k]);
      den += a[k] + b[k];
    }
    return den == 0 ? 0 : std::min(S / den, 1.0);
  }
  return 0;
}

// The bins calcbins last made (the bin count may have been changed since).
int binsof(const Semivariogram& s)
{
  return std::min({s.numbins, highindex(s.bincount), highindex(s.bindvec), highindex(s.binsvec)});
}

} // namespace

// Column 1 holds the environmental value and the taxa start in column 2; the first nmod rows are
// modern and the next npal go to palarr. Returns a message on refusal and an empty string on
// success, and d changes only on success.
QString readdata(const Tmyarray& sel, Data& d)
{
  calibration::Layout l;
  const QString refused = calibration::readlayout(sel, l);
  if (!refused.isEmpty()) return refused;
  if (l.nmod < minmodern) return QStringLiteral("At least %1 modern samples required").arg(minmodern);
  const int rows = l.nmod + l.npal, ntax = l.ntax;
  // Starts at column 2 because the environmental value may well be negative, while proportions and
  // the square roots of the chord measure need abundances of 0 or more.
  for (int i = 1; i <= rows; ++i)
    for (int k = 2; k <= sel.numcolumns; ++k)
      if (!ismissing(sel.arr[i][k]) && sel.arr[i][k] < 0) return QStringLiteral("Negative values not allowed");
  Data r;
  r.ntax = ntax;
  r.nmod = l.nmod;
  r.npal = l.npal;
  r.modernarr = newmatrix(r.nmod, ntax);
  r.palarr = newmatrix(r.npal, ntax);
  r.env = newvector(r.nmod);
  for (int i = 1; i <= rows; ++i) {
    double sum = 0;
    for (int k = 1; k <= ntax; ++k)
      if (!ismissing(sel.arr[i][k + 1])) sum += sel.arr[i][k + 1];
    // Guards the division below. A row with every taxon missing also ends here, as its sum stays
    // 0.
    if (sum == 0) return QStringLiteral("Row %1 has sum zero - please remove").arg(sel.rownames.value(i - 1));
    TarrayD& row = i <= r.nmod ? r.modernarr[i] : r.palarr[i - r.nmod];
    for (int k = 1; k <= ntax; ++k) {
      const double v = sel.arr[i][k + 1];
      // Abundances 2, 3 and 5 become 0.2, 0.3 and 0.5. A missing cell stays missing and the known
      // ones still sum to 1.
      row[k] = ismissing(v) ? MISSING_VALUE : v / sum;
    }
    if (i <= r.nmod) r.env[i] = sel.arr[i][1];
  }
  d = std::move(r);
  return {};
}

// Fills dist with a row per row of arr1 and a column per row of arr2. When keepgoing says stop it
// returns with the matrix unfinished, so the caller has to know about the stop.
void dissimilarity(int measure, TarrayDD& dist, const TarrayDD& arr1, const TarrayDD& arr2, int M1, int M2, int ntax,
                   const Keepgoing& keepgoing)
{
  // Thousands of rows: the matrix is made between stop checks.
  if (!newmatrix(dist, M1, M2, [&keepgoing] { return !keepgoing || keepgoing(0); })) return;
  // The deviations come from arr2 alone, also when the rows of arr1 are other samples.
  const TarrayD sd = measure == SqrdStdEuclid ? taxonsd(arr2, M2, ntax) : newvector(ntax);
  const Kernel kernel = kernelof(measure);
  // Judged by address, not by content: one array compared with itself needs only the lower
  // triangle, which is mirrored, and its rows are transformed once.
  const bool same = &arr1 == &arr2 && M1 == M2;
  auto prepare = [&](const TarrayDD& arr, int M, std::vector<char>& full, TarrayDD& t) {
    full.assign(static_cast<std::size_t>(M) + 1, 0);
    t.assign(static_cast<std::size_t>(M) + 1, TarrayD());
    for (int i = 1; i <= M; ++i) {
      full[static_cast<std::size_t>(i)] = complete(arr[i], ntax);
      if (full[static_cast<std::size_t>(i)]) transformrow(measure, arr[i], ntax, sd, t[i]);
    }
  };
  std::vector<char> full1, full2;
  TarrayDD t1, t2;
  prepare(arr1, M1, full1, t1);
  if (!same) prepare(arr2, M2, full2, t2);
  const std::vector<char>& f2 = same ? full1 : full2;
  const TarrayDD& u2 = same ? t1 : t2;
  // A row of pairs costs up to M2 ntax steps; asked about every million of them.
  const int every = std::max(1, 1000000 / std::max(1, M2 * std::max(ntax, 1)));
  for (int i = 1; i <= M1; ++i) {
    if (keepgoing && i % every == 0) {
      // Row i of the triangle costs i pairs, so the work done grows with the square: halfway down
      // the rows it is a quarter.
      const double done = same ? static_cast<double>(i) * i / (static_cast<double>(M1) * M1) : static_cast<double>(i) / M1;
      if (!keepgoing(done)) return;
    }
    const int last = same ? i : M2;
    for (int j = 1; j <= last; ++j) {
      // Transformed rows exist only for complete samples; a pair with a gap on either side goes
      // back to the untransformed rows.
      const double v = full1[static_cast<std::size_t>(i)] && f2[static_cast<std::size_t>(j)]
                           ? fastvalue(kernel, t1[i].data(), u2[j].data(), ntax)
                           : pairvalue(measure, arr1[i], arr2[j], ntax, sd);
      dist[i][j] = v;
      if (same) dist[j][i] = v;
    }
  }
}

// These wrappers fix the measure and leave the stop check at its default.
void mat_manhattan(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(Manhattan, d, a1, a2, M1, M2, ntax); }
void mat_sqrdeuclid(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(SqrdEuclid, d, a1, a2, M1, M2, ntax); }
void mat_sqrdcosine(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(SqrdCosine, d, a1, a2, M1, M2, ntax); }
void mat_canberra(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(Canberra, d, a1, a2, M1, M2, ntax); }
void mat_sqrdstdeuclid(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(SqrdStdEuclid, d, a1, a2, M1, M2, ntax); }
void mat_sqrdchord(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(SqrdChord, d, a1, a2, M1, M2, ntax); }
void mat_sqrdchi2(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(SqrdChi2, d, a1, a2, M1, M2, ntax); }
void mat_braycurtis(TarrayDD& d, const TarrayDD& a1, const TarrayDD& a2, int M1, int M2, int ntax) { dissimilarity(BrayCurtis, d, a1, a2, M1, M2, ntax); }

// Takes the number through its displayed text and back, so that the result is the value as shown;
// if the text cannot be parsed the unrounded threshold is returned.
double shownthreshold(double threshold)
{
  double shown = threshold;
  return parsenumber(formatresult(threshold, 4, '.'), '.', shown) ? shown : threshold;
}

// Leaves the known dissimilarities of all distinct modern pairs in moddist_vec, sorted upwards,
// and returns the one a tenth of the way up. It returns 0 when there are no pairs and also when
// stopped, in which case the vector may be incomplete or unsorted.
double compute_threshold(const TarrayDD& moddist, int nmod, TarrayD& moddist_vec, int& ndist, const Keepgoing& keepgoing)
{
  moddist_vec.assign(1, 0.0);
  moddist_vec.reserve(static_cast<std::size_t>(nmod) * static_cast<std::size_t>(std::max(nmod - 1, 0)) / 2 + 1);
  for (int k = 1; k <= nmod; ++k) {
    if (keepgoing && k % 256 == 0 && !keepgoing(0)) return 0;
    for (int l = 1; l < k; ++l)
      if (!ismissing(moddist[k][l])) moddist_vec.push_back(moddist[k][l]);
  }
  ndist = highindex(moddist_vec);
  if (ndist == 0) return 0;
  if (!keepgoing) {
    sortvector(ndist, moddist_vec);
  } else {
    // Millions of pairs take seconds to sort: in runs of a quarter of a million, then merged
    // pairwise level by level, with a question between any two steps. Dissimilarities are never
    // NaN, so the order is the one sortvector gives.
    const auto first = moddist_vec.begin() + 1, last = moddist_vec.end();
    constexpr std::ptrdiff_t run = 1 << 18;
    const std::ptrdiff_t n = last - first;
    int levels = 0;
    for (std::ptrdiff_t w = run; w < n; w *= 2) ++levels;
    // An upper bound of the work in units of one run: 600000 pairs make 3 runs and 2 merge levels,
    // so 9 steps. Merges count by their real length, so the reported share does not pass 1.
    const double steps = static_cast<double>((n + run - 1) / run) * (levels + 1);
    double done = 0;
    for (std::ptrdiff_t a = 0; a < n; a += run) {
      if (!keepgoing(done++ / steps)) return 0;
      std::sort(first + a, first + std::min(n, a + run));
    }
    // A last run without a partner fails a + w < n and is left as it is, already sorted, for a
    // later level.
    for (std::ptrdiff_t w = run; w < n; w *= 2)
      for (std::ptrdiff_t a = 0; a + w < n; a += 2 * w) {
        if (!keepgoing(done / steps)) return 0;
        done += static_cast<double>(std::min(n, a + 2 * w) - a) / run;
        std::inplace_merge(first + a, first + a + w, first + std::min(n, a + 2 * w));
      }
  }
  // With 50 modern samples and no gaps there are 1225 pairs and entry 122 is taken; below ten
  // pairs the index would be 0, so the smallest is used.
  return moddist_vec[std::max(1, static_cast<int>(0.1 * ndist))];
}

// Estimates palenv[t] from row t of dist, whose columns are the modern samples. With leaveout the
// rows are the modern samples themselves, so each is estimated from the others. A stop leaves the
// remaining entries as they were.
void recon(const TarrayDD& dist, const TarrayD& modenv, TarrayD& palenv, int Mmod, int Mpal, bool leaveout,
           const ReconOptions& o, const Keepgoing& keepgoing)
{
  if (highindex(palenv) < Mpal) palenv = newvector(Mpal);
  TarrayD d = newvector(Mmod), idx = newvector(Mmod);
  // A sample sorts its Mmod candidates: asked about every million steps.
  const int every = std::max(1, 100000 / std::max(Mmod, 1));
  for (int t = 1; t <= Mpal; ++t) {
    if (keepgoing && t % every == 0 && !keepgoing(static_cast<double>(t) / Mpal)) return;
    // The sample itself is left out by its index, so that an identical modern sample stays a
    // candidate and the sample's own value never enters its estimate.
    int n = 0;
    for (int l = 1; l <= Mmod; ++l) {
      if ((leaveout && l == t) || ismissing(dist[t][l])) continue;
      ++n;
      d[n] = dist[t][l];
      idx[n] = l;
    }
    if (n == 0) {
      palenv[t] = MISSING_VALUE;
      continue;
    }
    // From here d[r] is the r-th smallest dissimilarity and idx[r] the modern sample it belongs
    // to, stored as a double and cast back in value.
    sortvector2(n, d, idx);
    auto value = [&](int r) { return modenv[static_cast<int>(idx[r])]; };
    // Takes the nearest sample alone in two cases: a dissimilarity of 0, which would give an
    // infinite inverse weight, and a nearest sample already beyond the threshold, which would
    // leave nothing to average. After this the loop accepts at least rank 1, so den is above 0 as
    // long as nretain is at least 1.
    if ((d[1] == 0 && o.weighting != Equal) || d[1] > o.dist_threshold) {
      palenv[t] = value(1);
      continue;
    }
    double num = 0, den = 0;
    const int last = std::min(o.nretain, n);
    for (int r = 1; r <= last; ++r) {
      if (d[r] > o.dist_threshold) continue;
      // For dissimilarities 0.1 and 0.2 with values 10 and 16 the inverse weights are 10 and 5,
      // giving 180 / 15 = 12; equal weights give 13.
      const double w = o.weighting == InverseDissimilarity ? 1 / d[r] : o.weighting == InverseRank ? 1.0 / r : 1.0;
      num += w * value(r);
      den += w;
      if (o.jump && r >= 2) {
        // The rise over the previous neighbour in per cent: 0.10 to 0.15 is 50. A previous 0,
        // possible only with equal weights, counts as 100. The sample at the jump has already been
        // added when the loop ends.
        const double jump = d[r - 1] == 0 ? 100 : (d[r] / d[r - 1] - 1) * 100;
        if (jump >= o.jump_threshold) break;
      }
    }
    palenv[t] = num / den;
  }
}

// Collects the modern pairs and sets a starting curve: no nugget, a range of 0.8 times the largest
// distance and the highest bin mean as scale. Returns false only when stopped, with s partly
// filled.
bool setup(Semivariogram& s, const TarrayDD& moddist, const TarrayD& env, int nmod, const Keepgoing& keepgoing)
{
  s.dvec.assign(1, 0.0);
  s.svec.assign(1, 0.0);
  const std::size_t pairs = static_cast<std::size_t>(nmod) * static_cast<std::size_t>(std::max(nmod - 1, 0)) / 2 + 1;
  s.dvec.reserve(pairs);
  s.svec.reserve(pairs);
  for (int j = 1; j <= nmod; ++j) {
    if (keepgoing && j % 256 == 0 && !keepgoing(static_cast<double>(j) / nmod)) return false;
    for (int k = 1; k < j; ++k) {
      if (ismissing(moddist[j][k])) continue;
      s.dvec.push_back(moddist[j][k]);
      // Half the squared difference: values 12 and 8 give 8. Both vectors grow together, so one
      // index names the same pair in each.
      s.svec.push_back(0.5 * (env[j] - env[k]) * (env[j] - env[k]));
    }
  }
  s.pairsN = highindex(s.dvec);
  s.numbins = 10;
  // Has to run before the scale is chosen, which is read from the bin means.
  calcbins(s);
  s.nugget = 0;
  double maxd = -std::numeric_limits<double>::infinity(), maxs = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= s.pairsN; ++i) maxd = std::max(maxd, s.dvec[i]);
  for (int j = 1; j <= s.numbins; ++j)
    if (s.bincount[j] > 0) maxs = std::max(maxs, s.binsvec[j]);
  s.range = s.pairsN > 0 ? 0.8 * maxd : 0;
  s.scale = s.pairsN > 0 ? maxs : 0;
  return true;
}

// Sorts the pairs into numbins equal intervals from 0 to the largest distance and averages each.
// It rebuilds the bins from dvec and svec, so it can be run again after numbins changes.
void calcbins(Semivariogram& s)
{
  const int nb = std::max(s.numbins, 1);
  s.maxxsemi = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= s.pairsN; ++i) s.maxxsemi = std::max(s.maxxsemi, s.dvec[i]);
  if (s.pairsN == 0) s.maxxsemi = 0;
  s.bindvec = newvector(nb);
  s.binsvec = newvector(nb);
  s.bincount = newivector(nb);
  const double mx = s.maxxsemi;
  for (int i = 1; i <= s.pairsN; ++i) {
    const double d = s.dvec[i];
    // The largest distance belongs to the last bin, where the formula would give nb + 1; with all
    // distances 0 every pair goes there too.
    int j = nb;
    if (mx > 0 && d < mx) {
      // With a maximum of 2 and 10 bins, 0.5 gives 2.5 and so bin 3, from 0.4 up to 0.6. The two
      // loops then correct a guess that rounding put on the wrong side of an edge.
      j = std::clamp(static_cast<int>(d / mx * nb) + 1, 1, nb);
      while (j > 1 && d < (j - 1) * mx / nb) --j;
      while (j < nb && d >= j * mx / nb) ++j;
    }
    s.bindvec[j] += d;
    s.binsvec[j] += s.svec[i];
    ++s.bincount[j];
  }
  // Sums become means; an empty bin stays at 0, so readers must look at bincount before using it.
  for (int j = 1; j <= nb; ++j)
    if (s.bincount[j] > 0) {
      s.bindvec[j] /= s.bincount[j];
      s.binsvec[j] /= s.bincount[j];
    }
}

// Gives the two terms the curve is linear in, 1 for the nugget and the shape for the scale, so
// that a linear fit can find both once range is fixed. range must not be 0. Spherical at half the
// range gives 0.75 - 0.0625 = 0.6875, and both bounded shapes reach 1 at the range.
void func(double x, TarrayD& p, int model, double range)
{
  const double r = x / range;
  p[1] = 1;
  switch (model) {
  case Spherical: p[2] = x <= range ? 1.5 * r - 0.5 * r * r * r : 1; break;
  case Exponential: p[2] = 1 - std::exp(-r); break;
  case Gaussian: p[2] = 1 - std::exp(-r * r); break;
  case Cubic: {
    const double r2 = r * r, r3 = r2 * r, r5 = r3 * r2, r7 = r5 * r2;
    p[2] = x <= range ? 7 * r2 - 8.75 * r3 + 3.5 * r5 - 0.75 * r7 : 1;
    break;
  }
  default: p[2] = 0; break;
  }
}

// Uses the same func as the fit, so the drawn curve and the fitted one agree. At distance 0 the
// shape is 0 and the nugget remains.
double semimodel(const Semivariogram& s, double x, int model)
{
  if (model < Spherical || model > Cubic) return 0;
  TarrayD p = newvector(2);
  func(x, p, model, s.range);
  return s.nugget + s.scale * p[2];
}

double sserror(const Semivariogram& s, int model)
{
  // Written as a negation so that a NaN range is refused as well as 0 or less.
  if (!(s.range > 0)) return MISSING_VALUE;
  double e = 0;
  for (int j = 1; j <= binsof(s); ++j)
    if (s.bincount[j] > 0) {
      const double t = s.binsvec[j] - semimodel(s, s.bindvec[j], model);
      e += t * t;
    }
  return e;
}

int filledbins(const Semivariogram& s)
{
  int n = 0;
  for (int j = 1; j <= binsof(s); ++j) n += s.bincount[j] > 0 ? 1 : 0;
  return n;
}

// Tries each shape with a grid of ranges, solves nugget and scale by linear least squares for each
// and keeps the smallest chi-square. s and model stay unchanged when it returns false.
bool optimize(Semivariogram& s, int& model, QString& error)
{
  const int n = filledbins(s);
  if (n < 3) {
    error = QStringLiteral("Optimize needs at least three bins with point pairs");
    return false;
  }
  TarrayD x = newvector(n), y = newvector(n);
  for (int j = 1, i = 0; j <= binsof(s); ++j)
    if (s.bincount[j] > 0) {
      ++i;
      x[i] = s.bindvec[j];
      y[i] = s.binsvec[j];
    }
  TarrayDD u = newmatrix(n, 2), v = newmatrix(2, 2);
  TarrayD w = newvector(2), a = newvector(2);
  int shape = Spherical;
  double range = 0;
  // Captures shape and range by reference, so the loops below steer it by assigning those
  // variables; a loop variable declared anew would not reach it.
  const curvefit::Basis basis = [&](double h, TarrayD& p) { func(h, p, shape, range); };
  double best = std::numeric_limits<double>::infinity(), bestnugget = 0, bestscale = 0, bestrange = 0;
  int bestmodel = Spherical;
  // A decomposition that fails leaves its fit out; its message would repeat for every fit.
  MessageCollector quiet;
  for (shape = Spherical; shape <= Cubic; ++shape)
    for (int j = 0; j <= 1000; ++j) {
      // Runs from half to one and a half times the largest distance in steps of a thousandth; j =
      // 500 is the largest distance itself.
      range = s.maxxsemi / 2 + j * s.maxxsemi / 1000;
      double chisq = 0, r2 = 0, F = 0;
      int err = 0;
      curvefit::svdfit(x, y, n, a, 2, u, v, w, chisq, r2, F, basis, err);
      if (err != 0 || !std::isfinite(chisq)) continue;
      // The strict comparison keeps the earlier shape and the shorter range on a tie.
      if (chisq < best) {
        best = chisq;
        bestmodel = shape;
        bestrange = range;
        bestnugget = a[1];
        bestscale = a[2];
      }
    }
  // Reached when no fit was finite, as when all distances are 0. The zero range makes sserror
  // return missing and semiplot leave out the curve.
  if (!std::isfinite(best)) {
    s.nugget = s.scale = s.range = 0;
    model = Spherical;
    return true;
  }
  s.nugget = bestnugget;
  s.scale = bestscale;
  s.range = bestrange;
  model = bestmodel;
  return true;
}

void semiplot(grcontextP grc, const Semivariogram& s, int model, bool counts)
{
  grc->xlabeltext = QStringLiteral("Distance");
  grc->ylabeltext = counts ? QStringLiteral("Number of point pairs") : QStringLiteral("Variance");
  if (counts) {
    if (s.pairsN > 0) {
      double start = 0, finish = s.maxxsemi;
      grhistogram(grc, s.dvec, 0, 1, blue, s.numbins, start, finish, false, false, false, false, false, true);
    }
  } else {
    // The curve is 100 straight dashes from distance 0 to the largest one, left out for a zero
    // range, by which func would divide.
    if (s.range > 0 && s.maxxsemi > 0) {
      double h0 = 0, g0 = semimodel(s, 0, model);
      for (int i = 1; i <= 100; ++i) {
        const double h = i * s.maxxsemi / 100, g = semimodel(s, h, model);
        graddline(grc, h0, g0, h, g, 1, red, TStrokeDash::Solid, -1);
        h0 = h;
        g0 = g;
      }
    }
    TarrayD bx(1, 0.0), by(1, 0.0);
    for (int j = 1; j <= binsof(s); ++j)
      if (s.bincount[j] > 0) {
        bx.push_back(s.bindvec[j]);
        by.push_back(s.binsvec[j]);
      }
    grdotpairs(grc, bx, by, blue, false);
  }
  grautoscale(grc, true, true);
  // Set after the automatic scaling so that both axes start at 0 whatever it chose, and before
  // grsetscale.
  grc->xscalestart = 0;
  grc->yscalestart = 0;
  grsetscale(grc);
}

} // namespace mat
