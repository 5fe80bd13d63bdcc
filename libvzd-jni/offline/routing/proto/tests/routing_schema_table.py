"""Reader of schema_tables.txt, the field tables the schema files must match."""

import collections
import re

Field = collections.namedtuple('Field', 'number name label kind default oneof packed')


class TableFile:
    def __init__(self, path, package, arena):
        self.path = path
        self.package = package
        self.arena = arena
        self.runs = []
        self.messages = collections.OrderedDict()  # full name -> [Field]
        self.extension_ranges = {}  # full name -> [(first, last)]


def parse_enum_values(kind):
    m = re.match(r'^enum\{([-0-9,]+)\}$', kind)
    return [int(v) for v in m.group(1).split(',')] if m else None


MAX_FIELD_NUMBER = 536870911


def read(path):
    files = []
    message = None
    with open(path, encoding='utf-8') as f:
        for lineno, line in enumerate(f, 1):
            line = line.split('#', 1)[0].rstrip()
            if not line:
                continue
            words = line.split()
            if words[0] == 'file':
                package = '' if words[2] == '-' else words[2]
                files.append(TableFile(words[1], package, 'arena' in words[3:]))
                message = None
            elif words[0] == 'runs':
                files[-1].runs.append(words[1])
            elif words[0] == 'message':
                message = words[1]
                files[-1].messages[message] = []
            elif words[0] == 'extensions':
                last = MAX_FIELD_NUMBER if words[2] == 'max' else int(words[2])
                files[-1].extension_ranges.setdefault(message, []).append((int(words[1]), last))
            else:
                if message is None or len(words) < 4:
                    raise ValueError('%s:%d: malformed line' % (path, lineno))
                extra = dict(w.split('=', 1) if '=' in w else (w, True) for w in words[4:])
                files[-1].messages[message].append(Field(
                    int(words[0]), words[1], words[2], words[3],
                    extra.get('default'), extra.get('oneof'), bool(extra.get('packed'))))
    return files
