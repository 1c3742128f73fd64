#!/usr/bin/env python3
"""The in-place log transform of 100,000 x 50 text cells with numpy: texts to numbers, base-10
logarithms, numbers back to text with 15 significant digits; the figure that sheettransforms_bench's
BM_log is compared with. Run: /usr/bin/python3 sheettransforms.py"""
import time
import numpy as np

rows, cols = 100000, 50
r = np.arange(3, rows + 3).reshape(-1, 1)
c = np.arange(4, cols + 4).reshape(1, -1)
values = 1 + ((r * 7919 + c * 31) % 100003) / 7.0
texts = np.char.mod("%.15g", values)
t = time.perf_counter()
x = texts.astype(float)
out = np.char.mod("%.15g", np.log10(x))
print("numpy log transform of %d x %d text cells: %.0f ms" % (rows, cols, 1000 * (time.perf_counter() - t)))
