#!/usr/bin/env python3
"""Writes the cases of a message table test from field tables.

  make_message_cases.py --out-dir DIR --shards K --expect-messages N
                        [--short-names] TABLE...

Writes DIR/message_cases_<k>.cc for k < K, each with a share of the
messages, and DIR/message_cases_index.cc, which gathers them into
AllMessageCases() and states N, the count of messages the caller expects
the tables to list (see schema_table_cases.h). Every case is constant data:
the field's number, label, wire type, valid enum values, two sample values
encoded here from the table (independently of the generated classes) with
the text the test reads them back as, and the text of its default. The one
piece of code per field is its observer, written against the field's own
accessors, so a field the generated class lacks fails to compile; each
message also gets its move construction and move assignment. Each
extension field of the tables becomes an extension case (in shard 0),
observed through the extended class's HasExtension and GetExtension with the
extension's identifier.
With --short-names the test parameters are named without the package.
"""

import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import schema_tables  # noqa: E402

WIRE = {'int32': 0, 'int64': 0, 'uint32': 0, 'uint64': 0, 'sint32': 0, 'sint64': 0,
        'bool': 0, 'enum': 0, 'fixed32': 5, 'sfixed32': 5, 'float': 5, 'fixed64': 1,
        'sfixed64': 1, 'double': 1, 'string': 2, 'bytes': 2, 'message': 2}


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


def float32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def escape(data):
    """Bytes as the test's Show() writes them."""
    return ''.join(chr(b) if 0x20 <= b < 0x7f and b not in b'\\"' else '\\x%02x' % b
                   for b in data)


def text_of(kind, value):
    """A value of `kind` as the test's Show() writes it."""
    if kind == 'bool':
        return 'true' if value else 'false'
    if kind == 'float':
        return '%.9g' % float32(value)
    if kind == 'double':
        return '%.17g' % value
    if kind in ('string', 'bytes'):
        return escape(value)
    return str(value)


# Two sample values per scalar kind: (value, encoded value). The signed
# varint kinds take a ten-byte negative, uint32 a two-byte 300.
def samples(kind):
    if kind in ('int32', 'int64'):
        return [(-2, varint(-2)), (7, varint(7))]
    if kind in ('uint32', 'uint64'):
        return [(300, varint(300)), (4294967295, varint(4294967295))]
    if kind == 'sint32':
        return [(-3, varint(zigzag(-3, 32))), (2, varint(zigzag(2, 32)))]
    if kind == 'sint64':
        return [(-3, varint(zigzag(-3, 64))), (2, varint(zigzag(2, 64)))]
    if kind == 'bool':
        return [(True, b'\x01'), (False, b'\x00')]
    if kind == 'fixed32':
        return [(0x01020304, struct.pack('<I', 0x01020304)), (5, struct.pack('<I', 5))]
    if kind == 'sfixed32':
        return [(-2, struct.pack('<i', -2)), (5, struct.pack('<i', 5))]
    if kind == 'fixed64':
        return [(0x0102030405060708, struct.pack('<Q', 0x0102030405060708)),
                (5, struct.pack('<Q', 5))]
    if kind == 'sfixed64':
        return [(-2, struct.pack('<q', -2)), (5, struct.pack('<q', 5))]
    if kind == 'float':
        return [(1.5, struct.pack('<f', 1.5)), (-0.25, struct.pack('<f', -0.25))]
    if kind == 'double':
        return [(1.5, struct.pack('<d', 1.5)), (-2.25, struct.pack('<d', -2.25))]
    if kind == 'string':
        return [(b'ab', varint(2) + b'ab'), (b'', varint(0))]
    if kind == 'bytes':
        return [(b'\x00\xff', varint(2) + b'\x00\xff'), (b'c', varint(1) + b'c')]
    raise ValueError(kind)


def field_samples(field):
    """[(text, encoded value)] * 2: enums take their largest and smallest
    valid value, messages an empty sub-message."""
    if field.kind == 'message':
        return [('{}', varint(0))] * 2
    if field.kind == 'enum':
        return [(str(v), varint(v)) for v in (max(field.enum_values), min(field.enum_values))]
    return [(text_of(field.kind, v), enc) for v, enc in samples(field.kind)]


