#!/usr/bin/python3
"""Writes the slice stacks of the slicebuild benchmark: COUNT images of
SIZE x SIZE pixels of a synthetic CT phantom (a body with a shell of bone, a
marrow core and soft-tissue noise, changing from slice to slice) as grey JPEG
(quality 90), 16-bit LZW TIFF and 24-bit BMP, in FOLDER/jpeg, /tiff and /bmp;
and stacks of JPEGs of a few hundred bytes whose headers claim more pixels
than their data holds, which the build must refuse without taking memory:
in FOLDER/huge two Huffman-coded ones claiming 30000 x 30000, in
FOLDER/arithmetic one arithmetic-coded one claiming 24000 x 24000 and in
FOLDER/progressive three progressive arithmetic-coded ones claiming
16000 x 16000 (written by cjpeg: the decoder of those reads zeros once the
data ends, so only their size gives them away).
Usage: make_slice_stack.py FOLDER [COUNT [SIZE]]"""
import os
import subprocess
import sys

import cv2
import numpy as np

folder = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
size = int(sys.argv[3]) if len(sys.argv) > 3 else 512
for kind in ("jpeg", "tiff", "bmp", "huge", "arithmetic", "progressive"):
    os.makedirs(os.path.join(folder, kind), exist_ok=True)


def claiming(jpeg, side):
    """The JPEG with its start of frame (sequential or progressive, Huffman
    or arithmetic) claiming side x side pixels."""
    claim = bytearray(jpeg)
    at = 2
    while claim[at + 1] not in (0xC0, 0xC1, 0xC2, 0xC9, 0xCA):
        at += 2 + int.from_bytes(claim[at + 2:at + 4], "big")
    claim[at + 5:at + 9] = side.to_bytes(2, "big") * 2  # after length and precision: height, width
    return bytes(claim)


def write_claims(kind, jpeg, side, copies):
    for k in range(copies):
        with open(os.path.join(folder, kind, "%s%d.jpg" % (kind, k)), "wb") as out:
            out.write(claiming(jpeg, side))


ok, small = cv2.imencode(".jpg", (np.arange(64, dtype=np.uint8).reshape(8, 8) * 3), [cv2.IMWRITE_JPEG_QUALITY, 90])
write_claims("huge", small.tobytes(), 30000, 2)
colours = b"P6 16 16 255\n" + bytes((x * 16 + y * 5 + c * 80) % 256 for y in range(16) for x in range(16) for c in range(3))
for kind, options, side, copies in (("arithmetic", [], 24000, 1), ("progressive", ["-progressive"], 16000, 3)):
    coded = subprocess.run(["cjpeg", "-arithmetic", *options], input=colours, capture_output=True, check=True).stdout
    write_claims(kind, coded, side, copies)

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
