#include "analyses/anova/anova.h"

#include <QColor>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "analyses/shared/twosample.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/resampling.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace anova {

namespace {

std::string g(double x, int digits) { return formatresult(x, digits); }
std::string integer(double x) { return std::to_string(static_cast<long long>(std::llround(x))); }

bool constant(const TarrayD& v)
{
  for (int i = 2; i <= highindex(v); ++i)
    if (v[i] != v[1]) return false;
  return true;
}

double mean(const TarrayD& v) { return meanof(v.data() + 1, highindex(v)); }

int pairs(int k) { return k * (k - 1) / 2; }

Pairwise newpairwise(int k)
{
  Pairwise w;
  w.k = k;
  w.p = w.bonfP = w.stat = TarrayDD(static_cast<std::size_t>(k) + 1, TarrayD(static_cast<std::size_t>(k) + 1, MISSING_VALUE));
  return w;
}

void setpair(Pairwise& w, int i, int j, double p, double stat)
{
  const double bonf = ismissing(p) ? MISSING_VALUE : std::min(1.0, p * pairs(w.k));
  w.p[i][j] = w.p[j][i] = p;
  w.bonfP[i][j] = w.bonfP[j][i] = bonf;
  w.stat[i][j] = w.stat[j][i] = stat;
}

} // namespace

TarrayD presentvalues(const TarrayD& v)
{
  TarrayD out(1, 0.0);
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) out.push_back(v[i]);
  return out;
}

double fprob(double F, double df1, double df2)
{
  if (df1 <= 0 || df2 <= 0) return 1;
  return incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
}

std::string checksamples(const Samples& s)
{
  for (const TarrayD& v : s) {
    if (highindex(v) < 2) return "More than one value must be given in each sample";
    if (constant(v)) return "Sample contains all equal values (no variance)";
  }
  return {};
}

Levene levenetest(const Samples& s, bool medians)
{
  const int k = static_cast<int>(s.size());
  int N = 0;
  std::vector<TarrayD> z(s.size());
  double total = 0, sumsq = 0;
  for (int i = 0; i < k; ++i) {
    const double c = medians ? median(s[i]) : mean(s[i]);
    z[i] = newvector(highindex(s[i]));
    for (int t = 1; t <= highindex(s[i]); ++t) {
      z[i][t] = std::fabs(s[i][t] - c);
      total += z[i][t];
      sumsq += z[i][t] * z[i][t];
    }
    N += highindex(s[i]);
  }
  Levene r;
  if (k < 2 || N <= k) return r;
  const double zbar = total / N;
  double LB = 0, LW = 0;
  for (int i = 0; i < k; ++i) {
    const double zi = mean(z[i]);
    LB += highindex(z[i]) * (zi - zbar) * (zi - zbar);
    for (int t = 1; t <= highindex(z[i]); ++t) LW += (z[i][t] - zi) * (z[i][t] - zi);
  }
  // Deviations that are equal within every sample leave only rounding noise in LW.
  if (LW <= 1e-24 * sumsq) return r;
  const double df1 = k - 1, df2 = N - k;
  r.defined = true;
  r.F = (LB / df1) / (LW / df2);
  r.p = fprob(r.F, df1, df2);
  return r;
}

Welch welchtest(const Samples& s)
{
  const int k = static_cast<int>(s.size());
  Welch r;
  double W = 0, wm = 0;
  TarrayD w(s.size()), m(s.size());
  for (int i = 0; i < k; ++i) {
    m[i] = mean(s[i]);
    w[i] = highindex(s[i]) / varianceknown(s[i]);
    W += w[i];
    wm += w[i] * m[i];
  }
  const double mw = wm / W;
  double A = 0, H = 0;
  for (int i = 0; i < k; ++i) {
    A += w[i] * (m[i] - mw) * (m[i] - mw);
    H += (1 - w[i] / W) * (1 - w[i] / W) / (highindex(s[i]) - 1);
  }
  A /= k - 1;
  const double kk = static_cast<double>(k) * k - 1;
  r.F = A / (1 + 2 * (k - 2) * H / kk);
  r.df = kk / (3 * H);
  r.p = fprob(r.F, k - 1, r.df);
  return r;
}

