"""Message wire pieces for the seed generators under fuzz/: varints and
fields as the message runtime reads them. A generator imports it with

    sys.path.insert(0, os.path.dirname(HERE))
    from seed_wire import varint, field_varint, field_bytes
"""


def varint(v):
    """`v` as a varint. Every field the seeds write is at most 32 bits wide,
    so a larger value is a mistake of the generator, not a seed."""
    assert 0 <= v < 1 << 32
    out = bytearray()
    while v >= 0x80:
        out.append(v & 0x7F | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def read_varint(b, i):
    """The varint at b[i:] and the index after it."""
    value, shift = 0, 0
    while True:
        c = b[i]
        i += 1
        value |= (c & 0x7F) << shift
        shift += 7
        if c < 0x80:
            return value, i


def field_varint(number, v):
    return varint(number << 3) + varint(v)


def field_bytes(number, b):
    return varint(number << 3 | 2) + varint(len(b)) + b
