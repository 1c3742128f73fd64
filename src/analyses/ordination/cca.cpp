#include "analyses/ordination/cca.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "analyses/shared/permutationtest.h"
#include "analyses/ordination/ca.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "numerics/svd.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace cca {

namespace {

bool refuse(const QString& text)
{
  dialogs().error(text);
  return false;
}

QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }

// Eigenvalues below this share of the largest are rounding noise, not axes.
constexpr double zeroeigen = 1e-9;
// Singular values of the environmental cross-products below this share of the largest are dropped
// from its pseudo-inverse, so collinear variables leave out the direction they do not determine.
constexpr double zerosingular = 1e-6;

// The weighted standardisation of the environmental values taken in the order `order` (null: as
// they are): centred on the weighted mean and divided by the weighted deviation, so that neither
// shifting nor scaling a variable changes the analysis. Returns the first variable whose
// deviation vanishes against its values' size (1-based), or 0.
int standardise(const RowMatrix& X, const TarrayI* order, const TarrayD& d, int N, int M, RowMatrix& Z)
{
  for (int a = 1; a <= M; ++a) {
    auto x = [&](int i) { return X[order ? (*order)[i] : i][a]; };
    double m = 0, size = 0;
    for (int i = 1; i <= N; ++i) {
      m += d[i] * x(i);
      size = std::max(size, std::fabs(x(i)));
    }
    // The weighted mean corrected by the weighted mean of the deviations from it (the weights sum
    // to 1): a running sum of values far from zero rounds away their spread. The deviations times
    // a power of two near their size, whose squares neither overflow nor vanish.
    double deviation = 0, big = 0;
    for (int i = 1; i <= N; ++i) deviation += d[i] * (x(i) - m);
    m += deviation;
    for (int i = 1; i <= N; ++i) big = std::max(big, std::fabs(x(i) - m));
    const double f = binaryscale(big);
    double ss = 0;
    for (int i = 1; i <= N; ++i) ss += d[i] * ((x(i) - m) * f) * ((x(i) - m) * f);
    const double s = std::sqrt(ss);
    if (s <= 1e-12 * size * f || s == 0) return a;
    for (int i = 1; i <= N; ++i) Z[i][a] = (x(i) - m) * f / s;
  }
  return 0;
}

// Missing cells of m take the mean of their column's known values.
void fillmissingmeans(RowMatrix& m)
{
  const int rows = m.rows(), cols = m.cols();
  std::vector<char> holes(static_cast<std::size_t>(cols) + 1, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) holes[static_cast<std::size_t>(j)] |= static_cast<char>(ismissing(m[i][j]));
  for (int j = 1; j <= cols; ++j) {
    if (!holes[static_cast<std::size_t>(j)]) continue;
    TarrayD column = newvector(rows);
    for (int i = 1; i <= rows; ++i) column[i] = m[i][j];
    const double mean = meanknown(column);
    for (int i = 1; i <= rows; ++i)
      if (ismissing(m[i][j])) m[i][j] = mean;
  }
}

} // namespace

// The constrained eigen-problem in the space of the variables: with A = Z' D Z = V diag(w) V'
// and G = Z' D^1/2 Qb, the fitted residuals' cross-products Qb' D^1/2 Z A+ Z' D^1/2 Qb equal T'T
// for T = diag(w)^-1/2 V' G over the kept w, so their non-zero eigenvalues are those of the
// r x r matrix C = T T' (r <= M). False when the decomposition of A failed (after its message).
struct Space {
  TarrayDD A, V, G, T, C, E;
  TarrayD w, e;
  int r = 0;

  void size(int N, int M, int P)
  {
    (void)N;
    A = newmatrix(M, M);
    V = newmatrix(M, M);
    G = newmatrix(M, P);
    T = newmatrix(M, P);
    C = newmatrix(M, M);
    E = newmatrix(M, M);
    w = newvector(M);
    e = newvector(M);
  }

