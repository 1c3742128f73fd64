#!/usr/bin/python3
# Peer timing for outlines_bench: elliptic Fourier coefficients (30 harmonics) of 2,000 outlines
# of 500 points each, vectorised over points and harmonics with numpy.
import time
import numpy as np

M, n, H = 2000, 500, 30
rng = np.random.default_rng(2)
t = np.arange(n) * 2 * np.pi / n
outlines = []
for _ in range(M):
    p3, p5 = rng.random(2)
    r = 3 + 0.5 * np.cos(3 * t + p3) + 0.2 * np.sin(5 * t + p5)
    outlines.append(np.column_stack([r * np.cos(t), 1.3 * r * np.sin(t)]))

def efa(pts):
    d = np.roll(pts, -1, axis=0) - pts
    dt = np.hypot(d[:, 0], d[:, 1])
    tt = np.concatenate([[0], np.cumsum(dt)])
    T = tt[-1]
    j = np.arange(1, H + 1)[:, None]
    phi = 2 * np.pi * j * tt[None, :] / T
    dc = np.diff(np.cos(phi), axis=1)
    ds = np.diff(np.sin(phi), axis=1)
    k = T / (2 * j[:, 0] ** 2 * np.pi ** 2)
    ux, uy = d[:, 0] / dt, d[:, 1] / dt
    return np.column_stack([k * (dc @ ux), k * (ds @ ux), k * (dc @ uy), k * (ds @ uy)])

start = time.perf_counter()
for o in outlines:
    efa(o)
print("numpy: %.0f ms for %d outlines of %d points, %d harmonics" % ((time.perf_counter() - start) * 1000, M, n, H))
