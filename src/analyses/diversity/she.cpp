/*
 * Pools the samples one after another and records richness, entropy and evenness of each growing
 * pool. The computation makes one pass over the columns, keeping running totals per taxon, so the
 * order of the samples decides the result. The table and the plot only read the finished Pools,
 * whose vectors are indexed from 1 by the number of samples pooled.
 */
#include "analyses/diversity/she.h"

#include <cmath>
#include <vector>

#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace she {

// The whole table is checked before any pooling, and out is assigned only at the very end, so a
// refusal leaves the caller's pools as they were.
QString compute(const TarrayDD& data, int taxa, int samples, Pools& out)
{
  // Negative cells would lower the pool below what was counted: refused with the rest.
  for (int i = 1; i <= samples; ++i)
    for (int k = 1; k <= taxa; ++k) {
      const double v = data[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
      if (ismissing(v)) return QStringLiteral("Missing values not supported in SHE analysis");
      if (v < 0) return QStringLiteral("Negative values not supported in SHE analysis");
    }
  Pools p;
  p.n = samples;
  for (TarrayD* v : {&p.nvec, &p.lnnvec, &p.lnsvec, &p.hvec, &p.lnevec}) *v = newvector(samples);
  std::vector<double> P(static_cast<std::size_t>(taxa) + 1, 0.0);
  double N = 0;
  for (int i = 1; i <= samples; ++i) {
    for (int k = 1; k <= taxa; ++k) {
      const double v = data[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
      P[static_cast<std::size_t>(k)] += v;
      N += std::trunc(v);
    }
    // With no negative cells N never falls from one sample to the next, so it can be 0 only while
    // i is 1; the test also guards the division and the logarithm below.
    if (N == 0) return QStringLiteral("First column contains all zero counts");
    const auto I = static_cast<std::size_t>(i);
    p.nvec[I] = N;
    p.lnnvec[I] = std::log(N);
    double H = 0, S = 0;
    for (int k = 1; k <= taxa; ++k) {
      const double pk = P[static_cast<std::size_t>(k)] / N;
      // Taxa not yet met in the pool have a share of 0: skipping them avoids log(0) and keeps them
      // out of S.
      if (pk > 0) {
        H -= pk * std::log(pk);
        S += 1;
      }
    }
    p.hvec[I] = H;
    p.lnsvec[I] = std::log(S);
    // Samples (3, 1) and (1, 3): the first pool has N = 4, H = 0.562 and ln S = 0.693, so ln E =
    // -0.131; the second is (4, 4) with H = ln S, so ln E = 0, complete evenness.
    p.lnevec[I] = H - std::log(S);
  }
  out = std::move(p);
  return QString();
}

void fillgrid(CellGrid& grid, const Pools& p)
{
  CellGridUpdate update(grid);
  grid.setSize(0, 0);
  grid.setSize(p.n + 1, 6);
  const char* heads[] = {"Sample", "N", "ln N", "ln S", "H", "ln E"};
  for (int c = 0; c < 6; ++c) grid.setCell(0, c, QString::fromLatin1(heads[c]));
  auto g5 = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  for (int i = 1; i <= p.n; ++i) {
    const auto I = static_cast<std::size_t>(i);
    grid.setCell(i, 0, QString::number(i));
    // N is a sum of truncated values, so the cast drops no fraction.
    grid.setCell(i, 1, QString::number(static_cast<long long>(p.nvec[I])));
    grid.setCell(i, 2, g5(p.lnnvec[I]));
    grid.setCell(i, 3, g5(p.lnsvec[I]));
    grid.setCell(i, 4, g5(p.hvec[I]));
    grid.setCell(i, 5, g5(p.lnevec[I]));
  }
}

void columnsplot(grcontextP grc, const Pools& p, bool logn, bool flip)
{
  constexpr TAlphaColor black = 0xFF000000u, blue = 0xFF0000FFu, red = 0xFFFF0000u;
  grclear(grc);
  grc->axes = true;
  grc->legend = true;
  const QString xt = logn ? QStringLiteral("ln N") : QStringLiteral("N"), yt = QStringLiteral("Diversity");
  // Flipping swaps the labels here, while the series functions swap the data through their own
  // flip argument; both have to follow the same flag.
  grc->xlabeltext = flip ? yt : xt;
  grc->ylabeltext = flip ? xt : yt;
  grc->legendstringlist = {QStringLiteral("ln S"), QStringLiteral("ln E"), QStringLiteral("H")};
  // The strings count from 0 and the colours from 1, hence the unused first entry. The curves
  // below are added in another order than the legend, so the colour alone ties a curve to its
  // name.
  grc->legendcolors = TarrayCol{0, black, blue, red}; // from index 1
  grsetscale(grc);
  const TarrayD& x = logn ? p.lnnvec : p.nvec;
  for (const auto& [y, color] : {std::pair{&p.lnsvec, black}, std::pair{&p.hvec, red}, std::pair{&p.lnevec, blue}}) {
    graddpolyline(grc, x, *y, 2, color, TStrokeDash::Solid, flip);
    grdotpairs(grc, x, *y, color, flip);
  }
  grautoscale(grc, flip, !flip);
  grsetscale(grc);
}

} // namespace she
