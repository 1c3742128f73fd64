#include "analyses/regression/waPLS.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <QStringList>

#include "analyses/regression/matcalibration.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/linsolve.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace wapls {

namespace {

// A component whose weighted sum of squares falls this far below that of the centred
// environmental values (or below its own before the earlier components were taken out) carries
// nothing but rounding: the regression on it is singular.
constexpr double vanishing = 1e-20;
constexpr double collinear = 1e-12;

} // namespace

namespace {

// readdata and takedata: `row(i)` gives row i of the record, its first column the environmental
// value, then the taxa, to be made row i of Y or pal (a missing taxon 0).
template <class Row>
QString readrows(const Tmyarray& sel, Data& d, Row row)
{
  calibration::Layout l;
  const QString refused = calibration::readlayout(sel, l);
  if (!refused.isEmpty()) return refused;
  Data r;
  r.ntax = l.ntax;
  r.nmod = l.nmod;
  r.npal = l.npal;
  // The rows come one at a time: no row is held twice.
  r.Y = TarrayDD(static_cast<std::size_t>(r.nmod) + 1);
  r.pal = TarrayDD(static_cast<std::size_t>(r.npal) + 1);
  r.Y[0] = r.pal[0] = newvector(r.ntax);
  r.x = newvector(r.nmod);
  const auto shifted = [&](int i, TarrayD& into) {
    TarrayD v = row(i);
    const double env = v[1];
    v[0] = 0;
    for (int k = 1; k <= r.ntax; ++k) v[k] = ismissing(v[k + 1]) ? 0.0 : v[k + 1];
    v.resize(static_cast<std::size_t>(r.ntax) + 1);
    into = std::move(v);
    return env;
  };
  for (int i = 1; i <= r.nmod; ++i) {
    r.x[i] = shifted(i, r.Y[i]);
    double sum = 0;
    for (int k = 1; k <= r.ntax; ++k) sum += r.Y[i][k];
    if (sum == 0) return QStringLiteral("Row %1 has zero total").arg(sel.rownames.value(i - 1));
  }
  for (int k = 1; k <= r.ntax; ++k) {
    double sum = 0;
    for (int i = 1; i <= r.nmod; ++i) sum += r.Y[i][k];
    if (sum == 0) return QStringLiteral("Column %1 has zero total").arg(sel.colnames.value(k));
  }
  for (int i = 1; i <= r.npal; ++i) shifted(r.nmod + i, r.pal[i]);
  d = std::move(r);
  return {};
}

} // namespace

QString readdata(const Tmyarray& sel, Data& d)
{
  return readrows(sel, d, [&sel](int i) { return sel.arr[static_cast<std::size_t>(i)]; });
}

QString takedata(Tmyarray& sel, Data& d)
{
  const QString refused = readrows(sel, d, [&sel](int i) { return std::move(sel.arr[static_cast<std::size_t>(i)]); });
  sel.arr = TarrayDD();
  return refused;
}

