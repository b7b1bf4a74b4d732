#!/usr/bin/python3
"""The peer of the volume Gaussian smoothing: scipy.ndimage.convolve of an
N x N x N float32 volume (raw, x fastest) with the 5 x 5 x 5 float32
Gaussian weights (sigma 1.4, by squared offset length, six decimals), on
one thread. Loading is not timed. Writes the seconds of the convolution
to ANSWER.
Usage: scipy_convolve.py VOLUME N ANSWER"""
import sys
import time

import numpy as np
from scipy import ndimage

by_d2 = {0: 0.028584, 1: 0.022148, 2: 0.017161, 3: 0.013297, 4: 0.010303, 5: 0.007983, 6: 0.006186,
         8: 0.003714, 9: 0.002878, 12: 0.001339}
offsets = np.arange(-2, 3)
d2 = offsets[:, None, None] ** 2 + offsets[None, :, None] ** 2 + offsets[None, None, :] ** 2
weights = np.vectorize(by_d2.get)(d2).astype(np.float32)
n = int(sys.argv[2])
volume = np.fromfile(sys.argv[1], dtype=np.float32).reshape(n, n, n)
start = time.perf_counter()
ndimage.convolve(volume, weights, output=np.float32)
seconds = time.perf_counter() - start
open(sys.argv[3], "w").write("%.6f" % seconds)