  bool solve(const RowMatrix& Z, const TarrayD& d, const TarrayD& sqrtd, const RowMatrix& Qb, int N, int M, int P)
  {
    for (int a = 1; a <= M; ++a)
      for (int b = 1; b <= a; ++b) {
        double s = 0;
        for (int i = 1; i <= N; ++i) s += Z[i][a] * Z[i][b] * d[i];
        A[a][b] = A[b][a] = s;
      }
    int err = 0;
    svd(A, M, M, w, V, err);
    if (err != 0) return false;
    double wmax = 0;
    for (int k = 1; k <= M; ++k) wmax = std::max(wmax, w[k]);
    for (int a = 1; a <= M; ++a) std::fill(G[a].begin(), G[a].end(), 0.0);
    for (int i = 1; i <= N; ++i) {
      const double* q = Qb[i];
      for (int a = 1; a <= M; ++a) {
        const double z = Z[i][a] * sqrtd[i];
        if (z == 0) continue;
        TarrayD& g = G[a];
        for (int j = 1; j <= P; ++j) g[j] += z * q[j];
      }
    }
    r = 0;
    for (int k = 1; k <= M; ++k) {
      if (!(w[k] > zerosingular * wmax)) continue;
      ++r;
      const double f = 1 / std::sqrt(w[k]);
      TarrayD& t = T[r];
      std::fill(t.begin(), t.end(), 0.0);
      for (int a = 1; a <= M; ++a) {
        const double v = V[a][k] * f;
        for (int j = 1; j <= P; ++j) t[j] += v * G[a][j];
      }
    }
    for (int k = 1; k <= r; ++k)
      for (int l = 1; l <= k; ++l) {
        double s = 0;
        for (int j = 1; j <= P; ++j) s += T[k][j] * T[l][j];
        C[k][l] = C[l][k] = s;
      }
    if (r == 0) return true;
    int nrot = 0;
    jacobieigen(C, r, e, E, nrot);
    sorteigen(e, E, r);
    for (int k = 1; k <= r; ++k) e[k] = std::max(e[k], 0.0);
    return true;
  }
};

bool prepare(const Tmyarray& sel, int M, Data& d)
{
  const int rows = sel.numrows, cols = sel.numcolumns;
  const int envcols = std::clamp(M, 0, cols);
  int Nmyst = 0;
  for (int i = 1; i <= rows; ++i) {
    bool mystery = true;
    for (int a = 1; a <= envcols; ++a)
      if (!ismissing(sel.arr[i][a])) mystery = false;
    if (mystery) ++Nmyst;
    else if (Nmyst > 0)
      return refuse(QStringLiteral("Mystery rows (all ? for environmental variables) must be at the bottom of the matrix"));
  }
  const int N = rows - Nmyst, P = cols - M;
  if (N < 2 || M < 2 || P < 2) return refuse(QStringLiteral("At least 2 rows, 2 envir. and 2 count data columns required"));
  d = Data();
  d.M = M;
  d.N = N;
  d.Nmyst = Nmyst;
  d.P = P;
  d.X = RowMatrix::uninitialised(N, M);
  d.Y = RowMatrix::uninitialised(N, P);
  d.Ymyst = RowMatrix::uninitialised(Nmyst, P);
  for (int i = 1; i <= N; ++i) {
    for (int a = 1; a <= M; ++a) d.X[i][a] = sel.arr[i][a];
    for (int j = 1; j <= P; ++j) d.Y[i][j] = sel.arr[i][M + j];
  }
  for (int i = 1; i <= Nmyst; ++i)
    for (int j = 1; j <= P; ++j) d.Ymyst[i][j] = sel.arr[N + i][M + j];
  // Negative abundances have no chi-square residual: the masses would not be proportions.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= P; ++j)
      if (!ismissing(sel.arr[i][M + j]) && sel.arr[i][M + j] < 0) return refuse(QStringLiteral("Matrix contains negative values"));
  fillmissingmeans(d.X);
  fillmissingmeans(d.Y);
  fillmissingmeans(d.Ymyst);
  d.rownames = sel.rownames;
  d.colnames = sel.colnames;
  return true;
}

