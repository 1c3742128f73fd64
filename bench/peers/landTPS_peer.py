# Peer timing for the thin-plate spline grid benchmark: scipy's RBFInterpolator (thin-plate
# kernel, degree 1) fitted to 50 landmarks and evaluated at a 100 x 100 grid (no expansion
# factors; those take four more evaluations per node by differences).
# Run: /usr/bin/python3 landTPS_peer.py
import time
import numpy as np
from scipy.interpolate import RBFInterpolator

rng = np.random.default_rng(3)
p = np.arange(1, 51)
src = np.column_stack([np.cos(0.125 * p) * (1 + 0.2 * np.sin(0.7 * p)), np.sin(0.125 * p)])
tgt = src + 0.05 * rng.normal(size=src.shape)
xs = np.linspace(-1.5, 1.5, 100)
nodes = np.array([[x, y] for x in xs for y in xs])
t = time.perf_counter()
for _ in range(20):
    f = RBFInterpolator(src, tgt, kernel="thin_plate_spline", degree=1)
    f(nodes)
print("fit + 100 x 100 grid: %.2f ms" % ((time.perf_counter() - t) / 20 * 1000))