Status fit(const Data& d, int leftout, int ncomp, Fit& f)
{
  // Training sample i is modern sample t(i); a fit holds no copy of the data, nor more than its
  // scores and residuals, so that several left-out fits go at once in little memory.
  const bool all = leftout < 1 || leftout > d.nmod;
  const int n = all ? d.nmod : d.nmod - 1, ntax = d.ntax;
  const auto t = [all, leftout](int i) { return !all && i >= leftout ? i + 1 : i; };
  f = Fit();
  f.ncomp = ncomp;
  if (n == 0) return Status::Singular;
  TarrayD R = newvector(n), C = newvector(ntax);
  double N = 0;
  for (int i = 1; i <= n; ++i) {
    const TarrayD& y = d.Y[t(i)];
    double s = 0;
    for (int k = 1; k <= ntax; ++k) {
      s += y[k];
      C[k] += y[k];
    }
    R[i] = s;
    N += s;
  }
  for (int k = 1; k <= ntax; ++k)
    if (C[k] == 0) return Status::NoTaxonTotal;
  double xbar = 0;
  for (int i = 1; i <= n; ++i) xbar += R[i] * d.x[t(i)];
  xbar /= N;
  // The centred values times a power of two that brings them near 1 (exact, so data times 2^k
  // give the same bits), so that the sums of squares of the components neither vanish nor
  // overflow; what is shown goes back to the data's units.
  double big = 0;
  for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(d.x[t(i)] - xbar));
  const double unit = big > 0 && std::isfinite(big) ? binaryscale(big) : 1.0;
  const auto x = [&](int i) { return (d.x[t(i)] - xbar) * unit; };
  TarrayD r = newvector(n), u = newvector(ntax);
  double scale = 0;
  for (int i = 1; i <= n; ++i) {
    r[i] = x(i);
    scale += R[i] * r[i] * r[i];
  }
  if (!(scale > 0)) return Status::Singular;
  f.allr = newmatrix(ncomp, n);
  f.allu = newmatrix(ncomp, ntax);
  // [a][b] the weighted mean products of the regression's columns, [a][0] of column a with x.
  TarrayDD sums = newmatrix(ncomp + 1, ncomp + 1);
  for (int j = 1; j <= ncomp; ++j) {
    for (int k = 1; k <= ntax; ++k) u[k] = 0;
    for (int i = 1; i <= n; ++i) {
      const TarrayD& y = d.Y[t(i)];
      const double ri = r[i];
      for (int k = 1; k <= ntax; ++k) u[k] += y[k] * ri;
    }
    for (int k = 1; k <= ntax; ++k) u[k] /= C[k];
    double before = 0;
    for (int i = 1; i <= n; ++i) {
      const TarrayD& y = d.Y[t(i)];
      double s = 0;
      for (int k = 1; k <= ntax; ++k) s += y[k] * u[k];
      r[i] = s / R[i];
      before += R[i] * r[i] * r[i];
    }
    // Made orthogonal to the earlier components (of unit weighted norm) and scaled to unit
    // weighted norm itself; the taxon scores take the same coefficients, so that every sample
    // score stays the weighted average of its taxa's scores and the model estimates a training
    // sample at its fitted value.
    for (int e = 1; e < j; ++e) {
      double s = 0;
      for (int i = 1; i <= n; ++i) s += R[i] * r[i] * f.allr[e][i];
      s /= N;
      for (int i = 1; i <= n; ++i) r[i] -= s * f.allr[e][i];
      for (int k = 1; k <= ntax; ++k) u[k] -= s * f.allu[e][k];
    }
    double after = 0;
    for (int i = 1; i <= n; ++i) after += R[i] * r[i] * r[i];
    if (before <= vanishing * scale || after <= collinear * before) return Status::Singular;
    const double norm = std::sqrt(after / N);
    for (int i = 1; i <= n; ++i) r[i] /= norm;
    for (int k = 1; k <= ntax; ++k) u[k] /= norm;
    f.allr[j] = r;
    f.allu[j] = u;
    // Weighted least squares of x on (1, allr[1..j]). The earlier components' sums do not change:
    // only those of the new one are made.
    const int m = j + 1;
    auto column = [&](int c, int i) { return c == 1 ? 1.0 : f.allr[c - 1][i]; };
    for (int a = j == 1 ? 1 : m; a <= m; ++a) {
      for (int b = 1; b <= a; ++b) {
        double s = 0;
        for (int i = 1; i <= n; ++i) s += R[i] * column(b, i) * column(a, i);
        sums[b][a] = sums[a][b] = s / N;
      }
      double s = 0;
      for (int i = 1; i <= n; ++i) s += R[i] * column(a, i) * x(i);
      sums[a][0] = s / N;
    }
    TarrayDD A = newmatrix(m, m), B = newmatrix(m, 1);
    for (int a = 1; a <= m; ++a) {
      for (int b = 1; b <= m; ++b) A[a][b] = sums[a][b];
      B[a][1] = sums[a][0];
    }
    int err = 0;
    {
      MessageCollector quiet;   // the caller reports a failed fit once
      Gauss(A, m, B, 1, err);
    }
    if (err != 0) return Status::Singular;
    f.beta = newvector(m);
    for (int a = 1; a <= m; ++a) f.beta[a] = B[a][1];
    for (int i = 1; i <= n; ++i) {
      double s = f.beta[1];
      for (int p = 1; p <= j; ++p) s += f.beta[p + 1] * f.allr[p][i];
      r[i] = x(i) - s;
    }
  }
  f.temp_bias = xbar;
  // The fitted values of the fit to all samples; a left-out fit needs only its coefficients.
  if (all) {
    f.xhat = newvector(n);
    for (int i = 1; i <= n; ++i) {
      double s = f.beta[1];
      for (int p = 1; p <= ncomp; ++p) s += f.beta[p + 1] * f.allr[p][i];
      f.xhat[i] = s / unit + xbar;
    }
  }
  f.b = newvector(ntax);
  for (int k = 1; k <= ntax; ++k) {
    double s = f.beta[1];
    for (int p = 1; p <= ncomp; ++p) s += f.beta[p + 1] * f.allu[p][k];
    f.b[k] = s / unit;
  }
  // The coefficients in the data's units; the scores have unit weighted norm and no units.
  f.beta[1] /= unit;
  for (int p = 1; p <= ncomp; ++p) f.beta[p + 1] /= unit;
  return Status::Ok;
}

