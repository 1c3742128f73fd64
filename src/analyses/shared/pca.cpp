#include "analyses/shared/pca.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/projection.h"
#include "numerics/qr.h"
#include "numerics/random.h"
#include "numerics/svd.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"
#include "workbench/reportmarkup.h"

namespace pca {

namespace {

QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }

// The imputation has settled when the root of the summed squared change of the fills, each in
// units of its column's standard deviation, falls below this.
constexpr double settled = 1e-8;

// A message for the user: an error dialog on the UI thread, shown when a background task ends.
void error(const std::string& text) { librarymessage(text); }

// Centres each column of x[1..rows] on its mean (as meanof takes it: a running sum of values far
// from zero rounds away their spread); with correlation also divides it by its standard deviation,
// taken from the deviations times a power of two near their size, so that a column of any scale
// the numbers hold is standardised (its squares would overflow or vanish). False at a column
// without variance (the caller speaks). `form`, when given, keeps the means (when centring) or
// the factors and deviations (with correlation), [1..N].
template <class Matrix>
bool centrescale(Matrix& x, int rows, int N, bool correlation, bool centre = true, Standardised* form = nullptr)
{
  if (form && centre) form->mean.assign(static_cast<std::size_t>(N) + 1, 0.0);
  if (form && correlation) {
    form->f.assign(static_cast<std::size_t>(N) + 1, 1.0);
    form->s.assign(static_cast<std::size_t>(N) + 1, 1.0);
    form->correlation = true;
  }
  std::vector<double> column(static_cast<std::size_t>(std::max(rows, 0)));
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= rows; ++i) column[static_cast<std::size_t>(i - 1)] = x[i][j];
    const double mean = centre ? meanof(column.data(), rows) : 0;
    if (form && centre) form->mean[static_cast<std::size_t>(j)] = mean;
    double big = 0;
    for (int i = 1; i <= rows; ++i) {
      x[i][j] -= mean;
      big = std::max(big, std::fabs(x[i][j]));
    }
    if (!correlation) continue;
    const double f = binaryscale(big);
    double ss = 0;
    for (int i = 1; i <= rows; ++i) ss += (x[i][j] * f) * (x[i][j] * f);
    const double s = std::sqrt(ss / (rows - 1));
    if (!(s > 0)) return false;
    if (form) {
      form->f[static_cast<std::size_t>(j)] = f;
      form->s[static_cast<std::size_t>(j)] = s;
    }
    for (int i = 1; i <= rows; ++i) x[i][j] = x[i][j] * f / s;
  }
  return true;
}

} // namespace

