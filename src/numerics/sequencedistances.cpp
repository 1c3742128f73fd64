// Distances between aligned nucleotide sequences, one site per column: A = 1, T/U = 2, C = 3,
// G = 4; a missing value is a gap or unknown site and is skipped pairwise.

#include <cmath>

#include "numerics/distanceinternal.h"
#include "numerics/distances.h"

using namespace distanceinternal;

namespace {

constexpr const char* kUnknownCodes = "Matrix contains unknown sequence codes";

// Exact comparison: a fraction such as 2.5 is not a code, so values that pass can be cast to int
// without loss.
bool isnucleotide(double v) { return v == 1 || v == 2 || v == 3 || v == 4; }

// Every known value is one of the four codes.
bool nucleotidesonly(const TarrayDD& data, int n, int m)
{
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k <= m; ++k)
      if (!ismissing(data[r][k]) && !isnucleotide(data[r][k])) return false;
  return true;
}

// A with G, or C with T/U. Callers rule out equal codes first, because a false result is counted
// as a transversion.
bool istransition(double a, double b)
{
  return (a == 1 && b == 4) || (a == 4 && b == 1) || (a == 3 && b == 2) || (a == 2 && b == 3);
}

struct SiteCounts {
  int sites = 0;
  int differing = 0;
};

// Compares raw values, so codes outside 1..4 are treated as ordinary symbols here. A site missing
// in either sequence leaves both counts alone; sites can therefore be 0, and callers must test
// that before dividing.
SiteCounts sitecounts(const TarrayD& x, const TarrayD& y, int m)
{
  SiteCounts s;
  for (int k = 1; k <= m; ++k) {
    if (ismissing(x[k]) || ismissing(y[k])) continue;
    ++s.sites;
    if (x[k] != y[k]) ++s.differing;
  }
  return s;
}

// A pair the model cannot compute: undefined (NaN) for the mixed measure, else the failure.
bool pairfailure(double& d, int& err, bool quiet, bool nanpairs, const char* text)
{
  // Returning true lets the caller store the NaN as this pair's value and go on; false ends
  // orderedpairs at once.
  if (nanpairs) {
    d = std::nan("");
    return true;
  }
  fail(err, quiet, text);
  return false;
}

// Visits every ordered pair, for the one measure that is not symmetric for codes outside 1..4.
template <class Pair>
void orderedpairs(TarrayDD& out, int n, Pair pair, Poll& poll)
{
  for (int i = 1; i <= n; ++i) {
    // Reports the fraction of rows finished, from 0 up to (n - 1) / n. When poll returns false,
    // the remaining rows stay as newmatrix made them.
    if (!poll(static_cast<double>(i - 1) / n)) return;
    for (int j = 1; j <= n; ++j) {
      double d = 0;
      if (!pair(i, j, d)) return;
      out[i][j] = d;
    }
  }
}

// A symmetric measure defined for the four codes only: any other code fails the whole matrix,
// and a sequence is at distance 0 from itself. `pair(x, y, d)` measures two different rows.
template <class Pair>
void nucleotidepairs(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing,
                     Pair pair)
{
  Poll poll(keepgoing, err);
  out = newmatrix(n, n);
  // Checked before any pair is measured, since the Tajima-Nei measure uses the codes as indices
  // into arrays of size 5.
  if (!nucleotidesonly(data, n, m)) {
    fail(err, quiet, kUnknownCodes);
    return;
  }
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    // The diagonal bypasses pair, which could fail on it: a sequence without any G, for example,
    // has no Tajima-Nei distance even to itself.
    if (i == j) {
      d = 0;
      return true;
    }
    return pair(data[i], data[j], d);
  }, poll);
}

} // namespace

// The share of common sites that differ, not their number: 10 columns with 2 missing and 2
// differing give 2 / 8 = 0.25.
void distanceinternal::hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
                                    const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const SiteCounts s = sitecounts(data[i], data[j], m);
    if (s.sites == 0) return pairfailure(d, err, quiet, nanpairs, kNoCommonValues);
    d = static_cast<double>(s.differing) / s.sites;
    return true;
  }, poll);
}

