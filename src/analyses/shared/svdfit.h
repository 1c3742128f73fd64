#pragma once
// Linear least squares through a singular value decomposition of the design matrix: the
// coefficients of y ~ a[1] f1(x) + ... + a[ma] f_ma(x) with the residual sum of squares, R^2 and the
// regression F. Shared by the curve-fitting windows; each passes its own basis routine.

#include <functional>

#include "numerics/types.h"

namespace curvefit {

// Fills p[1..ma] with the basis functions at x.
using Basis = std::function<void(double x, TarrayD& p)>;

struct SvdFitOptions {
  // R^2 about the fitted constant a[1] instead of the mean of y (the sum of sinusoids).
  bool sstAboutConstant = false;
  // The message "Too few points to calculate F and p" when ndata <= ma (the semivariogram).
  bool warnTooFewPoints = false;
};

// u: (ndata + 1) x (ma + 1) work matrix, v: (ma + 1) x (ma + 1), w: ma + 1 entries; a gets
// a[1..ma]. err := 1 when the decomposition failed (after its message), never cleared. F is 0
// when ndata <= ma and 2147483647 for a perfect fit; r2 is 0 when y has no spread.
void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, TarrayDD& u, TarrayDD& v, TarrayD& w,
            double& chisq, double& r2, double& F, const Basis& func, int& err, const SvdFitOptions& options = {});

} // namespace curvefit
