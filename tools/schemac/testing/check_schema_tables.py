#!/usr/bin/env python3
"""Checks that schema files agree with the field tables they were written from.

  check_schema_tables.py --schemac DIR --root IMPORT_ROOT [--plain]
                         [--runtime-version N --generated DIR] TABLE...

Every schema file named in the tables is parsed with the schema compiler's
own parser; its package, arena option, imports, messages (all of them,
nested ones included), enums and their values (where the table lists
enums), extension ranges, extension fields (scope, extended type, number,
name, label and type), field numbers, names, labels, packing, types, enum
value sets, defaults and oneof groups must be exactly those of the table.

--plain: the files must also say syntax "proto2" and hold no file options,
required fields, oneofs, extensions, groups, reserved numbers, or options
inside messages and enums; fields take only the packed and default options.
--runtime-version with --generated: each generated source must verify that
runtime version.

Prints every difference and exits non-zero when there is one.
"""

import argparse
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import schema_tables  # noqa: E402


def float32(text):
    return struct.unpack('<f', struct.pack('<f', float(text)))[0]


def explicit_default(field):
    """The default a parsed field sets, in the table's notation, or None."""
    d = field.default
    if d is None:
        return None
    if field.kind == 'enum':
        return str(dict(field.type.values)[d])
    if isinstance(d, tuple):
        return d[1].decode('utf-8')
    return d


def effective_default(field):
    """The default a parsed field reads, in the table's notation; None for
    repeated fields, and messages, strings and bytes without one."""
    d = explicit_default(field)
    if d is not None or field.repeated or field.kind in ('message', 'group', 'string', 'bytes'):
        return d
    if field.kind == 'enum':
        return str(field.type.values[0][1])
    return 'false' if field.kind == 'bool' else '0'


def same_default(kind, want, got):
    if want is None or got is None:
        return want == got or (kind in ('string', 'bytes') and (want or got) == '')
    if kind == 'float':
        return float32(want) == float32(got)
    if kind == 'double':
        return float(want) == float(got)
    if kind in ('bool', 'string', 'bytes'):
        return str(want).lower() == str(got).lower() if kind == 'bool' else want == got
    return int(want, 0) == int(got, 0)


def kind_of(field):
    return 'message' if field.kind == 'group' else field.kind


def without_comments(path):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    text = re.sub(r'//[^\n]*', '', text)
    return re.sub(r'/\*.*?\*/', '', text, flags=re.S)


def plain_problems(schema, path):
    where = schema.path
    problems = []
    text = without_comments(path)
    if not re.search(r'^\s*syntax\s*=\s*"proto2"\s*;', text, re.M):
        problems.append('%s: does not say syntax "proto2"' % where)
    words = re.findall(r'[A-Za-z_]\w*', re.sub(r'"(?:[^"\\\n]|\\.)*"', '""', text))
    if schema.options:
        problems.append('%s: file options %s (the tree sets the runtime version)'
                        % (where, sorted(schema.options)))
    if words.count('option') > len(schema.options):
        problems.append('%s: options inside a message or enum' % where)
    if 'reserved' in words:
        problems.append('%s: reserved numbers' % where)
    if schema.all_extensions():
        problems.append('%s: extensions' % where)
    for m in schema.all_messages():
        here = '%s: %s' % (where, m.full_name)
        if m.is_group:
            problems.append(here + ' is a group')
        if m.oneofs:
            problems.append(here + ' has a oneof')
        if m.extension_ranges:
            problems.append(here + ' has extension numbers')
        for f in m.fields:
            if f.label == 'required':
                problems.append('%s field %d is required' % (here, f.number))
            for key in f.options:
                if key not in ('packed', 'default'):
                    problems.append('%s field %d: option %s' % (here, f.number, key))
    return problems


