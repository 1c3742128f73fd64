#pragma once
// The simple smoothers of one evenly spaced series: moving average, Gaussian kernel, moving
// median, first-order autoregressive (exponential) smoothing, Savitzky-Golay of order 2 or 4 and
// non-local means. Missing values (MISSING_VALUE) stay missing and take no part as neighbours;
// near the ends and around gaps the weights are renormalised over the points present.

#include "numerics/types.h"

namespace smooth {

enum class Smoother { MovingAverage = 0, Gaussian, MovingMedian, AR1, SavitzkyGolay2, SavitzkyGolay4, NonLocalMeans };

// Savitzky-Golay weights of offsets -nl..nr for the ld-th derivative (0: smoothing) by a
// polynomial of order m, stored at c[((np - k) mod np) + 1] for offset k (c is resized). False
// when the normal equations are singular.
bool savgol(TarrayD& c, int np, int nl, int nr, int ld, int m);

// vec[1..n] smoothed with points w (w >= 1), alpha for AR1 and lambda for non-local means.
TarrayD smoothseries(const TarrayD& vec, Smoother kind, int w, double alpha, double lambda);

} // namespace smooth
