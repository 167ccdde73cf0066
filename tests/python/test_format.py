"""python/mktranslations/format.py against loader/mkt_format.h: every macro
of the header has its constant in Python, every constant its macro, and each
pair has the same value."""

import ast
import os
import re
import sys
import unittest

SOURCE_DIR = os.environ.get("MKT_SOURCE_DIR",
                            os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "python"))

from mktranslations import format as archive_format  # noqa: E402

PREFIX = "MKT_FORMAT_"
DEFINE = re.compile(r"^\s*#\s*define\s+(MKT_FORMAT_\w+)\s+(.+?)\s*$")
INTEGER = re.compile(r"^(0[xX][0-9a-fA-F]+|[0-9]+)[uU]?$")
STRING = re.compile(r'^"((?:[^"\\]|\\.)*)"$')
CHARACTER = re.compile(r"^'((?:[^'\\]|\\.)+)'$")


def c_bytes(literal):
    """The bytes of the body of a C string or character literal, whose
    escapes are those Python's bytes literals share."""
    return ast.literal_eval('b"' + literal + '"')


def header_values(text):
    """MKT_FORMAT_ name (prefix dropped) -> value; integers as int, strings
    and characters as bytes, a macro naming another one as its value."""
    raw = {}
    for line in text.split("\n"):
        match = DEFINE.match(line)
        if match and match.group(1) != "MKT_FORMAT_H":
            raw[match.group(1)] = match.group(2)
    values = {}

    def value(name, body):
        if INTEGER.match(body):
            return int(INTEGER.match(body).group(1), 0)
        if STRING.match(body):
            return c_bytes(STRING.match(body).group(1))
        if CHARACTER.match(body):
            return c_bytes(CHARACTER.match(body).group(1))
        if body in raw:
            return value(body, raw[body])
        raise ValueError("%s: a value this test does not read: %s" % (name, body))

    for name, body in raw.items():
        values[name[len(PREFIX):]] = value(name, body)
    return values


class FormatConstants(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(SOURCE_DIR, "loader", "mkt_format.h"), encoding="utf-8") as f:
            self.header = header_values(f.read())
        self.python = {name: getattr(archive_format, name) for name in dir(archive_format)
                       if name.isupper()}

    def test_the_reader_reads_each_kind_of_macro(self):
        cases = [
            ('#define MKT_FORMAT_A 65535u', {"A": 65535}),
            ('#define MKT_FORMAT_A 0x7FFFFFFFu', {"A": 0x7FFFFFFF}),
            ('#define MKT_FORMAT_A "TR\\x04"', {"A": b"TR\x04"}),
            ("#define MKT_FORMAT_A '\\x04'", {"A": b"\x04"}),
            ('#define MKT_FORMAT_A 23u\n#define MKT_FORMAT_B MKT_FORMAT_A', {"A": 23, "B": 23}),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(header_values(text), expected)

    def test_every_macro_has_its_constant_and_every_constant_its_macro(self):
        self.assertGreater(len(self.header), 0)
        self.assertEqual(sorted(self.header), sorted(self.python))

    def test_each_constant_equals_its_macro(self):
        for name, value in self.header.items():
            with self.subTest(name=name):
                self.assertEqual(self.python.get(name), value)


if __name__ == "__main__":
    unittest.main()
