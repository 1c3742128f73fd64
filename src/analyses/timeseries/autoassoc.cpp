#include "analyses/timeseries/autoassoc.h"

#include <algorithm>
#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "graphics/grseries.h"
#include "workbench/cellgrid.h"
#include "workbench/resulttext.h"

namespace autoassoc {

namespace {

// Equal pairs A and complete pairs B of x at lag l.
void pairs(const std::vector<double>& x, int l, double& A, double& B)
{
  A = B = 0;
  const int n = static_cast<int>(x.size());
  for (int j = 0; j + l < n; ++j) {
    const double a = x[static_cast<std::size_t>(j)], b = x[static_cast<std::size_t>(j + l)];
    if (ismissing(a) || ismissing(b)) continue;
    B += 1;
    A += a == b;
  }
}

} // namespace

QString check(const std::vector<double>& x)
{
  if (x.size() < 4) return QStringLiteral("At least four values must be given");
  TarrayD v = newvector(static_cast<int>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) v[i + 1] = x[i];
  // The deviation of the values scaled near 1: a variance in the values' own units vanishes for
  // values near 1e-160.
  if (!(spreadknown(v).scaledsd > 0)) return QStringLiteral("All states are equal");
  return QString();
}

Result associate(const std::vector<double>& x, int cn)
{
  Result r;
  std::vector<double> present;
  for (double v : x)
    if (!ismissing(v)) present.push_back(v);
  std::sort(present.begin(), present.end());
  double sumf2 = 0;
  for (std::size_t i = 0; i < present.size();) {
    std::size_t j = i;
    while (j < present.size() && present[j] == present[i]) ++j;
    sumf2 += static_cast<double>(j - i) * static_cast<double>(j - i);
    i = j;
  }
  const double m = static_cast<double>(present.size());
  r.E = (sumf2 - m) / (m * m - m);
  r.cvec.assign(static_cast<std::size_t>(cn), MISSING_VALUE);
  r.pvec.assign(static_cast<std::size_t>(cn), MISSING_VALUE);
  for (int l = 0; l < cn; ++l) {
    double A = 0, B = 0;
    pairs(x, l, A, B);
    if (B == 0) continue;
    r.cvec[static_cast<std::size_t>(l)] = A / B;
    // Yates' correction shrinks the absolute difference, by at most its own size; with E = 0 or
    // E = 1 an expected count is 0 and the statistic is not defined.
    const double eb = r.E * B, ub = (1 - r.E) * B;
    if (!(eb > 0) || !(ub > 0)) continue;
    const double d = std::abs(A - eb), c = std::min(0.5, d);
    const double X = (d - c) * (d - c) / eb + (d - c) * (d - c) / ub;
    r.pvec[static_cast<std::size_t>(l)] = GAMMQ(0.5, X / 2);
  }
  if (!(r.E > 0)) r.E = MISSING_VALUE;
  return r;
}

namespace {

struct Enumeration {
  std::vector<double> w; // 1-based work vector
  int n = 0, cn = 0;
  const std::vector<double>* observed = nullptr;
  std::vector<double> counts;
  double total = 0;
  const std::function<bool()>* cancelled = nullptr;
  bool stopped = false;
  long long visits = 0;

  static bool same(double a, double b) { return a == b; } // the missing value is a state of its own

  void finish()
  {
    if (same(w[1], w[2])) return;
    total += 1;
    for (int l = 0; l < cn; ++l) {
      const double o = (*observed)[static_cast<std::size_t>(l)];
      if (ismissing(o)) continue;
      double A = 0, B = 0;
      for (int j = 1; j + l <= n; ++j) {
        const double a = w[static_cast<std::size_t>(j)], b = w[static_cast<std::size_t>(j + l)];
        if (ismissing(a) || ismissing(b)) continue;
        B += 1;
        A += a == b;
      }
      if (B > 0 && A / B >= o) counts[static_cast<std::size_t>(l)] += 1;
    }
  }

  void run(int pos)
  {
    if (stopped) return;
    if ((++visits & 4095) == 1 && *cancelled && (*cancelled)()) {
      stopped = true;
      return;
    }
    if (pos == 1) {
      finish();
      return;
    }
    for (int i = 1; i <= pos; ++i) {
      int k = pos;
      while (k > i && !same(w[static_cast<std::size_t>(k)], w[static_cast<std::size_t>(i)])) --k;
      if (k != i) continue;
      std::swap(w[static_cast<std::size_t>(i)], w[static_cast<std::size_t>(pos)]);
      if (!(pos < n && same(w[static_cast<std::size_t>(pos + 1)], w[static_cast<std::size_t>(pos)]))) run(pos - 1);
      std::swap(w[static_cast<std::size_t>(i)], w[static_cast<std::size_t>(pos)]);
      if (stopped) return;
    }
  }
};

} // namespace

bool norep_perm(const std::vector<double>& x, Result& r, const std::function<bool()>& cancelled)
{
  Enumeration e;
  e.n = static_cast<int>(x.size());
  e.cn = static_cast<int>(r.cvec.size());
  e.w.assign(1, 0);
  e.w.insert(e.w.end(), x.begin(), x.end());
  e.observed = &r.cvec;
  e.counts.assign(r.cvec.size(), 0.0);
  e.cancelled = &cancelled;
  e.run(e.n);
  if (e.stopped) return false;
  r.totperm = e.total;
  for (std::size_t l = 0; l < r.cvec.size(); ++l)
    r.pvec[l] = e.total > 0 && !ismissing(r.cvec[l]) ? e.counts[l] / e.total : MISSING_VALUE;
  return true;
}

void filltable(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  const int cn = static_cast<int>(r.cvec.size());
  grid.setSize(0, 0);
  grid.setSize(cn + 1, 3);
  grid.setCell(0, 0, QStringLiteral("Lag"));
  grid.setCell(0, 1, QStringLiteral("Association"));
  grid.setCell(0, 2, QStringLiteral("p(no assoc.)"));
  auto g5 = [](double v) { return resulttext(v, 5); };
  for (int k = 1; k <= cn; ++k) {
    grid.setCell(k, 0, QString::number(k - 1));
    grid.setCell(k, 1, g5(r.cvec[static_cast<std::size_t>(k - 1)]));
    grid.setCell(k, 2, g5(r.pvec[static_cast<std::size_t>(k - 1)]));
  }
}

void columnsplot(grcontextP grc, const Result& r, int style, bool pvalues)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Lag");
  grc->ylabeltext = QStringLiteral("Association");
  grsetscale(grc);
  // The series adders take values from index `start`; lag l sits at x = l.
  const int cn = static_cast<int>(r.cvec.size());
  TarrayD c = newvector(cn), p = newvector(cn);
  for (int l = 0; l < cn; ++l) {
    c[static_cast<std::size_t>(l) + 1] = r.cvec[static_cast<std::size_t>(l)];
    p[static_cast<std::size_t>(l) + 1] = r.pvec[static_cast<std::size_t>(l)];
  }
  if (cn > 0) {
    if (style == 1) {
      const TarrayCol blue(static_cast<std::size_t>(cn) + 1, 0xFF0000FFu);
      grbarseries(grc, c, 0, 1, 1, blue, false);
    } else if (style == 2) {
      grdotseries(grc, c, 0, 0xFF000000u, false);
    } else {
      grlineseries(grc, c, 0, 0xFF000000u, TStrokeDash::Solid, false);
    }
    if (pvalues) grlineseries(grc, p, 0, 0xFFFF0000u, TStrokeDash::Solid, false);
  }
  grautoscale(grc, false, false);
  grsetscale(grc);
}

} // namespace autoassoc
