"""Reader of the field tables that schema files and their generated classes
are tested against.

Two notations, told apart by their field rows:

Word rows, one block per schema file:

  file <path below the import root> <package or -> [arena]
  runs <path>                 an imported schema file (its initialisation runs first)
  message <full type name>
    <number> <name> <label> <type> [default=<value>] [oneof=<group>] [packed]
  extensions <first> <last or max>
  extend <extended type> <number> <name> <label> <type>
                              an extension field declared in the scope of the
                              message above it (at file scope before any message)

  <type> is a scalar kind, a full message type name, or enum{v,...} with the
  enum's complete set of valid values. A default is given only where the
  schema sets one (enums by number).

Pipe rows, one section per schema file of one package and directory:

  package <package>
  directory <directory below the import root>
  file <stem> [imports <stem> ...]
  message <name>  |  enum <name>
  | <number> | <name> | optional, repeated or "repeated, packed" | <type> | <default> |
  | <value> | <name> |            (enum rows)

  Names are those of the generated classes: a nested type is Outer_Inner.
  Every field lists its effective default: "absent" for messages, "empty"
  for strings, bytes and repeated fields, enums by value name or number.
"""

import collections
import re

MAX_FIELD_NUMBER = 536870911

SCALARS = ('int32', 'int64', 'uint32', 'uint64', 'sint32', 'sint64', 'bool', 'fixed32',
           'sfixed32', 'fixed64', 'sfixed64', 'float', 'double', 'string', 'bytes')


class Field:
    def __init__(self, number, name, label, packed, kind, type_name, enum_values, default,
                 oneof):
        self.number = number
        self.name = name
        self.label = label  # 'optional', 'required' or 'repeated'
        self.packed = packed
        self.kind = kind  # a scalar kind, 'enum' or 'message'
        self.type_name = type_name  # full name of a message or enum type, when known
        self.enum_values = enum_values  # sorted valid values of an enum field
        self.default = default  # table notation (enums by number), None: zero/false/empty
        self.oneof = oneof


class Extension:
    def __init__(self, scope, extendee, field):
        self.scope = scope  # full name of the declaring message, or None at file scope
        self.extendee = extendee  # full name of the extended message
        self.field = field  # a Field; its number is the extension number


class TableFile:
    def __init__(self, path, package, arena):
        self.path = path
        self.package = package
        self.arena = arena
        self.runs = []
        self.messages = collections.OrderedDict()  # full name -> [Field]
        self.extension_ranges = {}  # full name -> [(first, last)]
        self.extensions = []  # [Extension], in table order
        # Pipe tables list every enum: full name -> [(number, name)]; None where
        # the table does not list enums.
        self.enums = None
        # Pipe tables give the effective default of every field; word tables
        # give only the ones the schema sets.
        self.effective_defaults = False


def parse_enum_values(kind):
    m = re.match(r'^enum\{([-0-9,]+)\}$', kind)
    return sorted(int(v) for v in m.group(1).split(',')) if m else None


def read(path):
    """The table files of the table at `path`, in table order."""
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    if any(line.lstrip().startswith('|') for line in lines):
        return _read_pipes(path, lines)
    return _read_words(path, lines)


def _read_words(path, lines):
    files = []
    message = None
    for lineno, line in enumerate(lines, 1):
        line = line.split('#', 1)[0].rstrip()
        if not line:
            continue
        where = '%s:%d' % (path, lineno)
        words = line.split()
        if words[0] == 'file':
            package = '' if words[2] == '-' else words[2]
            files.append(TableFile(words[1], package, 'arena' in words[3:]))
            message = None
        elif not files:
            raise ValueError('%s: %s before any file' % (where, words[0]))
        elif words[0] == 'runs':
            files[-1].runs.append(words[1])
        elif words[0] == 'message':
            message = words[1]
            files[-1].messages[message] = []
        elif words[0] == 'extensions':
            last = MAX_FIELD_NUMBER if words[2] == 'max' else int(words[2])
            files[-1].extension_ranges.setdefault(message, []).append((int(words[1]), last))
        elif words[0] == 'extend':
            if len(words) < 6:
                raise ValueError('%s: malformed extend line' % where)
            files[-1].extensions.append(Extension(message, words[1], _word_field(words[2:])))
        else:
            if message is None or len(words) < 4:
                raise ValueError('%s: malformed line' % where)
            files[-1].messages[message].append(_word_field(words))
    return files