// Corrects the differing share p for repeated substitutions at a site, assuming equal base
// frequencies. For p = 0.3 the logarithm is of 0.6 and the distance about 0.383, a little above p.
void distanceinternal::jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
                                    const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const SiteCounts s = sitecounts(data[i], data[j], m);
    if (s.sites == 0) return pairfailure(d, err, quiet, nanpairs, kNoCommonValues);
    const double p = static_cast<double>(s.differing) / s.sites;
    // From p = 0.75 on, the logarithm's argument would be 0 or negative.
    if (p >= 0.75) return pairfailure(d, err, quiet, nanpairs, "Undefined Jukes-Cantor distance (p>0.75)");
    d = -0.75 * std::log(1 - 4 * p / 3);
    return true;
  }, poll);
}

// Saturated sequences (a logarithm of 0 or less) have no Kimura distance: reported as undefined
// rather than given a distance of 1.
void distanceinternal::kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
                              const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  out = newmatrix(n, n);
  auto pair = [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    int sites = 0, transitions = 0, transversions = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      ++sites;
      // An unknown first code still counts in sites. An unknown second code against a nucleotide
      // goes on to count as a transversion, which is where the two orders of a pair part.
      if (x[k] == y[k] || !isnucleotide(x[k])) continue;
      if (istransition(x[k], y[k])) ++transitions;
      else ++transversions;
    }
    if (sites == 0) return pairfailure(d, err, quiet, nanpairs, kNoCommonValues);
    const double P = static_cast<double>(transitions) / sites;
    const double Q = static_cast<double>(transversions) / sites;
    // Both logarithms need positive arguments. P = 0.1 and Q = 0.05 give 0.75 and 0.9, and a
    // distance of about 0.170.
    if (1 - 2 * P - Q <= 0 || 1 - 2 * Q <= 0)
      return pairfailure(d, err, quiet, nanpairs, "Undefined Kimura distance (sequences too divergent)");
    d = -0.5 * std::log(1 - 2 * P - Q) - 0.25 * std::log(1 - 2 * Q);
    return true;
  };
  // A site whose first code is not a nucleotide counts for neither kind, which makes the
  // measure depend on the order of the pair; only then are both orders computed.
  if (nucleotidesonly(data, n, m)) symmetricpairs(out, n, pair, poll);
  else orderedpairs(out, n, pair, poll);
}

// Takes the base frequencies from the two sequences themselves, pooled over their common sites,
// and derives from them the limit b that replaces the fixed 0.75 of Jukes-Cantor.
void distanceinternal::tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
                                 const Keepgoing& keepgoing)
{
  nucleotidepairs(data, out, n, m, err, quiet, keepgoing, [&](const TarrayD& x, const TarrayD& y, double& d) {
    int sites = 0, differing = 0;
    double base[5] = {0, 0, 0, 0, 0};
    double pairs[5][5] = {};
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      ++sites;
      const int u = static_cast<int>(x[k]), v = static_cast<int>(y[k]);
      if (u != v) ++differing;
      base[u] += 1;
      base[v] += 1;
      // The smaller code comes first, so A against G and G against A share one cell and only u <=
      // v is filled, the half that the sum for h reads.
      pairs[u < v ? u : v][u < v ? v : u] += 1;
    }
    if (sites == 0) return pairfailure(d, err, quiet, nanpairs, kNoCommonValues);
    double g[5];
    for (int b = 1; b <= 4; ++b) {
      // Each common site adds two bases, one per sequence, so the four frequencies sum to 1.
      g[b] = base[b] / (2.0 * sites);
      // A base absent from both sequences would put a zero into the divisor of h.
      if (g[b] == 0) return pairfailure(d, err, quiet, nanpairs, "Matrix contains row with missing nucleotides");
    }
    double h = 0;
    for (int u = 1; u <= 4; ++u)
      for (int v = u + 1; v <= 4; ++v) {
        const double f = pairs[u][v] / sites;
        h += f * f / (2 * g[u] * g[v]);
      }
    // h is 0 when no site differs. Then p is 0 as well, and the small value turns 0 / 0 into 0, so
    // the distance comes out as zero.
    if (h == 0) h = 1e-10;
    const double p = static_cast<double>(differing) / sites;
    // With all frequencies 0.25 and the differences spread evenly over the six pairs, h = 4 * p *
    // p / 3 and b = 0.75, which is the Jukes-Cantor formula again.
    const double b = 0.5 * (1 - (g[1] * g[1] + g[2] * g[2] + g[3] * g[3] + g[4] * g[4]) + p * p / h);
    // b is the value that p must stay below for the logarithm to exist.
    if (p / b >= 1) return pairfailure(d, err, quiet, nanpairs, "Undefined Tajima-Nei distance (p/b>1)");
    d = -b * std::log(1 - p / b);
    return true;
  });
}

