"""mktranslations.simple, the one-call path, on an archive the real compiler
makes in the test: pl in ISO-8859-2 (a carried map), de in ISO-8859-1 (the
built-in map), both with plural rules and forms; the same answers as the C
and C++ calls give (tests/loader/CatalogTest.c)."""

import builtins
import os
import shutil
import subprocess
import tempfile
import unittest

from support import COMPILER, SOURCE_DIR, po_text

from mktranslations import simple  # noqa: E402

POLISH_RULE = ("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20)"
               " ? 1 : 2);")


POLISH = po_text(b"ISO-8859-2", POLISH_RULE.encode(), [
    (None, b"Open", b"Otw\xf3rz"),
    (b"door", b"Open", b"Otwarte"),
    (None, b"Save", b"Zapisz"),
    (None, b"file", b"files", [b"plik", b"pliki", b"plik\xf3w"]),
    (None, b"day", b"days", [b"dzie\xf1", b"dni", b"dni"]),
])
GERMAN = po_text(b"ISO-8859-1", b"nplurals=2; plural=(n != 1);", [
    (None, b"Open", b"\xd6ffnen"),
    (b"menu", b"Quit", b"Beenden"),
    (None, b"file", b"files", [b"Datei", b"Dateien"]),
    (b"disk", b"file", b"files", [b"Datei auf dem Datentr\xe4ger",
                                  b"Dateien auf dem Datentr\xe4ger"]),
])


class SimpleCatalog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not COMPILER or not os.access(COMPILER, os.X_OK):
            raise unittest.SkipTest("MKT_EXECUTABLE names no built compiler; run through CTest")
        cls.dir = tempfile.mkdtemp()
        for name, text in (("pl.po", POLISH), ("de.po", GERMAN)):
            with open(os.path.join(cls.dir, name), "wb") as f:
                f.write(text)
        run = subprocess.run([COMPILER, "pl.po", "de.po",
                              os.path.join(SOURCE_DIR, "examples", "iso-8859-2.cp")],
                             cwd=cls.dir, capture_output=True)
        if run.returncode != 0:
            raise AssertionError(run.stderr.decode("utf-8", "replace"))
        cls.path = os.path.join(cls.dir, "translations.dat")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def tearDown(self):
        simple.uninstall()

    def test_answers_along_the_chain_or_the_msgid(self):
        # (preferences, context, msgid, msgid_plural or None, n, answer)
        cases = [
            ("de:pl", None, "Open", None, 0, "\u00d6ffnen"),
            ("de:pl", "door", "Open", None, 0, "\u00d6ffnen"),
            ("de:pl", None, "Save", None, 0, "Zapisz"),
            ("de:pl", None, "Quit", None, 0, "Quit"),
            ("de:pl", "menu", "Quit", None, 0, "Beenden"),
            ("de:pl", None, "file", "files", 2, "Dateien"),
            ("de:pl", "disk", "file", "files", 1, "Datei auf dem Datentr\u00e4ger"),
            ("de:pl", "other", "file", "files", 1, "Datei"),
            ("de:pl", None, "day", "days", 1, "dzie\u0144"),
            ("de:pl", None, "day", "days", 5, "dni"),
            ("de:pl", None, "hour", "hours", 1, "hour"),
            ("de:pl", None, "hour", "hours", 0, "hours"),
            ("pl_PL.ISO-8859-2", None, "Open", None, 0, "Otw\u00f3rz"),
            ("pl_PL.ISO-8859-2", "door", "Open", None, 0, "Otwarte"),
            ("pl", None, "file", "files", 5, "plik\u00f3w"),
            ("pl", None, "file", "files", 22, "pliki"),
            ("it:C", None, "Open", None, 0, "Open"),
            ("it:C", None, "file", "files", 5, "files"),
        ]
        for preferences, context, msgid, plural, n, answer in cases:
            with self.subTest(preferences=preferences, context=context, msgid=msgid, n=n):
                catalog = simple.Catalog.open(self.path, preferences)
                if plural is None:
                    got = (catalog.gettext(msgid) if context is None
                           else catalog.pgettext(context, msgid))
                else:
                    got = (catalog.ngettext(msgid, plural, n) if context is None
                           else catalog.npgettext(context, msgid, plural, n))
                self.assertEqual(got, answer)

    def test_the_environment_chooses_the_chain(self):
        cases = [
            ({"LANG": "pl_PL.ISO-8859-2"}, "Otw\u00f3rz"),
            ({"LANGUAGE": "", "LANG": "de_DE@euro"}, "\u00d6ffnen"),
            ({"LANGUAGE": "de:pl", "LANG": "pl_PL"}, "\u00d6ffnen"),
            ({"LC_ALL": "pl", "LANG": "de_DE"}, "Otw\u00f3rz"),
            ({"LC_ALL": "C", "LANG": "de_DE"}, "Open"),
            ({}, "Open"),
        ]
        for env, answer in cases:
            with self.subTest(env=env):
                self.assertEqual(simple.Catalog.open(self.path, env=env).gettext("Open"), answer)

    def test_install_binds_the_process_wide_catalog(self):
        self.assertEqual(simple.gettext("Open"), "Open")
        self.assertEqual(simple.ngettext("file", "files", 2), "files")
        with open(self.path, "rb") as f:
            catalog = simple.install(f.read(), "pl")
        self.assertIs(simple.installed(), catalog)
        self.assertEqual(builtins._("Open"), "Otw\u00f3rz")
        self.assertEqual(simple.pgettext("door", "Open"), "Otwarte")
        self.assertEqual(simple.ngettext("file", "files", 5), "plik\u00f3w")
        self.assertEqual(simple.npgettext("disk", "file", "files", 1), "plik")
        simple.install(self.path, "de")
        self.assertEqual(simple.npgettext("disk", "file", "files", 1),
                         "Datei auf dem Datentr\u00e4ger")
        simple.uninstall()
        self.assertFalse(hasattr(builtins, "_"))
        self.assertEqual(simple.gettext("Open"), "Open")

    def test_a_refused_archive_gives_the_msgids(self):
        with open(self.path, "rb") as f:
            data = f.read()
        for catalog in (simple.Catalog.from_bytes(data[:-1], "pl"),
                        simple.Catalog.open(os.path.join(self.dir, "none.dat"), "pl")):
            with self.subTest(error=catalog.error):
                self.assertFalse(catalog.loaded)
                self.assertNotEqual(catalog.error, "")
                self.assertEqual(catalog.languages, [])
                self.assertEqual(catalog.pgettext("door", "Open"), "Open")
                self.assertEqual(catalog.ngettext("file", "files", 1), "file")

    def test_plural_chain_says_which_language_answered(self):
        catalog = simple.Catalog.open(self.path, "de:pl")
        archive, (de, pl) = catalog.archive, catalog.languages
        cases = [
            ("day", "days", 2, None, (b"dni", pl)),
            ("file", "files", 2, None, (b"Dateien", de)),
            ("file", "files", 1, "disk", (b"Datei auf dem Datentr\xe4ger", de)),
            ("hour", "hours", 2, None, None),
        ]
        for msgid, plural, n, context, answer in cases:
            with self.subTest(msgid=msgid, n=n):
                self.assertEqual(
                    simple.lookup_plural_chain(archive, [de, pl], msgid, plural, n, context),
                    answer)


if __name__ == "__main__":
    unittest.main()
