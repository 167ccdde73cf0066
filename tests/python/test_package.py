"""The Python package on archives laid out by hand: UTF-8 conversion,
negotiation, chained lookups and the command line, which the C loader of
this build does not offer to compare with."""

import os
import re
import subprocess
import sys
import unittest

import support
from support import Archive, lay_out
import mktranslations
from mktranslations import compile_rule, environment_preferences

# One message in five languages; "zz" has a charset that no map serves.
MULTI = lay_out(
    [b"Open", b"Save"],
    [(b"pt_BR", b"Portugu\xeas", b"iso-8859-1", [(0, b"Abrir (BR)", None)]),
     (b"pt", b"Portugu\xeas", b"ISO-8859-1", [(0, b"Abrir", None), (1, b"Guardar", None)]),
     (b"de-CH", b"Schweiz", b"ascii", [(0, b"\xd6ffnen", None)]),
     (b"de", b"Deutsch", b"utf-8", [(0, b"\xc3\x96ffnen", None), (1, b"Speichern", b"file")]),
     (b"zz", b"Z", b"koi8-r", [(0, b"\xef\xd4", None)])])


class PluralRules(unittest.TestCase):
    def test_code_sizes_forms_and_refusals(self):
        polish = compile_rule("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                              "(n%100<10 || n%100>=20) ? 1 : 2);")
        # The count, the 2-byte mark of a rule evaluated natively, and 62
        # bytes of stack code.
        self.assertEqual((len(polish.code), polish.nplurals), (65, 3))
        self.assertEqual([polish.form(n) for n in (0, 1, 2, 4, 5, 12, 22, 25, 102)],
                         [2, 0, 1, 1, 2, 2, 1, 2, 1])
        self.assertEqual(len(compile_rule(b"nplurals=2; plural=n != 1;").code), 7)
        self.assertEqual(len(compile_rule(b"nplurals=2; plural=n != 2;").code), 5)
        # Wrap-around as unsigned long, and form 0 for a division by zero or
        # a value of nplurals or more.
        wrap = compile_rule("nplurals=2; plural=n-1 > 3;")
        self.assertEqual((wrap.form(0), wrap.form(2), wrap.form(5)), (1, 0, 1))
        self.assertEqual(compile_rule("nplurals=3; plural=2/n;").value(0), (False, 0))
        self.assertEqual(compile_rule("nplurals=3; plural=2/n;").form(0), 0)
        self.assertEqual(compile_rule("nplurals=3; plural=n;").form(7), 0)
        for text, error, column in [
                ("nplurals=2", 'the rule lacks "plural="', 11),
                ("nplurals = 2; plural=n", 'expected "nplurals=" or "plural="', 1),
                ("nplurals=2; plural=-n", "expected 'n', a number, '(' or '!'", 20),
                ("nplurals=2; plural=n)", "unbalanced ')'", 21),
                ("nplurals=0; plural=n", "the number of forms must be at least 1", 10),
                ("x" * 1024, "the rule is longer than 1023 bytes", 1024)]:
            rule = compile_rule(text)
            self.assertEqual((rule.error, rule.column, rule.code), (error, column, None), text)
            self.assertEqual((rule.nplurals, rule.form(1)), (0, 0))


class PluralLookups(unittest.TestCase):
    def test_without_the_convention_the_plain_entries_serve(self):
        archive = Archive.from_bytes(lay_out(
            [b"%d files", b"one file"],
            [(b"de", b"Deutsch", b"iso-8859-1", [(0, b"%d Dateien", None),
                                                   (1, b"eine Datei", b"c")])]))
        self.assertFalse(archive.has_plural_rule(0))
        self.assertIsNone(archive.plural_rule_error(0))
        for n in (0, 1, 2, 2**64 + 1):
            self.assertEqual(archive.lookup_plural(0, "one file", "%d files", n), b"%d Dateien")
        self.assertEqual(archive.lookup_plural(0, "one file", "none", 1, "c"), b"eine Datei")
        self.assertEqual(archive.lookup_plural_code_utf8("de", None, "%d files", 1),
                         "%d Dateien")
        self.assertIsNone(archive.lookup_plural(0, "x", "y", 1))
        self.assertIsNone(archive.lookup_plural(0, None, None, 1))
        self.assertIsNone(archive.lookup_plural_code("fr", "one file", "%d files", 1))