bool iterate_missing(TarrayDD& a, int M, int N, bool correlation, const Keepgoing& keepgoing)
{
  struct Cell {
    int i, j;
  };
  std::vector<Cell> missing;
  // Each column is standardised as m[j] + x / k[j]: with the correlation matrix k is the column's
  // reciprocal deviation, with the covariance matrix one power of two for all columns that brings
  // the largest deviation near 1, so that the decompositions neither overflow nor lose digits at
  // any scale of the data. The change of the fills is judged in units of each column's deviation
  // (sd), never in the data's own units.
  TarrayD m = newvector(N), k = newvector(N), sd = newvector(N);
  TarrayD column = newvector(M);
  const auto deviations = [&](int j) {
    for (int i = 1; i <= M; ++i) column[i] = a[i][j];
    return spreadknown(column);
  };
  double big = 0;
  for (int j = 1; j <= N; ++j) {
    const Spread spread = deviations(j);
    m[j] = spread.mean;
    sd[j] = spread.sd;
    if (correlation && !(sd[j] > 0)) {
      error("Zero variance in column");
      return false;
    }
    for (int i = 1; i <= M; ++i)
      if (!ismissing(a[i][j])) big = std::max(big, std::fabs(a[i][j] - m[j]));
  }
  const double f = binaryscale(big);
  for (int j = 1; j <= N; ++j) k[j] = correlation ? 1 / sd[j] : f;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      if (ismissing(a[i][j])) {
        missing.push_back({i, j});
        a[i][j] = 0;
      } else {
        a[i][j] = (a[i][j] - m[j]) * k[j];
      }
    }
  // A column whose known cells are all equal takes its one value; the test below needs a unit.
  for (int j = 1; j <= N; ++j)
    if (!(sd[j] > 0)) sd[j] = 1 / f;
  std::vector<double> p(missing.size(), 0.0);
  for (int c = 0;; ++c) {
    if (keepgoing && !keepgoing(c / 101.0)) return false;
    TarrayD w2;
    TarrayDD v;
    if (!rightsingular(a, M, N, w2, v)) {
      error("SVD did not converge");
      return false;
    }
    // The two largest components' prediction: U w V' = (a V) V' on those two axes.
    const int K = highindex(w2);
    const int comps = std::min(K, 2);
    // Predictions read the whole row, so they are made before any cell changes.
    std::vector<double> fills(missing.size());
    for (std::size_t q = 0; q < missing.size(); ++q) {
      const Cell& cell = missing[q];
      double fill = 0;
      for (int kk = 1; kk <= comps; ++kk) {
        double score = 0;
        for (int j = 1; j <= N; ++j) score += a[cell.i][j] * v[j][kk];
        fill += score * v[cell.j][kk];
      }
      fills[q] = fill;
    }
    for (std::size_t q = 0; q < missing.size(); ++q) a[missing[q].i][missing[q].j] = fills[q];
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) a[i][j] = a[i][j] / k[j] + m[j];
    double delta = 0;
    for (std::size_t q = 0; q < missing.size(); ++q) {
      const double now = a[missing[q].i][missing[q].j];
      const double change = (p[q] - now) / sd[missing[q].j];
      delta += change * change;
      p[q] = now;
    }
    if (std::sqrt(delta) < settled || c == 100) return true;
    for (int j = 1; j <= N; ++j) {
      const Spread spread = deviations(j);
      m[j] = spread.mean;
      if (correlation) {
        if (!(spread.sd > 0)) {
          error("Zero variance in column");
          return false;
        }
        k[j] = 1 / spread.sd;
      }
    }
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) a[i][j] = (a[i][j] - m[j]) * k[j];
  }
}

double corrvec(const TarrayDD& u, const TarrayDD& v, int n, int un, int vn)
{
  double su = 0, sv = 0;
  for (int i = 1; i <= n; ++i) {
    su += u[i][un];
    sv += v[i][vn];
  }
  const double mu = su / n, mv = sv / n;
  double suu = 0, svv = 0, suv = 0, quu = 0, qvv = 0, quv = 0;
  for (int i = 1; i <= n; ++i) {
    const double a = u[i][un], b = v[i][vn];
    suu += (a - mu) * (a - mu);
    svv += (b - mv) * (b - mv);
    suv += (a - mu) * (b - mv);
    quu += a * a;
    qvv += b * b;
    quv += a * b;
  }
  if (suu > 0 && svv > 0) return suv / std::sqrt(suu * svv);
  if (quu > 0 && qvv > 0) return quv / std::sqrt(quu * qvv);
  return 0;
}

void limitpositions(int n, int& lo, int& hi)
{
  lo = static_cast<int>(n * 0.025) + 1;
  hi = std::max(static_cast<int>(n * 0.975), 1);
}

