#!/usr/bin/python3
# Peer timing for BM_WAVELET/0: Torrence and Compo's Morlet transform of 100,000 values at 100
# scales, padded to 2^18 points, with numpy's FFT.
import time
import numpy as np

n, npad, jtot = 100000, 262144, 100
y = np.random.default_rng(1).standard_normal(n)
t0 = time.perf_counter()
x = np.zeros(npad)
x[:n] = y - y.mean()
X = np.fft.fft(x)
k = 2 * np.pi * np.fft.fftfreq(npad)
out = np.empty((jtot, n), complex)
for j in range(jtot):
    s = 2 * 2 ** (j * 0.0625)
    d = np.sqrt(2 * np.pi * s) * np.pi ** -0.25 * np.exp(-(s * k - 6) ** 2 / 2) * (k >= 0)
    out[j] = np.fft.ifft(X * d)[:n]
print(f"numpy Morlet CWT, 100,000 values, 100 scales: {time.perf_counter() - t0:.2f} s")