namespace {

// A block of permutations draws from a small generator of its own (wyrand), seeded from the
// library stream before the blocks start: the blocks run on threads, and the count repeats from
// one start of the program to the next whatever the number of threads.
struct BlockRandom {
  std::uint64_t state;
  std::uint64_t next()
  {
    state += 0xa0761d6478bd642fULL;
    const __uint128_t t = static_cast<__uint128_t>(state) * (state ^ 0xe7037ed1a0b428dbULL);
    return static_cast<std::uint64_t>(t >> 64) ^ static_cast<std::uint64_t>(t);
  }
  // Uniform in 0 .. bound - 1 (multiply and shift; the bias is below bound / 2^64).
  std::size_t below(std::size_t bound)
  {
    return static_cast<std::size_t>((static_cast<__uint128_t>(next()) * bound) >> 64);
  }
};

// Permutations per block: fixed, so that the blocks and their seeds do not depend on the threads.
constexpr int permblock = 512;

// One block: `reps` full Fisher-Yates shuffles of the labels, each continuing from the last, and
// the between-groups statistic sum of S_g^2 / n_g of the centred values x. A position's label is
// final once the shuffle has passed it, so its value is added then, in the same pass; four sets
// of sums take turns so that runs of one label do not wait on each other. Returns the count of
// statistics at least `threshold`, or -1 when `stop` was set.
template <class L>
long long permuteblock(const std::vector<double>& x, std::vector<L> labels, const std::vector<double>& invn,
                       double threshold, int reps, std::uint64_t seed, int check, const std::atomic<bool>& stop,
                       const std::function<void(int)>& done)
{
  const std::size_t N = x.size(), k = invn.size();
  BlockRandom random{seed};
  std::vector<double> sums(4 * k);
  long long count = 0;
  int reported = 0;
  for (int rep = 0; rep < reps; ++rep) {
    std::fill(sums.begin(), sums.end(), 0.0);
    L* lab = labels.data();
    const double* v = x.data();
    double* s = sums.data();
    for (std::size_t i = N - 1; i >= 1; --i) {
      const std::size_t j = random.below(i + 1);
      const L a = lab[j];
      lab[j] = lab[i];
      lab[i] = a;
      s[(i & 3) * k + a] += v[i];
    }
    s[lab[0]] += v[0];
    double b = 0;
    for (std::size_t g = 0; g < k; ++g) {
      const double S = (s[g] + s[k + g]) + (s[2 * k + g] + s[3 * k + g]);
      b += S * S * invn[g];
    }
    if (b >= threshold) ++count;
    if ((rep + 1) % check == 0 || rep + 1 == reps) {
      done(rep + 1 - reported);
      reported = rep + 1;
      if (stop.load(std::memory_order_relaxed)) return -1;
    }
  }
  return count;
}

template <class L>
double permtestwith(const Samples& s, double totmean, int nperm, const std::function<bool(double)>& keepgoing)
{
  const std::size_t k = s.size();
  std::vector<double> x, invn(k);
  std::vector<L> labels;
  for (std::size_t i = 0; i < k; ++i) {
    invn[i] = 1.0 / highindex(s[i]);
    for (int j = 1; j <= highindex(s[i]); ++j) {
      x.push_back(s[i][j] - totmean);
      labels.push_back(static_cast<L>(i));
    }
  }
  // The values near unit size (a power of two, exact): their squares neither vanish nor overflow
  // at any scale of the data.
  double big = 0;
  for (double v : x) big = std::max(big, std::fabs(v));
  const double f = binaryscale(big);
  for (double& v : x) v *= f;
  // With the total sum of squares fixed, F* >= F exactly when SSB* >= SSB, and with the values
  // centred SSB is the sum of S_g^2 / n_g over the group sums S_g.
  double sst = 0, observed = 0;
  std::vector<double> sums(k);
  for (std::size_t t = 0; t < x.size(); ++t) {
    sst += x[t] * x[t];
    sums[labels[t]] += x[t];
  }
  for (std::size_t g = 0; g < k; ++g) observed += sums[g] * sums[g] * invn[g];
  // Arrangements equal to the observed one up to rounding count as at least as extreme.
  const double threshold = observed - 1e-12 * sst;
  if (nperm <= 0 || x.size() < 2) return 1.0;

  const int blocks = (nperm + permblock - 1) / permblock;
  std::vector<std::uint64_t> seeds(static_cast<std::size_t>(blocks));
  {
    LibraryDraws draws;
    for (auto& seed : seeds)
      seed = static_cast<std::uint64_t>(draws.uniform() * 2147483647.0) << 31 ^
             static_cast<std::uint64_t>(draws.uniform() * 2147483647.0);
  }
  // Progress and the question whether to go on come about every million values shuffled.
  const int check = static_cast<int>(std::clamp<std::size_t>((std::size_t{1} << 20) / x.size(), 1, permblock));
  std::atomic<bool> stop{false};
  std::atomic<long long> finished{0};
  std::mutex asking;
  const auto done = [&](int reps) {
    const long long d = finished.fetch_add(reps) + reps;
    if (!keepgoing) return;
    const std::lock_guard lock(asking);
    if (!stop.load() && !keepgoing(static_cast<double>(d) / nperm)) stop.store(true);
  };
  std::vector<long long> counts(static_cast<std::size_t>(blocks));
  parallelfor(blocks, [&](int b) {
    const int reps = std::min(permblock, nperm - b * permblock);
    counts[static_cast<std::size_t>(b)] =
        stop.load() ? -1 : permuteblock<L>(x, labels, invn, threshold, reps, seeds[static_cast<std::size_t>(b)], check, stop, done);
  }, permblock * (5.0 * static_cast<double>(x.size()) + 4.0 * static_cast<double>(invn.size())));
  long long count = 0;
  for (long long c : counts) {
    if (c < 0) return -1;
    count += c;
  }
  return (count + 1.0) / (nperm + 1.0);
}

} // namespace

