#!/usr/bin/env python3
"""Writes the seeds of nine_patch_fuzzer (input layout in nine_patch_fuzzer.cc).

Every format gets a valid image of guides drawn by the harness; the rest are
guides drawn over raw pixels, raw images with their guides in the pixel
bytes, and one of each way an image fails.

    fuzz/engine_gl/make_nine_patch_seeds.py   # rewrites corpus/nine_patch_fuzzer
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "nine_patch_fuzzer")

RGBA_8888, RGB_565, RGBA_4444, A_8, RGB_888, BGRA_8888 = range(6)
TEXEL = {RGBA_8888: 4, RGB_565: 2, RGBA_4444: 2, A_8: 1, RGB_888: 3, BGRA_8888: 4}
DRAWN, RUNS_OVER_RAW, RAW = 0x00, 0xF0, 0xFF
TO_LAST_PIXEL = None


def seed(fmt, w, h, mask, runs, scale=(32, 32), page=(100, 110, 60, 40), pixels=b""):
    """runs: [start, end) and the non-marker after it, for left, top, right
    and bottom; an end of TO_LAST_PIXEL runs to the edge's last pixel."""
    header = bytes([fmt, w, h, mask])
    for start, end, off in runs:
        if end is TO_LAST_PIXEL:
            header += bytes([start, 0, 0x80 | off])
        else:
            header += bytes([start, end - start - 1, off])
    return header + bytes(scale) + bytes(page) + pixels


def pattern(fmt, w, h):
    """Pixel bytes without a marker: a ramp that never holds 0 or 255."""
    return bytes((17 * i + 5) % 251 + 1 for i in range(w * h * TEXEL[fmt]))


def raw_rgba(w, h, left, top, right, bottom, marker=0x000000FF):
    """An RGBA_8888 image whose runs [s, e) are `marker` on clear white."""
    px = [0xFFFFFF00] * (w * h)
    for y in range(*left):
        px[y * w] = marker
    for x in range(*top):
        px[x] = marker
    for y in range(*right):
        px[y * w + w - 1] = marker
    for x in range(*bottom):
        px[(h - 1) * w + x] = marker
    return b"".join(struct.pack(">I", p) for p in px)


def drawn(fmt, w, h, runs, **kw):
    return seed(fmt, w, h, DRAWN, runs, pixels=pattern(fmt, w, h), **kw)


NO_RUNS = [(0, 1, 0)] * 4

SEEDS = {
    # Stretch and content bands apart, each run ended by another kind of
    # non-marker pixel.
    "valid_rgba_8888": drawn(RGBA_8888, 10, 12, [(3, 7, 0), (3, 5, 1), (4, 7, 2), (2, 7, 3)]),
    "valid_rgb_565": drawn(RGB_565, 12, 9, [(2, 5, 1), (4, 8, 2), (3, 5, 3), (3, 9, 0)],
                           scale=(16, 48), page=(0, 0, 100, 100)),
    "valid_rgba_4444": drawn(RGBA_4444, 9, 9, [(2, 7, 4), (2, 7, 5), (3, 6, 0), (3, 6, 1)],
                             scale=(96, 96)),
    "valid_a_8": drawn(A_8, 6, 6, [(2, 4, 0), (2, 4, 1), (2, 4, 0), (2, 4, 1)]),
    "valid_rgb_888": drawn(RGB_888, 16, 8, [(2, 6, 2), (5, 11, 3), (3, 4, 1), (4, 12, 0)],
                           scale=(8, 200), page=(20, 200, 255, 10)),
    "valid_bgra_8888": drawn(BGRA_8888, 20, 20, [(6, 14, 5), (6, 14, 4), (8, 12, 3), (8, 12, 2)],
                             scale=(64, 64)),
    # Runs that start on the guide frame's corner pixel.
    "valid_run_from_corner": drawn(RGBA_8888, 8, 8, [(0, 3, 0), (0, 5, 3), (1, 3, 4), (0, 2, 1)]),
    # Runs drawn, the rest of the edges left to the raw pixels.
    "runs_over_raw": seed(RGBA_8888, 14, 11, RUNS_OVER_RAW,
                          [(3, 7, 0), (5, 8, 4), (2, 8, 5), (4, 6, 3)],
                          pixels=pattern(RGBA_8888, 14, 11)),
    "run_to_last_pixel": drawn(RGBA_8888, 8, 8,
                               [(2, 5, 0), (2, 5, 0), (2, 5, 0), (4, TO_LAST_PIXEL, 0)]),
    "edge_without_marker": seed(RGB_565, 8, 8, 0x04, [(2, 5, 0), (2, 5, 1), (2, 5, 2), (2, 5, 3)]),
    # Guides in the raw pixel bytes only.
    "raw_rgba_10x10": seed(RGBA_8888, 10, 10, RAW, NO_RUNS,
                           pixels=raw_rgba(10, 10, (3, 6), (3, 5), (2, 7), (4, 6))),
    "raw_translucent_marker": seed(RGBA_8888, 8, 8, RAW, NO_RUNS,
                                   pixels=raw_rgba(8, 8, (2, 4), (2, 4), (2, 4), (2, 4),
                                                   marker=0x000000FE)),
    "raw_rgb_565_all_black": seed(RGB_565, 4, 4, RAW, NO_RUNS),
    "zero_width": seed(RGBA_8888, 0, 5, DRAWN, [(1, 2, 0)] * 4),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
