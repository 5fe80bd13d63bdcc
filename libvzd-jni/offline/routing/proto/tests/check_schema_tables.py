#!/usr/bin/env python3
"""Checks that the schema files agree with the field tables they were written from.

  check_schema_tables.py SCHEMAC_DIR IMPORT_ROOT TABLE

Every schema file named in TABLE is parsed with the schema compiler's own
parser; its package, arena option, imports, messages (nested ones included),
extension ranges, field numbers, names, labels, packing, types, enum value
sets, defaults and oneof groups must be exactly those of the table. Prints
every difference and exits non-zero when there is one.
"""

import os
import struct
import sys


def float32(text):
    return struct.unpack('<f', struct.pack('<f', float(text)))[0]


def default_of(field):
    """The default of a parsed field in the table's notation, or None."""
    d = field.default
    if d is None:
        return None
    if field.kind == 'enum':
        return str(dict(field.type.values)[d])
    if isinstance(d, tuple):
        return d[1].decode('utf-8')
    return d


def same_default(kind, want, got):
    if want is None or got is None:
        return want == got
    if kind == 'float':
        return float32(want) == float32(got)
    if kind == 'double':
        return float(want) == float(got)
    if kind == 'bool':
        return str(want).lower() == str(got).lower()
    if kind in ('string', 'bytes'):
        return want == got
    return int(want, 0) == int(got, 0)


def kind_of(field):
    if field.kind == 'enum':
        return 'enum{%s}' % ','.join(str(v) for v in sorted({v for _, v in field.type.values}))
    if field.kind in ('message', 'group'):
        return field.type.full_name
    return field.kind


def main(argv):
    schemac_dir, root, table_path = argv
    sys.path.insert(0, schemac_dir)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from schema_parser import Parser  # noqa: E402
    import routing_schema_table as schema_table  # noqa: E402

    problems = []
    parser = Parser([root])
    for tfile in schema_table.read(table_path):
        where = tfile.path
        schema = parser.load(tfile.path)
        if schema.package != tfile.package:
            problems.append('%s: package %r, table %r' % (where, schema.package, tfile.package))
        arena = schema.options.get('arena_support') == 'true'
        if arena != tfile.arena:
            problems.append('%s: arena support %s, table %s' % (where, arena, tfile.arena))
        if sorted(schema.imports) != sorted(tfile.runs):
            problems.append('%s: imports %s, table %s' % (where, schema.imports, tfile.runs))
        parsed = {m.full_name: m for m in schema.all_messages()}
        for name in parsed:
            if name not in tfile.messages:
                problems.append('%s: message %s is not in the table' % (where, name))
        for name, rows in tfile.messages.items():
            message = parsed.get(name)
            if message is None:
                problems.append('%s: message %s is missing' % (where, name))
                continue
            ranges = [(s, e - 1) for s, e in message.extension_ranges]
            if ranges != tfile.extension_ranges.get(name, []):
                problems.append('%s: %s extensions %s, table %s' % (
                    where, name, ranges, tfile.extension_ranges.get(name, [])))
            fields = {f.number: f for f in message.fields}
            wanted = {r.number for r in rows}
            for number in sorted(set(fields) - wanted):
                problems.append('%s: %s has field %d, not in the table' % (where, name, number))
            for row in rows:
                f = fields.get(row.number)
                here = '%s: %s field %d' % (where, name, row.number)
                if f is None:
                    problems.append(here + ' is missing')
                    continue
                got = {
                    'name': f.name,
                    'label': f.label,
                    'type': kind_of(f),
                    'oneof': f.oneof.name if f.oneof is not None else None,
                    'packed': f.packed,
                }
                want = {'name': row.name, 'label': row.label, 'type': row.kind,
                        'oneof': row.oneof, 'packed': row.packed}
                for key in got:
                    if got[key] != want[key]:
                        problems.append('%s: %s %r, table %r' % (here, key, got[key], want[key]))
                if not same_default(f.kind, row.default, default_of(f)):
                    problems.append('%s: default %r, table %r' % (here, default_of(f), row.default))
    for p in problems:
        print(p)
    print('%d difference(s)' % len(problems))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