bool bootstrap(const TarrayDD& from, bool correlation, int B, Result& out, const std::function<void(int)>& progress,
               const Keepgoing& keepgoing)
{
  const int M = out.M, N = out.N, K = out.K, nc = out.numcomp;
  // Every replicate's percentages and loadings are kept for the percentiles: N x numcomp x B,
  // gigabytes for a million replicates of many variables. Each replicate's values lie together,
  // so that memory is first touched as the replicates fill it, between stop checks, rather than
  // all zeroed before the first (a quantity-major block would touch every page at once).
  const std::size_t Qn = static_cast<std::size_t>(nc) * static_cast<std::size_t>(N + 1);
  const auto block = std::make_unique_for_overwrite<double[]>(std::max<std::size_t>(1, Qn * static_cast<std::size_t>(B)));
  auto pat = [&](int k, int r) -> double& { return block[static_cast<std::size_t>(r - 1) * Qn + (k - 1)]; };
  auto lat = [&](int j, int k, int r) -> double& {
    return block[static_cast<std::size_t>(r - 1) * Qn + nc + static_cast<std::size_t>(k - 1) * N + (j - 1)];
  };
  TarrayDD x = newmatrix(M, N);
  // An eigenvalue at or below what the rounding of the data's values leaves in the centred matrix
  // (in the working units, relative to the values' own size, origin included) is null: its axis is
  // any direction of the null space, and is not matched by its direction.
  double big = 0;
  for (int j = 1; j <= N; ++j) {
    double most = 0, sum = 0, ss = 0;
    for (int i = 1; i <= M; ++i) {
      most = std::max(most, std::fabs(from[i][j]));
      sum += from[i][j];
    }
    if (correlation) {
      for (int i = 1; i <= M; ++i) ss += (from[i][j] - sum / M) * (from[i][j] - sum / M);
      if (ss > 0) most /= std::sqrt(ss / (M - 1));
    }
    big = std::max(big, most);
  }
  const double rounding = 64 * std::numeric_limits<double>::epsilon() * std::sqrt(static_cast<double>(M) * N) * big * out.f;
  const double nulleigen = rounding * rounding / (M - 1);
  int used = 0, failed = 0;
  for (int r = 1; r <= B; ++r) {
    if (r % 100 == 0 && progress) progress((100 * r - 100) / B);
    if (keepgoing && !keepgoing(static_cast<double>(r - 1) / B)) return false;
    for (int i = 1; i <= M; ++i) x[i] = from[1 + platformRandomInt(M)];
    // A replicate of copies of one row has no variance: it is set aside.
    if (!centrescale(x, M, N, correlation)) {
      ++failed;
      continue;
    }
    if (out.f != 1)
      for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j) x[i][j] *= out.f;
    TarrayD e;
    TarrayDD Q;
    if (!rightsingular(x, M, N, e, Q)) {
      ++failed;
      continue;
    }
    for (int k = 1; k <= K; ++k) e[k] /= (M - 1);
    // Match the replicate's axes to the data's, greedily in the data's order, then their signs.
    // A replicate's rows are the data's: its axes with variance lie among the data's, which take
    // them first; the null axes of either take what is left, the largest first.
    for (int c = 1; c <= K; ++c) {
      int best = c;
      double bestr = -1;
      if (out.d[c] > nulleigen)
        for (int k = c; k <= K; ++k) {
          if (!(e[k] > nulleigen)) continue;
          const double rr = std::fabs(corrvec(Q, out.V, N, k, c));
          if (rr > bestr) {
            bestr = rr;
            best = k;
          }
        }
      if (bestr < 0)
        for (int k = c + 1; k <= K; ++k)
          if (e[k] > e[best]) best = k;
      if (best != c) {
        std::swap(e[c], e[best]);
        for (int j = 1; j <= N; ++j) std::swap(Q[j][c], Q[j][best]);
      }
    }
    for (int k = 1; k <= K; ++k)
      if (corrvec(Q, out.V, N, k, k) < 0)
        for (int j = 1; j <= N; ++j) Q[j][k] = -Q[j][k];
    double T = 0;
    for (int k = 1; k <= nc; ++k) T += std::fabs(e[k]);
    if (T == 0) {
      ++failed;
      continue;
    }
    ++used;
    for (int k = 1; k <= nc; ++k) {
      pat(k, used) = 100 * e[k] / T;
      for (int j = 1; j <= N; ++j) lat(j, k, used) = Q[j][k];
    }
  }
  out.bootused = used;
  out.bootfailed = failed;
  out.booteiglo = newvector(nc);
  out.booteighi = newvector(nc);
  out.bootloadlo = newmatrix(N, nc);
  out.bootloadhi = newmatrix(N, nc);
  out.bootlimits = used > 0;
  if (failed > 0) logline("PCA bootstrap: " + std::to_string(failed) + " replicates without variance set aside");
  if (used == 0) return true;
  int lo = 0, hi = 0;
  limitpositions(used, lo, hi);
  // The two order statistics of each quantity, selected rather than sorted: the quantities eight
  // at a time (a cache line of each replicate) gathered into columns, with stop checks in the
  // gathering and before each selection (either takes hundredths of a second over a million
  // replicates).
  constexpr std::size_t width = 8;
  constexpr int gathered = 1 << 18;
  const auto column = std::make_unique_for_overwrite<double[]>(width * static_cast<std::size_t>(used));
  for (std::size_t q0 = 0; q0 < Qn; q0 += width) {
    const std::size_t w = std::min(width, Qn - q0);
    for (int r0 = 0; r0 < used; r0 += gathered) {
      if (keepgoing && !keepgoing(1)) return false;
      for (int r = r0; r < std::min(used, r0 + gathered); ++r) {
        const double* from = &block[static_cast<std::size_t>(r) * Qn + q0];
        for (std::size_t c = 0; c < w; ++c) column[c * used + r] = from[c];
      }
    }
    for (std::size_t c = 0; c < w; ++c) {
      if (keepgoing && !keepgoing(1)) return false;
      double* first = &column[c * used];
      std::nth_element(first, first + (lo - 1), first + used);
      const double l = first[lo - 1];
      std::nth_element(first + (lo - 1), first + (hi - 1), first + used);
      const double h = first[hi - 1];
      const std::size_t q = q0 + c;
      if (q < static_cast<std::size_t>(nc)) {
        out.booteiglo[q + 1] = l;
        out.booteighi[q + 1] = h;
      } else {
        const int j = static_cast<int>((q - nc) % N) + 1, k = static_cast<int>((q - nc) / N) + 1;
        out.bootloadlo[j][k] = l;
        out.bootloadhi[j][k] = h;
      }
    }
  }
  return true;
}

bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress)
{
  return compute(sel, o, out, bootreset, progress, {});
}

bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress, const Keepgoing& keepgoing)
{
  // The imputation, the decomposition and the bootstrap take the first, second and last share of
  // the progress a background task shows.
  const auto share = [&keepgoing](double from, double to) -> Keepgoing {
    if (!keepgoing) return {};
    return [&keepgoing, from, to](double f) { return keepgoing(from + (to - from) * f); };
  };
  const int M = sel.numrows, N = sel.numcolumns;
  const bool correlation = o.matrix == Correlation;
  auto colname = [&](int j) { return onelinetext(sel.colnames.value(j - 1)); };
  Result res;
  res.M = M;
  res.N = N;
  res.arr = RowMatrix::uninitialised(M, N);
  int nmiss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      res.arr[i][j] = sel.arr[i][j];
      if (ismissing(res.arr[i][j])) ++nmiss;
    }
  // A column without a known cell has no mean to fill with.
  for (int j = 1; j <= N; ++j) {
    bool known = false;
    for (int i = 1; i <= M && !known; ++i) known = !ismissing(res.arr[i][j]);
    if (!known) {
      error("No values for variable " + colname(j).toStdString());
      return false;
    }
  }
  if (nmiss > 0) {
    TarrayDD holed = res.arr.toarray();
    if (o.missing == IterativeImputation) {
      if (!iterate_missing(holed, M, N, correlation, share(0, 0.2))) return false;
    } else {
      fillmissingmeans(holed);
    }
    res.arr = RowMatrix::fromarray(holed, M, N);
  }
  const int ng = sel.numgroups1;
  const int groupmode = ng > 1 ? o.groups : Disregard;
  const bool bootwanted = o.bootn > 0 && groupmode == Disregard;
  TarrayDD bootfrom;
  if (bootwanted) bootfrom = res.arr.toarray();

  auto groupof = [&](int i) { return i < static_cast<int>(sel.group1nums.size()) ? sel.group1nums[i] : MISSING_GROUP; };
  // Group means of the filled data, G[1..ng][1..N].
  TarrayDD G;
  if (groupmode != Disregard) {
    G = newmatrix(ng, N);
    // Each group's means as meanof takes them: a running sum of values far from zero rounds away
    // their spread.
    std::vector<std::vector<double>> members(static_cast<std::size_t>(ng) + 1);
    for (int j = 1; j <= N; ++j) {
      for (auto& v : members) v.clear();
      for (int i = 1; i <= M; ++i) {
        const int g = groupof(i);
        if (g >= 1 && g <= ng) members[static_cast<std::size_t>(g)].push_back(res.arr[i][j]);
      }
      for (int g = 1; g <= ng; ++g) {
        const auto& v = members[static_cast<std::size_t>(g)];
        if (v.empty()) {
          error("No values for variable " + colname(1).toStdString() + " in group " +
                onelinetext(sel.group1names.value(g - 1)).toStdString());
          return false;
        }
        G[g][j] = meanof(v.data(), static_cast<int>(v.size()));
      }
    }
  }
  RowMatrix W;
  if (groupmode == WithinGroup) {
    W = res.arr;
    for (int i = 1; i <= M; ++i) {
      const int g = groupof(i);
      if (g < 1 || g > ng) continue; // rows without a group keep their values
      for (int j = 1; j <= N; ++j) W[i][j] -= G[g][j];
    }
    G = TarrayDD();
  }
  // How the working data come from the selection's values: with nothing filled in and no groups,
  // the decomposition may then take their own block (no copy) and the scores remake them row by
  // row from the selection.
  Standardised form;
  centrescale(res.arr, M, N, false, true, &form);
  if (correlation) {
    bool ok = centrescale(res.arr, M, N, true, false, &form);
    if (ok && groupmode == WithinGroup) ok = centrescale(W, M, N, true);
    if (ok && groupmode == BetweenGroup) {
      centrescale(G, ng, N, false);
      ok = centrescale(G, ng, N, true, false);
    }
    if (!ok) {
      error("Zero variance in column");
      return false;
    }
  } else {
    if (groupmode == WithinGroup) centrescale(W, M, N, false);
    if (groupmode == BetweenGroup) centrescale(G, ng, N, false);
  }
  // Data near the ends of the range (whose squares would overflow or vanish in the decomposition)
  // are decomposed times a power of two; the eigenvalues and scores shown take it back.
  {
    double big = 0;
    const auto largest = [&big, N](const auto& m, int rows) {
      for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= N; ++j)
          if (std::isfinite(m[i][j])) big = std::max(big, std::fabs(m[i][j]));
    };
    largest(res.arr, M);
    if (groupmode == WithinGroup) largest(W, M);
    if (groupmode == BetweenGroup) largest(G, ng);
    res.f = sumscale(big);
    if (res.f != 1) {
      const auto times = [&res, N](auto& m, int rows) {
        for (int i = 1; i <= rows; ++i)
          for (int j = 1; j <= N; ++j) m[i][j] *= res.f;
      };
      times(res.arr, M);
      if (groupmode == WithinGroup) times(W, M);
      if (groupmode == BetweenGroup) times(G, ng);
    }
    form.times = res.f;
  }
  // Variances of the working columns, for the loadings as correlations: the rows in order, so
  // each column's sums run as they would column by column.
  res.colvar = newvector(N);
  {
    TarrayD mean = newvector(N), ss = newvector(N);
    for (int i = 1; i <= M; ++i) {
      const double* a = res.arr[i];
      for (int j = 1; j <= N; ++j) mean[j] += a[j];
    }
    for (int j = 1; j <= N; ++j) mean[j] /= M;
    for (int i = 1; i <= M; ++i) {
      const double* a = res.arr[i];
      for (int j = 1; j <= N; ++j) ss[j] += (a[j] - mean[j]) * (a[j] - mean[j]);
    }
    for (int j = 1; j <= N; ++j) res.colvar[j] = ss[j] / (M - 1);
  }
  res.R = groupmode == BetweenGroup ? ng : M;
  const int R = res.R;
  // Without the working data kept, a plain analysis of the selection's own values decomposes
  // their block itself: a million rows would otherwise hold it twice beside the selection.
  const bool remake = !o.keeparr && groupmode == Disregard && nmiss == 0 && R >= N;
  TarrayD w2;
  RowMatrix spare;
  if (keepgoing && !keepgoing(0.2)) return false;
  const bool decomposed = groupmode == BetweenGroup ? rightsingular(G, R, N, w2, res.V, {}, &spare)
                          : groupmode == WithinGroup ? rightsingulargiven(std::move(W), R, N, w2, res.V, &spare)
                          : remake                   ? rightsingulargiven(std::move(res.arr), R, N, w2, res.V, &spare)
                                                     : rightsingular(res.arr, R, N, w2, res.V, {}, &spare);
  if (keepgoing && !keepgoing(0.3)) return false;
  if (!decomposed) {
    error("SVD did not converge");
    return false;
  }
  W = RowMatrix();
  G = TarrayDD();
  res.K = std::min(R, N);
  res.d = newvector(N);
  for (int k = 1; k <= res.K; ++k) res.d[k] = w2[k] / (R - 1);
  res.numcomp = std::min(N, R - 1);
  res.ncombo = 0;
  while (res.ncombo < res.numcomp && listedaxis(res.d[res.ncombo + 1], res.d[1])) ++res.ncombo;
  for (int k = 1; k <= res.numcomp; ++k) res.total += std::fabs(res.d[k]);
  if (res.total == 0) {
    error("Total variance is zero");
    return false;
  }
  for (int k = 1; k <= res.K; ++k) {
    double sum = 0;
    for (int j = 1; j <= N; ++j) sum += res.V[j][k];
    if (sum < 0)
      for (int j = 1; j <= N; ++j) res.V[j][k] = -res.V[j][k];
  }
  res.scores = std::move(spare).reshaped(M, res.numcomp);
  const int nc = res.numcomp;
  if (remake) {
    if (!projectstandardised(sel.arr, form, res.V, res.scores, M, N, nc, share(0.3, 0.35)))
      return false;
  } else if (!projectscores(res.arr, res.V, res.scores, M, N, nc, share(0.3, 0.35))) {
    return false;
  }
  if (!o.keeparr) res.arr = RowMatrix();
  res.bootn = o.bootn;
  if (o.bootn > 0 && !bootwanted) {
    error("Bootstrapping not yet supported for within- or between-group PCA");
    res.bootn = 0;
    bootreset = true;
  }
  if (bootwanted) {
    try {
      if (!bootstrap(bootfrom, correlation, o.bootn, res, progress, share(0.35, 1))) return false;
    } catch (const std::bad_alloc&) {
      // The analysis stands without limits.
      res.bootlimits = false;
      error("Out of memory");
    }
  }
  out = std::move(res);
  return true;
}

