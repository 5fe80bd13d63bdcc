#!/usr/bin/env python3
"""Writes stored frustum files whose trailer names far more tiles than the
file carries, as seeds of stored_frustum_fuzzer and frustum_input_fuzzer: a
level of 4^11 tiles with one written group of one tile and the rest one
unwritten group, read back in download groups of 4 or of 2^22; and a
trailer without tile counts whose download groups are 2^22 tiles.

    fuzz/paint/make_stored_run_seeds.py   # rewrites corpus/*/stored_run_*
"""
import os
import sys
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from seed_wire import field_bytes, field_varint, varint  # noqa: E402
TARGETS = ("stored_frustum", "frustum_input")

LEVEL = 11
TILES = 4 ** LEVEL


def packed(number, values):
    return field_bytes(number, b"".join(varint(v) for v in values))


def frustum_id():
    # TileFrustumId{root_tile{zoom, x, y: 0}, zoom_levels: [LEVEL]}; the
    # root's fields are required.
    root = field_varint(1, 0) + field_varint(2, 0) + field_varint(3, 0)
    return field_bytes(1, root) + field_varint(2, LEVEL)


def stored(group_size, counts, payload):
    """A header, one written group (stored group 0: one tile) flagged last,
    and the trailer naming `counts` (none when empty)."""
    header = field_bytes(1, frustum_id()) + field_varint(2, group_size)
    out = varint(len(header)) + header
    group = field_bytes(4, payload) + field_varint(5, 1)  # TileGroup{tiles, last_group}
    compressed = zlib.compress(group, 9)
    first = len(out)
    out += varint(len(compressed)) + varint(len(group)) + compressed
    # OfflineTileFrustumMetadata{group_size, group_offsets, frustum_id, group_tile_counts}
    trailer = field_varint(1, group_size) + packed(2, [first, len(out)])
    trailer += field_bytes(4, frustum_id())
    if counts:
        trailer += packed(5, counts)
    return out + trailer + struct.pack("<I", len(trailer))


def files():
    runs = [1, TILES - 1]
    return {
        "one_written_tile_groups_of_4": stored(4, runs, b"D"),
        "one_written_tile_groups_of_4m": stored(TILES, runs, b"D"),
        "empty_groups_of_4m": stored(TILES, runs, b""),
        "no_counts_groups_of_4m": stored(TILES, [], b""),
    }


def main():
    for target in TARGETS:
        out = os.path.join(HERE, "corpus", target)
        os.makedirs(out, exist_ok=True)
        for name, data in files().items():
            with open(os.path.join(out, "stored_run_" + name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
