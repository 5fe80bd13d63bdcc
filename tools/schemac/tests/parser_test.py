"""Schema errors the compiler reports instead of generating bad code."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))

from schema_parser import Parser, SchemaError  # noqa: E402


def parse(text, extra=None):
    root = tempfile.mkdtemp()
    with open(os.path.join(root, 'a.proto'), 'w') as f:
        f.write(text)
    for name, body in (extra or {}).items():
        with open(os.path.join(root, name), 'w') as f:
            f.write(body)
    return Parser([root]).load('a.proto')


class ParserTest(unittest.TestCase):
    def test_rejected_schemas(self):
        cases = [
            'syntax = "proto3";',
            'message A { optional Missing m = 1; }',
            'message A { optional int32 a = 1; optional int32 b = 1; }',
            'message A { optional int32 a = 536870912; }',
            'message A { optional int32 a = 0; }',
            'message A { optional string s = 1 [packed = true]; }',
            'message A { repeated int32 s = 1 [default = 1]; }',
            'enum E { X = 1; } message A { optional E e = 1 [default = Y]; }',
            'message A { extensions 10 to 20; } extend A { optional int32 x = 10; }',
            'message A { extensions 10 to 20; } message B {} extend A { optional B x = 30; }',
            'message A { optional int32 a = 15; extensions 10 to 20; }',
            'import "a.proto";',
        ]
        for text in cases:
            with self.subTest(text=text):
                with self.assertRaises(SchemaError):
                    parse(text)

    def test_scoped_lookup_and_imports(self):
        schema = parse('package p; import "b.proto"; message A { message B {} optional B own = 1;'
                       ' optional q.B other = 2; optional .q.B rooted = 3; }',
                       {'b.proto': 'package q; message B {}'})
        fields = schema.messages[0].fields
        self.assertEqual(fields[0].type.full_name, 'p.A.B')
        self.assertEqual(fields[1].type.full_name, 'q.B')
        self.assertEqual(fields[2].type.full_name, 'q.B')

    def test_string_escapes(self):
        schema = parse(r'message A { optional bytes b = 1 [default = "\x01\101\n" "z"]; }')
        self.assertEqual(schema.messages[0].fields[0].default, ('string', b'\x01A\nz'))


if __name__ == '__main__':
    unittest.main()
