#include "analyses/diversity/distinct.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analyses/diversity/diversity.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "workbench/cellgrid.h"
#include "workbench/resulttext.h"

namespace distinct {

TarrayDD weights(const std::vector<TarrayI>& groups, int taxa, const Keepgoing& keepgoing)
{
  const int levels = static_cast<int>(groups.size());
  TarrayDD w = newmatrix(taxa, taxa);
  for (int i = 2; i <= taxa; ++i) {
    // The row i costs i steps: asked with the share of the pairs done.
    if ((i - 2) % 64 == 0 && keepgoing && !keepgoing(static_cast<double>(i - 1) * (i - 2) / (static_cast<double>(taxa) * (taxa - 1))))
      return {};
    for (int k = 1; k < i; ++k) {
      int h = 1;
      while (h <= levels && groups[static_cast<std::size_t>(h - 1)][static_cast<std::size_t>(i)] !=
                                groups[static_cast<std::size_t>(h - 1)][static_cast<std::size_t>(k)])
        ++h;
      w[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = h;
    }
  }
  return w;
}

bool indices(const TarrayDD& w, const std::vector<double>& y, double& delta, double& deltastar)
{
  double A = 0, B = 0, C = 0;
  const std::size_t M = y.size() - 1;
  for (std::size_t i = 1; i <= M; ++i) {
    const double yi = y[i];
    C += yi * 0.5 * (yi - 1);
    if (yi == 0) continue;
    const TarrayD& wi = w[i];
    for (std::size_t k = 1; k < i; ++k) {
      const double p = yi * y[k];
      A += wi[k] * p;
      B += p;
    }
  }
  if (B == 0) return false;
  delta = A / (B + C);
  deltastar = A / B;
  return true;
}

QString checkcounts(const TarrayDD& data, int taxa, int samples)
{
  for (int t = 1; t <= taxa; ++t)
    for (int i = 1; i <= samples; ++i) {
      const double v = data[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
      if (ismissing(v)) return diversity::missingcountsmessage();
      if (!(v >= 0) || v != std::trunc(v) || v > 1e8)
        return QStringLiteral("Counts must be non-negative integers");
    }
  return QString();
}

std::vector<Sample> compute(const TarrayDD& data, int taxa, int samples, const TarrayDD& w, const Keepgoing& keepgoing)
{
  std::vector<Sample> out(static_cast<std::size_t>(samples) + 1);
  // The pooled abundances of the taxa: a subsample of a sample's size is drawn from the pool
  // without replacement, taxon after taxon as hypergeometric counts, in time that grows with the
  // taxa and not with the individuals (cells up to 1e8 pool into billions).
  std::vector<std::int64_t> pooled(static_cast<std::size_t>(taxa) + 1, 0);
  std::int64_t Ntotal = 0;
  for (int t = 1; t <= taxa; ++t) {
    double R = 0;
    for (int i = 1; i <= samples; ++i) R += data[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
    pooled[static_cast<std::size_t>(t)] = static_cast<std::int64_t>(R);
    Ntotal += pooled[static_cast<std::size_t>(t)];
  }
  // A small pool is shuffled individual by individual (cheaper than a hypergeometric draw per
  // taxon there), the first individuals forming the subsample.
  const bool byindividual = Ntotal <= 200 * static_cast<std::int64_t>(taxa);
  std::vector<int> taxonof(1, 0);
  TarrayI L;
  if (byindividual) {
    for (int t = 1; t <= taxa; ++t) taxonof.insert(taxonof.end(), static_cast<std::size_t>(pooled[static_cast<std::size_t>(t)]), t);
    L = newivector(static_cast<int>(Ntotal));
    for (int m = 1; m <= Ntotal; ++m) L[static_cast<std::size_t>(m)] = m;
  }
  std::vector<double> y(static_cast<std::size_t>(taxa) + 1), c(static_cast<std::size_t>(taxa) + 1);
  for (int j = 1; j <= samples; ++j) {
    Sample& s = out[static_cast<std::size_t>(j)];
    std::int64_t nj = 0;
    for (int t = 1; t <= taxa; ++t) {
      y[static_cast<std::size_t>(t)] = data[static_cast<std::size_t>(t)][static_cast<std::size_t>(j)];
      nj += static_cast<std::int64_t>(y[static_cast<std::size_t>(t)]);
    }
    if (!indices(w, y, s.delta, s.deltastar)) continue;
    s.computed = true;
    TarrayD d = newvector(replicates), ds = newvector(replicates);
    int valid = 0;
    for (int r = 1; r <= replicates; ++r) {
      // A subsample passes over every pair of taxa.
      if (keepgoing && !keepgoing((static_cast<double>(j - 1) * replicates + r - 1) / (static_cast<double>(samples) * replicates)))
        return {};
      std::fill(c.begin(), c.end(), 0.0);
      if (byindividual) {
        shuffle(L, static_cast<int>(Ntotal), RandomStream::Library);
        for (std::int64_t m = 1; m <= nj; ++m) c[static_cast<std::size_t>(taxonof[static_cast<std::size_t>(L[static_cast<std::size_t>(m)])])] += 1;
      }
      LibraryDraws draws;
      std::int64_t left = byindividual ? 0 : nj, pool = Ntotal;
      for (int t = 1; t <= taxa && left > 0; ++t) {
        const std::int64_t R = pooled[static_cast<std::size_t>(t)];
        const std::int64_t k = draws.hypergeometric(R, pool - R, left);
        c[static_cast<std::size_t>(t)] = static_cast<double>(k);
        left -= k;
        pool -= R;
      }
      double a = 0, b = 0;
      if (!indices(w, c, a, b)) {
        // Fewer than two taxa drawn: neither index is defined.
        ++s.setaside;
        continue;
      }
      ++valid;
      d[static_cast<std::size_t>(valid)] = a;
      ds[static_cast<std::size_t>(valid)] = b;
    }
    // The 25th and 975th of 1000; over fewer defined subsamples the same shares of them.
    const int lo = std::max(1, static_cast<int>(0.025 * valid)), hi = std::max(1, static_cast<int>(0.975 * valid));
    if (valid < 1) continue;
    sortvector(valid, d);
    sortvector(valid, ds);
    s.haslimits = true;
    s.dlo = d[static_cast<std::size_t>(lo)];
    s.dhi = d[static_cast<std::size_t>(hi)];
    s.slo = ds[static_cast<std::size_t>(lo)];
    s.shi = ds[static_cast<std::size_t>(hi)];
  }
  return out;
}

void fillgrid(CellGrid& grid, const std::vector<Sample>& s, const QStringList& names)
{
  CellGridUpdate update(grid);
  const int n = static_cast<int>(s.size()) - 1;
  grid.setSize(0, 0);
  grid.setSize(7, n + 1);
  const char* heads[] = {"Diversity", "Lower limit", "Upper limit", "Distinctness", "Lower limit", "Upper limit"};
  for (int r = 1; r <= 6; ++r) grid.setCell(r, 0, QString::fromLatin1(heads[r - 1]));
  for (int j = 1; j <= n; ++j) {
    grid.setCell(0, j, j - 1 < names.size() ? names[j - 1] : QString());
    const Sample& x = s[static_cast<std::size_t>(j)];
    if (!x.computed) continue;
    // Each index and its limits in the digits that tell them apart, and the two indices apart.
    const bool lim = x.haslimits;
    const double rows[6] = {x.delta,     lim ? x.dlo : x.delta,     lim ? x.dhi : x.delta,
                            x.deltastar, lim ? x.slo : x.deltastar, lim ? x.shi : x.deltastar};
    const std::vector<int> digits = columndigits(rows, 2, 3, 4);
    const int dd = digits[0], dt = digits[1];
    grid.setCell(1, j, resulttext(x.delta, dd));
    grid.setCell(4, j, resulttext(x.deltastar, dt));
    if (!lim) continue;
    grid.setCell(1, j, resulttext(x.delta, dd));
    grid.setCell(2, j, resulttext(x.dlo, dd));
    grid.setCell(3, j, resulttext(x.dhi, dd));
    grid.setCell(4, j, resulttext(x.deltastar, dt));
    grid.setCell(5, j, resulttext(x.slo, dt));
    grid.setCell(6, j, resulttext(x.shi, dt));
  }
}

} // namespace distinct
