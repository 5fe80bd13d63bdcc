#!/usr/bin/env python3
"""Writes the seeds of rgraph_cell_fuzzer that claim records no block holds
(input layout in rgraph_cell_fuzzer.cc).

Each is the cell of seed one_root with a node block put in front of its own:
the block holds no bytes but its count claims 2^27 or 2^31 - 1 nodes, so the
real nodes follow that many that can never be read. Walking a real node must
cost what the real nodes hold.

    fuzz/rstore/make_rgraph_cell_seeds.py   # adds to corpus/rgraph_cell_fuzzer
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from seed_wire import read_varint, varint  # noqa: E402
CORPUS = os.path.join(HERE, "corpus", "rgraph_cell_fuzzer")

NODE_TABLE, ARC_WORDS = 4, 3
BLOCK_START, BLOCK_END, BLOCK_SOURCE, BLOCK_COUNT = 1, 2, 3, 4


def fields(b):
    """(number, wire type, raw value bytes) of a message, in order."""
    i, out = 0, []
    while i < len(b):
        tag, i = read_varint(b, i)
        number, wire = tag >> 3, tag & 7
        start = i
        if wire == 0:
            _, i = read_varint(b, i)
            out.append((number, wire, b[start:i]))
        elif wire == 2:
            n, i = read_varint(b, i)
            out.append((number, wire, b[i:i + n]))
            i += n
        elif wire == 5:
            out.append((number, wire, b[i:i + 4]))
            i += 4
        elif wire == 1:
            out.append((number, wire, b[i:i + 8]))
            i += 8
        else:
            raise ValueError("wire type %d" % wire)
    return out


def encode(fs):
    out = bytearray()
    for number, wire, value in fs:
        out += varint(number << 3 | wire)
        if wire == 2:
            out += varint(len(value))
        out += value
    return bytes(out)


def with_empty_block_first(region, count):
    """The region with an empty block (start = end = 0, source 0) before its
    own; `count`, when given, is the new block's record count."""
    out = []
    for number, wire, value in fields(region):
        if number in (BLOCK_START, BLOCK_END):
            value = bytes(4) + value  # packed fixed32
        out.append((number, wire, value))
    first_source = next(i for i, f in enumerate(out) if f[0] == BLOCK_SOURCE)
    out.insert(first_source, (BLOCK_SOURCE, 0, varint(0)))
    if count is not None:
        first_count = next(i for i, f in enumerate(out) if f[0] == BLOCK_COUNT)
        out.insert(first_count, (BLOCK_COUNT, 0, varint(count)))
    return encode(out)


def main():
    with open(os.path.join(CORPUS, "one_root"), "rb") as f:
        seed = f.read()
    header_length = seed[0] | seed[1] << 8
    header, files = seed[2:2 + header_length], seed[2 + header_length:]
    for name, count in (("nodes_after_a_claim_of_2e27", 1 << 27),
                        ("nodes_after_a_claim_of_2e31", (1 << 31) - 1)):
        out = []
        for number, wire, value in fields(header):
            if number == NODE_TABLE:
                value = with_empty_block_first(value, count)
            elif number == ARC_WORDS:
                value = with_empty_block_first(value, None)
            out.append((number, wire, value))
        new_header = encode(out)
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(len(new_header).to_bytes(2, "little") + new_header + files)


if __name__ == "__main__":
    main()
