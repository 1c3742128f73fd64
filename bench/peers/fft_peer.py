# Peer timing (milliseconds) of numpy's rfft on 2^20 values, for the FFT benchmark. Run with
# Debian's /usr/bin/python3.
import time

import numpy as np

x = np.random.default_rng(2).random(1 << 20) - 0.5
np.fft.rfft(x)
reps = 20
t = time.perf_counter()
for _ in range(reps):
    np.fft.rfft(x)
print("fft", 1000 * (time.perf_counter() - t) / reps)