def default_text(field):
    kind, d = field.kind, field.default
    if kind == 'message':
        return '{}'
    if kind in ('string', 'bytes'):
        return escape(d.encode('utf-8') if d else b'')
    if kind == 'bool':
        return d if d else 'false'
    if kind in ('float', 'double'):
        return text_of(kind, float(d) if d else 0.0)
    return str(int(d, 0)) if d else '0'


def c_string(data):
    # Octal escapes never run into the next character.
    return '"%s"' % ''.join('\\%03o' % b for b in data)


def c_text(text):
    return '"%s"' % text.replace('\\', '\\\\').replace('"', '\\"')


def cpp_class(full, package):
    """The C++ class of a type: the package's namespaces, then the type
    names joined by '_'. Without a known package, the leading lower-case
    names are taken as the package."""
    if package is None:
        parts = full.split('.')
        i = 0
        while i < len(parts) - 1 and not parts[i][:1].isupper():
            i += 1
        package = '.'.join(parts[:i])
    rest = full[len(package) + 1:] if package else full
    ns = '::' + '::'.join(package.split('.')) if package else ''
    return ns + '::' + rest.replace('.', '_')


LABELS = {'optional': 'kOptional', 'required': 'kRequired', 'repeated': 'kRepeated'}
KINDS = {'enum': 'kEnum', 'message': 'kMessage'}


def observer(name, field, cls, classes):
    n = field.name
    body = ['void %s(const MessageLite& m, Observed* o) {' % name,
            '  const auto& x = static_cast<const %s&>(m);' % cls]
    value = 'x.%s(i)' % n if field.label == 'repeated' else 'x.%s()' % n
    if field.kind == 'enum':
        value = 'static_cast<int>(%s)' % value
    if field.label == 'repeated':
        body.append('  o->Repeated(x.%s_size());' % n)
        if field.kind == 'message':
            body.append('  for (int i = 0; i < x.%s_size(); ++i) {' % n)
            body.append('    o->Add(Show(%s));' % value)
            body.append('    if (&%s == &%s::default_instance()) o->shared_default = true;'
                        % (value, classes[field.type_name]))
            body.append('  }')
        else:
            body.append('  for (int i = 0; i < x.%s_size(); ++i) o->Add(Show(%s));' % (n, value))
    else:
        body.append('  o->Singular(x.has_%s(), Show(%s));' % (n, value))
        if field.kind == 'message':
            body.append('  o->shared_default = &x.%s() == &%s::default_instance();'
                        % (n, classes[field.type_name]))
    body.append('}')
    return body


class Case:
    def __init__(self, full, tfile, fields):
        self.full = full
        self.tfile = tfile
        self.fields = fields


def needs_partial_parse(cases):
    """Messages that the samples can leave uninitialized: with a required
    field, or a sub-message of such a type or of a type outside the tables."""
    by_name = {c.full: c for c in cases}
    partial = set()
    changed = True
    while changed:
        changed = False
        for c in cases:
            if c.full in partial:
                continue
            if any(f.label == 'required' or
                   (f.kind == 'message' and (f.type_name not in by_name or f.type_name in partial))
                   for f in c.fields):
                partial.add(c.full)
                changed = True
    return partial