bool compute(Data& dt, Result& out, const std::function<bool(double)>& keepgoing)
{
  const int M = dt.M, N = dt.N, Nmyst = dt.Nmyst, P = dt.P;
  const auto going = [&keepgoing](double f) { return !keepgoing || keepgoing(f); };
  Result r;
  r.M = M;
  r.N = N;
  r.Nmyst = Nmyst;
  r.P = P;
  r.X = std::move(dt.X);
  r.fi = newvector(N);
  r.fj = newvector(P);
  auto rowname = [&](int i) { return dt.rownames.value(i - 1); };
  double f = 0;
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= P; ++j) r.fi[i] += dt.Y[i][j];
    if (r.fi[i] == 0) return refuse(QStringLiteral("Zero row total for row ") + rowname(i));
    f += r.fi[i];
  }
  r.fpp = f;
  TarrayD fimyst = newvector(Nmyst);
  for (int i = 1; i <= Nmyst; ++i) {
    for (int j = 1; j <= P; ++j) fimyst[i] += dt.Ymyst[i][j];
    if (fimyst[i] == 0) return refuse(QStringLiteral("Zero row total for row ") + rowname(N + i));
  }
  for (int j = 1; j <= P; ++j) {
    for (int i = 1; i <= N; ++i) r.fj[j] += dt.Y[i][j];
    if (r.fj[j] == 0)
      return refuse(QStringLiteral("Zero column total for column \"") + dt.colnames.value(M + j - 1) + QLatin1Char('"'));
  }
  if (!going(0.1)) return false;
  r.Qb = RowMatrix::uninitialised(N, P);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= P; ++j) r.Qb[i][j] = ca::residual(dt.Y[i][j], f, r.fi[i] / f, r.fj[j] / f);

  TarrayD d = newvector(N), sqrtd = newvector(N);
  for (int i = 1; i <= N; ++i) {
    d[i] = r.fi[i] / f;
    sqrtd[i] = std::sqrt(d[i]);
  }
  if (!going(0.3)) return false;
  RowMatrix Z = RowMatrix::uninitialised(N, M);
  if (const int a = standardise(r.X, nullptr, d, N, M, Z))
    return refuse(QStringLiteral("Zero standard deviation in envir. variable ") + QString::number(a));
  Space s;
  s.size(N, M, P);
  if (!s.solve(Z, d, sqrtd, r.Qb, N, M, P)) return refuse(QStringLiteral("SVD failed"));
  if (!going(0.6)) return false;

  const int cap = std::min({P - 1, M, N - 1, s.r});
  int numaxes = 0;
  while (numaxes < cap && s.e[numaxes + 1] > zeroeigen * s.e[1]) ++numaxes;
  if (numaxes == 0) return refuse(QStringLiteral("Zero standard deviation in site scores, axis 1"));
  r.numaxes = numaxes;
  r.lambda = newvector(numaxes);
  r.U = newmatrix(P, numaxes);
  for (int k = 1; k <= numaxes; ++k) {
    r.lambda[k] = s.e[k];
    // The species eigenvector of T'T belonging to the eigenvector e of T T'.
    const double f1 = 1 / std::sqrt(s.e[k]);
    for (int j = 1; j <= P; ++j) {
      double u = 0;
      for (int l = 1; l <= s.r; ++l) u += s.T[l][j] * s.E[l][k];
      r.U[j][k] = u * f1;
    }
    // The solver's sign of an eigenvector follows the rounding of the data: each axis turned so
    // that its species vector sums to a non-negative number, as the principal components' do.
    double sum = 0;
    for (int j = 1; j <= P; ++j) sum += r.U[j][k];
    if (sum < 0)
      for (int j = 1; j <= P; ++j) r.U[j][k] = -r.U[j][k];
  }
  // Species standard scores; the site scores are their weighted averages over each site's
  // species, divided by sqrt(lambda). For the active sites that equals Qb U / (sqrt(d) sqrt(lambda)).
  TarrayDD spec = newmatrix(P, numaxes);
  for (int j = 1; j <= P; ++j)
    for (int k = 1; k <= numaxes; ++k) spec[j][k] = r.U[j][k] / std::sqrt(r.fj[j] / f);
  auto wascores = [&](const RowMatrix& Y, const TarrayD& tot, int n, RowMatrix& V) {
    V = RowMatrix::uninitialised(n, numaxes);
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= numaxes; ++k) {
        double sum = 0;
        for (int j = 1; j <= P; ++j) sum += Y[i][j] * spec[j][k];
        V[i][k] = sum / tot[i] / std::sqrt(r.lambda[k]);
      }
  };
  wascores(dt.Y, r.fi, N, r.Vhat);
  wascores(dt.Ymyst, fimyst, Nmyst, r.Vhatmyst);
  dt.Y = RowMatrix();
  dt.Ymyst = RowMatrix();
  if (!going(0.8)) return false;

  r.Cor = newmatrix(M, numaxes);
  for (int a = 1; a <= M; ++a) {
    double mz = 0;
    for (int i = 1; i <= N; ++i) mz += Z[i][a];
    mz /= N;
    double szz = 0, zsize = 0;
    for (int i = 1; i <= N; ++i) {
      szz += (Z[i][a] - mz) * (Z[i][a] - mz);
      zsize = std::max(zsize, std::fabs(Z[i][a]));
    }
    if (szz <= 1e-24 * zsize * zsize * N || szz == 0)
      return refuse(QStringLiteral("Zero standard deviation in envir. variable ") + QString::number(a));
    for (int k = 1; k <= numaxes; ++k) {
      double mv = 0;
      for (int i = 1; i <= N; ++i) mv += r.Vhat[i][k];
      mv /= N;
      double svv = 0, szv = 0, vsize = 0;
      for (int i = 1; i <= N; ++i) {
        svv += (r.Vhat[i][k] - mv) * (r.Vhat[i][k] - mv);
        szv += (Z[i][a] - mz) * (r.Vhat[i][k] - mv);
        vsize = std::max(vsize, std::fabs(r.Vhat[i][k]));
      }
      if (svv <= 1e-24 * vsize * vsize * N || svv == 0)
        return refuse(QStringLiteral("Zero standard deviation in site scores, axis ") + QString::number(k));
      r.Cor[a][k] = szv / std::sqrt(szz * svv);
    }
  }
  out = std::move(r);
  return true;
}

