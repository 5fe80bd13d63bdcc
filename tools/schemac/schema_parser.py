"""Parser of the project's schema files (proto2 syntax) into a small model."""

import os
import re

SCALAR_TYPES = {
    'double', 'float', 'int64', 'uint64', 'int32', 'fixed64', 'fixed32', 'bool',
    'string', 'bytes', 'uint32', 'sfixed32', 'sfixed64', 'sint32', 'sint64',
}

MAX_FIELD_NUMBER = 536870911


class SchemaError(Exception):
    pass


class Enum:
    def __init__(self, name, parent, file):
        self.name = name
        self.parent = parent  # Message or None
        self.file = file
        self.values = []  # (name, number)

    @property
    def full_name(self):
        return _full_name(self)

    @property
    def cpp_name(self):
        return _cpp_name(self)

    def value_cpp_name(self, value_name):
        if self.parent is None:
            return value_name
        return self.cpp_name + '_' + value_name


class Field:
    def __init__(self, name, number, label, type_name, options, message, oneof=None):
        self.name = name
        self.number = number
        self.label = label  # 'optional', 'required', 'repeated'
        self.type_name = type_name  # as written
        self.options = options
        self.message = message  # containing message (None for file-level extensions)
        self.oneof = oneof
        self.kind = None  # scalar type name, 'enum', 'message' or 'group'
        self.type = None  # Enum or Message when not scalar
        self.extendee = None  # for extensions

    @property
    def repeated(self):
        return self.label == 'repeated'

    @property
    def packed(self):
        return self.options.get('packed') == 'true'

    @property
    def default(self):
        return self.options.get('default')


class Oneof:
    def __init__(self, name, index):
        self.name = name
        self.index = index
        self.fields = []


class Message:
    def __init__(self, name, parent, file):
        self.name = name
        self.parent = parent
        self.file = file
        self.fields = []
        self.messages = []
        self.enums = []
        self.oneofs = []
        self.extension_ranges = []  # (start, end) with end exclusive
        self.extensions = []  # extend blocks nested here
        self.is_group = False

    @property
    def full_name(self):
        return _full_name(self)

    @property
    def cpp_name(self):
        return _cpp_name(self)


class SchemaFile:
    def __init__(self, path):
        self.path = path  # import name, relative to the import root
        self.package = ''
        self.imports = []
        self.options = {}
        self.messages = []
        self.enums = []
        self.extensions = []
        self.imported_files = []

    def all_messages(self):
        out = []

        def walk(messages):
            for m in messages:
                out.append(m)
                walk(m.messages)
        walk(self.messages)
        return out

    def all_enums(self):
        out = list(self.enums)
        for m in self.all_messages():
            out.extend(m.enums)
        return out

    def all_extensions(self):
        out = list(self.extensions)
        for m in self.all_messages():
            out.extend(m.extensions)
        return out


def _scope_names(node):
    names = []
    while node is not None:
        names.append(node.name)
        node = node.parent
    return list(reversed(names))


def _full_name(node):
    names = _scope_names(node)
    if node.file.package:
        return node.file.package + '.' + '.'.join(names)
    return '.'.join(names)


def _cpp_name(node):
    return '_'.join(_scope_names(node))


_TOKEN_RE = re.compile(r'''
    (?P<ws>\s+)
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*.*?\*/)
  | (?P<string>"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')
  | (?P<number>-?(?:0[xX][0-9a-fA-F]+|(?:\d+\.\d*|\.\d+|\d+)(?:[eE][+-]?\d+)?[fF]?))
  | (?P<ident>\.?[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*)
  | (?P<symbol>[{}\[\]();=,<>\-])
''', re.VERBOSE | re.DOTALL)


