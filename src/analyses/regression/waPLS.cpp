#include "analyses/regression/waPLS.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QStringList>

#include "analyses/regression/matcalibration.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/linsolve.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"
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
    // Weighted least squares of x on (1, allr[1..j]).
    const int m = j + 1;
    TarrayDD A = newmatrix(m, m), B = newmatrix(m, 1);
    auto column = [&](int c, int i) { return c == 1 ? 1.0 : f.allr[c - 1][i]; };
    for (int a = 1; a <= m; ++a) {
      for (int b = a; b <= m; ++b) {
        double s = 0;
        for (int i = 1; i <= n; ++i) s += R[i] * column(a, i) * column(b, i);
        A[a][b] = A[b][a] = s / N;
      }
      double s = 0;
      for (int i = 1; i <= n; ++i) s += R[i] * column(a, i) * x(i);
      B[a][1] = s / N;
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

Result compute(const Data& d, int ncomp, const std::function<bool(double)>& keepgoing)
{
  Result r;
  computepls(d, ncomp, 0, r);
  r.crossval = newvector(d.nmod);
  // The left-out fits are independent: they go on as many worker threads as keep their memory
  // within that of the numbers, in blocks of about a fifth of a second at most (steps of about a
  // nanosecond), between which the caller reports the share done. A fit holds its scores and
  // residuals, (ncomp + 2) doubles a sample, which take about three times that in the pool of the
  // thread's allocator; it passes over every modern sample for every component.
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