double estimate(const Fit& f, const TarrayD& y, int ntax)
{
  double s = 0, t = 0;
  for (int k = 1; k <= ntax; ++k) {
    s += y[k] * f.b[k];
    t += y[k];
  }
  return t == 0 ? MISSING_VALUE : s / t + f.temp_bias;
}

double computepls(const Data& d, int ncomp, int crossval, Result& r)
{
  Fit f;
  const Status st = fit(d, crossval, ncomp, f);
  if (crossval > 0) return st == Status::Ok ? estimate(f, d.Y[crossval], d.ntax) : MISSING_VALUE;
  r.fitted = st == Status::Ok;
  r.xhat = newvector(d.nmod);
  r.xpal = newvector(d.npal);
  for (int i = 1; i <= d.nmod; ++i) r.xhat[i] = r.fitted ? f.xhat[i] : MISSING_VALUE;
  for (int i = 1; i <= d.npal; ++i) r.xpal[i] = r.fitted ? estimate(f, d.pal[i], d.ntax) : MISSING_VALUE;
  r.model = std::move(f);
  return r.fitted ? 0 : MISSING_VALUE;
}

namespace {

// What the fits leaving out one modern sample share. A fit's sample scores are Y u / R for its
// taxon scores u, so every weighted sum over its training samples is a form in the taxon totals,
// G = sum of y (y / R)' and sum of y x over all modern samples, less the left-out sample's own
// term: a left-out fit then costs a few products with G, not passes over every sample.
struct Pooled {
  TarrayD R, C;            // [1..nmod] sample totals, [1..ntax] taxon totals
  std::vector<double> G;   // ntax x ntax, row k (0-based) at k * ntax
  TarrayD yx;              // [1..ntax] sum of y (x - xbar) unit
  double N = 0, xbar = 0, unit = 1, Q = 0;   // Q: sum of R ((x - xbar) unit)^2
  int high[2] = {1, 1}, low[2] = {1, 1};      // the samples of the two largest and two smallest x
  std::vector<int> sole;   // [0..ntax) the one sample a taxon is in, 0 for none or several
};

// The pooled sums, or false when keepgoing answered false. G goes on the worker threads in
// blocks of its rows; each entry is summed over the samples in their order, so that its bits do not
// depend on the threads.
bool pool(const Data& d, Pooled& p, const std::function<bool(double)>& keepgoing, double share)
{
  const int n = d.nmod, ntax = d.ntax;
  p.R = newvector(n);
  p.C = newvector(ntax);
  std::vector<int> in(static_cast<std::size_t>(ntax), 0);
  p.sole.assign(static_cast<std::size_t>(ntax), 0);
  for (int i = 1; i <= n; ++i) {
    const TarrayD& y = d.Y[i];
    double s = 0;
    for (int k = 1; k <= ntax; ++k) {
      s += y[k];
      p.C[k] += y[k];
      if (y[k] != 0 && in[static_cast<std::size_t>(k) - 1]++ == 0) p.sole[static_cast<std::size_t>(k) - 1] = i;
    }
    p.R[i] = s;
    p.N += s;
  }
  for (int i = 1; i <= n; ++i) p.xbar += p.R[i] * d.x[i];
  p.xbar /= p.N;
  double big = 0;
  for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(d.x[i] - p.xbar));
  const auto extremes = [&](auto beyond, int* a) {
    a[0] = 1;
    a[1] = n >= 2 ? 2 : 1;
    if (beyond(a[1], a[0])) std::swap(a[0], a[1]);
    for (int i = 3; i <= n; ++i)
      if (beyond(i, a[0])) {
        a[1] = a[0];
        a[0] = i;
      } else if (beyond(i, a[1])) a[1] = i;
  };
  extremes([&](int a, int b) { return d.x[a] > d.x[b]; }, p.high);
  extremes([&](int a, int b) { return d.x[a] < d.x[b]; }, p.low);
  for (std::size_t k = 0; k < p.sole.size(); ++k)
    if (in[k] != 1) p.sole[k] = 0;
  p.unit = big > 0 && std::isfinite(big) ? binaryscale(big) : 1.0;
  p.yx = newvector(ntax);
  for (int i = 1; i <= n; ++i) {
    const double xc = (d.x[i] - p.xbar) * p.unit;
    p.Q += p.R[i] * xc * xc;
    for (int k = 1; k <= ntax; ++k) p.yx[k] += d.Y[i][k] * xc;
  }
  p.G.assign(static_cast<std::size_t>(ntax) * static_cast<std::size_t>(ntax), 0.0);
  // Rows of G in blocks of about a fifth of a second's work on all threads between the questions.
  const double rowwork = 2.0 * n * ntax;
  const int threads = std::max(1, workerthreads());
  const int rows = static_cast<int>(std::clamp(2e8 * threads / rowwork, std::min<double>(threads, ntax), static_cast<double>(ntax)));
  for (int from = 0; from < ntax; from += rows) {
    if (keepgoing && !keepgoing(share * from / ntax)) return false;
    parallelranges(from, std::min(ntax, from + rows), [&](int k0, int k1) {
      std::vector<double> w(static_cast<std::size_t>(ntax));
      for (int i = 1; i <= n; ++i) {
        const TarrayD& y = d.Y[i];
        const double Ri = p.R[i];
        for (int l = 0; l < ntax; ++l) w[static_cast<std::size_t>(l)] = y[static_cast<std::size_t>(l) + 1] / Ri;
        for (int k = k0; k < k1; ++k) {
          const double yk = y[static_cast<std::size_t>(k) + 1];
          if (yk == 0) continue;
          double* g = p.G.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(ntax);
          for (int l = 0; l < ntax; ++l) g[l] += yk * w[static_cast<std::size_t>(l)];
        }
      }
    }, rowwork);
  }
  return true;
}