double permtest(const Samples& s, double totmean, int nperm, const std::function<bool(double)>& keepgoing)
{
  if (s.size() <= 256) return permtestwith<std::uint8_t>(s, totmean, nperm, keepgoing);
  if (s.size() <= 65536) return permtestwith<std::uint16_t>(s, totmean, nperm, keepgoing);
  return permtestwith<std::uint32_t>(s, totmean, nperm, keepgoing);
}

bool oneway(const Samples& s, OneWay& r, std::string& error, int nperm, const std::function<bool(double)>& keepgoing)
{
  error = checksamples(s);
  if (!error.empty()) return false;
  r = OneWay();
  const int k = static_cast<int>(s.size());
  r.k = k;
  r.n = r.mean = r.variance = newvector(k);
  double S2 = 0;
  for (int i = 1; i <= k; ++i) {
    const TarrayD& v = s[static_cast<std::size_t>(i - 1)];
    r.n[i] = highindex(v);
    r.N += highindex(v);
    S2 += r.n[i] * r.n[i];
  }
  const double N = r.N;
  r.resvals = r.resmeans = newvector(r.N);
  for (int i = 1, t = 0; i <= k; ++i) {
    const TarrayD& v = s[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= highindex(v); ++j) r.resvals[++t] = v[j];
  }
  r.grandmean = mean(r.resvals);
  // Everything but the means shown is taken on the values less the grand mean (on values far from
  // zero the means round to the values' size, and differences of means and deviations from them
  // would keep that rounding), times the power of two that brings the largest of those near 1
  // (the squares of data beyond about 1e154 or below 1e-154 would overflow or vanish). What has
  // units goes back to them at the end.
  Samples centred(s.size());
  TarrayD cvariance = newvector(k);
  r.cmean = newvector(k);
  double big = 0;
  for (int i = 1; i <= k; ++i) {
    const TarrayD& v = s[static_cast<std::size_t>(i - 1)];
    TarrayD& c = centred[static_cast<std::size_t>(i - 1)];
    c = newvector(highindex(v));
    for (int j = 1; j <= highindex(v); ++j) {
      c[j] = v[j] - r.grandmean;
      if (std::isfinite(c[j])) big = std::max(big, std::fabs(c[j]));
    }
  }
  r.unit = big > 0 ? binaryscale(big) : 1.0;
  for (int i = 1; i <= k; ++i) {
    TarrayD& c = centred[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= highindex(c); ++j) c[j] *= r.unit;
    r.cmean[i] = mean(c);
    r.mean[i] = r.grandmean + unscaled(r.cmean[i], r.unit);
    cvariance[i] = varianceknown(c);
    r.variance[i] = unscaled(cvariance[i], r.unit, 2);
  }
  double cgrand = 0;
  for (int i = 1; i <= k; ++i) cgrand += r.n[i] / N * r.cmean[i];
  for (int i = 1, t = 0; i <= k; ++i) {
    r.ssb += r.n[i] * (r.cmean[i] - cgrand) * (r.cmean[i] - cgrand);
    r.ssw += (r.n[i] - 1) * cvariance[i];
    for (int j = 1; j <= r.n[i]; ++j) r.resmeans[++t] = r.mean[i];
  }
  r.df1 = k - 1;
  r.df2 = N - k;
  r.msb = r.ssb / r.df1;
  // The mean square within as the weighted mean of the variances, and omega^2 from F.
  r.msw = 0;
  for (int i = 1; i <= k; ++i) r.msw += (r.n[i] - 1) / r.df2 * cvariance[i];
  r.cmsw = r.msw;
  r.F = r.msb / r.msw;
  r.p = fprob(r.F, r.df1, r.df2);
  r.omega2 = std::max(0.0, r.df1 * (r.F - 1) / (r.df1 * r.F + r.df2 + 1));
  r.permp = permtest(centred, 0, nperm, keepgoing);
  if (r.permp < 0) return false;
  const double n0 = (N - S2 / N) / (k - 1);
  r.varerror = r.msw;
  r.vargroup = (r.msb - r.msw) / n0;
  r.icc = r.vargroup / (r.vargroup + r.varerror);
  for (double* v : {&r.ssb, &r.ssw, &r.msb, &r.msw, &r.varerror, &r.vargroup}) *v = unscaled(*v, r.unit, 2);
  r.levenemeans = levenetest(centred, false);
  r.levenemedians = levenetest(centred, true);
  r.welch = welchtest(centred);
  return true;
}

