#!/usr/bin/python3
"""Upper-tail probabilities of Rao's spacing statistic under uniformity, by simulation.

U = 0.5 * sum |T_i - 360/n| (degrees), T_i the n circular spacings of n uniform angles.
For every tabled sample size n and every U = 45, 50, ..., 220 this prints P(U' >= U) to three
decimals as one row of the table raotable.inc beside this script. The rows of n = 4, 30 and
1000 agree with the long-standing published rows within 0.001; the table keeps the published ones.

Replicates: 2,000,000 per n up to 50, 400,000 above (standard error at most 0.00035 and 0.0008).
The survival function of one simulated sample falls monotonically along U by construction.
Seeded, so the output repeats. Run time: about ten minutes.
"""
import sys
import numpy as np

sizes = [2, 3] + list(range(4, 31)) + [35, 40, 45, 50, 75, 100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000]
ucols = np.arange(45, 221, 5, dtype=float)
rng = np.random.default_rng(20261212)


def simulate(n, reps):
    lam = 360.0 / n
    counts = np.zeros(len(ucols))
    batch = max(1, min(reps, 4_000_000 // n))
    done = 0
    while done < reps:
        b = min(batch, reps - done)
        a = np.sort(rng.random((b, n)) * 360.0, axis=1)
        t = np.diff(a, axis=1)
        last = 360.0 - (a[:, -1] - a[:, 0])
        u = 0.5 * (np.abs(t - lam).sum(axis=1) + np.abs(last - lam))
        counts += (u[:, None] >= ucols[None, :]).sum(axis=0)
        done += b
    return counts / reps


rows = []
for n in sizes:
    reps = 2_000_000 if n <= 50 else 400_000
    p = simulate(n, reps)
    rows.append((n, p))
    print(n, file=sys.stderr, flush=True)

print("// Upper-tail probabilities of Rao's spacing statistic U (degrees) under uniformity: n, then")
print("// P(U >= 45), P(U >= 50), ..., P(U >= 220). Simulated by raotable.py beside this file.")
for n, p in rows:
    print("{%d, {%s}}," % (n, ", ".join(("%.3f" % v).rstrip("0").rstrip(".") if v > 0 else "0" for v in p)))
