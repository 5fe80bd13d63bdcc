"""Seeds that reach the evaluation plans of the network runtime: networks for
the model fuzzer (which plans 4 x 4 x 3 inputs) that plan and evaluate or are
refused by their shapes, and operator inputs whose shapes Compute refuses.

    python3 fuzz/nelvo/make_plan_seeds.py
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from seed_wire import field_bytes, field_varint  # noqa: E402

LOCAL_2D_CONNECTION = 66070909
VALID, SAME = 1, 2
INLINE = 2


def string(number, s):
    return field_bytes(number, s.encode())


def tensor(name, shape, values):
    out = b"".join(field_varint(n, d) for n, d in zip((1, 2, 3, 4), shape))
    out += field_bytes(5, struct.pack("<%df" % len(values), *values))
    return out + string(9, name)


def op(kind, inputs, outputs, extension=b""):
    out = string(1, kind)
    out += b"".join(string(2, i) for i in inputs)
    return out + b"".join(string(3, o) for o in outputs) + extension


def window(ksize, stride, padding):
    conn = field_varint(1, ksize) + field_varint(2, stride) + field_varint(3, padding)
    return field_bytes(LOCAL_2D_CONNECTION, conn)


def fixed_output(values, pool):
    """A pool over the image, then a Gemm of zero weights whose bias is
    `values`: the network gives `values` for inputs its pool reduces to one
    pixel and cannot take any other."""
    n = len(values)
    graph = string(1, "image") + string(2, "zero_w") + string(2, "values")
    graph += field_bytes(4, tensor("zero_w", (n, 1, 1, 3), [0.0] * (3 * n)))
    graph += field_bytes(4, tensor("values", (1, 1, 1, n), values))
    graph += field_varint(5, INLINE) + string(6, "out")
    graph += field_bytes(7, op("AveragePool", ["image"], ["pool"], pool))
    return graph + field_bytes(7, op("Gemm", ["pool", "zero_w", "values"], ["out"]))


OPERATOR_TYPES = {"AveragePool": 18, "Gemm": 27}


def operator_input(kind, inputs, proto=b""):
    """Operator fuzzer input: `inputs` are shapes, the one output starts
    empty, every value is the byte 0x90 (1.0)."""
    out = bytes([OPERATOR_TYPES[kind], len(inputs), 1])
    out += b"".join(bytes(shape) for shape in inputs) + bytes([6, 0, 0, 0])
    count = sum(b * h * w * d for b, h, w, d in inputs)
    return out + bytes([0x90] * count) + proto


SEEDS = {
    "model/planned_fixed_output": fixed_output([0.25, 0.5], window(4, 1, VALID)),
    "model/planned_same_pool": fixed_output([0.75], window(64, 64, SAME)),
    "model/refused_pool_size": fixed_output([0.25, 0.5], window(3, 1, VALID)),
    "operator/gemm_rows_mismatch": operator_input("Gemm", [(1, 1, 1, 4), (2, 1, 1, 3)]),
    "operator/avg_pool_window_beyond_input": operator_input(
        "AveragePool", [(1, 2, 2, 1)], window(5, 1, VALID)),
}

for name, data in SEEDS.items():
    with open(os.path.join(HERE, "corpus", name), "wb") as f:
        f.write(data)
