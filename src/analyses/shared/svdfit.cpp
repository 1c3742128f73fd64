#include "analyses/shared/svdfit.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/svd.h"
#include "workbench/dialogs.h"

namespace curvefit {

void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, TarrayDD& u, TarrayDD& v, TarrayD& w,
            double& chisq, double& r2, double& F, const Basis& func, int& err, const SvdFitOptions& options)
{
  // y near unit size (a power of two, exact): the sums of squares neither vanish nor overflow at
  // any scale of the data; the coefficients and chi^2 go back to the data's units at the end.
  double big = 0;
  for (int i = 1; i <= ndata; ++i) big = std::max(big, std::fabs(y[i]));
  const double unit = binaryscale(big);
  TarrayD b = newvector(ndata), p = newvector(ma);
  for (int i = 1; i <= ndata; ++i) {
    func(x[i], p);
    for (int j = 1; j <= ma; ++j) u[i][j] = p[j];
    b[i] = y[i] * unit;
  }
  svdE(u, ndata, ma, w, v, err);
  double wmax = 0;
  for (int j = 1; j <= ma; ++j) wmax = std::max(wmax, w[j]);
  const double thresh = 1e-5 * wmax;
  for (int j = 1; j <= ma; ++j)
    if (w[j] < thresh) w[j] = 0;
  svdsolveE(u, w, v, ndata, ma, ndata, ma, b, a);

  // The sums of squares of the scaled y; chisq goes back to y's units (not computable beyond the
  // range of numbers).
  double sse = 0, scale = 0;
  for (int i = 1; i <= ndata; ++i) {
    func(x[i], p);
    double fit = 0;
    for (int j = 1; j <= ma; ++j) fit += a[j] * p[j];
    sse += (b[i] - fit) * (b[i] - fit);
    scale += b[i] * b[i];
  }
  // Sums of squares at the level of rounding against the data count as zero.
  auto iszero = [scale](double ss) { return ss <= 1e-24 * scale; };
  chisq = unscaled(sse, unit, 2);
  const double centre = options.sstAboutConstant ? a[1] : meanof(b.data() + 1, ndata);
  double sst = 0;
  for (int i = 1; i <= ndata; ++i) sst += (b[i] - centre) * (b[i] - centre);
  if (ndata - ma > 0) {
    const double residualms = sse / (ndata - ma);
    F = iszero(sse) ? 2147483647.0 : ((sst - sse) / (ma - 1)) / residualms;
  } else {
    F = 0;
    if (options.warnTooFewPoints) dialogs().error(QStringLiteral("Too few points to calculate F and p"));
  }
  r2 = iszero(sst) ? 0 : 1 - sse / sst;
  for (int j = 1; j <= ma; ++j) a[j] /= unit;
}

} // namespace curvefit
