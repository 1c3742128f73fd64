/*
 * Turns a table of counts into rarefaction curves and writes them to a grid or a plot. checkcounts
 * has to pass first, since compute casts the cells to integers and sizes its table of log
 * factorials by the largest total. compute fills the matrices of Curves by size and sample;
 * indexvalue and sdof pick values from them for fillgrid and columnsplot, which read a sample only
 * as far as its veclens entry.
 */
#include "analyses/diversity/rarefact.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "analyses/diversity/diversity.h"
#include "graphics/grbasics.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace rarefact {

double LnPermute(int n, int r) { return lngamma9(n + 1.0) - lngamma9(n - r + 1.0); }

double bico(double a, double b) { return lngamma9(a + 1) - lngamma9(b + 1) - lngamma9(a - b + 1); }

// The bounds are strict: a total of 1000 keeps step 1, while 1001 gets step 10 and so 100 sizes.
// Up to maxtotal this leaves at most 1000 sizes unless stepbyone is set.
int stepfor(long long w, bool stepbyone)
{
  if (stepbyone) return 1;
  if (w > 1000000) return 10000;
  if (w > 100000) return 1000;
  if (w > 10000) return 100;
  if (w > 1000) return 10;
  return 1;
}

QString checkcounts(const TarrayDD& data, int taxa, int samples)
{
  for (int i = 1; i <= samples; ++i) {
    double total = 0;
    for (int t = 1; t <= taxa; ++t) {
      const double v = data[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
      if (ismissing(v)) return diversity::missingcountsmessage();
      if (!(v >= 0) || v != std::trunc(v) || v > 1e9)
        return QStringLiteral("Counts must be non-negative integers");
      total += v;
    }
    // The sums run over every individual of a sample, and a table of ln k! as long as the largest
    // total is kept.
    if (total > static_cast<double>(maxtotal))
      return QStringLiteral("A sample holds more than 10,000,000 individuals: too many for rarefaction");
  }
  return QString();
}

namespace {

// ln k! for k = 0..n, the same values as lngamma9(k + 1): the sums below reuse them instead of
// evaluating the series anew for every term.
std::vector<double> lnfactorials(long long n)
{
  std::vector<double> f(static_cast<std::size_t>(n) + 1);
  for (long long k = 0; k <= n; ++k) f[static_cast<std::size_t>(k)] = lngamma9(static_cast<double>(k) + 1);
  return f;
}

} // namespace

Curves compute(const TarrayDD& data, int taxa, int samples, bool stepbyone, const std::function<bool(double)>& keepgoing)
{
  Curves c;
  c.samples = samples;
  // Counts per sample: the positive ones in row order.
  std::vector<std::vector<long long>> counts(static_cast<std::size_t>(samples) + 1);
  std::vector<long long> totals(static_cast<std::size_t>(samples) + 1, 0);
  long long w = 0;
  for (int i = 1; i <= samples; ++i) {
    for (int t = 1; t <= taxa; ++t) {
      const auto v = static_cast<long long>(data[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)]);
      if (v > 0) {
        counts[static_cast<std::size_t>(i)].push_back(v);
        totals[static_cast<std::size_t>(i)] += v;
      }
    }
    w = std::max(w, totals[static_cast<std::size_t>(i)]);
  }
  c.step = stepfor(w, stepbyone);
  // Tested before the matrices are allocated. Stepping by one to 2,000,000 for six samples would
  // need 12 million cells and is refused; with the step of 10,000 it is only 1200.
  if (static_cast<double>(w / c.step) * std::max(samples, 1) > maxcells) {
    c.error = QStringLiteral("Too many sizes for these totals: compute without step by one");
    return c;
  }
  c.K = static_cast<int>(w / c.step);
  c.nv.assign(static_cast<std::size_t>(c.K) + 1, 0);
  // Sizes start at a single individual: w = 1234 with step 10 gives K = 123 and the sizes 1, 11,
  // ..., 1221.
  for (int k = 1; k <= c.K; ++k) c.nv[static_cast<std::size_t>(k)] = static_cast<long long>(k - 1) * c.step + 1;
  c.veclens.assign(static_cast<std::size_t>(samples) + 1, 0);
  for (TarrayDD* m : {&c.rfv, &c.sdv, &c.sdvopen, &c.hrfv, &c.drfv}) *m = newmatrix(c.K, samples);
  const std::vector<double> lf = lnfactorials(w);
  // One table up to the largest total serves every sample. Both lambdas need their second argument
  // no larger than the first, or the index of the difference falls below zero.
  auto lnpermute = [&](long long n, long long r) { return lf[static_cast<std::size_t>(n)] - lf[static_cast<std::size_t>(n - r)]; };
  auto lnbico = [&](long long a, long long b) {
    return lf[static_cast<std::size_t>(a)] - lf[static_cast<std::size_t>(b)] - lf[static_cast<std::size_t>(a - b)];
  };

  double allrows = 0, rowsdone = 0;
  for (int i = 1; i <= samples; ++i) allrows += static_cast<double>(totals[static_cast<std::size_t>(i)] / c.step);
  std::atomic<bool> stop = false;
  std::atomic<double> reported = 0;
  const auto caller = std::this_thread::get_id();
  for (int i = 1; i <= samples && !stop.load(); ++i) {
    const std::vector<long long>& Nt = counts[static_cast<std::size_t>(i)];
    const long long N = totals[static_cast<std::size_t>(i)];
    const long long maxcount = Nt.empty() ? 0 : *std::max_element(Nt.begin(), Nt.end());
    const auto S = Nt.size();
    const auto Sobs = static_cast<double>(S);
    // Frequencies of frequencies a_j for the counts that occur.
    std::vector<std::pair<long long, double>> a;
    {
      std::vector<long long> sorted = Nt;
      std::sort(sorted.begin(), sorted.end());
      for (long long v : sorted) {
        if (a.empty() || a.back().first != v) a.push_back({v, 0});
        a.back().second += 1;
      }
    }
    double a1 = 0, a2 = 0;
    for (const auto& [j, f] : a) {
      if (j == 1) a1 = f;
      if (j == 2) a2 = f;
    }
    // Estimate of the taxa not seen, used in the unconditional variance. With a1 = 4 and a2 = 2 it
    // is 16 / 4 = 4; with a2 = 0 the second form avoids dividing by zero and gives 12 / 2 = 6.
    const double cterm = a2 > 0 ? a1 * a1 / (2 * a2) : a1 * (a1 - 1) / (2 * (a2 + 1));
    // The last size, (rows - 1) * step + 1, cannot exceed N, which keeps N - n from going
    // negative. A sample with fewer individuals than the step gets no rows.
    const long long rows = N / c.step;
    c.veclens[static_cast<std::size_t>(i)] = rows;
    std::atomic<long long> finished = 0;
    // Each call writes only row k of the matrices, so the threads share no cell. After a stop the
    // remaining calls return at once and leave their rows unfilled.
    parallelfor(static_cast<int>(rows), [&](int kk) {
      if (stop.load(std::memory_order_relaxed)) return;
      const auto k = static_cast<std::size_t>(kk) + 1;
      const long long n = c.nv[k];
      const double L = lnpermute(N, n);
      std::vector<double> q(S);
      double ES = 0;
      for (std::size_t t = 0; t < S; ++t) {
        // q[t] is the probability that taxon t is absent from a subsample of n. With N = 10, a
        // count of 4 and n = 2 it is (6 * 5) / (10 * 9) = 1/3, so the taxon adds 2/3 to ES. With
        // fewer than n other individuals it cannot be missed, and the test also keeps the table
        // index in range.
        q[t] = N - Nt[t] < n ? 0.0 : std::exp(lnpermute(N - Nt[t], n) - L);
        ES += 1 - q[t];
      }
      c.rfv[k][static_cast<std::size_t>(i)] = ES;

      // Expected abundance classes F_j; only j <= the largest count can be non-zero, and each
      // F_j adds its taxa in row order.
      const long long jmax = std::min(n, maxcount);
      std::vector<double> F(static_cast<std::size_t>(jmax) + 1, 0.0);
      const double lbn = lnbico(N, n);
      for (std::size_t t = 0; t < S; ++t) {
        const long long rest = N - Nt[t];
        // Hypergeometric probability that taxon t occurs j times. The lower bound keeps n - j
        // within the other individuals: with N = 10, a count of 8 and n = 5 only 2 others exist,
        // so j runs from 3 to 5.
        for (long long j = std::max<long long>(1, n - rest); j <= std::min(n, Nt[t]); ++j)
          F[static_cast<std::size_t>(j)] += std::exp(lnbico(Nt[t], j) + lnbico(rest, n - j) - lbn);
      }
      double H = 0, D = 0;
      const double dn = static_cast<double>(n);
      // Each of the F_j taxa has share j / n. For n = 2 with two taxa seen once, H = ln 2 and D =
      // 0.5, so both stored diversities are 2.
      for (long long j = 1; j <= jmax; ++j) {
        const double p = static_cast<double>(j) / dn, f = F[static_cast<std::size_t>(j)];
        H -= p * std::log(p) * f;
        D += p * p * f;
      }
      c.hrfv[k][static_cast<std::size_t>(i)] = std::exp(H);
      c.drfv[k][static_cast<std::size_t>(i)] = 1 / D;

      double V = 0;
      for (std::size_t r = 0; r < S; ++r) V += q[r] * (1 - q[r]);
      for (std::size_t r = 0; r < S; ++r)
        for (std::size_t s = r + 1; s < S; ++s) {
          // The covariance of a pair is the probability that both are absent less q[r] * q[s].
          // When rest < n they cannot both be absent, so only the product is taken off.
          const long long rest = N - Nt[r] - Nt[s];
          if (rest >= n) V += 2 * std::exp(lnpermute(rest, n) - L);
          V -= 2 * q[r] * q[s];
        }
      // Rounding can leave a tiny or negative V where the exact variance is 0, as at n = 1, where
      // exactly one taxon is drawn; the cutoff keeps it from the square root.
      c.sdv[k][static_cast<std::size_t>(i)] = V < 1e-6 ? 0 : std::sqrt(V);

      double U = 0;
      if (n > 1) {
        const double share = 1 - dn / static_cast<double>(N);
        // share is the part of the sample not drawn. At n = N / 2 a taxon counted twice adds (1 -
        // 0.25)^2 = 0.5625 to U.
        for (const auto& [j, f] : a) U += std::pow(1 - std::pow(share, static_cast<double>(j)), 2) * f;
        U -= ES * ES / (Sobs + cterm);
      }
      c.sdvopen[k][static_cast<std::size_t>(i)] = U < 1e-6 ? 0 : std::sqrt(U);
      // Only the calling thread reports progress; the others ask at the fraction already
      // reported, so nothing is reported once a stop is asked for.
      const long long now = ++finished;
      double fraction = reported.load(std::memory_order_relaxed);
      if (std::this_thread::get_id() == caller) {
        fraction = (rowsdone + static_cast<double>(now)) / allrows;
        reported.store(fraction, std::memory_order_relaxed);
      }
      if (keepgoing && !keepgoing(fraction)) stop.store(true);
    }, 25.0 * static_cast<double>(S) * static_cast<double>(S) + 200.0 * static_cast<double>(S)); // the pairs of taxa of the variance
    rowsdone += static_cast<double>(rows);
    reported.store(rowsdone / allrows, std::memory_order_relaxed);
    if (keepgoing && !stop.load() && !keepgoing(rowsdone / allrows)) stop.store(true);
  }
  c.stopped = stop.load();
  return c;
}

