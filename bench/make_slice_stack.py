#!/usr/bin/python3
"""Writes the slice stacks of the slicebuild benchmark: COUNT images of
SIZE x SIZE pixels of a synthetic CT phantom (a body with a shell of bone, a
marrow core and soft-tissue noise, changing from slice to slice) as grey JPEG
(quality 90), 16-bit LZW TIFF and 24-bit BMP, in FOLDER/jpeg, /tiff and /bmp;
and in FOLDER/huge two JPEGs of a few hundred bytes whose headers claim
30000 x 30000 pixels, a stack the build must refuse without taking memory.
Usage: make_slice_stack.py FOLDER [COUNT [SIZE]]"""
import os
import sys

import cv2
import numpy as np

folder = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
size = int(sys.argv[3]) if len(sys.argv) > 3 else 512
for kind in ("jpeg", "tiff", "bmp", "huge"):
    os.makedirs(os.path.join(folder, kind), exist_ok=True)

ok, small = cv2.imencode(".jpg", (np.arange(64, dtype=np.uint8).reshape(8, 8) * 3), [cv2.IMWRITE_JPEG_QUALITY, 90])
claim = bytearray(small.tobytes())
frame = claim.find(b"\xff\xc0")  # baseline frame: length, precision, height, width
claim[frame + 5:frame + 9] = (30000).to_bytes(2, "big") * 2
for k in range(2):
    with open(os.path.join(folder, "huge", "huge%d.jpg" % k), "wb") as out:
        out.write(claim)

rng = np.random.default_rng(7)
y, x = np.mgrid[0:size, 0:size].astype(np.float64) / size - 0.5
for k in range(count):
    t = k / max(count - 1, 1)
    cx, cy = 0.04 * np.sin(6 * t), 0.03 * np.cos(4 * t)
    body = ((x - cx) / 0.42) ** 2 + ((y - cy) / 0.36) ** 2 < 1
    r = np.hypot(x - cx - 0.05, y - cy)
    outer, inner = 0.16 + 0.03 * np.sin(9 * t), 0.09 + 0.02 * np.cos(7 * t)
    bone = (r < outer) & (r > inner)
    marrow = r <= inner
    values = np.full((size, size), 24.0)  # air, in 16-bit CT units / 16
    values[body] = 1040 / 16
    values[marrow] = 1200 / 16
    values[bone] = (1800 + 900 * (1 - (r[bone] - inner) / (outer - inner))) / 16
    values += rng.normal(0, 3.0, values.shape) * body
    grey = np.clip(values, 0, 255).astype(np.uint8)
    name = "slice%04d" % k
    cv2.imwrite(os.path.join(folder, "jpeg", name + ".jpg"), grey, [cv2.IMWRITE_JPEG_QUALITY, 90])
    cv2.imwrite(os.path.join(folder, "tiff", name + ".tif"), np.clip(values * 16, 0, 65535).astype(np.uint16),
                [cv2.IMWRITE_TIFF_COMPRESSION, 5])
    cv2.imwrite(os.path.join(folder, "bmp", name + ".bmp"), cv2.cvtColor(grey, cv2.COLOR_GRAY2BGR))