std::string onewayreport(const OneWay& r, int nperm)
{
  auto levene = [](const Levene& l) { return l.defined ? g(l.p, 4) : std::string("N/A"); };
  std::string t;
  t += "<b>Test for equal means</b><br><br><b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square"
       "<ind x=\"350\"><i>F</i><ind x=\"450\"><i>p</i> (same)</b><br><b>Between groups:</b><ind x=\"100\">";
  t += g(r.ssb, 6) + "<ind x=\"200\">" + integer(r.df1) + "<ind x=\"250\">" + g(r.msb, 6) + "<ind x=\"350\">" + g(r.F, 4) +
       "<ind x=\"450\">" + g(r.p, 4) + "<br>";
  t += "<b>Within groups:</b><ind x=\"100\">" + g(r.ssw, 6) + "<ind x=\"200\">" + integer(r.df2) + "<ind x=\"250\">" +
       g(r.msw, 6) + "<br>";
  t += "<b>Total:</b><ind x=\"100\">" + g(r.ssb + r.ssw, 6) + "<ind x=\"200\">" + std::to_string(r.N - 1) + "<br>";
  // A row of its own, so that the permutation p stands in the p column beside its name.
  t += "<b>Permutation <i>p</i> (n=" + std::to_string(nperm) + "):</b><ind x=\"450\">" + g(r.permp, 4) + "<br><br>";
  t += "<b>Components of variance (only for random effects):</b><br><b>Var(group):</b><ind x=\"100\">" + g(r.vargroup, 6) +
       "<ind x=\"200\"><b>Var(error):</b><ind x=\"300\">" + g(r.varerror, 6) + "<ind x=\"400\"><b>ICC:</b><ind x=\"450\">" +
       g(r.icc, 6) + "<br><br>";
  t += "<b><i>omega</i><sup>2</sup>:</b><ind x=\"100\">" + g(r.omega2, 4) + "<br><br>";
  t += "<b>Levene\u00b4s test for homogeneity of variance, from means<ind x=\"350\"><i>p</i> (same):</b><ind x=\"450\">" +
       levene(r.levenemeans) + "<br>";
  t += "<b>Levene\u00b4s test, from medians<ind x=\"350\"><i>p</i> (same):</b><ind x=\"450\">" + levene(r.levenemedians) +
       "<br><br>";
  t += "<b>Welch <i>F</i> test in the case of unequal variances:</b> <i>F</i>=" + g(r.welch.F, 4) + ", df=" +
       g(r.welch.df, 4) + ", <i>p</i>=" + g(r.welch.p, 4);
  return t;
}