// The public forms pass nanpairs as false, so one pair that cannot be computed is reported through
// fail instead of being stored as NaN.
void dist_hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  hamming(data, out, n, m, err, quiet, false, keepgoing);
}

void dist_jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  jukescantor(data, out, n, m, err, quiet, false, keepgoing);
}

void dist_kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  kimura(data, out, n, m, err, quiet, false, keepgoing);
}

void dist_tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  tajimanei(data, out, n, m, err, quiet, false, keepgoing);
}

// Defines a similarity as the negated distance, so that larger means closer. Negation is skipped
// when err is set, as the matrix may then be only partly filled.
#define QARN_NEGATED_TWIN(name)                                                                  \
  void sim_##name(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet,      \
                  const Keepgoing& keepgoing)                                                   \
  {                                                                                              \
    dist_##name(data, out, n, m, err, quiet, keepgoing);                                         \
    if (err == 0) negatecells(out, n, err, keepgoing);                                           \
  }
QARN_NEGATED_TWIN(hamming)
QARN_NEGATED_TWIN(jukescantor)
QARN_NEGATED_TWIN(kimura)
QARN_NEGATED_TWIN(tajimanei)
#undef QARN_NEGATED_TWIN

// Tamura's model with unequal G+C content, taken over the pair's common sites. Saturation is
// reported as undefined, like Kimura's.
void dist_tamura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  // Pools G+C over both sequences, so gc can reach 2 * sites. At a content of one half, C is 0.5
  // and the result equals Kimura's distance.
  nucleotidepairs(data, out, n, m, err, quiet, keepgoing, [&](const TarrayD& x, const TarrayD& y, double& d) {
    int sites = 0, gc = 0, transitions = 0, transversions = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      ++sites;
      if (x[k] == 3 || x[k] == 4) ++gc;
      if (y[k] == 3 || y[k] == 4) ++gc;
      if (x[k] == y[k]) continue;
      if (istransition(x[k], y[k])) ++transitions;
      else ++transversions;
    }
    if (sites == 0) return pairfailure(d, err, quiet, false, kNoCommonValues);
    const double theta = gc / (2.0 * sites);
    const double C = 2 * theta * (1 - theta);
    // C is 0 when the G+C content is 0 or 1, and P / C below would divide by it.
    if (C == 0) return pairfailure(d, err, quiet, false, "No C or G in data - Tamura can not be computed");
    const double P = static_cast<double>(transitions) / sites;
    const double Q = static_cast<double>(transversions) / sites;
    // Tested before the logarithms, whose arguments these are; a small C makes the first one run
    // out at a lower share of transitions.
    if (1 - P / C - Q <= 0 || 1 - 2 * Q <= 0)
      return pairfailure(d, err, quiet, false, "Undefined Tamura distance (sequences too divergent)");
    d = -C * std::log(1 - P / C - Q) - 0.5 * (1 - C) * std::log(1 - 2 * Q);
    return true;
  });
}
