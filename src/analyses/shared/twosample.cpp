#include "analyses/shared/twosample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "numerics/betaquantile.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "numerics/resampling.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "numerics/twosampletests.h"
#include "workbench/reportmarkup.h"

namespace twosample {

namespace {

std::string g5(double x) { return formatresult(x, 5); }
std::string num(int n) { return std::to_string(n); }

std::string header(const Samples& s, const char* title, const char* closing)
{
  return std::string(title) + markuptext(s.name1) + "</b></i><ind x=\"200\"><i><b>" + markuptext(s.name2) + "</b></i><br>" +
         "<b>N:</b><ind x=\"100\">" + num(s.n1()) + "<ind x=\"200\"><b>N:</b><ind x=\"310\">" + num(s.n2()) + closing;
}

// Statistics of different splits that are equal in exact arithmetic may differ in the last bits;
// such a split still reaches the observed value.
inline bool reaches(double stat, double observed) { return stat >= observed - 1e-9 * std::fabs(observed); }

// Visits every set of m positions out of 1..n that begins with the positions prefix[1..L]
// (increasing), in lexicographic order; visit(c) with c[1..m] the set.
template <class Visit>
void enumeratesets(int n, int m, const std::vector<int>& prefix, Visit&& visit)
{
  const int L = static_cast<int>(prefix.size()) - 1;
  std::vector<int> c(static_cast<std::size_t>(m) + 1, 0);
  for (int i = 1; i <= L; ++i) c[i] = prefix[i];
  for (int i = L + 1; i <= m; ++i) c[i] = c[i - 1] + 1;
  while (true) {
    visit(c);
    int k = m;
    while (k > L && c[k] == n - m + k) --k;
    if (k <= L) return;
    ++c[k];
    for (int i = k + 1; i <= m; ++i) c[i] = c[i - 1] + 1;
  }
}

// Visits the sum of v over every set of m positions out of 1..n that begins with prefix[1..L],
// sets in lexicographic order. The partial sums are kept by depth, so a set costs one addition,
// and a set's sum is formed in the same order whatever the prefix.
template <class Visit>
void enumeratesums(const TarrayD& v, int n, int m, const std::vector<int>& prefix, Visit&& visit)
{
  const int L = static_cast<int>(prefix.size()) - 1;
  std::vector<double> partial(static_cast<std::size_t>(m) + 1, 0.0);
  std::vector<int> pos(static_cast<std::size_t>(m) + 1, 0);
  for (int k = 1; k <= L; ++k) {
    pos[k] = prefix[k];
    partial[k] = partial[k - 1] + v[pos[k]];
  }
  if (L == m) {
    visit(partial[m]);
    return;
  }
  int k = L + 1;
  pos[k] = pos[L];
  while (k > L) {
    if (pos[k] >= n - m + k) {
      --k;
      continue;
    }
    ++pos[k];
    partial[k] = partial[k - 1] + v[pos[k]];
    if (k < m) {
      pos[k + 1] = pos[k];
      ++k;
    } else {
      visit(partial[m]);
    }
  }
}

struct Tally {
  std::int64_t hits = 0, total = 0;
  bool stopped = false; // keepgoing answered false
};

// The keepgoing of a part of a builder's work, from `from` to `to` of the whole (none without one).
Keepgoing portion(const Keepgoing& keepgoing, double from, double to)
{
  if (!keepgoing) return {};
  return [&keepgoing, from, to](double f) { return keepgoing(from + (to - from) * f); };
}

// Whether a replicate loop goes on at replicate r of R.
inline bool goeson(const Keepgoing& keepgoing, int r, int R) { return !keepgoing || keepgoing(static_cast<double>(r) / R); }

// Splits the sets of m out of 1..n by their first few positions and runs tally(prefix) for each
// part on the workers, a set costing about `setwork`; the parts' counts add up to the same totals
// in any order. keepgoing is asked after each part, one thread at a time, and never after it
// answered false.
template <class Part>
Tally oversets(int n, int m, double setwork, Part tally, const Keepgoing& keepgoing)
{
  const int L = std::min(m, 3);
  std::vector<std::vector<int>> prefixes;
  // A prefix leaves room for the rest of the set: its positions are a set of L out of n - m + L.
  enumeratesets(n - m + L, L, std::vector<int>(1, 0), [&](const std::vector<int>& c) { prefixes.push_back(c); });
  std::vector<Tally> parts(prefixes.size());
  const double sets = std::exp(std::lgamma(n + 1.0) - std::lgamma(m + 1.0) - std::lgamma(n - m + 1.0));
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> finished{0};
  std::mutex asking;
  parallelfor(
      static_cast<int>(prefixes.size()),
      [&](int t) {
        if (stop.load()) return;
        parts[static_cast<std::size_t>(t)] = tally(prefixes[static_cast<std::size_t>(t)]);
        const std::size_t done = ++finished;
        if (!keepgoing) return;
        const std::lock_guard lock(asking);
        if (!stop.load() && !keepgoing(static_cast<double>(done) / static_cast<double>(prefixes.size()))) stop.store(true);
      },
      sets / static_cast<double>(prefixes.size()) * setwork);
  Tally sum;
  sum.stopped = stop.load();
  for (const Tally& p : parts) {
    sum.hits += p.hits;
    sum.total += p.total;
  }
  return sum;
}

// Twice each value as an integer when every value is a non-negative multiple of 1/2, as mid-ranks
// are; empty otherwise.
std::vector<int> doubledranks(const TarrayD& w, int n)
{
  std::vector<int> r(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    const double d = 2 * w[i];
    if (!(d >= 0 && d <= 1e6) || d != std::floor(d)) return {};
    r[i] = static_cast<int>(d);
  }
  return r;
}

} // namespace

double exactpermmeans(const TarrayD& values, int n1, int n2, double D, const Keepgoing& keepgoing)
{
  const int N = n1 + n2, m = std::min(n1, n2);
  double unit = 1;
  const TarrayD z = lessmiddle(values, N, unit);
  D *= unit;
  double T = 0;
  for (int i = 1; i <= N; ++i) T += z[i];
  const double inv1 = 1.0 / m, inv2 = 1.0 / (N - m);
  const Tally t = oversets(N, m, 5, [&](const std::vector<int>& prefix) {
    Tally part;
    enumeratesums(z, N, m, prefix, [&](double S) {
      ++part.total;
      if (reaches(std::fabs(S * inv1 - (T - S) * inv2), D)) ++part.hits;
    });
    return part;
  }, keepgoing);
  if (t.stopped) return -1;
  return t.total > 0 ? static_cast<double>(t.hits) / static_cast<double>(t.total) : 1.0;
}

double exactpermvariances(const TarrayD& values, int n1, int n2, double F, const Keepgoing& keepgoing)
{
  const int N = n1 + n2, m = std::min(n1, n2);
  double unit = 1;
  const TarrayD z = lessmiddle(values, N, unit);
  const Tally t = oversets(N, m, 6.0 * N, [&](const std::vector<int>& prefix) {
    Tally part;
    enumeratesets(N, m, prefix, [&](const std::vector<int>& c) {
      std::uint32_t member = 0;
      double s1 = 0, s2 = 0;
      for (int i = 1; i <= m; ++i) member |= 1u << (c[i] - 1);
      for (int i = 1; i <= N; ++i) {
        if (member >> (i - 1) & 1u) s1 += z[i];
        else s2 += z[i];
      }
      const double a = s1 / m, b = s2 / (N - m);
      double q1 = 0, q2 = 0;
      for (int i = 1; i <= N; ++i) {
        if (member >> (i - 1) & 1u) q1 += (z[i] - a) * (z[i] - a);
        else q2 += (z[i] - b) * (z[i] - b);
      }
      const double v1 = q1 / (m - 1), v2 = q2 / (N - m - 1);
      if (v1 == 0 || v2 == 0) return;
      ++part.total;
      if (reaches(std::max(v1, v2) / std::min(v1, v2), F)) ++part.hits;
    });
    return part;
  }, keepgoing);
  if (t.stopped) return -1;
  return t.total > 0 ? static_cast<double>(t.hits) / static_cast<double>(t.total) : MISSING_VALUE;
}

double exactmannwhitney(const TarrayD& w, int n, int n1, double u)
{
  const double c1 = n1 * (n1 + 1) / 2.0, c2 = static_cast<double>(n1) * (n - n1);
  const std::vector<int> r = doubledranks(w, n);
  if (r.empty() || n1 < 0 || n1 > n) {
    // Not ranks: every set is visited.
    const Tally t = oversets(n, n1, 5, [&](const std::vector<int>& prefix) {
      Tally part;
      enumeratesums(w, n, n1, prefix, [&](double sum) {
        const double U = sum - c1;
        ++part.total;
        if (u >= std::min(U, c2 - U)) ++part.hits;
      });
      return part;
    }, {});
    return t.total > 0 ? static_cast<double>(t.hits) / static_cast<double>(t.total) : 1.0;
  }
  // count[k][s]: the sets of k among the items so far whose doubled rank sum is s. A rank sum is a
  // multiple of 1/2, exact in a double, so s / 2 is the very sum an enumeration would form.
  int top = 0;
  for (int i = 1; i <= n; ++i) top += r[i];
  const std::size_t width = static_cast<std::size_t>(top) + 1;
  std::vector<std::int64_t> count(static_cast<std::size_t>(n1 + 1) * width, 0);
  count[0] = 1;
  int reach = 0;   // the largest doubled sum so far
  for (int i = 1; i <= n; ++i) {
    const int ri = r[i];
    reach += ri;
    // A set with fewer than n1 - (n - i) of the first i items can no longer reach n1 items.
    const int least = std::max(1, n1 - (n - i));
    for (int k = std::min(i, n1); k >= least; --k) {
      std::int64_t* to = count.data() + static_cast<std::size_t>(k) * width;
      const std::int64_t* from = count.data() + static_cast<std::size_t>(k - 1) * width;
      for (int s = reach; s >= ri; --s) to[s] += from[s - ri];
    }
  }
  std::int64_t hits = 0, total = 0;
  const std::int64_t* sets = count.data() + static_cast<std::size_t>(n1) * width;
  for (int s = 0; s <= top; ++s) {
    if (sets[s] == 0) continue;
    const double U = s / 2.0 - c1;
    total += sets[s];
    if (u >= std::min(U, c2 - U)) hits += sets[s];
  }
  return total > 0 ? static_cast<double>(hits) / static_cast<double>(total) : 1.0;
}

MannWhitney mannwhit(const TarrayD& x, const TarrayD& y, int permn, bool exact, const Keepgoing& keepgoing)
{
  MannWhitney r;
  const int n1 = highindex(x), n2 = highindex(y), N = n1 + n2;
  TarrayD w = pooledsample(x, y), g = newvector(N);
  for (int i = n1 + 1; i <= N; ++i) g[i] = 1;
  bool allequal = true;
  for (int i = 1; i <= N; ++i)
    if (w[i] != x[1]) allequal = false;
  if (allequal) return r;
  r.computable = true;
  sortvector2(N, w, g);
  TarrayI q1(static_cast<std::size_t>(n1) + 1, 0), q2(static_cast<std::size_t>(n2) + 1, 0);
  for (int i = 1, a = 0, b = 0; i <= N; ++i) {
    if (g[i] == 0) q1[++a] = i;
    else q2[++b] = i;
  }
  double s = 0;
  rankties(N, w, s);
  for (int i = 1; i <= N; ++i) (g[i] == 0 ? r.r1 : r.r2) += w[i];
  const double c1 = n1 * (n1 + 1) / 2.0, c2 = static_cast<double>(n1) * n2;
  const double U = r.r1 - c1;
  r.u = std::min(U, c2 - U);

  std::int64_t hits = 0;
  for (int rep = 0; rep < permn; ++rep) {
    if (!goeson(keepgoing, rep, permn)) {
      r.stopped = true;
      return r;
    }
    for (int t = 0; t < N; ++t) {
      const int h = platformRandomInt(n1) + 1, o = platformRandomInt(n2) + 1;
      g[q1[h]] = 1;
      g[q2[o]] = 0;
      std::swap(q1[h], q2[o]);
    }
    double R = 0;
    for (int i = 1; i <= n1; ++i) R += w[q1[i]];
    const double Us = R - c1;
    if (r.u >= std::min(Us, c2 - Us)) ++hits;
  }
  r.permsig = (hits + 1.0) / (permn + 1.0);

  if (exact && N <= exactlimit) {
    r.exact = true;
    r.exactsig = exactmannwhitney(w, N, n1, r.u);
  }

  // Continuity correction towards the centre, never past it: u at n1 n2 / 2 gives z = 0, p = 1.
  const double dev = std::max(0.0, std::fabs(r.u - c2 / 2) - 0.5);
  const double Nd = N;
  const double sigma = std::sqrt(c2 / (Nd * (Nd - 1)) * (Nd * Nd * Nd - Nd - s) / 12);
  r.zz = dev > 0 ? dev / sigma : 0.0;
  r.sig = dev > 0 ? erfcomp(r.zz / std::sqrt(2.0)) : 1.0;
  return r;
}

Mood moodtest(const TarrayD& x, const TarrayD& y)
{
  Mood r;
  const int n1 = highindex(x), n2 = highindex(y);
  const TarrayD z = pooledsample(x, y);
  const double M = median(z);
  int a = 0, c = 0;
  for (int i = 1; i <= n1; ++i)
    if (x[i] > M) ++a;
  for (int i = 1; i <= n2; ++i)
    if (y[i] > M) ++c;
  const double O[2][2] = {{double(a), double(c)}, {double(n1 - a), double(n2 - c)}};
  const double T = n1 + n2;
  const double row[2] = {O[0][0] + O[0][1], O[1][0] + O[1][1]};
  const double col[2] = {O[0][0] + O[1][0], O[0][1] + O[1][1]};
  const int rr = (row[0] != 0) + (row[1] != 0), kk = (col[0] != 0) + (col[1] != 0);
  const int df = (rr - 1) * (kk - 1);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double E = row[i] * col[j] / T;
      r.chi2 += (O[i][j] - E) * (O[i][j] - E) / (E + 1e-10);
    }
  r.p = df != 0 ? GAMMQ(df / 2.0, r.chi2 / 2) : 1.0;
  return r;
}