TukeyKramer tukeykramer(const TarrayD& mean, const TarrayD& n, double msw, double df)
{
  TukeyKramer t;
  const int k = highindex(mean);
  t.k = k;
  t.Q = t.lundP = t.copenhaverP = newmatrix(k, k);
  for (int i = 1; i <= k; ++i)
    for (int j = i + 1; j <= k; ++j) {
      const double d = std::fabs(mean[i] - mean[j]);
      const double se = std::sqrt(msw * (1 / n[i] + 1 / n[j]) / 2);
      const double q = d / se;
      int ifault = 0;
      t.Q[i][j] = t.Q[j][i] = q;
      t.lundP[i][j] = t.lundP[j][i] = 1 - studrangeprob(q, df, k, ifault);
      t.copenhaverP[i][j] = t.copenhaverP[j][i] = 1 - studrangecdf(q, 1, k, df);
    }
  return t;
}

void filltukeyQ(CellGrid& grid, const QStringList& names, const TukeyKramer& t)
{
  const int k = t.k;
  CellGridUpdate update(grid);
  labelsquaregrid(grid, names.mid(0, k));
  for (int i = 1; i <= k; ++i)
    for (int j = i + 1; j <= k; ++j) grid.setCell(j, i, QString::fromStdString(g(t.Q[i][j], 4)));
}

void filltukey(CellGrid& grid, const TukeyKramer& t, int algorithm)
{
  CellGridUpdate update(grid);
  for (int r = 1; r <= t.k; ++r)
    for (int c = r + 1; c <= t.k; ++c) {
      const double p = algorithm == 0 ? t.lundP[r][c] : t.copenhaverP[r][c];
      setsignificance(grid, r, c, significantp(p));
      grid.setCell(r, c, QString::fromStdString(g(p, 4)));
    }
}

void fillpairwise(CellGrid& grid, const QStringList& names, const Pairwise& w, int view, int statdigits)
{
  const int k = w.k;
  const TarrayDD& value = view == 2 ? w.bonfP : view == 3 ? w.stat : w.p;
  TarrayII marks = newimatrix(k, k);
  if (view == 1) {
    marks = w.holm;
  } else if (view != 3) {
    for (int r = 1; r <= k; ++r)
      for (int c = 1; c <= k; ++c) marks[r][c] = r != c && !ismissing(value[r][c]) && significantp(value[r][c]);
  }
  fillpairwisegrid(grid, names, value, view == 3 ? statdigits : 4, marks);
  CellGridUpdate update(grid);
  for (int r = 1; r <= k; ++r)
    for (int c = 1; c <= k; ++c)
      if (r != c && ismissing(value[r][c])) grid.setCell(r, c, QStringLiteral("N/A"));
}