class _Tokens:
    def __init__(self, text, path):
        self.path = path
        self.tokens = []
        pos = 0
        line = 1
        while pos < len(text):
            m = _TOKEN_RE.match(text, pos)
            if not m:
                raise SchemaError('%s:%d: unexpected character %r' % (path, line, text[pos]))
            kind = m.lastgroup
            value = m.group(kind)
            if kind not in ('ws', 'line_comment', 'block_comment'):
                self.tokens.append((kind, value, line))
            line += value.count('\n')
            pos = m.end()
        self.index = 0

    def peek(self, offset=0):
        i = self.index + offset
        if i < len(self.tokens):
            return self.tokens[i][1]
        return None

    def line(self):
        if self.index < len(self.tokens):
            return self.tokens[self.index][2]
        return self.tokens[-1][2] if self.tokens else 0

    def error(self, message):
        raise SchemaError('%s:%d: %s' % (self.path, self.line(), message))

    def next(self):
        if self.index >= len(self.tokens):
            self.error('unexpected end of file')
        token = self.tokens[self.index]
        self.index += 1
        return token

    def take(self):
        return self.next()[1]

    def expect(self, value):
        got = self.take()
        if got != value:
            self.index -= 1
            self.error('expected %r, got %r' % (value, got))

    def accept(self, value):
        if self.peek() == value:
            self.index += 1
            return True
        return False

    def ident(self):
        kind, value, _ = self.next()
        if kind != 'ident':
            self.index -= 1
            self.error('expected a name, got %r' % value)
        return value

    def integer(self):
        kind, value, _ = self.next()
        if kind != 'number':
            self.index -= 1
            self.error('expected a number, got %r' % value)
        try:
            return int(value, 0) if not re.match(r'^-?0\d', value) else int(value, 8)
        except ValueError:
            self.index -= 1
            self.error('expected an integer, got %r' % value)

    def constant(self):
        """A constant as written: number, identifier, string or bool."""
        kind, value, _ = self.next()
        if kind == 'symbol' and value == '-':
            kind2, value2, _ = self.next()
            return '-' + value2
        if kind == 'string':
            # Adjacent string literals are joined.
            parts = [value]
            while self.index < len(self.tokens) and self.tokens[self.index][0] == 'string':
                parts.append(self.take())
            return ('string', b''.join(_unquote(p) for p in parts))
        return value


def _unquote(literal):
    """The bytes of a string literal, as a Python bytes object."""
    body = literal[1:-1]
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\':
            out.extend(c.encode('utf-8'))
            i += 1
            continue
        i += 1
        c = body[i]
        simple = {'n': 10, 't': 9, 'r': 13, 'a': 7, 'b': 8, 'f': 12, 'v': 11,
                  '\\': 92, "'": 39, '"': 34, '?': 63}
        if c in simple:
            out.append(simple[c])
            i += 1
        elif c in 'xX':
            m = re.match(r'[0-9a-fA-F]{1,2}', body[i + 1:])
            out.append(int(m.group(0), 16))
            i += 1 + len(m.group(0))
        elif c in '01234567':
            m = re.match(r'[0-7]{1,3}', body[i:])
            out.append(int(m.group(0), 8) & 0xff)
            i += len(m.group(0))
        else:
            raise SchemaError('unknown escape \\%s' % c)
    return bytes(out)


