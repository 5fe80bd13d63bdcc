#!/usr/bin/env python3
"""Writes the expanding seeds of search_transcode_fuzzer (input layout in
transcode_fuzzer.cc): message formats whose count vectors name occurrences
that cost no input, alone and nested. The other seeds are kept as they are.

    fuzz/search-transcode/make_transcode_seeds.py   # rewrites the expand_* seeds

The transcode tests read these files too (message_transcode_test.cc).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from seed_wire import varint  # noqa: E402
OUT = os.path.join(HERE, "corpus", "search_transcode_fuzzer")

MANY = 1 << 20


def field(number, payload):
    """A length-delimited field of a serialized message."""
    return varint(number << 3 | 2) + varint(len(payload)) + payload


def empty_prefix_length():
    """StringFormat: a prefix length of 0 bytes, so every string is empty."""
    fixed_int = field(1, b"")  # IntFormat.fixed_int, 0 bytes, offset 0
    return field(1, field(1, fixed_int))  # prefix_length.length_format


def counts(*offsets):
    """FixedVectorIntFormat: one 0-bit element per offset, which it always reads as."""
    values = b""
    for offset in offsets:
        values += field(1, (b"\x10" + varint(offset)) if offset else b"")
    return field(1, values)


def message_of(string_format, count):
    """StringFormat: a message whose field 1, of the given string format,
    occurs `count` times in every string, whatever the input holds."""
    declared = field(1, b"\x08\x01" + field(4, string_format))
    return field(3, declared + field(2, counts(0, count)))


def empty_message(fields, elements):
    """StringFormat: a message of `fields` declared varints and `elements`
    0-bit counts, all 0: every string of it is empty, and costs a pass over
    both to decode."""
    declared = b"".join(field(1, b"\x08" + varint(n) + field(2, field(1, b""))) for n in range(1, fields + 1))
    return field(3, declared + field(2, counts(*([0] * elements))))


def fuzz_input(string_format, coded):
    return bytes([len(string_format) & 0xFF, len(string_format) >> 8]) + string_format + coded


SEEDS = {
    # 2^20 empty strings in one message: 2 MiB from no input bytes.
    "expand_empty_strings": fuzz_input(message_of(empty_prefix_length(), MANY), b"\x00"),
    # Two of those messages inside another.
    "expand_nested_twice": fuzz_input(message_of(message_of(empty_prefix_length(), MANY), 2), b"\x00"),
    # 2^20 of them: 2^40 empty strings, about 2 TB.
    "expand_nested_many": fuzz_input(message_of(message_of(empty_prefix_length(), MANY), MANY), b"\x00"),
    # 2^19 empty strings: exactly the bound of 1 MiB, decoded, skipped,
    # encoded and decoded again.
    "expand_to_the_bound": fuzz_input(message_of(empty_prefix_length(), MANY // 2), b"\x00"),
    # 2^19 empty messages of the widest count vector: exactly the bound of
    # 1 MiB, and the most work a string within it asks for.
    "expand_empty_messages": fuzz_input(message_of(empty_message(64, 128), MANY // 2), b"\x00"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
