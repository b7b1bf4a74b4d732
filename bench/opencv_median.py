#!/usr/bin/python3
"""The peer of the slicebuild median: OpenCV's 3x3 median filter on one
thread over the grey values of every JPEG in FOLDER, as 16-bit slices (the
importer filters its 16-bit volume). Loading is not timed. Prints the
seconds of the filtering alone.
Usage: opencv_median.py FOLDER"""
import os
import sys
import time

import cv2

cv2.setNumThreads(1)
folder = sys.argv[1]
names = sorted(n for n in os.listdir(folder) if n.endswith(".jpg"))
slices = [cv2.imread(os.path.join(folder, n), cv2.IMREAD_GRAYSCALE).astype("uint16") for n in names]
start = time.perf_counter()
for s in slices:
    cv2.medianBlur(s, 3)
print("%.6f" % (time.perf_counter() - start))
