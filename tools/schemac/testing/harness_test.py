"""The table reader and the schema check: a schema that matches its table
passes, and each kind of mismatch is reported."""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import check_schema_tables  # noqa: E402
import schema_tables  # noqa: E402
from schema_parser import Parser  # noqa: E402

SCHEMA = '''syntax = "proto2";
package t.p;
message Outer {
  enum Mode { B = 2; A = 1; }
  optional int32 count = 1 [default = 5];
  repeated sint32 xs = 2 [packed = true];
  optional Mode mode = 3;
  oneof pick { string s = 4; Inner inner = 5; }
  extensions 100 to max;
}
message Inner {
  required bool flag = 1;
  extend Outer { optional Inner ext = 100; }
}
extend Outer { optional Inner top = 101; }
'''

WORDS = '''file a.proto t.p
extend t.p.Outer 101 top optional t.p.Inner
message t.p.Outer
  1 count optional int32 default=5
  2 xs repeated sint32 packed
  3 mode optional enum{1,2}
  4 s optional string oneof=pick
  5 inner optional t.p.Inner oneof=pick
  extensions 100 max
message t.p.Inner
  1 flag required bool
  extend t.p.Outer 100 ext optional t.p.Inner
'''

PLAIN_SCHEMA = '''syntax = "proto2";
package t.p;
message Shape {
  enum Kind { ROUND = 0; SQUARE = 1; }
  optional Kind kind = 1 [default = SQUARE];
  repeated uint32 sides = 2 [packed = true];
  optional double size = 3;
}
'''

PIPES = '''package t.p
directory d
file b
message Shape
| 1 | kind | optional | Shape_Kind | SQUARE |
| 2 | sides | repeated, packed | uint32 | empty |
| 3 | size | optional | double | 0 |
enum Shape_Kind
| 0 | ROUND |
| 1 | SQUARE |
'''


def check(schemas, table, plain=False):
    root = tempfile.mkdtemp()
    for name, text in schemas.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        with open(os.path.join(root, name), 'w') as f:
            f.write(text)
    path = os.path.join(root, 'table.txt')
    with open(path, 'w') as f:
        f.write(table)
    parser = Parser([root])
    problems = []
    for tfile in schema_tables.read(path):
        problems += check_schema_tables.check_file(parser, tfile, root, plain)
    return problems


