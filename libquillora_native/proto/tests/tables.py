"""Reader of message_tables.txt, shared by the schema check and the test-case
generator."""

import re


class Field:
    def __init__(self, number, name, label, type_, default):
        self.number = number
        self.name = name
        self.label = label  # 'optional', 'repeated' or 'packed'
        self.type = type_
        self.default = default


class Message:
    def __init__(self, name, file):
        self.name = name
        self.file = file
        self.fields = []


class Enum:
    def __init__(self, name, file):
        self.name = name
        self.file = file
        self.values = []  # (number, name)


class Tables:
    def __init__(self):
        self.files = {}  # name -> list of imported file names
        self.messages = {}
        self.enums = {}
        self.order = []  # message and enum names in table order


LABELS = {'optional': 'optional', 'repeated': 'repeated', 'repeated, packed': 'packed'}


def load(path):
    t = Tables()
    current_file = None
    current = None
    with open(path, encoding='utf-8') as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith('#'):
                continue
            where = '%s:%d' % (path, lineno)
            words = line.split()
            if words[0] == 'file':
                current_file = words[1]
                imports = words[3:] if len(words) > 2 and words[2] == 'imports' else []
                t.files[current_file] = imports
                current = None
            elif words[0] in ('message', 'enum'):
                if current_file is None:
                    raise ValueError('%s: %s before any file' % (where, words[0]))
                name = words[1]
                if name in t.messages or name in t.enums:
                    raise ValueError('%s: %s listed twice' % (where, name))
                if words[0] == 'message':
                    current = t.messages[name] = Message(name, current_file)
                else:
                    current = t.enums[name] = Enum(name, current_file)
                t.order.append(name)
            elif line.startswith('|'):
                cells = [c.strip() for c in line.strip('|').split('|')]
                if isinstance(current, Message) and len(cells) == 5:
                    number, name, label, type_, default = cells
                    if label not in LABELS:
                        raise ValueError('%s: unknown label %r' % (where, label))
                    current.fields.append(Field(int(number), name, LABELS[label], type_, default))
                elif isinstance(current, Enum) and len(cells) == 2:
                    current.values.append((int(cells[0]), cells[1]))
                else:
                    raise ValueError('%s: row does not fit %r' % (where, line))
            else:
                raise ValueError('%s: cannot read %r' % (where, line))
    return t


SCALARS = {'float', 'double', 'int32', 'uint32', 'int64', 'uint64', 'sint32', 'bool', 'string',
           'bytes'}


def is_message_type(tables, type_):
    return type_ in tables.messages


def is_enum_type(tables, type_):
    return type_ in tables.enums


def check_type_known(tables, type_):
    return type_ in SCALARS or type_ in tables.messages or type_ in tables.enums
