/*
 * Turns a selection of outlines into a table of normalised Fourier coefficients, analyses that
 * table by principal components and draws the mean outline moved along one component. compute()
 * calls coefficients() for the table, averages its columns and passes the table to the shared
 * principal components core. deformationplot() goes the other way: it adds a scaled loading vector
 * to the mean coefficients and repacks them as one outline for drawing. Both directions depend on
 * the same order of four columns per harmonic.
 */
#include "analyses/outlines/efapca.h"

#include <algorithm>
#include <cmath>

#include "analyses/outlines/efacoeff.h"
#include "numerics/hooks.h"

namespace efapca {

bool coefficients(const Tmyarray& sel, int kmax, bool rotinv, Tmyarray& table, double& A0, double& C0, TarrayD* sizes,
                  const Keepgoing& keepgoing)
{
  std::vector<efacoeff::Outline> outlines;
  bool stopped = false;
  Keepgoing rows;
  // computeall returns false both for a failed outline and for a stop. The wrapper notes a stop,
  // so the error message is kept for real failures.
  if (keepgoing) rows = [&](double f) { return !(stopped = !keepgoing(f)); };
  if (!efacoeff::computeall(sel, rotinv, kmax, outlines, rows)) {
    if (!stopped) librarymessage("Error in EFA");
    return false;
  }
  const int M = sel.numrows, KM = 4 * kmax;
  // Everything that names, colours and groups the rows is the selection's; only the values change.
  Tmyarray t = sel;
  t.numcolumns = KM;
  // Rows and columns count from 1, hence the extra slot in both directions.
  t.arr.assign(static_cast<std::size_t>(M + 1), TarrayD(static_cast<std::size_t>(KM + 1), 0.0));
  t.colnames.clear();
  t.datatypes.clear();
  t.datacolnums.clear();
  for (int i = 1; i <= kmax; ++i)
    t.colnames << QStringLiteral("cosx %1").arg(i) << QStringLiteral("sinx %1").arg(i) << QStringLiteral("cosy %1").arg(i)
               << QStringLiteral("siny %1").arg(i);
  A0 = C0 = 0;
  for (int r = 1; r <= M; ++r) {
    const efacoeff::Outline& o = outlines[static_cast<std::size_t>(r - 1)];
    TarrayD& row = t.arr[static_cast<std::size_t>(r)];
    for (int i = 1; i <= kmax; ++i) {
      const auto si = static_cast<std::size_t>(i);
      // Harmonic i fills columns 4i-3 to 4i, so harmonic 2 takes columns 5 to 8. The names above,
      // the loadings and deformationplot() rely on this order.
      row[static_cast<std::size_t>(4 * i - 3)] = o.a[si];
      row[static_cast<std::size_t>(4 * i - 2)] = o.b[si];
      row[static_cast<std::size_t>(4 * i - 1)] = o.c[si];
      row[static_cast<std::size_t>(4 * i)] = o.d[si];
    }
    A0 += o.A0;
    C0 += o.C0;
  }
  // The division needs at least one row, which the check of the selection must have ensured.
  A0 /= M;
  C0 /= M;
  if (sizes) {
    sizes->assign(static_cast<std::size_t>(M + 1), 0.0);
    for (int r = 1; r <= M; ++r) (*sizes)[static_cast<std::size_t>(r)] = outlines[static_cast<std::size_t>(r - 1)].size;
  }
  // The table is handed over only now, so a failed or stopped run leaves the caller's table as it
  // was.
  table = std::move(t);
  return true;
}

bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset, const std::function<void(int)>& progress,
             const Keepgoing& keepgoing)
{
  const int kmax = std::clamp(o.kmax, 1, 40), KM = 4 * kmax;
  Result res;
  res.kmax = kmax;
  Tmyarray table;
  // The coefficients of thousands of outlines take tenths of a second: asked without progress.
  Keepgoing outlines;
  if (keepgoing) outlines = [&keepgoing](double) { return keepgoing(0); };
  if (!coefficients(sel, kmax, o.rotinv, table, res.A0, res.C0, nullptr, outlines)) return false;
  const int M = table.numrows;
  res.meanshape.assign(static_cast<std::size_t>(KM + 1), 0.0);
  for (int i = 1; i <= M; ++i)
    for (int k = 1; k <= KM; ++k) res.meanshape[static_cast<std::size_t>(k)] += table.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  for (int k = 1; k <= KM; ++k) res.meanshape[static_cast<std::size_t>(k)] /= M;
  // Copies of one outline give coefficients that differ only by rounding: no shape variation.
  // The coefficients are normalised to a first ellipse of unit size, so the test is absolute.
  double spread = 0;
  // The largest distance of a coefficient from its column mean decides, so a single varying
  // coefficient is enough to go on.
  for (int i = 1; i <= M; ++i)
    for (int k = 1; k <= KM; ++k)
      spread = std::max(spread, std::fabs(table.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] - res.meanshape[static_cast<std::size_t>(k)]));
  if (spread <= 1e-12) {
    librarymessage("Total variance is zero");
    return false;
  }
  pca::Options po;
  po.matrix = pca::VarCovar;
  po.groups = o.groups;
  po.bootn = o.bootn;
  if (keepgoing && !keepgoing(0)) return false;
  if (!pca::compute(table, po, res.pc, bootreset, progress, keepgoing)) return false;
  // Everything is gathered in a local result, so each early return above leaves out untouched.
  out = std::move(res);
  return true;
}

void deformationplot(grcontextP grc, const Result& r, int c, double score, bool eigscale)
{
  const pca::Result& pc = r.pc;
  const int kmax = r.kmax;
  double f = 1;
  // A component outside 1..K gets factor and loading 0, which draws the plain mean outline.
  if (eigscale) f = c >= 1 && c <= pc.K ? pca::eigensqrt(pc, c) : 0;
  // Mean plus score times scale times loading: a mean of 0.5, score 2, scale 0.1 and loading 0.3
  // give 0.5 + 2 * 0.1 * 0.3 = 0.56.
  auto coef = [&](int k) {
    const double v = c >= 1 && c <= pc.K ? pc.V[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] : 0;
    return r.meanshape[static_cast<std::size_t>(k)] + score * f * v;
  };
  efacoeff::Outline o;
  o.A0 = r.A0;
  o.C0 = r.C0;
  const auto h1 = static_cast<std::size_t>(kmax + 1);
  o.a.assign(h1, 0.0);
  o.b.assign(h1, 0.0);
  o.c.assign(h1, 0.0);
  o.d.assign(h1, 0.0);
  for (int i = 1; i <= kmax; ++i) {
    const auto si = static_cast<std::size_t>(i);
    o.a[si] = coef(4 * i - 3);
    o.b[si] = coef(4 * i - 2);
    o.c[si] = coef(4 * i - 1);
    o.d[si] = coef(4 * i);
  }
  efacoeff::drawshape(grc, o, kmax);
}

} // namespace efapca
