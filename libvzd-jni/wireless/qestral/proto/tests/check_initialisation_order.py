#!/usr/bin/env python3
"""Checks that schema files import the files of their `runs` lines in the
order the tables list them: a file's initialisation runs those of its
imports in import order, and these tables give the order they must run in.

  check_initialisation_order.py SCHEMAC_DIR IMPORT_ROOT TABLE...

Prints every difference and exits non-zero when there is one.
"""

import os
import sys


def main(argv):
    schemac_dir, root = argv[0], argv[1]
    sys.path.insert(0, schemac_dir)
    sys.path.insert(0, os.path.join(schemac_dir, 'testing'))
    from schema_parser import Parser  # noqa: E402
    import schema_tables  # noqa: E402

    parser = Parser([root])
    problems = []
    for table in argv[2:]:
        for tfile in schema_tables.read(table):
            imports = list(parser.load(tfile.path).imports)
            if imports != tfile.runs:
                problems.append('%s: imports in the order %s, table %s' % (tfile.path, imports, tfile.runs))
    for p in problems:
        print(p)
    print('%d difference(s)' % len(problems))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
