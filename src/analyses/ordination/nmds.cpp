#include "analyses/ordination/nmds.h"

#include <QFuture>
#include <QString>
#include <QThread>
#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "analyses/ordination/pco.h"
#include "numerics/descriptive.h"
#include "numerics/eigenleading.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"

namespace nmds {

void SPSORT(TarrayD& X, int N, TarrayI& IPERM, int KFLAG, int& IER)
{
  IER = 0;
  const int NN = N;
  if (NN < 1) {
    IER = 1;
    return;
  }
  const int KK = std::abs(KFLAG);
  if (KK != 1 && KK != 2) {
    IER = 2;
    return;
  }
  for (int I = 1; I <= NN; ++I) IPERM[I] = I;
  if (NN == 1) return;
  if (KFLAG <= -1)
    for (int I = 1; I <= NN; ++I) X[I] = -X[I];

  // The pending segments: the larger part is stacked, so the depth stays below log2(N) + 1.
  std::array<int, 64> IL{}, IU{};
  int M = 1, I = 1, J = NN, K = 0, L = 0, IJ = 0, LM = 0, LMT = 0;
  double R = 0.375;

L30:
  if (I == J) goto L80;
  if (R <= 0.5898437)
    R = R + 3.90625e-2;
  else
    R = R - 0.21875;

L40:
  K = I;
  // A central element, saved in LM.
  IJ = I + static_cast<int>((J - I) * R);
  LM = IPERM[IJ];
  if (X[IPERM[I]] > X[LM]) {
    IPERM[IJ] = IPERM[I];
    IPERM[I] = LM;
    LM = IPERM[IJ];
  }
  L = J;
  if (X[IPERM[J]] < X[LM]) {
    IPERM[IJ] = IPERM[J];
    IPERM[J] = LM;
    LM = IPERM[IJ];
    if (X[IPERM[I]] > X[LM]) {
      IPERM[IJ] = IPERM[I];
      IPERM[I] = LM;
      LM = IPERM[IJ];
    }
  }
  goto L60;
L50:
  LMT = IPERM[L];
  IPERM[L] = IPERM[K];
  IPERM[K] = LMT;
L60:
  L = L - 1;
  if (X[IPERM[L]] > X[LM]) goto L60;
L70:
  K = K + 1;
  if (X[IPERM[K]] < X[LM]) goto L70;
  if (K <= L) goto L50;
  if (L - I > J - K) {
    IL[M] = I;
    IU[M] = L;
    I = K;
    M = M + 1;
  } else {
    IL[M] = K;
    IU[M] = J;
    J = L;
    M = M + 1;
  }
  goto L90;

L80:
  M = M - 1;
  if (M == 0) goto L120;
  I = IL[M];
  J = IU[M];
L90:
  if (J - I >= 1) goto L40;
  if (I == 1) goto L30;
  I = I - 1;
L100:
  I = I + 1;
  if (I == J) goto L80;
  LM = IPERM[I + 1];
  if (X[IPERM[I]] <= X[LM]) goto L100;
  K = I;
L110:
  IPERM[K + 1] = IPERM[K];
  K = K - 1;
  if (X[LM] < X[IPERM[K]]) goto L110;
  IPERM[K + 1] = LM;
  goto L100;

L120:
  if (KFLAG <= -1)
    for (int i = 1; i <= NN; ++i) X[i] = -X[i];
  if (KK == 2) {
    // IPERM doubles as the flag: a negative entry is in its place.
    for (int ISTRT = 1; ISTRT <= NN; ++ISTRT) {
      if (IPERM[ISTRT] >= 0) {
        int INDX = ISTRT, INDX0 = INDX;
        const double TEMP = X[ISTRT];
        while (IPERM[INDX] > 0) {
          X[INDX] = X[IPERM[INDX]];
          INDX0 = INDX;
          IPERM[INDX] = -IPERM[INDX];
          INDX = std::abs(IPERM[INDX]);
        }
        X[INDX0] = TEMP;
      }
    }
    for (int i = 1; i <= NN; ++i) IPERM[i] = -IPERM[i];
  }
}

namespace {

// Buffers of the fast sort, kept across the iterations of a run.
struct SortWork {
  std::vector<std::uint64_t> items, items2;
  std::vector<std::uint32_t> counts;
  std::vector<double> sorted; // the values in the order found, from index 1
};

// Insertion sort of the values v[1..N] at hand (nearly sorted: few moves), IPERM moved along.
void insertionsort(std::vector<double>& v, int N, TarrayI& IPERM)
{
  for (int i = 2; i <= N; ++i) {
    const double x = v[static_cast<std::size_t>(i)];
    if (!(v[static_cast<std::size_t>(i) - 1] > x)) continue;
    const int p = IPERM[i];
    int k = i - 1;
    while (k >= 1 && v[static_cast<std::size_t>(k)] > x) {
      v[static_cast<std::size_t>(k) + 1] = v[static_cast<std::size_t>(k)];
      IPERM[k + 1] = IPERM[k];
      --k;
    }
    v[static_cast<std::size_t>(k) + 1] = x;
    IPERM[k + 1] = p;
  }
}

// Radix sort by a 22-bit key proportional to the value (truncation keeps the order, merging
// only close neighbours), then insertion among the neighbours that the key merged.
void radixsort(const TarrayD& X, int N, TarrayI& IPERM, SortWork& w)
{
  constexpr int bits = 11, buckets = 1 << bits;
  const auto n = static_cast<std::size_t>(N);
  double top = 0;
  for (std::size_t i = 1; i <= n; ++i) top = std::max(top, X[i]);
  const double scale = top > 0 ? 4194303.0 / top : 0;
  w.items.resize(n);
  w.items2.resize(n);
  w.counts.assign(2 * buckets, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto key = std::min(static_cast<std::uint32_t>(X[i + 1] * scale), 4194303u);
    w.items[i] = (static_cast<std::uint64_t>(key) << 32) | static_cast<std::uint32_t>(i + 1);
    ++w.counts[key & (buckets - 1)];
    ++w.counts[buckets + (key >> bits)];
  }
  for (int p = 0; p < 2; ++p) {
    std::uint32_t* c = &w.counts[static_cast<std::size_t>(p * buckets)];
    const int shift = 32 + p * bits;
    std::uint32_t sum = 0;
    for (int b = 0; b < buckets; ++b) {
      const std::uint32_t t = c[b];
      c[b] = sum;
      sum += t;
    }
    for (std::size_t i = 0; i < n; ++i) w.items2[c[(w.items[i] >> shift) & (buckets - 1)]++] = w.items[i];
    w.items.swap(w.items2);
  }
  w.sorted.resize(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    IPERM[i + 1] = static_cast<int>(w.items[i] & 0xFFFFFFFFu);
    w.sorted[i + 1] = X[static_cast<std::size_t>(IPERM[i + 1])];
  }
  insertionsort(w.sorted, N, IPERM);
}

void sortpermutation(TarrayD& X, int N, TarrayI& IPERM, SortWork& w)
{
  if (N < 1) return;
  radixsort(X, N, IPERM, w);
  // Without ties the ascending order is unique, and so the same as SPSORT's; with ties SPSORT
  // decides their order.
  for (std::size_t i = 1; i < static_cast<std::size_t>(N); ++i)
    if (w.sorted[i] == w.sorted[i + 1]) {
      int ier = 0;
      SPSORT(X, N, IPERM, 1, ier);
      return;
    }
}

} // namespace

void sortpermutation(const TarrayD& X, int N, TarrayI& IPERM)
{
  SortWork w;
  sortpermutation(const_cast<TarrayD&>(X), N, IPERM, w); // KFLAG 1 leaves the values alone
}

Targets prep(const TarrayDD& carr, int M)
{
  Targets t;
  t.M = M;
  t.P = M * (M - 1) / 2;
  const auto size = static_cast<std::size_t>(t.P) + 1;
  t.pj.assign(size, 0);
  t.pk.assign(size, 0);
  t.lo.assign(size, 0);
  t.hi.assign(size, 0);
  TarrayD rbdwk = newvector(t.P);
  int u = 0;
  for (int j = 0; j < M; ++j)
    for (int k = j + 1; k < M; ++k) {
      ++u;
      t.pj[static_cast<std::size_t>(u)] = j;
      t.pk[static_cast<std::size_t>(u)] = k;
      rbdwk[u] = carr[j + 1][k + 1];
    }
  if (t.P < 1) return t;
  TarrayI iperm = newivector(t.P);
  int ier = 0;
  SPSORT(rbdwk, t.P, iperm, 2, ier);
  // Tied dissimilarities share the interval of the positions they fill.
  for (int a = 1; a <= t.P;) {
    int b = a;
    while (b < t.P && rbdwk[b + 1] == rbdwk[a]) ++b;
    for (int l = a; l <= b; ++l) {
      const auto pair = static_cast<std::size_t>(iperm[l]);
      t.lo[pair] = a;
      t.hi[pair] = b;
    }
    a = b + 1;
  }
  return t;
}

Config pcostart(const TarrayDD& carr, int M, int D)
{
  TarrayDD A = newmatrix(M, M);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) A[i][j] = -0.5 * carr[i][j] * carr[i][j];
  pco::transform(A, M);
  TarrayD d;
  TarrayDD V;
  eigenleading(A, M, std::min(D, M), d, V);
  Config rval(static_cast<std::size_t>(D), std::vector<double>(static_cast<std::size_t>(M), 0.0));
  for (int k = 0; k < D && k < M; ++k) {
    const double s = std::sqrt(std::max(d[k + 1], 0.0));
    for (int i = 0; i < M; ++i) rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = V[i + 1][k + 1] * s;
  }
  return rval;
}

