#!/usr/bin/python3
"""Peer timings for the point-pattern benchmarks (bench/spatial_bench.cpp): scipy's pdist on
10,000 uniform points (mean pair distance) and minimum_spanning_tree on 2,000 points, a few
evaluations each, scaled to the 1,000 evaluations of a window's run (observed + 999 simulations).
Run: /usr/bin/python3 bench/peers/pointpattern_peer.py
"""
import time

import numpy as np
from scipy.sparse.csgraph import minimum_spanning_tree
from scipy.spatial.distance import pdist, squareform

rng = np.random.default_rng(2)


def per_run(fn, reps):
    t = time.perf_counter()
    for _ in range(reps):
        fn()
    return (time.perf_counter() - t) / reps


def corr():
    p = rng.uniform(0, 1, (10000, 2)) * [1000, 600]
    d = pdist(p)
    np.histogram(d, bins=100, range=(0, d.max() / 2))
    return d.mean()


def tree():
    p = rng.uniform(0, 1, (2000, 2)) * [1000, 600]
    return minimum_spanning_tree(squareform(pdist(p))).sum()


for name, fn, reps in (("pdist + histogram, 10,000 points", corr, 3), ("minimum_spanning_tree, 2,000 points", tree, 5)):
    t = per_run(fn, reps)
    print(f"{name}: {t:.3f} s per evaluation, {1000 * t:.0f} s for 1,000")