// The estimate of modern sample i by the fit to the others made from the pooled sums, the
// steps of `fit` one for one; NaN where that fit is to be made over the samples instead: where
// the sample holds nearly all of the total weight, of a taxon or of the spread of x, and where a
// component comes near vanishing or the regression near singular, so that those decisions are
// always made on the samples themselves.
double leftoutestimate(const Data& d, const Pooled& p, int i, int ncomp)
{
  constexpr double fallback = std::numeric_limits<double>::quiet_NaN();
  const int ntax = d.ntax;
  const auto nt = static_cast<std::size_t>(ntax);
  const TarrayD& y = d.Y[static_cast<std::size_t>(i)];
  const double Ri = p.R[i], xi = d.x[i], N = p.N - Ri;
  // The sums less the sample's term keep three digits at least, of the weight, of every taxon's
  // total and of the diagonal of G (which bounds the rest of it).
  constexpr double kept = 1e-3;
  if (!(N > kept * std::fabs(p.N))) return fallback;
  // A taxon in this sample alone has no total in the others: their fit cannot be made.
  for (std::size_t k = 0; k < nt; ++k)
    if (p.sole[k] == i) return MISSING_VALUE;
  std::vector<double> C(nt);
  for (std::size_t k = 0; k < nt; ++k) {
    C[k] = p.C[k + 1] - y[k + 1];
    const double gkk = p.G[k * nt + k];
    if (!(C[k] > kept * std::fabs(p.C[k + 1])) || !(gkk - y[k + 1] * (y[k + 1] / Ri) > kept * std::fabs(gkk))) return fallback;
  }
  // The training samples' weighted mean lies delta from that of all.
  const double delta = -Ri * (xi - p.xbar) / N, xbar = p.xbar + delta;
  const double top = d.x[p.high[0] == i ? p.high[1] : p.high[0]], bottom = d.x[p.low[0] == i ? p.low[1] : p.low[0]];
  const double big = std::max(std::fabs(top - xbar), std::fabs(bottom - xbar));
  const double unit = big > 0 && std::isfinite(big) ? binaryscale(big) : 1.0, ratio = unit / p.unit;
  const double own = (xi - p.xbar) * p.unit, shift = delta * unit;
  const double scale = ratio * ratio * (p.Q - Ri * own * own) - N * shift * shift;
  if (!(scale > kept * ratio * ratio * p.Q) || !std::isfinite(scale)) return fallback;
  std::vector<double> bx(nt);   // sum over the training samples of y (x - xbar) unit
  for (std::size_t k = 0; k < nt; ++k) bx[k] = ratio * (p.yx[k + 1] - y[k + 1] * own) - C[k] * shift;
  // G of the training samples times v.
  const auto times = [&](const std::vector<double>& v, std::vector<double>& out) {
    double s = 0;
    for (std::size_t l = 0; l < nt; ++l) s += y[l + 1] * v[l];
    s /= Ri;
    for (std::size_t k = 0; k < nt; ++k) {
      const double* g = p.G.data() + k * nt;
      double t = 0;
      for (std::size_t l = 0; l < nt; ++l) t += g[l] * v[l];
      out[k] = t - y[k + 1] * s;
    }
  };
  const auto dot = [nt](const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (std::size_t k = 0; k < nt; ++k) s += a[k] * b[k];
    return s;
  };
  std::vector<std::vector<double>> allu, h;   // the components' taxon scores, G times them
  std::vector<double> u(nt), g(nt);
  TarrayD beta;
  for (int j = 1; j <= ncomp; ++j) {
    for (std::size_t k = 0; k < nt; ++k) {
      double s = bx[k];
      if (j > 1) {
        s -= beta[1] * C[k];
        for (int e = 1; e < j; ++e) s -= beta[static_cast<std::size_t>(e) + 1] * h[static_cast<std::size_t>(e) - 1][k];
      }
      u[k] = s / C[k];
    }
    times(u, g);
    const double before = dot(u, g);
    for (int e = 1; e < j; ++e) {
      const auto ue = static_cast<std::size_t>(e) - 1;
      const double s = dot(u, h[ue]) / N;
      for (std::size_t k = 0; k < nt; ++k) u[k] -= s * allu[ue][k];
    }
    times(u, g);
    const double after = dot(u, g);
    if (!(before > 1e-10 * scale) || !(after > 1e-10 * before) || !std::isfinite(before)) return fallback;
    const double norm = std::sqrt(after / N);
    for (std::size_t k = 0; k < nt; ++k) {
      u[k] /= norm;
      g[k] /= norm;
    }
    allu.push_back(u);
    h.push_back(g);
    const int m = j + 1;
    TarrayDD A = newmatrix(m, m), B = newmatrix(m, 1);
    A[1][1] = 1;
    for (int a = 2; a <= m; ++a) {
      const std::vector<double>& ua = allu[static_cast<std::size_t>(a) - 2];
      A[1][a] = A[a][1] = dot(C, ua) / N;
      for (int b = a; b <= m; ++b) A[a][b] = A[b][a] = dot(ua, h[static_cast<std::size_t>(b) - 2]) / N;
      B[a][1] = dot(ua, bx) / N;
    }
    int err = 0;
    {
      MessageCollector quiet;
      Gauss(A, m, B, 1, err);
    }
    if (err != 0) return fallback;
    beta = newvector(m);
    for (int a = 1; a <= m; ++a) beta[a] = B[a][1];
  }
  double s = 0, t = 0;
  for (std::size_t k = 0; k < nt; ++k) {
    double b = beta[1];
    for (int e = 1; e <= ncomp; ++e) b += beta[static_cast<std::size_t>(e) + 1] * allu[static_cast<std::size_t>(e) - 1][k];
    s += y[k + 1] * (b / unit);
    t += y[k + 1];
  }
  const double est = s / t + xbar;
  return std::isfinite(est) ? est : fallback;
}

} // namespace

