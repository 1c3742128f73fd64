#!/usr/bin/python3
# Peer time for BM_redfitMonteCarlo: scipy.signal.lombscargle on the same workload (2,000
# unevenly spaced samples, three half-overlapping segments of 1,000, oversampling 4), one spectrum
# timed and multiplied by the 1,001 spectra of a Monte Carlo run.
import time
import numpy as np
from scipy.signal import lombscargle

i = np.arange(1, 2001)
t = np.cumsum(1 + 0.7 * np.sin(2.3 * i))
x = np.random.default_rng(1).normal(size=2000)
nseg = 1000
avgdt = (t[-1] - t[0]) / 1999
df = 1 / (4 * avgdt * nseg)
nf = int(1 / (2 * avgdt) / df + 1)
w = np.arange(1, nf) * df * 2 * np.pi
t0 = time.perf_counter()
for k in range(3):
    lombscargle(t[k * 500:k * 500 + nseg], x[k * 500:k * 500 + nseg], w)
one = time.perf_counter() - t0
print(f"one spectrum {one:.3f} s, 1001 spectra {1001 * one:.1f} s")