std::string guarded(const std::function<std::string()>& build)
{
  try {
    return build();
  } catch (const std::bad_alloc&) {
    return "<b>Out of memory</b><br>";
  } catch (const std::exception& e) {
    return std::string("<b>") + e.what() + "</b><br>";
  } catch (...) {
    return "<b>Range check error</b><br>";
  }
}

double advariance(int n1, int n2)
{
  const double N = n1 + n2, H = 1.0 / n1 + 1.0 / n2;
  double h = 0, g = 0;
  for (int i = 1; i <= n1 + n2 - 1; ++i) h += 1.0 / i;
  // g = sum over i < j <= N - 1 of 1/((N - i) j), by the running tail sums of 1/j.
  double tail = 0;
  for (int i = n1 + n2 - 2; i >= 1; --i) {
    tail += 1.0 / (i + 1);
    g += tail / (N - i);
  }
  const double a = 4 * g - 6 + (10 - 6 * g) * H;
  const double b = 4 * (2 * g - 4) + 16 * h + (2 * g - 14 * h - 4) * H - 8 * h + 4 * g - 6;
  const double c = 4 * (6 * h + 2 * g - 2) + 2 * (4 * h - 4 * g + 6) + (2 * h - 6) * H + 4 * h;
  const double d = 4 * (2 * h + 6) - 8 * h;
  return (a * N * N * N + b * N * N + c * N + d) / ((N - 1) * (N - 2) * (N - 3));
}