class Utf8(unittest.TestCase):
    def test_conversion_through_the_map(self):
        # Bit 31 is the author's flag; values that are no scalar value and
        # surrogates become U+FFFD.
        words = {0xA1: 0x80000104, 0xA2: 0x110000, 0xA3: 0xD800, 0xA4: 0x1F600, 0xA5: 0}
        archive = Archive.from_bytes(lay_out(
            [b"m"], [(b"pl", b"Polski", b"ISO-8859-2",
                      [(0, b"a\xa1\xa2\xa3\xa4\xa5z", None)])], [(b"iso-8859-2", words)]))
        self.assertTrue(archive.loaded, archive.error)
        self.assertEqual(archive.lookup_utf8(0, "m"), "a\u0104\ufffd\ufffd\U0001F600\0z")
        self.assertEqual(archive.lookup_code_utf8("pl", "m"), "a\u0104\ufffd\ufffd\U0001F600\0z")
        self.assertIsNone(archive.lookup_utf8(0, "missing"))

    def test_built_in_maps_utf8_and_charsets_without_a_map(self):
        archive = Archive.from_bytes(MULTI)
        self.assertEqual(archive.lookup_utf8(1, "Open"), "Abrir")
        # iso-8859-1 is Latin-1; ascii the identity too, so a high byte keeps
        # its value as a code point.
        self.assertEqual(archive.lookup_utf8(2, "Open"), "\u00d6ffnen")
        self.assertEqual(archive.lookup_utf8(3, "Open"), "\u00d6ffnen")
        # No map at all: the bytes pass through unchanged.
        self.assertEqual(archive.to_utf8(4, b"\xef\xd4"), b"\xef\xd4")
        self.assertEqual(archive.lookup_utf8(4, "Open").encode("utf-8", "surrogateescape"),
                         b"\xef\xd4")

    def test_a_map_named_utf8_does_not_convert(self):
        archive = Archive.from_bytes(lay_out(
            [b"m"], [(b"x", b"X", b"UTF-8", [(0, b"\xc3\xa9", None)])],
            [(b"utf-8", {0xC3: 0x41, 0xA9: 0x42})]))
        self.assertEqual(archive.lookup_utf8(0, "m"), "\u00e9")


class Negotiation(unittest.TestCase):
    def test_preference_lists(self):
        archive = Archive.from_bytes(MULTI)
        cases = [
            ("pt_BR:pt:en", [0, 1]),
            ("pt_PT", [1]),
            ("PT-br", [0, 1]),
            ("de_CH.UTF-8@euro", [2, 3]),
            ("de.UTF-8", [3]),
            ("de@euro", [3]),
            ("de_AT:de_CH", [3, 2]),
            ("en:fr", []),
            ("C:POSIX::C.UTF-8:pt", [1]),
            ("pt:pt_BR:pt", [1, 0]),
            ("_BR", []),
            ("", []),
        ]
        for preferences, expected in cases:
            self.assertEqual(archive.negotiate(preferences), expected, preferences)
        self.assertEqual(archive.negotiate(["de", "pt"]), [3, 1])

    def test_environment(self):
        cases = [
            ({"LANGUAGE": "pt_BR:de", "LC_ALL": "", "LC_MESSAGES": "de_CH.UTF-8", "LANG": "x"},
             "pt_BR:de:de_CH.UTF-8"),
            ({"LANGUAGE": "", "LANG": "pt_BR.UTF-8"}, "pt_BR.UTF-8"),
            ({"LC_ALL": "de", "LANG": "pt"}, "de"),
            ({}, ""),
        ]
        archive = Archive.from_bytes(MULTI)
        for env, expected in cases:
            self.assertEqual(environment_preferences(env), expected, env)
            self.assertEqual(archive.negotiate_environment(env), archive.negotiate(expected))

    def test_chained_lookup_says_which_language_answered(self):
        archive = Archive.from_bytes(MULTI)
        chain = archive.negotiate("pt_BR")
        self.assertEqual(archive.lookup_chain(chain, "Open"), (b"Abrir (BR)", 0))
        self.assertEqual(archive.lookup_chain(chain, "Save"), (b"Guardar", 1))
        self.assertEqual(archive.lookup_chain([3], "Save", "file"), (b"Speichern", 3))
        self.assertEqual(archive.lookup_chain([3, 1], "Save"), (b"Guardar", 1))
        self.assertIsNone(archive.lookup_chain(chain, "Quit"))
        self.assertIsNone(archive.lookup_chain([], "Open"))

    def test_a_refused_archive_has_no_languages(self):
        archive = Archive.from_bytes(MULTI[:-1])
        self.assertFalse(archive.loaded)
        self.assertEqual(archive.negotiate("pt"), [])
        self.assertIsNone(archive.lookup_chain([0], "Open"))
        self.assertIsNone(archive.codepage_map("ascii"))


