#!/usr/bin/env python3
"""Writes the seeds of photo_depth_map_fuzzer that stretch every mesh of a
level to its limit: a photo message (input of photo_depth_map_fuzzer.cc)
whose crop, at the equator of a full size of huge height, makes each tile of
the top level want tens of thousands of columns.

    fuzz/photo/make_photo_seeds.py   # adds to corpus/photo_depth_map_fuzzer
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from seed_wire import varint  # noqa: E402
CORPUS = os.path.join(HERE, "corpus", "photo_depth_map_fuzzer")

# Photo fields (Size: width 1, height 2).
IMAGE_SIZE, TILE_SIZE, FULL_SIZE, IMAGE_OFFSET = 4, 5, 6, 7


def size(number, width, height):
    body = b"\x08" + varint(width) + b"\x10" + varint(height)
    return varint(number << 3 | 2) + varint(len(body)) + body


def main():
    # 16384 x 8192 in 512-pixel tiles: level 5 has 32 x 16 tiles.
    photo = (size(IMAGE_SIZE, 16384, 8192) + size(TILE_SIZE, 512, 512) +
             size(FULL_SIZE, 16384, (1 << 31) - 1) + size(IMAGE_OFFSET, 0, (1 << 30) - 1))
    with open(os.path.join(CORPUS, "crop_stretching_the_top_level"), "wb") as f:
        f.write(photo)


if __name__ == "__main__":
    main()