Config randomstart(int M, int D)
{
  Config rval(static_cast<std::size_t>(D), std::vector<double>(static_cast<std::size_t>(M), 0.0));
  for (auto& dim : rval)
    for (double& x : dim) x = platformRandom();
  return rval;
}

namespace {

// Centres each dimension and scales the whole configuration to unit norm; false when the points
// coincide (then left unscaled).
bool renorm(Config& rval, int M)
{
  double norm = 0;
  for (auto& dim : rval) {
    double mean = 0;
    for (int i = 0; i < M; ++i) mean += dim[static_cast<std::size_t>(i)];
    mean /= M;
    for (int i = 0; i < M; ++i) {
      dim[static_cast<std::size_t>(i)] -= mean;
      norm += dim[static_cast<std::size_t>(i)] * dim[static_cast<std::size_t>(i)];
    }
  }
  norm = std::sqrt(norm);
  const bool ok = norm != 0;
  if (!ok) norm = 1;
  for (auto& dim : rval)
    for (double& x : dim) x /= norm;
  return ok;
}

} // namespace

Run mds(const Targets& t, Config rval)
{
  const int M = t.M, P = t.P, D = static_cast<int>(rval.size());
  const auto m = static_cast<std::size_t>(M);
  Run run;
  Config previous = rval, displacement = rval;
  // Per pair u in pair order: its current distance (rbdwk) and its rank displacement (rf).
  TarrayD rbdwk = newvector(P);
  std::vector<int> rf(static_cast<std::size_t>(P) + 1, 0);
  // The intervals side by side: fcal reads them in the order of the sort, all over the place.
  std::vector<std::array<int, 2>> interval(static_cast<std::size_t>(P) + 1);
  for (std::size_t pair = 1; pair <= static_cast<std::size_t>(P); ++pair) interval[pair] = {t.lo[pair], t.hi[pair]};
  TarrayI iperm = newivector(P);
  SortWork work;
  const double step = 1.0 / (static_cast<double>(M) * M * M);
  for (int iteration = 1; iteration <= 500; ++iteration) {
    run.iterations = iteration;
    if (!renorm(rval, M)) run.coincide = true;
    previous = rval;
    // The distances of the configuration, pair by pair (one loop per dimensionality, so that
    // the compiler can run several pairs at once).
    std::size_t u = 0;
    const double* x = rval[0].data();
    const double* y = rval[1].data();
    const double* z = D == 3 ? rval[2].data() : nullptr;
    for (std::size_t j = 0; j < m; ++j) {
      double* out = &rbdwk[u + 1];
      const std::size_t count = m - j - 1;
      const double xj = x[j], yj = y[j];
      if (z) {
        const double zj = z[j];
        for (std::size_t q = 0; q < count; ++q) {
          const double dx = xj - x[j + 1 + q], dy = yj - y[j + 1 + q], dz = zj - z[j + 1 + q];
          out[q] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
      } else {
        for (std::size_t q = 0; q < count; ++q) {
          const double dx = xj - x[j + 1 + q], dy = yj - y[j + 1 + q];
          out[q] = std::sqrt(dx * dx + dy * dy);
        }
      }
      u += count;
    }
    sortpermutation(rbdwk, P, iperm, work);
    // fcal: the rank displacement of every pair.
    for (int i = 1; i <= P; ++i) {
      const auto pair = static_cast<std::size_t>(iperm[i]);
      const auto [lo, hi] = interval[pair];
      // lo - i when below the interval, hi - i when above it, else 0 (lo <= hi).
      rf[pair] = std::max(lo - i, 0) + std::min(hi - i, 0);
    }
    // Every point moves from the previous configuration by the forces of all its pairs. Walking
    // the pairs in pair order adds the forces on each point in the order of the other point.
    for (auto& dim : displacement) std::fill(dim.begin(), dim.end(), 0.0);
    u = 0;
    for (int dk = 0; dk < D; ++dk) {
      const double* prev = previous[static_cast<std::size_t>(dk)].data();
      double* disp = displacement[static_cast<std::size_t>(dk)].data();
      u = 0;
      for (std::size_t j = 0; j < m; ++j) {
        // Point j's own sum stays in a register; the others' sums each take one term.
        double dj = disp[j];
        const double pj = prev[j];
        for (std::size_t k = j + 1; k < m; ++k) {
          ++u;
          if (rf[u] == 0 || rbdwk[u] == 0) continue;
          const double c = static_cast<double>(rf[u]) * step / rbdwk[u];
          dj -= c * (prev[k] - pj);
          disp[k] -= c * (pj - prev[k]);
        }
        disp[j] = dj;
      }
    }
    double S = 0;
    for (std::size_t p = 0; p < m; ++p)
      for (std::size_t dk = 0; dk < rval.size(); ++dk) {
        const double move = displacement[dk][p];
        rval[dk][p] = previous[dk][p] + move;
        S += move * move;
      }
    if (std::sqrt(S) / M < 5e-5) break;
  }
  // The stress of the last sort: lower target rank against the position obtained.
  run.target.assign(static_cast<std::size_t>(P) + 1, 0);
  double num = 0, den = 0;
  for (int i = 1; i <= P; ++i) {
    const int ti = t.lo[static_cast<std::size_t>(iperm[i])];
    run.target[static_cast<std::size_t>(i)] = ti;
    num += static_cast<double>(ti - i) * (ti - i);
    den += static_cast<double>(i) * i;
  }
  run.stress = den > 0 ? std::sqrt(num / den) : 0;
  run.rval = std::move(rval);
  return run;
}

QString refusal(int M, int N, int envN, int D)
{
  if (envN < 0) return QStringLiteral("The number of environmental variables can not be negative");
  if (M < 2 || N - envN < 2) return QStringLiteral("At least 2 rows and %1 columns required").arg(envN + 2);
  if (D == 3 && M < 3) return QStringLiteral("At least 3 rows required for 3D");
  return QString();
}

namespace {

// Pearson's r of x and y over the complete pairs of 1..n; 0 where either has no spread.
double correlation(const TarrayD& x, const TarrayD& y, int n)
{
  const double sx = stdevknown(x), sy = stdevknown(y);
  double mx = 0, my = 0;
  for (int i = 1; i <= n; ++i) {
    if (!ismissing(x[i])) mx = std::max(mx, std::fabs(x[i]));
    if (!ismissing(y[i])) my = std::max(my, std::fabs(y[i]));
  }
  if (!(sx > 1e-12 * mx) || !(sy > 1e-12 * my)) return 0;
  return covarianceknown(x, y, n) / (sx * sy);
}

} // namespace

void finish(Result& r, const TarrayDD& carr, const Tmyarray& sel)
{
  const int M = r.M;
  if (r.D == 2)
    rotateprincipal2d(r.vec1, r.vec2, M);
  else
    rotateprincipal3d(r.vec1, r.vec2, r.vec3, M);
  for (TarrayD* v : {&r.vec1, &r.vec2, &r.vec3}) {
    if (v == &r.vec3 && r.D != 3) continue;
    if ((*v)[1] > (*v)[M])
      for (int i = 1; i <= M; ++i) (*v)[i] = -(*v)[i];
  }
  // R^2 of each axis: the dissimilarities against the distances along it.
  const int P = M * (M - 1) / 2;
  TarrayD target = newvector(P), diff = newvector(P);
  auto axisr2 = [&](const TarrayD& v) {
    int u = 0;
    for (int p = 1; p <= M; ++p)
      for (int i = 1; i < p; ++i) {
        ++u;
        target[u] = carr[p][i];
        diff[u] = std::fabs(v[p] - v[i]);
      }
    const double c = std::clamp(correlation(target, diff, P), 0.0, 1.0);
    return c * c;
  };
  r.ax1r2 = axisr2(r.vec1);
  r.ax2r2 = axisr2(r.vec2);
  r.ax3r2 = r.D == 3 ? axisr2(r.vec3) : 0;
  r.envnames.clear();
  r.envcorr1 = newvector(r.envN);
  r.envcorr2 = newvector(r.envN);
  r.envcorr3 = newvector(r.envN);
  TarrayD x = newvector(M);
  for (int e = 1; e <= r.envN; ++e) {
    for (int i = 1; i <= M; ++i) x[i] = sel.arr[i][e];
    r.envnames << (e - 1 < sel.colnames.size() ? sel.colnames[e - 1] : QString());
    r.envcorr1[e] = std::clamp(correlation(r.vec1, x, M), -1.0, 1.0);
    r.envcorr2[e] = std::clamp(correlation(r.vec2, x, M), -1.0, 1.0);
    if (r.D == 3) r.envcorr3[e] = std::clamp(correlation(r.vec3, x, M), -1.0, 1.0);
  }
}

bool compute(const Tmyarray& sel, int position, int D, int envN, Result& out, QObject* owner, MixedMeasures& mixed,
             const std::function<void(int)>& waiting, const std::function<void()>& coincide)
{
  const int M = sel.numrows, N = sel.numcolumns, numdim = N - envN;
  // The environmental columns come first and never enter the distances.
  TarrayDD data = newmatrix(M, numdim);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= numdim; ++j) data[i][j] = sel.arr[i][envN + j];
  const QStringList types = sel.datatypes.mid(envN);
  TarrayDD carr;
  int err = 0;
  computeMeasure(MeasureList::A, MeasureFamily::Distance, position, data, carr, M, numdim, types, err, owner, mixed);
  if (err >= 1) return false;

  Result r;
  r.M = M;
  r.D = D;
  r.envN = envN;
  r.P = M * (M - 1) / 2;
  r.rownames = sel.rownames;
  r.vec1 = newvector(M);
  r.vec2 = newvector(M);
  r.vec3 = newvector(M);
  r.beststress = MISSING_VALUE;
  const Targets targets = prep(carr, M);
  // The starts in the order a sequential computation draws them; the runs then go on in
  // parallel and are compared in run order, so the earliest of equal stresses is kept as before.
  std::vector<Config> starts;
  starts.push_back(pcostart(carr, M, D));
  for (int run = 2; run <= 11; ++run) starts.push_back(randomstart(M, D));
  std::vector<Run> runs(starts.size());
  std::vector<QFuture<void>> futures;
  for (std::size_t k = 0; k < starts.size(); ++k)
    futures.push_back(QtConcurrent::run([&targets, &starts, &runs, k] { runs[k] = mds(targets, std::move(starts[k])); }));
  for (int run = 1; run <= 11; ++run) {
    if (waiting) waiting(run);
    auto& future = futures[static_cast<std::size_t>(run - 1)];
    while (!future.isFinished()) {
      if (waiting) waiting(run);
      QThread::msleep(2);
    }
  }
  for (int run = 1; run <= 11; ++run) {
    Run& result = runs[static_cast<std::size_t>(run - 1)];
    if (result.coincide && coincide) coincide();
    if (result.stress < r.beststress) {
      TarrayD* vecs[] = {&r.vec1, &r.vec2, &r.vec3};
      for (int k = 0; k < D; ++k)
        for (int i = 1; i <= M; ++i) (*vecs[k])[i] = result.rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i - 1)];
      r.shepvec1 = newvector(r.P);
      r.shepvec2 = newvector(r.P);
      for (int i = 1; i <= r.P; ++i) {
        r.shepvec1[i] = result.target[static_cast<std::size_t>(i)];
        r.shepvec2[i] = i;
      }
      r.beststress = result.stress;
      r.keptrun = run;
    }
  }
  finish(r, carr, sel);
  out = std::move(r);
  return true;
}

void fillscores(CellGrid& grid, const Result& r, bool environmental)
{
  auto general = [](double v) { return QString::fromStdString(formatgeneral(v, 5)); };
  CellGridUpdate update(grid);
  const int rows = environmental ? r.envN : r.M;
  grid.setSize(rows + 1, r.D + 1);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Name"));
  for (int k = 1; k <= r.D; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  const TarrayD* cols[] = {environmental ? &r.envcorr1 : &r.vec1, environmental ? &r.envcorr2 : &r.vec2,
                           environmental ? &r.envcorr3 : &r.vec3};
  const QStringList& names = environmental ? r.envnames : r.rownames;
  for (int i = 1; i <= rows; ++i) {
    grid.setCell(i, 0, i - 1 < names.size() ? names[i - 1] : QString());
    for (int k = 1; k <= r.D; ++k) grid.setCell(i, k, general((*cols[k - 1])[i]));
  }
}

} // namespace nmds