namespace {

// A2 for the sorted pooled values z(1..N) and sample 1 given sorted in a(1..n1), in the form of
// Scholz and Stephens for tied data: one term per distinct value below the largest, weighted by
// its multiplicity, with B the number of pooled values up to it. Without ties every value is its
// own run and this is the statistic for continuous data; with ties that statistic would split
// runs of equal values and find differences between identical samples.
double adsum(const TarrayD& z, const TarrayD& a, int n1, int N)
{
  const int n2 = N - n1;
  double sum = 0;
  int M = 0, start = 1;
  for (int j = 1; j <= N - 1; ++j) {
    if (z[j + 1] == z[j]) continue;   // j ends its run only where the next value is larger
    while (M < n1 && a[M + 1] <= z[j]) ++M;
    const double t = static_cast<double>(N) * M - static_cast<double>(n1) * j;
    sum += (j - start + 1) * t * t / (static_cast<double>(j) * (N - j));
    start = j + 1;
  }
  return sum / (static_cast<double>(n1) * n2);
}

} // namespace

double adstatistic(const TarrayD& x, const TarrayD& y)
{
  const int n1 = highindex(x), N = n1 + highindex(y);
  TarrayD z = pooledsample(x, y), a = x;
  sortvector(N, z);
  sortvector(n1, a);
  return adsum(z, a, n1, N);
}

