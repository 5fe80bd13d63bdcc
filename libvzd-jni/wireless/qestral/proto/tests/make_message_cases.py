#!/usr/bin/env python3
"""Writes the C++ cases of the message table test from schema_tables.txt.

  make_message_cases.py TABLE OUT.cc

For every message of the table: a factory, its type name, and per field the
expected wire bytes of a sample value (tag and value encoded here, from the
table's number and type, independently of the generated classes), checks of
the default while absent and of the sample after parsing, and for enum
fields inputs carrying each value just outside or inside the gaps of the
valid set.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import schema_table  # noqa: E402

WIRE = {'int32': 0, 'int64': 0, 'uint32': 0, 'uint64': 0, 'sint32': 0, 'sint64': 0,
        'bool': 0, 'fixed32': 5, 'sfixed32': 5, 'float': 5, 'fixed64': 1, 'sfixed64': 1,
        'double': 1, 'string': 2, 'bytes': 2}


def varint(n):
    n &= (1 << 64) - 1
    out = bytearray()
    while True:
        b = n & 0x7f
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def zigzag(n, bits):
    return ((n << 1) ^ (n >> (bits - 1))) & ((1 << bits) - 1)


# Two sample values per scalar kind: (C++ literal, encoded value).
def samples(kind):
    if kind in ('int32', 'int64'):
        return [('-2', varint(-2)), ('7', varint(7))]
    if kind in ('uint32', 'uint64'):
        return [('300u', varint(300)), ('4294967295u', varint(4294967295))]
    if kind == 'sint32':
        return [('-3', varint(zigzag(-3, 32))), ('2', varint(zigzag(2, 32)))]
    if kind == 'sint64':
        return [('-3', varint(zigzag(-3, 64))), ('2', varint(zigzag(2, 64)))]
    if kind == 'bool':
        return [('true', b'\x01'), ('false', b'\x00')]
    if kind == 'fixed32':
        return [('0x01020304u', struct.pack('<I', 0x01020304)), ('5u', struct.pack('<I', 5))]
    if kind == 'sfixed32':
        return [('-2', struct.pack('<i', -2)), ('5', struct.pack('<i', 5))]
    if kind == 'fixed64':
        return [('uint64_t{0x0102030405060708u}', struct.pack('<Q', 0x0102030405060708)),
                ('uint64_t{5}', struct.pack('<Q', 5))]
    if kind == 'sfixed64':
        return [('int64_t{-2}', struct.pack('<q', -2)), ('int64_t{5}', struct.pack('<q', 5))]
    if kind == 'float':
        return [('1.5f', struct.pack('<f', 1.5)), ('-0.25f', struct.pack('<f', -0.25))]
    if kind == 'double':
        return [('1.5', struct.pack('<d', 1.5)), ('-0.25', struct.pack('<d', -0.25))]
    if kind == 'string':
        return [('std::string("ab")', varint(2) + b'ab'), ('std::string()', varint(0))]
    if kind == 'bytes':
        return [('std::string("\\0\\xff", 2)', varint(2) + b'\x00\xff'),
                ('std::string("c")', varint(1) + b'c')]
    raise ValueError(kind)


def c_bytes(data):
    return 'std::string("%s", %d)' % (''.join('\\x%02x' % b for b in data), len(data))


def cpp_class(full, package):
    rest = full[len(package) + 1:] if package else full
    ns = '::' + '::'.join(package.split('.')) if package else ''
    return ns + '::' + rest.replace('.', '_')


def default_literal(field):
    kind, d = field.kind, field.default
    if schema_table.parse_enum_values(kind) is not None:
        return str(int(d)) if d else '0'
    if kind in ('string', 'bytes'):
        return 'std::string()'
    if d is None:
        return {'bool': 'false', 'float': '0.0f', 'double': '0.0'}.get(kind, '0')
    if kind == 'float':
        return d + ('f' if '.' in d else '.0f')
    if kind == 'double':
        return d if '.' in d else d + '.0'
    return d


def field_case(field, cls, classes):
    n = field.name
    enum_values = schema_table.parse_enum_values(field.kind)
    lines = []
    tag = field.number << 3
    if field.kind in classes:
        wire = varint(tag | 2) + b'\x00'
        if field.label == 'repeated':
            lines.append('    FieldCaseOf<M>(%d, %s, %s,' % (field.number, c_bytes(wire + wire), c_bytes(b'')))
            lines.append('      [](const M& m) { return m.%s_size() == 0; },' % n)
            lines.append('      [](const M& m) { return m.%s_size() == 2; }),' % n)
        else:
            lines.append('    FieldCaseOf<M>(%d, %s, %s,' % (field.number, c_bytes(wire), c_bytes(b'')))
            # Clear keeps a sub-message allocated, so "default" is absent and empty.
            lines.append('      [](const M& m) { return !m.has_%s() && m.%s().ComputeByteSize() == 0; },'
                         % (n, n))
            lines.append('      [](const M& m) { return m.has_%s(); }),' % n)
        return lines
    if enum_values is not None:
        value = max(enum_values)
        wire = varint(tag) + varint(value)
        lines.append('    FieldCaseOf<M>(%d, %s, %s,' % (field.number, c_bytes(wire), c_bytes(b'')))
        lines.append('      [](const M& m) { return !m.has_%s() && static_cast<int>(m.%s()) == %s; },'
                     % (n, n, default_literal(field)))
        lines.append('      [](const M& m) { return m.has_%s() && static_cast<int>(m.%s()) == %d; },'
                     % (n, n, value))
        outside = sorted({min(enum_values) - 1, max(enum_values) + 1} |
                         (set(range(min(enum_values), max(enum_values))) - set(enum_values)))
        lines.append('      {%s}),' % ', '.join(c_bytes(varint(tag) + varint(v)) for v in outside))
        return lines
    (lit_a, enc_a), (lit_b, enc_b) = samples(field.kind)
    wt = WIRE[field.kind]
    if field.label == 'repeated':
        wire = varint(tag | wt) + enc_a + varint(tag | wt) + enc_b
        packed = b''
        if field.kind not in ('string', 'bytes'):
            packed = varint(tag | 2) + varint(len(enc_a + enc_b)) + enc_a + enc_b
        lines.append('    FieldCaseOf<M>(%d, %s, %s,' % (field.number, c_bytes(wire), c_bytes(packed)))
        lines.append('      [](const M& m) { return m.%s_size() == 0; },' % n)
        lines.append('      [](const M& m) { return m.%s_size() == 2 && m.%s(0) == %s && m.%s(1) == %s; }),'
                     % (n, n, lit_a, n, lit_b))
        return lines
    wire = varint(tag | wt) + enc_a
    lines.append('    FieldCaseOf<M>(%d, %s, %s,' % (field.number, c_bytes(wire), c_bytes(b'')))
    lines.append('      [](const M& m) { return !m.has_%s() && m.%s() == %s; },'
                 % (n, n, default_literal(field)))
    lines.append('      [](const M& m) { return m.has_%s() && m.%s() == %s; }),' % (n, n, lit_a))
    return lines


def main(argv):
    table_path, out_path = argv
    files = schema_table.read(table_path)
    classes = {}
    for f in files:
        for full in f.messages:
            classes[full] = cpp_class(full, f.package)
    out = ['// Generated by make_message_cases.py from schema_tables.txt. Do not edit.',
           '#include <string>', '', '#include "wireless/qestral/proto/tests/message_cases.h"']
    for f in files:
        out.append('#include "%s.sx.h"' % f.path[:-len('.proto')])
    out += ['', 'namespace qestral_proto_testing {', '',
            'const std::vector<MessageCase>& AllMessageCases() {',
            '  static const std::vector<MessageCase>* const cases = new std::vector<MessageCase>{']
    for f in files:
        for full, fields in f.messages.items():
            cls = classes[full]
            out.append('  [] {')
            out.append('    using M = %s;' % cls)
            out.append('    return CaseOf<M>("%s", {' % full)
            for field in fields:
                out += field_case(field, cls, classes)
            out.append('    });')
            out.append('  }(),')
    out += ['  };', '  return *cases;', '}', '', '}  // namespace qestral_proto_testing', '']
    with open(out_path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