class LazyReading(support.TempDirTest):
    # Language 0 is sound; the blocks of languages 1 and 2 each hold a
    # message index past the two message IDs.
    FAULTY = lay_out(
        [b"Open", b"Save"],
        [(b"de", b"Deutsch", b"ascii", [(0, b"Offnen", None)]),
         (b"fr", b"Francais", b"ascii", [(7, b"Ouvrir", None)]),
         (b"it", b"Italiano", b"ascii", [(9, b"Apri", None)])])
    FIRST_FAULT = ("at byte 125: entry 0 of language 1 has the message index 7, but there are "
                   "only 2 message IDs")

    def test_a_language_is_checked_when_first_used(self):
        archive = Archive.from_bytes(self.FAULTY)
        self.assertEqual(archive.find_language("it"), 2)
        self.assertEqual(archive.negotiate("it:de"), [2, 0])
        self.assertEqual(archive.lookup(0, "Open"), b"Offnen")
        # The first use of a faulty language refuses the archive for the
        # first fault in the file, as the full check does, whichever
        # language brought it to light.
        self.assertIsNone(archive.lookup(2, "Open"))
        self.assertFalse(archive.loaded)
        self.assertEqual(archive.error, self.FIRST_FAULT)
        self.assertIsNone(archive.lookup(0, "Open"))
        self.assertEqual(archive.languages, [])
        self.assertEqual(archive.negotiate("de"), [])

    def test_whole_archive_questions_check_every_language(self):
        for ask in ("loaded", "error", "error_offset", "languages"):
            archive = Archive.from_bytes(self.FAULTY)
            getattr(archive, ask)
            self.assertEqual(archive.error, self.FIRST_FAULT, ask)
            self.assertIsNone(archive.lookup(0, "Open"), ask)

    def test_a_fault_after_the_language_blocks_is_named_after_theirs(self):
        archive = Archive.from_bytes(self.FAULTY + b"\0")
        self.assertIsNone(archive.lookup(0, "Open"))
        self.assertEqual(archive.error, self.FIRST_FAULT)

    def test_a_file_is_read_as_its_languages_are_used(self):
        path = self.write("faulty.dat", self.FAULTY)
        archive = Archive.open(path)
        self.assertEqual(archive.lookup(0, "Open"), b"Offnen")
        self.assertIsNone(archive.lookup(1, "Open"))
        self.assertEqual(archive.error, self.FIRST_FAULT)
        # A sound file gives every byte and answer once its languages are read.
        path = self.write("multi.dat", MULTI)
        archive = Archive.open(path)
        self.assertEqual(archive.lookup(3, "Save", "file"), b"Speichern")
        self.assertEqual(archive.data, MULTI)
        self.assertEqual(archive.languages, Archive.from_bytes(MULTI).languages)
        self.assertEqual(archive.codepage_map("ascii"), tuple(range(256)))

    def test_import_loads_no_ctypes(self):
        code = "import sys, mktranslations; print('ctypes' in sys.modules)"
        run = subprocess.run([sys.executable, "-c", code], stdout=subprocess.PIPE, check=True,
                             env=dict(os.environ, PYTHONPATH=os.path.join(
                                 support.SOURCE_DIR, "python")))
        self.assertEqual(run.stdout, b"False\n")


