#!/usr/bin/env python3
"""The work of bench/nonlinear_bench.cpp in scipy, on the same data: 1999 pairs-bootstrap
replicates of the Gompertz model on 1,000 points, each started from its linearised fit and fitted by
scipy.optimize.leastsq (MINPACK lmdif, ftol = xtol = gtol = 1e-14, factor 100, maxfev 400) with
the curve at 200 abscissae; and Gaussian species packing of 500 taxa along 200 samples.
Run: /usr/bin/python3 bench/peers/nonlinear_peer.py"""
import time
import numpy as np
from scipy.optimize import leastsq

def gompertz(p, x):
    u = p[1] * np.exp(np.minimum(p[2] * x, 70.0))
    return p[0] * np.exp(np.minimum(u, 70.0))

n = 1000
i = np.arange(1, n + 1)
x = 10.0 * (i - 1) / (n - 1)
y = np.maximum(0.0, 10 * np.exp(-3 * np.exp(-0.5 * x)) + 0.3 * np.sin(2.3 * i + 0.4) * np.cos(0.7 * i))
maxx, maxy = x.max(), y.max()
A = 1.001 * maxy
cx = x.min() + np.arange(200) / 199.0 * (maxx - x.min())
opts = dict(ftol=1e-14, xtol=1e-14, gtol=1e-14, maxfev=400, factor=100, epsfcn=1e-14)

def fit(xs, ys):
    slope, intercept = np.polyfit(xs / maxx, np.log(-np.log(ys / A + 1e-9)), 1)
    p0 = [A, -np.exp(intercept), slope / maxx]
    return leastsq(lambda p: ys - gompertz(p, xs), p0, **opts)[0]

rng = np.random.default_rng(1)
t0 = time.perf_counter()
p = fit(x, y)
curves = np.empty((1999, 200))
for r in range(1999):
    k = rng.integers(0, n, n)
    curves[r] = gompertz(fit(x[k], y[k]), cx)
curves.sort(axis=0)
print("scipy Gompertz bootstrap 1999 x 1000: %.2f s" % (time.perf_counter() - t0))

samples, taxa = 200, 500
i = np.arange(1, samples + 1)
g = 100.0 * (i - 1) / (samples - 1)
t0 = time.perf_counter()
for t in range(1, taxa + 1):
    u, tol, mx = 100.0 * t / taxa, 5 + 10 * ((t * 7) % 11) / 10.0, 10 + 50 * ((t * 3) % 7) / 6.0
    v = mx * np.exp(-(g - u) ** 2 / (2 * tol * tol)) * (1 + 0.1 * np.sin(1.3 * i + t))
    v[v < 0.01] = 0
    w = (g * v).sum() / v.sum()
    s = np.sqrt(((g[v > 0] - w) ** 2).sum() / (v > 0).sum())
    leastsq(lambda p: v - p[0] * np.exp(-(g - p[1]) ** 2 / (2 * p[2] ** 2)), [v.max(), w, s], **opts)
print("scipy species packing 500 taxa x 200 samples: %.2f s" % (time.perf_counter() - t0))