namespace {

// The log-odds of the upper tail as R's kSamples (ad.pval, one degree of freedom, continuous data)
// gives it, at Z = 3.4, 3.5, ..., 12; its spline goes on in a straight line beyond.
constexpr double adtailgrid[] = {
  -4.2617394110, -4.3493415777, -4.4363665882, -4.5227989627, -4.6086233574, -4.6938773477, -4.7787315441, -4.8633771320,
  -4.9479988137, -5.0327230622, -5.1176455850, -5.2028618110, -5.2884671692, -5.3745257716, -5.4609533414, -5.5476216953,
  -5.6344026435, -5.7211679960, -5.8077895630, -5.8941391547, -5.9800885812, -6.0655355955, -6.1505198006, -6.2351290376,
  -6.3194511878, -6.4035741320, -6.4875857515, -6.5715739272, -6.6556265404, -6.7398314720, -6.8242766031, -6.9090498166,
  -6.9943348150, -7.0806687572, -7.1686702819, -7.2588360509, -7.3504418549, -7.4420603261, -7.5322556495, -7.6195957159,
  -7.7032419003, -7.7835958870, -7.8612149145, -7.9366562210, -8.0104770448, -8.0832346243, -8.1554861977, -8.2277890033,
  -8.3007002188, -8.3746819802, -8.4499090706, -8.5265021773, -8.6045819875, -8.6842691885, -8.7656844676, -8.8489485120,
  -8.9341820089, -9.0215056455, -9.1110401092, -9.2029060872, -9.2969125885, -9.3912882581, -9.4837620480, -9.5724154504,
  -9.6576034584, -9.7405827938, -9.8226124467, -9.9049514057, -9.9886212929, -10.0737447817, -10.1602317731, -10.2479921682,
  -10.3369358679, -10.4269727732, -10.5180127852, -10.6099658064, -10.7027425904, -10.7962561110, -10.8904197002, -10.9851466897,
  -11.0803504112, -11.1759441967, -11.2718413778, -11.3679552863, -11.4641992541, -11.5604884108, -11.6567793797, };
constexpr double adtailfirst = 3.4, adtailstep = 0.1, adtailslope = -0.9629096882;
// Where the fitted form meets that tail, which it overestimates beyond (by half just below 5).
constexpr double adtailfrom = 3.401094;

double adtail(double Z)
{
  constexpr int last = static_cast<int>(std::size(adtailgrid)) - 1;
  const double u = (Z - adtailfirst) / adtailstep;
  double l = 0;
  if (u >= last) {
    l = adtailgrid[last] + adtailslope * (Z - (adtailfirst + last * adtailstep));
  } else {
    // Cubic through the four nearest knots: a straight line between two errs by 5e-4 of p.
    const int i = std::clamp(static_cast<int>(u) - 1, 0, last - 3);
    const double t = u - i;
    const double* y = adtailgrid + i;
    l = -y[0] * (t - 1) * (t - 2) * (t - 3) / 6 + y[1] * t * (t - 2) * (t - 3) / 2 - y[2] * t * (t - 1) * (t - 3) / 2 +
        y[3] * t * (t - 1) * (t - 2) / 6;
  }
  return 1 / (1 + std::exp(-l));
}

} // namespace