class CommandLine(support.TempDirTest):
    def run_dump(self, *args, stdout=subprocess.PIPE):
        return subprocess.run([sys.executable, "-m", "mktranslations"] + list(args),
                              stdout=stdout, stderr=subprocess.PIPE,
                              env=dict(os.environ, PYTHONPATH=os.path.join(
                                  support.SOURCE_DIR, "python")))

    def test_glyphs(self):
        path = self.write("t.dat", MULTI)
        glyphs = lambda *points: b"".join(b"U+%04X\n" % p for p in points)
        cases = [
            # "Abrir", "Guardar" through the built-in Latin-1 map.
            ("pt", 0, glyphs(0x41, 0x47, 0x61, 0x62, 0x64, 0x69, 0x72, 0x75), b""),
            # "\u00d6ffnen", "Speichern" decoded as UTF-8.
            ("de", 0, glyphs(0x53, 0x63, 0x65, 0x66, 0x68, 0x69, 0x6E, 0x70, 0x72, 0xD6), b""),
            ("zz", 1, b"", b"mktranslations dump: %s: language 4: no codepage map serves its "
                           b"charset \"koi8-r\"\n" % path.encode()),
            ("en", 1, b"", b"mktranslations dump: %s: no language with the code \"en\"\n"
                           % path.encode()),
        ]
        for code, status, out, err in cases:
            run = self.run_dump("dump", "--glyphs", code, path)
            self.assertEqual((run.returncode, run.stdout, run.stderr), (status, out, err), code)

    def test_bad_utf8_is_named(self):
        path = self.write("t.dat", lay_out(
            [b"a", b"b"], [(b"x", b"X", b"utf-8", [(0, b"ok", None), (1, b"o\xe0\x80\x80", None)])]))
        run = self.run_dump("dump", "--glyphs", "x", path)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, b"mktranslations dump: %s: language 0: the translation of "
                                     b"entry 1 is not UTF-8 (byte 1)\n" % path.encode())

    def test_usage(self):
        for args in ([], ["dump"], ["dump", "--po", "de", "x"], ["dump", "a", "b"],
                     ["dump", "--glyphs"], ["list", "x"]):
            run = self.run_dump(*args)
            self.assertEqual(run.returncode, 2, args)
            self.assertEqual(run.stdout, b"", args)
            self.assertTrue(run.stderr.startswith(b"mktranslations dump: "), args)
        self.assertEqual(self.run_dump("--help").returncode, 0)
        missing = os.path.join(self.dir, "missing.dat")
        run = self.run_dump("dump", missing)
        self.assertEqual((run.returncode, run.stderr), (1, (
            'mktranslations dump: %s: cannot open "%s"\n' % (missing, missing)).encode()))

    def test_a_failed_write_is_one_line_and_status_1(self):
        path = self.write("t.dat", MULTI)
        failed = lambda where: b"mktranslations dump: %scannot write to standard output\n" % where
        cases = [
            (["dump", path], failed(path.encode() + b": ")),
            (["dump", "--glyphs", "pt", path], failed(path.encode() + b": ")),
            (["--version"], failed(b"")),
            (["--help"], failed(b"")),
        ]
        for args, err in cases:
            # A full disk, and a pipe whose reader is gone before the write.
            if os.path.exists("/dev/full"):
                with open("/dev/full", "wb") as full:
                    run = self.run_dump(*args, stdout=full)
                self.assertEqual((run.returncode, run.stderr), (1, err), args)
            reader, writer = os.pipe()
            os.close(reader)
            try:
                run = self.run_dump(*args, stdout=writer)
            finally:
                os.close(writer)
            self.assertEqual((run.returncode, run.stderr), (1, err), args)


class Version(unittest.TestCase):
    def test_the_version_of_project_in_the_package_and_its_metadata(self):
        # The Debian package python3-mktranslations takes project()'s version:
        # the module and pyproject.toml must say the same.
        def found(path, pattern):
            with open(os.path.join(support.SOURCE_DIR, path)) as f:
                match = re.search(pattern, f.read(), re.MULTILINE)
            self.assertIsNotNone(match, path)
            return match.group(1)
        project = found("CMakeLists.txt", r"^project\(mktranslations\s+VERSION\s+([0-9.]+)")
        self.assertEqual(mktranslations.__version__, project)
        self.assertEqual(found("python/pyproject.toml", r'^version = "([^"]*)"$'), project)


if __name__ == "__main__":
    unittest.main()
