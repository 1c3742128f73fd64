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
  associate(x, cn, r, {});
  return r;
}

bool associate(const std::vector<double>& x, int cn, Result& r, const std::function<bool(double)>& keepgoing)
{
  r = Result();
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
  // Each lag is a pass over the series: a long series is asked every few lags.
  for (int l = 0; l < cn; ++l) {
    if (keepgoing && l % 16 == 0 && !keepgoing(static_cast<double>(l) / cn)) return false;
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
  return true;
}

namespace {

struct Enumeration {
  std::vector<double> w; // 1-based work vector
  int n = 0, cn = 0;
  const std::vector<double>* observed = nullptr;
  std::vector<double> counts;
  double total = 0;
  const std::function<bool(double)>* keepgoing = nullptr;
  bool stopped = false;
  long long visits = 0;
  // The share of the arrangements gone through, from the choices at the first few levels: the
  // share before the branch taken at each level, and the share of one branch.
  static constexpr int tracked = 4;
  double before[tracked + 1] = {0, 0, 0, 0, 0}, width[tracked + 1] = {1, 1, 1, 1, 1};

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
    const int depth = std::min(n - pos, tracked);
    if ((++visits & 4095) == 1 && *keepgoing && !(*keepgoing)(before[depth])) {
      stopped = true;
      return;
    }
    if (pos == 1) {
      finish();
      return;
    }
    // The distinct states that can stand at pos: one branch each.
    const auto first = [&](int i) {
      int k = pos;
      while (k > i && !same(w[static_cast<std::size_t>(k)], w[static_cast<std::size_t>(i)])) --k;
      return k == i;
    };
    int branches = 0, taken = 0;
    if (depth < tracked)
      for (int i = 1; i <= pos; ++i) branches += first(i);
    for (int i = 1; i <= pos; ++i) {
      if (!first(i)) continue;
      if (depth < tracked) {
        width[depth + 1] = width[depth] / branches;
        before[depth + 1] = before[depth] + width[depth + 1] * taken++;
      }
      std::swap(w[static_cast<std::size_t>(i)], w[static_cast<std::size_t>(pos)]);
      if (!(pos < n && same(w[static_cast<std::size_t>(pos + 1)], w[static_cast<std::size_t>(pos)]))) run(pos - 1);
      std::swap(w[static_cast<std::size_t>(i)], w[static_cast<std::size_t>(pos)]);
      if (stopped) return;
    }
  }
};

} // namespace

bool norep_perm(const std::vector<double>& x, Result& r, const std::function<bool(double)>& keepgoing)
{
  Enumeration e;
  e.n = static_cast<int>(x.size());
  e.cn = static_cast<int>(r.cvec.size());
  e.w.assign(1, 0);
  e.w.insert(e.w.end(), x.begin(), x.end());
  e.observed = &r.cvec;
  e.counts.assign(r.cvec.size(), 0.0);
  e.keepgoing = &keepgoing;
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