double speciesscore(const Result& r, int j, int k, bool type2)
{
  const double s = r.U[j][k] / std::sqrt(r.fj[j] / r.fpp);
  return type2 ? s * std::sqrt(r.lambda[k]) : s;
}

double sitescore(const Result& r, int i, int k, bool type2)
{
  const double v = i <= r.N ? r.Vhat[i][k] : r.Vhatmyst[i - r.N][k];
  return type2 ? v : v * std::sqrt(r.lambda[k]);
}

Refit::~Refit() = default;

Refit::Refit(const Result& r) : res(r), space(std::make_unique<Space>())
{
  space->size(r.N, r.M, r.P);
  Z = RowMatrix(r.N, r.M);
  d = newvector(r.N);
  sqrtd = newvector(r.N);
  for (int i = 1; i <= r.N; ++i) {
    d[i] = r.fi[i] / r.fpp;
    sqrtd[i] = std::sqrt(d[i]);
  }
}

bool Refit::eigenvalues(const TarrayI& order, TarrayD& lam)
{
  const int N = res.N, M = res.M, P = res.P;
  lam.assign(static_cast<std::size_t>(res.numaxes) + 1, 0.0);
  // A permuted variable keeps its values, so it cannot become constant.
  standardise(res.X, &order, d, N, M, Z);
  Space& s = *space;
  if (!s.solve(Z, d, sqrtd, res.Qb, N, M, P)) return false;
  for (int k = 1; k <= std::min(res.numaxes, s.r); ++k) lam[k] = s.e[k];
  return true;
}

