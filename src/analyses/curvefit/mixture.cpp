#include "analyses/curvefit/mixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/grhistogram.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

namespace mixture {

namespace {
QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
} // namespace

bool readvalues(const Tcolumns& columns, Values& v)
{
  if (columns.numcolumns != 1) {
    dialogs().error(QStringLiteral("One column must be selected"));
    return false;
  }
  const Tcolumn& col = *columns.columnlist[0];
  Values r;
  r.vecorg = newvector(0);
  const int off = std::max(0, col.firstrow - columns.firstrow);
  for (int i = 1; i <= col.nall && i < static_cast<int>(col.vec.size()); ++i)
    if (!ismissing(col.vec[i])) {
      r.vecorg.push_back(col.vec[i]);
      r.names.append(columns.rownames.value(off + i - 1));
    }
  r.N = static_cast<int>(r.vecorg.size()) - 1;
  if (r.N < 5) {
    dialogs().error(QStringLiteral("More than 4 values must be given"));
    return false;
  }
  v = std::move(r);
  return true;
}

int mixture(const TarrayD& x, const TarrayD& n, int m, int N, Family a, int g, TarrayD& alpha, TarrayD& mu,
            TarrayD& sigma, double tol, double& logl, int& counter, int maxiter, const Keepgoing& keepgoing)
{
  // An iteration costs some 30 m g steps.
  const int every = std::max(1, static_cast<int>(1e6 / (30.0 * std::max(m, 1) * std::max(g, 1))));
  int ifault = 0;
  counter = 0;
  double previous = 0;
  bool changing = true;
  TarrayD newalpha = newvector(g), newmu = newvector(g), newsigma = newvector(g);
  TarrayD f = newvector(g), S1 = newvector(g), S2 = newvector(g), S3 = newvector(g), logmu = newvector(g),
          inverse = newvector(g);
  while (changing && ifault == 0) {
    if (counter >= maxiter) {
      ifault = capfault;
      break;
    }
    if (keepgoing && counter % every == 0 && !keepgoing(static_cast<double>(counter) / maxiter)) {
      ifault = stopfault;
      break;
    }
    ++counter;
    for (int j = 1; j <= g && ifault == 0; ++j) {
      if (alpha[j] > 1 || alpha[j] <= 0) ifault = 2;
      else if (mu[j] > x[m] || mu[j] < x[1]) ifault = 3;
      else if (a == Family::Normal && sigma[j] <= 0) ifault = 4;
    }
    if (ifault == 0 && a == Family::Normal)
      for (int j = 1; j <= g && ifault == 0; ++j)
        for (int l = j + 1; l <= g && ifault == 0; ++l)
          if (mu[j] == mu[l]) ifault = sigma[j] == sigma[l] ? 9 : 8;
    for (int j = 1; j <= g && ifault == 0; ++j)
      if (!std::isfinite(alpha[j]) || !std::isfinite(mu[j]) || (a == Family::Normal && !std::isfinite(sigma[j])))
        ifault = 5;
    if (ifault != 0) break;
    // Each component's log density once per iteration: the log of the spread (normal) or of the
    // mean (exponential, Poisson), the spread or the mean inverted.
    for (int j = 1; j <= g; ++j) {
      const double scale = a == Family::Normal ? sigma[j] : mu[j];
      logmu[j] = std::log(scale);
      inverse[j] = 1 / scale;
    }

    // One pass over the values: each value's terms, its mixture density and its share of the
    // sums of every component's update. The terms are taken in logs and the mixture as its largest
    // term times the sum of the others relative to it: e^(x ln mu - mu) itself overflows for
    // counts above about 150, and a normal or exponential density of a value far from every
    // component vanishes.
    std::fill(S1.begin(), S1.end(), 0.0);
    std::fill(S2.begin(), S2.end(), 0.0);
    std::fill(S3.begin(), S3.end(), 0.0);
    double ll = 0;
    for (int i = 1; i <= m; ++i) {
      const double xi = x[i];
      double top = -std::numeric_limits<double>::infinity();
      for (int j = 1; j <= g; ++j) {
        if (a == Family::Normal) {
          const double z = (xi - mu[j]) * inverse[j];
          f[j] = -z * z / 2 - logmu[j];
        } else if (a == Family::Exponential) {
          f[j] = -xi * inverse[j] - logmu[j];
        } else {
          f[j] = xi * logmu[j] - mu[j];
        }
        top = std::max(top, f[j]);
      }
      double pi = 0;
      for (int j = 1; j <= g; ++j) {
        f[j] = std::exp(f[j] - top);
        pi += alpha[j] * f[j];
      }
      ll += n[i] * (top + std::log(pi));
      const double scale = n[i] / pi;
      for (int j = 1; j <= g; ++j) {
        const double w = f[j] * scale;
        S1[j] += w;
        S2[j] += w * xi;
        if (a == Family::Normal) S3[j] += w * (xi - mu[j]) * (xi - mu[j]);
      }
    }
    if (!std::isfinite(ll)) {
      ifault = 5;
      break;
    }
    logl = ll;

    double sumalpha = 0;
    for (int j = 1; j <= g; ++j) {
      newmu[j] = S2[j] / S1[j];
      newalpha[j] = j < g ? alpha[j] * S1[j] / N : 1 - sumalpha;
      sumalpha += newalpha[j];
      if (a == Family::Normal) newsigma[j] = std::sqrt(S3[j] / S1[j]);
    }
    changing = std::abs(previous - logl) > tol;
    previous = logl;
    for (int j = 1; j <= g; ++j) {
      alpha[j] = newalpha[j];
      mu[j] = newmu[j];
      if (a == Family::Normal) sigma[j] = newsigma[j];
    }
  }
  return ifault;
}

Fit compute(const TarrayD& values, int N, int g, Family family, const std::function<double()>& uniform, int maxiter,
            const Keepgoing& keepgoing)
{
  Fit fit;
  fit.family = family;
  fit.g = g;
  fit.N = N;
  TarrayD vec(values.begin(), values.begin() + N + 1);
  sortvector(N, vec);
  TarrayD x = newvector(0), n = newvector(0);
  for (int i = 1; i <= N; ++i) {
    if (i == 1 || vec[i] != x.back()) {
      x.push_back(vec[i]);
      n.push_back(1);
    } else {
      n.back() += 1;
    }
  }
  const int m = static_cast<int>(x.size()) - 1;
  // Normal and exponential components fit the values times a power of two that brings them near
  // 1 (exact, so the fit is that of unit scale): squares of deviations of values near the ends of
  // the range would overflow or vanish. Counts stay counts.
  const double unit = family == Family::Poisson ? 1.0 : binaryscale(std::max(std::fabs(vec[1]), std::fabs(vec[N])));
  for (int i = 1; i <= m; ++i) x[i] *= unit;
  const double lo = vec[1] * unit, hi = vec[N] * unit, sd = stdevknown(vec) * unit;
  // The starts are drawn in order before the five runs, which are independent and run side by
  // side; the best is then chosen in run order, so the result does not depend on the threads.
  struct Run {
    TarrayD alpha, mu, sigma;
    double logl = 0;
    int counter = 0, ifault = 0;
  };
  std::vector<Run> runs(5);
  for (Run& r : runs) {
    r.alpha = newvector(g);
    r.mu = newvector(g);
    r.sigma = newvector(g);
    for (int j = 1; j <= g; ++j) {
      r.alpha[j] = 1.0 / g;
      r.mu[j] = uniform() * (hi - lo) + lo;
      r.sigma[j] = sd / g;
    }
  }
  // Some tens of EM iterations over the distinct values and components, often more.
  parallelfor(5, [&](int k) {
    Run& r = runs[static_cast<std::size_t>(k)];
    r.ifault = mixture(x, n, m, N, family, g, r.alpha, r.mu, r.sigma, 1e-5, r.logl, r.counter, maxiter, keepgoing);
  }, 1000.0 * m * g);
  for (const Run& r : runs)
    if (r.ifault == stopfault) {
      fit.stopped = true;
      return fit;
    }
  double best = -std::numeric_limits<double>::infinity();
  for (const Run& r : runs) {
    if (r.ifault == capfault) ++fit.capped;
    if (r.ifault != 0) ++fit.faulty;
    fit.iterations += r.counter;
    // Only a faultless run counts: a fault means the fit left the model's bounds or collapsed.
    if (r.ifault == 0 && r.logl > best) {
      fit.pk = r.alpha;
      fit.mk = r.mu;
      fit.sk = r.sigma;
      best = r.logl;
      fit.failed = false;
    }
  }
  if (fit.failed) {
    // A library message: with the results of a background task.
    librarymessage((fit.capped == 5 ? QStringLiteral("Mixture analysis failed - no convergence in %1 iterations").arg(maxiter)
                                    : QStringLiteral("Mixture analysis failed - distribution is too far from model"))
                       .toStdString());
    fit.lhoodtext = fit.akatext = QStringLiteral("-");
    return fit;
  }
  // Back to the values' units: a density of the values times f is that of the values over f.
  for (int j = 1; j <= g; ++j) {
    fit.mk[j] /= unit;
    fit.sk[j] /= unit;
  }
  best += N * std::log(unit);
  fit.best = best;
  const int k = family == Family::Normal ? 3 * g : 2 * g;
  fit.lhoodtext = general(best, 4);
  fit.akatext = N - k - 1 == 0 ? notcomputablestring()
                               : general(2 * k - 2 * best + 2.0 * k * (k + 1) / (N - k - 1), 4);
  return fit;
}

double density(Family family, double mean, double sd, double v)
{
  switch (family) {
  case Family::Normal: {
    // In standard units, so that a spread near the ends of the range neither squares to 0 nor
    // overflows.
    if (!(sd > 0)) return 0;
    const double z = (v - mean) / sd;
    return std::exp(-z * z / 2) / (std::sqrt(2 * std::numbers::pi) * sd);
  }
  case Family::Exponential:
    return v < 0 ? 0 : std::exp(-v / mean) / mean;
  case Family::Poisson:
    return v < 0 ? 0 : std::exp(v * std::log(mean) - mean - lngamma9(v + 1));
  }
  return 0;
}

void fillgrids(CellGrid& numbers, CellGrid& assignments, const Values& values, const Fit& f)
{
  const bool normal = f.family == Family::Normal;
  const int g = f.failed ? 0 : f.g;
  {
    CellGridUpdate update(numbers);
    numbers.setSize(0, 0);
    numbers.setSize(g + 1, normal ? 3 : 2);
    numbers.setCell(0, 0, QStringLiteral("Prob"));
    numbers.setCell(0, 1, QStringLiteral("Mean"));
    if (normal) numbers.setCell(0, 2, QStringLiteral("Stdev"));
    for (int j = 1; j <= g; ++j) {
      numbers.setCell(j, 0, general(f.pk[j], 5));
      numbers.setCell(j, 1, general(f.mk[j], 5));
      if (normal) numbers.setCell(j, 2, general(f.sk[j], 5));
    }
  }
  CellGridUpdate update(assignments);
  assignments.setSize(0, 0);
  if (f.failed) return;
  assignments.setSize(values.N + 1, g + 2);
  for (int j = 1; j <= g; ++j) assignments.setCell(0, j, QStringLiteral("Group ") + QString::number(j));
  assignments.setCell(0, g + 1, QStringLiteral("Max group"));
  for (int i = 1; i <= values.N; ++i) {
    const double v = values.vecorg[i];
    assignments.setCell(i, 0, values.names.value(i - 1));
    int argmax = 1;
    double top = -1;
    for (int j = 1; j <= g; ++j) {
      const double d = f.pk[j] * density(f.family, f.mk[j], f.sk[j], v);
      assignments.setCell(i, j, general(d, 4));
      if (d > top) {
        top = d;
        argmax = j;
      }
    }
    assignments.setCell(i, g + 1, QString::number(argmax));
  }
}

void plot(grcontextP grc, const TarrayD& values, const Fit& f, PlotOptions& o)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = false;
  grc->xlabeltext = o.flip ? QStringLiteral("Frequency") : QString();
  grc->ylabeltext = o.flip ? QString() : QStringLiteral("Frequency");
  grsetscale(grc);
  grhistogram(grc, values, 0, 1, 0, o.numbins, o.startbin, o.endbin, false, o.kde, o.flip, false, false);
  grautoscale(grc, true, true);
  if (!f.failed && o.endbin > o.startbin && o.numbins >= 1) {
    int counted = 0;
    const int N = static_cast<int>(values.size()) - 1;
    for (int i = 1; i <= N; ++i) {
      int bin = static_cast<int>(std::trunc(o.numbins * (values[i] - o.startbin) / (o.endbin - o.startbin))) + 1;
      if (bin == o.numbins + 1) bin = o.numbins;
      if (bin >= 1 && bin <= o.numbins) ++counted;
    }
    const double A = counted * (o.endbin - o.startbin) / o.numbins;
    const double lo = o.flip ? grc->yscalestart : grc->xscalestart, hi = o.flip ? grc->yscaleend : grc->xscaleend;
    TarrayD t = newvector(100), h = newvector(100);
    for (int j = 1; j <= f.g; ++j) {
      for (int k = 1; k <= 100; ++k) {
        t[k] = lo + (hi - lo) * (k - 1) / 100.0;
        h[k] = A * f.pk[j] * density(f.family, f.mk[j], f.sk[j], t[k]);
      }
      graddpolyline(grc, t, h, 1, 0xFFFF0000u, TStrokeDash::Solid, o.flip);
    }
  }
  grautoscale(grc, false, false);
}

} // namespace mixture