Result compute(const Data& d, int ncomp, const std::function<bool(double)>& keepgoing)
{
  Result r;
  computepls(d, ncomp, 0, r);
  r.crossval = newvector(d.nmod);
  // From the pooled sums a left-out fit costs a few products with the taxa's G where one over the
  // samples passes over all of them twice a component: they serve where that is well below, G then
  // taking less memory than the numbers. Fewer samples cannot fit what all of them cannot: where
  // the fit to all fails, no left-out fit is tried.
  const double ntax = d.ntax, overall = 2.0 * d.nmod * (ntax + 2) * ncomp, pooled = (4.0 * ncomp + 1) * ntax * ntax;
  if (!r.fitted) {
    for (int i = 1; i <= d.nmod; ++i) r.crossval[i] = MISSING_VALUE;
  } else if (2 * pooled < overall) {
    Pooled p;
    const double each = 4.0 * ncomp * ntax * (ntax + 2) + ncomp * (ncomp + 1.0) * (ncomp + 2) * (ntax + ncomp) / 3;
    const double build = d.nmod * ntax * ntax, share = build / (build + d.nmod * each);
    if (!pool(d, p, keepgoing, share)) {
      r.stopped = true;
      return r;
    }
    // Blocks of about a tenth of a second between the questions, and of a twentieth of the
    // samples at most, so that the progress shown moves on evenly. A sample the pooled sums do
    // not serve costs a fit over all the others, far more than the estimate, so each block is
    // sized by the time the one before took, the first small.
    const int most = static_cast<int>(std::clamp(std::min(2e8 / each, d.nmod / 20.0), 1.0, static_cast<double>(d.nmod)));
    int block = std::min(most, 16 * std::max(1, workerthreads()));
    for (int from = 1, to = 1; from <= d.nmod; from = to) {
      if (keepgoing && !keepgoing(share + (1 - share) * (from - 1) / d.nmod)) {
        r.stopped = true;
        return r;
      }
      to = std::min(d.nmod + 1, from + block);
      const auto start = std::chrono::steady_clock::now();
      parallelranges(from, to, [&](int a, int b) {
        for (int i = a; i < b; ++i) {
          double e = leftoutestimate(d, p, i, ncomp);
          if (std::isnan(e)) {
            Result unused;
            e = computepls(d, ncomp, i, unused);
          }
          r.crossval[static_cast<std::size_t>(i)] = e;
        }
      }, each);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      block = static_cast<int>(std::clamp(took > 0 ? block * 0.1 / took : 2.0 * block, 1.0, std::min(2.0 * block, static_cast<double>(most))));
    }
  } else {
    // The left-out fits over the samples are independent: they go on as many worker threads as
    // keep their memory within that of the numbers, in blocks of about a fifth of a second at most
    // (steps of about a nanosecond), between which the caller reports the share done. A fit holds
    // its scores and residuals, (ncomp + 2) doubles a sample, which take about three times that
    // in the pool of the thread's allocator; it passes over every modern sample for every
    // component.
    const double numbers = 8.0 * (d.nmod + d.npal) * (d.ntax + 1), held = 3 * 8.0 * d.nmod * (ncomp + 2);
    const int threads = static_cast<int>(std::clamp(numbers / held, 1.0, static_cast<double>(std::max(1, workerthreads()))));
    const double work = 8.0 * d.nmod * (d.ntax + 2) * ncomp;
    const int block = threads * static_cast<int>(std::clamp(2e8 / work, 1.0, 8.0));
    for (int from = 1; from <= d.nmod; from += block) {
      if (keepgoing && !keepgoing(static_cast<double>(from - 1) / d.nmod)) {
        r.stopped = true;
        return r;
      }
      const int to = std::min(d.nmod + 1, from + block);
      parallelfor(threads, [&](int t) {
        for (int i = from + t; i < to; i += threads) {
          Result unused;
          r.crossval[static_cast<std::size_t>(i)] = computepls(d, ncomp, i, unused);
        }
      });
    }
  }
  for (int i = 1; i <= d.nmod; ++i)
    if (ismissing(r.crossval[i])) ++r.failed;
  r.rmse = calibration::rms(d.x, r.xhat, d.nmod);
  r.rmsep = calibration::rms(d.x, r.crossval, d.nmod);
  return r;
}