double adfittedp(double Z)
{
  if (Z >= adtailfrom) return adtail(Z);
  double P = 0;
  if (Z >= 0.326) P = (1 - 0.3461 * std::exp(-1.0332 * Z)) * 0.99638;
  else if (Z >= -1.1 && Z < 0.326)
    P = -0.200171 * std::pow(Z, 5) + 0.0132095 * std::pow(Z, 4) + 0.220207 * std::pow(Z, 3) - 0.2269 * Z * Z + 0.380208 * Z + 0.642981;
  // The polynomial dips a hair below 0 at its lower end (Z below -1.0925), which would give a p
  // above 1.
  return 1 - std::max(P, 0.0);
}

std::string ttests(const Samples& s, int P, int B, const Keepgoing& keepgoing)
{
  // Everything is taken from the values times a power of two, which leaves t, p and the
  // permutations as they are: values beyond about 1e154 or below 1e-154 have variances beyond the
  // range of numbers. What is shown in the values' units is taken back at the end.
  const double f = samplescale(s.v1, s.v2);
  const TarrayD x = timesscale(s.v1, f), y = timesscale(s.v2, f);
  const int n1 = s.n1(), n2 = s.n2();
  std::string st = header(s, "<b>Tests for equal means</b><br><br><i><b>", "<br>");
  const double m1 = meanknown(x), m2 = meanknown(y), v1 = varianceknown(x), v2 = varianceknown(y);
  // Values in the data's units in the digits that tell the means and their limits apart and
  // show them to their standard errors (far from zero 5 digits would round them into one).
  int digits = 5;
  const auto back = [f, &digits](double v) { return formatresult(unscaled(v, f), digits); };
  double t1 = 0, t2 = 0;
  tquantile(0.975, n1 - 1, t1);
  tquantile(0.975, n2 - 1, t2);
  const double h1 = t1 * std::sqrt(v1) / std::sqrt(n1), h2 = t2 * std::sqrt(v2) / std::sqrt(n2);
  {
    const double means[] = {unscaled(m1, f), unscaled(m1 - h1, f), unscaled(m1 + h1, f),
                            unscaled(m2, f), unscaled(m2 - h2, f), unscaled(m2 + h2, f)};
    const double se = unscaled(std::min(std::sqrt(v1 / n1), std::sqrt(v2 / n2)), f);
    digits = unitdigits(means, 6, se, 5);
  }
  st += "<b>Mean:</b><ind x=\"100\">" + back(m1) + "<ind x=\"200\"><b>Mean:</b><ind x=\"310\">" + back(m2) + "<br>";
  st += "<b>95% conf.:</b><ind x=\"100\">(" + back(m1 - h1) + " " + back(m1 + h1) + ")<ind x=\"200\"><b>95% conf.:</b><ind x=\"310\">(" +
        back(m2 - h2) + " " + back(m2 + h2) + ")<br>";
  digits = 5;
  st += "<b>Variance:</b><ind x=\"100\">" + g5(unscaled(v1, f, 2)) + "<ind x=\"200\"><b>Variance:</b><ind x=\"310\">" +
        g5(unscaled(v2, f, 2)) + "<br><br>";
  if (v1 == 0 || v2 == 0) return st + "<b>Zero variance, can not perform tests<br>";

  const int df = n1 + n2 - 2;
  const double sp2 = (n1 - 1.0) / df * v1 + (n2 - 1.0) / df * v2, hm = 2 / (1.0 / n1 + 1.0 / n2);
  double tc = 0;
  tquantile(0.975, df, tc);
  const double h = tc * std::sqrt(2 * sp2 / hm);

  const double D = std::fabs(m1 - m2);
  {
    const double diffs[] = {unscaled(D, f), unscaled(D - h, f), unscaled(D + h, f)};
    digits = unitdigits(diffs, 3, unscaled(h / tc, f), 5);
  }
  st += "<b>Difference between means:</b><ind x=\"200\">" + back(D) + "<br>";
  st += "<b>95% conf. interval (parametric):</b><ind x=\"200\">(" + back(D - h) + " " + back(D + h) + ")<br>";
  int lo = 0, hi = 0;
  // The bootstrap's share of the work, the permutations taking the rest.
  const double bootshare = B > 0 ? static_cast<double>(B) / (static_cast<double>(B) + std::max(P, 0)) : 0.0;
  if (bootstrappositions(B, lo, hi)) {
    TarrayD d = newvector(B);
    // The resamples' deviations from the sample means are summed: sums of the values themselves
    // round away their spread when the values lie far from zero.
    for (int r = 1; r <= B; ++r) {
      if (keepgoing && !keepgoing(bootshare * (r - 1) / B)) return {};
      double a = 0, b = 0;
      for (int i = 1; i <= n1; ++i) a += x[static_cast<int>(randomuniform() * n1) + 1] - m1;
      for (int i = 1; i <= n2; ++i) b += y[static_cast<int>(randomuniform() * n2) + 1] - m2;
      a /= n1;
      b /= n2;
      d[r] = m1 > m2 ? (m1 - m2) + (a - b) : (m2 - m1) + (b - a);
    }
    sortvector(B, d);
    st += "<b>95% conf. interval (bootstrap):</b><ind x=\"200\">(" + back(2 * D - d[hi]) + " " + back(2 * D - d[lo]) + ")<br><br>";
  } else {
    st += "<br>";
  }

  double t = 0, p = 0, tw = 0, pw = 0, pmc = 1, tcrit = 0;
  ttestpooled(v1, v2, m1, m2, n1, n2, t, p);
  ttestwelch(v1, v2, m1, m2, n1, n2, tw, pw);
  if (!permtestmeans(x, y, D, pmc, P, portion(keepgoing, bootshare, 1))) return {};
  tquantile(0.975, n1 + n2 - 2, tcrit);
  st += "<b><i>t</i> :</b><ind x=\"100\">" + g5(std::fabs(t)) + "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(p) +
        "<ind x=\"400\"><b>Critical <i>t</i> value (p=0.05):</b><ind x=\"550\">" + g5(tcrit) + "<br>";
  st += "<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">" + g5(std::fabs(tw)) + "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" +
        g5(pw) + "<br>";
  st += "<b>Monte Carlo permutation:</b><ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(pmc) + "<br>";
  if (n1 + n2 <= exactlimit) {
    const double pe = exactpermmeans(pooledsample(x, y), n1, n2, D, portion(keepgoing, 1, 1));
    if (pe < 0) return {};
    st += "<b>Exact permutation:</b><ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(pe) + "<br>";
  }
  return st;
}