double share(const Result& r, int k) { return 100 * r.d[k] / r.total; }

double eigenvalue(const Result& r, int k) { return unscaled(r.d[k], r.f, 2); }

double eigensqrt(const Result& r, int k)
{
  if (k >= 1 && k <= r.plainaxes) return 1;
  if (k < 1 || k >= static_cast<int>(r.d.size()) || !(r.d[k] > 0)) return 0;
  return unscaled(std::sqrt(r.d[k]), r.f);
}

double score(const Result& r, int i, int k, bool eigscale)
{
  return eigscale ? r.scores[i][k] * scalefactor(r, k, true) : unscaled(r.scores[i][k], r.f);
}

double scalefactor(const Result& r, int k, bool eigscale)
{
  if (!eigscale) return 1;
  if (k >= 1 && k <= r.plainaxes) return 1 / r.f;
  const double d = k >= 1 && k < static_cast<int>(r.d.size()) ? r.d[k] : 0;
  return d > 0 ? 1 / std::sqrt(d) : 0;
}

double loading(const Result& r, int j, int k, bool correlations)
{
  const double v = k <= r.K ? r.V[j][k] : 0;
  if (!correlations) return v;
  const double var = r.colvar[j];
  if (var == 0) return 0;
  const double c = std::sqrt(v * v * std::max(r.d[k], 0.0) / var);
  return v < 0 ? -c : c;
}

