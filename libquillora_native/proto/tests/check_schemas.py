#!/usr/bin/env python3
"""Checks the engine's schema files against the message tables.

  check_schemas.py TABLES SCHEMA_DIR [GENERATED_DIR]

For every schema file of the tables: syntax proto2, package quillora.proto,
exactly the listed imports, exactly the listed messages and enums; for every
field its number, name, label, type and default (the implicit one when the
schema gives none); for every enum exactly its values. The schema files may
hold nothing the tables do not list, and no required fields, oneofs,
extensions, groups or maps. With GENERATED_DIR, also checks that each
generated source verifies runtime version 3003000 (3.3.0).

The schema files are read by a small parser of its own, so that the check
does not share its reading with the compiler.
"""

import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tables as tables_mod  # noqa: E402

RUNTIME_VERSION = 3003000
PACKAGE = 'quillora.proto'


class SchemaFile:
    def __init__(self):
        self.syntax = None
        self.package = None
        self.imports = []
        self.options = {}
        self.messages = {}  # flattened name -> list of fields
        self.enums = {}  # flattened name -> list of (number, name)
        self.order = []
        self.forbidden = []


class SField:
    def __init__(self, label, type_, name, number, options, scope):
        self.label = label
        self.type = type_
        self.name = name
        self.number = number
        self.options = options
        self.scope = scope  # flattened name of the enclosing message


TOKEN = re.compile(r'"(?:[^"\\]|\\.)*"|[A-Za-z_][\w.]*|-?[0-9][\w.+-]*|[{}\[\]=;,<>()-]')