void filltables(CellGrid& recon, CellGrid& crossval, const Data& d, const Result& r, const QStringList& rownames,
                const QString& env)
{
  auto text = [](double x, int digits, char separator) {
    return ismissing(x) ? notcomputablestring() : resulttextin(x, digits, separator);
  };
  const int nmod = d.nmod, npal = d.npal;
  {
    CellGridUpdate update(recon);
    recon.clear();
    recon.setSize(npal + 1, 2);
    recon.setCell(0, 0, QStringLiteral("Sample"));
    recon.setCell(0, 1, env);
    const auto xpal = std::make_shared<const TarrayD>(r.xpal);
    recon.setTexts(1, 0, npal, 2, [rownames, xpal, nmod, text](int i, int j, char separator) {
      return j == 0 ? rownames.value(nmod + i) : text((*xpal)[static_cast<std::size_t>(i) + 1], 4, separator);
    });
  }
  CellGridUpdate update(crossval);
  crossval.clear();
  crossval.setSize(nmod + 1, 4);
  crossval.setCell(0, 1, env);
  crossval.setCell(0, 2, QStringLiteral("Reconstructed"));
  crossval.setCell(0, 3, QStringLiteral("Residual"));
  const auto x = std::make_shared<const TarrayD>(d.x), est = std::make_shared<const TarrayD>(r.crossval);
  crossval.setTexts(1, 0, nmod, 4, [rownames, x, est, text](int i, int j, char separator) {
    const auto k = static_cast<std::size_t>(i) + 1;
    switch (j) {
    case 0: return rownames.value(i);
    case 1: return text((*x)[k], 5, separator);
    case 2: return text((*est)[k], 5, separator);
    default: return ismissing((*est)[k]) ? notcomputablestring() : text((*est)[k] - (*x)[k], 5, separator);
    }
  });
}

} // namespace wapls