def _word_field(words):
    """A field from <number> <name> <label> <type> [extras]."""
    extra = dict(w.split('=', 1) if '=' in w else (w, True) for w in words[4:])
    type_ = words[3]
    values = parse_enum_values(type_)
    if values is not None:
        kind, type_name = 'enum', None
    elif type_ in SCALARS:
        kind, type_name = type_, None
    else:
        kind, type_name = 'message', type_
    return Field(int(words[0]), words[1], words[2], bool(extra.get('packed')), kind, type_name,
                 values, extra.get('default'), extra.get('oneof'))


PIPE_LABELS = {'optional': ('optional', False), 'repeated': ('repeated', False),
               'repeated, packed': ('repeated', True)}


def _read_pipes(path, lines):
    package = ''
    directory = ''
    sections = []  # (TableFile, [(kind, name, rows, where)])
    current = None
    for lineno, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith('#'):
            continue
        where = '%s:%d' % (path, lineno)
        words = line.split()
        if words[0] == 'package':
            package = words[1]
        elif words[0] == 'directory':
            directory = words[1].rstrip('/') + '/'
        elif words[0] == 'file':
            imports = words[3:] if len(words) > 2 and words[2] == 'imports' else []
            tfile = TableFile(directory + words[1] + '.proto', package, False)
            tfile.runs = [directory + i + '.proto' for i in imports]
            tfile.enums = collections.OrderedDict()
            tfile.effective_defaults = True
            sections.append((tfile, []))
            current = None
        elif words[0] in ('message', 'enum'):
            if not sections:
                raise ValueError('%s: %s before any file' % (where, words[0]))
            current = (words[0], words[1], [], where)
            sections[-1][1].append(current)
        elif line.startswith('|'):
            if current is None:
                raise ValueError('%s: row outside a message or enum' % where)
            current[2].append(([c.strip() for c in line.strip('|').split('|')], where))
        else:
            raise ValueError('%s: cannot read %r' % (where, line))

    def full(name):
        return package + '.' + name.replace('_', '.')

    enums = {}  # table name -> [(number, name)]
    kinds = {}
    for _, types in sections:
        for kind, name, rows, where in types:
            if name in kinds:
                raise ValueError('%s: %s listed twice' % (where, name))
            kinds[name] = kind
            if kind == 'enum':
                values = []
                for cells, row_where in rows:
                    if len(cells) != 2:
                        raise ValueError('%s: enum row does not fit' % row_where)
                    values.append((int(cells[0]), cells[1]))
                enums[name] = values
    for tfile, types in sections:
        for kind, name, rows, where in types:
            if kind == 'enum':
                tfile.enums[full(name)] = enums[name]
                continue
            fields = tfile.messages[full(name)] = []
            for cells, row_where in rows:
                if len(cells) != 5:
                    raise ValueError('%s: field row does not fit' % row_where)
                number, fname, label, type_, default = cells
                if label not in PIPE_LABELS:
                    raise ValueError('%s: unknown label %r' % (row_where, label))
                label, packed = PIPE_LABELS[label]
                values = None
                type_name = None
                if type_ in SCALARS:
                    kind_ = type_
                elif kinds.get(type_) == 'message':
                    kind_, type_name = 'message', full(type_)
                elif kinds.get(type_) == 'enum':
                    kind_, type_name = 'enum', full(type_)
                    values = sorted({v for v, _ in enums[type_]})
                    by_name = {n: v for v, n in enums[type_]}
                    if default in by_name:
                        default = str(by_name[default])
                else:
                    raise ValueError('%s: unknown type %s' % (row_where, type_))
                if default in ('absent', 'empty'):
                    default = None
                fields.append(Field(int(number), fname, label, packed, kind_, type_name, values,
                                    default, None))
    return [tfile for tfile, _ in sections]