def tokenize(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    return TOKEN.findall(text)


def parse(text):
    toks = tokenize(text)
    s = SchemaFile()
    pos = [0]

    def peek():
        return toks[pos[0]] if pos[0] < len(toks) else None

    def take(expected=None):
        tok = peek()
        if tok is None or (expected is not None and tok != expected):
            raise ValueError('expected %r, found %r' % (expected, tok))
        pos[0] += 1
        return tok

    def parse_options():
        options = {}
        if peek() == '[':
            take('[')
            while True:
                key = take()
                take('=')
                value = take()
                if value == '-':
                    value = '-' + take()
                options[key] = value
                if peek() == ',':
                    take(',')
                    continue
                take(']')
                break
        return options

    def parse_enum(flat):
        take('{')
        values = []
        while peek() != '}':
            if peek() == 'option':
                s.forbidden.append('option inside enum %s' % flat)
                while take() != ';':
                    pass
                continue
            name = take()
            take('=')
            number = take()
            if number == '-':
                number = '-' + take()
            parse_options()
            take(';')
            values.append((int(number, 0), name))
        take('}')
        s.enums[flat] = values
        s.order.append(flat)

    def parse_message(flat):
        take('{')
        fields = []
        s.messages[flat] = fields
        s.order.append(flat)
        while peek() != '}':
            tok = take()
            if tok == 'message':
                name = take()
                parse_message(flat + '_' + name)
            elif tok == 'enum':
                name = take()
                parse_enum(flat + '_' + name)
            elif tok in ('optional', 'repeated', 'required'):
                if tok == 'required':
                    s.forbidden.append('required field in %s' % flat)
                type_ = take()
                if type_ == 'group':
                    s.forbidden.append('group in %s' % flat)
                name = take()
                take('=')
                number = int(take())
                options = parse_options()
                take(';')
                fields.append(SField(tok, type_, name, number, options, flat))
            elif tok in ('oneof', 'extensions', 'extend', 'map', 'reserved', 'option'):
                s.forbidden.append('%s in %s' % (tok, flat))
                depth = 0
                while True:
                    t = take()
                    if t == '{':
                        depth += 1
                    elif t == '}':
                        depth -= 1
                        if depth == 0:
                            break
                    elif t == ';' and depth == 0:
                        break
            else:
                raise ValueError('unexpected %r in message %s' % (tok, flat))
        take('}')

    while peek() is not None:
        tok = take()
        if tok == 'syntax':
            take('=')
            s.syntax = take().strip('"')
            take(';')
        elif tok == 'package':
            s.package = take()
            take(';')
        elif tok == 'import':
            s.imports.append(take().strip('"'))
            take(';')
        elif tok == 'option':
            key = take()
            take('=')
            s.options[key] = take()
            take(';')
        elif tok == 'message':
            parse_message(take())
        elif tok == 'enum':
            parse_enum(take())
        elif tok == 'extend':
            s.forbidden.append('extend at file level')
            while take() != '}':
                pass
        else:
            raise ValueError('unexpected %r at file level' % tok)
    return s


def resolve(type_, scope, all_names):
    """The flattened name of a type used inside message `scope`."""
    # Innermost scope first, as the schema language looks types up.
    candidates = []
    s = scope
    while s:
        candidates.append(s + '_' + type_)
        s = s.rsplit('_', 1)[0] if '_' in s else ''
    candidates.append(type_.replace('.', '_'))
    for c in candidates:
        if c in all_names:
            return c
    return type_


def f32(text):
    return struct.unpack('<f', struct.pack('<f', float(text)))[0]


def implicit_default(field, tables):
    if field.label != 'optional':
        return 'empty'
    if field.type in tables.messages:
        return 'absent'
    if field.type in tables.enums:
        for number, name in tables.enums[field.type].values:
            if number == 0:
                return name
        return '0'
    if field.type in ('string', 'bytes'):
        return 'empty'
    if field.type == 'bool':
        return 'false'
    return '0'


def same_default(field, want, got):
    if field.label != 'optional' or field.type in tables_mod.SCALARS and want in ('empty', 'absent'):
        return want == got
    if field.type == 'float':
        return f32(want) == f32(got)
    if field.type == 'double':
        return float(want) == float(got)
    if field.type in ('int32', 'uint32', 'int64', 'uint64', 'sint32'):
        return int(want) == int(got)
    if field.type in ('string', 'bytes'):
        return (want == 'empty' and got in ('empty', '""')) or want == got
    return want == got


def check(tables, schema_dir, generated_dir):
    errors = []

    def err(text):
        errors.append(text)

    parsed = {}
    for file_name, imports in tables.files.items():
        path = os.path.join(schema_dir, file_name + '.proto')
        try:
            with open(path, encoding='utf-8') as f:
                parsed[file_name] = parse(f.read())
        except (OSError, ValueError) as e:
            err('%s: %s' % (path, e))
            continue
        s = parsed[file_name]
        if s.syntax != 'proto2':
            err('%s: syntax %r' % (file_name, s.syntax))
        if s.package != PACKAGE:
            err('%s: package %r' % (file_name, s.package))
        want_imports = sorted('proto/%s.proto' % i for i in imports)
        if sorted(s.imports) != want_imports:
            err('%s: imports %s, want %s' % (file_name, sorted(s.imports), want_imports))
        if s.options:
            err('%s: file options %s (the tree sets the runtime version)' % (file_name, s.options))
        for text in s.forbidden:
            err('%s: %s' % (file_name, text))
        want = sorted(n for n in tables.order
                      if (tables.messages.get(n) or tables.enums.get(n)).file == file_name)
        if sorted(s.order) != want:
            extra = sorted(set(s.order) - set(want))
            missing = sorted(set(want) - set(s.order))
            err('%s: types differ; missing %s, not in the tables %s' % (file_name, missing, extra))

    all_names = set()
    for s in parsed.values():
        all_names.update(s.order)

    for s in parsed.values():
        for flat, values in s.enums.items():
            table = tables.enums.get(flat)
            if table is not None and sorted(values) != sorted(table.values):
                err('enum %s: values %s, want %s' % (flat, sorted(values), sorted(table.values)))
        for flat, fields in s.messages.items():
            table = tables.messages.get(flat)
            if table is None:
                continue
            by_number = {f.number: f for f in fields}
            want_numbers = [f.number for f in table.fields]
            if sorted(by_number) != sorted(want_numbers) or len(fields) != len(by_number):
                err('message %s: field numbers %s, want %s'
                    % (flat, sorted(f.number for f in fields), sorted(want_numbers)))
            for want in table.fields:
                got = by_number.get(want.number)
                if got is None:
                    continue
                where = '%s.%s (%d)' % (flat, want.name, want.number)
                if got.name != want.name:
                    err('%s: named %s' % (where, got.name))
                packed = got.options.get('packed') == 'true'
                label = 'packed' if got.label == 'repeated' and packed else got.label
                if label != want.label:
                    err('%s: label %s, want %s' % (where, label, want.label))
                if packed and got.label != 'repeated':
                    err('%s: packed on a singular field' % where)
                type_ = resolve(got.type, flat, all_names)
                if type_ != want.type:
                    err('%s: type %s, want %s' % (where, type_, want.type))
                for key in got.options:
                    if key not in ('packed', 'default'):
                        err('%s: option %s' % (where, key))
                if 'default' in got.options:
                    if got.label != 'optional':
                        err('%s: default on a repeated field' % where)
                    got_default = got.options['default']
                else:
                    got_default = implicit_default(want, tables)
                if not same_default(want, want.default, got_default):
                    err('%s: default %s, want %s' % (where, got_default, want.default))

    if generated_dir:
        for file_name in tables.files:
            path = os.path.join(generated_dir, file_name + '.sx.cc')
            try:
                with open(path, encoding='utf-8') as f:
                    text = f.read()
            except OSError as e:
                err('%s: %s' % (path, e))
                continue
            want = 'CheckRuntimeVersion(%d, %d, "proto/%s.proto")' % (
                RUNTIME_VERSION, RUNTIME_VERSION, file_name)
            if want not in text:
                err('%s: does not verify runtime version %d' % (path, RUNTIME_VERSION))
    return errors


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    tables = tables_mod.load(argv[0])
    for m in tables.messages.values():
        for f in m.fields:
            if not tables_mod.check_type_known(tables, f.type):
                sys.stderr.write('tables: %s.%s has unknown type %s\n' % (m.name, f.name, f.type))
                return 1
    errors = check(tables, argv[1], argv[2] if len(argv) == 3 else None)
    for e in errors:
        print(e)
    fields = sum(len(m.fields) for m in tables.messages.values())
    print('%d files, %d messages, %d fields, %d enums: %s' % (
        len(tables.files), len(tables.messages), fields, len(tables.enums),
        'mismatches %d' % len(errors) if errors else 'all agree'))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