TarrayD brokenstick(int n)
{
  TarrayD b = newvector(n);
  double sum = 0;
  for (int k = n; k >= 1; --k) {
    sum += 1.0 / k;
    b[k] = 100.0 / n * sum;
  }
  return b;
}

void fillsummarygrid(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.setSize(r.numcomp + 1, r.bootn > 0 ? 5 : 3);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("PC"));
  grid.setCell(0, 1, QStringLiteral("Eigenvalue"));
  grid.setCell(0, 2, QStringLiteral("% variance"));
  const bool limits = r.bootn > 0 && r.bootlimits;
  if (limits) {
    grid.setCell(0, 3, QStringLiteral("Eig 2.5%"));
    grid.setCell(0, 4, QStringLiteral("Eig 97.5%"));
  }
  // Each eigenvalue and its limits in the digits that tell them apart, and the eigenvalue from
  // the others.
  std::vector<double> rows;
  rows.reserve(3 * static_cast<std::size_t>(std::max(r.numcomp, 0)));
  for (int k = 1; k <= r.numcomp; ++k) {
    const double e = eigenvalue(r, k);
    rows.insert(rows.end(), {e, limits ? r.booteiglo[k] : e, limits ? r.booteighi[k] : e});
  }
  const std::vector<int> digits = columndigits(rows.data(), r.numcomp, 3, limits ? 5 : 6);
  for (int k = 1; k <= r.numcomp; ++k) {
    const int d = digits[static_cast<std::size_t>(k - 1)];
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(eigenvalue(r, k), std::max(d, 6)));
    grid.setCell(k, 2, general(share(r, k), 5));
    if (limits) {
      grid.setCell(k, 3, general(r.booteiglo[k], d));
      grid.setCell(k, 4, general(r.booteighi[k], d));
    }
  }
}

