#!/usr/bin/env python3
"""Peer timings for bench/transform_bench.cpp on the same data: numpy evaluating the same
expression over 100,000 values, numpy.interp resampling 100,000 rows, and the 50-tap windowed
sinc written with numpy over 100,000 rows. Run: /usr/bin/python3 transform_peer.py"""
import time
import numpy as np

n = 100000
r = np.arange(n)
x = np.cumsum(0.5 + ((r * 7919) % 1000) / 1000.0)
y = ((r * 31337) % 10007) / 97.0


def best(f, k=5):
    t = []
    for _ in range(k):
        t0 = time.perf_counter()
        f()
        t.append(time.perf_counter() - t0)
    return min(t) * 1000


def expression():
    u = np.concatenate(([0.0], y[:-1]))
    integral = np.cumsum(y)
    return np.sqrt(np.abs(y - y.mean())) * 2 + u / 3 - np.fmod(np.rint(integral), 7)


newx = np.linspace(x[0], x[-1], n)


def linear():
    return np.interp(newx, x, y)


meandt = (x[-1] - x[0]) / (n - 1)
w = 0.54 - 0.46 * np.cos(2 * np.pi * np.arange(50) / 49)


def sinc():
    lo = np.clip(np.searchsorted(x, newx, side="right"), 2, n) - 1
    v = np.zeros(n)
    om = np.pi / meandt
    for t in range(1, 51):
        i = lo + t - 25
        ok = (i >= 2) & (i <= n - 1)
        ii = np.where(ok, i, 2) - 1
        d = om * (x[ii] - newx)
        s = np.where(d == 0, 1.0, np.sin(d) / np.where(d == 0, 1.0, d))
        v += np.where(ok, y[ii] * w[t - 1] * s, 0.0)
    return v


print("numpy expression over 100000 values: %.1f ms" % best(expression))
print("numpy.interp 100000 rows: %.1f ms" % best(linear))
print("numpy windowed sinc 100000 rows: %.1f ms" % best(sinc))