std::string Ftests(const Samples& s, int P, const Keepgoing& keepgoing)
{
  // The variances of the values times a power of two: their ratio and its p are those of the
  // values, whose own variances may lie beyond the range of numbers.
  const double f = samplescale(s.v1, s.v2);
  const TarrayD x = timesscale(s.v1, f), y = timesscale(s.v2, f);
  const int n1 = s.n1(), n2 = s.n2();
  std::string st = header(s, "<b>Tests for equal variances</b><br><br><i><b>", "<br>");
  const double v1 = varianceknown(x), v2 = varianceknown(y);
  st += "<b>Variance:</b><ind x=\"100\">" + g5(unscaled(v1, f, 2)) + "<ind x=\"200\"><b>Variance:</b><ind x=\"310\">" +
        g5(unscaled(v2, f, 2)) + "<br><br>";
  if (v1 == 0 || v2 == 0) return st + "<b>Zero variance, can not perform tests</b><br>";
  double F = 0, p = 0, df1 = 0, df2 = 0, pmc = 1;
  ftestvar(v1, v2, n1, n2, F, p, df1, df2);
  st += "<b><i>F</i> :</b><ind x=\"100\">" + g5(F) + "<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">" + g5(p) + "<br>";
  st += "<b>Critical <i>F</i> value (p=0.05):</b><ind x=\"200\">" + g5(fquantile(df1, df2, 0.025)) + "<br>";
  // With an exact test the permutations take the first half of the work.
  const double permshare = n1 + n2 <= exactlimit ? 0.5 : 1.0;
  if (!permtestvariances(x, y, F, pmc, P, portion(keepgoing, 0, permshare))) return {};
  st += "<b>Monte Carlo permutation:</b><ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">" + g5(pmc) + "<br>";
  if (n1 + n2 <= exactlimit) {
    const double pe = exactpermvariances(pooledsample(x, y), n1, n2, F, portion(keepgoing, permshare, 1));
    if (pe < 0) return {};
    st += "<b>Exact permutation:</b><ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">" + g5(pe);
  }
  return st;
}

std::string manntests(const Samples& s, int P, const Keepgoing& keepgoing)
{
  const MannWhitney r = mannwhit(s.v1, s.v2, P, true, keepgoing);
  if (r.stopped) return {};
  std::string st = header(s, "<b>Tests for equal medians</b><br><br><i><b>", "<br>");
  if (!r.computable) return st + "<br>All values are equal: the Mann-Whitney test is not computable<br>";
  st += "<b>Mean rank:</b><ind x=\"100\">" + g5(r.r1 / s.n1()) + "<ind x=\"200\"><b>Mean rank:</b><ind x=\"310\">" + g5(r.r2 / s.n2()) +
        "<br><br>";
  st += "<b>Mann-Whitn <i>U </i>:</b><ind x=\"100\">" + g5(r.u) + "<br>";
  st += "<b><i>z</i> :</b><ind x=\"100\">" + g5(r.zz) + "<ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind x=\"310\">" + g5(r.sig) + "<br>";
  st += "<b>Monte Carlo permutation:</b><ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind x=\"310\">" + g5(r.permsig) + "<br>";
  if (r.exact) st += "<b>Exact permutation:</b><ind x=\"200\"><b><i>p</i> (same med.)</b>:<ind x=\"310\">" + g5(r.exactsig);
  return st;
}

std::string moodtests(const Samples& s)
{
  const Mood r = moodtest(s.v1, s.v2);
  return header(s, "<b>Tests for equal medians</b><br><br><i><b>", "<br><br>") + "<b>Chi<sup>2</sup>:</b><ind x=\"100\">" + g5(r.chi2) +
         "<ind x=\"200\"><b><i>p</i> (same med.):</b><ind x=\"310\">" + g5(r.p) + "<br>";
}