// Shannon H is not stored; it is taken back from exp(H) by the logarithm.
double indexvalue(const Curves& c, Index index, int k, int i)
{
  const auto K = static_cast<std::size_t>(k), I = static_cast<std::size_t>(i);
  switch (index) {
  case Index::Richness: return c.rfv[K][I];
  case Index::ShannonExp: return c.hrfv[K][I];
  case Index::SimpsonInv: return c.drfv[K][I];
  case Index::ShannonH: return std::log(c.hrfv[K][I]);
  }
  return c.rfv[K][I];
}

namespace {

// Conf::None would fall through to the unconditional errors, so callers test for it first.
double sdof(const Curves& c, Conf conf, int k, int i)
{
  return (conf == Conf::Conditional ? c.sdv : c.sdvopen)[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
}

} // namespace

void fillgrid(CellGrid& grid, const Curves& c, const QStringList& names, Index index, Conf conf, GridError error)
{
  CellGridUpdate update(grid);
  // The errors are those of richness whatever index is shown, so a caller showing another index
  // has to pass None.
  const bool errors = error != GridError::None && conf != Conf::None;
  const int per = errors ? 2 : 1;
  grid.setSize(0, 0);
  grid.setSize(c.K + 1, per * c.samples + 1);
  grid.setCell(0, 0, QStringLiteral("Samp size"));
  for (int k = 1; k <= c.K; ++k) grid.setCell(k, 0, QString::number(c.nv[static_cast<std::size_t>(k)]));
  for (int i = 1; i <= c.samples; ++i) {
    // With error columns each sample takes two: sample 3 starts at column 5, without them at
    // column 3.
    const int col = per * (i - 1) + 1;
    grid.setCell(0, col, i - 1 < names.size() ? names[i - 1] : QString());
    if (errors)
      grid.setCell(0, col + 1, error == GridError::OneSigma ? QStringLiteral("Std.err 1s") : QStringLiteral("Std.err 2s"));
    for (int k = 1; k <= c.veclens[static_cast<std::size_t>(i)]; ++k) {
      grid.setCell(k, col, QString::fromStdString(formatresult(indexvalue(c, index, k, i), 6)));
      if (errors) {
        const double sd = sdof(c, conf, k, i) * (error == GridError::TwoSigma ? 2 : 1);
        grid.setCell(k, col + 1, QString::fromStdString(formatresult(sd, 6)));
      }
    }
  }
}

void columnsplot(grcontextP grc, const Curves& c, const QStringList& names, int sample, Index index, Conf conf)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Specimens");
  static const char* ytitles[] = {nullptr, "Shannon exp(H)", "Simpson 1/D", "Shannon H"};
  if (index == Index::Richness)
    grc->ylabeltext = conf != Conf::None ? QStringLiteral("Taxa S (95% confidence)") : QStringLiteral("Taxa S");
  else
    grc->ylabeltext = QString::fromLatin1(ytitles[static_cast<int>(index)]);
  grsetscale(grc);
  grc->title = sample > 0 && sample - 1 < names.size() ? names[sample - 1] : QString();
  const int first = sample > 0 ? sample : 1, last = sample > 0 ? sample : c.samples;
  const bool single = first == last;
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  const bool band = conf != Conf::None && index == Index::Richness;
  for (int i = first; i <= last; ++i) {
    const int rows = static_cast<int>(c.veclens[static_cast<std::size_t>(i)]);
    if (rows < 1) continue;
    const TAlphaColor curve = single ? 0xFFFF0000u : palette[i % grpalettesize];
    const TAlphaColor bandcolor = single ? 0xFF0000FFu : curve;
    TarrayD x = newvector(rows), y = newvector(rows), lo = newvector(rows), hi = newvector(rows);
    for (int k = 1; k <= rows; ++k) {
      const auto K = static_cast<std::size_t>(k);
      x[K] = static_cast<double>(c.nv[K]);
      y[K] = indexvalue(c, index, k, i);
      if (band) {
        const double sd = sdof(c, conf, k, i);
        // Normal 95% limits: a value of 20 with sd 2 gives 16.08 and 23.92.
        lo[K] = y[K] - 1.96 * sd;
        hi[K] = y[K] + 1.96 * sd;
      }
    }
    graddpolyline(grc, x, y, 2, curve, TStrokeDash::Solid, false);
    if (band) {
      graddpolyline(grc, x, lo, 2, bandcolor, TStrokeDash::Solid, false);
      graddpolyline(grc, x, hi, 2, bandcolor, TStrokeDash::Solid, false);
    }
    if (!single && i - 1 < names.size())
      graddtext(grc, x[static_cast<std::size_t>(rows)] - 1, y[static_cast<std::size_t>(rows)], 1, 0xFF0000FFu, names[i - 1], true);
  }
  grautoscale(grc, false, true);
  grsetscale(grc);
}

} // namespace rarefact