class WordTableTest(unittest.TestCase):
    def test_matching_schema_passes(self):
        self.assertEqual(check({'a.proto': SCHEMA}, WORDS), [])

    def test_reader_keeps_extension_scopes(self):
        with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
            f.write(WORDS)
        (tfile,) = schema_tables.read(f.name)
        self.assertEqual([(e.scope, e.extendee, e.field.number, e.field.type_name)
                          for e in tfile.extensions],
                         [(None, 't.p.Outer', 101, 't.p.Inner'),
                          ('t.p.Inner', 't.p.Outer', 100, 't.p.Inner')])

    def test_each_mismatch_is_reported(self):
        # (table, a word of the report, the number of reports): a changed
        # extension kind also changes its type, a moved number leaves the
        # declared one unlisted.
        cases = [
            (WORDS.replace('default=5', 'default=6'), 'default', 1),
            (WORDS.replace('  2 xs repeated sint32 packed', '  2 xs repeated sint32'), 'packed', 1),
            (WORDS.replace('enum{1,2}', 'enum{1,2,3}'), 'enum values', 1),
            (WORDS.replace('oneof=pick\n  5', 'oneof=other\n  5'), 'oneof', 1),
            (WORDS.replace('1 flag required', '1 flag optional'), 'label', 1),
            (WORDS.replace('t.p.Inner oneof', 't.p.Outer oneof'), 'type', 1),
            (WORDS.replace('  extensions 100 max\n', ''), 'extensions', 1),
            (WORDS.replace('  3 mode optional enum{1,2}\n', ''), 'not in the table', 1),
            (WORDS.replace('file a.proto t.p', 'file a.proto t.q'), 'package', 1),
            (WORDS.replace('file a.proto t.p', 'file a.proto t.p arena'), 'arena', 1),
            (WORDS + 'message t.p.Gone\n', 'missing', 1),
            (WORDS.replace('100 ext optional', '100 other optional'), 'name', 1),
            (WORDS.replace('t.p.Outer 100 ext', 't.p.Inner 100 ext'), 'extends', 1),
            (WORDS.replace('100 ext optional t.p.Inner', '100 ext optional t.p.Outer'), 'type', 1),
            (WORDS.replace('100 ext optional t.p.Inner', '100 ext optional int32'), 'kind', 2),
            (WORDS.replace('100 ext optional', '102 ext optional'), 'missing', 2),
        ]
        for table, word, count in cases:
            problems = check({'a.proto': SCHEMA}, table)
            self.assertEqual(len(problems), count, (word, problems))
            self.assertTrue(any(word in p for p in problems), (word, problems))

    def test_extension_scopes_are_told_apart(self):
        # An extension without its row is reported; one listed in another
        # scope is both missing there and unlisted where it is.
        problems = check({'a.proto': SCHEMA}, WORDS.replace('  extend t.p.Outer 100', '#'))
        self.assertEqual(problems, ['a.proto: t.p.Inner extension 100 is not in the table'])
        problems = check({'a.proto': SCHEMA},
                         WORDS.replace('extend t.p.Outer 101 top optional t.p.Inner\n', '')
                         .replace('message t.p.Inner\n', 'message t.p.Inner\n'
                                  '  extend t.p.Outer 101 top optional t.p.Inner\n'))
        self.assertEqual(sorted(problems),
                         ['a.proto: file scope extension 101 is not in the table',
                          'a.proto: t.p.Inner extension 101 is missing'])


class PipeTableTest(unittest.TestCase):
    def test_matching_schema_passes(self):
        self.assertEqual(check({'d/b.proto': PLAIN_SCHEMA}, PIPES, plain=True), [])

    def test_reader_gives_full_names_and_numbers(self):
        with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as f:
            f.write(PIPES)
        (tfile,) = schema_tables.read(f.name)
        self.assertEqual(tfile.path, 'd/b.proto')
        kind = tfile.messages['t.p.Shape'][0]
        self.assertEqual((kind.kind, kind.type_name, kind.enum_values, kind.default),
                         ('enum', 't.p.Shape.Kind', [0, 1], '1'))
        self.assertEqual(list(tfile.enums), ['t.p.Shape.Kind'])

    def test_effective_defaults_and_enums_are_compared(self):
        cases = [
            (PIPES.replace('| 3 | size | optional | double | 0 |',
                           '| 3 | size | optional | double | 1 |'), 'default'),
            (PIPES.replace('| 1 | SQUARE |', '| 2 | SQUARE |'), 'values'),
        ]
        for table, word in cases:
            problems = check({'d/b.proto': PLAIN_SCHEMA}, table, plain=True)
            self.assertTrue(any(word in p for p in problems), (word, problems))

    def test_plain_files_hold_no_other_features(self):
        for extra in ['option arena_support = true;', 'message R { reserved 4; }',
                      'message R { option deprecated = true; }',
                      'message R { required int32 a = 1; }',
                      'message R { oneof o { int32 a = 1; } }',
                      'message R { extensions 10 to 20; }']:
            problems = check({'d/b.proto': PLAIN_SCHEMA + extra + '\n'},
                             PIPES + 'message R\n', plain=True)
            self.assertTrue(problems, extra)
        problems = check({'d/b.proto': PLAIN_SCHEMA.replace('syntax = "proto2";\n', '')},
                         PIPES, plain=True)
        self.assertEqual(problems, ['d/b.proto: does not say syntax "proto2"'])


if __name__ == '__main__':
    unittest.main()
