#include "analyses/ordination/pco.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/eigenleading.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace pco {

namespace {
QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }
} // namespace

int exponentat(int position)
{
  static constexpr int exponents[] = {1, 2, 4, 6};
  return exponents[std::clamp(position, 0, 3)];
}

bool transform(TarrayDD& A, int n, const std::function<bool()>& keepgoing)
{
  // Each pass over a matrix of thousands of rows takes a while: asked every few dozen rows.
  const auto going = [&](int i) { return !keepgoing || i % 32 != 0 || keepgoing(); };
  TarrayD r = newvector(n), k = newvector(n);
  for (int i = 1; i <= n; ++i) {
    if (!going(i)) return false;
    for (int j = 1; j <= n; ++j) {
      r[i] += A[i][j];
      k[j] += A[i][j];
    }
  }
  double g = 0;
  for (int i = 1; i <= n; ++i) {
    r[i] /= n;
    k[i] /= n;
    g += r[i];
  }
  g /= n;
  for (int i = 1; i <= n; ++i) {
    if (!going(i)) return false;
    for (int j = 1; j <= n; ++j) A[i][j] = A[i][j] - r[i] - k[j] + g;
  }
  return true;
}

bool decompose(const TarrayDD& carr, int c, int vectors, Result& out, const std::function<bool(double)>& keepgoing,
               bool* failedout)
{
  if (failedout) *failedout = false;
  const int M = highindex(carr);
  // Row by row, asking now and then: first touching the memory of thousands of rows takes
  // seconds.
  const std::function<bool()> going = keepgoing ? std::function<bool()>([&keepgoing] { return keepgoing(0); })
                                                : std::function<bool()>();
  double big = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (std::isfinite(carr[i][j])) big = std::max(big, std::fabs(carr[i][j]));
  const double f = binaryscale(big);
  TarrayDD A(static_cast<std::size_t>(M) + 1);
  A[0] = newvector(M);
  for (int i = 1; i <= M; ++i) {
    if (going && i % 32 == 0 && !going()) return false;
    TarrayD& row = A[static_cast<std::size_t>(i)];
    row = newvector(M);
    for (int j = 1; j <= M; ++j) {
      // A whole-numbered power is a repeated product, defined for negative entries as well.
      double p = 1;
      for (int e = 0; e < c; ++e) p *= carr[i][j] * f;
      row[j] = -0.5 * p;
    }
  }
  if (!transform(A, M, going)) return false;
  TarrayD d = newvector(M);
  TarrayDD v;
  // Every eigenvalue counts in the percentages, but only the axes listed need their vectors. A
  // decomposition that failed has said so itself; nothing is built from what it left.
  bool stopped = false;
  const Keepgoing asked = keepgoing ? Keepgoing([&](double f) { return !(stopped = !keepgoing(f)); }) : Keepgoing();
  bool decomposed;
  if (vectors <= 100) {
    decomposed = eigenleading(A, M, vectors, d, v, asked);
  } else {
    v = newmatrix(M, M);
    decomposed = eigensymmetric(A, M, d, v, asked);
    sorteigen(d, v, M);
  }
  if (stopped) return false;
  if (!decomposed) {
    if (failedout) *failedout = true;
    return false;
  }
  double total = 0, positive = 0, largest = 0;
  for (int k = 1; k <= M; ++k) {
    total += std::fabs(d[k]);
    if (d[k] > 0) positive += d[k];
    largest = std::max(largest, std::fabs(d[k]));
  }
  // Rounding leaves eigenvalues of the order of M * 1e-16 times the largest where the exact
  // ones are zero; such axes carry no structure.
  const double tiny = 1e-10 * largest;
  if (!(positive > tiny)) return false;
  out.M = M;
  out.carr = carr;
  out.d = newvector(M);
  for (int k = 1; k <= M; ++k) out.d[k] = unscaled(d[k], f, c);
  out.ds = std::move(d);
  out.v = std::move(v);
  out.total = unscaled(total, f, c);
  out.totals = total;
  out.f = f;
  out.c = c;
  out.tiny = tiny;
  return true;
}

bool compute(const Tmyarray& sel, int position, int c, Result& out, QObject* owner, MixedMeasures& mixed,
             const std::function<bool(double)>& keepgoing, bool again)
{
  const int M = sel.numrows, N = sel.numcolumns;
  TarrayDD carr;
  int err = 0;
  // The distances take the first half of the progress, the decomposition the second.
  Keepgoing measuring;
  if (keepgoing) measuring = [&keepgoing](double f) { return keepgoing(0.5 * f); };
  computeMeasure(MeasureList::A, MeasureFamily::Distance, position, sel.arr, carr, M, N, sel.datatypes, err, owner,
                 mixed, again, measuring);
  if (err != 0) return false;
  // Distances of values near the largest numbers may lie beyond them: no axis comes from those.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (!std::isfinite(carr[i][j])) {
        librarymessage("A distance lies beyond the range of numbers: the distances give no axes");
        return false;
      }
  Result r;
  bool stopped = false;
  std::function<bool(double)> asked;
  if (keepgoing) asked = [&](double f) { return !(stopped = !keepgoing(0.5 + 0.5 * f)); };
  bool failed = false;
  if (!decompose(carr, c, std::min(M, N), r, asked, &failed)) {
    // No axis: the message goes where library messages go (a dialog, or with a task's results).
    if (!stopped && !failed) librarymessage("No positive eigenvalues: the distances give no axes");
    return false;
  }
  r.N = N;
  r.p = std::min(M, N);
  r.ncoords = 0;
  while (r.ncoords < r.p && r.ds[r.ncoords + 1] > r.tiny) ++r.ncoords;
  out = std::move(r);
  return true;
}

double coordinate(const Result& r, int i, int k, bool eigscale)
{
  if (!eigscale) return r.v[i][k];
  if (!(r.ds[k] > r.tiny)) return 0.0;
  // sqrt(d) in the distances' units to the power c / 2.
  const double x = r.v[i][k] * std::sqrt(r.ds[k]);
  return r.c % 2 == 0 ? unscaled(x, r.f, r.c / 2) : unscaled(x, std::sqrt(r.f), r.c);
}

void fillsummarygrid(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.setSize(r.p + 1, 3);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Axis"));
  grid.setCell(0, 1, QStringLiteral("Eigenvalue"));
  grid.setCell(0, 2, QStringLiteral("Percent"));
  for (int k = 1; k <= r.p; ++k) {
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(r.d[k], 5));
    grid.setCell(k, 2, general(100 * r.ds[k] / r.totals, 5));
  }
}

void fillscores(CellGrid& grid, const Result& r, const Tmyarray& sel, int q, bool eigscale)
{
  CellGridUpdate update(grid);
  grid.setSize(r.M + 1, q + 1);
  grid.clear();
  for (int k = 1; k <= q; ++k) grid.setCell(0, k, QStringLiteral("Coord %1").arg(k));
  for (int i = 1; i <= r.M; ++i) {
    grid.setCell(i, 0, i - 1 < sel.rownames.size() ? sel.rownames[i - 1] : QString());
    for (int k = 1; k <= q; ++k) grid.setCell(i, k, general(coordinate(r, i, k, eigscale), 5));
  }
}

} // namespace pco
