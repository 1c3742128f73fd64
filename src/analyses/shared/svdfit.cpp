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
  TarrayD b = newvector(ndata), p = newvector(ma);
  for (int i = 1; i <= ndata; ++i) {
    func(x[i], p);
    for (int j = 1; j <= ma; ++j) u[i][j] = p[j];
    b[i] = y[i];
  }
  svdE(u, ndata, ma, w, v, err);
  double wmax = 0;
  for (int j = 1; j <= ma; ++j) wmax = std::max(wmax, w[j]);
  const double thresh = 1e-5 * wmax;
  for (int j = 1; j <= ma; ++j)
    if (w[j] < thresh) w[j] = 0;
  svdsolveE(u, w, v, ndata, ma, ndata, ma, b, a);

  // The sums of squares of y times a power of two near 1/|y|, whose squares neither overflow nor
  // vanish; chisq goes back to y's units (not computable beyond the range of numbers).
  double ybig = 0;
  for (int i = 1; i <= ndata; ++i) ybig = std::max(ybig, std::fabs(y[i]));
  const double f = binaryscale(ybig);
  double sse = 0, scale = 0;
  for (int i = 1; i <= ndata; ++i) {
    func(x[i], p);
    double fit = 0;
    for (int j = 1; j <= ma; ++j) fit += a[j] * p[j];
    sse += ((y[i] - fit) * f) * ((y[i] - fit) * f);
    scale += (y[i] * f) * (y[i] * f);
  }
  // Sums of squares at the level of rounding against the data count as zero.
  auto iszero = [scale](double ss) { return ss <= 1e-24 * scale; };
  chisq = unscaled(sse, f, 2);
  const double centre = options.sstAboutConstant ? a[1] : meanof(y.data() + 1, ndata);
  double sst = 0;
  for (int i = 1; i <= ndata; ++i) sst += ((y[i] - centre) * f) * ((y[i] - centre) * f);
  if (ndata - ma > 0) {
    const double residualms = sse / (ndata - ma);
    F = iszero(sse) ? 2147483647.0 : ((sst - sse) / (ma - 1)) / residualms;
  } else {
    F = 0;
    if (options.warnTooFewPoints) dialogs().error(QStringLiteral("Too few points to calculate F and p"));
  }
  r2 = iszero(sst) ? 0 : 1 - sse / sst;
}

} // namespace curvefit