def extension_cases(tfiles, classes):
    """The code and entries of the extension cases of the tables."""
    ranges = {}
    taken = set()
    for f in tfiles:
        ranges.update(f.extension_ranges)
        for e in f.extensions:
            taken.add((e.extendee, e.field.number))
    code, entries = [], []
    i = 0
    for f in tfiles:
        for e in f.extensions:
            if e.field.kind != 'message' or e.field.label != 'optional':
                raise ValueError('%s: only singular message extensions are tested' % e.field.name)
            extendee = classes.get(e.extendee) or cpp_class(e.extendee, None)
            scope = classes[e.scope] if e.scope else '::' + '::'.join(f.package.split('.'))
            ident = '%s::%s' % (scope, e.field.name)
            type_cls = classes.get(e.field.type_name) or cpp_class(e.field.type_name, None)
            # A number of the extended type's ranges that no table extension takes.
            free = 0
            for first, last in ranges.get(e.extendee, []):
                n = first
                while n <= last and (e.extendee, n) in taken:
                    n += 1
                if n <= last:
                    free = n
                    break
            code += [
                'const MessageLite& ExtDefault%d() { return %s::default_instance(); }' % (i, extendee),
                'const std::string& ExtUnknown%d(const MessageLite& m) {' % i,
                '  return static_cast<const %s&>(m).unknown_fields();' % extendee, '}',
                'bool ExtHas%d(const MessageLite& m) {' % i,
                '  return static_cast<const %s&>(m).HasExtension(%s);' % (extendee, ident), '}',
                'const MessageLite& ExtGet%d(const MessageLite& m) {' % i,
                '  return static_cast<const %s&>(m).GetExtension(%s);' % (extendee, ident), '}',
                'const MessageLite& ExtType%d() { return %s::default_instance(); }' % (i, type_cls),
                '']
            name = (e.scope + '.' if e.scope else f.package + '.') + e.field.name
            entries.append('  {%s, %s, %d, %s.number(), %s.type(), %d, ExtDefault%d, ExtUnknown%d,'
                           ' ExtHas%d, ExtGet%d, ExtType%d},'
                           % (c_text(name.replace('.', '_')), c_text(e.extendee), e.field.number,
                              ident, ident, free, i, i, i, i, i))
            i += 1
    return code, entries


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--out-dir', required=True)
    ap.add_argument('--shards', type=int, default=1)
    ap.add_argument('--short-names', action='store_true')
    ap.add_argument('--expect-messages', type=int, required=True)
    ap.add_argument('tables', nargs='+')
    args = ap.parse_args(argv)

    tfiles = []
    for t in args.tables:
        tfiles += schema_tables.read(t)
    cases = [Case(full, f, fields) for f in tfiles for full, fields in f.messages.items()]
    classes = {}
    for f in tfiles:
        for full in f.messages:
            classes[full] = cpp_class(full, f.package)
    for c in cases:
        for field in c.fields:
            if field.kind == 'message' and field.type_name not in classes:
                classes[field.type_name] = cpp_class(field.type_name, None)
    partial = needs_partial_parse(cases)
    headers = []
    for f in tfiles:
        for path in [f.path] + f.runs:
            header = path[:-len('.proto')] + '.sx.h'
            if header not in headers:
                headers.append(header)
    source = ', '.join(os.path.basename(t) for t in args.tables)

    shards = max(1, args.shards)
    per_shard = (len(cases) + shards - 1) // shards if cases else 0
    for k in range(shards):
        share = cases[k * per_shard:(k + 1) * per_shard]
        out = ['// Generated by make_message_cases.py from %s. Do not edit.' % source,
               '#include <iterator>', '#include <string>', '#include <utility>', '#include <vector>', '',
               '#include "schema_table_cases.h"']
        out += ['#include "%s"' % h for h in headers]
        out += ['', 'namespace orv_schema_testing {', 'namespace {', '']
        entries = []
        for i, c in enumerate(share):
            cls = classes[c.full]
            out.append('const MessageLite& Default%d() { return %s::default_instance(); }'
                       % (i, cls))
            out.append('const std::string& Unknown%d(const MessageLite& m) {' % i)
            out.append('  return static_cast<const %s&>(m).unknown_fields();' % cls)
            out.append('}')
            out.append('MessageLite* MoveNew%d(MessageLite* from) {' % i)
            out.append('  return new %s(std::move(static_cast<%s&>(*from)));' % (cls, cls))
            out.append('}')
            out.append('void MoveAssign%d(MessageLite* to, MessageLite* from) {' % i)
            out.append('  static_cast<%s&>(*to) = std::move(static_cast<%s&>(*from));' % (cls, cls))
            out.append('}')
            oneofs = []
            rows = []
            for j, field in enumerate(c.fields):
                name = 'Observe%d_%d' % (i, j)
                out += observer(name, field, cls, classes)
                enum_values = 'nullptr, 0'
                if field.kind == 'enum':
                    out.append('const int kEnum%d_%d[] = {%s};'
                               % (i, j, ', '.join(str(v) for v in field.enum_values)))
                    enum_values = 'kEnum%d_%d, %d' % (i, j, len(field.enum_values))
                oneof = -1
                if field.oneof is not None:
                    if field.oneof not in oneofs:
                        oneofs.append(field.oneof)
                    oneof = oneofs.index(field.oneof)
                (text_a, enc_a), (text_b, enc_b) = field_samples(field)
                label = 'kPacked' if field.packed else LABELS[field.label]
                rows.append('  {%d, %s, Label::%s, Kind::%s, %d, %s,\n'
                            '   {{%s, %d}, {%s, %d}}, {%s, %s}, %s, %d, %s},'
                            % (field.number, c_text(field.name), label,
                               KINDS.get(field.kind, 'kScalar'), WIRE[field.kind], enum_values,
                               c_string(enc_a), len(enc_a), c_string(enc_b), len(enc_b),
                               c_text(text_a), c_text(text_b), c_text(default_text(field)),
                               oneof, name))
            fields = 'nullptr, 0'
            if rows:
                out.append('const FieldCase kFields%d[] = {' % i)
                out += rows
                out.append('};')
                fields = 'kFields%d, %d' % (i, len(rows))
            out.append('')
            param = c.full
            if args.short_names and c.tfile.package:
                param = c.full[len(c.tfile.package) + 1:]
            entries.append('  {%s, %s, Default%d, Unknown%d, MoveNew%d, MoveAssign%d, %s, %s, %s},' % (
                c_text(c.full), c_text(param.replace('.', '_')), i, i, i, i, fields,
                'true' if any(f.label == 'required' for f in c.fields) else 'false',
                'true' if c.full in partial else 'false'))
        if entries:
            out.append('const MessageCase kMessages[] = {')
            out += entries
            out.append('};')
        ext_code, ext_entries = extension_cases(tfiles, classes) if k == 0 else ([], [])
        out += ext_code
        if ext_entries:
            out.append('const ExtensionCase kExtensions[] = {')
            out += ext_entries
            out.append('};')
        out += ['', '}  // namespace', '',
                'std::vector<MessageCase> MessageCasesOfShard%d() {' % k]
        out.append('  return {std::begin(kMessages), std::end(kMessages)};' if entries
                   else '  return {};')
        out.append('}')
        if k == 0:
            out.append('')
            out.append('std::vector<ExtensionCase> AllExtensionCases() {')
            out.append('  return {std::begin(kExtensions), std::end(kExtensions)};' if ext_entries
                       else '  return {};')
            out.append('}')
        out += ['', '}  // namespace orv_schema_testing', '']
        write_if_changed(os.path.join(args.out_dir, 'message_cases_%d.cc' % k), '\n'.join(out))

    out = ['// Generated by make_message_cases.py from %s. Do not edit.' % source,
           '#include <cstddef>', '#include <vector>', '', '#include "schema_table_cases.h"', '',
           'namespace orv_schema_testing {', '']
    out += ['std::vector<MessageCase> MessageCasesOfShard%d();' % k for k in range(shards)]
    out += ['', 'std::vector<MessageCase> AllMessageCases() {',
            '  std::vector<MessageCase> all;']
    for k in range(shards):
        out += ['  for (const MessageCase& c : MessageCasesOfShard%d()) all.push_back(c);' % k]
    out += ['  return all;', '}', '',
            'size_t ExpectedMessageCount() { return %d; }' % args.expect_messages, '',
            '}  // namespace orv_schema_testing', '']
    write_if_changed(os.path.join(args.out_dir, 'message_cases_index.cc'), '\n'.join(out))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