def check_file(parser, tfile, root, plain):
    where = tfile.path
    problems = []
    try:
        schema = parser.load(tfile.path)
    except Exception as e:  # a schema the compiler cannot read
        return ['%s: %s' % (where, e)]
    if schema.package != tfile.package:
        problems.append('%s: package %r, table %r' % (where, schema.package, tfile.package))
    arena = schema.options.get('arena_support') == 'true'
    if arena != tfile.arena:
        problems.append('%s: arena support %s, table %s' % (where, arena, tfile.arena))
    if sorted(schema.imports) != sorted(tfile.runs):
        problems.append('%s: imports %s, table %s' % (where, schema.imports, tfile.runs))
    if plain:
        problems += plain_problems(schema, os.path.join(root, tfile.path))
    if tfile.enums is not None:
        parsed_enums = {e.full_name: e for e in schema.all_enums()}
        for name in sorted(set(parsed_enums) - set(tfile.enums)):
            problems.append('%s: enum %s is not in the table' % (where, name))
        for name, values in tfile.enums.items():
            e = parsed_enums.get(name)
            if e is None:
                problems.append('%s: enum %s is missing' % (where, name))
                continue
            got = sorted((number, value) for value, number in e.values)
            if got != sorted(values):
                problems.append('%s: enum %s values %s, table %s' % (where, name, got, sorted(values)))

    problems += extension_problems(schema, tfile)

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
        fields = {}
        for f in message.fields:
            if f.number in fields:
                problems.append('%s: %s has field number %d twice' % (where, name, f.number))
            fields[f.number] = f
        wanted = {r.number for r in rows}
        for number in sorted(set(fields) - wanted):
            problems.append('%s: %s has field %d, not in the table' % (where, name, number))
        for row in rows:
            f = fields.get(row.number)
            here = '%s: %s field %d' % (where, name, row.number)
            if f is None:
                problems.append(here + ' is missing')
                continue
            got = {'name': f.name, 'label': f.label, 'packed': f.packed, 'kind': kind_of(f),
                   'oneof': f.oneof.name if f.oneof is not None else None}
            want = {'name': row.name, 'label': row.label, 'packed': row.packed,
                    'kind': row.kind, 'oneof': row.oneof}
            if f.kind == 'enum':
                got['enum values'] = sorted({v for _, v in f.type.values})
                want['enum values'] = row.enum_values
            if f.kind in ('enum', 'message', 'group') and (row.type_name or f.kind != 'enum'):
                got['type'] = f.type.full_name
                want['type'] = row.type_name
            for key in got:
                if got[key] != want.get(key):
                    problems.append('%s: %s %r, table %r' % (here, key, got[key], want.get(key)))
            if f.default is not None and (f.repeated or f.kind in ('message', 'group')):
                problems.append(here + ': default on a repeated or message field')
                continue
            schema_default = effective_default(f) if tfile.effective_defaults \
                else explicit_default(f)
            if not same_default(f.kind, row.default, schema_default):
                problems.append('%s: default %r, table %r' % (here, schema_default, row.default))
    return problems


def extension_problems(schema, tfile):
    """The extension fields the schema declares against the table's."""
    where = tfile.path
    problems = []

    def key(scope, number):
        return '%s extension %d' % (scope or 'file scope', number)

    parsed = {}
    for f in schema.all_extensions():
        scope = f.scope.full_name if f.scope is not None else None
        parsed[key(scope, f.number)] = f
    wanted = {key(e.scope, e.field.number): e for e in tfile.extensions}
    for name in sorted(set(parsed) - set(wanted)):
        problems.append('%s: %s is not in the table' % (where, name))
    for name, e in wanted.items():
        f = parsed.get(name)
        if f is None:
            problems.append('%s: %s is missing' % (where, name))
            continue
        got = {'name': f.name, 'label': f.label, 'kind': kind_of(f),
               'extends': f.extendee.full_name,
               'type': f.type.full_name if f.type is not None else None}
        want = {'name': e.field.name, 'label': e.field.label, 'kind': e.field.kind,
                'extends': e.extendee, 'type': e.field.type_name}
        if f.kind == 'enum':
            got['type'] = None
            got['enum values'] = sorted({v for _, v in f.type.values})
            want['enum values'] = e.field.enum_values
        for k in got:
            if got[k] != want.get(k):
                problems.append('%s: %s: %s %r, table %r' % (where, name, k, got[k], want.get(k)))
    return problems


def runtime_version_problems(tfile, generated_dir, version):
    path = os.path.join(generated_dir, tfile.path[:-len('.proto')] + '.sx.cc')
    try:
        with open(path, encoding='utf-8') as f:
            text = f.read()
    except OSError as e:
        return ['%s: %s' % (path, e)]
    want = 'CheckRuntimeVersion(%d, %d, "%s")' % (version, version, tfile.path)
    return [] if want in text else ['%s: does not verify runtime version %d' % (path, version)]


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument('--schemac', required=True)
    ap.add_argument('--root', required=True)
    ap.add_argument('--plain', action='store_true')
    ap.add_argument('--runtime-version', type=int)
    ap.add_argument('--generated')
    ap.add_argument('tables', nargs='+')
    args = ap.parse_args(argv)
    sys.path.insert(0, args.schemac)
    from schema_parser import Parser  # noqa: E402

    parser = Parser([args.root])
    problems = []
    tfiles = []
    for t in args.tables:
        tfiles += schema_tables.read(t)
    for tfile in tfiles:
        problems += check_file(parser, tfile, args.root, args.plain)
        if args.runtime_version is not None:
            problems += runtime_version_problems(tfile, args.generated, args.runtime_version)
    for p in problems:
        print(p)
    messages = sum(len(t.messages) for t in tfiles)
    fields = sum(len(rows) for t in tfiles for rows in t.messages.values())
    print('%d files, %d messages, %d fields: %d difference(s)'
          % (len(tfiles), messages, fields, len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