bool fillscoretable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool eigscale, const Keepgoing& keepgoing)
{
  CellGridUpdate update(grid);
  if (keepgoing) {
    if (!grid.setSize(r.M + 1, r.numcomp + 1, [&](double f) { return keepgoing(0.5 * f); })) return false;
  } else {
    grid.setSize(r.M + 1, r.numcomp + 1);
  }
  grid.clear();
  if (keepgoing && !keepgoing(0.5)) return false;
  for (int k = 1; k <= r.numcomp; ++k) grid.setCell(0, k, QStringLiteral("PC %1").arg(k));
  // The names and scores are read where they are held and formatted when shown: a large table
  // would otherwise be millions of texts, or a second copy of the scores.
  const int nc = r.numcomp;
  std::vector<double> factor(static_cast<std::size_t>(nc) + 1, 1.0);
  for (int k = 1; k <= nc; ++k) factor[static_cast<std::size_t>(k)] = scalefactor(r, k, true);
  const std::shared_ptr<const double> scores = r.scores.shared();
  const std::size_t stride = static_cast<std::size_t>(r.scores.cols());
  const QStringList names = sel.rownames;
  const double f = r.f;
  grid.setTexts(1, 0, r.M, nc + 1, [=](int i, int j, char separator) {
    if (j == 0) return i < names.size() ? names[i] : QString();
    // As score() takes them.
    const double x = scores.get()[static_cast<std::size_t>(i) * stride + j];
    const double v = eigscale ? x * factor[static_cast<std::size_t>(j)] : unscaled(x, f);
    return resulttextin(v, 5, separator);
  });
  return true;
}

bool filloadtable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool correlations, const Keepgoing& keepgoing)
{
  CellGridUpdate update(grid);
  grid.setSize(r.N + 1, r.numcomp + 1);
  grid.clear();
  for (int k = 1; k <= r.numcomp; ++k) grid.setCell(0, k, QStringLiteral("PC %1").arg(k));
  for (int j = 1; j <= r.N; ++j) {
    if (keepgoing && j % 16 == 0 && !keepgoing(static_cast<double>(j) / r.N)) return false;
    grid.setCell(j, 0, j - 1 < sel.colnames.size() ? sel.colnames[j - 1] : QString());
    for (int k = 1; k <= r.numcomp; ++k) grid.setCell(j, k, general(loading(r, j, k, correlations), 5));
  }
  return true;
}

} // namespace pca
