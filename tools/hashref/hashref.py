#!/usr/bin/env python3
"""Reference model of the library's string hashes (Hash64, Hash64WithSeed,
SeededHash32), written straight from the algorithm's description and kept
apart from the C++ so that the golden values it prints check the C++
independently.

    tools/hashref/hashref.py > libvzd-jni/util/hash/hash_golden_values.inc

The input of length n is the first n bytes of golden_input(300).
"""
import sys

M64 = (1 << 64) - 1
M32 = (1 << 32) - 1

K0 = 0xc3a5c85c97cb3127
K1 = 0xb492b66fbe98f273
K2 = 0x9ae16a3b2f90404f
KMUL = 0x9ddfea08eb382d69
PRIMES = [65537, 65539, 65543, 65551, 65557, 65563, 65579, 65581,
          65587, 65599, 65609, 65617, 65629, 65633, 65647, 65651]


def golden_input(n):
    """Bytes that exercise every bit: a 32-bit xorshift stream, low byte."""
    out = bytearray()
    x = 0x9e3779b9
    for _ in range(n):
        x ^= (x << 13) & M32
        x ^= x >> 17
        x ^= (x << 5) & M32
        out.append(x & 0xff)
    return bytes(out)


def w64(s, p):
    return int.from_bytes(s[p:p + 8], "little")


def w32(s, p):
    return int.from_bytes(s[p:p + 4], "little")


def rotr(x, r):
    x &= M64
    return ((x >> r) | (x << (64 - r))) & M64 if r else x


def mul(a, b):
    return (a * b) & M64


def add(*xs):
    return sum(xs) & M64


def shiftmix(x):
    return x ^ (x >> 47)


def mix16(u, v, m):
    a = shiftmix(mul(u ^ v, m))
    return mul(shiftmix(mul(v ^ a, m)), m)


def mixr(u, v, m, r):
    a = shiftmix(mul(u ^ v, m))
    return mul(rotr(mul(v ^ a, m), r), m)


def pair32(s, p, a, b):
    w, x, y, z = w64(s, p), w64(s, p + 8), w64(s, p + 16), w64(s, p + 24)
    a = add(a, w)
    b = rotr(add(b, a, z), 21)
    c = a
    a = add(a, x, y)
    b = add(b, rotr(a, 44))
    return add(a, z), add(b, c)


def block32(s, p, m, t0, t1):
    a = mul(w64(s, p), K1)
    b = w64(s, p + 8)
    c = mul(w64(s, p + 24), m)
    d = mul(w64(s, p + 16), K2)
    u = add(rotr(add(a, b), 43), rotr(c, 30), d, t0)
    v = add(a, rotr(add(b, K2), 18), c, t1)
    a = shiftmix(mul(u ^ v, m))
    return shiftmix(mul(v ^ a, m))


