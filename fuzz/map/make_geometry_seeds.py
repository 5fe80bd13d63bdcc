#!/usr/bin/env python3
"""Writes the seeds of the map geometry fuzzers: the shapes of the limits the
writers and the tessellator hold (coordinates that are not finite, the
widest road sampled at spacing 1, long break lists, offsets that are not
finite, crossings, synthetic indices at the largest int), the large loops the
tessellator cuts into pieces, and ordinary ones. The input layouts are
described at the top of each fuzzer.

    fuzz/map/make_geometry_seeds.py   # rewrites corpus/{tessellator,tessellator_large,loop_pieces,road,polygon}
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
NAN = float("nan")
INF = float("inf")
BIG = 3.4028234663852886e38
INT_MIN, INT_MAX = -(1 << 31), (1 << 31) - 1


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def i32(*values):
    return b"".join(struct.pack("<i", v) for v in values)


def i16(*values):
    return b"".join(struct.pack("<h", v) for v in values)


def write(corpus, name, data):
    path = os.path.join(HERE, "corpus", corpus)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def tessellator(name, floats, points, loops, base=0, clear=False, corpus="tessellator"):
    head = bytes([(1 if floats else 0) | (2 if clear else 0)]) + i32(base) + bytes([len(loops)])
    head += b"".join(struct.pack("<HH", s, e) for s, e in loops)
    flat = [v for p in points for v in p]
    write(corpus, name, head + (f32(*flat) if floats else i32(*flat)))


def star(n, radius=1000.0):
    step = (n - 1) // 2
    return [(radius * math.cos(2 * math.pi * (i * step % n) / n),
             radius * math.sin(2 * math.pi * (i * step % n) / n)) for i in range(n)]


def comb(n, length=1000):
    pts = []
    for i in range(n - 2):
        k, r = divmod(i, 4)
        pts.append((10 if r in (0, 3) else length, 4 * k + (1 if r >= 2 else 0)))
    return pts + [(0, 4 * ((n - 2) // 4)), (0, 0)]


# The large loops below are those of map/api/model/loop_shapes_for_test.h,
# computed with the same formulas in the same order so that they round to
# the same integers.


def lround(v):
    """Nearest integer, halves away from zero (C's lround)."""
    r = math.floor(abs(v))
    if abs(v) - r >= 0.5:
        r += 1
    return int(math.copysign(r, v))


def rounded(p, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    return [(lround(c * x - s * y), lround(s * x + c * y)) for x, y in p]


def koch_snowflake(level):
    """3 * 4^level points, 2 * 10^6 units across."""
    p = [(0.0, 0.0), (1.0, 0.0), (0.5, math.sqrt(3.0) / 2)]
    c, s = 0.5, -math.sqrt(3.0) / 2
    for _ in range(level):
        q = []
        for i, (ax, ay) in enumerate(p):
            bx, by = p[(i + 1) % len(p)]
            dx, dy = (bx - ax) / 3, (by - ay) / 3
            q += [(ax, ay), (ax + dx, ay + dy),
                  (ax + dx + dx * c - dy * s, ay + dy + dx * s + dy * c),
                  (ax + 2 * dx, ay + 2 * dy)]
        p = q
    return rounded([(x * 2e6, y * 2e6) for x, y in p])


def mt19937(seed):
    """The 32-bit Mersenne Twister of std::mt19937 seeded with `seed`."""
    mt = [seed & 0xFFFFFFFF]
    for i in range(1, 624):
        mt.append((1812433253 * (mt[-1] ^ (mt[-1] >> 30)) + i) & 0xFFFFFFFF)
    while True:
        for i in range(624):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7FFFFFFF)
            mt[i] = mt[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
        for y in mt:
            y ^= y >> 11
            y ^= (y << 7) & 0x9D2C5680
            y ^= (y << 15) & 0xEFC60000
            yield y ^ (y >> 18)


def uniform_phases(seed, count):
    """std::uniform_real_distribution<double>(0, 2 pi) of libstdc++: two
    32-bit draws make one double in [0, 1)."""
    rng = mt19937(seed)
    phases = []
    for _ in range(count):
        u = (float(next(rng)) + float(next(rng)) * 4294967296.0) / 18446744073709551616.0
        if u >= 1.0:
            u = math.nextafter(1.0, 0.0)
        phases.append(u * (2 * math.pi - 0.0) + 0.0)
    return phases


def smooth_star(n, seed=1):
    """Radius 1 + the sum for f = 1..64 of 0.3 / f * sin(7 f t + a random
    phase), times 10^6."""
    phases = [0.0] + uniform_phases(seed, 64)
    p = []
    for i in range(n):
        t = 2 * math.pi * i / n
        r = 1.0
        for f in range(1, 65):
            r += 0.3 / f * math.sin(7 * f * t + phases[f])
        p.append((1e6 * r * math.cos(t), 1e6 * r * math.sin(t)))
    return rounded(p)


def long_comb(n, angle):
    """n = 4 t + 2 points: t teeth 10^6 long and 1000 wide, 4000 apart."""
    p = []
    teeth = (n - 2) // 4
    for k in range(teeth):
        y = 4000.0 * k
        p += [(10.0, y), (1e6, y), (1e6, y + 1000), (10.0, y + 1000)]
    p += [(0.0, 4000.0 * teeth), (0.0, 0.0)]
    return rounded(p, angle)


def star_polygon(n, k):
    """{n/k} of radius 10^6: n (k - 1) crossings."""
    return rounded([(1e6 * math.cos(2 * math.pi * (i * k % n) / n),
                     1e6 * math.sin(2 * math.pi * (i * k % n) / n)) for i in range(n)])


def tessellator_seeds():
    square = [(0, 0), (10, 0), (10, 10), (0, 10)]
    tessellator("nan_coordinate", True, [(0, 0), (NAN, 0), (10, 10), (0, 10)], [(0, 4)])
    tessellator("infinite_coordinate", True, [(0, 0), (INF, 0), (10, 10), (0, -INF)], [(0, 4)])
    tessellator("largest_floats", True, [(-BIG, -BIG), (BIG, -BIG), (BIG, BIG), (-BIG, BIG)],
                [(0, 4)])
    tessellator("largest_ints", False,
                [(INT_MIN, INT_MIN), (INT_MAX, INT_MIN), (INT_MAX, INT_MAX), (INT_MIN, INT_MAX)],
                [(0, 4)])
    tessellator("square_closed_then_short", False, square + [(0, 0)], [(0, 5), (1, 3), (2, 9)])
    tessellator("bow_tie_at_the_largest_base", False, [(0, 0), (3, 3), (3, 0), (0, 3)],
                [(0, 4), (0, 4)], base=INT_MAX, clear=True)
    tessellator("pentagram_past_the_largest_base", True, star(5), [(0, 5)], base=INT_MAX - 3)
    tessellator("star_of_31", True, star(31), [(0, 31), (3, 20)])
    tessellator("comb_of_66", True, comb(66), [(0, 66)])
    tessellator("identical_points", False, [(7, 7)] * 40, [(0, 40), (0, 40)])
    tessellator("outer_and_inner", False,
                square + [(2, 2), (8, 2), (8, 8), (2, 8)], [(0, 4), (4, 8)], clear=True)
    # Loops that cost the sweep most whole, now cut into pieces: past the
    # points of a whole loop, and for the comb and the star polygon (60,000
    # crossings) past the face work. About 400 KB each at most: the loop
    # ranges are 16 bits. A few seconds each, so a corpus of their own.
    for name, points in [("snowflake_of_49152", koch_snowflake(7)),
                         ("smooth_star_of_50000", smooth_star(50000)),
                         ("comb_of_19998_turned_45_degrees", long_comb(19998, math.pi / 4)),
                         ("star_polygon_10000_7", star_polygon(10000, 7))]:
        tessellator(name, False, points, [(0, len(points))], base=len(points),
                    corpus="tessellator_large")


FLOAT, WHOLE = 0, 1
THIRD, WIDE = 8, 64
OFFSET_1000_3, OFFSET_2_TO_23, OFFSET_MINUS_2_TO_27 = 16, 32, 48


def loop_pieces(name, rounding, limit, points, step_exponent=0, flags=0):
    """Each coordinate offset + raw * 2^step_exponent (a third of it with
    THIRD), raw an int8 (an int16 with WIDE)."""
    scale = (step_exponent + 3) | flags
    raw = b"".join(struct.pack("<hh" if flags & WIDE else "<bb", x, y) for x, y in points)
    write("loop_pieces", name, bytes([rounding, limit - 3, scale]) + raw)


def subdivided(corners, k):
    out = []
    for i, (ax, ay) in enumerate(corners):
        bx, by = corners[(i + 1) % len(corners)]
        out += [(ax + (bx - ax) * s // k, ay + (by - ay) * s // k) for s in range(k)]
    return out


def loop_pieces_seeds():
    """Loops of at most 40 points, which the fuzzer reads."""
    star40 = [(lround((60 + 10 * (i * 7 % 5)) * math.cos(2 * math.pi * i / 40)),
               lround((60 + 10 * (i * 7 % 5)) * math.sin(2 * math.pi * i / 40)))
              for i in range(40)]
    loop_pieces("star_of_40", WHOLE, 8, star40)
    loop_pieces("star_of_40_floats_a_third_apart", FLOAT, 6, star40, -2, THIRD)
    loop_pieces("star_of_40_floats_a_third_apart_at_1000_3", FLOAT, 5, star40, 0, THIRD | OFFSET_1000_3)
    # Float steps of 1 at 2^23 and of 16 at -2^27: cut points round far, and
    # near points share their coordinates once rounded.
    loop_pieces("comb_of_38_floats_at_2_to_23", FLOAT, 8, comb(38, 100), 0, OFFSET_2_TO_23)
    loop_pieces("wide_star_of_40_floats_at_minus_2_to_27", FLOAT, 10,
                [(x * 200, y * 200) for x, y in star40], 1, WIDE | OFFSET_MINUS_2_TO_27)
    # Unit steps leave no whole line between neighbouring values.
    loop_pieces("staircase_of_unit_steps", WHOLE, 4,
                [(i // 2, (i + 1) // 2) for i in range(30)] + [(15, 0)])
    loop_pieces("bow_tie_crossing_itself", WHOLE, 4,
                subdivided([(0, 0), (60, 60), (60, 0), (0, 60)], 8), 1)
    loop_pieces("square_cut_to_threes", WHOLE, 3, subdivided([(0, 0), (60, 0), (60, 60), (0, 60)], 10))
    wound = [(lround((50 + 20 * math.sin(5 * t / 2)) * math.cos(t)),
              lround((50 + 20 * math.sin(5 * t / 2)) * math.sin(t)))
             for t in (4 * math.pi * i / 40 for i in range(40))]
    loop_pieces("wound_twice_floats_an_eighth_apart", FLOAT, 7, wound, -3)
    loop_pieces("touching_itself_at_a_point", FLOAT, 4,
                subdivided([(0, 0), (60, -60), (120, 0), (60, 60), (0, 0), (-60, 60), (-120, 0),
                            (-60, -60)], 3), -1, THIRD)


def road(name, entry, flags, points, breaks=(), runs=(), offset=0.0, spacing=1.0, factor=1.0,
         scale=1.0, texture_scale=1.0):
    data = bytes([entry, flags]) + f32(offset, spacing, factor, scale, texture_scale)
    data += bytes([len(breaks)]) + i16(*breaks)
    data += bytes([len(runs)])
    for limit, value, run_offset, run_factor in runs:
        data += i16(limit, value) + f32(run_offset, run_factor)
    write("road", name, data + i32(*[v for p in points for v in p]))


FLOAT, COLOURS, SAMPLED = 1, 2, 4
CAPS = (1 << 3) | (1 << 5)


def road_seeds():
    turn = [(0, 0), (100, 0), (100, 100), (0, 100), (0, 200)]
    road("widest_sampled_at_spacing_one", 0, SAMPLED, [(INT_MIN, 0), (INT_MAX, 0)],
         breaks=[0] * 8)
    road("breaks_cut_five_points", 0, CAPS, [(0, 0), (10, 0), (20, 0), (30, 0), (40, 0)],
         breaks=[3])
    road("empty_pieces", 3, 0, [(0, 0), (10, 0)], breaks=[0] * 15)
    road("breaks_backwards_with_colours", 3, COLOURS | FLOAT, turn, breaks=[3, 1])
    road("run_offset_nan", 1, FLOAT | CAPS, turn,
         runs=[(2, 1, 0.0, 1.0), (5, 2, NAN, 1.0)])
    road("run_offset_infinite", 1, CAPS, turn, runs=[(2, 1, 0.0, 1.0), (5, 2, INF, 1.0)])
    road("runs_with_offsets", 1, COLOURS, turn, runs=[(2, 1, 4.0, 1.0), (5, 2, -3.0, 1.0)])
    road("largest_offset_at_scale_two", 1, FLOAT, turn,
         runs=[(2, 1, 0.0, 1.0), (5, 2, BIG, 1.0)], scale=2.0)
    road("sampled_runs", 2, 0, turn, runs=[(1, 1, 0.0, 3.0), (5, 2, 0.0, 0.5)], spacing=2.0)
    road("sampled_stalls", 2, 0, [(0, 0), (10000000, 0)],
         runs=[(0, 1, 0.0, 1e6), (2, 2, 0.0, 1e-9)])
    road("sampled_spacing_nan", 0, SAMPLED, turn, spacing=NAN)
    road("sampled_longest_within_budget", 2, 0, [(0, 0), ((1 << 20) - 1, 0)])
    road("one_point", 0, 0, [(5, 5)], breaks=[1])
    # Sixteen sampled pieces of 600,001 vertices fill 147 MiB, so copying
    # them all would pass the builder's 256 MiB.
    road("sampled_pieces_copied_past_budget", 3, SAMPLED, [(0, 0), (600000, 0)],
         breaks=[0] * 15)


def polygon(name, entry, flags, coords, floats=False, indices=(), texture=(), shift=0,
            origin=(0, 0), half_width=5.0, length_scale=1.0, along=0.0):
    data = bytes([entry, flags, shift]) + i32(*origin) + f32(half_width, length_scale, along)
    data += bytes([len(indices)]) + i16(*indices) + bytes([len(texture)]) + f32(*texture)
    write("polygon", name, data + (f32(*coords) if floats else i32(*coords)))


REVERSE, INDICES, TEXTURE, SECOND, ACCUMULATE = 1, 2, 4, 8, 16


def polygon_seeds():
    tri = [0, 0, 10, 0, 0, 10, 1, 1, 2, 2, 3, 3, 9]
    polygon("triangles_into_two_builders", 0, REVERSE | SECOND, tri, origin=(1, 1))
    polygon("indexed_coloured", 1, INDICES | SECOND, [0, 0, 10, 0, 0, 10, 10, 10],
            indices=[0, 1, 2, 2, 1, 3], shift=3)
    polygon("area_textured", 2, TEXTURE | INDICES, [0, 0, 10, 0, 0, 10],
            indices=[0, 1, 2], texture=[0, 0, 1, 0, 0, 1])
    polygon("area_float_nan", 3, 0, [0, 0, 10, 0, NAN, 10], floats=True)
    polygon("area_float_largest", 3, TEXTURE, [BIG, -BIG, 1, 0, 0, 1], floats=True,
            texture=[0, 0, 1, 0, 0, INF])
    polygon("polyline_closed", 4, ACCUMULATE, [0, 0, 100, 0, 100, 100, 0, 0])
    polygon("polyline_half_width_nan", 4, 0, [0, 0, 100, 0], half_width=NAN)
    polygon("polyline_along_overflows", 4, ACCUMULATE, [0, 0, 100, 0, 100, 100],
            length_scale=BIG / 100 * 0.75)
    polygon("polyline_extremes", 4, ACCUMULATE, [INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0],
            half_width=BIG, shift=31)
    polygon("outline", 5, 0, [0, 0, 5, 5, 9, 0], origin=(INT_MIN, INT_MAX))


def main():
    tessellator_seeds()
    loop_pieces_seeds()
    road_seeds()
    polygon_seeds()


if __name__ == "__main__":
    main()
