#!/usr/bin/env python3
"""Peer timings for the tapers and the sort: /usr/bin/python3 tapers.py <work> prints the
milliseconds of one run of <work> (dpss: 7 tapers of 100,000 points, NW = 4; sort: 2^20 normal
values), the mean over enough repeats to last a while."""
import sys
import time
import numpy as np
from scipy.signal.windows import dpss

work = sys.argv[1]
rng = np.random.default_rng(3)
v = rng.normal(size=1 << 20)
run = {"dpss": lambda: dpss(100000, 4.0, Kmax=7, norm=2), "sort": lambda: np.sort(v)}[work]
run()
repeats = 1
while True:
    t = time.perf_counter()
    for _ in range(repeats):
        run()
    elapsed = time.perf_counter() - t
    if elapsed >= 0.5:
        break
    repeats *= 4
print("%.6f" % (1000 * elapsed / repeats))