class Parser:
    def __init__(self, import_dirs):
        self.import_dirs = import_dirs
        self.files = {}  # import name -> SchemaFile

    def import_name_of(self, path):
        path = os.path.abspath(path)
        for d in self.import_dirs:
            d = os.path.abspath(d)
            if path.startswith(d + os.sep):
                return os.path.relpath(path, d)
        raise SchemaError('%s lies outside the import roots %s' % (path, self.import_dirs))

    def locate(self, name):
        for d in self.import_dirs:
            candidate = os.path.join(d, name)
            if os.path.exists(candidate):
                return candidate
        raise SchemaError('import "%s" not found under %s' % (name, self.import_dirs))

    def load(self, name, stack=()):
        if name in self.files:
            return self.files[name]
        if name in stack:
            raise SchemaError('import cycle: %s' % ' -> '.join(stack + (name,)))
        disk_path = self.locate(name)
        with open(disk_path, encoding='utf-8') as f:
            text = f.read()
        schema = SchemaFile(name)
        schema.disk_path = disk_path
        self._parse_file(_Tokens(text, name), schema)
        for imported in schema.imports:
            schema.imported_files.append(self.load(imported, stack + (name,)))
        self.files[name] = schema
        _resolve(schema)
        return schema

    # File level.
    def _parse_file(self, t, schema):
        while t.peek() is not None:
            word = t.take()
            if word == 'syntax':
                t.expect('=')
                value = t.constant()
                if value != ('string', b'proto2'):
                    t.error('only proto2 syntax is supported')
                t.expect(';')
            elif word == 'package':
                schema.package = t.ident()
                t.expect(';')
            elif word == 'import':
                t.accept('public')
                t.accept('weak')
                value = t.constant()
                if not isinstance(value, tuple):
                    t.error('expected an import path')
                schema.imports.append(value[1].decode('utf-8'))
                t.expect(';')
            elif word == 'option':
                name, value = self._option(t)
                schema.options[name] = value
                t.expect(';')
            elif word == 'message':
                schema.messages.append(self._message(t, schema, None))
            elif word == 'enum':
                schema.enums.append(self._enum(t, schema, None))
            elif word == 'extend':
                schema.extensions.extend(self._extend(t, schema, None))
            elif word == ';':
                pass
            else:
                t.index -= 1
                t.error('unexpected %r' % word)

    def _option(self, t):
        if t.accept('('):
            name = t.ident()
            t.expect(')')
        else:
            name = t.ident()
        t.expect('=')
        return name, t.constant()

    def _field_options(self, t):
        options = {}
        if t.accept('['):
            while True:
                name, value = self._option(t)
                options[name] = value
                if not t.accept(','):
                    break
            t.expect(']')
        return options

    def _message(self, t, schema, parent):
        message = Message(t.ident(), parent, schema)
        t.expect('{')
        self._message_body(t, schema, message)
        return message

    def _message_body(self, t, schema, message):
        while not t.accept('}'):
            word = t.peek()
            if word == 'message':
                t.take()
                message.messages.append(self._message(t, schema, message))
            elif word == 'enum':
                t.take()
                message.enums.append(self._enum(t, schema, message))
            elif word == 'extend':
                t.take()
                message.extensions.extend(self._extend(t, schema, message))
            elif word == 'extensions':
                t.take()
                while True:
                    start = t.integer()
                    end = start
                    if t.accept('to'):
                        end = MAX_FIELD_NUMBER if t.accept('max') else t.integer()
                    message.extension_ranges.append((start, end + 1))
                    if not t.accept(','):
                        break
                t.expect(';')
            elif word == 'reserved':
                t.take()
                while t.take() != ';':
                    pass
            elif word == 'option':
                t.take()
                self._option(t)
                t.expect(';')
            elif word == 'oneof':
                t.take()
                oneof = Oneof(t.ident(), len(message.oneofs))
                message.oneofs.append(oneof)
                t.expect('{')
                while not t.accept('}'):
                    if t.peek() == 'option':
                        t.take()
                        self._option(t)
                        t.expect(';')
                        continue
                    field = self._field(t, schema, message, 'optional', oneof)
                    oneof.fields.append(field)
                    message.fields.append(field)
            elif word == ';':
                t.take()
            else:
                label = t.take()
                if label not in ('optional', 'required', 'repeated'):
                    t.index -= 1
                    t.error('expected a field label, got %r' % label)
                message.fields.append(self._field(t, schema, message, label, None))

    def _field(self, t, schema, message, label, oneof, extendee=None):
        type_name = t.ident()
        if type_name == 'group':
            group_name = t.ident()
            t.expect('=')
            number = t.integer()
            options = self._field_options(t)
            group = Message(group_name, message, schema)
            group.is_group = True
            t.expect('{')
            self._message_body(t, schema, group)
            if message is None:
                t.error('groups are supported inside messages only')
            message.messages.append(group)
            field = Field(group_name.lower(), number, label, group_name, options, message, oneof)
            field.group = group
        else:
            name = t.ident()
            t.expect('=')
            number = t.integer()
            options = self._field_options(t)
            t.expect(';')
            field = Field(name, number, label, type_name, options, message, oneof)
        if not 1 <= number <= MAX_FIELD_NUMBER:
            t.error('field number %d out of range' % number)
        if 19000 <= number <= 19999:
            t.error('field number %d is reserved' % number)
        field.line = t.line()
        return field

    def _enum(self, t, schema, parent):
        enum = Enum(t.ident(), parent, schema)
        t.expect('{')
        while not t.accept('}'):
            if t.peek() == 'option':
                t.take()
                self._option(t)
                t.expect(';')
                continue
            if t.accept(';'):
                continue
            if t.peek() == 'reserved':
                while t.take() != ';':
                    pass
                continue
            name = t.ident()
            t.expect('=')
            number = t.integer()
            self._field_options(t)
            t.expect(';')
            enum.values.append((name, number))
        if not enum.values:
            t.error('enum %s has no values' % enum.name)
        return enum

    def _extend(self, t, schema, scope):
        extendee = t.ident()
        t.expect('{')
        fields = []
        while not t.accept('}'):
            label = t.take()
            if label not in ('optional', 'required', 'repeated'):
                t.index -= 1
                t.error('expected a field label, got %r' % label)
            field = self._field(t, schema, scope, label, None)
            field.extendee_name = extendee
            field.scope = scope
            fields.append(field)
        return fields