bool permutation(const Result& r, int n, permtest::Runner& runner, TestResult& t)
{
  t = TestResult();
  t.n = n;
  t.pvec = newvector(r.numaxes);
  for (int k = 1; k <= r.numaxes; ++k) t.trace += r.lambda[k];
  TarrayD counts = newvector(r.numaxes);
  double tracecount = 0;
  Refit refit(r);
  TarrayI order = newivector(r.N);
  for (int i = 1; i <= r.N; ++i) order[i] = i;
  TarrayD lam;
  bool failed = false;
  const bool whole = runner.run(n, order, r.N, [&](int, const TarrayI& o) {
    if (failed) return;
    if (!refit.eigenvalues(o, lam)) {
      failed = true;
      return;
    }
    double tr = 0;
    for (int k = 1; k <= r.numaxes; ++k) {
      if (permtest::atleast(lam[k], r.lambda[k])) ++counts[k];
      tr += lam[k];
    }
    if (permtest::atleast(tr, t.trace)) ++tracecount;
  });
  if (failed) {
    librarymessage("SVD failed");
    return false;
  }
  if (!whole) return false;
  for (int k = 1; k <= r.numaxes; ++k) t.pvec[k] = (counts[k] + 1) / (n + 1);
  t.tracep = (tracecount + 1) / (n + 1);
  return true;
}

void fillscores(CellGrid& grid, const std::shared_ptr<const Result>& r, const QStringList& rownames,
                const QStringList& colnames, bool type2)
{
  CellGridUpdate update(grid);
  const int rows = r->P + r->N + r->Nmyst + r->M;
  grid.setSize(rows + 1, r->numaxes + 1);
  grid.clear();
  for (int k = 1; k <= r->numaxes; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  // Species, sites and variables one below the other, read from the results when shown: the
  // sites of a large table would otherwise be millions of texts.
  grid.setTexts(1, 0, rows, r->numaxes + 1, [r, rownames, colnames, type2](int i, int k, char separator) {
    const Result& x = *r;
    const auto number = [separator](double v) { return resulttextin(v, 6, separator); };
    int row = i + 1;
    if (row <= x.P) return k == 0 ? colnames.value(x.M + row - 1) : number(speciesscore(x, row, k, type2));
    row -= x.P;
    if (row <= x.N + x.Nmyst) return k == 0 ? rownames.value(row - 1) : number(sitescore(x, row, k, type2));
    row -= x.N + x.Nmyst;
    return k == 0 ? colnames.value(row - 1) : number(x.Cor[row][k]);
  });
}

void filleigenvalues(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.setSize(r.numaxes + 1, 3);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Axis"));
  grid.setCell(0, 1, QStringLiteral("Eigenvalue"));
  grid.setCell(0, 2, QStringLiteral("%"));
  double sum = 0;
  for (int k = 1; k <= r.numaxes; ++k) sum += r.lambda[k];
  for (int k = 1; k <= r.numaxes; ++k) {
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(r.lambda[k], 5));
    grid.setCell(k, 2, general(100 * r.lambda[k] / sum, 4));
  }
}

void filltest(CellGrid& grid, const Result& r, const TestResult& t)
{
  CellGridUpdate update(grid);
  grid.setSize(r.numaxes + 1, 3);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Axis"));
  grid.setCell(0, 1, QStringLiteral("Eigenval"));
  grid.setCell(0, 2, QStringLiteral("p"));
  for (int k = 1; k <= r.numaxes; ++k) {
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(r.lambda[k], 4));
    grid.setCell(k, 2, k < highindex(t.pvec) + 1 ? general(t.pvec[k], 4) : QString());
  }
}

} // namespace cca