std::string kstests(Samples& s, int P, const Keepgoing& keepgoing)
{
  const int n1 = s.n1(), n2 = s.n2(), N = n1 + n2;
  double D = 0, p = 0;
  kstwosample(n1, n2, s.v1, s.v2, D, p);
  std::string st = header(s, "<b>Kolmogorov-Smirnov test for equal distributions</b><br><br><i><b>", "<br><br>");
  st += "<b><i>D</i> :</b><ind x=\"100\">" + g5(D) + "<ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">" + g5(p) + "<br>";
  TarrayD z = pooledsample(s.v1, s.v2), a = newvector(n1), b = newvector(n2);
  int hits = 0;
  for (int r = 0; r < P; ++r) {
    if (!goeson(keepgoing, r, P)) return {};
    shuffle(z, N, RandomStream::Library);
    for (int i = 1; i <= n1; ++i) a[i] = z[i];
    for (int i = 1; i <= n2; ++i) b[i] = z[n1 + i];
    sortvector(n1, a);
    sortvector(n2, b);
    if (reaches(ksdistance(a, n1, b, n2), D)) ++hits;
  }
  st += "<b>Monte Carlo permutation:</b><ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">" + g5((hits + 1.0) / (P + 1.0)) + "<br>";
  return st;
}

std::string adtest(const Samples& s, const Keepgoing& keepgoing)
{
  const int n1 = s.n1(), N = n1 + s.n2();
  const double variance = advariance(n1, s.n2());
  TarrayD z = pooledsample(s.v1, s.v2), c = z;
  sortvector(N, z);
  TarrayD a = s.v1;
  sortvector(n1, a);
  const double A2 = adsum(z, a, n1, N);
  const double Z = (A2 - 1) / std::sqrt(variance);
  std::string st = header(s, "<b>Anderson-Darling test for equal distributions</b><br><br><i><b>", "<br><br>");
  st += "<b><i>A<sup>2</sup><sub>mn</sub></i> :</b><ind x=\"100\">" + g5(A2) + "<br>";
  st += "<b><i>Z</i> :</b><ind x=\"100\">" + g5(Z) + "<ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">" + formatresult(adfittedp(Z), 4) + "<br>";
  if (N < 4000) {
    constexpr int reps = 999;
    int hits = 0;
    TarrayD part = newvector(n1);
    for (int r = 0; r < reps; ++r) {
      if (!goeson(keepgoing, r, reps)) return {};
      shuffle(c, N, RandomStream::Library);
      for (int i = 1; i <= n1; ++i) part[i] = c[i];
      sortvector(n1, part);
      if (reaches(adsum(z, part, n1, N), A2)) ++hits;
    }
    st += "<b>Monte Carlo permutation, N=999:</b><ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">" + g5((hits + 1.0) / (reps + 1.0)) + "<br>";
  } else {
    st += "<br>Monte Carlo permutation test not executed because of large sample size<br>";
  }
  return st;
}

std::string eppstest(const Samples& s)
{
  double W2 = 0, p = 0;
  // The statistic does not depend on the scale; its frequencies are the reciprocal of the
  // quartiles' spread, which subnormal values would take beyond the range of numbers.
  const double f = samplescale(s.v1, s.v2);
  eppssingleton(s.n1(), s.n2(), timesscale(s.v1, f), timesscale(s.v2, f), W2, p);
  std::string st = header(s, "<b>Test for equal distributions</b><br><br><i><b>", "<br><br>");
  if (ismissing(W2)) return st + "No spread between the quartiles: the test is not computable<br>";
  st += "<b><i>W2</i> :</b><ind x=\"100\">" + g5(W2) + "<ind x=\"200\"><b><i>p</i> (same dist.)</b>:<ind x=\"310\">" + g5(p) + "<br><br>";
  if (s.n1() < 25 && s.n2() < 25) st += "Small sample correction was applied<br><br>";
  st += p < 0.05 ? "Distributions are significantly different<br>" : "Distributions are not significantly different<br>";
  return st;
}

namespace {

double cvof(const TarrayD& v) { return 100 * stdevknown(v) / meanknown(v); }

// The bootstrap limits of the coefficient of variation; false when B < 1 or when keepgoing
// answered false (stopped then set).
bool cvlimits(const TarrayD& x, int B, double cv, double& lower, double& upper, const Keepgoing& keepgoing, bool& stopped)
{
  int lo = 0, hi = 0;
  if (!bootstrappositions(B, lo, hi)) return false;
  const int n = highindex(x);
  TarrayD r = newvector(B), one = newvector(n);
  for (int k = 1; k <= B; ++k) {
    if (!goeson(keepgoing, k - 1, B)) {
      stopped = true;
      return false;
    }
    for (int i = 1; i <= n; ++i) one[i] = x[static_cast<int>(randomuniform() * n) + 1];
    r[k] = cvof(one);
  }
  sortvector(B, r);
  lower = 2 * cv - r[hi];
  upper = 2 * cv - r[lo];
  return true;
}

// Absolute deviations of the logarithms from their median, the value at the median left out.
TarrayD logdeviations(const TarrayD& x)
{
  const int n = highindex(x);
  TarrayD L = newvector(n);
  for (int i = 1; i <= n; ++i) L[i] = std::log(x[i]);
  const double med = median(L);
  int k = 0;
  for (int i = 1; i <= n; ++i)
    if (L[i] >= med && (k == 0 || L[i] < L[k])) k = i;
  TarrayD d = newvector(n - 1);
  for (int i = 1, j = 0; i <= n; ++i)
    if (i != k) d[++j] = std::fabs(L[i] - med);
  return d;
}

} // namespace

