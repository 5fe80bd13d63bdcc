#!/usr/bin/env python3
"""schemac: compiles schema files into C++ message classes for serix.

  schemac.py -I ROOT [-I ROOT2 ...] --out DIR [--runtime-version N]
             [--depfile FILE] [--field-checks NAME ...] SCHEMA...

Each schema is named by its path; its import name is that path relative to
the first import root holding it, and imports are looked up under the roots.
For a.proto the files DIR/<import name without .proto>.sx.h and .sx.cc are
written. A file may set `option runtime_version = N;` and
`option arena_support = true;`. Each --field-checks names (by import name) a
schema file whose messages get a static CheckFieldsFrom, a parse that keeps
nothing; the files named are those of one library, so that a message field
whose type lies in one of them checks it with that type's own.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cpp_generator import generate, header_path, source_path  # noqa: E402
from schema_parser import Parser, SchemaError  # noqa: E402


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('-I', dest='roots', action='append', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--runtime-version', type=int, default=3002000)
    ap.add_argument('--depfile')
    ap.add_argument('--field-checks', action='append', default=[])
    ap.add_argument('schemas', nargs='+')
    args = ap.parse_args(argv)

    parser = Parser(args.roots)
    outputs = []
    inputs = set()
    try:
        for schema_path in args.schemas:
            name = parser.import_name_of(schema_path)
            schema = parser.load(name)
            header, source = generate(schema, args.runtime_version, set(args.field_checks))
            h = os.path.join(args.out, header_path(name))
            c = os.path.join(args.out, source_path(name))
            write_if_changed(h, header)
            write_if_changed(c, source)
            outputs += [h, c]
        for f in parser.files.values():
            inputs.add(os.path.abspath(f.disk_path))
    except (SchemaError, ValueError) as e:
        sys.stderr.write('schemac: %s\n' % e)
        return 1
    if args.depfile:
        with open(args.depfile, 'w', encoding='utf-8') as f:
            f.write('%s: %s\n' % (outputs[0], ' '.join(sorted(inputs))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
