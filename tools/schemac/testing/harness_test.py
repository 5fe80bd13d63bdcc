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
message Inner { required bool flag = 1; }
'''

WORDS = '''file a.proto t.p
message t.p.Outer
  1 count optional int32 default=5
  2 xs repeated sint32 packed
  3 mode optional enum{1,2}
  4 s optional string oneof=pick
  5 inner optional t.p.Inner oneof=pick
  extensions 100 max
message t.p.Inner
  1 flag required bool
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

    def test_each_mismatch_is_reported(self):
        cases = [
            (WORDS.replace('default=5', 'default=6'), 'default'),
            (WORDS.replace('  2 xs repeated sint32 packed', '  2 xs repeated sint32'), 'packed'),
            (WORDS.replace('enum{1,2}', 'enum{1,2,3}'), 'enum values'),
            (WORDS.replace('oneof=pick\n  5', 'oneof=other\n  5'), 'oneof'),
            (WORDS.replace('1 flag required', '1 flag optional'), 'label'),
            (WORDS.replace('t.p.Inner oneof', 't.p.Outer oneof'), 'type'),
            (WORDS.replace('  extensions 100 max\n', ''), 'extensions'),
            (WORDS.replace('  3 mode optional enum{1,2}\n', ''), 'not in the table'),
            (WORDS.replace('file a.proto t.p', 'file a.proto t.q'), 'package'),
            (WORDS.replace('file a.proto t.p', 'file a.proto t.p arena'), 'arena'),
            (WORDS + 'message t.p.Gone\n', 'missing'),
        ]
        for table, word in cases:
            problems = check({'a.proto': SCHEMA}, table)
            self.assertEqual(len(problems), 1, (word, problems))
            self.assertIn(word, problems[0])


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
