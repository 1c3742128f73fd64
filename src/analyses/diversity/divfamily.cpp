/*
 * Computes Hill number profiles of samples, bootstraps limits for them, and writes both to a grid
 * and a graph. Callers run check first, because the computations take positive totals for granted;
 * compute then fills the profiles and bootstrap may add lo and hi to the same structure. The table
 * and the plot adapt to haveboot. Matrices are indexed from 1 as [order][sample], while the count
 * vectors handed to hill start at 0.
 */
#include "analyses/diversity/divfamily.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "graphics/grbasics.h"
#include "graphics/grseries.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "workbench/cellgrid.h"

namespace divfamily {

// Raises the sum of p^alpha to the power 1 / (1 - alpha), by way of logarithms. Two taxa of 5 in a
// total of 10 give 2 at any order: at alpha 2 the sum is 0.5 and exp(log(0.5) / -1) = 2.
double hill(const double* x, int m, double total, double alpha)
{
  // The exponent 1 / (1 - alpha) does not exist here, so the limit is used, the exponential of the
  // Shannon entropy. The exact comparison works because order(26) is 25 / 25.0, which is exactly
  // 1.
  if (alpha == 1) {
    double H = 0;
    for (int j = 0; j < m; ++j) {
      const double p = x[j] / total;
      if (p > 0) H -= p * std::log(p);
    }
    return std::exp(H);
  }
  double s = 0;
  for (int j = 0; j < m; ++j) {
    const double p = x[j] / total;
    // At order 0 each taxon present counts as 1, which gives the richness. The test on p keeps
    // absent taxa out, as pow(0, 0) is 1 and would count them.
    if (p > 0) s += alpha == 0 ? 1.0 : std::pow(p, alpha);
  }
  return std::exp(std::log(s) / (1 - alpha));
}

namespace {

// Copies sample i out of the one-based matrix, where taxa are rows, into a zero-based vector, and
// sets total to its plain sum.
std::vector<double> column(const TarrayDD& data, int taxa, int i, double& total)
{
  std::vector<double> x(static_cast<std::size_t>(taxa));
  total = 0;
  for (int t = 1; t <= taxa; ++t) {
    x[static_cast<std::size_t>(t - 1)] = data[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
    total += x[static_cast<std::size_t>(t - 1)];
  }
  return x;
}

} // namespace

QString check(const TarrayDD& data, int taxa, int samples)
{
  for (int i = 1; i <= samples; ++i) {
    double total = 0;
    // The call to column runs once, before the loop body, so total is complete when it is tested
    // below.
    for (double v : column(data, taxa, i, total))
      if (v < 0) return QStringLiteral("Negative values are not allowed");
    // Written as a negation so that a total that is not a number is refused as well.
    if (!(total > 0)) return QStringLiteral("A sample has no individuals");
    // Whole individuals are drawn from the total; beyond 2^53 they are no longer exact.
    if (total > 9007199254740992.0) return QStringLiteral("Counts too large: a column may hold at most 9007199254740992 individuals");
  }
  return QString();
}

Profiles compute(const TarrayDD& data, int taxa, int samples)
{
  Profiles p;
  p.samples = samples;
  p.dxy = newmatrix(orders, samples);
  for (int i = 1; i <= samples; ++i) {
    double total = 0;
    const std::vector<double> x = column(data, taxa, i, total);
    for (int l = 1; l <= orders; ++l) p.dxy[static_cast<std::size_t>(l)][static_cast<std::size_t>(i)] = hill(x.data(), taxa, total, order(l));
  }
  return p;
}

bool bootstrap(const TarrayDD& data, int taxa, int samples, Profiles& p, const std::function<void(int)>& progress,
               const std::function<bool()>& cancelled)
{
  // The limits are gathered in local matrices and moved into p at the very end, which is what
  // keeps p unchanged when the draws are cancelled.
  TarrayDD lo = newmatrix(orders, samples), hi = newmatrix(orders, samples);
  for (int i = 1; i <= samples; ++i) {
    if (cancelled && cancelled()) return false;
    if (progress) progress(100 * (i - 1) / samples);
    double total = 0;
    const std::vector<double> x = column(data, taxa, i, total);
    // trunc(total) individuals fall on the taxa with their shares of the total: a multinomial
    // drawn as a binomial per taxon of what is left, so a replicate costs the same at any total
    // (fractional cells keep their own shares).
    std::vector<double> left(static_cast<std::size_t>(taxa) + 1, 0.0);
    // Sums from the back: counts 5, 3, 2 give left = 10, 5, 2, 0. For the last taxon with a
    // positive count, left equals its own share exactly, so it takes all remaining individuals and
    // absent taxa after it get none.
    for (int t = taxa - 1; t >= 0; --t)
      left[static_cast<std::size_t>(t)] = left[static_cast<std::size_t>(t) + 1] + std::max(0.0, x[static_cast<std::size_t>(t)]);
    const auto draws = static_cast<long long>(std::trunc(total));
    std::vector<std::uint32_t> seeds(replicates);
    // One seed per replicate is drawn here, before the parallel part. The result therefore does
    // not depend on how the replicates are spread over threads, and the workers leave the
    // platform's generator alone.
    for (std::uint32_t& s : seeds) s = static_cast<std::uint32_t>(platformRandom() * 4294967296.0);
    // Index 0 is unused in both dimensions. Each replicate writes to its own slot, so the workers
    // need no lock.
    std::vector<std::vector<double>> values(orders + 1, std::vector<double>(replicates + 1));
    // The replicates of a sample in tenths, the progress reported after each: a sample of large
    // counts takes seconds.
    constexpr int pieces = 10;
    for (int piece = 0; piece < pieces; ++piece) {
      if (piece > 0 && progress)
        progress(static_cast<int>(100 * (i - 1 + static_cast<double>(piece) / pieces) / samples));
      // Piece 3, for example, covers replicates 600 up to but not including 800.
      const int first = replicates * piece / pieces, last = replicates * (piece + 1) / pieces;
      parallelfor(last - first, [&](int k) {
        const int r = first + k;
        // Called from the parallel loop, so cancelled must bear calls from several threads at
        // once; progress is called outside it. A replicate skipped here leaves zeros in its slots,
        // so the test after the loop has to come before the sorting.
        if (cancelled && cancelled()) return;
        std::mt19937 gen(seeds[static_cast<std::size_t>(r)]);
        std::vector<double> counts(static_cast<std::size_t>(taxa), 0.0);
        long long n = draws;
        for (int t = 0; t < taxa && n > 0; ++t) {
          const double share = std::max(0.0, x[static_cast<std::size_t>(t)]), rest = left[static_cast<std::size_t>(t)];
          // With counts 5, 3, 2 and ten draws the first taxon has q = 5/10. If it gets 6, the
          // second draws from the remaining 4 with q = 3/5, and the last takes the rest. The cap
          // keeps q a valid probability.
          const double q = rest > 0 ? std::min(1.0, share / rest) : 1.0;
          long long c = n;
          if (t < taxa - 1 && q < 1) c = std::binomial_distribution<long long>(n, q)(gen);
          counts[static_cast<std::size_t>(t)] = static_cast<double>(c);
          n -= c;
        }
        for (int l = 1; l <= orders; ++l)
          values[static_cast<std::size_t>(l)][static_cast<std::size_t>(r) + 1] = hill(counts.data(), taxa, total, order(l));
      }, taxa * (100.0 + 20.0 * orders)); // a binomial draw per taxon, then a power of each per order
      if (cancelled && cancelled()) return false;
    }
    for (int l = 1; l <= orders; ++l) {
      TarrayD v(values[static_cast<std::size_t>(l)].begin(), values[static_cast<std::size_t>(l)].end());
      sortvector(replicates, v);
      // Ranks 50 and 1950 of the 2000 sorted values are the 2.5 and 97.5 percent points. They are
      // fixed numbers, so a change of replicates needs new ones here.
      lo[static_cast<std::size_t>(l)][static_cast<std::size_t>(i)] = v[50];
      hi[static_cast<std::size_t>(l)][static_cast<std::size_t>(i)] = v[1950];
    }
  }
  p.lo = std::move(lo);
  p.hi = std::move(hi);
  p.haveboot = true;
  return true;
}

void fillgrid(CellGrid& grid, const Profiles& p, const QStringList& names)
{
  CellGridUpdate update(grid);
  const int per = p.haveboot ? 3 : 1;
  grid.setSize(0, 0);
  grid.setSize(orders + 1, per * p.samples + 1);
  grid.setCell(0, 0, QStringLiteral("alpha"));
  auto g5 = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  for (int l = 1; l <= orders; ++l) grid.setCell(l, 0, g5(order(l)));
  for (int i = 1; i <= p.samples; ++i) {
    // With limits a sample takes three columns: sample 2 starts at 3 * 1 + 1 = 4, with its limits
    // in 5 and 6. Column 0 holds the orders.
    const int col = per * (i - 1) + 1;
    // value gives an empty text, not a failure, if there are fewer names than samples.
    grid.setCell(0, col, names.value(i - 1));
    if (p.haveboot) {
      grid.setCell(0, col + 1, QStringLiteral("Boot lo"));
      grid.setCell(0, col + 2, QStringLiteral("Boot hi"));
    }
    for (int l = 1; l <= orders; ++l) {
      const auto L = static_cast<std::size_t>(l), I = static_cast<std::size_t>(i);
      grid.setCell(l, col, g5(p.dxy[L][I]));
      if (p.haveboot) {
        grid.setCell(l, col + 1, g5(p.lo[L][I]));
        grid.setCell(l, col + 2, g5(p.hi[L][I]));
      }
    }
  }
}

void columnsplot(grcontextP grc, const Profiles& p, const QStringList& names, bool limits)
{
  grclear(grc);
  grc->axes = true;
  grc->legend = true;
  grc->mintick = 10;
  grc->xlabeltext = QStringLiteral("alpha");
  grc->ylabeltext = QStringLiteral("Diversity");
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grsetscale(grc);
  grc->legendstringlist.clear();
  // The colors are indexed from 1 with slot 0 unused, while the legend texts start at 0.
  grc->legendcolors.assign(static_cast<std::size_t>(p.samples) + 1, 0);
  TarrayD x = newvector(orders);
  for (int l = 1; l <= orders; ++l) x[static_cast<std::size_t>(l)] = order(l);
  for (int i = 1; i <= p.samples; ++i) {
    // The colors repeat when there are more samples than palette entries.
    const TAlphaColor color = palette[(i - 1) % grpalettesize];
    grc->legendstringlist << names.value(i - 1);
    grc->legendcolors[static_cast<std::size_t>(i)] = color;
    TarrayD y = newvector(orders), lo = newvector(orders), hi = newvector(orders);
    for (int l = 1; l <= orders; ++l) {
      const auto L = static_cast<std::size_t>(l), I = static_cast<std::size_t>(i);
      y[L] = p.dxy[L][I];
      // The limits need both the caller's wish and a finished bootstrap; lo and hi of p are not
      // filled before that.
      if (limits && p.haveboot) {
        lo[L] = p.lo[L][I];
        hi[L] = p.hi[L][I];
      }
    }
    graddpolyline(grc, x, y, 2, color, TStrokeDash::Solid, false);
    if (limits && p.haveboot) {
      graddpolyline(grc, x, lo, 2, color, TStrokeDash::Dash, false);
      graddpolyline(grc, x, hi, 2, color, TStrokeDash::Dash, false);
    }
  }
  grautoscale(grc, false, true);
  grsetscale(grc);
}

} // namespace divfamily
