#!/usr/bin/env python3
"""Writes the download_writer seeds of frustums that name far more tiles than
they carry: one level of 4^11 tiles in groups of one, every group missing but
the one flagged last, that one empty or holding data, or ten data groups
spread over the level. Each comes with the database's limits (400 tiles) and
with the smallest ones (one tile a stored group); see download_writer_fuzzer.cc
for the first byte.

    fuzz/paint/make_empty_run_seeds.py   # rewrites corpus/download_writer/empty_run_*
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from seed_wire import field_bytes, field_varint, varint  # noqa: E402
OUT = os.path.join(HERE, "corpus", "download_writer")

LEVEL = 11
TILES = 4 ** LEVEL
GROUP_SIZE = 1
LIMITS = {"db": 0x20, "one": 0x00}  # first byte: 400 tiles / 1 tile a group


def record(b):
    return varint(len(b)) + b


def header():
    # OfflineTileFrustumHeader{frustum_id{root_tile{zoom, x, y: 0}, zoom_levels: [LEVEL]},
    # group_size}; the root's fields are required.
    root = field_varint(1, 0) + field_varint(2, 0) + field_varint(3, 0)
    frustum = field_bytes(1, root) + field_varint(2, LEVEL)
    return record(field_bytes(1, frustum) + field_varint(2, GROUP_SIZE))


def group(index, payload, last):
    # TileGroup{tiles: [payload], last_group, group_index}; one tile a group.
    assert 0 <= index < TILES // GROUP_SIZE
    body = field_bytes(4, payload)
    if last:
        body += field_varint(5, 1)
    return record(body + field_varint(6, index))


def downloads():
    last = TILES // GROUP_SIZE - 1
    spread = [k * (last // 9) for k in range(10)]
    spread[-1] = last
    return {
        "all_missing": header() + group(last, b"", True),
        "data_last": header() + group(last, b"D", True),
        "ten_spread": header() + b"".join(
            group(g, b"D%d" % k, g == last) for k, g in enumerate(spread)),
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, download in downloads().items():
        for limits, first in LIMITS.items():
            path = os.path.join(OUT, "empty_run_%s_%s" % (name, limits))
            with open(path, "wb") as f:
                f.write(bytes([first]) + download)


if __name__ == "__main__":
    main()