def short(s):
    n = len(s)
    if n == 0:
        return K2
    if n <= 3:
        y = (s[0] + 256 * s[n // 2]) & M32
        z = (n + 4 * s[n - 1]) & M32
        return mul(shiftmix(mul(y, K2) ^ mul(z, K0)), K2)
    m = add(K2, 2 * n)
    if n <= 7:
        return mix16(add(n, 8 * w32(s, 0)), w32(s, n - 4), m)
    a = add(w64(s, 0), K2)
    b = w64(s, n - 8)
    c = add(mul(rotr(b, 37), m), a)
    d = mul(add(rotr(a, 25), b), m)
    return mix16(c, d, m)


def medium(s):
    n = len(s)
    m = add(K2, 2 * n)
    a = mul(w64(s, 0), K1)
    b = w64(s, 8)
    c = mul(w64(s, n - 8), m)
    d = mul(w64(s, n - 16), K2)
    return mix16(add(rotr(add(a, b), 43), rotr(c, 30), d), add(a, rotr(add(b, K2), 18), c), m)


def hash64_base(s):
    n = len(s)
    if n <= 16:
        return short(s)
    if n <= 32:
        return medium(s)
    if n <= 64:
        m = add(K2, 2 * n)
        a = mul(w64(s, 0), K2)
        b = w64(s, 8)
        c = mul(w64(s, n - 8), m)
        d = mul(w64(s, n - 16), K2)
        y = add(rotr(add(a, b), 43), rotr(c, 30), d)
        z = mix16(y, add(a, rotr(add(b, K2), 18), c), m)
        e = mul(w64(s, 16), m)
        f = w64(s, 24)
        g = mul(add(y, w64(s, n - 32)), m)
        h = mul(add(z, w64(s, n - 24)), m)
        return mix16(add(rotr(add(e, f), 43), rotr(g, 30), h), add(e, rotr(add(f, a), 18), g), m)
    x = add(mul(81, K2), w64(s, 0))
    y = add(mul(81, K1), 113)
    z = mul(shiftmix(add(mul(y, K2), 113)), K2)
    va = vb = wa = wb = 0
    last_block_end = 64 * ((n - 1) // 64)
    for p in range(0, last_block_end, 64):
        x = mul(rotr(add(x, y, va, w64(s, p + 8)), 37), K1)
        y = mul(rotr(add(y, vb, w64(s, p + 48)), 42), K1)
        x ^= wb
        y = add(y, va, w64(s, p + 40))
        z = mul(rotr(add(z, wa), 33), K1)
        va, vb = pair32(s, p, mul(vb, K1), add(x, wa))
        wa, wb = pair32(s, p + 32, add(z, wb), add(y, w64(s, p + 16)))
        z, x = x, z
    p = n - 64
    m = add(K1, 2 * (z & 0xff))
    wa = add(wa, (n - 1) & 63)
    va = add(va, wa)
    wa = add(wa, va)
    x = mul(rotr(add(x, y, va, w64(s, p + 8)), 37), m)
    y = mul(rotr(add(y, vb, w64(s, p + 48)), 42), m)
    x ^= mul(9, wb)
    y = add(y, mul(9, va), w64(s, p + 40))
    z = mul(rotr(add(z, wa), 33), m)
    va, vb = pair32(s, p, mul(vb, m), add(x, wa))
    wa, wb = pair32(s, p + 32, add(z, wb), add(y, w64(s, p + 16)))
    z, x = x, z
    return mix16(add(mix16(va, wa, m), mul(shiftmix(y), K0), z), add(mix16(vb, wb, m), x), m)


def hash64_with_seeds(s, seed0, seed1):
    n = len(s)
    assert n >= 65
    x = seed0
    y = add(mul(seed1, K2), 113)
    z = mul(shiftmix(mul(y, K2)), K2)
    va, vb = seed0, seed1
    wa = wb = 0
    u = (x - z) & M64
    x = mul(x, K2)
    m = add(K2, u & 0x82)
    for p in range(0, 64 * ((n - 1) // 64), 64):
        a = [w64(s, p + 8 * i) for i in range(8)]
        x = add(x, a[0], a[1])
        y = add(y, a[2])
        z = add(z, a[3])
        va = add(va, a[4])
        vb = add(vb, a[5], a[1])
        wa = add(wa, a[6])
        wb = add(wb, a[7])
        x = mul(rotr(x, 26), 9)
        y = rotr(y, 29)
        z = mul(z, m)
        va = rotr(va, 33)
        vb = rotr(vb, 30)
        wa = mul(wa ^ x, 9)
        z = add(rotr(z, 32), wb)
        wb = add(wb, z)
        z = mul(z, 9)
        u, y = y, u
        z = add(z, a[0], a[6])
        va = add(va, a[2])
        vb = add(vb, a[3])
        wa = add(wa, a[4])
        wb = add(wb, a[5], a[6])
        x = add(x, a[1])
        y = add(y, a[7])
        y = add(y, va)
        va = (va + x - y) & M64
        vb = add(vb, wa)
        wa = add(wa, vb)
        wb = (wb + x - y) & M64
        x = add(x, wb)
        wb = rotr(wb, 34)
        u, z = z, u
    p = n - 64
    u = mul(u, 9)
    vb = rotr(vb, 28)
    va = rotr(va, 20)
    wa = add(wa, (n - 1) & 63)
    u = add(u, y)
    y = add(y, u)
    x = mul(rotr((y - x + va + w64(s, p + 8)) & M64, 37), m)
    y = mul(rotr(y ^ vb ^ w64(s, p + 48), 42), m)
    x ^= mul(9, wb)
    y = add(y, va, w64(s, p + 40))
    z = mul(rotr(add(z, wa), 33), m)
    va, vb = pair32(s, p, mul(vb, m), add(x, wa))
    wa, wb = pair32(s, p + 32, add(z, wb), add(y, w64(s, p + 16)))
    return mixr((mix16(add(va, x), wa ^ y, m) + z - u) & M64,
                mixr(add(vb, y), add(wb, z), K2, 30) ^ x, K2, 31)


def hash64(s):
    n = len(s)
    if n <= 16:
        r = short(s)
    elif n <= 32:
        r = medium(s)
    elif n <= 64:
        m0 = (K2 - 30) & M64
        m1 = add(m0, 2 * n)
        h0 = block32(s, 0, m0, 0, 0)
        h1 = block32(s, n - 32, m1, 0, 0)
        r = mul(add(mul(h1, m1), h0), m1)
    elif n <= 96:
        m0 = (K2 - 114) & M64
        m1 = add(m0, 2 * n)
        h0 = block32(s, 0, m0, 0, 0)
        h1 = block32(s, 32, m1, 0, 0)
        h2 = block32(s, n - 32, m1, h0, h1)
        r = mul(add(mul(9, h2), h0 >> 17, h1 >> 21), m1)
    elif n <= 256:
        r = hash64_base(s)
    else:
        r = hash64_with_seeds(s, 81, 0)
    return r ^ 91


def hash64_with_seed(s, seed):
    return mix16((hash64_base(s) - K2) & M64, add(seed, 91), KMUL)


def mix96(a, b, c):
    def sub(x, y, z):
        return (x - y - z) & M32
    a = sub(a, b, c); a ^= c >> 13
    b = sub(b, c, a); b ^= (a << 8) & M32
    c = sub(c, a, b); c ^= b >> 13
    a = sub(a, b, c); a ^= c >> 12
    b = sub(b, c, a); b ^= (a << 16) & M32
    c = sub(c, a, b); c ^= b >> 5
    a = sub(a, b, c); a ^= c >> 3
    b = sub(b, c, a); b ^= (a << 10) & M32
    c = sub(c, a, b); c ^= b >> 15
    return a, b, c


def word_hash(piece, h):
    i, j = 0, 8
    for k in range(0, len(piece), 2):
        lo = piece[k]
        hi = piece[k + 1] if k + 1 < len(piece) else 0
        t = lo + 256 * hi
        h = ((t * PRIMES[j]) ^ (h * PRIMES[i])) & M32
        i = (i + 1) % 16
        j = (j + 1) % 16
    return h


def seeded_hash32(s, seed):
    b, c = 0x12f905ff, seed & M32
    pos = 0
    while len(s) - pos > 12:
        a = word_hash(s[pos:pos + 12], c)
        a, b, c = mix96(a, b, c)
        pos += 12
    if len(s) - pos > 0:
        a = word_hash(s[pos:], c)
        a, b, c = mix96(a, b, c)
    return c


HASH64_SEED = 0x0123456789abcdef
HASH32_SEED = 0xdeadbeef


def main():
    data = golden_input(300)
    out = sys.stdout
    out.write("// Generated by tools/hashref/hashref.py; do not edit.\n")
    out.write("// {length, Hash64, Hash64WithSeed(0x%x), SeededHash32(0x%x)} of the first\n"
              "// `length` bytes of the golden input.\n" % (HASH64_SEED, HASH32_SEED))
    for n in range(301):
        s = data[:n]
        out.write("{%d, 0x%016xULL, 0x%016xULL, 0x%08xU},\n" % (
            n, hash64(s), hash64_with_seed(s, HASH64_SEED), seeded_hash32(s, HASH32_SEED)))


if __name__ == "__main__":
    main()
