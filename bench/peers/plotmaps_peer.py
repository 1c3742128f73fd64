# Peer timings for plotmaps_bench on the same machine: scipy's RBFInterpolator (kernel "linear",
# degree 1) through 2,000 points evaluated on the 69 x 80 grid of the ternary map, and networkx's
# Fruchterman-Reingold layout (spring_layout, 200 iterations) of 1,000 nodes on a ring of ten
# neighbours. Run: /usr/bin/python3 plotmaps_peer.py
import math
import time

import networkx as nx
import numpy as np
from scipy.interpolate import RBFInterpolator

n = 2000
s3 = math.sqrt(3.0)
i = np.arange(1, n + 1)
a = 1 + np.abs(np.sin(i * 0.37)) * 10
b = 1 + np.abs(np.cos(i * 1.31)) * 10
c = 1 + (i * 7 % 11)
z = np.sin(i * 0.1) * 5
s = a + b + c
xy = np.column_stack(((a / 2 + c) / s, (s3 / 2) * a / s))
xy, idx = np.unique(xy, axis=0, return_index=True)
z = z[idx]
gx, gy = np.meshgrid(np.arange(80) / 79, (68 - np.arange(69)) * (s3 / 2) / 68)
nodes = np.column_stack((gx.ravel(), gy.ravel()))
t = time.perf_counter()
RBFInterpolator(xy, z, kernel="linear", degree=1)(nodes)
print("scipy RBFInterpolator, %d points: %.0f ms" % (len(xy), (time.perf_counter() - t) * 1000))

m = 1000
g = nx.Graph()
g.add_nodes_from(range(m))
for u in range(m):
    for d in range(1, 6):
        g.add_edge(u, (u + d) % m)
t = time.perf_counter()
nx.spring_layout(g, iterations=200, seed=1, threshold=0)
print("networkx spring_layout, %d nodes, 200 iterations: %.0f ms" % (m, (time.perf_counter() - t) * 1000))