KruskalWallis kruskal(const Samples& s, const std::function<bool(double)>& keepgoing)
{
  KruskalWallis r;
  const int K = static_cast<int>(s.size());
  r.dunn = newpairwise(K);
  r.mannwhitney = newpairwise(K);
  r.meanrank = TarrayD(static_cast<std::size_t>(K) + 1, MISSING_VALUE);
  TarrayD x(1, 0.0), grp(1, 0.0);
  for (int i = 1; i <= K; ++i) {
    const TarrayD& v = s[static_cast<std::size_t>(i - 1)];
    if (highindex(v) > 0) ++r.k;
    for (int t = 1; t <= highindex(v); ++t) {
      x.push_back(v[t]);
      grp.push_back(i);
    }
  }
  const int N = highindex(x);
  r.N = N;
  if (N > 0) sortvector2(N, x, grp);
  TarrayD R = newvector(K), rank = newvector(N);
  for (int a = 1; a <= N;) {
    int b = a;
    while (b < N && x[b + 1] == x[a]) ++b;
    const double t = b - a + 1;
    r.S += t * t * t - t;
    for (int j = a; j <= b; ++j) rank[j] = (a + b) / 2.0;
    a = b + 1;
  }
  for (int t = 1; t <= N; ++t) R[static_cast<int>(grp[t])] += rank[t];
  const double Nd = N;
  double sum = 0;
  for (int i = 1; i <= K; ++i) {
    const int n = highindex(s[static_cast<std::size_t>(i - 1)]);
    if (n == 0) continue;
    r.meanrank[i] = R[i] / n;
    sum += R[i] * R[i] / n;
  }
  const double e = Nd * Nd * Nd - Nd;
  // Every value the same (or a single value): no ranking tells the samples apart.
  r.computable = N > 1 && r.S < e;
  if (N > 0) r.H = 12 / (Nd * (Nd + 1)) * sum - 3 * (Nd + 1);
  if (r.computable) {
    r.Hc = r.H / (1 - r.S / e);
    r.p = r.Hc < 0 || r.k < 2 ? 1.0 : GAMMQ((r.k - 1) / 2.0, r.Hc / 2);
  }

  for (int i = 1; i <= K; ++i)
    for (int j = i + 1; j <= K; ++j) {
      if (keepgoing && !keepgoing((i - 1.0) / K)) return r;
      const TarrayD& vi = s[static_cast<std::size_t>(i - 1)];
      const TarrayD& vj = s[static_cast<std::size_t>(j - 1)];
      if (highindex(vi) == 0 || highindex(vj) == 0) continue;
      if (r.computable) {
        const double z = std::fabs(r.meanrank[i] - r.meanrank[j]) /
                         std::sqrt((Nd * (Nd + 1) / 12 - r.S / (12 * (Nd - 1))) * (1.0 / highindex(vi) + 1.0 / highindex(vj)));
        setpair(r.dunn, i, j, erfcomp(z / std::sqrt(2.0)), z);
      }
      const twosample::MannWhitney m = twosample::mannwhit(vi, vj, 0, false);
      // All values of the pair equal: no difference, U at its centre.
      setpair(r.mannwhitney, i, j, m.computable ? m.sig : 1.0,
              m.computable ? m.u : static_cast<double>(highindex(vi)) * highindex(vj) / 2);
    }
  r.dunn.holm = sequentialbonferroni(r.dunn.p, K);
  r.mannwhitney.holm = sequentialbonferroni(r.mannwhitney.p, K);
  return r;
}

std::string kruskalreport(const KruskalWallis& r)
{
  auto shown = [&](double v) { return r.computable ? g(v, 4) : std::string("N/A"); };
  std::string t = "<b>Kruskal-Wallis test for equal medians</b><br><br><b><i>H</i> (<i>chi</i><sup>2</sup>):</b>"
                  "<ind x=\"150\">" +
                  g(r.H, 4) + "<br><b><i>H<sub>c</sub></i> (tie corrected):</b><ind x=\"150\">" + shown(r.Hc) +
                  "<br><b><i>p</i> (same):</b><ind x=\"150\">" + shown(r.p) + "<br><br>";
  if (!r.computable) return t + "All values are equal: the samples cannot be ranked<br>";
  return t + (r.p < 0.05 ? "There is a significant difference between sample medians<br>"
                         : "There is no significant difference between sample medians<br>");
}

TarrayD residuals(const OneWay& r)
{
  TarrayD res = newvector(r.N);
  for (int t = 1; t <= r.N; ++t) res[t] = r.resvals[t] - r.resmeans[t];
  return res;
}

} // namespace anova