def _lookup(schema, scope, name):
    """Finds a message or enum by name as seen from `scope` (a Message or None)."""
    table = _symbol_table(schema)
    if name.startswith('.'):
        return table.get(name[1:])
    scope_names = []
    s = scope
    while s is not None:
        scope_names.insert(0, s.name)
        s = s.parent
    prefix = schema.package.split('.') if schema.package else []
    candidates = prefix + scope_names
    for i in range(len(candidates), -1, -1):
        full = '.'.join(candidates[:i] + [name])
        if full in table:
            return table[full]
    return None


def _symbol_table(schema):
    if hasattr(schema, '_symbols'):
        return schema._symbols
    table = {}

    def add_file(f, seen):
        if f.path in seen:
            return
        seen.add(f.path)
        for m in f.all_messages():
            table[m.full_name] = m
        for e in f.all_enums():
            table[e.full_name] = e
        for imported in f.imported_files:
            add_file(imported, seen)
    add_file(schema, set())
    schema._symbols = table
    return table


def _resolve_field(schema, field, scope):
    if hasattr(field, 'group'):
        field.kind = 'group'
        field.type = field.group
        return
    if field.type_name in SCALAR_TYPES:
        field.kind = field.type_name
        return
    target = _lookup(schema, scope, field.type_name)
    if target is None:
        raise SchemaError('%s:%d: unknown type %s' % (schema.path, field.line, field.type_name))
    field.type = target
    field.kind = 'enum' if isinstance(target, Enum) else 'message'


def _check_field(schema, field):
    where = '%s:%d: field %s' % (schema.path, field.line, field.name)
    if field.packed:
        if not field.repeated or field.kind in ('string', 'bytes', 'message', 'group'):
            raise SchemaError(where + ': only repeated scalar fields can be packed')
    if field.default is not None:
        if field.repeated or field.kind in ('message', 'group'):
            raise SchemaError(where + ': a default needs a singular scalar, enum or string field')
        if field.kind == 'enum':
            if field.default not in [v[0] for v in field.type.values]:
                raise SchemaError(where + ': default %s is not a value of the enum' % field.default)
    if field.oneof is not None and field.label != 'optional':
        raise SchemaError(where + ': oneof members have no label')


def _resolve(schema):
    for message in schema.all_messages():
        numbers = {}
        for field in message.fields:
            _resolve_field(schema, field, message)
            _check_field(schema, field)
            if field.number in numbers:
                raise SchemaError('%s: %s uses field number %d twice' % (
                    schema.path, message.full_name, field.number))
            numbers[field.number] = field
            for start, end in message.extension_ranges:
                if start <= field.number < end:
                    raise SchemaError('%s: field %s lies in an extension range' % (
                        schema.path, field.name))
    for field in schema.all_extensions():
        _resolve_field(schema, field, field.scope)
        target = _lookup(schema, field.scope, field.extendee_name)
        if not isinstance(target, Message):
            raise SchemaError('%s:%d: unknown extended type %s' % (
                schema.path, field.line, field.extendee_name))
        field.extendee = target
        if field.repeated or field.kind not in ('message', 'group'):
            raise SchemaError('%s:%d: only singular message extensions are supported' % (
                schema.path, field.line))
        if not any(s <= field.number < e for s, e in target.extension_ranges):
            raise SchemaError('%s:%d: %s does not declare extension number %d' % (
                schema.path, field.line, target.full_name, field.number))
