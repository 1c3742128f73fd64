#!/bin/sh
# Peer timings for the ARMA, non-local means and Remez benchmarks of timeseries_bench:
# R's arima (exact ML) of an ARMA(2, 2) series of 10,000 values, and scipy's remez of 200 taps.
Rscript -e 'set.seed(1); x <- arima.sim(list(ar = c(0.6, -0.2), ma = c(0.3, 0.2)), n = 10000);
  print(system.time(for (i in 1:3) arima(x - mean(x), order = c(2, 0, 2), include.mean = FALSE, method = "ML"))/3)'
/usr/bin/python3 -c '
import timeit, scipy.signal
t = timeit.timeit(lambda: scipy.signal.remez(200, [0, 0.1, 0.12, 0.5], [1, 0], weight=[1, 5], fs=1, maxiter=80), number=20) / 20
print("scipy remez 200 taps: %.2f ms" % (t * 1000))'