std::string cvartests(const Samples& s, int B, const Keepgoing& keepgoing)
{
  const int n1 = s.n1(), n2 = s.n2();
  std::string st = header(s, "<b>Fligner-Kileen test for equal coefficients of variation</b><br><br><i><b>", "<br>");
  for (int i = 1; i <= n1; ++i)
    if (s.v1[i] <= 0) return st + "<b>Zero or negative value in column 1</b><br>";
  for (int i = 1; i <= n2; ++i)
    if (s.v2[i] <= 0) return st + "<b>Zero or negative value in column 2</b><br>";
  const double cv1 = cvof(s.v1), cv2 = cvof(s.v2);
  st += "<b>CV:</b><ind x=\"100\">" + g5(cv1) + "<ind x=\"200\"><b>CV:</b><ind x=\"310\">" + g5(cv2) + "<br>";
  double l1 = 0, u1 = 0, l2 = 0, u2 = 0;
  bool stopped = false;
  if (cvlimits(s.v1, B, cv1, l1, u1, portion(keepgoing, 0, 0.5), stopped)) {
    cvlimits(s.v2, B, cv2, l2, u2, portion(keepgoing, 0.5, 1), stopped);
    if (stopped) return {};
    st += "<b>95% conf.:</b><ind x=\"100\">(" + g5(l1) + " " + g5(u1) + ")";
    st += "<ind x=\"200\"><b>95% conf.:</b><ind x=\"310\">(" + g5(l2) + " " + g5(u2) + ")<br><br>";
  } else {
    if (stopped) return {};
    st += "<br>";
  }

  const TarrayD d1 = logdeviations(s.v1), d2 = logdeviations(s.v2);
  const int M = n1 + n2 - 2;
  TarrayD dev = newvector(M), posn = newvector(M), rank = newvector(M), a = newvector(M), abar = newvector(M);
  for (int i = 1; i <= n1 - 1; ++i) dev[i] = d1[i];
  for (int i = 1; i <= n2 - 1; ++i) dev[n1 - 1 + i] = d2[i];
  for (int i = 1; i <= M; ++i) posn[i] = i;
  TarrayD sorted = dev;
  sortvector2(M, sorted, posn);
  for (int i = 1; i <= M; ++i) {
    const int p = static_cast<int>(posn[i]);
    rank[p] = i;
    const double q = normalquantile((M + 1 + rank[p]) / (2.0 * (M + 1)), NormalQuantileMethod::OdehEvans);
    a[p] = q * q;
  }
  // Equal deviations stand next to each other in sorted order: each run shares its mean score.
  for (int i = 1; i <= M;) {
    int j = i;
    double sum = 0;
    while (j <= M && sorted[j] == sorted[i]) sum += a[static_cast<int>(posn[j++])];
    for (int k = i; k < j; ++k) abar[static_cast<int>(posn[k])] = sum / (j - i);
    i = j;
  }
  double T = 0, total = 0;
  if (n1 < n2)
    for (int i = 1; i <= n1 - 1; ++i) T += abar[i];
  else
    for (int i = n1; i <= M; ++i) T += abar[i];
  for (int i = 1; i <= M; ++i) total += abar[i];
  const double amean = total / M, E = amean * (std::min(n1, n2) - 1);
  st += "<b><i>T </i>:</b><ind x=\"100\">" + g5(T) + "<br>";
  st += "<b>Expected <i>T </i>:</b><ind x=\"100\">" + g5(E) + "<br>";
  double ss = 0, squares = 0;
  for (int i = 1; i <= M; ++i) {
    ss += (abar[i] - amean) * (abar[i] - amean);
    squares += abar[i] * abar[i];
  }
  const double V = ss * (n1 - 1.0) * (n2 - 1.0) / ((n1 + n2 - 3.0) * (n1 + n2 - 2.0));
  // Scores that are all equal leave a spread of rounding, which would make any T significant.
  if (!(ss > 1e-20 * squares)) return st + "<br>Zero standard error on <i>T</i>, <i>z</i> test failed<br>";
  const double z = (T - E) / std::sqrt(V), p2 = erfcomp(std::fabs(z) / std::sqrt(2.0));
  st += "<b><i>z </i>:</b><ind x=\"100\">" + g5(z) + "<br>";
  st += "<b><i>p</i> (one-tailed):</b><ind x=\"100\">" + g5(p2 / 2) + "<br>";
  st += "<b><i>p</i> (two-tailed):</b><ind x=\"100\">" + g5(p2) + "<br>";
  return st;
}

} // namespace twosample
